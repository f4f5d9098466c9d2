// The main window on the offscreen platform, driven as a user drives it (clicks, keys, list picks),
// with the simulated panel and key reader on ptys. Waits are bounded; nothing is judged by speed.
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "Settings.h"
#include "SingleInstance.h"
#include "TfrmMain.h"
#include "common/Errors.h"
#include "protocol/ConfigFile.h"
#include "rules/RemoteMode.h"
#include "sim/PanelSim.h"
#include "sim/ReaderSim.h"
#include "support/FakeSerialPort.h"
#include "transport/QtSerialPort.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zorel8z;
using model::PageMark;
using rules::Page;
using test::find;
using test::rules::U;

namespace {

// A configuration that passes every check, with something on every page that differs from the
// window's start values.
model::PanelConfig panelConfig() {
    // Starts from the rules' valid configuration and overrides values on each page. A page that a
    // read failed to fill then shows a start value and fails a check in
    // ReadFillsEveryPageAndMarksAllSynced.
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = 1201;
    c.apn = QStringLiteral("zorel.m2m");
    // Index 1 is the second user; the read test expects row 1 of sgUsers to show "2" and "2580".
    c.users[1] = {QStringLiteral("2"), QStringLiteral("2580")};
    // RefusedZoneChangeIsUndoneAlone treats this zone as group 1's entry point and expects cbType1
    // at index 2.
    c.lines[0] = {1, 2, 0};
    // Zones 5 and 6 both start with 2, which ExportWritesTheStationFile counts as two places.
    c.lines[4] = {2, 0, 0};
    c.lines[5] = {2, 1, 6};
    c.PwdLev1 = QStringLiteral("24680");
    // 17 differs from the start value, so the read test can tell that sePPKDelayTime was filled.
    c.timeDelay = 17;
    c.Set1 = {2, false};
    // Sixteen hex digits, the same width as the all-zero default in sgSmartButton.
    c.UVICode[0] = QStringLiteral("01A2B3C4D5E6F701");
    return c;
}

// Test fixture that opens a simulated panel and key reader and stores the panel's port as the
// default. It then builds the main window with a test shell in place of dialogs, so each test
// starts from a shown window whose panel list already points at the panel.
struct Window {
    // The default argument is evaluated on each construction, so every Window gets a fresh copy of
    // panelConfig().
    explicit Window(const model::PanelConfig& onPanel = panelConfig()) {
        // The application object must exist before any widget or port is created below.
        test::guiApp();
        // The configuration, serial number and firmware byte are set before open, so the panel has
        // them ready for the window's first read.
        panel.setConfig(onPanel);
        panel.setSerialNumber(4242);
        panel.setFirmwareByte(12);
        EXPECT_TRUE(panel.open()) << panel.errorString().toStdString();
        EXPECT_TRUE(reader.open()) << reader.errorString().toStdString();
        // The window lists the system ports followed by these extra ports. Building the same list
        // here gives the panel's index in the window's list: with two system ports, the panel is
        // at index 2 and the reader at 3.
        const QStringList extra = {panel.devicePath(), reader.devicePath()};
        const QStringList ports = usb::QtSerialPort::systemPorts() + extra;
        // Written before the window is constructed, so the window starts on the panel's port
        // (StartsAsTheFormIsDescribed checks ComComboBox1).
        gui::writeSettings(int(ports.indexOf(panel.devicePath())), QStringLiteral("127.000.000.001"), 15001);

        gui::WindowOptions options;
        options.extraPorts = extra;
        options.shell = &shell;
        // The same pair that LinkWindow_test sets to {100, kWatchdogMs}; here both values are wide
        // enough that a read on a slow machine still finishes.
        options.usbTimings = {4000, 8000};
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        // The result only marks the test as failed; construction still completes and the test body
        // runs.
        EXPECT_TRUE(test::showAndWaitForPorts(*window));
        // Shortcut keys reach only the active window. The result of the wait is ignored, because
        // the offscreen platform may not report activation.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }

    // Looks a child up by object name through test::find, so a renamed widget fails at the lookup
    // rather than at a later check.
    template <typename W> W* w(const char* name) { return find<W>(*window, name); }
    bool idle() { return window->state().link.idle; }
    // Clicks read, then waits until the link is idle. A failed wait ends only this helper, and the
    // calling test goes on to its own checks.
    void clickRead() {
        QTest::mouseClick(w<QPushButton>("btnReadConf"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([this] { return idle(); }));
    }
    // On the round mark: a radio button reacts to clicks on its mark and caption only.
    void clickRadio(const char* name) { test::clickRadio(w<QRadioButton>(name)); }
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        // Shortcuts reach the active window only; a closed list may have taken the activation.
        if (QApplication::activeWindow() != window.get()) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window.get());
        }
        // Keys go where the user's keys go: to the widget with the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(k), mods);
        // Lets queued slots run, so checks right after a key see its effect.
        QApplication::processEvents();
    }
    // Opens and closes a top-level menu, as a user looking into it.
    void peekMenu(const char* name) {
        // Tests call this before reading the enabled or checked state of the menu's actions, so
        // the states are those a user sees with the menu open.
        QMenu* menu = w<QMenu>(name);
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        menu->hide();
    }
    // The cell editor a user types into: choosing a cell opens it.
    QLineEdit* openEditor(QTableWidget* table) {
        // Editing starts only when no line edit exists yet. A second call therefore reuses the
        // open editor instead of restarting it and losing what was typed.
        if (!table->findChild<QLineEdit*>())
            table->edit(table->currentIndex());
        QApplication::processEvents();
        // Returns the first visible line edit under the table, or nullptr when editing did not
        // open; callers assert on that.
        for (QLineEdit* e : table->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    PageMark mark(Page page) { return window->state().mark(page); }

    sim::PanelSim panel;
    sim::ReaderSim reader;
    test::TestShell shell;
    // Members are destroyed in reverse order of declaration, so the window goes first while the
    // simulators and the shell it points to still exist.
    std::unique_ptr<gui::TfrmMain> window;
};

} // namespace

// Checks the window's state before any read: title, fixed size, local mode, hidden remote-only
// widgets, default grid values, the ports chosen from settings, and no page marks.
TEST(MainWindow, StartsAsTheFormIsDescribed) {
    Window win;
    gui::TfrmMain& w = *win.window;
    EXPECT_EQ(w.windowTitle(), U("Конфігуратор ППК \"Зорел-8Z\" v 1.3.7"));
    EXPECT_EQ(w.centralWidget()->size(), QSize(794, 524));
    EXPECT_TRUE(win.w<QRadioButton>("rbtn_Local")->isChecked());
    EXPECT_FALSE(win.w<QWidget>("gbox_Remote")->isVisible());
    EXPECT_FALSE(win.w<QWidget>("pInternet")->isVisible());
    EXPECT_TRUE(win.w<QWidget>("btnChangePPKNum")->isHidden());
    EXPECT_TRUE(win.w<QWidget>("mePwdLevel2")->isHidden());
    EXPECT_TRUE(win.w<QWidget>("cbInd1")->isHidden());
    EXPECT_FALSE(win.w<QProgressBar>("ProgressBar1")->isVisible());
    EXPECT_EQ(win.w<QLabel>("stextConfInfo")->text(), U("Локальне конфігурування"));
    EXPECT_EQ(win.w<QPushButton>("btnReadConf")->text(), U(" Зчитати конфігурацію по USB"));
    EXPECT_EQ(win.w<QPushButton>("btnWriteConf")->text(), U(" Записати конфігурацію по USB"));
    auto* tabs = win.w<QTabWidget>("pcConf");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(tabs->isTabVisible(int(Page::Keys)));
    auto* users = win.w<QTableWidget>("sgUsers");
    // Row 23 shows 24 in its first column, so the user rows are numbered from 1 and the grid holds
    // 24 of them.
    EXPECT_EQ(users->item(0, 2)->text(), U("1234"));
    EXPECT_EQ(users->item(23, 2)->text(), U("0000"));
    EXPECT_EQ(users->item(23, 0)->text(), U("24"));
    // Key-code cells start as sixteen zeros.
    EXPECT_EQ(win.w<QTableWidget>("sgSmartButton")->item(5, 1)->text(), U("0000000000000000"));
    // The file menu's rule holds from the start: in USB mode saving is available (Control+S).
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("miSaveAs"))->isEnabled());
    EXPECT_EQ(win.w<QComboBox>("ComComboBox1")->currentText(), win.panel.devicePath());
    EXPECT_EQ(win.w<QComboBox>("ComComboBox2")->currentText(), win.reader.devicePath());
    // The loop covers every page by index, so a page added to the model is checked here without an
    // edit.
    for (int i = 0; i < model::kPageCount; ++i)
        EXPECT_EQ(win.mark(Page(i)), PageMark::None);
}

// One read must fill every page from the panel's configuration, leave no messages and mark every
// page Synced.
TEST(MainWindow, ReadFillsEveryPageAndMarksAllSynced) {
    Window win;
    win.clickRead();
    // The joined texts appear in the failure output only, so a failure shows which messages came
    // up.
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(QLatin1Char('|')).toStdString();
    const model::PanelConfig expected = panelConfig();
    EXPECT_EQ(win.w<QSpinBox>("seNumConfPPK")->value(), 1201);
    // Compared with the expected configuration rather than a literal, because panelConfig() leaves
    // serverIP at the validConfig value.
    EXPECT_EQ(win.w<QLineEdit>("meServerIP")->text(), expected.serverIP);
    EXPECT_EQ(win.w<QComboBox>("edAPNname")->currentText(), U("zorel.m2m"));
    EXPECT_EQ(win.w<QTableWidget>("sgUsers")->item(1, 1)->text(), U("2"));
    EXPECT_EQ(win.w<QTableWidget>("sgUsers")->item(1, 2)->text(), U("2580"));
    EXPECT_EQ(win.w<QComboBox>("cbType1")->currentText(), U("Точка входу/Шлях виходу"));
    EXPECT_EQ(win.w<QComboBox>("cbGr5")->currentText(), U("2"));
    EXPECT_EQ(win.w<QComboBox>("cbStatus6")->currentText(), U("Пожежний"));
    EXPECT_EQ(win.w<QLineEdit>("mePwdLevel1")->text(), U("24680"));
    EXPECT_EQ(win.w<QSpinBox>("sePPKDelayTime")->value(), 17);
    EXPECT_EQ(win.w<QComboBox>("cbSet1")->currentText(), U("Група 2"));
    EXPECT_FALSE(win.w<QCheckBox>("cbInd1")->isHidden());
    EXPECT_EQ(win.w<QTableWidget>("sgSmartButton")->item(0, 1)->text(), U("01A2B3C4D5E6F701"));
    // Serial number 4242 is shown padded to seven digits.
    EXPECT_EQ(win.w<QLabel>("edSerialNum")->text(), U("0004242"));
    // Firmware byte 12 is expected to show as "13".
    EXPECT_EQ(win.w<QLabel>("edFirmware")->text(), U("13"));
    // The streamed index names the page whose mark is wrong.
    for (int i = 0; i < model::kPageCount; ++i)
        EXPECT_EQ(win.mark(Page(i)), PageMark::Synced) << i;
    // The read button is enabled again once the read has ended.
    EXPECT_TRUE(win.w<QPushButton>("btnReadConf")->isEnabled());
}

// A page becomes Edited only after a read has marked it Synced, and an edit on one page leaves the
// others Synced.
TEST(MainWindow, TypingMarksOnlyASyncedPageEdited) {
    Window win;
    // Before any read the page stays None.
    win.key(Qt::Key_F1);
    // Typing before any read leaves the Network page at None.
    QTest::keyClicks(win.w<QLineEdit>("edPassword5"), QStringLiteral("1"));
    EXPECT_EQ(win.mark(Page::Network), PageMark::None);

    win.clickRead();
    auto* server = win.w<QLineEdit>("meServerIP");
    server->setFocus();
    // With the cursor at position 0, the typed "2" goes in front of the address, so the stored
    // serverIP starts with "2".
    server->setCursorPosition(0);
    QTest::keyClicks(server, QStringLiteral("2"));
    EXPECT_EQ(win.mark(Page::Network), PageMark::Edited);
    EXPECT_EQ(win.window->config().serverIP.left(1), U("2"));
    EXPECT_EQ(win.mark(Page::Users), PageMark::Synced);

    win.key(Qt::Key_F2);
    auto* users = win.w<QTableWidget>("sgUsers");
    users->setFocus();
    // Row 2, column 2 is the third user's code cell; typing into its editor must mark the Users
    // page.
    users->setCurrentCell(2, 2);
    QLineEdit* editor = win.openEditor(users);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("5"));
    EXPECT_EQ(win.mark(Page::Users), PageMark::Edited);

    win.key(Qt::Key_F4);
    auto* delay = win.w<QSpinBox>("sePPKDelayTime2");
    delay->setFocus();
    // Up raises the spin box by one step, so the stored timeDelay2 is the read value plus 1.
    QTest::keyClick(delay, Qt::Key_Up);
    EXPECT_EQ(win.mark(Page::Params), PageMark::Edited);
    EXPECT_EQ(win.window->config().timeDelay2, panelConfig().timeDelay2 + 1);
    // The Zones page was not touched and keeps its Synced mark.
    EXPECT_EQ(win.mark(Page::Zones), PageMark::Synced);
}

// A zone type that breaks the one-entry-point-per-group rule is refused with one message and
// reverted on that zone only. A later valid change is kept.
TEST(MainWindow, RefusedZoneChangeIsUndoneAlone) {
    Window win;
    win.clickRead();
    win.key(Qt::Key_F3);
    // Zone 1 is the entry point of group 1; a second one in that group is refused.
    test::pick(win.w<QComboBox>("cbType3"), 2);
    EXPECT_EQ(win.shell.texts(), QStringList{U("В групі повинна бути тільки одна \"Точка входу\"!")});
    // Both the combo box and the stored line return to type 0, and zone 1 keeps its entry point.
    EXPECT_EQ(win.w<QComboBox>("cbType3")->currentIndex(), 0);
    EXPECT_EQ(win.window->config().lines[2].type, 0);
    EXPECT_EQ(win.w<QComboBox>("cbType1")->currentIndex(), 2);
    // After the refusal the test expects the page to be Edited, not Synced.
    EXPECT_EQ(win.mark(Page::Zones), PageMark::Edited);

    // An accepted change stands.
    win.shell.messages.clear();
    // Combo index 3 stores group 4, so the group list starts at group 1.
    test::pick(win.w<QComboBox>("cbGr4"), 3);
    EXPECT_TRUE(win.shell.messages.empty());
    EXPECT_EQ(win.window->config().lines[3].group, 4);
}

// Ctrl+S saves through the shell's save dialog. After two pages are changed, Ctrl+O of the same
// file restores the saved settings.
TEST(MainWindow, SaveThenOpenThroughTheDialogsRestoresTheConfiguration) {
    Window win;
    win.clickRead();
    QTemporaryDir dir;
    // The test shell returns this path from its save dialog, so no real dialog opens.
    win.shell.savePath = dir.filePath(QStringLiteral("conf.c8z"));
    win.peekMenu("N1");
    ASSERT_TRUE(win.window->findChild<QAction*>(QStringLiteral("miSaveAs"))->isEnabled());
    win.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(QLatin1Char('|')).toStdString();
    // The shell records the default name and suffix the window offered to the dialog.
    EXPECT_EQ(win.shell.lastDefaultName, U("conf"));
    EXPECT_EQ(win.shell.lastDefaultSuffix, U("c8z"));
    ASSERT_TRUE(QFile::exists(win.shell.savePath));
    // Snapshot of the saved state; sameSettings compares against it after the reopen.
    const model::PanelConfig saved = win.window->config();

    // Change something on two pages, then open the file again.
    win.key(Qt::Key_F4);
    auto* delay = win.w<QSpinBox>("sePPKDelayTime");
    delay->setFocus();
    QTest::keyClick(delay, Qt::Key_Up);
    win.key(Qt::Key_F1);
    auto* port = win.w<QSpinBox>("seServerPort");
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Up);
    // Checked so that the equality after opening proves the file was loaded, not that nothing
    // changed.
    ASSERT_FALSE(win.window->config().sameSettings(saved));

    // The open dialog is set to return the file just saved.
    win.shell.openPath = win.shell.savePath;
    win.key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(win.window->config().sameSettings(saved));
    EXPECT_EQ(win.w<QSpinBox>("sePPKDelayTime")->value(), saved.timeDelay);
    EXPECT_EQ(win.w<QSpinBox>("seServerPort")->value(), saved.serverPort);
    // Opening a file sets no marks of its own.
    EXPECT_EQ(win.mark(Page::Params), PageMark::Edited);
}

// With start values, saving is refused before any dialog opens. An open dialog that returns an
// empty path leaves the configuration unchanged.
TEST(MainWindow, CancelledDialogsDoNothingAndRefusedSaveOpensNoDialog) {
    Window win;
    // The start values cannot be saved: the panel number is 0.
    win.peekMenu("N1");
    // If a dialog had been asked for and the save attempted, this path could not be written.
    // lastDefaultName staying empty shows the dialog was never asked for.
    win.shell.savePath = QStringLiteral("/nonexistent/never.c8z");
    win.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(win.shell.texts(), QStringList{U("Введіть номер ППК на ПЦС, відмінний від нуля!")});
    EXPECT_TRUE(win.shell.lastDefaultName.isEmpty());
    win.shell.messages.clear();
    const model::PanelConfig before = win.window->config();
    win.key(Qt::Key_O, Qt::ControlModifier); // cancelled: empty path
    EXPECT_TRUE(win.shell.messages.empty());
    // Compares the whole configuration with operator==, not only sameSettings.
    EXPECT_EQ(win.window->config(), before);
}

// Exports the station file through the shell's dialog, and reports one error when the target
// folder is missing.
TEST(MainWindow, ExportWritesTheStationFile) {
    Window win;
    win.clickRead();
    QTemporaryDir dir;
    win.shell.exportPath = dir.filePath(QStringLiteral("object.conf"));
    // The action is triggered directly, without opening its menu.
    win.window->findChild<QAction*>(QStringLiteral("conf1"))->trigger();
    EXPECT_EQ(win.shell.lastFilter, U("conf (*.conf)"));
    QFile file(win.shell.exportPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The file uses CRLF line ends.
    EXPECT_TRUE(content.startsWith("[PPK]\r\nClass_Name=PPK_ZRL128\r\n"));
    // Zones 5 and 6 are in group 2: two places.
    EXPECT_TRUE(content.contains("CountPlaces=2\r\n"));

    // The subfolder does not exist, so writing fails and one Error message is expected.
    win.shell.exportPath = dir.filePath(QStringLiteral("missing/dir/object.conf"));
    win.window->findChild<QAction*>(QStringLiteral("conf1"))->trigger();
    ASSERT_EQ(win.shell.messages.size(), 1u);
    EXPECT_EQ(win.shell.messages[0].first, MsgIcon::Error);
    EXPECT_TRUE(win.shell.messages[0].second.startsWith(U("Unable to write to ")));
}

// Ctrl+Q still starts a read while key reading has the read and write buttons disabled.
TEST(MainWindow, ControlQReadsWhileTheButtonsAreDisabled) {
    Window win;
    win.key(Qt::Key_F3);
    // Key reading disables the two buttons.
    win.window->findChild<QTabWidget*>(QStringLiteral("pcConf"))->setCurrentIndex(int(Page::Keys));
    // Clicking the toggle starts key reading, which disables the read button.
    QTest::mouseClick(win.w<QPushButton>("sbUVIRead"), Qt::LeftButton);
    ASSERT_FALSE(win.w<QPushButton>("btnReadConf")->isEnabled());
    win.key(Qt::Key_Q, Qt::ControlModifier);
    // The panel simulator counts the requests it received; exactly one read must arrive.
    ASSERT_TRUE(test::waitFor([&] { return win.panel.readRequests() == 1; }));
    ASSERT_TRUE(test::waitFor([&] { return win.mark(Page::Network) == PageMark::Synced; }));
    EXPECT_EQ(win.w<QSpinBox>("seNumConfPPK")->value(), 1201);
}

// Key reading fills the chosen user's code from the reader. Switching to another page stops
// reading and restores the buttons, and it can be started again.
TEST(MainWindow, LeavingTheKeyPageStopsReading) {
    Window win;
    auto* tabs = win.w<QTabWidget>("pcConf");
    tabs->setCurrentIndex(int(Page::Keys));
    auto* toggle = win.w<QPushButton>("sbUVIRead");
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(win.window->keyReader().reading());
    EXPECT_EQ(toggle->text(), U("Закінчити зчитування"));

    // Choosing a row of the grid makes its user the one the next key goes to.
    auto* codes = win.w<QTableWidget>("sgSmartButton");
    // Row 6, column 0 is the seventh user's cell; clicking its centre in the viewport acts like a
    // user's click.
    const QRect cell = codes->visualRect(codes->model()->index(6, 0));
    QTest::mouseClick(codes->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(win.w<QComboBox>("cbUVIUser")->currentText(), U("7"));
    // The reader simulator sends the key code, which the window stores at index 6, the row chosen
    // above.
    win.reader.sendKey(QStringLiteral("00AB12CD34EF5678"));
    ASSERT_TRUE(test::waitFor([&] { return win.window->config().UVICode[6] == U("00AB12CD34EF5678"); }));
    EXPECT_EQ(win.w<QTableWidget>("sgSmartButton")->item(6, 1)->text(), U("00AB12CD34EF5678"));

    // F1 shows page 0, which is a way of leaving the Keys page.
    win.key(Qt::Key_F1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(win.window->keyReader().reading());
    EXPECT_EQ(toggle->text(), U("Почати зчитування"));
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(win.w<QPushButton>("btnReadConf")->isEnabled());
    EXPECT_TRUE(win.w<QPushButton>("btnWriteConf")->isEnabled());

    // Returning to Keys and clicking again restarts reading, so stopping left no state that blocks
    // it.
    tabs->setCurrentIndex(int(Page::Keys));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(win.window->keyReader().reading());
}

// Internet mode swaps the group boxes, hides the Keys tab, disables open and save, and names the
// commands after the page shown. The USB menu item brings everything back.
TEST(MainWindow, ModeSwitchesAndTheMenusFollowTheMode) {
    Window win;
    auto* tabs = win.w<QTabWidget>("pcConf");
    // Starting on the Keys page shows where the window moves the selection when that tab is
    // hidden: Params.
    tabs->setCurrentIndex(int(Page::Keys));
    win.clickRadio("rbtn_Remote");
    EXPECT_EQ(win.w<QLabel>("stextConfInfo")->text(), U("Віддалене конфігурування"));
    EXPECT_TRUE(win.w<QWidget>("gbox_Remote")->isVisible());
    EXPECT_FALSE(win.w<QWidget>("gbox_Local")->isVisible());
    EXPECT_TRUE(win.w<QWidget>("pInternet")->isVisible());
    EXPECT_FALSE(tabs->isTabVisible(int(Page::Keys)));
    EXPECT_EQ(tabs->currentIndex(), int(Page::Params));
    EXPECT_EQ(win.w<QPushButton>("btnReadConf")->text(), U(" Зчитати \"Параметри ППК\" по Internet"));
    EXPECT_EQ(win.w<QLabel>("l_CapPPKnum")->text(), U("Новий № ППК в ПЦС:"));

    win.peekMenu("N1");
    EXPECT_FALSE(win.window->findChild<QAction*>(QStringLiteral("miOpen"))->isEnabled());
    EXPECT_FALSE(win.window->findChild<QAction*>(QStringLiteral("miSaveAs"))->isEnabled());
    // N9 holds the mode actions; their checked states follow the radio buttons.
    win.peekMenu("N9");
    EXPECT_TRUE(win.window->findChild<QAction*>(QStringLiteral("Internet1"))->isChecked());
    EXPECT_FALSE(win.window->findChild<QAction*>(QStringLiteral("USBCOM1"))->isChecked());

    // Navigation renames the commands after the page shown.
    const struct {
        int key;
        const char* read;
        const char* write;
    } pages[] = {
        {Qt::Key_F1, " Зчитати \"Налаштування зв'язку\" по Internet",
         " Записати \"Налаштування зв'язку\" по Internet"},
        {Qt::Key_F2, " Зчитати \"Користувачі\" по Internet", " Записати \"Користувачі\" по Internet"},
        {Qt::Key_F3, " Зчитати \"Шлейфи\" по Internet", " Записати \"Шлейфи\" по Internet"},
    };
    for (const auto& p : pages) {
        win.key(p.key);
        EXPECT_EQ(win.w<QPushButton>("btnReadConf")->text(), U(p.read));
        EXPECT_EQ(win.w<QPushButton>("btnWriteConf")->text(), U(p.write));
    }

    // Back through the menu item.
    win.window->findChild<QAction*>(QStringLiteral("USBCOM1"))->trigger();
    EXPECT_TRUE(win.w<QRadioButton>("rbtn_Local")->isChecked());
    EXPECT_TRUE(tabs->isTabVisible(int(Page::Keys)));
    EXPECT_EQ(win.w<QPushButton>("btnReadConf")->text(), U(" Зчитати конфігурацію по USB"));
    win.peekMenu("N1");
    EXPECT_TRUE(win.window->findChild<QAction*>(QStringLiteral("miOpen"))->isEnabled());
    EXPECT_TRUE(win.window->findChild<QAction*>(QStringLiteral("miSaveAs"))->isEnabled());
}

// In Internet mode, the panel number typed on the network page is copied to seNumConfPPK and
// clears the marks of every page except Keys. Renumbering warns with the old number and hides its
// button.
TEST(MainWindow, PanelNumberFollowsAndRenumberingWarns) {
    Window win;
    win.clickRead();
    win.clickRadio("rbtn_Remote");
    win.key(Qt::Key_F1);
    auto* number = win.w<QSpinBox>("seNumPPK");
    number->setFocus();
    // selectAll makes the typed "57" replace the number instead of adding to it.
    number->selectAll();
    QTest::keyClicks(number, QStringLiteral("57"));
    EXPECT_EQ(win.w<QSpinBox>("seNumConfPPK")->value(), 57);
    for (Page p : {Page::Network, Page::Users, Page::Zones, Page::Params})
        EXPECT_EQ(win.mark(p), PageMark::None);
    // Keys keeps its Synced mark from the read.
    EXPECT_EQ(win.mark(Page::Keys), PageMark::Synced);

    auto* renumber = win.w<QPushButton>("btnChangePPKNum");
    ASSERT_TRUE(renumber->isVisible());
    QTest::mouseClick(renumber, Qt::LeftButton);
    ASSERT_EQ(win.shell.messages.size(), 1u);
    EXPECT_EQ(win.shell.messages[0].first, MsgIcon::Warning);
    EXPECT_EQ(win.shell.messages[0].second,
              U("Увага! При зміні номера буде припинено обслуговування об'єкта №57 на ПЦС! "));
    // The button is hidden after the warning is shown.
    EXPECT_FALSE(renumber->isVisible());

    // Back in local mode the hidden fields show what they held.
    win.clickRadio("rbtn_Local");
    EXPECT_TRUE(win.w<QWidget>("meRedServerIP")->isVisible());
    // Fields hidden in Internet mode still show the values read from the panel.
    EXPECT_EQ(win.w<QLineEdit>("meRedServerIP")->text(), panelConfig().redIP);
    EXPECT_EQ(win.w<QLineEdit>("edPassword5")->displayText(), panelConfig().pwd);
}

TEST(MainWindow, HelpOpensTheManualBesideTheProgramOrSaysWhyNot) {
    Window win;
    win.key(Qt::Key_I, Qt::ControlModifier);
    ASSERT_EQ(win.shell.openedDocuments.size(), 1);
    EXPECT_EQ(win.shell.openedDocuments[0], QCoreApplication::applicationDirPath() + U("/Conf8Z_manual.pdf"));
    EXPECT_TRUE(win.shell.messages.empty());

    // The shell's next document open fails with this text.
    win.shell.documentError = QStringLiteral("No such file or directory");
    win.key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(win.shell.texts(),
              QStringList{U(
                  "Не має доступу до файла Conf8Z_manual.pdf.\r\nКод помилки : No such file or directory")});
}

// Closing writes the panel port index, the remote address exactly as displayed, and the port.
TEST(MainWindow, ClosingStoresTheThreeSettings) {
    Window win;
    auto* address = win.w<QLineEdit>("meRemoteServerIP");
    address->setFocus();
    address->selectAll();
    QTest::keyClicks(address, QStringLiteral("10"));
    // Read before closing, because the stored value is expected to match the displayed text, not
    // the typed text.
    const QString shown = address->displayText();
    win.window->close();
    QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
    const QStringList ports =
        usb::QtSerialPort::systemPorts() + QStringList{win.panel.devicePath(), win.reader.devicePath()};
    // The stored port index is a string and must equal the panel's index in the same list the
    // fixture built.
    EXPECT_EQ(store.value(gui::settings::kDefaultCom).toString(),
              QString::number(ports.indexOf(win.panel.devicePath())));
    EXPECT_EQ(store.value(gui::settings::kDefaultIP).toString(), shown);
    EXPECT_EQ(store.value(gui::settings::kDefaultPort).toString(), U("15001"));
}

// panelPortIndex keeps a stored index that is in range. Past the end or negative, it takes the
// last port; with no ports, it returns -1. The case {5, 3, 2} gives 2, the last of three.
TEST(StartUp, PanelPortChoice) {
    const struct {
        int stored;
        int count;
        int chosen;
    } cases[] = {{0, 3, 0}, {2, 3, 2}, {5, 3, 2}, {-1, 3, 2}, {0, 0, -1}, {-1, 0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(gui::panelPortIndex(c.stored, c.count), c.chosen) << c.stored << " of " << c.count;
    // Port names sort as case-insensitive text, not by number: COM10 comes before com2, since '1'
    // < '2', and com2 comes before COM3.
    EXPECT_EQ(usb::QtSerialPort::sortedPortNames({U("COM3"), U("COM10"), U("com2"), U("COM1")}),
              (QStringList{U("COM1"), U("COM10"), U("com2"), U("COM3")}));
}

// Stored values are read back with defaults for text that does not parse: "x1" gives port index 0
// and "abc" gives port 15001. An empty stored address stays empty, while a missing key gives
// 127.000.000.001.
TEST(StartUp, StoredValuesAndTheirDefaults) {
    test::guiApp();
    const struct {
        const char* com;
        const char* ip;
        const char* port;
        int wantCom;
        const char* wantIP;
        int wantPort;
    } cases[] = {
        {"2", "010.000.000.001", "16000", 2, "010.000.000.001", 16000},
        {"", "", "", 0, "", 15001},
        {"x1", "1.2.3.4", "abc", 0, "1.2.3.4", 15001},
        {"-1", " 12.  3.  4.  5", "80", -1, " 12.  3.  4.  5", 80},
    };
    for (const auto& c : cases) {
        {
            QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
            store.clear();
            store.setValue(gui::settings::kDefaultCom, U(c.com));
            store.setValue(gui::settings::kDefaultIP, U(c.ip));
            store.setValue(gui::settings::kDefaultPort, U(c.port));
        }
        const gui::StoredSettings s = gui::readSettings();
        EXPECT_EQ(s.defaultCom, c.wantCom) << c.com;
        EXPECT_EQ(s.defaultIP, U(c.wantIP));
        EXPECT_EQ(s.defaultPort, c.wantPort) << c.port;
    }
    // Clearing tests the defaults for absent keys and leaves no values for later tests.
    QSettings(gui::settings::kOrganisation, gui::settings::kApplication).clear();
    const gui::StoredSettings none = gui::readSettings();
    EXPECT_EQ(none.defaultCom, 0);
    EXPECT_EQ(none.defaultIP, U("127.000.000.001"));
    EXPECT_EQ(none.defaultPort, 15001);
}

// With no stored settings, the first port of the sorted list goes to the panel. With an empty port
// list the panel index is -1, a read reports that no port is chosen, and closing stores "-1".
TEST(StartUp, FirstStartChoosesTheFirstPortAndNoPortIsSavedAsMinusOne) {
    test::guiApp();
    QSettings(gui::settings::kOrganisation, gui::settings::kApplication).clear();
    test::TestShell shell;
    {
        gui::WindowOptions options;
        options.shell = &shell;
        auto panel = std::make_unique<test::FakeSerialPort>();
        panel->ports = {U("COM1"), U("COM10"), U("COM3")};
        auto reader = std::make_unique<test::FakeSerialPort>();
        reader->ports = panel->ports;
        // Raw pointers are kept before ownership moves into the options, so the test can still
        // look at the ports. They stay valid while the window lives in this block.
        test::FakeSerialPort* panelPort = panel.get();
        test::FakeSerialPort* readerPort = reader.get();
        options.panelPort = std::move(panel);
        options.readerPort = std::move(reader);
        gui::TfrmMain window(std::move(options));
        window.show();
        auto* list = window.findChild<QComboBox*>(QStringLiteral("ComComboBox1"));
        EXPECT_EQ(list->currentText(), U("COM1"));
        // The fake panel port has taken the chosen name.
        EXPECT_EQ(panelPort->name, U("COM1"));
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("ComComboBox2"))->currentText(), U("COM3"));
        EXPECT_EQ(readerPort->name, U("COM3"));
        // Closing stores "0", the index of COM1.
        window.close();
    }
    EXPECT_EQ(QSettings(gui::settings::kOrganisation, gui::settings::kApplication)
                  .value(gui::settings::kDefaultCom),
              U("0"));
    {
        gui::WindowOptions options;
        options.shell = &shell;
        // Fake ports with an empty name list.
        options.panelPort = std::make_unique<test::FakeSerialPort>();
        options.readerPort = std::make_unique<test::FakeSerialPort>();
        gui::TfrmMain window(std::move(options));
        window.show();
        EXPECT_EQ(window.findChild<QComboBox*>(QStringLiteral("ComComboBox1"))->currentIndex(), -1);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnReadConf")), Qt::LeftButton);
        EXPECT_EQ(shell.texts(), QStringList{U("Не вибраний COM порт драйверу ППК!")});
        window.close();
    }
    EXPECT_EQ(QSettings(gui::settings::kOrganisation, gui::settings::kApplication)
                  .value(gui::settings::kDefaultCom),
              U("-1"));
}

// A second claim on the same key fails and makes the first instance emit activationRequested once.
TEST(StartUp, ASecondCopyWakesTheFirst) {
    test::guiApp();
    // The process id makes the key unique to this run, so parallel test runs do not share it.
    const QString key = QStringLiteral("zorel8z-gui-test-%1").arg(QCoreApplication::applicationPid());
    gui::SingleInstance first(key);
    ASSERT_TRUE(first.claim());
    int wakes = 0;
    QObject::connect(&first, &gui::SingleInstance::activationRequested, [&] { ++wakes; });
    gui::SingleInstance second(key);
    EXPECT_FALSE(second.claim());
    // Waits up to 5000 ms for the signal, which can arrive later than claim() returns.
    EXPECT_TRUE(test::waitFor([&] { return wakes == 1; }, 5000));
}

// Paths that differ only in letter case give the same key; different folders give different keys.
TEST(StartUp, KeyDependsOnTheExecutableIgnoringCase) {
    EXPECT_EQ(gui::SingleInstance::keyForExecutable(QStringLiteral("/opt/Zorel/Conf.exe")),
              gui::SingleInstance::keyForExecutable(QStringLiteral("/opt/zorel/conf.EXE")));
    EXPECT_NE(gui::SingleInstance::keyForExecutable(QStringLiteral("/opt/a/conf")),
              gui::SingleInstance::keyForExecutable(QStringLiteral("/opt/b/conf")));
}

namespace {
// A receiver whose handling fails the way a command's unexpected error would.
class Failing : public QObject {
  public:
    // Throws on User events only; every other event goes to QObject, so the object behaves
    // normally until the test posts one.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw Error(QStringLiteral("Помилковий формат конфігурації!"));
        return QObject::event(e);
    }
};
} // namespace

// An Error thrown from event handling reaches the application's reporter as one Error message, and
// the event loop keeps running.
TEST(StartUp, AnErrorNoCommandCatchesIsShownAndTheProgramGoesOn) {
    gui::Application& app = test::guiApp();
    test::TestShell shell;
    app.setReporter(&shell);
    Failing failing;
    // Posted rather than sent, so the throw happens inside the event loop that waitFor runs.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    EXPECT_TRUE(test::waitFor([&] { return !shell.messages.empty(); }, 5000));
    // Reset before the asserts, so the application never holds the pointer after this test's shell
    // is destroyed, even if an assert ends the test.
    app.setReporter(nullptr);
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0].first, MsgIcon::Error);
    EXPECT_EQ(shell.messages[0].second, U("Помилковий формат конфігурації!"));
}

// Each case types into the code cell of its own row. Letters are stored upper-case, letters past F
// are dropped, and a short code is padded with zeros on the right when committed.
TEST(MainWindow, KeyCodeCellsTakeHexTypedInEitherCase) {
    const struct {
        const char* typed;
        const char* cell;
    } cases[] = {
        {"0a1b2c3d4e5f6071", "0A1B2C3D4E5F6071"},
        {"ABC", "ABC0000000000000"},  // short: filled on the right when Enter is pressed
        {"12g4", "1240000000000000"}, // a letter past F does not reach the cell
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"},
    };
    Window win;
    win.window->findChild<QTabWidget*>(QStringLiteral("pcConf"))->setCurrentIndex(int(Page::Keys));
    auto* codes = win.w<QTableWidget>("sgSmartButton");
    // The rows run from 1 to 4, one per case, so no case sees an earlier case's text.
    int row = 1;
    for (const auto& c : cases) {
        codes->setFocus();
        codes->setCurrentCell(row, 1);
        QLineEdit* editor = win.openEditor(codes);
        ASSERT_NE(editor, nullptr);
        // Whatever the cell held goes first, as a user selecting it all and deleting it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A then Delete clears the cell's current text before typing.
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QString::fromLatin1(c.typed));
        // Return commits the editor; the padding of short codes happens at this point.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        // Both the stored code and the grid cell must hold the converted text.
        EXPECT_EQ(win.window->config().UVICode[size_t(row)], U(c.cell)) << c.typed;
        EXPECT_EQ(codes->item(row, 1)->text(), U(c.cell)) << c.typed;
        ++row;
    }
    // None of the inputs raised a message.
    EXPECT_TRUE(win.shell.messages.empty()) << win.shell.texts().join(QLatin1Char('|')).toStdString();
}
