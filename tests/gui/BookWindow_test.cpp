// The window's panel book, its templates and the users' and keys' CSV files, driven by menu clicks,
// dialog buttons and typed keys against the simulated panel on a pty. Each case has a data folder and
// a book of its own (an SQLite file named in the settings); the test looks into the same book through
// a second connection, as another installer's program would. Waits are bounded; nothing is judged by
// speed.
#include "gui/BookSupport.h"
#include "gui/GuiSupport.h"
#include "rules/RulesSupport.h"

#include "BookDialog.h"
#include "PageChoiceDialog.h"
#include "Settings.h"
#include "TfrmMain.h"
#include "book/Book.h"
#include "commands/WriteVerifier.h"
#include "records/Journal.h"
#include "rules/RemoteMode.h"
#include "sim/PanelSim.h"
#include "support/PgServer.h"
#include "texts/UsbTexts.h"
#include "transport/QtSerialPort.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace zorel8z;
using rules::Page;
using test::find;
using test::book::column;
using test::book::listedSites;
using test::book::siteItem;
using test::rules::U;

namespace {

// The panel the simulator serves. Panel number 1201 becomes the number a new site starts from. The
// level-1 password "24680" and user 2's password "5823" are searched for later, to show that the
// history list never shows them.
model::PanelConfig panelConfig() {
    model::PanelConfig c = test::rules::validConfig();
    c.numPPK = 1201;
    c.lines[0] = {1, 2, 0};
    // Each user's group has a zone.
    c.lines[1] = {2, 0, 0};
    c.lines[2] = {4, 0, 0};
    c.PwdLev1 = QStringLiteral("24680");
    c.users[1] = {QStringLiteral("2"), QStringLiteral("5823")};
    return c;
}

// Stored as the book's operator in the settings. History rows are expected to show it in column 2.
const QString kOperator = U("Петренко");
// What a good write with its check says.
QStringList writeTold() {
    // The shell's texts expected after a successful write followed by its check, in this order.
    return {usb::msg::kWritten, usb::msg::kVerified};
}

// Holds one GUI case: a temporary data folder, the settings that name the book, a simulated panel
// on a pty, a shell that records messages and file dialogs, the main window, and a second book
// connection. The settings and the panel are prepared before the window is built, so the window
// starts with them.
struct Desk {
    // `location`: the book the settings name; empty: a file of this case's own.
    explicit Desk(const QString& location = QString()) {
        test::guiApp();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        // Cleared so that no value left in the environment reaches the window built below.
        qunsetenv("ZOREL8Z_BOOK");
        // An empty location means a fresh SQLite file inside this case's own data folder.
        bookPath = location.isEmpty() ? dataHome.filePath(U("office-book.sqlite")) : location;
        {
            QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
            store.setValue(gui::settings::kBookLocation, bookPath);
            store.setValue(gui::settings::kBookOperator, kOperator);
        }
        panel.setConfig(panelConfig());
        panel.setSerialNumber(4242);
        EXPECT_TRUE(panel.open()) << panel.errorString().toStdString();
        // The simulator's device is added after the system's ports. Its index in that list is
        // saved, so the window selects that device at start.
        const QStringList ports = usb::QtSerialPort::systemPorts() + QStringList{panel.devicePath()};
        gui::writeSettings(int(ports.indexOf(panel.devicePath())), U("127.000.000.001"), 15001);

        gui::WindowOptions options;
        options.extraPorts = {panel.devicePath()};
        options.panelPort = std::make_unique<usb::QtSerialPort>(options.extraPorts);
        // Messages, notices and the paths of file dialogs go through this shell, so tests can read
        // them back and give file paths without any dialog appearing.
        options.shell = &shell;
        window = std::make_unique<gui::TfrmMain>(std::move(options));
        EXPECT_TRUE(test::showAndWaitForPorts(*window));
        activate(window.get());
    }
    // The window is destroyed first, before the second connection. processEvents then runs the
    // deletions that were queued. The two settings are removed so the next case does not find this
    // case's book or operator.
    ~Desk() {
        window.reset();
        other.reset();
        QApplication::processEvents();
        QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
        store.remove(gui::settings::kBookLocation);
        store.remove(gui::settings::kBookOperator);
    }

    // The book as another program sees it.
    book::Book& book() {
        // Opened on first use and kept until the Desk is destroyed. When the open fails, the
        // failure is recorded with the book's own error text.
        if (!other) {
            QString error;
            other = book::Book::open(bookPath, &error);
            if (!other)
                ADD_FAILURE() << error.toStdString();
        }
        return *other;
    }

    template <typename W> W* w(const char* name) { return find<W>(*window, name); }
    // True once the panel link has no exchange in progress.
    bool idle() { return window->state().link.idle; }
    // Reads the journal again on every call, so a count taken before an action can be compared
    // with one taken after it.
    std::vector<journal::Record> lines() const { return journal::Journal().records(); }
    static void activate(QWidget* top) { test::book::activate(top); }
    // Keys go where the user's keys go: to the window's widget with the focus.
    void key(int k) {
        activate(window.get());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key(k));
        QApplication::processEvents();
    }
    // Reads the panel with the button, as the installer does, and waits for the journal's line.
    void read() {
        // Done when the link is idle and exactly one new journal record has appeared. The second
        // condition tells a finished read from one that has not yet started.
        const size_t before = lines().size();
        QTest::mouseClick(w<QPushButton>("btnReadConf"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return idle() && lines().size() == before + 1; }));
    }
    // Waits the same way as read(): for an idle link and one new journal record.
    void write() {
        const size_t before = lines().size();
        QTest::mouseClick(w<QPushButton>("btnWriteConf"), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return idle() && lines().size() == before + 1; }));
    }
    // Opens a top-level menu with a click on the menu bar and clicks one of its items.
    void menu(const char* menuName, const char* actionName) {
        test::book::menu(*window, menuName, actionName);
    }
    // The dialog of that name once it is up, wherever it was opened from.
    QDialog* dialog(const char* name) { return test::book::dialog(*window, name); }
    bool shown(const char* name) { return test::book::shown(*window, name); }
    static void click(QDialog* d, const char* button) { test::book::click(d, button); }
    void answer(const char* button) { test::book::answer(*window, button); }
    void closeDialog(QDialog* d) { test::book::clickAway(d, "btnClose"); }
    static void clickItem(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers mods = {}) {
        test::book::clickItem(tree, item, mods);
    }
    static void tick(QDialog* d, const char* box) { test::book::tick(d, box); }
    static void enter(QWidget* field, const QString& text) { test::book::enter(field, text); }

    QTemporaryDir dataHome;
    QString bookPath;
    sim::PanelSim panel;
    test::TestShell shell;
    std::unique_ptr<gui::TfrmMain> window;
    std::unique_ptr<book::Book> other;
};

// Builds a site with only a panel number and a name. All other fields keep their defaults.
book::Site site(int panel, const QString& name) {
    book::Site s;
    s.panel = panel;
    s.name = name;
    return s;
}

// The book dialog with site `panel` chosen.
QDialog* openSite(Desk& desk, int panel) {
    // Returns null when the book dialog does not appear. If the site is not listed, clickItem
    // fails its assertion on the null item.
    desk.menu("N1", "miBook");
    QDialog* d = desk.dialog("dlgBook");
    if (!d)
        return nullptr;
    auto* sites = find<QTreeWidget>(*d, "tvSites");
    Desk::clickItem(sites, siteItem(sites, panel));
    return d;
}

} // namespace

// Each item must come after the one before it, starting after miArchive, and the last one must
// come before the action named N2. All items are enabled in USB mode. In remote mode, only the two
// key-code items are disabled.
TEST(BookWindow, TheBookTemplatesAndCsvItemsAreInTheFileMenu) {
    Desk desk;
    const struct {
        const char* action;
        const char* text;
    } items[] = {
        {"miBook", "Книга об'єктів…"},
        {"miTemplates", "Шаблони…"},
        {"miUsersCsvExport", "Користувачі в CSV…"},
        {"miUsersCsvImport", "Користувачі з CSV…"},
        {"miKeysCsvExport", "Коди ключів у CSV…"},
        {"miKeysCsvImport", "Коди ключів з CSV…"},
    };
    QMenu* file = desk.w<QMenu>("N1");
    const QList<QAction*> actions = file->actions();
    // The index of miArchive is the starting bound. It moves forward to each item in turn.
    qsizetype last = actions.indexOf(desk.window->findChild<QAction*>(U("miArchive")));
    ASSERT_GE(last, 0);
    for (const auto& item : items) {
        auto* action = desk.window->findChild<QAction*>(QString::fromLatin1(item.action));
        ASSERT_NE(action, nullptr) << item.action;
        EXPECT_EQ(action->text(), U(item.text));
        // After the archive, in this order, and all before "Вихід".
        const qsizetype at = actions.indexOf(action);
        EXPECT_GT(at, last) << item.action;
        last = at;
        EXPECT_TRUE(action->isEnabled()) << item.action;
    }
    EXPECT_LT(last, actions.indexOf(desk.window->findChild<QAction*>(U("N2"))));

    // The key codes have no page in the station's mode, and so no file either.
    test::clickRadio(desk.w<QRadioButton>("rbtn_Remote"));
    ASSERT_EQ(desk.window->state().mode, rules::Mode::Remote);
    for (const char* name : {"miKeysCsvExport", "miKeysCsvImport"})
        EXPECT_FALSE(desk.window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char* name : {"miBook", "miTemplates", "miUsersCsvExport", "miUsersCsvImport"})
        EXPECT_TRUE(desk.window->findChild<QAction*>(QString::fromLatin1(name))->isEnabled()) << name;
}

// A new site is built through the dialog's fields and checked through the second connection. That
// covers the duplicate refusal, the search as the user types, edits, a conflicting edit made by
// another connection, and removal after confirmation.
TEST(BookWindow, SitesAreAddedFoundAsYouTypeEditedAndRemoved) {
    Desk desk;
    desk.read();
    ASSERT_EQ(desk.window->config().numPPK, 1201);
    desk.menu("N1", "miBook");
    QDialog* d = desk.dialog("dlgBook");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(find<QLabel>(*d, "lblBookLocation")->text().contains(desk.bookPath));
    auto* sites = find<QTreeWidget>(*d, "tvSites");
    auto* number = find<QSpinBox>(*d, "seSitePanel");
    auto* name = find<QLineEdit>(*d, "edSiteName");
    auto* address = find<QLineEdit>(*d, "edSiteAddress");
    auto* contact = find<QLineEdit>(*d, "edSiteContact");
    auto* group = find<QLineEdit>(*d, "edSiteGroup");
    auto* notes = find<QPlainTextEdit>(*d, "meSiteNotes");
    auto* search = find<QLineEdit>(*d, "edBookSearch");
    // The book is a fresh file, so the list starts empty.
    EXPECT_EQ(sites->topLevelItemCount(), 0);

    // A new site starts from the window's panel number.
    Desk::click(d, "btnSiteAdd");
    EXPECT_EQ(number->value(), 1201);
    EXPECT_TRUE(number->hasFocus());
    Desk::enter(name, U("Аптека на Вишневій"));
    Desk::enter(address, U("Київ, вул. Вишнева, 3"));
    Desk::enter(contact, U("+380501112233"));
    Desk::enter(group, U("Київ"));
    Desk::enter(notes, U("Сигналізація в підсобці"));
    Desk::click(d, "btnSiteSave");
    std::optional<book::Site> saved = desk.book().site(1201);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, U("Аптека на Вишневій"));
    EXPECT_EQ(saved->address, U("Київ, вул. Вишнева, 3"));
    EXPECT_EQ(saved->contact, U("+380501112233"));
    EXPECT_EQ(saved->group, U("Київ"));
    EXPECT_EQ(saved->notes, U("Сигналізація в підсобці"));

    // Another, numbered by hand; a number the book has is refused with the book's words.
    Desk::click(d, "btnSiteAdd");
    Desk::click(d, "btnSiteSave");
    // The second Add keeps the proposed number 1201, which the book already holds. So the first
    // Save gives exactly one warning, and nothing is added.
    ASSERT_EQ(desk.shell.messages.size(), 1u);
    EXPECT_EQ(desk.shell.messages[0], std::make_pair(MsgIcon::Warning, book::texts::kSiteExists.arg(1201)));
    Desk::enter(number, U("1305"));
    Desk::enter(name, U("Школа №5"));
    Desk::enter(contact, U("Іванов"));
    Desk::enter(group, U("Бровари"));
    Desk::click(d, "btnSiteSave");
    ASSERT_TRUE(desk.book().site(1305));
    EXPECT_EQ(desk.book().site(1305)->group, U("Бровари"));
    // Site 1305 is listed before 1201 because the sites follow their groups: Бровари comes before
    // Київ.
    EXPECT_EQ(listedSites(sites), (QStringList{U("1305"), U("1201")}));
    EXPECT_EQ(column(sites, 0), (QStringList{U("Бровари"), U("Київ")}));

    // Found by any field as the installer types, letter case aside.
    const struct {
        const char* typed;
        QStringList found;
    } searches[] = {
        {"вишн", {U("1201")}},        {"5011122", {U("1201")}}, {"бровари", {U("1305")}},
        {"іванов", {U("1305")}},      {"130", {U("1305")}},     {"нема такого", {}},
        {"", {U("1305"), U("1201")}},
    };
    // The search matches parts of any field. "5011122" falls inside the contact "+380501112233",
    // and "130" falls inside number 1305. An empty search lists every site again.
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        Desk::enter(search, U(s.typed));
        EXPECT_EQ(listedSites(sites), s.found);
    }
    // Enter in the search field is no button's click: the dialog stays.
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(d->isVisible());

    // Edited and saved.
    Desk::clickItem(sites, siteItem(sites, 1201));
    EXPECT_EQ(name->text(), U("Аптека на Вишневій"));
    EXPECT_TRUE(number->isReadOnly());
    Desk::enter(address, U("Київ, вул. Вишнева, 5"));
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().site(1201)->address, U("Київ, вул. Вишнева, 5"));
    // The count is still 1, so the edit was saved without a new message.
    EXPECT_EQ(desk.shell.messages.size(), 1u);

    // Someone else changes the site after the dialog has loaded it: saving over that change is
    // refused with the book's words, the other change stays, and the fields show it.
    book::SiteChange theirs;
    theirs.notes = U("Ключі у сторожа");
    // The change is made through the second connection after the dialog loaded site 1201, so the
    // dialog now holds stale values.
    ASSERT_TRUE(desk.book().editSite(1201, theirs).ok());
    Desk::enter(name, U("Аптека"));
    Desk::click(d, "btnSiteSave");
    ASSERT_EQ(desk.shell.messages.size(), 2u);
    EXPECT_EQ(desk.shell.messages[1], std::make_pair(MsgIcon::Warning, book::texts::kConflict.arg(1201)));
    saved = desk.book().site(1201);
    EXPECT_EQ(saved->name, U("Аптека на Вишневій"));
    EXPECT_EQ(saved->notes, U("Ключі у сторожа"));
    // After the refusal, the dialog reloads the stored site: the name goes back and the other
    // connection's note appears.
    EXPECT_EQ(name->text(), U("Аптека на Вишневій"));
    EXPECT_EQ(notes->toPlainText(), U("Ключі у сторожа"));
    // Typed again over what now stands, it is saved.
    Desk::enter(name, U("Аптека"));
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.shell.messages.size(), 2u);
    EXPECT_EQ(desk.book().site(1201)->name, U("Аптека"));
    EXPECT_EQ(desk.book().site(1201)->notes, U("Ключі у сторожа"));

    // Removed only once the installer says so.
    Desk::clickItem(sites, siteItem(sites, 1305));
    Desk::click(d, "btnSiteRemove");
    desk.answer("btnNo");
    EXPECT_TRUE(desk.book().site(1305));
    Desk::click(d, "btnSiteRemove");
    desk.answer("btnYes");
    EXPECT_FALSE(desk.book().site(1305));
    EXPECT_EQ(listedSites(sites), QStringList{U("1201")});
    EXPECT_TRUE(name->text().isEmpty());
    desk.closeDialog(d);
}

// One read and one write of the real panel become two history rows for site 1201. One row is
// approved, one gets a note, and the site's own fields can still be saved afterwards.
TEST(BookWindow, ASitesReadsAndWritesAreItsHistoryToApproveAndNote) {
    Desk desk;
    // The site is added through the second connection before the read, so the read has a site to
    // record under.
    ASSERT_TRUE(desk.book().addSite(site(1201, U("Аптека"))).ok());
    desk.read();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 3);
    desk.write();
    // The write includes its check, so the shell's texts end with both messages.
    ASSERT_EQ(desk.shell.texts(), writeTold());

    QDialog* d = openSite(desk, 1201);
    ASSERT_NE(d, nullptr);
    // The site learned its panel's serial number from the read.
    EXPECT_EQ(find<QLineEdit>(*d, "edSiteSerial")->text(), U("0004242"));
    auto* history = find<QTreeWidget>(*d, "tvHistory");
    // Newest first: row 0 is the write and row 1 is the read. Column 0 holds the approval mark, 3
    // the operation, 6 the changed fields and 7 the note. The read changed no fields, so its
    // column 6 is empty.
    ASSERT_EQ(history->topLevelItemCount(), 2);
    EXPECT_EQ(column(history, 2), (QStringList{kOperator, kOperator}));
    EXPECT_EQ(column(history, 3), (QStringList{journal::operationText(journal::op::kWrite),
                                               journal::operationText(journal::op::kRead)}));
    EXPECT_EQ(history->topLevelItem(0)->text(6), U("Шлейфи: Шлейф 4: Група"));
    EXPECT_EQ(history->topLevelItem(1)->text(6), QString());
    EXPECT_EQ(column(history, 0), (QStringList{QString(), QString()}));
    // No password shows anywhere in the list.
    for (int row = 0; row < history->topLevelItemCount(); ++row)
        for (int c = 0; c < history->columnCount(); ++c)
            for (const QString& secret : {U("24680"), U("5823"), panelConfig().pwd})
                EXPECT_FALSE(history->topLevelItem(row)->text(c).contains(secret)) << row << "," << c;

    // The book lists the entries newest first as well, so entries[1] is the read, the same as row
    // 1.
    const std::vector<book::Entry> entries = desk.book().history(1201);
    ASSERT_EQ(entries.size(), 2u);
    const qint64 readId = entries[1].id;
    auto* approve = find<QPushButton>(*d, "btnEntryApprove");
    // Approve is disabled until a row is selected. After approving, it is disabled again because
    // the selected row is now the approved one.
    EXPECT_FALSE(approve->isEnabled());
    Desk::clickItem(history, history->topLevelItem(1));
    Desk::click(d, "btnEntryApprove");
    ASSERT_TRUE(desk.book().approvedEntry(1201));
    EXPECT_EQ(desk.book().approvedEntry(1201)->id, readId);
    EXPECT_EQ(column(history, 0), (QStringList{QString(), U("✓")}));
    EXPECT_FALSE(approve->isEnabled());

    // The note is stored on the entry through its id and shows in column 7 of the same row.
    Desk::enter(find<QLineEdit>(*d, "edEntryNote"), U("після монтажу"));
    Desk::click(d, "btnNoteSave");
    EXPECT_EQ(desk.book().entry(readId)->note, U("після монтажу"));
    EXPECT_EQ(history->topLevelItem(1)->text(7), U("після монтажу"));

    // The approval did not stand in the way of the site's own fields.
    Desk::enter(find<QLineEdit>(*d, "edSiteAddress"), U("Ірпінь"));
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().site(1201)->address, U("Ірпінь"));
    EXPECT_EQ(desk.book().approvedEntry(1201)->id, readId);
    EXPECT_EQ(desk.shell.texts(), writeTold());
    desk.closeDialog(d);
}

// Two entries are added through the second connection: a whole configuration that differs on four
// pages, and a station block holding zones only. The test compares an entry with the window,
// restores chosen pages into the window, writes them to the panel, and finally opens an entry as
// the window's whole configuration.
TEST(BookWindow, AnEntryIsComparedRestoredPageByPageAndOpened) {
    Desk desk;
    ASSERT_TRUE(desk.book().addSite(site(1201, U("Аптека"))).ok());
    desk.read();
    ASSERT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(U("|")).toStdString();

    // What the site held some time ago: other users, zones, parameters and APN.
    model::PanelConfig kept = panelConfig();
    kept.apn = U("kept.apn");
    kept.users[2] = {U("4"), U("7391")};
    kept.lines[3] = {7, 1, 0};
    kept.timeDelay = 45;
    book::NewEntry older;
    older.panel = 1201;
    // The site's panel before it was replaced.
    older.serial = U("0009999");
    older.operation = journal::op::kRead;
    older.link = U("USB /dev/ttyUSB0");
    older.block = U("1-5");
    older.outcome = journal::outcome::kOk;
    older.config = &kept;
    // One second in the future, so this entry sorts first, above the read. The block is a day old
    // and sorts last.
    older.time = QDateTime::currentDateTime().addSecs(1);
    ASSERT_TRUE(desk.book().addEntry(older).ok());
    // A station's block holds the zones only.
    book::NewEntry block = older;
    block.serial.clear();
    block.block = U("3");
    block.link = U("ПЦС 127.0.0.1:15001, № ППК 1201");
    block.time = QDateTime::currentDateTime().addDays(-1);
    ASSERT_TRUE(desk.book().addEntry(block).ok());

    QDialog* d = openSite(desk, 1201);
    ASSERT_NE(d, nullptr);
    auto* history = find<QTreeWidget>(*d, "tvHistory");
    ASSERT_EQ(history->topLevelItemCount(), 3);
    EXPECT_EQ(history->topLevelItem(2)->text(3),
              journal::operationText(journal::op::kRead) + U(" — ") + remote::pageCaption(Page::Zones));

    // Compared with the window: the four pages that differ, in the book's words.
    Desk::clickItem(history, history->topLevelItem(0));
    Desk::click(d, "btnEntryCompare");
    QDialog* compare = desk.dialog("dlgCompare");
    ASSERT_NE(compare, nullptr);
    auto* diff = find<QTreeWidget>(*compare, "tvDiff");
    EXPECT_EQ(diff->headerItem()->text(2), U("У книзі"));
    EXPECT_TRUE(find<QLabel>(*compare, "lblSource")->text().contains(older.link));
    EXPECT_EQ(column(diff, 0),
              (QStringList{remote::pageCaption(Page::Network), remote::pageCaption(Page::Users),
                           remote::pageCaption(Page::Zones), remote::pageCaption(Page::Params)}));
    desk.closeDialog(compare);
    EXPECT_TRUE(desk.window->config().sameSettings(panelConfig()));

    // Restoring offers every page the entry holds, as the tabs name them, none chosen.
    auto* tabs = desk.w<QTabWidget>("pcConf");
    Desk::click(d, "btnEntryRestore");
    QDialog* restore = desk.dialog("dlgRestorePages");
    ASSERT_NE(restore, nullptr);
    // One checkbox per page, captioned the same as its tab and unticked. Accept stays disabled
    // until at least one box is ticked.
    for (int page = 0; page < model::kPageCount; ++page) {
        auto* box = restore->findChild<QCheckBox*>(gui::PageChoiceDialog::boxName(Page(page)));
        ASSERT_NE(box, nullptr) << page;
        EXPECT_EQ(box->text(), tabs->tabText(page));
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_FALSE(find<QPushButton>(*restore, "btnAccept")->isEnabled());
    Desk::tick(restore, "cbPageZones");
    Desk::tick(restore, "cbPageParams");
    Desk::click(restore, "btnAccept");
    ASSERT_FALSE(desk.shown("dlgRestorePages"));

    // Only the chosen pages changed, and are marked as edits mark them.
    model::PanelConfig expected = panelConfig();
    expected.lines = kept.lines;
    expected.timeDelay = kept.timeDelay;
    EXPECT_TRUE(desk.window->config().sameSettings(expected));
    const model::PageMark marks[] = {model::PageMark::Synced, model::PageMark::Synced,
                                     model::PageMark::Edited, model::PageMark::Edited,
                                     model::PageMark::Synced};
    for (int page = 0; page < model::kPageCount; ++page)
        EXPECT_EQ(desk.window->state().mark(Page(page)), marks[page]) << page;
    EXPECT_EQ(desk.w<QComboBox>("cbGr4")->currentIndex(), 6);

    // A station's block offers its page alone.
    Desk::clickItem(history, history->topLevelItem(2));
    Desk::click(d, "btnEntryRestore");
    QDialog* one = desk.dialog("dlgRestorePages");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->findChildren<QCheckBox*>().size(), 1);
    EXPECT_NE(one->findChild<QCheckBox*>(U("cbPageZones")), nullptr);
    Desk::click(one, "btnCancel");
    desk.closeDialog(d);

    // The write takes the restored pages to the panel, and the others as they were.
    desk.write();
    EXPECT_TRUE(desk.panel.config().sameSettings(expected));
    EXPECT_EQ(desk.shell.texts(), writeTold());

    // Opened, the entry is the window's whole configuration, of its own panel, in step with none.
    d = openSite(desk, 1201);
    ASSERT_NE(d, nullptr);
    history = find<QTreeWidget>(*d, "tvHistory");
    QTreeWidgetItem* keptItem = nullptr;
    for (int i = 0; i < history->topLevelItemCount(); ++i)
        if (history->topLevelItem(i)->text(4) == older.link)
            keptItem = history->topLevelItem(i);
    Desk::clickItem(history, keptItem);
    QPointer<QDialog> alive(d);
    Desk::click(d, "btnEntryOpen");
    // Opening closes the book dialog. The window then holds the entry's configuration, with every
    // page marked None and the serial number taken from the entry.
    ASSERT_TRUE(test::waitFor([&] { return !alive || !alive->isVisible(); }));
    EXPECT_TRUE(desk.window->config().sameSettings(kept));
    for (int page = 0; page < model::kPageCount; ++page)
        EXPECT_EQ(desk.window->state().mark(Page(page)), model::PageMark::None) << page;
    EXPECT_EQ(desk.window->config().serialNumber, U("0009999"));
    EXPECT_EQ(desk.w<QLabel>("edSerialNum")->text(), U("0009999"));
    EXPECT_EQ(desk.shell.texts(), writeTold());
}

// A template saved with only the zones page keeps zone 4's group. Applying the template shows a
// preview first. Cancelling the preview changes nothing, and confirming it changes only the zones.
// Saving under an existing name asks before replacing, and removing asks as well.
TEST(BookWindow, ATemplateIsSavedAndAppliedOnlyOnceThePreviewIsConfirmed) {
    Desk desk;
    desk.read();
    desk.key(Qt::Key_F3);
    test::pick(desk.w<QComboBox>("cbGr4"), 5);
    // Combo index 5 gives group 6, so in this combo the index is the group minus one.
    ASSERT_EQ(desk.window->config().lines[3].group, 6);

    desk.menu("N1", "miTemplates");
    QDialog* d = desk.dialog("dlgTemplates");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(find<QPushButton>(*d, "btnTemplateApply")->isEnabled());
    Desk::click(d, "btnTemplateSave");
    QDialog* save = desk.dialog("dlgTemplateSave");
    ASSERT_NE(save, nullptr);
    // Every page starts ticked. Accept is enabled only once a name is typed. Unticking the four
    // other pages leaves only Zones.
    for (int page = 0; page < model::kPageCount; ++page)
        EXPECT_TRUE(save->findChild<QCheckBox*>(gui::PageChoiceDialog::boxName(Page(page)))->isChecked());
    auto* accept = find<QPushButton>(*save, "btnAccept");
    EXPECT_FALSE(accept->isEnabled());
    Desk::enter(find<QLineEdit>(*save, "edTemplateName"), U("Магазин"));
    EXPECT_TRUE(accept->isEnabled());
    for (const char* box : {"cbPageNetwork", "cbPageUsers", "cbPageParams", "cbPageKeys"})
        Desk::tick(save, box);
    Desk::click(save, "btnAccept");
    std::optional<book::Template> t = desk.book().templateNamed(U("Магазин"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pages, std::vector<Page>{Page::Zones});
    EXPECT_EQ(t->config.lines[3].group, 6);
    auto* list = find<QTreeWidget>(*d, "tvTemplates");
    EXPECT_EQ(column(list, 0), QStringList{U("Магазин")});
    EXPECT_EQ(column(list, 1), QStringList{remote::pageCaption(Page::Zones)});
    desk.closeDialog(d);

    // The window moves on: another group for zone 4, another panel number.
    Desk::activate(desk.window.get());
    test::pick(desk.w<QComboBox>("cbGr4"), 1);
    desk.key(Qt::Key_F1);
    Desk::enter(desk.w<QSpinBox>("seNumConfPPK"), U("1300"));
    // Tab moves focus out of the spin box, so the typed number is taken before the check.
    test::pressKey(Qt::Key_Tab);
    ASSERT_EQ(desk.window->config().numPPK, 1300);
    const model::PanelConfig before = desk.window->config();

    // The preview lists what the template would change; cancelled, nothing changes.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        desk.menu("N1", "miTemplates");
        d = desk.dialog("dlgTemplates");
        ASSERT_NE(d, nullptr);
        list = find<QTreeWidget>(*d, "tvTemplates");
        Desk::clickItem(list, list->topLevelItem(0));
        Desk::click(d, "btnTemplateApply");
        QDialog* preview = desk.dialog("dlgTemplatePreview");
        ASSERT_NE(preview, nullptr);
        auto* diff = find<QTreeWidget>(*preview, "tvDiff");
        ASSERT_EQ(diff->topLevelItemCount(), 1);
        EXPECT_EQ(diff->topLevelItem(0)->text(0), remote::pageCaption(Page::Zones));
        ASSERT_EQ(diff->topLevelItem(0)->childCount(), 1);
        const QTreeWidgetItem* row = diff->topLevelItem(0)->child(0);
        EXPECT_EQ(QStringList({row->text(0), row->text(1), row->text(2)}),
                  (QStringList{U("Шлейф 4: Група"), U("2"), U("6")}));
        Desk::click(preview, confirm ? "btnApply" : "btnCancel");
        ASSERT_FALSE(desk.shown("dlgTemplatePreview"));
        desk.closeDialog(d);
        if (!confirm) {
            EXPECT_TRUE(desk.window->config().sameSettings(before));
        }
    }
    // Only zone 4's group changed: the number stays 1300, and only the zones page is marked
    // Edited.
    model::PanelConfig expected = before;
    expected.lines[3].group = 6;
    EXPECT_TRUE(desk.window->config().sameSettings(expected));
    EXPECT_EQ(desk.w<QComboBox>("cbGr4")->currentIndex(), 5);
    EXPECT_EQ(desk.window->state().mark(Page::Zones), model::PageMark::Edited);
    EXPECT_EQ(desk.window->state().mark(Page::Params), model::PageMark::Synced);

    // Saved again under its name only once the installer agrees to replace it; then removed.
    desk.menu("N1", "miTemplates");
    d = desk.dialog("dlgTemplates");
    ASSERT_NE(d, nullptr);
    // The save dialog starts with every page ticked again. "No" keeps the stored template (zones
    // only, panel 1201). "Yes" replaces it with all pages and panel 1300.
    for (const bool replace : {false, true}) {
        Desk::click(d, "btnTemplateSave");
        save = desk.dialog("dlgTemplateSave");
        ASSERT_NE(save, nullptr);
        Desk::enter(find<QLineEdit>(*save, "edTemplateName"), U("Магазин"));
        Desk::click(save, "btnAccept");
        desk.answer(replace ? "btnYes" : "btnNo");
        t = desk.book().templateNamed(U("Магазин"));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->pages, replace ? book::allPages() : std::vector<Page>{Page::Zones});
        EXPECT_EQ(t->config.numPPK, replace ? 1300 : 1201);
    }
    list = find<QTreeWidget>(*d, "tvTemplates");
    // "No" keeps the one template. "Yes" empties both the book and the list.
    for (const bool remove : {false, true}) {
        Desk::clickItem(list, list->topLevelItem(0));
        Desk::click(d, "btnTemplateRemove");
        desk.answer(remove ? "btnYes" : "btnNo");
        EXPECT_EQ(desk.book().templates().size(), remove ? 0u : 1u);
        EXPECT_EQ(list->topLevelItemCount(), remove ? 0 : 1);
    }
    desk.closeDialog(d);
}

// Each case exports its list to CSV, then imports a file with bad rows and a good file. A file
// with any bad row changes nothing and lists every bad row in one warning. A good file changes
// only its page. The result is then written to the panel.
TEST(BookWindow, UsersAndKeysGoToCsvAndComeBackAllOrNothing) {
    QTemporaryDir files;
    const QString refusedPrefix = U("Файл не застосовано, у вікні нічого не змінено.\r\n");
    const struct {
        const char* name;
        const char* exportItem;
        const char* importItem;
        const char* defaultName;
        QByteArray header;
        Page page;
        QByteArray good;
        QByteArray bad;
        // Rows are counted with the header as row 1, so the second and third data rows are rows 3
        // and 4.
        QStringList refusedLines;
        std::function<void(model::PanelConfig&)> goodChange;
    } cases[] = {
        {"users",
         "miUsersCsvExport",
         "miUsersCsvImport",
         "Користувачі.csv",
         "number,group,password",
         Page::Users,
         "number,group,password\n3,4,7391\n",
         "number,group,password\n3,4,7391\n4,9,6150\n5,1,12a4\n",
         {U("рядок 3: "), U("рядок 4: ")},
         [](model::PanelConfig& c) {
             c.users[2] = {U("4"), U("7391")};
         }},
        {"keys",
         "miKeysCsvExport",
         "miKeysCsvImport",
         "Коди ключів.csv",
         "number,code",
         Page::Keys,
         "number;code\n2;00000A1B2C3D4E5F\n",
         "number,code\n2,00000A1B2C3D4E5F\n3,XYZ\n4,00000A1B2C3D4E5F0\n",
         {U("рядок 3: "), U("рядок 4: ")},
         [](model::PanelConfig& c) { c.UVICode[1] = U("00000A1B2C3D4E5F"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.read();
        const model::PanelConfig read = desk.window->config();

        // Exported: the file holds the window's list.
        const QString out = files.filePath(QString::fromLatin1(c.name) + U("-out.csv"));
        desk.shell.savePath = out;
        desk.menu("N1", c.exportItem);
        EXPECT_EQ(desk.shell.lastFilter, U("CSV (*.csv)"));
        EXPECT_EQ(desk.shell.lastDefaultName, U(c.defaultName));
        QFile exported(out);
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = exported.readAll().split('\n');
        // The header, one row per entry, and the empty piece left after the last '\n'. The keys
        // list has the same count, kUserCount.
        ASSERT_EQ(rows.size(), model::kUserCount + 2);
        EXPECT_EQ(rows[0], c.header);
        // Row 2 is entry 2: user 2 from panelConfig with group 2 and password 5823, or key 2
        // holding the empty key code.
        const QByteArray second = c.page == Page::Users ? QByteArray("2,2,5823")
                                                        : QByteArray("2,") + model::kEmptyKeyCode.toLatin1();
        EXPECT_EQ(rows[2], second);
        EXPECT_EQ(desk.lines().back().operation, journal::op::kExport);
        EXPECT_EQ(desk.lines().back().file, out);

        // A file with refused rows changes nothing, and says every refused row in one box.
        const QString bad = files.filePath(QString::fromLatin1(c.name) + U("-bad.csv"));
        QFile badFile(bad);
        ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
        badFile.write(c.bad);
        badFile.close();
        desk.shell.openPath = bad;
        desk.menu("N1", c.importItem);
        // The window keeps what the read gave it. The one warning is the prefix line followed by
        // one line per refused row.
        EXPECT_TRUE(desk.window->config().sameSettings(read));
        ASSERT_EQ(desk.shell.messages.size(), 1u);
        EXPECT_EQ(desk.shell.messages[0].first, MsgIcon::Warning);
        const QStringList told = desk.shell.messages[0].second.split(U("\r\n"));
        ASSERT_EQ(told.size(), 1 + c.refusedLines.size()) << desk.shell.messages[0].second.toStdString();
        EXPECT_TRUE(desk.shell.messages[0].second.startsWith(refusedPrefix));
        for (int i = 0; i < c.refusedLines.size(); ++i)
            EXPECT_TRUE(told[i + 1].startsWith(c.refusedLines[i])) << told[i + 1].toStdString();
        for (int page = 0; page < model::kPageCount; ++page)
            EXPECT_EQ(desk.window->state().mark(Page(page)), model::PageMark::Synced) << page;

        // A good file changes its rows, and marks its page as an edit does.
        const QString good = files.filePath(QString::fromLatin1(c.name) + U("-good.csv"));
        QFile goodFile(good);
        ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
        goodFile.write(c.good);
        goodFile.close();
        desk.shell.openPath = good;
        desk.menu("N1", c.importItem);
        // Still only the earlier warning: the good file adds no message.
        EXPECT_EQ(desk.shell.messages.size(), 1u);
        model::PanelConfig expected = read;
        c.goodChange(expected);
        EXPECT_TRUE(desk.window->config().sameSettings(expected));
        for (int page = 0; page < model::kPageCount; ++page)
            EXPECT_EQ(desk.window->state().mark(Page(page)),
                      Page(page) == c.page ? model::PageMark::Edited : model::PageMark::Synced)
                << page;
        if (c.page == Page::Users) {
            // Row 2, column 1 is user 3's group. For the keys, row 1, column 1 is key 2's code.
            EXPECT_EQ(desk.w<QTableWidget>("sgUsers")->item(2, 1)->text(), U("4"));
        } else {
            EXPECT_EQ(desk.w<QTableWidget>("sgSmartButton")->item(1, 1)->text(), U("00000A1B2C3D4E5F"));
        }
        // Written, the panel gets it.
        desk.write();
        EXPECT_TRUE(desk.panel.config().sameSettings(expected));
    }
}

// The settings name a folder as the book. Reads still work and are journaled, and the failure is
// told once, as a notice, not in a message box. Opening the book or the templates then shows that
// same text as an error. Choosing a book that opens makes it usable at once, without a further
// message.
TEST(BookWindow, ABookThatCannotBeOpenedIsToldWithoutStoppingTheWork) {
    QTemporaryDir folder;
    // A folder where the book's file should be.
    const QString location = folder.filePath(U("book.sqlite"));
    ASSERT_TRUE(QDir().mkdir(location));
    Desk desk(location);
    desk.read();
    // Two reads, but still one notice, so the failure is not repeated on every read.
    desk.read();
    ASSERT_EQ(desk.shell.notices.size(), 1);
    EXPECT_TRUE(desk.shell.notices[0].contains(location)) << desk.shell.notices[0].toStdString();
    EXPECT_TRUE(desk.shell.messages.empty());
    EXPECT_EQ(desk.lines().size(), 2u);

    for (const char* item : {"miBook", "miTemplates"}) {
        SCOPED_TRACE(item);
        const size_t before = desk.shell.messages.size();
        desk.menu("N1", item);
        ASSERT_EQ(desk.shell.messages.size(), before + 1);
        EXPECT_EQ(desk.shell.messages.back().first, MsgIcon::Error);
        EXPECT_EQ(desk.shell.messages.back().second, desk.shell.notices[0]);
        EXPECT_FALSE(desk.shown("dlgBook"));
        EXPECT_FALSE(desk.shown("dlgTemplates"));
    }

    // The settings stay within reach: a book that opens, chosen from the file menu, is used at once.
    const size_t told = desk.shell.messages.size();
    const QString good = folder.filePath(U("good.sqlite"));
    desk.menu("N1", "miBookSettings");
    QDialog* settings = desk.dialog("dlgBookSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookLocation")->text(), location);
    Desk::enter(find<QLineEdit>(*settings, "edBookLocation"), good);
    test::book::clickAway(settings, "btnAccept");
    desk.menu("N1", "miBook");
    QDialog* d = desk.dialog("dlgBook");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(find<QLabel>(*d, "lblBookLocation")->text(), gui::texts::kBookAt.arg(good));
    desk.closeDialog(d);
    EXPECT_EQ(desk.shell.messages.size(), told);
}

// A book is chosen from the book dialog's settings, together with an operator name. The dialog and
// later reads use it at once. A location that cannot be opened is refused with the book's own
// words, and the settings and the book in use stay as they were.
TEST(BookWindow, AnotherBookIsChosenInTheWindowAndOneThatDoesNotOpenChangesNothing) {
    Desk desk;
    ASSERT_TRUE(desk.book().addSite(site(1201, U("Аптека"))).ok());
    QTemporaryDir files;
    const QString other = files.filePath(U("other-book.sqlite"));
    // Reads the stored value afresh on every call, so the check sees what the settings dialog
    // saved.
    const auto stored = [](const QString& key) {
        return QSettings(gui::settings::kOrganisation, gui::settings::kApplication).value(key).toString();
    };

    // From the book dialog: the fields hold the settings as they are.
    desk.menu("N1", "miBook");
    QDialog* d = desk.dialog("dlgBook");
    ASSERT_NE(d, nullptr);
    auto* sites = find<QTreeWidget>(*d, "tvSites");
    EXPECT_EQ(listedSites(sites), QStringList{U("1201")});
    Desk::click(d, "btnBookSettings");
    QDialog* settings = desk.dialog("dlgBookSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookLocation")->text(), desk.bookPath);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookOperator")->text(), kOperator);
    Desk::enter(find<QLineEdit>(*settings, "edBookLocation"), other);
    Desk::enter(find<QLineEdit>(*settings, "edBookOperator"), U("Коваленко"));
    test::book::clickAway(settings, "btnAccept");

    // Kept, and the dialog shows the new book, which has no sites yet.
    EXPECT_EQ(stored(gui::settings::kBookLocation), other);
    EXPECT_EQ(stored(gui::settings::kBookOperator), U("Коваленко"));
    EXPECT_EQ(find<QLabel>(*d, "lblBookLocation")->text(), gui::texts::kBookAt.arg(other));
    EXPECT_TRUE(listedSites(sites).isEmpty());
    Desk::click(d, "btnSiteAdd");
    Desk::enter(find<QSpinBox>(*d, "seSitePanel"), U("1201"));
    Desk::enter(find<QLineEdit>(*d, "edSiteName"), U("Аптека"));
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(listedSites(sites), QStringList{U("1201")});
    desk.closeDialog(d);

    // The window's reads go to the new book, under the new operator's name; the old one has none.
    desk.read();
    QString error;
    std::unique_ptr<book::Book> otherBook = book::Book::open(other, &error);
    ASSERT_TRUE(otherBook) << error.toStdString();
    std::vector<book::Entry> entries = otherBook->history(1201);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].operatorName, U("Коваленко"));
    EXPECT_EQ(entries[0].operation, journal::op::kRead);
    // The second connection still points at the first book, which got no entry from this read.
    EXPECT_TRUE(desk.book().history(1201).empty());

    // A book that does not open, chosen from the file menu: the book's own words in a warning, and
    // the settings and the book in use stay.
    QTemporaryDir folder;
    const QString notABook = folder.filePath(U("book.sqlite"));
    ASSERT_TRUE(QDir().mkdir(notABook));
    QString refusal;
    // Opened directly here to get the book's own refusal text, which the warning must repeat word
    // for word.
    ASSERT_FALSE(book::Book::open(notABook, &refusal));
    desk.menu("N1", "miBookSettings");
    settings = desk.dialog("dlgBookSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookLocation")->text(), other);
    Desk::enter(find<QLineEdit>(*settings, "edBookLocation"), notABook);
    test::book::clickAway(settings, "btnAccept");
    ASSERT_EQ(desk.shell.messages.size(), 1u);
    EXPECT_EQ(desk.shell.messages[0], std::make_pair(MsgIcon::Warning, refusal));
    EXPECT_EQ(stored(gui::settings::kBookLocation), other);
    desk.read();
    // The read goes to the book chosen earlier, so it now holds two entries, and no notice or
    // further message appears.
    EXPECT_EQ(otherBook->history(1201).size(), 2u);
    EXPECT_EQ(desk.shell.messages.size(), 1u);
    EXPECT_TRUE(desk.shell.notices.isEmpty()) << desk.shell.notices.join(U("|")).toStdString();
}

// Needs the test PostgreSQL server. A password is put into the connection text the user types. It
// is stored as typed and shown again in the settings field. The dialog's label shows only the
// masked form from Book::shown.
TEST(BookWindow, AServerBookShowsItsPasswordOnlyInTheSettingsField) {
    const QString database = test::PgServer::instance().freshDatabase();
    ASSERT_FALSE(database.isEmpty()) << "PostgreSQL: " << test::PgServer::instance().error().toStdString();
    // The test server trusts its user: the password is carried, never checked.
    QString typed = database;
    typed.replace(U("postgresql://zorel@"), U("postgresql://zorel:s3cret@"));
    // Equal strings would mean the URL does not start with that user, and the password would never
    // have been added.
    ASSERT_NE(typed, database);
    Desk desk;
    desk.menu("N1", "miBook");
    QDialog* d = desk.dialog("dlgBook");
    ASSERT_NE(d, nullptr);
    Desk::click(d, "btnBookSettings");
    QDialog* settings = desk.dialog("dlgBookSettings");
    ASSERT_NE(settings, nullptr);
    Desk::enter(find<QLineEdit>(*settings, "edBookLocation"), typed);
    // No name: the system user's.
    Desk::enter(find<QLineEdit>(*settings, "edBookOperator"), QString());
    test::book::clickAway(settings, "btnAccept");
    ASSERT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(U("|")).toStdString();

    const QString label = find<QLabel>(*d, "lblBookLocation")->text();
    EXPECT_EQ(label, gui::texts::kBookAt.arg(book::Book::shown(typed)));
    EXPECT_FALSE(label.contains(U("s3cret")));
    EXPECT_TRUE(label.contains(U("****")));
    const QSettings store(gui::settings::kOrganisation, gui::settings::kApplication);
    EXPECT_EQ(store.value(gui::settings::kBookLocation).toString(), typed);
    EXPECT_FALSE(store.contains(gui::settings::kBookOperator));

    // A site added there is on the server.
    Desk::click(d, "btnSiteAdd");
    Desk::enter(find<QSpinBox>(*d, "seSitePanel"), U("1201"));
    Desk::enter(find<QLineEdit>(*d, "edSiteName"), U("Склад"));
    Desk::click(d, "btnSiteSave");
    QString error;
    // Opened with the URL without the password. The site saved through the window is visible
    // there.
    std::unique_ptr<book::Book> server = book::Book::open(database, &error);
    ASSERT_TRUE(server) << error.toStdString();
    ASSERT_TRUE(server->site(1201));
    EXPECT_EQ(server->site(1201)->name, U("Склад"));

    // The settings field gives back what was typed, password and all.
    Desk::click(d, "btnBookSettings");
    settings = desk.dialog("dlgBookSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookLocation")->text(), typed);
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookOperator")->text(), QString());
    EXPECT_EQ(find<QLineEdit>(*settings, "edBookOperator")->placeholderText(), book::Book::systemUser());
    test::book::clickAway(settings, "btnCancel");
    desk.closeDialog(d);
}

// A site's remote password is stored only while the keep box is ticked. No line edit or label in
// the dialog ever shows it. In remote mode, a site with a stored password can fill the window's
// panel number and password.
TEST(BookWindow, ASitesRemotePasswordIsKeptOnlyWhenAskedAndNeverShown) {
    Desk desk;
    ASSERT_TRUE(desk.book().addSite(site(1201, U("Аптека"))).ok());
    const QString secret = U("482913");
    // Nothing the dialog shows holds the password.
    const auto anywhere = [](QDialog* d, const QString& text) {
        for (QLineEdit* edit : d->findChildren<QLineEdit*>())
            if (edit->text().contains(text))
                return true;
        for (QLabel* label : d->findChildren<QLabel*>())
            if (label->text().contains(text))
                return true;
        return false;
    };

    QDialog* d = openSite(desk, 1201);
    ASSERT_NE(d, nullptr);
    auto* password = find<QLineEdit>(*d, "edSitePassword");
    auto* keep = find<QCheckBox>(*d, "cbSitePasswordKeep");
    auto* state = find<QLabel>(*d, "lblSitePasswordState");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(keep->text(), U("Зберегти в книзі"));
    EXPECT_FALSE(keep->isChecked());
    EXPECT_EQ(state->text(), U("не збережено"));
    // Over USB the station's fields are not the window's to fill.
    EXPECT_FALSE(find<QPushButton>(*d, "btnSiteToWindow")->isVisible());

    // Typed, it is to be kept; saved, it is, and the field is empty again.
    Desk::enter(password, secret);
    // Typing a password ticks the keep box by itself.
    EXPECT_TRUE(keep->isChecked());
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().password(1201), std::optional<QString>(secret));
    // After saving, the field is cleared and only the state label tells that a password is stored.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(state->text(), U("збережено"));
    EXPECT_FALSE(anywhere(d, secret));

    // Another field saved with the password field empty: the kept one stays.
    Desk::enter(find<QLineEdit>(*d, "edSiteAddress"), U("Ірпінь"));
    // Saving with the password field empty keeps the stored password.
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().site(1201)->address, U("Ірпінь"));
    EXPECT_EQ(desk.book().password(1201), std::optional<QString>(secret));

    // Unticked and saved: forgotten.
    Desk::tick(d, "cbSitePasswordKeep");
    EXPECT_FALSE(keep->isChecked());
    // Unticking and saving removes the stored password and clears hasPassword.
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().password(1201), std::nullopt);
    EXPECT_FALSE(desk.book().site(1201)->hasPassword);
    EXPECT_EQ(state->text(), U("не збережено"));

    // Typed, then unticked before saving: nothing is kept.
    Desk::enter(password, U("135790"));
    // The box is unticked before saving, so the typed password is not stored.
    Desk::tick(d, "cbSitePasswordKeep");
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().password(1201), std::nullopt);

    // A new site keeps the password it is added with.
    Desk::click(d, "btnSiteAdd");
    EXPECT_EQ(state->text(), U("не збережено"));
    Desk::enter(find<QSpinBox>(*d, "seSitePanel"), U("1305"));
    Desk::enter(find<QLineEdit>(*d, "edSiteName"), U("Школа"));
    Desk::enter(password, U("111111"));
    Desk::click(d, "btnSiteSave");
    EXPECT_EQ(desk.book().password(1305), std::optional<QString>(U("111111")));
    EXPECT_EQ(state->text(), U("збережено"));
    EXPECT_FALSE(anywhere(d, U("111111")));
    desk.closeDialog(d);
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(U("|")).toStdString();

    // Through the station, a site with a kept password gives the window its number and password.
    test::clickRadio(desk.w<QRadioButton>("rbtn_Remote"));
    ASSERT_EQ(desk.window->state().mode, rules::Mode::Remote);
    d = openSite(desk, 1201);
    ASSERT_NE(d, nullptr);
    auto* toWindow = find<QPushButton>(*d, "btnSiteToWindow");
    EXPECT_TRUE(toWindow->isVisible());
    // Visible in remote mode, but disabled while site 1201 is selected, because its password was
    // removed earlier. Site 1305 has one stored, so the button closes the dialog and fills the
    // window's number and password fields and the station state.
    EXPECT_FALSE(toWindow->isEnabled());
    Desk::clickItem(find<QTreeWidget>(*d, "tvSites"), siteItem(find<QTreeWidget>(*d, "tvSites"), 1305));
    test::book::clickAway(d, "btnSiteToWindow");
    EXPECT_EQ(desk.w<QSpinBox>("seNumPPK")->value(), 1305);
    EXPECT_EQ(desk.w<QLineEdit>("edPwd")->text(), U("111111"));
    EXPECT_EQ(desk.window->state().station.panel, 1305);
    EXPECT_EQ(desk.window->state().station.password, U("111111"));
    EXPECT_TRUE(desk.shell.messages.empty()) << desk.shell.texts().join(U("|")).toStdString();
}
