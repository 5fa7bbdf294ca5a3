// Word-wrapped text in a box's inner area. Layout only: text cells keep the background already in
// the frame and take the default foreground; boxes and colours are drawn by box.hpp and the
// screens.
#pragma once

#include <string_view>

#include "tui/frame.hpp"

namespace kelvorn::tui {

// Fills the rows of `inner` top-down, one logical line at a time. Each line is word-wrapped to the
// inner width: it breaks between words (at blanks); a word longer than a whole row starts on a
// fresh row and is split across rows; blanks at the start of every resulting row are dropped;
// an empty line takes one empty row. Rows past the inner height are not shown, and once the area is
// full every further call returns at once, so feeding it an endless log costs only what fits.
// Widths count one column per character and two for a wide character (which never straddles rows).
class TextWriter {
  public:
    TextWriter(Frame& frame, Rect inner);

    // Writes one logical line (it should hold no '\n'; one that does is treated as a blank).
    // Returns false once the area is full (including when this line filled its last row).
    bool write_line(std::string_view line);
    bool full() const { return row_ >= inner_.height; }
    // Rows used so far (at most the inner height).
    int rows_used() const { return row_; }

  private:
    void new_row();
    void put(int column, std::string_view symbol);

    Frame& frame_;
    Rect inner_;
    int row_ = 0;
};

// Splits `text` on '\n' and writes each line with one TextWriter.
void draw_text(Frame& frame, Rect inner, std::string_view text);

}  // namespace kelvorn::tui
