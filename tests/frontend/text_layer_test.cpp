// The game in words, on hand-built levels: the ways open by the wall rule, what is in sight (the
// fog hides everything on a cell not yet discovered) with its direction and distance, nearest
// first, and the JSON a host reads: the panels' and the end box's own lines, the newest messages,
// the steps.
#include "frontend/text_layer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/end_screen.hpp"
#include "frontend/play_screen.hpp"
#include "frontend/session.hpp"
#include "screen_fixtures.hpp"
#include "tui/renderer.hpp"

namespace kelvorn::text_layer {
namespace {

using namespace std::chrono_literals;
using monster::MonsterType;
using screen_fixtures::room_game;
using screen_fixtures::set_discovered;

// room_game's player stands at (12, 10) of a room over columns 10-30 and rows 5-15, with the
// cells around him discovered: (11-13, 9-11), and the rays' (10, 10), (14, 10), (12, 8), (12, 12).
constexpr std::uint64_t PLAYER_X = 12;
constexpr std::uint64_t PLAYER_Y = 10;

// Returns a reference into the game, so what a test adds to the level afterwards is seen by every
// later call on that game.
level::Level& first_level(game::Game& game) {
    return game.get_mutable_level(0);
}

TEST(TextLayerTest, TheOpenWaysAreThoseTheWallRuleAllows) {
    struct Case {
        const char* where;
        std::uint64_t x, y;
        std::vector<std::string_view> open;
    };
    // The expected ways are in the fixed order up, down, left, right, and the vectors are compared
    // whole, so the order matters too. At (10, 5) the room's edge columns and rows leave only down
    // and right.
    const Case cases[] = {
        {"the middle of the room", 20, 10, {UP, DOWN, LEFT, RIGHT}},
        {"the top left corner", 10, 5, {DOWN, RIGHT}},
        {"the bottom right corner", 30, 15, {UP, LEFT}},
        {"the right wall", 30, 10, {UP, DOWN, LEFT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        game::Game game = room_game();
        fixtures::place(game, 0, c.x, c.y);
        EXPECT_EQ(open_directions(game), c.open);
    }
}

TEST(TextLayerTest, NothingInTheFogIsSeenUntilItsCellIsDiscovered) {
    game::Game game = room_game();
    level::Level& level = first_level(game);
    // None of the three cells is among those discovered around the player. The chest at (12, 14)
    // lies two rows beyond the end of the downward ray at (12, 12). The stairs down are in the fog
    // as well, so nothing at all is told.
    fixtures::add_monster(level, MonsterType::Rat, 20, 10);
    fixtures::add_chest(level, 12, 14);
    fixtures::add_potion(level, 25, 6, 5);
    EXPECT_EQ(sightings(game), std::vector<Sighting>{}) << "all three stand in the fog";
    EXPECT_EQ(surroundings(game), "Open: up, down, left, right. Nothing in sight.");

    set_discovered(level, 20, 10, true);
    set_discovered(level, 25, 6, true);
    // Offsets are the thing's cell less the player's, with right and down positive. The potion at
    // (25, 6) seen from (12, 10) gives 25 - 12 = 13 and 6 - 10 = -4, that is, 4 up.
    EXPECT_EQ(sightings(game), (std::vector<Sighting>{{"rat", 8, 0}, {"potion", 13, -4}}))
        << "the chest is still in the fog";
}

TEST(TextLayerTest, SightingsAreToldWithDirectionAndDistance) {
    struct Case {
        std::int64_t right, down;
        const char* place;
    };
    // A zero part is left out, the sideways part comes before the vertical one, and two zeros
    // become "here". The sign turns into a word, so no minus is ever told.
    const Case cases[] = {
        {0, 0, "here"},   {-2, 0, "2 left"},         {3, 0, "3 right"},          {0, -1, "1 up"},
        {0, 4, "4 down"}, {3, 4, "3 right, 4 down"}, {-10, -2, "10 left, 2 up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(place_of(Sighting{"rat", c.right, c.down}), c.place);
    }
}

TEST(TextLayerTest, TheNearestAreToldFirstAndTheStairsAlways) {
    game::Game game = room_game();
    level::Level& level = first_level(game);
    fixtures::discover_all(level);
    // Seven monsters to the right, one more cell away each; the stairs down at (28, 10) are
    // further than all of them, the first level's start (12, 10) is no stairs.
    for (std::uint64_t x = 13; x < 13 + 7; ++x) {
        // Row 6 is 4 above the player, so the orcs are 1 + 4 = 5 up to 7 + 4 = 11 cells away,
        // counted in steps without diagonals.
        fixtures::add_monster(level, MonsterType::Orc, x, 6);
    }
    // One cell to the left, so it must come before the orcs although it was added last.
    fixtures::add_chest(level, 11, 10);
    const std::vector<Sighting> seen = sightings(game);
    // The chest and four orcs fill the five places and the three furthest orcs are dropped. The
    // stairs, 16 away, are told on top of that limit.
    const std::vector<Sighting> expected = {
        {"chest", -1, 0}, {"orc", 1, -4}, {"orc", 2, -4},
        {"orc", 3, -4},   {"orc", 4, -4}, {STAIRS_DOWN, 16, 0},
    };
    EXPECT_EQ(seen, expected) << "the five nearest of eight, then the stairs";
    // The same list as a sentence: semicolons part the things, because a comma already parts the
    // two directions of one thing.
    EXPECT_EQ(
        surroundings(game),
        "Open: up, down, left, right. In sight: chest 1 left; orc 1 right, 4 up; orc 2 right, "
        "4 up; orc 3 right, 4 up; orc 4 right, 4 up; stairs down 16 right.");
}

TEST(TextLayerTest, TheStairsUpAndTheExitAreToldOnTheirLevels) {
    game::Game game = room_game();
    // Levels are counted from 0, so this is the last one, whose end is told as the exit and not as
    // stairs down.
    const std::uint64_t last = game::LEVEL_COUNT - 1;
    fixtures::discover_all(game.get_mutable_level(last));
    fixtures::place(game, last, 20, 10);
    // From column 20 the stairs up at column 12 and the exit at column 28 are both 8 away, so only
    // the tie rule decides their order.
    EXPECT_EQ(sightings(game), (std::vector<Sighting>{{STAIRS_UP, -8, 0}, {EXIT, 8, 0}}))
        << "equally far: the way in first, then the way on";
}

TEST(TextLayerTest, TheDeadAndWhatWasTakenAreNotSeen) {
    game::Game game = room_game();
    level::Level& level = first_level(game);
    fixtures::discover_all(level);
    // Put on the player's own cell, the level's end adds no sighting, so the whole list can be
    // compared with the one potion.
    game.get_mutable_level(0).end = {PLAYER_X, PLAYER_Y};  // no stairs to tell
    // The dead snake, the emptied chest and the collected potion are all still in the level, in
    // discovered cells near the player. Only their state (no life, no gold, the collected flag)
    // keeps them out of the list.
    fixtures::add_monster(level, MonsterType::Snake, 14, 10).life = 0;
    fixtures::add_chest(level, 13, 10).gold = 0;
    fixtures::add_potion(level, 11, 10, 5).collected = true;
    fixtures::add_potion(level, PLAYER_X, PLAYER_Y, 5);
    EXPECT_EQ(sightings(game), (std::vector<Sighting>{{"potion", 0, 0}}))
        << "only the potion he stands on, left for a full inventory";
}

// A session on the room game, its clock at START; keys typed one pass each.
constexpr session::Time START = 3s;
// The play screen's own size.
constexpr tui::Size SCREEN{play_screen::MIN_TERMINAL_WIDTH, play_screen::MIN_TERMINAL_HEIGHT};
// Feeds all the bytes at one moment and steps until nothing is due. Each key has its pass without
// the clock moving, and the loop stops because the next deadline is then a pace ahead.
void type(session::Session& session, std::string_view bytes, session::Time now) {
    session.feed(bytes, now);
    while (session.step(now)) {
    }
}

TEST(TextLayerTest, TheJsonHoldsThePanelsWordsTheNewestMessagesAndTheSteps) {
    // Quotes and backslashes in the name show that it is escaped on its way into the JSON.
    game::Game game = room_game("Ada \"the\" \\bold\\");
    for (int i = 0; i < 30; ++i) {
        // The newest message stands at the front, so "message 29" is the newest of these thirty.
        game.messages.push_front("message " + std::to_string(i));
    }
    session::Session session(std::move(game), "v-test", START);
    type(session, "\x1b[A\x1b[Av", START);  // two steps up, then the version

    const std::string json = to_json(session, SCREEN);
    // Found at position 0, so the JSON must begin with exactly these fields in this order.
    EXPECT_EQ(json.find("{\"playing\":true,\"name\":\"Ada \\\"the\\\" \\\\bold\\\\\",\"status\":["
                        "\"Health: 30 of 30\",\"Exp: 0\",\"Gold: 0\",\"Level: 1 of 4\","
                        "\"Inventory used: 0 of 2\"],"),
              0U)
        << json;
    std::string newest = "\"newest\":[\"You are playing version 'v-test'.\"";
    // The version line typed last takes one of the places shown, so one message fewer follows it.
    // Were MESSAGES_SHOWN 5, the loop would add messages 29 to 26.
    for (int i = 29; i > 29 - static_cast<int>(play_screen::MESSAGES_SHOWN) + 1; --i) {
        newest += ",\"message " + std::to_string(i) + "\"";
    }
    // The count covers the whole log, 30 + 1, although only the newest are listed.
    EXPECT_NE(json.find("\"messages\":{\"count\":31," + newest + "]}"), std::string::npos) << json;
    // The `v` had a pass of its own but is no step, so two arrows give 2. While the game is being
    // played the ending is an empty list.
    EXPECT_NE(json.find(",\"steps\":2,\"around\":" + json_string(surroundings(session.game())) +
                        ",\"ending\":[],"),
              std::string::npos)
        << json;
    EXPECT_EQ(play_screen::status_text(session.game()),
              "Health: 30 of 30\nExp: 0\nGold: 0\nLevel: 1 of 4\nInventory used: 0 of 2")
        << "the lines above are the status panel's own";
}

TEST(TextLayerTest, TheJsonGivesTheEndScreensLinesAndHowToLeaveItOnceItShows) {
    session::Session session(room_game(), "v-test", START);
    type(session, "\x1b[D", START);
    // Quitting 2.5 s after the start makes the end text say 2 seconds.
    type(session, "q", START + 2500ms);
    ASSERT_FALSE(session.playing());
    const std::string json = to_json(session, SCREEN);
    const std::string ending = end_screen::end_text(session.game(), session.play_time());
    EXPECT_EQ(ending,
              "Quitting is for cowards! You'll better try again!\nYou gained 0 experience.\n"
              "You collected 0 gold.\nYou played 2 seconds.");
    EXPECT_EQ(json.find("{\"playing\":false,"), 0U) << json;
    EXPECT_NE(json.find(",\"steps\":1,"), std::string::npos) << json;
    // The end text is split at its line breaks, one string a line. The hint on how to leave is
    // added after it and is not part of `end_text`.
    EXPECT_NE(json.find(",\"ending\":[\"Quitting is for cowards! You'll better try again!\","
                        "\"You gained 0 experience.\",\"You collected 0 gold.\","
                        "\"You played 2 seconds.\",\"Press `q` to quit!\"],"),
              std::string::npos)
        << json;
}

// The map view stands in the top left corner of a screen of exactly the play screen's size, and
// the play screen is centred in a larger one: the player's cell moves with it.
TEST(TextLayerTest, TheJsonPlacesTheMapViewAndThePlayerOnTheScreen) {
    session::Session session(room_game(), "v-test", START);
    const position::Position& at = session.game().player.position;
    struct Case {
        tui::Size screen;
        std::uint64_t left, top;
    };
    // The margins are half of the spare room, rounded down, around a play screen of 120 by 43. A
    // screen of 130 x 45 gives 10 / 2 = 5 and 2 / 2 = 1; one of 121 x 50 gives 1 / 2 = 0 and 7 / 2
    // = 3.
    for (const Case& c : {Case{SCREEN, 0, 0}, Case{{130, 45}, 5, 1}, Case{{121, 50}, 0, 3}}) {
        const std::string json = to_json(session, c.screen);
        // The player's place is given on the screen, not within the map: at (12, 10) with margins
        // 5 and 1 he is at column 17, row 11. The size of the map view stays the same on every
        // screen.
        const std::string wanted =
            ",\"map\":{\"column\":" + std::to_string(c.left) + ",\"row\":" + std::to_string(c.top) +
            ",\"columns\":73,\"rows\":43},\"player\":{\"column\":" + std::to_string(c.left + at.x) +
            ",\"row\":" + std::to_string(c.top + at.y) + "}}";
        EXPECT_NE(json.find(wanted), std::string::npos)
            << c.screen.width << " x " << c.screen.height << ": " << json;
    }
}

TEST(TextLayerTest, JsonStringsEscapeWhatJsonMust) {
    struct Case {
        std::string_view text;
        const char* json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a \"quote\"", "\"a \\\"quote\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {std::string_view("nl\n tab\t nul\0 esc\x1b", 18),
         "\"nl\\u000a tab\\u0009 nul\\u0000 esc\\u001b\""},
        {"Ω ▒ 8", "\"Ω ▒ 8\""},
    };
    for (const Case& c : cases) {
        // Traced by the expected JSON, which is printable, whereas the text itself may hold a NUL
        // or an Esc.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
    }
}

}  // namespace
}  // namespace kelvorn::text_layer
