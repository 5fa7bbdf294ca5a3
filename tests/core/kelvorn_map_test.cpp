// The kelvorn-map tool, run as a separate program: four well-formed levels for a seed,
// the same output every time and the same dungeon the library builds, and a one-line
// usage message with status 2 for a bad argument.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "rules/game.hpp"
#include "rules/level.hpp"
#include "rules/player.hpp"
#include "rules/random.hpp"

namespace kelvorn {
namespace {

// These tests run the map tool through a shell and judge it by its exit status and captured text.
// One rebuilds the dungeon in-process from the same seed and compares headers and every drawn cell
// with the tool's output. Others replay the seed that an unseeded run reports, and check how
// arguments are accepted or refused. Without the tool's path at compile time, a single failing
// test takes their place.
struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs a shell command and collects its standard output and exit status.
ToolRun run_tool(const std::string& command) {
    ToolRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // If the pipe cannot be opened, the status stays -1 and the output empty, which no test
        // accepts as a good run.
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    // The output is read to its end before closing, so the command is not cut off while still
    // writing.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    // The value from pclose is a wait status, not an exit code. Anything but a normal exit becomes
    // -1, which cannot be mistaken for the 0 or 2 the tests expect.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#ifdef KELVORN_MAP_PATH
// The quotes keep a path with spaces as one shell word.
const std::string TOOL = std::string("'") + KELVORN_MAP_PATH + "'";

// A final newline adds no empty last line, and empty text gives no lines at all, so the result can
// be compared directly with a line count.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Splits a UTF-8 row into its code points.
std::vector<std::string> code_points(const std::string& row) {
    std::vector<std::string> points;
    for (std::size_t i = 0; i < row.size();) {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and pass as
        // ASCII.
        const auto lead = static_cast<unsigned char>(row[i]);
        // The lead byte gives the length: 0xCE lies between 0x80 and 0xE0, so it starts a two-byte
        // character. The length is at least 1, so the loop always moves on.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        points.push_back(row.substr(i, length));
        i += length;
    }
    return points;
}

// The start and exit glyphs take two bytes each, which is why rows are split into code points
// before columns are compared.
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

TEST(KelvornMap, PrintsFourWellFormedLevelsOfTheLibrarysDungeon) {
    const ToolRun first = run_tool(TOOL + " --seed 7 2>/dev/null");
    ASSERT_EQ(first.status, 0);
    const ToolRun second = run_tool(TOOL + " --seed 7 2>/dev/null");
    EXPECT_EQ(first.out, second.out) << "a seed gives the same dungeon every time";

    // Seeding must come right before the game is built, so that it draws the same random sequence
    // as the tool does for seed 7.
    random::seed_thread_rng(7);
    const game::Game game(player::Player("map", player::PLAYER_START_LIFE));

    const auto lines = lines_of(first.out);
    // Each level takes 44 lines, a header and then its rows, so the header of the third level is
    // at index 88.
    ASSERT_EQ(lines.size(), 4U * 44U);
    const std::regex header(
        R"(level (\d) start (\d+) (\d+) end (\d+) (\d+) monsters (\d+) artifacts (\d+))");
    for (std::size_t index = 0; index < 4; ++index) {
        SCOPED_TRACE(testing::Message() << "level " << index + 1);
        const level::Level& level = game.levels[index];
        std::smatch match;
        // The match keeps iterators into this string, so it refers to the stored line and not to a
        // temporary.
        const std::string& head = lines[index * 44];
        ASSERT_TRUE(std::regex_match(head, match, header)) << head;
        EXPECT_EQ(std::stoul(match[1]), index + 1) << "levels are numbered from 1";
        EXPECT_EQ(std::stoull(match[2]), level.start.x);
        EXPECT_EQ(std::stoull(match[3]), level.start.y);
        EXPECT_EQ(std::stoull(match[4]), level.end.x);
        EXPECT_EQ(std::stoull(match[5]), level.end.y);
        EXPECT_EQ(std::stoull(match[6]), level.monsters.size());
        EXPECT_EQ(std::stoull(match[7]), level.artifacts.size());

        // Cells as the level has them, with artifacts and then monsters drawn over them.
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
        for (const auto& monster : level.monsters) {
            const auto& at = monster->get_immutable_position();
            expected[level::cell_index(at.x, at.y)] = monster->get_representation().symbol;
        }
        for (std::uint64_t y = 0; y < level::LEVEL_HEIGHT; ++y) {
            SCOPED_TRACE(testing::Message() << "row " << y);
            const auto row = code_points(lines[index * 44 + 1 + y]);
            // The width must hold before the loop below indexes the row.
            ASSERT_EQ(row.size(), level::LEVEL_WIDTH);
            for (std::uint64_t x = 0; x < level::LEVEL_WIDTH; ++x) {
                ASSERT_EQ(row[x], expected[level::cell_index(x, y)]) << "column " << x;
            }
        }
    }
}

TEST(KelvornMap, WithoutASeedPrintsTheOneItUsed) {
    const ToolRun unseeded = run_tool(TOOL + " 2>/dev/null");
    ASSERT_EQ(unseeded.status, 0);
    const auto newline = unseeded.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string first_line = unseeded.out.substr(0, newline);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first_line, match, std::regex(R"(seed (\d+))"))) << first_line;
    // The reported digits are passed back unchanged, so this also shows that the tool accepts the
    // seed it printed.
    const ToolRun replayed = run_tool(TOOL + " --seed " + match[1].str() + " 2>/dev/null");
    ASSERT_EQ(replayed.status, 0);
    // Only the seed line is extra; everything after its newline must equal the seeded run byte for
    // byte.
    EXPECT_EQ(unseeded.out.substr(newline + 1), replayed.out);
}

TEST(KelvornMap, BadArgumentsGetOneUsageLineAndStatusTwo) {
    // The quoted empty string reaches the tool as an empty argument, and 18446744073709551616 is
    // 2^64, one more than 64 bits can hold. The last case shows that help is refused when combined
    // with other arguments.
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
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        // Both streams are merged, so the single line counted below is all the tool printed
        // anywhere.
        const ToolRun both = run_tool(TOOL + " " + arguments + " 2>&1");
        EXPECT_EQ(both.status, 2);
        const auto lines = lines_of(both.out);
        ASSERT_EQ(lines.size(), 1U) << both.out;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(lines[0].rfind("usage: kelvorn-map", 0), 0U) << lines[0];
    }
    // The usage line goes to standard error; standard output stays empty.
    EXPECT_EQ(run_tool(TOOL + " --bogus 2>/dev/null").out, "");
    // The order of redirections matters: standard error is sent to the pipe first, and only then
    // is standard output dropped. Reversed, both would be lost.
    EXPECT_EQ(lines_of(run_tool(TOOL + " --bogus 2>&1 >/dev/null").out).size(), 1U);
}

TEST(KelvornMap, LargestSeedAndHelpAreAccepted) {
    // This is 2^64 - 1, the largest seed that fits, and the neighbour of the refused value above.
    EXPECT_EQ(run_tool(TOOL + " --seed 18446744073709551615 >/dev/null 2>&1").status, 0);
    const ToolRun help = run_tool(TOOL + " --help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    // Requested help goes to standard output with status 0, unlike the usage line for a bad
    // argument.
    EXPECT_EQ(help.out.rfind("usage: kelvorn-map", 0), 0U);
}
#else
// Failing here keeps a build without the path from passing with the tool untested.
TEST(KelvornMap, ToolPathIsKnown) {
    FAIL() << "KELVORN_MAP_PATH is not defined: the test build must name the kelvorn-map binary";
}
#endif

}  // namespace
}  // namespace kelvorn
