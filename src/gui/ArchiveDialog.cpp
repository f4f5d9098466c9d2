/*
 * Shows a one-column tree of archived reads, with one top-level item for each panel and that
 * panel's reads beneath it, built from a copy of the archive's entries. Each read's item stores
 * its index into that copy, while panel items store nothing and are only enabled. This is how the
 * Open button, the double click and choose() tell reads from panels. choose() copies the picked
 * entry, accepts the dialog and only then emits chosen.
 */
#include "ArchiveDialog.h"

#include "DialogSupport.h"

#include "rules/RemoteMode.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

ArchiveDialog::ArchiveDialog(const archive::Archive& store, QWidget* parent) : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgArchive"), texts::kArchiveTitle);
    auto* layout = new QVBoxLayout(this);
    // The tree's items hold indices into this copy, so it must stay unchanged while the dialog
    // lives.
    m_entries = store.entries();
    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("tvArchive"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabels({texts::kArchiveHead});
    // The entries come newest first: a panel's group takes the place of its newest read.
    QMap<QString, QTreeWidgetItem*> groups;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const archive::Entry& e = m_entries[i];
        // A reference to the map's slot: assigning the new item here stores it, so later reads of
        // the same panel find it. An unknown key starts as nullptr.
        QTreeWidgetItem*& group = groups[e.panel];
        if (!group) {
            group = new QTreeWidgetItem(m_tree, {archive::Archive::panelTitle(e.panel)});
            // Enabled but not selectable, and without UserRole data, so a panel row never enables
            // Open.
            group->setFlags(Qt::ItemIsEnabled);
        }
        // A station's block read alone says which page it holds: only that page opens from it.
        const QString when = e.time.toString(dialogs::kTimeFormat);
        auto* item = new QTreeWidgetItem(
            group, {e.page ? when + QStringLiteral(" — ") + remote::pageCaption(*e.page) : when});
        // The entry's index in m_entries. For example, the third entry stores 2 whichever panel it
        // falls under.
        item->setData(0, Qt::UserRole, qulonglong(i));
    }
    m_tree->expandAll();
    layout->addWidget(m_tree, 1);
    // With no entries the tree stays empty, so no item can enable Open and the label explains why.
    if (m_entries.empty()) {
        auto* empty = new QLabel(texts::kArchiveEmpty);
        empty->setObjectName(QStringLiteral("lblEmpty"));
        layout->addWidget(empty);
    }
    auto* buttons = new QDialogButtonBox;
    m_openButton = buttons->addButton(texts::kOpen, QDialogButtonBox::AcceptRole);
    m_openButton->setObjectName(QStringLiteral("btnOpen"));
    m_openButton->setEnabled(false);
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_openButton, &QPushButton::clicked, this, &ArchiveDialog::choose);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_openButton->setEnabled(item && item->data(0, Qt::UserRole).isValid());
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).isValid())
            choose();
    });
    layout->addWidget(buttons);
    resize(420, 380);
}

void ArchiveDialog::choose() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->data(0, Qt::UserRole).isValid())
        return;
    const size_t i = size_t(item->data(0, Qt::UserRole).toULongLong());
    // A second guard beside the validity check: an index outside the copy is ignored rather than
    // read.
    if (i >= m_entries.size())
        return;
    // Copied before accept(), and chosen is emitted after the dialog is already accepted.
    const archive::Entry entry = m_entries[i];
    accept();
    emit chosen(entry);
}

} // namespace zorel8z::gui

// The texts declared in ArchiveDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kArchiveTitle = QStringLiteral("Архів зчитаних конфігурацій");
const QString kArchiveEmpty = QStringLiteral("Архів порожній.");
const QString kArchiveHead = QStringLiteral("ППК / дата і час зчитування");

} // namespace zorel8z::gui::texts
