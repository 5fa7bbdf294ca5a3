// The input queue over injected time: events in the order typed, a lone ESC settled only by a
// pause, and never a sequence split by a read turned into presses, however slowly the events are
// handled.
#include "tui/input_queue.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvorn::tui {
namespace {

using namespace std::chrono_literals;

constexpr Time GRACE = InputQueue::ESC_GRACE;

KeyEvent press(Key key, char32_t ch = 0, Modifiers modifiers = {}) {
    return KeyEvent{key, ch, modifiers, KeyKind::Press};
}

std::optional<KeyEvent> next_key(InputQueue& queue, Time now) {
    const std::optional<Event> event = queue.next(now);
    if (!event) {
        return std::nullopt;
    }
    EXPECT_EQ(event->type, Event::Type::Key);
    return event->key;
}

TEST(InputQueueTest, DecodedEventsComeAtOnceInOrder) {
    InputQueue queue;
    queue.feed("\x1b[Dq\x03", Time{0});
    EXPECT_TRUE(queue.has_event());
    EXPECT_EQ(queue.deadline(), std::nullopt) << "nothing waits on a pause";
    EXPECT_EQ(next_key(queue, Time{0}), press(Key::Left));
    EXPECT_EQ(next_key(queue, Time{0}), press(Key::Char, U'q'));
    EXPECT_EQ(next_key(queue, Time{0}), press(Key::Char, U'c', {false, false, true}));
    EXPECT_FALSE(queue.has_event());
    EXPECT_EQ(queue.next(Time{1h}), std::nullopt) << "nothing invented";
}

TEST(InputQueueTest, ALoneEscIsEscOnceTheGraceHasPassed) {
    InputQueue queue;
    const Time t0 = 5s;
    queue.feed("\x1b", t0);
    EXPECT_FALSE(queue.has_event());
    EXPECT_EQ(queue.deadline(), t0 + GRACE);
    EXPECT_EQ(queue.next(t0 + GRACE - 1ns), std::nullopt);
    EXPECT_EQ(next_key(queue, t0 + GRACE), press(Key::Esc));
    EXPECT_EQ(queue.deadline(), std::nullopt);
    EXPECT_EQ(queue.next(t0 + 1h), std::nullopt);
}

// A driver feeds whatever each wait read, often nothing: that is no byte arriving.
TEST(InputQueueTest, FeedingNothingDoesNotRestartTheGrace) {
    InputQueue queue;
    queue.feed("\x1b", Time{0});
    for (Time now = 5ms; now < GRACE; now += 5ms) {
        queue.feed("", now);
        EXPECT_EQ(queue.next(now), std::nullopt);
        EXPECT_EQ(queue.deadline(), GRACE);
    }
    queue.feed("", GRACE);
    EXPECT_EQ(next_key(queue, GRACE), press(Key::Esc));
}

TEST(InputQueueTest, WhatFollowsWithinTheGraceCompletesTheSequence) {
    struct Case {
        const char* name;
        std::string first, second;
        Time pause;
        std::vector<KeyEvent> expected;
    };
    const Case cases[] = {
        {"a split arrow", "\x1b", "[A", GRACE - 1ns, {press(Key::Up)}},
        {"Alt+x", "\x1b", "x", GRACE / 2, {press(Key::Char, U'x', {false, true, false})}},
        {"Esc, then x", "\x1b", "x", GRACE, {press(Key::Esc), press(Key::Char, U'x')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputQueue queue;
        queue.feed(c.first, Time{0});
        std::vector<KeyEvent> got;
        // The driver looks at the queue at the pause's end, then reads what came.
        while (const std::optional<KeyEvent> key = next_key(queue, c.pause)) {
            got.push_back(*key);
        }
        queue.feed(c.second, c.pause);
        while (const std::optional<KeyEvent> key = next_key(queue, c.pause)) {
            got.push_back(*key);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST(InputQueueTest, EscBracketEscSettlesAsAltBracketThenEscInOnePause) {
    InputQueue queue;
    queue.feed("\x1b]\x1b", Time{0});
    EXPECT_EQ(next_key(queue, GRACE), press(Key::Char, U']', {false, true, false}));
    EXPECT_EQ(next_key(queue, GRACE), press(Key::Esc));
    EXPECT_EQ(queue.next(GRACE), std::nullopt);
}

// Keys held down over a slow link back up into 4 KB, then a paste holding `q q` follows; the
// read that ends the 4 KB ends somewhere inside the paste's opening ESC[200~, and the rest waits
// to be read. The game handles one event per pass, more slowly than the grace. Not a single byte
// of the paste may become a press, wherever the read ends, whether the driver reads before every
// pass or only once the queue has run out of events.
TEST(InputQueueTest, APasteSplitAnywhereBehindManyKeysStaysAPasteHoweverSlowTheHandling) {
    const std::string keys(4092, 'x');
    const std::string paste = "\x1b[200~qq\x1b[201~";
    const std::size_t opening = std::string_view("\x1b[200~").size();
    const Time pass = 3 * GRACE;  // handling one event takes longer than the grace
    for (const bool reads_only_when_dry : {false, true}) {
        for (std::size_t split = 1; split <= opening; ++split) {
            SCOPED_TRACE(std::string(reads_only_when_dry ? "reading when dry" : "reading always") +
                         ", the first read ends after " + std::to_string(split) +
                         " bytes of ESC[200~");
            InputQueue queue;
            Time now{0};
            queue.feed(keys + paste.substr(0, split), now);
            std::string waiting = paste.substr(split);
            std::size_t x_presses = 0;
            std::size_t pastes = 0;
            for (std::size_t passes = 0; passes < keys.size() + 10; ++passes) {
                const std::optional<Event> event = queue.next(now);
                if (event && event->type == Event::Type::Paste) {
                    ++pastes;
                } else if (event) {
                    ASSERT_EQ(event->key, press(Key::Char, U'x')) << "after " << x_presses;
                    ++x_presses;
                }
                // Drawing the frame, then the wait, which reads what is waiting at once.
                if (!reads_only_when_dry || !queue.has_event()) {
                    queue.feed(std::exchange(waiting, ""), now);
                }
                now += pass;
            }
            EXPECT_EQ(x_presses, keys.size());
            EXPECT_EQ(pastes, 1U);
        }
    }
}

// The same, with the rest of the paste arriving only after the queue ran out of keys: it still
// completes the paste as long as it comes within the grace.
TEST(InputQueueTest, TheGraceCountsFromWhenTheQueuedKeysRanOut) {
    InputQueue queue;
    queue.feed("xx\x1b[20", Time{0});
    const Time slow = 10 * GRACE;
    EXPECT_EQ(next_key(queue, slow), press(Key::Char, U'x'));
    EXPECT_EQ(next_key(queue, 2 * slow), press(Key::Char, U'x'));  // the queue runs dry here
    EXPECT_EQ(queue.deadline(), 2 * slow + GRACE);
    EXPECT_EQ(queue.next(2 * slow + GRACE - 1ns), std::nullopt);
    queue.feed("0~q\x1b[201~", 2 * slow + GRACE - 1ns);
    const std::optional<Event> event = queue.next(2 * slow + GRACE);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, Event::Type::Paste);
    EXPECT_EQ(queue.next(1h), std::nullopt);
}

}  // namespace
}  // namespace kelvorn::tui
