#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Remote-configuration passwords kept in a shared book are encrypted with a key that never enters
// the database: a file of the data folder ("book.key", owner-only) or the file ZOREL8Z_BOOK_KEY names.
// An office shares the book by giving every laptop a copy of that one file.
namespace zorel8z::book::secrets {

// Where the key is looked for.
QString keyPath();

// "gcm1:" and the base64 of nonce, cipher text and tag (AES-256-GCM). Makes the key when there is
// none yet. Empty with `error` when the key cannot be made or read.
QString encrypt(const QString& plain, QString* error);
// The plain text; nothing with `error` when the key is missing or is not the one it was sealed with.
std::optional<QString> decrypt(const QString& sealed, QString* error);

} // namespace zorel8z::book::secrets
