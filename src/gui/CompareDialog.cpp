/*
 * Shows how the window's configuration differs from another source as a tree. Each page gets one
 * row spanning all columns, with a child row for each differing field: its caption, the value here
 * and the value there. When nothing differs, a single line says so. Both constructors share
 * build(), which lays out the source line and the list and returns the layout. The first
 * constructor adds only a Close button. The second turns the same view into a question, with its
 * own name, title and accept text. The caller supplies the third column's heading.
 */
#include "CompareDialog.h"

#include "DialogSupport.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

CompareDialog::CompareDialog(const std::vector<compare::PageDiff>& diffs, const QString& source,
                             const QString& thereHead, QWidget* parent)
    : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgCompare"), texts::kCompareTitle);
    QVBoxLayout* layout = build(diffs, source, thereHead);
    auto* buttons = new QDialogButtonBox;
    dialogs::closeButton(this, buttons)->setDefault(true);
    layout->addWidget(buttons);
    // An empty comparison holds only two labels, so the dialog opens small; with rows it opens
    // wide enough for three columns.
    resize(diffs.empty() ? QSize(420, 140) : QSize(720, 440));
}

CompareDialog::CompareDialog(const std::vector<compare::PageDiff>& diffs, const QString& source,
                             const QString& thereHead, const Question& question, QWidget* parent)
    : QDialog(parent) {
    dialogs::setUp(this, question.name, question.title);
    QVBoxLayout* layout = build(diffs, source, thereHead);
    auto* buttons = new QDialogButtonBox;
    // AcceptRole routes this button through the accepted signal wired below, so the caller reads
    // the answer from the dialog's result.
    QPushButton* apply = buttons->addButton(question.acceptText, QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("btnApply"));
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Looking is the safe default: Enter cancels.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(diffs.empty() ? QSize(420, 160) : QSize(720, 440));
}

QVBoxLayout* CompareDialog::build(const std::vector<compare::PageDiff>& diffs, const QString& source,
                                  const QString& thereHead) {
    // The layout is installed on the dialog here, so each constructor calls build once, before
    // adding its buttons to the returned layout.
    auto* layout = new QVBoxLayout(this);
    auto* what = new QLabel(texts::kCompareWith.arg(source));
    what->setObjectName(QStringLiteral("lblSource"));
    what->setWordWrap(true);
    layout->addWidget(what);
    // With no differences the layout holds only the source line and kCompareSame; the caller still
    // appends its buttons.
    if (diffs.empty()) {
        auto* same = new QLabel(texts::kCompareSame);
        same->setObjectName(QStringLiteral("lblSame"));
        layout->addWidget(same);
        return layout;
    }
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("tvDiff"));
    tree->setColumnCount(3);
    tree->setHeaderLabels({texts::kCompareField, texts::kCompareHere, thereHead});
    for (const compare::PageDiff& page : diffs) {
        // The page caption spans all three columns, so a long page name is not squeezed into the
        // field column.
        auto* group = new QTreeWidgetItem(tree, {page.caption});
        group->setFirstColumnSpanned(true);
        // Each row becomes a child of its page, with the here and there strings placed in the
        // second and third columns as given.
        for (const compare::Row& row : page.rows)
            new QTreeWidgetItem(group, {row.caption, row.here, row.there});
    }
    // Every page is shown open, so each differing field is visible without a click.
    tree->expandAll();
    // Columns size to their longest content, so no value is cut; a very long value widens the tree
    // and brings a horizontal scroll bar.
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(tree, 1);
    return layout;
}

} // namespace zorel8z::gui

// The texts declared in CompareDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kCompareTitle = QStringLiteral("Порівняння конфігурацій");
const QString kCompareSame = QStringLiteral("Конфігурації однакові.");
const QString kCompareField = QStringLiteral("Поле");
const QString kCompareHere = QStringLiteral("У вікні");
const QString kThereInPanel = QStringLiteral("У ППК");
const QString kThereInFile = QStringLiteral("У файлі");
const QString kThereInArchive = QStringLiteral("В архіві");
// %1 is the source text passed to the constructor.
const QString kCompareWith = QStringLiteral("Конфігурація у вікні порівняна з: %1");

} // namespace zorel8z::gui::texts
