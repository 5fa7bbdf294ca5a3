// The kelvorn-pictures tool, run as a separate program: the same two pictures every time, the
// play screen and the end screen in them, a usage line with status 2 for bad arguments and a
// failure (status 1, no folder name echoed) when the folder cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace kelvorn {
namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

// Runs a shell command and collects its standard output and exit status.
ToolRun run_tool(const std::string& command) {
    ToolRun result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), got);
    }
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder under the system's temporary folder, removed again at the end of the test.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = "/tmp/kelvorn-pictures-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder() {
        if (!path_.empty()) {
            std::remove((path_ + "/play.svg").c_str());
            std::remove((path_ + "/end.svg").c_str());
            rmdir(path_.c_str());
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

#ifdef KELVORN_PICTURES_PATH
const std::string TOOL = std::string("'") + KELVORN_PICTURES_PATH + "'";

// The tool's two pictures, written into a folder of their own.
struct Pictures {
    int status = -1;
    std::string play;
    std::string end;
};

Pictures make_pictures() {
    const TemporaryFolder folder;
    Pictures pictures;
    if (folder.path().empty()) {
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
