// The text-encoding popup menu as host-citeforge-dialog builds, marks and shows it headless: the 35
// code pages in the menu and its five region submenus, one radio mark, the copy of a submenu
// choice, and the menu window's pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct SMenuLine {
    std::string kind;
    int depth = 0;
    unsigned id = 0;
    bool checked = false;
    std::string text;
};

struct SMenu {
    std::vector<SMenuLine> lines;
    std::string current;
    std::vector<SMenuLine> Main() const {
        std::vector<SMenuLine> out;
        for (const auto& l : lines) {
            if (l.depth == 0) out.push_back(l);
        }
        return out;
    }
};

SMenu RunHost(const std::vector<std::string>& args, const fs::path& png = {}) {
    std::string cmd = "VEMO_HEADLESS=1 '" + (vemo::test::TestBinDir() / "host-citeforge-dialog").string() + "' codepage";
    for (const auto& a : args) cmd += " " + a;
    if (!png.empty()) cmd += " --png '" + png.string() + "'";
    int rc = -1;
    const std::string out = vemo::test::ProgramOutput("/bin/sh", {"-c", cmd}, &rc);
    EXPECT_EQ(rc, 0) << out;
    SMenu m;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        SMenuLine l;
        w >> l.kind;
        if (l.kind == "current") {
            std::getline(w >> std::ws, m.current);
            continue;
        }
        w >> l.depth;
        if (l.kind == "item") {
            int checked = 0;
            w >> l.id >> checked;
            l.checked = checked != 0;
        } else if (l.kind == "separator") {
            w >> l.id;
        }
        std::getline(w >> std::ws, l.text);
        m.lines.push_back(l);
    }
    return m;
}

TEST(CodePagePopup, HoldsTheCodePagesWithOneRadioMark) {
    const SMenu fresh = RunHost({"--ansi", "936"});
    size_t entries = 0, checked = 0;
    std::set<unsigned> codePages;
    std::vector<std::string> regions;
    for (const auto& l : fresh.lines) {
        if (l.kind == "item") {
            ++entries;
            codePages.insert(l.id);
        }
        if (l.kind == "popup" && l.depth == 1) regions.push_back(l.text);
        checked += l.checked;
    }
    // 37 entries of 35 code pages: the two Hebrew entries share 28598, and "ANSI" is 936 here.
    EXPECT_EQ(entries, 37u);
    EXPECT_EQ(codePages.size(), 35u);
    EXPECT_EQ(checked, 0u);
    EXPECT_EQ(regions, (std::vector<std::string>{"西欧", "东欧", "东亚", "东南亚 & 西南亚", "中东"}));
    const auto main = fresh.Main();
    ASSERT_EQ(main.size(), 6u);
    EXPECT_EQ(main[4].kind, "separator");
    EXPECT_EQ(main[4].id, 2048u);
    EXPECT_EQ(main[5].text, "更多");

    struct SCase {
        std::vector<std::string> selects;
        std::string current;            // "CP NAME" of the lookup
        std::string marked;             // the text of the one marked main item
        size_t mainItems;               // main items, the copy included
    };
    const SCase cases[] = {
        // GBK on a GBK machine marks "ANSI": the main list is searched first.
        {{"--select", "936"}, "936 ANSI", "ANSI", 6},
        {{"--select", "28591", "--select", "1251"}, "1251 西里尔语 (Windows-1251)", "西里尔语 (Windows-1251)", 7},
        {{"--select", "28591", "--select", "65001"}, "65001 Unicode (UTF-8)", "Unicode (UTF-8)", 6},
        {{"--select", "28598"}, "28598 希伯来语 (ISO 8859-8)", "希伯来语 (ISO 8859-8)", 7},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--ansi", "936"};
        args.insert(args.end(), c.selects.begin(), c.selects.end());
        const SMenu m = RunHost(args);
        EXPECT_EQ(m.current, c.current);
        const auto items = m.Main();
        EXPECT_EQ(items.size(), c.mainItems) << c.current;
        std::vector<std::string> marked;
        for (const auto& l : m.lines) {
            if (l.checked) marked.push_back(l.text);
        }
        EXPECT_EQ(marked, std::vector<std::string>{c.marked}) << c.current;
    }
}

TEST(CodePagePopup, MenuWindowShowsTheMarkOnTheChosenRow) {
    vemo::test::TempDir dir;
    const fs::path png = dir.path() / "menu.png";
    const SMenu m = RunHost({"--ansi", "936", "--select", "50222"}, png);
    ASSERT_TRUE(fs::exists(png));
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    const int w = image.GetWidth(), h = image.GetHeight();
    // Seven rows: four entries, the separator, the copy (marked), "更多".
    ASSERT_EQ(m.Main().size(), 7u);
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 6 * 16);
    // The mark is drawn in the gutter left of the texts, in one band of rows only: the copy's.
    const auto gutter = vemo::test::displayed::Rgb(png, 4, 0, 20, h);
    std::vector<int> markedRows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 20; ++x) {
            const uint32_t c = gutter[static_cast<size_t>(y) * 20 + x];
            if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) {
                markedRows.push_back(y);
                break;
            }
        }
    }
    ASSERT_FALSE(markedRows.empty());
    EXPECT_LT(markedRows.back() - markedRows.front(), 16);
    // Below the separator, above the last row.
    EXPECT_GT(markedRows.front(), h * 4 / 7);
    EXPECT_LT(markedRows.back(), h * 6 / 7);
}

}  // namespace
