// The reader view's pages drawn in its worker process, on PDF files written here: the window
// answers while a slow page draws, moving on (another page far away, another zoom, the
// document closed) ends that page's drawing, a worker ended from outside is replaced, a page
// past the time bound is an error page, a page past the worker's memory is drawn at a lower
// resolution, and this process lives on; copying a picture, recognising a page's text and
// printing keep the same bounds, and so does reading the pages' text (a page's, a selection's,
// a text's places, the search's).

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "Code/DocReader/ReaderView.h"
#include "Code/DocReader/TextSearch.h"
#include "Code/DocReader/tests/ViewInWindow.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Windows.h"
#include "tests/support/TestSupport.h"

namespace pdf = vemo::platform::reader::testing;
using docreader::ReaderView;

namespace {

// `pages` pages of 600 × 800 points, each a blue square 200 points wide with its lower left
// corner at 100, 100, but for the first when `side` is not 0: a grey image declared `side` ×
// `side` pixels over most of the page, its data cut short (the library draws every pixel of
// it all the same, which takes seconds: 60000 × 60000 about ten).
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

// Two pages of 600 × 800 points: on the first a form drawn 100 times, drawing a form 100 times
// that draws one 100 times that shows "A" (a million letters at one place, whose reading
// takes the library minutes and most of a gigabyte); on the second the line "needle on the
// second page".
bool WriteSlowTextPdf(const std::string& path) {
    const auto stream = [](const std::string& dict, const std::string& content) {
        return "<< " + dict + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    };
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 600 800] ";
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [9 0 R 11 0 R] /Count 2 >>",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                     stream(form + "/Resources << /Font << /F1 3 0 R >> >>", "BT /F1 12 Tf 100 700 Td (A) Tj ET")};
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "/X Do ";
    for (int depth = 1; depth <= 3; ++depth)  // objects 5 to 7, each drawing the one before
        objects.push_back(stream(form + "/Resources << /XObject << /X " + std::to_string(depth + 3) + " 0 R >> >>", hundred));
    objects.push_back(stream("", "/X Do"));  // 8
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /X 7 0 R >> >> "
                      "/Contents 8 0 R >>");
    objects.push_back(stream("", "BT /F1 24 Tf 72 700 Td (needle on the second page) Tj ET"));  // 10
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents 10 0 R >>");
    return pdf::WritePdfObjects(path, objects);
}

// The time bound of the tests of pages past it: the slow pages above always take longer (their
// picture takes the library about ten seconds, their text minutes), while a plain page drawn
// or read by a worker started for it (the worker of a page past the bound is ended) stays
// within it on a loaded machine, the worker's start and its opening of the document included.
constexpr double kShortBound = 2;

// A process as it was when taken: its id and its start time (clock ticks after boot), so that
// an id the system has since given to another process is not taken for the worker.
struct Proc {
    int pid = 0;
    unsigned long long start = 0;
};

unsigned long long StartTime(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');  // after the program's name, which may hold spaces
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

Proc Take(int pid) { return Proc{pid, pid > 0 ? StartTime(pid) : 0}; }

// Still there, a zombie not yet waited for included.
bool Alive(const Proc& p) { return p.pid > 0 && p.start != 0 && StartTime(p.pid) == p.start; }

class ReaderDrawingTest : public docreader::testing::ViewInWindow {
protected:
    ReaderDrawingTest() : ViewInWindow("reader-drawing") {}
    // Serves the thread's messages until `done` holds, at most `ms` milliseconds.
    static bool PumpUntil(const std::function<bool()>& done, int ms = 30000) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            if (done()) break;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return true;
    }
    void Paint() { RedrawWindow(view.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    RECT PageRect(int page) {
        RECT r{};
        EXPECT_TRUE(view.PageRect(page, &r)) << page;
        return r;
    }
    template <typename F>
    void Look(F look) {
        HDC dc = GetDC(view.Window());
        look(dc);
        ReleaseDC(view.Window(), dc);
    }
    // The blue square of a page drawn at zoom 1 (4/3 pixels a point), and the paper beside it.
    void ExpectSquare(int page) {
        const RECT p = PageRect(page);
        Look([&](HDC dc) {
            EXPECT_EQ(GetPixel(dc, p.left + 200 * 4 / 3, p.top + 600 * 4 / 3), RGB(0, 0, 255)) << page;
            EXPECT_EQ(GetPixel(dc, p.left + 450 * 4 / 3, p.top + 600 * 4 / 3), RGB(255, 255, 255)) << page;
        });
    }

};

// This process's page workers alive now (zombies not yet waited for included).
std::set<int> Workers() {
    std::set<int> out;
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state, parent;
        if (stat.substr(open + 1, close - open - 1) == "docreader-pages" && fields >> state >> parent && parent == self)
            out.insert(std::stoi(name));
    }
    return out;
}

TEST_F(ReaderDrawingTest, TheWorkerThatOpensADocumentDrawsItsPagesAndOneSpareWaitsForTheNext) {
    ASSERT_TRUE(WritePagesPdf(File("pages.pdf"), 3, 0));
    // The window started the spare; opening takes it, and the next one starts once the first
    // page is drawn, and that is all.
    const std::set<int> before = Workers();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(Open(File("pages.pdf")));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.DrawnScale(1) > 0; }));
    ExpectSquare(1);
    EXPECT_EQ(view.DrawWorker(), *before.begin());
    EXPECT_EQ(view.DrawWorkersStarted(), 1);
    std::set<int> after;
    ASSERT_TRUE(PumpUntil([&] { return (after = Workers()).size() >= 2; }));
    after.erase(*before.begin());
    EXPECT_EQ(after.size(), 1u);

    // The next document takes that spare, the first's worker ending with its document.
    ASSERT_TRUE(WritePagesPdf(File("more.pdf"), 2, 0));
    const Proc first = Take(view.DrawWorker());
    ASSERT_TRUE(Open(File("more.pdf")));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.DrawnScale(1) > 0; }));
    ExpectSquare(1);
    EXPECT_FALSE(Alive(first));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(view.DrawWorker(), *after.begin());
    // And a new spare, started once the drawing thread has handed that page over (so a moment
    // after it shows), beside the document's worker.
    std::set<int> last;
    ASSERT_TRUE(PumpUntil([&] { return (last = Workers()).size() >= 2; }));
    EXPECT_EQ(last.size(), 2u);
    EXPECT_EQ(last.count(view.DrawWorker()), 1u);
}

TEST_F(ReaderDrawingTest, TheWindowAnswersWhileASlowPageDrawsAndMovingOnEndsItsDrawing) {
    ASSERT_TRUE(WritePagesPdf(File("slow.pdf"), 7, 60000));
    view.SetLayout(4);  // one page at a time
    ASSERT_TRUE(Open(File("slow.pdf")));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.PageUnderWay() == 1 && view.DrawWorker() != 0; }));
    const Proc first = Take(view.DrawWorker());

    // The page's frame and its waiting state are painted, and the window's messages are
    // answered while the worker draws: the page still waits when they have been (a bound on
    // the time they took holds at any load only when generous).
    const auto before = std::chrono::steady_clock::now();
    SendMessageW(view.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    Paint();
    const auto answered = std::chrono::steady_clock::now() - before;
    EXPECT_LT(answered, std::chrono::seconds(10));
    EXPECT_TRUE(Alive(first));
    EXPECT_EQ(view.PagesWaiting(), 1);
    const RECT p = PageRect(1);
    Look([&](HDC dc) {
        EXPECT_EQ(GetPixel(dc, p.left - 1, p.top + 50), RGB(64, 64, 64));  // the frame
        EXPECT_EQ(GetPixel(dc, (p.left + p.right) / 2, (p.top + p.bottom) / 2), ReaderView::kWaitingMark);
        EXPECT_EQ(GetPixel(dc, p.left + 5, p.top + 5), RGB(255, 255, 255));
    });

    // A page far away: the slow one is no longer wanted, its worker ends, the page turned to
    // comes from a new worker without waiting for the slow one.
    ASSERT_TRUE(view.GoToPage(7));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.DrawnScale(7) > 0; }));
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(view.DrawWorkersStarted(), 2);
    EXPECT_EQ(view.PagesWaiting(), 0);
    ExpectSquare(7);

    // Another zoom: the slow page asked at the old zoom is dropped, its worker ended.
    ASSERT_TRUE(view.GoToPage(1));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.PageUnderWay() == 1 && view.DrawWorker() != 0; }));
    const Proc second = Take(view.DrawWorker());
    ASSERT_TRUE(view.SetZoom(1.5));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return !Alive(second); }));
    EXPECT_EQ(view.PagesWaiting(), 1);  // asked again at the new zoom

    // The document closed: its worker ends with it.
    ASSERT_TRUE(PumpUntil([&] { return view.PageUnderWay() == 1 && view.DrawWorker() != 0; }));
    const Proc third = Take(view.DrawWorker());
    view.Close();
    EXPECT_FALSE(Alive(third));
    EXPECT_EQ(view.DrawWorker(), 0);
    EXPECT_EQ(view.PagesWaiting(), 0);
    EXPECT_TRUE(vemo::platform::window::WaitForPendingPaints(0));  // nothing left owed
}

TEST_F(ReaderDrawingTest, AWorkerEndedFromOutsideIsReplacedAndThePageAskedAgain) {
    ASSERT_TRUE(WritePagesPdf(File("slow.pdf"), 7, 60000));
    view.SetLayout(4);
    ASSERT_TRUE(Open(File("slow.pdf")));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.PageUnderWay() == 1 && view.DrawWorker() != 0; }));
    const int first = view.DrawWorker();
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // The page is asked again (at a lower resolution: the worker may have ended for want of
    // memory) of a new worker; a page far from it draws as before.
    ASSERT_TRUE(PumpUntil([&] {
        const int now = view.DrawWorker();
        return view.PageUnderWay() == 1 && now != 0 && now != first;
    }));
    EXPECT_EQ(view.DrawWorkersStarted(), 2);
    EXPECT_EQ(view.PagesWaiting(), 1);
    ASSERT_TRUE(view.GoToPage(7));
    Paint();
    ASSERT_TRUE(PumpUntil([&] { return view.DrawnScale(7) > 0; }));
    ExpectSquare(7);
}

TEST_F(ReaderDrawingTest, APagePastTheTimeBoundIsAnErrorPageAndTheOthersStillDraw) {
    ReaderView::SetDrawLimitsForTests(kShortBound, docreader::PageDrawer::Limits{}.addressSpace);
    ASSERT_TRUE(WritePagesPdf(File("slow.pdf"), 2, 60000));
    view.SetLayout(4);
    ASSERT_TRUE(Open(File("slow.pdf")));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
    EXPECT_EQ(view.DrawnScale(1), 0);
    const RECT p = PageRect(1);
    Look([&](HDC dc) {
        EXPECT_EQ(GetPixel(dc, p.left + 5, p.top + 5), RGB(255, 255, 255));
        int message = 0;
        const int midY = (p.top + p.bottom) / 2;
        for (int y = midY - 12; y < midY + 12; ++y)
            for (int x = p.left; x < p.right; ++x) message += GetRValue(GetPixel(dc, x, y)) < 200;
        EXPECT_GT(message, 20);  // the error page's message
    });
    ASSERT_TRUE(view.GoToPage(2));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
    EXPECT_GT(view.DrawnScale(2), 0);
    ExpectSquare(2);
}

TEST_F(ReaderDrawingTest, APagePastTheWorkersMemoryIsDrawnAtALowerResolution) {
    // At zoom 8 a page's picture takes 220 MB, twice over while it is made and sent (the
    // worker itself takes 100 MB of address space); at half of it a quarter of that.
    ReaderView::SetDrawLimitsForTests(ReaderView::kDrawSeconds, 300ULL << 20);
    ASSERT_TRUE(WritePagesPdf(File("plain.pdf"), 1, 0));
    ASSERT_TRUE(Open(File("plain.pdf")));
    ASSERT_TRUE(view.SetZoom(8));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));
    const double full = 8 * 96.0 / 72.0;
    EXPECT_GT(view.DrawnScale(1), 0);
    EXPECT_LT(view.DrawnScale(1), full);
    // Stretched to the page's size: the square's top edge stands where it stands at zoom 8.
    ASSERT_TRUE(view.ScrollTo(true, 480 * 8 * 4 / 3));
    ASSERT_TRUE(view.ScrollTo(false, 1000));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));
    const RECT q = PageRect(1);
    Look([&](HDC dc) {
        EXPECT_EQ(GetPixel(dc, q.left + 150 * 8 * 4 / 3, q.top + 560 * 8 * 4 / 3), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, q.left + 150 * 8 * 4 / 3, q.top + 490 * 8 * 4 / 3), RGB(255, 255, 255));
    });
}

// Copying a picture, recognising a page's text and printing are drawn by a worker of their own
// within the view's bounds: a page past the time bound gives no picture, no text and no print
// (and leaves no file behind) instead of holding this thread while the library draws it, and
// the other pages still copy and print.
TEST_F(ReaderDrawingTest, CopyRecognitionAndPrintKeepTheTimeBound) {
    ReaderView::SetDrawLimitsForTests(kShortBound, docreader::PageDrawer::Limits{}.addressSpace);
    ASSERT_TRUE(WritePagesPdf(File("slow.pdf"), 2, 60000));
    view.SetLayout(4);
    ASSERT_TRUE(Open(File("slow.pdf")));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
    ASSERT_EQ(view.DrawnScale(1), 0);  // an error page: the picture was never drawn
    view.SetTool(ReaderView::kToolImage);
    auto select = [&](int page, int x0, int y0, int x1, int y1) {  // page points at zoom 1
        const RECT p = PageRect(page);
        SendMessageW(view.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left + x0 * 4 / 3, p.top + y0 * 4 / 3));
        SendMessageW(view.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.left + x1 * 4 / 3, p.top + y1 * 4 / 3));
        SendMessageW(view.Window(), WM_LBUTTONUP, 0, MAKELPARAM(p.left + x1 * 4 / 3, p.top + y1 * 4 / 3));
        ASSERT_EQ(view.SelectionKind(), 2);
    };
    select(1, 60, 60, 300, 300);
    EXPECT_TRUE(view.SelectedPicture().empty());
    EXPECT_EQ(view.RecognizeText(), L"");
    const std::string printed = File("printed.pdf");
    const auto print = [&] {
        HDC printer = CreateDCW(L"WINSPOOL", VEMO_FILE_PRINTER_NAME, nullptr, nullptr);
        const bool ok = view.Print(printer, 1, view.PageCount(), 1, false, vemo::text::Utf8ToWide(printed));
        DeleteDC(printer);
        return ok;
    };
    EXPECT_FALSE(print());
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))  // nor a temporary
        EXPECT_EQ(e.path().filename(), "slow.pdf");

    // Page 2 within the bounds: its square copied.
    ASSERT_TRUE(view.GoToPage(2));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
    select(2, 150, 450, 250, 650);
    const std::vector<BYTE> dib = view.SelectedPicture();
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    const int w = h->biWidth, rows = h->biHeight;
    ASSERT_NEAR(w, 133, 1);
    ASSERT_NEAR(rows, 267, 1);
    const auto* px = reinterpret_cast<const uint32_t*>(h + 1);
    // Bottom-up rows: the paper above the square (page y 450..500), the square below it.
    EXPECT_EQ(px[static_cast<size_t>(rows - 1) * w + 60] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[static_cast<size_t>(10) * w + 60] & 0xFFFFFF, 0x0000FFu);  // blue, as DIB bytes read

    // A document whose pages draw in time prints, each page drawn by the worker (under the
    // view's own bound: a loaded machine may take more than the short one above for a page).
    ReaderView::SetDrawLimitsForTests(ReaderView::kDrawSeconds, docreader::PageDrawer::Limits{}.addressSpace);
    ASSERT_TRUE(WritePagesPdf(File("plain.pdf"), 2, 0));
    ASSERT_TRUE(Open(File("plain.pdf")));
    ASSERT_TRUE(print());
    auto back = vemo::platform::reader::PdfDocument::Open(vemo::text::Utf8ToWide(printed));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PageCount(), 2);
}

// A part of a page past the worker's memory is copied at a lower resolution, stretched to the
// size of the part at the zoom; this process never draws it.
TEST_F(ReaderDrawingTest, APictureCopyPastTheWorkersMemoryComesAtALowerResolution) {
    ReaderView::SetDrawLimitsForTests(ReaderView::kDrawSeconds, 300ULL << 20);
    ASSERT_TRUE(WritePagesPdf(File("plain.pdf"), 1, 0));
    ASSERT_TRUE(Open(File("plain.pdf")));
    ASSERT_TRUE(view.SetZoom(8));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(60000));
    ASSERT_LT(view.DrawnScale(1), 8 * 96.0 / 72.0);  // the view's own picture is a smaller one
    view.SetTool(ReaderView::kToolImage);
    // From the page's top-left corner 600 points across and down (6400 pixels each way: 160 MB
    // at the zoom, more than the worker may have twice over).
    const RECT p = PageRect(1);
    SendMessageW(view.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left, p.top));
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, MAKELPARAM(p.left + 6400, p.top + 6400));
    ASSERT_EQ(view.SelectionKind(), 2);
    const std::vector<BYTE> dib = view.SelectedPicture();
    ASSERT_GT(dib.size(), sizeof(BITMAPINFOHEADER));
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    ASSERT_EQ(h->biWidth, 6400);
    ASSERT_EQ(h->biHeight, 6400);
    const auto* px = reinterpret_cast<const uint32_t*>(h + 1);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(6399 - y) * 6400 + static_cast<size_t>(x)] & 0xFFFFFF; };
    // The square (page points 100..300 across, 500..700 down) where it stands at zoom 8.
    EXPECT_EQ(at(200 * 32 / 3, 560 * 32 / 3), 0x0000FFu);  // blue, as DIB bytes read
    EXPECT_EQ(at(200 * 32 / 3, 480 * 32 / 3), 0xFFFFFFu);
    EXPECT_EQ(at(450 * 32 / 3, 560 * 32 / 3), 0xFFFFFFu);
}

// A page whose text takes past the time bound reads as a page without text, whatever reads it
// (the page's text, its first line, a drag across it, a word's places, words selected, the
// search), and the document's other page reads as before: the window's thread waits for the
// bound, never for the library.
TEST_F(ReaderDrawingTest, APageWhoseTextTakesPastTheTimeBoundReadsAsNoTextAndTheOthersStillRead) {
    ReaderView::SetDrawLimitsForTests(kShortBound, docreader::PageDrawer::Limits{}.addressSpace);
    ASSERT_TRUE(WriteSlowTextPdf(File("slow-text.pdf")));
    view.SetLayout(4);
    ASSERT_TRUE(Open(File("slow-text.pdf")));
    Paint();
    ASSERT_TRUE(vemo::platform::window::WaitForPendingPaints(30000));
    EXPECT_EQ(view.CurrentPageText(), L"");
    EXPECT_EQ(view.FirstLine(1), L"");
    EXPECT_TRUE(view.Find(1, L"A").empty());
    EXPECT_FALSE(view.SelectWords(1, L"A", 1, L"A"));
    const RECT p = PageRect(1);
    SendMessageW(view.Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.left + 10, p.top + 10));
    SendMessageW(view.Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.right - 10, p.bottom - 10));
    SendMessageW(view.Window(), WM_LBUTTONUP, 0, MAKELPARAM(p.right - 10, p.bottom - 10));
    EXPECT_EQ(view.SelectionKind(), 0);
    EXPECT_TRUE(view.SelectionParts().empty());

    EXPECT_EQ(view.FirstLine(2), L"needle on the second page");
    ASSERT_EQ(view.Find(2, L"NEEDLE").size(), 1u);
    const docreader::PageBox needle = view.Find(2, L"needle")[0];
    EXPECT_NEAR(needle.left, 72, 1);
    EXPECT_NEAR(needle.bottom, 100, 8);  // the line's foot, 100 points below the page's top
    ASSERT_TRUE(view.SelectWords(2, L"needle", 2, L"page"));
    EXPECT_EQ(view.SelectedText(), L"needle on the second page");
    ASSERT_TRUE(view.GoToPage(2));
    EXPECT_EQ(view.CurrentPageText(), L"needle on the second page\n");

    // The search passes over the page it cannot read within the bound.
    const std::vector<docreader::TextHit> hits =
        docreader::SearchText(vemo::text::Utf8ToWide(File("slow-text.pdf")), L"second", nullptr, ReaderView::DrawLimits());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].page, 2);
    EXPECT_EQ(hits[0].text.rfind(L"needle on the <H>second</H> page", 0), 0u) << vemo::text::WideToUtf8(hits[0].text);
    view.Close();
}

}  // namespace
