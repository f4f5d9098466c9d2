#pragma once

#include "ConfigPage.h"

#include <array>
#include <optional>

class QKeyEvent;

namespace zorel8z::gui {

class GridDelegate;
class StringGrid;

// "Користувачі": each user's group and password, in a grid the rules bring into shape.
class UsersPage : public ConfigPage {
    Q_OBJECT
  public:
    explicit UsersPage(const PageContext& context);

    void connectControls();
    void fill();
    // The users shown from now on are not the ones an edit under way started from.
    void forgetEditStart();
    // The focus moved from `old` to `now` within the window: leaving the grid brings its cells into shape.
    void focusMoved(const QWidget* old, const QWidget* now);
    // No more calls from the grid into the record: the window is going away.
    void detach();

  private:
    void onCellEdited(int row, int column, const QString& text);
    // A key typed into a cell editor, before the editor sees it; true: the key is discarded.
    bool onKeyTyped(QKeyEvent* key);
    void normalise();
    void restoreMark();

    StringGrid* m_grid = nullptr;
    GridDelegate* m_delegate = nullptr;
    // The users and their page's mark before the first key of an edit in the grid: an entry the rules
    // undo (a group of 0 or 9) leaves the page as it was, not marked as changed.
    struct BeforeEdit {
        std::array<model::UserEntry, model::kUserCount> users;
        model::PageMark mark;
    };
    std::optional<BeforeEdit> m_beforeEdit;
};

} // namespace zorel8z::gui
