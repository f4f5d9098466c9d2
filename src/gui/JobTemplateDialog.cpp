/*
 * Builds a chooser listing the book's templates, one row each with the template's name and its
 * pages' captions, plus a dry-run check box. The caller reads chosenName() and dryRun() once the
 * dialog is accepted. The accept button follows the list's current row through refreshAccept: it
 * is connected to currentItemChanged and also run once at the end of construction.
 */
#include "JobTemplateDialog.h"

#include "DialogSupport.h"
#include "TemplatesDialog.h"

#include "rules/RemoteMode.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorel8z::gui {

// `panels` only fills the count in the prompt. The templates are turned into rows here, and the
// dialog keeps no reference to the vector.
JobTemplateDialog::JobTemplateDialog(const std::vector<book::Template>& templates, int panels,
                                     QWidget* parent)
    : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgJobTemplate"), texts::kJobTemplateTitle);
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Шаблон для вибраних ППК (%1):").arg(panels));
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(prompt);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("tvJobTemplates"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Назва"), QStringLiteral("Сторінки")});
    // Each template gives one row: column 0 holds its name, which chosenName returns, and column 1
    // its page captions joined with ", " (two pages give "A, B").
    for (const book::Template& t : templates) {
        QStringList pages;
        for (rules::Page page : t.pages)
            pages << remote::pageCaption(page);
        new QTreeWidgetItem(m_list, {t.name, pages.join(QStringLiteral(", "))});
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    m_dryRun = new QCheckBox(texts::kDryRun);
    m_dryRun->setObjectName(QStringLiteral("cbDryRun"));
    layout->addWidget(m_dryRun);
    auto* buttons = new QDialogButtonBox;
    m_accept = buttons->addButton(texts::kApply, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &JobTemplateDialog::refreshAccept);
    // The list takes the focus, and with it a current item: the first, said plainly.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    // Run directly because an empty list gets no current item and so no currentItemChanged; that
    // way the accept button starts disabled.
    refreshAccept();
    resize(480, 320);
}

// With no current row (an empty list) this returns an empty QString, which refreshAccept treats as
// no choice. A template whose name is empty counts as no choice too.
QString JobTemplateDialog::chosenName() const {
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? item->text(0) : QString();
}

bool JobTemplateDialog::dryRun() const {
    return m_dryRun->isChecked();
}

void JobTemplateDialog::refreshAccept() {
    m_accept->setEnabled(!chosenName().isEmpty());
}

} // namespace zorel8z::gui

// The texts declared in JobTemplateDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kJobTemplateTitle = QStringLiteral("Шаблон для вибраних ППК");
const QString kDryRun = QStringLiteral("Лише показати зміни");

} // namespace zorel8z::gui::texts
