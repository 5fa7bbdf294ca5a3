// A libvterm screen to feed the diff encoder's bytes into, and the checks that compare what it
// shows with a Frame: cell by cell, and the bytes themselves for anything unsafe. Shared by the
// encoder's unit tests and its fuzz target, so it uses no test framework.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "tui/colour.hpp"
#include "tui/colour_mode.hpp"
#include "tui/frame.hpp"
#include "tui/unicode.hpp"

namespace kelvorn::tui::test_support {

// A libvterm screen of a given size, fed with our bytes. Counts lines scrolled off the top.
class Emulator {
  public:
    Emulator(int width, int height) : vt_(vterm_new(height, width)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        callbacks_.sb_pushline = [](int, const VTermScreenCell*, void* user) {
            ++static_cast<Emulator*>(user)->scrolled_;
            return 1;
        };
        vterm_screen_set_callbacks(screen_, &callbacks_, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void resize(int width, int height) {
        vterm_set_size(vt_, height, width);
        scrolled_ = 0;  // shrinking may push rows into the scrollback: that is not our doing
    }
    void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    VTermScreenCell cell(int x, int y) const {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{y, x}, &c);
        return c;
    }
    VTermPos cursor() const {
        VTermPos pos{};
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }
    int scrolled() const { return scrolled_; }

  private:
    VTerm* vt_;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    int scrolled_ = 0;
};

inline std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    while (!utf8.empty()) {
        const DecodedCodePoint d = decode_utf8(utf8);
        out += d.value;
        utf8.remove_prefix(d.length);
    }
    return out;
}

// A colour as the terminal should hold it: in 256-colour mode an RGB colour becomes the nearest
// xterm index, which the emulator reports like a palette colour.
inline std::string describe(Colour c, ColourMode mode) {
    std::ostringstream s;
    switch (c.kind) {
        case Colour::Kind::Default:
            s << "default";
            break;
        case Colour::Kind::Palette:
            s << "palette " << int{c.index};
            break;
        case Colour::Kind::Rgb:
            if (mode == ColourMode::Indexed256) {
                s << "palette " << int{nearest_xterm_index(c.r, c.g, c.b)};
            } else {
                s << "rgb(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
            }
            break;
    }
    return s.str();
}

inline std::string describe(const VTermColor& c, bool foreground) {
    std::ostringstream s;
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
        s << "default";
    } else if (VTERM_COLOR_IS_INDEXED(&c)) {
        s << "palette " << int{c.indexed.idx};
    } else {
        s << "rgb(" << int{c.rgb.red} << "," << int{c.rgb.green} << "," << int{c.rgb.blue} << ")";
    }
    return s.str();
}

inline std::u32string shown_characters(const VTermScreenCell& got) {
    std::u32string chars;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && got.chars[i] != 0; ++i) {
        chars += static_cast<char32_t>(got.chars[i]);
    }
    if (chars.empty()) {
        chars.push_back(U' ');  // an erased cell
    }
    return chars;
}

// What is wrong with one cell as the emulator shows it, if anything. Characters, width and
// background always count; foreground and bold only where they show (not on spaces).
inline std::optional<std::string> cell_difference(const VTermScreenCell& got, const Cell& want,
                                                  bool wide, ColourMode mode) {
    const std::u32string want_chars =
        code_points(want.wide() && !wide ? std::string_view("\xEF\xBF\xBD") : want.symbol());
    if (shown_characters(got) != want_chars) {
        return "characters differ";
    }
    if (got.width != (wide ? 2 : 1)) {
        return "width " + std::to_string(int{got.width});
    }
    if (describe(got.bg, false) != describe(want.bg, mode)) {
        return "background " + describe(got.bg, false) + " instead of " + describe(want.bg, mode);
    }
    if (want.blank()) {
        return std::nullopt;
    }
    if (describe(got.fg, true) != describe(want.fg, mode)) {
        return "foreground " + describe(got.fg, true) + " instead of " + describe(want.fg, mode);
    }
    if ((got.attrs.bold != 0) != want.bold) {
        return "bold differs";
    }
    return std::nullopt;
}

// The first difference between what the emulator shows and the frame, if any.
inline std::optional<std::string> first_difference(const Emulator& emulator, const Frame& frame,
                                                   ColourMode mode = ColourMode::Direct) {
    for (int y = 0; y < frame.height(); ++y) {
        const std::span<const Cell> row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            const auto column = static_cast<std::size_t>(x);
            if (covered(row, column)) {
                continue;  // covered by the wide character to its left, checked there
            }
            const Cell& want = row[column];
            const std::optional<std::string> wrong =
                cell_difference(emulator.cell(x, y), want, shows_wide(row, column), mode);
            if (wrong) {
                std::ostringstream where;
                where << "cell " << x << "," << y << " (symbol \"" << want.symbol()
                      << "\"): " << *wrong;
                return where.str();
            }
        }
    }
    return std::nullopt;
}

// The end of the escape sequence starting at `i`, if it is one the encoder uses: CSI, an optional
// '?', digits and semicolons, and one of the finals H A B C D J m h l.
inline std::optional<std::size_t> known_sequence_end(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        return std::nullopt;
    }
    std::size_t j = i + 2;
    if (j < bytes.size() && bytes[j] == '?') {
        ++j;
    }
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';')) {
        ++j;
    }
    if (j >= bytes.size() ||
        std::string_view("HABCDJmhl").find(bytes[j]) == std::string_view::npos) {
        return std::nullopt;
    }
    return j + 1;
}

// Checks that the bytes hold no control character other than ESC starting one of the sequences
// the encoder uses, carriage return and backspace, and that the text between them is valid UTF-8.
inline std::optional<std::string> unsafe_bytes(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r' || b == '\b') {
            ++i;  // carriage return and backspace: the encoder's own one-byte cursor moves
            continue;
        }
        if (b == 0x1b) {
            const std::optional<std::size_t> end = known_sequence_end(bytes, i);
            if (!end) {
                return "unexpected escape sequence at " + std::to_string(i);
            }
            i = *end;
            continue;
        }
        const DecodedCodePoint d = decode_utf8(bytes.substr(i));
        if (!d.valid) {
            return "invalid UTF-8 at " + std::to_string(i);
        }
        if (is_control(d.value)) {
            return "control character at " + std::to_string(i);
        }
        i += d.length;
    }
    return std::nullopt;
}

}  // namespace kelvorn::tui::test_support
