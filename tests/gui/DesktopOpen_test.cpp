// A configuration file opened from the desktop: named when the program starts, or handed by a later
// start to the copy already running (a double click on a .c8z while the window is open).
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "SingleInstance.h"
#include "TfrmMain.h"
#include "protocol/ConfigSave.h"
#include "protocol/TController.h"
#include "records/Journal.h"

#include <QLocalSocket>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

using namespace zorel8z;
using test::rules::U;

namespace {

model::PanelConfig fileConfig(int panelNumber, int delay) {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = panelNumber;
    c.timeDelay = delay;
    return c;
}

void writeConfig(const QString& path, const model::PanelConfig& config) {
    test::RecordingUi ui;
    ASSERT_TRUE(model::saveConfigFile(controller::TController(), path, config, ui))
        << ui.texts().join(U("|")).toStdString();
}

// What a copy listening under `key` heard: how often it was woken and the files it was handed.
struct Listener {
    Listener(const QString& key, const QString& folder) : guard(key, folder) {
        EXPECT_TRUE(guard.claim());
        QObject::connect(&guard, &gui::SingleInstance::activationRequested, [this] { ++wakes; });
        QObject::connect(&guard, &gui::SingleInstance::openRequested,
                         [this](const QString& p) { files << p; });
    }
    gui::SingleInstance guard;
    int wakes = 0;
    QStringList files;
};

// Says `bytes` to the listening copy the way any local program of the same user could.
void say(const QString& server, const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(server);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
}

} // namespace

TEST(DesktopOpen, ASecondStartHandsItsFileToTheFirstAsAnAbsolutePath) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = U("zorel8z-desktop-open");
    Listener first(key, user.path());

    // Started from a folder with a relative name, as a file manager or a shell does.
    const QString here = QDir::currentPath();
    QTemporaryDir work;
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    {
        gui::SingleInstance second(key, user.path());
        EXPECT_FALSE(second.claim(gui::SingleInstance::Listen::Now, U("Об'єкт 12.c8z")));
    }
    ASSERT_TRUE(QDir::setCurrent(here));
    ASSERT_TRUE(test::waitFor([&] { return first.wakes == 1; }));
    EXPECT_EQ(first.files, QStringList{QDir(work.path()).filePath(U("Об'єкт 12.c8z"))});

    // Without a file the first only comes to the front.
    {
        gui::SingleInstance third(key, user.path());
        EXPECT_FALSE(third.claim());
    }
    ASSERT_TRUE(test::waitFor([&] { return first.wakes == 2; }));
    EXPECT_EQ(first.files.size(), 1);
}

// Whatever else reaches the socket opens nothing; the next real hand-over still works.
TEST(DesktopOpen, StrangeMessagesOpenNothing) {
    test::guiApp();
    QTemporaryDir user;
    const QString key = U("zorel8z-desktop-strange");
    Listener first(key, user.path());
    const struct {
        const char* what;
        QByteArray bytes;
        int wakes; // the running copy still comes to the front for a short message
    } cases[] = {
        {"a relative path", QByteArray("open\nconf.c8z"), 1},
        {"no path", QByteArray("open\n"), 1},
        {"unknown words", QByteArray("delete\n/etc/passwd"), 1},
        {"nothing at all", QByteArray(), 1},
        {"a flood", QByteArray("open\n/") + QByteArray(200 * 1024, 'a'), 0},
    };
    int wakes = 0;
    for (const auto& c : cases) {
        say(first.guard.serverName(), c.bytes);
        wakes += c.wakes;
        // Settle: a well-formed hand-over after it is heard in order.
        gui::SingleInstance probe(key, user.path());
        EXPECT_FALSE(probe.claim(gui::SingleInstance::Listen::Now, U("/tmp/probe.c8z")));
        ++wakes;
        ASSERT_TRUE(test::waitFor([&] { return first.wakes == wakes; })) << c.what;
        EXPECT_EQ(first.files.size(), size_t(first.files.count(U("/tmp/probe.c8z")))) << c.what;
    }
    EXPECT_EQ(first.files.size(), std::size(cases));
}

TEST(DesktopOpen, FileArgumentsBecomeAbsolutePaths) {
    EXPECT_EQ(gui::localFileArgument(U("file:///home/u/%D0%9E%D0%B1.c8z")), U("/home/u/Об.c8z"));
    EXPECT_EQ(gui::localFileArgument(U("/home/u/a.c8z")), U("/home/u/a.c8z"));
    EXPECT_EQ(gui::localFileArgument(U("a.c8z")), QDir::current().filePath(U("a.c8z")));
    EXPECT_EQ(gui::localFileArgument(QString()), QString());
}

namespace {

struct Desk {
    Desk() {
        test::guiApp();
        window = std::make_unique<gui::TfrmMain>(test::offlineOptions(shell));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <typename W> W* w(const char* name) { return test::find<W>(*window, name); }
    void clickRadio(const char* name) { test::clickRadio(w<QRadioButton>(name)); }
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
};

} // namespace

TEST(DesktopOpen, TheWindowOpensAHandedFileAsOpenDoesAndRefusesItInTheStationsMode) {
    QTemporaryDir dir;
    const QString path = dir.filePath(U("site.c8z"));
    writeConfig(path, fileConfig(1207, 23));
    Desk desk;

    // In the station's mode "Відкрити" is not offered: the file is not opened, and the user is told.
    desk.clickRadio("rbtn_Remote");
    ASSERT_TRUE(desk.w<QRadioButton>("rbtn_Remote")->isChecked());
    const model::PanelConfig before = desk.window->config();
    desk.window->openFromDesktop(path);
    ASSERT_EQ(desk.shell.messages.size(), 1u);
    EXPECT_EQ(desk.shell.messages[0].first, MsgIcon::Warning);
    EXPECT_TRUE(desk.shell.messages[0].second.endsWith(path));
    EXPECT_TRUE(desk.shell.messages[0].second.contains(U("USB/COM порт")));
    EXPECT_EQ(desk.window->config(), before);

    desk.shell.messages.clear();
    desk.clickRadio("rbtn_Local");
    desk.window->openFromDesktop(path);
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(U("|")).toStdString();
    EXPECT_EQ(desk.window->config().numPPK, 1207);
    EXPECT_EQ(desk.w<QSpinBox>("sePPKDelayTime")->value(), 23);

    // A file that is not a configuration: the messages of "Відкрити", and the window keeps its own.
    const QString broken = dir.filePath(U("broken.c8z"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a configuration");
    file.close();
    desk.window->openFromDesktop(broken);
    EXPECT_TRUE(desk.shell.texts().contains(U("Помилковий файл конфігурації!")))
        << desk.shell.texts().join(U("|")).toStdString();
    EXPECT_EQ(desk.window->config().numPPK, 1207);
}

namespace {

std::unique_ptr<QProcess> startProgram(const QString& runtime, const QString& home, const QStringList& args,
                                       const QString& workingFolder = QString()) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
    env.insert(U("XDG_RUNTIME_DIR"), runtime);
    env.insert(U("XDG_CONFIG_HOME"), home + U("/config"));
    env.insert(U("XDG_DATA_HOME"), home + U("/data"));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->start(U(ZOREL_CONFIGURATOR_PATH), args);
    EXPECT_TRUE(process->waitForStarted());
    return process;
}

// The files the program's journal says it opened, and whether each opened.
QStringList opened(const QString& home) {
    QStringList files;
    const journal::Journal journal(home + U("/data/zorel8z-configurator/journal.jsonl"));
    for (const journal::Record& r : journal.records())
        if (r.operation == journal::op::kOpen)
            files << r.file + U(" ") + r.outcome;
    return files;
}

} // namespace

// The program itself: started with a file it opens it; a second start with another file hands it
// over and ends, and the running window opens it.
TEST(DesktopOpen, TheProgramOpensItsFileAndTheOneASecondStartHandsOver) {
    test::guiApp();
    QTemporaryDir runtime;
    QTemporaryDir home;
    QTemporaryDir files;
    const QString first = files.filePath(U("first.c8z"));
    const QString second = files.filePath(U("другий.c8z"));
    writeConfig(first, fileConfig(1201, 5));
    writeConfig(second, fileConfig(1202, 6));
    const QString ok = U(" ") + journal::outcome::kOk;

    auto window = startProgram(runtime.path(), home.path(), {first});
    ASSERT_TRUE(test::waitFor([&] { return opened(home.path()) == QStringList{first + ok}; }))
        << opened(home.path()).join(U("|")).toStdString();

    // Named relative to the folder the second start runs in.
    auto again = startProgram(runtime.path(), home.path(), {U("другий.c8z")}, files.path());
    ASSERT_TRUE(again->waitForFinished(test::kGuiWaitMs));
    EXPECT_EQ(again->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again->exitCode(), 0);
    EXPECT_TRUE(test::waitFor([&] {
        return opened(home.path()) == QStringList{first + ok, second + ok};
    })) << opened(home.path()).join(U("|")).toStdString();
    EXPECT_EQ(window->state(), QProcess::Running);

    // Two files are one too many: said, and nothing starts.
    auto two = startProgram(runtime.path(), home.path(), {first, second});
    ASSERT_TRUE(two->waitForFinished(test::kGuiWaitMs));
    EXPECT_EQ(two->exitCode(), 2);

    window->terminate();
    if (!window->waitForFinished(test::kGuiWaitMs))
        window->kill();
}
