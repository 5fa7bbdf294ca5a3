// Word-wrapped text in a box's inner area. Layout only: text cells keep the background already in
// the frame and take the foreground they are given (the terminal default unless a screen says
// otherwise); boxes and colours are drawn by box.hpp and the screens.
#pragma once

#include <string_view>

#include "tui/colour.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {

// Fills the rows of `inner` top-down, one logical line at a time. Each line is word-wrapped to the
// inner width: it breaks between words (at blanks); a word longer than a whole row starts on a
// fresh row and is split across rows; blanks at the start of every resulting row are dropped;
// an empty line takes one empty row. Rows past the inner height are not shown, and once the area is
// full every further call returns at once, so feeding it an endless log costs only what fits.
// Widths count one column per character and two for a wide character (which never straddles rows);
// invisible characters take none and never reach a cell.
class TextWriter {
  public:
    TextWriter(Frame& frame, Rect inner, Colour foreground = DEFAULT);

    // Writes one logical line (it should hold no '\n'; one that does is treated as a blank).
    // Returns false once the area is full (including when this line filled its last row).
    bool write_line(std::string_view line);
    bool full() const { return row_ >= inner_.height; }
    // Rows used so far (at most the inner height).
    int rows_used() const { return row_; }

  private:
    // Goes on to the start of the next row; false when there is none.
    bool next_row();
    // Before a word of `word_width` columns: the `blanks` before it when the word fits behind
    // them on this row, otherwise a fresh row. False when the area is full.
    bool space_for_word(int blanks, int word_width);
    // Places the word at the start of `text` from the current column, splitting it across rows
    // when it is longer than a row. Returns the bytes placed (the whole word unless the area
    // filled up).
    std::size_t place_word(std::string_view text);
    void put(int column, std::string_view symbol);

    Frame& frame_;
    Rect inner_;
    Colour foreground_;
    int row_ = 0;
    int column_ = 0;  // the next free column of the current row
};

// Splits `text` on '\n' and writes each line with one TextWriter.
void draw_text(Frame& frame, Rect inner, std::string_view text, Colour foreground = DEFAULT);

}  // namespace kelvorn::tui
