#include "book/Secrets.h"

#include "book/BookTexts.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef ZOREL_SEAL_WITH_OPENSSL
#include <openssl/evp.h>
#endif

#include <memory>

namespace zorel8z::book::secrets {

namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QString kPrefix = QStringLiteral("gcm1:");

#ifdef ZOREL_SEAL_WITH_OPENSSL
struct CipherFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;
#endif

// The key, made on first use when `make`; empty when there is none (and `error` says why).
[[maybe_unused]] QByteArray loadKey(bool make, QString* error) {
    const QString path = keyPath();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray hex = file.read(4 * kKeyBytes).trimmed();
        const QByteArray key = QByteArray::fromHex(hex);
        if (key.size() == kKeyBytes && key.toHex() == hex.toLower())
            return key;
        if (error)
            *error = texts::kBadKey.arg(path);
        return {};
    }
    if (!make || QFileInfo::exists(path)) {
        if (error)
            *error = texts::kNoKey.arg(path);
        return {};
    }
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(key.data()), kKeyBytes / 4);
    QString why;
    if (!makePrivateFolder(QFileInfo(path).absolutePath(), &why) ||
        !writePrivateFile(path, key.toHex() + '\n', &why)) {
        // Another program may have made it just now: take theirs.
        QFile again(path);
        if (again.open(QIODevice::ReadOnly)) {
            const QByteArray theirs = QByteArray::fromHex(again.read(4 * kKeyBytes).trimmed());
            if (theirs.size() == kKeyBytes)
                return theirs;
        }
        if (error)
            *error = texts::kNoKey.arg(path) + QLatin1Char(' ') + why;
        return {};
    }
    return key;
}

} // namespace

QString keyPath() {
    const QString named = qEnvironmentVariable("ZOREL8Z_BOOK_KEY");
    if (!named.isEmpty())
        return named;
    return QDir(dataFolder()).filePath(QStringLiteral("book.key"));
}

#ifdef ZOREL_SEAL_WITH_OPENSSL
QString encrypt(const QString& plain, QString* error) {
    const QByteArray key = loadKey(true, error);
    if (key.isEmpty())
        return {};
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(nonce.data()), kNonceBytes / 4);
    const QByteArray in = plain.toUtf8();
    QByteArray out(in.size() + kTagBytes, Qt::Uninitialized);
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) == 1 &&
              EVP_EncryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(in.constData()),
                                int(in.size())) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), o + total, &len) == 1;
    total += len;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, o + total) == 1;
    if (!ok) {
        if (error)
            *error = texts::kBadKey.arg(keyPath());
        return {};
    }
    out.resize(total + kTagBytes);
    return kPrefix + QString::fromLatin1((nonce + out).toBase64());
}

std::optional<QString> decrypt(const QString& sealed, QString* error) {
    if (!sealed.startsWith(kPrefix)) {
        if (error)
            *error = texts::kBadKey.arg(keyPath());
        return std::nullopt;
    }
    const QByteArray key = loadKey(false, error);
    if (key.isEmpty())
        return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(sealed.mid(kPrefix.size()).toLatin1());
    if (raw.size() < kNonceBytes + kTagBytes) {
        if (error)
            *error = texts::kBadKey.arg(keyPath());
        return std::nullopt;
    }
    const QByteArray nonce = raw.left(kNonceBytes);
    QByteArray tag = raw.right(kTagBytes);
    const QByteArray body = raw.mid(kNonceBytes, raw.size() - kNonceBytes - kTagBytes);
    QByteArray out(body.size() + 16, Qt::Uninitialized);
    Cipher ctx(EVP_CIPHER_CTX_new());
    int len = 0, total = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                                 reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), o, &len, reinterpret_cast<const unsigned char*>(body.constData()),
                                int(body.size())) == 1;
    total = len;
    // The tag proves the key is the one the text was sealed with and the text is whole.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(ctx.get(), o + total, &len) == 1;
    if (!ok) {
        if (error)
            *error = texts::kBadKey.arg(keyPath());
        return std::nullopt;
    }
    total += len;
    out.resize(total);
    return QString::fromUtf8(out);
}

#else
// A build without the shared book's driver has nothing to seal: a password is kept only in a shared
// book, which such a build cannot open.
QString encrypt(const QString&, QString* error) {
    if (error)
        *error = texts::kNoDriver.arg(QStringLiteral("QPSQL"));
    return {};
}

std::optional<QString> decrypt(const QString&, QString* error) {
    if (error)
        *error = texts::kNoDriver.arg(QStringLiteral("QPSQL"));
    return std::nullopt;
}
#endif

} // namespace zorel8z::book::secrets
