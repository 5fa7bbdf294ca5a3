// The keys as a browser names them (KeyboardEvent.key: "ArrowUp", "p", "Enter"): which of the
// terminal layer's keys a name stands for, whether it is one of the game's, and the bytes a
// terminal sends for it. What a key does belongs to play_loop's key table; the bytes themselves
// to the terminal layer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tui/keys.hpp"

namespace kelvorn::key_names {

// The terminal layer's key a browser's name stands for, pressed without modifiers: the named keys
// (arrows, Enter, Tab, Escape, F1-F12, ...) and single characters, which a browser names by
// themselves; nullopt for a name there is no key for (Shift, Dead, AudioVolumeUp, ...).
std::optional<tui::KeyEvent> key_named(std::string_view name);

// True for a name whose key the key table gives something to do: a host that shares its keyboard
// hands these to the game and leaves every other key to itself.
bool is_game_key(std::string_view name);

// The bytes the game's terminal sends for the named key under the modes a run sets (arrows as
// ESC [ A to ESC [ D, the letters as themselves); empty for a name that is not one of the game's
// keys.
std::string game_key_bytes(std::string_view name);

}  // namespace kelvorn::key_names
