// A headless soak: many seeded, generated games played by random arrow keys, `p` and idle
// passes through the session, as a player would through the terminal, with the game's invariants
// checked after every pass.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../core/fixtures.hpp"
#include "frontend/session.hpp"
#include "key_fixtures.hpp"
#include "rules/game.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using game::Game;
using game::GameState;
using level::CellType;
using position::Offset;

constexpr std::uint64_t GAMES = 300;
constexpr int PASSES_PER_GAME = 1200;

// Where a check ran, written out only when it fails.
struct Moment {
    std::uint64_t seed;
    int pass;
    const char* when;
};

std::ostream& operator<<(std::ostream& out, const Moment& m) {
    return out << "seed " << m.seed << " pass " << m.pass << " " << m.when;
}

constexpr std::array<Offset, 4> ARROWS{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

bool walkable(const level::Level& level, const position::Position& at) {
    return at.level == level.index && level::on_board(at.x, at.y) &&
           level.cell_at(at.x, at.y) != CellType::Wall;
}

bool is_stairs(CellType type) {
    return type == CellType::StairsDown || type == CellType::StairsUp;
}

// Monsters of one level: on walkable cells of their own level, never two living ones on
// one cell, and a living one on the player's cell only when it killed him or when the step
// back after a climb put him on stairs it stood on.
void check_monsters(const level::Level& level, const player::Player& p, const Moment& where) {
    std::array<std::uint8_t, level::CELL_COUNT> taken{};
    for (const auto& monster : level.monsters) {
        const position::Position& at = monster->get_immutable_position();
        ASSERT_TRUE(walkable(level, at)) << where << ": a monster stands in rock or off its level";
        if (monster->is_dead()) {
            continue;
        }
        auto& cell = taken[level::cell_index(at.x, at.y)];
        ASSERT_EQ(cell, 0) << where << ": two living monsters share a cell on level "
                           << level.index;
        cell = 1;
        if (level.index == p.position.level && at.x == p.position.x && at.y == p.position.y) {
            ASSERT_TRUE(p.life == 0 || is_stairs(level.cell_at(at.x, at.y)))
                << where << ": a living monster shares the cell of a living player";
        }
    }
}

// Checks the player and the monsters of the current level (the only one that changes), or
// of every level; `where` names the moment for the failure message.
void check_invariants(const Game& game, const Moment& where, bool every_level = false) {
    const player::Player& p = game.player;
    ASSERT_GE(p.life, 0) << where;
    ASSERT_LE(p.life, p.max_life) << where;
    ASSERT_LE(p.inventory.size(), p.inventory_capacity) << where;
    ASSERT_LT(p.position.level, game.levels.size()) << where;
    ASSERT_TRUE(walkable(game.levels[p.position.level], p.position))
        << where << ": the player stands in rock";
    if (every_level) {
        for (const auto& level : game.levels) {
            check_monsters(level, p, where);
        }
    } else {
        check_monsters(game.levels[p.position.level], p, where);
    }
}

// The arrow a player heading for (x, y) would press.
Offset towards(const position::Position& at, std::uint64_t x, std::uint64_t y,
               random::Rng& driver) {
    const bool horizontal = driver.uniform_below(2) == 0;
    if ((horizontal && at.x != x) || at.y == y) {
        return {static_cast<std::int16_t>(at.x < x ? 1 : -1), 0};
    }
    return {0, static_cast<std::int16_t>(at.y < y ? 1 : -1)};
}

// Steps from every walkable cell to a level's `end`, by a breadth-first walk back from it.
using Distances = std::array<std::uint16_t, level::CELL_COUNT>;
constexpr std::uint16_t UNREACHED = 0xFFFF;

Distances distances_to_end(const level::Level& level) {
    Distances distance;
    distance.fill(UNREACHED);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> queue{{level.end.x, level.end.y}};
    distance[level::cell_index(level.end.x, level.end.y)] = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const auto [x, y] = queue[next];
        const std::uint16_t d = distance[level::cell_index(x, y)];
        for (const auto& [dx, dy] : ARROWS) {
            const std::uint16_t nx = position::offset16(x, dx);
            const std::uint16_t ny = position::offset16(y, dy);
            if (!level::on_board(nx, ny) || level.cell_at(nx, ny) == CellType::Wall ||
                distance[level::cell_index(nx, ny)] != UNREACHED) {
                continue;
            }
            distance[level::cell_index(nx, ny)] = static_cast<std::uint16_t>(d + 1);
            queue.emplace_back(nx, ny);
        }
    }
    return distance;
}

// A fighter heads for the nearest living monster as the crow flies; an explorer takes the
// shortest way to the level's way down.
Offset purposeful_arrow(const Game& game, bool fighter, const std::vector<Distances>& to_end,
                        random::Rng& driver) {
    const position::Position& at = game.player.position;
    const level::Level& here = game.levels[at.level];
    if (fighter) {
        const monster::Monster* nearest = nullptr;
        std::uint64_t best = 0;
        for (const auto& monster : here.monsters) {
            const auto& m = monster->get_immutable_position();
            const std::uint64_t distance =
                (m.x > at.x ? m.x - at.x : at.x - m.x) + (m.y > at.y ? m.y - at.y : at.y - m.y);
            if (!monster->is_dead() && (nearest == nullptr || distance < best)) {
                nearest = monster.get();
                best = distance;
            }
        }
        if (nearest != nullptr) {
            const auto& m = nearest->get_immutable_position();
            return towards(at, m.x, m.y, driver);
        }
    }
    const Distances& distance = to_end[at.level];
    for (const auto& [dx, dy] : ARROWS) {
        const std::uint16_t nx = position::offset16(at.x, dx);
        const std::uint16_t ny = position::offset16(at.y, dy);
        if (level::on_board(nx, ny) &&
            distance[level::cell_index(nx, ny)] < distance[level::cell_index(at.x, at.y)]) {
            return {dx, dy};
        }
    }
    const std::uint64_t index = driver.uniform_below(ARROWS.size());
    return ARROWS[index];
}

// A pass's key: a random arrow (45 %), the arrow a player with a purpose presses (30 %), `p`
// (5 %), or none, when the wait runs out (20 %).
std::optional<tui::Event> next_key(const Game& game, bool fighter,
                                   const std::vector<Distances>& to_end, random::Rng& driver) {
    const std::uint64_t share = driver.uniform_below(100);
    if (share < 45) {
        const std::uint64_t index = driver.uniform_below(ARROWS.size());
        return key_fixtures::arrow(ARROWS[index]);
    }
    if (share < 75) {
        return key_fixtures::arrow(purposeful_arrow(game, fighter, to_end, driver));
    }
    if (share < 80) {
        return key_fixtures::letter(U'p');
    }
    return std::nullopt;
}

struct Totals {
    std::array<int, 3> endings{};
    std::uint64_t deepest = 0;
    std::uint64_t fights = 0;
    std::uint64_t potions_drunk = 0;
};

void play(std::uint64_t seed, Totals& totals) {
    random::seed_thread_rng(seed);
    Game game(fixtures::hero());
    random::Rng driver(seed * 7919 + 1);
    // Half of the players are fighters who start badly hurt, so that deaths get their
    // share of the play; the others explore.
    const bool fighter = seed % 2 == 0;
    if (fighter) {
        game.player.life = static_cast<std::int16_t>(driver.uniform_inclusive(1, 8));
    }
    check_invariants(game, {seed, 0, "after building"}, true);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }

    std::vector<Distances> to_end;
    for (const auto& level : game.levels) {
        to_end.push_back(distances_to_end(level));
    }
    std::uint64_t gold = 0;
    std::uint64_t experience = 0;
    session::Time now{0};
    session::Session session(std::move(game), std::string(key_fixtures::TEST_VERSION), now);
    const Game& played = session.game();
    for (int pass = 0; pass < PASSES_PER_GAME; ++pass) {
        // A key makes the pass come at once; without one it comes at the pace.
        const std::optional<tui::Event> key = next_key(played, fighter, to_end, driver);
        const std::int16_t before = played.player.life;
        if (key) {
            session.feed(tui::typed_bytes(key->key), now);
        } else {
            now = session.deadline();
        }
        ASSERT_TRUE(session.step(now)) << Moment{seed, pass, "no pass"};
        ASSERT_EQ(session.tick(), static_cast<tick::Tick>(pass + (session.playing() ? 1 : 0)))
            << Moment{seed, pass, "the tick counts passes"};
        totals.potions_drunk += key == key_fixtures::letter(U'p') && played.player.life > before;
        check_invariants(played, {seed, pass, "after the pass"});
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        ASSERT_GE(played.player.gold, gold) << Moment{seed, pass, ""};
        ASSERT_GE(played.player.experience, experience) << Moment{seed, pass, ""};
        gold = played.player.gold;
        experience = played.player.experience;
        totals.deepest = std::max(totals.deepest, played.player.position.level);

        const GameState state = played.get_game_state();
        ASSERT_EQ(session.playing(), state == GameState::Running) << Moment{seed, pass, ""};
        if (state != GameState::Running) {
            ASSERT_EQ(state == GameState::Dead, played.player.life == 0) << Moment{seed, pass, ""};
            ++totals.endings[static_cast<std::size_t>(state)];
            break;
        }
        if (pass + 1 == PASSES_PER_GAME) {
            ++totals.endings[0];
        }
    }
    check_invariants(played, {seed, PASSES_PER_GAME, "at the end"}, true);
    for (const auto& line : played.messages) {
        totals.fights += line.rfind("you hit ", 0) == 0 ? 1 : 0;
    }
}

TEST(Soak, RandomPlayKeepsTheGameConsistent) {
    Totals totals;
    for (std::uint64_t seed = 1; seed <= GAMES; ++seed) {
        play(seed, totals);
        if (HasFatalFailure()) {
            return;
        }
    }
    RecordProperty("running", totals.endings[0]);
    RecordProperty("dead", totals.endings[1]);
    RecordProperty("won", totals.endings[2]);
    std::printf(
        "soak: %llu games, %d still running, %d dead, %d won; deepest level %llu, "
        "%llu blows by the player, %llu potions drunk from the inventory\n",
        static_cast<unsigned long long>(GAMES), totals.endings[0], totals.endings[1],
        totals.endings[2], static_cast<unsigned long long>(totals.deepest + 1),
        static_cast<unsigned long long>(totals.fights),
        static_cast<unsigned long long>(totals.potions_drunk));
    // The soak must actually reach the interesting parts of the game.
    EXPECT_GT(totals.endings[1], 0) << "no game ended in death";
    EXPECT_GT(totals.endings[2], 0) << "no game was won";
    EXPECT_GT(totals.deepest, 0U) << "no game left the first level";
    EXPECT_GT(totals.fights, 0U);
}

}  // namespace
}  // namespace kelvorn
