// The main window's toolbar over the real data server: the layout of the node shown, the tools
// folded away at narrow widths with the more button and its menu, drawn headless and on a
// display; and the layout pass on its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/WndToolbar.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

struct STool {
    int id = 0;
    bool shown = false;
    RECT rect{};
};

struct SDump {
    int layout = 0;
    std::vector<STool> tools;
    bool more = false;
    std::vector<int> hidden, menu;
    RECT moreButton{};
};

std::vector<int> Ids(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    for (int id; in >> id;) out.push_back(id);
    return out;
}

SDump Parse(const std::string& out) {
    SDump d;
    for (const std::string& l : Lines(out)) {
        STool t;
        char shown[16] = {0};
        if (std::sscanf(l.c_str(), "layout=%d", &d.layout) == 1) continue;
        if (std::sscanf(l.c_str(), "tool %d %15s %d,%d,%d,%d", &t.id, shown, &t.rect.left, &t.rect.top, &t.rect.right,
                        &t.rect.bottom) == 6) {
            t.shown = std::string(shown) == "shown";
            d.tools.push_back(t);
        } else if (l.rfind("more=", 0) == 0) {
            d.more = l.rfind("more=shown", 0) == 0;
            d.hidden = Ids(l.substr(l.find(' ') == std::string::npos ? l.size() : l.find(' ')));
        } else if (l.rfind("menu", 0) == 0) {
            d.menu = Ids(l.substr(4));
        } else if (l.rfind("morebutton ", 0) == 0) {
            std::sscanf(l.c_str() + 11, "%d,%d,%d,%d", &d.moreButton.left, &d.moreButton.top, &d.moreButton.right,
                        &d.moreButton.bottom);
        }
    }
    return d;
}

// The fold rule over the tools as laid out: from the first crossing (right - 20) on hidden, with
// a separator right before it; the more button right of the last shown tool, its ids ascending.
void CheckFolded(const SDump& d, int toolbarRight) {
    const int limit = toolbarRight - 20;
    size_t first = d.tools.size();
    for (size_t i = 0; i < d.tools.size(); ++i)
        if (d.tools[i].rect.right > limit) {
            first = i;
            break;
        }
    std::vector<int> hidden;
    int widest = 0;
    for (size_t i = 0; i < d.tools.size(); ++i) {
        const STool& t = d.tools[i];
        SCOPED_TRACE("tool " + std::to_string(t.id) + " at " + std::to_string(i));
        const bool separatorBefore = i + 1 == first && t.id < 1;
        // The sync tool is the account's: hidden for local use whatever the room.
        if (t.id != 32894 || t.shown) EXPECT_EQ(t.shown, i < first && !separatorBefore);
        if (i >= first && t.id > 0) hidden.push_back(t.id);
        if (i < first) widest = std::max(widest, static_cast<int>(t.rect.right));
    }
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(d.hidden, hidden);
    EXPECT_EQ(d.more, !hidden.empty());
    if (!hidden.empty()) {
        EXPECT_EQ(d.moreButton.left, widest + 2);
        EXPECT_EQ(d.moreButton.right - d.moreButton.left, CWndToolbar::kMoreWidth);
    }
}

}  // namespace

// Node kinds and window widths: the layout of the kind, and what folds at 1280, 900 and 600.
TEST_F(FrameVault, TheToolbarShowsTheNodesToolsAndFoldsWhatDoesNotFit) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元甲");
    rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    const std::wstring closed = rv::SeedUnit(sb(), kUser, L"单元乙");
    rv::SetUnitClosed(sb(), kUser, closed, 1);
    const struct {
        int kind;
        int layout;
    } kinds[] = {{1, 900001}, {3, 900002}, {2, 900006}, {23, 900006}, {21, 900010}, {22, 900008}};
    int folded = 0;
    for (const auto& k : kinds)
        for (int width : {1280, 900, 600}) {
            SCOPED_TRACE("kind " + std::to_string(k.kind) + " width " + std::to_string(width));
            int status = -1;
            const std::string out = Host({"--size", std::to_string(width) + "x700", "--select-kind", std::to_string(k.kind),
                                          "--dump-toolbar"},
                                         &status);
            ASSERT_EQ(status, 0) << out;
            const SDump d = Parse(out);
            EXPECT_EQ(d.layout, k.layout);
            ASSERT_FALSE(d.tools.empty()) << out;
            CheckFolded(d, width - frame_layout::kSideWindowWidth);
            folded += d.more;
            // At the full width nothing folds; the opened unit's tools fold at 900.
            if (width == 1280) EXPECT_FALSE(d.more);
            if (k.kind == 1 && width == 900) EXPECT_TRUE(d.more);
            // The recycled units' bin keeps its back and forward and its restore at 600, and
            // the report tool with the separator before it folds.
            if (k.kind == 21 && width == 600) {
                EXPECT_EQ(d.hidden, std::vector<int>({32860}));
                EXPECT_FALSE(d.tools[5].shown);
                EXPECT_LT(d.tools[5].id, 1);
            }
        }
    EXPECT_GE(folded, 4);
}

// The more button's menu lists the hidden commands by ascending id, not in toolbar order; a
// choice from it reaches the frame as its command. At 900 pixels the picture shows the folded
// row with the more button, on a display as headless.
TEST_F(FrameVault, TheMoreMenuListsTheHiddenCommandsInIdOrder) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元甲");
    int status = -1;
    const std::string first = Host({"--size", "900x700", "--select-kind", "1", "--dump-toolbar"}, &status);
    ASSERT_EQ(status, 0) << first;
    const SDump before = Parse(first);
    ASSERT_TRUE(before.more);
    // Toolbar order differs from id order among the hidden ones (32923 32924 32945 32894).
    std::vector<int> inRow;
    for (const auto& t : before.tools)
        if (!t.shown && t.id > 0) inRow.push_back(t.id);
    ASSERT_NE(inRow, before.hidden);

    const auto dir = vemo::test::Root();
    const auto png = dir / "toolbar.png";
    const RECT m = before.moreButton;
    vemo::test::WriteFile(dir / "more.txt", "snap " + png.string() + "\nclick " + std::to_string((m.left + m.right) / 2) +
                                                " " + std::to_string((m.top + m.bottom) / 2) + "\nkey Escape\n");
    setenv("VEMO_UI_SCRIPT", (dir / "more.txt").c_str(), 1);
    const std::string out = Host({"--size", "900x700", "--select-kind", "1", "--dump-toolbar"}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    const SDump after = Parse(out);
    EXPECT_EQ(after.menu, before.hidden);

    // The picture: the toolbar's ground with the shown tools' texts, the more button's, and
    // nothing drawn where the hidden tools would be.
    const RECT bar = frame_layout::GetLayoutRect(frame_layout::kToolbar, 900, 700, 1, 1, {});
    // Pixels other than the toolbar's ground (disabled tools draw their texts light).
    const auto px = vemo::test::displayed::Rgb(png, 0, 0, 900, 700);
    ASSERT_EQ(px.size(), 900u * 700u);
    const uint32_t ground = px[size_t(bar.top + 2) * 900 + bar.left + 2];
    auto ink = [&](const RECT& r) {
        int n = 0;
        for (int y = bar.top + r.top; y < bar.top + r.bottom; ++y)
            for (int x = bar.left + r.left; x < bar.left + r.right; ++x) n += px[size_t(y) * 900 + x] != ground;
        return n;
    };
    for (const auto& t : before.tools) {
        SCOPED_TRACE(t.id);
        if (t.id < 1) continue;
        if (t.shown) EXPECT_GT(ink(t.rect), 10);
        else if (t.rect.left >= m.right - bar.left) EXPECT_EQ(ink(t.rect), 0);
    }
    EXPECT_GT(ink(RECT{m.left - bar.left, m.top - bar.top, m.right - bar.left, m.bottom - bar.top}), 4);

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--size", "900x700", "--select-kind", "1", "--dump-toolbar"},
                                                  "snap done.png\nwait 600000\n"),
              0);
    const auto a = vemo::test::displayed::Rgb(png, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
    const auto b = vemo::test::displayed::Rgb(shown / "done.png", bar.left, bar.top, bar.right - bar.left,
                                              bar.bottom - bar.top);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size()) << vemo::test::ReadFile(shown / "stderr");
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    EXPECT_EQ(differing, 0u);
}

// The layout pass on its own over the program's skin: the kinds' containers, one pass for a
// rectangle given twice, every switch laid out, and the recycled units' layout folded too.
TEST(FrameToolbar, ALayoutPassRunsOncePerRectangleAndOnEverySwitch) {
    const struct {
        int kind, layout;
    } table[] = {{0, 900009},  {1, 900001},  {2, 900006},  {3, 900002},  {4, 900003},  {5, 900004},  {6, 900004},
                 {7, 900006},  {9, 900006},  {10, 900004}, {18, 900004}, {19, 900006}, {20, 900007}, {21, 900010},
                 {22, 900008}, {23, 900006}, {24, 900005}, {25, 900006}, {33, 900006}};
    for (const auto& t : table) EXPECT_EQ(CWndToolbar::LayoutForKind(t.kind), t.layout) << t.kind;

    SOwnerWindow window(L"VemoToolbarTestOwner", 1000, 100);
    const HWND owner = window.wnd;
    ASSERT_TRUE(owner);
    {
        CWndToolbar bar;
        ASSERT_TRUE(bar.Create(owner, RECT{0, 0, 1000, 53}, 0, 0));
        EXPECT_EQ(bar.CurrentLayout(), 900009);
        EXPECT_FALSE(IsWindowVisible(bar.MoreHWND()));
        ASSERT_EQ(bar.Move(0, 0, 300, 53), 1);
        EXPECT_EQ(bar.LayoutPasses(), 1);
        ASSERT_TRUE(bar.MoreShown());
        RECT more{};
        GetWindowRect(bar.MoreHWND(), &more);
        bar.Move(0, 0, 300, 53);
        EXPECT_EQ(bar.LayoutPasses(), 1);
        RECT again{};
        GetWindowRect(bar.MoreHWND(), &again);
        EXPECT_EQ(again.left, more.left);
        bar.Move(0, 0, 1000, 53);
        EXPECT_EQ(bar.LayoutPasses(), 2);
        EXPECT_FALSE(bar.MoreShown());
        EXPECT_TRUE(bar.Overflow().empty());
        bar.Move(0, 0, 250, 53);
        const std::set<int> folded = bar.Overflow();
        EXPECT_FALSE(folded.empty());
        // The recycled units' bin: its layout is searched too, so its tools fold as well.
        bar.SwitchLayoutForKind(21);
        EXPECT_EQ(bar.CurrentLayout(), 900010);
        EXPECT_EQ(bar.LayoutPasses(), 4);
        EXPECT_EQ(bar.Overflow(), std::set<int>({32860}));
        EXPECT_TRUE(bar.MoreShown());
        // The same layout again is no switch; another one always lays out, same rectangle or not.
        bar.SwitchLayoutForKind(21);
        EXPECT_EQ(bar.LayoutPasses(), 4);
        bar.SwitchLayoutForKind(0);
        EXPECT_EQ(bar.LayoutPasses(), 5);
        EXPECT_EQ(bar.Overflow(), folded);
        // Tool states reach the tools of the shown layout only.
        EXPECT_TRUE(bar.EnableItem(32782, false));
        EXPECT_FALSE(bar.EnableItem(32860, false));
        EXPECT_TRUE(bar.EnableReportItem(false));
        EXPECT_TRUE(bar.EnableItem32960(true));
        EXPECT_TRUE(bar.ShowItem32894(false));
    }
}
