/*
 * Checks how a Level answers queries about a cell, reveals cells around a position, judges the
 * player's moves and runs its monsters. Most boards are carved out of solid rock, so the open
 * cells a test lists are the only ones that can affect its result. An update takes a tick, a
 * player and a message log, lets the due monsters act, and clears at most one dead monster and one
 * collected artifact. Monsters draw from the thread's generator, which is shared state: tests that
 * depend on exact draws seed it before update and replay the same draws on a separate Rng with
 * that seed.
 */
#include "rules/level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using fixtures::add_chest;
using fixtures::add_monster;
using fixtures::add_potion;
using fixtures::fill;
using fixtures::set_cell;
using level::CellType;
using level::Level;
using message_log::MessageLog;
using monster::MonsterType;

// An open floor from (1, 1) to (71, 41): rock only on the board's rim.
Level open_floor() {
    Level level = fixtures::rock();
    fill(level, 1, 1, 71, 41);
    return level;
}

// Life is set after construction, so a test can start the player close to death, for example with
// 1 or 3. The position is on level 0, the level the boards here stand for.
player::Player player_at(std::uint64_t x, std::uint64_t y, std::int16_t life = 30) {
    player::Player p = fixtures::hero(30);
    p.life = life;
    p.position = {0, x, y};
    return p;
}

// Scans the whole board instead of the expected cells alone, so a cell revealed by mistake also
// makes a comparison fail. The set makes the order of the expected lists irrelevant.
std::set<std::pair<std::uint64_t, std::uint64_t>> discovered_cells(const Level& level) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> cells;
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            if (level.is_discovered(x, y)) {
                cells.insert({x, y});
            }
        }
    }
    return cells;
}

// The next raw value of the thread's generator equals the first of a fresh one with this
// seed: nothing was drawn since seeding.
void expect_nothing_drawn_since(std::uint64_t seed) {
    random::Rng reference(seed);
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    // This check draws a value itself, so it has to be the last use of a seeding: a second call
    // would compare the generator's second value with the reference's first.
    const std::uint64_t next = random::thread_rng().uniform_inclusive(0, max);
    EXPECT_EQ(next, reference.uniform_inclusive(0, max));
}

// --- get_element -------------------------------------------------------------------------

TEST(GetElement, OffTheBoardIsNothingAtAll) {
    Level level = open_floor();
    fixtures::discover_all(level);
    // (72, 42) is the last cell of the 73 by 43 board. The rat there shows that the limits are
    // inclusive, and that a discovered wall does not hide a monster standing on it.
    add_monster(level, MonsterType::Rat, 72, 42);
    // The pairs step just past the left, right and bottom edges and then go to the ends of the
    // signed 16-bit range, where a careless conversion to an unsigned index would show.
    const std::pair<std::int16_t, std::int16_t> off_board[] = {
        {-1, 5}, {73, 0}, {5, 43}, {-32768, -32768}, {32767, 0}};
    for (const auto& [x, y] : off_board) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const auto element = level.get_element(x, y);
        EXPECT_EQ(element.monster, nullptr);
        EXPECT_FALSE(element.cell.has_value());
        EXPECT_EQ(element.artifact, nullptr);
    }
    const auto corner = level.get_element(72, 42);
    EXPECT_EQ(corner.cell, CellType::Wall);
    EXPECT_NE(corner.monster, nullptr);
}

TEST(GetElement, UndiscoveredCellsHideWhatStandsOnThem) {
    Level level = open_floor();
    add_monster(level, MonsterType::Rat, 10, 10);
    add_chest(level, 10, 10, 10);

    const auto hidden = level.get_element(10, 10);
    EXPECT_EQ(hidden.cell, CellType::Undiscovered);
    EXPECT_EQ(hidden.monster, nullptr);
    EXPECT_EQ(hidden.artifact, nullptr);

    // Standing one cell below is enough: the block around (10, 11) spans (9, 10) to (11, 12) and
    // so takes in (10, 10).
    level.discover({0, 10, 11});
    const auto seen = level.get_element(10, 10);
    EXPECT_EQ(seen.cell, CellType::Floor);
    EXPECT_EQ(seen.monster, level.monsters[0].get());
    EXPECT_EQ(seen.artifact, level.artifacts[0].get());
}

// Later entries win. Of the two monsters on (4, 4), index 1 is returned although its life is 0,
// and of the two artifacts, index 1 is returned although a chest with 0 gold counts as collected.
// The snake on (5, 4) comes later in the list but does not match.
TEST(GetElement, NamesTheLastMatchOfEachListDeadOrCollectedIncluded) {
    Level level = open_floor();
    fixtures::discover_all(level);
    add_monster(level, MonsterType::Rat, 4, 4);
    add_monster(level, MonsterType::Orc, 4, 4).life = 0;
    add_monster(level, MonsterType::Snake, 5, 4);
    add_potion(level, 4, 4, 5);
    add_chest(level, 4, 4, 0);
    // Something on another level with the same x and y is not here.
    level.monsters.push_back(monster::create_monster_by_type(MonsterType::Spider, {1, 4, 4}));

    const auto element = level.get_element(4, 4);
    EXPECT_EQ(element.monster, level.monsters[1].get());
    EXPECT_EQ(element.artifact, level.artifacts[1].get());
}

// --- discover ----------------------------------------------------------------------------

TEST(Discover, OpenRoomShowsTheBlockAndOneMoreCellAlongEachAxis) {
    // The expected set holds 13 cells: the 3 by 3 block around (10, 10) plus the four cells two
    // steps away along the axes. Diagonal cells at distance two, such as (12, 12), stay hidden.
    Level level = open_floor();
    level.discover({0, 10, 10});
    const std::set<std::pair<std::uint64_t, std::uint64_t>> want{
        {9, 9},   {10, 9},  {11, 9},  {9, 10},  {10, 10}, {11, 10}, {9, 11},
        {10, 11}, {11, 11}, {12, 10}, {10, 12}, {8, 10},  {10, 8}};
    EXPECT_EQ(discovered_cells(level), want);
}

TEST(Discover, WallsStopRaysAndAreThemselvesSeen) {
    struct Case {
        const char* what;
        std::uint64_t wall_x, wall_y;
        std::uint64_t hidden_x, hidden_y;
    };
    const Case cases[] = {
        {"right", 11, 10, 12, 10},
        {"down", 10, 11, 10, 12},
        {"left", 9, 10, 8, 10},
        {"up", 10, 9, 10, 8},
    };
    // One wall beside the player costs exactly one cell, the one straight behind it, so the
    // open-floor count of 13 drops to 12. The wall still counts, as it belongs to the block.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Level level = open_floor();
        set_cell(level, c.wall_x, c.wall_y, CellType::Wall);
        level.discover({0, 10, 10});
        EXPECT_TRUE(level.is_discovered(c.wall_x, c.wall_y));
        EXPECT_FALSE(level.is_discovered(c.hidden_x, c.hidden_y));
        EXPECT_EQ(fixtures::discovered_count(level), 12U);
    }
}

TEST(Discover, SeesPastTheFirstCellOnlyWhenItIsNotRock) {
    // A corridor running right: the ray reaches two cells; the wall at its end is not
    // reached from three cells away.
    Level level = fixtures::rock();
    fill(level, 10, 10, 14, 10);
    // The total of 10 is the block of nine plus (12, 10). The other three rays meet rock on their
    // first cell and add nothing beyond the block.
    level.discover({0, 10, 10});
    EXPECT_TRUE(level.is_discovered(12, 10));
    EXPECT_FALSE(level.is_discovered(13, 10));
    EXPECT_FALSE(level.is_discovered(10, 8)) << "the wall above stops the up ray";
    EXPECT_EQ(fixtures::discovered_count(level), 10U);
}

TEST(Discover, StopsAtTheBoardsEdges) {
    struct Case {
        const char* what;
        std::uint64_t x, y;
        std::set<std::pair<std::uint64_t, std::uint64_t>> want;
    };
    // At (71, 20) the block still fits, up to column 72, but the right ray would need column 73,
    // which gives 9 + 3 = 12 cells. On column 0 or row 0 no diagonal neighbour is revealed: (0, 5)
    // shows itself and two cells each to the right, down and up, 7 in total. The corner keeps only
    // two rays and shows 5.
    const std::vector<Case> cases = {
        {"next to the right edge",
         71,
         20,
         {{70, 19},
          {71, 19},
          {72, 19},
          {70, 20},
          {71, 20},
          {72, 20},
          {70, 21},
          {71, 21},
          {72, 21},
          {71, 22},
          {69, 20},
          {71, 18}}},
        {"next to the bottom edge",
         20,
         41,
         {{19, 40},
          {20, 40},
          {21, 40},
          {19, 41},
          {20, 41},
          {21, 41},
          {19, 42},
          {20, 42},
          {21, 42},
          {22, 41},
          {18, 41},
          {20, 39}}},
        {"column 0: no block, only rays",
         0,
         5,
         {{0, 5}, {1, 5}, {2, 5}, {0, 6}, {0, 7}, {0, 4}, {0, 3}}},
        {"row 0: no block, only rays",
         5,
         0,
         {{5, 0}, {6, 0}, {7, 0}, {5, 1}, {5, 2}, {4, 0}, {3, 0}}},
        {"the corner", 0, 0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Floor everywhere, even on the rim, so only the board's edges stop the rays.
        Level level = fixtures::rock();
        fill(level, 0, 0, 72, 42);
        level.discover({0, c.x, c.y});
        EXPECT_EQ(discovered_cells(level), c.want);
    }
}

TEST(DiscoverDeathTest, APositionOffTheBoardIsAnInternalError) {
    Level level = open_floor();
    // Column 73 is the first one past the right edge. The statement runs in a child process, so
    // the exit ends that child and not the test run; the text is matched against what it wrote to
    // stderr.
    EXPECT_EXIT(level.discover({0, 73, 5}), ::testing::ExitedWithCode(101), "outside the board");
}

// --- can_player_move ---------------------------------------------------------------------

TEST(CanPlayerMove, RockAndTheBoardsEdgesRefuse) {
    struct Case {
        const char* what;
        std::uint64_t x, y;
        std::int16_t dx, dy;
        bool want;
    };
    const Case cases[] = {
        {"onto floor", 3, 4, 1, 0, true},           {"onto stairs", 12, 4, 1, 0, true},
        {"into rock", 2, 4, -1, 0, false},          {"into rock above", 3, 2, 0, -1, false},
        {"staying put on floor", 3, 4, 0, 0, true}, {"left of column 0", 0, 4, -1, 0, false},
        {"above row 0", 4, 0, 0, -1, false},        {"right of column 72", 72, 4, 1, 0, false},
        {"below row 42", 4, 42, 0, 1, false},       {"far away", 3, 4, 200, 0, false},
    };
    Level level = fixtures::two_rooms();
    set_cell(level, 13, 4, CellType::StairsDown);
    // The four rim cells are opened so that the player stands on floor there. A refusal then comes
    // from the edge of the board and not from rock around him.
    set_cell(level, 0, 4, CellType::Floor);
    set_cell(level, 4, 0, CellType::Floor);
    set_cell(level, 72, 4, CellType::Floor);
    set_cell(level, 4, 42, CellType::Floor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(level.can_player_move(player_at(c.x, c.y), c.dx, c.dy), c.want);
    }
}

// --- update: who acts --------------------------------------------------------------------

TEST(Update, MonstersActOnTicksTheirIntervalDivides) {
    const MonsterType kinds[] = {MonsterType::Rat, MonsterType::Spider, MonsterType::Orc,
                                 MonsterType::Skeleton, MonsterType::Snake};
    // Matches kinds by index: rat 5, spider 7, orc and skeleton 10, snake 20. Keep both lists in
    // the same order.
    const std::uint64_t intervals[] = {5, 7, 10, 10, 20};
    // 140 is the smallest positive tick that all four intervals divide, while 35 moves only the
    // rat and the spider. The last two need more than 64 bits: no interval divides 1 << 64, but
    // cut down to 64 bits it would be 0 and every monster would move.
    const tick::Tick ticks[] = {0,
                                1,
                                3,
                                5,
                                7,
                                10,
                                14,
                                20,
                                35,
                                40,
                                70,
                                140,
                                (tick::Tick{140} << 64U),
                                (tick::Tick{1} << 64U)};
    random::seed_thread_rng(21);
    for (const tick::Tick tick : ticks) {
        // The trace shows the last three digits, which fit any integer type: 140 << 64 appears as
        // 240 and 1 << 64 as 616.
        SCOPED_TRACE(static_cast<std::uint64_t>(tick % 1000));
        Level level = open_floor();
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            // Ten columns between neighbours keep a single step from bringing two monsters
            // together, so on this floor nothing blocks any of the four directions.
            add_monster(level, kinds[i], 10 + 10 * i, 10);
        }
        auto p = player_at(60, 30);
        MessageLog log;
        level.update(tick, p, log);
        for (std::size_t i = 0; i < std::size(kinds); ++i) {
            const auto& at = level.monsters[i]->get_immutable_position();
            const bool due = tick % intervals[i] == 0;
            // Counts steps along both axes. The coordinates are unsigned, so the smaller is taken
            // from the larger; a plain difference would wrap for a step left or up. A due monster
            // must end at exactly 1, which means a draw of "stay" does not use up its turn.
            const std::uint64_t distance =
                (at.x > 10 + 10 * i ? at.x - (10 + 10 * i) : 10 + 10 * i - at.x) +
                (at.y > 10 ? at.y - 10 : 10 - at.y);
            EXPECT_EQ(distance, due ? 1U : 0U) << "monster " << i;
        }
        EXPECT_TRUE(log.empty());
    }
}

TEST(Update, DeadMonstersDoNotAct) {
    Level level = open_floor();
    // Tick 0 is a multiple of any interval, so both rats would be due if they were alive. The
    // first is removed by this update, and the second remains to show that it did not move.
    add_monster(level, MonsterType::Rat, 10, 10).life = 0;
    add_monster(level, MonsterType::Rat, 20, 10).life = 0;
    auto p = player_at(60, 30);
    MessageLog log;
    level.update(0, p, log);
    ASSERT_EQ(level.monsters.size(), 1U) << "one dead monster leaves per update";
    EXPECT_EQ(level.monsters[0]->get_immutable_position(), (position::Position{0, 20, 10}));
}

// --- update: where monsters may step -----------------------------------------------------

TEST(Update, AMonsterDueToActTakesItsOnlyWayOut) {
    // A dead end: (5, 5) opens only to the right.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        // With many seeds the first draw often names a blocked direction or "stay". The rat must
        // still end on (6, 5), so such a draw is repeated and does not cost the turn.
        SCOPED_TRACE(seed);
        random::seed_thread_rng(seed);
        Level level = fixtures::rock();
        fill(level, 5, 5, 9, 5);
        add_monster(level, MonsterType::Rat, 5, 5);
        auto p = player_at(20, 20);
        MessageLog log;
        level.update(0, p, log);
        EXPECT_EQ(level.monsters[0]->get_immutable_position(), (position::Position{0, 6, 5}));
    }
}

// Where a monster on (10, 10) may go when only the listed neighbours are open. A draw of 0 to 4
// means stay, right, left, down, up; the first draw that names an open cell is the step.
TEST(Update, EachDrawNamesItsStepAndNoOpenCellIsRefused) {
    enum class Thing { Nothing, Chest, Potion };
    struct Open {
        position::Offset step;
        CellType cell;
        Thing thing = Thing::Nothing;
    };
    struct Case {
        const char* what;
        std::vector<Open> open;
    };
    // Where only one neighbour is open, the rat has to take it. This shows that the start, the
    // exit, both stairs and cells holding a chest or a potion are all open to monsters.
    const Case cases[] = {
        {"right or left", {{{1, 0}, CellType::Floor}, {{-1, 0}, CellType::Floor}}},
        {"down or up", {{{0, 1}, CellType::Floor}, {{0, -1}, CellType::Floor}}},
        {"only the start", {{{1, 0}, CellType::Start}}},
        {"only the exit", {{{-1, 0}, CellType::Exit}}},
        {"only stairs down", {{{0, 1}, CellType::StairsDown}}},
        {"only stairs up", {{{0, -1}, CellType::StairsUp}}},
        {"only a chest", {{{1, 0}, CellType::Floor, Thing::Chest}}},
        {"only a potion", {{{0, -1}, CellType::Floor, Thing::Potion}}},
        {"a chest on stairs or the floor",
         {{{0, 1}, CellType::StairsDown, Thing::Chest}, {{-1, 0}, CellType::Floor}}},
    };
    // Indexed by the drawn number, so the order here is part of the expectation: 3, for example,
    // is one row down, as y grows downwards.
    const position::Offset by_draw[] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const Case& c : cases) {
        for (std::uint64_t seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE(testing::Message() << c.what << ", seed " << seed);
            Level level = fixtures::rock();
            set_cell(level, 10, 10, CellType::Floor);
            for (const Open& open : c.open) {
                const std::uint64_t x = position::offset16(10, open.step.dx);
                const std::uint64_t y = position::offset16(10, open.step.dy);
                set_cell(level, x, y, open.cell);
                if (open.thing == Thing::Chest) {
                    add_chest(level, x, y, 15);
                } else if (open.thing == Thing::Potion) {
                    add_potion(level, x, y, 6);
                }
            }
            auto& rat = add_monster(level, MonsterType::Rat, 10, 10);

            // Runs in parallel to the thread's generator: the same seed and the same range of 0 to
            // 4 give the same sequence, so the step can be computed before update makes it.
            random::Rng reference(seed);
            const auto is_open = [&](position::Offset step) {
                return std::any_of(c.open.begin(), c.open.end(),
                                   [&](const Open& open) { return open.step == step; });
            };
            position::Offset step;
            // Ends because every case lists at least one open neighbour. For "right or left", the
            // draws 3, 0, 2 would reject down and stay and then settle on left.
            do {
                const std::uint64_t draw = reference.uniform_inclusive(0, 4);
                step = by_draw[draw];
            } while (!is_open(step));

            auto p = player_at(30, 30);
            MessageLog log;
            // Seeding comes directly before update, so that its first draw is also the first one
            // the reference made.
            random::seed_thread_rng(seed);
            level.update(0, p, log);
            EXPECT_EQ(rat.position, (position::Position{0, position::offset16(10, step.dx),
                                                        position::offset16(10, step.dy)}));
            for (const auto& artifact : level.artifacts) {
                EXPECT_FALSE(artifact->was_collected()) << "a monster leaves artifacts alone";
            }
            EXPECT_EQ(level.artifacts.size(),
                      static_cast<std::size_t>(std::count_if(
                          c.open.begin(), c.open.end(),
                          [](const Open& open) { return open.thing != Thing::Nothing; })));
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST(Update, MonstersNeverStepOntoOtherMonstersDeadOrAlive) {
    // A corridor (5, 5)-(7, 5): the middle monster's left is taken by a dead rat.
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        random::seed_thread_rng(seed);
        Level level = fixtures::rock();
        fill(level, 5, 5, 7, 5);
        add_monster(level, MonsterType::Rat, 5, 5).life = 0;
        add_monster(level, MonsterType::Rat, 6, 5);
        auto p = player_at(20, 20);
        MessageLog log;
        level.update(0, p, log);
        // The dead rat is gone by now, so index 0 is the living one. It still had to go right,
        // which shows that monsters act before the dead are cleared; otherwise (5, 5) would have
        // been free for some seeds.
        ASSERT_EQ(level.monsters.size(), 1U);
        EXPECT_EQ(level.monsters[0]->get_immutable_position(), (position::Position{0, 7, 5}));
    }
}

TEST(Update, AWalledInOrBoxedInMonsterWaitsWithoutDrawing) {
    struct Case {
        const char* what;
        bool boxed_by_monsters;
        bool neighbours_dead;
    };
    const Case cases[] = {
        {"walled in", false, false},
        {"boxed in by living monsters", true, false},
        {"boxed in by dead monsters", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Level level = fixtures::rock();
        set_cell(level, 10, 10, CellType::Floor);
        if (c.boxed_by_monsters) {
            // A plus of floor, every arm taken; the arms' own way out is rock too.
            fill(level, 9, 10, 11, 10);
            fill(level, 10, 9, 10, 11);
        }
        // The list holds pointers, so this reference stays good while the arms are added and when
        // update removes one of the dead orcs.
        auto& boxed = add_monster(level, MonsterType::Rat, 10, 10);
        if (c.boxed_by_monsters) {
            const std::pair<std::uint64_t, std::uint64_t> arms[] = {
                {9, 10}, {11, 10}, {10, 9}, {10, 11}};
            for (const auto& [x, y] : arms) {
                // Orcs do not act on tick 5; the rat in the middle does.
                add_monster(level, MonsterType::Orc, x, y).life = c.neighbours_dead ? 0 : 4;
            }
        }
        auto p = player_at(30, 30);
        MessageLog log;
        random::seed_thread_rng(99);
        level.update(5, p, log);
        EXPECT_EQ(boxed.position, (position::Position{0, 10, 10}));
        // The rat is due on tick 5 but leaves the generator untouched. Open neighbours must be
        // looked for before drawing, since with none of them open the repeated draws would never
        // find a step to accept.
        expect_nothing_drawn_since(99);
    }
}

TEST(Update, AStuckMonsterDoesNotStopTheOthers) {
    Level level = fixtures::rock();
    set_cell(level, 10, 10, CellType::Floor);
    add_monster(level, MonsterType::Rat, 10, 10);
    fill(level, 20, 10, 21, 10);
    add_monster(level, MonsterType::Rat, 20, 10);
    auto p = player_at(30, 30);
    MessageLog log;
    random::seed_thread_rng(4);
    // The stuck rat comes first in the list, so the second one moves only if update goes on past
    // it. Its single way out is (21, 10), whatever the seed.
    level.update(0, p, log);
    EXPECT_EQ(level.monsters[0]->get_immutable_position().x, 10U);
    EXPECT_EQ(level.monsters[1]->get_immutable_position().x, 21U);
}

TEST(Update, ManyTicksKeepMonstersOnFloorAndApart) {
    random::seed_thread_rng(8);
    Level level = fixtures::two_rooms();
    const std::pair<std::uint64_t, std::uint64_t> spots[] = {{2, 2}, {3, 2},  {4, 2},  {2, 3},
                                                             {8, 4}, {10, 6}, {14, 2}, {12, 5}};
    for (const auto& [x, y] : spots) {
        add_monster(level, MonsterType::Rat, x, y).life = 1000;
    }
    // The player stands on rock, out of every monster's reach.
    auto p = player_at(0, 0);
    MessageLog log;
    for (int i = 0; i < 2000; ++i) {
        // The tick stays at 0, so all eight rats are due in each of the 2000 updates and keep
        // crowding each other.
        level.update(0, p, log);
        std::set<std::pair<std::uint64_t, std::uint64_t>> taken;
        for (const auto& m : level.monsters) {
            const auto& at = m->get_immutable_position();
            ASSERT_NE(level.cell_at(at.x, at.y), CellType::Wall) << "step " << i;
            // Inserting a cell that is already in the set reports false, which is how two rats on
            // one cell are caught. The set is rebuilt after each update, so cells left earlier do
            // not count.
            ASSERT_TRUE(taken.insert({at.x, at.y}).second) << "two monsters share a cell";
        }
    }
    EXPECT_TRUE(log.empty());
}

// --- update: attacks ---------------------------------------------------------------------

struct AttackDraws {
    std::uint64_t hit;
    std::uint64_t blow;
};

// Replays the draws of a rat whose only way out is the step right onto the player: step
// choices until "right" comes up, then the rat's hit, then the player's counter-blow.
AttackDraws rat_attack_draws(std::uint64_t seed) {
    random::Rng reference(seed);
    std::uint64_t choice = 0;
    do {
        choice = reference.uniform_inclusive(0, 4);
    } while (choice != 1);
    AttackDraws draws{};
    // The order of these two draws must follow that of update. Swapped, the value meant for the
    // rat's hit of 1 to 2 would be used up by the player's blow of 1 to 3, and both numbers would
    // be wrong.
    draws.hit = reference.uniform_inclusive(1, 2);
    draws.blow = reference.uniform_inclusive(1, 3);
    return draws;
}

// The pointer refers to a monster owned by the level's list. It survives moving the struct, but
// must not be used once update has cleared the rat or a test has replaced that list entry.
struct Corridor {
    Level level;
    monster::Orc* rat;
};

// (5, 5) and (6, 5) are floor; the rat on (5, 5) can only step onto (6, 5).
Corridor rat_next_to_player(std::uint64_t rat_life) {
    Corridor c{fixtures::rock(), nullptr};
    fill(c.level, 5, 5, 6, 5);
    c.rat = &add_monster(c.level, MonsterType::Rat, 5, 5);
    c.rat->life = rat_life;
    return c;
}

// The log is newest first, so the counter-blow stands above the hit that caused it, and older
// messages sink. With a hit of 2 and a blow of 3, the player drops from 30 to 28 and the rat from
// 100 to 97. A life of 100 keeps the rat alive through any blow.
TEST(Update, SteppingOntoThePlayerIsAnAttackAnsweredByACounterBlow) {
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        SCOPED_TRACE(seed);
        const AttackDraws draws = rat_attack_draws(seed);
        auto c = rat_next_to_player(100);
        auto p = player_at(6, 5);
        MessageLog log{"older"};
        random::seed_thread_rng(seed);
        c.level.update(0, p, log);

        EXPECT_EQ(p.life, 30 - static_cast<std::int16_t>(draws.hit));
        EXPECT_EQ(log, (MessageLog{"you hit rat for " + std::to_string(draws.blow) + " damage.",
                                   "rat hits you for " + std::to_string(draws.hit) + " damage.",
                                   "older"}));
        EXPECT_EQ(c.rat->life, 100 - draws.blow);
        EXPECT_EQ(c.rat->position, (position::Position{0, 5, 5})) << "back on its own cell";
        EXPECT_EQ(p.experience, 0U);
    }
}

TEST(Update, ACounterBlowCanKillWithoutExperience) {
    // With a life of 1, even the weakest blow kills, so the outcome does not depend on the seed;
    // only the numbers in the messages do.
    auto c = rat_next_to_player(1);
    auto p = player_at(6, 5);
    MessageLog log;
    random::seed_thread_rng(2);
    // Computing this after seeding does no harm, because the replay uses its own generator and
    // leaves the thread's one alone.
    const AttackDraws draws = rat_attack_draws(2);
    c.level.update(0, p, log);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0], "you hit rat for " + std::to_string(draws.blow) + " damage and kill it.");
    EXPECT_EQ(log[1], "rat hits you for " + std::to_string(draws.hit) + " damage.");
    EXPECT_EQ(p.experience, 0U);
    EXPECT_TRUE(c.level.monsters.empty()) << "the dead rat is cleared in the same update";
}

TEST(Update, AMonsterThatKillsThePlayerStaysOnHisCell) {
    auto c = rat_next_to_player(100);
    // The rat hits for at least 1, so a life of 1 is always lost. Unlike an attacker whose victim
    // survives, the rat is not put back on (5, 5).
    auto p = player_at(6, 5, 1);
    MessageLog log;
    random::seed_thread_rng(6);
    const AttackDraws draws = rat_attack_draws(6);
    c.level.update(0, p, log);
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(c.rat->position, (position::Position{0, 6, 5}));
    ASSERT_EQ(log.size(), 2U);
    // The counter-blow is still struck and logged although the player's life has already reached
    // 0.
    EXPECT_EQ(log[0], "you hit rat for " + std::to_string(draws.blow) + " damage.");
}

TEST(Update, AHitIsFlooredAtZeroLife) {
    auto c = rat_next_to_player(100);
    // Replacing the entry destroys the rat, so c.rat must not be used from here on. The skeleton's
    // interval of 10 makes it due on tick 0.
    c.level.monsters[0] = monster::create_monster_by_type(MonsterType::Skeleton, {0, 5, 5});
    // A range of a single value fixes the hit at 5 without any seeding. Life goes from 3 to 0 and
    // not to -2, while the message still reports the full 5.
    dynamic_cast<monster::Orc&>(*c.level.monsters[0]).damage_range = {5, 5};
    auto p = player_at(6, 5, 3);
    MessageLog log;
    c.level.update(0, p, log);
    EXPECT_EQ(p.life, 0);
    EXPECT_EQ(log.back(), "skeleton hits you for 5 damage.");
}

// --- update: clearing --------------------------------------------------------------------

TEST(Update, ClearsOneCollectedArtifactPerCallEarliestFirst) {
    Level level = open_floor();
    // The addresses serve as identities: comparing them later shows which artifacts are left and
    // that their order has not changed.
    auto* keep_first = &add_chest(level, 2, 2, 10);
    add_chest(level, 3, 2, 0);  // opened: the first to go
    auto* keep_second = &add_potion(level, 4, 2, 5);
    auto& gone_second = add_potion(level, 5, 2, 5);
    gone_second.collected = true;
    auto p = player_at(60, 30);
    MessageLog log;

    level.update(1, p, log);
    ASSERT_EQ(level.artifacts.size(), 3U);
    EXPECT_EQ(level.artifacts[0].get(), keep_first);
    EXPECT_EQ(level.artifacts[1].get(), keep_second);
    EXPECT_EQ(level.artifacts[2].get(), &gone_second);

    level.update(2, p, log);
    ASSERT_EQ(level.artifacts.size(), 2U);
    EXPECT_EQ(level.artifacts[0].get(), keep_first);
    EXPECT_EQ(level.artifacts[1].get(), keep_second);

    // Nothing collected is left, so a further update must leave both remaining artifacts in place.
    level.update(3, p, log);
    EXPECT_EQ(level.artifacts.size(), 2U);
}

TEST(Update, ClearsOneDeadMonsterPerCallEarliestFirst) {
    Level level = open_floor();
    auto* alive_a = &add_monster(level, MonsterType::Rat, 2, 2);
    add_monster(level, MonsterType::Rat, 3, 2).life = 0;
    auto* alive_b = &add_monster(level, MonsterType::Orc, 4, 2);
    auto* dead_second = &add_monster(level, MonsterType::Orc, 5, 2);
    dead_second->life = 0;
    auto p = player_at(60, 30);
    MessageLog log;

    // No monster acts on ticks 1 and 2, because neither 5 nor 10 divides them. Only the clearing
    // can change the list.
    level.update(1, p, log);
    ASSERT_EQ(level.monsters.size(), 3U);
    EXPECT_EQ(level.monsters[0].get(), alive_a);
    EXPECT_EQ(level.monsters[1].get(), alive_b);
    EXPECT_EQ(level.monsters[2].get(), dead_second);

    level.update(2, p, log);
    ASSERT_EQ(level.monsters.size(), 2U);
    EXPECT_EQ(level.monsters[0].get(), alive_a);
    EXPECT_EQ(level.monsters[1].get(), alive_b);
}

TEST(UpdateDeathTest, AStepIntervalOfZeroIsAnInternalError) {
    Level level = open_floor();
    // Built directly, since the kinds made by create_monster_by_type have intervals above 0. The 0
    // after the position is the step interval; testing whether it divides a tick would be a
    // division by zero, so update has to exit first.
    level.monsters.push_back(std::make_unique<monster::Orc>(
        "ghost", "g", monster::DamageRange{1, 1}, 1, position::Position{0, 5, 5}, 1, 0, 7));
    auto p = player_at(60, 30);
    MessageLog log;
    EXPECT_EXIT(level.update(3, p, log), ::testing::ExitedWithCode(101), "step interval");
}

}  // namespace
}  // namespace kelvorn
