/*
 * Implements the platform layer on POSIX with plain system calls. Files are opened by descriptor,
 * checked with fstat to be regular and only then handed to a QFile. Folders and permissions are
 * judged from stat mode bits and the owner's uid, and code page names are resolved by Qt's encoder
 * and decoder alone. HiddenTyping is the one piece with state: it holds the saved terminal
 * settings from construction until destruction.
 */
#include "platform/Platform.h"

#include "common/SystemErrors.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zorel8z::platform {

namespace {

// Hands descriptor `fd` to `file` when it is a regular file; closes it otherwise.
OpenResult adopt(int fd, QIODevice::OpenMode mode, QFile& file, QString& reason) {
    // fstat checks the descriptor already open, so the file judged is the very one that will be
    // read, whatever happens to the path afterwards.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return OpenResult::NotRegular;
    }
    // Opened without waiting; reads and writes of a regular file never wait anyway.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds; when it fails the
    // descriptor is still ours, so it is closed here.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        reason = fileErrorText(file);
        ::close(fd);
        return OpenResult::Failed;
    }
    return OpenResult::Opened;
}

} // namespace

OpenResult openRegularFile(const QString& path, QFile& file, QString& reason) {
    // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO; adopt then refuses
    // it as not regular.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = systemErrorText(errno);
        return OpenResult::Failed;
    }
    return adopt(fd, QIODevice::ReadOnly, file, reason);
}

bool syncToDisk(int handle, QString& reason) {
    if (::fsync(handle) == 0 || errno == EINVAL || errno == EROFS)
        return true; // EINVAL, EROFS: the file system has no syncing to offer
    reason = systemErrorText(errno);
    return false;
}

bool makeOwnFolder(const QString& path, QString& reason) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0)
        return true;
    // errno is saved first because the stat call below may overwrite it; the reason reported is
    // the mkdir failure.
    const int error = errno;
    struct stat info {};
    // An existing directory counts as success, and so does a link to one, since stat follows
    // links; an existing plain file keeps the EEXIST error.
    if (error == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    reason = systemErrorText(error);
    return false;
}

bool othersCanWrite(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // Only the group and other write bits count: mode 0775 gives true, 0755 gives false. A path
    // that cannot be stat'ed reports false above.
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool othersCanRead(int handle) {
    struct stat info {};
    if (::fstat(handle, &info) != 0)
        return true; // not known: not protected
    return (info.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

OpenResult openForAppend(const QString& path, QFile& file, QString& reason) {
    // Created 0600 by the call that creates it: never readable by others, not even for a moment.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-waiting writer so, a folder so: neither is a file.
        if (errno == ENXIO || errno == EISDIR)
            return OpenResult::NotRegular;
        reason = systemErrorText(errno);
        return OpenResult::Failed;
    }
    return adopt(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, file, reason);
}

bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool ownPrivateFolder(const QString& path) {
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    // mkdir with 0700 either creates the folder private or finds one already there (EEXIST); any
    // other failure ends here.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat does not follow links, so a symbolic link in the folder's place is not a directory and
    // fails the test below.
    if (::lstat(native.constData(), &info) != 0)
        return false;
    // The folder must belong to the current user and grant nothing to group or others. 0700 & 077
    // is 0 and passes; 0755 & 077 is 055 and fails.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

QString userTag() {
    return QString::number(::getuid());
}

QString deviceFile(const QString& portName) {
    // A bare name such as "ttyUSB0" becomes "/dev/ttyUSB0"; any name with a slash, absolute or
    // relative, is taken unchanged as a path.
    if (!portName.contains(QLatin1Char('/')))
        return QStringLiteral("/dev/") + portName;
    return portName;
}

bool accessDenied(const QString& path, QString& ownerGroup) {
    ownerGroup.clear();
    const QByteArray native = QFile::encodeName(path);
    // Only a refusal for lack of permission counts. A missing file (ENOENT) or any other error
    // returns false, with the group left empty.
    if (::access(native.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return false;
    ownerGroup = QFileInfo(path).group();
    // Joining the administrators' group is no advice to give.
    if (ownerGroup == QLatin1String("root") || ownerGroup == QLatin1String("wheel"))
        ownerGroup.clear();
    return true;
}

bool hasCodePage(const QByteArray& name) {
    return QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid();
}

QByteArray encodeCodePage(const QByteArray& name, const QString& text) {
    QStringEncoder encoder(name.constData());
    return encoder.encode(text);
}

QString decodeCodePage(const QByteArray& name, const QByteArray& bytes) {
    QStringDecoder decoder(name.constData());
    return decoder.decode(bytes);
}

HiddenTyping::HiddenTyping() {
    // The saved settings live on the heap. Their pointer goes into m_state only when stdin is a
    // terminal; otherwise they are freed at once.
    auto* saved = new termios{};
    if (::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, saved) == 0) {
        m_interactive = true;
        m_state = saved;
        termios quiet = *saved;
        // Only echo is cleared, so line input still ends at Enter. TCSAFLUSH drops input typed
        // before the switch.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    } else {
        delete saved;
    }
}

HiddenTyping::~HiddenTyping() {
    if (auto* saved = static_cast<termios*>(m_state)) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, saved);
        delete saved;
    }
}

QString executableDir() {
    // An empty target, such as when /proc is absent or the link is unreadable, yields an empty
    // result.
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

} // namespace zorel8z::platform
