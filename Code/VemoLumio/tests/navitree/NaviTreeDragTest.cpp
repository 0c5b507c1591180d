// Dragging and dropping in the navigation tree: the drop rules as one table, a scripted drag
// of a unit (its caption offered as CF_TEXT in the ANSI code page, the drag image, no
// expanding meanwhile), files dropped from outside, and drags in the tree host against the
// real data server (a folder moved into another, a unit made the first).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Code/VemoLumio/OwerDrawControl/CtrlNaviTree.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "PaneFixture.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

using OwerDrawControl::CCtrlNaviTree;
using Plan = CCtrlNaviTree::SDropPlan;
namespace rv = recordvault_test;

namespace {

// The tree sends its notifications to its parent, which here is a bare host window, so this
// procedure passes them through ReflectNotification. The result r counts only when handled was
// set; every other message, those of window creation included, has to reach DefWindowProcW.
LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    BOOL handled = FALSE;
    const LRESULT r = vemo::platform::controls::ReflectNotification(h, m, w, l, &handled);
    return handled ? r : DefWindowProcW(h, m, w, l);
}

// A popup host with the tree as its child. The destructor destroys only the host, and the child
// window goes with it. The tree member itself is destructed after that body has run, so its window
// no longer exists by then.
struct STreeWindow {
    HWND host = nullptr;
    CCtrlNaviTree tree;
    // With the default of 260 the tree fills the host. A narrower tree leaves a strip on the right
    // for another window: 200 leaves x 200 to 259 free for a second drop target.
    STreeWindow(int treeWidth = 260) {
        vemo::platform::controls::RegisterStandardControls();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"NaviDragTestHost";
        // The result is ignored on purpose. The tests of one process share this class name, so a
        // later registration fails because the class exists, and the first one goes on serving.
        RegisterClassExW(&wc);
        // Created without WS_VISIBLE, so the tests that inject a drop or only ask for a plan never
        // show a window. The scripted drag calls ShowWindow itself.
        host = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 260, 300, nullptr, nullptr,
                               nullptr, nullptr);
        tree.Create(host, RECT{0, 0, treeWidth, 300}, TVS_FULLROWSELECT | TVS_LINESATROOT | TVS_HASBUTTONS);
    }
    ~STreeWindow() { DestroyWindow(host); }
    // Appends with TVI_LAST, so siblings stand in the order of the calls. The unit-order cases and
    // the tests that aim at a row by its pixels depend on that.
    HTREEITEM Add(HTREEITEM parent, int kind, const std::wstring& vun, const std::wstring& obj,
                  const std::wstring& text = L"x") {
        return tree.InsertItem(text, parent, kind, vun, -1, obj, TVI_LAST);
    }
};

// Asks the control itself instead of the tree class. The returned state is masked again, because
// only the TVIS_EXPANDED bit is of interest.
bool Expanded(CCtrlNaviTree& tree, HTREEITEM item) {
    return (SendMessageW(tree.GetHWND(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
}

}  // namespace

TEST(NaviTreeDrop, Rules) {
    STreeWindow w;
    // The four units below this root are siblings in the order U1, U2, C1, C2, two open and two
    // closed. The expected neighbours in the unit-order rows follow from this order, so a unit
    // added in between changes them.
    HTREEITEM root = w.Add(TVI_ROOT, eItemVunRoot, L"", L"");
    HTREEITEM u1 = w.Add(root, eItemVunOpened, L"U1", L"U1");
    HTREEITEM u2 = w.Add(root, eItemVunOpened, L"U2", L"U2");
    HTREEITEM c1 = w.Add(root, eItemVunClosed, L"C1", L"C1");
    HTREEITEM c2 = w.Add(root, eItemVunClosed, L"C2", L"C2");
    HTREEITEM f1 = w.Add(u1, eItemFolder, L"U1", L"F1");
    HTREEITEM f1a = w.Add(f1, eItemFolder, L"U1", L"F1a");
    HTREEITEM rec = w.Add(f1, eItemLiterature, L"U1", L"R");
    HTREEITEM f2 = w.Add(u1, eItemFolder, L"U1", L"F2");
    HTREEITEM notes = w.Add(u1, eItemNoteRoot, L"U1", L"");
    HTREEITEM g1 = w.Add(u2, eItemFolder, L"U2", L"G1");
    // TempRead stands beside the units root, not below it, and uses one id both as its unit and as
    // its object. That is why a record dragged out of it has kTempReadGuid as its source folder.
    HTREEITEM temp = w.Add(TVI_ROOT, eItemTempRead, kTempReadGuid, kTempReadGuid);
    HTREEITEM tempRec = w.Add(temp, eItemLiterature, kTempReadGuid, L"TR");
    HTREEITEM tempFolder = w.Add(temp, eItemFolder, kTempReadGuid, L"TF");

    // Which strings are compared depends on the action: srcFolder and dstFolder for moves and
    // copies, expectedBefore and newBefore for eUnitOrder, none for eRefused. Fields left out of a
    // row are empty strings.
    struct SCase {
        const char* what;
        HTREEITEM dragged, target;
        bool copy;
        Plan::EAction action;
        std::wstring srcFolder, dstFolder, expectedBefore, newBefore;
    };
    // A unit's own id serves as the folder id of its top level, so F1 has source U1 and F1a
    // dropped on the unit has destination U1. In the unit-order rows expectedBefore is what stands
    // before the target now and newBefore what the dragged unit will stand behind, with "Unit"
    // where no unit precedes. U1 on U2 goes down behind it (U1, U2); U2 on U1 goes up to the front
    // (Unit, Unit).
    const std::vector<SCase> cases = {
        {"folder onto itself", f1, f1, false, Plan::eRefused},
        {"folder onto its sub-folder", f1, f1a, false, Plan::eRefused},
        {"folder onto a folder", f1, f2, false, Plan::eMoveCategory, L"U1", L"F2"},
        {"folder copied", f1, f2, true, Plan::eCopyCategory, L"U1", L"F2"},
        {"sub-folder to the unit's top", f1a, u1, false, Plan::eMoveCategory, L"F1", L"U1"},
        {"folder into another unit", f1a, g1, false, Plan::eMoveCategory, L"F1", L"G1"},
        {"folder onto a closed unit", f1, c1, false, Plan::eRefused},
        {"folder onto note nodes", f1, notes, false, Plan::eRefused},
        {"folder into TempRead", f1, temp, false, Plan::eRefused},
        {"record onto a folder", rec, f2, false, Plan::eMoveLiterature, L"F1", L"F2"},
        {"record copied", rec, f2, true, Plan::eCopyLiterature, L"F1", L"F2"},
        {"record onto a unit", rec, u1, false, Plan::eRefused},
        {"record into a folder of TempRead", rec, tempFolder, false, Plan::eRefused},
        {"record out of TempRead is copied", tempRec, f2, false, Plan::eCopyLiterature, kTempReadGuid, L"F2"},
        {"unit onto the units root", u2, root, false, Plan::eUnitOrder, L"", L"", L"Unit", L"Unit"},
        {"unit onto its next sibling", u1, u2, false, Plan::eUnitOrder, L"", L"", L"U1", L"U2"},
        {"unit onto its previous sibling", u2, u1, false, Plan::eUnitOrder, L"", L"", L"Unit", L"Unit"},
        {"closed unit onto a closed one", c1, c2, false, Plan::eUnitOrder, L"", L"", L"C1", L"C2"},
        {"closed unit onto an open one", c1, u1, false, Plan::eRefused},
        {"open unit onto a closed one", u1, c1, false, Plan::eRefused},
        {"nothing under the point", f1, nullptr, false, Plan::eRefused},
        {"no item dragged", nullptr, f2, false, Plan::eRefused},
        {"TempRead itself (no parent record)", temp, f2, false, Plan::eRefused},
    };
    for (const SCase& c : cases) {
        // PlanDrop is asked without a data layer set on the tree, so the rules are decided from
        // the nodes alone and no case changes anything for the next one.
        const Plan p = w.tree.PlanDrop(c.dragged, c.target, c.copy);
        EXPECT_EQ(p.action, c.action) << c.what;
        // Comparing the folders of an order plan, or the neighbours of a folder plan, would check
        // fields the table leaves empty, so each kind of plan has its own pair.
        if (p.action == Plan::eUnitOrder) {
            EXPECT_EQ(p.expectedBefore, c.expectedBefore) << c.what;
            EXPECT_EQ(p.newBefore, c.newBefore) << c.what;
        } else if (p.action != Plan::eRefused) {
            EXPECT_EQ(p.srcFolder, c.srcFolder) << c.what;
            EXPECT_EQ(p.dstFolder, c.dstFolder) << c.what;
        }
    }
}

namespace {

// A drop target beside the tree that looks at what the drag offers when it enters.
struct SProbeTarget : DragDropHelper::CIDropTarget {
    // Both pointers have to be set before the drag begins, because QueryDrop uses them without a
    // test for null.
    CCtrlNaviTree* tree = nullptr;
    HTREEITEM unit = nullptr;
    std::string text;
    // The start values are the failing ones. If the drag never reaches the probe, unitDrag stays
    // false and expandedDuringDrag stays true, and the test's expectations report it.
    bool unitDrag = false, expandedDuringDrag = true;
    // Stored row by row, so pixel (x, y) is at y * 120 + x. QueryDrop appends without clearing, so
    // a second pass that got a bitmap would double the size and fail the size check.
    std::vector<COLORREF> image;  // 120 x 22
    SProbeTarget() { AddSuportedFormat(FORMATETC{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}); }
    // Does all its probing while the drag is still under way, since the tree's drag state and its
    // drag image can be examined only then. The results are kept in the members and judged after
    // the message loop has ended.
    bool QueryDrop(FORMATETC* format, IDataObject* data) override {
        STGMEDIUM m{};
        if (data->GetData(format, &m) == S_OK) {
            const char* p = static_cast<const char*>(GlobalLock(m.hGlobal));
            // The length is bounded by the size of the block, so a text offered without its
            // terminator is not read past the end. If GetData fails, text stays empty and the
            // comparison in the test fails.
            text.assign(p, strnlen(p, GlobalSize(m.hGlobal)));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        unitDrag = tree->IsUnitDragging();
        // Expanding is attempted on purpose: the tree has to ignore the request while one of its
        // units is being dragged. The state is read straight afterwards, before the drag can end.
        tree->Expand(unit);
        expandedDuringDrag = Expanded(*tree, unit);
        // ShellGetDragImage is the registered message by which a drag source window is asked for
        // its picture. The size is filled in first and matches the 120 by 22 pixels read below; a
        // null bitmap leaves image empty.
        SHDRAGIMAGE shdi{};
        shdi.sizeDragImage = SIZE{120, 22};
        SendMessageW(tree->GetHWND(), RegisterWindowMessageW(L"ShellGetDragImage"), 0, reinterpret_cast<LPARAM>(&shdi));
        if (shdi.hbmpDragImage) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, shdi.hbmpDragImage);
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 120; ++x) image.push_back(GetPixel(dc, x, y));
            // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while
            // it is selected. The probe deletes the bitmap it was handed.
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(shdi.hbmpDragImage);
        }
        // Refuses the drop. The test is about what the drag offers on the way, so nothing has to
        // arrive.
        return false;
    }
    bool OnDrop(POINTL, FORMATETC*, STGMEDIUM&, DWORD*) override { return true; }
};

}  // namespace

TEST(NaviTreeDrag, AUnitOffersItsCaptionInTheAnsiCodePageAndNothingExpandsMeanwhile) {
    // Set before the drag starts, since the caption is turned into CF_TEXT only when a target asks
    // for it. Without it the expected bytes would depend on the machine's settings.
    setenv("VEMO_ANSI_CODEPAGE", "936", 1);
    const auto script = vemo::test::Root() / "drag.txt";
    // The drag starts at (60, 11), the middle of the first 22-pixel row, and ends at (230, 100),
    // inside the probe's window, which covers x 200 to 259.
    vemo::test::WriteFile(script, "drag 60 11 230 100\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    // The loop below ends only on WM_QUIT, so the end of the script has to post it. Without this
    // handler GetMessageW would wait forever.
    vemo::platform::window::SetUiScriptEndHandler([](bool) { PostQuitMessage(0); });
    STreeWindow w(200);
    // The unit is the first row.
    HTREEITEM unit = w.Add(TVI_ROOT, eItemVunOpened, L"U", L"U", L"单元甲");
    // The unit needs a child: an item without children does not expand in any case, and the check
    // that nothing expands during the drag would then prove nothing.
    w.Add(unit, eItemFolder, L"U", L"F", L"文献夹");
    SProbeTarget probe;
    probe.tree = &w.tree;
    probe.unit = unit;
    HWND beside = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 200, 0, 60, 300, w.host, nullptr, nullptr,
                                  nullptr);
    // Registered before the loop runs, because the script's drag finds the probe through its
    // window. If this fails the rest has no meaning, hence the ASSERT.
    ASSERT_EQ(RegisterDragDrop(beside, &probe), S_OK);
    ShowWindow(w.host, SW_SHOW);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    // Both variables belong to the whole process, so they are removed before any check can end the
    // test. Otherwise a later test would run this script again or use code page 936.
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_ANSI_CODEPAGE");

    // Three characters give six bytes, two each. The same caption in UTF-8 would take nine, so the
    // comparison also tells the two encodings apart.
    EXPECT_EQ(probe.text, "\xB5\xA5\xD4\xAA\xBC\xD7");  // 单元甲 in code page 936
    EXPECT_TRUE(probe.unitDrag);
    EXPECT_FALSE(probe.expandedDuringDrag);
    EXPECT_FALSE(w.tree.IsUnitDragging());
    // The same call that had no effect during the drag works now, which shows that the drag was
    // the cause and not the item.
    w.tree.Expand(unit);
    EXPECT_TRUE(Expanded(w.tree, unit));
    // The image: grey ground, the caption from 21 pixels on in dark grey.
    ASSERT_EQ(probe.image.size(), 120u * 22u);
    // Every pixel that differs from the ground counts as ink, and ink in columns 0 to 20 is
    // counted a second time. That margin has to stay empty, so inkLeft must be 0.
    int ink = 0, inkLeft = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = probe.image[y * 120 + x];
            if (c == RGB(0xDC, 0xDC, 0xDC)) continue;
            ++ink;
            if (x < 21) ++inkLeft;
        }
    EXPECT_EQ(probe.image[0], RGB(0xDC, 0xDC, 0xDC));
    // A low threshold that only proves the caption was drawn at all; the exact number of pixels
    // depends on the font.
    EXPECT_GT(ink, 20);
    EXPECT_EQ(inkLeft, 0);
    // The text colour 0x404040, smoothed at the glyphs' edges.
    int darkest = 255;
    // The red channel is enough, since ground and text are both greys. Full text colour would be
    // 0x40; up to 0x60 is accepted because with thin smoothed strokes no pixel may reach it.
    for (COLORREF c : probe.image) darkest = std::min(darkest, static_cast<int>(GetRValue(c)));
    EXPECT_LE(darkest, 0x60);
}

TEST(NaviTreeDrop, FilesFromOutsideReachTheOpenerInTheirOrderTextIsNotTaken) {
    STreeWindow w;
    // One row is enough: it takes up the first 22 pixels, so the drops at (50, 10) land on it.
    w.Add(TVI_ROOT, eItemVunRoot, L"", L"", L"学习单元");
    std::vector<std::wstring> opened;
    w.tree.SetFileOpener([&](const std::wstring& path) { opened.push_back(path); });
    // 5 + 600 + 4 = 609 characters. It stands between two good paths to show that an overlong name
    // is left out by itself, without ending the drop or changing the order of the others.
    const std::wstring tooLong = L"/tmp/" + std::wstring(600, L'a') + L".pdf";
    IDataObject* files = vemo::platform::ole::CreateFileDataObject({L"/tmp/b.pdf", tooLong, L"/tmp/a 甲.ris"});
    EXPECT_NE(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), POINT{50, 10}, files, MK_LBUTTON), DROPEFFECT_NONE);
    // The test holds the reference it got from CreateFileDataObject and gives it up after the
    // drop, when the opener has already run.
    files->Release();
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"/tmp/b.pdf", L"/tmp/a 甲.ris"}));
    // Text dragged in from another program names no item of the tree: refused.
    IDataObject* text = vemo::platform::ole::CreateDataObject();
    // Four bytes, "abc" and its NUL, so this is a well-formed text. The refusal therefore comes
    // from what the text means to the tree and not from a damaged block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "abc", 4);
    GlobalUnlock(block);
    FORMATETC f{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    // TRUE hands the block over to the data object, which frees it with its last Release. Freeing
    // it here as well would free it twice.
    text->SetData(&f, &medium, TRUE);
    EXPECT_EQ(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), POINT{50, 10}, text, MK_LBUTTON), DROPEFFECT_NONE);
    text->Release();
}

// File blocks from outside that are damaged or name no file are refused and open nothing.
TEST(NaviTreeDrop, DamagedOrEmptyFileBlocksAreRefused) {
    STreeWindow w;
    w.Add(TVI_ROOT, eItemVunRoot, L"", L"", L"学习单元");
    std::vector<std::wstring> opened;
    w.tree.SetFileOpener([&](const std::wstring& path) { opened.push_back(path); });
    // A good block to start from: the header, "/tmp/a.pdf", NUL, NUL.
    HDROP good = vemo::platform::controls::MakeDropFiles({L"/tmp/a.pdf"}, POINT{0, 0}, FALSE);
    ASSERT_TRUE(good);
    const SIZE_T size = GlobalSize(good);
    // The block is copied and freed at once. Each case below then damages its own copy of the
    // bytes, and none of them changes what the next one starts from.
    std::vector<unsigned char> bytes(size);
    std::memcpy(bytes.data(), GlobalLock(good), size);
    GlobalUnlock(good);
    GlobalFree(good);
    // Copied out with memcpy, because a byte vector may not simply be read through a DROPFILES
    // pointer.
    DROPFILES head{};
    std::memcpy(&head, bytes.data(), sizeof head);
    // Each block breaks another assumption of a reader: that there is a name, that the offset lies
    // inside the block, that the last name ends, and that the header is there in full. The six
    // bytes of the last case hold the offset field but not the rest of the header.
    const struct {
        const char* what;
        std::vector<unsigned char> block;
    } cases[] = {
        {"no names", [&] {
             // pFiles is the offset at which the names begin, so this keeps the header alone. The
             // four zero bytes then form a list that ends before its first name.
             auto b = std::vector<unsigned char>(bytes.begin(), bytes.begin() + head.pFiles);
             b.insert(b.end(), 4, 0);
             return b;
         }()},
        {"names beyond the block", [&] {
             auto b = bytes;
             DROPFILES h = head;
             // The offset points 100 bytes past the end while the rest of the block stays good.
             // Only a comparison of pFiles with the block's size catches this.
             h.pFiles = static_cast<DWORD>(size + 100);
             std::memcpy(b.data(), &h, sizeof h);
             return b;
         }()},
        {"a name without its end", std::vector<unsigned char>(bytes.begin(), bytes.end() - 6)},
        {"shorter than the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Allocated with exactly the damaged size, so that the size of the block tells a reader
        // where the data ends.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, c.block.size());
        std::memcpy(GlobalLock(block), c.block.data(), c.block.size());
        GlobalUnlock(block);
        IDataObject* data = vemo::platform::ole::CreateDataObject();
        FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        // Checked so that a refusal below is the tree's doing. If the data object had rejected the
        // block, the drop would carry no files and pass for the wrong reason.
        ASSERT_EQ(data->SetData(&f, &medium, TRUE), S_OK);
        EXPECT_EQ(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), POINT{50, 10}, data, MK_LBUTTON), DROPEFFECT_NONE);
        data->Release();
    }
    // Checked once after all cases, because opened is never cleared: a path opened by any of them
    // would still be here.
    EXPECT_TRUE(opened.empty());
}

// In the pane, dropped files go to the program's opener: a unit file is handed to the main
// window with its full path.
TEST(NaviTreeDrop, FilesDroppedOnThePaneOpenAsTheProgramOpensFiles) {
    // The frame gets a null data server; handing a dropped file on to the main window needs none.
    navitree_test::SPaneFrame frame(nullptr, L"drop");
    // The test writes no file at this path, so the unit file is handed over by its path and its
    // content plays no part.
    const std::wstring path = vemo::text::Utf8ToWide((vemo::test::Root() / "交换.vun").string());
    IDataObject* files = vemo::platform::ole::CreateFileDataObject({path});
    EXPECT_NE(vemo::platform::ole::InjectDrop(frame.tree().GetHWND(), POINT{50, 10}, files, MK_LBUTTON),
              DROPEFFECT_NONE);
    files->Release();
    MSG m{};
    // The filter takes out this one message and leaves others queued. PeekMessageW does not wait,
    // so the pane must have posted it by the time InjectDrop returns.
    ASSERT_TRUE(PeekMessageW(&m, frame.top, WM_USER_OPEN_VUN, WM_USER_OPEN_VUN, PM_REMOVE));
    // The posted message carries the path as a BSTR, and whoever takes the message out owns the
    // string. The test stands in for the main window here and therefore frees it.
    BSTR posted = reinterpret_cast<BSTR>(m.wParam);
    EXPECT_EQ(std::wstring(posted), path);
    SysFreeString(posted);
}

// In the tree host: the first unit's folder A dragged onto its folder B moves it there; the
// second unit dragged onto the units root becomes the first of the stored order.
TEST(NaviTreeDragVault, DropsReachTheDataServer) {
    rv::VaultWithSwitchboard vault;
    std::string why;
    ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    ISwitchboard& sb = vault.sb();
    const std::wstring user = L"drag";
    const std::wstring u1 = rv::SeedUnit(sb, user, L"单元一");
    // The unit's id is passed as the parent as well, which puts the folder at the top level of the
    // unit.
    rv::SeedFolder(sb, user, u1, u1, L"文献夹A");
    rv::SeedFolder(sb, user, u1, u1, L"文献夹B");
    const std::wstring u2 = rv::SeedUnit(sb, user, L"单元二");
    RecordList<SVunInfo> units;
    ASSERT_EQ(sb.GetAllVun(units, user, -1), 0);
    ASSERT_EQ(units.size(), 2u);
    // The coordinates of the script rest on this order, so it is asserted before the drag: with
    // the units the other way round the script would grab other rows.
    ASSERT_EQ(units[0]->sVunGuid, u2);  // new units come first
    RecordList<SLiteratureFolder> top;
    ASSERT_EQ(sb.GetLiteratureFolder(top, u1, user, u1, -1), 0);
    ASSERT_EQ(top.size(), 2u);

    // Rows of 22 pixels: the units root, 单元二, 单元一 (expanded by the selection of its first
    // folder), its two folders.
    const auto script = vemo::test::Root() / "drags.txt";
    // The middle of row n is at 22 * n + 11. The first drag goes from 77 (row 3, top[0]) to 99
    // (row 4, top[1]), the second from 55 (row 2, the unit u1) to 11 (row 0, the root). The folder
    // move changes only rows below u1, so 55 still hits it. The final line closes the host so that
    // the call below returns.
    vemo::test::WriteFile(script, "drag 80 77 80 99\ndrag 80 55 80 11\nclose\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    int status = -1;
    // The tree runs in a program of its own, which takes the script from the inherited
    // environment. The test only starts it, waits for it and then reads the result back from the
    // data server.
    vemo::test::ProgramOutput("host-vemolumio-navitree",
                              {"--user", "drag", "--select", "3:" + vemo::text::WideToUtf8(top[0]->sCategoryGuid)},
                              &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0);

    RecordList<SLiteratureFolder> after, below;
    // The move is checked from both ends: the unit's top level has lost one folder, and the other
    // folder now holds exactly one.
    ASSERT_EQ(sb.GetLiteratureFolder(after, u1, user, u1, -1), 0);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->sCategoryGuid, top[1]->sCategoryGuid);
    ASSERT_EQ(sb.GetLiteratureFolder(below, u1, user, top[1]->sCategoryGuid, -1), 0);
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0]->sCategoryName, top[0]->sCategoryName);  // a moved folder is stored anew
    ASSERT_EQ(sb.GetAllVun(units, user, -1), 0);
    ASSERT_EQ(units.size(), 2u);
    // At the start units[0] was u2, so u1 in that place can only come from the second drag.
    EXPECT_EQ(units[0]->sVunGuid, u1);
}

// Records dropped in the literature format: only a folder of a unit of the user's own takes
// them; those already there stay, the built-in units' are copied, the rest moved unless the
// copy key was held.
TEST(NaviTreeDrop, RecordsGoIntoAFolderByTheRules) {
    STreeWindow w;
    // Ids of 32 hexadecimal digits, the form real ones have, each built from its own pattern so
    // that a mixed-up field shows in the failure message.
    const std::wstring u = L"0123456789ABCDEF0123456789ABCDEF", f = L"11111111111111111111111111111111",
                       g = L"22222222222222222222222222222222", r = L"33333333333333333333333333333333";
    HTREEITEM root = w.Add(TVI_ROOT, eItemVunRoot, L"", L"", L"学习单元");
    HTREEITEM unit = w.Add(root, eItemVunOpened, u, u, L"单元");
    HTREEITEM folder = w.Add(unit, eItemFolder, u, f, L"甲");
    // Inserted as eItemFolder on purpose. By its kind it would be a valid target, so the refusal
    // below has to come from the id of its unit.
    HTREEITEM temp = w.Add(TVI_ROOT, eItemFolder, kTempReadGuid, kTempReadGuid, L"临时阅读");
    auto record = [&](const std::wstring& vun, const std::wstring& from) {
        auto c = std::make_shared<SClipBrdData>();
        c->sLiterGuid = r;
        c->sFolderGuid = from;
        c->sVunGuid = vun;
        return ClipBrdItems{c};
    };
    using A = Plan::EAction;
    // An empty list of actions means the drop is refused as a whole. That differs from eNothing,
    // where a plan exists for the record but it is already in the target folder.
    const struct {
        const char* name;
        ClipBrdItems records;
        HTREEITEM target;
        bool copy;
        std::vector<A> actions;
    } cases[] = {
        {"from another folder", record(u, g), folder, false, {A::eMoveLiterature}},
        {"with the copy key", record(u, g), folder, true, {A::eCopyLiterature}},
        {"already there", record(u, f), folder, false, {A::eNothing}},
        {"from the temporary unit", record(kTempReadGuid, kTempReadGuid), folder, false, {A::eCopyLiterature}},
        {"on a unit", record(u, g), unit, false, {}},
        {"on the root", record(u, g), root, false, {}},
        {"into the temporary unit", record(u, g), temp, false, {}},
        {"on no item", record(u, g), nullptr, false, {}},
        {"no records", {}, folder, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<A> actions;
        // The ids are compared inside the loop, so they are checked only for cases that yield
        // plans. Taking records[0] is valid there, because a plan needs a record and each of these
        // cases has one.
        for (const Plan& p : w.tree.PlanRecordsDrop(c.records, c.target, c.copy)) {
            actions.push_back(p.action);
            EXPECT_EQ(p.obj, r);
            EXPECT_EQ(p.dstFolder, f);
            EXPECT_EQ(p.dstVun, u);
            EXPECT_EQ(p.srcFolder, c.records[0]->sFolderGuid);
        }
        EXPECT_EQ(actions, c.actions);
    }
}

// A list's records dropped on a folder from outside (another program's data object): moved,
// or copied with the copy key, as the data server then lists them; blocks that are not the
// format's text, or name no valid record, are refused.
TEST(NaviTreeDragVault, RecordsDroppedFromAListArriveInTheFolder) {
    rv::VaultWithSwitchboard vault;
    std::string why;
    ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
    ISwitchboard& sb = vault.sb();
    const std::wstring user = L"drag";
    const std::wstring u = rv::SeedUnit(sb, user, L"单元一");
    const std::wstring a = rv::SeedFolder(sb, user, u, u, L"文献夹A");
    const std::wstring b = rv::SeedFolder(sb, user, u, u, L"文献夹B");
    // Seeds each record into folder A, the folder that the dragged blocks name as their source.
    auto seed = [&](const wchar_t* title) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        return rv::SeedRecord(sb, user, u, a, r);
    };
    const std::wstring moved = seed(L"移动的"), copied = seed(L"复制的");
    STreeWindow w;
    // Unlike the tests that only look at plans, this tree gets the data server, because the drops
    // have to be carried out.
    w.tree.SetDataLayer(&sb, user);
    HTREEITEM unit = w.Add(TVI_ROOT, eItemVunOpened, u, u, L"单元一");
    w.Add(unit, eItemFolder, u, a, L"文献夹A");
    HTREEITEM folderB = w.Add(unit, eItemFolder, u, b, L"文献夹B");
    // An item below a collapsed parent has no rectangle. Without this step GetItemRect would fail
    // for folder B.
    w.tree.Expand(unit);
    RECT row{};
    ASSERT_TRUE(w.tree.GetItemRect(folderB, &row, true));
    // The middle of the rectangle the tree reports, so the test does not depend on row height or
    // indentation.
    const POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    // Registered format numbers fit in 16 bits, so narrowing the value to CLIPFORMAT loses
    // nothing.
    const FORMATETC format{static_cast<CLIPFORMAT>(LiteratureClipboardFormat()), nullptr, DVASPECT_CONTENT, -1,
                           TYMED_HGLOBAL};
    // Wraps a block as another program would offer it. The data object owns the block from then
    // on; the caller owns the returned reference and has to release it.
    auto offer = [&](HGLOBAL block) {
        IDataObject* data = vemo::platform::ole::CreateDataObject();
        FORMATETC f = format;
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        data->SetData(&f, &medium, TRUE);
        return data;
    };
    auto records = [&](const std::wstring& literature) {
        auto c = std::make_shared<SClipBrdData>();
        c->sLiterGuid = literature;
        c->sFolderGuid = a;
        c->sVunGuid = u;
        return MakeItemsBlock(ClipBrdItems{c});
    };
    // Reads the folder from the data server, not from the tree. The ids are sorted because only
    // membership matters here; the expected lists go through the same sorting.
    auto keysIn = [&](const std::wstring& folder) {
        RecordList<SLiteratureInfo> list;
        EXPECT_EQ(sb.GetLiteratureOfCategory(list, u, user, folder, -1, -1), 0);
        std::vector<std::wstring> keys;
        for (const auto& r : list) keys.push_back(r->sLiterGuid);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    auto sorted = [](std::vector<std::wstring> v) {
        std::sort(v.begin(), v.end());
        return v;
    };

    IDataObject* move = offer(records(moved));
    // Without a key the reported effect is a move, and both folders are read: the record has to
    // appear in B and be gone from A.
    EXPECT_EQ(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), at, move, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_MOVE));
    move->Release();
    EXPECT_EQ(keysIn(b), std::vector<std::wstring>({moved}));
    EXPECT_EQ(keysIn(a), std::vector<std::wstring>({copied}));
    IDataObject* copy = offer(records(copied));
    // MK_CONTROL is the copy key. The record keeps its id when copied, so the same id is
    // afterwards listed in both folders.
    EXPECT_EQ(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), at, copy, MK_LBUTTON | MK_CONTROL),
              static_cast<DWORD>(DROPEFFECT_COPY));
    copy->Release();
    EXPECT_EQ(keysIn(b), sorted({moved, copied}));
    EXPECT_EQ(keysIn(a), std::vector<std::wstring>({copied}));

    // Not the format's text: no terminator inside the block's size, not XML, no valid id.
    auto bytes = [](const std::string& raw) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, raw.size());
        if (!raw.empty()) std::memcpy(GlobalLock(block), raw.data(), raw.size());
        GlobalUnlock(block);
        return block;
    };
    const std::u16string unterminated = u"<ClipBoardData><CopyItem id=\"x\"";
    // Well-formed and terminated, so it passes the checks on text and XML. It has to fail on its
    // record id, which contains dots and slashes instead of hexadecimal digits.
    const std::u16string badId = u"<ClipBoardData><CopyItem id=\"../../x\" foderid=\"y\" type=\"4\" vunuuid=\"z\" bCut=\"0\"/></ClipBoardData>";
    // The first size is size() * 2 and leaves the terminator out; the second uses size() + 1 and
    // keeps it. The third is a terminator alone, an empty text, and needs its explicit length of 2
    // because the literal would otherwise end at the first NUL. The last has three bytes, not a
    // whole number of 16-bit units.
    const std::string cases[] = {
        std::string(reinterpret_cast<const char*>(unterminated.data()), unterminated.size() * 2),
        std::string(reinterpret_cast<const char*>(badId.data()), (badId.size() + 1) * 2), std::string("\0\0", 2), "abc"};
    for (const std::string& raw : cases) {
        IDataObject* bad = offer(bytes(raw));
        EXPECT_EQ(vemo::platform::ole::InjectDrop(w.tree.GetHWND(), at, bad, MK_LBUTTON), static_cast<DWORD>(DROPEFFECT_NONE));
        bad->Release();
    }
    // Still the two records of the good drops: none of the refused blocks has added or removed
    // anything.
    EXPECT_EQ(keysIn(b), sorted({moved, copied}));
}
