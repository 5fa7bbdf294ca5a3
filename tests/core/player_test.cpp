/*
 * Checks the player's starting values, life changes, blows and potion inventory. Life stays
 * between 0 and max_life, and drinking a potion raises it within the same cap. Only the blow is
 * random; it draws from the thread's generator, which its test seeds first.
 */
#include "rules/player.hpp"

#include <gtest/gtest.h>

#include <map>

#include "fixtures.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using fixtures::potion_worth;
using player::Player;

TEST(Player, StartsWithFullLifeAndEmptyPockets) {
    const Player p("Ada Lovelace", player::PLAYER_START_LIFE);
    EXPECT_EQ(p.get_name(), "Ada Lovelace");
    EXPECT_EQ(p.life, 30);
    EXPECT_EQ(p.max_life, 30);
    EXPECT_EQ(p.gold, 0U);
    EXPECT_EQ(p.experience, 0U);
    EXPECT_TRUE(p.inventory.empty());
    EXPECT_EQ(p.inventory_capacity, 2U);
    EXPECT_EQ(p.position, (position::Position{0, 0, 0}));
}

TEST(Player, ChangeLifeAddsCapsAtMaxAndFloorsAtZero) {
    struct Case {
        const char* what;
        std::int16_t life;
        std::int16_t amount;
        std::int16_t want;
    };
    // The sum is kept in 16 bits before any limit applies: 10 + 32767 = 32777 wraps to -32759 and
    // is then floored to 0, so a huge healing amount kills. By contrast, 28 + 5 = 33 is simply
    // capped at 30.
    const Case cases[] = {
        {"healing is capped", 28, 5, 30},
        {"healing below the cap", 20, 5, 25},
        {"a blow", 12, -5, 7},
        {"a blow past 0 floors at 0", 12, -40, 0},
        {"exactly 0", 3, -3, 0},
        {"nothing", 17, 0, 17},
        {"the 16-bit sum wraps before the cap is applied", 10, 32767, 0},
        {"the most negative amount", 30, -32768, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player p("p", 30);
        p.life = c.life;
        p.change_life(c.amount);
        EXPECT_EQ(p.life, c.want);
        EXPECT_EQ(p.max_life, 30);
    }
}

TEST(Player, BlowIsOneToThreeEvenlySpread) {
    random::seed_thread_rng(11);
    const Player p("p", 30);
    std::map<std::uint64_t, int> seen;
    constexpr int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        ++seen[p.damage()];
    }
    // Must come before the loop, because looking up a missing value in the map would insert it
    // with a count of 0. Each of the three values is then expected 10000 times, give or take 1000.
    ASSERT_EQ(seen.size(), 3U);
    for (std::uint64_t value = 1; value <= 3; ++value) {
        EXPECT_NEAR(seen[value], draws / 3, draws / 30) << value;
    }
}

TEST(Player, InventoryHoldsAtMostItsCapacity) {
    Player p("p", 30);
    EXPECT_TRUE(p.add_to_inventory(potion_worth(5)));
    EXPECT_TRUE(p.add_to_inventory(potion_worth(6)));
    // A refused potion leaves the inventory as it was, with the first two still in the order they
    // were added.
    EXPECT_FALSE(p.add_to_inventory(potion_worth(7)));
    ASSERT_EQ(p.inventory.size(), 2U);
    EXPECT_EQ(p.inventory[0].health, 5U);
    EXPECT_EQ(p.inventory[1].health, 6U);

    // The capacity is read at each call, so raising it makes room at once.
    p.inventory_capacity = 3;
    EXPECT_TRUE(p.add_to_inventory(potion_worth(7)));
    EXPECT_EQ(p.inventory.size(), 3U);
}

TEST(Player, ConsumeInventoryDrinksTheNewestOnlyWhenHurt) {
    Player p("p", 30);
    ASSERT_TRUE(p.add_to_inventory(potion_worth(4)));
    ASSERT_TRUE(p.add_to_inventory(potion_worth(8)));

    EXPECT_EQ(p.consume_inventory(), 0U) << "full life drinks nothing";
    EXPECT_EQ(p.inventory.size(), 2U);

    p.life = 25;
    // Potions are taken from the end of the list. 25 + 8 = 33 is capped at 30, yet the return
    // value is the potion's full health and not the 5 points gained.
    EXPECT_EQ(p.consume_inventory(), 8U) << "the whole health, though only 5 were missing";
    EXPECT_EQ(p.life, 30);
    ASSERT_EQ(p.inventory.size(), 1U);
    EXPECT_EQ(p.inventory[0].health, 4U) << "the older potion is left";

    p.life = 10;
    EXPECT_EQ(p.consume_inventory(), 4U);
    EXPECT_EQ(p.life, 14);
    EXPECT_TRUE(p.inventory.empty());

    // Life is 14 of 30 at this point, so the 0 comes from the empty inventory and not from full
    // health.
    EXPECT_EQ(p.consume_inventory(), 0U) << "an empty inventory drinks nothing";
    EXPECT_EQ(p.life, 14);
}

}  // namespace
}  // namespace kelvorn
