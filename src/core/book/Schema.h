#pragma once

#include <QSqlDatabase>
#include <QString>

// The book's tables, versioned: each version is a step from the one before, taken in a transaction
// when a book is opened, so a book made by an older program is brought forward and keeps its data.
namespace zorel8z::book::schema {

// The version this program makes and knows.
constexpr int kVersion = 2;

// The version a book holds (0 for an empty database).
int version(const QSqlDatabase& db);

// Takes the steps from the book's version up to `upTo`. Refuses a book of a newer version than this
// program knows. `server`: PostgreSQL (its column types and its lock), else SQLite.
bool migrate(QSqlDatabase& db, bool server, int upTo, QString* error);

} // namespace zorel8z::book::schema
