#include "dungeon/constants.hpp"

#include <string>

namespace kelvorn::constants {
namespace {

using room::RoomType;
using RoomShare = KindPercentage<RoomType>;
using monster::MonsterType;
using MonsterShare = KindPercentage<MonsterType>;

// The third level has no artifact rooms; the fourth has no empty slots.
std::vector<std::vector<RoomShare>> room_type_percentages() {
    return {
        {{RoomType::NoRoom, 50},
         {RoomType::ArtifactRoom, 10},
         {RoomType::MonsterRoom, 20},
         {RoomType::EmptyRoom, 20}},
        {{RoomType::NoRoom, 50},
         {RoomType::EmptyRoom, 25},
         {RoomType::MonsterRoom, 12},
         {RoomType::ArtifactRoom, 13}},
        {{RoomType::NoRoom, 50}, {RoomType::EmptyRoom, 25}, {RoomType::MonsterRoom, 25}},
        {{RoomType::EmptyRoom, 33}, {RoomType::MonsterRoom, 33}, {RoomType::ArtifactRoom, 34}},
    };
}

std::vector<std::vector<MonsterShare>> monster_percentages() {
    return {
        {{MonsterType::Rat, 50}, {MonsterType::Spider, 50}},
        {{MonsterType::Rat, 50}, {MonsterType::Snake, 50}},
        {{MonsterType::Orc, 34}, {MonsterType::Skeleton, 33}, {MonsterType::Snake, 33}},
        {{MonsterType::Orc, 34}, {MonsterType::Skeleton, 33}, {MonsterType::Snake, 33}},
    };
}

}  // namespace

void percentages_do_not_add_up(std::uint64_t sum, std::uint64_t level_number) {
    fatal::internal_error("all percentages must add to 100 (was " + std::to_string(sum) +
                          ") per level, error in level " + std::to_string(level_number) + "!");
}

RoomTypeTable get_room_type_per_level() {
    return percentages_to_ranges(room_type_percentages());
}

MonsterTable get_monsters_per_level() {
    return percentages_to_ranges(monster_percentages());
}

}  // namespace kelvorn::constants
