// The main window in this process over the real data server: the unit load and its retry when
// the data server announces itself, the panes per node kind, the property pane's first opening,
// the literature tabs and their closing, the exit state across two windows, the title-bar
// switch, the close and the notify port's texts reaching the workspace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/Frame/SimpleFrame.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ZySysUser.h"

using namespace frame_test;

namespace {

TEST_F(MainWindow, ALoadThatFoundNoUnitRunsAgainWhenTheDataServerAnnouncesItself) {
    Open();
    EXPECT_EQ(view().PendingStartMode(), 0);
    EXPECT_EQ(frame->Tabs().Strip().GetCurSel(), 0);
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"新单元");
    // Found by the data server as it finds the main window.
    HWND main = FindWindowW(L"CSimpleFrame", L"Vemo Lumio");
    ASSERT_EQ(main, frame->m_hWnd);
    PostMessageW(main, CSimpleTabView::DataServerStartMessage(), 0, 0);
    EXPECT_TRUE(Serve([&] {
        return tree().FindVunItem(CWndNaviTreePan::NormGuid(unit), TVI_ROOT) != nullptr && Idle();
    }));
    EXPECT_EQ(view().PendingStartMode(), -1);
    // With units loaded an announcement changes nothing.
    const HTREEITEM node = tree().FindVunItem(CWndNaviTreePan::NormGuid(unit), TVI_ROOT);
    PostMessageW(main, CSimpleTabView::DataServerStartMessage(), 0, 0);
    Serve([&] { return Idle(); });
    EXPECT_EQ(tree().FindVunItem(CWndNaviTreePan::NormGuid(unit), TVI_ROOT), node);
}

TEST_F(MainWindow, PanesFollowTheNodeAndTheFirstRecordSelectionOpensTheDetailsOnce) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    Open();
    ASSERT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Idle(); }));
    CMySplitterWindow& outer = view().OuterSplitter();
    EXPECT_EQ(outer.SinglePaneMode(), CMySplitterWindow::kPane0);  // nothing chosen: no details
    Choose(Folder(unit, folder));
    EXPECT_EQ(outer.SinglePaneMode(), CMySplitterWindow::kPaneNone);
    EXPECT_FALSE(outer.IsVertical());  // UIDetailShowSet missing: the details below the list
    EXPECT_EQ(outer.PaneExtent(1), 0);
    EXPECT_EQ(outer.Arrow(), 3);
    EXPECT_TRUE(Shown(view().TreePane().GetHWND()));

    // A record selected: the details open 300 pixels high, the arrow turns to collapse.
    IZyMoudle::Instance().Notify(ENotify_LiteratureUpdated, nullptr);
    EXPECT_EQ(outer.PaneExtent(1), 300);
    EXPECT_EQ(outer.Arrow(), 4);
    EXPECT_FALSE(view().AutoOpenDetails());
    // The user collapses them with the arrow; the next selection leaves them so.
    const RECT bar = outer.BarRect();
    SendMessageW(outer.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((bar.left + bar.right) / 2, bar.top + 3));
    SendMessageW(outer.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM((bar.left + bar.right) / 2, bar.top + 3));
    EXPECT_EQ(outer.PaneExtent(1), 0);
    IZyMoudle::Instance().Notify(ENotify_LiteratureUpdated, nullptr);
    EXPECT_EQ(outer.PaneExtent(1), 0);

    // The details on the right once the option says so.
    RegWriteAppString(L"MainSetting", L"UIDetailShowSet", L"1");
    auto option = std::make_shared<SNotifyIntData>();
    option->nData = 11;
    IZyMoudle::Instance().Notify(ENotify_SysOptionChanged, option);
    EXPECT_TRUE(outer.IsVertical());
    EXPECT_EQ(outer.Arrow(), 2);
}

TEST_F(MainWindow, LiteratureTabsAreCutShownWithoutTheTreeAndClosedByTheTabCommands) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    std::vector<std::wstring> records;
    for (const wchar_t* title : {L"一二三四五六七八九十一二三四五", L"一二三四五六七八九十一二三四五六", L"短"}) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sDOI = std::wstring(L"10.1/") + title;
        records.push_back(rv::SeedRecord(sb(), kUser, unit, folder, r));
    }
    Open();
    CSimpleTab& tabs = frame->Tabs();
    auto show = [&](int kind, const std::wstring& obj) {
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        item->sVunGuid = unit;
        item->sObjGuid = obj;
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    };
    for (const auto& r : records) show(eItemLiterature, r);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 5);
    EXPECT_EQ(tabs.Strip().GetItem(2)->text, L"一二三四五六七八九十一二三四五");
    EXPECT_EQ(tabs.Strip().GetItem(3)->text, L"一二三四五六七八九十一二 ...");
    EXPECT_EQ(tabs.Strip().GetItem(3)->toolTip, L"一二三四五六七八九十一二三四五六");
    EXPECT_EQ(tabs.Strip().GetCurSel(), 4);
    EXPECT_FALSE(Shown(view().TreePane().GetHWND()));
    EXPECT_EQ(view().PropertyPane().LiterGuid(), records[2]);
    // The same record again selects its tab; a record that cannot be read opens none.
    show(eItemLiterature, records[0]);
    EXPECT_EQ(tabs.Strip().GetItemCount(), 5);
    EXPECT_EQ(tabs.Strip().GetCurSel(), 2);
    show(eItemLiterature, L"00000000000000000000000000000000");
    EXPECT_EQ(tabs.Strip().GetItemCount(), 5);
    EXPECT_EQ(tabs.Strip().GetCurSel(), 0);
    EXPECT_TRUE(Shown(view().TreePane().GetHWND()));
    // A mind map tab; "关闭所有" keeps tab 0, tab 1 and it.
    auto map = std::make_shared<SItemData>();
    map->nType = eItemMindMap;
    CGlobalRes::Instance().SendNotifyToFrame(map, 0, true);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 6);
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleTab::kCloseAll, 0);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 3);
    EXPECT_EQ(tabs.Strip().GetItem(0)->text, L"功能导航");
    EXPECT_EQ(tabs.Strip().GetItem(1)->text, L"检索");
    EXPECT_EQ(tabs.Strip().GetItem(2)->text, L"思维导图");
    // Closing the tab right of the mind-map tab first selects tab 0.
    show(eItemLiterature, records[1]);
    ASSERT_EQ(tabs.Strip().GetCurSel(), 3);
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleTab::kCloseCurrent, 0);
    EXPECT_EQ(tabs.Strip().GetItemCount(), 3);
    EXPECT_EQ(tabs.Strip().GetCurSel(), 0);
}

// The compare tab: added only by the compare command's item (mode 1), "对比阅读" disabled while
// it is current and enabled again on a record's tab; closing it (bus type 9, as a pane's tab
// close asks) closes none of the records' reading views.
TEST_F(MainWindow, TheCompareTabComesOnlyFromItsCommandAndLeavesTheReadingViewsWhenItCloses) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"读着的文献";
    r->sDOI = L"10.1/reading";
    const std::wstring record = rv::SeedRecord(sb(), kUser, unit, folder, r);
    Open();
    CSimpleTab& tabs = frame->Tabs();
    auto literature = std::make_shared<SItemData>();
    literature->nType = eItemLiterature;
    literature->sVunGuid = unit;
    literature->sObjGuid = record;
    CGlobalRes::Instance().SendNotifyToFrame(literature, 0, true);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 3);
    const auto reading = view().ViewHost().ReadingView(record, unit);
    ASSERT_TRUE(reading);
    EXPECT_TRUE(frame->CommandStates().IsEnabled(CSimpleTab::kReadCompare));

    auto compare = [] {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemCompareRead;
        return item;
    };
    // Without its tab, a compare item from anywhere but the command (mode 0) shows nothing.
    EXPECT_EQ(SendMessageW(frame->m_hWnd, WM_USER_SHOW_ITEM, reinterpret_cast<WPARAM>(compare().get()), 0), 1);
    EXPECT_EQ(tabs.Strip().GetItemCount(), 3);
    CGlobalRes::Instance().SendNotifyToFrame(compare(), 1, true);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 4);
    EXPECT_EQ(tabs.Strip().GetItem(3)->text, L"对比阅读");
    EXPECT_EQ(tabs.Strip().GetCurSel(), 3);
    Serve([&] { return Idle(); });
    EXPECT_FALSE(frame->CommandStates().IsEnabled(CSimpleTab::kReadCompare));
    EXPECT_FALSE(Shown(view().TreePane().GetHWND()));

    IZyMoudle::Instance().Notify(ENotify_Reserved9, nullptr);
    ASSERT_EQ(tabs.Strip().GetItemCount(), 3);
    EXPECT_EQ(tabs.Strip().GetCurSel(), 2);
    EXPECT_EQ(view().ViewHost().ReadingView(record, unit), reading);
    Serve([&] { return Idle(); });
    EXPECT_TRUE(frame->CommandStates().IsEnabled(CSimpleTab::kReadCompare));
}

TEST_F(MainWindow, CloseStoresPlacementAndExitStateAndTheNextWindowSelectsTheSameNode) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    Open();
    ASSERT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Idle(); }));
    Choose(Folder(unit, folder));
    SendMessageW(frame->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame->m_hWnd));
    EXPECT_FALSE(frame->NotifyServer().IsRunning());
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    WINDOWPLACEMENT placement{};
    ASSERT_TRUE(RegReadAppBinary(L"MainSetting", L"MainWindowRect", &placement, sizeof placement));
    EXPECT_EQ(sizeof placement, 44u);
    EXPECT_EQ(placement.rcNormalPosition.left, 40);
    SExitState state;
    ASSERT_TRUE(DecodeExitState(ReadExitStateText(kUser), state));
    EXPECT_EQ(state.type, eItemFolder);
    EXPECT_EQ(CWndNaviTreePan::NormGuid(state.objGuid), CWndNaviTreePan::NormGuid(folder));
    frame.reset();

    Open();
    HTREEITEM selected = tree().GetSelectedItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected, Folder(unit, folder));
    EXPECT_EQ(view().OuterSplitter().SinglePaneMode(), CMySplitterWindow::kPaneNone);
    SendMessageW(frame->m_hWnd, WM_CLOSE, 0, 0);
    frame.reset();

    // A stored node that is gone leaves tab 0 with nothing chosen.
    SExitState gone = state;
    gone.objGuid = L"0123456789ABCDEF0123456789ABCDEF";
    SaveExitStateText(kUser, EncodeExitState(gone));
    Open();
    EXPECT_EQ(frame->Tabs().Strip().GetCurSel(), 0);
    EXPECT_EQ(view().OuterSplitter().SinglePaneMode(), CMySplitterWindow::kPane0);
}

TEST_F(MainWindow, TheTitleBarSwitchSetsTheStyleBitsAndTheSetting) {
    Open();
    HWND w = frame->m_hWnd;
    ASSERT_EQ(frame->FrameSet(), 1);
    SetWindowLongW(w, GWL_STYLE, GetWindowLongW(w, GWL_STYLE) | WS_CAPTION);
    SendMessageW(w, WM_COMMAND, CSimpleFrame::kCmdSwitchTitleBar, 0);
    DWORD style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
    EXPECT_EQ(frame->FrameSet(), 0);
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"UIFrameSet", L""), L"0");
    EXPECT_EQ(style & WS_DLGFRAME, 0u);
    EXPECT_EQ(style & (WS_POPUP | WS_BORDER), static_cast<DWORD>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(frame->Tabs().Strip().m_hWnd ? frame->GetLayoutRect(frame_layout::kTabArea).top : -1, 91);
    SendMessageW(w, WM_COMMAND, CSimpleFrame::kCmdSwitchTitleBar, 0);
    style = static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE));
    EXPECT_EQ(frame->FrameSet(), 1);
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"UIFrameSet", L""), L"1");
    EXPECT_EQ(style & WS_POPUP, 0u);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME),
              static_cast<DWORD>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
    EXPECT_EQ(frame->GetLayoutRect(frame_layout::kTabArea).top, 82);
}

TEST_F(MainWindow, NotifyTextsSavePagesIntoTheSelectedFolderAndOpenRecordsInTabs) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"下载的文献";
    r->sDOI = L"10.1/d";
    const std::wstring record = rv::SeedRecord(sb(), kUser, unit, folder, r);
    std::vector<std::wstring> saves;
    CSimpleTabView::SetPageSaver([&](int type, const std::wstring& vun, const std::wstring& f, const std::wstring& title,
                                     const std::wstring& url) {
        saves.push_back(std::to_wstring(type) + L" " + vun + L" " + f + L" " + title + L" " + url);
    });
    Open();
    ASSERT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Idle(); }));
    Choose(Folder(unit, folder));
    CNotifyClient client;
    ASSERT_TRUE(client.SendText(L"<Param><Type>1</Type><Title>t</Title><Url>http://x</Url></Param>", L"localhost",
                                L"localhost", L"9526"));
    ASSERT_TRUE(Serve([&] { return !saves.empty(); }));
    const std::wstring node = tree().GetItemData(Folder(unit, folder))->sObjGuid;
    EXPECT_EQ(saves[0], L"1 " + CWndNaviTreePan::NormGuid(unit) + L" " + node + L" t http://x");
    // A record of the current user opens in its tab; another user's name opens nothing.
    ASSERT_TRUE(client.SendText(L"<OpenLiterInfo><VunGuid>" + unit + L"</VunGuid><UserName>someone</UserName><LiterGuid>" +
                                    record + L"</LiterGuid></OpenLiterInfo>",
                                L"localhost", L"localhost", L"9526"));
    ASSERT_TRUE(client.SendText(L"<OpenLiterInfo><VunGuid>" + unit + L"</VunGuid><UserName>" + kUser +
                                    L"</UserName><LiterGuid>" + record + L"</LiterGuid></OpenLiterInfo>",
                                L"localhost", L"localhost", L"9526"));
    ASSERT_TRUE(Serve([&] { return frame->Tabs().Strip().GetItemCount() == 3; }));
    EXPECT_EQ(frame->Tabs().Strip().GetItem(2)->text, L"下载的文献");
    EXPECT_EQ(frame->Tabs().Strip().GetCurSel(), 2);
    CSimpleTabView::SetPageSaver(nullptr);
}

TEST_F(MainWindow, AStartModeMessageRunsAtOnceAndAReloadAfterAnAccountChangeClosesTheTabs) {
    Open();
    EXPECT_EQ(frame->StartMode(), -1);
    EXPECT_FALSE(frame->OnIdle());
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"文献";
    r->sDOI = L"10.1/r";
    const std::wstring record = rv::SeedRecord(sb(), kUser, unit, folder, r);
    SendMessageW(frame->m_hWnd, WM_USER_START_MODE, 0, 0);
    EXPECT_EQ(frame->StartMode(), -1);
    EXPECT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Idle(); }));
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = unit;
    item->sObjGuid = record;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    ASSERT_EQ(frame->Tabs().Strip().GetItemCount(), 3);
    // The same account: nothing changes; another account: the tabs close and the tree reloads.
    frame->OnReLoadTree(0, L"");
    EXPECT_EQ(frame->Tabs().Strip().GetItemCount(), 3);
    frame->OnReLoadTree(1, L"");
    EXPECT_EQ(frame->Tabs().Strip().GetItemCount(), 2);
    EXPECT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Idle(); }));
}

TEST_F(MainWindow, AnOpenLiterInfoStartOpensTheRecordsTabAndKeysFollowTheAccount) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"命令行的文献";
    r->sDOI = L"10.1/c";
    const std::wstring record = rv::SeedRecord(sb(), kUser, unit, folder, r);
    Open([&](CSimpleFrame& f) { f.SetStartMode(3, L"", unit, record, kUser); });
    ASSERT_EQ(frame->Tabs().Strip().GetItemCount(), 3);
    EXPECT_EQ(frame->Tabs().Strip().GetItem(2)->text, L"命令行的文献");
    EXPECT_EQ(frame->Tabs().Strip().GetCurSel(), 2);
    // Accelerator table 128: F2 is translated; for the local-use account F4 and Enter pass, as
    // does a letter without Ctrl.
    auto key = [&](WPARAM vk) {
        MSG msg{frame->m_hWnd, WM_KEYDOWN, vk, 0, 0, {0, 0}};
        return frame->PreTranslateMessage(&msg);
    };
    // F2 opens the options dialog, closed again as soon as it shows.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (HWND w = FindWindowW(nullptr, L"系统设置")) {
            KillTimer(nullptr, id);
            PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_TRUE(key(VK_F2));
    EXPECT_FALSE(key(VK_F4));
    EXPECT_FALSE(key(VK_RETURN));
    EXPECT_FALSE(key('C'));
    MSG up{frame->m_hWnd, WM_KEYUP, VK_F2, 0, 0, {0, 0}};
    EXPECT_FALSE(frame->PreTranslateMessage(&up));
    // Another account: F4 goes through the table too.
    auto account = [](const std::wstring& user) {
        ZySysUser::Instance().SetUser(user);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
    };
    account(L"someone");
    // F4 opens the file transfer window, closed again as soon as it shows.
    SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (HWND w = FindWindowW(nullptr, L"文件同步失败信息")) {
            KillTimer(nullptr, id);
            PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
        }
    });
    EXPECT_TRUE(key(VK_F4));
    account(kUser);
}

// A start for a record of another user than the remembered one opens the record's full text
// as a file from outside: a temporary reading record of the signed-in user, with its own copy.
TEST_F(MainWindow, AnOpenLiterInfoStartForAnotherUserOpensTheRecordsFileForThisUser) {
    const std::wstring other = L"otheruser";
    const std::wstring unit = rv::SeedUnit(sb(), other, L"别人的单元");
    const std::wstring folder = rv::SeedFolder(sb(), other, unit, unit, L"别人的文献夹");
    const std::filesystem::path original = vemo::test::Root() / "别人的全文.pdf";
    vemo::test::WriteFile(original, "%PDF-1.4\n%%EOF\n");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"别人的文献";
    r->sDOI = L"10.1/other";
    r->sPath = vemo::text::Utf8ToWide(original.string());
    const std::wstring record = rv::SeedRecord(sb(), other, unit, folder, r);
    // The data server names the full text inside the other user's part of the sync tree.
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, unit, other, record, -1, -1), 0);
    std::string path = U(stored->sPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    vemo::test::WriteFile(path, "%PDF-1.4\n%%EOF\n");

    Open([&](CSimpleFrame& f) { f.SetStartMode(3, L"", unit, record, other); });
    RecordList<SLiteratureInfo> temporary;
    EXPECT_TRUE(Serve([&] {
        temporary.clear();
        return sb().GetLiteratureOfCategory(temporary, L"TempRead", kUser, L"TempRead", -1, -1) == 0 &&
               !temporary.empty();
    }));
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_EQ(temporary[0]->sTitle, L"别人的全文");
    std::string copy = U(temporary[0]->sPath);
    std::replace(copy.begin(), copy.end(), '\\', '/');
    EXPECT_NE(copy, path);
    EXPECT_EQ(vemo::test::ReadFile(copy), "%PDF-1.4\n%%EOF\n");
    // The other user's record is not shown in a tab here.
    for (int i = 0; i < frame->Tabs().Strip().GetItemCount(); ++i)
        EXPECT_NE(frame->Tabs().Strip().GetItem(i)->text, L"别人的文献");
}

}  // namespace
