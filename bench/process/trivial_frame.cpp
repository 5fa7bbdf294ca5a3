// The yardstick for the game's start-up: the least a C++ program can do to show one 120 x 43 frame.
// It builds the frame's bytes (every cell a coloured shade character, like the game's first frame)
// and writes them in one go, framed as one synchronized update like the game's, then exits.
#include <unistd.h>

#include <string>

int main() {
    std::string frame = "\x1b[?2026h\x1b[0m\x1b[2J\x1b[H\x1b[37;40m";
    for (int y = 0; y < 43; ++y) {
        frame += "\x1b[";
        frame += std::to_string(y + 1);
        frame += "H";
        for (int x = 0; x < 120; ++x) {
            frame += "\u2592";
        }
    }
    frame += "\x1b[?2026l";
    std::string_view rest = frame;
    while (!rest.empty()) {
        const ssize_t n = write(1, rest.data(), rest.size());
        if (n <= 0) {
            return 1;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}
