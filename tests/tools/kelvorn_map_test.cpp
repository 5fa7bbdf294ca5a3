// The kelvorn-map tool, run as a separate program: four well-formed levels for a seed,
// the same output every time and the same dungeon the library builds, the same kind of
// picture of them, and a one-line usage message with status 2 for a bad argument.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"
#include "tool_run.hpp"
#include "tui/unicode.hpp"

namespace kelvorn {
namespace {

using tool_run::read_file;
using tool_run::run_tool;
using tool_run::ToolRun;

#ifdef KELVORN_MAP_PATH
// Quoted for the shell, so that a path with spaces stays one word.
const std::string TOOL = std::string("'") + KELVORN_MAP_PATH + "'";

// A final newline adds no empty line: "a\nb\n" gives two lines and an empty text gives none, so
// the counts below are counts of printed lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Splits a UTF-8 row into its code points (a malformed sequence is one piece of its own).
std::vector<std::string> code_points(std::string_view row) {
    std::vector<std::string> points;
    while (!row.empty()) {
        // The loop ends only because the decoder reports a length of at least one for a row that
        // is not empty, malformed bytes included.
        const std::size_t length = tui::decode_utf8(row).length;
        points.emplace_back(row.substr(0, length));
        row.remove_prefix(length);
    }
    return points;
}

// The start and exit glyphs are two UTF-8 bytes each, which is why rows are compared by code point
// and not by byte. Any cell type not listed is expected to print as a wall.
std::string glyph_for(level::CellType cell) {
    switch (cell) {
        case level::CellType::Start:
            return "\xce\xb1";
        case level::CellType::Exit:
            return "\xce\xa9";
        case level::CellType::Floor:
            return ".";
        case level::CellType::StairsDown:
            return ">";
        case level::CellType::StairsUp:
            return "<";
        default:
            return "#";
    }
}

// The level's header line: its number from 1, start, end and how many monsters and artifacts.
void expect_header(const std::string& head, std::size_t index, const level::Level& level) {
    const std::regex header(
        R"(level (\d) start (\d+) (\d+) end (\d+) (\d+) monsters (\d+) artifacts (\d+))");
    std::smatch match;
    // An ASSERT in a helper leaves only the helper: the caller goes on to check the level's rows.
    ASSERT_TRUE(std::regex_match(head, match, header)) << head;
    std::vector<std::uint64_t> numbers;
    // Group 0 is the whole match, so the numbers start at group 1.
    for (std::size_t group = 1; group < match.size(); ++group) {
        numbers.push_back(std::stoull(match[group]));
    }
    // In the order the header prints them, so that one comparison covers all seven.
    const std::vector<std::uint64_t> expected = {
        index + 1,  // levels are numbered from 1
        level.start.x, level.start.y,         level.end.x,
        level.end.y,   level.monsters.size(), level.artifacts.size(),
    };
    EXPECT_EQ(numbers, expected) << head;
}

// Cells as the level has them, with artifacts and then monsters drawn over them.
std::vector<std::string> expected_glyphs(const level::Level& level) {
    // A flat list addressed through cell_index, both here and in expect_row, so neither depends on
    // how the level lays out its cells.
    std::vector<std::string> expected(level::CELL_COUNT);
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            expected[level::cell_index(x, y)] = glyph_for(level.cell_at(x, y));
        }
    }
    for (const auto& artifact : level.artifacts) {
        const auto& at = artifact->get_immutable_position();
        expected[level::cell_index(at.x, at.y)] = artifact->get_representation().symbol;
    }
    // Comes after the artifacts: where both share a cell, the monster's symbol replaces the
    // artifact's.
    for (const auto& monster : level.monsters) {
        const auto& at = monster->get_immutable_position();
        expected[level::cell_index(at.x, at.y)] = monster->get_representation().symbol;
    }
    return expected;
}

// Row y of the level as printed.
void expect_row(const std::string& printed, std::uint64_t y,
                const std::vector<std::string>& expected) {
    SCOPED_TRACE(testing::Message() << "row " << y);
    const auto row = code_points(printed);
    // Must hold before the loop, which indexes the row up to the level's width.
    ASSERT_EQ(row.size(), level::LEVEL_WIDTH);
    for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
        // Stops at the first wrong cell, so a shifted row gives one failure instead of one per
        // column.
        ASSERT_EQ(row[x], expected[level::cell_index(x, y)]) << "column " << x;
    }
}

TEST(KelvornMap, PrintsFourWellFormedLevelsOfTheLibrarysDungeon) {
    const ToolRun first = run_tool(TOOL + " --seed 7 2>/dev/null");
    ASSERT_EQ(first.status, 0);
    const ToolRun second = run_tool(TOOL + " --seed 7 2>/dev/null");
    EXPECT_EQ(first.out, second.out) << "a seed gives the same dungeon every time";

    // Seeded directly before the game is built. Any random draw in between would move the sequence
    // on and give a different dungeon from the tool's.
    random::seed_thread_rng(7);
    const game::Game game(player::Player("map", player::PLAYER_START_LIFE));

    const auto lines = lines_of(first.out);
    // Each level takes 44 lines, a header and 43 rows, so 176 in all. The second level has its
    // header at index 44 and its rows at 45 to 87.
    ASSERT_EQ(lines.size(), 4U * 44U);
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "level " << index + 1);
        const level::Level& level = game.levels[index];
        expect_header(lines[index * 44], index, level);
        const std::vector<std::string> expected = expected_glyphs(level);
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            expect_row(lines[index * 44 + 1 + y], y, expected);
        }
    }
}

TEST(KelvornMap, WithoutASeedPrintsTheOneItUsed) {
    const ToolRun unseeded = run_tool(TOOL + " 2>/dev/null");
    ASSERT_EQ(unseeded.status, 0);
    // The seed line comes before the levels. It is cut off for the comparison below because a run
    // with a given seed does not print one.
    const auto newline = unseeded.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string first_line = unseeded.out.substr(0, newline);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first_line, match, std::regex(R"(seed (\d+))"))) << first_line;
    // Feeding the printed number back also shows that a seed the tool picks is one its own option
    // accepts.
    const ToolRun replayed = run_tool(TOOL + " --seed " + match[1].str() + " 2>/dev/null");
    ASSERT_EQ(replayed.status, 0);
    EXPECT_EQ(unseeded.out.substr(newline + 1), replayed.out);
}

TEST(KelvornMap, BadArgumentsGetOneUsageLineAndStatusTwo) {
    // Covers missing and empty values, signs, trailing characters, repeated options, stray
    // arguments and help combined with something else. 18446744073709551616 is 2 to the power 64,
    // one more than an unsigned 64-bit seed can hold.
    const char* cases[] = {
        "--seed",
        "--seed ''",
        "--seed x",
        "--seed -1",
        "--seed +7",
        "--seed 7x",
        "--seed 18446744073709551616",
        "--seed 7 8",
        "--seed 7 --seed 8",
        "--bogus",
        "7",
        "--help --seed 7",
        "--svg",
        "--svg ''",
        "--svg -x",
        "--svg a.svg --svg b.svg",
        "--seed 7 --svg",
        "--svg a.svg 7",
        "--svg a.svg --help",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        // Both streams are merged, so the single line counted below is everything the tool printed
        // anywhere.
        const ToolRun both = run_tool(TOOL + " " + arguments + " 2>&1");
        EXPECT_EQ(both.status, 2);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(both.out.rfind("usage: kelvorn-map", 0), 0U) << both.out;
        EXPECT_EQ(lines_of(both.out).size(), 1U) << both.out;
    }
}

TEST(KelvornMap, TheUsageLineGoesToStandardError) {
    EXPECT_EQ(run_tool(TOOL + " --bogus 2>/dev/null").out, "");
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, and only then is standard output dropped. The other way round, both would be
    // discarded.
    EXPECT_EQ(lines_of(run_tool(TOOL + " --bogus 2>&1 >/dev/null").out).size(), 1U);
}

TEST(KelvornMap, LargestSeedAndHelpAreAccepted) {
    // 2 to the power 64 minus 1, the largest value that fits, paired with the rejected one above
    // it in the bad arguments.
    EXPECT_EQ(run_tool(TOOL + " --seed 18446744073709551615 >/dev/null 2>&1").status, 0);
    const ToolRun help = run_tool(TOOL + " --help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    // Standard error is dropped here, so help that was asked for has to come on standard output,
    // unlike the usage line for a bad argument.
    EXPECT_EQ(help.out.rfind("usage: kelvorn-map", 0), 0U);
}
// How often `needle` occurs in `text`.
std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// The baselines (y) of the text elements in light red, the player's colour, that hold an 8, the
// player's symbol; one entry per 8.
std::vector<int> player_rows(const std::string& picture) {
    std::vector<int> rows;
    // The first group is the baseline and the second the element's text. The raw string needs its
    // own delimiter because the pattern contains a parenthesis followed by a quote, which would
    // end a plain one.
    const std::regex text(R"re(<text x="\d+" y="(\d+)"[^>]* fill="#ff0000"[^>]*>([^<]*)</text>)re");
    for (auto it = std::sregex_iterator(picture.begin(), picture.end(), text);
         it != std::sregex_iterator(); ++it) {
        const std::string content = (*it)[2].str();
        // One text element may hold several symbols, so its baseline is repeated for each 8. A
        // second player on the same row would not go unnoticed.
        for (std::size_t n = count_of(content, "8"); n > 0; --n) {
            rows.push_back(std::stoi((*it)[1].str()));
        }
    }
    return rows;
}

// Runs the tool with `arguments`, where {} stands for the picture's file, and gives the picture
// (empty when the run failed or printed anything).
std::string picture_from(tool_run::TemporaryFolder& folder, std::string arguments) {
    const std::string path = folder.next_file();
    // The arguments must contain {}: without it find returns npos and replace throws. The path is
    // quoted for the shell.
    arguments.replace(arguments.find("{}"), 2, "'" + path + "'");
    const ToolRun run = run_tool(TOOL + " " + arguments + " 2>/dev/null");
    // Output counts as failure here, so this helper suits only runs with a given seed. A run
    // without one prints the seed it used.
    return run.status == 0 && run.out.empty() ? read_file(path) : std::string();
}

TEST(KelvornMap, WritesAPictureOfTheFourLevelsUncovered) {
    tool_run::TemporaryFolder folder;
    ASSERT_TRUE(folder.ready());
    const std::string picture = picture_from(folder, "--seed 7 --svg {}");
    ASSERT_FALSE(picture.empty()) << "with a seed given, the picture is all the tool makes";
    // 73 columns of 9 pixels; four levels of a caption row and 43 rows, 18 pixels each.
    EXPECT_EQ(picture.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"657\" "
                            "height=\"3168\"",
                            0),
              0U);
    // Each caption is counted separately, so one level drawn twice in place of another would not
    // pass.
    const std::vector<std::size_t> captions = {
        count_of(picture, "level 1 of 4, seed 7"), count_of(picture, "level 2 of 4, seed 7"),
        count_of(picture, "level 3 of 4, seed 7"), count_of(picture, "level 4 of 4, seed 7")};
    EXPECT_EQ(captions, std::vector<std::size_t>(4, 1)) << "one caption above each level";
    EXPECT_EQ(count_of(picture, "url(#shade-"), 0U) << "no cell is left undiscovered";
    EXPECT_NE(picture.find("fill=\"#8c2200\"/>"), std::string::npos) << "walls in their colour";

    // The player stands on the first level's start: rows 1 to 43 of the picture, 18 pixels each
    // with the baseline 14 pixels down.
    random::seed_thread_rng(7);
    const game::Game game(player::Player("map", player::PLAYER_START_LIFE));
    // One is added because row 0 of the picture is the first level's caption. A start at y 20
    // would be row 21, with its baseline at 21 * 18 + 14 = 392.
    const auto start_row = static_cast<int>(game.levels[0].start.y) + 1;
    EXPECT_EQ(player_rows(picture), std::vector<int>{start_row * 18 + 14})
        << "one 8, on the first level only";
    // The closing tag as the last seven characters shows that the file was written to its end.
    EXPECT_EQ(picture.substr(picture.size() - 7), "</svg>\n");
}

TEST(KelvornMap, APictureIsTheSameForTheSameSeed) {
    tool_run::TemporaryFolder folder;
    ASSERT_TRUE(folder.ready());
    const std::string picture = picture_from(folder, "--seed 7 --svg {}");
    ASSERT_FALSE(picture.empty());
    struct Case {
        std::string arguments;
        bool same;
    };
    // The same command again, the options in the other order, and another seed. The last case
    // shows that the comparison can tell two dungeons apart.
    const Case cases[] = {
        {"--seed 7 --svg {}", true},
        {"--svg {} --seed 7", true},
        {"--seed 8 --svg {}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string again = picture_from(folder, c.arguments);
        // A failed run gives an empty string, which would differ from the picture and let the last
        // case pass for the wrong reason.
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(again == picture, c.same);
    }
}

TEST(KelvornMap, APictureWithoutASeedNamesTheOneItUsed) {
    tool_run::TemporaryFolder folder;
    ASSERT_TRUE(folder.ready());
    const std::string unseeded = folder.next_file();
    const ToolRun run = run_tool(TOOL + " --svg " + unseeded + " 2>/dev/null");
    ASSERT_EQ(run.status, 0);
    std::smatch match;
    // The whole output has to match, so with a picture asked for the seed line is all that is
    // printed and the levels are not.
    ASSERT_TRUE(std::regex_match(run.out, match, std::regex("seed (\\d+)\n"))) << run.out;
    const std::string replayed = folder.next_file();
    ASSERT_EQ(
        run_tool(TOOL + " --seed " + match[1].str() + " --svg " + replayed + " 2>/dev/null").status,
        0);
    // The captions contain the seed, so equal files mean that the printed seed is also the one
    // named in the picture.
    EXPECT_EQ(read_file(unseeded), read_file(replayed));
}

TEST(KelvornMap, APictureThatCannotBeWrittenFailsWithoutEchoingThePath) {
    // The folder does not exist, so opening the file fails, and the path carries an escape
    // sequence that would change a terminal's colour if the message repeated it. Only standard
    // error is captured.
    const ToolRun run =
        run_tool(TOOL + " --seed 7 --svg '/nonexistent/\x1b[31mmap.svg' 2>&1 >/dev/null");
    // Status 1 sets a failed write apart from the 2 given for bad arguments.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("kelvorn-map: cannot write the picture: ", 0), 0U) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(lines_of(run.out).size(), 1U);
}
#else
// Stands in for the whole suite when the path is undefined, so that such a build fails instead of
// passing with no tests run.
TEST(KelvornMap, ToolPathIsKnown) {
    FAIL() << "KELVORN_MAP_PATH is not defined: the test build must name the kelvorn-map binary";
}
#endif

}  // namespace
}  // namespace kelvorn
