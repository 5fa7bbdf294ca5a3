// Screen colours: the terminal's default colour, the sixteen palette colours, or 24-bit RGB.
// Only the value type lives here; turning colours into escape codes belongs to the encoder.
#pragma once

#include <cstdint>

namespace kelvorn::tui {

struct Colour {
    enum class Kind : std::uint8_t { Default, Palette, Rgb };

    Kind kind = Kind::Default;
    std::uint8_t index = 0;            // palette index 0-15 when kind == Palette, otherwise 0
    std::uint8_t r = 0, g = 0, b = 0;  // the colour when kind == Rgb, otherwise 0

    static constexpr Colour terminal_default() { return Colour{}; }
    // Indices above 15 are folded into 0-15 (index & 15): the palette has sixteen colours.
    static constexpr Colour palette(std::uint8_t palette_index) {
        return Colour{Kind::Palette, static_cast<std::uint8_t>(palette_index & 15u), 0, 0, 0};
    }
    static constexpr Colour rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Colour{Kind::Rgb, 0, red, green, blue};
    }

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour DEFAULT = Colour::terminal_default();
inline constexpr Colour BLACK = Colour::palette(0);
inline constexpr Colour RED = Colour::palette(1);
inline constexpr Colour GREEN = Colour::palette(2);
inline constexpr Colour YELLOW = Colour::palette(3);
inline constexpr Colour BLUE = Colour::palette(4);
inline constexpr Colour MAGENTA = Colour::palette(5);
inline constexpr Colour CYAN = Colour::palette(6);
inline constexpr Colour GREY = Colour::palette(7);
inline constexpr Colour DARK_GREY = Colour::palette(8);
inline constexpr Colour LIGHT_RED = Colour::palette(9);
inline constexpr Colour LIGHT_GREEN = Colour::palette(10);
inline constexpr Colour LIGHT_YELLOW = Colour::palette(11);
inline constexpr Colour LIGHT_BLUE = Colour::palette(12);
inline constexpr Colour LIGHT_MAGENTA = Colour::palette(13);
inline constexpr Colour LIGHT_CYAN = Colour::palette(14);
inline constexpr Colour WHITE = Colour::palette(15);

}  // namespace kelvorn::tui
