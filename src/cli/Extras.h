#pragma once

#include "common/Ui.h"
#include "journal/Journal.h"
#include "records/OperationLog.h"
#include "model/PanelConfig.h"
#include "rules/EditorState.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdio>

// The tool's commands beyond the panel transfers (diff, sheet, journal, check), and what every
// transfer leaves behind: the archive entry of a read and the journal's line.
namespace zorel8z::cli {

// Exit code of a write whose read-back differs from what was written (or could not be read back).
constexpr int kNotVerified = 4;

int diffCommand(const QStringList& args);
int sheetCommand(const QStringList& args);
int journalCommand(const QStringList& args);
int checkCommand(const QStringList& args);

// The tool's record of operations (the archive and the journal). A data folder that cannot be written
// is said once on stderr; it never stops a command.
records::OperationLog& operationLog();

// Shared with the transfer commands (Commands.cpp).
bool loadConfig(const QString& path, model::PanelConfig& cfg, Ui& ui);
// Refuses (told through `ui`, with the --force hint) to write something that is no configuration
// into one of `inputs` or into a configuration file; the message, or empty when `target` may be written.
QString refuseConfigTarget(const QString& target, const QStringList& inputs, Ui& ui);
// Prints `text` with every control character but our line breaks made visible.
void printOut(FILE* to, const QString& text);
bool splitArgs(const QStringList& args, const QStringList& flags, const QStringList& valued,
               QStringList& positional, QMap<QString, QString>& options);

} // namespace zorel8z::cli
