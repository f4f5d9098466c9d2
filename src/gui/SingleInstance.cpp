#include "SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/Platform.h"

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

SingleInstance::~SingleInstance() = default;

namespace {

// Asks the copy listening on `name` to come to the front; false when none answers.
bool wake(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write("show");
    socket.flush();
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
}

} // namespace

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

bool SingleInstance::claim(Listen when) {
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
            if (wake(serverName()))
                return false;
            if (m_lock->tryLock(250))
                break;
            if (m_lock->error() != QLockFile::LockFailedError)
                return true;
        }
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
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit activationRequested();
        }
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

} // namespace zorel8z::gui
