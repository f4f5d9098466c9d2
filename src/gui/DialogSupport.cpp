/*
 * Helpers the dialogs share: naming a dialog and making it window-modal and deleted once closed;
 * adding a Close button; making a button that Enter does not press; and asking a yes-or-no
 * question in a box opened without a nested event loop. The shared time format and button texts
 * are defined here once.
 */
#include "DialogSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

namespace zorel8z::gui::dialogs {

// Day, month and four-digit year, then 24-hour time with seconds.
const QString kTimeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");

void setUp(QDialog* dialog, const QString& name, const QString& title) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // With WA_DeleteOnClose the dialog is deleted after it closes, so no pointer to it may be used
    // past that point.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
}

QPushButton* closeButton(QDialog* dialog, QDialogButtonBox* box) {
    QPushButton* close = box->addButton(texts::kClose, QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    // Only rejected is wired here; a dialog that also accepts wires that itself, as the question
    // form of CompareDialog does.
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return close;
}

QPushButton* button(const QString& name, const QString& text) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    // With autoDefault off, focusing the button does not make it the default, so an Enter typed in
    // a line edit stays with that field.
    b->setAutoDefault(false);
    return b;
}

void ask(QWidget* parent, const QString& text, const QString& yesText, std::function<void()> yes,
         const QString& noText) {
    // NoButton leaves only the two buttons added below.
    auto* box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                                QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("dlgQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* yesButton = box->addButton(yesText, QMessageBox::AcceptRole);
    yesButton->setObjectName(QStringLiteral("btnYes"));
    QPushButton* noButton =
        box->addButton(noText.isEmpty() ? texts::kCancel : noText, QMessageBox::RejectRole);
    noButton->setObjectName(QStringLiteral("btnNo"));
    // Enter alone never destroys anything.
    box->setDefaultButton(noButton);
    box->setEscapeButton(noButton);
    // The box is the connection's context, so the lambda and its captured `yes` go with the box;
    // `yes` runs only for the yes button, and No or Escape closes without a call.
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [yesButton, yes = std::move(yes)](QAbstractButton* b) {
                         if (b == yesButton)
                             yes();
                     });
    // open() returns at once; the answer arrives later through buttonClicked.
    box->open();
}

} // namespace zorel8z::gui::dialogs

// The texts declared in DialogSupport.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kOpen = QStringLiteral("Відкрити");
const QString kClose = QStringLiteral("Закрити");
const QString kCancel = QStringLiteral("Скасувати");
const QString kRemove = QStringLiteral("Видалити");

} // namespace zorel8z::gui::texts
