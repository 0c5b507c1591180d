// The literature chooser and ILinkAide against the real data server of a temporary root (this
// process's data middle layer, seeded as the programs do) with the real search field control
// (QueryField, registered into the root's registry): the folder listing, the chooser driven on
// its own thread as a user would (check boxes clicked, the search field typed into, OK and
// Cancel), and host-linkaide-select's pictures of the dialog, headless and on Xvfb.

#include <gtest/gtest.h>

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/LinkAide/SelectDlg.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChooserLayout.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TestSupport.h"

namespace {

namespace rv = recordvault_test;
using linkaide::CSelectDlg;
using linkaide::CTreeList;
using vemo::test::BinDir;
using vemo::test::ProgramPath;
using vemo::test::TestBinDir;
using vemo::test::TempDir;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

const std::wstring kUser = L"读者";

std::shared_ptr<SLiteratureInfo> Record(const std::wstring& title, const std::wstring& doi,
                                        const std::wstring& type = L"5", const std::wstring& summary = L"") {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = title;
    r->sDOI = doi;
    r->sStyle = type;
    r->sType = L"CJFD";  // a source database, which is no type
    r->sAuthors = L"作者 " + title.substr(0, 3);
    r->sSummary = summary;
    r->sKeyWord = L"关键 词";
    r->sYear = L"2001";
    return r;
}

// The item of the tree whose column 0 reads `text` (depth first; null when none).
HTREEITEM Find(CTreeList& tree, const std::wstring& text, HTREEITEM from = nullptr) {
    std::vector<HTREEITEM> stack;
    for (HTREEITEM r = from ? tree.GetChild(from) : tree.GetRoot(); r; r = tree.GetNextSibling(r)) stack.push_back(r);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        HTREEITEM i = stack.back();
        stack.pop_back();
        if (std::wstring(tree.GetItemText(i, 0)) == text) return i;
        std::vector<HTREEITEM> children;
        for (HTREEITEM c = tree.GetChild(i); c; c = tree.GetNextSibling(c)) children.push_back(c);
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// The texts of the tree's items in display order with their depth ("  " per level).
std::vector<std::wstring> Outline(CTreeList& tree) {
    std::vector<std::wstring> out;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM first, int depth) {
        for (HTREEITEM i = first; i; i = tree.GetNextSibling(i)) {
            out.push_back(std::wstring(static_cast<size_t>(depth) * 2, L' ') + std::wstring(tree.GetItemText(i, 0)));
            walk(tree.GetChild(i), depth + 1);
        }
    };
    walk(tree.GetRoot(), 0);
    return out;
}

void ClickCheckBox(CTreeList& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    RECT r{};
    std::memcpy(&r, &item, sizeof item);
    SendMessageW(tree.m_hWnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    const int x = r.left - 54 + 20 + 8, y = r.top + 9;
    SendMessageW(tree.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(tree.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

class Chooser : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
        int status = -1;
        ASSERT_EQ(vemo::test::ProgramOutput("vemo-regsvr", {(BinDir() / "libQueryField.so").string()}, &status),
                  "DllRegisterServer 0x00000000\n");
        SetSyncroName(kUser);
        ZySysUser::Instance().SetUser(kUser);
        ISwitchboard& sb = m_vault.sb();
        m_u1 = rv::SeedUnit(sb, kUser, L"单元甲");
        m_a = rv::SeedFolder(sb, kUser, m_u1, m_u1, L"A");
        m_b = rv::SeedFolder(sb, kUser, m_u1, m_a, L"B");
        m_r1 = rv::SeedRecord(sb, kUser, m_u1, m_a, Record(L"The ABC of citing", L"10.1/same"));
        m_r2 = rv::SeedRecord(sb, kUser, m_u1, m_a, Record(L"Second record", L"", L"1"));
        m_r4 = rv::SeedRecord(sb, kUser, m_u1, m_a, Record(L"Untyped", L"", L"", L"第一段\n\n\n\n第二段"));
        m_r3 = rv::SeedRecord(sb, kUser, m_u1, m_b, Record(L"xAbCx notes", L""));
        EXPECT_EQ(sb.CopyLiterature(kUser, m_r1, m_a, m_b, m_u1, m_u1, 0, 0), 0) << "the record filed twice";
        rv::SeedRecord(sb, kUser, m_u1, m_u1, Record(L"At the unit's top", L"10.1/top"));
        m_u2 = rv::SeedUnit(sb, kUser, L"单元乙");
        m_c = rv::SeedFolder(sb, kUser, m_u2, m_u2, L"C");
        m_r5 = rv::SeedRecord(sb, kUser, m_u2, m_c, Record(L"Another abc", L"10.2/x"));
        vemo::test::TakeMessageBoxes();
    }
    void TearDown() override { CSelectDlg::SetHooks({}); }

    // Runs the chooser with `act` once it has loaded; `act` ends it (IDOK accepted or Cancel).
    int Choose(LiteratureStructList& out, int max, std::function<void(CSelectDlg&)> act,
               const std::wstring& title = L"选择对比文献") {
        CSelectDlg::Hooks hooks;
        hooks.loaded = [act](CSelectDlg& dlg) {
            CTreeList& tree = dlg.TreeView().Tree();
            // The folders open, as a user opens them to see their records.
            std::vector<HTREEITEM> stack;
            for (HTREEITEM r = tree.GetRoot(); r; r = tree.GetNextSibling(r)) stack.push_back(r);
            while (!stack.empty()) {
                HTREEITEM i = stack.back();
                stack.pop_back();
                tree.Expand(i, TVE_EXPAND);
                for (HTREEITEM c = tree.GetChild(i); c; c = tree.GetNextSibling(c)) stack.push_back(c);
            }
            act(dlg);
        };
        CSelectDlg::SetHooks(hooks);
        auto aide = ILinkAide::NewObj();
        return aide->SelectLiterature(out, nullptr, title, max);
    }

    rv::VaultWithSwitchboard m_vault;
    std::wstring m_u1, m_u2, m_a, m_b, m_c, m_r1, m_r2, m_r3, m_r4, m_r5;
};

TEST_F(Chooser, AllLiteratureListsFoldersInPreOrderWithTheirPaths) {
    auto aide = ILinkAide::NewObj();
    LiteratureStructList all;
    aide->GetAllLiterature(all);
    std::vector<std::string> got;
    for (const auto& e : all) got.push_back(WideToUtf8(e->sFolderPath + L" " + e->spLiterature->sTitle));
    std::vector<std::string> want = {"单元甲/A The ABC of citing", "单元甲/A Second record", "单元甲/A Untyped",
                                     "单元甲/A/B xAbCx notes", "单元甲/A/B The ABC of citing", "单元乙/C Another abc"};
    // The data server's order of records within a folder is its own; the order of the folders
    // is checked below.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(got), sorted(want));
    ASSERT_EQ(all.size(), want.size());
    // Folders in pre-order: every record of A right before those of B; each unit's records
    // together (the units in the data server's order).
    std::vector<std::wstring> paths;
    for (const auto& e : all)
        if (paths.empty() || paths.back() != e->sFolderPath) paths.push_back(e->sFolderPath);
    ASSERT_EQ(paths.size(), 3u);
    const auto a = std::find(paths.begin(), paths.end(), L"单元甲/A");
    ASSERT_NE(a, paths.end());
    ASSERT_NE(a + 1, paths.end());
    EXPECT_EQ(*(a + 1), L"单元甲/A/B");
    for (const auto& e : all) EXPECT_EQ(e->sVunGuid, e->sFolderPath.rfind(L"单元甲", 0) == 0 ? m_u1 : m_u2);
    // A second object keeps the data layer up after the first goes.
    {
        auto second = ILinkAide::NewObj();
        aide.reset();
        LiteratureStructList again;
        second->GetAllLiterature(again);
        EXPECT_EQ(again.size(), all.size());
    }
    // A user without units gets nothing.
    SetSyncroName(L"无人");
    ZySysUser::Instance().SetUser(L"无人");
    LiteratureStructList none{std::make_shared<SLiteratureStruct>()};
    ILinkAide::NewObj()->GetAllLiterature(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(Chooser, FoldersNestedPastSixtyFourLevelsAreCutAndTheWalkEnds) {
    // A chain of 70 folders with one record each, written by host-vemolumio-seed as another client.
    int status = -1;
    const std::string seeded = vemo::test::ProgramOutput(
        "host-vemolumio-seed", {"--user", "深层", "--units", "1", "--folders", "70", "--depth", "70", "--records", "1"},
        &status);
    ASSERT_EQ(status, 0) << seeded;
    SetSyncroName(L"深层");
    ZySysUser::Instance().SetUser(L"深层");
    LiteratureStructList all;
    ILinkAide::NewObj()->GetAllLiterature(all);
    ASSERT_EQ(all.size(), 64u);
    size_t slashes = 0;
    for (wchar_t c : all.back()->sFolderPath) slashes += c == L'/';
    EXPECT_EQ(slashes, 64u);
}

TEST_F(Chooser, ChecksPropagateAndOkReturnsEachRecordOnceInKeyOrder) {
    LiteratureStructList out;
    std::vector<std::string> steps;
    const int code = Choose(out, 0, [&](CSelectDlg& dlg) {
        CTreeList& tree = dlg.TreeView().Tree();
        // Loaded: the picture gone, the tree shown, OK focused.
        EXPECT_FALSE(dlg.Picture().IsWindowVisible());
        EXPECT_TRUE(dlg.TreeView().IsWindowVisible());
        EXPECT_FALSE(dlg.SearchView().IsWindowVisible());
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, IDOK));
        HTREEITEM u1 = Find(tree, L"单元甲"), a = Find(tree, L"A"), b = Find(tree, L"B");
        ASSERT_TRUE(u1 && a && b);
        ClickCheckBox(tree, u1);
        for (HTREEITEM i : {a, b, Find(tree, L"xAbCx notes"), Find(tree, L"Untyped")}) EXPECT_TRUE(tree.GetCheck(i));
        // Unchecking a record clears its folder, not the folder's parent.
        ClickCheckBox(tree, Find(tree, L"xAbCx notes", b));
        EXPECT_FALSE(tree.GetCheck(b));
        EXPECT_TRUE(tree.GetCheck(a));
        // Each record shows its own data type; one without shows "期刊".
        EXPECT_EQ(std::wstring(tree.GetItemText(Find(tree, L"Second record"), 3)), L"图书");
        EXPECT_EQ(std::wstring(tree.GetItemText(Find(tree, L"The ABC of citing"), 3)), L"期刊");
        EXPECT_EQ(std::wstring(tree.GetItemText(Find(tree, L"Untyped"), 3)), L"期刊");
        dlg.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(code, IDOK);
    // The record filed in A and B comes once; records of one unit with an equal or an empty DOI
    // are all there; in key order (unit, then literature id); folder paths empty.
    std::vector<std::wstring> ids, want = {m_r1, m_r2, m_r4};
    for (const auto& e : out) {
        ids.push_back(e->spLiterature->sLiterGuid);
        EXPECT_EQ(e->sVunGuid, m_u1);
        EXPECT_TRUE(e->sFolderPath.empty());
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want);
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

TEST_F(Chooser, ConfirmRulesKeepTheDialogOpenWithItsChecks) {
    struct Case {
        const char* name;
        int max;
        std::vector<std::wstring> checked;  // titles clicked
        std::vector<std::string> boxes;     // the message boxes of the first OK
        int records;                        // confirmed on the second OK, after one check less
    };
    const std::vector<Case> cases = {
        {"three over two", 2, {L"The ABC of citing", L"Second record", L"Another abc"},
         {"提示|请选择2篇以内的文献。"}, 2},
        {"nothing checked", 2, {}, {"提示|请选择文献！"}, -1},
        {"no limit", 0, {L"Second record", L"Untyped", L"Another abc"}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiteratureStructList out;
        std::vector<std::string> first;
        const int code = Choose(out, c.max, [&](CSelectDlg& dlg) {
            CTreeList& tree = dlg.TreeView().Tree();
            for (const auto& t : c.checked) ClickCheckBox(tree, Find(tree, t));
            dlg.SendMessage(WM_COMMAND, IDOK);
            first = vemo::test::TakeMessageBoxes();
            if (!first.empty()) {
                // Still open, the checks as they were.
                EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
                for (const auto& t : c.checked) EXPECT_TRUE(tree.GetCheck(Find(tree, t)));
                if (c.records < 0) {
                    dlg.SendMessage(WM_COMMAND, IDCANCEL);
                    return;
                }
                ClickCheckBox(tree, Find(tree, c.checked.front()));
                dlg.SendMessage(WM_COMMAND, IDOK);
            }
        });
        EXPECT_EQ(first, c.boxes);
        EXPECT_EQ(code, c.records < 0 ? IDCANCEL : IDOK);
        EXPECT_EQ(static_cast<int>(out.size()), std::max(0, c.records));
    }
}

TEST_F(Chooser, SearchListsHitsUnderTheirUnitsAndClearingReturnsToTheTree) {
    LiteratureStructList out;
    const int code = Choose(out, 0, [&](CSelectDlg& dlg) {
        IQueryField* field = dlg.SearchField();
        ASSERT_TRUE(field);
        CTreeList& tree = dlg.TreeView().Tree();
        ClickCheckBox(tree, Find(tree, L"Second record"));
        // Typed text arrives as the field's change event.
        BSTR abc = SysAllocString(L"ABC");
        field->put_EditText(abc);
        SysFreeString(abc);
        EXPECT_TRUE(dlg.SearchView().IsWindowVisible());
        EXPECT_FALSE(dlg.TreeView().IsWindowVisible());
        // Units in load order (the data server's), their hits in key order.
        std::vector<std::wstring> hits = Outline(dlg.SearchView().Tree());
        const std::vector<std::wstring> first = {L"学习单元 - 单元甲", L"  The ABC of citing", L"  xAbCx notes"};
        const std::vector<std::wstring> second = {L"学习单元 - 单元乙", L"  Another abc"};
        std::vector<std::wstring> want = first;
        want.insert(want.end(), second.begin(), second.end());
        if (!hits.empty() && hits[0] == second[0]) {
            want = second;
            want.insert(want.end(), first.begin(), first.end());
        }
        if (m_r1 > m_r3) std::swap(want[want[0] == first[0] ? 1 : 3], want[want[0] == first[0] ? 2 : 4]);
        EXPECT_EQ(hits, want);
        EXPECT_EQ(dlg.HitCount(), 3);
        // A check in the search view counts on OK while the text stands.
        ClickCheckBox(dlg.SearchView().Tree(), Find(dlg.SearchView().Tree(), L"Another abc"));
        // Text that finds nothing: units stay, empty; Enter in the field says so.
        BSTR none = SysAllocString(L"zzz");
        field->put_EditText(none);
        SysFreeString(none);
        std::vector<std::wstring> units = Outline(dlg.SearchView().Tree());
        std::sort(units.begin(), units.end());
        EXPECT_EQ(units, (std::vector<std::wstring>{L"学习单元 - 单元乙", L"学习单元 - 单元甲"}));
        ULONG edit = 0;
        field->GetWnd(&edit);
        ASSERT_NE(edit, 0u);
        EXPECT_EQ(GetFocus(), reinterpret_cast<HWND>(static_cast<uintptr_t>(edit)));
        dlg.SendMessage(WM_COMMAND, IDOK);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), (std::vector<std::string>{"提示|没有符合条件的检索结果。"}));
        // Cleared: the tree again with its check; Enter with the empty field.
        BSTR empty = SysAllocString(L"");
        field->put_EditText(empty);
        SysFreeString(empty);
        EXPECT_TRUE(dlg.TreeView().IsWindowVisible());
        EXPECT_FALSE(dlg.SearchView().IsWindowVisible());
        EXPECT_TRUE(tree.GetCheck(Find(tree, L"Second record")));
        SetFocus(reinterpret_cast<HWND>(static_cast<uintptr_t>(edit)));
        dlg.SendMessage(WM_COMMAND, IDOK);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), (std::vector<std::string>{"提示|检索词为空。"}));
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        // A text of 50 characters and one of control characters search without harm.
        for (const wchar_t* text : {L"12345678901234567890123456789012345678901234567890", L"\x01\x02\t\x7f"}) {
            BSTR t = SysAllocString(text);
            field->put_EditText(t);
            SysFreeString(t);
            EXPECT_EQ(dlg.HitCount(), 0);
        }
        empty = SysAllocString(L"");  // the one above is freed
        field->put_EditText(empty);
        SysFreeString(empty);
        dlg.GetDlgItem(IDOK)->SetFocus();
        dlg.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(code, IDOK);
    ASSERT_EQ(out.size(), 1u);  // the search view was emptied with its check
    EXPECT_EQ(out[0]->spLiterature->sLiterGuid, m_r2);
}

TEST_F(Chooser, PreviewShowsKeywordsAndTheSummaryWithOneBreakPerFourLineFeeds) {
    EXPECT_EQ(linkaide::PreviewSummary(L"a\n\n\n\nb\n\nc\n\n\n\n\n\nd"), L"a\rb\n\nc\r\n\nd");
    const std::pair<const wchar_t*, const wchar_t*> types[] = {{L"1", L"图书"},  {L"11", L"专利"}, {L"", L"期刊"},
                                                             {L"12", L"期刊"}, {L"x3", L"期刊"}, {L"05", L"期刊"}};
    for (const auto& [type, name] : types) EXPECT_EQ(linkaide::TypeName(type), name) << WideToUtf8(type);
    LiteratureStructList out;
    std::wstring shown;
    Choose(out, 0, [&](CSelectDlg& dlg) {
        CTreeList& tree = dlg.TreeView().Tree();
        tree.SelectItem(Find(tree, L"Untyped"));
        HWND preview = GetDlgItem(dlg.m_hWnd, linkaide::kPreviewId);
        const int n = GetWindowTextLengthW(preview);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        GetWindowTextW(preview, text.data(), n + 1);
        text.resize(static_cast<size_t>(n));
        shown = text;
        dlg.SendMessage(WM_COMMAND, IDCANCEL);
    });
    EXPECT_NE(shown.find(L"关键词:关键 词"), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_NE(shown.find(L"摘要:第一段"), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_EQ(shown.find(L"\n\n"), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_NE(shown.find(L"第二段"), std::wstring::npos);
}

TEST_F(Chooser, CancelWhileLoadingMarksTheCaptionOnceAndEndsWhenTheLoaderStops) {
    static HANDLE gate = nullptr;
    static std::wstring caption;
    gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    caption.clear();
    CSelectDlg::Hooks hooks;
    hooks.beforeLoad = [] { WaitForSingleObject(gate, 30000); };
    hooks.started = [](CSelectDlg& dlg) {
        dlg.PostMessage(WM_COMMAND, IDCANCEL);
        dlg.PostMessage(WM_COMMAND, IDCANCEL);
        // After both cancels: the caption, then the loader may go on.
        SetTimer(dlg.m_hWnd, 9, 1, [](HWND h, UINT, UINT_PTR id, DWORD) {
            KillTimer(h, id);
            wchar_t text[128] = {};
            GetWindowTextW(h, text, 128);
            caption = text;
            SetEvent(gate);
        });
    };
    hooks.loaded = [](CSelectDlg&) { ADD_FAILURE() << "a cancelled chooser went on as loaded"; };
    CSelectDlg::SetHooks(hooks);
    LiteratureStructList out;
    const int code = ILinkAide::NewObj()->SelectLiterature(out, nullptr, L"", 0);
    CloseHandle(gate);
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(caption, L"选择文献 - 正在取消...");
}

// The dialog in host-linkaide-select (a process of its own): loaded, and while the picture plays.
TEST_F(Chooser, HostDrawsTheDialogLoadedAndLoadingHeadlessAndOnADisplay) {
    TempDir dir("chooser");
    const auto loaded = dir.path() / "loaded.png", loading = dir.path() / "loading.png";
    vemo::test::WriteFile(dir.path() / "script.txt", "wait 50\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
    int status = -1;
    const std::string printed = vemo::test::ProgramOutput(
        "host-linkaide-select", {"--user", WideToUtf8(kUser), "--title", "选择引文", "--max", "3", "--snap", loaded.string(),
                            "--snap-loading", loading.string()},
        &status);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "2\n");  // closed: cancelled, nothing chosen

    CImage after, before;
    ASSERT_TRUE(SUCCEEDED(after.Load(loaded.wstring().c_str())));
    ASSERT_TRUE(SUCCEEDED(before.Load(loading.wstring().c_str())));
    // 440 x 256 dialog units.
    EXPECT_EQ(after.GetWidth(), before.GetWidth());
    const double ux = after.GetWidth() / 440.0, uy = after.GetHeight() / 256.0;
    EXPECT_GT(ux, 1.0);
    EXPECT_GT(uy, 1.0);
    auto px = [&](int x, int y) { return POINT{static_cast<int>(x * ux), static_cast<int>(y * uy)}; };
    namespace d = vemo::test::displayed;
    // Loaded: the header row's texts over the tree (7, 20) and grid lines below it.
    const POINT tree = px(7, 20);
    const int row = GetSystemMetrics(SM_CYMENU);
    EXPECT_GT(d::DarkPixels(loaded, tree.x + 2, tree.y + 2, tree.x + 240, tree.y + row), 10);
    EXPECT_GT(d::DarkPixels(loaded, tree.x + 245, tree.y + 2, tree.x + 340, tree.y + row), 10);
    const auto column = d::Rgb(loaded, tree.x + 300, tree.y, 1, 6 * row);
    EXPECT_GE(std::count(column.begin(), column.end(), RGB(198, 198, 198)), 4);
    // Unit rows with text; the waiting text is gone.
    EXPECT_GT(d::DarkPixels(loaded, tree.x + 40, tree.y + row + 2, tree.x + 240, tree.y + 2 * row), 5);
    const POINT wait = px(134, 82);
    EXPECT_EQ(d::DarkPixels(loaded, wait.x, wait.y, wait.x + static_cast<int>(109 * ux), wait.y + static_cast<int>(8 * uy)), 0);
    // Loading: the waiting text and the picture (not the button face), no tree.
    EXPECT_GT(d::DarkPixels(loading, wait.x, wait.y, wait.x + static_cast<int>(109 * ux), wait.y + static_cast<int>(8 * uy)), 10);
    const POINT pic = px(101, 75);
    const auto face = GetSysColor(COLOR_BTNFACE);
    int painted = 0;
    for (uint32_t c : d::Rgb(loading, pic.x, pic.y, 32, 32)) painted += c != face;
    EXPECT_GT(painted, 20);
    EXPECT_EQ(d::DarkPixels(loading, tree.x + 2, tree.y + 2, tree.x + 240, tree.y + row), 0);

    if (!d::Available()) GTEST_SKIP() << "no xvfb-run or import here";
    TempDir shown("chooser-x");
    ASSERT_EQ(d::RunDisplayed(shown.path(), TestBinDir() / "host-linkaide-select", {"--user", WideToUtf8(kUser)},
                              "wait 300\nsnap done.png\nwait 60000\n"),
              0);
    const auto at = d::FindPicture(shown.path() / "root.png", shown.path() / "done.png", 120);
    EXPECT_GE(at.first, 0) << vemo::test::ReadFile(shown.path() / "stderr");
}

// The keyboard and mouse of a user in host-linkaide-select: Enter in the empty search field, typing
// a text there, a check box clicked in the search view, OK.
TEST_F(Chooser, HostTakesTypingEnterAndClicksAsAUserGivesThem) {
    vemo::test::chooser::Layout layout;
    ASSERT_TRUE(vemo::test::chooser::Measure(&layout));
    vemo::test::TakeMessageBoxes();
    TempDir dir("typed");
    // The search view lists the two units' items; the first hit is row 1 at depth 1.
    const std::string script = "wait 50\n" + layout.Click(layout.SearchField()) + "key Return\ntype Another\nwait 50\n" +
                               "snap " + (dir.path() / "search.png").string() + "\n" + layout.Click(layout.CheckBox(0, 0)) +
                               layout.Click(layout.CheckBox(2, 0)) + layout.Click(layout.Ok()) + "close\n";
    vemo::test::WriteFile(dir.path() / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
    int status = -1;
    const std::string printed = vemo::test::ProgramOutput("host-linkaide-select", {"--user", WideToUtf8(kUser)}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vemo::test::TakeMessageBoxes(), (std::vector<std::string>{"提示|检索词为空。"}));
    // Both units' items checked: the one hit, "Another abc", is the choice.
    std::istringstream lines(printed);
    std::string code, record;
    std::getline(lines, code);
    std::getline(lines, record);
    EXPECT_EQ(code, "1") << printed;
    EXPECT_NE(record.find("\"title\":\"Another abc\""), std::string::npos) << printed;
    EXPECT_NE(record.find(WideToUtf8(m_r5)), std::string::npos) << printed;
    EXPECT_FALSE(std::getline(lines, record)) << printed;
    // The search view as drawn: unit items and the hit's row have text.
    const POINT tree = layout.Dlu(7, 20);
    const int row = GetSystemMetrics(SM_CYMENU);
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir.path() / "search.png", tree.x + 40, tree.y + row, tree.x + 240,
                                                tree.y + 4 * row),
              20);
}

// No data server running and none of the user's data: the middle layer starts one over an empty
// database, the chooser loads nothing, shows its empty tree and ends as asked (no wait past it).
TEST(ChooserWithoutServer, AnEmptyTreeAfterLoadingAndTheDialogEnds) {
    TempDir dir("no-server");
    const auto snap = dir.path() / "empty.png";
    vemo::test::WriteFile(dir.path() / "script.txt", "wait 20\nclose\n");
    setenv("VEMO_UI_SCRIPT", (dir.path() / "script.txt").c_str(), 1);
    int status = -1;
    const std::string printed =
        vemo::test::ProgramOutput("host-linkaide-select", {"--user", "无服务", "--snap", snap.string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "2\n");
    CImage png;
    ASSERT_TRUE(SUCCEEDED(png.Load(snap.wstring().c_str())));
    const double ux = png.GetWidth() / 440.0, uy = png.GetHeight() / 256.0;
    const int row = GetSystemMetrics(SM_CYMENU);
    const int x = static_cast<int>(7 * ux), y = static_cast<int>(20 * uy) + 1 + row;
    EXPECT_EQ(vemo::test::displayed::DarkPixels(snap, x + 2, y, x + 400, y + 5 * row), 0);  // no rows
    EXPECT_GT(vemo::test::displayed::DarkPixels(snap, x + 2, y - row, x + 240, y), 10);     // the header
}

TEST_F(Chooser, HostPrintsAllLiteratureAsJsonLines) {
    int status = -1;
    const std::string printed =
        vemo::test::ProgramOutput("host-linkaide-select", {"--user", WideToUtf8(kUser), "--all"}, &status);
    EXPECT_EQ(status, 0);
    std::istringstream in(printed);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "0");
    std::map<std::string, int> perPath;
    int lines = 0;
    while (std::getline(in, line)) {
        Json::Value v;
        std::istringstream one(line);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), one, &v, nullptr)) << line;
        ++perPath[v["path"].asString()];
        ++lines;
        EXPECT_FALSE(v["literature_id"].asString().empty());
        EXPECT_FALSE(v["vun"].asString().empty());
    }
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(perPath["单元甲/A"], 3);
    EXPECT_EQ(perPath["单元甲/A/B"], 2);
    EXPECT_EQ(perPath["单元乙/C"], 1);
}

}  // namespace
