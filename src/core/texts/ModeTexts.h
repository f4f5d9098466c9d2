#pragma once

#include <QString>

// The captions that follow the connection mode, and the warning before a panel is renumbered at the
// station.
namespace zorel8z::remote::msg {

extern const QString kLocalCaption;
extern const QString kRemoteCaption;
extern const QString kNumConfLocal;
extern const QString kNumConfRemote;
extern const QString kRenumberPrefix;
extern const QString kRenumberSuffix;

} // namespace zorel8z::remote::msg
