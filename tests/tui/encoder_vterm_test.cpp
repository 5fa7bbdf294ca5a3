// The diff encoder against a real terminal emulator (libvterm): whatever sequence of frames is
// encoded, the emulator ends up showing exactly the newest frame. Plus the exact bytes of small
// diffs: attribute codes, cursor moves, the synchronized-update wrapper, the byte budget of a step.
#include <gtest/gtest.h>
#include <vterm.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "emulator.hpp"
#include "tui/colour.hpp"
#include "tui/colour_mode.hpp"
#include "tui/encoder.hpp"
#include "tui/frame.hpp"
#include "tui/unicode.hpp"

namespace kelvorn::tui {
namespace {

constexpr std::string_view BEGIN = "\x1b[?2026h";
constexpr std::string_view END = "\x1b[?2026l";
constexpr std::string_view FULL_REPAINT = "\x1b[?2026h\x1b[0m\x1b[2J";
constexpr Colour WALL = Colour::rgb(140, 34, 0);

using test_support::Emulator;
using test_support::first_difference;
using test_support::unsafe_bytes;

// Symbols a random frame draws from: plenty of spaces (to let wide characters show), ASCII, line
// drawing, marks, wide characters, and hostile input that must come out as U+FFFD.
const std::vector<std::string_view> SYMBOLS = {
    " ",
    " ",
    " ",
    " ",
    " ",
    " ",
    "a",
    "Z",
    "8",
    "#",
    ".",
    "─",
    "╭",
    "▒",
    "α",
    "é",
    "e\xCC\x81",
    "日",
    "本",
    "한",
    "😀",
    "Ａ",
    "\x1b",
    "\x07",
    "\n",
    "\r",
    "\x7f",
    "\xC2\x9B",
    "\xFF",
    "\xE2\x94",
    "\xE2\x80\xAE",
    "\xCC\x81",
    "ab",
    std::string_view("\0", 1),
};

Colour random_colour(std::mt19937& rng) {
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    switch (pick(4)) {
        case 0:
            return Colour::terminal_default();
        case 1:
            return Colour::palette(static_cast<std::uint8_t>(pick(8)));
        case 2:
            return Colour::palette(static_cast<std::uint8_t>(8 + pick(8)));
        default: {
            const auto r = static_cast<std::uint8_t>(pick(256));
            const auto g = static_cast<std::uint8_t>(pick(256));
            const auto b = static_cast<std::uint8_t>(pick(256));
            return Colour::rgb(r, g, b);
        }
    }
}

void randomise_cell(Frame& frame, int x, int y, std::mt19937& rng) {
    Cell& c = *frame.cell(x, y);
    c.set_symbol(SYMBOLS[rng() % SYMBOLS.size()]);
    c.fg = random_colour(rng);
    c.bg = random_colour(rng);
    c.bold = rng() % 3 == 0;
}

void randomise(Frame& frame, std::mt19937& rng) {
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            randomise_cell(frame, x, y, rng);
        }
    }
}

const ColourMode MODES[] = {ColourMode::Direct, ColourMode::Indexed256};

const char* name(ColourMode mode) {
    return mode == ColourMode::Direct ? "direct colour" : "256 colours";
}

// A random sequence of small frames, shown one after the other on one emulator: each step leaves
// the frame as it was, gives it another size, redraws it all, or changes a few cells (often in the
// last column, often a wide character coming or going).
class RandomSequence {
  public:
    RandomSequence(unsigned seed, ColourMode mode)
        : rng_(seed), mode_(mode), width_(size(16)), height_(size(6)), emulator_(width_, height_) {
        next_.reset(width_, height_);
        randomise(next_, rng_);
    }

    // Encodes the first frame in full, then `steps` changes as diffs, checking each; stops at
    // the first step that fails.
    void run(int steps) {
        show(nullptr, Step{true, false});
        for (int step = 1; step < steps && !testing::Test::HasFatalFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << width_ << "x" << height_);
            const Frame previous = next_;
            const Step kind = change();
            show(&previous, kind);
        }
    }

  private:
    std::uint16_t size(unsigned most) { return static_cast<std::uint16_t>(1 + rng_() % most); }

    struct Step {
        bool full;       // the frame has another size: drawn in full
        bool unchanged;  // the frame is as it was: no bytes at all
    };

    // Changes the frame one of four ways: not at all, a new size, all cells, or a few cells.
    Step change() {
        const unsigned what = static_cast<unsigned>(rng_() % 20);
        if (what == 0) {
            return Step{false, true};
        }
        if (what == 1) {
            return Step{resize(), false};
        }
        if (what == 2) {
            randomise(next_, rng_);
        } else {
            change_some_cells();
        }
        return Step{false, false};
    }

    // A new size (perhaps the same one) and a new frame; true when the size differs.
    bool resize() {
        const std::uint16_t old_width = width_;
        const std::uint16_t old_height = height_;
        width_ = size(16);
        height_ = size(6);
        emulator_.resize(width_, height_);
        next_.reset(width_, height_);
        randomise(next_, rng_);
        return width_ != old_width || height_ != old_height;
    }

    void change_some_cells() {
        const unsigned changes = 1 + static_cast<unsigned>(rng_() % 6);
        for (unsigned i = 0; i < changes; ++i) {
            int x = static_cast<int>(rng_() % width_);
            const int y = static_cast<int>(rng_() % height_);
            if (rng_() % 4 == 0) {
                x = width_ - 1;  // the last column, often the bottom-right cell
            }
            if (rng_() % 3 == 0) {
                // Toggle between a wide character and a space: covers and uncovers.
                next_.cell(x, y)->set_symbol(rng_() % 2 ? "日" : " ");
            } else {
                randomise_cell(next_, x, y, rng_);
            }
        }
    }

    // Encodes the step from `previous` and checks the bytes and what the emulator then shows.
    void show(const Frame* previous, Step step) {
        encode_diff(previous, next_, bytes_, mode_);
        const std::optional<std::string> wrong = wrong_bytes(bytes_, step);
        ASSERT_FALSE(wrong.has_value()) << *wrong << "\n" << testing::PrintToString(bytes_);
        emulator_.feed(bytes_);
        const std::optional<std::string> difference = first_difference(emulator_, next_, mode_);
        ASSERT_FALSE(difference.has_value()) << *difference << "\n"
                                             << testing::PrintToString(bytes_);
        ASSERT_EQ(emulator_.scrolled(), 0);
    }

    // What is wrong with the bytes of a step, if anything: a full repaint, no bytes for an
    // unchanged frame, one synchronized update, nothing unsafe.
    static std::optional<std::string> wrong_bytes(std::string_view bytes, Step step) {
        if (step.full && !bytes.starts_with(FULL_REPAINT)) {
            return "not a full repaint";
        }
        if (step.unchanged && !bytes.empty()) {
            return "bytes for an unchanged frame";
        }
        if (!bytes.empty() && !(bytes.starts_with(BEGIN) && bytes.ends_with(END))) {
            return "not one synchronized update";
        }
        return unsafe_bytes(bytes);
    }

    std::mt19937 rng_;
    ColourMode mode_;
    std::uint16_t width_;
    std::uint16_t height_;
    Emulator emulator_;
    Frame next_;
    std::string bytes_;
};

TEST(EncoderAgainstEmulator, RandomFrameSequencesLeaveExactlyTheNewestFrame) {
    for (const ColourMode mode : MODES) {
        SCOPED_TRACE(name(mode));
        for (unsigned seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            RandomSequence sequence(seed, mode);
            ASSERT_NO_FATAL_FAILURE(sequence.run(120));
        }
    }
}

// A map-like 120 x 43 frame: walls in the wall colour on themselves, black floors, the
// undiscovered rest, a blue side panel with text.
Frame map_like_frame() {
    Frame frame(120, 43);
    for (int y = 0; y < 43; ++y) {
        for (int x = 0; x < 73; ++x) {
            frame.put(x, y, "▒", GREY, BLACK);
        }
        for (int x = 73; x < 120; ++x) {
            frame.put(x, y, y % 22 == 0 ? "─" : (x + y) % 5 == 0 ? "e" : " ", WHITE, BLUE);
        }
    }
    for (int y = 10; y <= 20; ++y) {
        for (int x = 20; x <= 40; ++x) {
            const bool wall = (y == 10 || y == 20 || x == 20 || x == 40) && !(x == 40 && y == 15);
            frame.put(x, y, wall ? "#" : " ", WALL, wall ? WALL : BLACK);
        }
    }
    // A corridor leaves the room through the door at (40, 15), discovered up to column 50.
    for (int x = 41; x <= 50; ++x) {
        frame.put(x, 14, "#", WALL, WALL);
        frame.put(x, 15, " ", WALL, BLACK);
        frame.put(x, 16, "#", WALL, WALL);
    }
    return frame;
}

// How many columns the emulator moves on after writing `c` alone.
int emulator_width(Emulator& emulator, char32_t c) {
    char text[16] = "\x1b[Ha";
    const std::size_t length = 4 + encode_utf8(c, text + 4);
    emulator.feed(std::string_view(text, length));
    const int advanced = emulator.cursor().col - 1;
    emulator.feed("\x1b[2J");
    return advanced;
}

// The encoder's cursor bookkeeping relies on knowing how many columns each character takes; the
// emulator must lay out every symbol a cell can hold as its own the same way. This libvterm knows
// an older Unicode than ours: where it differs, glibc's wcwidth, which knows a newer one, must
// agree with us, or not know the character either (assigned later still).
TEST(EncoderAgainstEmulator, ColumnWidthsAgree) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the emulator's older widths are told apart with glibc's wcwidth";
#endif
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    Emulator emulator(8, 1);
    int differences = 0;
    const auto check = [&](char32_t c) {
        const CharacterKind kind = character_kind(c);
        if (kind != CharacterKind::Narrow && kind != CharacterKind::Wide) {
            return;  // never a cell's symbol of its own: dropped, or shown as U+FFFD
        }
        const int ours = column_width(c);
        const int emulator_says = emulator_width(emulator, c);
        const int glibc = wcwidth(static_cast<wchar_t>(c));
        if (emulator_says != ours && glibc != ours && glibc != -1 && ++differences <= 5) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << std::dec
                          << ": emulator " << emulator_says << ", glibc " << glibc << ", ours "
                          << ours;
        }
    };
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        check(c);
    }
    for (char32_t c = 0x1F000; c < 0x1FB00; ++c) {
        check(c);
    }
    EXPECT_EQ(differences, 0);
    std::setlocale(LC_CTYPE, "C");
}

// The symbols the tests here draw from, and the game's own, are laid out alike by the emulator
// and by us, with no exception.
TEST(EncoderAgainstEmulator, TheTestedSymbolsTakeTheirColumns) {
    Emulator emulator(8, 1);
    for (const std::string_view symbol : SYMBOLS) {
        const DecodedCodePoint first = decode_utf8(symbol);
        const CharacterKind kind = character_kind(first);
        if (kind != CharacterKind::Narrow && kind != CharacterKind::Wide) {
            continue;
        }
        SCOPED_TRACE(testing::PrintToString(std::string(symbol)));
        EXPECT_EQ(emulator_width(emulator, first.value), column_width(first.value));
    }
}

TEST(EncoderAgainstEmulator, LargeFrameAndSmallStepsMatch) {
    Emulator emulator(120, 43);
    Frame frame = map_like_frame();
    frame.put(30, 15, "8", LIGHT_RED, BLACK);
    std::string bytes;
    encode_diff(nullptr, frame, bytes);
    emulator.feed(bytes);
    ASSERT_FALSE(first_difference(emulator, frame).has_value());
    for (int step = 0; step < 8; ++step) {
        const Frame previous = frame;
        const int x = 30 + step;
        frame.put(x, 15, " ", WALL, BLACK);
        frame.put(x + 1, 15, "8", LIGHT_RED, BLACK);
        frame.cell(x + 1, 15)->bold = step % 2 == 1;
        encode_diff(&previous, frame, bytes);
        emulator.feed(bytes);
        const auto difference = first_difference(emulator, frame);
        ASSERT_FALSE(difference.has_value()) << *difference;
    }
    EXPECT_EQ(emulator.scrolled(), 0);
}

// Long runs of cells in one style go out as symbols back to back: a row of them larger than the
// encoder's own buffer, and wide symbols coming and going inside such runs.
TEST(EncoderAgainstEmulator, LongRunsOfOneStyleMatch) {
    constexpr int WIDTH = 1500;
    Emulator emulator(WIDTH, 3);
    Frame frame(WIDTH, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            frame.put(x, y, "▒", GREY, BLACK);
        }
    }
    frame.put(700, 1, "日", GREY, BLACK);  // wide: the space after it is covered
    frame.put(701, 1, " ", GREY, BLACK);
    frame.put(900, 1, "本", GREY, BLACK);  // no space after it: U+FFFD
    std::string bytes;
    encode_diff(nullptr, frame, bytes);
    emulator.feed(bytes);
    auto difference = first_difference(emulator, frame);
    ASSERT_FALSE(difference.has_value()) << *difference;

    const Frame previous = frame;
    for (int x = 100; x < WIDTH; ++x) {
        frame.put(x, 0, "─", WHITE, BLACK);
        frame.put(x, 1, "#", GREY, BLACK);
    }
    frame.put(1000, 1, "한", GREY, BLACK);
    frame.put(1001, 1, " ", GREY, BLACK);
    encode_diff(&previous, frame, bytes);
    emulator.feed(bytes);
    difference = first_difference(emulator, frame);
    ASSERT_FALSE(difference.has_value()) << *difference;
    EXPECT_EQ(emulator.scrolled(), 0);
}

TEST(Encoder, UnchangedFrameIsNoBytes) {
    Frame frame = map_like_frame();
    const Frame same = frame;
    std::string bytes = "left over";
    encode_diff(&frame, same, bytes);
    EXPECT_TRUE(bytes.empty());
    // A space whose invisible foreground or bold changed shows the same: nothing to send.
    frame.cell(21, 11)->fg = RED;
    frame.cell(21, 11)->bold = true;
    encode_diff(&same, frame, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST(Encoder, FirstFrameAndSizeChangeRepaintFully) {
    Frame small(3, 2);
    Frame large(4, 2);
    std::string bytes;
    encode_diff(nullptr, small, bytes);
    EXPECT_EQ(bytes, std::string(FULL_REPAINT) + std::string(END));
    encode_diff(&small, large, bytes);
    EXPECT_EQ(bytes, std::string(FULL_REPAINT) + std::string(END));
    large.put(3, 1, "x", DEFAULT, DEFAULT);
    encode_diff(&small, large, bytes);
    EXPECT_EQ(bytes, std::string(FULL_REPAINT) + "\x1b[2;4Hx" + std::string(END));
}

// One changed cell in an otherwise blank 3 x 1 frame: the attribute codes it takes.
TEST(Encoder, AttributeCodes) {
    struct Case {
        std::string_view name;
        Colour fg, bg;
        bool bold;
        std::string_view sgr;
        ColourMode mode = ColourMode::Direct;
    };
    constexpr ColourMode INDEXED = ColourMode::Indexed256;
    const Case cases[] = {
        {"all default", DEFAULT, DEFAULT, false, "\x1b[0m"},
        {"palette 0-7 foreground", RED, DEFAULT, false, "\x1b[0;31m"},
        {"palette 0 foreground", BLACK, DEFAULT, false, "\x1b[0;30m"},
        {"palette 8-15 foreground", LIGHT_RED, DEFAULT, false, "\x1b[0;91m"},
        {"palette 15 foreground", WHITE, DEFAULT, false, "\x1b[0;97m"},
        {"palette 0-7 background", DEFAULT, BLUE, false, "\x1b[0;44m"},
        {"palette 8-15 background", DEFAULT, DARK_GREY, false, "\x1b[0;100m"},
        {"palette 15 background", DEFAULT, WHITE, false, "\x1b[0;107m"},
        {"rgb foreground", WALL, DEFAULT, false, "\x1b[0;38;2;140;34;0m"},
        {"rgb background", DEFAULT, Colour::rgb(0, 255, 7), false, "\x1b[0;48;2;0;255;7m"},
        {"bold", DEFAULT, DEFAULT, true, "\x1b[0;1m"},
        {"everything", LIGHT_RED, BLACK, true, "\x1b[0;1;91;40m"},
        // In 256-colour mode RGB becomes the nearest xterm index; the rest is sent the same.
        {"256: rgb foreground", WALL, DEFAULT, false, "\x1b[0;38;5;88m", INDEXED},
        {"256: rgb background", DEFAULT, Colour::rgb(0, 255, 7), false, "\x1b[0;48;5;46m", INDEXED},
        {"256: grey", Colour::rgb(128, 128, 130), Colour::rgb(0, 0, 1), false,
         "\x1b[0;38;5;244;48;5;16m", INDEXED},
        {"256: all default", DEFAULT, DEFAULT, false, "\x1b[0m", INDEXED},
        {"256: palette", RED, DARK_GREY, true, "\x1b[0;1;31;100m", INDEXED},
        {"256: palette 15", WHITE, BLUE, false, "\x1b[0;97;44m", INDEXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame blank(3, 1);
        Frame next(3, 1);
        next.put(1, 0, "x", c.fg, c.bg);
        next.cell(1, 0)->bold = c.bold;
        std::string bytes;
        encode_diff(&blank, next, bytes, c.mode);
        EXPECT_EQ(bytes,
                  std::string(BEGIN) + "\x1b[1;2H" + std::string(c.sgr) + "x" + std::string(END));
    }
}

// Two adjacent changed cells: the second cell's codes name only what changes, or reset when that
// is shorter.
TEST(Encoder, AttributeChangesBetweenCells) {
    struct Style {
        Colour fg, bg;
        bool bold;
    };
    struct Case {
        std::string_view name;
        Style first, second;
        std::string_view second_sgr;
        ColourMode mode = ColourMode::Direct;
    };
    constexpr ColourMode INDEXED = ColourMode::Indexed256;
    const Case cases[] = {
        {"same style: nothing", {RED, BLUE, false}, {RED, BLUE, false}, ""},
        {"bold on", {RED, BLUE, false}, {RED, BLUE, true}, "\x1b[1m"},
        {"bold off", {RED, BLUE, true}, {RED, BLUE, false}, "\x1b[22m"},
        {"foreground only", {RED, BLUE, false}, {LIGHT_CYAN, BLUE, false}, "\x1b[96m"},
        {"background only", {RED, BLUE, false}, {RED, WALL, false}, "\x1b[48;2;140;34;0m"},
        {"back to default foreground", {RED, BLUE, false}, {DEFAULT, BLUE, false}, "\x1b[39m"},
        {"back to default background", {RED, BLUE, false}, {RED, DEFAULT, false}, "\x1b[49m"},
        {"everything off: reset is shorter",
         {WALL, WALL, true},
         {DEFAULT, DEFAULT, false},
         "\x1b[0m"},
        {"off but one: reset is shorter", {WALL, BLUE, true}, {DEFAULT, BLUE, false}, "\x1b[0;44m"},
        {"both colours off: reset is shorter",
         {RED, BLUE, false},
         {DEFAULT, DEFAULT, false},
         "\x1b[0m"},
        {"256: background only", {RED, BLUE, false}, {RED, WALL, false}, "\x1b[48;5;88m", INDEXED},
        {"256: rgb to rgb", {WALL, WALL, false}, {RED, WALL, false}, "\x1b[31m", INDEXED},
        // Told apart although both are index 88: a few bytes more, never a wrong cell.
        {"256: another rgb with the same index",
         {WALL, WALL, false},
         {WALL, Colour::rgb(135, 0, 0), false},
         "\x1b[48;5;88m",
         INDEXED},
        {"256: off but one: reset is shorter",
         {WALL, BLUE, true},
         {DEFAULT, BLUE, false},
         "\x1b[0;44m",
         INDEXED},
        {"256: bold and foreground off, rgb kept: changes are shorter",
         {WALL, WALL, true},
         {DEFAULT, WALL, false},
         "\x1b[22;39m",
         INDEXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame blank(4, 1);
        Frame next(4, 1);
        next.put(1, 0, "x", c.first.fg, c.first.bg);
        next.cell(1, 0)->bold = c.first.bold;
        next.put(2, 0, "y", c.second.fg, c.second.bg);
        next.cell(2, 0)->bold = c.second.bold;
        std::string bytes;
        encode_diff(&blank, next, bytes, c.mode);
        const std::size_t x_at = bytes.find('x');
        ASSERT_NE(x_at, std::string::npos);
        EXPECT_EQ(bytes.substr(x_at + 1), std::string(c.second_sgr) + "y" + std::string(END));
    }
}

TEST(Encoder, CursorMovesOnlyWhereNeeded) {
    struct Place {
        int x, y;
    };
    struct Case {
        std::string_view name;
        std::vector<Place> changed;
        std::string_view body;
    };
    const Case cases[] = {
        {"adjacent cells: one move", {{3, 0}, {4, 0}}, "\x1b[1;4H\x1b[0mab"},
        {"first column: short form", {{0, 1}}, "\x1b[2H\x1b[0ma"},
        {"gap of one: the unchanged cell is rewritten", {{0, 0}, {2, 0}}, "\x1b[1H\x1b[0ma b"},
        {"gap of three: still rewritten", {{0, 0}, {4, 0}}, "\x1b[1H\x1b[0ma   b"},
        {"gap of four: forward", {{0, 0}, {5, 0}}, "\x1b[1H\x1b[0ma\x1b[4Cb"},
        {"next row, same column: down and backspace",
         {{1, 0}, {1, 1}},
         "\x1b[1;2H\x1b[0ma\x1b[B\bb"},
        {"next row, column 0: down and carriage return",
         {{1, 10}, {0, 11}},
         "\x1b[11;2H\x1b[0ma\x1b[B\rb"},
        {"a tie goes to the absolute move", {{1, 0}, {0, 1}}, "\x1b[1;2H\x1b[0ma\x1b[2Hb"},
        {"next row, further left", {{15, 10}, {11, 11}}, "\x1b[11;16H\x1b[0ma\x1b[B\x1b[5Db"},
        {"far away: absolute", {{1, 0}, {8, 1}}, "\x1b[1;2H\x1b[0ma\x1b[2;9Hb"},
        {"after the last column the cursor is placed again",
         {{19, 0}, {0, 1}},
         "\x1b[1;20H\x1b[0ma\x1b[2Hb"},
        {"bottom-right cell", {{19, 11}}, "\x1b[12;20H\x1b[0ma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame blank(20, 12);
        Frame next(20, 12);
        char symbol = 'a';
        for (const Place& p : c.changed) {
            next.put(p.x, p.y, std::string_view(&symbol, 1), DEFAULT, DEFAULT);
            ++symbol;
        }
        std::string bytes;
        encode_diff(&blank, next, bytes);
        EXPECT_EQ(bytes, std::string(BEGIN) + std::string(c.body) + std::string(END));
    }
}

TEST(Encoder, HostileSymbolsShowAsReplacementAndLeaveTheCursorAlone) {
    const std::string_view hostile[] = {"\x1b",         "\x1b[2J",
                                        "\n",           "\r",
                                        "\b",           "\t",
                                        "\x7f",         "\xC2\x9B",
                                        "\xC2\x85",     "\xFF",
                                        "\xE2\x94",     "\xCC\x81",
                                        "\xE2\x80\xAE", std::string_view("\0", 1)};
    for (std::string_view symbol : hostile) {
        SCOPED_TRACE(testing::PrintToString(std::string(symbol)));
        Emulator emulator(5, 2);
        Frame next(5, 2);
        next.put(1, 0, symbol, RED, DEFAULT);
        next.put(2, 0, "z", RED, DEFAULT);
        std::string bytes;
        encode_diff(nullptr, next, bytes);
        EXPECT_FALSE(unsafe_bytes(bytes).has_value());
        emulator.feed(bytes);
        const VTermScreenCell shown = emulator.cell(1, 0);
        EXPECT_EQ(shown.chars[0], 0xFFFDu);
        EXPECT_EQ(shown.chars[1], 0u);
        EXPECT_EQ(emulator.cell(2, 0).chars[0], static_cast<std::uint32_t>('z'));
        EXPECT_EQ(emulator.cursor().row, 0);
        EXPECT_EQ(emulator.cursor().col, 3);
        EXPECT_FALSE(first_difference(emulator, next).has_value());
    }
}

TEST(Encoder, WideCharacters) {
    struct Case {
        std::string_view name;
        std::vector<std::string_view> row;  // one symbol per cell of a 6 x 1 frame
        std::string_view shown;             // what the emulator shows, covered cells left out
    };
    const Case cases[] = {
        {"wide before a space covers it", {"日", " ", "a", "b", "c", "d"}, "日abcd"},
        {"wide before a symbol is replaced", {"日", "x", "a", "b", "c", "d"}, "\xEF\xBF\xBDxabcd"},
        {"wide in the last column is replaced",
         {"a", "b", "c", "d", "e", "日"},
         "abcde\xEF\xBF\xBD"},
        {"two wide in a row", {"日", " ", "本", " ", "x", "y"}, "日本xy"},
        {"wide, wide, space", {"日", "本", " ", "x", "y", "z"}, "\xEF\xBF\xBD本xyz"},
        {"emoji", {"a", "😀", " ", "b", "c", "d"}, "a😀bcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame next(6, 1);
        for (int x = 0; x < 6; ++x) {
            next.put(x, 0, c.row[static_cast<std::size_t>(x)], DEFAULT, DEFAULT);
        }
        Emulator emulator(6, 1);
        std::string bytes;
        encode_diff(nullptr, next, bytes);
        emulator.feed(bytes);
        std::string shown;
        for (int x = 0; x < 6;) {
            const VTermScreenCell cell = emulator.cell(x, 0);
            char buffer[4];
            shown.append(buffer, encode_utf8(cell.chars[0] == 0 ? U' ' : cell.chars[0], buffer));
            x += cell.width > 0 ? cell.width : 1;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(first_difference(emulator, next).has_value());
        EXPECT_EQ(emulator.scrolled(), 0);
    }
}

TEST(Encoder, TheBottomRightCellNeverScrolls) {
    Emulator emulator(4, 2);
    Frame previous(4, 2);
    std::string bytes;
    encode_diff(nullptr, previous, bytes);
    emulator.feed(bytes);
    for (std::string_view symbol : {"a", "b", "日", "c"}) {
        Frame next = previous;
        next.put(3, 1, symbol, RED, BLUE);
        next.put(3, 0, symbol, GREEN, BLUE);
        encode_diff(&previous, next, bytes);
        emulator.feed(bytes);
        EXPECT_FALSE(first_difference(emulator, next).has_value());
        EXPECT_EQ(emulator.scrolled(), 0);
        previous = next;
    }
}

// The player's "8" steps one cell in an uncovered room, or along a corridor, uncovering four
// cells next to it. The bytes a terminal gets for that must stay small.
TEST(Encoder, StepsFitTheByteBudget) {
    struct Uncovered {
        int x, y;
        bool wall;
    };
    struct Case {
        std::string_view name;
        int x, y, dx, dy;
        std::vector<Uncovered> uncovered;
        std::size_t budget;
    };
    const Case cases[] = {
        {"room, step right", 30, 15, 1, 0, {}, 52},
        {"room, step left", 30, 15, -1, 0, {}, 52},
        {"room, step down", 30, 15, 0, 1, {}, 52},
        {"room, step up", 30, 15, 0, -1, {}, 52},
        {"room, step next to a wall", 39, 11, 0, 1, {}, 52},
        {"corridor, step right uncovering",
         48,
         15,
         1,
         0,
         {{51, 14, true}, {51, 15, false}, {51, 16, true}, {52, 15, false}},
         120},
        {"room edge, step right uncovering floor",
         30,
         15,
         1,
         0,
         {{33, 14, false}, {33, 15, false}, {33, 16, false}, {34, 15, false}},
         120},
        {"room, step down uncovering floor",
         30,
         15,
         0,
         1,
         {{29, 18, false}, {30, 18, false}, {31, 18, false}, {30, 19, false}},
         120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame base = map_like_frame();
        for (const Uncovered& u : c.uncovered) {
            base.put(u.x, u.y, "▒", GREY, BLACK);  // still hidden before the step
        }
        Frame before = base;
        before.put(c.x, c.y, "8", LIGHT_RED, BLACK);
        Frame after = map_like_frame();
        after.put(c.x + c.dx, c.y + c.dy, "8", LIGHT_RED, BLACK);
        for (const Uncovered& u : c.uncovered) {
            after.put(u.x, u.y, u.wall ? "#" : " ", WALL, u.wall ? WALL : BLACK);
        }
        std::string bytes;
        encode_diff(&before, after, bytes);
        EXPECT_LE(bytes.size(), c.budget) << testing::PrintToString(bytes);
        Emulator emulator(120, 43);
        std::string first;
        encode_diff(nullptr, before, first);
        emulator.feed(first);
        emulator.feed(bytes);
        EXPECT_FALSE(first_difference(emulator, after).has_value());
    }
}

}  // namespace
}  // namespace kelvorn::tui
