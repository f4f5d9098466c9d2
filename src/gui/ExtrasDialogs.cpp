/*
 * Builds five window-modal dialogs, each of which deletes itself once closed: an archive tree of
 * reads grouped by panel that hands one read back, a tree of field differences grouped by page,
 * two checkboxes for the configuration sheet, a read-only journal table, and a live view of a
 * connection check. The archive dialog copies its entries and stores each read's index in them on
 * its tree item. The check dialog owns the check, lists each step the check reports, and ticks a
 * seconds counter until the check finishes. The setUp and closeButton helpers give every dialog
 * its name, title, modality and close wiring, and the texts namespace at the end defines the
 * strings the header declares.
 */
#include "ExtrasDialogs.h"

#include "remote/RemoteMode.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zorel8z::gui {

namespace {

// Day, month and year with 24-hour time to the second. The archive formats entry times as they are
// stored; the journal converts to local time first.
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

// WA_DeleteOnClose makes Qt delete the dialog soon after it closes, so no pointer to it may be
// kept past that point. WindowModal blocks only the parent window's hierarchy.
void setUp(QDialog* dialog, const QString& name, const QString& title) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
}

// Adds Close in the reject role and routes the box's rejected signal to QDialog::reject. It
// returns the button so the caller can make it the default.
QPushButton* closeButton(QDialog* dialog, QDialogButtonBox* box) {
    QPushButton* close = box->addButton(texts::kClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return close;
}

} // namespace

// ---------------------------------------------------------------------------------------------

ArchiveDialog::ArchiveDialog(const archive::Archive& store, QWidget* parent) : QDialog(parent) {
    setUp(this, QStringLiteral("dlgArchive"), texts::kArchiveTitle);
    auto* layout = new QVBoxLayout(this);
    // A copy: the tree items hold indices into this vector, so the dialog does not need the
    // archive to outlive it.
    m_entries = store.entries();
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tvArchive"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({texts::kArchiveHead});
    // The entries come newest first: a panel's group takes the place of its newest read.
    QMap<QString, QTreeWidgetItem*> groups;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const archive::Entry& e = m_entries[i];
        // The reference into the map is null the first time a panel appears, and that is when its
        // group item is created. Later entries of the same panel are appended under it in the
        // order given, so top-level order follows each panel's first entry in the list.
        QTreeWidgetItem*& group = groups[e.panel];
        if (!group) {
            group = new QTreeWidgetItem(m_tree, {archive::Archive::panelTitle(e.panel)});
            // Groups carry only the enabled flag, so they can't be selected, and they hold no
            // UserRole data; every check on that data below treats them as not openable.
            group->setFlags(Qt::ItemIsEnabled);
        }
        // A station's block read alone says which page it holds: only that page opens from it.
        const QString when = e.time.toString(kTimeFormat);
        auto* item = new QTreeWidgetItem(
            group, {e.page ? when + QStringLiteral(" — ") + remote::pageCaption(*e.page) : when});
        // The index into m_entries, stored as qulonglong for QVariant. Read items have this data
        // and group items never do, which is how the slots tell the two kinds apart.
        item->setData(0, Qt::UserRole, qulonglong(i));
    }
    m_tree->expandAll();
    layout->addWidget(m_tree, 1);
    // The tree stays in the layout even with no entries; the label goes below it.
    if (m_entries.empty()) {
        auto* empty = new QLabel(texts::kArchiveEmpty);
        empty->setObjectName(QStringLiteral("lblEmpty"));
        layout->addWidget(empty);
    }
    auto* buttons = new QDialogButtonBox;
    m_open = buttons->addButton(texts::kOpen, QDialogButtonBox::AcceptRole);
    m_open->setObjectName(QStringLiteral("btnOpen"));
    // Disabled until a read becomes current, so Open can't fire with a group or with nothing
    // chosen.
    m_open->setEnabled(false);
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Open goes through choose(), not through the box's accepted signal, which is left
    // unconnected; choose() emits the entry and then closes.
    connect(m_open, &QPushButton::clicked, this, &ArchiveDialog::choose);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_open->setEnabled(item && item->data(0, Qt::UserRole).isValid());
    });
    // A double click on a group does nothing; a double click on a read acts like Open.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).isValid())
            choose();
    });
    layout->addWidget(buttons);
    resize(420, 380);
}

// The same checks are repeated here because a double click also reaches this method. A stored
// index past the copy is ignored, and the dialog stays open.
void ArchiveDialog::choose() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const size_t i = size_t(item->data(0, Qt::UserRole).toULongLong());
    if (i >= m_entries.size())
        return;
    // A local copy is emitted, not a reference into m_entries. accept() comes first, so receivers
    // of chosen see the dialog already closed.
    const archive::Entry entry = m_entries[i];
    accept();
    emit chosen(entry);
}

// ---------------------------------------------------------------------------------------------

CompareDialog::CompareDialog(const std::vector<compare::PageDiff>& diffs, const QString& source,
                             const QString& thereHead, QWidget* parent)
    : QDialog(parent) {
    setUp(this, QStringLiteral("dlgCompare"), texts::kCompareTitle);
    auto* layout = new QVBoxLayout(this);
    // %1 is filled with source, the description of what the window's configuration was compared
    // with.
    auto* what = new QLabel(texts::kCompareWith.arg(source));
    what->setObjectName(QStringLiteral("lblSource"));
    what->setWordWrap(true);
    layout->addWidget(what);
    // With no differences a single label replaces the tree, and the dialog takes the small size
    // chosen at the end.
    if (diffs.empty()) {
        auto* same = new QLabel(texts::kCompareSame);
        same->setObjectName(QStringLiteral("lblSame"));
        layout->addWidget(same);
    } else {
        auto* tree = new QTreeWidget;
        tree->setObjectName(QStringLiteral("tvDiff"));
        tree->setColumnCount(3);
        // The third header comes from the caller, for example one of the kThereIn texts, so the
        // same dialog serves each kind of other side.
        tree->setHeaderLabels({texts::kCompareField, texts::kCompareHere, thereHead});
        for (const compare::PageDiff& page : diffs) {
            auto* group = new QTreeWidgetItem(tree, {page.caption});
            // The page caption spans all three columns; its rows below fill field, value here and
            // value there.
            group->setFirstColumnSpanned(true);
            for (const compare::Row& row : page.rows)
                new QTreeWidgetItem(group, {row.caption, row.here, row.there});
        }
        tree->expandAll();
        // Columns fit their longest text, so long values widen the tree rather than being cut.
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        layout->addWidget(tree, 1);
    }
    auto* buttons = new QDialogButtonBox;
    closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    resize(diffs.empty() ? QSize(420, 140) : QSize(720, 440));
}

// ---------------------------------------------------------------------------------------------

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent) {
    // Both boxes start unchecked. Nothing here persists a choice between openings.
    setUp(this, QStringLiteral("dlgSheet"), texts::kSheetTitle);
    auto* layout = new QVBoxLayout(this);
    m_secrets = new QCheckBox(texts::kSheetSecrets);
    m_secrets->setObjectName(QStringLiteral("cbSecrets"));
    m_changed = new QCheckBox(texts::kSheetChanged);
    m_changed->setObjectName(QStringLiteral("cbChangedOnly"));
    layout->addWidget(m_secrets);
    layout->addWidget(m_changed);
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(texts::kSheetSave, QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btnSave"));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Must be read before control returns to the event loop after the dialog closes: WA_DeleteOnClose
// deletes the dialog, and with it the checkbox.
bool SheetDialog::withSecrets() const {
    return m_secrets->isChecked();
}

bool SheetDialog::changedOnly() const {
    return m_changed->isChecked();
}

// ---------------------------------------------------------------------------------------------

JournalDialog::JournalDialog(const std::vector<journal::Record>& records, QWidget* parent) : QDialog(parent) {
    setUp(this, QStringLiteral("dlgJournal"), texts::kJournalTitle);
    auto* layout = new QVBoxLayout(this);
    // One row per record and seven columns, matching the seven cells built for each record. This
    // constructor shows every record it gets; it does not apply kShown itself.
    auto* table = new QTableWidget(int(records.size()), 7);
    table->setObjectName(QStringLiteral("tblJournal"));
    table->setHorizontalHeaderLabels({QStringLiteral("Час"), QStringLiteral("Операція"),
                                      QStringLiteral("Зв'язок"), QStringLiteral("Серійний номер"),
                                      QStringLiteral("Блок"), QStringLiteral("Результат"),
                                      QStringLiteral("Подробиці")});
    // The table is read-only and selects whole rows.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // Newest first: the newest is what the installer looks for.
    int row = 0;
    // The row counter advances with the iterator, so table rows keep the order of records.
    for (auto it = records.begin(); it != records.end(); ++it, ++row) {
        const journal::Record& r = *it;
        // The details cell joins file, the changed list and the message with " | ", leaving out
        // the empty ones; a record with none of them gets an empty cell. Example: file f and
        // changed [a, b] give "f | змінено: a; b".
        QStringList details;
        if (!r.file.isEmpty())
            details << r.file;
        if (!r.changed.isEmpty())
            details << QStringLiteral("змінено: ") + r.changed.join(QStringLiteral("; "));
        if (!r.message.isEmpty())
            details << QString(r.message)
                           .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                           .replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QStringList cells = {r.time.toLocalTime().toString(kTimeFormat),
                                   journal::operationText(r.operation),
                                   r.link,
                                   r.serial,
                                   r.block,
                                   journal::outcomeText(r.outcome),
                                   details.join(QStringLiteral(" | "))};
        for (int c = 0; c < cells.size(); ++c) {
            // The tooltip repeats the whole text, because the columns can cut it.
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            table->setItem(row, c, item);
        }
    }
    // Columns are sized to content before the last one is set to stretch, so the stretch only
    // takes the width that is left.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // A long last column would keep its caption centred out of sight.
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(table, 1);
    if (records.empty()) {
        auto* empty = new QLabel(texts::kJournalEmpty);
        empty->setObjectName(QStringLiteral("lblEmpty"));
        layout->addWidget(empty);
    }
    auto* buttons = new QDialogButtonBox;
    closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    resize(900, 420);
}

// ---------------------------------------------------------------------------------------------

CheckDialog::CheckDialog(std::unique_ptr<check::ConnectionCheck> check, const QString& target,
                         QWidget* parent)
    : QDialog(parent), m_check(std::move(check)) {
    setUp(this, QStringLiteral("dlgCheck"), texts::kCheckTitle);
    auto* layout = new QVBoxLayout(this);
    auto* what = new QLabel(target);
    what->setObjectName(QStringLiteral("lblTarget"));
    layout->addWidget(what);
    m_steps = new QListWidget;
    m_steps->setObjectName(QStringLiteral("lstSteps"));
    m_steps->setWordWrap(true);
    layout->addWidget(m_steps, 1);
    m_details = new QPlainTextEdit;
    m_details->setObjectName(QStringLiteral("edDetails"));
    m_details->setReadOnly(true);
    m_details->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_details->setFixedHeight(72);
    // Shown once there is a step to show.
    m_details->hide();
    layout->addWidget(m_details);
    m_verdict = new QLabel(texts::kCheckRunning);
    m_verdict->setObjectName(QStringLiteral("lblVerdict"));
    m_verdict->setWordWrap(true);
    layout->addWidget(m_verdict);
    // A 250 ms timer that only redraws the elapsed seconds. It starts in start() and stops on
    // finished, or on the first tick after the check stops running.
    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    connect(m_tick, &QTimer::timeout, this, &CheckDialog::refreshRunning);
    // Making a step current shows its full text below the list; a failed step is made current by
    // the step handler, so its text appears at once.
    connect(m_steps, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            showDetails(item->text());
    });
    auto* buttons = new QDialogButtonBox;
    closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    // Each reported step becomes a list line marked ✓ or ✗. \r\n becomes \n, so the tooltip and
    // the details box break each line once. Every failing step overwrites m_stoppedAt, so the
    // verdict names the last one.
    connect(m_check.get(), &check::ConnectionCheck::step, this, [this](bool ok, const QString& text) {
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        auto* item = new QListWidgetItem((ok ? QStringLiteral("✓ ") : QStringLiteral("✗ ")) + line);
        item->setToolTip(line);
        m_steps->addItem(item);
        if (!ok) {
            m_stoppedAt = line;
            m_steps->setCurrentItem(item);
        }
    });
    // If finished(false) arrives with no failed step reported, m_stoppedAt is empty and the
    // verdict has nothing after the colon.
    connect(m_check.get(), &check::ConnectionCheck::finished, this, [this](bool ok) {
        m_tick->stop();
        m_verdict->setText(ok ? texts::kCheckPassed : texts::kCheckStopped.arg(m_stoppedAt));
        emit ended(ok);
    });
    resize(560, 320);
}

// The body runs before m_check is destroyed, so disconnecting here keeps anything the check emits
// while it is being destroyed from reaching this dialog.
CheckDialog::~CheckDialog() {
    // A check under way stops with its dialog; what it still reports goes nowhere.
    if (m_check)
        disconnect(m_check.get(), nullptr, this, nullptr);
}

void CheckDialog::start() {
    // The clock starts before the check is asked to start, so the seconds count from the request.
    m_clock.start();
    // A check that could not begin has already said so, and ended.
    if (m_check->start() == Start::Started && m_check->running()) {
        // Shows the first caption at once instead of after the first 250 ms.
        refreshRunning();
        m_tick->start();
    }
}

void CheckDialog::refreshRunning() {
    // The timer stops itself once the check no longer runs, even if no finished signal has
    // arrived.
    if (!m_check->running()) {
        m_tick->stop();
        return;
    }
    // Whole seconds by integer division. Example: 3400 ms gives 3, and the caption reads
    // kCheckRunning, then a space, then "3 с".
    m_verdict->setText(texts::kCheckRunningFor.arg(texts::kCheckRunning).arg(m_clock.elapsed() / 1000));
}

void CheckDialog::showDetails(const QString& text) {
    m_details->setPlainText(text);
    // Empty text hides the box again rather than leaving an empty frame.
    m_details->setVisible(!text.isEmpty());
}

bool CheckDialog::running() const {
    return m_check->running();
}

} // namespace zorel8z::gui

// The texts declared in ExtrasDialogs.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kMenuArchive = QStringLiteral("Відкрити з архіву…");
const QString kMenuCompare = QStringLiteral("Порівняти…");
const QString kMenuComparePanel = QStringLiteral("З ППК");
const QString kMenuCompareFile = QStringLiteral("З файлом…");
const QString kMenuCompareArchive = QStringLiteral("З архівом…");
const QString kMenuVerify = QStringLiteral("Перевіряти після запису");
const QString kMenuCheck = QStringLiteral("Перевірити з'єднання");
const QString kMenuSheet = QStringLiteral("Паспорт конфігурації (PDF)…");
const QString kMenuJournal = QStringLiteral("Журнал");
const QString kArchiveTitle = QStringLiteral("Архів зчитаних конфігурацій");
const QString kArchiveEmpty = QStringLiteral("Архів порожній.");
const QString kArchiveHead = QStringLiteral("ППК / дата і час зчитування");
const QString kOpen = QStringLiteral("Відкрити");
const QString kClose = QStringLiteral("Закрити");
const QString kCancel = QStringLiteral("Скасувати");
const QString kCompareTitle = QStringLiteral("Порівняння конфігурацій");
const QString kCompareSame = QStringLiteral("Конфігурації однакові.");
const QString kCompareField = QStringLiteral("Поле");
const QString kCompareHere = QStringLiteral("У вікні");
const QString kThereInPanel = QStringLiteral("У ППК");
const QString kThereInFile = QStringLiteral("У файлі");
const QString kThereInArchive = QStringLiteral("В архіві");
const QString kCompareWith = QStringLiteral("Конфігурація у вікні порівняна з: %1");
const QString kSheetTitle = QStringLiteral("Паспорт конфігурації");
const QString kSheetSecrets = QStringLiteral("з паролями");
const QString kSheetChanged = QStringLiteral("лише змінені від заводських");
const QString kSheetSave = QStringLiteral("Зберегти…");
const QString kSheetFilter = QStringLiteral("PDF (*.pdf)");
const QString kSheetDefaultName = QStringLiteral("Паспорт конфігурації.pdf");
const QString kSheetFailed = QStringLiteral("Не вдалося зберегти файл\r\n");
const QString kJournalTitle = QStringLiteral("Журнал");
const QString kJournalEmpty = QStringLiteral("Журнал порожній.");
const QString kCheckTitle = QStringLiteral("Перевірка з'єднання");
const QString kCheckRunning = QStringLiteral("Перевірка триває…");
const QString kCheckRunningFor = QStringLiteral("%1 %2 с");
const QString kCheckPassed = QStringLiteral("З'єднання працює.");
const QString kCheckStopped = QStringLiteral("Перевірку зупинено: %1");

} // namespace zorel8z::gui::texts
