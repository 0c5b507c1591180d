// The literature list view following its list control and the data server's notices, in
// this process over the real data server: a focus change handed to the frame and the bus, a
// header click kept in the stored list state, rows added and removed by the notices of the
// shown folder or unit, and hidden views left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "Code/VemoLumio/Panes/WndContainer.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZyMoudle.h"

using namespace views_test;
using View::CViewLiteratureList;

namespace {

// A window procedure is a plain function with no fixture to reach, so the running test's vector is
// passed through this pointer. It is null outside SetUp and TearDown, and texts arriving then are
// dropped.
std::vector<std::pair<UINT, std::wstring>>* g_frame = nullptr;

// Stands in for the main frame: it records the text messages sent to it and answers the other
// private messages with 0.
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_FRAME_TEXT) {
        // The text is copied at once into an entry such as "0|<guid>", with wParam before the bar,
        // since the sender's buffer need not outlive the message. A null lParam becomes an empty
        // text.
        if (g_frame) g_frame->push_back({m, std::to_wstring(w) + L"|" + (l ? reinterpret_cast<const wchar_t*>(l) : L"")});
        return 0;
    }
    // Covers the 2000 message numbers from WM_USER on, 1024 to 3023; the rest get the default
    // handling that window creation and destruction need.
    if (m >= WM_USER && m < WM_USER + 2000) return 0;
    return DefWindowProcW(h, m, w, l);
}

struct Bus : IZyMoudleNotify {
    // Holding the shared pointers keeps the data alive for checks made after the notification has
    // returned.
    std::vector<std::shared_ptr<SNotifyTreeLiteraData>> seen;
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        // Other notification types, and data of another class, are passed over.
        if (type == ENotify_LiteratureUpdated)
            if (auto d = std::dynamic_pointer_cast<SNotifyTreeLiteraData>(data)) seen.push_back(d);
    }
};

// Counts the literature notices that reached this process.
struct Notices : IZyDataNotice {
    // Tests wait on these counts to know that a notice has arrived before they check that a hidden
    // view did not change.
    int added = 0, removed = 0;
    void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo>, Text, Text) override { ++added; }
    void OnDeleteLiteratureNotice(Text, Text, Text, Text) override { ++removed; }
};

// Each test gets its own frame window, top window and view container, with listeners on the bus
// and on the data server.
class ListNotifications : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        INetCourier::Initialize();
        // Set before the frame window exists, so that no text sent to it is missed.
        g_frame = &frame;
        WNDCLASSEXW fc{};
        fc.cbSize = sizeof fc;
        fc.lpfnWndProc = FrameProc;
        fc.lpszClassName = L"ListNotificationsFrame";
        // When several tests run in one process, the later registrations fail because the class
        // name is already taken. The result is not checked, as the first registration still
        // serves.
        RegisterClassExW(&fc);
        frameWnd = CreateWindowExW(0, fc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // The frame has to be known before a view is shown, because the views' texts for it are
        // expected in that window.
        CGlobalRes::Instance().SetMainWnd(frameWnd);
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr, nullptr,
                              nullptr);
        ShowWindow(top, SW_SHOW);
        container = std::make_unique<CWndContainer>();
        container->Create(top, RECT{0, 0, 900, 600});
        // The sort state lives in a process-wide object, so an order left by an earlier test would
        // otherwise change the rows here.
        CGlobalRes::Instance().m_mapItemSort.clear();
        IZyMoudle::Instance().AttachNotice(&bus);
        sb().AttachDataNotice(&notices);
    }
    void TearDown() override {
        // The listeners are members of the fixture and were attached by address, so they are
        // detached before the fixture goes away.
        sb().DetachDataNotice(&notices);
        IZyMoudle::Instance().DetachNotice(&bus);
        // The container goes before the window it was created in.
        container.reset();
        DestroyWindow(top);
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(frameWnd);
        g_frame = nullptr;
        INetCourier::Uninitialize();
    }
    // Shows the item and returns the view now current, or null when that is not a literature list,
    // which is why callers assert on it first.
    CViewLiteratureList* Show(int kind, const std::wstring& obj) {
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        item->sVunGuid = unit;
        item->sObjGuid = obj;
        // ShowView gets a bare pointer, so the fixture keeps the item alive until the end of the
        // test.
        items.push_back(item);
        container->ShowView(item.get(), nullptr);
        return dynamic_cast<CViewLiteratureList*>(container->CurrentView().get());
    }
    // Walks the view's direct children for the one with control id 201; the result is null when
    // none has it.
    HWND ListWindow(CViewLiteratureList* view) {
        HWND list = GetWindow(view->GetHwnd(), GW_CHILD);
        while (list && GetWindowLongPtrW(list, GWLP_ID) != 201) list = GetWindow(list, GW_HWNDNEXT);
        return list;
    }
    bool Has(CViewLiteratureList* view, const std::wstring& g) { return view->GridView()->FindRowByKey(g, unit, FALSE) >= 0; }

    std::vector<std::pair<UINT, std::wstring>> frame;
    HWND frameWnd = nullptr, top = nullptr;
    std::unique_ptr<CWndContainer> container;
    std::vector<std::shared_ptr<SItemData>> items;
    Bus bus;
    Notices notices;
};

TEST_F(ListNotifications, FocusGoesToTheFrameAndTheBusAndASortIsKept) {
    Seed(folderA, L"一");
    Seed(folderA, L"二");
    CViewLiteratureList* view = Show(eItemFolder, folderA);
    ASSERT_NE(view, nullptr);
    HWND list = ListWindow(view);
    ASSERT_NE(list, nullptr);
    // Showing the folder may already have sent texts and notifications; clearing both lists leaves
    // those caused by the click.
    frame.clear();
    bus.seen.clear();
    // Row 1 below the list's header (header 30, rows 26).
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 30 + 26 + 13));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(200, 30 + 26 + 13));
    std::wstring focused, vun;
    view->GridView()->GetFocusedItem(vun, focused);
    ASSERT_FALSE(focused.empty());
    // Searched for rather than compared as a whole, because other texts may reach the frame as
    // well.
    EXPECT_NE(std::find(frame.begin(), frame.end(), std::make_pair(WM_USER_FRAME_TEXT, L"0|" + focused)), frame.end());
    ASSERT_FALSE(bus.seen.empty());
    const auto& d = *bus.seen.back();
    EXPECT_EQ(d.sVunGuid, unit);
    EXPECT_EQ(d.sUserId, kUser);
    EXPECT_EQ(d.sObjGuid, folderA);
    EXPECT_EQ(d.sLiterGuid, focused);
    // One focused row gives a set with just that GUID.
    EXPECT_EQ(d.setGuids, std::set<std::wstring>{focused});

    // A click on the title's header sorts; the state kept for the folder says so.
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 15));
    SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(240, 15));
    // Indexing the map creates an empty entry when the click stored nothing, so the assertion on
    // the next line is the real check.
    auto& kept = CGlobalRes::Instance().m_mapItemSort[unit][folderA];
    ASSERT_TRUE(kept);
    EXPECT_GE(kept->nSortColumn, 0);
    EXPECT_EQ(kept->nType, eItemFolder);
    // Copied as plain numbers, because showing the folder again may replace the stored object.
    const int column = kept->nSortColumn, order = kept->nSortOrder;
    // Leaving for folder B and coming back makes the list load folder A again from its kept state.
    Show(eItemFolder, folderB);
    Show(eItemFolder, folderA);
    EXPECT_EQ(CGlobalRes::Instance().m_mapItemSort[unit][folderA]->nSortColumn, column);
    EXPECT_EQ(CGlobalRes::Instance().m_mapItemSort[unit][folderA]->nSortOrder, order);
}

TEST_F(ListNotifications, NoticesAddAndRemoveTheRowsOfTheShownFolder) {
    const std::wstring first = Seed(folderA, L"一");
    CViewLiteratureList* view = Show(eItemFolder, folderA);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GridView()->GetItemCount(), 1);
    // Another folder's record first, then one of the shown folder: notices come in order.
    const std::wstring elsewhere = Seed(folderB, L"别处");
    const std::wstring added = Seed(folderA, L"新");
    // Once the later record has its row, the notice for the earlier one in folder B has been
    // handled too, so its absence below means that it was ignored and not that it was late.
    ASSERT_TRUE(PumpUntil([&] { return Has(view, added); }));
    EXPECT_FALSE(Has(view, elsewhere));
    ASSERT_EQ(sb().DeleteLiterature(first, unit, kUser, folderA, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return !Has(view, first); }));
    EXPECT_TRUE(Has(view, added));
}

// Another client of the data server files a record in the shown folder and takes one out.
TEST_F(ListNotifications, AnotherClientsChangesReachTheShownFolder) {
    const std::wstring first = Seed(folderA, L"一");
    CViewLiteratureList* view = Show(eItemFolder, folderA);
    ASSERT_NE(view, nullptr);
    // Runs the change in another process, so the view can learn of it only through the data
    // server's notices.
    auto seed = [&](std::vector<std::string> args) {
        std::vector<std::string> all{"--user", U(kUser), "--unit", U(unit), "--folder", U(folderA)};
        all.insert(all.end(), args.begin(), args.end());
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-seed", all, &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    };
    const std::string out = seed({"--add-title", "他处所加"});
    const size_t at = out.find("{\"record\": \"");
    ASSERT_NE(at, std::string::npos) << out;
    // The marker is 12 characters long, so the GUID starts at at + 12 and runs for 32 characters.
    const std::wstring added = W(out.substr(at + 12, 32));
    EXPECT_TRUE(PumpUntil([&] { return Has(view, added); }));
    seed({"--remove", U(first)});
    EXPECT_TRUE(PumpUntil([&] { return !Has(view, first); }));
}

TEST_F(ListNotifications, AUnitKeepsARecordThatAnotherOfItsFoldersHolds) {
    const std::wstring both = Seed(folderA, L"两处");
    const std::wstring once = Seed(folderA, L"一处");
    // From here on, one record is in both folders and the other in folder A alone.
    ASSERT_EQ(sb().CopyLiterature(kUser, both, folderA, folderB, unit, unit, 0, 0), 0);
    CViewLiteratureList* view = Show(eItemVunOpened, unit);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Has(view, both));
    // The record held twice is removed first. When the row of the second one has gone, the first
    // notice has been handled as well, and a row still there was kept on purpose.
    ASSERT_EQ(sb().DeleteLiterature(both, unit, kUser, folderA, 0), 0);
    ASSERT_EQ(sb().DeleteLiterature(once, unit, kUser, folderA, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return !Has(view, once); }));
    EXPECT_TRUE(Has(view, both));
    // Added to any folder of the unit: its row comes.
    const std::wstring added = Seed(folderB, L"新");
    EXPECT_TRUE(PumpUntil([&] { return Has(view, added); }));
}

TEST_F(ListNotifications, AnEditedTitleIsStoredAndABlankOneRefusedWithNothingStored) {
    const std::wstring g = Seed(folderA, L"旧题");
    CViewLiteratureList* view = Show(eItemFolder, folderA);
    ASSERT_NE(view, nullptr);
    HWND list = ListWindow(view);
    ASSERT_NE(list, nullptr);
    std::vector<std::wstring> boxes;
    // Answers message boxes in code and notes them as "caption|text", so no box waits for a user.
    vemo::platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
        boxes.push_back(caption + L"|" + text);
        return IDOK;
    });
    const int row = view->GridView()->FindRowByKey(g, unit, FALSE);
    ASSERT_GE(row, 0);
    // The middle of the record's row: for row 0 this is 30 + 0 + 13 = 43.
    const int y = 30 + 26 * row + 13;
    // The title cell (column 5) as the user left it, then an edit of the row's read mark
    // (read column from x 640), which has the view store what the row shows.
    auto editWithTitle = [&](const std::wstring& title) {
        // Changes only the cell, not the stored record; the click that follows is what makes the
        // view save the row.
        view->GridView()->SetCellText(row, 5, title, L"", 0);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(645, y));
        SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(645, y));
    };
    // A space and a tab: a title of nothing but white space counts as empty.
    editWithTitle(L" \t ");
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"更新题录|标题不能为空"});
    std::shared_ptr<SLiteratureInfo> record;
    std::shared_ptr<SLiteratureRelate> state;
    // Read from the data server and not from the list, to show that the refusal came before
    // anything was stored.
    ASSERT_EQ(sb().GetLiteratureInfo(record, unit, kUser, g, -1, -1), 0);
    ASSERT_EQ(sb().GetLiteratureAppendix(state, unit, kUser, g, -1), 0);
    EXPECT_EQ(record->sTitle, L"旧题");
    EXPECT_EQ(state->nIsRead, 0) << "the read mark of the refused edit is not stored either";
    std::wstring shown;
    view->GridView()->GetCellTextByKey(shown, 5, g);
    EXPECT_EQ(shown, L"旧题") << "the row shows what the data server keeps";

    // The refusal's box is dropped, so the next check sees only boxes from the valid edit.
    boxes.clear();
    editWithTitle(L"新题");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(sb().GetLiteratureInfo(record, unit, kUser, g, -1, -1), 0);
    EXPECT_EQ(record->sTitle, L"新题");
    // The responder refers to the local list of boxes, so it is taken off before that list goes
    // out of scope.
    vemo::platform::window::SetMessageBoxResponder({});
}

// Counts the folder deletions that reached this process.
struct FolderNotices : IZyDataNotice {
    // The count tells the test that the deletion has arrived, which the unchanged rows of a hidden
    // view cannot show.
    int deleted = 0;
    void OnDeleteCategoryNotice(Text, Text, Text, Text) override { ++deleted; }
};

TEST_F(ListNotifications, ADeletedFolderReloadsTheShownUnitOnly) {
    const std::wstring onlyInB = Seed(folderB, L"只在二");
    const std::wstring inA = Seed(folderA, L"在一");
    FolderNotices folders;
    sb().AttachDataNotice(&folders);
    CViewLiteratureList* view = Show(eItemVunOpened, unit);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Has(view, onlyInB));
    // Hidden, the unit's list stays as it is.
    ShowWindow(view->GetHwnd(), SW_HIDE);
    // The third folder is created, filled and deleted while the view is hidden, so neither its
    // record nor its deletion may touch the list.
    const std::wstring folderC = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹三");
    const std::wstring inC = Seed(folderC, L"在三");
    ASSERT_EQ(sb().DeleteCategoryByGuid(folderC, unit, kUser, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return folders.deleted > 0; }));
    EXPECT_FALSE(Has(view, inC));
    // Shown, the deletion of folder B reloads it: B's record has left the unit.
    ShowWindow(view->GetHwnd(), SW_SHOW);
    ASSERT_EQ(sb().DeleteCategoryByGuid(folderB, unit, kUser, 0), 0);
    EXPECT_TRUE(PumpUntil([&] { return !Has(view, onlyInB); }));
    // A record in another folder is still listed, so the list was loaded again and not just
    // emptied.
    EXPECT_TRUE(Has(view, inA));
    // The listener is a local variable and has to be detached before it is destroyed.
    sb().DetachDataNotice(&folders);
}

TEST_F(ListNotifications, AHiddenViewIgnoresTheNotices) {
    const std::wstring first = Seed(folderA, L"一");
    CViewLiteratureList* view = Show(eItemFolder, folderA);
    ASSERT_NE(view, nullptr);
    ShowWindow(view->GetHwnd(), SW_HIDE);
    // Taken just before the change, because the notice for the first record may already have been
    // counted; waiting for a higher number means waiting for a new notice.
    const int before = notices.added;
    const std::wstring added = Seed(folderA, L"新");
    ASSERT_TRUE(PumpUntil([&] { return notices.added > before; }));
    EXPECT_FALSE(Has(view, added));
    const int removedBefore = notices.removed;
    ASSERT_EQ(sb().DeleteLiterature(first, unit, kUser, folderA, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return notices.removed > removedBefore; }));
    // The row stays although the record has left the folder: a hidden list is allowed to be out of
    // date.
    EXPECT_TRUE(Has(view, first));
    // Shown again it loads what the folder now holds.
    Show(eItemFolder, folderB);
    // Going by way of folder B makes folder A load anew, which makes up for both notices missed
    // while hidden.
    view = Show(eItemFolder, folderA);
    EXPECT_TRUE(Has(view, added));
    EXPECT_FALSE(Has(view, first));
}

}  // namespace
