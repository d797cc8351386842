/*
 * Checks the home and XDG base folder lookups under controlled environments. Each test sets its
 * variables through ScopedVariable objects, calls the lookup while they live, and gets the old
 * environment back when they go. A table of cases covers the config and data folders; the cache
 * folder and the home folder have tests of their own. Expected paths that depend on the user's
 * account are completed from the password database.
 */
#include "platform/xdgfolders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <ostream>
#include <string>

namespace platform {
namespace {

// Sets or unsets a variable for one scope and puts the old value back.
class ScopedVariable {
public:
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer from getenv. nullopt unsets the variable, while an empty string sets it to empty.
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = ::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, perhaps after a later change.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Does not look at HOME, so it stays a valid reference while a test changes that variable. Empty
// when the user has no entry.
std::string passwordHome() {
    struct passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

struct XdgCase {
    const char* name;
    std::optional<std::string> home;
    std::optional<std::string> config;
    std::optional<std::string> data;
    std::string expectedConfig;  // "~" at the start stands for the password database's home
    std::string expectedData;
};

std::ostream& operator<<(std::ostream& out, const XdgCase& c) {
    return out << c.name;
}

// With the password home "/home/ann", "~/.config" becomes "/home/ann/.config"; text without a
// leading "~" stays as it is.
std::string expand(const std::string& expected) {
    if (expected.empty() || expected[0] != '~')
        return expected;
    return passwordHome() + expected.substr(1);
}

class XdgFoldersTest : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgFoldersTest, FollowTheRules) {
    const XdgCase& c = GetParam();
    ASSERT_FALSE(passwordHome().empty()) << "this user has no entry in the password database";
    // The three variables stay in force until the end of the test body, so both lookups below see
    // the same environment.
    ScopedVariable home("HOME", c.home);
    ScopedVariable config("XDG_CONFIG_HOME", c.config);
    ScopedVariable data("XDG_DATA_HOME", c.data);
    EXPECT_EQ(xdgBaseFolder(XdgBaseFolder::kConfig), expand(c.expectedConfig));
    EXPECT_EQ(xdgBaseFolder(XdgBaseFolder::kData), expand(c.expectedData));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, XdgFoldersTest,
    ::testing::Values(
        XdgCase{"AbsoluteVariablesWin", "/home/ann", "/cfg", "/data/x", "/cfg", "/data/x"},
        XdgCase{"UnsetVariablesGoUnderHome", "/home/ann", std::nullopt, std::nullopt,
                "/home/ann/.config", "/home/ann/.local/share"},
        XdgCase{"RelativeOrEmptyVariablesAreIgnored", "/home/ann", "cfg", "", "/home/ann/.config",
                "/home/ann/.local/share"},
        XdgCase{"FinalSlashOfHomeIsDropped", "/home/ann//", std::nullopt, std::nullopt,
                "/home/ann/.config", "/home/ann/.local/share"},
        XdgCase{"RootHome", "/", std::nullopt, std::nullopt, "/.config", "/.local/share"},
        XdgCase{"RelativeHomeFallsBackToThePasswordEntry", "ann", std::nullopt, std::nullopt,
                "~/.config", "~/.local/share"},
        XdgCase{"NoHomeFallsBackToThePasswordEntry", std::nullopt, std::nullopt, "/d", "~/.config",
                "/d"}),
    [](const ::testing::TestParamInfo<XdgCase>& testCase) {
        // Used as the test name's suffix, so the names in the table must be unique and purely
        // alphanumeric or underscores.
        return std::string(testCase.param.name);
    });

TEST(XdgCacheFolderTest, FollowsTheSameRules) {
    ScopedVariable home("HOME", "/home/ann");
    const struct {
        std::optional<std::string> cache;
        const char* expected;
    } cases[] = {
        {"/var/cache/ann", "/var/cache/ann"},
        {std::nullopt, "/home/ann/.cache"},
        {"cache", "/home/ann/.cache"},
        {"", "/home/ann/.cache"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case starts from the original variable.
        ScopedVariable cache("XDG_CACHE_HOME", c.cache);
        EXPECT_EQ(xdgBaseFolder(XdgBaseFolder::kCache), c.expected) << c.cache.value_or("unset");
    }
}

TEST(HomeFolderTest, ComesFromHomeOrThePasswordDatabase) {
    {
        // The inner block restores HOME before the second part unsets it.
        ScopedVariable home("HOME", "/somewhere/else");
        EXPECT_EQ(homeFolder(), "/somewhere/else");
    }
    ScopedVariable home("HOME", std::nullopt);
    EXPECT_EQ(homeFolder(), passwordHome());
}

}  // namespace
}  // namespace platform
