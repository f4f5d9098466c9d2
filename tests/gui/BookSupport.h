#pragma once

// Driving the window's book dialogs as the installer does: menu clicks, button clicks, clicks on list
// items (with Ctrl or Shift), ticks and typed text. Waits are bounded; nothing is judged by speed.

#include "gui/GuiSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTreeWidget>

namespace zorel8z::test::book {

inline void activate(QWidget* top) {
    if (QApplication::activeWindow() != top) {
        top->activateWindow();
        (void)QTest::qWaitForWindowActive(top);
    }
}

// Opens a top-level menu of `window` with a click on the menu bar and clicks one of its items.
inline void menu(QMainWindow& window, const char* menuName, const char* actionName) {
    activate(&window);
    QMenuBar* bar = window.menuBar();
    QMenu* m = find<QMenu>(window, menuName);
    ASSERT_NE(m, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(m->menuAction()).center());
    ASSERT_TRUE(waitFor([m] { return m->isVisible(); }, 5000)) << menuName;
    QAction* a = window.findChild<QAction*>(QString::fromLatin1(actionName));
    ASSERT_NE(a, nullptr) << actionName;
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
    QApplication::processEvents();
}

// The visible dialog of that name, wherever under `window` it was opened from.
template <typename D = QDialog> D* visible(QWidget& window, const char* name) {
    for (D* d : window.findChildren<D*>(QString::fromLatin1(name)))
        if (d->isVisible())
            return d;
    return nullptr;
}

// The dialog of that name once it is up.
template <typename D = QDialog> D* dialog(QWidget& window, const char* name) {
    D* found = nullptr;
    waitFor([&] { return (found = visible<D>(window, name)) != nullptr; });
    if (!found)
        ADD_FAILURE() << "no dialog " << name;
    return found;
}

inline bool shown(QWidget& window, const char* name) {
    return visible(window, name) != nullptr;
}

// Clicks an enabled button of a dialog.
inline void click(QWidget* d, const char* button) {
    ASSERT_NE(d, nullptr);
    auto* b = find<QPushButton>(*d, button);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// Answers the question box that is up with one of its buttons, and waits until it is gone.
inline void answer(QWidget& window, const char* button) {
    QDialog* question = dialog(window, "dlgQuestion");
    ASSERT_NE(question, nullptr);
    QPointer<QDialog> alive(question);
    click(question, button);
    ASSERT_TRUE(waitFor([&] { return !alive || !alive->isVisible(); }));
}

// Clicks a button that closes its dialog, and waits until the dialog is gone.
inline void clickAway(QDialog* d, const char* button) {
    QPointer<QDialog> alive(d);
    click(d, button);
    EXPECT_TRUE(waitFor([&] { return !alive || !alive->isVisible(); })) << button;
}

inline void clickItem(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers mods = {}) {
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, mods, tree->visualItemRect(item).center());
    QApplication::processEvents();
}

inline void tick(QWidget* d, const char* box) {
    auto* b = find<QCheckBox>(*d, box);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// Replaces what a field of a dialog holds by typing, as a person clicking into it, selecting all and
// typing over it.
inline void enter(QWidget* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    activate(field->window());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        QTest::mouseClick(plain->viewport(), Qt::LeftButton);
    else
        QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(waitFor([field] { return field->hasFocus(); }, 5000));
    pressKey(Qt::Key_A, Qt::ControlModifier);
    pressKey(Qt::Key_Delete);
    typeKeys(text);
}

// The numbers of the sites the list shows, group by group.
inline QStringList listedSites(QTreeWidget* tree) {
    QStringList out;
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int s = 0; s < tree->topLevelItem(g)->childCount(); ++s)
            out << tree->topLevelItem(g)->child(s)->text(0);
    return out;
}

inline QTreeWidgetItem* siteItem(QTreeWidget* tree, int panel) {
    for (int g = 0; g < tree->topLevelItemCount(); ++g)
        for (int s = 0; s < tree->topLevelItem(g)->childCount(); ++s)
            if (tree->topLevelItem(g)->child(s)->text(0) == QString::number(panel))
                return tree->topLevelItem(g)->child(s);
    return nullptr;
}

inline QStringList column(QTreeWidget* tree, int c) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(c);
    return out;
}

} // namespace zorel8z::test::book
