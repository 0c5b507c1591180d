// The record editor in this process, headless, on the add-in's template: what a type change
// rebuilds and what it leaves, and the notices the dialog ignores, seen through the grid and
// the record handed back after OK.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Code/WordLinkX64/Dialogs/EditCitation.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Windows.h"

namespace {

using wordlink::CEditCitation;

// Runs `inside` with the dialog's window once its loop runs, then presses OK.
std::function<void(HWND)>& Inside() {
    static std::function<void(HWND)> inside;
    return inside;
}

INT_PTR RunEditor(CEditCitation& dialog, std::function<void(HWND)> inside) {
    setenv("VEMO_HEADLESS", "1", 1);
    static HWND messenger = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m != WM_APP) return DefWindowProcW(w, m, wp, lp);
            HWND d = GetActiveWindow();
            Inside()(d);
            SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return 0;
        };
        wc.lpszClassName = L"EditorTestMessenger";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }();
    static HWND owner =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    Inside() = std::move(inside);
    PostMessageW(messenger, WM_APP, 0, 0);
    return dialog.DoModal(owner);
}

void ChooseType(HWND d, int position) {
    HWND types = GetDlgItem(d, CEditCitation::kTypeListId);
    SendMessageW(types, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    SendMessageW(d, WM_COMMAND, MAKEWPARAM(CEditCitation::kTypeListId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
}

void Store(HWND d, const wchar_t* label, const wchar_t* value) {
    SendMessageW(d, WMU_CELLEDIT, reinterpret_cast<WPARAM>(value), reinterpret_cast<LPARAM>(label));
}

// A book without a book title shows its title there. Choosing 图书 again rebuilds nothing (the
// emptied title stays empty, the grid keeps its rows); another type rebuilds from the record,
// and 图书 once more fills the empty book title from the title again.
TEST(CitationEditorTypes, TheSelectedTypeRebuildsNothingAnotherRebuildsFromTheRecord) {
    auto record = std::make_shared<SLiteratureInfo>();
    record->sStyle = L"1";
    record->sTitle = L"书名";
    CEditCitation dialog;
    dialog.SetLiterature(record);
    std::wstring afterSame, afterJournal, type;
    int rowsSame = -1;
    const INT_PTR result = RunEditor(dialog, [&](HWND d) {
        auto& grid = dialog.Grid();
        EXPECT_EQ(grid.GetCellText(grid.FindRow(0, L"图书题名"), 1), L"书名");
        Store(d, L"图书题名", L"");
        ChooseType(d, 6);  // 图书, as shown
        afterSame = grid.GetCellText(grid.FindRow(0, L"图书题名"), 1);
        rowsSame = grid.GetRowCount();
        ChooseType(d, 2);  // 期刊
        afterJournal = grid.GetCellText(grid.FindRow(0, L"刊名"), 1);
        ChooseType(d, 6);
        wchar_t text[32] = {};
        GetWindowTextW(GetDlgItem(d, CEditCitation::kTypeListId), text, 32);
        type = text;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(afterSame, L"书名");  // the row as it was shown: not rebuilt
    EXPECT_EQ(rowsSame, 26);
    EXPECT_EQ(afterJournal, L"");
    EXPECT_EQ(type, L"图书");
    std::shared_ptr<SLiteratureInfo> edited;
    dialog.GetLiterature(edited);
    ASSERT_TRUE(edited);
    EXPECT_NE(edited, record);
    EXPECT_EQ(edited->sStyle, L"1");
    EXPECT_EQ(edited->sMedia, L"书名");
    // The caller's record is untouched.
    EXPECT_EQ(record->sMedia, L"");
}

// A label outside the table and a drop-down change on another row than the language change
// nothing; the language's change stores the identifier as decimal text.
TEST(CitationEditorTypes, NoticesOnOtherRowsAndLabelsChangeNothing) {
    auto record = std::make_shared<SLiteratureInfo>();
    record->sStyle = L"5";
    record->sTitle = L"T";
    record->sLCID = L"1033";
    CEditCitation dialog;
    dialog.SetLiterature(record);
    RunEditor(dialog, [&](HWND d) {
        Store(d, L"没有这个字段", L"x");
        Store(d, nullptr, L"x");
        SendMessageW(d, WMU_CELLSELCHANGE, 2052, 0);  // row 0: 标题
        auto& grid = dialog.Grid();
        SendMessageW(d, WMU_CELLSELCHANGE, 2052, grid.GetRowCount() - 1);
    });
    std::shared_ptr<SLiteratureInfo> edited;
    dialog.GetLiterature(edited);
    EXPECT_EQ(edited->sTitle, L"T");
    EXPECT_EQ(edited->sLCID, L"2052");
}

}  // namespace
