// The generated character table (unicode_table.cpp, made by tools/unicode_widths.py): one kind
// per code point, kept as two stages so that it stays small. Reading it belongs to unicode.hpp.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvorn::tui::unicode_table {

inline constexpr unsigned BLOCK_BITS = 7;  // a block covers 128 code points
inline constexpr std::size_t BLOCK_BYTES = (std::size_t{1} << BLOCK_BITS) / 2;  // two kinds a byte
inline constexpr std::size_t BLOCKS = 0x110000 >> BLOCK_BITS;

// BLOCK_OF[c >> BLOCK_BITS] names the block of code point c; in that block's BLOCK_BYTES bytes of
// KINDS, code point c's kind is the low half of its byte when c is even, the high half when odd.
extern const std::uint8_t BLOCK_OF[BLOCKS];
extern const std::uint8_t KINDS[];

}  // namespace kelvorn::tui::unicode_table
