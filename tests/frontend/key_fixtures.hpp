// Key presses as the terminal layer reports them, for the tests that play a game through the
// play loop's own key table.
#pragma once

#include <string_view>

#include "rules/position.hpp"
#include "tui/keys.hpp"

namespace kelvorn::key_fixtures {

inline constexpr std::string_view TEST_VERSION = "v1.2-test";

inline tui::Event press(tui::Key key, tui::Modifiers modifiers = {}) {
    return tui::Event{tui::Event::Type::Key, tui::KeyEvent{key, 0, modifiers, tui::KeyKind::Press}};
}

inline tui::Event letter(char32_t ch, tui::Modifiers modifiers = {},
                         tui::KeyKind kind = tui::KeyKind::Press) {
    return tui::Event{tui::Event::Type::Key, tui::KeyEvent{tui::Key::Char, ch, modifiers, kind}};
}

// The arrow key of a step by one cell (Right for (1, 0), Up for (0, -1), ...).
inline tui::Event arrow(position::Offset step) {
    if (step.dx != 0) {
        return press(step.dx > 0 ? tui::Key::Right : tui::Key::Left);
    }
    return press(step.dy > 0 ? tui::Key::Down : tui::Key::Up);
}

}  // namespace kelvorn::key_fixtures
