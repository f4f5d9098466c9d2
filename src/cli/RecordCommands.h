#pragma once

#include "cli/Shared.h"

// The commands on what the program keeps of its work.
namespace zorel8z::cli {

int journalCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
