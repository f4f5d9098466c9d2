#pragma once

#include <QLoggingCategory>

// One category per layer of the core. Only warnings show by default; a user reporting a problem
// turns a layer's story on with, for example,
//   QT_LOGGING_RULES="zorel8z.transport.debug=true;zorel8z.commands.debug=true" zorel8z-configurator
// (README.md, "Messages for a problem report").
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcTransport)
Q_DECLARE_LOGGING_CATEGORY(lcCommands)
Q_DECLARE_LOGGING_CATEGORY(lcRecords)

namespace zorel8z {

// Warnings as the bare text (they are meant for the user); debug and info lines with their category.
void useMessagePattern();

} // namespace zorel8z
