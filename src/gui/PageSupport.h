#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QSpinBox;
class QWidget;

// Small helpers the parts of the main window build and fill their controls with.
namespace zorel8z::gui {

class MaskEdit;
class StringGrid;

namespace texts {
extern const QString kRefreshHint;
} // namespace texts

namespace pages {

// The accessible name is the object name: readers find the controls by it.
template <typename W> W* named(W* widget, const QString& name) {
    widget->setObjectName(name);
    widget->setAccessibleName(name);
    return widget;
}

QLabel* caption(const QString& text, QWidget* parent = nullptr);
QSpinBox* spin(const QString& name, int min, int max, int width = 90);
MaskEdit* maskEdit(const QString& name, const QString& mask, int width);
QComboBox* list(const QString& name, const QStringList& items, int width = -1);
QGridLayout* grid(QWidget* parent, int margin = 8);
// The grids' heads are long for their columns.
void smallHeader(StringGrid* grid);

// A value shown by a fill. A spin edit the user has emptied (empty `text`) keeps its value but shows
// nothing; an entry out of a list's range shows none.
void setSpin(QSpinBox* box, int value, const QString& text);
void selectIndex(QComboBox* box, int index, bool valid);

// Enter as the grids' rules know it.
extern const QChar kEnter;
// The character a key types, as the grids' rules know characters: Enter, Backspace and Escape
// included; Tab, Delete and keys without text (arrows, function keys) type none.
std::optional<QChar> typedChar(const QKeyEvent* key);

// Whether `widget` is `ancestor` or lies inside it.
bool within(const QWidget* widget, const QWidget* ancestor);

} // namespace pages

} // namespace zorel8z::gui
