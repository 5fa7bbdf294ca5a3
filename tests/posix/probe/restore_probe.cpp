// A stand-in for the game that takes the terminal over as the game does (raw mode, alternate
// screen, bracketed paste, hidden cursor, restore handlers) and then leaves it in the way its
// argument names:
//   exit   q shuts down normally (the terminal given back, then released)
//   error  q fails like a terminal error: caught in main, which restores and reports it
//   term   waits to be killed by SIGTERM
//   segv   q writes to a forbidden page
// Each frame shows "probe ready pid={pid} last={last key}" so a test can follow it.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "../screen.hpp"
#include "posix/restore.hpp"
#include "posix/terminal.hpp"

namespace {

using namespace kelvorn::tui;
using namespace kelvorn::posix;

std::string describe(const KeyEvent& key) {
    std::string s = key.key == Key::Char && key.ch < 0x80
                        ? std::string(1, static_cast<char>(key.ch))
                        : "key" + std::to_string(static_cast<int>(key.key));
    if (key.modifiers.ctrl) {
        s += "+ctrl";
    }
    if (key.modifiers.alt) {
        s += "+alt";
    }
    return s;
}

void write_to_a_forbidden_page() {
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

int run(std::string_view way) {
    enable_raw_mode();
    enter_full_screen();
    kelvorn::test_support::Screen screen;
    screen.terminal.clear();
    std::string last = "none";
    for (;;) {
        const std::string line = "probe ready pid=" + std::to_string(::getpid()) + " last=" + last;
        screen.draw([&line](Frame& frame) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                frame.put(static_cast<int>(i) + 1, 1, line.substr(i, 1), YELLOW, BLUE);
            }
        });
        const std::optional<Event> next = screen.next_event(std::chrono::milliseconds(100));
        if (!next) {
            continue;
        }
        const Event event = *next;
        if (event.type != Event::Type::Key) {
            continue;
        }
        last = describe(event.key);
        if (event.key.key != Key::Char || event.key.ch != U'q' || event.key.modifiers.ctrl) {
            continue;
        }
        if (way == "exit") {
            break;
        }
        if (way == "error") {
            throw std::system_error(EIO, std::system_category(), "the probe's terminal failed");
        }
        if (way == "segv") {
            write_to_a_forbidden_page();
        }
    }
    give_back_terminal();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s exit|error|term|segv\n", argv[0]);
        return 2;
    }
    install_restore_handlers();
    try {
        return run(argv[1]);
    } catch (const std::system_error& e) {
        restore_terminal();
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 1;
    }
}
