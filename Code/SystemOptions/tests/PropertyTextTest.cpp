// The property dialog's texts that need no data server: file times shown in local time by the
// zone's rules for that date (a zone east of UTC across the new year, summer and winter time,
// the ends of the file-time range), the completion of a saved web page's stored path, and a
// file's dialog shown on a display as it is drawn headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "Code/SystemOptions/Property/VunProperty.h"
#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/DisplayedRun.h"

namespace {

using vemo::text::WideToUtf8;

FILETIME At(int64_t unixSeconds) { return vemo::platform::FileTimeFromUnixMs(unixSeconds * 1000); }

struct SZone {
    explicit SZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~SZone() {
        unsetenv("TZ");
        tzset();
    }
};

TEST(PropertyTimeText, FileTimesAreShownByTheZonesRulesForTheirDate) {
    struct SCase {
        const char* zone;
        int64_t utc;
        const char* text;
    };
    const SCase cases[] = {
        {"Asia/Shanghai", 1767223800, "2026年1月1日, 7:30:00"},   // 2025-12-31 23:30 UTC
        {"Europe/Berlin", 1719828000, "2024年7月1日, 12:00:00"},  // summer: UTC+2
        {"Europe/Berlin", 1705320000, "2024年1月15日, 13:00:00"}, // winter: UTC+1
        {"Europe/Berlin", 1711846799, "2024年3月31日, 1:59:59"},  // the second before the change
        {"Europe/Berlin", 1711846800, "2024年3月31日, 3:00:00"},  // and the second of it
        {"America/New_York", 1767223800, "2025年12月31日, 18:30:00"},
        {"UTC", 253402300799, "9999年12月31日, 23:59:59"},
    };
    for (const SCase& c : cases) {
        SZone zone(c.zone);
        EXPECT_EQ(WideToUtf8(PropertyTimeText(At(c.utc))), c.text) << c.zone << " " << c.utc;
    }
    // The first file time, 1601-01-01 00:00 UTC, east of UTC (Shanghai then kept its local mean
    // time, 8:05:43 ahead); west of it there is no local time.
    SZone east("Asia/Shanghai");
    EXPECT_EQ(WideToUtf8(PropertyTimeText(FILETIME{0, 0})), "1601年1月1日, 8:05:43");
    SZone west("America/New_York");
    EXPECT_EQ(WideToUtf8(PropertyTimeText(FILETIME{0, 0})), "");
    // Beyond the range a system time can hold: nothing, no crash.
    EXPECT_EQ(WideToUtf8(PropertyTimeText(FILETIME{0xFFFFFFFFu, 0xFFFFFFFFu})), "");
}

TEST(WebPagePath, TheStoredPathIsCompletedOnlyWhileItStaysBelowTheUsersFolder) {
    struct SCase {
        const wchar_t* folder;
        const wchar_t* stored;
        const char* shown;
    };
    const SCase cases[] = {
        {L"D:\\Data\\alice\\", L"webpage\\p1\\index.html", "D:\\Data\\alice\\webpage\\p1\\index.html"},
        {L"/srv/data/alice/", L"webpage/p1/index.html", "/srv/data/alice/webpage/p1/index.html"},
        {L"D:\\Data\\alice\\", L"webpage\\..\\p1.html", "D:\\Data\\alice\\webpage\\..\\p1.html"},  // still below
        {L"D:\\Data\\alice\\", L"webpage\\..\\..\\bob\\p.html", ""},
        {L"D:\\Data\\alice\\", L"webpage\\..\\..\\alice2\\p.html", ""},
        {L"/srv/data/alice/", L"webpage/../../../etc/passwd", ""},
        {L"", L"webpage\\p.html", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(WideToUtf8(CompletedWebPagePath(c.folder, c.stored)), c.shown) << WideToUtf8(c.stored);
}

TEST(PropertyDialogShown, OnADisplayTheFilesDialogIsDrawnAsHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::filesystem::path file = vemo::test::Root() / "report.pdf";
    vemo::test::WriteFile(file, std::string(1234567, 'r'));
    std::string why;
    EXPECT_TRUE(inspector_test::ShownAsDrawn({"property", "file", file.string()}, "property", &why)) << why;
}

}  // namespace
