#pragma once

#include <QString>

namespace zorel8z::usb {

// Why this user may not open port `name` and how to get the permission; empty when the permission is
// not what stops it (or the system has no such thing).
QString accessAdvice(const QString& name);

} // namespace zorel8z::usb
