#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "platform/Platform.h"

#include <memory>
#include <mutex>

namespace zorel8z::gui {

QString SingleInstance::keyForExecutable(const QString& path) {
    const QString canonical = QFileInfo(path).absoluteFilePath().toLower();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("zorel8z-configurator-") + QString::fromLatin1(hash);
}

QString SingleInstance::userFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && platform::ownPrivateFolder(runtime))
        return runtime;
    const QString own = QDir::temp().filePath(QStringLiteral("zorel8z-") + platform::userTag());
    return platform::ownPrivateFolder(own) ? own : QString();
}

SingleInstance::SingleInstance(QString key, QString folder, QObject* parent)
    : QObject(parent),
      m_key(key.isEmpty() ? keyForExecutable(QCoreApplication::applicationFilePath()) : std::move(key)),
      m_folder(folder.isEmpty() ? userFolder() : std::move(folder)) {}

namespace {

// The guards this process holds, by lock path. A lock that names this very process yet is none of
// them was left by a copy that died and whose process number this one was given (Wine hands numbers
// out again at once): QLockFile sees a living holder in it, and nobody would ever answer.
std::mutex g_heldMutex;
QSet<QString> g_held;

bool leftByADeadCopy(const QLockFile& lock, const QString& path) {
    qint64 pid = 0;
    QString host;
    QString app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid != QCoreApplication::applicationPid())
        return false;
    const std::lock_guard<std::mutex> guard(g_heldMutex);
    return !g_held.contains(path);
}

// What one copy tells another: "show", or "open" and a line end before the file's path in UTF-8.
// The message ends where the sender hangs up.
const QByteArray kShow = QByteArrayLiteral("show");
const QByteArray kOpen = QByteArrayLiteral("open\n");
// Nothing a copy of ours sends is longer; whatever is longer is not ours and is dropped.
constexpr qint64 kMaxMessage = 64 * 1024;
// A peer that neither sends nor hangs up is dropped after this long.
constexpr int kHearMs = 5000;

// Asks the copy listening on `name` to come to the front (and to open `file`); false when none answers.
bool wake(const QString& name, const QString& file) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(file.isEmpty() ? kShow : kOpen + file.toUtf8());
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

} // namespace

SingleInstance::~SingleInstance() {
    if (m_lock && m_lock->isLocked()) {
        const std::lock_guard<std::mutex> guard(g_heldMutex);
        g_held.remove(lockPath());
    }
}

QString SingleInstance::lockPath() const {
    return QDir(m_folder).filePath(m_key + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const {
#ifdef Q_OS_UNIX
    return QDir(m_folder).filePath(m_key + QStringLiteral(".socket"));
#else
    // Pipe names are shared by the whole machine.
    return m_key + QLatin1Char('-') + platform::userTag();
#endif
}

bool SingleInstance::claim(Listen when, const QString& file) {
    const QString handed = localFileArgument(file);
    // Without a folder of the user's own there is nowhere safe to keep a guard: run without one.
    if (m_folder.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(lockPath());
    // A lock is never stale by its age alone; QLockFile takes over one whose process is gone.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        // A lock that cannot even be tried (no right to the folder) is no other copy.
        if (m_lock->error() != QLockFile::LockFailedError)
            return true;
        // A living copy holds the lock: QLockFile takes over one whose process is gone or whose
        // number now belongs to another program. That copy may still be starting, its socket not
        // yet open: knock until it answers, or until it ends and lets the lock go.
        for (;;) {
            if (wake(serverName(), handed))
                return false;
            if (leftByADeadCopy(*m_lock, lockPath())) {
                // Take it over, or run without a guard when it cannot be taken.
                if (!m_lock->removeStaleLockFile() || !m_lock->tryLock(100))
                    return true;
                break;
            }
            if (m_lock->tryLock(250))
                break;
            if (m_lock->error() != QLockFile::LockFailedError)
                return true;
        }
    }
    {
        const std::lock_guard<std::mutex> guard(g_heldMutex);
        g_held.insert(lockPath());
    }
    if (when == Listen::Now)
        listen();
    return true;
}

bool SingleInstance::listen() {
    if (m_server)
        return true;
    if (!m_lock || !m_lock->isLocked())
        return false;
    auto* server = new QLocalServer(this);
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            hear(socket);
    });
    // A socket left behind by a killed copy would make listen() fail.
    QLocalServer::removeServer(serverName());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName())) {
        delete server;
        return false;
    }
    m_server = server;
    return true;
}

QString localFileArgument(const QString& argument) {
    const QString path = argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)
                             ? QUrl(argument).toLocalFile()
                             : argument;
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

void SingleInstance::hear(QLocalSocket* socket) {
    // Shared by the handlers below, and gone with the last of them.
    auto message = std::make_shared<QByteArray>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(socket, &QLocalSocket::readyRead, socket, [socket, message] {
        message->append(socket->readAll());
        if (message->size() > kMaxMessage)
            socket->abort();
    });
    // The sender hangs up once it has said everything: then the message is whole.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, message] {
        socket->deleteLater();
        // A flood was cut off where it passed the limit: nothing of it counts.
        if (message->size() > kMaxMessage)
            return;
        message->append(socket->readAll());
        if (message->size() > kMaxMessage)
            return;
        emit activationRequested();
        if (message->startsWith(kOpen)) {
            const QString path = QString::fromUtf8(message->mid(kOpen.size()));
            if (!path.isEmpty() && QFileInfo(path).isAbsolute())
                emit openRequested(path);
        }
    });
    // The socket is read from the event loop only: everything it brings comes through readyRead.
    connect(deadline, &QTimer::timeout, socket, &QLocalSocket::abort);
    deadline->start(kHearMs);
}

} // namespace zorel8z::gui
