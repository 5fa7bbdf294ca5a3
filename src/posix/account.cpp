/*
 * Looks up the passwd entry of the real user id and copies out two of its fields.
 */
#include "posix/account.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace kelvorn::posix {

Account current_account() {
    // sysconf() gives -1 when it has no size to suggest.
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    for (;;) {
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small: it doubles until it reaches 1 MiB.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0) {
            found = nullptr;
        }
        break;
    }
    Account account;
    // The entry's pointers lead into the local buffer, so the strings are copied before it goes.
    if (found != nullptr) {
        if (found->pw_gecos != nullptr) {
            account.gecos = found->pw_gecos;
        }
        if (found->pw_name != nullptr) {
            account.login = found->pw_name;
        }
    }
    return account;
}

}  // namespace kelvorn::posix
