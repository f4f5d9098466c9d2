#pragma once

#include "cli/Shared.h"

// The commands through the monitoring station's server, one block at a time.
namespace zorel8z::cli {

int remoteReadCommand(const Command& self, const QStringList& args);
int remoteWriteCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
