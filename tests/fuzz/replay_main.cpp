// Replays a fuzz target's seeds once through its entry function, in the ordinary build: every
// file of the folders named on the command line, in name order. A target reports a fault by
// aborting; this program fails on its own when a folder cannot be read or holds no seed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The regular files of `folder`, sorted so a failing run repeats; false when it cannot be read.
bool seeds_in(const std::filesystem::path& folder, std::vector<std::filesystem::path>& seeds) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return false;
    }
    for (const auto& entry : entries) {
        if (entry.is_regular_file(error)) {
            seeds.push_back(entry.path());
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return true;
}

bool read_bytes(const std::filesystem::path& file, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER...\n", argc > 0 ? argv[0] : "replay");
        return 2;
    }
    std::vector<std::filesystem::path> seeds;
    for (int i = 1; i < argc; ++i) {
        if (!seeds_in(argv[i], seeds)) {
            std::fprintf(stderr, "cannot read the seed folder %s\n", argv[i]);
            return 1;
        }
    }
    if (seeds.empty()) {
        std::fputs("no seeds to replay\n", stderr);
        return 1;
    }
    std::vector<std::uint8_t> bytes;
    for (const auto& seed : seeds) {
        if (!read_bytes(seed, bytes)) {
            std::fprintf(stderr, "cannot read the seed %s\n", seed.string().c_str());
            return 1;
        }
        // Named first, so the seed that trips a check is the last one printed.
        std::printf("%s (%zu bytes)\n", seed.filename().string().c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu seeds\n", seeds.size());
    return 0;
}
