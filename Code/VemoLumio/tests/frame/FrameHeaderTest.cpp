// The main window's header and workspace commands in this process over the real data server:
// the painted client area, the menu bar's looks and popups, the caption buttons and the task
// bar, the command states that follow the item shown, a new unit, the import of unit files,
// Back and Forward, and files dropped on the frame.
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/UnitFile/VunDB.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"
#include "Code/VemoLumio/tests/PrintedWindow.h"
#include "Code/VemoLumio/tests/RecordedBoxes.h"
#include "Code/VemoLumio/tests/UnitRefreshWatch.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DragDrop.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Reader/tests/support/TestPdf.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

using Printed = vemo::lumio::test::PrintedWindow;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class FrameHeader : public MainWindow {
protected:
    vemo::lumio::test::RecordedBoxes recorded;
    std::vector<std::wstring>& boxes = recorded.texts;
};

}  // namespace

TEST_F(FrameHeader, TheClientAreaMenuBarAndCaptionButtonsAreDrawnInTheirStates) {
    RegWriteAppString(L"MainSetting", L"UIFrameSet", L"0");
    frame = std::make_unique<CSimpleFrame>();
    ASSERT_TRUE(frame->Create(RECT{0, 0, 1280, 800}, L"Vemo Lumio", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0));
    HWND f = frame->m_hWnd;
    {
        // Before the first idle run: the border, the dark ground inside it, the band.
        const Printed p(f);
        EXPECT_EQ(p.At(0, 500), CSimpleFrame::kBorder);
        EXPECT_EQ(p.At(p.width - 1, 500), CSimpleFrame::kBorder);
        EXPECT_EQ(p.At(10, 500), CSimpleFrame::kNotReady);
        EXPECT_EQ(p.At(700, 100), CSimpleFrame::kBand);
        // The measured caption buttons: the close button's cross, the logo.
        const RECT close = frame->GetLayoutRect(frame_layout::kCloseButton);
        EXPECT_EQ(close.right - close.left, 28);
        EXPECT_EQ(p.At(close.left + 13, close.top + 10), RGB(60, 70, 90));
        EXPECT_EQ(p.At(10, 30), RGB(63, 150, 230));
    }
    frame->SetStartMode(0, L"", L"", L"", L"");
    ASSERT_TRUE(Serve([&] { return frame->WorkspaceReady() && Idle(); }));
    {
        const Printed p(f);
        EXPECT_EQ(p.At(10, 500), RGB(255, 255, 255));  // white inside the border once ready
        EXPECT_EQ(p.At(0, 500), CSimpleFrame::kBorder);
    }

    // The menu bar: the band's ground, a hot button, the button of an open popup.
    HWND bar = frame->MenuBar().m_hWnd;
    ASSERT_EQ(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0), 9);
    RECT b1{}, b2{};
    SendMessageW(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&b1));
    SendMessageW(bar, TB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&b2));
    SendMessageW(bar, TB_SETHOTITEM, 1, 0);
    SendMessageW(bar, TB_PRESSBUTTON, CWndMenuBar::kFirstButtonId + 2, MAKELPARAM(TRUE, 0));
    {
        const Printed p(bar);
        EXPECT_EQ(p.At(b1.left + 2, 10), RGB(196, 214, 238));
        EXPECT_EQ(p.At(b2.left + 2, 10), RGB(160, 184, 220));
        EXPECT_EQ(p.At(p.width - 4, 10), CSimpleFrame::kBand);
        int dark = 0;  // the button's text
        for (int x = b1.left; x < b1.right; ++x) dark += GetRValue(p.At(x, 10)) < 100;
        EXPECT_GT(dark, 4);
    }
    SendMessageW(bar, TB_PRESSBUTTON, CWndMenuBar::kFirstButtonId + 2, MAKELPARAM(FALSE, 0));

    // A hot and a pressed close button.
    const RECT close = frame->GetLayoutRect(frame_layout::kCloseButton);
    SendMessageW(f, WM_MOUSEMOVE, 0, At(close.left + 3, close.top + 3));
    EXPECT_EQ(frame->CaptionButtons().State(2), 8);
    EXPECT_EQ(Printed(f).At(close.left + 2, close.top + 2), RGB(232, 72, 60));
    SendMessageW(f, WM_LBUTTONDOWN, MK_LBUTTON, At(close.left + 3, close.top + 3));
    EXPECT_EQ(frame->CaptionButtons().State(2), 16);
    EXPECT_EQ(Printed(f).At(close.left + 2, close.top + 2), RGB(190, 40, 30));
    // Let go elsewhere: nothing happens.
    SendMessageW(f, WM_LBUTTONUP, 0, At(700, 100));
    Serve([&] { return Idle(); });
    ASSERT_TRUE(IsWindow(f));
    EXPECT_EQ(frame->CaptionButtons().State(2), 256);
    // The drag area is the caption, the menu bar is not.
    POINT drag{700, 10}, menu{100, 10};
    ClientToScreen(f, &drag);
    ClientToScreen(f, &menu);
    EXPECT_EQ(SendMessageW(f, WM_NCHITTEST, 0, At(drag.x, drag.y)), HTCAPTION);
    EXPECT_NE(SendMessageW(f, WM_NCHITTEST, 0, At(menu.x, menu.y)), HTCAPTION);

    // With the task bar along the top, a size change keeps the frame below it.
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ASSERT_TRUE(taskbar);
    RECT was{};
    GetWindowRect(taskbar, &was);
    SetWindowPos(taskbar, nullptr, 0, 0, 1920, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(f, nullptr, 0, 0, 1200, 780, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT placed{};
    GetWindowRect(f, &placed);
    EXPECT_EQ(placed.top, 40);
    EXPECT_EQ(placed.left, 0);
    SetWindowPos(taskbar, nullptr, was.left, was.top, was.right - was.left, was.bottom - was.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    // Pressed elsewhere and let go over the close button (where the narrower frame has it):
    // the window closes.
    const RECT closeNow = frame->GetLayoutRect(frame_layout::kCloseButton);
    EXPECT_EQ(closeNow.left, close.left - 80);
    SendMessageW(f, WM_LBUTTONDOWN, MK_LBUTTON, At(700, 100));
    SendMessageW(f, WM_LBUTTONUP, 0, At(closeNow.left + 3, closeNow.top + 3));
    EXPECT_TRUE(Serve([&] { return !IsWindow(f); }));
}

TEST_F(FrameHeader, CommandStatesFollowTheItemShownAndTheAccount) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    Open();
    // Local use: menu 207 in the bar, its tools without the transfer records.
    EXPECT_EQ(frame->MenuResource(), 207u);
    HMENU menu = frame->MenuBar().GetMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 7)), 2);
    EXPECT_FALSE(frame->ToolbarButtons().syncButton);
    // Nothing chosen: kind 33.
    EXPECT_FALSE(frame->CommandStates().IsEnabled(32777));
    EXPECT_TRUE(frame->CommandStates().IsEnabled(32895));

    // A folder shown through the frame's one entry.
    auto item = std::make_shared<SItemData>();
    item->nType = eItemFolder;
    item->sVunGuid = unit;
    item->sObjGuid = folder;
    EXPECT_EQ(CGlobalRes::Instance().SendNotifyToFrame(item, 0, true), 0);
    EXPECT_TRUE(frame->CommandStates().IsEnabled(32777));
    EXPECT_TRUE(frame->CommandStates().IsEnabled(32776));
    // The popup takes the table's states as it opens.
    HMENU data = GetSubMenu(menu, 0);
    SendMessageW(frame->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(data), 0);
    EXPECT_EQ(GetMenuState(data, 32777, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(data, 32785, MF_BYCOMMAND) & MF_GRAYED, UINT(MF_GRAYED));  // not reading

    // A literature of the temporary reading leaves the report, compare reading and bookmark off;
    // one of another unit turns them on.
    SendMessageW(frame->m_hWnd, WM_USER_UPDATE_UI_STATE, 4, 23);
    for (UINT id : {32860u, 32896u, 32977u}) EXPECT_FALSE(frame->CommandStates().IsEnabled(id)) << id;
    EXPECT_TRUE(frame->SideSearchEnabled());
    SendMessageW(frame->m_hWnd, WM_USER_UPDATE_UI_STATE, 4, static_cast<LPARAM>(-1));
    for (UINT id : {32860u, 32896u, 32977u}) EXPECT_TRUE(frame->CommandStates().IsEnabled(id)) << id;
    EXPECT_TRUE(frame->CommandStates().IsEnabled(32785));
    // Single commands from the workspace.
    SendMessageW(frame->m_hWnd, WM_USER_CHECK_MENU, 32829, 1);
    EXPECT_EQ(frame->CommandStates().Check(32829), 1);
    SendMessageW(frame->m_hWnd, WM_USER_FRAME_COMMAND, 32870, 1);
    EXPECT_TRUE(frame->CommandStates().IsEnabled(32870));
    EXPECT_TRUE(frame->ToolbarButtons().IsEnabled(32870));
}

TEST_F(FrameHeader, BackAndForwardWalkTwelveRecordedItems) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    std::vector<std::wstring> folders;
    for (int i = 0; i < 12; ++i) folders.push_back(rv::SeedFolder(sb(), kUser, unit, unit, L"夹" + std::to_wstring(i)));
    Open();
    auto shown = [&] {
        const SUndoItem* c = CGlobalRes::Instance().Current();
        return c && c->item ? c->item->sObjGuid : L"";
    };
    for (const std::wstring& folder : folders) {
        auto item = std::make_shared<SItemData>();
        item->nType = eItemFolder;
        item->sVunGuid = unit;
        item->sObjGuid = folder;
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    }
    EXPECT_TRUE(frame->CommandStates().IsEnabled(frame_commands::kCmdBack));
    EXPECT_FALSE(frame->CommandStates().IsEnabled(frame_commands::kCmdForward));
    for (int i = 0; i < 10; ++i) {
        SendMessageW(frame->m_hWnd, WM_COMMAND, frame_commands::kCmdBack, 0);
        EXPECT_EQ(shown(), folders[10 - i]);
    }
    EXPECT_FALSE(frame->CommandStates().IsEnabled(frame_commands::kCmdBack));
    EXPECT_TRUE(frame->CommandStates().IsEnabled(frame_commands::kCmdForward));
    for (int i = 0; i < 10; ++i) {
        SendMessageW(frame->m_hWnd, WM_COMMAND, frame_commands::kCmdForward, 0);
        EXPECT_EQ(shown(), folders[2 + i]);
    }
    EXPECT_FALSE(frame->CommandStates().IsEnabled(frame_commands::kCmdForward));
    // Two Backs, then a new item: Forward is off again.
    SendMessageW(frame->m_hWnd, WM_COMMAND, frame_commands::kCmdBack, 0);
    SendMessageW(frame->m_hWnd, WM_COMMAND, frame_commands::kCmdBack, 0);
    auto item = std::make_shared<SItemData>();
    item->nType = eItemFolder;
    item->sVunGuid = unit;
    item->sObjGuid = folders[0];
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    EXPECT_FALSE(frame->CommandStates().IsEnabled(frame_commands::kCmdForward));
}

TEST_F(FrameHeader, ANewUnitIsStoredAndUnitFilesAreImportedUnlessTheirNameIsTaken) {
    rv::SeedUnit(sb(), kUser, L"Thesis");
    Open();
    RecordList<SVunInfo> before;
    ASSERT_EQ(sb().GetAllVun(before, kUser, -1), 0);
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdNewProject, 0);
    RecordList<SVunInfo> after;
    ASSERT_EQ(sb().GetAllVun(after, kUser, -1), 0);
    ASSERT_EQ(after.size(), before.size() + 1);
    std::wstring added;
    for (const auto& v : after)
        if (v->sVunName != L"Thesis") added = v->sVunGuid;
    ASSERT_FALSE(added.empty());
    // The tree learns of it from the data server's notice.
    EXPECT_TRUE(Serve([&] { return tree().FindVunItem(CWndNaviTreePan::NormGuid(added), TVI_ROOT) != nullptr; }));
    EXPECT_TRUE(boxes.empty());

    struct EndImporters {
        ~EndImporters() { CGlobalRes::Instance().TerminateProcessByName(L"UnitRefresh.exe"); }
    } endImporters;
    UnitRefreshWatch watch(vemo::test::Root() / "importers");
    const fs::path dir = vemo::test::Root() / "units";
    fs::create_directories(dir);
    auto unitFile = [&](const std::string& name) {
        const fs::path p = dir / name;
        CVunDB db;
        EXPECT_EQ(db.NewVun(vemo::text::Utf8ToWide(p.string()), L"{0123}", nullptr), 1) << db.Error();
        return vemo::text::Utf8ToWide(p.string());
    };
    auto openVun = [&](const std::wstring& path) {
        SendMessageW(frame->m_hWnd, WM_USER_OPEN_VUN, reinterpret_cast<WPARAM>(SysAllocString(path.c_str())), 0);
    };
    // "Thesis" is taken: the clash is told and nothing starts.
    openVun(unitFile("Thesis.vun"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"提示|已经存在相同名称的学习单元，请将该vun文件和相应的contents文件夹重命名后重新导入。");
    EXPECT_EQ(watch.Shown(), 0);
    // A file that is no unit file is told, nothing starts.
    std::ofstream(dir / "Notes.vun") << "not a unit";
    openVun(vemo::text::Utf8ToWide((dir / "Notes.vun").string()));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find(L"不是学习单元文件"), std::wstring::npos);
    // A unit file whose table is a view without end is refused with its name and why, before
    // the importer (and the data server behind it) sees any of it.
    const std::wstring trap = unitFile("Trap.vun");
    {
        vemo::db::CipherDb db;
        ASSERT_TRUE(db.Open(trap, VunFileKey(), true)) << db.Error();
        ASSERT_TRUE(db.Exec("drop table Label; create view Label as with recursive r(x) as "
                            "(select 1 union all select x + 1 from r) select x as LabelText from r;"))
            << db.Error();
    }
    openVun(trap);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find(trap), std::wstring::npos) << boxes[2];
    EXPECT_NE(boxes[2].find(L"Label is a view, not a table"), std::wstring::npos) << boxes[2];
    EXPECT_EQ(watch.Shown(), 0);
    // Another letter case is another name: the importer starts with the encoded path and shows
    // it in its dialog.
    const std::wstring other = unitFile("thesis.vun");
    watch.Arm("started.txt");
    openVun(other);
    watch.Disarm();
    EXPECT_EQ(boxes.size(), 3u);
    ASSERT_TRUE(recordvault_test::WaitUntil(std::chrono::seconds(20), [&] { return fs::exists(watch.File("started.txt")); }));
    EXPECT_EQ(vemo::test::ReadFile(watch.File("started.txt")), vemo::text::WideToUtf8(other));
    EXPECT_EQ(watch.Shown(), 1);
}

TEST_F(FrameHeader, DroppedFilesAreReadTemporarilyAndTextIsRefused) {
    Open();
    const fs::path dir = vemo::test::Root() / "drop";
    fs::create_directories(dir);
    std::vector<std::wstring> files;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        ASSERT_TRUE(vemo::platform::reader::testing::WriteTextPdf((dir / name).string(), 1, 300, 400, name));
        files.push_back(vemo::text::Utf8ToWide((dir / name).string()));
    }
    std::vector<std::wstring> shown;
    CGlobalRes::Instance().SetLiteratureShower(
        [&](const std::wstring& vun, const std::wstring& liter) { shown.push_back(vun + L"/" + liter); });
    // A point of the toolbar's row: the frame's drop target takes it.
    IDataObject* data = vemo::platform::ole::CreateFileDataObject(files);
    EXPECT_NE(vemo::platform::ole::InjectDrop(frame->Pane(frame_layout::kToolbar), POINT{300, 20}, data, MK_LBUTTON),
              DROPEFFECT_NONE);
    data->Release();
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb().GetLiteratureOfCategory(records, L"TempRead", kUser, L"TempRead", -1, -1), 0);
    ASSERT_EQ(records.size(), 2u);
    // New records are opened by the tree on the data server's notice; a file dropped again is
    // read already and is shown at once.
    EXPECT_TRUE(shown.empty());
    data = vemo::platform::ole::CreateFileDataObject({files[0]});
    EXPECT_NE(vemo::platform::ole::InjectDrop(frame->Pane(frame_layout::kToolbar), POINT{300, 20}, data, MK_LBUTTON),
              DROPEFFECT_NONE);
    data->Release();
    ASSERT_EQ(shown.size(), 1u);
    bool known = false;
    for (const auto& r : records) known |= shown[0] == L"TempRead/" + r->sLiterGuid;
    EXPECT_TRUE(known) << vemo::text::WideToUtf8(shown[0]);
    RecordList<SLiteratureInfo> again;
    ASSERT_EQ(sb().GetLiteratureOfCategory(again, L"TempRead", kUser, L"TempRead", -1, -1), 0);
    EXPECT_EQ(again.size(), 2u);
    // Text is not a file list: refused, nothing opens.
    IDataObject* text = vemo::platform::ole::CreateDataObject();
    FORMATETC fmt{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 8);
    text->SetData(&fmt, &medium, TRUE);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(frame->Pane(frame_layout::kToolbar), POINT{300, 20}, text, MK_LBUTTON),
              DROPEFFECT_NONE);
    text->Release();
    // A file list without names (the header and the closing NUL only) is refused too.
    HDROP one = vemo::platform::controls::MakeDropFiles({files[0]}, POINT{0, 0}, FALSE);
    DROPFILES head{};
    std::memcpy(&head, GlobalLock(one), sizeof head);
    GlobalUnlock(one);
    GlobalFree(one);
    IDataObject* empty = vemo::platform::ole::CreateDataObject();
    FORMATETC drop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM block{};
    block.tymed = TYMED_HGLOBAL;
    block.hGlobal = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, head.pFiles + 4);
    std::memcpy(GlobalLock(block.hGlobal), &head, sizeof head);
    GlobalUnlock(block.hGlobal);
    empty->SetData(&drop, &block, TRUE);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(frame->Pane(frame_layout::kToolbar), POINT{300, 20}, empty, MK_LBUTTON),
              DROPEFFECT_NONE);
    empty->Release();
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(FrameHeader, TheRestoreAllCommandBringsABinnedFolderBack) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    Open();
    const SBatchContext ctx{sb(), kUser, {}, nullptr};
    ASSERT_EQ(DeleteFolderToRecycle(ctx, unit, folder).done, 1);
    std::shared_ptr<SLiteratureFolder> f;
    ASSERT_EQ(sb().GetCategoryInfo(f, unit, kUser, folder, -1), 0);
    ASSERT_EQ(f->nIsRecycled, 1);
    // The progress window runs operation 3 over the user's units and tells the count.
    SendMessageW(frame->m_hWnd, WM_COMMAND, CSimpleFrame::kCmdRevertAllLiterature, 0);
    ASSERT_EQ(sb().GetCategoryInfo(f, unit, kUser, folder, -1), 0);
    EXPECT_EQ(f->nIsRecycled, 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind(L"提示|", 0), 0u) << vemo::text::WideToUtf8(boxes.back());
}
