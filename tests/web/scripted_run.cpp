// The native half of the byte-identity test: plays a scripted run (scripted_run.txt) through the
// hosted run that the browser's driver calls into (frontend/hosted_run.hpp), and writes out every
// call it made, one JSON object a line, in the terms of the WebAssembly module's driver
// (kelvorn_module.js), with what each call gave: the passes that ran, every frame's bytes, whether
// the run is over. byte_identity.js replays the calls through the module and compares each result.
//   kelvorn-scripted-run SCRIPT > calls
//
// The calls, bytes written as hex:
//   {"call":"seed","seed":"N"}                    {"call":"start","name":HEX,"now":MS}
//   {"call":"resize","columns":W,"rows":H}        {"call":"feed","bytes":HEX,"now":MS}
//   {"call":"step","now":MS,"result":BOOL}        {"call":"render","result":HEX}
//   {"call":"over","result":BOOL}
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "frontend/hosted_run.hpp"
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

// The bytes of a `key` or `name` line: the text, with \e, \xHH and \\ spelled out.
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

// Bytes as a JSON string of hex digits.
std::string hex(std::string_view bytes) {
    static constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string text = "\"";
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text += DIGITS[value >> 4];
        text += DIGITS[value & 0x0f];
    }
    return text + '"';
}

const char* json(bool value) {
    return value ? "true" : "false";
}

// The calls the browser's driver makes, made natively on the same hosted run and written out
// with their results.
struct Driver {
    explicit Driver(std::ostream& out) : calls(out) {}

    std::ostream& calls;
    hosted_run::HostedRun hosted{"scripted"};

    void seed(std::uint64_t seed) {
        random::seed_thread_rng(seed);
        calls << R"({"call":"seed","seed":")" << seed << "\"}\n";
    }
    void start(const std::string& name_bytes, std::int64_t ms) {
        hosted.start(name_bytes, at_ms(ms));
        calls << R"({"call":"start","name":)" << hex(name_bytes) << R"(,"now":)" << ms << "}\n";
    }
    void resize(tui::Size size) {
        hosted.resize(size);
        calls << R"({"call":"resize","columns":)" << size.width << R"(,"rows":)" << size.height
              << "}\n";
    }
    void feed(const std::string& bytes, std::int64_t ms) {
        hosted.feed(bytes, at_ms(ms));
        calls << R"({"call":"feed","bytes":)" << hex(bytes) << R"(,"now":)" << ms << "}\n";
    }
    bool step(std::int64_t ms) {
        const bool ran = hosted.step(at_ms(ms));
        calls << R"({"call":"step","now":)" << ms << R"(,"result":)" << json(ran) << "}\n";
        return ran;
    }
    void render() { calls << R"({"call":"render","result":)" << hex(hosted.render()) << "}\n"; }
    bool over() {
        const bool ended = hosted.over();
        calls << R"({"call":"over","result":)" << json(ended) << "}\n";
        return ended;
    }

    // A pass at `ms` if one is due, drawn when it ran.
    void step_and_draw(std::int64_t ms) {
        if (step(ms)) {
            render();
        }
    }
    // Passes at every deadline from `from` through `to`.
    void run(std::int64_t from, std::int64_t to) {
        std::int64_t now = from;
        while (const std::optional<tui::Time> deadline = hosted.deadline()) {
            now = std::max(now, ceil_ms(*deadline));
            if (now > to) {
                return;
            }
            if (!step(now)) {
                ++now;
                continue;
            }
            render();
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
    Driver driver(std::cout);
    std::string name;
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
            driver.seed(seed);
        } else if (command == "name") {
            words >> std::ws;
            std::getline(words, name);
            name = unescape(name);
        } else if (command == "start") {
            std::int64_t ms = 0;
            words >> ms;
            driver.start(name, ms);
            driver.step_and_draw(ms);
        } else if (command == "key") {
            std::int64_t ms = 0;
            std::string text;
            words >> ms >> text;
            driver.feed(unescape(text), ms);
            driver.step_and_draw(ms);
        } else if (command == "resize") {
            std::int64_t ms = 0;
            tui::Size size;
            words >> ms >> size.width >> size.height;
            driver.resize(size);
            driver.step_and_draw(ms);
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
    const bool over = driver.over();
    std::cout.flush();
    return over ? 0 : 3;
}
