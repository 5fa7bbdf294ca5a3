/*
 * Drives a whole game through its rules without a screen or keys: moving, climbing, fighting,
 * collecting, drinking, and deciding whether it is running, won or lost. Most tests build the same
 * four linked levels of two rooms, with the start at (3, 4) and the end at (13, 4), and change a
 * few cells, monsters or artifacts. The single actions are tested first, then player_steps, which
 * chains them: move, fight, step back if the monster survives, collect. The actions share the
 * player, the levels and one log with the newest message in front, so expected logs read backwards
 * in time.
 */
#include "rules/game.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using fixtures::add_chest;
using fixtures::add_monster;
using fixtures::add_potion;
using fixtures::place;
using fixtures::set_cell;
using game::Game;
using game::GameState;
using game::Offset;
using level::CellType;
using message_log::MessageLog;
using monster::MonsterType;
using position::Position;

// --- construction ------------------------------------------------------------------------

TEST(Game, HandBuiltLevelsPutThePlayerOnTheFirstStart) {
    // Life 25 differs from the default, so a constructor that reset the player would be noticed.
    Game game = fixtures::dungeon_game(25);
    ASSERT_EQ(game.levels.size(), 4U);
    EXPECT_EQ(game.player.position, (Position{0, 3, 4}));
    EXPECT_EQ(game.player.life, 25) << "the player's values are left as the caller made them";
    EXPECT_EQ(game.player.name, "tester");
    EXPECT_TRUE(game.messages.empty());
    const level::Level& first = game.levels[0];
    // From (3, 4) the neighbouring cells are uncovered, diagonals included, and to the right the
    // view reaches two cells, to (5, 4). Column 6 is still floor of the same room but must stay
    // hidden.
    EXPECT_TRUE(first.is_discovered(2, 3));
    EXPECT_TRUE(first.is_discovered(4, 5));
    EXPECT_TRUE(first.is_discovered(5, 4)) << "the ray to the right";
    EXPECT_FALSE(first.is_discovered(6, 4));
    EXPECT_EQ(fixtures::discovered_count(game.levels[1]), 0U);
    EXPECT_EQ(game.get_game_state(), GameState::Running);
}

TEST(Game, GeneratedLevelsAreLinkedAndThePlayerStartsOnTheFirstStart) {
    // This constructor generates its own levels, so the seed makes the dungeon repeatable. The
    // checks below use the start and end the level reports, not fixed coordinates.
    random::seed_thread_rng(7);
    Game game(fixtures::hero());
    ASSERT_EQ(game.levels.size(), game::LEVEL_COUNT);
    for (std::uint64_t i = 0; i < game::LEVEL_COUNT; ++i) {
        SCOPED_TRACE(i);
        const level::Level& level = game.levels[i];
        EXPECT_EQ(level.index, i);
        EXPECT_EQ(level.cell_at(level.start.x, level.start.y),
                  i == 0 ? CellType::Start : CellType::StairsUp);
        EXPECT_EQ(level.cell_at(level.end.x, level.end.y),
                  i + 1 == game::LEVEL_COUNT ? CellType::Exit : CellType::StairsDown);
    }
    const level::Level& first = game.levels[0];
    EXPECT_EQ(game.player.position, (Position{0, first.start.x, first.start.y}));
    EXPECT_TRUE(first.is_discovered(first.start.x, first.start.y));
    EXPECT_TRUE(first.is_discovered(first.start.x + 1, first.start.y + 1));
    EXPECT_TRUE(game.messages.empty());
    EXPECT_EQ(game.player.life, player::PLAYER_START_LIFE);
}

TEST(GameDeathTest, ALevelIndexOutsideTheGameIsAnInternalError) {
    Game game = fixtures::dungeon_game();
    // Four levels have the indices 0 to 3, so 4 is the first one outside. The program must stop
    // with code 101 and name the index.
    EXPECT_EXIT(game.get_mutable_level(4), ::testing::ExitedWithCode(101), "level index 4");
}

// --- moves -------------------------------------------------------------------------------

TEST(MovePlayer, RefusedMovesChangeNothingAndAnswerTheReverse) {
    struct Case {
        const char* what;
        std::uint64_t x, y;
        std::int16_t dx, dy;
        bool discover_first;
    };
    const Case cases[] = {
        {"left from column 0", 0, 4, -1, 0, true},
        {"up from row 0", 4, 0, 0, -1, true},
        {"right from column 72", 72, 4, 1, 0, true},
        {"down from row 42", 4, 42, 0, 1, true},
        {"into a wall", 2, 4, -1, 0, true},
        {"into a wall not yet discovered", 2, 4, -1, 0, false},
        {"far beyond the board", 3, 4, 300, 0, true},
        {"far left", 3, 4, -300, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = fixtures::dungeon_game();
        level::Level& first = game.get_mutable_level(0);
        // These four cells are rock in the hand-built level. They are opened so that the player of
        // the edge cases stands on floor, as he would in play.
        set_cell(first, 0, 4, CellType::Floor);
        set_cell(first, 4, 0, CellType::Floor);
        set_cell(first, 72, 4, CellType::Floor);
        set_cell(first, 4, 42, CellType::Floor);
        // Building the game has already uncovered the cells around the start. Clearing them lets
        // the case without discovery begin with nothing known.
        first.discovered.fill(0);
        // The position is written directly instead of through place(), because place() would also
        // uncover the surroundings.
        game.player.position = {0, c.x, c.y};
        if (c.discover_first) {
            first.discover(game.player.position);
        }
        // A copy, taken after the optional discovery, so the comparison at the end shows that a
        // refused move uncovers nothing either.
        const auto discovered_before = first.discovered;

        // A refused move still answers the reverse offset: (-1, 0) gives (1, 0), just as a
        // successful one does. A caller therefore cannot tell from the answer whether the player
        // moved. In the far left case 3 - 300 falls below 0, which an unsigned coordinate cannot
        // hold, so it must be refused and not wrap.
        const Offset back = game.move_player(c.dx, c.dy);
        EXPECT_EQ(back,
                  (Offset{static_cast<std::int16_t>(-c.dx), static_cast<std::int16_t>(-c.dy)}));
        EXPECT_EQ(game.player.position, (Position{0, c.x, c.y}));
        EXPECT_TRUE(game.messages.empty());
        EXPECT_EQ(first.discovered, discovered_before);
    }
}

TEST(MovePlayer, AnOrdinaryStepMovesAndUncoversAhead) {
    Game game = fixtures::dungeon_game();
    // Column 6 is hidden from column 3 and comes into view from column 4, so the check after the
    // move can only succeed if the step itself uncovers cells.
    ASSERT_FALSE(game.levels[0].is_discovered(6, 4));
    EXPECT_EQ(game.move_player(1, 0), (Offset{-1, 0}));
    EXPECT_EQ(game.player.position, (Position{0, 4, 4}));
    EXPECT_TRUE(game.levels[0].is_discovered(6, 4));
    EXPECT_TRUE(game.messages.empty());

    EXPECT_EQ(game.move_player(0, 1), (Offset{0, -1}));
    EXPECT_EQ(game.player.position, (Position{0, 4, 5}));
}

TEST(MovePlayer, MonstersAndArtifactsDoNotStopAMove) {
    Game game = fixtures::dungeon_game();
    add_monster(game.levels[0], MonsterType::Orc, 4, 4);
    add_chest(game.levels[0], 3, 5, 10);
    EXPECT_EQ(game.move_player(1, 0), (Offset{-1, 0}));
    EXPECT_EQ(game.player.position, (Position{0, 4, 4}));
    // One call can change both coordinates: (4, 4) plus (-1, 1) is (3, 5), the cell with the
    // chest.
    game.move_player(-1, 1);
    EXPECT_EQ(game.player.position, (Position{0, 3, 5}));
    EXPECT_EQ(game.levels[0].artifacts.size(), 1U) << "moving does not collect";
    EXPECT_EQ(game.player.gold, 0U);
}

TEST(MovePlayer, StairsClimbBothWays) {
    struct Case {
        const char* what;
        std::uint64_t level, x, y;
        std::int16_t dx, dy;
        const char* message;
        Position arrival;
    };
    // Going down arrives on the start of the next level, going up on the end of the one before.
    // Messages count levels from 1: stepping from (13, 5) to the stairs at (13, 4) on index 2
    // leads to index 3, named "level 4". With offset (0, 0) the cell under the player is the
    // target, so standing on stairs climbs them again.
    const Case cases[] = {
        {"down from the first level", 0, 12, 4, 1, 0, "you climb down to level 2.", {1, 3, 4}},
        {"down to the last level", 2, 13, 5, 0, -1, "you climb down to level 4.", {3, 3, 4}},
        {"up to the first level", 1, 4, 4, -1, 0, "you climb up to level 1.", {0, 13, 4}},
        {"up from the last level", 3, 3, 3, 0, 1, "you climb up to level 3.", {2, 13, 4}},
        {"standing on stairs down, no offset",
         1,
         13,
         4,
         0,
         0,
         "you climb down to level 3.",
         {2, 3, 4}},
        {"standing on stairs up, no offset", 1, 3, 4, 0, 0, "you climb up to level 1.", {0, 13, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = fixtures::dungeon_game();
        place(game, c.level, c.x, c.y);
        // After a climb the way back is (0, 0), since the opposite of the step would point to a
        // cell beside the arrival on the new level. Applied there, it takes the stairs under the
        // player.
        EXPECT_EQ(game.move_player(c.dx, c.dy), (Offset{0, 0}));
        EXPECT_EQ(game.player.position, c.arrival);
        EXPECT_EQ(game.messages, MessageLog{c.message});
        const level::Level& there = game.levels[c.arrival.level];
        EXPECT_TRUE(there.is_discovered(c.arrival.x - 1, c.arrival.y - 1))
            << "the arrival is uncovered";
    }
}

TEST(MovePlayerDeathTest, StairsLeadingOutOfTheDungeonAreAnInternalError) {
    {
        Game game = fixtures::dungeon_game();
        // Stairs down on the last level would lead to index 4, which does not exist. The second
        // block tries the other end, stairs up on the first level; there the pattern leaves the
        // number open.
        set_cell(game.levels[3], 12, 4, CellType::StairsDown);
        place(game, 3, 11, 4);
        EXPECT_EXIT(game.move_player(1, 0), ::testing::ExitedWithCode(101), "level index 4");
    }
    {
        Game game = fixtures::dungeon_game();
        set_cell(game.levels[0], 4, 4, CellType::StairsUp);
        EXPECT_EXIT(game.move_player(1, 0), ::testing::ExitedWithCode(101), "level index");
    }
}

// --- fights ------------------------------------------------------------------------------

TEST(Fight, NoMonsterNoFight) {
    Game game = fixtures::dungeon_game();
    // True means that the player may stay on the cell, which is also the answer when nobody is
    // there to fight.
    EXPECT_TRUE(game.player_fights_monster());
    EXPECT_TRUE(game.messages.empty());
}

TEST(Fight, AKillEarnsExperienceAndLetsThePlayerStay) {
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        Game game = fixtures::dungeon_game();
        auto& rat = add_monster(game.levels[0], MonsterType::Rat, 4, 4);
        // With life 1, a blow of 1 to 3 kills whatever is drawn.
        rat.life = 1;
        game.move_player(1, 0);
        // The fight and the reference generator start from the same seed, so the reference
        // foretells the blow. This holds as long as the fight draws the player's damage first and
        // with the same bounds, 1 to 3. Seeding comes right before the fight so that no earlier
        // draw can shift the sequence.
        random::seed_thread_rng(seed);
        random::Rng reference(seed);
        const std::uint64_t blow = reference.uniform_inclusive(1, 3);

        EXPECT_TRUE(game.player_fights_monster());
        EXPECT_TRUE(rat.is_dead());
        EXPECT_EQ(game.player.experience, 5U);
        EXPECT_EQ(game.messages,
                  MessageLog{"you hit rat for " + std::to_string(blow) + " damage and kill it."});
        EXPECT_EQ(game.player.life, 30);
        // The dead monster stays in the list for now, which also keeps the reference `rat` valid
        // for the checks above.
        EXPECT_EQ(game.levels[0].monsters.size(), 1U) << "the body stays until the update";
    }
}

TEST(Fight, ASurvivorStrikesBackAndThePlayerMustStepBack) {
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        SCOPED_TRACE(seed);
        Game game = fixtures::dungeon_game();
        auto& orc = add_monster(game.levels[0], MonsterType::Orc, 4, 4);
        orc.life = 100;
        game.move_player(1, 0);
        random::seed_thread_rng(seed);
        random::Rng reference(seed);
        const std::uint64_t blow = reference.uniform_inclusive(1, 3);
        // The order of the two draws is part of the test: first the player's blow of 1 to 3, then
        // the orc's hit of 2 to 3. Swapping them in the game would change the results for a given
        // seed.
        const std::uint64_t hit = reference.uniform_inclusive(2, 3);

        EXPECT_FALSE(game.player_fights_monster());
        EXPECT_EQ(orc.life, 100 - blow);
        EXPECT_EQ(game.player.life, 30 - static_cast<std::int16_t>(hit));
        EXPECT_EQ(game.player.experience, 0U);
        // The orc's answer is the later message and so stands first.
        EXPECT_EQ(game.messages,
                  (MessageLog{"orc hits you for " + std::to_string(hit) + " damage.",
                              "you hit orc for " + std::to_string(blow) + " damage."}));
    }
}

TEST(Fight, TheBlowBackFloorsLifeAtZero) {
    Game game = fixtures::dungeon_game(30);
    // Life 2 against a fixed hit of 3 would give -1; it must stop at 0, which already counts as
    // dead. The orc stands on the player's own cell, so no move is needed before the fight.
    game.player.life = 2;
    auto& orc = add_monster(game.levels[0], MonsterType::Orc, 3, 4);
    orc.life = 100;
    orc.damage_range = {3, 3};
    EXPECT_FALSE(game.player_fights_monster());
    EXPECT_EQ(game.player.life, 0);
    EXPECT_EQ(game.messages.front(), "orc hits you for 3 damage.");
    EXPECT_EQ(game.get_game_state(), GameState::Dead);
}

TEST(Fight, ABodyLyingOnTheCellIsNotFoughtAgain) {
    Game game = fixtures::dungeon_game();
    // A monster with life 0 that is still in the list stands for a body not yet cleared away.
    // Fighting it again would earn its experience twice.
    add_monster(game.levels[0], MonsterType::Skeleton, 4, 4).life = 0;
    game.move_player(1, 0);
    EXPECT_TRUE(game.player_fights_monster());
    EXPECT_EQ(game.player.experience, 0U);
    EXPECT_TRUE(game.messages.empty());
}

// --- collecting --------------------------------------------------------------------------

TEST(Collect, TakesWhatLiesOnThePlayersCell) {
    Game game = fixtures::dungeon_game();
    game.player_collects_artifact();
    EXPECT_TRUE(game.messages.empty()) << "nothing lies on the start";

    add_chest(game.levels[0], 4, 4, 25);
    game.move_player(1, 0);
    game.player_collects_artifact();
    EXPECT_EQ(game.player.gold, 25U);
    EXPECT_EQ(game.messages, MessageLog{"opened chest and collected 25 gold."});
}

TEST(Collect, TheDeadPickNothingUp) {
    Game game = fixtures::dungeon_game();
    add_potion(game.levels[0], 3, 4, 7);
    add_chest(game.levels[0], 4, 4, 10);
    // The potion lies under the player and the chest one step away, so both kinds are tried with
    // life 0. move_player itself does not ask whether he is alive; the refusal has to come from
    // the collecting.
    game.player.life = 0;
    game.player_collects_artifact();
    EXPECT_EQ(game.player.life, 0) << "a potion does not bring him back";
    game.move_player(1, 0);
    game.player_collects_artifact();
    EXPECT_EQ(game.player.gold, 0U);
    EXPECT_TRUE(game.messages.empty());
    EXPECT_EQ(game.get_game_state(), GameState::Dead);
}

// --- an arrow's step: move, fight and step back, collect ------------------------------------

TEST(PlayerSteps, SurvivedMonsterSendsThePlayerBackThenHeCollects) {
    Game game = fixtures::dungeon_game();
    add_monster(game.levels[0], MonsterType::Orc, 4, 4).life = 100;
    // The chest lies on the cell the player leaves. He can only have its gold if collecting runs
    // after the step back, and the chest message in front of the two fight messages shows that
    // order.
    add_chest(game.levels[0], 3, 4, 10);
    random::seed_thread_rng(1);
    game.player_steps(1, 0);
    EXPECT_EQ(game.player.position, (Position{0, 3, 4}));
    ASSERT_EQ(game.messages.size(), 3U);
    EXPECT_EQ(game.messages[0], "opened chest and collected 10 gold.");
    // rfind with position 0 tests for a prefix. The damage at the end of the message depends on
    // the draw and is left out.
    EXPECT_EQ(game.messages[1].rfind("orc hits you for ", 0), 0U);
    EXPECT_EQ(game.messages[2].rfind("you hit orc for ", 0), 0U);
}

TEST(PlayerSteps, AKillLetsThePlayerStayAndCollect) {
    Game game = fixtures::dungeon_game();
    // Any blow kills a rat with life 1, so no seed is needed. The chest shares its cell and must
    // be collected there, since no step back follows.
    add_monster(game.levels[0], MonsterType::Rat, 4, 4).life = 1;
    add_chest(game.levels[0], 4, 4, 15);
    game.player_steps(1, 0);
    EXPECT_EQ(game.player.position, (Position{0, 4, 4}));
    EXPECT_EQ(game.player.experience, 5U);
    EXPECT_EQ(game.player.gold, 15U);
    ASSERT_EQ(game.messages.size(), 2U);
    EXPECT_EQ(game.messages[0], "opened chest and collected 15 gold.");
}

TEST(PlayerSteps, SteppingBackOntoStairsClimbsThem) {
    // From the second level's stairs up into an orc: the step back lands on the stairs.
    Game game = fixtures::dungeon_game();
    // (3, 4) on the second level is its stairs up. Placing the player there does not climb; the
    // step back from (4, 4) goes through move_player and does, which ends on the first level's
    // stairs down at (13, 4).
    place(game, 1, 3, 4);
    add_monster(game.levels[1], MonsterType::Orc, 4, 4).life = 100;
    random::seed_thread_rng(2);
    game.player_steps(1, 0);
    EXPECT_EQ(game.player.position, (Position{0, 13, 4}));
    ASSERT_EQ(game.messages.size(), 3U);
    EXPECT_EQ(game.messages[0], "you climb up to level 1.");
}

TEST(PlayerSteps, AStepBackAfterAClimbClimbsBack) {
    // Down the stairs onto an orc standing on the arrival: the (0, 0) step back climbs up.
    Game game = fixtures::dungeon_game();
    place(game, 0, 12, 4);
    // The orc waits at (3, 4), the arrival, which is also a stairs up cell. The step down answers
    // (0, 0), the orc survives with life 100, and moving by (0, 0) takes those stairs. The log
    // then holds four messages: climb down, blow, hit, climb up, the newest first.
    add_monster(game.levels[1], MonsterType::Orc, 3, 4).life = 100;
    random::seed_thread_rng(3);
    game.player_steps(1, 0);
    EXPECT_EQ(game.player.position, (Position{0, 13, 4}));
    ASSERT_EQ(game.messages.size(), 4U);
    EXPECT_EQ(game.messages[0], "you climb up to level 1.");
    EXPECT_EQ(game.messages[3], "you climb down to level 2.");
}

TEST(PlayerSteps, APotionAtFullLifeWithAFullInventoryIsOfferedOnEveryStep) {
    Game game = fixtures::dungeon_game();
    ASSERT_TRUE(game.player.add_to_inventory(fixtures::potion_worth(5)));
    ASSERT_TRUE(game.player.add_to_inventory(fixtures::potion_worth(5)));
    place(game, 0, 2, 4);
    add_potion(game.levels[0], 2, 4, 7);
    // The refused move answers a way back too, but it is not used, as no monster survives here.
    // The step goes straight on to collecting, so the message comes once per step.
    game.player_steps(-1, 0);  // into the wall: no move, collection runs again
    game.player_steps(-1, 0);
    EXPECT_EQ(game.player.position, (Position{0, 2, 4}));
    EXPECT_EQ(game.messages, (MessageLog{"inventory is full.", "inventory is full."}));
    EXPECT_EQ(game.levels[0].artifacts.size(), 1U);
}

// --- drinking ----------------------------------------------------------------------------

TEST(PlayerDrinksPotion, DrinksTheNewestAndNamesItsWholeAmount) {
    struct Case {
        const char* name;
        std::int16_t life;
        std::vector<std::uint64_t> potions;  // oldest first
        std::int16_t life_after;
        MessageLog messages;
    };
    const Case cases[] = {
        {"full life keeps the potions", 30, {4, 7}, 30, {}},
        {"empty inventory", 20, {}, 20, {}},
        {"drinks the newest",
         20,
         {4, 7},
         27,
         {"used a potion from inventory and gained 7 health."}},
        {"capped, whole amount named",
         28,
         {6},
         30,
         {"used a potion from inventory and gained 6 health."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game game = fixtures::dungeon_game();
        game.player.life = c.life;
        for (const std::uint64_t health : c.potions) {
            // Pushed straight into the list so that the order is set by hand: the last one is the
            // newest. With life 20 and potions of 4 and 7, the 7 goes first and life becomes 27.
            game.player.inventory.push_back(fixtures::potion_worth(health));
        }
        game.messages.push_front("older");
        game.player_drinks_potion();
        EXPECT_EQ(game.player.life, c.life_after);
        // A drink writes one message and a refusal none, so the number of expected messages is
        // also the number of potions that must be gone.
        const std::size_t drunk = c.messages.size();
        EXPECT_EQ(game.player.inventory.size(), c.potions.size() - drunk);
        // "older" was in the log before, so it belongs behind a new message. In the capped case 28
        // + 6 stops at 30, yet the message names 6, unlike a potion drunk from the floor, which
        // names the health gained.
        MessageLog expected = c.messages;
        expected.push_back("older");
        EXPECT_EQ(game.messages, expected);
    }
}

// --- state and tick ----------------------------------------------------------------------

TEST(GameState, DeadComesBeforeWon) {
    struct Case {
        const char* what;
        std::uint64_t level, x, y;
        std::int16_t life;
        GameState want;
    };
    // The state follows from life and the cell under the player. The exit appears once with life 1
    // and once with 0, so that these two rows differ in life alone and show which check comes
    // first.
    const Case cases[] = {
        {"on the floor", 0, 4, 4, 30, GameState::Running},
        {"on the start", 0, 3, 4, 1, GameState::Running},
        {"on stairs", 2, 13, 4, 30, GameState::Running},
        {"on the exit", 3, 13, 4, 1, GameState::Won},
        {"dead on the exit", 3, 13, 4, 0, GameState::Dead},
        {"dead on the floor", 1, 4, 4, 0, GameState::Dead},
        {"below 0", 1, 4, 4, -3, GameState::Dead},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = fixtures::dungeon_game();
        place(game, c.level, c.x, c.y);
        game.player.life = c.life;
        EXPECT_EQ(game.get_game_state(), c.want);
    }
}

TEST(GameState, WalkingOntoTheExitWins) {
    Game game = fixtures::dungeon_game();
    place(game, 3, 12, 4);
    // The exit is not a staircase: the player stays on the cell he stepped on, and the state is
    // read from there.
    game.move_player(1, 0);
    EXPECT_EQ(game.player.position, (Position{3, 13, 4}));
    EXPECT_EQ(game.get_game_state(), GameState::Won);
}

TEST(UpdateLevel, OnlyTheCurrentLevelMoves) {
    Game game = fixtures::dungeon_game();
    // Both levels get a rat on the same cell, so the level the player is on is what sets them
    // apart.
    add_monster(game.levels[0], MonsterType::Rat, 10, 2);
    add_monster(game.levels[1], MonsterType::Rat, 10, 2);
    place(game, 1, 3, 4);
    game.update_level(0);
    EXPECT_EQ(game.levels[0].monsters[0]->get_immutable_position(), (Position{0, 10, 2}));
    // The new cell is left open, because what matters here is that the rat has moved at all.
    EXPECT_NE(game.levels[1].monsters[0]->get_immutable_position(), (Position{1, 10, 2}));
}

}  // namespace
}  // namespace kelvorn
