// Boxes: a background fill, rounded side lines and titles on the top or bottom side, the area
// inside and the colour text needs there to read on any theme. Laying out that text belongs to
// text.hpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "tui/colour.hpp"
#include "tui/frame.hpp"

namespace kelvorn::tui {

struct Sides {
    bool top = false, right = false, bottom = false, left = false;

    static constexpr Sides all() { return Sides{true, true, true, true}; }
    friend constexpr bool operator==(const Sides&, const Sides&) = default;
};

enum class TitlePlace : std::uint8_t { TopLeft, TopCentre, BottomLeft, BottomCentre };

struct Title {
    std::string_view text;
    TitlePlace place = TitlePlace::TopLeft;
};

struct Box {
    Sides sides;
    Colour side_colour;
    Colour background;
    std::span<const Title> titles;
};

// Draws in this order: the background on every cell of `area` (symbols and foregrounds stay), then
// the drawn sides with the rounded line set (a corner only where both its sides are drawn, side
// cells get the side colour as foreground), then the titles. A title replaces the line symbols of
// its side between the corners (or the box's edge columns where a side is missing), keeps the side
// colour and is cut when longer than that span; a left title starts at the span's first column, a
// centred one at first column + floor(free width / 2). Titles are measured in columns: one per
// character, two for a wide character, none for an invisible one (which is left out). Everything is
// clipped to the frame.
void draw_box(Frame& frame, Rect area, const Box& box);

// The foreground for text in the box: the terminal default, except in a black box, where a light
// theme's default would be black on black: there the text takes the box's side colour.
Colour text_colour(const Box& box);

// The rectangle less one row for each drawn top or bottom side and one column for each drawn left
// or right side (never negative).
Rect inner_area(Rect area, Sides sides);

}  // namespace kelvorn::tui
