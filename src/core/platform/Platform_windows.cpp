/*
 * Implements the same platform layer on Windows with Qt file classes and Win32 calls. Files are
 * opened through QFile and refused as not regular when QFileInfo or the sequential flag shows a
 * pipe or device. The permission checks return fixed answers, since ACLs govern access here. Code
 * pages fall back from Qt's codecs to single-byte Windows pages named like "cpNNNN", converted in
 * two passes of WideCharToMultiByte or MultiByteToWideChar. HiddenTyping saves the console mode on
 * construction and restores it on destruction.
 */
#include "platform/Platform.h"

#include "common/SystemErrors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <io.h>
#include <iterator>
#include <windows.h>

namespace zorel8z::platform {

OpenResult openRegularFile(const QString& path, QFile& file, QString& reason) {
    // Pipes and devices have names of their own (\\.\pipe\…, COM1, NUL) that are not files on a disk.
    const QFileInfo info(path);
    // A path that does not exist yet passes this check; open then reports the failure.
    if (info.exists() && !info.isFile())
        return OpenResult::NotRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = fileErrorText(file);
        return OpenResult::Failed;
    }
    // A sequential device that QFileInfo took for a file is caught once it is open: it is closed
    // again and refused.
    if (file.isSequential()) {
        file.close();
        return OpenResult::NotRegular;
    }
    return OpenResult::Opened;
}

bool syncToDisk(int handle, QString& reason) {
    if (::_commit(handle) == 0)
        return true;
    reason = systemErrorText(errno);
    return false;
}

bool makeOwnFolder(const QString& path, QString& reason) {
    // A folder under the user's profile inherits an ACL that keeps other users out.
    const QString native = QDir::toNativeSeparators(path);
    if (::CreateDirectoryW(reinterpret_cast<const wchar_t*>(native.utf16()), nullptr))
        return true;
    // The error is fetched right after the failing call, before QFileInfo can overwrite it. An
    // existing directory counts as success; an existing file keeps the error.
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && QFileInfo(path).isDir())
        return true;
    reason = windowsErrorText(error);
    return false;
}

// Access control lists, not mode bits, decide this on Windows; the profile's folders are the user's.
bool othersCanWrite(const QString&) {
    return false;
}

bool othersCanRead(int) {
    // Access is the folder's ACLs' to decide; the user profile's are the user's own.
    return false;
}

OpenResult openForAppend(const QString& path, QFile& file, QString& reason) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return OpenResult::NotRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        reason = fileErrorText(file);
        return OpenResult::Failed;
    }
    if (file.isSequential()) {
        file.close();
        return OpenResult::NotRegular;
    }
    return OpenResult::Opened;
}

bool sameFile(const QString& a, const QString& b) {
    const QString first = QFileInfo(a).canonicalFilePath();
    const QString second = QFileInfo(b).canonicalFilePath();
    // canonicalFilePath is empty for a missing path, so a missing `a` never matches, and a missing
    // `b` cannot equal an existing `a`. Case is ignored in the comparison.
    return !first.isEmpty() && first.compare(second, Qt::CaseInsensitive) == 0;
}

// Folders under the user's profile are closed to other users already.
bool ownPrivateFolder(const QString& path) {
    // mkpath also creates missing parents, and it returns true for a folder that is already there.
    return QDir().mkpath(path);
}

QString userTag() {
    const QByteArray user = qgetenv("USERNAME");
    // Takes the SHA-1 of the USERNAME variable in hex and keeps the first 12 of its 40 digits,
    // which is 6 bytes of the hash.
    return QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex().left(12));
}

QString deviceFile(const QString& portName) {
    // Port names such as "COM3" are used exactly as given.
    return portName;
}

// Windows refuses a busy port, not a user: there is no group to join.
bool accessDenied(const QString&, QString& ownerGroup) {
    ownerGroup.clear();
    return false;
}

namespace {

// The Windows code page number of "windows-1251" or "cp1251"; 0 for any other name.
UINT systemCodePage(const QByteArray& name) {
    // The name must be "windows-" or "cp" followed by 3 to 5 digits, in any letter case. For
    // example, "CP1252" yields 1252, while "cp12" matches nothing and yields 0.
    static const QRegularExpression form(QStringLiteral("^(?:windows-|cp)([0-9]{3,5})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return 0;
    const UINT page = match.captured(1).toUInt();
    CPINFO info{};
    // Only pages the system knows and that map each character to a single byte are accepted; a
    // multi-byte page gives 0.
    return ::GetCPInfo(page, &info) && info.MaxCharSize == 1 ? page : 0;
}

} // namespace

bool hasCodePage(const QByteArray& name) {
    if (QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid())
        return true;
    return systemCodePage(name) != 0;
}

QByteArray encodeCodePage(const QByteArray& name, const QString& text) {
    QStringEncoder encoder(name.constData());
    // A codec Qt knows takes precedence; the Windows page is only the fallback.
    if (encoder.isValid())
        return encoder.encode(text);
    const UINT page = systemCodePage(name);
    // An unknown name or an empty text gives an empty array.
    if (page == 0 || text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const char unmappable = 0x1A;
    // The first call, with a null buffer and zero length, only sizes the output; the second call
    // fills it. WC_NO_BEST_FIT_CHARS turns any character without an exact byte into `unmappable`
    // rather than a look-alike.
    const int size = ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), nullptr, 0,
                                           &unmappable, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    ::WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), bytes.data(), size, &unmappable,
                          nullptr);
    return bytes;
}

QString decodeCodePage(const QByteArray& name, const QByteArray& bytes) {
    QStringDecoder decoder(name.constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    const UINT page = systemCodePage(name);
    if (page == 0 || bytes.isEmpty())
        return {};
    // The same two passes: the first counts UTF-16 units, and the second writes them straight into
    // the QString's buffer.
    const int size = ::MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()), nullptr, 0);
    QString text(size, Qt::Uninitialized);
    ::MultiByteToWideChar(page, 0, bytes.constData(), int(bytes.size()),
                          reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}

HiddenTyping::HiddenTyping() {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when input is redirected from a file or pipe, which leaves the object
    // non-interactive.
    if (in != INVALID_HANDLE_VALUE && ::GetConsoleMode(in, &mode)) {
        m_interactive = true;
        // The original mode is kept on the heap for the destructor to restore; only input echo is
        // switched off.
        m_state = new DWORD(mode);
        ::SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    }
}

HiddenTyping::~HiddenTyping() {
    if (auto* saved = static_cast<DWORD*>(m_state)) {
        ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), *saved);
        delete saved;
    }
}

QString executableDir() {
    wchar_t path[32768];
    // A return equal to the buffer size means the path was cut short, so it is treated like a
    // failure (0).
    const DWORD n = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    if (n == 0 || n >= std::size(path))
        return QString();
    return QFileInfo(QString::fromWCharArray(path, int(n))).absolutePath();
}

} // namespace zorel8z::platform
