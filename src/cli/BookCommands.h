#pragma once

#include "cli/Shared.h"

// Commands of the panel book: its sites, a site's history, approval and templates.
namespace zorel8z::cli {

int bookCommand(const Command& self, const QStringList& args);
int historyCommand(const Command& self, const QStringList& args);
int approveCommand(const Command& self, const QStringList& args);
int templateCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
