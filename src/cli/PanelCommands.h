#pragma once

#include "cli/Shared.h"

// The commands over the panel's USB port, and the connection check of either link.
namespace zorel8z::cli {

int readCommand(const Command& self, const QStringList& args);
int writeCommand(const Command& self, const QStringList& args);
int checkCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
