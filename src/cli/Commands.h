#pragma once

#include "cli/Shared.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zorel8z::cli {

// Every command of the tool, in the order the usage lists them.
const std::vector<Command>& commands();

// The usage: each command's synopsis and description, then the notes that concern several.
QString usageText();

// Runs the command named by the first argument; the exit code.
int run(const QStringList& args);

} // namespace zorel8z::cli
