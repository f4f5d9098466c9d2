/*
 * Builds a small modal dialog with two check boxes and Save and Cancel buttons, then reports what
 * was ticked once it closes. The constructor puts the boxes above a button box. The box's accepted
 * and rejected signals close the dialog through QDialog::accept and reject. A caller runs the
 * dialog, then reads withSecrets() and changedOnly(). The texts the header declares are defined
 * here, including a file filter and default file name for callers.
 */
#include "SheetDialog.h"

#include "DialogSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorel8z::gui {

SheetDialog::SheetDialog(QWidget* parent) : QDialog(parent) {
    dialogs::setUp(this, QStringLiteral("dlgSheet"), texts::kSheetTitle);
    auto* layout = new QVBoxLayout(this);
    // The box has no parent yet; adding it to the layout makes the dialog own it. Both boxes start
    // unchecked.
    m_secretsBox = new QCheckBox(texts::kSheetSecrets);
    m_secretsBox->setObjectName(QStringLiteral("cbSecrets"));
    m_changedOnlyBox = new QCheckBox(texts::kSheetChanged);
    m_changedOnlyBox->setObjectName(QStringLiteral("cbChangedOnly"));
    layout->addWidget(m_secretsBox);
    layout->addWidget(m_changedOnlyBox);
    auto* buttons = new QDialogButtonBox;
    QPushButton* save = buttons->addButton(texts::kSheetSave, QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("btnSave"));
    // As the default button, Save is what Enter presses.
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(texts::kCancel, QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Reads the box's current state, so after Cancel it still returns whatever was ticked; only the
// dialog's result tells the two apart.
bool SheetDialog::withSecrets() const {
    return m_secretsBox->isChecked();
}

bool SheetDialog::changedOnly() const {
    return m_changedOnlyBox->isChecked();
}

} // namespace zorel8z::gui

// The texts declared in SheetDialog.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kSheetTitle = QStringLiteral("Паспорт конфігурації");
const QString kSheetSecrets = QStringLiteral("з паролями");
const QString kSheetChanged = QStringLiteral("лише змінені від заводських");
const QString kSheetSave = QStringLiteral("Зберегти…");
const QString kSheetFilter = QStringLiteral("PDF (*.pdf)");
const QString kSheetDefaultName = QStringLiteral("Паспорт конфігурації.pdf");
const QString kSheetFailed = QStringLiteral("Не вдалося зберегти файл\r\n");

} // namespace zorel8z::gui::texts
