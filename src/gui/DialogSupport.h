#pragma once

#include <QString>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QWidget;

// What the dialogs of the archive, the comparison, the sheet, the journal and the connection check
// share. Each is window-modal and opened without a nested event loop: the window keeps painting and
// its commands keep running while one is up.
namespace zorel8z::gui {

namespace texts {
extern const QString kOpen;
extern const QString kClose;
extern const QString kCancel;
extern const QString kRemove;
} // namespace texts

namespace dialogs {

// A moment as the dialogs show it: the archive's reads, the journal's lines.
extern const QString kTimeFormat;

// Names the dialog, and makes it window-modal and deleted once closed.
void setUp(QDialog* dialog, const QString& name, const QString& title);
// "Закрити" in `box`, rejecting the dialog.
QPushButton* closeButton(QDialog* dialog, QDialogButtonBox* box);
// A button of a dialog whose line edits take Enter for themselves: it is pressed only by a click or
// by Space while it has the focus, never by an Enter meant for a field.
QPushButton* button(const QString& name, const QString& text);

// Asks `text` in a window-modal box over `parent` ("dlgQuestion", with "btnYes" saying `yesText` and
// "btnNo" cancelling, saying `noText` or "Скасувати"), without a nested event loop; `yes` runs once
// the user has said yes. The box goes with `parent`, and `yes` with it.
void ask(QWidget* parent, const QString& text, const QString& yesText, std::function<void()> yes,
         const QString& noText = QString());

} // namespace dialogs

} // namespace zorel8z::gui
