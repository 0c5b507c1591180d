// The window-free logic of the workspace object: percent-encoding, the navigation history
// (also recorded from a worker thread), the pop-up menu's x on the monitors, deletion
// through the shell's trash, and the DOI of a document.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(UrlEncodeA, LettersAndDigitsStayEveryOtherByteIsEncoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"-_.~", "%2D%5F%2E%7E"},
        {"a b/c", "a%20b%2Fc"},
        {"\"<>&'%", "%22%3C%3E%26%27%25"},
        {"\xE6\x96\x87", "%E6%96%87"},  // 文 in UTF-8
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncodeA(in), out) << in;
}

using History = CUndoSupport<int>;

std::vector<int> Back(const History& h) { return h.BackList(); }

TEST(History, KeepsTenBackEntriesBesidesTheCurrentOne) {
    History h;
    h.m_onBack = [](int*) { return 1; };
    h.m_onForward = [](int*) { return 1; };
    for (int i = 1; i <= 11; ++i) h.Record(i);
    EXPECT_EQ(Back(h), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    h.Record(12);
    EXPECT_EQ(Back(h), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(*h.Current(), 12);

    // Back to the oldest, then once more: nothing is current, item 1 is gone for good.
    for (int i = 0; i < 10; ++i) h.GoBack();
    EXPECT_EQ(*h.Current(), 2);
    EXPECT_EQ(h.ForwardCount(), 10);
    h.GoBack();
    EXPECT_EQ(h.Current(), nullptr);
    // Forward then moves nothing into the back list.
    h.GoForward();
    EXPECT_EQ(*h.Current(), 3);
    EXPECT_EQ(h.BackCount(), 0);
    h.GoForward();
    EXPECT_EQ(Back(h), std::vector<int>{3});
    // Recording empties the forward list.
    h.Record(99);
    EXPECT_EQ(h.ForwardCount(), 0);
    EXPECT_EQ(Back(h), (std::vector<int>{3, 4}));
    // Forward without entries changes nothing.
    h.GoForward();
    EXPECT_EQ(*h.Current(), 99);
}

TEST(History, EntriesThatAreNotShownAreSkipped) {
    History h;
    auto shown = [](int* e) { return *e % 2 == 0 ? 1 : 0; };  // odd entries are refused
    h.m_onBack = shown;
    h.m_onForward = shown;
    for (int i : {2, 3, 5, 6}) h.Record(i);
    h.GoBack();
    EXPECT_EQ(*h.Current(), 2);  // 5 and 3 skipped
    EXPECT_EQ(h.ForwardCount(), 3);
    h.GoForward();
    EXPECT_EQ(*h.Current(), 6);  // 3 and 5 skipped again
    EXPECT_EQ(Back(h), (std::vector<int>{2, 3, 5}));
}

// The frame's stand-in: answers WM_USER+1002 with 0 (shown) unless the param is odd, and
// counts what it was asked to show.
std::vector<int> g_frameShown;
LRESULT CALLBACK FrameProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER_SHOW_ITEM) {
        g_frameShown.push_back(static_cast<int>(lParam));
        return lParam % 2;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND MakeFrame() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = L"TestFrame";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"TestFrame", L"frame", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

TEST(GlobalRes, FrameRefusalsAreSkippedAndWorkersRecordOnTheUiThread) {
    setenv("VEMO_HEADLESS", "1", 1);
    CGlobalRes& res = CGlobalRes::Instance();
    // Without a frame an entry is recorded and reads as shown.
    EXPECT_EQ(res.SendNotifyToFrame(nullptr, 2, true), 0);
    HWND frame = MakeFrame();
    ASSERT_TRUE(frame);
    res.SetMainWnd(frame);
    EXPECT_EQ(res.SendNotifyToFrame(nullptr, 3, true), 1);
    EXPECT_EQ(res.SendNotifyToFrame(nullptr, 4, true), 0);
    EXPECT_EQ(res.SendNotifyToFrame(nullptr, 6, false), 0);  // shown, not recorded
    EXPECT_EQ(res.GetBackCount(), 2);

    // A worker's record waits until this thread has taken it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        res.RecordNavigation(SUndoItem{nullptr, 8});
        done = true;
    });
    MSG msg;
    while (!done) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        else
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    worker.join();
    EXPECT_EQ(res.Current()->param, 8);
    EXPECT_EQ(res.GetBackCount(), 3);

    // Back from 8: 4 is shown; back again: 3 is refused by the frame, 2 is shown.
    g_frameShown.clear();
    res.GoBack();
    EXPECT_EQ(res.Current()->param, 4);
    res.GoBack();
    EXPECT_EQ(res.Current()->param, 2);
    EXPECT_EQ(g_frameShown, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(res.GetForwardCount(), 3);

    // Once the frame is gone nothing is sent and requests read as shown.
    DestroyWindow(frame);
    g_frameShown.clear();
    EXPECT_EQ(res.SendNotifyToFrame(nullptr, 5, false), 0);
    EXPECT_TRUE(g_frameShown.empty());
}

TEST(GlobalRes, MenuXIsClampedIntoTheNearestWorkAreaOnlyOffTheMonitors) {
    setenv("VEMO_HEADLESS", "1", 1);
    setenv("VEMO_SCREEN", "1920x1080,1280x1024+1920+0", 1);
    const struct {
        int x, y, want;
    } cases[] = {
        {100, 100, 100},      // on the first monitor
        {2500, 900, 2500},    // on the second
        {-300, 500, 0},       // left of every monitor: the left edge, same y
        {4000, 100, 3200},    // right of the second: its right edge
        {2500, 1050, 2500},   // below the second monitor, within its columns
        {-50, -400, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CGlobalRes::MenuPointX(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_EQ(CGlobalRes::Instance().TrackPopupMenu(nullptr, 0, 1, 1, nullptr), 0);
    unsetenv("VEMO_SCREEN");
}

std::wstring W(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()); }

TEST(GlobalRes, RecycleMovesToTheTrashOrDeletesAndRefusesWhatItWouldCut) {
    fs::path dir = vemo::test::Root() / "docs";
    fs::create_directories(dir / "folder 文件夹");
    vemo::test::WriteFile(dir / "论文 a.pdf", "pdf");
    vemo::test::WriteFile(dir / "folder 文件夹" / "x.txt", "x");
    vemo::test::WriteFile(dir / "gone.txt", "g");

    CGlobalRes& res = CGlobalRes::Instance();
    EXPECT_EQ(res.Recycle(W(dir / "论文 a.pdf"), 0), 0);
    EXPECT_EQ(res.Recycle(W(dir / "folder 文件夹"), 0), 0);
    EXPECT_EQ(res.Recycle(W(dir / "gone.txt"), 1), 0);
    EXPECT_FALSE(fs::exists(dir / "论文 a.pdf"));
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));

    fs::path trash = vemo::test::Root() / "Trash";
    EXPECT_EQ(vemo::test::ReadFile(trash / "files" / "论文 a.pdf"), "pdf");
    EXPECT_EQ(vemo::test::ReadFile(trash / "files" / "folder 文件夹" / "x.txt"), "x");
    std::string info = vemo::test::ReadFile(trash / "info" / "论文 a.pdf.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
    EXPECT_NE(info.find("Path="), std::string::npos);
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
    EXPECT_FALSE(fs::exists(trash / "files" / "gone.txt"));

    // Refused, and nothing is touched: empty and root paths, and a path longer than the
    // shell's 259 characters (cut, it would name the folder "keep").
    fs::path keep = dir / "keep";
    fs::create_directories(keep);
    vemo::test::WriteFile(keep / "k.txt", "k");
    std::wstring longPath = W(keep) + L"/" + std::wstring(300 - W(keep).size(), L'a');
    longPath[W(keep).size()] = L'/';
    const std::pair<std::wstring, int> refused[] = {
        {L"", ERROR_INVALID_PARAMETER},   {L"/", ERROR_INVALID_PARAMETER},
        {L"\\\\", ERROR_INVALID_PARAMETER}, {L"C:\\", ERROR_INVALID_PARAMETER},
        {L"c:", ERROR_INVALID_PARAMETER}, {longPath, ERROR_FILENAME_EXCED_RANGE},
    };
    for (const auto& [path, code] : refused) {
        EXPECT_EQ(res.Recycle(path, 0), code) << vemo::text::WideToUtf8(path);
        EXPECT_EQ(res.Recycle(path, 1), code);
    }
    EXPECT_EQ(vemo::test::ReadFile(keep / "k.txt"), "k");
    // A missing file is the shell's failure.
    EXPECT_NE(res.Recycle(W(dir / "missing.pdf"), 0), 0);
}

// A one-page PDF whose information dictionary names a DOI.
std::string PdfWithDoi(const std::string& doi) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", "<< /doi (" + doi + ") >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    return pdf + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

TEST(GetDocumentDoi, TheReaderFindsTheDoiOrNothing) {
    fs::path dir = vemo::test::Root();
    vemo::test::WriteFile(dir / "with.pdf", PdfWithDoi("10.1000/xyz.123"));
    vemo::test::WriteFile(dir / "without.pdf", PdfWithDoi(""));
    vemo::test::WriteFile(dir / "notes.txt", "10.1000/abc is not a document");
    EXPECT_EQ(GetDocumentDoi(W(dir / "with.pdf")), L"10.1000/xyz.123");
    EXPECT_EQ(GetDocumentDoi(W(dir / "without.pdf")), L"");
    EXPECT_EQ(GetDocumentDoi(W(dir / "notes.txt")), L"");
    EXPECT_EQ(GetDocumentDoi(W(dir / "missing.pdf")), L"");
}

}  // namespace
