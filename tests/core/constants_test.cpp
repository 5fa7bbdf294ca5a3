// The per-level tables: exact shares, ranges that tile 1..=100, the boundary rolls, and
// the stop on a table that does not add up.
#include "dungeon/constants.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvorn {
namespace {

using constants::KindPercentage;
using constants::RollRange;
using monster::MonsterType;
using room::RoomType;

// Walks the entries in order while `next` holds the lowest roll not yet owned. Starting at 1 and
// ending at 101 proves that the ranges cover 1 to 100 without gap or overlap; entries of 50, 10,
// 20 and 20 rolls move it through 51, 61 and 81 to 101.
template <class Kind>
void expect_tiles_one_to_hundred(const constants::LevelRanges<Kind>& level) {
    // An ASSERT in a helper leaves the helper but not the calling test, so the remaining tables
    // are still checked after a failure here.
    ASSERT_FALSE(level.empty());
    std::uint64_t next = 1;
    for (const auto& entry : level) {
        EXPECT_EQ(entry.range.lowest, next) << "ranges meet without gap or overlap";
        EXPECT_GE(entry.range.highest, entry.range.lowest);
        next = entry.range.highest + 1U;
    }
    EXPECT_EQ(next, 101U);
}

// Compares kind and range position by position, so the order of the entries counts as well as
// their content.
template <class Kind>
void expect_ranges(const constants::LevelRanges<Kind>& level,
                   const std::vector<std::pair<Kind, RollRange>>& expected) {
    // The sizes must agree before the loop, since it indexes `expected` with the positions of
    // `level`.
    ASSERT_EQ(level.size(), expected.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
        EXPECT_EQ(level[i].kind, expected[i].first);
        EXPECT_EQ(level[i].range, expected[i].second);
    }
}

TEST(LevelTables, EveryLevelCoversOneToHundredInTableOrder) {
    const auto rooms = constants::get_room_type_per_level();
    const auto monsters = constants::get_monsters_per_level();
    // Both sizes are asserted first because the loop below indexes the two tables up to level 3
    // without a bounds check.
    ASSERT_EQ(rooms.size(), 4U);
    ASSERT_EQ(monsters.size(), 4U);
    for (std::size_t level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        expect_tiles_one_to_hundred(rooms[level]);
        expect_tiles_one_to_hundred(monsters[level]);
    }
}

TEST(LevelTables, RoomTypeRangesAreExact) {
    struct Case {
        std::size_t level;
        std::vector<std::pair<RoomType, RollRange>> ranges;
    };
    // Each range starts one past the end of the range before it, and its width is the share. On
    // level 1 the widths are 50, 25, 12 and 13, which gives 1-50, 51-75, 76-87 and 88-100.
    // Reordering two kinds in the game's table moves their ranges even when the shares stay the
    // same.
    const Case cases[] = {
        {0,
         {{RoomType::NoRoom, {1, 50}},
          {RoomType::ArtifactRoom, {51, 60}},
          {RoomType::MonsterRoom, {61, 80}},
          {RoomType::EmptyRoom, {81, 100}}}},
        {1,
         {{RoomType::NoRoom, {1, 50}},
          {RoomType::EmptyRoom, {51, 75}},
          {RoomType::MonsterRoom, {76, 87}},
          {RoomType::ArtifactRoom, {88, 100}}}},
        {2,
         {{RoomType::NoRoom, {1, 50}},
          {RoomType::EmptyRoom, {51, 75}},
          {RoomType::MonsterRoom, {76, 100}}}},
        {3,
         {{RoomType::EmptyRoom, {1, 33}},
          {RoomType::MonsterRoom, {34, 66}},
          {RoomType::ArtifactRoom, {67, 100}}}},
    };
    const auto table = constants::get_room_type_per_level();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        expect_ranges(table.at(c.level), c.ranges);
    }
    // A kind that a level does not list has no range, and range_of answers with an empty optional
    // instead of an empty or zero range.
    EXPECT_FALSE(constants::range_of(table[2], RoomType::ArtifactRoom).has_value());
    EXPECT_FALSE(constants::range_of(table[3], RoomType::NoRoom).has_value());
}

TEST(LevelTables, MonsterRangesAreExact) {
    struct Case {
        std::size_t level;
        std::vector<std::pair<MonsterType, RollRange>> ranges;
    };
    // A hundred does not divide evenly by three, so the first kind on levels 2 and 3 takes the
    // spare roll: 34 + 33 + 33.
    const Case cases[] = {
        {0, {{MonsterType::Rat, {1, 50}}, {MonsterType::Spider, {51, 100}}}},
        {1, {{MonsterType::Rat, {1, 50}}, {MonsterType::Snake, {51, 100}}}},
        {2,
         {{MonsterType::Orc, {1, 34}},
          {MonsterType::Skeleton, {35, 67}},
          {MonsterType::Snake, {68, 100}}}},
        {3,
         {{MonsterType::Orc, {1, 34}},
          {MonsterType::Skeleton, {35, 67}},
          {MonsterType::Snake, {68, 100}}}},
    };
    const auto table = constants::get_monsters_per_level();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        expect_ranges(table.at(c.level), c.ranges);
    }
}

TEST(LevelTables, BoundaryRollsSelectTheRightKind) {
    const auto rooms = constants::get_room_type_per_level();
    struct RoomCase {
        std::size_t level;
        std::uint64_t roll;
        RoomType expected;
    };
    // The rolls sit on both sides of a border, where an error of one would show: on level 0, roll
    // 50 is the last of NoRoom and 51 the first of ArtifactRoom.
    const RoomCase room_cases[] = {
        {0, 1, RoomType::NoRoom},        {0, 50, RoomType::NoRoom},
        {0, 51, RoomType::ArtifactRoom}, {0, 100, RoomType::EmptyRoom},
        {3, 33, RoomType::EmptyRoom},    {3, 34, RoomType::MonsterRoom},
        {3, 67, RoomType::ArtifactRoom},
    };
    for (const RoomCase& c : room_cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " roll " << c.roll);
        // select returns an optional. Comparing it with a plain kind also fails when it is empty,
        // so a roll that finds nothing cannot pass here.
        EXPECT_EQ(constants::select(rooms[c.level], c.roll), c.expected);
    }

    const auto monsters = constants::get_monsters_per_level();
    struct MonsterCase {
        std::size_t level;
        std::uint64_t roll;
        MonsterType expected;
    };
    const MonsterCase monster_cases[] = {
        {0, 50, MonsterType::Rat},      {0, 51, MonsterType::Spider},   {2, 34, MonsterType::Orc},
        {2, 35, MonsterType::Skeleton}, {2, 67, MonsterType::Skeleton}, {2, 68, MonsterType::Snake},
    };
    for (const MonsterCase& c : monster_cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " roll " << c.roll);
        EXPECT_EQ(constants::select(monsters[c.level], c.roll), c.expected);
    }

    // Rolls outside 1..=100 find nothing.
    EXPECT_FALSE(constants::select(rooms[0], 0).has_value());
    EXPECT_FALSE(constants::select(rooms[0], 101).has_value());
    EXPECT_FALSE(constants::select(monsters[3], 0).has_value());
}

using Shares = std::vector<std::vector<KindPercentage<MonsterType>>>;

// The compiler's check of the game's tables passes a table that adds up, and no other.
constexpr KindPercentage<MonsterType> HUNDRED[] = {{MonsterType::Rat, 60}, {MonsterType::Orc, 40}};
// 60 + 39 = 99, one short of a full table.
constexpr KindPercentage<MonsterType> NINETY_NINE[] = {{MonsterType::Rat, 60},
                                                       {MonsterType::Orc, 39}};
// 200 + 156 = 356, and 356 - 256 = 100: a sum kept in eight bits would look correct.
constexpr KindPercentage<MonsterType> WRAPS_A_BYTE[] = {{MonsterType::Rat, 200},
                                                        {MonsterType::Orc, 156}};
using Table = std::array<std::span<const KindPercentage<MonsterType>>, 2>;
// These checks run while compiling, so a break in the rule stops the build before a test can
// start. The faulty level stands second in one table and first in the other, which shows that both
// places are examined.
static_assert(constants::every_level_adds_up(Table{HUNDRED, HUNDRED}));
static_assert(!constants::every_level_adds_up(Table{HUNDRED, NINETY_NINE}));
static_assert(!constants::every_level_adds_up(Table{WRAPS_A_BYTE, HUNDRED}));

TEST(PercentagesToRanges, TurnsSharesIntoConsecutiveRanges) {
    const Shares shares = {
        {{MonsterType::Rat, 100}},
        {{MonsterType::Orc, 1}, {MonsterType::Snake, 0}, {MonsterType::Skeleton, 99}},
    };
    // In the second level Orc's share of 1 owns roll 1, Snake's 0 adds nothing, and Skeleton's 99
    // takes 2 to 100. The kind after a zero share must follow on directly, without losing a roll.
    const auto ranges = constants::percentages_to_ranges(shares);
    ASSERT_EQ(ranges.size(), 2U);
    EXPECT_EQ(constants::range_of(ranges[0], MonsterType::Rat), (RollRange{1, 100}));
    EXPECT_EQ(constants::select(ranges[1], 1), MonsterType::Orc);
    EXPECT_EQ(constants::select(ranges[1], 2), MonsterType::Skeleton);
    // A zero share owns no roll at all.
    for (std::uint64_t roll = 1; roll <= 100; ++roll) {
        EXPECT_NE(constants::select(ranges[1], roll), MonsterType::Snake);
    }
}

TEST(PercentagesToRangesDeathTest, StopsOnTheFirstLevelThatDoesNotAddUp) {
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on from a plain fork, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        Shares shares;
        const char* message;
    };
    // The first case has two faulty levels, the third with 99 and the fourth with 101. The message
    // must name the third, counted from 1, so the check has to stop at the first fault in table
    // order.
    const Case cases[] = {
        {"third level sums to 99",
         {{{MonsterType::Rat, 100}},
          {{MonsterType::Rat, 50}, {MonsterType::Snake, 50}},
          {{MonsterType::Orc, 34}, {MonsterType::Skeleton, 33}, {MonsterType::Snake, 32}},
          {{MonsterType::Orc, 101}}},
         "all percentages must add to 100 \\(was 99\\) per level, error in level 3!"},
        {"first level empty",
         {{}},
         "all percentages must add to 100 \\(was 0\\) per level, error in level 1!"},
        // 200 + 156 wraps a byte round to 100; the check must not be fooled.
        {"sum that wraps a byte",
         {{{MonsterType::Rat, 200}, {MonsterType::Orc, 156}}},
         "all percentages must add to 100 \\(was 356\\) per level, error in level 1!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is a regular expression matched against the child's error output, which is
        // why the parentheses in the cases are escaped.
        EXPECT_EXIT(constants::percentages_to_ranges(c.shares), testing::ExitedWithCode(101),
                    c.message);
    }
}

}  // namespace
}  // namespace kelvorn
