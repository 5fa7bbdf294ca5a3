/*
 * Drives the terminal wrapper against a pseudo-terminal: frames, size, input waits, repaint
 * requests, the colour environment, failures, and writes that come back short. The tests act from
 * the far end: what the pty types is what a wait reads, and each look at the pty's output takes
 * away what was written so far, so every comparison sees only the bytes since the last one. The
 * fixture turns raw mode on before a test builds its terminal and restores afterwards, while the
 * failure tests make their own pty and leave its mode alone.
 */
#include "posix/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "posix/restore.hpp"
#include "pty.hpp"

namespace kelvorn::posix {
namespace {

using namespace std::chrono_literals;
using test_support::Pty;

class TerminalTest : public ::testing::Test {
  protected:
    // Raw mode lets a wait see bytes without a newline after them, and makes the 0x03 typed below
    // arrive as a byte instead of raising SIGINT in the test process.
    void SetUp() override { enable_raw_mode(pty.slave()); }
    // Runs after the test body's terminal object is destroyed but while the pty member is still
    // open, so the restore has a live descriptor to work on.
    void TearDown() override { restore_terminal(); }

    Pty pty{30, 8};
};

TEST_F(TerminalTest, FramesAreWrittenAsTheyAreWithTheCursorHiddenOnce) {
    Terminal terminal(pty.slave(), pty.slave());
    terminal.write_frame("first");
    EXPECT_EQ(pty.output(), "\x1b[?25lfirst");
    terminal.write_frame("second");
    EXPECT_EQ(pty.output(), "second");
    terminal.write_frame("");
    EXPECT_EQ(pty.output(), "") << "an unchanged frame writes nothing";

    terminal.clear();
    // The attributes are reset before the erase, because many terminals fill erased cells with the
    // current background colour.
    EXPECT_EQ(pty.output(), "\x1b[m\x1b[2J\x1b[H");
}

TEST_F(TerminalTest, SizeFollowsTheTerminal) {
    Terminal terminal(pty.slave(), pty.slave());
    EXPECT_EQ(terminal.size(), (tui::Size{30, 8}));
    // 65535 is the most the unsigned short fields of a winsize hold. No wait or signal handling
    // comes in between, so the size has to be asked for afresh.
    pty.resize(65535, 65535);
    EXPECT_EQ(terminal.size(), (tui::Size{65535, 65535}));
}

TEST_F(TerminalTest, AWaitBringsEveryWaitingByteAtOnce) {
    Terminal terminal(pty.slave(), pty.slave());
    // A deadline of now turns the wait into a poll: with nothing typed it returns empty instead of
    // blocking.
    Input input = terminal.wait(now());
    EXPECT_EQ(input.bytes, "");
    EXPECT_FALSE(input.repaint);

    // Seven bytes in one go: a three-byte arrow key sequence, q, Ctrl+C and a two-byte UTF-8
    // letter. The wait hands them over undecoded.
    pty.type("\x1b[Dq\x03\xc3\xa9");
    input = terminal.wait(now() + tui::Time{1s});
    EXPECT_EQ(input.bytes, "\x1b[Dq\x03\xc3\xa9");
    EXPECT_FALSE(input.repaint);

    // More than one read holds: all of it, in order.
    std::string many;
    for (int i = 0; i < 3000; ++i) {
        many += static_cast<char>('a' + i % 26);
    }
    pty.type(many);
    std::string received;
    // The round limit makes a lost byte end in a failed comparison instead of an endless loop.
    for (int i = 0; i < 100 && received.size() < many.size(); ++i) {
        received += terminal.wait(now() + tui::Time{1s}).bytes;
    }
    EXPECT_EQ(received, many);
}

TEST_F(TerminalTest, AWaitEndsAtTheDeadlineAndLooksAtTheInputEvenPastIt) {
    Terminal terminal(pty.slave(), pty.slave());
    const tui::Time start = now();
    EXPECT_EQ(terminal.wait(start + tui::Time{20ms}).bytes, "");
    EXPECT_GE(now() - start, tui::Time{20ms});

    pty.type("x");
    // Typed bytes may need a moment to reach the slave side, and the wait below does not block, so
    // without this check it could look too early.
    ASSERT_TRUE(pty.readable_within(1s));
    EXPECT_EQ(terminal.wait(start).bytes, "x") << "a deadline already past still reads the input";
}

TEST_F(TerminalTest, AResizeOrResumeAsksForARepaintOncePerSignal) {
    // SIGWINCH is ignored by default, so the terminal has to exist before the signal is raised.
    Terminal terminal(pty.slave(), pty.slave());
    ::raise(SIGWINCH);
    EXPECT_TRUE(terminal.wait(now() + tui::Time{1s}).repaint);
    EXPECT_FALSE(terminal.wait(now()).repaint) << "one signal, one repaint";
}

// Each of the terminal's names is read from its own variable, and is null when that is unset.
TEST(ColourEnvironmentTest, EachNameComesFromItsOwnVariable) {
    struct Variable {
        const char* name;
        const char* value;
        // A pointer to member, so that one loop can check any field through environment.*v.field.
        const char* tui::ColourEnvironment::*field;
        std::optional<std::string> kept;  // the test's own environment, put back at the end
    };
    Variable variables[] = {
        {"TERM", "xterm-256color", &tui::ColourEnvironment::term, {}},
        {"TERM_PROGRAM", "Apple_Terminal", &tui::ColourEnvironment::term_program, {}},
        {"STY", "4242.pts-1.host", &tui::ColourEnvironment::sty, {}},
        {"COLORTERM", "truecolor", &tui::ColourEnvironment::colorterm, {}},
    };
    for (Variable& v : variables) {
        // The value is copied into a string because later setenv and unsetenv calls may invalidate
        // the pointer getenv returned.
        if (const char* value = std::getenv(v.name)) {
            v.kept = value;
        }
    }
    // Each round leaves just one of the four variables set, so a field read from the wrong
    // variable shows up as a value where null is expected.
    for (const Variable& set : variables) {
        SCOPED_TRACE(set.name);
        for (const Variable& v : variables) {
            ::unsetenv(v.name);
        }
        ::setenv(set.name, set.value, 1);
        const tui::ColourEnvironment environment = colour_environment();
        for (const Variable& v : variables) {
            const char* read = environment.*v.field;
            if (&v == &set) {
                EXPECT_STREQ(read, v.value);
            } else {
                EXPECT_EQ(read, nullptr) << v.name;
            }
        }
    }
    // The checks above are EXPECTs, which do not return, so the environment is put back even after
    // a failure.
    for (const Variable& v : variables) {
        if (v.kept) {
            ::setenv(v.name, v.kept->c_str(), 1);
        } else {
            ::unsetenv(v.name);
        }
    }
}

TEST(TerminalFailureTest, ClosedInputIsAnErrorNotAnEndlessWait) {
    Pty pty;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    // Closing the pipe's only write end makes the read end report end of file at once, which the
    // wait has to turn into an error.
    Terminal terminal(pipe_fds[0], pty.slave());
    ::close(pipe_fds[1]);
    try {
        terminal.wait(now() + tui::Time{1s});
        ADD_FAILURE() << "end of input was not reported";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::error_code(EIO, std::system_category()));
        EXPECT_NE(std::string(e.what()).find("standard input closed"), std::string::npos);
    }
    ::close(pipe_fds[0]);
}

TEST(TerminalFailureTest, OnlyATerminalOnBothSidesPassesTheCheck) {
    Pty pty;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_NO_THROW(check_terminal(pty.slave(), pty.slave()));
    struct Case {
        int input, output;
        const char* what;
    };
    // The last case is wrong on both sides and names the input, which fixes the order of the two
    // checks.
    const Case cases[] = {
        {pipe_fds[0], pty.slave(), "standard input is not a terminal"},
        {pty.slave(), pipe_fds[1], "standard output is not a terminal"},
        {pipe_fds[0], pipe_fds[1], "standard input is not a terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            check_terminal(c.input, c.output);
            ADD_FAILURE() << "passed";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::error_code(ENOTTY, std::system_category()));
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(pty.output(), "") << "checking writes nothing";
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

TEST(TerminalFailureTest, OnlyOneTerminalAtATime) {
    Pty pty;
    Terminal first(pty.slave(), pty.slave());
    try {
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
        // Even an empty first frame hides the cursor, which gives the release something to undo.
        terminal.write_frame("");
        pty.output();
    }
    EXPECT_EQ(pty.output(), "\x1b[?25h");

    // A duplicate, so that this output can be broken without touching the pty's own descriptor.
    // The dup2 below puts a read-only file behind the same number, and writing to it then fails
    // with EBADF.
    const int output = ::dup(pty.slave());
    {
        Terminal terminal(pty.slave(), output);
        terminal.write_frame("");
        // The output goes bad before the terminal is released.
        const int read_only = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::dup2(read_only, output);
        ::close(read_only);
        ::testing::internal::CaptureStderr();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to show the cursor: writing to the terminal: Bad file descriptor "
              "(os error 9)\n");
    // Comes before the close, while the recorded number still belongs to this test and cannot have
    // been reused.
    restore_terminal();  // still recorded as hidden: tried once more, silently
    ::close(output);
}

TEST(WriteAllTest, EveryByteArrivesThroughPartialWrites) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_NE(::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), -1);  // a full pipe refuses writes at once
    // One mebibyte is far more than a pipe holds by default, so the writer meets a full pipe and
    // short writes.
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte
        // 256 is 1793, which is 1 modulo 256. A lost or repeated block therefore shows.
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    std::string received;
    std::thread reader([&] {
        // The two ends of a pipe have separate status flags, so making the reader block leaves the
        // write end non-blocking.
        const int flags = ::fcntl(pipe_fds[0], F_GETFL);
        ::fcntl(pipe_fds[0], F_SETFL, flags & ~O_NONBLOCK);
        char buffer[1000];
        ssize_t n;
        while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            std::this_thread::yield();
        }
    });
    write_all(pipe_fds[1], bytes);
    ::close(pipe_fds[1]);
    // The reader ends only at end of file, so the write end must be closed first or this would
    // hang. The join also makes it valid to read what the thread received.
    reader.join();
    ::close(pipe_fds[0]);
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of bytes.
    EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace kelvorn::posix
