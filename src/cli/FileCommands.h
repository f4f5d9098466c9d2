#pragma once

#include "cli/Shared.h"

// The commands on configuration files alone: nothing is asked of a panel or a station.
namespace zorel8z::cli {

int showCommand(const Command& self, const QStringList& args);
int convertCommand(const Command& self, const QStringList& args);
int summaryCommand(const Command& self, const QStringList& args);
int exportCommand(const Command& self, const QStringList& args);
int diffCommand(const Command& self, const QStringList& args);
int sheetCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
