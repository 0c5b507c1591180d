// The engine library's areas of pages, drawn as the programs draw them: the library loaded by
// its full path from the engine's folder and its entries taken by ordinal, and the page-note
// pane's picture of an area (RenderPageAreaToBmp) through it. The pages are drawn by a page
// worker of the document's own, never in this process: an area is the page's own drawing, a
// page past the time bound gives no picture while the document's other pages still do, a page
// past the worker's memory comes at a lower resolution stretched to the area, and the worker
// ends with the document.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Header/Leafscan/LeafscanEntries.h"
#include "Header/Marginalia/PageSnapshot.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;

namespace {

// `pages` pages of 600 × 800 points, each a blue square 200 points wide with its lower left
// corner at 100, 100, but the first when `side` is not 0: a grey image declared `side` × `side`
// pixels over most of the page, its data cut short (the library draws every pixel of it all the
// same, which takes seconds: 60000 × 60000 about ten).
bool WritePagesPdf(const std::string& path, int pages, int side) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 1; i <= pages; ++i) {
        const int page = static_cast<int>(objects.size()) + 1;
        kids += std::to_string(page) + " 0 R ";
        std::string content = "0 0 1 rg 100 100 200 200 re f";
        std::string resources;
        if (i == 1 && side > 0) {
            content = "q 500 0 0 700 50 50 cm /Im1 Do Q";
            resources = " /Resources << /XObject << /Im1 " + std::to_string(page + 2) + " 0 R >> >>";
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800]" + resources + " /Contents " +
                          std::to_string(page + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        if (i == 1 && side > 0)
            objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " +
                              std::to_string(side) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length 0 >>\nstream\n\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return pdf::WritePdfObjects(path, objects);
}

// The processes this one started that are still there (a zombie not yet waited for included).
std::set<int> Children() {
    std::set<int> out;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream in(task.path() / "children");
        int pid = 0;
        while (in >> pid) out.insert(pid);
    }
    return out;
}

std::string ProgramOf(int pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
}

typedef void (*PFN_SetDrawLimits)(double seconds, unsigned long long addressSpace);

class EngineDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine where the installer puts it, linked to the built libraries.
        const fs::path engine = vemo::test::Root() / "Program Files" / "Common Files" / "Ostar" / "Bin";
        fs::create_directories(engine);
        for (const char* lib : {"Leafscan.so", "Pixmill.so"})
            if (!fs::exists(engine / lib)) fs::create_symlink(vemo::test::BinDir() / lib, engine / lib);
        wchar_t folder[MAX_PATH] = {};
        ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, folder)));
        const std::wstring bin = std::wstring(folder) + L"\\Ostar\\Bin\\";
        pixmill = LoadLibraryW((bin + L"Pixmill").c_str());
        leafscan = LoadLibraryW((bin + L"Leafscan").c_str());
        ASSERT_TRUE(pixmill && leafscan);
        open = Entry<PFN_LeafscanOpenWide>(kLeafscanOpenWide);
        close = Entry<PFN_LeafscanClose>(kLeafscanClose);
        draw = Entry<PFN_LeafscanDrawArea>(kLeafscanDrawArea);
        limits = reinterpret_cast<PFN_SetDrawLimits>(GetProcAddress(leafscan, "LeafscanSetDrawLimitsForTests"));
        ASSERT_TRUE(open && close && draw && limits);
    }
    void TearDown() override {
        if (limits) limits(30, 3ULL << 30);
        if (leafscan) FreeLibrary(leafscan);
        if (pixmill) FreeLibrary(pixmill);
    }
    template <typename F>
    F Entry(WORD ordinal) const {
        return reinterpret_cast<F>(GetProcAddress(leafscan, MAKEINTRESOURCEA(ordinal)));
    }
    std::string File(const char* name) const { return (dir.path() / name).string(); }

    // An area drawn through the entry, as the pane draws it: a bitmap of the area's size whose
    // context has its viewport origin at (-x, -y), filled with `ground` first. Its pixels as
    // 0xRRGGBB rows; empty when the entry refused.
    std::vector<unsigned> Area(LeafscanHandle doc, int page, int zoom, int x, int y, int w, int h,
                               COLORREF ground = RGB(0x12, 0x34, 0x56)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        EXPECT_TRUE(bmp && bits);
        if (!bmp || !bits) return {};
        auto* px = static_cast<uint32_t*>(bits);
        const uint32_t fill = (uint32_t{GetRValue(ground)} << 16) | (uint32_t{GetGValue(ground)} << 8) | GetBValue(ground);
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) px[i] = fill;
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bmp);
        SetViewportOrgEx(mem, -x, -y, nullptr);
        const bool drawn = draw(doc, page, mem, 0, zoom, x, y, w, h, 0, 0, 1) != 0;
        SelectObject(mem, old);
        DeleteDC(mem);
        std::vector<unsigned> out;
        if (drawn) {
            out.resize(static_cast<size_t>(w) * h);
            for (size_t i = 0; i < out.size(); ++i) out[i] = px[i] & 0xFFFFFF;
        } else {
            for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)  // a refused area is left as it was
                if ((px[i] & 0xFFFFFF) != fill) {
                    ADD_FAILURE() << "a refused area was drawn on at " << i;
                    break;
                }
        }
        DeleteObject(bmp);
        return out;
    }

    vemo::test::TempDir dir{"engine-drawing"};
    HMODULE pixmill = nullptr, leafscan = nullptr;
    PFN_LeafscanOpenWide open = nullptr;
    PFN_LeafscanClose close = nullptr;
    PFN_LeafscanDrawArea draw = nullptr;
    PFN_SetDrawLimits limits = nullptr;
};

TEST_F(EngineDrawingTest, AnAreaIsThePagesOwnDrawingMadeByAWorkerThatEndsWithTheDocument) {
    ASSERT_TRUE(WritePagesPdf(File("plain.pdf"), 2, 0));
    const std::set<int> before = Children();
    LeafscanHandle doc = open(vemo::text::Utf8ToWide(File("plain.pdf")).c_str());
    ASSERT_TRUE(doc);
    // Poppler's own drawing of page 2 at 100 % and at 150 %.
    auto own = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(File("plain.pdf")));
    ASSERT_TRUE(own);
    struct Case {
        const char* name;
        int zoom, x, y, w, h;
        int cutW, cutH;  // the part of the area on the page
        bool square;     // the area holds some of the blue square
    } cases[] = {
        {"inside the page", 100, 90, 500, 300, 300, 300, 300, true},
        {"the whole page", 100, 0, 0, 800, 1067, 800, 1067, true},
        {"at 150 per cent", 150, 150, 800, 400, 400, 400, 400, true},
        {"past the page's right and bottom edges", 100, 700, 1000, 300, 300, 100, 67, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP whole = own->RenderPage(2, c.zoom / 100.0 * 96.0 / 72.0, RGB(255, 255, 255));
        ASSERT_TRUE(whole);
        DIBSECTION dib{};
        ASSERT_EQ(GetObjectW(whole, sizeof dib, &dib), static_cast<int>(sizeof dib));
        const auto* page = static_cast<const uint32_t*>(dib.dsBm.bmBits);
        const std::vector<unsigned> got = Area(doc, 2, c.zoom, c.x, c.y, c.w, c.h);
        ASSERT_EQ(got.size(), static_cast<size_t>(c.w) * c.h);
        int differing = 0, blue = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const unsigned at = got[static_cast<size_t>(y) * c.w + x];
                if (x >= c.cutW || y >= c.cutH) {  // off the page: left as it was
                    if (at != 0x123456u) ++differing;
                    continue;
                }
                const unsigned want = page[static_cast<size_t>(y + c.y) * dib.dsBm.bmWidth + (x + c.x)] & 0xFFFFFF;
                if (at != want) ++differing;
                if (at == 0x0000FFu) ++blue;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(blue > 0, c.square);
        DeleteObject(whole);
    }
    // The areas came from a page worker of this document, not from this process.
    std::set<int> workers;
    for (int pid : Children())
        if (!before.count(pid) && ProgramOf(pid) == "docreader-pages") workers.insert(pid);
    EXPECT_EQ(workers.size(), 1u);
    close(doc);
    for (int pid : workers) EXPECT_FALSE(Children().count(pid)) << "the worker outlived its document";
}

// A page past the time bound gives no picture, the pane's picture of it is refused with no file
// left, and the document's other page is drawn all the same by a new worker.
TEST_F(EngineDrawingTest, APagePastTheTimeBoundGivesNoPictureAndTheOthersStillDraw) {
    // The slow page takes the library about ten seconds; the other, drawn by a worker started
    // for it, stays within 2 s on a loaded machine, the worker's start included (0.3 s did not).
    limits(2, 3ULL << 30);
    ASSERT_TRUE(WritePagesPdf(File("slow.pdf"), 2, 60000));
    LeafscanHandle doc = open(vemo::text::Utf8ToWide(File("slow.pdf")).c_str());
    ASSERT_TRUE(doc);
    EXPECT_TRUE(Area(doc, 1, 100, 0, 0, 400, 400).empty());
    const std::vector<unsigned> second = Area(doc, 2, 100, 150, 850, 100, 100);
    ASSERT_EQ(second.size(), 100u * 100u);
    EXPECT_EQ(second[50 * 100 + 50], 0x0000FFu);
    close(doc);

    // The page-note pane's picture of an area, through the engine as it loads it.
    const std::wstring path = vemo::text::Utf8ToWide(File("slow.pdf"));
    const fs::path out = dir.path() / "area.bmp";
    EXPECT_EQ(RenderPageAreaToBmp(path, out.wstring(), 1, 0, 0, 400, 400), 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(RenderPageAreaToBmp(path, out.wstring(), 2, 100, 800, 300, 300), 1);
    EXPECT_TRUE(fs::exists(out));
    for (int pid : Children()) EXPECT_NE(ProgramOf(pid), "docreader-pages") << "a worker outlived its picture";
}

// A page past the worker's memory is drawn at a lower resolution and stretched to the area: the
// square stands where it stands at the zoom, and this process never holds the page's picture.
TEST_F(EngineDrawingTest, APagePastTheWorkersMemoryComesAtALowerResolution) {
    limits(30, 300ULL << 20);
    ASSERT_TRUE(WritePagesPdf(File("plain.pdf"), 1, 0));
    LeafscanHandle doc = open(vemo::text::Utf8ToWide(File("plain.pdf")).c_str());
    ASSERT_TRUE(doc);
    // The whole page at 800 per cent: 6400 × 8533 pixels, 218 MB, twice over while it is made
    // and sent; more than the worker may have.
    const int w = 6400, h = 8533;
    const std::vector<unsigned> got = Area(doc, 1, 800, 0, 0, w, h);
    ASSERT_EQ(got.size(), static_cast<size_t>(w) * h);
    auto at = [&](int x, int y) { return got[static_cast<size_t>(y) * w + x]; };
    // The square (points 100..300 across, 500..700 down) at 32/3 pixels a point.
    EXPECT_EQ(at(200 * 32 / 3, 600 * 32 / 3), 0x0000FFu);
    EXPECT_EQ(at(200 * 32 / 3, 480 * 32 / 3), 0xFFFFFFu);
    EXPECT_EQ(at(450 * 32 / 3, 600 * 32 / 3), 0xFFFFFFu);
    close(doc);
}

}  // namespace
