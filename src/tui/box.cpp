/*
 * Paints a box into a frame's cells in layers that overwrite one another, so the order of calls in
 * draw_box decides what shows where sides, corners and titles meet. The fill sets only cell
 * backgrounds, while the other layers set only symbols and foregrounds, so the fill stays visible
 * behind them. Symbols are clipped cell by cell through the null result of Frame::cell, whereas
 * the fill clips its bounds beforehand. The two functions at the end touch no frame and tell
 * callers where and in which colour to put content.
 */
#include "tui/box.hpp"

#include <algorithm>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr std::string_view TOP_LEFT = "╭";
constexpr std::string_view TOP_RIGHT = "╮";
constexpr std::string_view BOTTOM_LEFT = "╰";
constexpr std::string_view BOTTOM_RIGHT = "╯";
constexpr std::string_view VERTICAL = "│";
constexpr std::string_view HORIZONTAL = "─";

void put_line(Frame& frame, int x, int y, std::string_view symbol, Colour colour) {
    if (Cell* c = frame.cell(x, y)) {
        c->set_symbol(symbol);
        c->fg = colour;
    }
}

// A side's line symbol made fit for a cell once, then copied to each of the side's cells.
void put_line(Frame& frame, int x, int y, const Cell& line, Colour colour) {
    if (Cell* c = frame.cell(x, y)) {
        c->copy_symbol(line);
        c->fg = colour;
    }
}

Cell line_cell(std::string_view symbol) {
    Cell cell;
    cell.set_symbol(symbol);
    return cell;
}

// Counts the whole text, uncut, because centring needs its full width. The loop ends only if
// next_character returns a nonzero length for non-empty text.
int text_width(std::string_view text) {
    int width = 0;
    while (!text.empty()) {
        const CharacterSpan c = next_character(text);
        width += c.width;
        text.remove_prefix(c.length);
    }
    return width;
}

void draw_title(Frame& frame, Rect area, const Box& box, const Title& title) {
    const bool on_top = title.place == TitlePlace::TopLeft || title.place == TitlePlace::TopCentre;
    const bool centred =
        title.place == TitlePlace::TopCentre || title.place == TitlePlace::BottomCentre;
    const int y = on_top ? area.y : area.y + area.height - 1;
    const int first = area.x + (box.sides.left ? 1 : 0);
    const int last = area.x + area.width - 1 - (box.sides.right ? 1 : 0);
    // Both ends are inclusive: x 10 and width 8 with both sides drawn give first 11, last 16 and 6
    // usable columns.
    const int usable = last - first + 1;
    if (usable <= 0) {
        return;
    }
    const int width = text_width(title.text);
    // A width of 3 in 6 usable columns shifts the start by 1. A title too long to centre starts at
    // first, so its end is cut and not its beginning.
    int x = first + (centred && width < usable ? (usable - width) / 2 : 0);
    std::string_view rest = title.text;
    while (!rest.empty()) {
        const CharacterSpan c = next_character(rest);
        if (x + c.width > last + 1) {
            break;  // cut where the side ends; a wide character never sticks out half
        }
        // A zero-width character still passes the test above when x is last + 1, so writing it
        // there would overwrite the corner.
        if (c.width > 0) {
            put_line(frame, x, y, rest.substr(0, c.length), box.side_colour);
        }
        // The second column still holds the side's line symbol, which the space replaces.
        if (c.width == 2) {
            put_line(frame, x + 1, y, " ", box.side_colour);
        }
        x += c.width;
        rest.remove_prefix(c.length);
    }
}

// The background, on the part of the rectangle that lies inside the frame.
void fill_background(Frame& frame, Rect area, Colour background) {
    // Cells are indexed below without a null check, so the bounds must be cut here. An area
    // starting beyond the frame leaves the loops empty.
    const int right = std::min(area.x + area.width, static_cast<int>(frame.width()));
    const int bottom = std::min(area.y + area.height, static_cast<int>(frame.height()));
    for (int y = area.y; y < bottom; ++y) {
        const std::span<Cell> cells = frame.row(y);
        for (int x = area.x; x < right; ++x) {
            cells[static_cast<std::size_t>(x)].bg = background;
        }
    }
}

void draw_sides(Frame& frame, Rect area, const Box& box) {
    const int right = area.x + area.width - 1;
    const int bottom = area.y + area.height - 1;
    const Sides& s = box.sides;
    // Both loops include the corner cells; where two sides meet, the vertical line overwrites the
    // horizontal one until draw_corners replaces it.
    const Cell horizontal = line_cell(HORIZONTAL);
    for (int x = area.x; x <= right; ++x) {
        if (s.top) {
            put_line(frame, x, area.y, horizontal, box.side_colour);
        }
        if (s.bottom) {
            put_line(frame, x, bottom, horizontal, box.side_colour);
        }
    }
    const Cell vertical = line_cell(VERTICAL);
    for (int y = area.y; y <= bottom; ++y) {
        if (s.left) {
            put_line(frame, area.x, y, vertical, box.side_colour);
        }
        if (s.right) {
            put_line(frame, right, y, vertical, box.side_colour);
        }
    }
}

// A corner only where both of its sides are drawn.
void draw_corners(Frame& frame, Rect area, const Box& box) {
    // In a box one column or row thick, corners share a cell and the last one written stays: a 1 x
    // 1 box with all sides ends as the bottom right corner.
    const int right = area.x + area.width - 1;
    const int bottom = area.y + area.height - 1;
    const Sides& s = box.sides;
    if (s.top && s.left) {
        put_line(frame, area.x, area.y, TOP_LEFT, box.side_colour);
    }
    if (s.top && s.right) {
        put_line(frame, right, area.y, TOP_RIGHT, box.side_colour);
    }
    if (s.bottom && s.left) {
        put_line(frame, area.x, bottom, BOTTOM_LEFT, box.side_colour);
    }
    if (s.bottom && s.right) {
        put_line(frame, right, bottom, BOTTOM_RIGHT, box.side_colour);
    }
}

}  // namespace

void draw_box(Frame& frame, Rect area, const Box& box) {
    // An empty area would put the right or bottom edge one cell before its start, and the sides
    // would be drawn there.
    if (area.width == 0 || area.height == 0) {
        return;
    }
    fill_background(frame, area, box.background);
    draw_sides(frame, area, box);
    draw_corners(frame, area, box);
    for (const Title& title : box.titles) {
        draw_title(frame, area, box, title);
    }
}

Colour text_colour(const Box& box) {
    // The comparison includes the colour's kind, so only palette entry 0 counts as black here.
    return box.background == BLACK ? box.side_colour : DEFAULT;
}

Rect inner_area(Rect area, Sides sides) {
    const int columns = (sides.left ? 1 : 0) + (sides.right ? 1 : 0);
    const int rows = (sides.top ? 1 : 0) + (sides.bottom ? 1 : 0);
    Rect inner = area;
    // The origin moves only when there is a cell to step over. With left and right drawn, width 5
    // at x 10 becomes width 3 at x 11, width 1 becomes width 0 at x 11, and width 0 stays at x 10.
    inner.x = static_cast<std::uint16_t>(area.x + (sides.left && area.width > 0 ? 1 : 0));
    inner.y = static_cast<std::uint16_t>(area.y + (sides.top && area.height > 0 ? 1 : 0));
    inner.width = static_cast<std::uint16_t>(area.width > columns ? area.width - columns : 0);
    inner.height = static_cast<std::uint16_t>(area.height > rows ? area.height - rows : 0);
    return inner;
}

}  // namespace kelvorn::tui
