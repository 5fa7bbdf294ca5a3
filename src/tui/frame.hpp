// The frame buffer: a W x H grid of screen cells (symbol, colours, bold) that screens draw into.
// Clipping and cell storage live here, and each symbol is kept in a form safe to send and of known
// width; boxes, text layout and terminal output belong elsewhere.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tui/colour.hpp"

namespace kelvorn::tui {

struct Rect {
    std::uint16_t x = 0, y = 0, width = 0, height = 0;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// One screen cell. The symbol is one character stored inline (no allocation) in its terminal-safe
// form, as unicode.hpp's character table says: set_symbol keeps the first code point plus the
// combining marks that follow it (as many as fit), drops invisible characters after it (zero-width
// joiners, bidirectional controls and isolates, variation selectors), turns unfit code points
// (C0, DEL, C1, separators, unassigned), invalid UTF-8 and a lone mark or invisible character
// into U+FFFD, and an empty symbol into " ". A cell is therefore always safe to send to the
// terminal as it stands, and its width (one column, or two when wide()) is known.
class Cell {
  public:
    static constexpr std::size_t SYMBOL_CAPACITY = 12;  // bytes of UTF-8 kept inline

    Colour fg;  // the terminal default in a blank cell
    Colour bg;
    bool bold = false;

    std::string_view symbol() const {
        return {bytes_, static_cast<std::size_t>(meta_ & LENGTH_MASK)};
    }
    void set_symbol(std::string_view utf8) {
        // One printable ASCII character, by far the most common symbol, is stored right here.
        if (utf8.size() == 1 && utf8[0] >= 0x20 && utf8[0] < 0x7F) {
            char stored[SYMBOL_CAPACITY] = {utf8[0]};
            std::memcpy(bytes_, stored, SYMBOL_CAPACITY);
            meta_ = 1;
            return;
        }
        set_other_symbol(utf8);
    }
    // Takes the symbol of `other`, already in its safe form, and keeps this cell's colours and
    // bold: the cheap way to give many cells one symbol.
    void copy_symbol(const Cell& other) {
        std::memcpy(bytes_, other.bytes_, SYMBOL_CAPACITY);
        meta_ = other.meta_;
    }
    // True when the symbol takes two terminal columns (East Asian wide, emoji).
    bool wide() const { return (meta_ & WIDE_FLAG) != 0; }
    // A space, whatever its colours.
    bool blank() const { return (meta_ & LENGTH_MASK) == 1 && bytes_[0] == ' '; }

    // Cells hold no padding and keep unused symbol bytes zeroed, so equality is one memcmp.
    friend bool operator==(const Cell& a, const Cell& b) {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): no padding, asserted below
        return std::memcmp(&a, &b, sizeof(Cell)) == 0;
    }

  private:
    void set_other_symbol(std::string_view utf8);

    static constexpr std::uint8_t LENGTH_MASK = 0x0F;
    static constexpr std::uint8_t WIDE_FLAG = 0x80;

    char bytes_[SYMBOL_CAPACITY] = {' '};
    std::uint8_t meta_ = 1;  // symbol length in the low bits, WIDE_FLAG when two columns wide
};

static_assert(sizeof(Cell) == 24, "a Cell stays compact: no padding, symbol inline");
static_assert(std::is_trivially_copyable_v<Cell>);

// How a row shows wide symbols: the cell at x shows its wide symbol across columns x and x + 1
// only when the next cell of the row is blank, which it then covers; otherwise the symbol shows
// as U+FFFD in its own column.
inline bool shows_wide(std::span<const Cell> row, std::size_t x) {
    return row[x].wide() && x + 1 < row.size() && row[x + 1].blank();
}

// Whether the cell at x is covered by the wide symbol to its left.
inline bool covered(std::span<const Cell> row, std::size_t x) {
    return x > 0 && shows_wide(row, x - 1);
}

class Frame {
  public:
    Frame() = default;                                 // 0 x 0
    Frame(std::uint16_t width, std::uint16_t height);  // every cell blank: " ", default colours

    std::uint16_t width() const { return width_; }
    std::uint16_t height() const { return height_; }
    Rect area() const { return Rect{0, 0, width_, height_}; }

    // nullptr outside the frame: this is how every drawing operation clips.
    Cell* cell(int x, int y) {
        return inside(x, y)
                   ? &cells_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)]
                   : nullptr;
    }
    const Cell* cell(int x, int y) const {
        return inside(x, y)
                   ? &cells_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)]
                   : nullptr;
    }
    // Row y (0 <= y < height) as a span of width cells.
    std::span<const Cell> row(int y) const {
        return {cells_.data() + static_cast<std::size_t>(y) * width_, width_};
    }
    std::span<Cell> row(int y) {
        return {cells_.data() + static_cast<std::size_t>(y) * width_, width_};
    }

    // Sets symbol and colours of the cell at (x, y); nothing outside the frame. Keeps bold as is.
    void put(int x, int y, std::string_view symbol, Colour fg, Colour bg) {
        if (Cell* target = cell(x, y)) {
            target->set_symbol(symbol);
            target->fg = fg;
            target->bg = bg;
        }
    }
    // Copies a prepared cell (symbol, colours and bold) to (x, y); nothing outside the frame.
    // The fastest way to draw many cells of a few kinds: prepare each kind once per frame.
    void set(int x, int y, const Cell& prepared) {
        if (Cell* target = cell(x, y)) {
            *target = prepared;
        }
    }

    // Blank again at the given size, reusing the storage.
    void reset(std::uint16_t width, std::uint16_t height);

    // The bytes its cells' storage holds.
    std::size_t memory() const { return cells_.capacity() * sizeof(Cell); }

    // Symbols only, rows joined by '\n' (no trailing newline). For tests.
    std::string to_text() const;

  private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace kelvorn::tui
