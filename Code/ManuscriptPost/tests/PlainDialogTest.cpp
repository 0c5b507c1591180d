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

TEST(EntryTexts, ReadStrictly) {
    struct {
        const wchar_t* entry;
        const wchar_t* id;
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
        EXPECT_EQ(reinterpret_cast<uintptr_t>(e.caller), c.caller) << c.entry;
        EXPECT_EQ(e.number, c.number) << c.entry;
    }
}

// A window that counts the close requests it gets and otherwise stays.
struct CloseCounter {
    static inline int counts[2] = {0, 0};
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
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
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(w, GWLP_USERDATA, slot);
        return w;
    }
};

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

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
    DestroyWindow(popup);
    DestroyWindow(window);
}

constexpr char kPage[] = R"(<html><head><title>投稿页</title></head><body data-view="AllJournals">
<h1>期刊</h1><p>选择一本期刊。</p>
<table><tr id="row_1000000001"><td>一</td></tr><tr id="row_1000000002" class="odd selected"><td>二</td></tr></table>
<span id="handon">classify:local:SDJ</span></body></html>)";

// The caller of a dialog: it records the service's messages and answers the dialog with keys.
struct Caller {
    static inline std::vector<std::vector<LPARAM>> got;
    static inline std::vector<WPARAM> keys;
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == RegisterWindowMessageW(L"InitPaperSubmitWnd") || msg == RegisterWindowMessageW(L"ClosePaperSubmitWnd")) {
            const HWND registered = RunningWindows::Find(L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(hwnd)) + L"#7");
            got.push_back({static_cast<LPARAM>(msg), static_cast<LPARAM>(wp), lp, reinterpret_cast<LPARAM>(registered)});
            if (msg == RegisterWindowMessageW(L"InitPaperSubmitWnd"))
                for (WPARAM k : keys) PostMessageW(reinterpret_cast<HWND>(lp), WM_KEYDOWN, k, 0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
};

class PlainDialog : public ::testing::Test {
protected:
    void SetUp() override {
        page = ProductDir() / "投稿" / "t.html";
        Put(ProductDir(), {{"投稿/t.html", kPage}});
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Caller::Proc;
        wc.lpszClassName = L"VemoDialogCaller";
        RegisterClassW(&wc);
        caller = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        entry = L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(caller)) + L"#7";
    }
    void TearDown() override { DestroyWindow(caller); }
    std::wstring PagePath() const { return GetProductDocumentsPathW() + L"投稿\\t.html"; }
    fs::path page;
    HWND caller = nullptr;
    std::wstring entry;
};

TEST_F(PlainDialog, EndsAsItsCheckAllowsAndTellsItsCaller) {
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
        Caller::keys = c.keys;
        CDlgHtmlOper dialog(PagePath(), "search");
        dialog.m_entry = entry;
        dialog.m_nMode = 1;  // choosing a style: the check is asked
        int checks = 0;
        dialog.m_checkOperation = [&](CDlgHtmlOper* d, unsigned code) {
            EXPECT_EQ(d, &dialog);
            return ++checks == 1 && c.refuseFirst ? 0 : 1;
            (void)code;
        };
        EXPECT_EQ(dialog.DoModal(nullptr), c.result);
        Pump();
        EXPECT_EQ(checks, c.checks);
        ASSERT_EQ(Caller::got.size(), 2u);
        EXPECT_EQ(Caller::got[0][0], static_cast<LPARAM>(RegisterWindowMessageW(L"InitPaperSubmitWnd")));
        EXPECT_EQ(Caller::got[0][1], 7);
        EXPECT_NE(Caller::got[0][2], 0);
        EXPECT_EQ(Caller::got[0][3], Caller::got[0][2]);  // registered under its entry while open
        EXPECT_EQ(Caller::got[1][0], static_cast<LPARAM>(RegisterWindowMessageW(L"ClosePaperSubmitWnd")));
        EXPECT_EQ(Caller::got[1][1], 7);
        EXPECT_EQ(Caller::got[1][3], 0);  // gone from the registry at its end
        EXPECT_EQ(RunningWindows::Find(entry), nullptr);
        EXPECT_EQ(dialog.HandOnText(), "classify:local:SDJ");
        EXPECT_EQ(dialog.SelectedRowKey(), "1000000002");
    }
}

TEST_F(PlainDialog, ACallerThatIsNoWindowGetsNothing) {
    Caller::got.clear();
    CDlgHtmlOper dialog(PagePath(), "search");
    dialog.m_entry = L"t@" + std::to_wstring(reinterpret_cast<uintptr_t>(caller)) + L"x#7";
    ASSERT_NE(dialog.ShowModeless(), nullptr);
    EXPECT_EQ(RunningWindows::Find(dialog.m_entry), dialog.m_hWnd);
    dialog.DestroyWindow();
    Pump();
    EXPECT_TRUE(Caller::got.empty());
    EXPECT_EQ(RunningWindows::Find(dialog.m_entry), nullptr);
}

TEST_F(PlainDialog, IsDrawnWithItsPageAndButtons) {
    CDlgHtmlOper dialog(PagePath(), "search");
    dialog.m_incoming = "从上一窗口";
    ASSERT_NE(dialog.ShowModeless(), nullptr);
    RedrawWindow(dialog.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    wchar_t title[64] = {};
    GetWindowTextW(dialog.m_hWnd, title, 64);
    EXPECT_STREQ(title, L"投稿页");
    RECT client;
    GetClientRect(dialog.m_hWnd, &client);
    EXPECT_EQ(client.right, CDlgHtmlOper::kWidth);
    EXPECT_EQ(client.bottom, CDlgHtmlOper::kHeight);
    auto place = [&](int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog.m_hWnd, id), &r);
        MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT ok = place(IDOK), cancel = place(IDCANCEL), head = place(CDlgHtmlOper::kTitleId),
               text = place(CDlgHtmlOper::kTextId), incoming = place(CDlgHtmlOper::kIncomingId);
    // The buttons side by side at the bottom right, "确定" first; the texts above them.
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LE(cancel.right, client.right - 8);
    EXPECT_GE(ok.top, client.bottom - 50);
    EXPECT_LT(head.bottom, text.top + 1);
    EXPECT_LT(text.bottom, incoming.top + 1);
    EXPECT_LT(incoming.bottom, ok.top + 1);
    auto textOf = [&](int id) {
        wchar_t buf[512] = {};
        GetWindowTextW(GetDlgItem(dialog.m_hWnd, id), buf, 512);
        return std::wstring(buf);
    };
    EXPECT_NE(textOf(CDlgHtmlOper::kTextId).find(L"选择一本期刊。"), std::wstring::npos);
    EXPECT_EQ(textOf(CDlgHtmlOper::kIncomingId), L"从上一窗口");
    EXPECT_EQ(textOf(IDOK), L"确定");
    // The pixels: ink in the caption line, the page's text and each button; the ground between.
    const fs::path png = Root() / "plain.png";
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(dialog.m_hWnd, png.wstring()));
    EXPECT_GT(displayed::DarkPixels(png, head.left, head.top, head.right, head.bottom), 20);
    EXPECT_GT(displayed::DarkPixels(png, text.left, text.top, text.right, text.bottom), 40);
    EXPECT_GT(displayed::DarkPixels(png, incoming.left, incoming.top, incoming.right, incoming.bottom), 20);
    EXPECT_GT(displayed::DarkPixels(png, ok.left + 4, ok.top + 4, ok.right - 4, ok.bottom - 4), 10);
    EXPECT_GT(displayed::DarkPixels(png, cancel.left + 4, cancel.top + 4, cancel.right - 4, cancel.bottom - 4), 10);
    const auto ground = displayed::Rgb(png, 4, client.bottom - 4, 1, 1);
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0], GetSysColor(COLOR_BTNFACE));
}

TEST(RowFiles, AreTheEntriesOfTheCodesCellInItsUnpackFolder) {
    {
        vemo::db::CipherDb db;
        ASSERT_TRUE(db.Open((ProductDir() / "j.db").wstring(), ""));
        ASSERT_TRUE(db.Exec("create table journal(p_id text, p_ename text, p_com_template_c text, p_stytle text);"
                            "insert into journal values('1','JA','w.doc','x.els||y.els'),"
                            "('2','JB','','../up.els|z.els|/abs.els|c:x.els'),('3','..','a.doc','b.els');"))
            << db.Error();
    }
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
        ASSERT_EQ(got->QueryInterface(IID_IHTMLElement, reinterpret_cast<void**>(&element)), S_OK);
        BSTR id = nullptr;
        element->get_id(&id);
        EXPECT_EQ(std::wstring(id, SysStringLen(id)), c.id);
        SysFreeString(id);
        if (c.face == 1) {
            BSTR value = nullptr;
            VARIANT_BOOL checked = VARIANT_FALSE;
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
