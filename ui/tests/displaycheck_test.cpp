// The display check of window programs.
#include "ui/displaycheck.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// Sets the three variables for one case and puts them back afterwards.
class DisplayVariables {
public:
    // A null argument removes its variable, while an empty string leaves it set to an empty value;
    // the cases below need both. The old values are read before the first change.
    DisplayVariables(const char* display, const char* wayland, const char* platform) {
        for (int i = 0; i < 3; ++i) {
            const char* old = std::getenv(kNames[i]);
            // A std::string cannot be built from the null that getenv returns for an unset
            // variable, so had_ keeps the difference between unset and empty for the destructor.
            saved_[i] = old ? old : "";
            had_[i] = old != nullptr;
        }
        set(kNames[0], display);
        set(kNames[1], wayland);
        set(kNames[2], platform);
    }
    ~DisplayVariables() {
        for (int i = 0; i < 3; ++i) {
            set(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
        }
    }

private:
    static void set(const char* name, const char* value) {
        // The 1 passed to setenv makes it overwrite a value that is already there.
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    static constexpr const char* kNames[3] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::string saved_[3];
    bool had_[3] = {};
};

TEST(DisplayCheckTest, AnyOfTheVariablesGivesADisplay) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool available;
    };
    // Variables set to empty strings count like unset ones: the second case expects no display.
    for (const Case c :
         {Case{nullptr, nullptr, nullptr, false}, Case{"", "", "", false},
          Case{":0", nullptr, nullptr, true}, Case{nullptr, "wayland-0", nullptr, true},
          Case{nullptr, nullptr, "offscreen", true}}) {
        // Lives for one pass of the loop, so the environment is restored before the next case
        // changes it.
        DisplayVariables variables(c.display, c.wayland, c.platform);
        EXPECT_EQ(ui::graphicalDisplayAvailable(), c.available)
            << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
            << (c.platform ? c.platform : "-");
    }
    EXPECT_EQ(ui::noDisplayMessage("plexor"),
              "plexor: no graphical display: set DISPLAY or run under xvfb-run");
}

}  // namespace
