// The window's panel book: the book and templates dialogs, what reaches the window from them (an
// entry opened, compared or partly restored, a template applied, another book chosen, a site taken
// into the station fields), and the users' and keys' CSV files.
#include "TfrmMain.h"

#include "BookDialog.h"
#include "BookSettingsDialog.h"
#include "ConfigStrips.h"
#include "DialogSupport.h"
#include "KeysPage.h"
#include "MainMenus.h"
#include "Settings.h"
#include "SheetDialog.h"
#include "TemplatesDialog.h"
#include "WaitingIndicator.h"

#include "book/Book.h"
#include "book/Recorder.h"
#include "platform/FileAccess.h"
#include "protocol/OutputTarget.h"
#include "records/Journal.h"
#include "records/RosterCsv.h"
#include "rules/ConfigCompare.h"

#include <QAction>
#include <QDir>
#include <QPointer>

namespace zorel8z::gui {

using model::PageMark;
using rules::Page;

namespace texts {
inline const QString kBookEntryRead = QStringLiteral("Конфігурація з книги об'єктів, записана %1");
inline const QString kThereInBook = QStringLiteral("У книзі");
inline const QString kBookEntrySource = QStringLiteral("запис книги об'єктів від %1 (%2)");
inline const QString kBookEntryFile = QStringLiteral("%1, запис %2");
inline const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
inline const QString kUsersCsvName = QStringLiteral("Користувачі.csv");
inline const QString kKeysCsvName = QStringLiteral("Коди ключів.csv");
inline const QString kCsvReadFailed = QStringLiteral("Не вдалося прочитати файл\r\n");
inline const QString kCsvNotApplied = QStringLiteral("Файл не застосовано, у вікні нічого не змінено.");
inline const QString kNoSitePassword = QStringLiteral("Для об'єкта № %1 пароль у книзі не збережено.");
} // namespace texts

void TfrmMain::setUpBook() {
    const BookSettings stored = readBookSettings();
    // Only its location now: the book opens at the first operation or dialog that needs it, so a
    // server far away never holds up the start.
    m_book =
        std::make_unique<book::Recorder>(book::Book::choose(QString(), stored.location), stored.operatorName);
    installBookSink();
}

void TfrmMain::installBookSink() {
    m_log.setSink([this](const journal::Record& record, const model::PanelConfig* cfg) {
        if (m_dying || !m_book)
            return QString();
        const QString problem = (*m_book)(record, cfg);
        // An open book dialog shows the new entry once the operation's own work is over.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_dying)
                    emit bookRecorded();
            },
            Qt::QueuedConnection);
        return problem;
    });
}

void TfrmMain::connectBook() {
    connect(m_menus->bookAction, &QAction::triggered, this, &TfrmMain::onShowBook);
    connect(m_menus->templatesAction, &QAction::triggered, this, &TfrmMain::onShowTemplates);
    connect(m_menus->bookSettingsAction, &QAction::triggered, this,
            [this] { onBookSettings(this, nullptr); });
    connect(m_menus->usersCsvExportAction, &QAction::triggered, this,
            [this] { exportRoster(Roster::Users); });
    connect(m_menus->usersCsvImportAction, &QAction::triggered, this,
            [this] { importRoster(Roster::Users); });
    connect(m_menus->keysCsvExportAction, &QAction::triggered, this, [this] { exportRoster(Roster::Keys); });
    connect(m_menus->keysCsvImportAction, &QAction::triggered, this, [this] { importRoster(Roster::Keys); });
}

book::Book* TfrmMain::openBook() {
    QString error;
    book::Book* opened = m_book->book(&error);
    if (!opened)
        m_shell->showMessage(MsgIcon::Error, error);
    return opened;
}

// ---------------------------------------------------------------------------------------------
// The book

void TfrmMain::onShowBook() {
    settleKeyCodes();
    book::Book* book = openBook();
    if (!book)
        return;
    BookDialog::Window window{*m_shell, [this] { return m_config.numPPK; },
                              [this] { return m_state.filesOffered(); },
                              [this] { return m_state.mode == rules::Mode::Remote; }};
    auto* dialog = new BookDialog(*book, std::move(window), this);
    connect(this, &TfrmMain::bookRecorded, dialog, &BookDialog::reload);
    connect(dialog, &BookDialog::openAsked, this, &TfrmMain::openBookEntry);
    connect(dialog, &BookDialog::compareAsked, this,
            [this, dialog](const book::Entry& entry, const model::PanelConfig& there) {
                compareWithBookEntry(entry, there, dialog);
            });
    connect(dialog, &BookDialog::restoreAsked, this,
            [this](const book::Entry&, const model::PanelConfig& there, const std::vector<Page>& pages) {
                restoreBookPages(there, pages);
            });
    connect(dialog, &BookDialog::settingsAsked, this, [this, dialog] { onBookSettings(dialog, dialog); });
    connect(dialog, &BookDialog::jobAsked, this, [this, dialog](const BookDialog::JobRequest& request) {
        startJob(request.panels, request.change ? &*request.change : nullptr, request.dryRun, dialog);
    });
    connect(dialog, &BookDialog::takeSiteAsked, this, &TfrmMain::takeSiteIntoWindow);
    dialog->open();
}

void TfrmMain::onBookSettings(QWidget* over, BookDialog* bookDialog) {
    const BookSettings stored = readBookSettings();
    auto* dialog = new BookSettingsDialog(stored.location, stored.operatorName, over);
    QPointer<BookDialog> shown(bookDialog);
    connect(dialog, &QDialog::accepted, this, [this, dialog, shown] {
        book::Book* opened = changeBook(dialog->location(), dialog->operatorName());
        if (opened && shown)
            shown->setBook(*opened);
    });
    dialog->open();
}

book::Book* TfrmMain::changeBook(const QString& location, const QString& operatorName) {
    // Tried first: a book that does not open leaves the one in use, and the settings, as they were.
    auto next = std::make_unique<book::Recorder>(book::Book::choose(QString(), location), operatorName);
    QString error;
    book::Book* opened = next->book(&error);
    if (!opened) {
        m_shell->showMessage(MsgIcon::Warning, error);
        return nullptr;
    }
    writeBookSettings({location, operatorName});
    m_book = std::move(next);
    installBookSink();
    return opened;
}

void TfrmMain::takeSiteIntoWindow(int panel) {
    if (m_state.mode != rules::Mode::Remote)
        return;
    book::Book* book = openBook();
    if (!book)
        return;
    QString error;
    const std::optional<QString> password = book->password(panel, &error);
    if (!password) {
        m_shell->showMessage(MsgIcon::Warning, error.isEmpty() ? texts::kNoSitePassword.arg(panel) : error);
        return;
    }
    m_strips->takeStation(panel, *password);
    refreshState();
}

void TfrmMain::openBookEntry(const book::Entry& entry, const model::PanelConfig& there) {
    settleKeyCodes();
    if (!m_state.filesOffered())
        return;
    const std::vector<Page> pages = entry.pages();
    book::takePages(m_config, there, pages);
    if (pages.size() == size_t(model::kPageCount)) {
        // The entry's own panel, as it was then: not the one last read.
        m_config.serialNumber = entry.serial;
        m_config.firmwareVersion = there.firmwareVersion;
    }
    m_state.retakeFrom(m_config);
    // What the window shows was kept some time ago: no page is in step with a panel now.
    m_state.setAllMarks(PageMark::None);
    m_waitingIndicator->setSourceNote(
        texts::kBookEntryRead.arg(entry.time.toLocalTime().toString(dialogs::kTimeFormat)));
    fillAll();
    refreshState();
    m_log.file(journal::op::kOpen,
               texts::kBookEntryFile.arg(book::Book::shown(m_book->location())).arg(entry.id), true,
               QString());
}

void TfrmMain::compareWithBookEntry(const book::Entry& entry, const model::PanelConfig& there,
                                    QWidget* over) {
    settleKeyCodes();
    // A station's block holds one page: the others are compared with themselves.
    model::PanelConfig whole = m_config;
    book::takePages(whole, there, entry.pages());
    showComparison(
        whole,
        texts::kBookEntrySource.arg(entry.time.toLocalTime().toString(dialogs::kTimeFormat), entry.link),
        texts::kThereInBook, over);
}

void TfrmMain::restoreBookPages(const model::PanelConfig& there, const std::vector<Page>& pages) {
    settleKeyCodes();
    takeIntoWindow(there, pages);
}

void TfrmMain::onShowTemplates() {
    settleKeyCodes();
    book::Book* book = openBook();
    if (!book)
        return;
    auto* dialog = new TemplatesDialog(*book, *m_shell, m_config, m_state, this);
    connect(dialog, &TemplatesDialog::applyAsked, this, &TfrmMain::applyTemplate);
    dialog->open();
}

void TfrmMain::applyTemplate(const book::Template& chosen) {
    settleKeyCodes();
    // The window's panel keeps its own number at the station and its remote password.
    model::PanelConfig there = m_config;
    book::applyTemplate(there, chosen.config, chosen.pages);
    takeIntoWindow(there, chosen.pages);
}

void TfrmMain::takeIntoWindow(const model::PanelConfig& there, const std::vector<Page>& pages) {
    const model::PanelConfig before = m_config;
    book::takePages(m_config, there, pages);
    // As an edit marks its page: only a page whose values changed.
    for (const compare::PageDiff& diff : compare::compareConfigs(before, m_config, m_state.mode))
        m_state.markEdited(diff.page);
    // The rules undo to what the window now shows.
    m_state.retakeFrom(m_config);
    fillAll();
    refreshState();
}

// ---------------------------------------------------------------------------------------------
// The users' and keys' CSV files

void TfrmMain::exportRoster(Roster roster) {
    settleKeyCodes();
    const QString path = m_shell->askSavePath(
        texts::kCsvFilter, roster == Roster::Users ? texts::kUsersCsvName : texts::kKeysCsvName,
        QStringLiteral("csv"));
    if (path.isEmpty())
        return;
    const Heard heard(*m_shellTap);
    // A configuration file picked by mistake would be lost under the list.
    QString error = model::configurationTargetRefusal(path);
    if (error.isEmpty()) {
        const QByteArray content = roster == Roster::Users ? records::csv::exportUsers(m_config)
                                                           : records::csv::exportKeys(m_config);
        // The users' file holds their passwords: it is its owner's only, as a configuration is.
        model::writeFileSafely(path, content, error);
    }
    if (!error.isEmpty())
        m_shell->showMessage(MsgIcon::Error, texts::kSheetFailed + error);
    m_log.file(journal::op::kExport, path, error.isEmpty(), heard.text());
}

void TfrmMain::importRoster(Roster roster) {
    settleKeyCodes();
    const QString path = m_shell->askOpenPath(texts::kCsvFilter);
    if (path.isEmpty())
        return;
    const Heard heard(*m_shellTap);
    QByteArray content;
    QString reason;
    if (!model::readSmallFile(path, content, reason)) {
        m_shell->showMessage(MsgIcon::Error, texts::kCsvReadFailed + reason);
        m_log.file(journal::op::kOpen, path, false, heard.text());
        return;
    }
    const model::PanelConfig before = m_config;
    const records::csv::ImportResult result = roster == Roster::Users
                                                  ? records::csv::importUsers(content, m_config)
                                                  : records::csv::importKeys(content, m_config);
    if (result.applied) {
        const Page page = roster == Roster::Users ? Page::Users : Page::Keys;
        if (!compare::onlyPages(compare::compareConfigs(before, m_config, m_state.mode), {page}).empty())
            m_state.markEdited(page);
        fillAll();
        refreshState();
    } else {
        // All or nothing: every reason at once, so the file can be put right in one go.
        QStringList lines{texts::kCsvNotApplied};
        if (!result.problem.isEmpty())
            lines << result.problem;
        for (const records::csv::Refusal& refusal : result.refused)
            lines << records::csv::refusalLine(refusal);
        m_shell->showMessage(MsgIcon::Warning, lines.join(QStringLiteral("\r\n")));
    }
    m_log.file(journal::op::kOpen, path, result.applied, heard.text());
}

} // namespace zorel8z::gui
