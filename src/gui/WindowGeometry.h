#pragma once

// The main window's client area as designed, below the menu bar, and its parts that move when a low
// screen makes it lower: the configuration group (the pages) gets lower, the command buttons move up.
namespace zorel8z::gui::geometry {

constexpr int kClientWidth = 794;
constexpr int kClientHeight = 524;
constexpr int kConfTop = 126;
constexpr int kConfHeight = 344;
constexpr int kButtonsTop = 478;
// The pages area keeps at least this much of its height; below it the window no longer shrinks.
constexpr int kMaxShrink = 144;

} // namespace zorel8z::gui::geometry
