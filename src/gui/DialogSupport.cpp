#include "DialogSupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace zorel8z::gui::dialogs {

const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

void setUp(QDialog* dialog, const QString& name, const QString& title) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
}

QPushButton* closeButton(QDialog* dialog, QDialogButtonBox* box) {
    QPushButton* close = box->addButton(texts::kClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return close;
}

} // namespace zorel8z::gui::dialogs

// The texts declared in DialogSupport.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kOpen = QStringLiteral("Відкрити");
const QString kClose = QStringLiteral("Закрити");
const QString kCancel = QStringLiteral("Скасувати");

} // namespace zorel8z::gui::texts
