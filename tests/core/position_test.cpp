#include "rules/position.hpp"

#include <gtest/gtest.h>

#include "rules/level.hpp"

namespace kelvorn {
namespace {

using position::Position;

TEST(PositionChange, FloorsAtZeroWrapsIn16BitsAndHasNoUpperClamp) {
    struct Case {
        const char* what;
        std::uint64_t x, y;
        std::int16_t dx, dy;
        std::uint64_t want_x, want_y;
    };
    const Case cases[] = {
        {"left of column 0 stays at 0", 0, 5, -1, 0, 0, 5},
        {"above row 0 stays at 0", 5, 0, 0, -1, 5, 0},
        {"overshooting to the left floors at 0", 1, 1, -3, -3, 0, 0},
        {"reaching exactly 0", 5, 5, -5, -5, 0, 0},
        {"ordinary step", 10, 10, 1, -1, 11, 9},
        {"no clamp at the far edge", 72, 42, 1, 1, 73, 43},
        {"zero offset changes nothing", 17, 23, 0, 0, 17, 23},
        {"only the low 16 bits count", 65536 + 3, 7, 1, 0, 4, 7},
        {"a 16-bit sum past 32767 reads negative", 32767, 7, 1, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Position p{2, c.x, c.y};
        p.change(c.dx, c.dy);
        EXPECT_EQ(p.x, c.want_x);
        EXPECT_EQ(p.y, c.want_y);
        EXPECT_EQ(p.level, 2U) << "the level is never touched";
    }
}

TEST(PositionEquality, AllThreeFieldsCount) {
    EXPECT_EQ((Position{1, 2, 3}), (Position{1, 2, 3}));
    EXPECT_NE((Position{0, 2, 3}), (Position{1, 2, 3}));
    EXPECT_NE((Position{1, 3, 3}), (Position{1, 2, 3}));
    EXPECT_NE((Position{1, 2, 4}), (Position{1, 2, 3}));
}

TEST(Board, LayersAreColumnMajorAndStartAsUndiscoveredRock) {
    EXPECT_EQ(level::cell_index(1, 2), 45U);
    EXPECT_EQ(level::cell_index(72, 42), 3138U);
    EXPECT_EQ(level::CELL_COUNT, 3139U);

    const level::Level fresh;
    for (std::size_t i = 0; i < level::CELL_COUNT; ++i) {
        ASSERT_EQ(fresh.cells[i], level::CellType::Wall) << i;
        ASSERT_EQ(fresh.discovered[i], 0) << i;
    }
}

}  // namespace
}  // namespace kelvorn
