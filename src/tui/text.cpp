#include "tui/text.hpp"

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The character at `at`; plain ASCII (not followed by a combining mark) without decoding.
CharacterSpan character_at(std::string_view line, std::size_t at) {
    if (static_cast<unsigned char>(line[at]) < 0x80u &&
        (at + 1 == line.size() || static_cast<unsigned char>(line[at + 1]) < 0x80u)) {
        return CharacterSpan{1, 1};
    }
    return next_character(line.substr(at));
}

}  // namespace

TextWriter::TextWriter(Frame& frame, Rect inner) : frame_(frame), inner_(inner) {}

void TextWriter::new_row() {
    ++row_;
}

void TextWriter::put(int column, std::string_view symbol) {
    if (Cell* c = frame_.cell(inner_.x + column, inner_.y + row_)) {
        c->set_symbol(symbol);
        c->fg = Colour::terminal_default();
    }
}

bool TextWriter::write_line(std::string_view line) {
    if (full()) {
        return false;
    }
    const int width = inner_.width;
    if (width == 0) {
        row_ = inner_.height;  // nothing can ever be shown
        return false;
    }
    int column = 0;
    std::size_t at = 0;
    while (at < line.size() && !full()) {
        // The blanks before the next word, then the word itself.
        int blanks = 0;
        while (at < line.size() && is_blank(line[at])) {
            ++blanks;
            ++at;
        }
        if (at == line.size()) {
            break;  // blanks at the end of a line show nothing
        }
        // Measure the word, but no further than a row: a longer word is split anyway.
        int word_width = 0;
        for (std::size_t i = at; i < line.size() && !is_blank(line[i]) && word_width <= width;) {
            const CharacterSpan c = character_at(line, i);
            word_width += c.width;
            i += c.length;
        }
        if (column > 0) {
            if (column + blanks + word_width <= width) {
                for (int i = 0; i < blanks; ++i) {
                    put(column++, " ");
                }
            } else {
                new_row();  // blanks at the break are dropped
                column = 0;
                if (full()) {
                    break;
                }
            }
        }
        // Place the word from `column`, splitting it across rows when it is longer than a row.
        while (at < line.size() && !is_blank(line[at])) {
            const CharacterSpan c = character_at(line, at);
            std::string_view symbol = line.substr(at, c.length);
            int cell_width = c.width;
            if (cell_width > width) {
                symbol = "\xEF\xBF\xBD";  // a wide character in a one-column area
                cell_width = 1;
            }
            if (column + cell_width > width) {
                new_row();
                column = 0;
                if (full()) {
                    break;
                }
            }
            put(column, symbol);
            if (cell_width == 2) {
                put(column + 1, " ");
            }
            column += cell_width;
            at += c.length;
        }
    }
    if (!full()) {
        new_row();  // the next line starts on a row of its own
    }
    return !full();
}

void draw_text(Frame& frame, Rect inner, std::string_view text) {
    TextWriter writer(frame, inner);
    while (true) {
        const std::size_t end = text.find('\n');
        if (!writer.write_line(text.substr(0, end)) || end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace kelvorn::tui
