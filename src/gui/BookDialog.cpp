/*
 * Edits a book of sites, each keyed by its panel number, and shows the current site's history with
 * actions on its entries. A search box filters a grouped, multi-selectable site tree, whose
 * selection feeds jobs. Its current item loads the form through loadSite, and loadSite fills the
 * history list. Shared state ties this together: m_panel is the loaded site (empty when none),
 * m_adding means the form holds a site not yet in the book, m_revision is the site's revision when
 * loaded, and m_history is the copied history whose indices the items store. Every refill blocks
 * signals, restores the current and selected items, and ends in refreshButtons, which derives all
 * enabled states from that state.
 */
#include "BookDialog.h"

#include "DialogSupport.h"
#include "JobTemplateDialog.h"
#include "MainMenus.h"
#include "PageChoiceDialog.h"

#include "records/Journal.h"
#include "rules/RemoteMode.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace zorel8z::gui {

namespace {

// A named line edit with a length limit (200 by default), used for the search box and the form's
// text fields.
QLineEdit* lineEdit(const QString& name, int maxLength = 200) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// The panel number kept in a site's item of the list.
constexpr int kPanelRole = Qt::UserRole;
// The entry's place in the shown history.
constexpr int kEntryRole = Qt::UserRole + 1;

} // namespace

BookDialog::BookDialog(book::Book& book, Window window, QWidget* parent)
    : QDialog(parent), m_book(&book), m_window(std::move(window)) {
    dialogs::setUp(this, QStringLiteral("dlgBook"), texts::kBookTitle);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_location = new QLabel(texts::kBookAt.arg(book::Book::shown(m_book->location())));
    m_location->setObjectName(QStringLiteral("lblBookLocation"));
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_settingsButton = dialogs::button(QStringLiteral("btnBookSettings"), texts::kMenuBookSettings);
    top->addWidget(m_location, 1);
    top->addWidget(m_settingsButton);
    layout->addLayout(top);
    connect(m_settingsButton, &QPushButton::clicked, this, &BookDialog::settingsAsked);
    buildSites(layout);
    buildHistory(layout);
    auto* buttons = new QDialogButtonBox;
    // Not auto-default, so giving it focus does not make it the button that Enter presses.
    dialogs::closeButton(this, buttons)->setAutoDefault(false);
    layout->addWidget(buttons);

    // No site is current at first: the form and the history start empty.
    fillSites(std::nullopt);
    clearSite();
    resize(980, 680);
    m_search->setFocus();
}

void BookDialog::buildSites(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_search = lineEdit(QStringLiteral("edBookSearch"));
    m_search->setPlaceholderText(
        QStringLiteral("Пошук: номер, серійний номер, назва, адреса, контакт, група…"));
    m_search->setClearButtonEnabled(true);
    left->addWidget(m_search);
    m_sites = new QTreeWidget;
    m_sites->setObjectName(QStringLiteral("tvSites"));
    m_sites->setHeaderLabels({QStringLiteral("№ ППК"), QStringLiteral("Назва"), QStringLiteral("Адреса")});
    m_sites->setRootIsDecorated(true);
    // Several sites at once for a job: Ctrl and Shift with the clicks.
    m_sites->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(m_sites, 1);
    auto* jobButtons = new QHBoxLayout;
    m_readChosenButton = dialogs::button(QStringLiteral("btnReadChosen"), QStringLiteral("Зчитати вибрані"));
    m_templateChosenButton = dialogs::button(QStringLiteral("btnApplyTemplateChosen"),
                                             QStringLiteral("Застосувати шаблон до вибраних"));
    jobButtons->addWidget(m_readChosenButton);
    jobButtons->addWidget(m_templateChosenButton);
    jobButtons->addStretch(1);
    left->addLayout(jobButtons);
    row->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    m_number = new QSpinBox;
    m_number->setObjectName(QStringLiteral("seSitePanel"));
    // The form's number is limited to 1 through the model's largest panel number.
    m_number->setRange(1, model::ranges::numPPK.max);
    // A serial number holds at most 20 characters.
    m_serial = lineEdit(QStringLiteral("edSiteSerial"), 20);
    m_name = lineEdit(QStringLiteral("edSiteName"));
    m_address = lineEdit(QStringLiteral("edSiteAddress"));
    m_contact = lineEdit(QStringLiteral("edSiteContact"));
    m_group = lineEdit(QStringLiteral("edSiteGroup"));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("meSiteNotes"));
    // Tab moves on, as in the other fields.
    m_notes->setTabChangesFocus(true);
    m_notes->setMaximumHeight(80);
    // The length limit comes from the model's password width. The text is never shown.
    m_password = lineEdit(QStringLiteral("edSitePassword"), model::widths::pwd);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumWidth(90);
    m_keepPassword = new QCheckBox(QStringLiteral("Зберегти в книзі"));
    m_keepPassword->setObjectName(QStringLiteral("cbSitePasswordKeep"));
    m_passwordState = new QLabel;
    m_passwordState->setObjectName(QStringLiteral("lblSitePasswordState"));
    auto* passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_keepPassword);
    passwordRow->addWidget(m_passwordState);
    form->addRow(QStringLiteral("№ ППК в ПЦС:"), m_number);
    form->addRow(QStringLiteral("Серійний номер:"), m_serial);
    form->addRow(QStringLiteral("Назва:"), m_name);
    form->addRow(QStringLiteral("Адреса:"), m_address);
    form->addRow(QStringLiteral("Контакт:"), m_contact);
    form->addRow(QStringLiteral("Група:"), m_group);
    form->addRow(QStringLiteral("Нотатки:"), m_notes);
    form->addRow(QStringLiteral("Пароль віддаленого конфігурування:"), passwordRow);
    right->addLayout(form);
    auto* siteButtons = new QHBoxLayout;
    m_saveButton = dialogs::button(QStringLiteral("btnSiteSave"), texts::kSave);
    m_addButton = dialogs::button(QStringLiteral("btnSiteAdd"), QStringLiteral("Додати"));
    m_removeButton = dialogs::button(QStringLiteral("btnSiteRemove"), texts::kRemove);
    siteButtons->addWidget(m_saveButton);
    siteButtons->addWidget(m_addButton);
    siteButtons->addWidget(m_removeButton);
    siteButtons->addStretch(1);
    right->addLayout(siteButtons);
    m_toWindowButton =
        dialogs::button(QStringLiteral("btnSiteToWindow"), QStringLiteral("Номер і пароль у вікно"));
    m_toWindowButton->setToolTip(
        QStringLiteral("№ ППК і збережений пароль — у поля вікна для роботи через ПЦС"));
    auto* windowRow = new QHBoxLayout;
    windowRow->addWidget(m_toWindowButton);
    windowRow->addStretch(1);
    right->addLayout(windowRow);
    right->addStretch(1);
    row->addLayout(right, 2);
    layout->addLayout(row, 3);

    // Refilters and keeps the loaded site current if it is still among the results.
    connect(m_search, &QLineEdit::textChanged, this, [this] { fillSites(m_panel); });
    connect(m_sites, &QTreeWidget::currentItemChanged, this, &BookDialog::siteChosen);
    // The job buttons follow the selection, which can change without the current item changing.
    connect(m_sites, &QTreeWidget::itemSelectionChanged, this, &BookDialog::refreshButtons);
    // Typing a password means keeping it; the box may still be unticked before saving.
    connect(m_password, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            m_keepPassword->setChecked(true);
    });
    // A read job for the selected sites: no template, and false in the third field, where a
    // template job passes the dialog's dry-run choice.
    connect(m_readChosenButton, &QPushButton::clicked, this, [this] {
        const std::vector<int> panels = chosenSites();
        if (!panels.empty())
            emit jobAsked(JobRequest{panels, std::nullopt, false});
    });
    connect(m_templateChosenButton, &QPushButton::clicked, this, &BookDialog::onApplyTemplateChosen);
    connect(m_toWindowButton, &QPushButton::clicked, this, [this] {
        // The same conditions that enable the button. remoteMode is a callable that may be empty,
        // so it is tested before it is called.
        if (!m_panel || m_adding || !m_hasPassword || !m_window.remoteMode || !m_window.remoteMode())
            return;
        // Copied before accept(), then handed to the window by number.
        const int panel = *m_panel;
        // As an opened entry does: the window shows what was taken.
        accept();
        emit takeSiteAsked(panel);
    });
    connect(m_saveButton, &QPushButton::clicked, this, &BookDialog::onSave);
    connect(m_addButton, &QPushButton::clicked, this, &BookDialog::onAdd);
    connect(m_removeButton, &QPushButton::clicked, this, &BookDialog::onRemove);
}

void BookDialog::buildHistory(QBoxLayout* layout) {
    auto* head = new QLabel(QStringLiteral("Історія об'єкта (найновіші вгорі):"));
    head->setObjectName(QStringLiteral("lblHistory"));
    layout->addWidget(head);
    m_historyTree = new QTreeWidget;
    m_historyTree->setObjectName(QStringLiteral("tvHistory"));
    m_historyTree->setRootIsDecorated(false);
    m_historyTree->setHeaderLabels({QString(), QStringLiteral("Час"), QStringLiteral("Оператор"),
                                    QStringLiteral("Операція"), QStringLiteral("Зв'язок"),
                                    QStringLiteral("Результат"), texts::kChangedFields,
                                    QStringLiteral("Примітка")});
    // The first column has no title: its tooltip explains its tick.
    m_historyTree->headerItem()->setToolTip(0, texts::kApproved);
    layout->addWidget(m_historyTree, 2);

    auto* entryButtons = new QHBoxLayout;
    m_openButton = dialogs::button(QStringLiteral("btnEntryOpen"), texts::kOpen);
    m_compareButton =
        dialogs::button(QStringLiteral("btnEntryCompare"), QStringLiteral("Порівняти з вікном"));
    m_restoreButton =
        dialogs::button(QStringLiteral("btnEntryRestore"), QStringLiteral("Відновити сторінки…"));
    m_approveButton = dialogs::button(QStringLiteral("btnEntryApprove"), QStringLiteral("Затвердити"));
    for (QPushButton* b : {m_openButton, m_compareButton, m_restoreButton, m_approveButton})
        entryButtons->addWidget(b);
    entryButtons->addStretch(1);
    layout->addLayout(entryButtons);

    auto* noteRow = new QHBoxLayout;
    auto* noteCaption = new QLabel(QStringLiteral("Примітка:"));
    noteCaption->setObjectName(QStringLiteral("lblEntryNote"));
    m_note = lineEdit(QStringLiteral("edEntryNote"), 500);
    // The caption's mnemonic moves focus to the note field.
    noteCaption->setBuddy(m_note);
    m_noteButton = dialogs::button(QStringLiteral("btnNoteSave"), QStringLiteral("Зберегти примітку"));
    noteRow->addWidget(noteCaption);
    noteRow->addWidget(m_note, 1);
    noteRow->addWidget(m_noteButton);
    layout->addLayout(noteRow);

    // A new current entry puts that entry's note into the field, or clears the field when there is
    // no entry.
    connect(m_historyTree, &QTreeWidget::currentItemChanged, this, [this] {
        const book::Entry* entry = chosenEntry();
        m_note->setText(entry ? entry->note : QString());
        refreshButtons();
    });
    connect(m_openButton, &QPushButton::clicked, this, &BookDialog::onOpen);
    connect(m_compareButton, &QPushButton::clicked, this, &BookDialog::onCompare);
    connect(m_restoreButton, &QPushButton::clicked, this, &BookDialog::onRestore);
    connect(m_approveButton, &QPushButton::clicked, this, &BookDialog::onApprove);
    connect(m_noteButton, &QPushButton::clicked, this, &BookDialog::onSaveNote);
}

// Rebuilds from the book, keeping the current site. While adding, the history is left empty and
// the form keeps what was typed.
void BookDialog::reload() {
    fillSites(m_panel);
    if (m_panel && !m_adding)
        fillHistory();
}

// Switches to another book, with no site loaded and nothing added.
void BookDialog::setBook(book::Book& book) {
    m_book = &book;
    m_location->setText(texts::kBookAt.arg(book::Book::shown(m_book->location())));
    m_panel.reset();
    m_adding = false;
    {
        // The selection must go before refilling: fillSites keeps sites selected by panel number,
        // so equal numbers in the new book would stay selected.
        const QSignalBlocker blocker(m_sites);
        m_sites->clearSelection();
    }
    fillSites(std::nullopt);
    clearSite();
}

// Panel numbers of the selected site items, in tree order. Only second-level items are read, so
// group rows never count.
std::vector<int> BookDialog::chosenSites() const {
    std::vector<int> out;
    for (int g = 0; g < m_sites->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = m_sites->topLevelItem(g);
        for (int k = 0; k < group->childCount(); ++k)
            if (group->child(k)->isSelected())
                out.push_back(group->child(k)->data(0, kPanelRole).toInt());
    }
    return out;
}

// Remembers the selected panels before clearing, lists either all sites or the search results, and
// makes the site with panel number select current if it is listed.
void BookDialog::fillSites(std::optional<int> select) {
    const std::vector<int> kept = chosenSites();
    // Blocked until the function ends, so nothing below emits currentItemChanged or
    // itemSelectionChanged: the form is not reloaded, and refreshButtons is called directly at the
    // end.
    const QSignalBlocker blocker(m_sites);
    m_sites->clear();
    const QString text = m_search->text().trimmed();
    const std::vector<book::Site> sites = text.isEmpty() ? m_book->sites() : m_book->find(text);
    // The book gives them by group: a group's item is made at its first site.
    QTreeWidgetItem* group = nullptr;
    QString groupName;
    QTreeWidgetItem* chosen = nullptr;
    for (const book::Site& site : sites) {
        // A new group item starts whenever the group name differs from the previous site's. A
        // group whose sites came apart in the list would therefore appear twice.
        if (!group || site.group != groupName) {
            groupName = site.group;
            // Sites without a group go under the no-group caption.
            group = new QTreeWidgetItem(m_sites, {groupName.isEmpty() ? texts::kNoGroup : groupName});
            group->setFirstColumnSpanned(true);
            group->setFlags(Qt::ItemIsEnabled);
        }
        auto* item = new QTreeWidgetItem(group, {QString::number(site.panel), site.name, site.address});
        item->setData(0, kPanelRole, site.panel);
        if (select && *select == site.panel)
            chosen = item;
    }
    m_sites->expandAll();
    m_sites->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The sites chosen for a job stay chosen while they are listed, and only they: the current site
    // may be one Ctrl+click took out.
    if (chosen)
        m_sites->setCurrentItem(
            chosen, 0, kept.empty() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
    for (int g = 0; g < m_sites->topLevelItemCount(); ++g) {
        QTreeWidgetItem* groupItem = m_sites->topLevelItem(g);
        for (int k = 0; k < groupItem->childCount(); ++k)
            if (std::find(kept.begin(), kept.end(), groupItem->child(k)->data(0, kPanelRole).toInt()) !=
                kept.end())
                groupItem->child(k)->setSelected(true);
    }
    refreshButtons();
    // A fresh completer with the book's current groups, matched case-insensitively, on every
    // refill.
    auto* completer = new QCompleter(m_book->groups(), m_group);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The field deletes the completer this one replaces: it is its parent.
    m_group->setCompleter(completer);
}

// Group rows and a cleared current item carry no panel number: the form keeps what it shows.
void BookDialog::siteChosen(QTreeWidgetItem* item) {
    if (!item || !item->data(0, kPanelRole).isValid())
        return;
    loadSite(item->data(0, kPanelRole).toInt());
}

// Reads the site from the book again. If the book no longer has it, for example after removal,
// nothing is loaded and the form is cleared.
void BookDialog::loadSite(int panel) {
    const std::optional<book::Site> site = m_book->site(panel);
    m_adding = false;
    if (!site) {
        m_panel.reset();
        clearSite();
        return;
    }
    m_panel = panel;
    // Passed back to editSite, so a save can detect a change made to the site in the meantime.
    m_revision = site->revision;
    m_number->setValue(site->panel);
    // An existing site's panel number cannot be changed in the form.
    m_number->setReadOnly(true);
    m_serial->setText(site->serial);
    m_name->setText(site->name);
    m_address->setText(site->address);
    m_contact->setText(site->contact);
    m_group->setText(site->group);
    m_notes->setPlainText(site->notes);
    m_hasPassword = site->hasPassword;
    // The password field is always left empty: only whether one is kept is shown.
    showPassword(m_hasPassword);
    fillHistory();
}

void BookDialog::showPassword(bool kept) {
    m_password->clear();
    m_keepPassword->setChecked(kept);
    m_passwordState->setText(kept ? texts::kPasswordKept : texts::kPasswordNotKept);
}

// Empties the form and, through fillHistory, the history. It does not reset m_panel, which callers
// do first when needed.
void BookDialog::clearSite() {
    m_number->setReadOnly(true);
    for (QLineEdit* edit : {m_serial, m_name, m_address, m_contact, m_group})
        edit->clear();
    m_notes->clear();
    m_hasPassword = false;
    showPassword(false);
    // With no site loaded, no password state is shown. onAdd sets the state text again.
    m_passwordState->clear();
    fillHistory();
}

// Rebuilds the history of the loaded site and keeps the same entry current, matched by id. Id 0
// stands for no entry.
void BookDialog::fillHistory() {
    const book::Entry* before = chosenEntry();
    // Read before m_history is replaced below: the pointer from chosenEntry points into the old
    // vector.
    const qint64 keep = before ? before->id : 0;
    const QSignalBlocker blocker(m_historyTree);
    m_historyTree->clear();
    m_history = (m_panel && !m_adding) ? m_book->history(*m_panel) : std::vector<book::Entry>();
    QTreeWidgetItem* chosen = nullptr;
    for (size_t i = 0; i < m_history.size(); ++i) {
        const book::Entry& e = m_history[i];
        QString operation = journal::operationText(e.operation);
        const std::vector<rules::Page> pages = e.pages();
        // A station's block names its page.
        if (pages.size() == 1)
            operation += QStringLiteral(" — ") + remote::pageCaption(pages.front());
        const QString changed = e.changed.join(QStringLiteral("; "));
        auto* item = new QTreeWidgetItem(m_historyTree, {e.approved ? QStringLiteral("✓") : QString(),
                                                         e.time.toLocalTime().toString(dialogs::kTimeFormat),
                                                         e.operatorName, operation, e.link,
                                                         journal::outcomeText(e.outcome), changed, e.note});
        // The entry's index into m_history, read back by chosenEntry.
        item->setData(0, kEntryRole, qulonglong(i));
        // Column 5 shows the outcome, and its tooltip gives the message. Column 6's tooltip shows
        // the whole list of changed fields.
        item->setToolTip(5, e.message);
        item->setToolTip(6, changed);
        if (e.approved) {
            item->setToolTip(0, texts::kApproved);
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < m_historyTree->columnCount(); ++c)
                item->setFont(c, bold);
        }
        if (keep && e.id == keep)
            chosen = item;
    }
    // The last two columns, changed fields and note, can be long, so they are not sized to their
    // contents.
    for (int c = 0; c < m_historyTree->columnCount() - 2; ++c)
        m_historyTree->resizeColumnToContents(c);
    if (chosen)
        m_historyTree->setCurrentItem(chosen);
    // The note of the entry now current, or an empty field if the old one is gone.
    const book::Entry* entry = chosenEntry();
    m_note->setText(entry ? entry->note : QString());
    refreshButtons();
}

void BookDialog::refreshButtons() {
    // True only when an existing site is loaded. Saving also works for a site being added, but
    // removal and approval do not.
    const bool site = m_panel && !m_adding;
    m_saveButton->setEnabled(site || m_adding);
    m_removeButton->setEnabled(site);
    const book::Entry* entry = chosenEntry();
    // Opening, comparing and restoring all need a stored configuration. Opening also needs the
    // window to offer files, and approval needs a loaded site and an entry not yet approved.
    const bool config = entry && entry->hasConfig;
    m_openButton->setEnabled(config && m_window.filesOffered());
    m_compareButton->setEnabled(config);
    m_restoreButton->setEnabled(config);
    m_approveButton->setEnabled(config && site && !entry->approved);
    m_note->setEnabled(entry != nullptr);
    m_noteButton->setEnabled(entry != nullptr);
    m_password->setEnabled(site || m_adding);
    m_keepPassword->setEnabled(site || m_adding);
    const bool remote = m_window.remoteMode && m_window.remoteMode();
    // Hidden outside remote mode. Enabled only for a loaded site with a kept password.
    m_toWindowButton->setVisible(remote);
    m_toWindowButton->setEnabled(remote && site && m_hasPassword);
    const bool several = !chosenSites().empty();
    m_readChosenButton->setEnabled(several);
    m_templateChosenButton->setEnabled(several);
}

// Adds the new site or saves the loaded one's fields, then reloads both the form and the list.
void BookDialog::onSave() {
    // Commits a number still being typed in the spin box before its value is read.
    m_number->interpretText();
    if (m_adding) {
        book::Site site;
        site.panel = m_number->value();
        site.serial = m_serial->text().trimmed();
        site.name = m_name->text().trimmed();
        site.address = m_address->text().trimmed();
        site.contact = m_contact->text().trimmed();
        site.group = m_group->text().trimmed();
        site.notes = m_notes->toPlainText().trimmed();
        std::optional<QString> password;
        // A new site keeps a password only if the box is ticked and something was typed.
        if (m_keepPassword->isChecked() && !m_password->text().isEmpty())
            password = m_password->text();
        const book::Result result = m_book->addSite(site, password);
        // On failure the form keeps its fields so they can be corrected.
        if (!result.ok()) {
            warn(result.message);
            return;
        }
        loadSite(site.panel);
        fillSites(site.panel);
        return;
    }
    if (!m_panel)
        return;
    const int panel = *m_panel;
    book::SiteChange change;
    change.serial = m_serial->text().trimmed();
    change.name = m_name->text().trimmed();
    change.address = m_address->text().trimmed();
    change.contact = m_contact->text().trimmed();
    change.group = m_group->text().trimmed();
    change.notes = m_notes->toPlainText().trimmed();
    // A new password when one was typed and is to be kept; an empty one forgets the kept one; an
    // untouched field leaves it as it is.
    if (m_keepPassword->isChecked() && !m_password->text().isEmpty())
        change.password = m_password->text();
    else if (!m_keepPassword->isChecked() && m_hasPassword)
        change.password = QString();
    // Rejected by the book if the site changed after m_revision was read.
    const book::Result result = m_book->editSite(panel, change, m_revision);
    if (!result.ok())
        warn(result.message);
    // Saved, or changed by someone else meanwhile: the fields show what the book holds now.
    loadSite(panel);
    fillSites(m_panel);
}

void BookDialog::onAdd() {
    {
        const QSignalBlocker blocker(m_sites);
        m_sites->setCurrentItem(nullptr);
    }
    m_adding = true;
    m_panel.reset();
    clearSite();
    m_number->setReadOnly(false);
    // A new site starts with the window's panel number, or 1 when that number is below 1.
    m_number->setValue(std::max(1, m_window.panelNumber()));
    m_passwordState->setText(texts::kPasswordNotKept);
    m_number->setFocus();
    m_number->selectAll();
    refreshButtons();
}

// Asks for a template for the selected sites and emits a job once the dialog is accepted.
void BookDialog::onApplyTemplateChosen() {
    const std::vector<int> panels = chosenSites();
    if (panels.empty())
        return;
    const std::vector<book::Template> templates = m_book->templates();
    if (templates.empty()) {
        warn(texts::kNoTemplates);
        return;
    }
    auto* dialog = new JobTemplateDialog(templates, int(panels.size()), this);
    // The panels are captured as they were at the click. The template is looked up again by name
    // when the dialog is accepted, and a name the book no longer has only gives a warning.
    connect(dialog, &QDialog::accepted, this, [this, dialog, panels] {
        const QString name = dialog->chosenName();
        const std::optional<book::Template> chosen = m_book->templateNamed(name);
        if (!chosen) {
            warn(book::texts::kNoTemplate.arg(name));
            return;
        }
        emit jobAsked(JobRequest{panels, chosen, dialog->dryRun()});
    });
    dialog->open();
}

void BookDialog::onRemove() {
    if (!m_panel || m_adding)
        return;
    const int panel = *m_panel;
    // The removal runs only once the question is confirmed. Afterwards loadSite finds no site and
    // clears the form.
    dialogs::ask(this, texts::kRemoveSiteAsk.arg(panel).arg(m_name->text()), texts::kRemove, [this, panel] {
        const book::Result result = m_book->removeSite(panel);
        if (!result.ok())
            warn(result.message);
        loadSite(panel);
        fillSites(m_panel);
    });
}

// Returns a pointer into m_history, valid only until the next fillHistory, so callers copy the
// entry before doing anything that refills. The null check covers calls made before the history
// tree exists.
const book::Entry* BookDialog::chosenEntry() const {
    const QTreeWidgetItem* item = m_historyTree ? m_historyTree->currentItem() : nullptr;
    if (!item)
        return nullptr;
    const size_t i = size_t(item->data(0, kEntryRole).toULongLong());
    return i < m_history.size() ? &m_history[i] : nullptr;
}

// Loads the entry's stored configuration by its id. On failure it shows the book's error and
// returns false.
bool BookDialog::entryConfig(const book::Entry& entry, model::PanelConfig& config) {
    QString error;
    if (m_book->config(entry.id, config, &error))
        return true;
    warn(error);
    return false;
}

void BookDialog::onOpen() {
    const book::Entry* chosen = chosenEntry();
    if (!chosen || !m_window.filesOffered())
        return;
    const book::Entry entry = *chosen;
    model::PanelConfig config;
    if (!entryConfig(entry, config))
        return;
    // As the archive does: the window shows what it opened.
    accept();
    emit openAsked(entry, config);
}

void BookDialog::onCompare() {
    const book::Entry* chosen = chosenEntry();
    if (!chosen)
        return;
    // Copied, so the emitted entry does not depend on m_history.
    const book::Entry entry = *chosen;
    model::PanelConfig config;
    if (entryConfig(entry, config))
        emit compareAsked(entry, config);
}

void BookDialog::onRestore() {
    const book::Entry* chosen = chosenEntry();
    if (!chosen)
        return;
    const book::Entry entry = *chosen;
    model::PanelConfig config;
    if (!entryConfig(entry, config))
        return;
    // The page dialog offers the pages the entry holds.
    PageChoiceDialog::Setup setup;
    setup.name = QStringLiteral("dlgRestorePages");
    setup.title = texts::kRestoreTitle;
    setup.prompt = texts::kRestoreAsk;
    setup.acceptText = texts::kRestore;
    setup.pages = entry.pages();
    auto* dialog = new PageChoiceDialog(setup, this);
    // The entry and configuration are captured by value, and the chosen pages are read when the
    // dialog is accepted.
    connect(dialog, &QDialog::accepted, this,
            [this, dialog, entry, config] { emit restoreAsked(entry, config, dialog->chosen()); });
    dialog->open();
}

void BookDialog::onApprove() {
    const book::Entry* entry = chosenEntry();
    if (!entry || !m_panel)
        return;
    const book::Result result = m_book->approve(*m_panel, entry->id);
    if (!result.ok()) {
        warn(result.message);
    } else if (const std::optional<book::Site> site = m_book->site(*m_panel);
               site && site->revision == m_revision + 1) {
        // The approval is the site's only change since its fields were loaded: saving them later is
        // no conflict with it.
        m_revision = site->revision;
    }
    fillHistory();
}

void BookDialog::onSaveNote() {
    const book::Entry* entry = chosenEntry();
    if (!entry)
        return;
    // The trimmed note is stored, and the refill keeps the entry current by its id.
    const book::Result result = m_book->setNote(entry->id, m_note->text().trimmed());
    if (!result.ok())
        warn(result.message);
    fillHistory();
}

void BookDialog::warn(const QString& text) {
    // Every failure of the book is shown through the window's own warning.
    m_window.ui.showMessage(MsgIcon::Warning, text);
}

} // namespace zorel8z::gui

// The texts declared in BookDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kBookTitle = QStringLiteral("Книга об'єктів");
// %1 is the location as Book::shown gives it.
const QString kBookAt = QStringLiteral("Книга: %1");
const QString kNoGroup = QStringLiteral("(без групи)");
// %1 is the panel number, %2 the name in the form.
const QString kRemoveSiteAsk = QStringLiteral("Видалити з книги об'єкт № %1 «%2»?");
const QString kApproved = QStringLiteral("Затверджена конфігурація");
const QString kChangedFields = QStringLiteral("Змінені поля");
const QString kPasswordKept = QStringLiteral("збережено");
const QString kPasswordNotKept = QStringLiteral("не збережено");
const QString kNoTemplates =
    QStringLiteral("У книзі ще немає шаблонів: збережіть вікно як шаблон у «Файл → Шаблони…».");

} // namespace zorel8z::gui::texts
