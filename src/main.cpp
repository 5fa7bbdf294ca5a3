// The entry: finds the player's name, builds the whole game before the terminal is touched, takes
// the terminal over and runs the play loop and the end loop, then gives the terminal back. The
// rules live in the game, the screens in frontend/, the terminal handling in tui/.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

#include "frontend/end_screen.hpp"
#include "frontend/play_loop.hpp"
#include "frontend/play_screen.hpp"
#include "frontend/player_name.hpp"
#include "kelvorn_version.hpp"
#include "rules/fatal.hpp"
#include "rules/game.hpp"
#include "rules/player.hpp"
#include "rules/tick.hpp"
#include "tui/colour_mode.hpp"
#include "tui/keys.hpp"
#include "tui/restore.hpp"
#include "tui/terminal.hpp"

namespace {

using namespace kelvorn;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds PLAY_WAIT = 100ms;
constexpr std::chrono::milliseconds END_WAIT = 16ms;

// The two loops, on a terminal already taken over.
void run_loops(tui::Terminal& terminal, game::Game& game) {
    terminal.clear();
    const auto start = std::chrono::steady_clock::now();
    tick::Tick tick = 0;

    for (;;) {
        terminal.draw([&](tui::Frame& frame) { play_screen::draw_play_screen(frame, game); });
        std::optional<tui::Event> event;
        if (terminal.wait_for_event(PLAY_WAIT)) {
            event = terminal.read_event();
        }
        if (play_loop::run_pass(game, event, tick, version::TEXT) !=
            play_loop::PassOutcome::Continue) {
            break;
        }
        ++tick;
    }

    const std::chrono::nanoseconds play_time = std::chrono::steady_clock::now() - start;
    for (;;) {
        try {
            terminal.draw(
                [&](tui::Frame& frame) { end_screen::draw_end_screen(frame, game, play_time); });
        } catch (const std::system_error&) {
            // A frame of the end screen that could not be shown is simply shown again next pass.
        }
        if (terminal.wait_for_event(END_WAIT) &&
            play_loop::is_press_of(terminal.read_event(), U'q')) {
            break;
        }
    }
}

// Everything between taking the terminal over and handing it back. The normal way out writes the
// same exit sequence as every other (restore.hpp). Terminal failures leave as std::system_error,
// with the terminal already given back: whatever the terminal object then says on its release
// lands on the normal screen.
void play(game::Game& game) {
    // Raw mode first: a game started in the background stops there (SIGTTOU) before it has
    // written anything, and takes the screen once it is brought to the foreground.
    tui::enable_raw_mode();
    tui::enter_full_screen();
    tui::Terminal terminal;
    terminal.set_colour_mode(tui::colour_mode(tui::process_colour_environment()));
    try {
        run_loops(terminal, game);
        tui::give_back_terminal();
    } catch (const std::system_error&) {
        tui::restore_terminal();
        throw;
    }
}

}  // namespace

int main() {
    if (const auto unfit = tui::unfit_terminal(tui::process_colour_environment())) {
        std::fprintf(stderr, "Error: %.*s\n", static_cast<int>(unfit->size()), unfit->data());
        return 1;
    }
    game::Game game(player::Player(player_name::lookup(), player::PLAYER_START_LIFE));

    // From here on every way out gives the terminal back: internal errors, terminating signals
    // and std::terminate go through the same idempotent restore; a stop (SIGTSTP) gives it back
    // and the continue takes it again.
    fatal::set_restore_hook(&tui::restore_terminal);
    tui::install_restore_handlers();
    try {
        play(game);
    } catch (const std::system_error& error) {
        tui::restore_terminal();
        std::fprintf(stderr, "Error: %s (os error %d)\n", error.what(), error.code().value());
        return 1;
    }
    return 0;
}
