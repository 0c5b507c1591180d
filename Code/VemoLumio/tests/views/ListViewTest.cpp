// The literature list view in this process over the real data server: the list state kept
// per folder, the menu over its conditions, copy, cut and paste through the clipboard, the
// clipboard format and its reader, insert into Word, delete, the metadata update's lock
// question and the opening of links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/VemoLumio/Panes/DragDropHelper.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/GridView/GridViewRows.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Menus.h"

using namespace views_test;
using View::CViewLiteratureList;

namespace {

// One message the test's frame window received. What a and b hold depends on the message: the two
// texts of a Word insert, the unit and object guids of an item to show, or for the rest wParam and
// lParam as decimal numbers.
struct FrameMessage {
    UINT msg;
    std::wstring a, b;
};
// Points at the running test's frameMessages and is null between tests. A window procedure has no
// access to the fixture, so FrameProc reaches the list through this pointer and checks it before
// each push.
std::vector<FrameMessage>* g_frame = nullptr;

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_INSERT_REFS_TO_WORD) {
        // The receiver owns both strings: they are copied into the record and then freed here,
        // also when nothing is being recorded. A null BSTR is recorded as empty text, and
        // SysFreeString accepts null.
        BSTR first = reinterpret_cast<BSTR>(w), second = reinterpret_cast<BSTR>(l);
        if (g_frame) g_frame->push_back({m, first ? first : L"", second ? second : L""});
        SysFreeString(first);
        SysFreeString(second);
        return 0;
    }
    if (m == WM_USER_SHOW_ITEM) {
        // The item is only read, not freed. Its guids are copied out, so the record stays valid
        // however long the sender keeps the item.
        const auto* item = reinterpret_cast<const SItemData*>(w);
        if (g_frame && item) g_frame->push_back({m, item->sVunGuid, item->sObjGuid});
        return 0;
    }
    // Takes WM_USER up to WM_USER + 1999. The two messages with pointer parameters must be tested
    // before this, because here they would be recorded as bare numbers and the strings of an
    // insert would not be freed.
    if (m >= WM_USER && m < WM_USER + 2000) {
        if (g_frame) g_frame->push_back({m, std::to_wstring(w), std::to_wstring(l)});
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class ListView : public ViewsVault {
protected:
    // The order matters. The base class is set up first, g_frame is set before the frame window
    // exists because creating a window already calls FrameProc, and the frame is registered as the
    // main window before the container is created and any view is shown.
    void SetUp() override {
        ViewsVault::SetUp();
        INetCourier::Initialize();
        g_frame = &frameMessages;
        WNDCLASSEXW fc{};
        fc.cbSize = sizeof fc;
        fc.lpfnWndProc = FrameProc;
        fc.lpszClassName = L"ListViewTestFrame";
        // The class is registered again for each test and stays registered afterwards. From the
        // second test in one process on, the call fails because the name is taken, and
        // CreateWindowExW uses the class that is already there.
        RegisterClassExW(&fc);
        frame = CreateWindowExW(0, fc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        CGlobalRes::Instance().SetMainWnd(frame);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"ListViewTestTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr,
                              nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        container = std::make_unique<CWndContainer>();
        container->Create(top, RECT{0, 0, 900, 600});
        // Replaces real message boxes, which would block the test. Each box is logged as
        // "caption|text" and takes the next entry of answers; once that is used up the answer is
        // IDOK. With answers = {IDYES, IDOK} the first box gets Yes and the second OK.
        vemo::platform::window::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
            boxes.push_back(caption + L"|" + text);
            const int answer = answers.empty() ? IDOK : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        });
        // The sort map lives in a process-wide object and the clipboard is shared as well, so both
        // are emptied here. Otherwise a sort order or copied records from an earlier test would
        // change what this one sees.
        CGlobalRes::Instance().m_mapItemSort.clear();
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
    }
    // The responder goes first because its lambda captures this fixture. The container is
    // destroyed before the window it was created in, and g_frame is cleared after the frame window
    // is gone, since destroying that window still sends it messages.
    void TearDown() override {
        vemo::platform::window::SetMessageBoxResponder(nullptr);
        container.reset();
        DestroyWindow(top);
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(frame);
        g_frame = nullptr;
        INetCourier::Uninitialize();
    }
    // Shows an item in the container and returns the list view now current, or null when that kind
    // of item is shown by another view. Tests keep using the pointer after switching folders, so
    // they depend on the container reusing one list view.
    CViewLiteratureList* Show(int kind, const std::wstring& vun, const std::wstring& obj) {
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        item->sVunGuid = vun;
        item->sObjGuid = obj;
        // ShowView receives a raw pointer, so the fixture keeps the item alive until the test
        // object itself is destroyed, which is after TearDown has released the container.
        items.push_back(item);
        container->ShowView(item.get(), nullptr);
        return dynamic_cast<CViewLiteratureList*>(container->CurrentView().get());
    }
    CViewLiteratureList* ShowFolder(const std::wstring& folder) { return Show(eItemFolder, unit, folder); }
    // The first text of a row is the record's guid, so this gives the guids in the order the grid
    // shows them, which is what a sort test compares.
    std::vector<std::wstring> Keys(CViewLiteratureList* view) {
        std::vector<std::wstring> out;
        for (int r = 0; r < view->GridView()->GetItemCount(); ++r)
            out.push_back(GridViewRowTexts(view->GridView(), r).at(0));
        return out;
    }
    // The grid reports its selection as sets of guids per unit. Indexing with the test's unit
    // gives an empty set when nothing of that unit is selected.
    std::set<std::wstring> Selected(CViewLiteratureList* view) {
        GridKeyMap keys;
        view->GridView()->GetSelectedKeys(keys);
        return keys[unit];
    }
    // Asks the data server and not the grid, so a test can tell what was really stored from what
    // the view shows.
    std::set<std::wstring> InFolder(const std::wstring& folder) {
        RecordList<SLiteratureListInfo> rows;
        EXPECT_EQ(sb().GetLiteratureListInfo(rows, unit, kUser, folder), 0);
        std::set<std::wstring> out;
        for (const auto& r : rows) out.insert(r->sLiterGuid);
        return out;
    }
    // Turns the context menu into text, one entry per item: "-" for a separator, otherwise the
    // command id in decimal, with " disabled" added when the item is disabled or grayed. The menu
    // is built anew on each call and destroyed here.
    std::vector<std::string> Menu(CViewLiteratureList* view) {
        HMENU menu = view->BuildContextMenu();
        std::vector<std::string> out;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                out.push_back("-");
                continue;
            }
            std::string line = std::to_string(GetMenuItemID(menu, i));
            if (state & (MF_DISABLED | MF_GRAYED)) line += " disabled";
            out.push_back(line);
        }
        DestroyMenu(menu);
        return out;
    }
    std::string ClipboardBytes() {
        std::string bytes;
        // The full name is needed because the member function of the same name hides the platform
        // one. The result stays empty unless the call fills it.
        vemo::platform::controls::ClipboardBytes(LiteratureClipboardFormat(), &bytes);
        return bytes;
    }

    HWND frame = nullptr, top = nullptr;
    std::unique_ptr<CWndContainer> container;
    std::vector<std::shared_ptr<SItemData>> items;
    std::vector<FrameMessage> frameMessages;
    std::vector<std::wstring> boxes;
    std::vector<int> answers;
};

// Gives the bytes expected on the clipboard: UTF-16 with the low byte first, then a two-byte zero.
// "<" becomes 3C 00 00 00. Going through WideToUtf16 keeps this right where wchar_t has 32 bits,
// since a character beyond U+FFFF then becomes a surrogate pair.
std::string Utf16Z(const std::wstring& text) {
    std::string out;
    for (char16_t c : vemo::text::WideToUtf16(text)) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    // Built by count, because appending the literal "\0\0" would stop at its first zero and add
    // nothing.
    out += std::string(2, '\0');
    return out;
}

}  // namespace

TEST_F(ListView, LeavingAndComingBackRestoresSortScrollSelectionFocusAndSearch) {
    std::vector<std::wstring> a;
    for (int i = 0; i < 40; ++i) a.push_back(Seed(folderA, L"题" + std::to_wstring(i)));
    Seed(folderB, L"乙一");
    Seed(folderB, L"乙二");

    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    IGridView* grid = view->GridView();
    ASSERT_EQ(grid->GetItemCount(), 40);
    // Sort by title with a click on its header (the list's window starts below the strip).
    HWND list = GetWindow(view->GetHwnd(), GW_CHILD);
    while (list && GetWindowLongPtrW(list, GWLP_ID) != 201) list = GetWindow(list, GW_HWNDNEXT);
    ASSERT_NE(list, nullptr);
    // y = 10 lies inside the header, which is 30 high, and x = 200 in the title column.
    // SendMessageW returns only after the click has been handled, so the keys read next are
    // already in the new order.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 10));
    const std::vector<std::wstring> sorted = Keys(view);
    view->SetSearchText(L"题1");  // 题1, 题10 to 题19
    ASSERT_EQ(grid->GetItemCount(), 11);
    grid->SelectRows({2, 3});
    grid->FocusItem(unit, FALSE, GridViewRowTexts(grid, 3).at(0));
    // Read back after the focus has been set, so any effect of focusing on the selection is
    // already part of what must be restored.
    const std::set<std::wstring> selected = Selected(view);
    std::wstring focusUnit, focus;
    grid->GetFocusedItem(focusUnit, focus);

    // Another folder, never shown before: unfiltered, unsorted, nothing selected, no search.
    ShowFolder(folderB);
    EXPECT_EQ(grid->GetItemCount(), 2);
    EXPECT_EQ(view->SearchText(), L"");
    EXPECT_TRUE(Selected(view).empty());

    // Back: the search text (stored on the first departure too), the selection and the focus.
    ShowFolder(folderA);
    EXPECT_EQ(view->SearchText(), L"题1");
    EXPECT_EQ(grid->GetItemCount(), 11);
    EXPECT_EQ(Selected(view), selected);
    std::wstring u2, f2;
    grid->GetFocusedItem(u2, f2);
    EXPECT_EQ(f2, focus);

    // Without the search the sort comes back in full.
    view->SetSearchText(L"");
    EXPECT_EQ(grid->GetItemCount(), 40);
    ShowFolder(folderB);
    grid->ScrollRows(0, 0);
    ShowFolder(folderA);
    EXPECT_EQ(Keys(view), sorted);
    // A scroll position is kept: the list of 40 rows shown from row 10.
    grid->ScrollRows(0, 10);
    ShowFolder(folderB);
    ShowFolder(folderA);
    EXPECT_EQ(grid->GetScrollPos(1), 10);
}

TEST_F(ListView, TheMenuFollowsSelectionKindClipboardFileAndLink) {
    const std::wstring withFile = Seed(folderA, L"有全文", true, L"https://example.org/1");
    const std::wstring bare = Seed(folderA, L"无全文");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    IGridView* grid = view->GridView();
    // Rows are looked up by guid, so the test does not depend on the order in which the grid lists
    // the two records.
    const int fileRow = grid->FindRowByKey(withFile, unit, FALSE), bareRow = grid->FindRowByKey(bare, unit, FALSE);
    using M = std::vector<std::string>;
    // The commands that end the menu of a folder and of an open unit. They are kept apart so that
    // each case spells out just the part that varies; TempRead shows only the last two of them.
    const M tail = {"32951", "32952", "-", "32933", "32934"};
    auto with = [](M head, const M& rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    // Nothing selected, nothing copied.
    EXPECT_EQ(Menu(view), with({"32928", "32979", "-"}, tail));
    // One record with its full text and a link.
    grid->SelectRows({fileRow});
    EXPECT_EQ(Menu(view), with({"32920", "32922", "-", "32923", "32924", "-", "32925", "-", "32927", "-", "32928",
                                "32979", "-", "32929", "32930", "32971", "32932", "-"},
                               tail));
    // One record without either: attach and download, the link command disabled.
    grid->SelectRows({bareRow});
    EXPECT_EQ(Menu(view), with({"32920", "32921", "32870", "32922", "-", "32923", "32924", "-", "32925 disabled", "-",
                                "32927", "-", "32928", "32979", "-", "32929", "32930", "32971", "32932", "-"},
                               tail));
    // Both: no attach, no properties; copied literature on the clipboard offers the paste.
    grid->SelectRows({fileRow, bareRow});
    // The copied records stay on the clipboard for the rest of this test. When 32931 is absent
    // from the open unit's menu and from TempRead's, the reason is the kind of view and not an
    // empty clipboard.
    view->OnCommand(View::kCmdCopy);
    EXPECT_EQ(Menu(view), with({"32920", "32870", "32922", "-", "32923", "32924", "-", "32925", "-", "32927", "-",
                                "32928", "32979", "-", "32929", "32930", "32971", "32931", "-"},
                               tail));
    grid->SelectRows({});
    EXPECT_EQ(Menu(view), with({"32928", "32979", "32931", "-"}, tail));
    // The open unit: no cut, no paste; "show in its folder" for one record.
    CViewLiteratureList* unitView = Show(eItemVunOpened, unit, unit);
    ASSERT_NE(unitView, nullptr);
    unitView->GridView()->SelectRows({unitView->GridView()->FindRowByKey(withFile, unit, FALSE)});
    EXPECT_EQ(Menu(unitView), with({"32920", "32922", "-", "32923", "32924", "-", "32925", "-", "32926", "32927", "-",
                                    "32928", "32979", "-", "32929", "32930", "32932", "-"},
                                   tail));
    // TempRead: no export, no duplicate checks, no paste.
    CViewLiteratureList* temp = Show(eItemTempRead, kTempReadGuid, kTempReadGuid);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(Menu(temp), (M{"32933", "32934"}));
}

TEST_F(ListView, CopyThenPasteCopiesCutThenPasteMovesAndTheBytesAreExact) {
    const std::wstring r1 = Seed(folderA, L"一"), r2 = Seed(folderA, L"二");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    view->GridView()->SelectAll();
    view->OnCommand(View::kCmdCopy);
    // The selection is written in ascending guid order, not in the order of seeding or of the
    // rows, so the expected text needs the smaller guid first. The bindings refer to r1 and r2,
    // which live as long as the test.
    const auto [first, second] = std::minmax(r1, r2);
    auto item = [&](const std::wstring& id, const std::wstring& folder, int cut) {
        return L"<CopyItem id=\"" + id + L"\" foderid=\"" + folder + L"\" type=\"4\" vunuuid=\"" + unit + L"\" bCut=\"" +
               std::to_wstring(cut) + L"\"/>";
    };
    // Compares the whole block byte for byte: the attribute order, the line end after the root
    // element and the final zero are all part of the format.
    EXPECT_EQ(ClipboardBytes(),
              Utf16Z(L"<ClipBoardData>" + item(first, folderA, 0) + item(second, folderA, 0) + L"</ClipBoardData>\r\n"));

    ShowFolder(folderB);
    view->OnCommand(View::kCmdPaste);
    // The same two guids are now in both folders. Pasting a copy puts the existing records into a
    // second folder and does not create records with new guids.
    EXPECT_EQ(InFolder(folderB), (std::set<std::wstring>{r1, r2}));
    EXPECT_EQ(InFolder(folderA), (std::set<std::wstring>{r1, r2}));
    EXPECT_EQ(view->GridView()->GetItemCount(), 2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), L"提示|已粘贴2项资料。");

    // Cut r1 from A and paste into a third folder: moved, and gone from the clipboard.
    const std::wstring folderC = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹三");
    ShowFolder(folderA);
    // At this point r1 is in both A and B. The cut entry names folder A as its source, so the
    // paste takes the record out of A.
    view->GridView()->SelectRows({view->GridView()->FindRowByKey(r1, unit, FALSE)});
    view->OnCommand(View::kCmdCut);
    EXPECT_EQ(ClipboardBytes(), Utf16Z(L"<ClipBoardData>" + item(r1, folderA, 1) + L"</ClipBoardData>\r\n"));
    ShowFolder(folderC);
    view->OnCommand(View::kCmdPaste);
    EXPECT_EQ(InFolder(folderC), (std::set<std::wstring>{r1}));
    EXPECT_EQ(InFolder(folderA), (std::set<std::wstring>{r2}));
    // Only the empty root element is left after a cut has been pasted, so a second paste finds no
    // entry to move again. The copy earlier in this test has no such check.
    EXPECT_EQ(ClipboardBytes(), Utf16Z(L"<ClipBoardData/>\r\n"));
    // Pasting what is already there selects its row.
    ShowFolder(folderA);
    // After the move folder A holds only r2, so row 0 is that record. Folder B still has it from
    // the first paste.
    view->GridView()->SelectRows({0});
    view->OnCommand(View::kCmdCopy);
    ShowFolder(folderB);
    view->OnCommand(View::kCmdPaste);
    EXPECT_EQ(Selected(view), (std::set<std::wstring>{r2}));
}

TEST_F(ListView, TheReaderTakesWhatTheWriterMakesAndRefusesWhatIsMalformed) {
    // Two spellings of an id that the reader must accept: 32 hexadecimal digits without
    // separators, and the braced form with dashes. The word TempRead is accepted in place of a
    // guid as well.
    const std::wstring g1(32, L'A'), g2 = L"{0123ABCD-0000-4000-8000-00000000FFFF}";
    ClipBrdItems written = {std::make_shared<SClipBrdData>(SClipBrdData{g1, L"TempRead", 4, L"TempRead", 0}),
                            std::make_shared<SClipBrdData>(SClipBrdData{g2, g1, 4, g1, 1})};
    ASSERT_TRUE(CopyLiteratureToClipboard(nullptr, written));
    ClipBrdItems read;
    ASSERT_TRUE(ReadClipboardItems(nullptr, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1]->sLiterGuid, g2);
    EXPECT_EQ(read[1]->bCut, 1);
    EXPECT_EQ(read[0]->sFolderGuid, L"TempRead");

    // parses is the expected return value and entries the number of items read. They differ on
    // purpose: well-formed XML whose only entry is refused still returns true, with no items.
    struct Case {
        std::wstring xml;
        bool parses;
        size_t entries;
    };
    // The folder and unit attributes shared by most cases. The text starts with a space so that it
    // can follow the element name or another attribute directly.
    const std::wstring id = L" foderid=\"" + g1 + L"\" vunuuid=\"" + g1 + L"\"";
    // Broken or empty XML fails as a whole. An entry without an id, or with an id or folder that
    // is not in guid form, is dropped alone. The last case shows that entries are found at any
    // depth and under any root name.
    for (const Case& c : std::vector<Case>{
             {L"<ClipBoardData><CopyItem", false, 0},
             {L"", false, 0},
             {L"<ClipBoardData><CopyItem id=\"" + g1 + L"\"" + id + L"/></ClipBoardData>", true, 1},  // type, bCut 0
             {L"<ClipBoardData><CopyItem" + id + L" type=\"4\"/></ClipBoardData>", true, 0},         // no id
             {L"<ClipBoardData><CopyItem id=\"../../etc\"" + id + L"/></ClipBoardData>", true, 0},
             {L"<ClipBoardData><CopyItem id=\"" + g1 + L"\" foderid=\"x' or 1=1\" vunuuid=\"" + g1 + L"\"/></ClipBoardData>",
              true, 0},
             {L"<Other><x><CopyItem id=\"" + g1 + L"\"" + id + L"/></x></Other>", true, 1},
         }) {
        ClipBrdItems items;
        EXPECT_EQ(ParseClipboardXml(c.xml, items), c.parses) << U(c.xml);
        EXPECT_EQ(items.size(), c.entries) << U(c.xml);
        // Both cases that give one entry leave out type and bCut, so each must read as 0 and not
        // as an uninitialised value.
        if (c.entries == 1 && c.xml.find(L"type") == std::wstring::npos) {
            EXPECT_EQ(items[0]->nType, 0);
            EXPECT_EQ(items[0]->bCut, 0);
        }
    }
    // A block without a terminating zero and of an odd size, and one of garbage: no crash,
    // the entries kept as they were on a refusal.
    const std::string odd("<\0C\0l", 5);
    // Five bytes are two UTF-16 units and half of a third. The length is given explicitly, since a
    // string built from the literal alone would end at its first zero byte.
    vemo::platform::controls::SetClipboardBytes(LiteratureClipboardFormat(), odd);
    ClipBrdItems kept = written;
    EXPECT_FALSE(ReadClipboardItems(nullptr, kept));
    vemo::platform::controls::SetClipboardBytes(LiteratureClipboardFormat(), std::string(1 << 20, '\x7f'));
    EXPECT_FALSE(ReadClipboardItems(nullptr, kept));
    // No data of the format: FALSE, entries untouched.
    vemo::platform::controls::SetClipboardText(L"plain");
    kept = written;
    EXPECT_FALSE(ReadClipboardItems(nullptr, kept));
    EXPECT_EQ(kept.size(), 2u);
}

TEST_F(ListView, InsertIntoWordPostsTheUnitsAndDoisAsXml) {
    const std::wstring r1 = Seed(folderA, L"一"), r2 = Seed(folderA, L"二");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    // This call has no check of its own. The single message expected further down covers it,
    // because a message sent for the empty selection would make two.
    view->OnCommand(View::kCmdInsertToWord);  // nothing selected: nothing posted
    view->GridView()->SelectAll();
    view->OnCommand(View::kCmdInsertToWord);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    // The fixture records each message in the WM_USER range that reaches the frame, so the inserts
    // are picked out before they are counted.
    std::vector<FrameMessage> posted;
    for (const auto& f : frameMessages)
        if (f.msg == WM_USER_INSERT_REFS_TO_WORD) posted.push_back(f);
    ASSERT_EQ(posted.size(), 1u);
    std::shared_ptr<SLiteratureInfo> a, b;
    // The DOIs are read from the server and taken in ascending guid order, the order in which the
    // selected records are written to the XML.
    ASSERT_EQ(sb().GetLiteratureInfo(a, unit, kUser, std::min(r1, r2), -1, -1), 0);
    ASSERT_EQ(sb().GetLiteratureInfo(b, unit, kUser, std::max(r1, r2), -1, -1), 0);
    EXPECT_EQ(posted[0].a, unit);
    EXPECT_EQ(posted[0].b, L"<VunUuids><VunUuid id=\"" + unit + L"\"><DOI>" + a->sDOI + L"</DOI><DOI>" + b->sDOI +
                               L"</DOI></VunUuid></VunUuids>\r\n");
}

TEST_F(ListView, DeleteAsksThenRemovesToTheBinAndWithNothingSelectedDoesNothing) {
    Seed(folderA, L"一");
    Seed(folderA, L"二");
    const std::wstring keep = Seed(folderA, L"三");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    // The Delete key with nothing selected: no question, nothing removed.
    HWND grid = GetWindow(view->GetHwnd(), GW_CHILD);
    while (grid && GetWindowLongPtrW(grid, GWLP_ID) != 201) grid = GetWindow(grid, GW_HWNDNEXT);
    // The message is handed straight to PreTranslateMessage, where the view handles the key, and
    // does not pass through the queue. The same structure is used again below for the deletion
    // that is confirmed.
    MSG key{grid, WM_KEYDOWN, VK_DELETE, 0, 0, {}};
    view->PreTranslateMessage(&key);
    EXPECT_TRUE(boxes.empty());
    // Answered No: nothing happens.
    view->GridView()->SelectRows({0, 1, 2});
    // Clears the selected state of one record by its guid. All three rows are selected first
    // because it is not known which row it occupies; two records remain selected.
    view->GridView()->SetItemState(keep, 0, LVIS_SELECTED);
    answers = {IDNO};
    view->OnCommand(View::kCmdDelete);
    EXPECT_EQ(InFolder(folderA).size(), 3u);
    // Answered Yes: the operation runs and reports.
    answers = {IDYES, IDOK};
    // Nothing is selected anew after the answer No, so this also shows that a declined deletion
    // keeps the selection. The first answer goes to the question, the second to the report at the
    // end.
    view->PreTranslateMessage(&key);
    EXPECT_EQ(InFolder(folderA), (std::set<std::wstring>{keep}));
    EXPECT_EQ(view->GridView()->GetItemCount(), 1);
    int trash = 0;
    ASSERT_EQ(sb().GetTrashNum(trash, unit, kUser), 0);
    EXPECT_EQ(trash, 2);
    // The question appears twice, once from the menu command and once from the key, with the same
    // text. The report comes only after the confirmed run.
    const std::vector<std::wstring> expected = {
        L"确定删除文献|是否删除选中的这 2 篇文献？\r\n本地计算机上的文献仍然保留。",
        L"确定删除文献|是否删除选中的这 2 篇文献？\r\n本地计算机上的文献仍然保留。",
        L"提示|已删除2项资料到回收站。"};
    EXPECT_EQ(boxes, expected);
}

TEST_F(ListView, TheMetadataUpdateAsksAboutLockedRecordsAndTakesOnlyWhatTheAnswerAllows) {
    const std::wstring r1 = Seed(folderA, L"一"), r2 = Seed(folderA, L"二");
    // Sets the lock directly on the server, with mask 128 selecting the lock field. An ASSERT
    // returns from the enclosing function without a value, so it fits this lambda but not the next
    // one, which returns a result and uses EXPECT.
    auto lock = [&](const std::wstring& guid) {
        auto state = std::make_shared<SLiteratureRelate>();
        state->sLiterGuid = guid;
        state->nLocked = 1;
        state->nMask = 128;
        ASSERT_EQ(sb().UpdateLiteratureAppendix(state, unit, kUser, L"", 1), 0);
    };
    auto locked = [&](const std::wstring& guid) {
        std::shared_ptr<SLiteratureRelate> state;
        EXPECT_EQ(sb().GetLiteratureAppendix(state, unit, kUser, guid, 128), 0);
        return state && state->nLocked;
    };
    lock(r1);
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    IGridView* grid = view->GridView();
    using Sets = std::map<std::wstring, std::set<std::wstring>>;
    // One locked record, answered No: an empty set (the update is still queued, empty).
    grid->SelectRows({grid->FindRowByKey(r1, unit, FALSE)});
    answers = {IDNO};
    EXPECT_EQ(view->CollectUpdateSets(), (Sets{{unit, {}}}));
    EXPECT_EQ(boxes.back(), L"更新题录|题录信息已锁定，\n是否解锁并更新题录信息?");
    EXPECT_TRUE(locked(r1));
    // Several with one unlocked: only that one, no question.
    boxes.clear();
    grid->SelectAll();
    EXPECT_EQ(view->CollectUpdateSets(), (Sets{{unit, {r2}}}));
    EXPECT_TRUE(boxes.empty());
    // All locked: the question; Yes unlocks and takes both.
    lock(r2);
    answers = {IDYES};
    EXPECT_EQ(view->CollectUpdateSets(), (Sets{{unit, {r1, r2}}}));
    EXPECT_EQ(boxes.back(), L"更新题录|选中的多条题录信息已锁定，\n是否解锁并更新所有题录信息?");
    EXPECT_FALSE(locked(r1));
    EXPECT_FALSE(locked(r2));
}

TEST_F(ListView, OnlyWebAndMailLinksAreOpenedAndOnlyAsTheDocument) {
    // The replaced text occurs twice in this link, in the path and in the query, and both places
    // are expected to change. The second link starts with that text and has no scheme, so it stays
    // unopened even after the replacement.
    const std::wstring web = Seed(folderA, L"网", false, L"https://example.org/trel/detail?id=1&b=trel/detail");
    const std::wstring first = Seed(folderA, L"首", false, L"trel/detail/x");
    const std::wstring file = Seed(folderA, L"文件", false, L"file:///bin/sh");
    const std::wstring program = Seed(folderA, L"程序", false, L"/usr/bin/xterm");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    const auto log = vemo::test::Root() / "shell.log";
    // The log gets one line for each program start. Removing it first means the count below covers
    // this test alone; remove does not fail when the file is absent.
    std::filesystem::remove(log);
    for (const std::wstring& guid : {web, first, file, program}) {
        view->GridView()->SelectRows({view->GridView()->FindRowByKey(guid, unit, FALSE)});
        view->OnCommand(View::kCmdOpenLink);
    }
    const std::vector<std::string> calls = Lines(vemo::test::ReadFile(log));
    ASSERT_EQ(calls.size(), 1u);
    // The program is the browser, the link its one parameter, with "trel/detail" replaced.
    EXPECT_NE(calls[0].find("\tOpen\tiexplore.exe\thttps://example.org/vexta/detail?id=1&b=vexta/detail\t"),
              std::string::npos)
        << calls[0];
}

// For a single item the percentage decides: 99 is a finished run, while 20 or 50 gives the cancel
// text. With three items at 60 percent the count already done is reported. TempRead's text does
// not mention the bin, and a count of 0 gives no text.
TEST(ProgressTexts, CountsCancelAndKinds) {
    struct Case {
        int code, kind, count, percent;
        std::wstring text;
    };
    for (const Case& c : std::vector<Case>{
             {1, eItemFolder, 1, 99, L"已删除1项资料到回收站。"},
             {1, eItemFolder, 1, 20, L"取消删除"},
             {1, eItemFolder, 3, 60, L"已删除3项资料到回收站。"},
             {1, eItemTempRead, 2, 99, L"已删除2项资料。"},
             {1, eItemBrowserImport, 0, 99, L""},
             {6, eItemFolder, 4, 99, L"已粘贴4项资料。"},
             {6, eItemFolder, 1, 50, L"取消粘贴"},
         })
        EXPECT_EQ(CProgressDlg::FinalText(c.code, c.kind, c.count, c.percent), c.text) << c.code << " " << c.count;
    EXPECT_EQ(CProgressDlg::ProgressText(1, eItemTempRead, 2, 40), L"已删除2项资料，进度40%。");
    EXPECT_EQ(CProgressDlg::ProgressText(1, eItemFolder, 2, 40), L"已删除2项资料到回收站，进度40%。");
}

TEST_F(ListView, EditsInPlaceReachTheDataServerAndComeBackWithTheFolder) {
    const std::wstring first = Seed(folderA, L"一");
    Seed(folderA, L"二");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    HWND list = GetWindow(view->GetHwnd(), GW_CHILD);
    while (list && GetWindowLongPtrW(list, GWLP_ID) != 201) list = GetWindow(list, GW_HWNDNEXT);
    ASSERT_NE(list, nullptr);
    // The row of the first record below the list's header (skin heights: header 30, rows 26).
    const int row = 30 + 26 * view->GridView()->FindRowByKey(first, unit, FALSE) + 26 / 2;
    // The middle of a row other than the edited one. Row 0 has its centre at 30 + 13 = 43 and row
    // 1 at 69, so if the first record is at 43 the other click goes to 69, and otherwise to 43.
    const int other = row == 30 + 13 ? row + 26 : 30 + 13;
    std::vector<std::pair<int, std::wstring>> usage;
    // The recorder holds a reference to the local list, so it is removed again before the checks,
    // while that list still exists.
    SetUsageRecorder([&](int code, const std::wstring& text) { usage.emplace_back(code, text); });
    // The read-state mark of the first row (read column from x 640), then importance level 3
    // (importance column from x 740), committed by a click on another row.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(645, row));
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(760, row));
    HWND chooser = GetDlgItem(list, 220);
    ASSERT_NE(chooser, nullptr);
    // CB_SETCURSEL does not notify the parent window, so the choice alone stores nothing. The
    // click on the other row ends the edit, and the chosen index 3 is stored as the level "3".
    SendMessageW(chooser, CB_SETCURSEL, 3, 0);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, other));
    SetUsageRecorder(nullptr);
    // Both edits go to the usage records with the row's title.
    EXPECT_EQ(usage, (std::vector<std::pair<int, std::wstring>>{{85, L"一"}, {79, L"一"}}));

    std::shared_ptr<SLiteratureRelate> state;
    ASSERT_EQ(sb().GetLiteratureAppendix(state, unit, kUser, first, -1), 0);
    EXPECT_EQ(state->nIsRead, 1);
    std::shared_ptr<SLiteratureInfo> record;
    ASSERT_EQ(sb().GetLiteratureInfo(record, unit, kUser, first, -1, -1), 0);
    EXPECT_EQ(record->sImportant, L"3");
    EXPECT_EQ(record->sTitle, L"一");  // the other fields stay as they were
    EXPECT_TRUE(boxes.empty());

    // Shown again from the server, the row keeps both.
    ShowFolder(folderB);
    ShowFolder(folderA);
    const int r = view->GridView()->FindRowByKey(first, unit, FALSE);
    ASSERT_GE(r, 0);
    const auto texts = GridViewRowTexts(view->GridView(), r);
    EXPECT_EQ(texts.at(6), L"已读");
    EXPECT_EQ(texts.at(7), L"3");
}

// A drag of rows shows the list's picture of them through the drag-image helper: the titles of
// the selected rows, one a line on white; nothing selected gives no picture.
TEST_F(ListView, ADragOfRowsShowsTheSelectedTitlesAsItsPicture) {
    Seed(folderA, L"第一篇标题");
    Seed(folderA, L"second title");
    CViewLiteratureList* view = ShowFolder(folderA);
    ASSERT_NE(view, nullptr);
    DragDropHelper::CDragSourceHelper helper;
    POINT at{5, 5};
    SHDRAGIMAGE image{};
    IDataObject* none = vemo::platform::ole::CreateDataObject();
    // With no row selected the call must fail and leave the data object without an image, so both
    // are checked. The object is released by the test, which created it.
    EXPECT_NE(helper.InitializeFromWindow(view->GetHwnd(), &at, none), S_OK);
    EXPECT_FALSE(vemo::platform::ole::DragImageOf(none, &image));
    none->Release();

    view->GridView()->SelectAll();
    IDataObject* data = vemo::platform::ole::CreateDataObject();
    ASSERT_EQ(helper.InitializeFromWindow(view->GetHwnd(), &at, data), S_OK);
    ASSERT_TRUE(vemo::platform::ole::DragImageOf(data, &image));
    ASSERT_NE(image.hbmpDragImage, nullptr);
    const int w = image.sizeDragImage.cx, h = image.sizeDragImage.cy;
    EXPECT_GT(w, 20);
    EXPECT_LE(w, 200);
    EXPECT_EQ(image.ptOffset.x, 0);
    EXPECT_EQ(image.ptOffset.y, 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height asks for the rows from top to bottom, so the first pixels belong to the
    // first title. With 32 bits per pixel the rows have no padding, and y * w + x finds a pixel.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> px(static_cast<size_t>(w) * std::max(h, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetDIBits(dc, image.hbmpDragImage, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS), h);
    DeleteDC(dc);
    // Two lines of ink on white: each half of the picture holds a title.
    int ink[2] = {0, 0}, white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In this format the top byte of a pixel carries no defined value, so it is masked off
            // before comparing with white.
            const uint32_t p = px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
            if (p == 0xFFFFFF) ++white;
            else ++ink[y < h / 2 ? 0 : 1];
        }
    // The limits are loose because the exact number of pixels depends on the font. Ink in both
    // halves shows two lines, and more than half white shows that the background was filled.
    EXPECT_GT(ink[0], 10);
    EXPECT_GT(ink[1], 10);
    EXPECT_GT(white, (w * h) / 2);
    data->Release();
}
