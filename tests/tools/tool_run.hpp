// Running a built tool as a separate program from a test: its standard output and exit status,
// the files it wrote, and a scratch folder for them that is gone again after the test.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvorn::tool_run {

struct ToolRun {
    int status = -1;  // the exit status; -1 when the command could not run or was killed
    std::string out;
};

// Runs a shell command and collects its standard output and exit status.
inline ToolRun run_tool(const std::string& command) {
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

// The whole file; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = "/tmp/kelvorn-tool-test-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TemporaryFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool ready() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // The path of a file in the folder that no earlier call has named.
    std::string next_file() { return path_ + "/file-" + std::to_string(files_++); }

  private:
    std::string path_;
    int files_ = 0;
};

}  // namespace kelvorn::tool_run
