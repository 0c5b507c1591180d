// The plain dialog every window definition shows, the entry texts it is opened under, the
// running-window registry and the closing of running windows, the file lists of journal rows.
#include <gtest/gtest.h>

#include <vector>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"
#include "tests/support/DisplayedRun.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// An entry reads id@caller#number, cut at the first "@". The part behind the "@" counts as a whole
// or not at all: "a@12#-3" has a readable 12, yet the bad number drops the caller too, leaving id
// "a", caller 0 and number 0. The id survives every bad tail and may itself be empty, as in
// "@7#1".
TEST(EntryTexts, ReadStrictly) {
    struct {
        const wchar_t* entry;
        const wchar_t* id;
        // The caller is a window handle written in decimal. 4294967295 is the largest value taken;
        // one more gives 0, the same as no caller.
        uintptr_t caller;
        unsigned number;
    } cases[] = {
        {L"a", L"a", 0, 0},
        {L"a@123", L"a", 123, 0},
        {L"a@123#2", L"a", 123, 2},
        {L"a#2", L"a#2", 0, 0},                    // no "@": all of it is the id
        {L"a@", L"a", 0, 0},
        {L"a@12x#2", L"a", 0, 0},                  // not digits: no caller at all
        {L"a@@12", L"a", 0, 0},
        {L"a@12@3", L"a", 0, 0},
        {L"a@12#", L"a", 0, 0},
        {L"a@12#3#4", L"a", 0, 0},
        {L"a@12#-3", L"a", 0, 0},
        {L"a@4294967295#4294967295", L"a", 4294967295u, 4294967295u},
        {L"a@4294967296", L"a", 0, 0},             // beyond 32 bits
        {L"a@1#99999999999", L"a", 0, 0},
        {L"a@ 12", L"a", 0, 0},
        {L"@7#1", L"", 7, 1},
    };
    for (const auto& c : cases) {
        const EntryText e = ParseEntryText(c.entry);
        EXPECT_EQ(e.id, c.id) << c.entry;
        // The handle is compared as a plain number, so the cases need no real windows.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e.caller), c.caller) << c.entry;
        EXPECT_EQ(e.number, c.number) << c.entry;
    }
}

// A window that counts the close requests it gets and otherwise stays.
struct CloseCounter {
    // One counter for each slot, shared by all windows of the class and not reset between steps.
    // Expectations are therefore running totals: slot 0 stands at 1 after the first close and at 2
    // after the second.
    static inline int counts[2] = {0, 0};
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        // The system uses the low four bits of this wParam itself, so they are masked off before
        // comparing. Returning 0 swallows the request; DefWindowProcW would turn it into WM_CLOSE
        // and the window would be gone before the second round.
        if (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == SC_CLOSE) {
            ++counts[GetWindowLongPtrW(hwnd, GWLP_USERDATA)];
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    static HWND Make(int slot, HWND owner) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = L"VemoCloseCounter";
        // Runs on every call. From the second one on the class exists already and registering
        // fails, which does no harm because the first registration stays in force.
        RegisterClassW(&wc);
        // For a WS_POPUP window this parameter names the owner, not a parent. That is what makes
        // the slot 1 window a pop-up of the slot 0 window.
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, slot);
        return w;
    }
};

// Empties this thread's message queue and returns once nothing is left, without waiting. Messages
// posted by a handler meanwhile are handled too. The tests call it wherever a result may depend on
// posted messages.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// The first close is made with no pop-up, the second with a visible one owned by the same window.
// That single second call has to reach both windows, so each counter rises by one.
TEST(RunningWindows, ClosingAsksTheWindowOnceAndItsPopUpFirst) {
    HWND window = CloseCounter::Make(0, nullptr);
    ShowWindow(window, SW_SHOWNA);
    CloseRunningWindow(window);
    Pump();
    EXPECT_EQ(CloseCounter::counts[0], 1);  // sent once, not also posted
    HWND popup = CloseCounter::Make(1, window);
    ShowWindow(popup, SW_SHOWNA);
    CloseRunningWindow(window);
    Pump();
    EXPECT_EQ(CloseCounter::counts[1], 1);
    EXPECT_EQ(CloseCounter::counts[0], 2);
    // The pop-up goes first: destroying an owner destroys its owned windows too, and the handle
    // would then be stale.
    DestroyWindow(popup);
    DestroyWindow(window);
}

// Several tests depend on details here: the size 400 by 150, the row whose class list holds
// "selected" beside "odd" (its key is the id without "row_"), and the element "handon", whose
// absence shows that another page was loaded.
constexpr char kPage[] = R"(<html><head><title>投稿页</title></head><body data-view="AllJournals" dlg_width="400" dlg_height="150">
<h1>期刊</h1><p>选择一本期刊。</p>
<table><tr id="row_1000000001"><td>一</td></tr><tr id="row_1000000002" class="odd selected"><td>二</td></tr></table>
<span id="handon">classify:local:SDJ</span></body></html>)";
// Without the size attributes: the page's own extent.
constexpr char kBarePage[] = R"(<html><head><title>无尺寸</title></head><body><p>一行字。</p><p>第二行。</p></body></html>)";

// The caller of a dialog: it records the service's messages and answers the dialog's page with keys.
struct Caller {
    // One record for each message received: the message, its wParam, its lParam, and the window
    // registered under the caller's entry at that moment. It is static and outlives a test, so
    // each user clears it first.
    static inline std::vector<std::vector<LPARAM>> got;
    // Keys posted to the dialog's page as soon as the opening message arrives. They must be set
    // before the dialog is shown.
    static inline std::vector<WPARAM> keys;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == RegisterWindowMessageW(L"InitPaperSubmitWnd") || msg == RegisterWindowMessageW(L"ClosePaperSubmitWnd")) {
            // The lookup happens inside the handler, because the registry's state at the time of
            // the message is what matters: present at the opening, gone at the closing. The text
            // built here must match the fixture's entry exactly, including "#7", or nothing is
            // found.
            const HWND registered = RunningWindows::Find(L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(hwnd)) + L"#7");
            got.push_back({static_cast<LPARAM>(msg), static_cast<LPARAM>(wp), lp, reinterpret_cast<LPARAM>(registered)});
            if (msg == RegisterWindowMessageW(L"InitPaperSubmitWnd")) {
                HWND page = GetDlgItem(reinterpret_cast<HWND>(lp), CDlgHtmlOper::kPageId);
                // Posted rather than sent, so the keys wait in the queue until this handler has
                // returned and the dialog's own loop fetches them. Two keys are queued together;
                // the second matters only if the first left the dialog open.
                for (WPARAM k : keys) PostMessageW(page, WM_KEYDOWN, k, 0);
            }
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

class PageDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Put(ProductDir(), {{"投稿/t.html", kPage}, {"投稿/bare.html", kBarePage}});
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Caller::Proc;
        wc.lpszClassName = L"VemoDialogCaller";
        RegisterClassW(&wc);
        caller = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // The caller must exist before this line, since its handle becomes part of the text. A
        // handle of 0x1234, for example, gives "t@4660#7".
        entry = L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(caller)) + L"#7";
    }
    void TearDown() override { DestroyWindow(caller); }
    static std::wstring PagePath(const wchar_t* name = L"t.html") { return GetProductDocumentsPathW() + L"投稿\\" + name; }
    HWND caller = nullptr;
    std::wstring entry;
};

// Each key leads to one call of the check, and its answer decides whether the dialog ends. In the
// third case Return is answered with 0 and the dialog stays; Escape is then answered with 1, so
// the result is IDCANCEL after two checks.
TEST_F(PageDialog, EndsAsItsCheckAllowsAndTellsItsCaller) {
    struct {
        std::vector<WPARAM> keys;
        int refuseFirst;
        INT_PTR result;
        int checks;
    } cases[] = {
        {{VK_RETURN}, 0, IDOK, 1},
        {{VK_ESCAPE}, 0, IDCANCEL, 1},
        {{VK_RETURN, VK_ESCAPE}, 1, IDCANCEL, 2},  // OK refused: the dialog stays for the next key
        {{VK_RETURN, VK_RETURN}, 1, IDOK, 2},
    };
    for (const auto& c : cases) {
        Caller::got.clear();
        // Set before DoModal, which returns only when the dialog ends. Without keys in the queue
        // nothing here would end it.
        Caller::keys = c.keys;
        CDlgHtmlOper dialog(PagePath(), "search");
        dialog.m_entry = entry;
        dialog.m_nMode = 1;  // choosing a style: the check is asked
        int checks = 0;
        dialog.m_checkOperation = [&](CDlgHtmlOper* d, unsigned code) {
            EXPECT_EQ(d, &dialog);
            // The "&&" binds tighter than "?:", so 0 is returned only for the first call of a
            // refusing case; later calls return 1.
            return ++checks == 1 && c.refuseFirst ? 0 : 1;
            (void)code;
        };
        EXPECT_EQ(dialog.DoModal(nullptr), c.result);
        // Lets anything still queued after the dialog's end reach the caller before the records
        // are counted.
        Pump();
        EXPECT_EQ(checks, c.checks);
        ASSERT_EQ(Caller::got.size(), 2u);
        EXPECT_EQ(Caller::got[0][0], static_cast<LPARAM>(RegisterWindowMessageW(L"InitPaperSubmitWnd")));
        EXPECT_EQ(Caller::got[0][1], 7);
        EXPECT_NE(Caller::got[0][2], 0);
        EXPECT_EQ(Caller::got[0][3], Caller::got[0][2]);  // registered under its entry while open
        EXPECT_EQ(Caller::got[1][0], static_cast<LPARAM>(RegisterWindowMessageW(L"ClosePaperSubmitWnd")));
        EXPECT_EQ(Caller::got[1][1], 7);
        EXPECT_EQ(Caller::got[1][2], c.result);  // the dialog's result
        EXPECT_EQ(Caller::got[1][3], 0);          // gone from the registry at its end
        EXPECT_EQ(RunningWindows::Find(entry), nullptr);
        // The row the page marks as selected is the selection handed on.
        EXPECT_EQ(dialog.HandOnText(), "1000000002");
        // Read after the window has ended, so the dialog object has to keep the selection beyond
        // the life of its window.
        EXPECT_EQ(dialog.SelectedRowKey(), "1000000002");
    }
}

// A dialog brought to the front (its timer 300, or +103 from the service) while a modal
// dialog of its own runs over it leaves the activation with the modal one; when that one ends,
// the dialog below is active again.
class ModalOver : public CDlgHtmlOper::Observer {
public:
    // The test fills in outer, DocumentReady sets inner, and Probe stores which window was active
    // after the front request.
    HWND outer = nullptr, inner = nullptr, activeAfterFront = nullptr;
    static LRESULT CALLBACK Probe(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_USER) {
            auto* self = reinterpret_cast<ModalOver*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            self->activeAfterFront = GetActiveWindow();
            // Closing the inner dialog is what lets the test's DoModal return, with IDCANCEL.
            // Without it the modal loop would go on running.
            PostMessageW(self->inner, WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    void DocumentReady(CDlgHtmlOper& d) override {
        if (d.m_hWnd == outer) return;
        inner = d.m_hWnd;
        // Both messages go to windows of one thread and leave its queue in the order posted. The
        // probe therefore looks at the activation after the outer dialog has dealt with its
        // request, with no need for a delay.
        PostMessageW(outer, WM_BRING_TO_FRONT, 0, 0);
        PostMessageW(probe, WM_USER, 0, 0);  // once the front request has been handled
    }
    void Ended(CDlgHtmlOper&, unsigned) override {}
    HWND probe = nullptr;
};

TEST_F(PageDialog, ABroughtForwardDialogLeavesTheActivationWithItsModalDialog) {
    CDlgHtmlOper below(PagePath(), "search");
    // The lower dialog is shown and pumped before the observer is set, so that it is already
    // visible when the modal one opens over it.
    ASSERT_NE(below.ShowModeless(), nullptr);
    Pump();
    ASSERT_TRUE(IsWindowVisible(below.m_hWnd));
    ModalOver watch;
    watch.outer = below.m_hWnd;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ModalOver::Probe;
    wc.lpszClassName = L"VemoModalOverProbe";
    RegisterClassW(&wc);
    watch.probe = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(watch.probe, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&watch));
    CDlgHtmlOper::SetObserver(&watch);
    {
        CDlgHtmlOper over(PagePath(L"bare.html"), "");
        EXPECT_EQ(over.DoModal(below.m_hWnd), IDCANCEL);
    }
    // The observer is shared by all dialogs while the watch is a local object. It is taken out
    // before the watch goes away, or a later dialog would call into a dead object.
    CDlgHtmlOper::SetObserver(nullptr);
    ASSERT_NE(watch.inner, nullptr);
    EXPECT_EQ(watch.activeAfterFront, watch.inner);
    EXPECT_EQ(GetActiveWindow(), below.m_hWnd);
    // A modal dialog disables its owner while it runs, so the owner must be enabled again as well
    // as active.
    EXPECT_TRUE(IsWindowEnabled(below.m_hWnd));
    DestroyWindow(watch.probe);
    below.EndWith(2);
    Pump();
}

TEST_F(PageDialog, ACallerThatIsNoWindowGetsNothing) {
    // Three ways to have no caller: a number with a letter behind it, a text without "@", and a
    // well-formed number that belongs to no window.
    for (const std::wstring& id : {L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(caller)) + L"x#7",
                                   std::wstring(L"t#7"), std::wstring(L"t@999999999#7")}) {
        Caller::got.clear();
        CDlgHtmlOper dialog(PagePath(), "search");
        dialog.m_entry = id;
        ASSERT_NE(dialog.ShowModeless(), nullptr);
        Pump();
        // The registry goes by the full entry text, so a dialog is found even when that text
        // yields no usable caller.
        EXPECT_EQ(RunningWindows::Find(dialog.m_entry), dialog.m_hWnd);
        EXPECT_TRUE(dialog.EndWith(1));
        Pump();
        EXPECT_TRUE(Caller::got.empty());
        EXPECT_EQ(RunningWindows::Find(dialog.m_entry), nullptr);
    }
}

TEST_F(PageDialog, TheSameIdTwiceKeepsTheLaterWindowAndEitherEndRemovesIt) {
    // The first pass ends the later window first, the second pass the earlier one. Either way the
    // entry is gone at once, although the other window is still open.
    for (int endFirst = 0; endFirst < 2; ++endFirst) {
        CDlgHtmlOper first(PagePath(), "search"), second(PagePath(), "search");
        first.m_entry = second.m_entry = L"a@1";
        ASSERT_NE(first.ShowModeless(), nullptr);
        ASSERT_NE(second.ShowModeless(), nullptr);
        Pump();
        EXPECT_EQ(FindSubmissionWindow(L"a@1"), second.m_hWnd);
        // Counting goes by the part before the "@". Two windows under one identical text hold a
        // single place, hence 1 and not 2; "a@1" and "a@2" further down count as 2.
        EXPECT_EQ(CountSubmissionWindows(L"a"), 1u);
        (endFirst ? first : second).DestroyWindow();
        EXPECT_EQ(FindSubmissionWindow(L"a@1"), nullptr);
        (endFirst ? second : first).DestroyWindow();
    }
    // Two ids of one name: counted together; closing all but one leaves that one.
    CDlgHtmlOper one(PagePath(), "search"), two(PagePath(), "search");
    one.m_entry = L"a@1";
    two.m_entry = L"a@2";
    ASSERT_NE(one.ShowModeless(), nullptr);
    ASSERT_NE(two.ShowModeless(), nullptr);
    Pump();
    EXPECT_EQ(CountSubmissionWindows(L"a"), 2u);
    // The second argument is the full entry text of the window to leave open.
    CloseSubmissionWindows(L"a", L"a@2");
    Pump();
    EXPECT_EQ(one.m_hWnd, nullptr);
    EXPECT_EQ(FindSubmissionWindow(L"a@2"), two.m_hWnd);
    EXPECT_EQ(CountSubmissionWindows(L"a"), 1u);
    two.DestroyWindow();
}

// The work area and a dialog's frame around a client area.
RECT WorkArea() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

TEST_F(PageDialog, IsSizedFromItsPageCentredAndDrawn) {
    CDlgHtmlOper dialog(PagePath(), "search");
    dialog.m_incoming = "从上一窗口";
    ASSERT_NE(dialog.ShowModeless(), nullptr);
    EXPECT_FALSE(IsWindowVisible(dialog.m_hWnd));  // until the document completed
    Pump();
    ASSERT_TRUE(IsWindowVisible(dialog.m_hWnd));
    wchar_t title[64] = {};
    GetWindowTextW(dialog.m_hWnd, title, 64);
    EXPECT_STREQ(title, L"投稿页");
    RECT client{}, frame{};
    GetClientRect(dialog.m_hWnd, &client);
    GetWindowRect(dialog.m_hWnd, &frame);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 150);
    const RECT work = WorkArea();
    // The whole frame is centred, not the client area. With a work area 1920 wide and a frame of
    // 416, the left edge is (1920 - 416) / 2 = 752. Leaving out the work area's own left and top
    // relies on it starting at 0,0.
    EXPECT_EQ(frame.left, (work.right - (frame.right - frame.left)) / 2);
    EXPECT_EQ(frame.top, (work.bottom - (frame.bottom - frame.top)) / 2);
    // The incoming text of a chain stays with the dialog.
    wchar_t incoming[64] = {};
    GetWindowTextW(GetDlgItem(dialog.m_hWnd, CDlgHtmlOper::kIncomingId), incoming, 64);
    EXPECT_STREQ(incoming, L"从上一窗口");
    // The page fills the client area: ink in the heading and the text, white ground below.
    RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const fs::path png = Root() / "page.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(dialog.m_hWnd, png.wstring()));
    EXPECT_GT(displayed::DarkPixels(png, 0, 0, 400, 50), 40);
    // One pixel near the lower right corner of the 400 by 150 client area, away from the text,
    // which shows that the page's ground reaches that far.
    const auto ground = displayed::Rgb(png, 390, 145, 1, 1);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0], 0xFFFFFFu);
    // A width asked for, then the same size again: the second still lays the page out.
    static int sizes = 0;
    // Static, because a lambda that serves as a window procedure cannot capture anything. The "+"
    // in front of it turns it into a plain function pointer for the cast.
    static WNDPROC before = nullptr;
    before = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        dialog.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_SIZE && w == SIZE_RESTORED) ++sizes;
            return CallWindowProcW(before, h, m, w, l);
        })));
    dialog.ResizeWindow(300);
    GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(client.right, 300);
    // Cleared after the first resize so that only the second is counted. Windows sends no WM_SIZE
    // when a window is set to the size it already has, so the dialog must see to that message
    // itself.
    sizes = 0;
    dialog.ResizeWindow(300);
    EXPECT_EQ(sizes, 1);
    SetWindowLongPtrW(dialog.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(before));
    dialog.DestroyWindow();
}

TEST_F(PageDialog, WithoutSizeAttributesFitsThePageWithinTheWorkArea) {
    CDlgHtmlOper bare(PagePath(L"bare.html"), "search");
    ASSERT_NE(bare.ShowModeless(), nullptr);
    Pump();
    RECT client{}, frame{};
    GetClientRect(bare.m_hWnd, &client);
    GetWindowRect(bare.m_hWnd, &frame);
    vemo::platform::html::PageView* view = bare.Page();
    ASSERT_NE(view, nullptr);
    // Without a height attribute the client area is 20 pixels taller than the laid-out content:
    // content 60 high gives a client height of 80.
    EXPECT_EQ(client.bottom, view->ContentHeight() + 20);
    const RECT work = WorkArea();
    EXPECT_LE(frame.right - frame.left, work.right - work.left);
    EXPECT_EQ(frame.left, (work.right - (frame.right - frame.left)) / 2);
    bare.DestroyWindow();
    // A page another account could write is not shown: the error page is.
    Put(ProductDir(), {{"投稿/open.html", kPage}});
    // The markup is the same as in the normal page and only the permission bits differ, so the
    // refusal can come from nothing else. The missing "handon" below confirms that none of the
    // page's content was used.
    fs::permissions(ProductDir() / "投稿" / "open.html", fs::perms::others_write, fs::perm_options::add);
    CDlgHtmlOper open(PagePath(L"open.html"), "search");
    ASSERT_NE(open.ShowModeless(), nullptr);
    Pump();
    ASSERT_NE(open.Page(), nullptr);
    EXPECT_TRUE(open.Page()->LoadFailed());
    EXPECT_EQ(open.ById(L"handon"), nullptr);
    open.DestroyWindow();
    // A page that is missing: the error page, and the dialog still closes.
    CDlgHtmlOper missing(PagePath(L"none.html"), "search");
    ASSERT_NE(missing.ShowModeless(), nullptr);
    Pump();
    ASSERT_NE(missing.Page(), nullptr);
    EXPECT_TRUE(missing.Page()->LoadFailed());
    // Ending works without a loaded page and takes effect at once: the window handle is already
    // cleared, with no pumping in between.
    EXPECT_TRUE(missing.EndWith(2));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST(RowFiles, AreTheEntriesOfTheCodesCellInItsUnpackFolder) {
    {
        vemo::db::CipherDb db;
        ASSERT_TRUE(db.Open((ProductDir() / "j.db").wstring(), ""));
        // Code 5 reads p_stytle and looks in folder ST; code 0 reads p_com_template_c and looks in
        // folder C. A cell lists names separated by "|", and empty entries are skipped, so
        // "x.els||y.els" gives two files. Of the four names in row 2 only z.els remains.
        ASSERT_TRUE(db.Exec("create table journal(p_id text, p_ename text, p_com_template_c text, p_stytle text);"
                            "insert into journal values('1','JA','w.doc','x.els||y.els'),"
                            "('2','JB','','../up.els|z.els|/abs.els|c:x.els'),('3','..','a.doc','b.els');"))
            << db.Error();
    }
    // Only x.els exists at first. The paths of both names are still returned; the missing y.els
    // shows only in the flag.
    Put(ProductDir(), {{"unzip/JA/ST/x.els", "x"}});
    auto table = std::make_shared<CDBTableData>((ProductDir() / "j.db").string(), "journal");
    ASSERT_TRUE(table->Load());
    CHtmlTableDataTool view("v");
    view.Bind(table, table);
    const std::string product = GetProductDocumentsPathA();
    struct {
        const char* key;
        int code;
        bool result;
        std::vector<std::string> files;
        // Set to 1 only when files are listed and all of them exist. An empty list gives 0.
        int allPresent;
    } cases[] = {
        {"1", 5, true, {product + "unzip\\JA\\ST\\x.els", product + "unzip\\JA\\ST\\y.els"}, 0},
        {"1", 0, true, {product + "unzip\\JA\\C\\w.doc"}, 0},
        {"1", 1, true, {}, 0},                                    // a column the table lacks
        {"2", 5, true, {product + "unzip\\JB\\ST\\z.els"}, 0},  // names leaving the folder are no files
        {"3", 5, true, {}, 0},                                    // an abbreviation that is no folder name
        {"1", 6, false, {"old"}, 1},
        {"1", -1, false, {"old"}, 1},
        {"9", 5, false, {"old"}, 1},
    };
    for (const auto& c : cases) {
        // Both outputs start with recognisable values. A call that returns false must leave them
        // as they were, while one that returns true replaces the list even when it finds nothing.
        std::vector<std::string> files = {"old"};
        int all = 1;
        EXPECT_EQ(view.GetFilePathsByKey(c.key, files, c.code, &all), c.result) << c.key << " " << c.code;
        EXPECT_EQ(files, c.files) << c.key << " " << c.code;
        EXPECT_EQ(all, c.allPresent) << c.key << " " << c.code;
    }
    Put(ProductDir(), {{"unzip/JA/ST/y.els", "y"}});
    std::vector<std::string> files;
    int all = 0;
    EXPECT_TRUE(view.GetFilePathsByKey("1", files, 5, &all));
    EXPECT_EQ(all, 1);
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// The typed access to a page's elements: by index, as an element, an input or a table.
TEST(PageElements, AreTakenByIndexAsTheInterfaceAsked) {
    // The tree holds p, input, table, tbody, tr, td, tr, td at indexes 0 to 7; the parser adds the
    // tbody. An index outside this range gives E_INVALIDARG, an element of the wrong kind
    // E_NOINTERFACE.
    auto doc = std::make_shared<CHtmlDocument>();
    ASSERT_TRUE(doc->writeUtf8("<html><body><p id=\"p1\">甲</p><input id=\"q\" value=\"期刊\" checked>"
                               "<table id=\"t\"><tr id=\"row_1\"><td>a</td></tr><tr id=\"row_2\"><td>b</td></tr></table>"
                               "</body></html>"));
    IHTMLElementCollection* all = nullptr;
    ASSERT_EQ(vemo::platform::html::CreateElementCollection(doc, doc->body().all(), &all), S_OK);
    LONG length = 0;
    ASSERT_EQ(all->get_length(&length), S_OK);
    ASSERT_EQ(length, 8);  // p, input, table, tbody, then each row and its cell
    struct {
        long index;
        int face;  // 0 element, 1 input, 2 table
        HRESULT hr;
        const wchar_t* id;
    } cases[] = {
        {0, 0, S_OK, L"p1"},     {1, 1, S_OK, L"q"},   {2, 2, S_OK, L"t"}, {0, 1, E_NOINTERFACE, nullptr},
        {1, 2, E_NOINTERFACE, nullptr}, {99, 0, E_INVALIDARG, nullptr}, {-1, 0, E_INVALIDARG, nullptr},
    };
    for (const auto& c : cases) {
        // Starts as a non-null dummy, so a null afterwards proves that the call cleared the output
        // on failure.
        IUnknown* got = reinterpret_cast<IUnknown*>(1);
        HRESULT hr = E_UNEXPECTED;
        if (c.face == 0) hr = CDlgHtmlOper::GetElementByIndex(all, c.index, reinterpret_cast<IHTMLElement**>(&got));
        if (c.face == 1) hr = CDlgHtmlOper::GetInputElementByIndex(all, c.index, reinterpret_cast<IHTMLInputElement**>(&got));
        if (c.face == 2) hr = CDlgHtmlOper::GetTableElementByIndex(all, c.index, reinterpret_cast<IHTMLTable**>(&got));
        EXPECT_EQ(hr, c.hr) << c.index << " " << c.face;
        if (!c.id) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        IHTMLElement* element = nullptr;
        // Whichever interface was returned, the id is read through IHTMLElement. This query adds a
        // reference of its own, so a successful case releases twice at its end.
        ASSERT_EQ(got->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element)), S_OK);
        BSTR id = nullptr;
        element->get_id(&id);
        EXPECT_EQ(std::wstring(id, SysStringLen(id)), c.id);
        SysFreeString(id);
        if (c.face == 1) {
            BSTR value = nullptr;
            VARIANT_BOOL checked = VARIANT_FALSE;
            // The pointer was stored through a cast address and already is an IHTMLInputElement.
            // Going through void* takes it back unchanged instead of converting it from IUnknown.
            static_cast<IHTMLInputElement*>(reinterpret_cast<void*>(got))->get_value(&value);
            static_cast<IHTMLInputElement*>(reinterpret_cast<void*>(got))->get_checked(&checked);
            EXPECT_EQ(std::wstring(value, SysStringLen(value)), L"期刊");
            EXPECT_EQ(checked, VARIANT_TRUE);
            SysFreeString(value);
        }
        if (c.face == 2) {
            IHTMLElementCollection* rows = nullptr;
            ASSERT_EQ(static_cast<IHTMLTable*>(reinterpret_cast<void*>(got))->get_rows(&rows), S_OK);
            IHTMLElement* second = nullptr;
            // This collection holds rows alone, so index 1 is the second row, which stands at
            // index 6 in the collection of all elements.
            ASSERT_EQ(CDlgHtmlOper::GetElementByIndex(rows, 1, &second), S_OK);
            BSTR rowId = nullptr;
            second->get_id(&rowId);
            EXPECT_EQ(std::wstring(rowId, SysStringLen(rowId)), L"row_2");
            SysFreeString(rowId);
            second->Release();
            rows->Release();
        }
        element->Release();
        got->Release();
    }
    IHTMLElement* none = reinterpret_cast<IHTMLElement*>(1);
    // A missing output pointer is reported as E_POINTER. A missing collection counts as an
    // unsupported interface instead, and the output is still cleared.
    EXPECT_EQ(CDlgHtmlOper::GetElementByIndex(all, 0, nullptr), E_POINTER);
    EXPECT_EQ(CDlgHtmlOper::GetElementByIndex(nullptr, 0, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // An element is no collection.
    IHTMLElement* first = nullptr;
    ASSERT_EQ(CDlgHtmlOper::GetElementByIndex(all, 0, &first), S_OK);
    none = reinterpret_cast<IHTMLElement*>(1);
    EXPECT_EQ(CDlgHtmlOper::GetElementByIndex(first, 0, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    first->Release();
    all->Release();
}

}  // namespace
}  // namespace vemo::test
