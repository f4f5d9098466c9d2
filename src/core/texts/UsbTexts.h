#pragma once

#include <QString>

// What the USB read and write commands tell the installer.
namespace zorel8z::usb::msg {

extern const QString kUsbErrorPrefix;
extern const QString kNoAccessPrefix;
extern const QString kNoAccessAdvice;
extern const QString kRepeatRead;
extern const QString kNoAnswer;
extern const QString kWritten;
extern const QString kLineBroken;
extern const QString kFrameInsteadOfAck;

} // namespace zorel8z::usb::msg
