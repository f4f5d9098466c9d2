#pragma once

#include "model/PanelConfig.h"
#include "rules/EditorState.h"

namespace zorel8z::gui {

class Shell;

// What the parts of the main window work on: the window's record, its editor state, where their
// messages go, and the window's two flags their handlers heed. The window owns all of it.
struct PageContext {
    model::PanelConfig& config;
    rules::EditorState& state;
    Shell& shell;
    // The window is filling its controls itself: its fills must not run the rules that the user's
    // changes run.
    bool& filling;
    // The window is going away: nothing may reach its record any more.
    const bool& dying;
};

// Holds `filling` set for as long as it lives, and puts back what it was.
class FillGuard {
  public:
    explicit FillGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FillGuard() { m_flag = m_old; }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

  private:
    bool& m_flag;
    bool m_old;
};

} // namespace zorel8z::gui
