// The navigation pane, headless: its registered messages sent from another thread while the
// user-interface thread waits in its own SendMessageW, the lookups over every kind, adding
// units in the data server's order with the pending selection, GUIDs in another case, and a
// shutdown while the worker is busy. Against the real data server where the pane loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/VemoLumio/NaviTree/WndNaviTreePan.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Controls/Reflection.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;

namespace {

// What the frame was asked to show: kind and unit GUID.
std::vector<std::pair<int, std::wstring>> g_shown;

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER_SHOW_ITEM) {
        if (auto* d = reinterpret_cast<const SItemData*>(w)) g_shown.emplace_back(d->nType, d->sVunGuid);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// A frame window holding one pane.
struct SFrame {
    HWND top = nullptr;
    std::unique_ptr<CWndNaviTreePan> pane;
    explicit SFrame(ISwitchboard* sb, const std::wstring& user = L"pane") {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = FrameProc;
        wc.lpszClassName = L"NaviPaneTestFrame";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 260, 700, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(top, SW_SHOW);
        CGlobalRes::Instance().SetMainWnd(top);
        g_shown.clear();
        pane = std::make_unique<CWndNaviTreePan>(sb);
        pane->SetUser(user);
        pane->Create(top, RECT{0, 0, 260, 700});
    }
    ~SFrame() {
        pane.reset();
        DestroyWindow(top);
    }
    OwerDrawControl::CCtrlNaviTree& tree() { return pane->Tree(); }
    // Until every queued request has ended and what it posted is handled.
    void Drain() {
        MSG m;
        while (pane->PendingRequests() > 0 && GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    std::vector<HTREEITEM> Children(HTREEITEM parent) {
        std::vector<HTREEITEM> c;
        for (HTREEITEM i = tree().GetChildItem(parent); i; i = tree().GetNextSiblingItem(i)) c.push_back(i);
        return c;
    }
    SItemData* Data(HTREEITEM item) { return tree().GetItemData(item); }
};

// Runs `work` on a thread of its own (which owns a window) while this thread waits in
// SendMessageW to that window: what the work sends to the pane is served meanwhile.
void WhileWaitingInSend(const std::function<void()>& work) {
    std::atomic<HWND> peer{nullptr};
    std::thread t([&] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_APP) {
                (*reinterpret_cast<const std::function<void()>*>(l))();
                return 1;
            }
            if (m == WM_APP + 1) {
                PostQuitMessage(0);
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = L"NaviPaneTestPeer";
        RegisterClassExW(&wc);
        HWND h = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        PostMessageW(nullptr, WM_NULL, 0, 0);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) {
            if (!peer) peer = h;
            DispatchMessageW(&m);
        }
        DestroyWindow(h);
    });
    while (!peer.load()) std::this_thread::yield();
    EXPECT_EQ(SendMessageW(peer, WM_APP, 0, reinterpret_cast<LPARAM>(&work)), 1);
    PostMessageW(peer, WM_APP + 1, 0, 0);
    t.join();
}

LRESULT Insert(HWND pane, const std::wstring& name, HTREEITEM parent, int kind, const std::wstring& vun,
               const std::wstring& obj, HTREEITEM after, LPARAM lParam = 0) {
    return SendMessageW(pane, TreeMessages().insert,
                        reinterpret_cast<WPARAM>(new STreeInsertData{name, parent, kind, vun, 0, obj, after}), lParam);
}
void Update(HWND pane, const std::wstring& vun, const std::wstring& obj, int kind, int op, int value,
            const std::wstring& text = L"") {
    SendMessageW(pane, TreeMessages().update,
                 reinterpret_cast<WPARAM>(new STreeUpdateData{vun, obj, kind, text, value, op}), 0);
}
HTREEITEM Get(HWND pane, int kind, const std::wstring& vun, const std::wstring& obj) {
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(pane, TreeMessages().getItem, kind, reinterpret_cast<LPARAM>(new STreeItemKey{vun, obj})));
}

}  // namespace

TEST(NaviTreePane, RegisteredMessagesFromAWorkerWhileTheInterfaceThreadWaitsInItsOwnSend) {
    SFrame f(nullptr);
    f.pane->InitTree(false);
    f.Drain();
    OwerDrawControl::CCtrlNaviTree& tree = f.tree();
    const HWND pane = f.pane->GetHWND();
    HTREEITEM root = tree.GetRootItem();
    ASSERT_EQ(f.Data(root)->nType, eItemVunRoot);

    HTREEITEM unit = nullptr, notes = nullptr, f1 = nullptr, f2 = nullptr, dup = nullptr, unitByFolder = nullptr,
              f2Found = nullptr, unitLower = nullptr;
    LRESULT literature = -1, null = -1, badKind = -1;
    WhileWaitingInSend([&] {
        // A GUID in lower case names the same unit as in upper case.
        unit = reinterpret_cast<HTREEITEM>(Insert(pane, L"单元", root, eItemVunOpened, L"ab12", L"ab12", TVI_LAST));
        notes = reinterpret_cast<HTREEITEM>(Insert(pane, L"笔记", unit, eItemNoteRoot, L"AB12", L"", TVI_LAST));
        // lParam 1: folders go after the leading folders, before the note nodes.
        f1 = reinterpret_cast<HTREEITEM>(Insert(pane, L"甲", unit, eItemFolder, L"AB12", L"F1", TVI_LAST, 1));
        f2 = reinterpret_cast<HTREEITEM>(Insert(pane, L"乙", unit, eItemFolder, L"AB12", L"F2", TVI_LAST, 1));
        dup = reinterpret_cast<HTREEITEM>(Insert(pane, L"甲again", unit, eItemFolder, L"ab12", L"f1", TVI_LAST, 1));
        literature = Insert(pane, L"记录", f1, eItemLiterature, L"AB12", L"R1", TVI_LAST);
        badKind = Insert(pane, L"?", f1, 77, L"AB12", L"X", TVI_LAST);
        null = SendMessageW(pane, TreeMessages().insert, 0, 0);
        unitByFolder = Get(pane, eItemFolder, L"AB12", L"ab12");
        f2Found = Get(pane, eItemFolder, L"ab12", L"F2");
        unitLower = Get(pane, eItemVunOpened, L"ab12", L"");
        // Counts: set, add, subtract never below 0; unknown operations and kinds change nothing.
        Update(pane, L"AB12", L"F1", eItemFolder, 1, 5);
        Update(pane, L"AB12", L"F1", eItemFolder, 3, 2);
        Update(pane, L"AB12", L"F2", eItemFolder, 1, 3);
        Update(pane, L"AB12", L"F2", eItemFolder, 4, 10);
        Update(pane, L"AB12", L"F2", eItemFolder, 6, 99);
        Update(pane, L"AB12", L"F2", 77, 1, 99);
        Update(pane, L"NOPE", L"F2", eItemFolder, 1, 99);
        Update(pane, L"AB12", L"", eItemVunOpened, 5, 2);
        Update(pane, L"AB12", L"F2", eItemFolder, 2, 4, L"乙改");
        SendMessageW(pane, TreeMessages().expand, reinterpret_cast<WPARAM>(unit), 0);
        SendMessageW(pane, TreeMessages().expand, 0, 0);
    });
    ASSERT_TRUE(unit && f1 && f2);
    EXPECT_EQ(f.Children(unit), (std::vector<HTREEITEM>{f1, f2, notes}));
    EXPECT_EQ(dup, f1);
    EXPECT_EQ(literature, 0);
    EXPECT_EQ(badKind, 0);
    EXPECT_EQ(null, 0);
    EXPECT_EQ(unitByFolder, unit);
    EXPECT_EQ(f2Found, f2);
    EXPECT_EQ(unitLower, unit);
    EXPECT_EQ(f.Data(f1)->nCount, 7);
    EXPECT_EQ(f.Data(f2)->nCount, 4);
    EXPECT_EQ(f.Data(f2)->sText, L"乙改");
    EXPECT_EQ(f.Data(unit)->nState, 2);
    EXPECT_EQ(f.Data(unit)->sVunGuid, L"AB12");
    EXPECT_TRUE(SendMessageW(tree.GetHWND(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(unit), TVIS_EXPANDED) &
                TVIS_EXPANDED);

    // The current unit deleted: its next sibling, else the units root, is shown.
    f.pane->SetVunList({L"ab12"});
    EXPECT_TRUE(f.pane->IsKnownVun(L"AB12"));
    f.pane->SelectItemOf(f.Data(f1));
    EXPECT_EQ(tree.GetCurrentItem(), f1);
    g_shown.clear();
    WhileWaitingInSend([&] {
        SendMessageW(pane, TreeMessages().deleteVun, 1, reinterpret_cast<LPARAM>(new std::wstring(L"ab12")));
    });
    EXPECT_EQ(f.Children(root).size(), 0u);
    EXPECT_FALSE(f.pane->IsKnownVun(L"AB12"));
    // A parent that is gone (a worker's message after the unit was deleted) places nothing.
    LRESULT orphan = -1;
    WhileWaitingInSend([&] { orphan = Insert(pane, L"孤", f1, eItemFolder, L"AB12", L"F9", TVI_LAST, 1); });
    EXPECT_EQ(orphan, 0);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].first, eItemVunRoot);
}

class NaviTreePaneVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    }
    rv::VaultWithSwitchboard vault;
};

TEST_F(NaviTreePaneVault, FindItemOverEveryKind) {
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, L"pane", L"单元甲");
    const std::wstring folder = rv::SeedFolder(sb, L"pane", a, a, L"文献夹");
    const std::wstring sub = rv::SeedFolder(sb, L"pane", a, folder, L"子夹");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"记录";
    const std::wstring r = rv::SeedRecord(sb, L"pane", a, folder, record);
    auto note = std::make_shared<SNoteInfo>();
    note->sLiterGuid = r;
    note->sVunGuid = a;
    ASSERT_EQ(sb.AddNote(note, {L"方法"}, a, L"pane", 0), 0);
    SFrame f(&sb);
    f.pane->InitTree(false);
    f.Drain();
    std::wstring lower = a;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::towlower);

    struct SCase {
        int kind;
        std::wstring obj;
        int foundKind;  // -1: nothing found
        std::wstring caption;
    };
    const std::vector<SCase> cases = {
        {0, L"", 0, L"学习单元"},  {1, L"", 1, L"单元甲"}, {2, L"", 1, L"单元甲"},       {3, folder, 3, L"文献夹"},
        {3, sub, 3, L"子夹"},      {3, L"NONE", -1, L""}, {4, r, -1, L""},              {5, L"", 5, L""},
        {6, L"", 6, L""},          {7, L"", 11, L"国内发展现状"}, {8, L"", 11, L"国外发展现状"}, {9, L"", 11, L"背景及意义"},
        {10, L"", 10, L""},        {11, L"方法", 11, L"方法"}, {11, L"", -1, L""},        {11, L"背景及意义", 11, L"背景及意义"},
        {12, L"", 12, L""},        {13, L"", 13, L""},     {14, L"", 14, L""},          {15, L"", 15, L""},
        {17, L"", 17, L""},        {18, L"", 18, L""},     {19, L"", 19, L"回收站"},     {20, L"", 20, L""},
        {21, L"", 21, L""},        {22, L"", 22, L""},     {23, L"", 23, L""},          {24, L"", -1, L""},
        {27, L"", -1, L""},        {28, L"", -1, L""},     {29, L"", -1, L""},          {30, L"", 30, L""},
        {31, L"", -1, L""},        {-1, L"", -1, L""},
    };
    for (const SCase& c : cases) {
        for (const std::wstring& vun : {a, lower}) {
            HTREEITEM item = f.pane->FindItem(vun, c.kind, c.obj);
            SItemData* d = f.Data(item);
            if (c.foundKind < 0) {
                EXPECT_EQ(item, nullptr) << "kind " << c.kind;
                continue;
            }
            ASSERT_NE(d, nullptr) << "kind " << c.kind;
            EXPECT_EQ(d->nType, c.foundKind) << "kind " << c.kind;
            if (!c.caption.empty()) EXPECT_EQ(d->sText, c.caption) << "kind " << c.kind;
        }
    }
    EXPECT_TRUE(f.pane->IsVunClosed(L"NONE"));
    EXPECT_FALSE(f.pane->IsVunClosed(lower));
}

TEST_F(NaviTreePaneVault, AddedUnitsFollowTheStoredOrderAndThePendingSelectionWaitsForItsUnit) {
    ISwitchboard& sb = vault.sb();
    const std::wstring a = rv::SeedUnit(sb, L"pane", L"甲");
    SFrame f(&sb);
    // The units are added here by hand, not by the unit-added notices.
    sb.DetachDataNotice(f.pane.get());
    f.pane->InitTree(false);
    f.Drain();
    const HTREEITEM root = f.tree().GetRootItem();

    // Two units made after the tree was loaded; the second is to be selected when it comes.
    const std::wstring b = rv::SeedUnit(sb, L"pane", L"乙");
    const std::wstring c = rv::SeedUnit(sb, L"pane", L"丙");
    auto info = [&](const std::wstring& guid) {
        std::shared_ptr<SVunInfo> v;
        EXPECT_EQ(sb.GetVun(v, guid, L"pane", -1, 0), 0);
        return v;
    };
    // New units come first in the stored order (乙 after 丙): 丙 goes first, 乙 after it.
    std::wstring lowerB = b;
    std::transform(lowerB.begin(), lowerB.end(), lowerB.begin(), ::towlower);
    f.pane->SetSelectVunGuid(lowerB);
    g_shown.clear();
    f.pane->AddVunNode(info(c), 1, 1);  // loads the unit's content
    f.Drain();
    EXPECT_EQ(f.pane->SelectVunGuid(), CWndNaviTreePan::NormGuid(b)) << "another unit's node kept the selection";
    EXPECT_TRUE(g_shown.empty());
    f.pane->AddVunNode(info(b), 0, 0);  // a new unit: its caption opens for editing
    f.Drain();
    EXPECT_TRUE(f.pane->SelectVunGuid().empty());
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown.back(), std::make_pair(static_cast<int>(eItemVunOpened), b));
    EXPECT_TRUE(f.pane->IsKnownVun(lowerB) && f.pane->IsKnownVun(c));
    EXPECT_NE(SendMessageW(f.tree().GetHWND(), TVM_GETEDITCONTROL, 0, 0), 0);
    SendMessageW(f.tree().GetHWND(), TVM_ENDEDITLABELNOW, TRUE, 0);

    // The nodes stand in the stored order of units.
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb.GetAllVun(units, L"pane", -1), 0);
    std::vector<std::wstring> stored, shown;
    for (const auto& u : units) stored.push_back(u->sVunGuid);
    for (HTREEITEM i : f.Children(root)) shown.push_back(f.Data(i)->sVunGuid);
    EXPECT_EQ(shown, stored);
    // Mode 1 loaded the unit's note nodes and counts.
    EXPECT_NE(f.pane->FindItem(c, eItemNoteToday, L""), nullptr);
    EXPECT_EQ(f.Data(f.pane->FindItem(c, eItemNoteRoot, L""))->nCount, 0);

    // Mode 2 moves a unit in the stored order only: an open unit goes after the last open one.
    f.pane->AddVunNode(info(c), 1, 2);
    ASSERT_EQ(sb.GetAllVun(units, L"pane", -1), 0);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units.back()->sVunGuid, c);
    // Mode 3 adds the folder "要学习的文献" to the new unit.
    const std::wstring d = rv::SeedUnit(sb, L"pane", L"丁");
    f.pane->AddVunNode(info(d), 3, 3);
    f.Drain();
    RecordList<SLiteratureFolder> folders;
    ASSERT_EQ(sb.GetLiteratureFolder(folders, d, L"pane", d, -1), 0);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->sCategoryName, L"要学习的文献");
}

TEST_F(NaviTreePaneVault, ShutdownWhileTheWorkerLoadsNeitherHangsNorLeavesItRunning) {
    ISwitchboard& sb = vault.sb();
    for (int u = 0; u < 3; ++u) {
        const std::wstring v = rv::SeedUnit(sb, L"pane", L"单元" + std::to_wstring(u));
        for (int i = 0; i < 30; ++i) rv::SeedFolder(sb, L"pane", v, v, L"夹" + std::to_wstring(i));
    }
    SFrame f(&sb);
    f.pane->InitTree(false);
    // Not drained: the worker waits for the first answers while the pane shuts down.
    f.pane->Shutdown();
    EXPECT_EQ(f.pane->PendingRequests(), 1);  // its end was not handled
    f.pane->InitTree(false);                  // nothing is queued after the shutdown
    EXPECT_EQ(f.pane->PendingRequests(), 1);
}
