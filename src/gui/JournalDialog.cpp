/*
 * Shows the journal records, read-only, in a seven-column table, one row per record in the order
 * the caller gives. A label is added under the table when there are none. Each record's file,
 * changed fields and message, where present, are merged into the last column. Every cell also
 * carries its full text as a tooltip, because a column may be narrower than its text.
 */
#include "JournalDialog.h"

#include "DialogSupport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

JournalDialog::JournalDialog(const std::vector<journal::Record>& records, QWidget* parent) : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgJournal"), texts::kJournalTitle);
    auto* layout = new QVBoxLayout(this);
    // The row count is fixed up front from records.size(), so each row can be filled by index. The
    // 7 columns match the header labels and the seven cells built for each record.
    auto* table = new QTableWidget(int(records.size()), 7);
    table->setObjectName(QStringLiteral("tblJournal"));
    table->setHorizontalHeaderLabels({QStringLiteral("Час"), QStringLiteral("Операція"),
                                      QStringLiteral("Зв'язок"), QStringLiteral("Серійний номер"),
                                      QStringLiteral("Блок"), QStringLiteral("Результат"),
                                      QStringLiteral("Подробиці")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    // Newest first: the newest is what the installer looks for.
    int row = 0;
    // `row` advances with the iterator, so table row i shows records[i]. The records are neither
    // sorted nor trimmed here.
    for (auto it = records.begin(); it != records.end(); ++it, ++row) {
        const journal::Record& r = *it;
        // Only the non-empty parts go in, joined with " | ". A record with a file and a message
        // but no changed fields gives "file | message".
        QStringList details;
        if (!r.file.isEmpty())
            details << r.file;
        if (!r.changed.isEmpty())
            details << QStringLiteral("змінено: ") + r.changed.join(QStringLiteral("; "));
        // "\r\n" is replaced before a lone "\n", so a two-character line break becomes one space
        // and leaves no carriage return behind.
        if (!r.message.isEmpty())
            details << QString(r.message)
                           .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                           .replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The time is turned into local time before it is formatted with the shared dialog format.
        const QStringList cells = {r.time.toLocalTime().toString(dialogs::kTimeFormat),
                                   journal::operationText(r.operation),
                                   r.link,
                                   r.serial,
                                   r.block,
                                   journal::outcomeText(r.outcome),
                                   details.join(QStringLiteral(" | "))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            table->setItem(row, c, item);
        }
    }
    // Columns are first sized to their contents; the last one then takes whatever width is left.
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // A long last column would keep its caption centred out of sight.
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(table, 1);
    // The table is still added, with zero rows; the label goes beneath it.
    if (records.empty()) {
        auto* empty = new QLabel(texts::kJournalEmpty);
        empty->setObjectName(QStringLiteral("lblEmpty"));
        layout->addWidget(empty);
    }
    auto* buttons = new QDialogButtonBox;
    // The close button is made the default, so Enter closes the dialog.
    dialogs::closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    resize(900, 420);
}

} // namespace zorel8z::gui

// The texts declared in JournalDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kJournalTitle = QStringLiteral("Журнал");
const QString kJournalEmpty = QStringLiteral("Журнал порожній.");

} // namespace zorel8z::gui::texts
