#pragma once

#include <QByteArray>
#include <QString>

namespace zorel8z {

// The application name both front ends run under, so that the window and the command-line tool
// share one data folder (the archive of reads, the journal).
extern const QString kDataAppName;

// The user's data folder of the program (QStandardPaths::AppDataLocation). Empty when the platform
// names none.
QString dataFolder();

namespace texts {
extern const QString kNoDataFolder;
extern const QString kNotAFolder;
extern const QString kCannotMakeFolder;
// Warned once per folder and run, through the log (the tool's standard error).
extern const QString kOthersCanWrite;
} // namespace texts

// Makes `path` (and its parents) if missing; every folder made here is open to its owner only from
// the moment it exists. An existing folder that other users may write into is used, with a warning
// in the log, once per run. False with `error` set (in Ukrainian) when it cannot be made.
bool makePrivateFolder(const QString& path, QString* error = nullptr);

// Writes `content` as the new file `path`: a temporary file, readable and writable by the owner only
// from its creation, synced and then given the name, so a failure never leaves a half-written file
// and never replaces one. False with `error` (in Ukrainian) when it cannot, also when `path` exists.
bool writePrivateFile(const QString& path, const QByteArray& content, QString* error = nullptr);

} // namespace zorel8z
