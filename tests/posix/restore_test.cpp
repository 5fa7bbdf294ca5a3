#include "posix/restore.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "posix/terminal.hpp"
#include "pty.hpp"
#include "screen.hpp"
#include "tui/encoder.hpp"

namespace kelvorn::posix {

using namespace tui;
namespace {

using test_support::is_raw;
using test_support::Pty;
using test_support::same_mode;

// Every test leaves nothing recorded, so no later restore writes to a descriptor of ours.
class RestoreTest : public ::testing::Test {
  protected:
    void TearDown() override { restore_terminal(); }
    Pty pty;
};

TEST_F(RestoreTest, RawModeOnSomethingElseThanATerminalFailsWithENOTTY) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    try {
        enable_raw_mode(pipe_fds[0]);
        ADD_FAILURE() << "raw mode on a pipe did not fail";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(ENOTTY, std::system_category()));
        EXPECT_NE(std::string(e.what()).find("Inappropriate ioctl for device"), std::string::npos)
            << e.what();
    }
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    // Nothing was recorded: a restore changes nothing and writes nothing.
    const termios before = pty.mode();
    restore_terminal();
    EXPECT_TRUE(same_mode(pty.mode(), before));
    EXPECT_EQ(pty.output(), "");
}

TEST_F(RestoreTest, RawModeIsRawAndComesBackExactly) {
    const termios original = pty.mode();
    ASSERT_FALSE(is_raw(original));
    enable_raw_mode(pty.slave());
    EXPECT_TRUE(is_raw(pty.mode()));
    enable_raw_mode(pty.slave());  // already on: must not save the raw mode as "original"
    pty.type("\x03\x1a");          // Ctrl+C and Ctrl+Z arrive as bytes, not signals
    char keys[2] = {};
    ASSERT_EQ(::read(pty.slave(), keys, 2), 2);
    EXPECT_EQ(std::string(keys, 2), "\x03\x1a");
    give_back_terminal();
    EXPECT_TRUE(same_mode(pty.mode(), original));
    give_back_terminal();  // already off: nothing
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

// What every way out writes once the game has taken the whole screen, spelt out here on its own:
// the modes are reset in the reverse of the order they were set in.
constexpr std::string_view GIVE_BACK =
    "\x1b[?2026l\x1b[m\x1b[?25h\x1b[?2004l\x1b[H\x1b[2J\x1b[?1049l";
constexpr std::string_view TAKE_OVER = "\x1b[?1049h\x1b[?2004h";

TEST_F(RestoreTest, RestoreUndoesExactlyWhatWasChangedAndOnlyOnce) {
    struct Case {
        const char* name;
        bool alternate, paste, cursor, raw, given_back_normally;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", false, false, false, false, false, ""},
        {"alternate screen", true, false, false, false, false,
         "\x1b[?2026l\x1b[m\x1b[H\x1b[2J\x1b[?1049l"},
        {"bracketed paste", false, true, false, false, false, "\x1b[?2026l\x1b[m\x1b[?2004l"},
        {"hidden cursor", false, false, true, false, false, "\x1b[?2026l\x1b[m\x1b[?25h"},
        {"raw mode", false, false, false, true, false, ""},
        {"everything", true, true, true, true, false, std::string(GIVE_BACK)},
        {"everything, given back normally", true, true, true, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios original = pty.mode();
        record_alternate_screen(pty.slave(), c.alternate);
        record_bracketed_paste(pty.slave(), c.paste);
        record_cursor_hidden(pty.slave(), c.cursor);
        if (c.raw) {
            enable_raw_mode(pty.slave());
        }
        if (c.given_back_normally) {
            give_back_terminal();
        }
        pty.output();  // what the changes themselves wrote

        restore_terminal();
        EXPECT_EQ(pty.output(), c.expected);
        EXPECT_TRUE(same_mode(pty.mode(), original));

        // A second restore writes nothing and leaves the mode alone.
        termios raw = original;
        ::cfmakeraw(&raw);
        ::tcsetattr(pty.slave(), TCSANOW, &raw);
        restore_terminal();
        EXPECT_EQ(pty.output(), "");
        EXPECT_TRUE(is_raw(pty.mode()));
        ::tcsetattr(pty.slave(), TCSANOW, &original);
    }
}

void draw_something(Frame& frame) {
    frame.put(2, 1, "@", Colour::palette(15), Colour::rgb(140, 34, 0));
}

TEST_F(RestoreTest, TheNormalWayOutWritesTheOneExitSequence) {
    const termios original = pty.mode();
    enable_raw_mode(pty.slave());
    enter_full_screen(pty.slave());
    EXPECT_EQ(pty.output(), TAKE_OVER);
    {
        test_support::Screen screen(pty.slave(), pty.slave());
        screen.draw(draw_something);
        pty.output();
        give_back_terminal();
        EXPECT_EQ(pty.output(), GIVE_BACK) << "after a frame that leaves a colour set";
        EXPECT_TRUE(same_mode(pty.mode(), original));
    }
    EXPECT_EQ(pty.output(), "") << "releasing the terminal object adds nothing";
    restore_terminal();
    EXPECT_EQ(pty.output(), "");
}

TEST_F(RestoreTest, AFailureToGiveTheScreenBackIsReportedAfterTheModeIsBack) {
    const termios original = pty.mode();
    enable_raw_mode(pty.slave());
    record_alternate_screen(-1, true);  // an output that cannot be written
    try {
        give_back_terminal();
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(EBADF, std::system_category()));
        EXPECT_NE(std::string(e.what()).find("giving the screen back"), std::string::npos);
    }
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

// Ways to die with the terminal taken over.
[[noreturn]] void terminate_with_an_exception() {
    try {
        throw std::runtime_error("the dungeon collapsed");
    } catch (...) {
        std::terminate();
    }
}

void write_to_a_forbidden_page() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

void without_core_dumps() {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
}

// In a forked child: take the terminal over as the game does, install the handlers, then die.
void take_over_and(int pty_fd, void (*die)()) {
    without_core_dumps();
    enable_raw_mode(pty_fd);
    enter_full_screen(pty_fd);
    record_cursor_hidden(pty_fd, true);
    install_restore_handlers();
    die();
}

TEST_F(RestoreTest, EveryWayOutGivesTheTerminalBack) {
    struct Case {
        const char* name;
        void (*die)();
        int signal;
        const char* stderr_pattern;
    };
    const Case cases[] = {
        {"SIGSEGV, a real fault", write_to_a_forbidden_page, SIGSEGV, ""},
        {"abort", [] { std::abort(); }, SIGABRT, ""},
        {"std::terminate", terminate_with_an_exception, SIGABRT,
         "Fatal error: the dungeon collapsed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios original = pty.mode();
        pty.output();
        const int fd = pty.slave();
        EXPECT_EXIT(take_over_and(fd, c.die), ::testing::KilledBySignal(c.signal),
                    c.stderr_pattern);
        // The child took the terminal over and gave it back, exactly once, before dying.
        EXPECT_EQ(pty.output(), std::string(TAKE_OVER) + std::string(GIVE_BACK));
        EXPECT_TRUE(same_mode(pty.mode(), original));
    }
}

// Every signal whose default action ends a process, as the platform defines them.
std::vector<int> terminating_signals() {
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS};
#ifdef SIGSTKFLT
    signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
    signals.push_back(SIGPWR);
#endif
#ifdef SIGPOLL
    signals.push_back(SIGPOLL);
#endif
#ifdef SIGEMT
    signals.push_back(SIGEMT);
#endif
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    signals.push_back(SIGRTMIN);
    signals.push_back(SIGRTMIN + 1);
    signals.push_back(SIGRTMAX);
#endif
    return signals;
}

int raised_signal = 0;  // set in the test before each fork

TEST_F(RestoreTest, EveryTerminatingSignalGivesTheTerminalBackAndEndsByThatSignal) {
    for (const int signal_number : terminating_signals()) {
        SCOPED_TRACE("signal " + std::to_string(signal_number) + " (" + ::strsignal(signal_number) +
                     ")");
        const termios original = pty.mode();
        pty.output();
        const int fd = pty.slave();
        raised_signal = signal_number;
        EXPECT_EXIT(take_over_and(fd, [] { ::raise(raised_signal); }),
                    ::testing::KilledBySignal(signal_number), "");
        EXPECT_EQ(pty.output(), std::string(TAKE_OVER) + std::string(GIVE_BACK));
        EXPECT_TRUE(same_mode(pty.mode(), original));
    }
}

TEST_F(RestoreTest, ExitGivesTheTerminalBack) {
    const termios original = pty.mode();
    const int fd = pty.slave();
    EXPECT_EXIT(
        {
            enable_raw_mode(fd);
            enter_full_screen(fd);
            install_restore_handlers();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(pty.output(),
              std::string(TAKE_OVER) + "\x1b[?2026l\x1b[m\x1b[?2004l\x1b[H\x1b[2J\x1b[?1049l");
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

TEST_F(RestoreTest, AnIgnoredSignalStaysIgnored) {
    for (const int signal_number : {SIGHUP, SIGINT, SIGPIPE, SIGUSR1, SIGTSTP}) {
        SCOPED_TRACE(::strsignal(signal_number));
        const int fd = pty.slave();
        raised_signal = signal_number;
        EXPECT_EXIT(
            {
                ::signal(raised_signal, SIG_IGN);  // as HUP under nohup
                enter_full_screen(fd);
                install_restore_handlers();
                ::raise(raised_signal);
                std::_Exit(7);  // still alive, and the terminal untouched by the ignored signal
            },
            ::testing::ExitedWithCode(7), "");
        EXPECT_EQ(pty.output(), TAKE_OVER);
    }
}

// A full frame far larger than what a pseudo-terminal holds unread: its write blocks.
void draw_a_big_frame(Frame& frame) {
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const auto shade = static_cast<std::uint8_t>(x * 7 + y);
            frame.put(x, y, "#", Colour::rgb(shade, 34, 0), Colour::rgb(0, shade, 90));
        }
    }
}

TEST_F(RestoreTest, AKillDuringABlockedFrameClosesTheFrameAndGivesTheTerminalBack) {
    pty.resize(300, 100);
    const termios original = pty.mode();
    const int fd = pty.slave();
    test_support::Child child([fd] {
        enable_raw_mode(fd);
        enter_full_screen(fd);
        install_restore_handlers();
        test_support::Screen screen(fd, fd);
        screen.draw(draw_a_big_frame);
        std::_Exit(0);
    });
    // The frame's bytes begin the write after the take-over's: until some of them are there, the
    // child may still be on its way to that write, however long the count of unread bytes holds.
    const int before_the_frame = static_cast<int>(TAKE_OVER.size());
    ASSERT_GT(pty.unread_when_steady(before_the_frame), before_the_frame)
        << "the frame write did not begin, or did not block";
    ASSERT_FALSE(child.wait_for_change(0)) << "the frame write did not block";
    ::kill(child.pid(), SIGTERM);

    std::string out;
    std::optional<int> status;
    while (!(status = child.wait_for_change(0)) && out.size() < (64U << 20)) {
        out += pty.output_so_far(10);  // the handler's own write waits for us to read
    }
    out += pty.output();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;

    Frame frame(300, 100);
    draw_a_big_frame(frame);
    std::string whole;
    encode_diff(nullptr, frame, whole);
    whole = std::string(TAKE_OVER) + "\x1b[?25l" + whole;
    ASSERT_TRUE(std::string_view(out).ends_with(GIVE_BACK));
    const std::string_view written = std::string_view(out).substr(0, out.size() - GIVE_BACK.size());
    EXPECT_LT(written.size(), whole.size()) << "the frame was not cut short";
    EXPECT_TRUE(std::string_view(whole).starts_with(written))
        << "what came before the exit sequence is not the start of the frame";
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

// In a forked child: the game's own loop, in small. Takes the terminal over, draws, repaints on
// every Resize event, gives the terminal back on `q`.
void play_until_q(int fd, bool own_session) {
    if (own_session) {
        ::setsid();  // a process group without a parent in the session: stops are discarded
    } else {
        ::setpgid(0, 0);  // a job of its own, as a shell starts it
    }
    enable_raw_mode(fd);
    enter_full_screen(fd);
    install_restore_handlers();
    test_support::Screen screen(fd, fd);
    screen.draw(draw_something);
    for (;;) {
        const std::optional<Event> next = screen.next_event(std::chrono::hours{1});
        if (!next) {
            continue;
        }
        const Event event = *next;
        if (event.type == Event::Type::Resize) {
            screen.draw(draw_something);
        } else if (event.type == Event::Type::Key && event.key.ch == U'q') {
            give_back_terminal();
            std::_Exit(0);
        }
    }
}

TEST_F(RestoreTest, AStoppedGameGivesTheTerminalBackAndTakesItAgainWhenContinued) {
    struct Case {
        const char* name;
        int stop_signal;
        bool own_session;
        bool stops;
        std::string written_by_the_stop;
    };
    Frame frame(40, 12);
    draw_something(frame);
    std::string repaint;
    encode_diff(nullptr, frame, repaint);
    const std::string take_back = std::string(TAKE_OVER) + "\x1b[?25l";
    const Case cases[] = {
        {"SIGTSTP", SIGTSTP, false, true, std::string(GIVE_BACK)},
        {"SIGSTOP, which cannot be caught", SIGSTOP, false, true, ""},
        {"SIGTSTP where the system discards the stop", SIGTSTP, true, false,
         std::string(GIVE_BACK) + take_back + repaint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios original = pty.mode();
        const int fd = pty.slave();
        test_support::Child child([fd, &c] { play_until_q(fd, c.own_session); });
        EXPECT_EQ(pty.output_until("\x1b[?2026l"), take_back + repaint);

        ::kill(child.pid(), c.stop_signal);
        if (c.stops) {
            const std::optional<int> status = child.wait_for_change();
            ASSERT_TRUE(status && WIFSTOPPED(*status)) << "did not stop";
            EXPECT_EQ(WSTOPSIG(*status), c.stop_signal);
            EXPECT_EQ(pty.output(), c.written_by_the_stop);
            EXPECT_EQ(same_mode(pty.mode(), original), c.stop_signal == SIGTSTP);
            ::kill(child.pid(), SIGCONT);
            EXPECT_EQ(pty.output_until("\x1b[?2026l"), take_back + repaint)
                << "the terminal taken again once, and the frame repainted in full";
        } else {
            EXPECT_EQ(pty.output_until("\x1b[?2026l"), c.written_by_the_stop);
        }
        EXPECT_TRUE(is_raw(pty.mode()));

        pty.type("q");
        const std::optional<int> status = child.wait_for_change();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_EQ(pty.output(), GIVE_BACK);
        EXPECT_TRUE(same_mode(pty.mode(), original));
    }
}

}  // namespace
}  // namespace kelvorn::posix
