// The account running the program, as the system's account services know it. Only the asking
// lives here; choosing and cleaning a player's name from the answer belongs to the screens.
#pragma once

#include <optional>
#include <string>

namespace kelvorn::posix {

struct Account {
    std::optional<std::string> gecos;  // the GECOS field (full name, office, ...), as stored
    std::optional<std::string> login;  // the login name
};

// The current user's account (getpwuid_r); both fields empty when the lookup fails.
Account current_account();

}  // namespace kelvorn::posix
