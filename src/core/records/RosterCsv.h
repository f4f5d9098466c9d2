#pragma once

#include "model/PanelConfig.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <vector>

// The users page (number, group, password) and the key codes (number, code) as CSV files that a
// spreadsheet opens and writes: UTF-8 with a header line; commas or semicolons between fields.
namespace zorel8z::records::csv {

// A row the import refused: its line in the file (1 is the header) and why, in the user's words.
struct Refusal {
    int line = 0;
    QString reason;
};

// How an import ended: applied (every row passed), or nothing changed with the refused rows (each
// with its line) or a problem of the whole file (`problem`: no header, unreadable text).
struct ImportResult {
    bool applied = false;
    QString problem;
    std::vector<Refusal> refused;
};

// The files' content. Passwords are the ones the panel gets (while passwords are hidden after a
// station read, the kept ones).
QByteArray exportUsers(const model::PanelConfig& cfg);
QByteArray exportKeys(const model::PanelConfig& cfg);

// Checks every row with the rules the grid and the write apply and changes `cfg` only when all
// pass; users or keys the file does not list keep their values.
ImportResult importUsers(const QByteArray& content, model::PanelConfig& cfg);
ImportResult importKeys(const QByteArray& content, model::PanelConfig& cfg);

// A refused row as one line of text: "рядок N: reason".
QString refusalLine(const Refusal& refusal);

// Gives every user whose password is "0000" a random password that passes every password check
// together with the others; returns the numbers (1..24) of the users that got one.
std::vector<int> generatePasswords(model::PanelConfig& cfg, QRandomGenerator& random);

// What an import says, besides the check texts it shares with the write.
namespace msg {
// Problems of the whole file.
extern const QString kEmptyFile;
extern const QString kNoUsersHeader;
extern const QString kNoKeysHeader;
extern const QString kMissingColumn;  // %1 the column's names
extern const QString kRepeatedColumn; // %1 the column's names
extern const QString kUnknownEncoding;
// Reasons of a refused row.
extern const QString kFieldCount; // %1 fields in the row, %2 in the header
extern const QString kBadQuotes;
extern const QString kBadUserNumber;
extern const QString kRepeatedUser; // %1 the user's number, %2 the line it was first given on
extern const QString kPwdNotDigits;
extern const QString kKeyNotHex;
extern const QString kKeyTooLong;
// After a rule on the whole set: the other users that break it with this row (%1 "№5" or "№5, №7").
extern const QString kOtherUser;
extern const QString kOtherUsers;
} // namespace msg

} // namespace zorel8z::records::csv
