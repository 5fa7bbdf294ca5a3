// The run as a state machine, on an injected clock: passes at the pace or at once for an event,
// the tick counting passes, the end loop after the play loop, the seconds played and `q` ending
// the run. Nothing sleeps.
#include "frontend/session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "screen_fixtures.hpp"
#include "tui/frame.hpp"

namespace kelvorn::session {
namespace {

using namespace std::chrono_literals;
using screen_fixtures::room_game;

const std::string VERSION = "v-test";
// Starting away from zero means a deadline or a play time measured from the clock's zero, and not
// from the session's start, would fail these tests.
constexpr Time START = 7s;

// Draws the whole screen into a fresh frame and searches its text, so a match proves the words are
// shown but not where they stand.
bool shows(const Session& session, const std::string& text) {
    tui::Frame frame(120, 43);
    session.draw(frame);
    return frame.to_text().find(text) != std::string::npos;
}

// Steps at every deadline until `when`; the passes that ran.
int idle_until(Session& session, Time when) {
    int passes = 0;
    // The bound is inclusive, so a pass due exactly at `when` still runs. The loop ends only
    // because each step moves the deadline on; a step that left it in place would hang the test.
    while (session.deadline() <= when) {
        passes += session.step(session.deadline()) ? 1 : 0;
    }
    return passes;
}

TEST(SessionTest, APassComesAtEachDeadlineAndOnlyThen) {
    Session session(room_game(), VERSION, START);
    EXPECT_TRUE(session.playing());
    EXPECT_EQ(session.deadline(), START + PLAY_PACE);
    // One nanosecond early is still too early, and the refused step must leave the tick alone.
    EXPECT_FALSE(session.step(START + PLAY_PACE - 1ns));
    EXPECT_EQ(session.tick(), 0U);

    EXPECT_TRUE(session.step(START + PLAY_PACE));
    EXPECT_EQ(session.tick(), 1U);
    EXPECT_EQ(session.deadline(), START + 2 * PLAY_PACE) << "counted from the last pass";
    // One pass has already run at the first deadline. Nine more up to and including START + 1s
    // make ten, which is the tick checked next.
    EXPECT_EQ(idle_until(session, START + 1s), 9);
    EXPECT_EQ(session.tick(), 10U);
}

TEST(SessionTest, AnEventMakesThePassComeAtOnceAndTheNextPaceStartsThere) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: a resize
    };
    // The paste wraps its `q` in the bracketed paste markers, so the letter arrives as pasted text
    // and not as a key press.
    const Case cases[] = {{"an arrow", "\x1b[C"},
                          {"a key the game ignores", "x"},
                          {"a paste", "\x1b[200~q\x1b[201~"},
                          {"a resize", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(room_game(), VERSION, START);
        // 30 ms is well before the first pace deadline, so a pass at this moment can only come
        // from the event.
        const Time when = START + 30ms;
        if (c.bytes.empty()) {
            session.resize();
        } else {
            session.feed(c.bytes, when);
        }
        // Not an exact time: a resize is given no time of its own, so its deadline need only be no
        // later than `when`.
        EXPECT_LE(session.deadline(), when) << "due at once";
        EXPECT_TRUE(session.step(when));
        EXPECT_EQ(session.tick(), 1U) << "an event's pass is a pass like any";
        EXPECT_TRUE(session.playing()) << "a pasted q does not quit";
        EXPECT_EQ(session.deadline(), when + PLAY_PACE);
        // The first step used the event up and set the next deadline a full pace ahead, so a
        // second step at the same moment finds nothing due.
        EXPECT_FALSE(session.step(when)) << "one event, one pass";
    }
}

TEST(SessionTest, EventsQueuedTogetherGetAPassEach) {
    Session session(room_game(), VERSION, START);
    session.feed("\x1b[C\x1b[C\x1b[C", START);
    // Read after the feed and before any step: feeding only queues the keys, and the player moves
    // when a pass takes one. The clock then stands still for all three passes.
    const std::uint64_t x = session.game().player.position.x;
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(session.deadline(), START);
        EXPECT_TRUE(session.step(START));
    }
    EXPECT_EQ(session.game().player.position.x, x + 3);
    EXPECT_EQ(session.tick(), 3U);
    EXPECT_FALSE(session.step(START));
}

TEST(SessionTest, ADriverWokenLateGetsOnePassNotABurst) {
    Session session(room_game(), VERSION, START);
    // An hour holds tens of thousands of paces. The missed ones are dropped, and the next deadline
    // counts from this late pass.
    EXPECT_TRUE(session.step(START + 1h));
    EXPECT_FALSE(session.step(START + 1h));
    EXPECT_EQ(session.tick(), 1U);
    EXPECT_EQ(session.deadline(), START + 1h + PLAY_PACE);
}

TEST(SessionTest, APendingEscBringsTheDeadlineForward) {
    Session session(room_game(), VERSION, START);
    session.feed("\x1b", START + 10ms);
    // A lone Esc may be the first byte of a longer sequence such as an arrow, so it is held for
    // the grace, counted from the moment it was fed. The session must wake then, not at the later
    // pace.
    EXPECT_EQ(session.deadline(), START + 10ms + tui::InputQueue::ESC_GRACE);
    EXPECT_TRUE(session.step(session.deadline()));  // the Esc's pass: Esc changes nothing
    EXPECT_EQ(session.tick(), 1U);
    EXPECT_EQ(session.deadline(), START + 10ms + tui::InputQueue::ESC_GRACE + PLAY_PACE);
}

// The terminal driver's loop: wait until the deadline, feed what the wait read (nothing here),
// step. A lone Esc gets its pass once the grace is over, and the pace comes back after it.
TEST(SessionTest, ALoneEscSettlesThroughTheDriversLoop) {
    Session session(room_game(), VERSION, START);
    session.feed("\x1b", START + 10ms);
    int passes = 0;
    Time now = START + 10ms;
    for (int wakes = 0; wakes < 5; ++wakes) {
        now = session.deadline();
        // An empty read must neither count as an event nor restart the grace of the Esc still
        // waiting.
        session.feed("", now);
        passes += session.step(now) ? 1 : 0;
    }
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(session.tick(), 5U);
    // The first wake falls at the end of the grace and the other four follow at the pace, hence
    // four paces for five passes.
    EXPECT_EQ(now, START + 10ms + tui::InputQueue::ESC_GRACE + 4 * PLAY_PACE);
}

TEST(SessionTest, MonstersActOnThePassesTheirStepIntervalDividesWithNoKeyPressed) {
    for (const tick::Tick interval : {tick::Tick{1}, tick::Tick{3}, tick::Tick{5}}) {
        SCOPED_TRACE(static_cast<int>(interval));
        game::Game game = room_game();
        monster::Orc& rat =
            screen_fixtures::add_monster(game.levels[0], monster::MonsterType::Rat, 20, 10);
        rat.ticks_between_steps = interval;
        rat.life = 1000;
        Session session(std::move(game), VERSION, START);
        // Fetched through the session, which now owns the game that was moved into it.
        const monster::Monster& watched = *session.game().levels[0].monsters.front();
        for (tick::Tick pass = 0; pass < 12; ++pass) {
            const position::Position before = watched.get_immutable_position();
            // The tick is compared before the step because monsters act on the number the pass
            // starts with. The first pass runs as tick 0, which every interval divides, so the rat
            // moves at once.
            ASSERT_EQ(session.tick(), pass);
            ASSERT_TRUE(session.step(session.deadline()));
            const position::Position after = watched.get_immutable_position();
            const bool moved = before.x != after.x || before.y != after.y;
            // With an interval of 3 the rat moves on passes 0, 3, 6 and 9 of the twelve and stands
            // still on the others.
            EXPECT_EQ(moved, pass % interval == 0) << "pass " << static_cast<int>(pass);
        }
    }
}

TEST(SessionTest, QuittingShowsTheEndScreenUntilQ) {
    Session session(room_game(), VERSION, START);
    idle_until(session, START + 1s);
    const tick::Tick ticks = session.tick();
    session.feed("q", START + 1500ms);
    EXPECT_TRUE(session.step(START + 1500ms));
    // The run has two separate ends: `playing` turns false when the play loop ends, `over` only
    // when the end screen is left.
    EXPECT_FALSE(session.playing());
    EXPECT_FALSE(session.over());
    EXPECT_EQ(session.tick(), ticks) << "the quitting pass ends before the level's tick";
    EXPECT_TRUE(shows(session, "Game ended"));
    EXPECT_TRUE(shows(session, "Quitting is for cowards!"));

    // The end loop redraws at its own pace and leaves only on a press of q.
    EXPECT_EQ(session.deadline(), START + 1500ms + END_PACE);
    EXPECT_EQ(idle_until(session, START + 1500ms + 10 * END_PACE), 10);
    // Near misses: another letter, the capital Q, an arrow and a pasted q must all leave the end
    // screen up.
    for (const char* other : {"x", "Q", "\x1b[A", "\x1b[200~q\x1b[201~"}) {
        SCOPED_TRACE(other);
        session.feed(other, START + 2s);
        session.step(START + 2s);
        EXPECT_FALSE(session.over());
    }
    session.feed("q", START + 3s);
    EXPECT_TRUE(session.step(START + 3s));
    EXPECT_TRUE(session.over());
    EXPECT_FALSE(session.step(START + 4s)) << "an ended run runs no pass";
}

TEST(SessionTest, TheSecondsPlayedStopWhenThePlayLoopEnds) {
    Session session(room_game(), VERSION, START);
    EXPECT_EQ(session.play_time(), 0s);
    // The play time follows the times handed to the session, so the last idle pass has to land
    // exactly on 35 s for the next check to hold.
    idle_until(session, START + 35s);
    EXPECT_EQ(session.play_time(), 35s);
    session.feed("q", START + 35500ms);
    session.step(START + 35500ms);
    EXPECT_EQ(session.play_time(), 35500ms);
    // The 35.5 s played are told in whole seconds, rounded down.
    EXPECT_TRUE(shows(session, "You played 35 seconds."));

    idle_until(session, START + 2h);
    EXPECT_EQ(session.play_time(), 35500ms) << "the end screen adds nothing";
    EXPECT_TRUE(shows(session, "You played 35 seconds."));
}

TEST(SessionTest, DeathEndsThePlayLoopInThePassItHappens) {
    game::Game game = room_game();
    // The player is dead before the first pass, so that pass alone must notice it and end the play
    // loop.
    game.player.life = 0;
    Session session(std::move(game), VERSION, START);
    EXPECT_TRUE(session.step(START + PLAY_PACE));
    EXPECT_FALSE(session.playing());
    // As with quitting, the pass that ends play does not count in the tick, yet its time does
    // count as played.
    EXPECT_EQ(session.tick(), 0U);
    EXPECT_EQ(session.play_time(), PLAY_PACE);
    EXPECT_TRUE(shows(session, "Sorry, you died in the dungeon."));
}

}  // namespace
}  // namespace kelvorn::session
