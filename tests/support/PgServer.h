/*
 * Holds one PostgreSQL instance for the whole test program. instance() builds it on first call,
 * and the private constructor then sets it up step by step; any step that fails writes its reason
 * to m_error, stops there and leaves m_started false. Once m_error is set it stays set, so every
 * later freshDatabase call returns an empty string and tests can show error() as the reason. Each
 * freshDatabase call opens a short-lived admin connection and creates a database with its own
 * name. The destructor stops the server only if start finished.
 */
#pragma once

// A throw-away PostgreSQL server for the tests of the shared book: a cluster of its own in a
// temporary folder, listening on 127.0.0.1 at a free port, stopped when the last test is done.
// A machine without the server fails these tests; they never skip.

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

namespace zorel8z::test {

class PgServer {
  public:
    // The one server of this test program, started on first use.
    static PgServer& instance() {
        // A function-local static, so the server is built on the first call and destroyed at
        // program exit, after the tests have run.
        static PgServer server;
        return server;
    }

    // A new, empty database on the server and its address for the book.
    QString freshDatabase() {
        if (!m_error.isEmpty())
            return QString();
        // The process id and a counter bumped on every call give each database its own name, such
        // as book_4120_1 and then book_4120_2.
        const QString name = QStringLiteral("book_%1_%2").arg(::getpid()).arg(++m_count);
        {
            // The handle lives only inside this block, so it is gone before removeDatabase runs;
            // Qt warns about a connection that is removed while still referenced.
            QSqlDatabase admin =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-admin"));
            admin.setHostName(QStringLiteral("127.0.0.1"));
            admin.setPort(m_port);
            // This is the superuser that initdb creates with -U, and trust authentication means no
            // password is needed.
            admin.setUserName(QStringLiteral("zorel"));
            admin.setDatabaseName(QStringLiteral("postgres"));
            if (!admin.open()) {
                m_error = admin.lastError().text();
                return QString();
            }
            QSqlQuery q(admin);
            // A failed CREATE DATABASE is also kept in m_error, so it makes every later call
            // return empty too.
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + name))
                m_error = q.lastError().text();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg-admin"));
        if (!m_error.isEmpty())
            return QString();
        return QStringLiteral("postgresql://zorel@127.0.0.1:%1/%2").arg(m_port).arg(name);
    }

    int port() const { return m_port; }
    // Why the server is not there; empty when it is.
    const QString& error() const { return m_error; }

    ~PgServer() {
        // -m immediate stops the server at once, without waiting for open connections to end.
        if (m_started)
            run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                 QStringLiteral("immediate"), QStringLiteral("stop")});
    }

  private:
    PgServer() {
        m_bin = findBin();
        if (m_bin.isEmpty()) {
            m_error = QStringLiteral("PostgreSQL's programs are not installed (/usr/lib/postgresql/*/bin)");
            return;
        }
        // The cluster, its socket and its log all live here. QTemporaryDir deletes the folder when
        // m_dir is destroyed, which happens after the destructor body has stopped the server.
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zorel-pg-XXXXXX"));
        m_data = m_dir->filePath(QStringLiteral("data"));
        // The server refuses to run as root: it then runs as the package's own user.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                m_error = QStringLiteral("running as root and there is no user postgres");
                return;
            }
            m_user = QStringLiteral("postgres");
            // The postgres user needs the folder to create the data directory and the socket
            // inside it.
            if (::chown(m_dir->path().toLocal8Bit().constData(), pw->pw_uid, pw->pw_gid) != 0) {
                m_error = QStringLiteral("cannot hand the cluster's folder to postgres");
                return;
            }
        }
        m_port = freePort();
        if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_data, QStringLiteral("-U"),
                  QStringLiteral("zorel"), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")}))
            return;
        // -k puts the Unix socket in the temporary folder. The fsync, commit and page-write
        // settings give up durability for speed.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                               "-c synchronous_commit=off -c full_page_writes=off")
                                    .arg(m_port)
                                    .arg(m_dir->path());
        // -w with -t 60 makes pg_ctl return only once the server accepts connections, or fail
        // after 60 seconds, so freshDatabase can connect straight away.
        if (!run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-o"),
                  options, QStringLiteral("-l"), m_dir->filePath(QStringLiteral("log")), QStringLiteral("-w"),
                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")}))
            return;
        // Set only here, so the destructor never runs pg_ctl stop on a cluster that did not start.
        m_started = true;
    }

    static QString findBin() {
        QDir root(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Versions are ordered by number, highest first, so of 9, 14 and 16 the folder 16 is tried
        // first. A name that is not a number counts as 0 and comes last.
        std::sort(versions.begin(), versions.end(),
                  [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
        for (const QString& v : versions)
            if (QFileInfo::exists(root.filePath(v + QStringLiteral("/bin/initdb"))))
                return root.filePath(v + QStringLiteral("/bin"));
        return QString();
    }

    static int freePort() {
        // Binding port 0 lets the kernel pick a free loopback port, which getsockname reads back.
        // The socket is then closed so the server can bind that port; if bind or getsockname
        // fails, the result is 0.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

    // Under root, every command is run through runuser as the postgres user.
    bool run(QStringList command) {
        if (!m_user.isEmpty())
            command =
                QStringList{QStringLiteral("runuser"), QStringLiteral("-u"), m_user, QStringLiteral("--")} +
                command;
        QProcess p;
        // Merging the channels puts the tool's error output into readAll, so it ends up in
        // m_error.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(command.takeFirst(), command);
        // Waits up to 120 seconds. A timeout, a crash or a nonzero exit code all count as failure.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = QStringLiteral("%1 failed: %2")
                          .arg(command.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    }

    QString m_bin;
    QString m_user;
    QString m_data;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    int m_count = 0;
    bool m_started = false;
};

} // namespace zorel8z::test
