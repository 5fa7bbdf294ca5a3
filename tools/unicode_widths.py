#!/usr/bin/env python3
"""Generates src/tui/unicode_table.cpp: what every code point is to a character cell.

One table decides both how many columns a code point takes and whether it may enter a cell at
all, so the two can never disagree. It is built from the Unicode Character Database:

    UnicodeData.txt   general categories (and the ranges written as <..., First>/<..., Last>)
    EastAsianWidth.txt  W and F take two columns (emoji shown as pictures are W since Unicode 9)
    PropList.txt      Prepended_Concatenation_Mark: format characters that do show a mark

Regenerate (Debian: `apt-get install unicode-data` puts the files under /usr/share/unicode/):

    python3 tools/unicode_widths.py /usr/share/unicode > src/tui/unicode_table.cpp

The rules follow glibc's wcwidth in a UTF-8 locale, so the game, the C library and the terminals
that follow it count the same columns; tests/tui/unicode_test.cpp compares every code point with
glibc and explains each difference: NUL, and the code points newer than glibc 2.36, which
src/tui/unicode.hpp lists (UNKNOWN_TO_OLDER_TABLES) so that outside text can be kept clear of them.


    Unfit      controls (Cc), surrogates (Cs), line and paragraph separators (Zl, Zp), unassigned
               code points and noncharacters (Cn): a cell shows U+FFFD instead, one column
    Invisible  format characters (Cf: bidirectional controls and isolates, zero-width spaces and
               joiners, word joiner and invisible operators, the byte order mark, tags, ...) and
               variation selectors: no column and no mark of their own, dropped from a cell. The
               soft hyphen and the prepended concatenation marks do show: one column, like glibc
    Mark       combining marks (Mn, Me) and the Hangul medial vowels and final consonants
               (assigned ones in U+1160-U+11FF and U+D7B0-U+D7FF, which join the syllable
               before them): no column
    Wide       East Asian Wide (W) and Fullwidth (F), and the two ranges glibc also counts wide
               (U+3248-U+324F, U+4DC0-U+4DFF): two columns
    Narrow     everything else: one column
"""

import os
import sys

# The values of CharacterKind in src/tui/unicode.hpp.
NARROW, WIDE, MARK, INVISIBLE, UNFIT = range(5)

CODE_POINTS = 0x110000
BLOCK_BITS = 7  # 128 code points a block, two kinds a byte: 64 bytes a block
BLOCK = 1 << BLOCK_BITS

VARIATION_SELECTORS = [(0x180B, 0x180D), (0x180F, 0x180F), (0xFE00, 0xFE0F), (0xE0100, 0xE01EF)]
HANGUL_MEDIALS_AND_FINALS = [(0x1160, 0x11FF), (0xD7B0, 0xD7FF)]
# Circled numbers on black squares and the Yijing hexagrams: East Asian Width calls them ambiguous
# and neutral, but CJK fonts draw them two columns wide and glibc counts them so (Unicode 16
# makes the hexagrams wide too).
WIDE_IN_PRACTICE = [(0x3248, 0x324F), (0x4DC0, 0x4DFF)]


def ranges_of(path, wanted):
    """Yields (first, last, value) from a UCD file of `code point(s) ; value` lines."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [field.strip() for field in line.split(";")]
            if wanted is not None and fields[1] != wanted:
                continue
            first, _, last = fields[0].partition("..")
            yield int(first, 16), int(last or first, 16), fields[1]


def general_categories(ucd):
    """The general category of every code point ('Cn' where UnicodeData.txt has none)."""
    categories = ["Cn"] * CODE_POINTS
    first_of_range = None
    with open(os.path.join(ucd, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            code_point, name, category = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first_of_range = code_point
                continue
            start = first_of_range if name.endswith(", Last>") else code_point
            first_of_range = None
            for c in range(start, code_point + 1):
                categories[c] = category
    return categories


def kinds_from(ucd):
    categories = general_categories(ucd)
    wide = [False] * CODE_POINTS
    for first, last, width in ranges_of(os.path.join(ucd, "EastAsianWidth.txt"), None):
        if width in ("W", "F"):
            for c in range(first, last + 1):
                wide[c] = True
    shown_format = {0x00AD}
    for first, last, _ in ranges_of(os.path.join(ucd, "PropList.txt"),
                                    "Prepended_Concatenation_Mark"):
        shown_format.update(range(first, last + 1))

    kinds = []
    for c in range(CODE_POINTS):
        category = categories[c]
        if category in ("Cc", "Cs", "Cn", "Zl", "Zp"):
            kinds.append(UNFIT)
        elif category == "Cf":
            kinds.append(NARROW if c in shown_format else INVISIBLE)
        elif category in ("Mn", "Me"):
            kinds.append(MARK)
        elif wide[c]:
            kinds.append(WIDE)
        else:
            kinds.append(NARROW)
    overrides = ((VARIATION_SELECTORS, INVISIBLE), (HANGUL_MEDIALS_AND_FINALS, MARK),
                 (WIDE_IN_PRACTICE, WIDE))
    for ranges, kind in overrides:
        for first, last in ranges:
            for c in range(first, last + 1):
                if categories[c] != "Cn":
                    kinds[c] = kind
    return kinds


def two_stage(kinds):
    """Splits the kinds into blocks of BLOCK code points, each distinct block stored once."""
    blocks, index_of, stage1 = [], {}, []
    for start in range(0, CODE_POINTS, BLOCK):
        block = bytes(kinds[c] | (kinds[c + 1] << 4) for c in range(start, start + BLOCK, 2))
        if block not in index_of:
            index_of[block] = len(blocks)
            blocks.append(block)
        stage1.append(index_of[block])
    assert len(blocks) <= 256, "block indices must fit a byte"
    return stage1, blocks


def rows(values, per_row, as_hex):
    items = [f"{v:#04x}" if as_hex else str(v) for v in values]
    indent = "    "
    for i in range(0, len(items), per_row):
        yield indent + ", ".join(items[i:i + per_row]) + ","


def unicode_version(ucd):
    with open(os.path.join(ucd, "DerivedAge.txt"), encoding="utf-8") as f:
        first_line = f.readline()
    return first_line.strip("# \n").removeprefix("DerivedAge-").removesuffix(".txt")


def main():
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    stage1, blocks = two_stage(kinds_from(ucd))
    out = [
        "// Generated by tools/unicode_widths.py from the Unicode Character Database "
        f"{unicode_version(ucd)}; do not edit.",
        "// Regenerate: python3 tools/unicode_widths.py /usr/share/unicode > "
        "src/tui/unicode_table.cpp",
        '#include "tui/unicode_table.hpp"',
        "",
        "namespace kelvorn::tui::unicode_table {",
        "",
        "// clang-format off",
        f"const std::uint8_t BLOCK_OF[{len(stage1)}] = {{",
        *rows(stage1, per_row=18, as_hex=False),
        "};",
        "",
        f"const std::uint8_t KINDS[{len(blocks)} * BLOCK_BYTES] = {{",
    ]
    for block in blocks:
        out.extend(rows(block, per_row=16, as_hex=True))
    out += ["};", "// clang-format on", "", "}  // namespace kelvorn::tui::unicode_table", ""]
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()
