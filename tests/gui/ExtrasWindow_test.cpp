// The window's archive, comparison, check after a write, configuration sheet, journal and connection
// check, driven by menu clicks and dialog buttons against the simulated panel on a pty. Each case has a
// data folder of its own (the archive and the journal live there). Waits are bounded; nothing is
// judged by speed.
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "ArchiveDialog.h"
#include "CheckDialog.h"
#include "CompareDialog.h"
#include "JournalDialog.h"
#include "Settings.h"
#include "SheetDialog.h"
#include "TfrmMain.h"
#include "commands/WriteVerifier.h"
#include "protocol/ConfigFile.h"
#include "protocol/ConfigSave.h"
#include "records/Archive.h"
#include "records/Journal.h"
#include "records/OperationLog.h"
#include "sim/PanelSim.h"
#include "sim/StationSim.h"
#include "support/FakeSerialPort.h"
#include "texts/CheckTexts.h"
#include "transport/QtSerialPort.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zorel8z;
using rules::Page;
using test::find;
using test::rules::U;

namespace {

// Builds the configuration the simulated panel holds in every case: the rules' valid configuration
// with panel number 1201, a fixed first zone and a level-1 password. Later checks compare window
// values with it, for example zone 4's group after an archive entry is opened, and the sheet test
// searches the PDF text for that password.
model::PanelConfig panelConfig() {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = 1201;
    c.lines[0] = {1, 2, 0};
    c.PwdLev1 = QStringLiteral("24680");
    return c;
}

// Sets up one window talking over USB to a simulated panel on a pty. XDG_DATA_HOME is pointed at
// this case's own temporary folder before anything else runs, so the archive and the journal start
// empty. Tests then drive the window through real clicks and keys, and read the results from the
// panel's counters, the shell's messages and the journal.
struct Desk {
    // The PanelFaults are set on the panel before it opens, so even the first reply follows them.
    // answerMs and watchdogMs become the window's USB timings. For example, a silent panel with
    // answerMs 1500 makes a read give up after 1.5 s, and a watchdog of 1000 ms ends a write whose
    // acknowledgement is held back for 3000 ms.
    explicit Desk(const sim::PanelFaults& faults = {}, int answerMs = 4000, int watchdogMs = 20000) {
        test::guiApp();
        // The archive and the journal of this case alone.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        // Configuration, serial number and behaviour are all set before open(), so the first read
        // already returns serial 4242 and panelConfig().
        panel.setConfig(panelConfig());
        panel.setSerialNumber(4242);
        panel.setFaults(faults);
        EXPECT_TRUE(panel.open()) << panel.errorString().toStdString();
        // The stored COM index is the panel's position in the system ports followed by the pty.
        // For example, with two system ports it is 2. Because the pty is appended, indexOf finds
        // it, and the cast narrows qsizetype to the int that writeSettings takes.
        const QStringList ports = usb::QtSerialPort::systemPorts() + QStringList{panel.devicePath()};
        gui::writeSettings(int(ports.indexOf(panel.devicePath())), QStringLiteral("127.000.000.001"), 15001);

        gui::WindowOptions options;
        options.extraPorts = {panel.devicePath()};
        // The window's own kind of port; the test keeps a look at whether it is open.
        auto own = std::make_unique<usb::QtSerialPort>(options.extraPorts);
        // The raw pointer is taken before ownership moves into the options. From then on the
        // window owns the port, so `port` may be read only while `window` lives; the tests use it
        // to see whether the check left the port open.
        port = own.get();
        options.panelPort = std::move(own);
        options.shell = &shell;
        options.usbTimings = {answerMs, watchdogMs};
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        // Waits until the window shows and lists its ports, then brings it to the front so that
        // keys sent by key() reach it.
        EXPECT_TRUE(test::showAndWaitForPorts(*window));
        activate();
    }
    // The window is destroyed first, while the simulated panel is still open and the data folder
    // still exists. processEvents then lets events queued during that teardown run before the
    // other members go.
    ~Desk() {
        window.reset();
        QApplication::processEvents();
    }

    template <typename W> W* w(const char* name) { return find<W>(*window, name); }
    // True when no command holds the panel's link. The waits after a click use it together with a
    // journal line count, because the link is already idle again before the operation's journal
    // line may exist.
    bool idle() { return window->state().link.idle; }
    void activate() {
        // Activation is asked for only when another window is active. The result of the wait is
        // deliberately not checked.
        if (QApplication::activeWindow() != window.get()) {
            window->activateWindow();
            (void)QTest::qWaitForWindowActive(window.get());
        }
    }
    // Keys go where the user's keys go: to the widget with the focus.
    void key(int k, Qt::KeyboardModifiers mods = {}) {
        activate();
        // Falls back to the window when nothing has focus. The events are processed afterwards, so
        // a shortcut has acted on the window before key() returns.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(k), mods);
        QApplication::processEvents();
    }
    // Looks the action up by object name anywhere under the window; it returns null when no action
    // has that name.
    QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    // Every way the installer has to read or write, and to start another command on the panel's
    // link, tried while something else holds it: none may reach the panel.
    // Closes whatever menu is still open, with Escape as a user does.
    void closeMenus() {
        // Each Escape closes one popup. At most three are tried, which covers a menu bar menu with
        // nested submenus, and the expectation afterwards fails if a popup is still open.
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
    // First checks that the four actions, the four buttons and the port combo are disabled. It
    // then actually tries them anyway: Ctrl+D, Ctrl+Q, clicks on the write and read buttons, and
    // clicks on each menu item. Callers afterwards compare the panel's read and write counters
    // with what they were, which shows whether any of these got through.
    void tryEveryCommand() {
        for (const char* name : {"N4", "N5", "miComparePanel", "miCheck"})
            EXPECT_FALSE(action(name)->isEnabled()) << name;
        for (const char* name : {"btnReadConf", "btnWriteConf", "sbUVIRead", "SpeedButton1"})
            EXPECT_FALSE(w<QWidget>(name)->isEnabled()) << name;
        // The port combo is checked on its own because it is looked up as a QComboBox; while the
        // link is held the port must not be changeable.
        EXPECT_FALSE(w<QComboBox>("ComComboBox1")->isEnabled());
        key(Qt::Key_D, Qt::ControlModifier);
        key(Qt::Key_Q, Qt::ControlModifier);
        QTest::mouseClick(w<QPushButton>("btnWriteConf"), Qt::LeftButton);
        QTest::mouseClick(w<QPushButton>("btnReadConf"), Qt::LeftButton);
        // The items of the "Зв'язок" menu, clicked as a user does: a disabled one leaves the menu open.
        for (const char* item : {"N5", "N4", "miCheck"}) {
            // A disabled item leaves its menu open, so closeMenus runs after each item to keep the
            // next click on the menu bar from landing inside a stale popup.
            menu("N9", item);
            closeMenus();
        }
        // The panel comparison sits in a different top-level menu, so it is clicked separately.
        menu("miCompare", "miComparePanel");
        closeMenus();
    }
    // The commands are back once nothing holds the link.
    void expectCommandsBack() {
        // Mirrors tryEveryCommand's list, with the port combo folded into the widget loop because
        // only isEnabled is checked here.
        for (const char* name : {"N4", "N5", "miComparePanel", "miCheck"})
            EXPECT_TRUE(action(name)->isEnabled()) << name;
        for (const char* name : {"btnReadConf", "btnWriteConf", "sbUVIRead", "SpeedButton1", "ComComboBox1"})
            EXPECT_TRUE(w<QWidget>(name)->isEnabled()) << name;
    }
    // The wait ends once the link is idle and the journal holds any line at all. That is right
    // only for the first read of a Desk; tests that read again wait on an exact line count
    // instead.
    void clickRead() {
        QTest::mouseClick(w<QPushButton>("btnReadConf"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([this] { return idle() && !journal::Journal().records().empty(); }));
    }
    // Opens a top-level menu with a click on the menu bar and clicks one of its items.
    void menu(const char* menuName, const char* actionName) {
        activate();
        // Clicks the centre of the menu's title on the bar, waits up to 5000 ms for the menu to
        // show, then clicks the centre of the action inside it. A failed ASSERT here returns from
        // this helper only; the calling test goes on.
        QMenuBar* bar = window->menuBar();
        QMenu* m = w<QMenu>(menuName);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
        ASSERT_TRUE(test::waitFor([m] { return m->isVisible(); }, 5000)) << menuName;
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(actionName));
        ASSERT_NE(a, nullptr) << actionName;
        QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        QApplication::processEvents();
    }
    // The dialog of that name once it is up.
    QDialog* dialog(const char* name) {
        // Polls until a child dialog with that object name exists and is visible. If none exists
        // when the wait ends, a failure is recorded and null is returned, so callers ASSERT_NE on
        // the result before using it.
        QDialog* found = nullptr;
        test::waitFor([&] {
            found = window->findChild<QDialog*>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        if (!found)
            ADD_FAILURE() << "no dialog " << name;
        return found;
    }
    void closeDialog(QDialog* d) {
        // The QPointer becomes null if the dialog deletes itself on close. The wait therefore
        // accepts either a deleted dialog or one that is only hidden.
        QPointer<QDialog> alive(d);
        QTest::mouseClick(find<QPushButton>(*d, "btnClose"), Qt::LeftButton);
        EXPECT_TRUE(test::waitFor([&] { return !alive || !alive->isVisible(); }));
    }
    // Clicks an entry of a tree: a read in the archive's list.
    static void clickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
        // The item is scrolled into view first, so that its visual rectangle lies inside the
        // viewport. The click goes to the viewport because item rectangles are in viewport
        // coordinates.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QApplication::processEvents();
    }
    // Reads the journal afresh on every call, so each use sees the lines written up to that
    // moment.
    std::vector<journal::Record> lines() const { return journal::Journal().records(); }

    // Declared first, so it is destroyed last, after the window and the panel have gone.
    QTemporaryDir dataHome;
    sim::PanelSim panel;
    test::TestShell shell;
    // Not owning: it points at the port the window owns.
    usb::SerialPort* port = nullptr;
    std::unique_ptr<gui::TfrmMain> window;
};

// Collects one column of an item's direct children, in order. An item without children gives an
// empty list.
QStringList childTexts(const QTreeWidgetItem* item, int column) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(column);
    return out;
}

} // namespace

// Checks eight actions: each exists, has its Ukrainian text and belongs to the named menu.
TEST(ExtrasWindow, TheNewMenuItemsAreThereInUkrainian) {
    Desk desk;
    const struct {
        const char* menu;
        const char* action;
        const char* text;
    } items[] = {
        {"N1", "miArchive", "Відкрити з архіву…"},         {"miCompare", "miComparePanel", "З ППК"},
        {"miCompare", "miCompareFile", "З файлом…"},       {"miCompare", "miCompareArchive", "З архівом…"},
        {"N9", "miVerify", "Перевіряти після запису"},     {"N9", "miCheck", "Перевірити з'єднання"},
        {"N15", "miSheet", "Паспорт конфігурації (PDF)…"}, {"N7", "miJournal", "Журнал"},
    };
    // A menu that does not contain its action fails with both object names in the message.
    for (const auto& item : items) {
        QMenu* menu = desk.w<QMenu>(item.menu);
        auto* action = desk.window->findChild<QAction*>(QString::fromLatin1(item.action));
        ASSERT_NE(action, nullptr) << item.action;
        EXPECT_EQ(action->text(), U(item.text));
        EXPECT_TRUE(menu->actions().contains(action)) << item.action << " is not in " << item.menu;
    }
    EXPECT_EQ(desk.w<QMenu>("miCompare")->title(), U("Порівняти…"));
    // The compare menu sits on the bar between the export and the help menus.
    const QList<QAction*> bar = desk.window->menuBar()->actions();
    // The index must be above 0 so that the entry before it can be read; the entry after it is
    // then expected to be the journal menu.
    const qsizetype at = bar.indexOf(desk.w<QMenu>("miCompare")->menuAction());
    ASSERT_GT(at, 0);
    EXPECT_EQ(bar[at - 1], desk.w<QMenu>("N15")->menuAction());
    EXPECT_EQ(bar[at + 1], desk.w<QMenu>("N7")->menuAction());
}

// Removing the stored flag first makes the first window start from the default. Each Desk is a new
// window reading the stored settings. The first window sees the check on and turns it off; the
// second sees it off and turns it back on; the third sees it on.
TEST(ExtrasWindow, VerifyAfterWriteIsOnByDefaultAndRemembered) {
    {
        // Each QSettings lives in its own braces, so it is destroyed, and its change written,
        // before the next window reads the store.
        QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
        store.remove(gui::settings::kVerifyAfterWrite);
    }
    {
        Desk desk;
        auto* verify = desk.window->findChild<QAction*>(QStringLiteral("miVerify"));
        ASSERT_TRUE(verify->isCheckable());
        EXPECT_TRUE(verify->isChecked());
        desk.menu("N9", "miVerify");
        EXPECT_FALSE(verify->isChecked());
    }
    {
        Desk desk;
        EXPECT_FALSE(desk.window->findChild<QAction*>(QStringLiteral("miVerify"))->isChecked());
        desk.menu("N9", "miVerify");
    }
    Desk desk;
    EXPECT_TRUE(desk.window->findChild<QAction*>(QStringLiteral("miVerify"))->isChecked());
    // Only the check is stored here: the three start values are still the defaults for a new store.
    QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
    // Desk wrote these three values. Once they are removed, readSettings falls back to its
    // defaults, and the expectations require those defaults to be the same address and port.
    store.remove(gui::settings::kDefaultCom);
    store.remove(gui::settings::kDefaultIP);
    store.remove(gui::settings::kDefaultPort);
    // Flushes the removals before readSettings reads the store through its own QSettings.
    store.sync();
    EXPECT_EQ(gui::readSettings().defaultIP, U("127.000.000.001"));
    EXPECT_EQ(gui::readSettings().defaultPort, 15001);
}

// A single read must leave exactly one archive entry and one journal line, and the two must point
// at each other. Opening that entry from the archive dialog must then undo a zone edit and add an
// "open" line naming the entry's file.
TEST(ExtrasWindow, AReadLandsInTheArchiveAndTheJournalAndOpensFromThere) {
    Desk desk;
    desk.clickRead();
    ASSERT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();

    const std::vector<archive::Entry> entries = archive::Archive().entries();
    ASSERT_EQ(entries.size(), 1u);
    // The panel's serial 4242 appears as "0004242" both in the archive's panel key and in the
    // journal.
    EXPECT_EQ(entries[0].panel, archive::Archive::usbPanel(U("0004242")));
    // The archived file must have no read permission for the group or for others: the mask of
    // those two bits must be empty.
    EXPECT_EQ(QFile(entries[0].path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
    const std::vector<journal::Record> lines = desk.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].operation, journal::op::kRead);
    EXPECT_EQ(lines[0].outcome, journal::outcome::kOk);
    EXPECT_EQ(lines[0].link, journal::usbLink(desk.panel.devicePath()));
    EXPECT_EQ(lines[0].serial, U("0004242"));
    EXPECT_EQ(lines[0].archive, entries[0].path);

    // A zone changed in the window, then the read opened from the archive as a file opens.
    desk.key(Qt::Key_F3);
    // Picking index 3 gives group 4, as the assertion checks, so a combo index is the group number
    // minus one. That same rule is checked again when the archive entry restores the panel's
    // group.
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    ASSERT_EQ(desk.window->config().lines[3].group, 4);
    desk.menu("N1", "miArchive");
    QDialog* dialog = desk.dialog("dlgArchive");
    ASSERT_NE(dialog, nullptr);
    auto* tree = find<QTreeWidget>(*dialog, "tvArchive");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), archive::Archive::panelTitle(entries[0].panel));
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    auto* open = find<QPushButton>(*dialog, "btnOpen");
    // Open stays disabled until an entry, not a panel's group row, is selected.
    EXPECT_FALSE(open->isEnabled());
    Desk::clickItem(tree, tree->topLevelItem(0)->child(0));
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    // Opening goes through the event loop, so the test waits for the window's zone 4 to hold the
    // panel's group again.
    ASSERT_TRUE(
        test::waitFor([&] { return desk.window->config().lines[3].group == panelConfig().lines[3].group; }));
    EXPECT_EQ(desk.w<QComboBox>("cbGr4")->currentIndex(), panelConfig().lines[3].group - 1);
    EXPECT_TRUE(desk.shell.messages.empty());
    // The second journal line is the "open", and it names the archive file, not the panel.
    ASSERT_EQ(desk.lines().size(), 2u);
    EXPECT_EQ(desk.lines()[1].operation, journal::op::kOpen);
    EXPECT_EQ(desk.lines()[1].file, entries[0].path);
}

// An entry of one panel opened after a read of another: the window shows the entry's panel, no page
// claims to be in step with a panel, and the caption row says when the entry was read.
TEST(ExtrasWindow, AnArchiveEntryShowsItsOwnPanelAndWhenItWasRead) {
    // The first read archives serial 4242 with firmware byte 4. The panel is then changed to 1305,
    // serial 777 and byte 6, and read again, so the window shows the second panel. The
    // expectations pair byte 4 with label text "5" and byte 6 with "7", and serial 777 with
    // "000777".
    Desk desk;
    desk.panel.setFirmwareByte(4);
    desk.clickRead();
    const archive::Entry first = archive::Archive().entries().front();
    model::PanelConfig other = panelConfig();
    other.numPPK = 1305;
    desk.panel.setConfig(other);
    desk.panel.setSerialNumber(777);
    desk.panel.setFirmwareByte(6);
    QTest::mouseClick(desk.w<QPushButton>("btnReadConf"), Qt::LeftButton);
    // clickRead's condition would already be true here, so the test waits for the second journal
    // line explicitly.
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 2; }));
    ASSERT_EQ(desk.w<QLabel>("edSerialNum")->text(), U("000777"));
    ASSERT_EQ(desk.w<QLabel>("edFirmware")->text(), U("7"));
    auto* source = desk.w<QLabel>("stextSource");
    // After a read from the panel the source note is hidden.
    EXPECT_FALSE(source->isVisible());

    desk.menu("N1", "miArchive");
    QDialog* dialog = desk.dialog("dlgArchive");
    ASSERT_NE(dialog, nullptr);
    auto* tree = find<QTreeWidget>(*dialog, "tvArchive");
    const QList<QTreeWidgetItem*> groups =
        tree->findItems(archive::Archive::panelTitle(first.panel), Qt::MatchExactly, 0);
    ASSERT_EQ(groups.size(), 1);
    Desk::clickItem(tree, groups[0]->child(0));
    QTest::mouseClick(find<QPushButton>(*dialog, "btnOpen"), Qt::LeftButton);
    ASSERT_TRUE(test::waitFor([&] { return desk.window->config().numPPK == panelConfig().numPPK; }));
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(desk.w<QLabel>("edSerialNum")->text(), U("0004242"));
    EXPECT_EQ(desk.w<QLabel>("edFirmware")->text(), U("5"));
    // A configuration opened from the archive marks no page as matching a panel, whichever panel
    // was last read.
    for (int page = 0; page < model::kPageCount; ++page)
        EXPECT_EQ(desk.window->state().mark(Page(page)), model::PageMark::None) << page;
    EXPECT_TRUE(source->isVisible());
    // The note carries the entry's read time in the same day.month.year format that the journal
    // dialog uses.
    EXPECT_TRUE(source->text().contains(first.time.toString(U("dd.MM.yyyy HH:mm:ss"))))
        << source->text().toStdString();

    // A read of the panel ends what the note says.
    QTest::mouseClick(desk.w<QPushButton>("btnReadConf"), Qt::LeftButton);
    // The lines are the two reads, the open and this third read, which is why the wait is for
    // four.
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 4; }));
    EXPECT_EQ(desk.w<QLabel>("edSerialNum")->text(), U("000777"));
    EXPECT_FALSE(source->isVisible());
}

// Zones 4 and 8 are set to groups 4 and 6 through combo indexes 3 and 5. Comparing with the panel
// reads it a second time and lists only those two fields. Column 1 holds the window's value and
// column 2 the panel's.
TEST(ExtrasWindow, CompareWithThePanelListsTheTwoChangedZonesAndChangesNothing) {
    Desk desk;
    desk.clickRead();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    test::pick(desk.w<QComboBox>("cbGr8"), 5);
    ASSERT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();
    const model::PanelConfig edited = desk.window->config();

    desk.menu("miCompare", "miComparePanel");
    QDialog* dialog = desk.dialog("dlgCompare");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();
    auto* tree = find<QTreeWidget>(*dialog, "tvDiff");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->headerItem()->text(1), U("У вікні"));
    EXPECT_EQ(tree->headerItem()->text(2), U("У ППК"));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), U("Шлейфи"));
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 0), (QStringList{U("Шлейф 4: Група"), U("Шлейф 8: Група")}));
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 1), (QStringList{U("4"), U("6")}));
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 2),
              (QStringList{QString::number(panelConfig().lines[3].group),
                           QString::number(panelConfig().lines[7].group)}));
    desk.closeDialog(dialog);

    // The window still holds the edits, the panel was only read.
    EXPECT_TRUE(desk.window->config().sameSettings(edited));
    // The zones page keeps its Edited mark, because the comparison's read replaced nothing in the
    // window.
    EXPECT_EQ(desk.window->state().mark(Page::Zones), model::PageMark::Edited);
    EXPECT_EQ(desk.panel.acceptedWrites(), 0);
    // Two reads: the first click on the read button and the comparison's.
    EXPECT_EQ(desk.panel.readRequests(), 2);
    EXPECT_TRUE(desk.idle());
    // The compare's read is archived like any read; the panel held what it held at the first read,
    // so that entry stands for it and the journal names it.
    ASSERT_EQ(archive::Archive().entries().size(), 1u);
    ASSERT_EQ(desk.lines().size(), 2u);
    EXPECT_EQ(desk.lines()[1].archive, archive::Archive().entries()[0].path);

    // The same configuration again: the dialog says so.
    desk.menu("N1", "miArchive");
    QDialog* archiveDialog = desk.dialog("dlgArchive");
    ASSERT_NE(archiveDialog, nullptr);
    auto* reads = find<QTreeWidget>(*archiveDialog, "tvArchive");
    Desk::clickItem(reads, reads->topLevelItem(0)->child(0));
    QTest::mouseClick(find<QPushButton>(*archiveDialog, "btnOpen"), Qt::LeftButton);
    // Opening an entry closes the archive dialog; the dialog is gone once findChild no longer
    // finds it.
    ASSERT_TRUE(
        test::waitFor([&] { return !desk.window->findChild<QDialog*>(QStringLiteral("dlgArchive")); }));
    desk.menu("miCompare", "miComparePanel");
    QDialog* same = desk.dialog("dlgCompare");
    ASSERT_NE(same, nullptr);
    // When the window equals the panel, the dialog shows only the label and no tree at all.
    EXPECT_EQ(find<QLabel>(*same, "lblSame")->text(), U("Конфігурації однакові."));
    EXPECT_EQ(same->findChild<QTreeWidget*>(), nullptr);
    desk.closeDialog(same);
}

// The panel's reply to the comparison's read stops half way for a while: long enough for the
// installer to press every key there is.
sim::PanelFaults pausedReply() {
    // The panel's reply is cut at byte 600 and the rest is sent 2500 ms later. That leaves time
    // for tryEveryCommand while the link is held.
    sim::PanelFaults faults;
    faults.splitAt = {600};
    faults.splitGapMs = 2500;
    return faults;
}

// The comparison's read is held half way. Every command is tried during that time, and afterwards
// exactly one read and no write must have reached the panel. There must be a single comparison
// dialog, even though tryEveryCommand clicked the comparison item again.
TEST(ExtrasWindow, NothingReachesThePanelWhileTheComparisonReadsIt) {
    Desk desk(pausedReply());
    desk.menu("miCompare", "miComparePanel");
    ASSERT_FALSE(desk.idle());
    // One read request means the comparison's request has arrived and its reply is now paused.
    ASSERT_TRUE(test::waitFor([&] { return desk.panel.readRequests() == 1; }));
    desk.tryEveryCommand();
    QDialog* dialog = desk.dialog("dlgCompare");
    ASSERT_NE(dialog, nullptr);
    // The panel was read once, by the comparison, and never written; nothing was blamed on it.
    EXPECT_EQ(desk.panel.readRequests(), 1);
    EXPECT_EQ(desk.panel.writeFrames(), 0);
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();
    // The comparison clicked again by tryEveryCommand did not open a second dialog.
    EXPECT_EQ(desk.window->findChildren<QDialog*>(QStringLiteral("dlgCompare")).size(), 1);
    desk.closeDialog(dialog);
    EXPECT_TRUE(desk.idle());
    desk.expectCommandsBack();
    // Only the comparison's read is on record.
    ASSERT_EQ(desk.lines().size(), 1u);
    EXPECT_EQ(desk.lines()[0].operation, journal::op::kRead);
    EXPECT_EQ(desk.lines()[0].outcome, journal::outcome::kOk);
}

TEST(ExtrasWindow, NothingReachesThePanelWhileAWriteIsReadBack) {
    // The split reply is switched on only after the first read, so only the read-back that follows
    // the write is slowed down.
    Desk desk;
    desk.clickRead();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    desk.panel.setFaults(pausedReply());
    QTest::mouseClick(desk.w<QPushButton>("btnWriteConf"), Qt::LeftButton);
    // The acknowledgement is in; the panel is being read back.
    ASSERT_TRUE(test::waitFor([&] { return desk.panel.readRequests() == 2; }));
    ASSERT_FALSE(desk.idle());
    desk.tryEveryCommand();
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(desk.panel.writeFrames(), 1);
    EXPECT_EQ(desk.panel.readRequests(), 2);
    // Exactly one write frame and no further read show that the tried commands were refused. The
    // shell then says "written" and "verified", in that order.
    EXPECT_EQ(desk.shell.texts(), (QStringList{usb::msg::kWritten, usb::msg::kVerified}));
    EXPECT_EQ(desk.lines()[1].outcome, journal::outcome::kOk);
    desk.expectCommandsBack();
}

// The check holds the port while it waits for the paused reply. The commands come back as soon as
// the check has finished, even with its dialog still open.
TEST(ExtrasWindow, NothingReachesThePanelWhileTheConnectionCheckUsesThePort) {
    Desk desk(pausedReply());
    desk.menu("N9", "miCheck");
    QDialog* dialog = desk.dialog("dlgCheck");
    ASSERT_NE(dialog, nullptr);
    // The check's own request is the one read the panel sees.
    ASSERT_TRUE(test::waitFor([&] { return desk.panel.readRequests() == 1; }));
    desk.tryEveryCommand();
    auto* verdict = find<QLabel>(*dialog, "lblVerdict");
    ASSERT_TRUE(test::waitFor([&] { return verdict->text() == U("З'єднання працює."); }))
        << verdict->text().toStdString();
    EXPECT_EQ(desk.panel.readRequests(), 1);
    EXPECT_EQ(desk.panel.writeFrames(), 0);
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();
    // The check is over: the commands are back while its dialog is still up, and after it.
    desk.expectCommandsBack();
    desk.closeDialog(dialog);
    desk.expectCommandsBack();

    // A check closed before it ends gives the commands back with its dialog.
    desk.menu("N9", "miCheck");
    QDialog* again = desk.dialog("dlgCheck");
    ASSERT_NE(again, nullptr);
    // While a second check runs, reading from the panel is disabled.
    EXPECT_FALSE(desk.action("N5")->isEnabled());
    desk.closeDialog(again);
    // Closing the dialog early ends the check, and the actions return once it has gone.
    ASSERT_TRUE(test::waitFor([&] { return desk.action("N5")->isEnabled(); }));
    desk.expectCommandsBack();
}

// A USB read still waits for a silent panel when the installer switches to Internet with no panel
// number and presses Control+Q: the remote read is refused at once, the USB read ends later, and each
// gets a line of its own with its own words only.
TEST(ExtrasWindow, EachOperationGetsItsOwnLineWithItsOwnWords) {
    // A silent panel with a 1.5 s answer time keeps the USB read waiting.
    sim::PanelFaults silent;
    silent.silent = true;
    Desk desk(silent, 1500);
    QTest::mouseClick(desk.w<QPushButton>("btnReadConf"), Qt::LeftButton);
    ASSERT_FALSE(desk.idle());
    auto* remote = desk.w<QRadioButton>("rbtn_Remote");
    // The radio is clicked 8 px from its left edge, level with its middle, so the click lands on
    // the button itself and never outside a short label.
    QTest::mouseClick(remote, Qt::LeftButton, {}, QPoint(8, remote->height() / 2));
    ASSERT_EQ(desk.window->state().mode, rules::Mode::Remote);
    // The station's panel number is 0, so Ctrl+Q is refused at once and the refusal is the only
    // message so far.
    ASSERT_EQ(desk.window->state().station.panel, 0);
    desk.key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(desk.shell.messages.size(), 1u);
    const QString refusal = desk.shell.texts()[0];
    // The remote refusal is journaled first and the USB read, which ends later, second. Each line
    // keeps its own message: the USB line starts with the no-access prefix and does not contain
    // the refusal.
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 2; }));
    const std::vector<journal::Record> lines = desk.lines();
    EXPECT_EQ(lines[0].operation, journal::op::kRead);
    EXPECT_TRUE(lines[0].link.startsWith(U("ПЦС "))) << lines[0].link.toStdString();
    EXPECT_EQ(lines[0].outcome, journal::outcome::kFailed);
    EXPECT_EQ(lines[0].message, refusal);
    EXPECT_EQ(lines[1].link, journal::usbLink(desk.panel.devicePath()));
    EXPECT_EQ(lines[1].outcome, journal::outcome::kFailed);
    EXPECT_TRUE(lines[1].message.startsWith(usb::msg::kNoAccessPrefix)) << lines[1].message.toStdString();
    EXPECT_FALSE(lines[1].message.contains(refusal)) << lines[1].message.toStdString();
}

TEST(ExtrasWindow, WriteWithVerification) {
    sim::PanelFaults good;
    sim::PanelFaults altering;
    altering.alterWrites = true;
    // The good panel ends with "written" and "verified" and outcome Ok. The altering panel keeps a
    // different value, so the shell shows the "differs" text with that field's before and after,
    // and the outcome is NotVerified.
    const struct {
        const char* name;
        sim::PanelFaults faults;
        QStringList texts;
        QString outcome;
    } cases[] = {
        {"good panel", good, {usb::msg::kWritten, usb::msg::kVerified}, journal::outcome::kOk},
        {"panel that keeps something else",
         altering,
         {usb::msg::kVerifyDiffers +
          U("\r\nПараметри ППК\r\n  Час затримки на вхід/вихід груп 1-4 :  30 с → 31 с")},
         journal::outcome::kNotVerified},
    };
    // Each case gets a fresh Desk, so its journal, archive and panel counters start empty and its
    // second journal line is its write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk(c.faults);
        ASSERT_TRUE(desk.window->findChild<QAction*>(QStringLiteral("miVerify"))->isChecked());
        desk.clickRead();
        desk.key(Qt::Key_F3);
        test::pick(desk.w<QComboBox>("cbGr4"), 3);
        QTest::mouseClick(desk.w<QPushButton>("btnWriteConf"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 2; }));
        EXPECT_EQ(desk.shell.texts(), c.texts);
        // The panel accepts the write in both cases; only the read-back tells the two apart.
        EXPECT_EQ(desk.panel.acceptedWrites(), 1);
        const journal::Record line = desk.lines()[1];
        EXPECT_EQ(line.operation, journal::op::kWrite);
        EXPECT_EQ(line.outcome, c.outcome);
        EXPECT_EQ(line.serial, U("0004242"));
        // Only the field edited in the window is listed as changed, even when the panel kept
        // something different.
        EXPECT_EQ(line.changed, QStringList{U("Шлейфи: Шлейф 4: Група")});
    }
}

// The watchdog gives up on a write before the panel's acknowledgement is through; when it comes,
// the window says the configuration was written, and so does the journal, in a line of its own.
TEST(ExtrasWindow, AWriteAcknowledgedAfterTheWatchdogGaveUpIsJournaledAsWritten) {
    // The answer time is 4000 ms but the watchdog is 1000 ms. Only the first byte of the
    // acknowledgement is sent, then a 3000 ms gap, so the watchdog ends the write first and the
    // acknowledgement arrives afterwards.
    Desk desk({}, 4000, 1000);
    desk.clickRead();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    sim::PanelFaults late;
    late.splitAt = {1};
    late.splitGapMs = 3000;
    desk.panel.setFaults(late);
    QTest::mouseClick(desk.w<QPushButton>("btnWriteConf"), Qt::LeftButton);
    // The wait is for three lines: the read, the failed write and the late "written". It is
    // bounded at 20 s because of the 3 s gap.
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && desk.lines().size() == 3; }, 20000));
    EXPECT_EQ(desk.shell.texts(), (QStringList{usb::msg::kNoAnswer, usb::msg::kWritten}));
    // A single read request shows that no read-back followed.
    EXPECT_EQ(desk.panel.readRequests(), 1); // no check after a write the watchdog had ended
    const std::vector<journal::Record> lines = desk.lines();
    EXPECT_EQ(lines[1].operation, journal::op::kWrite);
    EXPECT_EQ(lines[1].outcome, journal::outcome::kFailed);
    EXPECT_EQ(lines[2].operation, journal::op::kWrite);
    EXPECT_EQ(lines[2].outcome, journal::outcome::kNotVerified);
    // Not read back: which panel took it is not known, so no panel's earlier read is named.
    EXPECT_EQ(lines[2].serial, QString());
    EXPECT_TRUE(lines[2].changed.isEmpty());
    EXPECT_TRUE(lines[2].message.contains(usb::msg::kWritten)) << lines[2].message.toStdString();
}

// For each choice a fresh Desk reads the panel and saves the sheet to the path the shell returns.
// The file must start with the PDF signature and be journaled as an export. When pdftotext is
// installed, the text must hold the serial, and the level-1 password only when the box was ticked.
TEST(ExtrasWindow, TheSheetIsWrittenAsAPdfWithoutPasswordsUnlessAsked) {
    QTemporaryDir out;
    // Without pdftotext the text checks are skipped by the continue below; everything else still
    // runs.
    const bool canRead = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    for (const bool withSecrets : {false, true}) {
        SCOPED_TRACE(withSecrets ? "with passwords" : "without passwords");
        Desk desk;
        desk.clickRead();
        const QString path = out.filePath(withSecrets ? U("with.pdf") : U("without.pdf"));
        // The test shell hands this path back as the file the user chose to save to.
        desk.shell.savePath = path;
        desk.menu("N15", "miSheet");
        QDialog* dialog = desk.dialog("dlgSheet");
        ASSERT_NE(dialog, nullptr);
        auto* secrets = find<QCheckBox>(*dialog, "cbSecrets");
        EXPECT_EQ(secrets->text(), U("з паролями"));
        EXPECT_EQ(find<QCheckBox>(*dialog, "cbChangedOnly")->text(), U("лише змінені від заводських"));
        if (withSecrets)
            QTest::mouseClick(secrets, Qt::LeftButton, {}, QPoint(8, secrets->height() / 2));
        ASSERT_EQ(secrets->isChecked(), withSecrets);
        QTest::mouseClick(find<QPushButton>(*dialog, "btnSave"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return QFile::exists(path); }));
        EXPECT_EQ(desk.shell.lastFilter, U("PDF (*.pdf)"));
        QFile pdf(path);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // A PDF begins with the five bytes "%PDF-".
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
        EXPECT_TRUE(desk.shell.messages.empty());
        ASSERT_EQ(desk.lines().size(), 2u);
        EXPECT_EQ(desk.lines()[1].operation, journal::op::kExport);
        EXPECT_EQ(desk.lines()[1].outcome, journal::outcome::kOk);
        EXPECT_EQ(desk.lines()[1].file, path);
        if (!canRead)
            continue;
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(sheet.contains(U("0004242"))) << sheet.toStdString();
        EXPECT_EQ(sheet.contains(panelConfig().PwdLev1), withSecrets) << sheet.toStdString();
    }
}

// A sheet or an export aimed by mistake at a configuration file or at a FIFO: refused with the
// reason, and the target stays what it was.
TEST(ExtrasWindow, TheSheetAndTheExportReplaceNeitherAConfigurationNorAFifo) {
    // Two targets are tried with two actions each, four attempts in all. Each must add one failed
    // journal line and one message, and afterwards the configuration file must keep its bytes and
    // the FIFO must still be a FIFO.
    QTemporaryDir out;
    const QString config = out.filePath(U("site.c8z"));
    test::RecordingUi quiet;
    ASSERT_TRUE(model::saveConfigFile(controller::TController(), config, panelConfig(), quiet));
    // The file's bytes are kept so that they can be compared after the four attempts; an empty
    // array stands for a file that could not be read.
    const QByteArray held = [&] {
        QFile f(config);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString fifo = out.filePath(U("pipe.pdf"));
    // mkfifo returns 0 on success; 0600 gives read and write to the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Desk desk;
    desk.clickRead();
    for (const QString& target : {config, fifo}) {
        for (const bool sheet : {true, false}) {
            SCOPED_TRACE((sheet ? "sheet over " : "export over ") + target.toStdString());
            desk.shell.messages.clear();
            // The count is taken before the attempt, so the wait below expects exactly one new
            // journal line.
            const size_t lines = desk.lines().size();
            if (sheet) {
                desk.shell.savePath = target;
                desk.menu("N15", "miSheet");
                QDialog* dialog = desk.dialog("dlgSheet");
                ASSERT_NE(dialog, nullptr);
                QTest::mouseClick(find<QPushButton>(*dialog, "btnSave"), Qt::LeftButton);
            } else {
                desk.shell.exportPath = target;
                // The export takes its target from exportPath, which the shell hands back in place
                // of a file dialog.
                desk.menu("N15", "conf1");
            }
            ASSERT_TRUE(test::waitFor([&] { return desk.lines().size() == lines + 1; }));
            ASSERT_EQ(desk.shell.texts().size(), 1);
            // An export updates an existing .conf in place: a FIFO there is a file it cannot open.
            const QString failed = !sheet && target == fifo ? U("Не вдалося відкрити файл\r\n")
                                                            : U("Не вдалося зберегти файл\r\n");
            EXPECT_TRUE(desk.shell.texts()[0].startsWith(failed)) << desk.shell.texts()[0].toStdString();
            EXPECT_EQ(desk.lines().back().outcome, journal::outcome::kFailed);
        }
    }
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), held);
    // Zero-initialised so that st_mode is defined even before stat fills it in.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Three lines are appended a minute apart, starting an hour ago: save, open, export, with only the
// open marked failed. The dialog must list them newest first.
TEST(ExtrasWindow, TheJournalDialogShowsTheLinesNewestFirst) {
    Desk desk;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    const QStringList files = {U("/tmp/first.c8z"), U("/tmp/second.c8z"), U("/tmp/third.conf")};
    const QStringList ops = {journal::op::kSave, journal::op::kOpen, journal::op::kExport};
    // With i == 1 the open is the failed line; it stays in the middle row after the order is
    // reversed.
    for (int i = 0; i < 3; ++i) {
        journal::Record r;
        r.time = start.addSecs(60 * i);
        r.operation = ops[i];
        r.file = files[i];
        r.outcome = i == 1 ? journal::outcome::kFailed : journal::outcome::kOk;
        ASSERT_TRUE(journal::Journal().append(r));
    }
    desk.menu("N7", "miJournal");
    QDialog* dialog = desk.dialog("dlgJournal");
    ASSERT_NE(dialog, nullptr);
    auto* table = find<QTableWidget>(*dialog, "tblJournal");
    ASSERT_EQ(table->rowCount(), 3);
    const QStringList words = {U("експорт"), U("відкриття"), U("збереження")};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(table->item(row, 1)->text(), words[row]) << row;
        // Row r shows file 2 - r: row 0 is the newest, third.conf.
        EXPECT_EQ(table->item(row, 6)->text(), files[2 - row]) << row;
    }
    EXPECT_EQ(table->item(1, 5)->text(), U("невдало"));
    // The top row's time is start plus 120 s, the third line's time, in the dialog's time format.
    EXPECT_EQ(table->item(0, 0)->text(), start.addSecs(120).toString(U("dd.MM.yyyy HH:mm:ss")));
    desk.closeDialog(dialog);
}

// A silent panel with a 1.5 s answer time stops the check at the third step. The dialog reports,
// in order, the port found, the port opened and no answer, and closing the dialog leaves the port
// closed.
TEST(ExtrasWindow, TheConnectionCheckSaysWhereASilentPortStops) {
    sim::PanelFaults silent;
    silent.silent = true;
    Desk desk(silent, 1500);
    desk.menu("N9", "miCheck");
    QDialog* dialog = desk.dialog("dlgCheck");
    ASSERT_NE(dialog, nullptr);
    auto* verdict = find<QLabel>(*dialog, "lblVerdict");
    // The window goes on while the panel is waited for, and says for how long.
    EXPECT_TRUE(QRegularExpression(U("^Перевірка триває… \\d с$")).match(verdict->text()).hasMatch())
        << verdict->text().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return !verdict->text().startsWith(U("Перевірка триває…")); }));
    auto* steps = find<QListWidget>(*dialog, "lstSteps");
    QStringList lines;
    for (int i = 0; i < steps->count(); ++i)
        lines << steps->item(i)->text();
    const QString name = desk.panel.devicePath();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[0], U("✓ ") + check::msg::kPortFound.arg(name));
    EXPECT_EQ(lines[1], U("✓ ") + check::msg::kPortOpened.arg(name));
    // The 1500 ms answer time is given as "1,5", with a decimal comma. Only the first 40
    // characters of the expected text are compared.
    EXPECT_TRUE(lines[2].startsWith(U("✗ ") + check::msg::kNoAnswer.arg(U("1,5")).left(40)))
        << lines[2].toStdString();
    EXPECT_TRUE(verdict->text().startsWith(U("Перевірку зупинено: ППК не відповів")))
        << verdict->text().toStdString();
    EXPECT_TRUE(desk.shell.messages.empty());
    EXPECT_EQ(desk.panel.acceptedWrites(), 0);
    desk.closeDialog(dialog);
    // The check opened the window's port; once its dialog is closed the port is closed again.
    EXPECT_FALSE(desk.port->isOpen());

    // Closed while the panel is still waited for: the port the check opened is closed again, and
    // the window's read goes on as before.
    desk.menu("N9", "miCheck");
    QDialog* again = desk.dialog("dlgCheck");
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(find<QLabel>(*again, "lblVerdict")->text().startsWith(U("Перевірка триває…")));
    // The second check is still waiting, so the port is open when its dialog is closed.
    ASSERT_TRUE(desk.port->isOpen());
    desk.closeDialog(again);
    ASSERT_TRUE(test::waitFor([&] { return !desk.window->findChild<QDialog*>(QStringLiteral("dlgCheck")); }));
    EXPECT_FALSE(desk.port->isOpen());
    QTest::mouseClick(desk.w<QPushButton>("btnReadConf"), Qt::LeftButton);
    // A read after the check must fail on the silent panel in the usual way, and leave the port
    // closed afterwards.
    ASSERT_TRUE(test::waitFor([&] { return desk.idle() && !desk.shell.messages.empty(); }));
    EXPECT_TRUE(desk.shell.texts()[0].startsWith(U("Не має доступу до ППК через порт: ")))
        << desk.shell.texts()[0].toStdString();
    EXPECT_FALSE(desk.port->isOpen());

    // The window closed and gone while a check still waits for the panel (the sanitizer build
    // watches the memory: the check holds the window's port).
    desk.menu("N9", "miCheck");
    ASSERT_NE(desk.dialog("dlgCheck"), nullptr);
    // The window is closed and destroyed while the third check still waits. The Desk destructor
    // then finds the window already gone.
    desk.window->close();
    desk.window.reset();
    QApplication::processEvents();
}

namespace {

// The window in Internet mode, pointed by keys at a simulated station that knows panel 1201
// (password 482913); USB goes to fake ports.
struct StationDesk {
    // Builds a window in Internet mode pointed at a local simulated station that knows panel 1201.
    // The station's start result and the window's exposure are kept in fields for the test to
    // assert on.
    StationDesk() {
        test::guiApp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        station.addPanel(1201, QStringLiteral("482913"), panelConfig());
        started = station.start();
        gui::WindowOptions options = test::offlineOptions(shell);
        // The window polls the station every 100 ms, so the remote operations end within the
        // tests' waits.
        options.remoteTimings.pollMs = 100;
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        // The mode is switched first; then the address, port and panel number are typed in as a
        // user types them, the address as digits alone.
        test::clickRadio(find<QRadioButton>(*window, "rbtn_Remote"));
        test::typeInto(find<QLineEdit>(*window, "meRemoteServerIP"), QStringLiteral("127000000001"));
        // The port is the one the station took when it started.
        test::typeInto(find<QSpinBox>(*window, "seRemoteServerPort"), QString::number(station.port()));
        test::typeInto(find<QSpinBox>(*window, "seNumPPK"), QStringLiteral("1201"));
    }
    QTemporaryDir dataHome;
    sim::StationSim station;
    bool started = false;
    bool exposed = false;
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
};

} // namespace

// Against the station, a read with a wrong password fails and archives nothing, and a read with
// the right one is archived. A write is journaled with the block and the changed field. A later
// connection check with the wrong password is not journaled.
TEST(ExtrasWindow, RemoteBlockReadsAreArchivedAndWritesJournaledWithTheirChanges) {
    StationDesk desk;
    ASSERT_TRUE(desk.started) << desk.station.errorString().toStdString();
    ASSERT_TRUE(desk.exposed);
    sim::StationSim& station = desk.station;
    test::TestShell& shell = desk.shell;
    gui::TfrmMain& window = *desk.window;
    auto type = [](QWidget* field, const QString& text) { test::typeInto(field, text); };
    auto* password = find<QLineEdit>(window, "edPwd");
    // The zones page is made current before the reads; the block recorded for them is "3".
    find<QTabWidget>(window, "pcConf")->setCurrentIndex(int(Page::Zones));
    const QString link = records::Link::station(window.state().station.serverIP, station.port(), 1201).text();
    // Clicks a button and waits until the link is idle and the journal has exactly the given
    // number of lines. The wait's result is returned for the caller to assert.
    auto click = [&](const char* button, size_t lines) {
        QTest::mouseClick(find<QPushButton>(window, button), Qt::LeftButton);
        return test::waitFor(
            [&] { return window.state().link.idle && journal::Journal().records().size() == lines; });
    };

    // A wrong password: a failed line, nothing archived.
    type(password, QStringLiteral("111111"));
    ASSERT_TRUE(click("btnReadConf", 1));
    ASSERT_EQ(shell.messages.size(), 1u);
    std::vector<journal::Record> lines = journal::Journal().records();
    EXPECT_EQ(lines[0].operation, journal::op::kRead);
    EXPECT_EQ(lines[0].outcome, journal::outcome::kFailed);
    EXPECT_EQ(lines[0].message, shell.texts()[0]);
    // A failed read leaves the archive empty.
    EXPECT_TRUE(archive::Archive().entries().empty());

    shell.messages.clear();
    type(password, QStringLiteral("482913"));
    ASSERT_TRUE(click("btnReadConf", 2));
    ASSERT_TRUE(shell.messages.empty()) << shell.texts().join(QLatin1Char('|')).toStdString();
    const std::vector<archive::Entry> entries = archive::Archive().entries();
    ASSERT_EQ(entries.size(), 1u);
    // The archive keys a station's panel by its number, here 1201.
    EXPECT_EQ(entries[0].panel, archive::Archive::stationPanel(1201));
    lines = journal::Journal().records();
    EXPECT_EQ(lines[1].outcome, journal::outcome::kOk);
    EXPECT_EQ(lines[1].link, link);
    EXPECT_EQ(lines[1].block, U("3"));
    EXPECT_EQ(lines[1].archive, entries[0].path);

    // A zone changed and the block written: the line names the field, not more.
    test::pick(find<QComboBox>(window, "cbGr4"), 3);
    ASSERT_TRUE(click("btnWriteConf", 3));
    EXPECT_EQ(shell.texts(), QStringList{usb::msg::kWritten});
    lines = journal::Journal().records();
    EXPECT_EQ(lines[2].operation, journal::op::kWrite);
    EXPECT_EQ(lines[2].outcome, journal::outcome::kOk);
    EXPECT_EQ(lines[2].block, U("3"));
    EXPECT_EQ(lines[2].changed, QStringList{U("Шлейфи: Шлейф 4: Група")});
    ASSERT_TRUE(station.panel(1201).has_value());
    // The station's copy of panel 1201 now holds group 4 in zone 4, so the block really was
    // written.
    EXPECT_EQ(station.panel(1201)->lines[3].group, 4);

    // The connection check in Internet mode goes to the station, panel and password as typed, and
    // says that the password is where it stops.
    type(password, QStringLiteral("111111"));
    shell.messages.clear();
    QMenuBar* bar = window.menuBar();
    QMenu* linkMenu = find<QMenu>(window, "N9");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(linkMenu->menuAction()).center());
    ASSERT_TRUE(test::waitFor([linkMenu] { return linkMenu->isVisible(); }, 5000));
    QTest::mouseClick(
        linkMenu, Qt::LeftButton, {},
        linkMenu->actionGeometry(window.findChild<QAction*>(QStringLiteral("miCheck"))).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        dialog = window.findChild<QDialog*>(QStringLiteral("dlgCheck"));
        return dialog && dialog->isVisible();
    }));
    auto* verdict = find<QLabel>(*dialog, "lblVerdict");
    ASSERT_TRUE(test::waitFor([&] { return !verdict->text().startsWith(U("Перевірка триває…")); }));
    auto* steps = find<QListWidget>(*dialog, "lstSteps");
    ASSERT_GE(steps->count(), 2);
    EXPECT_TRUE(
        steps->item(steps->count() - 1)->text().startsWith(U("✗ ") + check::msg::kPanelRefused.arg(1201)))
        << steps->item(steps->count() - 1)->text().toStdString();
    // Every step before the last passed.
    for (int i = 0; i + 1 < steps->count(); ++i)
        EXPECT_TRUE(steps->item(i)->text().startsWith(U("✓ "))) << steps->item(i)->text().toStdString();
    EXPECT_TRUE(verdict->text().startsWith(U("Перевірку зупинено: ") + check::msg::kPanelRefused.arg(1201)));
    EXPECT_TRUE(shell.messages.empty());
    // Still three lines: the check adds none.
    EXPECT_EQ(journal::Journal().records().size(), 3u);
}

// A station's block read alone is kept as that page: opened from the archive it brings back that
// page and nothing else, whatever the installer changed on the others meanwhile.
TEST(ExtrasWindow, AStationBlockOpensFromTheArchiveAsItsPageAlone) {
    // Reads the zones block from the station, then goes back to USB and changes both a zone and
    // the APN. Opening that entry must restore only the zone and keep the typed APN.
    StationDesk desk;
    ASSERT_TRUE(desk.started) << desk.station.errorString().toStdString();
    ASSERT_TRUE(desk.exposed);
    test::TestShell& shell = desk.shell;
    gui::TfrmMain& window = *desk.window;
    test::typeInto(find<QLineEdit>(window, "edPwd"), QStringLiteral("482913"));
    find<QTabWidget>(window, "pcConf")->setCurrentIndex(int(Page::Zones));
    QTest::mouseClick(find<QPushButton>(window, "btnReadConf"), Qt::LeftButton);
    ASSERT_TRUE(
        test::waitFor([&] { return window.state().link.idle && !archive::Archive().entries().empty(); }));
    ASSERT_TRUE(shell.messages.empty()) << shell.texts().join(QLatin1Char('|')).toStdString();
    // The group just read from the station is kept; it is what the archive entry must bring back.
    const int readGroup = window.config().lines[3].group;

    // Back to USB; a zone and the APN changed.
    auto* local = find<QRadioButton>(window, "rbtn_Local");
    QTest::mouseClick(local, Qt::LeftButton, {}, QPoint(8, local->height() / 2));
    ASSERT_TRUE(test::waitFor([&] { return window.state().mode == rules::Mode::Local; }));
    shell.messages.clear();
    // The group is set to something other than the one read; the assertion below confirms it
    // really changed.
    test::pick(find<QComboBox>(window, "cbGr4"), readGroup == 1 ? 2 : 1);
    ASSERT_NE(window.config().lines[3].group, readGroup);
    find<QTabWidget>(window, "pcConf")->setCurrentIndex(int(Page::Network));
    auto* apn = find<QComboBox>(window, "edAPNname");
    test::typeInto(apn, QStringLiteral("kept.apn"));
    // Tab moves the focus off the field, so the typed APN reaches the configuration.
    QTest::keyClick(apn, Qt::Key_Tab);
    ASSERT_EQ(window.config().apn, U("kept.apn"));

    QMenuBar* bar = window.menuBar();
    QMenu* fileMenu = find<QMenu>(window, "N1");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
    ASSERT_TRUE(test::waitFor([fileMenu] { return fileMenu->isVisible(); }, 5000));
    QTest::mouseClick(
        fileMenu, Qt::LeftButton, {},
        fileMenu->actionGeometry(window.findChild<QAction*>(QStringLiteral("miArchive"))).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitFor([&] {
        dialog = window.findChild<QDialog*>(QStringLiteral("dlgArchive"));
        return dialog && dialog->isVisible();
    }));
    auto* tree = find<QTreeWidget>(*dialog, "tvArchive");
    const QList<QTreeWidgetItem*> groups = tree->findItems(
        archive::Archive::panelTitle(archive::Archive::stationPanel(1201)), Qt::MatchExactly, 0);
    ASSERT_EQ(groups.size(), 1);
    QTreeWidgetItem* entry = groups[0]->child(0);
    ASSERT_NE(entry, nullptr);
    // The list says which page the entry holds.
    EXPECT_TRUE(entry->text(0).endsWith(U(" — Шлейфи"))) << entry->text(0).toStdString();
    tree->scrollToItem(entry);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(entry).center());
    QTest::mouseClick(find<QPushButton>(*dialog, "btnOpen"), Qt::LeftButton);
    // The zone goes back to the group read from the station while the APN stays as typed, in the
    // window's configuration and in its field alike.
    ASSERT_TRUE(test::waitFor([&] { return window.config().lines[3].group == readGroup; }));
    EXPECT_TRUE(shell.messages.empty()) << shell.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window.config().apn, U("kept.apn"));
    EXPECT_EQ(find<QComboBox>(window, "edAPNname")->currentText(), U("kept.apn"));
}

// The window holds the panel's configuration with zone 4 changed. A file made from it with another
// engineer's password and a different type for zone 7 gives two differences. The archive's read
// differs from the window in zone 4 only. Neither comparison changes the window or writes to the
// panel.
TEST(ExtrasWindow, CompareWithAFileAndWithAnArchiveEntry) {
    Desk desk;
    desk.clickRead();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    ASSERT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(QLatin1Char('|')).toStdString();

    // A file that differs from the window in the engineer's password and one zone's type.
    model::PanelConfig inFile = desk.window->config();
    inFile.PwdLev2 = QStringLiteral("97531");
    // lines[6] is listed as zone 7, one more than its index.
    inFile.lines[6].type = 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("other.c8z"));
    test::RecordingUi quiet;
    ASSERT_TRUE(model::saveConfigFile(controller::TController(), path, inFile, quiet));
    desk.shell.openPath = path;
    desk.menu("miCompare", "miCompareFile");
    QDialog* dialog = desk.dialog("dlgCompare");
    ASSERT_NE(dialog, nullptr);
    auto* tree = find<QTreeWidget>(*dialog, "tvDiff");
    EXPECT_EQ(tree->headerItem()->text(2), U("У файлі"));
    // The password and the zone type fall under two separate groups.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), U("Шлейфи"));
    EXPECT_EQ(childTexts(tree->topLevelItem(0), 0), QStringList{U("Шлейф 7: Тип шлейфу")});
    EXPECT_EQ(tree->topLevelItem(1)->text(0), U("Параметри ППК"));
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    // A password shows only that it differs, once.
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(1), U("відрізняється"));
    // A password row shows "відрізняється" in column 1 and leaves column 2 empty, so neither value
    // is shown.
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(2), QString());
    // A recursive wildcard search for "*" returns every item in the tree, children included, so no
    // cell anywhere may hold the file's password.
    for (QTreeWidgetItem* item :
         tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive, 0))
        for (int column = 0; column < 3; ++column)
            EXPECT_FALSE(item->text(column).contains(inFile.PwdLev2));
    desk.closeDialog(dialog);

    // The archive entry of the read: only the zone changed since.
    desk.menu("miCompare", "miCompareArchive");
    QDialog* archiveDialog = desk.dialog("dlgArchive");
    ASSERT_NE(archiveDialog, nullptr);
    auto* reads = find<QTreeWidget>(*archiveDialog, "tvArchive");
    QTreeWidgetItem* read = reads->topLevelItem(0)->child(0);
    Desk::clickItem(reads, read);
    // A double click opens it, like "Відкрити".
    QTest::mouseDClick(reads->viewport(), Qt::LeftButton, {}, reads->visualItemRect(read).center());
    ASSERT_TRUE(test::waitFor([&] {
        QDialog* d = desk.window->findChild<QDialog*>(QStringLiteral("dlgCompare"));
        return d && d->isVisible();
    }));
    QDialog* withArchive = desk.dialog("dlgCompare");
    auto* rows = find<QTreeWidget>(*withArchive, "tvDiff");
    EXPECT_EQ(rows->headerItem()->text(2), U("В архіві"));
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    EXPECT_EQ(childTexts(rows->topLevelItem(0), 0), QStringList{U("Шлейф 4: Група")});
    desk.closeDialog(withArchive);
    // Nothing of it reached the window or the panel.
    EXPECT_EQ(desk.window->config().lines[3].group, 4);
    EXPECT_EQ(desk.window->config().PwdLev2, panelConfig().PwdLev2);
    EXPECT_EQ(desk.panel.acceptedWrites(), 0);
    EXPECT_TRUE(desk.shell.messages.empty());
}
