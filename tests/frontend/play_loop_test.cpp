/*
 * Runs single passes of the game loop with hand-made events and checks the outcome, the player,
 * the messages and whether the level moved. The third argument of run_pass is the tick: tests that
 * watch the level step use tick 0, where the fixture's rat moves, and tests of a key's own effect
 * start at tick 1, where no monster is due. A quit press ends the pass before the level step,
 * while the end of the game is reported after it. New messages go to the front, so index 0 is the
 * newest.
 */
#include "frontend/play_loop.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "key_fixtures.hpp"
#include "rules/random.hpp"
#include "screen_fixtures.hpp"

namespace kelvorn {
namespace {

using namespace screen_fixtures;
using monster::MonsterType;
using play_loop::PassOutcome;
using tui::Event;
using tui::Key;
using tui::KeyEvent;
using tui::KeyKind;
using tui::Modifiers;

using key_fixtures::letter;
using key_fixtures::press;

constexpr std::string_view VERSION = key_fixtures::TEST_VERSION;

// The key part stays default, so the type alone has to keep this event from being read as a press.
Event resize() {
    return Event{Event::Type::Resize, KeyEvent{}};
}

// A game whose player stands at (12, 10) with a rat far off at (25, 14): on tick 0 every monster
// acts (and one that can step always does), so the rat's position tells whether the level ticked.
struct Fixture {
    game::Game game = room_game();
    monster::Orc* rat = nullptr;

    Fixture() {
        // A fixed seed makes the random rolls on this thread repeat from run to run.
        random::seed_thread_rng(7);
        rat = &add_monster(game.levels[0], MonsterType::Rat, 25, 14);
    }
    // Tells something only after a pass on tick 0; on tick 1 an unmoved rat proves nothing.
    bool level_ticked() const { return rat->position != position::Position{0, 25, 14}; }
};

// Each case has to leave the player and the log alone and still let the rat move. Upper-case
// letters are not commands, nor is q as a release or a repeat, and Ctrl+C does not end the loop.
TEST(PlayLoop, KeysThatDoNothingStillTick) {
    struct Case {
        const char* name;
        std::optional<Event> event;
    };
    const Modifiers ctrl{.ctrl = true};
    const Case cases[] = {
        {"no event (idle wait)", std::nullopt},
        {"P", letter(U'P')},
        {"V", letter(U'V')},
        {"Q", letter(U'Q', Modifiers{.shift = true})},
        {"Ctrl+C", letter(U'c', ctrl)},
        {"x", letter(U'x')},
        {"Enter", press(Key::Enter)},
        {"Esc", press(Key::Esc)},
        {"release of q", letter(U'q', {}, KeyKind::Release)},
        {"repeat of q", letter(U'q', {}, KeyKind::Repeat)},
        {"release of Left", Event{Event::Type::Key, KeyEvent{Key::Left, 0, {}, KeyKind::Release}}},
        {"resize", resize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case, because level_ticked compares with the rat's first position.
        Fixture f;
        const auto before = f.game.player.position;
        EXPECT_EQ(play_loop::run_pass(f.game, c.event, 0, VERSION), PassOutcome::Continue);
        EXPECT_TRUE(f.game.messages.empty());
        EXPECT_EQ(f.game.player.position, before);
        EXPECT_TRUE(f.level_ticked());
    }
}

// The keys a shared keyboard hands to the game: the table's, whatever the modifiers.
TEST(PlayLoop, GameKeysAreTheTablesKeys) {
    struct Case {
        const char* name;
        Event event;
        bool game_key;
    };
    const Case cases[] = {
        {"Left", press(Key::Left), true},
        {"Right", press(Key::Right), true},
        {"Up", press(Key::Up), true},
        {"Down", press(Key::Down), true},
        {"Shift+Down", press(Key::Down, Modifiers{.shift = true}), true},
        {"p", letter(U'p'), true},
        {"v", letter(U'v'), true},
        {"q", letter(U'q'), true},
        {"Ctrl+q", letter(U'q', Modifiers{.ctrl = true}), true},
        {"release of q", letter(U'q', {}, KeyKind::Release), true},
        {"P", letter(U'P'), false},
        {"x", letter(U'x'), false},
        {"Enter", press(Key::Enter), false},
        {"Esc", press(Key::Esc), false},
        {"Home", press(Key::Home), false},
        {"F5", press(Key::F5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Judges the key alone, not the kind of event: a release of q counts as a game key here,
        // although run_pass does nothing with it in the test above.
        EXPECT_EQ(play_loop::is_game_key(c.event.key), c.game_key);
    }
}

// The rat would move on tick 0, so its unchanged position shows that the pass returned before the
// level step. Quitting is an outcome of the loop only; the game itself still reports Running.
TEST(PlayLoop, QuitLeavesBeforeTheLevelTicks) {
    for (const Modifiers modifiers :
         {Modifiers{}, Modifiers{.ctrl = true}, Modifiers{.alt = true}}) {
        Fixture f;
        EXPECT_EQ(play_loop::run_pass(f.game, letter(U'q', modifiers), 0, VERSION),
                  PassOutcome::Quit);
        EXPECT_FALSE(f.level_ticked());
        EXPECT_EQ(f.game.get_game_state(), game::GameState::Running);
    }
}

TEST(PlayLoop, ArrowsMoveWhateverTheModifiers) {
    struct Case {
        Event event;
        std::uint64_t x, y;
    };
    const Case cases[] = {
        {press(Key::Left), 11, 10},
        {press(Key::Right), 13, 10},
        {press(Key::Up), 12, 9},
        {press(Key::Down), 12, 11},
        {press(Key::Right, Modifiers{.shift = true}), 13, 10},
        {press(Key::Up, Modifiers{.shift = true, .alt = true, .ctrl = true}), 12, 9},
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(play_loop::run_pass(f.game, c.event, 1, VERSION), PassOutcome::Continue);
        EXPECT_EQ(f.game.player.position, (position::Position{0, c.x, c.y}));
    }
}

TEST(PlayLoop, ArrowIntoAWallStaysAndCollectsAgain) {
    Fixture f;
    f.game.player.position = {0, 10, 10};  // the room's left edge; column 9 is rock
    // Two potions fill the inventory, so the third cannot be picked up. The message about it
    // proves that collecting ran although the player did not move.
    f.game.player.inventory = {potion_worth(3), potion_worth(4)};
    add_potion(f.game.levels[0], 10, 10, 5);
    play_loop::run_pass(f.game, press(Key::Left), 1, VERSION);
    EXPECT_EQ(f.game.player.position, (position::Position{0, 10, 10}));
    ASSERT_EQ(f.game.messages.size(), 1u);
    EXPECT_EQ(f.game.messages.front(), "inventory is full.");
}

TEST(PlayLoop, BumpingASurvivingMonsterStepsBack) {
    Fixture f;
    // With 100 life the orc outlasts the hit, which is what sends the player back to (12, 10).
    add_monster(f.game.levels[0], MonsterType::Orc, 13, 10).life = 100;
    // Tick 1: no monster is due, so only the bump happens.
    EXPECT_EQ(play_loop::run_pass(f.game, press(Key::Right), 1, VERSION), PassOutcome::Continue);
    EXPECT_EQ(f.game.player.position, (position::Position{0, 12, 10}));
    ASSERT_EQ(f.game.messages.size(), 2u);
    // The orc's line is the newer one, so the player struck first. Comparing rfind(text, 0) with 0
    // tests for a prefix and leaves the amount of damage open.
    EXPECT_EQ(f.game.messages[0].rfind("orc hits you for ", 0), 0u) << f.game.messages[0];
    EXPECT_EQ(f.game.messages[1].rfind("you hit orc for ", 0), 0u) << f.game.messages[1];
    EXPECT_LT(f.game.player.life, 30);
}

TEST(PlayLoop, ArrowCollectsWhatLiesOnTheNewCell) {
    Fixture f;
    add_chest(f.game.levels[0], 13, 10).gold = 10;
    play_loop::run_pass(f.game, press(Key::Right), 1, VERSION);
    EXPECT_EQ(f.game.player.gold, 10u);
    ASSERT_FALSE(f.game.messages.empty());
    EXPECT_EQ(f.game.messages.front(), "opened chest and collected 10 gold.");
}

TEST(PlayLoop, PDrinksTheNewestPotionThroughTheGame) {
    // Which potion, how much life and the line logged are the game's rules; the key only calls it.
    Fixture f;
    f.game.player.life = 20;
    // The newest potion is the one at the back: 20 + 7 = 27, and the potion worth 4 remains.
    f.game.player.inventory = {potion_worth(4), potion_worth(7)};
    EXPECT_EQ(play_loop::run_pass(f.game, letter(U'p'), 1, VERSION), PassOutcome::Continue);
    EXPECT_EQ(f.game.player.life, 27);
    EXPECT_EQ(f.game.player.inventory.size(), 1u);
    ASSERT_EQ(f.game.messages.size(), 1u);
    EXPECT_EQ(f.game.messages.front(), "used a potion from inventory and gained 7 health.");
}

TEST(PlayLoop, VersionLineGoesOnTopEachTime) {
    Fixture f;
    // An older entry shows that each press adds a line and replaces nothing, not even an identical
    // line.
    f.game.messages.push_front("older");
    play_loop::run_pass(f.game, letter(U'v'), 1, VERSION);
    play_loop::run_pass(f.game, letter(U'v', Modifiers{.alt = true}), 2, VERSION);
    ASSERT_EQ(f.game.messages.size(), 3u);
    EXPECT_EQ(f.game.messages[0], "You are playing version 'v1.2-test'.");
    EXPECT_EQ(f.game.messages[1], "You are playing version 'v1.2-test'.");
    EXPECT_EQ(f.game.messages[2], "older");
}

TEST(PlayLoop, GameOverAfterTheLevelTick) {
    {
        SCOPED_TRACE("stepping onto the exit");
        Fixture f;
        // Level 3 is the last one, so (28, 10), one step to the right, is the exit.
        f.game.player.position = {3, 27, 10};
        EXPECT_EQ(play_loop::run_pass(f.game, press(Key::Right), 1, VERSION),
                  PassOutcome::GameOver);
        EXPECT_EQ(f.game.get_game_state(), game::GameState::Won);
    }
    {
        SCOPED_TRACE("life already gone");
        Fixture f;
        f.game.player.life = 0;
        // The rat has moved by the time GameOver comes back, so a life of 0 does not cut the pass
        // short before the level step.
        EXPECT_EQ(play_loop::run_pass(f.game, std::nullopt, 0, VERSION), PassOutcome::GameOver);
        EXPECT_TRUE(f.level_ticked());
    }
}

// The character must match exactly, while modifiers are ignored. A release, a resize and a key
// without a character, such as Esc, do not match.
TEST(PlayLoop, OnlyExactLowerCasePressesMatch) {
    EXPECT_TRUE(play_loop::is_press_of(letter(U'q'), U'q'));
    EXPECT_TRUE(play_loop::is_press_of(letter(U'q', Modifiers{.ctrl = true}), U'q'));
    EXPECT_FALSE(play_loop::is_press_of(letter(U'Q'), U'q'));
    EXPECT_FALSE(play_loop::is_press_of(letter(U'q', {}, KeyKind::Release), U'q'));
    EXPECT_FALSE(play_loop::is_press_of(resize(), U'q'));
    EXPECT_FALSE(play_loop::is_press_of(press(Key::Esc), U'q'));
}

}  // namespace
}  // namespace kelvorn
