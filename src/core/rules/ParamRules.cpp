/*
 * Reactions of the parameters page: a panel-type warning, the SET rows' captions and indicator
 * boxes, and the judgement of a SET input's group. A refused group is undone to state.setSaved,
 * which only an accepted change updates, and every reaction marks the page edited.
 */
#include "rules/ParamRules.h"

#include "texts/Messages.h"

#include <algorithm>
#include <stdexcept>

namespace zorel8z::rules {

using model::PanelConfig;
using model::SetInput;

namespace {

// Throws std::out_of_range for any input other than 1 or 2, before the callers index the state's
// two-element arrays with it.
SetInput& setInput(PanelConfig& cfg, int input) {
    if (input != 1 && input != 2)
        throw std::out_of_range("SET input number out of range");
    return input == 1 ? cfg.Set1 : cfg.Set2;
}

// Returns the input to its last accepted group; the box goes with an unassigned input.
void undo(PanelConfig& cfg, EditorState& state, int input, const QString& why, Ui& ui) {
    ui.showMessage(MsgIcon::Error, why);
    const int saved = state.setSaved(input);
    setInput(cfg, input).group = saved;
    if (saved == 0)
        state.indicatorVisible[size_t(input - 1)] = false;
}

} // namespace

void onPPKTypeChanged(PanelConfig& cfg, EditorState& state, Ui& ui) {
    if (cfg.ppkType == 0)
        ui.showMessage(MsgIcon::Warning, msg::kStandAloneWarning);
    state.markEdited(Page::Params);
}

void onSetIndicatorSwitched(PanelConfig& cfg, EditorState& state, int input) {
    const QString caption = setRowCaption(input, setInput(cfg, input).indicator);
    state.setCaption[size_t(input - 1)] = caption;
    state.markEdited(Page::Params);
}

// The box's visibility follows the new group before judging; a refusal back to a saved group of 0
// hides it again in undo.
ChangeResult onSetInputChanged(PanelConfig& cfg, EditorState& state, int input, Ui& ui) {
    SetInput& in = setInput(cfg, input);
    if (in.group == 0) {
        // Switching the box off runs its own reaction, so the caption returns to the input's.
        if (in.indicator) {
            in.indicator = false;
            onSetIndicatorSwitched(cfg, state, input);
        }
        state.indicatorVisible[size_t(input - 1)] = false;
    } else {
        state.indicatorVisible[size_t(input - 1)] = true;
    }

    ChangeResult result = ChangeResult::Accepted;
    const int v = in.group;
    // Two inputs may not share a group: with Set1 at 3, picking 3 for Set2 returns Set2 to
    // setSaved2.
    if (cfg.Set1.group != 0 && cfg.Set2.group != 0 && cfg.Set1.group == cfg.Set2.group) {
        undo(cfg, state, input, msg::kSetGroupTaken, ui);
        result = ChangeResult::Refused;
    } else if (v == 0 || std::any_of(cfg.lines.begin(), cfg.lines.end(),
                                     [v](const model::ZoneEntry& z) { return z.group == v; })) {
        state.setSaved(input) = v;
    } else {
        undo(cfg, state, input, msg::kSetGroupAbsent, ui);
        result = ChangeResult::Refused;
    }
    state.markEdited(Page::Params);
    return result;
}

} // namespace zorel8z::rules
