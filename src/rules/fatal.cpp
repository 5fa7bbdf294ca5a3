/*
 * Keeps one hook in a static pointer; a fatal error runs it, if set, before printing and exiting.
 */
#include "rules/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace kelvorn::fatal {
namespace {
RestoreHook restore_hook = nullptr;
}

void set_restore_hook(RestoreHook hook) noexcept {
    restore_hook = hook;
}

void internal_error(std::string_view message) {
    if (restore_hook != nullptr) {
        restore_hook();
    }
    // The precision bounds the print, as a string_view may lack a terminator.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::exit(101);
}

}  // namespace kelvorn::fatal
