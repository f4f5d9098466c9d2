#pragma once

#include "cli/Shared.h"

// Jobs over many panels through the station: read them, compare with what was approved, apply a
// template.
namespace zorel8z::cli {

int fleetCommand(const Command& self, const QStringList& args);

} // namespace zorel8z::cli
