#pragma once

#include "model/PanelConfig.h"

#include <QString>

namespace zorel8z::sim {

// Configurations for a simulated fleet. Each follows from a seed and the panel's number alone, so a run
// can be repeated and a test can tell what a panel holds without asking the station; none is stored
// until a panel is touched. Every one passes the program's write checks and the zone and SET rules of
// the window, and travels through the blocks and the files unchanged.

// The configuration of panel `number` (its numPPK) in the fleet of `seed`; its remote password is
// generatedPassword(seed, number).
model::PanelConfig generatedConfig(quint32 seed, quint16 number);

// Six digits, the first not 0.
QString generatedPassword(quint32 seed, quint16 number);

} // namespace zorel8z::sim
