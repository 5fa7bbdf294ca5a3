// kelvorn-pictures: the README's pictures of the game, made from the game's own frames. Plays a
// seeded game for a while through the session, as a terminal would (walking towards the nearest
// unknown cells), then writes the play screen and, after a `q`, the end screen as SVG into a
// folder.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/play_screen.hpp"
#include "frontend/session.hpp"
#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"
#include "svg_picture.hpp"
#include "tui/frame.hpp"
#include "tui/keys.hpp"

namespace {

using namespace kelvorn;
using level::CellType;
using level::Level;

constexpr std::string_view USAGE =
    "usage: kelvorn-pictures FOLDER  (writes play.svg and end.svg, the play screen and the end "
    "screen of a seeded game, into FOLDER)";

constexpr std::uint64_t SEED = 7;
constexpr std::string_view PLAYER_NAME = "Adventurer";
constexpr int STEPS = 220;      // arrow presses before the picture of the play screen
constexpr int IDLE_PASSES = 3;  // passes without a key after each press: the monsters move
constexpr session::Time PASS_TIME = session::PLAY_PACE;  // the time between two passes
constexpr std::uint16_t SCREEN_WIDTH = play_screen::MIN_TERMINAL_WIDTH;
constexpr std::uint16_t SCREEN_HEIGHT = play_screen::MIN_TERMINAL_HEIGHT;

struct Step {
    tui::Key key;
    int dx;
    int dy;
};
constexpr std::array<Step, 4> STEPS_AROUND = {
    Step{tui::Key::Left, -1, 0}, Step{tui::Key::Right, 1, 0}, Step{tui::Key::Up, 0, -1},
    Step{tui::Key::Down, 0, 1}};

struct GridPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;

    bool on_board() const {
        return x >= 0 && y >= 0 &&
               level::on_board(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y));
    }
    // Only for a point on the board.
    std::size_t index() const {
        return level::cell_index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y));
    }
    GridPoint after(const Step& step) const { return {x + step.dx, y + step.dy}; }
};

// Where the walk may go: a discovered cell that is neither rock nor stairs (stairs would take
// the walk to another level).
bool walkable(const Level& level, GridPoint at) {
    if (!at.on_board() || level.discovered[at.index()] == 0) {
        return false;
    }
    const CellType cell = level.cells[at.index()];
    return cell != CellType::Wall && cell != CellType::StairsDown && cell != CellType::StairsUp;
}

// A cell worth walking to: one next to a cell nobody has seen yet.
bool on_frontier(const Level& level, GridPoint at) {
    return std::any_of(STEPS_AROUND.begin(), STEPS_AROUND.end(), [&](const Step& step) {
        const GridPoint next = at.after(step);
        return next.on_board() && level.discovered[next.index()] == 0;
    });
}

// The arrow that starts a shortest walk over known cells to the nearest frontier cell; none when
// the known part of the level has no frontier left. Ties go to the first arrow of STEPS_AROUND.
std::optional<tui::Key> next_arrow(const Level& level, GridPoint from) {
    std::vector<std::optional<tui::Key>> first_arrow(level::CELL_COUNT);
    std::vector<bool> seen(level::CELL_COUNT, false);
    std::deque<GridPoint> queue{from};
    seen[from.index()] = true;
    while (!queue.empty()) {
        const GridPoint at = queue.front();
        queue.pop_front();
        const std::optional<tui::Key> arrow = first_arrow[at.index()];
        if (arrow && on_frontier(level, at)) {
            return arrow;
        }
        for (const Step& step : STEPS_AROUND) {
            const GridPoint next = at.after(step);
            if (walkable(level, next) && !seen[next.index()]) {
                seen[next.index()] = true;
                first_arrow[next.index()] = arrow ? arrow : step.key;
                queue.push_back(next);
            }
        }
    }
    return std::nullopt;
}

// The session, fed as a player's terminal would feed it: every pass, with a key or without,
// comes one pass time after the last.
struct Player {
    session::Time now{0};
    session::Session session;

    Player()
        : session(game::Game(player::Player(PLAYER_NAME, player::PLAYER_START_LIFE)), {}, now) {}

    // One pass: with the key's bytes when there is a key. False once the play loop is over.
    bool pass(std::optional<tui::KeyEvent> key) {
        now += PASS_TIME;
        if (key) {
            session.feed(tui::typed_bytes(*key), now);
        }
        session.step(now);
        return session.playing();
    }
};

tui::KeyEvent press(tui::Key key, char32_t ch = 0) {
    return tui::KeyEvent{key, ch, {}, {}};
}

// Walks towards the unknown for STEPS presses, with idle passes after each; stops early when
// nothing is left to explore or the game is over.
void explore(Player& player) {
    for (int step = 0; step < STEPS; ++step) {
        const game::Game& game = player.session.game();
        const position::Position& at = game.player.position;
        const std::optional<tui::Key> arrow =
            next_arrow(game.current_level(),
                       GridPoint{static_cast<std::int64_t>(at.x), static_cast<std::int64_t>(at.y)});
        if (!arrow || !player.pass(press(*arrow))) {
            return;
        }
        for (int idle = 0; idle < IDLE_PASSES; ++idle) {
            if (!player.pass(std::nullopt)) {
                return;
            }
        }
    }
}

// Writes one picture; says which one failed (not the folder's name, which could hold anything).
bool write_picture(const std::string& folder, std::string_view name, const tui::Frame& frame,
                   std::string_view title) {
    if (svg_picture::write_svg(folder + "/" + std::string(name), frame, title)) {
        return true;
    }
    const int error = errno;
    std::fprintf(stderr, "kelvorn-pictures: cannot write %.*s: %s\n", static_cast<int>(name.size()),
                 name.data(), std::strerror(error));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(USAGE.size()), USAGE.data());
        return 2;
    }
    const std::string folder = argv[1];

    random::seed_thread_rng(SEED);
    Player player;
    explore(player);

    tui::Frame frame(SCREEN_WIDTH, SCREEN_HEIGHT);
    player.session.draw(frame);
    if (!write_picture(folder, "play.svg", frame, "Kelvorn: the play screen")) {
        return 1;
    }

    player.pass(press(tui::Key::Char, U'q'));
    frame.reset(SCREEN_WIDTH, SCREEN_HEIGHT);
    player.session.draw(frame);
    return write_picture(folder, "end.svg", frame, "Kelvorn: the end screen") ? 0 : 1;
}
