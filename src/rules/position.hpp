// Cell coordinates on a level, the steps between cells with the 16-bit arithmetic every move
// uses, and the contract of things that stand on a cell. The board itself lives with `level`.
#pragma once

#include <cstdint>

namespace kelvorn::position {

// The low 16 bits of a coordinate plus a signed delta, wrapping like 16-bit hardware.
// Read as unsigned, a step left of column 0 becomes a huge value, which bounds tests reject.
constexpr std::uint16_t offset16(std::uint64_t coordinate, std::int16_t delta) {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(coordinate) +
                                      static_cast<std::uint16_t>(delta));
}

// A signed 16-bit amount taken from the low 16 bits of an unsigned one (damage, potion health,
// a coordinate handed to a query).
constexpr std::int16_t low16(std::uint64_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// A step on the board: columns right and rows down, signed 16-bit each.
struct Offset {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    friend bool operator==(const Offset&, const Offset&) = default;
};

struct Position {
    std::uint64_t level = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;

    // Moves by (dx, dy) in 16-bit arithmetic; a coordinate whose sum is not above 0
    // (read as signed) becomes 0. There is no upper clamp: callers check the board first.
    void change(std::int16_t dx, std::int16_t dy);

    friend bool operator==(const Position&, const Position&) = default;
};

class HasPosition {
  public:
    HasPosition() = default;
    HasPosition(const HasPosition&) = delete;
    HasPosition& operator=(const HasPosition&) = delete;
    virtual ~HasPosition() = default;

    virtual Position& get_position() = 0;
    virtual const Position& get_immutable_position() const = 0;
};

}  // namespace kelvorn::position
