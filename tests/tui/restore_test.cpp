/*
 * Checks that whatever was changed on a terminal is undone once, on a normal return and when the
 * process dies. Each test works on a pseudo-terminal: the code under test changes the slave side,
 * and the test then compares the bytes written and the termios mode with what they were before.
 * The record of what to undo belongs to the process, not to an object, so tests have to clear it
 * before they end. Deaths and exits happen in a forked child that shares the pty, which lets the
 * parent inspect what the child left behind.
 */
#include "tui/restore.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include "pty.hpp"
#include "tui/terminal.hpp"

namespace kelvorn::tui {
namespace {

using test_support::is_raw;
using test_support::Pty;
using test_support::same_mode;

// Every test leaves nothing recorded, so no later restore writes to a descriptor of ours.
class RestoreTest : public ::testing::Test {
  protected:
    // Runs before the `pty` member is destroyed, so anything still recorded is undone while its
    // descriptor is open.
    void TearDown() override { restore_terminal(); }
    Pty pty;
};

TEST_F(RestoreTest, RawModeOnSomethingElseThanATerminalFailsWithENOTTY) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    try {
        // A pipe has no terminal mode to read, so the call must fail before it records anything to
        // restore.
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
}

TEST_F(RestoreTest, RawModeIsRawAndComesBackExactly) {
    const termios original = pty.mode();
    // If the pty started out raw, the comparisons below would pass without proving anything.
    ASSERT_FALSE(is_raw(original));
    enable_raw_mode(pty.slave());
    EXPECT_TRUE(is_raw(pty.mode()));
    enable_raw_mode(pty.slave());  // already on: must not save the raw mode as "original"
    pty.type("\x03\x1a");          // Ctrl+C and Ctrl+Z arrive as bytes, not signals
    char keys[2] = {};
    // Two bytes without a newline are enough here; in line mode the read would go on waiting for
    // the end of the line.
    ASSERT_EQ(::read(pty.slave(), keys, 2), 2);
    EXPECT_EQ(std::string(keys, 2), "\x03\x1a");
    disable_raw_mode();
    EXPECT_TRUE(same_mode(pty.mode(), original));
    disable_raw_mode();  // already off: nothing
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

TEST_F(RestoreTest, RestoreUndoesExactlyWhatWasChangedAndOnlyOnce) {
    struct Case {
        const char* name;
        bool alternate, cursor, raw, left_normally;
        std::string expected;
    };
    // The order in the expected bytes matters: attributes are reset first, then the cursor is
    // shown, then the alternate screen is left. Raw mode alone expects no bytes, because it is
    // undone through termios and not by an escape sequence.
    const Case cases[] = {
        {"nothing", false, false, false, false, ""},
        {"alternate screen", true, false, false, false, "\x1b[m\x1b[?1049l"},
        {"hidden cursor", false, true, false, false, "\x1b[m\x1b[?25h"},
        {"raw mode", false, false, true, false, ""},
        {"everything", true, true, true, false, "\x1b[m\x1b[?25h\x1b[?1049l"},
        {"everything, given back normally", true, true, true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios original = pty.mode();
        if (c.alternate) {
            enter_alternate_screen(pty.slave());
        }
        if (c.cursor) {
            // This only notes the state and writes nothing itself: the sequence that hides the
            // cursor is up to the caller.
            record_cursor_hidden(pty.slave(), true);
        }
        if (c.raw) {
            enable_raw_mode(pty.slave());
        }
        // Giving everything back by hand must also clear the records, or the restore below would
        // write the sequences a second time.
        if (c.left_normally) {
            leave_alternate_screen(pty.slave());
            record_cursor_hidden(pty.slave(), false);
            disable_raw_mode();
        }
        pty.output();  // what the changes themselves wrote

        restore_terminal();
        EXPECT_EQ(pty.output(), c.expected);
        EXPECT_TRUE(same_mode(pty.mode(), original));

        // A second restore writes nothing and leaves the mode alone.
        termios raw = original;
        ::cfmakeraw(&raw);
        ::tcsetattr(pty.slave(), TCSANOW, &raw);
        // The raw mode was set directly through termios, unknown to the restore code. Had the
        // first restore kept its saved mode, this one would bring `original` back and the check
        // for raw would fail.
        restore_terminal();
        EXPECT_EQ(pty.output(), "");
        EXPECT_TRUE(is_raw(pty.mode()));
        ::tcsetattr(pty.slave(), TCSANOW, &original);
    }
}

// Ways to die with the terminal taken over.
[[noreturn]] void terminate_with_an_exception() {
    // Terminating inside the catch block keeps the exception current, so its message can still be
    // found and printed as the fatal error.
    try {
        throw std::runtime_error("the dungeon collapsed");
    } catch (...) {
        std::terminate();
    }
}

// The page allows no access, so the store raises a genuine SIGSEGV at the faulting instruction.
// `volatile` keeps the compiler from dropping a write nobody reads.
void write_to_a_forbidden_page() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// In a forked child: take the terminal over, install the handlers, then die.
void take_over_and(int pty_fd, void (*die)()) {
    // Several of these deaths would dump core by default; a limit of zero keeps the tests from
    // leaving core files about.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    enable_raw_mode(pty_fd);
    enter_alternate_screen(pty_fd);
    record_cursor_hidden(pty_fd, true);
    install_restore_handlers();
    // Does not come back for the cases used here. If it did, the death test would fail, since its
    // statement must end the process.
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
        {"SIGTERM", [] { ::raise(SIGTERM); }, SIGTERM, ""},
        {"SIGHUP", [] { ::raise(SIGHUP); }, SIGHUP, ""},
        {"SIGQUIT", [] { ::raise(SIGQUIT); }, SIGQUIT, ""},
        {"SIGSEGV, a real fault", write_to_a_forbidden_page, SIGSEGV, ""},
        {"SIGFPE", [] { ::raise(SIGFPE); }, SIGFPE, ""},
        {"abort", [] { std::abort(); }, SIGABRT, ""},
        {"std::terminate", terminate_with_an_exception, SIGABRT,
         "Fatal error: the dungeon collapsed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const termios original = pty.mode();
        pty.output();
        // The child gets this descriptor through the fork, so its output arrives at the parent's
        // pty. Its records stay in its own memory, and the parent has nothing to restore
        // afterwards.
        const int fd = pty.slave();
        // The child must be killed by the signal itself: a handler that restored the terminal and
        // then exited with a code would not pass.
        EXPECT_EXIT(take_over_and(fd, c.die), ::testing::KilledBySignal(c.signal),
                    c.stderr_pattern);
        // The child took the terminal over and gave it back, exactly once, before dying.
        EXPECT_EQ(pty.output(), "\x1b[?1049h\x1b[m\x1b[?25h\x1b[?1049l");
        EXPECT_TRUE(same_mode(pty.mode(), original));
    }
}

TEST_F(RestoreTest, ExitGivesTheTerminalBack) {
    const termios original = pty.mode();
    const int fd = pty.slave();
    EXPECT_EXIT(
        {
            enable_raw_mode(fd);
            enter_alternate_screen(fd);
            install_restore_handlers();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    // The cursor was never recorded as hidden, so no sequence shows it. `std::exit` does not
    // unwind the stack, so the restore has to come from something that runs at exit.
    EXPECT_EQ(pty.output(), "\x1b[?1049h\x1b[m\x1b[?1049l");
    EXPECT_TRUE(same_mode(pty.mode(), original));
}

TEST_F(RestoreTest, AnIgnoredHangupStaysIgnored) {
    const int fd = pty.slave();
    EXPECT_EXIT(
        {
            ::signal(SIGHUP, SIG_IGN);  // as under nohup
            enter_alternate_screen(fd);
            install_restore_handlers();
            ::raise(SIGHUP);
            std::_Exit(7);  // still alive, and the terminal untouched by the ignored signal
        },
        ::testing::ExitedWithCode(7), "");
    // Only the entry sequence is there: the ignored signal restored nothing, and `_Exit` skips the
    // exit handlers that would have.
    EXPECT_EQ(pty.output(), "\x1b[?1049h");
}

}  // namespace
}  // namespace kelvorn::tui
