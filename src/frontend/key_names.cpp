/*
 * Turns a browser's name for a key into the terminal layer's key event, and that event into the
 * bytes a terminal would send. Names are looked up in a fixed table first and otherwise read as
 * one UTF-8 character. The two functions for game keys both go through that lookup and then ask
 * play_loop's key table, so a key bound there is accepted here once its name resolves.
 */
#include "frontend/key_names.hpp"

#include <array>

#include "frontend/play_loop.hpp"
#include "tui/unicode.hpp"

namespace kelvorn::key_names {
namespace {

// The keys a browser names that the terminal layer has a key for, besides the characters.
struct NamedKey {
    std::string_view name;
    tui::Key key;
};
constexpr std::array<NamedKey, 26> NAMED_KEYS{{
    {"ArrowUp", tui::Key::Up},
    {"ArrowDown", tui::Key::Down},
    {"ArrowLeft", tui::Key::Left},
    {"ArrowRight", tui::Key::Right},
    {"Enter", tui::Key::Enter},
    {"Tab", tui::Key::Tab},
    {"Backspace", tui::Key::Backspace},
    {"Escape", tui::Key::Esc},
    {"Home", tui::Key::Home},
    {"End", tui::Key::End},
    {"PageUp", tui::Key::PageUp},
    {"PageDown", tui::Key::PageDown},
    {"Insert", tui::Key::Insert},
    {"Delete", tui::Key::Delete},
    {"F1", tui::Key::F1},
    {"F2", tui::Key::F2},
    {"F3", tui::Key::F3},
    {"F4", tui::Key::F4},
    {"F5", tui::Key::F5},
    {"F6", tui::Key::F6},
    {"F7", tui::Key::F7},
    {"F8", tui::Key::F8},
    {"F9", tui::Key::F9},
    {"F10", tui::Key::F10},
    {"F11", tui::Key::F11},
    {"F12", tui::Key::F12},
}};

}  // namespace

std::optional<tui::KeyEvent> key_named(std::string_view name) {
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.name == name) {
            return tui::KeyEvent{named.key, 0, {}, tui::KeyKind::Press};
        }
    }
    const tui::DecodedCodePoint character = tui::decode_utf8(name);
    // The one character must use up the whole name: "p" is 1 byte of 1 and passes, while "Shift"
    // decodes to "S", 1 byte of 5, and is refused.
    if (character.valid && character.length == name.size() && !tui::is_control(character.value)) {
        return tui::KeyEvent{tui::Key::Char, character.value, {}, tui::KeyKind::Press};
    }
    return std::nullopt;
}

bool is_game_key(std::string_view name) {
    const std::optional<tui::KeyEvent> key = key_named(name);
    return key && play_loop::is_game_key(*key);
}

std::string game_key_bytes(std::string_view name) {
    const std::optional<tui::KeyEvent> key = key_named(name);
    // Escape has a name in the table but no binding, so it gives no bytes.
    if (!key || !play_loop::is_game_key(*key)) {
        return {};
    }
    return tui::typed_bytes(*key);
}

}  // namespace kelvorn::key_names
