// The native half of the byte-identity test: plays a scripted run (scripted_run.txt) through the
// session and the renderer, as the browser's driver does, and writes every frame's bytes to
// stdout. byte_identity.js plays the same script through the WebAssembly module and compares.
//   kelvorn-scripted-run SCRIPT > bytes
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "frontend/player_name.hpp"
#include "frontend/session.hpp"
#include "rules/game.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"
#include "tui/clock.hpp"
#include "tui/renderer.hpp"

namespace {

using namespace kelvorn;

tui::Time at_ms(std::int64_t ms) {
    return std::chrono::milliseconds{ms};
}

// A deadline rounded up to the whole millisecond the script's clock can name.
std::int64_t ceil_ms(tui::Time time) {
    const std::int64_t ns = time.count();
    return ns / 1'000'000 + (ns % 1'000'000 > 0 ? 1 : 0);
}

// The bytes of a `key` line: the text after the time, with \e, \xHH and \\ spelled out.
std::string unescape(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
        } else if (text[i + 1] == 'e') {
            bytes += '\x1b';
            ++i;
        } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += text[i + 1];
            ++i;
        }
    }
    return bytes;
}

struct Driver {
    tui::Size size{120, 43};
    std::string name;
    std::optional<session::Session> session;
    tui::Renderer renderer;

    void draw() {
        std::cout << renderer.render([&](tui::Frame& frame) { session->draw(frame); });
    }
    void step(std::int64_t ms) {
        if (session->step(at_ms(ms))) {
            draw();
        }
    }
    // Passes at every deadline from `from` through `to`.
    void run(std::int64_t from, std::int64_t to) {
        std::int64_t now = from;
        while (!session->over()) {
            now = std::max(now, ceil_ms(session->deadline()));
            if (now > to) {
                return;
            }
            if (!session->step(at_ms(now))) {
                ++now;
                continue;
            }
            draw();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
        return 2;
    }
    std::ifstream script(argv[1]);
    if (!script) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    Driver driver;
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string command;
        if (!(words >> command) || command[0] == '#') {
            continue;
        }
        if (command == "seed") {
            std::uint64_t seed = 0;
            words >> seed;
            random::seed_thread_rng(seed);
        } else if (command == "name") {
            std::string text;
            words >> std::ws;
            std::getline(words, text);
            driver.name = unescape(text);
        } else if (command == "size") {
            words >> driver.size.width >> driver.size.height;
        } else if (command == "start") {
            std::int64_t ms = 0;
            words >> ms;
            std::string name = player_name::from_text(driver.name);
            driver.session.emplace(
                game::Game(player::Player(std::move(name), player::PLAYER_START_LIFE)), "scripted",
                at_ms(ms));
            driver.renderer.set_size(driver.size);
            driver.step(ms);
        } else if (command == "key") {
            std::int64_t ms = 0;
            std::string text;
            words >> ms >> text;
            driver.session->feed(unescape(text), at_ms(ms));
            driver.step(ms);
        } else if (command == "resize") {
            std::int64_t ms = 0;
            words >> ms >> driver.size.width >> driver.size.height;
            driver.renderer.set_size(driver.size);
            driver.session->resize();
            driver.step(ms);
        } else if (command == "run") {
            std::int64_t from = 0;
            std::int64_t to = 0;
            words >> from >> to;
            driver.run(from, to);
        } else {
            std::fprintf(stderr, "unknown command: %s\n", line.c_str());
            return 1;
        }
    }
    std::cout.flush();
    return driver.session && driver.session->over() ? 0 : 3;
}
