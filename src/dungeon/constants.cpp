/*
 * Holds the fixed percentage tables that decide how often each room type and monster kind turns up
 * on each of the four levels, and hands them out as ranges of rolls. The rows are checked when
 * compiled, and both getters pass their table through percentages_to_ranges, which checks the sums
 * again and builds new vectors. Row order matters: it fixes which rolls belong to which kind, so
 * reordering rows changes what a given roll selects even when the shares stay the same.
 */
#include "dungeon/constants.hpp"

#include <array>
#include <span>
#include <string>

namespace kelvorn::constants {
namespace {

using room::RoomType;
using RoomShare = KindPercentage<RoomType>;
using monster::MonsterType;
using MonsterShare = KindPercentage<MonsterType>;

// Room types per level. The third level has no artifact rooms; the fourth has no empty slots.
constexpr RoomShare ROOMS_ON_LEVEL_1[] = {{RoomType::NoRoom, 50},
                                          {RoomType::ArtifactRoom, 10},
                                          {RoomType::MonsterRoom, 20},
                                          {RoomType::EmptyRoom, 20}};
// In this order NoRoom gets rolls 1 to 50, EmptyRoom 51 to 75, MonsterRoom 76 to 87 and
// ArtifactRoom 88 to 100.
constexpr RoomShare ROOMS_ON_LEVEL_2[] = {{RoomType::NoRoom, 50},
                                          {RoomType::EmptyRoom, 25},
                                          {RoomType::MonsterRoom, 12},
                                          {RoomType::ArtifactRoom, 13}};
constexpr RoomShare ROOMS_ON_LEVEL_3[] = {
    {RoomType::NoRoom, 50}, {RoomType::EmptyRoom, 25}, {RoomType::MonsterRoom, 25}};
constexpr RoomShare ROOMS_ON_LEVEL_4[] = {
    {RoomType::EmptyRoom, 33}, {RoomType::MonsterRoom, 33}, {RoomType::ArtifactRoom, 34}};
// Spans let levels have different numbers of rows; index 0 is level 1.
constexpr std::array<std::span<const RoomShare>, 4> ROOM_TYPE_PERCENTAGES = {
    ROOMS_ON_LEVEL_1, ROOMS_ON_LEVEL_2, ROOMS_ON_LEVEL_3, ROOMS_ON_LEVEL_4};
static_assert(every_level_adds_up(ROOM_TYPE_PERCENTAGES));

// Monster kinds per level.
constexpr MonsterShare MONSTERS_ON_LEVEL_1[] = {{MonsterType::Rat, 50}, {MonsterType::Spider, 50}};
constexpr MonsterShare MONSTERS_ON_LEVEL_2[] = {{MonsterType::Rat, 50}, {MonsterType::Snake, 50}};
constexpr MonsterShare MONSTERS_ON_LEVEL_3[] = {
    {MonsterType::Orc, 34}, {MonsterType::Skeleton, 33}, {MonsterType::Snake, 33}};
// Three kinds cannot share 100 equally, so one takes the odd percent: Orc 1 to 34, Skeleton 35 to
// 67, Snake 68 to 100.
constexpr MonsterShare MONSTERS_ON_LEVEL_4[] = {
    {MonsterType::Orc, 34}, {MonsterType::Skeleton, 33}, {MonsterType::Snake, 33}};
constexpr std::array<std::span<const MonsterShare>, 4> MONSTER_PERCENTAGES = {
    MONSTERS_ON_LEVEL_1, MONSTERS_ON_LEVEL_2, MONSTERS_ON_LEVEL_3, MONSTERS_ON_LEVEL_4};
static_assert(every_level_adds_up(MONSTER_PERCENTAGES));

}  // namespace

void percentages_do_not_add_up(std::uint64_t sum, std::uint64_t level_number) {
    fatal::internal_error("all percentages must add to 100 (was " + std::to_string(sum) +
                          ") per level, error in level " + std::to_string(level_number) + "!");
}

RoomTypeTable get_room_type_per_level() {
    return percentages_to_ranges(ROOM_TYPE_PERCENTAGES);
}

MonsterTable get_monsters_per_level() {
    return percentages_to_ranges(MONSTER_PERCENTAGES);
}

}  // namespace kelvorn::constants
