// The one way out for internal inconsistencies ("no room selectable!", an index
// outside a list): the terminal is given back, the message goes to stderr and the
// program ends with status 101. Terminal failures are std::system_error instead.
#pragma once

#include <string_view>

namespace kelvorn::fatal {

using RestoreHook = void (*)() noexcept;

// The terminal layer registers its restore here once it has taken the terminal over;
// it is part of the terminal's restore state and the only hook there is.
void set_restore_hook(RestoreHook hook) noexcept;

// Restores the terminal (through the hook), prints `message` and a line break to
// stderr, and exits with status 101.
[[noreturn]] void internal_error(std::string_view message);

}  // namespace kelvorn::fatal
