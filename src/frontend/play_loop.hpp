// One pass of the play loop without the terminal: the key table (arrows, `p`, `v`, `q`) mapped to
// the game's calls, then the level's tick and the check whether play goes on. Waiting for input,
// drawing and the tick counter belong to the session; the rules themselves to the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "rules/game.hpp"
#include "rules/tick.hpp"
#include "tui/keys.hpp"

namespace kelvorn::play_loop {

enum class PassOutcome : std::uint8_t {
    Continue,  // play goes on: the session adds 1 to the tick
    Quit,      // `q` was pressed: the pass ended before the level's tick
    GameOver,  // the player died or won in this pass
};

// True for a press of exactly `letter` (modifiers are never examined; repeats and releases are
// not presses).
bool is_press_of(const tui::Event& event, char32_t letter);

// True for a key the key table gives something to do (whatever its modifiers, press or not): the
// keys a driver that shares its keyboard hands to the game.
bool is_game_key(const tui::KeyEvent& key);

// True for a press of a key that the key table makes a step of the player (an arrow), whether
// or not the step can be taken.
bool is_step(const tui::Event& event);

// Applies a key press as the key table says: an arrow is one step of the player, `p` drinks the
// newest stored potion, `v` logs the version line. Returns true for `q`, which the caller turns
// into leaving the loop. Anything else changes nothing.
bool apply_event(game::Game& game, const tui::Event& event, std::string_view version);

// The rest of one pass after the wait: the event if one came, then, unless it was `q`, the level's
// tick and the game's state.
PassOutcome run_pass(game::Game& game, const std::optional<tui::Event>& event, tick::Tick tick,
                     std::string_view version);

}  // namespace kelvorn::play_loop
