// The diff encoder against libvterm on frames made from the fuzzer's bytes: two small frames (the
// second a few cells changed from the first, or of another size) and a colour mode; the first is
// encoded in full, then the diff to the second. Aborts when the emulator does not then show
// exactly the second frame, when anything scrolled, or when the bytes hold anything unsafe.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "../tui/emulator.hpp"
#include "tui/colour.hpp"
#include "tui/colour_mode.hpp"
#include "tui/encoder.hpp"
#include "tui/frame.hpp"

namespace {

using namespace kelvorn::tui;

// The fuzzer's bytes, one at a time; zeros once they run out.
class Bytes {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t next() { return used_ < size_ ? data_[used_++] : 0; }
    unsigned below(unsigned n) { return next() % n; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t used_ = 0;
};

// Symbols worth meeting often: spaces (so that wide characters show), narrow and wide
// characters, combining marks, and hostile text that must reach the terminal as U+FFFD.
constexpr std::string_view SYMBOLS[] = {
    " ",        " ",    " ",  " ",  "a",  "#",           "▒",        "─",
    "é",        "日",   "本", "😀",  "Ａ", "e\xCC\x81",   "\xCC\x81", "\x1b",
    "\xC2\x9B", "\xFF", "\n", "\r", "ab", "\xE2\x80\xAE"};
constexpr unsigned SYMBOL_COUNT = sizeof SYMBOLS / sizeof SYMBOLS[0];

// Mostly one of the symbols above; sometimes up to five raw bytes.
std::string symbol(Bytes& in) {
    const std::uint8_t choice = in.next();
    if (choice < 224) {
        return std::string(SYMBOLS[choice % SYMBOL_COUNT]);
    }
    std::string raw;
    const unsigned length = choice % 6u;
    for (unsigned i = 0; i < length; ++i) {
        raw.push_back(static_cast<char>(in.next()));
    }
    return raw;
}

Colour colour(Bytes& in) {
    switch (in.below(4)) {
        case 0:
            return Colour::terminal_default();
        case 1:
            return Colour::palette(in.next());
        case 2:
            return Colour::rgb(140, 34, 0);  // the walls'
        default: {
            const std::uint8_t r = in.next();
            const std::uint8_t g = in.next();
            const std::uint8_t b = in.next();
            return Colour::rgb(r, g, b);
        }
    }
}

void fill_cell(Cell& c, Bytes& in) {
    c.set_symbol(symbol(in));
    c.fg = colour(in);
    c.bg = colour(in);
    c.bold = in.below(2) == 1;
}

Frame random_frame(std::uint16_t width, std::uint16_t height, Bytes& in) {
    Frame frame(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            fill_cell(*frame.cell(x, y), in);
        }
    }
    return frame;
}

// The first frame with a few cells changed, often in the last column (the bottom-right cell
// among them), often to a wide character or a space.
Frame changed(const Frame& first, Bytes& in) {
    Frame second = first;
    const unsigned changes = in.below(8);
    for (unsigned i = 0; i < changes; ++i) {
        const unsigned where = in.next();
        const int y = static_cast<int>(in.below(first.height()));
        const int x = where >= 192 ? first.width() - 1 : static_cast<int>(where % first.width());
        fill_cell(*second.cell(x, y), in);
    }
    return second;
}

// Whether the emulator shows the cell's symbol as we do: all its characters in one cell, one
// column wide or two. This libvterm knows an older Unicode, so a few characters (U+0602, newer
// emoji, newer marks) it lays out otherwise; the unit tests hold those against glibc instead.
bool emulator_agrees(test_support::Emulator& probe, const Cell& c) {
    probe.feed("\x1b[H\x1b[2J");
    probe.feed(c.symbol());
    const VTermScreenCell shown = probe.cell(0, 0);
    return test_support::shown_characters(shown) == test_support::code_points(c.symbol()) &&
           probe.cursor().col == (c.wide() ? 2 : 1);
}

// Replaces every symbol that the emulator lays out otherwise than we do with "?".
void keep_to_what_the_emulator_knows(Frame& frame) {
    test_support::Emulator probe(4, 1);
    for (int y = 0; y < frame.height(); ++y) {
        for (Cell& c : frame.row(y)) {
            if (!emulator_agrees(probe, c)) {
                c.set_symbol("?");
            }
        }
    }
}

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Feeds the bytes to the emulator and checks that it then shows exactly `frame`.
void expect_shown(test_support::Emulator& emulator, std::string_view bytes, const Frame& frame,
                  ColourMode mode, std::string_view what) {
    if (const std::optional<std::string> unsafe = test_support::unsafe_bytes(bytes)) {
        fail(what, *unsafe);
    }
    emulator.feed(bytes);
    if (const std::optional<std::string> wrong =
            test_support::first_difference(emulator, frame, mode)) {
        fail(what, *wrong);
    }
    if (emulator.scrolled() != 0) {
        fail(what, "the screen scrolled");
    }
}

std::uint16_t size(Bytes& in, unsigned most) {
    return static_cast<std::uint16_t>(1 + in.below(most));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size_of_data) {
    Bytes in(data, size_of_data);
    const std::uint8_t shape = in.next();
    const ColourMode mode = (shape & 1) != 0 ? ColourMode::Indexed256 : ColourMode::Direct;
    const bool resized = (shape & 2) != 0;
    const std::uint16_t width = size(in, 12);
    const std::uint16_t height = size(in, 5);
    Frame first = random_frame(width, height, in);
    std::optional<Frame> resized_frame;
    if (resized) {
        const std::uint16_t new_width = size(in, 12);
        const std::uint16_t new_height = size(in, 5);
        resized_frame = random_frame(new_width, new_height, in);
    }
    Frame second = resized_frame ? *resized_frame : changed(first, in);
    keep_to_what_the_emulator_knows(first);
    keep_to_what_the_emulator_knows(second);

    test_support::Emulator emulator(width, height);
    std::string bytes;
    encode_diff(nullptr, first, bytes, mode);
    expect_shown(emulator, bytes, first, mode, "first frame");
    emulator.resize(second.width(), second.height());
    encode_diff(&first, second, bytes, mode);
    expect_shown(emulator, bytes, second, mode, "diff to the second frame");
    encode_diff(&second, second, bytes, mode);
    if (!bytes.empty()) {
        fail("unchanged frame", "bytes sent");
    }
    return 0;
}
