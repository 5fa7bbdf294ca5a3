/*
 * Pins down the amounts that chests and potions hold and what collecting them does to the player,
 * the log and the artifact itself. The amount is set at construction, within a range that widens
 * with the level in the position. A test that needs a known amount therefore stays on level 0,
 * where the range is a single value, or overwrites the public field. Then collect(player, log)
 * runs, and the player's values, the messages and was_collected() are compared. Messages stand
 * newest first in the log.
 */
#include "rules/artifacts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "fixtures.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

using artifacts::Chest;
using artifacts::Potion;
using message_log::MessageLog;
using player::Player;

TEST(Artifacts, AmountsGrowWithDepth) {
    struct Case {
        std::uint64_t level;
        std::uint64_t gold_low, gold_high;
        std::uint64_t health_low, health_high;
    };
    const Case cases[] = {
        {0, 10, 10, 5, 5},
        {1, 20, 30, 6, 9},
        {2, 30, 50, 7, 13},
        {3, 40, 70, 8, 17},
    };
    random::seed_thread_rng(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::set<std::uint64_t> gold;
        std::set<std::uint64_t> health;
        // 3000 draws make a missing value practically impossible: the widest range here is gold on
        // level 3, 40 to 70, just 31 values. The smallest, largest and number of distinct values
        // then describe the whole range.
        for (int i = 0; i < 3000; ++i) {
            gold.insert(Chest({c.level, 1, 1}).gold);
            health.insert(Potion({c.level, 1, 1}).health);
        }
        EXPECT_EQ(*gold.begin(), c.gold_low);
        EXPECT_EQ(*gold.rbegin(), c.gold_high);
        EXPECT_EQ(gold.size(), c.gold_high - c.gold_low + 1) << "every amount occurs";
        EXPECT_EQ(*health.begin(), c.health_low);
        EXPECT_EQ(*health.rbegin(), c.health_high);
        EXPECT_EQ(health.size(), c.health_high - c.health_low + 1);
    }
}

TEST(Artifacts, LookTheSameUntilClearedAndStartUncollected) {
    // Through the contract the map view uses: a chest is a cyan C, a potion a green P, fresh
    // on every level and still after collecting, until the level clears them.
    struct Case {
        const char* what;
        bool chest;
        bool hurt;  // a hurt player drinks the potion; at full life it goes to the inventory
        const char* symbol;
        std::uint8_t color;
    };
    const Case cases[] = {
        {"chest", true, false, "C", 6},
        {"potion drunk", false, true, "P", 2},
        {"potion stored", false, false, "P", 2},
    };
    // Levels 1 to 3 draw their amounts, so the seed keeps a failure repeatable.
    random::seed_thread_rng(12);
    for (const Case& c : cases) {
        for (std::uint64_t depth = 0; depth < 4; ++depth) {
            SCOPED_TRACE(testing::Message() << c.what << " on level " << depth);
            std::unique_ptr<artifacts::Artifact> artifact;
            if (c.chest) {
                artifact = std::make_unique<Chest>(position::Position{depth, 1, 1});
            } else {
                artifact = std::make_unique<Potion>(position::Position{depth, 1, 1});
            }
            EXPECT_FALSE(artifact->was_collected());
            Player p = fixtures::hero();
            // Life 10 lies below the maximum and leads to drinking; life at the maximum leads to
            // storing. A chest ignores the difference.
            p.life = c.hurt ? 10 : p.max_life;
            MessageLog log;
            artifact->collect(p, log);
            EXPECT_TRUE(artifact->was_collected());
            EXPECT_EQ(artifact->get_representation().symbol, c.symbol);
            EXPECT_EQ(artifact->get_representation().color, c.color);
        }
    }
}

// Level 0 holds exactly 10 gold, so no seed is needed: 7 + 10 = 17, and the second call must leave
// it at 17.
TEST(Chest, OpeningHandsOverTheGoldOnce) {
    Chest chest({0, 3, 4});
    ASSERT_EQ(chest.gold, 10U);
    Player p = fixtures::hero();
    p.gold = 7;
    MessageLog log;

    chest.collect(p, log);
    EXPECT_EQ(p.gold, 17U);
    EXPECT_TRUE(chest.was_collected());
    EXPECT_EQ(log, MessageLog{"opened chest and collected 10 gold."});

    // An opened chest is empty; opening it again neither pays nor talks.
    chest.collect(p, log);
    EXPECT_EQ(p.gold, 17U);
    EXPECT_EQ(log.size(), 1U);
}

TEST(Potion, DrunkOnTheSpotWhenHurtCappedAtMaxLife) {
    struct Case {
        const char* what;
        std::int16_t life, max_life;
        std::uint64_t health;
        std::int16_t want_life;
        const char* want_message;
    };
    const Case cases[] = {
        {"capped healing", 9, 10, 5, 10, "picked up potion and gained 1 health."},
        {"full healing", 20, 30, 8, 28, "picked up potion and gained 8 health."},
        {"exactly to the cap", 22, 30, 8, 30, "picked up potion and gained 8 health."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player p = fixtures::hero(c.max_life);
        p.life = c.life;
        Potion potion({0, 3, 4});
        // Replaces the 5 that level 0 gives, so that each row decides whether the cap is reached:
        // 9 + 5 = 14 is cut to 10, while 22 + 8 lands exactly on 30.
        potion.health = c.health;
        MessageLog log{"older"};

        potion.collect(p, log);
        EXPECT_EQ(p.life, c.want_life);
        // The new message goes in front of "older". It names the health really gained, 1 in the
        // capped row, not the potion's 5.
        EXPECT_EQ(log, (MessageLog{c.want_message, "older"}));
        EXPECT_TRUE(potion.was_collected());
        EXPECT_EQ(potion.health, 0U) << "used up even when the cap cut it short";
        EXPECT_TRUE(p.inventory.empty());
    }
}

TEST(Potion, AtFullLifeGoesToTheInventoryAsAFullCopy) {
    Player p = fixtures::hero();
    Potion potion({1, 3, 4});
    potion.health = 9;
    MessageLog log;

    potion.collect(p, log);
    EXPECT_EQ(log, MessageLog{"move potion to inventory."});
    EXPECT_TRUE(potion.was_collected());
    EXPECT_EQ(p.life, 30);
    ASSERT_EQ(p.inventory.size(), 1U);
    EXPECT_EQ(p.inventory[0].health, 9U);
    // The copy must be stored as uncollected although the potion on the floor is now marked; the
    // mark belongs to the one left lying.
    EXPECT_FALSE(p.inventory[0].was_collected());

    // The stored copy heals by its full amount later.
    p.life = 10;
    EXPECT_EQ(p.consume_inventory(), 9U);
    EXPECT_EQ(p.life, 19);
}

TEST(Potion, FullInventoryLeavesItLyingAndSaysSoEachTime) {
    Player p = fixtures::hero();
    // Two potions fill the inventory. The third must stay whole and uncollected, so that a later
    // visit can still take it.
    ASSERT_TRUE(p.add_to_inventory(fixtures::potion_worth(5)));
    ASSERT_TRUE(p.add_to_inventory(fixtures::potion_worth(6)));
    Potion potion({0, 3, 4});
    MessageLog log;

    potion.collect(p, log);
    potion.collect(p, log);
    EXPECT_EQ(log, (MessageLog{"inventory is full.", "inventory is full."}));
    EXPECT_FALSE(potion.was_collected());
    EXPECT_EQ(potion.health, 5U);
    EXPECT_EQ(p.inventory.size(), 2U);
    EXPECT_EQ(p.life, 30);
}

TEST(Potion, ASpentPotionIsNotCollectedAgain) {
    Player p = fixtures::hero();
    p.life = 10;
    Potion potion({0, 3, 4});
    MessageLog log;
    potion.collect(p, log);
    ASSERT_EQ(p.life, 15);

    // Neither healing again when hurt, nor storing a worthless copy at full life.
    p.life = 10;
    potion.collect(p, log);
    p.life = 30;
    potion.collect(p, log);
    EXPECT_EQ(log.size(), 1U);
    EXPECT_TRUE(p.inventory.empty());
}

TEST(PotionDeathTest, HealthBeyond16BitsStopsTheProgramWhenDrunk) {
    Player p = fixtures::hero();
    p.life = 10;
    Potion potion({0, 3, 4});
    // Life is a 16-bit signed number with a maximum of 32767, so 40000 cannot be converted. The
    // program must end with code 101 rather than heal by a wrapped, negative amount.
    potion.health = 40000;
    MessageLog log;
    EXPECT_EXIT(potion.collect(p, log), ::testing::ExitedWithCode(101), "16-bit");
}

}  // namespace
}  // namespace kelvorn
