#include "tui/encoder.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "tui/colour_mode.hpp"
#include "tui/terminal_modes.hpp"
#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr std::string_view RESET_AND_CLEAR = "\x1b[0m\x1b[2J";

// A colour as the terminal sees it: fields that its kind does not use are ignored.
Colour shown(Colour c) {
    switch (c.kind) {
        case Colour::Kind::Palette:
            return Colour::palette(c.index);
        case Colour::Kind::Rgb:
            return Colour::rgb(c.r, c.g, c.b);
        case Colour::Kind::Default:
            break;
    }
    return Colour::terminal_default();
}

// Colour equality as one 5-byte comparison (Colour is five bytes without padding).
static_assert(sizeof(Colour) == 5 && std::is_trivially_copyable_v<Colour>);
inline bool same(const Colour& a, const Colour& b) {
    std::uint32_t a_head = 0;
    std::uint32_t b_head = 0;
    std::memcpy(&a_head, &a, 4);
    std::memcpy(&b_head, &b, 4);
    return a_head == b_head && a.b == b.b;
}

struct Style {
    Colour fg;
    Colour bg;
    bool bold = false;

    friend bool operator==(const Style&, const Style&) = default;
};

Style style_of(const Cell& c) {
    return Style{shown(c.fg), shown(c.bg), c.bold};
}

// A space shows only its background: its foreground and bold are invisible, so they are neither
// compared nor sent.
bool shows_same(const Cell& a, const Cell& b) {
    if (a.blank() && b.blank()) {
        return shown(a.bg) == shown(b.bg);
    }
    return a == b || (a.symbol() == b.symbol() && style_of(a) == style_of(b));
}

// The cleared screen of a full repaint already shows spaces on the default background.
bool differs_from_cleared(const Cell& c) {
    return !(c.blank() && c.bg.kind == Colour::Kind::Default);
}

bool differs(const Cell& now, const Cell& before) {
    return !(now == before) && !shows_same(now, before);
}

// Whether the cell at x of row `now` must be written over row `before` (or over the cleared
// screen when `full`). Equal cells can still show differently when a wide neighbour came or went.
bool needs_write(std::span<const Cell> now, std::span<const Cell> before, std::size_t x,
                 bool full) {
    if (covered(now, x)) {
        return false;  // the wide character to its left shows here
    }
    if (full) {
        return differs_from_cleared(now[x]);
    }
    return differs(now[x], before[x]) || shows_wide(now, x) != shows_wide(before, x) ||
           covered(before, x);
}

// Whether the cell shows right when written with the attributes `style`.
bool fits(const Cell& c, const Style& style) {
    if (c.blank()) {
        return same(c.bg, style.bg) || same(shown(c.bg), style.bg);
    }
    if (same(c.fg, style.fg) && same(c.bg, style.bg) && c.bold == style.bold) {
        return true;  // the usual case, without looking at unused colour fields
    }
    return style_of(c) == style;
}

// The end of the run of cells from x on that take one column, need writing and fit `style`: the
// cells that can follow the write which left the cursor on x as their symbols alone. That write
// left x uncovered and no cell of the run is wide, so none is covered now; a wide symbol in the
// previous frame (at the cell or to its left) ends the run and leaves the cell to the general
// rules. Kept out of line, with its own copy of the style: the whole first frame encodes about 20 %
// faster so, and the steps too (tui_bench.cpp has the figures).
[[gnu::noinline]] std::size_t narrow_run_end(std::span<const Cell> now,
                                             std::span<const Cell> before, std::size_t x, bool full,
                                             const Style style) {
    for (; x < now.size(); ++x) {
        const Cell& c = now[x];
        if (c.wide() || !fits(c, style)) {
            break;
        }
        const bool needed =
            full ? differs_from_cleared(c)
                 : !before[x].wide() && !before[x - 1].wide() && differs(c, before[x]);
        if (!needed) {
            break;
        }
    }
    return x;
}

// Byte builder: writes go to a local buffer, which is appended to the output string in large
// pieces, so that the cell loop does no per-byte bookkeeping of the string.
class Out {
  public:
    explicit Out(std::string& s) : s_(s) {}
    Out(const Out&) = delete;
    Out& operator=(const Out&) = delete;
    ~Out() { flush(); }

    // Makes room for `n` more bytes; every write below must be preceded by enough room.
    void room(std::size_t n) {
        if (used_ + n > sizeof buffer_) {
            flush();
        }
    }
    void text(std::string_view t) {
        room(t.size());
        std::memcpy(buffer_ + used_, t.data(), t.size());
        used_ += t.size();
    }
    // A cell's symbol: always copied as the cell's whole inline storage (one fixed-size copy),
    // then counted by its length.
    void symbol(std::string_view cell_symbol) {
        room(Cell::SYMBOL_CAPACITY);
        std::memcpy(buffer_ + used_, cell_symbol.data(), Cell::SYMBOL_CAPACITY);
        used_ += cell_symbol.size();
    }
    // The symbols of a run of cells, back to back: room is made once per buffer's worth of cells
    // rather than once per cell.
    void symbols(std::span<const Cell> cells) {
        constexpr std::size_t CELLS_PER_BUFFER = sizeof buffer_ / Cell::SYMBOL_CAPACITY;
        while (!cells.empty()) {
            const std::span<const Cell> part =
                cells.first(std::min(cells.size(), CELLS_PER_BUFFER));
            room(part.size() * Cell::SYMBOL_CAPACITY);
            // A local end pointer: stores through it cannot alias used_, which would otherwise be
            // reloaded and stored for every cell.
            char* end = buffer_ + used_;
            for (const Cell& c : part) {
                const std::string_view s = c.symbol();
                std::memcpy(end, s.data(), Cell::SYMBOL_CAPACITY);
                end += s.size();
            }
            used_ = static_cast<std::size_t>(end - buffer_);
            cells = cells.subspan(part.size());
        }
    }
    void byte(char c) {
        room(1);
        buffer_[used_++] = c;
    }
    void number(unsigned n) {
        room(10);
        const auto result = std::to_chars(buffer_ + used_, buffer_ + used_ + 10, n);
        used_ = static_cast<std::size_t>(result.ptr - buffer_);
    }
    void flush() {
        s_.append(buffer_, used_);
        used_ = 0;
    }

  private:
    std::string& s_;
    std::size_t used_ = 0;
    char buffer_[4096];
};

constexpr unsigned digits(unsigned n) {
    return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : n < 10000 ? 4 : 5;
}

// SGR parameters for one colour; `base` is 30 for the foreground and 40 for the background.
void colour_parameters(Out& out, Colour c, unsigned base, ColourMode mode) {
    switch (c.kind) {
        case Colour::Kind::Default:
            out.number(base + 9);
            return;
        case Colour::Kind::Palette:
            out.number(c.index < 8 ? base + c.index : base + 60 + (c.index - 8u));
            return;
        case Colour::Kind::Rgb:
            out.number(base + 8);
            if (mode == ColourMode::Indexed256) {
                out.text(";5;");
                out.number(nearest_xterm_index(c.r, c.g, c.b));
                return;
            }
            out.text(";2;");
            out.number(c.r);
            out.byte(';');
            out.number(c.g);
            out.byte(';');
            out.number(c.b);
            return;
    }
}

unsigned colour_length(Colour c, ColourMode mode) {
    switch (c.kind) {
        case Colour::Kind::Default:
            return 2;
        case Colour::Kind::Palette:
            return c.index < 8 ? 2 : 3;
        case Colour::Kind::Rgb:
            if (mode == ColourMode::Indexed256) {
                return 5 + digits(nearest_xterm_index(c.r, c.g, c.b));
            }
            return 5 + digits(c.r) + 1 + digits(c.g) + 1 + digits(c.b);
    }
    return 2;
}

// Which parts of a style an SGR names.
struct Named {
    bool bold = false;
    bool fg = false;
    bool bg = false;
};

// What differs between two styles: what an SGR must name to get from one to the other. From
// Style{}, the state right after a reset, that is whatever is not the default.
Named differences(const Style& from, const Style& to) {
    return Named{from.bold != to.bold, !(from.fg == to.fg), !(from.bg == to.bg)};
}

// The bytes of the named parameters of `to`, each with one separator.
unsigned named_length(Named named, const Style& to, ColourMode mode) {
    unsigned length = 0;
    if (named.bold) {
        length += (to.bold ? 1 : 2) + 1;
    }
    if (named.fg) {
        length += colour_length(to.fg, mode) + 1;
    }
    if (named.bg) {
        length += colour_length(to.bg, mode) + 1;
    }
    return length;
}

class Encoder {
  public:
    Encoder(std::string& s, std::uint16_t width, ColourMode mode)
        : out_(s), width_(width), mode_(mode) {}

    // Opens the update with a cleared screen and reset attributes, so that a full repaint writes
    // only what is not blank.
    void begin_full_repaint() {
        begin();
        out_.text(RESET_AND_CLEAR);
        style_known_ = true;
        style_ = Style{};
    }
    // Closes the update, if anything opened it: an unchanged frame gives no bytes at all.
    void end() {
        if (started_) {
            out_.text(SYNCHRONIZED_UPDATE.reset);
        }
    }

    // Writes the cell at (x, y) of `row`; `wide` when it shows across two columns.
    void write(std::span<const Cell> row, unsigned x, unsigned y, bool wide) {
        if (!started_) {
            begin();
        }
        move_to(row, x, y);
        const Cell& c = row[x];
        set_style(c);
        if (c.wide() && !wide) {
            out_.text(REPLACEMENT_UTF8);
        } else {
            out_.symbol(c.symbol());
        }
        cursor_x_ = x + (wide ? 2u : 1u);
        // In the last column the terminal either waits to wrap or not: position unknown until
        // moved.
        cursor_known_ = cursor_x_ < width_;
    }

    // Goes on from a write that left the cursor at column x: the cells that follow it on the row,
    // need writing, take one column and fit the current attributes need neither a cursor move
    // nor an attribute code, so they go out as their symbols alone. Most cells of a repaint go
    // this way, in runs of one style. Returns the column after the run.
    unsigned write_run(std::span<const Cell> now, std::span<const Cell> before, unsigned x,
                       bool full) {
        if (!style_known_) {
            return x;  // (a write always leaves it known)
        }
        const auto end = static_cast<unsigned>(narrow_run_end(now, before, x, full, style_));
        if (end > x) {
            out_.symbols(now.subspan(x, end - x));
            cursor_x_ = end;
            cursor_known_ = cursor_x_ < width_;  // as after a write into the last column
        }
        return end;
    }

  private:
    // At the first change of a diff the cursor and the attributes are whatever the terminal was
    // left with: both stay unknown, so the first write sets them explicitly.
    void begin() {
        out_.text(SYNCHRONIZED_UPDATE.set);
        started_ = true;
    }

    // Puts the cursor on (x, y) with the fewest bytes: an absolute move, a relative one (up or
    // down, then left or right; carriage return and backspace are one byte each), or, on the same
    // row, rewriting the few unchanged cells in between when they are narrow and in the current
    // attributes. Relative moves stop at the screen's edges and never scroll.
    void move_to(std::span<const Cell> row, unsigned x, unsigned y) {
        if (cursor_known_ && cursor_y_ == y && cursor_x_ == x) {
            return;
        }
        if (!cursor_known_) {
            move_absolute(x, y);
            return;
        }
        const unsigned absolute = absolute_move_length(x, y);
        const unsigned relative = vertical_move_length(y) + horizontal_move_length(x);
        if (y == cursor_y_ && x > cursor_x_ && rewrite_gap(row, x, std::min(relative, absolute))) {
            return;
        }
        if (relative >= absolute) {
            move_absolute(x, y);
        } else {
            move_relative(x, y);
        }
    }

    static unsigned absolute_move_length(unsigned x, unsigned y) {
        return 3 + digits(y + 1) + (x > 0 ? 1 + digits(x + 1) : 0);
    }

    unsigned vertical_move_length(unsigned y) const {
        const unsigned dy = distance(y, cursor_y_);
        return dy == 0 ? 0 : dy == 1 ? 3 : 3 + digits(dy);
    }

    unsigned horizontal_move_length(unsigned x) const {
        if (x == 0 || x + 1 == cursor_x_) {
            return 1;  // carriage return, backspace
        }
        const unsigned dx = distance(x, cursor_x_);
        return dx == 0 ? 0 : dx == 1 ? 3 : 3 + digits(dx);
    }

    static unsigned distance(unsigned a, unsigned b) { return a > b ? a - b : b - a; }

    // Rewrites the unchanged cells from the cursor up to column x of its row, when that takes
    // fewer than `budget` bytes: every one of them narrow, uncovered and in the current
    // attributes. False (and nothing written) otherwise.
    bool rewrite_gap(std::span<const Cell> row, unsigned x, unsigned budget) {
        if (gap_length(row, x, budget) >= budget) {
            return false;
        }
        for (unsigned i = cursor_x_; i < x; ++i) {
            out_.symbol(row[i].symbol());
        }
        cursor_x_ = x;
        return true;
    }

    // The bytes of the cells from the cursor up to column x as they stand, counted until they
    // reach `budget`; `budget` when one of them cannot be rewritten as it stands.
    unsigned gap_length(std::span<const Cell> row, unsigned x, unsigned budget) const {
        unsigned length = 0;
        for (unsigned i = cursor_x_; i < x && length < budget; ++i) {
            const Cell& c = row[i];
            if (c.wide() || covered(row, i) || !fits_style(c)) {
                return budget;
            }
            length += static_cast<unsigned>(c.symbol().size());
        }
        return length;
    }

    void move_relative(unsigned x, unsigned y) {
        if (y != cursor_y_) {
            relative(distance(y, cursor_y_), y > cursor_y_ ? 'B' : 'A');
        }
        if (x == 0) {
            out_.byte('\r');
        } else if (x + 1 == cursor_x_) {
            out_.byte('\b');
        } else if (x != cursor_x_) {
            relative(distance(x, cursor_x_), x > cursor_x_ ? 'C' : 'D');
        }
        cursor_x_ = x;
        cursor_y_ = y;
    }

    void relative(unsigned distance, char direction) {
        out_.text("\x1b[");
        if (distance > 1) {
            out_.number(distance);
        }
        out_.byte(direction);
    }

    void move_absolute(unsigned x, unsigned y) {
        out_.text("\x1b[");
        out_.number(y + 1);
        if (x > 0) {
            out_.byte(';');
            out_.number(x + 1);
        }
        out_.byte('H');
        cursor_x_ = x;
        cursor_y_ = y;
        cursor_known_ = true;
    }

    // Whether the cell shows right when written with the current attributes.
    bool fits_style(const Cell& c) const { return style_known_ && fits(c, style_); }

    // Sets the attributes the cell needs, by the shorter of two ways: naming only what changes,
    // or a reset followed by whatever is not the default.
    void set_style(const Cell& c) {
        if (fits_style(c)) {
            return;
        }
        const Style target = style_for(c);
        const Named changes = differences(style_, target);
        const Named after_reset = differences(Style{}, target);
        // A reset costs "0" and one separator more than its parameters; naming the changes costs
        // one separator less.
        const bool reset = !style_known_ || named_length(after_reset, target, mode_) + 2 <
                                                named_length(changes, target, mode_);
        write_sgr(target, reset ? after_reset : changes, reset);
        style_ = target;
        style_known_ = true;
    }

    // The attributes to write the cell with. A space does not show its foreground and bold, so
    // whatever foreground and bold are on stay on.
    Style style_for(const Cell& c) const {
        Style target = style_of(c);
        if (c.blank()) {
            target.fg = style_known_ ? style_.fg : Colour::terminal_default();
            target.bold = style_known_ && style_.bold;
        }
        return target;
    }

    void write_sgr(const Style& target, Named named, bool reset) {
        out_.text("\x1b[");
        bool first = true;
        const auto separate = [&] {
            if (!first) {
                out_.byte(';');
            }
            first = false;
        };
        if (reset) {
            separate();
            out_.byte('0');
        }
        if (named.bold) {
            separate();
            out_.text(target.bold ? "1" : "22");
        }
        if (named.fg) {
            separate();
            colour_parameters(out_, target.fg, 30, mode_);
        }
        if (named.bg) {
            separate();
            colour_parameters(out_, target.bg, 40, mode_);
        }
        out_.byte('m');
    }

    Out out_;
    unsigned width_;
    ColourMode mode_;
    bool started_ = false;  // the synchronized update is open
    bool cursor_known_ = false;
    unsigned cursor_x_ = 0;
    unsigned cursor_y_ = 0;
    bool style_known_ = false;
    Style style_;
};

bool rows_equal(std::span<const Cell> a, std::span<const Cell> b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): cells have no padding (frame.hpp)
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(Cell)) == 0;
}

// The first column from x on whose cell needs writing; the row's width when none does.
unsigned next_to_write(std::span<const Cell> now, std::span<const Cell> before, unsigned x,
                       bool full) {
    while (x < now.size() && !needs_write(now, before, x, full)) {
        ++x;
    }
    return x;
}

// Writes the cells of row y that need writing: each one the encoder places and styles, then the
// run of cells that can follow it as they stand.
void encode_row(Encoder& encoder, std::span<const Cell> now, std::span<const Cell> before,
                unsigned y, bool full) {
    for (unsigned x = next_to_write(now, before, 0, full); x < now.size();
         x = next_to_write(now, before, x, full)) {
        const bool wide = shows_wide(now, x);
        encoder.write(now, x, y, wide);
        x = encoder.write_run(now, before, x + (wide ? 2u : 1u), full);
    }
}

}  // namespace

void encode_diff(const Frame* previous, const Frame& next, std::string& out, ColourMode mode) {
    out.clear();
    const bool full = previous == nullptr || previous->width() != next.width() ||
                      previous->height() != next.height();
    Encoder encoder(out, next.width(), mode);
    if (full) {
        encoder.begin_full_repaint();
    }
    for (unsigned y = 0; y < next.height(); ++y) {
        const std::span<const Cell> now = next.row(static_cast<int>(y));
        const std::span<const Cell> before =
            full ? std::span<const Cell>{} : previous->row(static_cast<int>(y));
        if (full || !rows_equal(now, before)) {
            encode_row(encoder, now, before, y, full);
        }
    }
    encoder.end();
}

}  // namespace kelvorn::tui
