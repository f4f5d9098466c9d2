// One copy of the program per user: the guard in-process, and the real program started as two users
// (two runtime folders), twice as one user, and again after a copy was killed.
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>

using namespace zorel8z;
using test::rules::U;

TEST(SingleInstance, TheGuardIsPerUserFolder) {
    test::guiApp();
    QTemporaryDir userA;
    QTemporaryDir userB;
    const QString key = QStringLiteral("zorel8z-guard-test");
    gui::SingleInstance first(key, userA.path());
    ASSERT_TRUE(first.claim());
    int wakes = 0;
    QObject::connect(&first, &gui::SingleInstance::activationRequested, [&] { ++wakes; });
    // Another user's copy of the same program starts as if alone.
    gui::SingleInstance otherUser(key, userB.path());
    EXPECT_TRUE(otherUser.claim());
    EXPECT_TRUE(QFile::exists(userB.filePath(key + U(".lock"))));
    // The same user's second copy wakes the first and ends.
    gui::SingleInstance second(key, userA.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(test::waitFor([&] { return wakes == 1; }));
    EXPECT_TRUE(first.lockPath().startsWith(userA.path()));
    EXPECT_TRUE(first.serverName().startsWith(userA.path()));
}

// A lock that names this very process but is no guard of it: a copy died and this one was given its
// process number (Wine hands numbers out again at once). Nobody will ever answer: the lock is taken
// over and the program runs.
TEST(SingleInstance, ALockNamingThisProcessLeftByADeadCopyIsTakenOver) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = QStringLiteral("zorel8z-guard-own-number");
    QLockFile left(QDir(user.path()).filePath(key + U(".lock")));
    left.setStaleLockTime(0);
    ASSERT_TRUE(left.tryLock(0));
    gui::SingleInstance guard(key, user.path());
    EXPECT_TRUE(guard.claim());
}

// A lock whose process number now belongs to another program (numbers are handed out again after a
// restart) must not end every start without a word: the program takes the lock over and runs.
TEST(SingleInstance, ALockWhoseNumberIsAnotherProgramsDoesNotStopTheProgram) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = QStringLiteral("zorel8z-guard-reused-number");
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    {
        // The lock file as a copy of ours would have left it, naming the other program's process.
        QFile forged(QDir(user.path()).filePath(key + U(".lock")));
        ASSERT_TRUE(forged.open(QIODevice::WriteOnly));
        forged.write(QByteArray::number(other.processId()) + "\n" +
                     QCoreApplication::applicationName().toUtf8() + "\n" + QSysInfo::machineHostName().toUtf8() +
                     "\n");
    }
    gui::SingleInstance guard(key, user.path());
    EXPECT_TRUE(guard.claim());
    other.kill();
    other.waitForFinished();
}

// The window opens its socket only once it is up, which on a slow machine takes seconds. A copy
// started meanwhile finds the lock taken and nobody listening yet: it keeps knocking until the first
// copy listens, and never takes the lock over from a living copy.
TEST(SingleInstance, ACopyStartedBeforeTheFirstListensStillWakesIt) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = QStringLiteral("zorel8z-guard-late-listener");
    gui::SingleInstance first(key, user.path());
    ASSERT_TRUE(first.claim(gui::SingleInstance::Listen::Later));
    int wakes = 0;
    QObject::connect(&first, &gui::SingleInstance::activationRequested, [&] { ++wakes; });
    auto second = std::async(std::launch::async, [&] {
        gui::SingleInstance copy(key, user.path());
        return copy.claim();
    });
    // The second copy knocks for a while before the first is up.
    EXPECT_EQ(second.wait_for(std::chrono::seconds(4)), std::future_status::timeout);
    ASSERT_TRUE(first.listen());
    EXPECT_TRUE(test::waitFor([&] { return wakes == 1; }));
    EXPECT_FALSE(second.get());
    EXPECT_TRUE(first.listen()); // once open, asking again changes nothing
}

// A first copy that ends before it ever listens lets the lock go: the copy knocking meanwhile runs.
TEST(SingleInstance, ACopyKnockingWhenTheFirstEndsRuns) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = QStringLiteral("zorel8z-guard-first-ends");
    auto first = std::make_unique<gui::SingleInstance>(key, user.path());
    ASSERT_TRUE(first->claim(gui::SingleInstance::Listen::Later));
    auto second = std::async(std::launch::async, [&] {
        gui::SingleInstance copy(key, user.path());
        return copy.claim();
    });
    EXPECT_EQ(second.wait_for(std::chrono::seconds(1)), std::future_status::timeout);
    first.reset();
    EXPECT_TRUE(second.get());
}

TEST(SingleInstance, TheDefaultFolderIsTheUsersOwn) {
    test::guiApp();
    const QString folder = gui::SingleInstance::userFolder();
    ASSERT_FALSE(folder.isEmpty());
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + U("/zorel8z-configurator")));
}

namespace {

// The program as a user starts it, with the runtime folder of the user it runs as.
std::unique_ptr<QProcess> startProgram(const QString& runtimeFolder, const QString& configFolder) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(ZOREL_CONFIGURATOR_PATH), QStringList());
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// The process number written in a lock file, 0 when there is none.
qint64 lockOwner(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

} // namespace

TEST(SingleInstance, TheProgramKeepsOneCopyPerUserAndOutlivesAKilledCopy) {
    test::guiApp();
    QTemporaryDir userA;
    QTemporaryDir userB;
    QTemporaryDir config;
    const QString key = gui::SingleInstance::keyForExecutable(QStringLiteral(ZOREL_CONFIGURATOR_PATH));
    const QString lockA = userA.filePath(key + U(".lock"));
    const QString lockB = userB.filePath(key + U(".lock"));

    auto first = startProgram(userA.path(), config.path());
    ASSERT_TRUE(test::waitFor([&] { return lockOwner(lockA) == first->processId(); }));

    // The same user starts it again: the second copy ends at once, the first goes on.
    auto second = startProgram(userA.path(), config.path());
    ASSERT_TRUE(second->waitForFinished(test::kGuiWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another user of the machine starts it meanwhile.
    auto other = startProgram(userB.path(), config.path());
    ASSERT_TRUE(test::waitFor([&] { return lockOwner(lockB) == other->processId(); }));
    EXPECT_EQ(other->state(), QProcess::Running);

    // The first copy is killed and leaves its lock behind; the next start takes it over.
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(first->waitForFinished(test::kGuiWaitMs));
    ASSERT_TRUE(QFile::exists(lockA));
    auto third = startProgram(userA.path(), config.path());
    EXPECT_TRUE(test::waitFor([&] { return lockOwner(lockA) == third->processId(); }));
    EXPECT_EQ(third->state(), QProcess::Running);

    for (QProcess* p : {third.get(), other.get()}) {
        p->kill();
        p->waitForFinished(test::kGuiWaitMs);
    }
}
