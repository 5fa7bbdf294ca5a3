// The terminal driver: checks the terminal, builds the whole game before the terminal is touched,
// takes the terminal over and drives one session (wait for input or the session's deadline, feed,
// step, draw, write) until the run is over, then gives the terminal back. The run itself lives in
// the session, the rules in the game, the terminal's system calls in posix/.
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "frontend/player_name.hpp"
#include "frontend/session.hpp"
#include "kelvorn_version.hpp"
#include "posix/account.hpp"
#include "posix/restore.hpp"
#include "posix/terminal.hpp"
#include "rules/fatal.hpp"
#include "rules/game.hpp"
#include "rules/player.hpp"
#include "tui/colour_mode.hpp"
#include "tui/renderer.hpp"

namespace {

using namespace kelvorn;

std::string account_player_name() {
    const posix::Account account = posix::current_account();
    return player_name::choose(account.gecos, account.login);
}

// Draws the session's screen at the terminal's size and writes what changed. On the end screen a
// frame that could not be shown is simply shown again, in full, after the next pass.
void show(const session::Session& session, posix::Terminal& terminal, tui::Renderer& renderer) {
    try {
        renderer.set_size(terminal.size());
        terminal.write_frame(renderer.render([&](tui::Frame& frame) { session.draw(frame); }));
    } catch (const std::system_error&) {
        renderer.repaint();
        if (session.playing()) {
            throw;
        }
    }
}

// One session on a terminal already taken over, until the run is over.
void drive(game::Game game, posix::Terminal& terminal, tui::ColourMode colour_mode) {
    session::Session session(std::move(game), std::string(version::TEXT), posix::now());
    tui::Renderer renderer;
    renderer.set_colour_mode(colour_mode);
    terminal.clear();
    while (!session.over()) {
        show(session, terminal, renderer);
        const posix::Input input = terminal.wait(session.deadline());
        const tui::Time now = posix::now();
        if (input.repaint) {
            renderer.repaint();
            session.resize();
        }
        session.feed(input.bytes, now);
        session.step(now);
    }
}

// Everything between taking the terminal over and handing it back. The normal way out writes the
// same exit sequence as every other (restore.hpp). Terminal failures leave as std::system_error,
// with the terminal already given back: whatever the terminal object then says on its release
// lands on the normal screen.
void play(game::Game game, tui::ColourMode colour_mode) {
    // Raw mode first: a game started in the background stops there (SIGTTOU) before it has
    // written anything, and takes the screen once it is brought to the foreground.
    posix::enable_raw_mode();
    posix::enter_full_screen();
    posix::Terminal terminal;
    try {
        drive(std::move(game), terminal, colour_mode);
        posix::give_back_terminal();
    } catch (const std::system_error&) {
        posix::restore_terminal();
        throw;
    }
}

}  // namespace

int main() {
    // The environment is read here, once; the pure layer only sees what was read.
    const tui::ColourEnvironment environment = posix::colour_environment();
    if (const auto unfit = tui::unfit_terminal(environment)) {
        std::fprintf(stderr, "Error: %.*s\n", static_cast<int>(unfit->size()), unfit->data());
        return 1;
    }
    try {
        // Nothing is written before both streams are known to be a terminal of some size.
        posix::check_terminal();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "Error: %s (os error %d)\n", error.what(), error.code().value());
        return 1;
    }
    game::Game game(player::Player(account_player_name(), player::PLAYER_START_LIFE));

    // From here on every way out gives the terminal back: internal errors, terminating signals
    // and std::terminate go through the same idempotent restore; a stop (SIGTSTP) gives it back
    // and the continue takes it again.
    fatal::set_restore_hook(&posix::restore_terminal);
    posix::install_restore_handlers();
    try {
        play(std::move(game), tui::colour_mode(environment));
    } catch (const std::system_error& error) {
        posix::restore_terminal();
        std::fprintf(stderr, "Error: %s (os error %d)\n", error.what(), error.code().value());
        return 1;
    }
    return 0;
}
