#pragma once

#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;

// What the dialogs of the archive, the comparison, the sheet, the journal and the connection check
// share. Each is window-modal and opened without a nested event loop: the window keeps painting and
// its commands keep running while one is up.
namespace zorel8z::gui {

namespace texts {
extern const QString kOpen;
extern const QString kClose;
extern const QString kCancel;
} // namespace texts

namespace dialogs {

// A moment as the dialogs show it: the archive's reads, the journal's lines.
extern const QString kTimeFormat;

// Names the dialog, and makes it window-modal and deleted once closed.
void setUp(QDialog* dialog, const QString& name, const QString& title);
// "Закрити" in `box`, rejecting the dialog.
QPushButton* closeButton(QDialog* dialog, QDialogButtonBox* box);

} // namespace dialogs

} // namespace zorel8z::gui
