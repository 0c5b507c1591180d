// The virtual screen of VEMO_SCREEN: monitors by point, work areas, metrics.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Platform/Window/Window.h"
#include "tests/support/TestSupport.h"

namespace {

// Compares what the screen, monitor and device calls report with the layout given in VEMO_SCREEN:
// unset, a single size, a list of two, and a list that cannot be read. The variable is shared by
// the whole process, so a test sets or clears it before measuring and clears it again at the end.
// Some tests change it halfway and expect the following calls to show the new layout. Behaviour at
// process exit is checked by running a separate program.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(Screen, OneDefaultMonitorWithATaskBar) {
    unsetenv("VEMO_SCREEN");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The task bar takes 40 rows at the bottom: 1080 - 40 is 1040.
    EXPECT_TRUE(Same(work, RECT{0, 0, 1920, 1040}));
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1920u);
    EXPECT_EQ(mode.dmPelsHeight, 1080u);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 96);
    // The screen's context: its size, and compatible contexts made from it.
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1920);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 1080);
    HDC memory = CreateCompatibleDC(screen);
    EXPECT_TRUE(memory);
    DeleteDC(memory);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    // The context was already given back, so a second release reports 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    setenv("VEMO_SCREEN", "1280x1024", 1);
    EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 1280);
    unsetenv("VEMO_SCREEN");
}

TEST(Screen, MonitorsOfAListByPoint) {
    setenv("VEMO_SCREEN", "1920x1080+0+0,1280x1024+1920+0", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    // Only the primary monitor loses rows to the task bar; the second one's work area is its full
    // 1280 by 1024.
    const RECT primaryWork{0, 0, 1920, 1040}, secondWork{1920, 0, 3200, 1024};
    struct Case {
        POINT p;
        DWORD flags;
        int monitor;  // 0 none, 1 primary, 2 second
    };
    // Monitor edges are exclusive on the right and bottom, so x = 1919 is still the primary and
    // 1920 already the second. The point (3199, 1050) lies inside the 3200 by 1080 virtual screen
    // but below the second monitor's 1024 rows, so it belongs to no monitor unless the nearest is
    // asked for.
    const std::vector<Case> cases = {
        {{10, 10}, MONITOR_DEFAULTTONULL, 1},      {{1919, 1079}, MONITOR_DEFAULTTONULL, 1},
        {{1920, 0}, MONITOR_DEFAULTTONULL, 2},     {{3199, 1023}, MONITOR_DEFAULTTONULL, 2},
        {{3199, 1050}, MONITOR_DEFAULTTONULL, 0},  {{3199, 1050}, MONITOR_DEFAULTTONEAREST, 2},
        {{-50, 500}, MONITOR_DEFAULTTONULL, 0},    {{-50, 500}, MONITOR_DEFAULTTONEAREST, 1},
        {{5000, 10}, MONITOR_DEFAULTTONEAREST, 2}, {{5000, 10}, MONITOR_DEFAULTTOPRIMARY, 1},
    };
    for (const Case& c : cases) {
        HMONITOR m = MonitorFromPoint(c.p, c.flags);
        if (c.monitor == 0) {
            EXPECT_EQ(m, nullptr) << c.p.x << "," << c.p.y;
            continue;
        }
        ASSERT_NE(m, nullptr) << c.p.x << "," << c.p.y;
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ASSERT_TRUE(GetMonitorInfoW(m, &mi));
        EXPECT_TRUE(Same(mi.rcWork, c.monitor == 1 ? primaryWork : secondWork)) << c.p.x << "," << c.p.y;
        EXPECT_EQ(mi.dwFlags, c.monitor == 1 ? static_cast<DWORD>(MONITORINFOF_PRIMARY) : 0u);
    }
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(Same(work, primaryWork));
    int seen = 0;
    // The callback counts through its lParam and would stop at five, so a faulty enumeration
    // cannot run on without end.
    EnumDisplayMonitors(
        nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM n) -> BOOL { return ++*reinterpret_cast<int*>(n) < 5; },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, 2);
    DISPLAY_DEVICEW dd{};
    dd.cb = sizeof dd;
    // Devices are numbered from 0, so 1 is the second monitor. Its name then selects the settings
    // to read, and its position shows that the right one was found.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 1, &dd, 0));
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    ASSERT_TRUE(EnumDisplaySettingsW(dd.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, 1920);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    // A failure for the first index past the end is how a caller knows that the list is finished.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 2, &dd, 0));

    // An unreadable list is the default screen.
    setenv("VEMO_SCREEN", "1920x1080+0+0,banana", 1);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    unsetenv("VEMO_SCREEN");
}

// The screen can be measured until the very end of the process: a static object made before
// the first measurement measures it again while it is destroyed at exit.
TEST(Screen, MeasuredByAStaticObjectAtExit) {
    // Static objects are destroyed when a process ends, so this needs a process of its own; its
    // exit code carries the result.
    EXPECT_EQ(vemo::test::RunProgram((vemo::test::TestBinDir() / "host-screen-at-exit").string(), {}), 0);
}
