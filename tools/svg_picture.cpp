#include "svg_picture.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <span>

#include "tui/font.hpp"
#include "tui/unicode.hpp"

namespace kelvorn::svg_picture {
namespace {

using tui::Cell;
using tui::Colour;
using Row = std::span<const Cell>;

// xterm's default palette.
constexpr std::array<std::string_view, 16> PALETTE = {
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff",
};

// Characters an XML document must not hold, or that could break a line or steer a renderer.
constexpr bool must_replace(char32_t c) {
    return tui::is_control(c) || c == 0x2028 || c == 0x2029 || c == 0xFFFE || c == 0xFFFF;
}

std::string_view entity_for(char c) {
    switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        default:
            return {};
    }
}

// The background column x shows: a covered cell shows its wide neighbour's.
Colour shown_background(Row row, std::size_t x) {
    return covered(row, x) ? row[x - 1].bg : row[x].bg;
}

// A symbol is seen unless it is a space, covered, or drawn in its own background's colour.
bool visible(Row row, std::size_t x) {
    const Cell& cell = row[x];
    return !cell.blank() && !covered(row, x) &&
           css_colour(cell.fg, true) != css_colour(cell.bg, false);
}

void append_number(std::string& out, std::size_t value) {
    out += std::to_string(value);
}

// A length given in half pixels, as "4" or "4.5".
void append_half(std::string& out, std::size_t halves) {
    append_number(out, halves / 2);
    if (halves % 2 != 0) {
        out += ".5";
    }
}

// Symbols drawn as shapes rather than as text, so that they join up from cell to cell whatever
// font the reader has: the medium shade, and the light lines of boxes with their corners.
constexpr std::string_view SHADE = "\u2592";  // ▒

// Which sides of its cell a line symbol reaches from the cell's middle.
enum Arm : std::uint8_t { LEFT = 1, RIGHT = 2, UP = 4, DOWN = 8 };

struct LineSymbol {
    std::string_view symbol;
    std::uint8_t arms;
    bool rounded;  // a corner drawn as a curve
};

constexpr std::array<LineSymbol, 15> LINE_SYMBOLS = {{
    {"\u2500", LEFT | RIGHT, false},              // ─
    {"\u2502", UP | DOWN, false},                 // │
    {"\u250c", RIGHT | DOWN, false},              // ┌
    {"\u2510", LEFT | DOWN, false},               // ┐
    {"\u2514", UP | RIGHT, false},                // └
    {"\u2518", UP | LEFT, false},                 // ┘
    {"\u251c", UP | DOWN | RIGHT, false},         // ├
    {"\u2524", UP | DOWN | LEFT, false},          // ┤
    {"\u252c", LEFT | RIGHT | DOWN, false},       // ┬
    {"\u2534", LEFT | RIGHT | UP, false},         // ┴
    {"\u253c", LEFT | RIGHT | UP | DOWN, false},  // ┼
    {"\u256d", RIGHT | DOWN, true},               // ╭
    {"\u256e", LEFT | DOWN, true},                // ╮
    {"\u256f", UP | LEFT, true},                  // ╯
    {"\u2570", UP | RIGHT, true},                 // ╰
}};

const LineSymbol* line_symbol(std::string_view symbol) {
    for (const LineSymbol& line : LINE_SYMBOLS) {
        if (line.symbol == symbol) {
            return &line;
        }
    }
    return nullptr;
}

enum class Shape : std::uint8_t { Text, Shade, Lines };

Shape shape_of(const Cell& cell) {
    if (cell.symbol() == SHADE) {
        return Shape::Shade;
    }
    return line_symbol(cell.symbol()) != nullptr ? Shape::Lines : Shape::Text;
}

void append_rect(std::string& out, std::size_t x, std::size_t y, std::size_t columns,
                 Colour colour) {
    out += "<rect x=\"";
    append_number(out, x * CELL_WIDTH);
    out += "\" y=\"";
    append_number(out, y * CELL_HEIGHT);
    out += "\" width=\"";
    append_number(out, columns * CELL_WIDTH);
    out += "\" height=\"";
    append_number(out, CELL_HEIGHT);
    out += "\" fill=\"";
    out += css_colour(colour, false);
    out += "\"/>\n";
}

// The id of the pattern that shades in `colour` ("#rrggbb").
std::string shade_id(std::string_view colour) {
    return "shade-" + std::string(colour.substr(1));
}

// A checkerboard of single pixels in the colour, anchored to the picture's corner so that
// neighbouring cells join up.
void append_shade_pattern(std::string& out, std::string_view colour) {
    out += "<pattern id=\"" + shade_id(colour) +
           "\" width=\"2\" height=\"2\" patternUnits=\"userSpaceOnUse\">"
           "<path d=\"M0 0h1v1h-1zM1 1h1v1h-1z\" fill=\"";
    out += colour;
    out += "\"/></pattern>\n";
}

// One rectangle per run of equal background in the row; the default background is already
// painted under the whole picture.
void append_row_backgrounds(std::string& out, Row row, std::size_t y) {
    for (std::size_t x = 0; x < row.size();) {
        const Colour colour = shown_background(row, x);
        std::size_t end = x + 1;
        while (end < row.size() && shown_background(row, end) == colour) {
            ++end;
        }
        if (colour.kind != Colour::Kind::Default) {
            append_rect(out, x, y, end - x, colour);
        }
        x = end;
    }
}

// A path command with one or two coordinates, given in half pixels.
void append_command(std::string& out, char command, std::size_t first) {
    out += command;
    append_half(out, first);
}
void append_command(std::string& out, char command, std::size_t first, std::size_t second) {
    append_command(out, command, first);
    out += ' ';
    append_half(out, second);
}

// The line symbol's strokes in the cell at (x, y), in half pixels. They run through the middle
// of a pixel column and a pixel row near the cell's centre, so a 1-pixel stroke stays sharp.
void append_line_path(std::string& out, const LineSymbol& line, std::size_t x, std::size_t y) {
    const std::size_t left = 2 * x * CELL_WIDTH;
    const std::size_t right = left + 2 * CELL_WIDTH;
    const std::size_t top = 2 * y * CELL_HEIGHT;
    const std::size_t bottom = top + 2 * CELL_HEIGHT;
    const std::size_t middle_x = left + CELL_WIDTH / 2 * 2 + 1;
    const std::size_t middle_y = top + CELL_HEIGHT / 2 * 2 + 1;
    const bool to_left = (line.arms & LEFT) != 0;
    const bool to_right = (line.arms & RIGHT) != 0;
    const bool to_top = (line.arms & UP) != 0;
    const bool to_bottom = (line.arms & DOWN) != 0;
    if (line.rounded) {
        append_command(out, 'M', to_left ? left : right, middle_y);
        append_command(out, 'Q', middle_x, middle_y);
        append_command(out, ' ', middle_x, to_top ? top : bottom);
        return;
    }
    // An arm that stops in the middle goes on for half a pixel, over the other stroke's width,
    // so a corner is square; arms to the sides end there exactly and meet their neighbours'.
    if (to_left || to_right) {
        append_command(out, 'M', to_left ? left : middle_x - 1, middle_y);
        append_command(out, 'H', to_right ? right : middle_x + 1);
    }
    if (to_top || to_bottom) {
        append_command(out, 'M', middle_x, to_top ? top : middle_y - 1);
        append_command(out, 'V', to_bottom ? bottom : middle_y + 1);
    }
}

// Neighbouring cells of one shape and colour, drawn as one element.
struct ShapeRun {
    Shape shape = Shape::Shade;
    std::size_t start = 0;
    std::size_t end = 0;  // the column after the run
    std::string colour;
    std::string path;  // the strokes of line symbols
};

void append_shape(std::string& out, const ShapeRun& run, std::size_t y) {
    if (run.shape == Shape::Lines) {
        out += "<path d=\"" + run.path + "\" stroke=\"" + run.colour + "\"/>\n";
        return;
    }
    out += "<rect x=\"";
    append_number(out, run.start * CELL_WIDTH);
    out += "\" y=\"";
    append_number(out, y * CELL_HEIGHT);
    out += "\" width=\"";
    append_number(out, (run.end - run.start) * CELL_WIDTH);
    out += "\" height=\"";
    append_number(out, CELL_HEIGHT);
    out += "\" fill=\"url(#" + shade_id(run.colour) + ")\"/>\n";
}

// What of the cell at column x is drawn as a shape: Text for everything else, and for what
// cannot be seen.
Shape drawn_shape(Row row, std::size_t x) {
    return visible(row, x) ? shape_of(row[x]) : Shape::Text;
}

// The row's shades and line symbols; the colours of its shades go into `shades`, which need a
// pattern each.
void append_row_shapes(std::string& out, Row row, std::size_t y, std::set<std::string>& shades) {
    std::optional<ShapeRun> run;
    for (std::size_t x = 0; x < row.size(); ++x) {
        const Shape shape = drawn_shape(row, x);
        const std::string colour = css_colour(row[x].fg, true);
        if (run && (shape != run->shape || colour != run->colour || x != run->end)) {
            append_shape(out, *run, y);
            run.reset();
        }
        if (shape == Shape::Text) {
            continue;
        }
        if (!run) {
            run = ShapeRun{shape, x, x, colour, {}};
        }
        if (shape == Shape::Lines) {
            append_line_path(run->path, *line_symbol(row[x].symbol()), x, y);
        } else {
            shades.insert(colour);
        }
        run->end = x + 1;
    }
    if (run) {
        append_shape(out, *run, y);
    }
}

// Cells of one style next to each other (gaps of unseen cells between them kept as spaces).
struct TextRun {
    std::size_t start = 0;  // the first column
    std::size_t end = 0;    // the column after the last symbol seen
    Colour fg;
    bool bold = false;
    std::string text;  // already escaped

    bool takes(const Cell& cell) const { return cell.fg == fg && cell.bold == bold; }
};

void append_text(std::string& out, const TextRun& run, std::size_t y) {
    out += "<text x=\"";
    append_number(out, run.start * CELL_WIDTH);
    out += "\" y=\"";
    append_number(out, y * CELL_HEIGHT + BASELINE);
    out += "\" textLength=\"";
    append_number(out, (run.end - run.start) * CELL_WIDTH);
    out += "\" fill=\"";
    out += css_colour(run.fg, true);
    out += run.bold ? R"(" font-weight="bold">)" : R"(">)";
    out += run.text;
    out += "</text>\n";
}

// Adds the symbol at column x to the run, after spaces for the unseen columns before it.
void extend(TextRun& run, Row row, std::size_t x, std::size_t columns) {
    run.text.append(x - run.end, ' ');
    run.text += escape_xml(columns == 1 && row[x].wide() ? tui::REPLACEMENT_UTF8 : row[x].symbol());
    run.end = x + columns;
}

void append_row_text(std::string& out, Row row, std::size_t y) {
    std::optional<TextRun> run;
    for (std::size_t x = 0; x < row.size();) {
        const std::size_t columns = shows_wide(row, x) ? 2 : 1;
        if (visible(row, x) && shape_of(row[x]) == Shape::Text) {
            if (run && !run->takes(row[x])) {
                append_text(out, *run, y);
                run.reset();
            }
            if (!run) {
                run = TextRun{x, x, row[x].fg, row[x].bold, {}};
            }
            extend(*run, row, x, columns);
        }
        x += columns;
    }
    if (run) {
        append_text(out, *run, y);
    }
}

void append_header(std::string& out, const tui::Frame& frame, std::string_view title) {
    const std::string width = std::to_string(frame.width() * CELL_WIDTH);
    const std::string height = std::to_string(frame.height() * CELL_HEIGHT);
    out += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + width + R"(" height=")" + height +
           R"(" viewBox="0 0 )" + width + ' ' + height + R"(" role="img" font-family=")";
    out += tui::FONT_FAMILIES;
    out += "\" font-size=\"" + std::to_string(FONT_SIZE) +
           "\" xml:space=\"preserve\" style=\"white-space:pre\">\n<title>";
    out += escape_xml(title);
    out += "</title>\n";
}

}  // namespace

std::string css_colour(Colour colour, bool foreground) {
    switch (colour.kind) {
        case Colour::Kind::Palette:
            return std::string(PALETTE[colour.index & 15u]);
        case Colour::Kind::Rgb: {
            std::array<char, 8> hex{};
            std::snprintf(hex.data(), hex.size(), "#%02x%02x%02x", unsigned{colour.r},
                          unsigned{colour.g}, unsigned{colour.b});
            return {hex.data(), 7};
        }
        case Colour::Kind::Default:
            break;
    }
    return std::string(foreground ? DEFAULT_FOREGROUND : DEFAULT_BACKGROUND);
}

std::string escape_xml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const tui::DecodedCodePoint point = tui::decode_utf8(text.substr(at));
        if (!point.valid || must_replace(point.value)) {
            out += tui::REPLACEMENT_UTF8;
        } else if (const std::string_view entity = entity_for(text[at]); !entity.empty()) {
            out += entity;
        } else {
            out += text.substr(at, point.length);
        }
        at += point.length;
    }
    return out;
}

std::string to_svg(const tui::Frame& frame, std::string_view title) {
    std::string backgrounds;
    std::string shapes;
    std::string texts;
    std::set<std::string> shades;
    for (int y = 0; y < frame.height(); ++y) {
        const auto row = static_cast<std::size_t>(y);
        append_row_backgrounds(backgrounds, frame.row(y), row);
        append_row_shapes(shapes, frame.row(y), row, shades);
        append_row_text(texts, frame.row(y), row);
    }

    std::string out;
    append_header(out, frame, title);
    out += "<defs>\n";
    for (const std::string& colour : shades) {
        append_shade_pattern(out, colour);
    }
    out += "</defs>\n<rect width=\"100%\" height=\"100%\" fill=\"";
    out += DEFAULT_BACKGROUND;
    out += "\"/>\n<g shape-rendering=\"crispEdges\">\n" + backgrounds + "</g>\n";
    out += "<g fill=\"none\" stroke-width=\"1\">\n" + shapes + "</g>\n";
    out += "<g>\n" + texts + "</g>\n</svg>\n";
    return out;
}

bool write_svg(const std::string& path, const tui::Frame& frame, std::string_view title) {
    const std::string svg = to_svg(frame, title);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace kelvorn::svg_picture
