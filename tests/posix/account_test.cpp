// The account lookup, on the account running the tests.
#include "posix/account.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "frontend/player_name.hpp"

namespace kelvorn::posix {
namespace {

TEST(AccountTest, TheRunningAccountHasALoginAndGivesAUsableName) {
    const Account account = current_account();
    ASSERT_TRUE(account.login.has_value()) << "uid " << ::getuid();
    EXPECT_FALSE(account.login->empty());
    const std::string name = player_name::choose(account.gecos, account.login);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(player_name::clean(name), name);
}

}  // namespace
}  // namespace kelvorn::posix
