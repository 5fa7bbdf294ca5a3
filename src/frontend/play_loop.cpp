#include "frontend/play_loop.hpp"

#include <string>

namespace kelvorn::play_loop {
namespace {

using game::Offset;

// The step an arrow key makes: x grows to the right, y downwards.
std::optional<Offset> arrow_step(tui::Key key) {
    switch (key) {
        case tui::Key::Left:
            return Offset{-1, 0};
        case tui::Key::Right:
            return Offset{1, 0};
        case tui::Key::Up:
            return Offset{0, -1};
        case tui::Key::Down:
            return Offset{0, 1};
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

bool apply_event(game::Game& game, const tui::Event& event, std::string_view version) {
    if (event.type != tui::Event::Type::Key || event.key.kind != tui::KeyKind::Press) {
        return false;
    }
    if (const auto step = arrow_step(event.key.key)) {
        game.player_steps(step->dx, step->dy);
        return false;
    }
    if (event.key.key != tui::Key::Char) {
        return false;
    }
    switch (event.key.ch) {
        case U'p':
            game.player_drinks_potion();
            return false;
        case U'v':
            game.messages.push_front(version_message(version));
            return false;
        case U'q':
            return true;
        default:
            return false;
    }
}

PassOutcome run_pass(game::Game& game, const std::optional<tui::Event>& event, tick::Tick tick,
                     std::string_view version) {
    if (event && apply_event(game, *event, version)) {
        return PassOutcome::Quit;
    }
    game.update_level(tick);
    return game.get_game_state() == game::GameState::Running ? PassOutcome::Continue
                                                             : PassOutcome::GameOver;
}

}  // namespace kelvorn::play_loop
