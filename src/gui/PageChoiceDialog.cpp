/*
 * A dialog that asks which of the window's pages to act on, with an optional name field for
 * templates. The constructor builds one check box per offered page and stores it in m_boxes at the
 * page's enum index. It hooks each box, and the name field, to refreshAccept, which enables the
 * accepting button only while the choice is complete. Once the dialog closes, the caller reads
 * chosen() and templateName().
 */
#include "PageChoiceDialog.h"

#include "DialogSupport.h"

#include "rules/RemoteMode.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorel8z::gui {

using rules::Page;

// Slots for pages not in setup.pages stay null, and chosen() skips them.
PageChoiceDialog::PageChoiceDialog(const Setup& setup, QWidget* parent) : QDialog(parent) {
    dialogs::setUp(this, setup.name, setup.title);
    auto* layout = new QVBoxLayout(this);
    if (setup.askName) {
        auto* form = new QFormLayout;
        m_name = new QLineEdit;
        m_name->setObjectName(QStringLiteral("edTemplateName"));
        m_name->setMaxLength(100);
        form->addRow(texts::kTemplateName, m_name);
        layout->addLayout(form);
        connect(m_name, &QLineEdit::textChanged, this, &PageChoiceDialog::refreshAccept);
    }
    auto* prompt = new QLabel(setup.prompt);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    for (Page page : setup.pages) {
        auto* box = new QCheckBox(remote::pageCaption(page));
        box->setObjectName(boxName(page));
        box->setChecked(setup.checked);
        connect(box, &QCheckBox::toggled, this, &PageChoiceDialog::refreshAccept);
        layout->addWidget(box);
        m_boxes[size_t(page)] = box;
    }
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox;
    m_accept = buttons->addButton(setup.acceptText, QDialogButtonBox::AcceptRole);
    m_accept->setObjectName(QStringLiteral("btnAccept"));
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sets the starting state: with setup.checked false, the accepting button starts disabled
    // until a page is ticked.
    refreshAccept();
}

// Walks the slots by index, so the result follows the Page values, not the order in which the
// boxes were offered.
std::vector<Page> PageChoiceDialog::chosen() const {
    std::vector<Page> out;
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i] && m_boxes[i]->isChecked())
            out.push_back(Page(i));
    return out;
}

// Trimmed, so a name of only spaces counts as none; with no name field the result is always empty.
QString PageChoiceDialog::templateName() const {
    return m_name ? m_name->text().trimmed() : QString();
}

QString PageChoiceDialog::boxName(Page page) {
    switch (page) {
    case Page::Network:
        return QStringLiteral("cbPageNetwork");
    case Page::Users:
        return QStringLiteral("cbPageUsers");
    case Page::Zones:
        return QStringLiteral("cbPageZones");
    case Page::Params:
        return QStringLiteral("cbPageParams");
    case Page::Keys:
        return QStringLiteral("cbPageKeys");
    }
    // Reached only for a value outside the cases, which gets an empty name.
    return QString();
}

// For example, with a name asked, one page ticked and the name "  ", templateName() is empty and
// the button stays disabled. Without a name field, only the ticked pages count.
void PageChoiceDialog::refreshAccept() {
    m_accept->setEnabled(!chosen().empty() && (!m_name || !templateName().isEmpty()));
}

} // namespace zorel8z::gui

// The texts declared in PageChoiceDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kRestoreTitle = QStringLiteral("Відновлення сторінок");
const QString kRestoreAsk = QStringLiteral("Сторінки, значення яких буде взято із запису книги; решта "
                                           "сторінок вікна залишиться як є:");
const QString kRestore = QStringLiteral("Відновити");
const QString kTemplateSaveTitle = QStringLiteral("Збереження шаблону");
const QString kTemplateName = QStringLiteral("Назва шаблону:");
const QString kTemplatePages = QStringLiteral("Сторінки шаблону:");
const QString kSave = QStringLiteral("Зберегти");

} // namespace zorel8z::gui::texts
