/*
 * Asks the platform whether this user is denied the port's device file. If so, it returns the
 * permission advice, naming the group when one was reported.
 */
#include "transport/PortAccess.h"

#include "common/Printable.h"
#include "platform/Platform.h"
#include "texts/CheckTexts.h"

namespace zorel8z::usb {

QString accessAdvice(const QString& name) {
    QString group;
    if (!platform::accessDenied(platform::deviceFile(name), group))
        return QString();
    const QString shown = printable(name);
    return group.isEmpty() ? check::msg::kPermissionNoGroup.arg(shown)
                           : check::msg::kPermissionGroup.arg(shown, group);
}

} // namespace zorel8z::usb
