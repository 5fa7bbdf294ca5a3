#include "tui/text.hpp"

#include <algorithm>

#include "tui/unicode.hpp"

namespace kelvorn::tui {

namespace {

constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::size_t blanks_at_start(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && is_blank(text[count])) {
        ++count;
    }
    return count;
}

// The columns of the word at the start of `text`, measured no further than just past `limit`:
// a longer word is split anyway.
int word_width(std::string_view text, int limit) {
    int width = 0;
    while (!text.empty() && !is_blank(text[0]) && width <= limit) {
        const CharacterSpan c = next_character(text);
        width += c.width;
        text.remove_prefix(c.length);
    }
    return width;
}

}  // namespace

TextWriter::TextWriter(Frame& frame, Rect inner, Colour foreground)
    : frame_(frame), inner_(inner), foreground_(foreground) {}

bool TextWriter::next_row() {
    ++row_;
    column_ = 0;
    return !full();
}

void TextWriter::put(int column, std::string_view symbol) {
    if (Cell* c = frame_.cell(inner_.x + column, inner_.y + row_)) {
        c->set_symbol(symbol);
        c->fg = foreground_;
    }
}

bool TextWriter::space_for_word(int blanks, int word_width) {
    if (column_ == 0) {
        return true;  // blanks at the start of a row are dropped
    }
    if (column_ + blanks + word_width > inner_.width) {
        return next_row();  // so are the blanks at the break
    }
    for (int i = 0; i < blanks; ++i) {
        put(column_++, " ");
    }
    return true;
}

std::size_t TextWriter::place_word(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && !is_blank(rest[0])) {
        const CharacterSpan c = next_character(rest);
        std::string_view symbol(rest.data(), c.length);
        int columns = c.width;
        if (columns > inner_.width) {
            symbol = REPLACEMENT_UTF8;  // a wide character in a one-column area
            columns = 1;
        }
        if (column_ + columns > inner_.width && !next_row()) {
            break;
        }
        if (columns > 0) {
            put(column_, symbol);
        }
        if (columns == 2) {
            put(column_ + 1, " ");
        }
        column_ += columns;
        rest.remove_prefix(c.length);
    }
    return text.size() - rest.size();
}

bool TextWriter::write_line(std::string_view line) {
    if (full()) {
        return false;
    }
    if (inner_.width == 0) {
        row_ = inner_.height;  // nothing can ever be shown
        return false;
    }
    column_ = 0;
    while (!line.empty()) {
        const std::size_t blanks = blanks_at_start(line);
        line.remove_prefix(blanks);
        if (line.empty()) {
            break;  // blanks at the end of a line show nothing
        }
        // More blanks than a row holds break the row whatever follows.
        const auto shown_blanks = static_cast<int>(std::min<std::size_t>(blanks, inner_.width));
        if (!space_for_word(shown_blanks, word_width(line, inner_.width))) {
            break;
        }
        line.remove_prefix(place_word(line));
        if (full()) {
            break;
        }
    }
    if (!full()) {
        next_row();  // the next line starts on a row of its own
    }
    return !full();
}

void draw_text(Frame& frame, Rect inner, std::string_view text, Colour foreground) {
    TextWriter writer(frame, inner, foreground);
    while (true) {
        const std::size_t end = text.find('\n');
        if (!writer.write_line(text.substr(0, end)) || end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace kelvorn::tui
