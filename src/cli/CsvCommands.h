#pragma once

#include "cli/Shared.h"

// The users and the key codes of a configuration as CSV files that a spreadsheet edits: "export"
// writes one from a configuration, "import" applies one to a configuration and saves the result.
namespace zorel8z::cli {

// The two forms of each command, for the usage and for their own usage lines.
extern const QString kUsersExportSynopsis;
extern const QString kUsersImportSynopsis;
extern const QString kKeysExportSynopsis;
extern const QString kKeysImportSynopsis;

int usersCommand(const Command& self, const QStringList& args);
int keysCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
