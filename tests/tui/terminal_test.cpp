/*
 * Drives a Terminal through a pseudo-terminal, whose other end types keys and collects the bytes
 * drawn. Drawing is checked against the encoder's own output, so these tests fix when a full frame
 * or a difference is sent and not how it is encoded. Input is checked as events: a wait says
 * whether one is ready, and a read takes it. The remaining tests cover failures, the release of
 * the cursor when a Terminal is destroyed, and writes that a full pipe cuts short. Only one
 * Terminal may exist at a time, so a second one has to wait until the first is gone.
 */
#include "tui/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "pty.hpp"
#include "tui/encoder.hpp"
#include "tui/restore.hpp"

namespace kelvorn::tui {
namespace {

using namespace std::chrono_literals;
using test_support::Pty;

class TerminalTest : public ::testing::Test {
  protected:
    // The mode is set here and not by the Terminal, so keys reach it byte by byte without waiting
    // for a newline.
    void SetUp() override { enable_raw_mode(pty.slave()); }
    void TearDown() override { restore_terminal(); }

    // The bytes a full repaint of `frame` takes, as the encoder makes them.
    static std::string full_repaint(const Frame& frame) {
        std::string bytes;
        encode_diff(nullptr, frame, bytes);
        return bytes;
    }

    // Tests that build a 30 by 8 `expected` frame rely on this size.
    Pty pty{30, 8};
};

bool blank(const Frame& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        for (const Cell& cell : frame.row(y)) {
            // Compares whole cells, colours included, so a leftover background counts as well as a
            // leftover glyph.
            if (!(cell == Cell{})) {
                return false;
            }
        }
    }
    return true;
}

void draw_player_at(Frame& frame, int x) {
    frame.put(x, 2, "@", Colour::palette(11), Colour::rgb(40, 30, 20));
}

TEST_F(TerminalTest, DrawsTheDifferenceOnlyWithTheCursorHiddenOnce) {
    Terminal terminal(pty.slave(), pty.slave());
    Frame expected(30, 8);
    draw_player_at(expected, 3);

    terminal.draw([](Frame& frame) {
        EXPECT_EQ(frame.width(), 30);
        EXPECT_EQ(frame.height(), 8);
        EXPECT_TRUE(blank(frame)) << "the frame handed out must be blank";
        draw_player_at(frame, 3);
    });
    // Hiding the cursor comes before the first frame. The exact comparisons after it prove that
    // the sequence is not sent again.
    EXPECT_EQ(pty.output(), "\x1b[?25l" + full_repaint(expected));

    terminal.draw([](Frame& frame) { draw_player_at(frame, 3); });
    EXPECT_EQ(pty.output(), "") << "an unchanged frame writes nothing";

    Frame moved(30, 8);
    draw_player_at(moved, 4);
    std::string step;
    // Moving from column 3 to column 4 takes two changes, blanking the old cell and drawing the
    // new one, and the diff against `expected` holds both.
    encode_diff(&expected, moved, step);
    terminal.draw([](Frame& frame) {
        EXPECT_TRUE(blank(frame)) << "the last frame must not leak into the next";
        draw_player_at(frame, 4);
    });
    EXPECT_EQ(pty.output(), step);
}

TEST_F(TerminalTest, TwoFramesTakeTurnsWithoutNewStorage) {
    Terminal terminal(pty.slave(), pty.slave());
    std::vector<const Cell*> storage;
    for (int i = 0; i < 4; ++i) {
        terminal.draw([&storage, i](Frame& frame) {
            storage.push_back(frame.cell(0, 0));
            draw_player_at(frame, i);
        });
    }
    // Draws 0 and 2 must get one buffer and draws 1 and 3 the other, so the previous frame stays
    // intact for comparison while the next is drawn.
    EXPECT_NE(storage[0], storage[1]);
    EXPECT_EQ(storage[0], storage[2]);
    EXPECT_EQ(storage[1], storage[3]);
}

TEST_F(TerminalTest, ASizeChangeOrResizeEventOrClearRepaintsInFull) {
    Terminal terminal(pty.slave(), pty.slave());
    const auto draw = [&terminal] {
        terminal.draw([](Frame& frame) { draw_player_at(frame, 1); });
    };
    draw();
    // Throws away the first frame, so that the next output holds only what the resize caused.
    pty.output();

    pty.resize(50, 10);
    EXPECT_EQ(terminal.size(), (Size{50, 10}));
    // No resize event has been read at this point: the draw has to find the new size by itself.
    draw();
    Frame bigger(50, 10);
    draw_player_at(bigger, 1);
    EXPECT_EQ(pty.output(), full_repaint(bigger));

    ::raise(SIGWINCH);  // same size, but the terminal may have lost what it showed
    ASSERT_TRUE(terminal.wait_for_event(1s));
    EXPECT_EQ(terminal.read_event().type, Event::Type::Resize);
    EXPECT_FALSE(terminal.wait_for_event(0ms)) << "one signal, one event";
    draw();
    EXPECT_EQ(pty.output(), full_repaint(bigger));

    terminal.clear();
    // Clearing writes at once, without a draw: attributes reset, screen erased, cursor home. The
    // last frame is then no longer on the screen, so the next draw cannot be a difference.
    EXPECT_EQ(pty.output(), "\x1b[m\x1b[2J\x1b[H");
    draw();
    EXPECT_EQ(pty.output(), full_repaint(bigger));
}

TEST_F(TerminalTest, TypedKeysBecomeEvents) {
    Terminal terminal(pty.slave(), pty.slave());
    EXPECT_FALSE(terminal.wait_for_event(0ms));
    EXPECT_FALSE(terminal.wait_for_event(20ms));

    // Seven bytes for four events: ESC [ D is Left, then a plain q, then 0x03, which is Ctrl+C and
    // reads as 'c' with the third modifier set, then the two UTF-8 bytes of é.
    pty.type("\x1b[Dq\x03\xc3\xa9");
    struct Expected {
        Key key;
        char32_t ch;
        Modifiers modifiers;
    };
    const Expected expected[] = {{Key::Left, 0, {}},
                                 {Key::Char, 'q', {}},
                                 {Key::Char, 'c', {false, false, true}},
                                 {Key::Char, U'é', {}}};
    for (const auto& e : expected) {
        ASSERT_TRUE(terminal.wait_for_event(1s));
        const Event event = terminal.read_event();
        EXPECT_EQ(event.type, Event::Type::Key);
        EXPECT_EQ(event.key.key, e.key);
        EXPECT_EQ(event.key.ch, e.ch);
        EXPECT_EQ(event.key.modifiers, e.modifiers);
        EXPECT_EQ(event.key.kind, KeyKind::Press);
    }
    // All the bytes were used up; a leftover one would show as a fifth event.
    EXPECT_FALSE(terminal.wait_for_event(0ms));
}

TEST_F(TerminalTest, ALoneEscIsEscOnceNothingFollows) {
    Terminal terminal(pty.slave(), pty.slave());
    pty.type("\x1b");
    // Short waits: the grace may outlast one of them, never the sum.
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        // A wait may run out with the ESC still undecided. The time it has been pending must add
        // up across calls: if every call started the grace afresh, a grace longer than 5 ms would
        // never end. The 200 rounds allow about a second.
        ready = terminal.wait_for_event(5ms);
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(terminal.read_event().key.key, Key::Esc);

    pty.type("\x1b[A");  // the same ESC with its sequence behind it is one Up
    ASSERT_TRUE(terminal.wait_for_event(1s));
    EXPECT_EQ(terminal.read_event().key.key, Key::Up);
    // Waits for twice the grace, so an ESC wrongly left behind by the sequence would have had time
    // to turn into an event.
    EXPECT_FALSE(terminal.wait_for_event(2 * Terminal::ESC_GRACE));
}

TEST_F(TerminalTest, ReadEventAloneWaitsForTheNextEventAndSettlesALoneEsc) {
    Terminal terminal(pty.slave(), pty.slave());
    pty.type("\x1b");
    // A wait that ignored the pending ESC would sleep until this 'x' and read Alt+x.
    std::thread typist([this] {
        // Has to be longer than the ESC grace, or the 'x' would arrive in time to be joined with
        // the ESC.
        std::this_thread::sleep_for(300ms);
        pty.type("x");
    });
    const Event esc = terminal.read_event();
    const bool more = terminal.wait_for_event(1s);
    // The join comes before the first ASSERT, which returns from the test when it fails:
    // destroying a thread that is still joinable would terminate the program.
    typist.join();
    ASSERT_TRUE(more);
    const Event x = terminal.read_event();
    EXPECT_EQ(esc.type, Event::Type::Key);
    EXPECT_EQ(esc.key, (KeyEvent{Key::Esc, 0, {}, KeyKind::Press}));
    EXPECT_EQ(x.key, (KeyEvent{Key::Char, U'x', {}, KeyKind::Press}));
    EXPECT_FALSE(terminal.wait_for_event(0ms)) << "nothing invented";
}

TEST_F(TerminalTest, AHugeTerminalGetsFramesOfItsTopLeftCorner) {
    Terminal terminal(pty.slave(), pty.slave());
    pty.resize(65535, 65535);
    // `size` reports what the terminal says, without the limit; only the frames handed to `draw`
    // are cut down to MAX_FRAME.
    EXPECT_EQ(terminal.size(), (Size{65535, 65535}));
    for (int i = 0; i < 2; ++i) {
        terminal.draw([](Frame& frame) {
            EXPECT_EQ(frame.width(), Terminal::MAX_FRAME.width);
            EXPECT_EQ(frame.height(), Terminal::MAX_FRAME.height);
            draw_player_at(frame, 3);
        });
    }
    Frame expected(Terminal::MAX_FRAME.width, Terminal::MAX_FRAME.height);
    draw_player_at(expected, 3);
    // Holds the output of both draws. The second one was unchanged, so one repaint is all there
    // may be.
    EXPECT_EQ(pty.output(), "\x1b[?25l" + full_repaint(expected));
}

TEST(TerminalFailureTest, ClosedInputIsAnErrorNotAnEndlessWait) {
    Pty pty;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    Terminal terminal(pipe_fds[0], pty.slave());
    ::close(pipe_fds[1]);
    try {
        // With the writing end closed, the pipe reports end of input at once. Treating that as "no
        // key yet" would sit out the timeout or spin, so it has to surface as EIO.
        terminal.wait_for_event(1s);
        ADD_FAILURE() << "end of input was not reported";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(EIO, std::system_category()));
        EXPECT_NE(std::string(e.what()).find("standard input closed"), std::string::npos);
    }
    ::close(pipe_fds[0]);
}

TEST(TerminalFailureTest, DrawingToSomethingElseThanATerminalFails) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    {
        // Building a Terminal on a pipe is allowed. The failure comes from `draw`, which needs a
        // size. The inner block ends the Terminal's life before its descriptors are closed.
        Terminal terminal(pipe_fds[0], pipe_fds[1]);
        try {
            terminal.draw([](Frame&) {});
            ADD_FAILURE() << "a pipe has no size";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::error_code(ENOTTY, std::system_category()));
        }
    }
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

TEST(TerminalFailureTest, OnlyOneTerminalAtATime) {
    Pty pty;
    Terminal first(pty.slave(), pty.slave());
    try {
        // `first` is still alive here, and that alone makes the constructor fail, although the
        // descriptors are valid.
        Terminal second(pty.slave(), pty.slave());
        ADD_FAILURE() << "a second terminal would steal the first one's resize events";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(EBUSY, std::system_category()));
    }
}

TEST(TerminalFailureTest, ReleasingShowsTheCursorOrSaysWhyNot) {
    Pty pty;
    {
        Terminal terminal(pty.slave(), pty.slave());
        terminal.draw([](Frame&) {});
        pty.output();
    }
    // Comes from the destructor at the end of the block; the draw's own output was read before.
    EXPECT_EQ(pty.output(), "\x1b[?25h");

    // A duplicate, so that the output can be broken below without touching the slave descriptor
    // that the Pty owns.
    const int output = ::dup(pty.slave());
    {
        Terminal terminal(pty.slave(), output);
        terminal.draw([](Frame&) {});
        // The output goes bad before the terminal is released.
        const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(read_only, output);
        ::close(read_only);
        ::testing::internal::CaptureStderr();
    }
    // A write to a read-only descriptor fails with EBADF, number 9 on Linux. The destructor prints
    // the error instead of throwing it, and the capture started inside the block so that it
    // catches this line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to show the cursor: writing to the terminal: Bad file descriptor "
              "(os error 9)\n");
    restore_terminal();  // still recorded as hidden: tried once more, silently
    ::close(output);
}

TEST(WriteAllTest, EveryByteArrivesThroughPartialWrites) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_NE(::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), -1);  // a full pipe refuses writes at once
    // One mebibyte, well beyond the usual 64 KiB a Linux pipe holds, so a single write cannot take
    // it all.
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // `i * 7` alone repeats every 256 bytes and would hide a lost or doubled block of that
        // size. The second term shifts it: byte 0 is 0, while byte 256 is 1792 + 1, which is 1
        // modulo 256.
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    std::string received;
    std::thread reader([&] {
        // The two ends of a pipe have separate status flags, so clearing the flag here leaves the
        // writing end nonblocking.
        const int flags = ::fcntl(pipe_fds[0], F_GETFL);
        ::fcntl(pipe_fds[0], F_SETFL, flags & ~O_NONBLOCK);
        char buffer[1000];
        ssize_t n;
        // Ends when `read` returns 0, which takes both an empty pipe and a closed writing end.
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::yield();
        }
    });
    write_all(pipe_fds[1], bytes);
    ::close(pipe_fds[1]);
    // The writing end has to be closed before this join, or the reader would wait for more bytes
    // forever.
    reader.join();
    ::close(pipe_fds[0]);
    // A plain truth check, so a mismatch does not print two strings of a mebibyte each.
    EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace kelvorn::tui
