// Planted for the lint tests, never built: a string read after it was moved from. clang-tidy must
// report bugprone-use-after-move here as an error.
#include <string>
#include <utility>

std::size_t moved_then_read(std::string name) {
    std::string kept = std::move(name);
    return kept.size() + name.size();
}
