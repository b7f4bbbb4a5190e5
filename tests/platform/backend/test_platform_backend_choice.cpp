// The program's choice of backend: the desktop only where a display can be opened, otherwise
// the headless backend running on real time.

#include "backend/PlatformBackend.h"
#include "rtl/Clock.h"
#include "win/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {
// Sets or clears an environment variable for a scope.
class TEnv {
public:
    TEnv(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~TEnv() {
        if (FOld) setenv(FName, FOld->c_str(), 1);
        else unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};
} // namespace

TEST(PlatformBackendChoice, HeadlessWithoutAUsableDisplay) {
    struct TCase {
        const char* Display;
        const char* Wayland;
    } cases[] = {
        {nullptr, nullptr},
        {"", ""},
        // Set, but nothing listens there: the desktop cannot start, the program still runs.
        {":64999", nullptr},
    };
    for (auto& c : cases) {
        TEnv display("DISPLAY", c.Display), wayland("WAYLAND_DISPLAY", c.Wayland);
        SCOPED_TRACE(c.Display ? c.Display : "(unset)");
        EXPECT_STREQ(InitPlatformBackend(), "headless");
        EXPECT_STREQ(InitPlatformBackend(), "headless"); // once installed it stays
        ASSERT_NE(GetWinBackend(), nullptr);
        EXPECT_STREQ(GetWinBackend()->Name, "headless");
        EXPECT_EQ(dynamic_cast<TVirtualClock*>(&CurrentClock()), nullptr) << "a program's timers need real time";
        DonePlatformBackend();
        EXPECT_EQ(GetWinBackend(), nullptr);
    }
}
