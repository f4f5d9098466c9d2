// The window in Internet mode against the simulated monitoring station on 127.0.0.1, driven as a
// user drives it, with short poll and watchdog intervals. Waits are bounded; nothing is timed.
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "Settings.h"
#include "TfrmMain.h"
#include "sim/StationSim.h"
#include "support/FakeSerialPort.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace zorel8z;
using model::PageMark;
using rules::Page;
using test::rules::U;

namespace {

// The Zones test reads these back: cbType1 at index 2 comes from lines[0], and cbGr7 showing "2"
// comes from lines[6]. timeDelay2 and users sit on other pages, so a Zones-only read must leave
// the window's own values for them.
model::PanelConfig stationPanel() {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = 1201;
    c.apn = QStringLiteral("m2m.kyivstar.net");
    c.users[0] = {QStringLiteral("1"), QStringLiteral("4321")};
    c.users[3] = {QStringLiteral("2"), QStringLiteral("7777")};
    c.lines[0] = {1, 2, 0};
    c.lines[6] = {2, 1, 1};
    c.timeDelay2 = 44;
    return c;
}

// Starts the station with panel 1201 under password 482913, then builds the window on fake serial
// ports and switches it to Internet mode by typing, so each test begins ready to read over the
// network.
struct RemoteWindow {
    RemoteWindow() {
        test::guiApp();
        station.addPanel(1201, QStringLiteral("482913"), stationPanel());
        EXPECT_TRUE(station.start()) << station.errorString().toStdString();
        gui::WindowOptions options;
        options.shell = &shell;
        options.panelPort = std::make_unique<test::FakeSerialPort>();
        options.readerPort = std::make_unique<test::FakeSerialPort>();
        // A 100 ms poll keeps each exchange short, while the 20000 ms watchdog leaves slow
        // machines room to finish.
        options.remoteTimings.pollMs = 100;
        options.usbTimings.watchdogMs = 20000;
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());

        auto* remote = w<QRadioButton>("rbtn_Remote");
        // Clicks near the left edge at mid-height rather than at the widget's centre.
        QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
        // The address is typed as twelve digits, three per octet, with no dots.
        type(w<QLineEdit>("meRemoteServerIP"), QStringLiteral("127000000001"));
        type(w<QSpinBox>("seRemoteServerPort"), QString::number(station.port()));
        type(w<QSpinBox>("seNumPPK"), QStringLiteral("1201"));
        type(w<QLineEdit>("edPwd"), QStringLiteral("482913"));
    }

    template <typename W> W* w(const char* name) { return test::find<W>(*window, name); }
    // Replaces the field's text by typing, as a user selecting it all and typing over it.
    void type(QWidget* field, const QString& text) { test::typeInto(field, text); }
    // Relies on the tab order of pcConf matching the numeric values of Page.
    void page(Page p) { window->findChild<QTabWidget*>(QStringLiteral("pcConf"))->setCurrentIndex(int(p)); }
    bool idle() { return window->state().link.idle; }
    // Waits for the link to go idle, so the next check sees the finished exchange; a failed wait
    // aborts only this helper, not the calling test.
    void click(const char* button) {
        QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([this] { return idle(); }));
    }
    PageMark mark(Page p) { return window->state().mark(p); }

    sim::StationSim station;
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
};

} // namespace

TEST(RemoteWindow, ReadsTheOpenPageOnlyAndWritesItBack) {
    RemoteWindow win;
    // Confirms that what the fixture typed reached the window's station state before anything is
    // read.
    ASSERT_EQ(win.window->state().station.serverPort, win.station.port());
    ASSERT_EQ(win.window->state().station.password, U("482913"));
    const model::PanelConfig before = win.window->config();

    win.page(Page::Zones);
    EXPECT_EQ(win.w<QPushButton>("btnReadConf")->text(), U(" Зчитати \"Шлейфи\" по Internet"));
    win.click("btnReadConf");
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(win.mark(Page::Zones), PageMark::Synced);
    // Only the open page is read, so Params stays unmarked.
    EXPECT_EQ(win.mark(Page::Params), PageMark::None);
    EXPECT_EQ(win.w<QComboBox>("cbType1")->currentIndex(), 2);
    EXPECT_EQ(win.w<QComboBox>("cbGr7")->currentText(), U("2"));
    EXPECT_EQ(win.w<QComboBox>("cbStatus7")->currentText(), U("Тривожна кнопка"));
    // The other pages keep what they showed.
    EXPECT_EQ(win.window->config().timeDelay2, before.timeDelay2);
    EXPECT_EQ(win.window->config().users, before.users);

    // An accepted change, written back to the station.
    test::pick(win.w<QComboBox>("cbStatus2"), 3);
    EXPECT_EQ(win.mark(Page::Zones), PageMark::Edited);
    // Cleared so that the comparison sees only the write's own message.
    win.shell.messages.clear();
    win.click("btnWriteConf");
    EXPECT_EQ(win.shell.texts(), QStringList{U("Конфігурація записана успішно")});
    EXPECT_EQ(win.mark(Page::Zones), PageMark::Synced);
    EXPECT_EQ(win.station.panel(1201)->lines[1].modifier, 3);
}

TEST(RemoteWindow, UsersArriveHiddenAndTheWriteSendsTheRealPasswords) {
    RemoteWindow win;
    win.page(Page::Users);
    win.click("btnReadConf");
    auto* users = win.w<QTableWidget>("sgUsers");
    for (int row = 0; row < model::kUserCount; ++row)
        EXPECT_EQ(users->item(row, 2)->text(), U("****")) << row;
    EXPECT_EQ(users->item(3, 1)->text(), U("2"));
    EXPECT_EQ(win.mark(Page::Users), PageMark::Synced);

    // The groups must have zones: read the zones too, then write the users untouched.
    win.page(Page::Zones);
    win.click("btnReadConf");
    win.page(Page::Users);
    win.shell.messages.clear();
    win.click("btnWriteConf");
    EXPECT_EQ(win.shell.texts(), QStringList{U("Конфігурація записана успішно")});
    const model::PanelConfig stored = *win.station.panel(1201);
    EXPECT_EQ(stored.users[0].password, U("4321"));
    EXPECT_EQ(stored.users[3].password, U("7777"));
}

TEST(RemoteWindow, WrongPasswordIsReportedAndThePageKeepsItsValues) {
    RemoteWindow win;
    // Differs from the station's 482913, so the station refuses access.
    win.type(win.w<QLineEdit>("edPwd"), QStringLiteral("111111"));
    win.page(Page::Params);
    const model::PanelConfig before = win.window->config();
    win.click("btnReadConf");
    EXPECT_EQ(win.shell.texts(),
              QStringList{U("Не має доступу до ППК! Перевірте активацію режима \"Програмування\", "
                            "пароль і зняття всіх груп з охорони!")});
    // A refused read leaves the whole config as it was and the page unmarked.
    EXPECT_EQ(win.window->config(), before);
    EXPECT_EQ(win.mark(Page::Params), PageMark::None);
}

TEST(RemoteWindow, PanelNumberZeroSendsNothing) {
    RemoteWindow win;
    win.type(win.w<QSpinBox>("seNumPPK"), QStringLiteral("0"));
    // Drops any earlier traffic, so an empty request list proves that this click sent nothing.
    win.station.clearRequests();
    // A plain click with no wait for idle: the refusal happens before any request, so idle holds
    // right away.
    QTest::mouseClick(win.w<QPushButton>("btnReadConf"), Qt::LeftButton);
    EXPECT_EQ(win.shell.texts(), QStringList{U("Введіть номер ППК, відмінний від 0!")});
    EXPECT_TRUE(win.station.requests().empty());
    EXPECT_TRUE(win.idle());
}
