#include "common/Logging.h"

// Debug and info stay off unless QT_LOGGING_RULES turns them on: the tool's standard error carries
// only what it means to say.
Q_LOGGING_CATEGORY(lcPlatform, "zorel8z.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTransport, "zorel8z.transport", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommands, "zorel8z.commands", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecords, "zorel8z.records", QtWarningMsg)

namespace zorel8z {

void useMessagePattern() {
    qSetMessagePattern(
        QStringLiteral("%{if-debug}%{category}: %{endif}%{if-info}%{category}: %{endif}%{message}"));
}

} // namespace zorel8z
