/*
 * Checks which variables a child process would be given: one that this process sets for itself
 * through SetOwnEnvironmentVariable stays out of the child's environment, while one that was set
 * before keeps its value and is passed on.
 */
#include "common/ChildEnvironment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace brackenfold {
namespace {

bool ChildSees(const std::string& entry) {
    const ChildEnvironment environment;
    for (char* const* it = environment.Get(); *it != nullptr; ++it) {
        if (entry == *it)
            return true;
    }
    return false;
}

TEST(ChildEnvironmentTest, OwnSettingStaysWithThisProcess) {
    ASSERT_EQ(::setenv("BF_TEST_SHARED", "1", 1), 0);
    SetOwnEnvironmentVariable("BF_TEST_OWN", "disable");

    ASSERT_NE(std::getenv("BF_TEST_OWN"), nullptr);
    EXPECT_STREQ(std::getenv("BF_TEST_OWN"), "disable");
    EXPECT_FALSE(ChildSees("BF_TEST_OWN=disable"));
    EXPECT_TRUE(ChildSees("BF_TEST_SHARED=1"));
}

TEST(ChildEnvironmentTest, UsersSettingIsKeptAndPassedOn) {
    ASSERT_EQ(::setenv("BF_TEST_USER", "always", 1), 0);
    // The variable exists already, so this call must change neither the value here nor what a
    // child gets.
    SetOwnEnvironmentVariable("BF_TEST_USER", "disable");

    EXPECT_STREQ(std::getenv("BF_TEST_USER"), "always");
    EXPECT_TRUE(ChildSees("BF_TEST_USER=always"));
}

} // namespace
} // namespace brackenfold
