// The detail pane of the main window over the real data server: where its tab strip sits for
// the stored settings, its seven tabs, the record a list focus change hands it, the tab picked
// on the strip, drawn headless and on a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Code/VemoLumio/Frame/LiteratureProp.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Header/Records/LiteratureInfo.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

constexpr int kW = 1280, kH = 800;

std::string Value(const std::vector<std::string>& lines, const std::string& head) {
    for (const std::string& l : lines)
        if (l.rfind(head + " ", 0) == 0) return l.substr(head.size() + 1);
    return "";
}

RECT Rect(const std::string& text) {
    RECT r{-1, -1, -1, -1};
    std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

struct STab {
    RECT rect{};
    std::string caption;
};

std::vector<STab> Tabs(const std::vector<std::string>& lines) {
    std::vector<STab> out;
    for (const std::string& l : lines) {
        int index = 0;
        char rect[64] = {0};
        if (std::sscanf(l.c_str(), "prop tab %d %63s", &index, rect) != 2) continue;
        const size_t caption = l.find(' ', l.find(rect) + 1);
        out.push_back({Rect(rect), caption == std::string::npos ? "" : l.substr(caption + 1)});
    }
    return out;
}

class PropertyPane : public FrameVault {
protected:
    void SetUp() override {
        FrameVault::SetUp();
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"第一篇";
        r->sAuthors = L"张三";
        r->sYear = L"2020";
        record = rv::SeedRecord(sb(), kUser, unit, folder, r);
        SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    }
    static void Store(const wchar_t* name, const char* value) {
        if (value) RegWriteAppString(L"MainSetting", name, vemo::text::Utf8ToWide(value).c_str());
        else RegWriteAppString(L"MainSetting", name, nullptr);
    }
    std::wstring unit, folder, record;
};

}  // namespace

// Both settings as stored by an earlier process (missing, each value, and values outside 0/1):
// the strip's side and rectangle, the manager's area beside it, the seven captions in order and
// "题录信息" chosen; the snapshot shows the strip's band where the pane says it is.
TEST_F(PropertyPane, TheStripSitsWhereTheSettingsSayWithItsSevenTabs) {
    const struct {
        const char* layout;
        const char* side;
        const char* expected;
    } cases[] = {{nullptr, nullptr, "top"}, {"0", "0", "top"},   {"1", nullptr, "right"}, {"1", "1", "right"},
                 {"1", "0", "left"},        {"7", "0", "top"},   {"1", "-3", "right"}};
    const auto dir = vemo::test::Root();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout ? c.layout : "-") + "/" + (c.side ? c.side : "-"));
        Store(L"UIDetailShowSet", c.layout);
        Store(L"UITabCtrlState", c.side);
        const auto png = dir / ("prop" + std::to_string(n++) + ".png");
        // The first record chosen in the folder's list opens the details.
        vemo::test::WriteFile(dir / "open.txt", "click 600 190\nsnap " + png.string() + "\n");
        setenv("VEMO_UI_SCRIPT", (dir / "open.txt").c_str(), 1);
        int status = -1;
        const std::string out = Host({"--select-kind", "3", "--prop-state", "--dump-layout"}, &status);
        unsetenv("VEMO_UI_SCRIPT");
        ASSERT_EQ(status, 0) << out;
        const auto lines = Lines(out);
        EXPECT_EQ(Value(lines, "prop side"), c.expected);
        const RECT strip = Rect(Value(lines, "prop strip")), manager = Rect(Value(lines, "prop manager"));
        const int w = std::max(strip.right, manager.right), h = std::max(strip.bottom, manager.bottom);
        ASSERT_GT(w, 200);
        ASSERT_GT(h, 100);
        const std::string side = c.expected;
        if (side == "top") {
            EXPECT_EQ(RectText(strip), RectText(RECT{0, 0, w - 20, 25}));
            EXPECT_EQ(RectText(manager), RectText(RECT{0, 25, w, h}));
        } else if (side == "right") {
            EXPECT_EQ(RectText(strip), RectText(RECT{w - 35, 0, w, h}));
            EXPECT_EQ(RectText(manager), RectText(RECT{0, 0, w - 35, h}));
        } else {
            EXPECT_EQ(RectText(strip), RectText(RECT{0, 0, 35, h}));
            EXPECT_EQ(RectText(manager), RectText(RECT{35, 0, w, h}));
        }
        EXPECT_EQ(Value(lines, "prop selected"), "1");
        const auto tabs = Tabs(lines);
        ASSERT_EQ(tabs.size(), 7u);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(tabs[i].caption, U(CWndLiteratureProp::kCaptions[i]));
            // Each tab lies in the strip, one after the other along it.
            EXPECT_GE(tabs[i].rect.left, strip.left);
            EXPECT_LE(tabs[i].rect.right, strip.right);
            EXPECT_LE(tabs[i].rect.bottom, strip.bottom);
            if (i > 0 && side == "top") EXPECT_GE(tabs[i].rect.left, tabs[i - 1].rect.right - 1);
            if (i > 0 && side != "top") EXPECT_GE(tabs[i].rect.top, tabs[i - 1].rect.bottom - 1);
        }
        // The picture: the pane where the layout dump puts it, its strip drawn (not one colour).
        const RECT pane = Rect(Dumped(out, "pane").at("prop"));
        ASSERT_EQ(pane.right - pane.left, w);
        const auto px = vemo::test::displayed::Rgb(png, 0, 0, kW, kH);
        ASSERT_EQ(px.size(), size_t(kW) * kH);
        std::set<uint32_t> colours;
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = strip.left; x < strip.right; ++x) colours.insert(px[size_t(pane.top + y) * kW + pane.left + x]);
        EXPECT_GT(colours.size(), 4u);
    }
}

// A click on the list's first row (the list's focus notice on the bus) hands its record to the
// pane, which keeps the strip's tab; a click on "摘要" then picks tab 3.
TEST_F(PropertyPane, TheFocusedRecordAndThePickedTabReachThePane) {
    Store(L"UIDetailShowSet", nullptr);
    Store(L"UITabCtrlState", nullptr);
    const auto dir = vemo::test::Root();
    // A folder hands the pane no record.
    int status = -1;
    const std::string shown = Host({"--select-kind", "3", "--prop-state"}, &status);
    ASSERT_EQ(status, 0) << shown;
    EXPECT_EQ(Value(Lines(shown), "prop literature"), "- -");
    // Where the tabs are once the details are open.
    vemo::test::WriteFile(dir / "open.txt", "click 600 190\n");
    setenv("VEMO_UI_SCRIPT", (dir / "open.txt").c_str(), 1);
    const std::string first = Host({"--select-kind", "3", "--prop-state", "--dump-layout"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << first;
    auto lines = Lines(first);
    const RECT pane = Rect(Dumped(first, "pane").at("prop"));
    const auto tabs = Tabs(lines);
    ASSERT_EQ(tabs.size(), 7u);
    const RECT summary = tabs[3].rect;
    // The list starts at x 202, y 107: its search bar, its header, then the first row.
    vemo::test::WriteFile(dir / "focus.txt",
                          "click 600 190\nsnap " + (dir / "focused.png").string() + "\nclick " +
                              std::to_string(pane.left + (summary.left + summary.right) / 2) + " " +
                              std::to_string(pane.top + (summary.top + summary.bottom) / 2) + "\nsnap " +
                              (dir / "summary.png").string() + "\n");
    setenv("VEMO_UI_SCRIPT", (dir / "focus.txt").c_str(), 1);
    const std::string out = Host({"--select-kind", "3", "--prop-state"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    lines = Lines(out);
    EXPECT_EQ(Value(lines, "prop literature"), U(unit) + " " + U(record));
    EXPECT_EQ(Value(lines, "prop selected"), "3");
    // The manager's page changed with the record and again with the tab.
    const auto focused = vemo::test::displayed::Rgb(dir / "focused.png", pane.left, pane.top + 30, 300, 100);
    const auto picked = vemo::test::displayed::Rgb(dir / "summary.png", pane.left, pane.top + 30, 300, 100);
    ASSERT_FALSE(focused.empty());
    EXPECT_NE(focused, picked);
}

// The settings changed while the pane is up (bus notice 4 with 11): the strip's style bits and
// place follow, the same values change nothing, and back to 0 the strip runs across the top.
TEST_F(PropertyPane, ADisplaySettingsNoticeMovesTheStripOnlyWhenTheSettingsChanged) {
    Store(L"UIDetailShowSet", nullptr);
    Store(L"UITabCtrlState", nullptr);
    SOwnerWindow window(L"VemoPropertyPaneTestOwner", 600, 300);
    const HWND owner = window.wnd;
    ASSERT_TRUE(owner);
    {
        CWndLiteratureProp pane;
        ASSERT_TRUE(pane.CreateIn(owner));
        MoveWindow(pane.m_hWnd, 0, 0, 600, 300, TRUE);
        ASSERT_TRUE(pane.HasManager());
        EXPECT_EQ(pane.CurrentTab(), 1);
        auto settingsChanged = [] {
            auto d = std::make_shared<SNotifyIntData>();
            d->nData = 11;
            IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, d);
        };
        auto style = [&] { return static_cast<DWORD>(GetWindowLongW(pane.Strip().m_hWnd, GWL_STYLE)) & 0xFFFF; };
        auto strip = [&] {
            RECT r{};
            GetWindowRect(pane.Strip().m_hWnd, &r);
            MapWindowPoints(nullptr, pane.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
            return RectText(r);
        };
        EXPECT_EQ(style(), 0x4010u);
        EXPECT_EQ(strip(), "0,0,580,25");
        const struct {
            const char* layout;
            const char* side;
            DWORD style;
            const char* strip;
            const char* manager;
        } steps[] = {{"1", nullptr, 0x4091, "565,0,600,300", "0,0,565,300"},
                     {"1", "0", 0x4093, "0,0,35,300", "35,0,600,300"},
                     {"0", "0", 0x4010, "0,0,580,25", "0,25,600,300"},
                     {"1", "1", 0x4091, "565,0,600,300", "0,0,565,300"}};
        for (const auto& st : steps) {
            SCOPED_TRACE(std::string(st.layout) + "/" + (st.side ? st.side : "-"));
            Store(L"UIDetailShowSet", st.layout);
            Store(L"UITabCtrlState", st.side);
            settingsChanged();
            EXPECT_EQ(style(), st.style);
            EXPECT_EQ(strip(), st.strip);
            EXPECT_EQ(RectText(pane.ManagerRect()), st.manager);
        }
        // Unchanged values leave the strip where it is, even where something else put it.
        MoveWindow(pane.Strip().m_hWnd, 1, 2, 30, 40, FALSE);
        settingsChanged();
        EXPECT_EQ(strip(), "1,2,31,42");
        // Another notice, or another value, is not a settings change.
        Store(L"UITabCtrlState", "0");
        auto other = std::make_shared<SNotifyIntData>();
        other->nData = 3;
        IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, other);
        EXPECT_EQ(strip(), "1,2,31,42");

        // A record given with an empty unit keeps the unit given before.
        pane.SetLiterature(unit, record);
        auto moved = std::make_shared<SNotifyTreeLiteraData>();
        moved->sLiterGuid = L"OTHER";
        IZyMoudle::Instance().Notify(ENotify_LiteratureOpened, moved);
        EXPECT_EQ(pane.VunGuid(), unit);
        EXPECT_EQ(pane.LiterGuid(), L"OTHER");
    }
}

// On an X display the details show as headless: the pane's pixels agree.
TEST_F(PropertyPane, TheDetailsShowOnADisplayAsHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    Store(L"UIDetailShowSet", nullptr);
    Store(L"UITabCtrlState", nullptr);
    vemo::test::TempDir dir("prop-xvfb");
    const auto headless = dir.path() / "headless.png";
    vemo::test::WriteFile(dir.path() / "open.txt", "click 600 190\nsnap " + headless.string() + "\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "open.txt").c_str(), 1);
    int status = -1;
    const std::string out = Host({"--size", "1280x800", "--select-kind", "3", "--prop-state", "--dump-layout"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    const RECT pane = Rect(Dumped(out, "pane").at("prop"));
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--size", "1280x800", "--select-kind", "3", "--prop-state"},
                                                  "click 600 190\nsnap done.png\nwait 600000\n"),
              0);
    const auto a = vemo::test::displayed::Rgb(headless, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top);
    const auto b = vemo::test::displayed::Rgb(shown / "done.png", pane.left, pane.top, pane.right - pane.left,
                                              pane.bottom - pane.top);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size()) << vemo::test::ReadFile(shown / "stderr");
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u);
}
