// The keys by a browser's names: the game's keys give the bytes its terminal sends for them, and
// those bytes decode back to the same key; every other name gives nothing.
#include "frontend/key_names.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "frontend/play_loop.hpp"
#include "tui/keys.hpp"

namespace kelvorn::key_names {
namespace {

// The one event the terminal layer decodes from `bytes`, if exactly one.
std::optional<tui::Event> decoded(std::string_view bytes) {
    // A new decoder per call, so no bytes of an earlier key can mix with these.
    tui::KeyDecoder decoder;
    decoder.feed(bytes);
    std::optional<tui::Event> event = decoder.next();
    // A second event or an unfinished rest also counts as failure. The three bytes of an arrow key
    // must thus become one event, not an escape followed by two letters.
    if (!event || decoder.next() || decoder.has_pending()) {
        return std::nullopt;
    }
    return event;
}

TEST(KeyNames, GameKeysGiveTheBytesTheirTerminalSends) {
    struct Case {
        std::string_view name;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"ArrowUp", "\x1b[A"},
        {"ArrowDown", "\x1b[B"},
        {"ArrowRight", "\x1b[C"},
        {"ArrowLeft", "\x1b[D"},
        {"p", "p"},
        {"v", "v"},
        {"q", "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_TRUE(is_game_key(c.name));
        EXPECT_EQ(game_key_bytes(c.name), c.bytes);
        // The round trip ties three tables together: the bytes decode to the key that the name
        // stands for, and the play loop accepts that key as one of its own.
        const std::optional<tui::Event> event = decoded(game_key_bytes(c.name));
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->key, key_named(c.name));
        EXPECT_TRUE(play_loop::is_game_key(event->key));
    }
}

TEST(KeyNames, OtherNamesGiveNoBytes) {
    // Names are matched exactly, with case: "P" and "arrowup" fail where "p" and "ArrowUp" pass.
    // "Enter" and "Escape" do name keys, as the next test shows, but the game does not use them.
    const std::string_view names[] = {
        "P", "V",  "Q", "x",    "Enter", "Escape", "Tab",     "F1", "Home", "Shift", "Unidentified",
        "",  "pq", "é", "\x01", " ",     "Arrow",  "arrowup",
    };
    for (const std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        EXPECT_FALSE(is_game_key(name));
        EXPECT_EQ(game_key_bytes(name), "");
    }
}

TEST(KeyNames, NamesStandForTheTerminalLayersKeys) {
    struct Case {
        std::string_view name;
        std::optional<tui::KeyEvent> key;
    };
    // Named keys carry character 0, and no modifiers are set, not even for a capital letter.
    const auto press = [](tui::Key key, char32_t ch = 0) {
        return tui::KeyEvent{key, ch, {}, tui::KeyKind::Press};
    };
    // A name of one printable character stands for itself, counted in characters and not bytes:
    // "é" takes two bytes in UTF-8 yet passes, while "ab" does not. The control character \x7f and
    // the lone byte \xff, which is not valid UTF-8, give no key.
    const Case cases[] = {
        {"ArrowLeft", press(tui::Key::Left)},
        {"Enter", press(tui::Key::Enter)},
        {"Escape", press(tui::Key::Esc)},
        {"F12", press(tui::Key::F12)},
        {"q", press(tui::Key::Char, U'q')},
        {"Q", press(tui::Key::Char, U'Q')},
        {"é", press(tui::Key::Char, U'é')},
        {"Shift", std::nullopt},
        {"Dead", std::nullopt},
        {"", std::nullopt},
        {"ab", std::nullopt},
        {"\x7f", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(key_named(c.name), c.key);
    }
}

}  // namespace
}  // namespace kelvorn::key_names
