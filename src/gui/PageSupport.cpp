/*
 * Shared builders and fill helpers for the main window's pages. Each builder names its widget
 * through named() and fixes its width or spacing. setSpin and selectIndex show configuration
 * values, or nothing. typedChar and within serve the grids' key handling.
 */
#include "PageSupport.h"

#include "MaskEdit.h"
#include "StringGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace zorel8z::gui::pages {

QLabel* caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// Range and fixed width are set here; the caller sets the value later, and the spin box clamps it
// into this range.
QSpinBox* spin(const QString& name, int min, int max, int width) {
    auto* box = named(new QSpinBox, name);
    box->setRange(min, max);
    box->setFixedWidth(width);
    box->setAlignment(Qt::AlignRight);
    return box;
}

MaskEdit* maskEdit(const QString& name, const QString& mask, int width) {
    auto* edit = named(new MaskEdit(mask), name);
    edit->setFixedWidth(width);
    return edit;
}

QComboBox* list(const QString& name, const QStringList& items, int width) {
    auto* box = named(new QComboBox, name);
    box->addItems(items);
    // The default width of -1, or any width not above zero, leaves the list free to size itself.
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

QGridLayout* grid(QWidget* parent, int margin) {
    auto* layout = new QGridLayout(parent);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    return layout;
}

void smallHeader(StringGrid* grid) {
    grid->setHeadPixelSize(13);
}

// The value is always set, so the box holds it; only the display is cleared, by emptying the spin
// box's own line edit.
void setSpin(QSpinBox* box, int value, const QString& text) {
    box->setValue(value);
    if (text.isEmpty())
        box->findChild<QLineEdit*>()->clear();
}

void selectIndex(QComboBox* box, int index, bool valid) {
    box->setCurrentIndex(valid ? index : -1);
}

const QChar kEnter(13);

// The special keys are tested first and win regardless of their text; Return and the keypad Enter
// both give kEnter.
std::optional<QChar> typedChar(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return kEnter;
    if (key->key() == Qt::Key_Backspace)
        return QChar(8);
    if (key->key() == Qt::Key_Escape)
        return QChar(27);
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        key->key() == Qt::Key_Delete)
        return std::nullopt;
    return text.at(0);
}

bool within(const QWidget* widget, const QWidget* ancestor) {
    // A null widget or ancestor gives false.
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace zorel8z::gui::pages

// The texts declared in PageSupport.h: defined once here, not in every file that includes it.
namespace zorel8z::gui::texts {

const QString kRefreshHint = QStringLiteral("Оновити список");

} // namespace zorel8z::gui::texts
