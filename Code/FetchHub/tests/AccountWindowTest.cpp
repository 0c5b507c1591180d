// The account balance window, drawn by host-fetchhub-account in a process of its own: its panels,
// balances, recharge methods and button picture, hot tracking, the pages it opens and its
// results.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fetchhub_test {

namespace {

namespace fs = std::filesystem;

struct HostRun {
    std::string out;
    int status = -1;
};

// host-fetchhub-account with a UI script (one command a line) and arguments.
HostRun Account(const std::string& script, const std::string& args) {
    const fs::path file = vemo::test::Root() / "account-script.txt";
    std::ofstream(file) << script;
    const std::string command = "VEMO_HEADLESS=1 VEMO_UI_SCRIPT='" + file.string() + "' " +
                                (vemo::test::TestBinDir() / "host-fetchhub-account").string() + " " + args + " 2>/dev/null";
    HostRun run;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0) run.out.append(buf, n);
        run.status = pclose(p);
    }
    return run;
}

class Picture {
public:
    explicit Picture(const fs::path& path) {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        m_bitmap.reset(Gdiplus::Bitmap::FromFile(vemo::text::Utf8ToWide(path.string()).c_str()));
    }
    ~Picture() {
        m_bitmap.reset();
        Gdiplus::GdiplusShutdown(m_token);
    }
    bool Loaded() const { return m_bitmap && m_bitmap->GetWidth() > 0; }
    int Width() const { return static_cast<int>(m_bitmap->GetWidth()); }
    int Height() const { return static_cast<int>(m_bitmap->GetHeight()); }
    uint32_t At(int x, int y) const {
        Gdiplus::Color c;
        m_bitmap->GetPixel(x, y, &c);
        return c.GetValue() & 0xFFFFFF;
    }
    // Pixels of a colour (within a tolerance per channel) in a rectangle.
    int Count(int left, int top, int right, int bottom, uint32_t rgb, int tolerance = 40) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t c = At(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(int((c >> shift) & 255) - int((rgb >> shift) & 255)) <= tolerance;
                n += near;
            }
        return n;
    }
    // Pixels darker than mid grey in a rectangle (text).
    int Dark(int left, int top, int right, int bottom) const {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t c = At(x, y);
                n += ((c & 255) + ((c >> 8) & 255) + ((c >> 16) & 255)) < 300;
            }
        return n;
    }

private:
    ULONG_PTR m_token = 0;
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

}  // namespace

TEST(AccountWindow, ItDrawsTheBalancesTheRechargeMethodsAndTheButtonOfTheBalance) {
    const fs::path root = vemo::test::Root();
    for (int enough : {1, 0}) {
        SCOPED_TRACE(enough ? "enough" : "too poor");
        const fs::path png = root / ("account-" + std::to_string(enough) + ".png");
        const fs::path plain = root / ("plain-" + std::to_string(enough) + ".png");
        const fs::path hot = root / ("hot-" + std::to_string(enough) + ".png");
        // A snap as shown, one with the mouse over the first recharge method, a click in the
        // gap between two rows, Enter (nothing), then Esc.
        const HostRun run = Account("snap " + plain.string() + "\nmove 50 145\nsnap " + hot.string() +
                                    "\nclick 50 159\nkey Return\nkey Escape\n",
                                "--enough " + std::to_string(enough) + " --png " + png.string());
        EXPECT_EQ(run.out, "result 2\n");
        Picture p(png);
        ASSERT_TRUE(p.Loaded());
        EXPECT_EQ(p.Width(), 645);
        EXPECT_EQ(p.Height(), 413);
        EXPECT_EQ(p.At(5, 5), 0xF0F0F0u);     // the ground
        EXPECT_EQ(p.At(100, 260), 0xFFFFFFu);  // inside the white panel
        EXPECT_GT(p.Count(90, 50, 160, 70, 0xFF0000), 20);     // the balance in red
        EXPECT_GT(p.Count(90, 70, 160, 90, 0xFF0000), 20);     // the coupon balance
        EXPECT_GT(p.Count(270, 155, 340, 175, 0xFF0000), 20);  // the price
        EXPECT_GT(p.Count(220, 40, 500, 60, 0x8B0000), 20);    // the title
        // Each recharge method in blue, in its own rectangle.
        const int items[9][4] = {{40, 140, 88, 158},   {120, 140, 184, 158}, {40, 160, 88, 178},
                                 {120, 160, 184, 178}, {40, 180, 88, 198},   {120, 180, 184, 198},
                                 {40, 200, 104, 218},  {120, 200, 184, 218}, {40, 220, 152, 238}};
        for (const auto& r : items) EXPECT_GT(p.Count(r[0], r[1], r[2], r[3], 0x0047BE), 10) << r[0] << "," << r[1];
        // The button's picture at (525, 250): buy or recharge.
        const uint32_t button = enough ? 0xE86018 : 0x28963C;
        EXPECT_GT(p.Count(525, 250, 625, 286, button, 8), 2500);
        EXPECT_EQ(p.Count(515, 240, 524, 296, button, 8), 0);
        // What is to be paid, or that the balance is too low.
        if (enough) {
            EXPECT_GT(p.Dark(370, 265, 420, 285), 30);
            EXPECT_GT(p.Count(420, 260, 525, 280, 0xFF0000), 20);
            EXPECT_LT(p.Dark(280, 265, 365, 285), 5);
        } else {
            EXPECT_GT(p.Dark(280, 265, 520, 285), 100);
            EXPECT_EQ(p.Count(420, 260, 525, 280, 0xFF0000), 0);
        }
        EXPECT_GT(p.Dark(70, 340, 500, 395), 300);  // the hints
        // The method under the mouse is drawn in light blue, the others are not.
        Picture before(plain), over(hot);
        ASSERT_TRUE(before.Loaded() && over.Loaded());
        EXPECT_EQ(before.Count(40, 140, 88, 158, 0xADD8E6, 12), 0);
        EXPECT_GT(over.Count(40, 140, 88, 158, 0xADD8E6, 12), 10);
        EXPECT_EQ(over.Count(40, 140, 88, 158, 0x0047BE, 12), 0);
        EXPECT_GT(over.Count(120, 140, 184, 158, 0x0047BE, 12), 10);
    }
}

TEST(AccountWindow, ItsMethodsOpenTheRechargePageAndItsButtonEndsIt) {
    // A click in the first method opens the recharge centre and keeps the window; the buy
    // button ends it with 1000 without a page.
    HostRun run = Account("click 40 140\nclick 575 268\n", "--enough 1");
    EXPECT_EQ(run.out, "shell open http://my.vemolumio.example/recharge/center.aspx\nresult 1000\n");
    // The recharge button opens the account site and ends with 1001.
    run = Account("click 575 268\n", "--enough 0");
    EXPECT_EQ(run.out, "shell open http://my.vemolumio.example/\nresult 1001\n");
}

}  // namespace fetchhub_test
