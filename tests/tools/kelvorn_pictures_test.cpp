// The kelvorn-pictures tool, run as a separate program: the same two pictures every time, the
// play screen and the end screen in them, a usage line with status 2 for bad arguments and a
// failure (status 1, no folder name echoed) when the folder cannot be written.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tool_run.hpp"

namespace kelvorn {
namespace {

using tool_run::read_file;
using tool_run::run_tool;
using tool_run::ToolRun;

#ifdef KELVORN_PICTURES_PATH
const std::string TOOL = std::string("'") + KELVORN_PICTURES_PATH + "'";

// The tool's two pictures, written into a folder of their own.
struct Pictures {
    int status = -1;
    std::string play;
    std::string end;
};

Pictures make_pictures() {
    const tool_run::TemporaryFolder folder;
    Pictures pictures;
    if (!folder.ready()) {
        return pictures;
    }
    pictures.status = run_tool(TOOL + " " + folder.path()).status;
    pictures.play = read_file(folder.path() + "/play.svg");
    pictures.end = read_file(folder.path() + "/end.svg");
    return pictures;
}

TEST(KelvornPictures, WritesTheSamePlayAndEndScreenEveryTime) {
    const Pictures first = make_pictures();
    const Pictures second = make_pictures();
    ASSERT_EQ(std::make_pair(first.status, second.status), std::make_pair(0, 0));

    struct Case {
        std::string name;
        std::string picture;
        std::string again;
        std::string shows;  // text only that screen has
    };
    const Case cases[] = {
        {"play.svg", first.play, second.play, "Adventurer"},
        {"end.svg", first.end, second.end, "Quitting is for cowards!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.picture.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1080\" "
                                  "height=\"774\"",
                                  0),
                  0U)
            << "120 x 43 cells of 9 x 18 pixels";
        EXPECT_NE(c.picture.find(c.shows), std::string::npos);
        EXPECT_EQ(c.picture, c.again) << "byte for byte the same";
    }
}

TEST(KelvornPictures, BadArgumentsGetTheUsageLineAndStatusTwo) {
    const char* cases[] = {"", "''", "--help", "-x", "a b"};
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = run_tool(TOOL + " " + arguments + " 2>&1");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out.rfind("usage: kelvorn-pictures FOLDER", 0), 0U) << run.out;
        EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
    }
}

TEST(KelvornPictures, AFolderThatCannotBeWrittenFailsWithoutEchoingItsName) {
    const ToolRun run = run_tool(TOOL + " '/nonexistent/\x1b[31mred' 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.rfind("kelvorn-pictures: cannot write play.svg: ", 0), 0U) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
}
#else
TEST(KelvornPictures, ToolPathIsKnown) {
    FAIL() << "KELVORN_PICTURES_PATH is not defined: the test build must name the tool";
}
#endif

}  // namespace
}  // namespace kelvorn
