/*
 * Defines the USB read and write messages declared in UsbTexts.h. Several end in a colon and a
 * space, so that the caller can append an error code or a port name directly.
 */
#include "texts/UsbTexts.h"

namespace zorel8z::usb::msg {

const QString kUsbErrorPrefix = QStringLiteral("Перевірте підключення по USB! Код помилки : ");
const QString kNoAccessPrefix = QStringLiteral("Не має доступу до ППК через порт: ");
const QString kNoAccessAdvice = QStringLiteral(
    "Перевірте, будь-ласка, з\"єднання з компьютером і переконайтесь що всі групи ППК зняті з охорони !");
const QString kRepeatRead = QStringLiteral("Повторіть спробу зчитування! Код помилки : ");
const QString kNoAnswer = QStringLiteral("ППК не відповідає! Повторіть спробу!");
const QString kWritten = QStringLiteral("Конфігурація записана успішно");
const QString kLineBroken = QStringLiteral("Розірвано підключення по USB");
// This has no placeholder and is shown as it stands.
const QString kFrameInsteadOfAck =
    QStringLiteral("Замість підтвердження запису ППК надіслав конфігурацію. Перевірте, що записано!");

} // namespace zorel8z::usb::msg
