// Fuzzes text and boxes: arbitrary bytes as a box's titles and as word-wrapped text, drawn into a
// small frame, and as a cell's symbol. Aborts when a cell holds anything the terminal must not
// get (controls, invalid UTF-8, invisible characters), when drawing touches a cell outside the
// box, or when a row would not take exactly the frame's width on the terminal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "tui/box.hpp"
#include "tui/colour.hpp"
#include "tui/frame.hpp"
#include "tui/text.hpp"
#include "tui/unicode.hpp"

namespace {

using namespace kelvorn::tui;

constexpr std::uint16_t FRAME_WIDTH = 24;
constexpr std::uint16_t FRAME_HEIGHT = 10;

void check(bool holds, const char* what, int x = -1, int y = -1) {
    if (!holds) {
        std::fprintf(stderr, "text fuzz: %s (cell %d,%d)\n", what, x, y);
        std::abort();
    }
}

// A decoded code point that is valid and encodes back to exactly the bytes it came from.
void check_round_trip(std::string_view bytes) {
    const DecodedCodePoint d = decode_utf8(bytes);
    check(bytes.empty() || (d.length >= 1 && d.length <= bytes.size()), "decoder made no progress");
    if (!d.valid) {
        return;
    }
    char encoded[4];
    const std::size_t length = encode_utf8(d.value, encoded);
    check(std::string_view(encoded, length) == bytes.substr(0, d.length),
          "decoded value does not encode back to its bytes");
}

// A cell's symbol: valid UTF-8, one shown character first (the replacement character stands for
// anything else), then combining marks only.
void check_symbol(const Cell& cell, int x, int y) {
    std::string_view rest = cell.symbol();
    check(!rest.empty() && rest.size() <= Cell::SYMBOL_CAPACITY, "symbol length", x, y);
    const DecodedCodePoint first = decode_utf8(rest);
    const CharacterKind kind = character_kind(first);
    check(kind == CharacterKind::Narrow || kind == CharacterKind::Wide, "symbol starts unshown", x,
          y);
    check(cell.wide() == (kind == CharacterKind::Wide), "width flag disagrees with the table", x,
          y);
    rest.remove_prefix(first.length);
    while (!rest.empty()) {
        const DecodedCodePoint next = decode_utf8(rest);
        check(character_kind(next) == CharacterKind::Mark, "more than a character and its marks", x,
              y);
        rest.remove_prefix(next.length);
    }
}

// On the terminal a wide cell covers the blank cell after it; every other cell takes one column.
void check_row_width(const Frame& frame, int y) {
    const std::span<const Cell> row = frame.row(y);
    std::size_t columns = 0;
    for (std::size_t x = 0; x < row.size();) {
        const bool covers = row[x].wide();
        check(!covers || (x + 1 < row.size() && row[x + 1].blank()),
              "wide cell without a blank cell to cover", static_cast<int>(x), y);
        columns += covers ? 2 : 1;
        x += covers ? 2 : 1;
    }
    check(columns == row.size(), "row width differs from the frame's", -1, y);
}

bool inside(Rect area, int x, int y) {
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

void check_frame(const Frame& frame, Rect area) {
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const Cell& cell = *frame.cell(x, y);
            check(inside(area, x, y) || cell == Cell{}, "drawn outside the box", x, y);
            check_symbol(cell, x, y);
        }
        check_row_width(frame, y);
    }
}

// The fuzz input: four bytes of layout, then a title and the text, split where the input says.
struct Layout {
    Rect area;
    Sides sides;
    TitlePlace top;
    TitlePlace bottom;
    Colour background;
    std::string_view top_title;
    std::string_view bottom_title;
    std::string_view text;
};

Layout layout_of(std::string_view input) {
    const auto byte = [&](std::size_t i) {
        return i < input.size() ? static_cast<unsigned char>(input[i]) : 0u;
    };
    Layout l;
    l.area = Rect{2, 1, static_cast<std::uint16_t>(byte(0) % 21),
                  static_cast<std::uint16_t>(byte(1) % 9)};
    const unsigned flags = byte(2);
    l.sides = Sides{(flags & 1u) != 0, (flags & 2u) != 0, (flags & 4u) != 0, (flags & 8u) != 0};
    l.top = (flags & 16u) != 0 ? TitlePlace::TopCentre : TitlePlace::TopLeft;
    l.bottom = (flags & 32u) != 0 ? TitlePlace::BottomCentre : TitlePlace::BottomLeft;
    l.background = (flags & 64u) != 0 ? BLACK : BLUE;
    std::string_view rest = input.substr(std::min<std::size_t>(input.size(), 4));
    const std::size_t split = rest.size() * byte(3) / 256;
    l.top_title = rest.substr(0, split / 2);
    l.bottom_title = rest.substr(split / 2, split - split / 2);
    l.text = rest.substr(split);
    return l;
}

void draw_and_check(const Layout& l) {
    Frame frame(FRAME_WIDTH, FRAME_HEIGHT);
    // Titles sit on drawn sides only, one a side, as the screens place them: that way neither
    // another title nor the text can land on a title's cells.
    Title titles[2];
    std::size_t count = 0;
    if (l.sides.top) {
        titles[count++] = Title{l.top_title, l.top};
    }
    if (l.sides.bottom && l.area.height > 1) {
        titles[count++] = Title{l.bottom_title, l.bottom};
    }
    const Box box{l.sides, WHITE, l.background, std::span<const Title>(titles, count)};
    draw_box(frame, l.area, box);
    const Rect inner = inner_area(l.area, l.sides);
    TextWriter writer(frame, inner, text_colour(box));
    std::string_view text = l.text;
    while (!text.empty() && !writer.full()) {
        const std::size_t end = text.find('\n');
        writer.write_line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    check(writer.rows_used() <= inner.height, "text took more rows than the area has");
    check_frame(frame, l.area);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < input.size() && at < 16; ++at) {
        check_round_trip(input.substr(at));
    }
    Cell cell;
    cell.set_symbol(input);
    check_symbol(cell, -1, -1);
    draw_and_check(layout_of(input));
    return 0;
}
