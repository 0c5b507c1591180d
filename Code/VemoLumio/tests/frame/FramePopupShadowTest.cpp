// The frame's system-message pop-up and its shadow window through the frame's test host over
// the real data server: the pop-up's whole timeline on the host's own clock, the texts it
// drops while up, and the shadow's place and picture, headless and on a display.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Code/VemoLumio/Frame/MsgPopWnd.h"
#include "Code/VemoLumio/tests/frame/FrameFixture.h"
#include "Platform/Gdi/AtlImage.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;

namespace {

struct STick {
    int tick = 0;
    RECT rect{};
    int alpha = -1;
};

std::vector<STick> Ticks(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::vector<STick> out;
    for (size_t i = from; i < to && i < lines.size(); ++i) {
        STick t;
        int l = 0, tp = 0, r = 0, b = 0;
        if (std::sscanf(lines[i].c_str(), "tick %d %d,%d,%d,%d alpha %d", &t.tick, &l, &tp, &r, &b, &t.alpha) == 6) {
            t.rect = RECT{l, tp, r, b};
            out.push_back(t);
        }
    }
    return out;
}

size_t FindLast(const std::vector<std::string>& lines, const std::string& head) {
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].rfind(head, 0) == 0) return i;
    return lines.size();
}

size_t Find(const std::vector<std::string>& lines, const std::string& head, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) return i;
    return lines.size();
}

// "HEAD l,t,r,b" from the last line that starts with HEAD; false when there is none.
bool RectLine(const std::vector<std::string>& lines, const std::string& head, RECT* r) {
    int l = 0, t = 0, rt = 0, b = 0;
    const size_t i = FindLast(lines, head + " ");
    if (i == lines.size() || std::sscanf(lines[i].c_str() + head.size(), " %d,%d,%d,%d", &l, &t, &rt, &b) != 4)
        return false;
    *r = RECT{l, t, rt, b};
    return true;
}

// Checks one showing: 51 steps up, 100 standing, 100 fading (the last, to nothing, hides it).
void CheckTimeline(const std::vector<STick>& ticks, const RECT& work) {
    ASSERT_EQ(ticks.size(), 250u);
    int alpha = 256;
    for (const STick& t : ticks) {
        SCOPED_TRACE("tick " + std::to_string(t.tick));
        EXPECT_EQ(t.rect.left, work.right - 130);
        EXPECT_EQ(t.rect.right - t.rect.left, 130);
        EXPECT_EQ(t.rect.bottom - t.rect.top, 50);
        if (t.tick <= 51) {
            EXPECT_EQ(t.rect.top, work.bottom - t.tick);
            EXPECT_EQ(t.alpha, 255);
        } else if (t.tick <= 151) {
            EXPECT_EQ(t.rect.top, work.bottom - 51);
            EXPECT_EQ(t.alpha, 255);
        } else {
            EXPECT_LT(t.alpha, alpha);  // falling every step, to nothing at the end
            alpha = t.alpha;
        }
    }
    EXPECT_EQ(ticks.back().tick, 250);
    EXPECT_EQ(ticks.back().alpha, 2);
    EXPECT_EQ(ticks[200].alpha, 127);  // tick 201, half way through the fade
}

}  // namespace

TEST_F(FrameVault, ThePopUpRisesStandsFadesAndDropsTextsUntilItHasGone) {
    rv::SeedUnit(sb(), kUser, L"单元甲");
    int status = -1;
    const std::string out =
        Host({"--popup", "当前处于离线状态", "--popup-trace", "--popup-again", "存储空间不足"}, &status);
    ASSERT_EQ(status, 0) << out;
    const auto lines = Lines(out);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The first text's whole showing; the second text, asked at every step, never came up.
    const size_t hidden = Find(lines, "hidden");
    ASSERT_LT(hidden, lines.size()) << out;
    EXPECT_EQ(lines[hidden], "hidden 251 alpha 0 gone");
    CheckTimeline(Ticks(lines, 0, hidden), work);
    const size_t again = Find(lines, "again");
    ASSERT_LT(again, lines.size());
    EXPECT_EQ(lines[again], "again dropped");
    // Asked after it had gone, it comes up anew in the same place: opaque, from the bottom.
    ASSERT_EQ(lines.at(again + 1), "again shown");
    const auto restart = Ticks(lines, again + 2, again + 3);
    ASSERT_EQ(restart.size(), 1u);
    EXPECT_EQ(restart[0].tick, 0);
    EXPECT_EQ(restart[0].alpha, 255);
    EXPECT_EQ(restart[0].rect.top, work.bottom);
    const size_t second = Find(lines, "hidden", hidden + 1);
    ASSERT_LT(second, lines.size());
    EXPECT_EQ(lines[second], "hidden 251 alpha 0 gone");
    CheckTimeline(Ticks(lines, again + 3, second), work);
}

// The shadow: 4 pixels round the frame's sides and top, 6 below, black fading outwards, clear
// where the frame is; its picture keeps its alpha. On a display the same window is shown.
TEST_F(FrameVault, TheShadowSurroundsTheFrameWithTheSkinsAlpha) {
    rv::SeedUnit(sb(), kUser, L"单元甲");
    vemo::test::TempDir dir("frame-shadow");
    const auto png = dir.path() / "shadow.png";
    int status = -1;
    const std::string out = Host({"--shadow", "--snap", png.string()}, &status);
    ASSERT_EQ(status, 0) << out;
    RECT f{}, s{};
    const auto lines = Lines(out);
    ASSERT_TRUE(RectLine(lines, "frame", &f)) << out;
    ASSERT_TRUE(RectLine(lines, "shadow", &s)) << out;
    EXPECT_EQ(s.left, f.left - 4);
    EXPECT_EQ(s.top, f.top - 4);
    EXPECT_EQ(s.right, f.right + 4);
    EXPECT_EQ(s.bottom, f.bottom + 6);

    CImage picture;
    ASSERT_TRUE(SUCCEEDED(picture.Load(png.wstring().c_str())));
    const int w = s.right - s.left, h = s.bottom - s.top;
    ASSERT_EQ(picture.GetWidth(), w);
    ASSERT_EQ(picture.GetHeight(), h);
    ASSERT_EQ(picture.GetBPP(), 32);
    auto alpha = [&](int x, int y) {
        const auto* row = static_cast<const uint8_t*>(picture.GetBits()) + static_cast<ptrdiff_t>(y) * picture.GetPitch();
        return static_cast<int>(row[x * 4 + 3]);
    };
    const struct {
        int x, y, alpha;
    } cases[] = {{0, h / 2, 16},     {3, h / 2, 64},     {w - 1, h / 2, 16}, {w / 2, 0, 16},
                 {w / 2, 3, 64},     {w / 2, h - 1, 12}, {w / 2, h - 6, 72}, {w / 2, h / 2, 0},
                 {4, 4, 0},          {w - 5, h - 7, 0}};
    for (const auto& c : cases) EXPECT_EQ(alpha(c.x, c.y), c.alpha) << c.x << "," << c.y;

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const auto shown = dir.path() / "shown";
    std::filesystem::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-frame",
                                                  {"--size", "1280x800", "--shadow"},
                                                  "wait 300\nsnap done.png FadeWindow\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "trace.txt").find("FadeWindow"), std::string::npos)
        << vemo::test::ReadFile(shown / "stderr");
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(png, shown / "done.png", w, h), 0);
}
