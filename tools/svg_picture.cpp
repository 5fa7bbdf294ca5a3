#include "svg_picture.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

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

constexpr std::string_view FONT_FAMILY =
    "'DejaVu Sans Mono', Menlo, Consolas, 'Liberation Mono', monospace";

constexpr std::string_view REPLACEMENT = "\xef\xbf\xbd";  // U+FFFD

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

// A wide symbol shows across its own column and the next when that next cell is blank, which it
// then covers; otherwise the terminal shows it as U+FFFD in one column.
bool shows_wide(Row row, std::size_t x) {
    return row[x].wide() && x + 1 < row.size() && row[x + 1].blank();
}

bool covered(Row row, std::size_t x) {
    return x > 0 && shows_wide(row, x - 1);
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
    out += run.bold ? "\" font-weight=\"bold\">" : "\">";
    out += run.text;
    out += "</text>\n";
}

// Adds the symbol at column x to the run, after spaces for the unseen columns before it.
void extend(TextRun& run, Row row, std::size_t x, std::size_t columns) {
    run.text.append(x - run.end, ' ');
    run.text += escape_xml(columns == 1 && row[x].wide() ? REPLACEMENT : row[x].symbol());
    run.end = x + columns;
}

void append_row_text(std::string& out, Row row, std::size_t y) {
    std::optional<TextRun> run;
    for (std::size_t x = 0; x < row.size();) {
        const std::size_t columns = shows_wide(row, x) ? 2 : 1;
        if (visible(row, x)) {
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
    const std::string width = std::to_string(std::size_t{frame.width()} * CELL_WIDTH);
    const std::string height = std::to_string(std::size_t{frame.height()} * CELL_HEIGHT);
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + ' ' + height + "\" role=\"img\" font-family=\"";
    out += FONT_FAMILY;
    out += "\" font-size=\"" + std::to_string(FONT_SIZE) +
           "\" xml:space=\"preserve\" style=\"white-space:pre\">\n<title>";
    out += escape_xml(title);
    out += "</title>\n<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"";
    out += DEFAULT_BACKGROUND;
    out += "\"/>\n";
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
            return std::string(hex.data(), 7);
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
            out += REPLACEMENT;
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
    std::string out;
    append_header(out, frame, title);
    out += "<g shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < frame.height(); ++y) {
        append_row_backgrounds(out, frame.row(y), static_cast<std::size_t>(y));
    }
    out += "</g>\n<g>\n";
    for (int y = 0; y < frame.height(); ++y) {
        append_row_text(out, frame.row(y), static_cast<std::size_t>(y));
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace kelvorn::svg_picture
