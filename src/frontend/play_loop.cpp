/*
 * Maps a terminal event to a game call and runs one pass of play around it. The table in
 * binding_of decides what a key does; is_game_key, is_step and apply_event all ask it, so they
 * cannot disagree about a key. run_pass applies the event first, then advances the level, then
 * reads the game's state, so the level's tick already sees the player's step. The game passed in
 * holds what changes; nothing is stored here.
 */
#include "frontend/play_loop.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kelvorn::play_loop {
namespace {

using game::Offset;

// What a key of the table does.
enum class Command : std::uint8_t { Step, DrinkPotion, ShowVersion, Quit };

// The step stays zero for the commands that do not move the player.
struct Binding {
    Command command;
    Offset step{};  // for Command::Step: x grows to the right, y downwards
};

// The key table: what a key does in play, whatever its modifiers; nullopt for a key the game does
// not use.
std::optional<Binding> binding_of(const tui::KeyEvent& key) {
    switch (key.key) {
        case tui::Key::Left:
            return Binding{Command::Step, {-1, 0}};
        case tui::Key::Right:
            return Binding{Command::Step, {1, 0}};
        case tui::Key::Up:
            return Binding{Command::Step, {0, -1}};
        case tui::Key::Down:
            return Binding{Command::Step, {0, 1}};
        // Characters leave this switch to be told apart by code point below.
        case tui::Key::Char:
            break;
        default:
            return std::nullopt;
    }
    // Matches exact code points, so a capital Q or P finds no binding.
    switch (key.ch) {
        case U'p':
            return Binding{Command::DrinkPotion};
        case U'v':
            return Binding{Command::ShowVersion};
        case U'q':
            return Binding{Command::Quit};
        default:
            return std::nullopt;
    }
}

// The message the `v` key logs.
std::string version_message(std::string_view version) {
    std::string text = "You are playing version '";
    text.append(version);
    text.append("'.");
    return text;
}

}  // namespace

bool is_press_of(const tui::Event& event, char32_t letter) {
    return event.type == tui::Event::Type::Key && event.key.kind == tui::KeyKind::Press &&
           event.key.key == tui::Key::Char && event.key.ch == letter;
}

bool is_game_key(const tui::KeyEvent& key) {
    return binding_of(key).has_value();
}

bool is_step(const tui::Event& event) {
    if (event.type != tui::Event::Type::Key || event.key.kind != tui::KeyKind::Press) {
        return false;
    }
    const std::optional<Binding> binding = binding_of(event.key);
    return binding && binding->command == Command::Step;
}

bool apply_event(game::Game& game, const tui::Event& event, std::string_view version) {
    // Repeats, releases and resizes stop here, yet run_pass still ticks the level after them.
    if (event.type != tui::Event::Type::Key || event.key.kind != tui::KeyKind::Press) {
        return false;
    }
    const std::optional<Binding> binding = binding_of(event.key);
    if (!binding) {
        return false;
    }
    switch (binding->command) {
        case Command::Step:
            game.player_steps(binding->step.dx, binding->step.dy);
            return false;
        case Command::DrinkPotion:
            game.player_drinks_potion();
            return false;
        case Command::ShowVersion:
            // Goes to the front because the message panel reads the log from its front and stops
            // when full.
            game.messages.push_front(version_message(version));
            return false;
        case Command::Quit:
            return true;
    }
    return false;
}

PassOutcome run_pass(game::Game& game, const std::optional<tui::Event>& event, tick::Tick tick,
                     std::string_view version) {
    // Leaving before update_level means that quitting runs no tick and the game's state is not
    // read.
    if (event && apply_event(game, *event, version)) {
        return PassOutcome::Quit;
    }
    game.update_level(tick);
    return game.get_game_state() == game::GameState::Running ? PassOutcome::Continue
                                                             : PassOutcome::GameOver;
}

}  // namespace kelvorn::play_loop
