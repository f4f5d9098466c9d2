// The window's single fields keep exactly what they show: masked addresses and passwords through the
// program's own refills, the stored station address through restarts, Control+S from the start,
// the captions and the window's fixed size.
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "MaskEdit.h"
#include "Settings.h"
#include "TfrmMain.h"
#include "sim/PanelSim.h"
#include "sim/StationSim.h"
#include "support/FakeSerialPort.h"
#include "transport/QtSerialPort.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zorel8z;
using rules::Page;
using test::rules::U;

namespace {

// Builds a config that passes the rules, with panel number 1201 and masked texts whose blanks sit
// in unusual places inside the groups. The tests can then see whether any refill moves a blank.
// Each address group is three characters wide, and the main and redundant addresses pad on
// different sides.
model::PanelConfig panelConfig() {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = 1201;
    c.serverIP = QStringLiteral("10 .1  .2  .3  ");
    c.redIP = QStringLiteral(" 12.  3.  4.  5");
    c.pwd = QStringLiteral(" 1 2 3");
    c.PwdLev1 = QStringLiteral("12 45");
    return c;
}

// Builds a main window in one of two setups. In the USB setup it talks to a simulated panel on a
// pty. In the station setup it runs in Internet mode against a simulated station, with fake serial
// ports. The members are built before the constructor body runs, so the panel, the station and the
// shell already exist when it uses them. The window is declared last, so it is destroyed first,
// while the shell it points to is still alive.
struct Window {
    // USB: a simulated panel on a pty. Station: Internet mode against the simulated station.
    explicit Window(bool atStation = false) {
        test::guiApp();
        gui::WindowOptions options;
        options.shell = &shell;
        if (!atStation) {
            panel.setConfig(panelConfig());
            EXPECT_TRUE(panel.open()) << panel.errorString().toStdString();
            // The pty is not a system port, so it is appended after the system ports. Its index is
            // then normally the count of system ports. The stored index makes the window select
            // the pty at start.
            const QStringList ports = usb::QtSerialPort::systemPorts() + QStringList{panel.devicePath()};
            // The stored port index, station address and station port are written before the
            // window is built, because the window reads them at construction.
            gui::writeSettings(int(ports.indexOf(panel.devicePath())), QStringLiteral("127.000.000.001"),
                               15001);
            // Without this, the window's port list would not contain the pty and the stored index
            // would point past its end.
            options.extraPorts = QStringList{panel.devicePath()};
        } else {
            model::PanelConfig remoteCfg = panelConfig();
            // This address differs from the one the panel reads over USB, so a read through the
            // station shows up in the fields.
            remoteCfg.serverIP = QStringLiteral("1  .22 .  3.0  ");
            station.addPanel(1201, QStringLiteral("482913"), remoteCfg);
            EXPECT_TRUE(station.start()) << station.errorString().toStdString();
            options.panelPort = std::make_unique<test::FakeSerialPort>();
            options.readerPort = std::make_unique<test::FakeSerialPort>();
            // A short poll interval keeps the exchanges with the station quick in the tests.
            options.remoteTimings.pollMs = 100;
        }
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        EXPECT_TRUE(test::showAndWaitForPorts(*window));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename W> W* w(const char* name) { return test::find<W>(*window, name); }
    gui::MaskEdit* field(const char* name) { return w<gui::MaskEdit>(name); }
    // Waits until the link is idle, so the read or write the button started has finished before
    // the caller checks fields, the record or the shell's messages.
    void click(const char* button) {
        QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([this] { return window->state().link.idle; }));
    }
    // The Page value is used directly as the tab index, so this relies on the enum following the
    // tab order.
    void page(Page p) { test::clickTab(w<QTabWidget>("pcConf"), int(p)); }
    // Clicks into the field, empties it and types, then leaves it with Tab.
    void typeInto(const char* name, const QString& text) {
        QWidget* widget = w<QWidget>(name);
        // Clicks four pixels in from the left edge, half way down, to put the focus in the field
        // before it is cleared.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
        test::clearField();
        test::typeKeys(text);
        // Tab moves the focus out of the field. The tests only compare fields and the record after
        // this point.
        test::pressKey(Qt::Key_Tab);
    }

    sim::PanelSim panel;
    sim::StationSim station;
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
};

// What the three masked fields of the network page show, against what the record holds.
struct NetworkTexts {
    QString server, redundant, password;
    bool operator==(const NetworkTexts& o) const {
        return server == o.server && redundant == o.redundant && password == o.password;
    }
};

// Lets gtest print NetworkTexts when an expectation fails. Each text is quoted so leading and
// trailing blanks stay visible.
std::ostream& operator<<(std::ostream& os, const NetworkTexts& t) {
    return os << '"' << t.server.toStdString() << "\" \"" << t.redundant.toStdString() << "\" \""
              << t.password.toStdString() << '"';
}

// What the masked edits display, blanks included.
NetworkTexts shown(Window& win) {
    return {win.field("meServerIP")->fieldText(), win.field("meRedServerIP")->fieldText(),
            win.field("edPassword5")->fieldText()};
}

// What the window's record holds. Comparing it with shown() catches the display and the record
// drifting apart.
NetworkTexts held(Window& win) {
    const model::PanelConfig& c = win.window->config();
    return {c.serverIP, c.redIP, c.pwd};
}

} // namespace

TEST(WindowFields, AddressesAndPasswordsSurviveThePanelsReadAndEveryRefill) {
    Window win;
    win.click("btnReadConf");
    // A failed read would leave a message in the shell, and the text checks below would then be
    // meaningless.
    ASSERT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(U("|")).toStdString();
    // Blanks in any group come in from the panel exactly as they are.
    const NetworkTexts read{U("10 .1  .2  .3  "), U(" 12.  3.  4.  5"), U(" 1 2 3")};
    EXPECT_EQ(shown(win), read);
    EXPECT_EQ(held(win), read);
    EXPECT_EQ(win.field("mePwdLevel1")->fieldText(), U("12 45"));

    // A write that stops at the main address refills the page: nothing moves.
    win.typeInto("meServerIP", U("999.1.1.1"));
    const NetworkTexts typed{U("999.1  .1  .1  "), read.redundant, read.password};
    EXPECT_EQ(shown(win), typed);
    EXPECT_EQ(held(win), typed);
    // 999 is out of range, so the write stops with a single message about the main address. The
    // refill that follows must leave both the display and the record exactly as typed.
    win.click("btnWriteConf");
    EXPECT_EQ(win.shell.texts(), QStringList{U("Не корректний Основний IP")});
    EXPECT_EQ(shown(win), typed);
    EXPECT_EQ(held(win), typed);

    // Typed with blanks in every group: saved to a file, changed, and the file opened again.
    win.typeInto("meServerIP", U("10.1.2.3"));
    win.typeInto("meRedServerIP", U("10.1.2.3"));
    win.typeInto("edPassword5", U("482913"));
    win.typeInto("mePwdLevel1", U("24680"));
    const NetworkTexts saved{U("10 .1  .2  .3  "), U(" 10.  1.  2.  3"), U("482913")};
    EXPECT_EQ(shown(win), saved);
    EXPECT_EQ(held(win), saved);
    QTemporaryDir dir;
    // Earlier messages are cleared, so the empty check after Ctrl+S covers only the save.
    win.shell.messages.clear();
    win.shell.savePath = dir.filePath(U("conf.c8z"));
    test::pressKey(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(U("|")).toStdString();
    // These changes must be undone by reopening the file, which shows that the file held the
    // blanks as they were saved.
    win.typeInto("meServerIP", U("1.1.1.1"));
    win.typeInto("meRedServerIP", U("2.2.2.2"));
    win.shell.openPath = win.shell.savePath;
    test::pressKey(Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(U("|")).toStdString();
    EXPECT_EQ(shown(win), saved);
    EXPECT_EQ(held(win), saved);

    // A write that goes through leaves the addresses in three-digit form, shown as sent.
    win.click("btnWriteConf");
    const NetworkTexts written{U("010.001.002.003"), U("010.001.002.003"), U("482913")};
    EXPECT_EQ(shown(win), written);
    EXPECT_EQ(held(win), written);
    EXPECT_EQ(win.panel.config().serverIP, written.server);
    EXPECT_EQ(win.panel.config().redIP, written.redundant);
}

TEST(WindowFields, TheStationsFillAndAPanelNumberChangeMoveNothing) {
    Window win(true);
    // Typed in USB mode, before the switch: hidden in Internet mode, kept all the same.
    win.typeInto("meRedServerIP", U("1.22.3.0"));
    ASSERT_EQ(win.field("meRedServerIP")->fieldText(), U("  1. 22.  3.  0"));
    auto* remote = win.w<QRadioButton>("rbtn_Remote");
    QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
    win.typeInto("meRemoteServerIP", U("127.0.0.1"));
    EXPECT_EQ(win.field("meRemoteServerIP")->fieldText(), U("127.  0.  0.  1"));
    // The station address the window keeps in its state is the masked text itself, not a
    // normalised address.
    EXPECT_EQ(win.window->state().station.serverIP, U("127.  0.  0.  1"));
    // The station simulator picks its own port, so the port is typed from what it reports.
    win.typeInto("seRemoteServerPort", QString::number(win.station.port()));
    win.typeInto("seNumPPK", U("1201"));
    win.typeInto("edPwd", U("482913"));
    // The redundant address and the remote password are hidden here but keep what they hold.
    win.page(Page::Network);
    // A read through the station fills the network page from the station's copy of panel 1201.
    win.click("btnReadConf");
    ASSERT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(U("|")).toStdString();
    // The main address comes from the station with its blanks unchanged. The redundant address
    // keeps what was typed in USB mode. The password field ends up with six blanks.
    const NetworkTexts filled{U("1  .22 .  3.0  "), U("  1. 22.  3.  0"), U("      ")};
    EXPECT_EQ(shown(win), filled);
    EXPECT_EQ(held(win), filled);
    EXPECT_EQ(win.field("meRemoteServerIP")->fieldText(), U("127.  0.  0.  1"));

    // Renumbering refills the page.
    win.typeInto("seNumPPK", U("1202"));
    EXPECT_EQ(win.w<QSpinBox>("seNumConfPPK")->value(), 1202);
    EXPECT_EQ(shown(win), filled);
    EXPECT_EQ(held(win), filled);
    EXPECT_EQ(win.field("meRemoteServerIP")->fieldText(), U("127.  0.  0.  1"));
}

TEST(WindowFields, TheStationAddressComesBackUnchangedThroughRestarts) {
    test::guiApp();
    // Every start uses fake serial ports, so only the stored settings and the window take part.
    auto start = [](test::TestShell& shell) {
        gui::WindowOptions options;
        options.shell = &shell;
        options.panelPort = std::make_unique<test::FakeSerialPort>();
        options.readerPort = std::make_unique<test::FakeSerialPort>();
        auto window = std::make_unique<gui::TfrmMain>(std::move(options));
        EXPECT_TRUE(test::showAndWaitForPorts(*window));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    };
    // Reads the stored station address directly from QSettings under the application's own keys,
    // independent of the window.
    auto stored = [] {
        return QSettings(gui::settings::kOrganisation, gui::settings::kApplication)
            .value(gui::settings::kDefaultIP)
            .toString();
    };
    for (const char* address :
         {"10 .1  .2  .3  ", " 12.  3.  4.  5", "010.000.000.001", "1  .  2.3  .  4", "   .   .   .   "}) {
        SCOPED_TRACE(address);
        gui::writeSettings(0, U(address), 15001);
        // Two starts per address: the second start reads what the first one's close wrote back.
        for (int run = 0; run < 2; ++run) {
            test::TestShell shell;
            auto window = start(shell);
            auto* field = test::find<gui::MaskEdit>(*window, "meRemoteServerIP");
            EXPECT_EQ(field->fieldText(), U(address)) << "run " << run;
            window->close();
            EXPECT_EQ(stored(), U(address)) << "run " << run;
        }
    }
    // An address typed by the user, stored at closing and shown the same at the next two starts.
    QSettings(gui::settings::kOrganisation, gui::settings::kApplication).clear();
    QString typed;
    for (int run = 0; run < 3; ++run) {
        test::TestShell shell;
        auto window = start(shell);
        auto* field = test::find<gui::MaskEdit>(*window, "meRemoteServerIP");
        if (run == 0) {
            auto* remote = test::find<QRadioButton>(*window, "rbtn_Remote");
            QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            test::clearField();
            test::typeKeys(U("10.1.20.3"));
            test::pressKey(Qt::Key_Tab);
            typed = field->fieldText();
            EXPECT_EQ(typed, U(" 10.  1. 20.  3"));
        } else {
            // The second and third starts must show exactly what the user typed in the first run.
            EXPECT_EQ(field->fieldText(), typed) << "run " << run;
        }
        window->close();
        EXPECT_EQ(stored(), typed) << "run " << run;
    }
}

TEST(WindowFields, AnApnTakesOnlyWhatThePanelsBlockCarries) {
    Window win;
    win.click("btnReadConf");
    // The quote, the backslash and anything not ASCII would break the block: the keys do nothing.
    win.typeInto("edAPNname", U("m2m\"int\\ernet.ЖУА"));
    EXPECT_EQ(win.w<QComboBox>("edAPNname")->currentText(), U("m2minternet."));
    // Past the width the keys do nothing either.
    win.typeInto("edAPNname2", U("abcdefghij").repeated(4));
    EXPECT_EQ(win.w<QComboBox>("edAPNname2")->currentText(), U("abcdefghij").repeated(3));
    EXPECT_EQ(win.window->config().apn, U("m2minternet."));
    // The password, the level-one password and both addresses are filled so that the write can get
    // past the checks on them.
    win.typeInto("edPassword5", U("482913"));
    win.typeInto("mePwdLevel1", U("24680"));
    win.typeInto("meServerIP", U("10.0.0.1"));
    win.typeInto("meRedServerIP", U("10.0.0.2"));
    win.click("btnWriteConf");
    // Only the number of messages the write reports is checked. Their texts are printed if the
    // count is wrong.
    ASSERT_EQ(win.shell.texts().size(), 2) << win.shell.texts().join(U("|")).toStdString();
    EXPECT_EQ(win.panel.config().apn, U("m2minternet."));
    EXPECT_EQ(win.panel.config().apn2, U("abcdefghij").repeated(3));
}

TEST(WindowFields, ControlSSavesRightFromTheStartInUsbModeOnly) {
    Window win;
    // Nothing opened the file menu: the shortcut still reaches the save, which checks first.
    test::pressKey(Qt::Key_S, Qt::ControlModifier);
    // Before any read the panel number is zero, so the save refuses with its message and writes no
    // file.
    EXPECT_EQ(win.shell.texts(), QStringList{U("Введіть номер ППК на ПЦС, відмінний від нуля!")});

    win.click("btnReadConf");
    win.typeInto("edPassword5", U("482913"));
    win.typeInto("mePwdLevel1", U("24680"));
    win.typeInto("meServerIP", U("10.0.0.1"));
    win.typeInto("meRedServerIP", U("10.0.0.2"));
    QTemporaryDir dir;
    // Earlier messages are cleared, so the empty check below covers only this save.
    win.shell.messages.clear();
    win.shell.savePath = dir.filePath(U("conf.c8z"));
    test::pressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(U("|")).toStdString();
    EXPECT_TRUE(QFile::exists(win.shell.savePath));

    // Internet mode has no files; back in USB mode the shortcut works again at once.
    QFile::remove(win.shell.savePath);
    auto* remote = win.w<QRadioButton>("rbtn_Remote");
    QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
    // In Internet mode the shortcut must not write the file.
    test::pressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(win.shell.savePath));
    auto* local = win.w<QRadioButton>("rbtn_Local");
    QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(8, local->height() / 2));
    test::pressKey(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(win.shell.savePath));
}

TEST(WindowFields, CaptionsAreWordForWord) {
    Window win;
    auto labels = [&](const char* page) {
        QStringList out;
        // Collects every label on the named page. contains() then needs each caption to match
        // exactly, including its trailing spaces and colon.
        for (const QLabel* label : win.w<QWidget>(page)->findChildren<QLabel*>())
            out << label->text();
        return out;
    };
    const QStringList uk = labels("TabSheetUK1");
    for (const char* caption : {"Час роботи виходу UK1 і реле K1: ", "Час вмикання виходу UK1 : ",
                                "Час вимикання виходу UK1 : ", "Інверсія роботи виходу UK1 : "})
        EXPECT_TRUE(uk.contains(U(caption))) << caption;
    const QStringList delays = labels("TabSheetDelay");
    for (const char* caption :
         {"Час затримки на вхід/вихід груп 1-4 : ", "Час затримки на вхід/вихід груп 5-8 : "})
        EXPECT_TRUE(delays.contains(U(caption))) << caption;
    EXPECT_EQ(win.w<QLabel>("l_CapPPKnum")->text(), U("№ ППК в ПЦС:"));
    auto* remote = win.w<QRadioButton>("rbtn_Remote");
    QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
    // The panel-number caption changes its text when Internet mode is chosen.
    EXPECT_EQ(win.w<QLabel>("l_CapPPKnum")->text(), U("Новий № ППК в ПЦС:"));
}

TEST(WindowFields, TheWindowCannotBeResized) {
    Window win;
    const QSize size = win.window->size();
    // The minimum and maximum are both pinned to the current size, which is what makes the window
    // non-resizable.
    EXPECT_EQ(win.window->minimumSize(), size);
    EXPECT_EQ(win.window->maximumSize(), size);
    EXPECT_EQ(win.window->centralWidget()->size(), QSize(794, 524));
    // What a window manager's resize asks for is not granted.
    win.window->resize(size + QSize(200, 100));
    QApplication::processEvents();
    EXPECT_EQ(win.window->size(), size);
    EXPECT_FALSE(win.window->windowFlags() & Qt::WindowMaximizeButtonHint);
}
