// The navigation pane's menus and edits against the real data server: the menu of every node
// kind over the bins and the clipboard, the name rules with their messages, new folders with
// their default names, renaming by label edit (folders and units, with the unit's folder of
// the sync tree), deleting a folder, closing and opening units, the web-sync flag. Every
// change is read back from the data server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/NaviTree/VunFolder.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Controls/Menus.h"
#include "Code/VemoLumio/tests/navitree/PaneFixture.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace rv = recordvault_test;
using navitree_test::SPaneFrame;
using navitree_test::VaultTest;

namespace {

// The data is seeded and the pane is opened for this same user. With two different names the pane
// would not show what the tests have stored.
const std::wstring kUser = L"edit";

// Captions are compared and reported as UTF-8, so that a failure message shows readable text.
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// The menu as lines: "id text", "-" for a separator; empty without a menu.
std::vector<std::string> MenuLines(HMENU menu) {
    std::vector<std::string> out;
    // A node without a menu yields an empty list, so such nodes are written as {} in the table and
    // compared like all the others.
    if (!menu) return out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Separators have no text or useful id, so they are recognised first and reduced to "-".
        // This way the grouping of a menu is compared along with its commands.
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        out.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + U(text));
    }
    // Takes over the menu and destroys it, so a menu can be passed in only once.
    DestroyMenu(menu);
    return out;
}

// The ids are well formed but belong to nothing in the vault. Only nType matters to the menus: 3
// stands for a folder and 4 for literature, as the cases below use them.
std::shared_ptr<SClipBrdData> Entry(int type) {
    auto e = std::make_shared<SClipBrdData>();
    e->sLiterGuid = L"0123456789ABCDEF0123456789ABCDEF";
    e->sFolderGuid = L"FEDCBA9876543210FEDCBA9876543210";
    e->sVunGuid = L"00112233445566778899AABBCCDDEEFF";
    e->nType = type;
    return e;
}

void SetClipboard(HWND owner, const std::vector<int>& types) {
    ClipBrdItems items;
    for (int t : types) items.push_back(Entry(t));
    if (items.empty()) {
        // An empty list has to clear the clipboard actively. Otherwise the entries of the previous
        // case would remain and bring a paste command into the next menu.
        OpenClipboard(owner);
        EmptyClipboard();
        CloseClipboard();
        return;
    }
    ASSERT_TRUE(CopyLiteratureToClipboard(owner, items));
}

// Lists the direct children of parent; passing the unit's own id as the parent gives its top
// level. The names are sorted by character code, so "a b" comes before the Chinese names in the
// expected lists.
std::vector<std::wstring> FolderNames(ISwitchboard& sb, const std::wstring& vun, const std::wstring& parent) {
    RecordList<SLiteratureFolder> folders;
    EXPECT_EQ(sb.GetLiteratureFolder(folders, vun, kUser, parent, -1), 0);
    std::vector<std::wstring> names;
    for (const auto& f : folders) names.push_back(f->sCategoryName);
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring VunName(ISwitchboard& sb, const std::wstring& vun) {
    std::shared_ptr<SVunInfo> v;
    EXPECT_EQ(sb.GetVun(v, vun, kUser, -1, 1), 0);
    // A unit that was not found gives an empty name next to the failed expectation, so the caller
    // does not use a null pointer.
    return v ? v->sVunName : L"";
}

class NaviTreeEdit : public VaultTest {};

}  // namespace

TEST(NaviTreeNames, RulesForUnitsAndFoldersWithTheirMessages) {
    // The name rules need no data server, so the frame gets none. It is there to catch the message
    // boxes in f.boxes.
    SPaneFrame f(nullptr, kUser);
    const std::wstring forbidden = L"名称不能包含: / ? * \"\" : \\ | # < > 等字符也不能为空。\r请输入合乎要求的名称。";
    // A null text means the name is accepted and no box may appear. icon tells whether the box
    // carries the information icon, which only the forbidden characters bring.
    struct SCase {
        std::wstring name;
        const wchar_t* folderText;  // null: accepted
        const wchar_t* unitText;
        bool icon;
    };
    // The limit is 50 characters, with 51 refused. Spaces at the ends count: one space, 49 letters
    // and one space make 51 and are too long. A name of nothing but spaces is treated as empty,
    // yet a space inside a name is allowed.
    std::vector<SCase> cases = {
        {L"   ", L"文献夹名称不能为空", L"学习单元名称不能为空", false},
        {L"", L"文献夹名称不能为空", L"学习单元名称不能为空", false},
        {std::wstring(50, L'名'), nullptr, nullptr, false},
        {std::wstring(51, L'名'), L"文献夹名称不能超过50个字符", L"学习单元名称不能超过50个字符", false},
        {L"a b", nullptr, nullptr, false},
        {L" " + std::wstring(49, L'x') + L" ", L"文献夹名称不能超过50个字符", L"学习单元名称不能超过50个字符", false},
    };
    // Each character is tried by itself in the middle of an otherwise good name, so a failure
    // names the one that was missed. The curly quotes are refused as well as the straight one.
    for (wchar_t c : std::wstring(L"/?*:\"\\&|#<>\u201C\u201D"))
        cases.push_back({std::wstring(L"文献") + c + L"夹", forbidden.c_str(), forbidden.c_str(), true});
    // Guards the table itself: with a character lost from the string above, the loop would quietly
    // test less.
    ASSERT_EQ(cases.size(), 6u + 13u);
    for (const SCase& c : cases) {
        for (bool unit : {false, true}) {
            // Cleared for each check, because the count and boxes[0] below refer to this one call.
            f.boxes.clear();
            const bool ok = unit ? CWndNaviTreePan::CheckVunName(c.name) : CWndNaviTreePan::CheckFolderName(c.name);
            const wchar_t* text = unit ? c.unitText : c.folderText;
            EXPECT_EQ(ok, text == nullptr) << U(c.name);
            if (!text) {
                EXPECT_TRUE(f.boxes.empty()) << U(c.name);
                continue;
            }
            ASSERT_EQ(f.boxes.size(), 1u) << U(c.name);
            EXPECT_EQ(f.boxes[0].text, text);
            EXPECT_EQ(f.boxes[0].caption, L"提示");
            EXPECT_EQ(f.boxes[0].type, (c.icon ? MB_ICONINFORMATION : 0u) | MB_TASKMODAL | MB_TOPMOST | MB_OK)
                << U(c.name);
        }
    }
}

TEST_F(NaviTreeEdit, MenusByKindBinsAndClipboard) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = unit;
    note->sTitle = L"笔记";
    note->sNoteGuid = L"A1B2C3D4E5F60718293A4B5C6D7E8F90";
    ASSERT_EQ(sb().AddNote(note, {L"标签"}, unit, kUser, 0), 0);
    const std::wstring closed = rv::SeedUnit(sb(), kUser, L"已关闭");
    // The unit is closed in the data server before the pane is built, so the pane loads it as a
    // closed node from the start.
    auto close = std::make_shared<SVunInfo>();
    close->sVunGuid = closed;
    close->nIsClosed = 1;
    close->nMask = 512;
    ASSERT_EQ(sb().UpdateVun(close, kUser), 0);

    // The list ends with a separator because something always follows it in these cases: the
    // properties entry, or paste and then properties. In a folder's menu paste goes between the
    // head and the tail instead.
    const std::vector<std::string> unitMenu = {
        "32788 重命名",       "34000 关闭学习单元",   "32774 删除学习单元", "-",         "32777 新建文献夹",
        "32779 导入本地文件夹", "-",                  "32784 导出学习单元", "32781 导出题录", "-",
        "32953 学习单元内查重", "32954 学习单元间查重", "-"};
    const std::vector<std::string> folderHead = {
        "32788 重命名", "-", "32776 添加文献", "32779 导入本地文件夹", "-", "32777 新建文献夹", "-", "32790 新建题录",
        "32780 导入题录", "32781 导出题录", "-", "32791 删除文献夹", "32792 复制", "32976 剪切"};
    const std::vector<std::string> folderTail = {"-", "32980 导出文献夹所有笔记", "34002 导出文献夹所有文献"};
    // Takes the first list by value, so the shared lists stay unchanged and can be used in several
    // rows.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::string> paste = {"32811 粘贴"}, properties = {"32789 属性"};

    // Built only after everything has been seeded, so the nodes looked up below are there from the
    // first load.
    SPaneFrame f(&sb(), kUser);
    const HTREEITEM unitNode = f.NodeOf(eItemVunOpened, unit), folderNode = f.NodeOf(eItemFolder, folder);
    ASSERT_TRUE(unitNode && folderNode);
    struct SCase {
        const char* what;
        HTREEITEM node;
        std::vector<int> clipboard;
        std::vector<std::string> menu;
    };
    // A unit offers paste only if the clipboard holds nothing but folders: {3} brings the command
    // and {3, 4} takes it away. A folder accepts both kinds together. The bins are still empty
    // here and have no menu.
    const std::vector<SCase> cases = {
        {"units root", f.Find([](const SItemData& d) { return d.nType == eItemVunRoot; }), {},
         {"32782 新建学习单元", "32895 导入学习单元"}},
        {"unit", unitNode, {}, join(unitMenu, properties)},
        {"unit, folders on the clipboard", unitNode, {3}, join(join(unitMenu, paste), properties)},
        {"unit, literature on the clipboard", unitNode, {3, 4}, join(unitMenu, properties)},
        {"folder", folderNode, {}, join(folderHead, folderTail)},
        {"folder, literature and folders", folderNode, {4, 3}, join(join(folderHead, paste), folderTail)},
        {"closed unit", f.NodeOf(eItemVunClosed, closed), {}, {"34001 打开学习单元", "32774 删除学习单元"}},
        {"notes", f.Find([&](const SItemData& d) { return d.nType == eItemNoteRoot; }), {}, {"32942 导出所有笔记"}},
        {"label", f.Node(eItemNoteLabel, L"标签"), {}, {"32981 导出标签的所有笔记"}},
        {"thesis grouping", f.Find([](const SItemData& d) { return d.nType == eItemNoteThesis; }), {}, {}},
        {"time grouping", f.Find([](const SItemData& d) { return d.nType == eItemNoteByTime; }), {}, {}},
        {"TempRead", f.Find([](const SItemData& d) { return d.nType == eItemTempRead; }), {}, {}},
        {"BroswerImport", f.Find([](const SItemData& d) { return d.nType == eItemBrowserImport; }), {}, {}},
        {"recycle bin", f.Find([](const SItemData& d) { return d.nType == eItemRecycleRoot; }), {}, {}},
        {"empty unit bin", f.Find([](const SItemData& d) { return d.nType == eItemRecycleVun; }), {}, {}},
        {"empty literature bin", f.Find([](const SItemData& d) { return d.nType == eItemRecycleLiterature; }), {}, {}},
        {"empty note bin", f.Find([](const SItemData& d) { return d.nType == eItemRecycleNote; }), {}, {}},
    };
    for (const SCase& c : cases) {
        // A missing node has to stop the test here, because "no menu" is a valid expectation below
        // and could hide a node that was not found.
        ASSERT_NE(c.node, nullptr) << c.what;
        // Set before the menu is built, since the paste entry depends on what the clipboard holds
        // at that moment.
        SetClipboard(f.top, c.clipboard);
        EXPECT_EQ(MenuLines(f.pane->BuildContextMenu(c.node)), c.menu) << c.what;
    }

    // Something in each bin: the bins' menus appear.
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"记录";
    // One item for each kind of bin: a record that is deleted again, the note from above, and a
    // unit of its own, so that the unit used so far stays in place.
    const std::wstring r = rv::SeedRecord(sb(), kUser, unit, folder, record);
    ASSERT_EQ(sb().DeleteLiterature(r, unit, kUser, folder, 1), 0);
    ASSERT_EQ(sb().DelNote(note->sNoteGuid, unit, kUser, 0), 0);
    const std::wstring binned = rv::SeedUnit(sb(), kUser, L"回收");
    ASSERT_EQ(sb().DeleteOpenedVun(binned, kUser), 0);
    ASSERT_TRUE(f.Until([&] { return true; }));
    EXPECT_EQ(MenuLines(f.pane->BuildContextMenu(f.Find([](const SItemData& d) { return d.nType == eItemRecycleVun; }))),
              (std::vector<std::string>{"32993 还原所有学习单元", "32994 清空学习单元回收站"}));
    EXPECT_EQ(MenuLines(f.pane->BuildContextMenu(
                  f.Find([](const SItemData& d) { return d.nType == eItemRecycleLiterature; }))),
              (std::vector<std::string>{"32939 还原所有资料", "32940 清空资料回收站"}));
    EXPECT_EQ(MenuLines(f.pane->BuildContextMenu(f.Find([](const SItemData& d) { return d.nType == eItemRecycleNote; }))),
              (std::vector<std::string>{"32935 还原所有笔记", "32936 清空笔记回收站"}));

    // The workspace's and the main window's commands are not the pane's; its own are.
    LRESULT result = -1;
    // False means the pane leaves the command to others, although it puts some of these entries
    // into its own menus.
    for (UINT id : {32774u, 32782u, 32789u, 34000u}) EXPECT_FALSE(f.pane->ProcessCommand(id, result)) << id;
    EXPECT_TRUE(f.pane->ProcessCommand(34010, result));
}

TEST_F(NaviTreeEdit, NewFoldersAreNamedInTurnAndOpenForEditingAfterTheLeadingFolders) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring other = rv::SeedFolder(sb(), kUser, unit, unit, L"资料");
    const std::wstring parent = rv::SeedFolder(sb(), kUser, unit, unit, L"上级");
    // The highest number in use here is 7, so the next default name must end in 8. The folder
    // ending in "abc" has no number and must not disturb the count.
    rv::SeedFolder(sb(), kUser, unit, parent, L"新建文献夹7");
    rv::SeedFolder(sb(), kUser, unit, parent, L"新建文献夹abc");
    SPaneFrame f(&sb(), kUser);
    const HTREEITEM unitNode = f.NodeOf(eItemVunOpened, unit);

    // At the unit's top level no default name exists yet, so counting starts at 1 even though the
    // sub-folder has a 7: each parent is counted by itself.
    for (const wchar_t* expected : {L"新建文献夹1", L"新建文献夹2"}) {
        f.Command(unitNode, 32777);
        // Waits for the node and the editor together, because the editor has to be open before it
        // can be ended below.
        ASSERT_TRUE(f.Until([&] { return f.Node(eItemFolder, expected) && f.Editing(); })) << U(expected);
        // TRUE cancels the label edit, so the folder keeps the default name under which it was
        // stored. It also leaves no editor open for the next command.
        SendMessageW(f.tree().GetHWND(), TVM_ENDEDITLABELNOW, TRUE, 0);
        // After the unit's folders, before its notes.
        HTREEITEM node = f.Node(eItemFolder, expected);
        SItemData* next = f.Data(f.tree().GetNextSiblingItem(node));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->nType, eItemNoteRoot);
        EXPECT_EQ(f.tree().GetParentItem(node), unitNode);
    }
    EXPECT_EQ(FolderNames(sb(), unit, unit),
              (std::vector<std::wstring>{L"上级", L"新建文献夹1", L"新建文献夹2", L"资料"}));
    f.Command(f.NodeOf(eItemFolder, parent), 32777);
    ASSERT_TRUE(f.Until([&] { return f.Node(eItemFolder, L"新建文献夹8") != nullptr; }));
    SendMessageW(f.tree().GetHWND(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_EQ(f.tree().GetParentItem(f.Node(eItemFolder, L"新建文献夹8")), f.NodeOf(eItemFolder, parent));
    EXPECT_TRUE(f.boxes.empty());
    (void)other;
}

TEST_F(NaviTreeEdit, FolderRenamesAreStoredRefusedNamesKeepOrDropTheNode) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = rv::SeedFolder(sb(), kUser, unit, unit, L"甲");
    rv::SeedFolder(sb(), kUser, unit, unit, L"乙");
    SPaneFrame f(&sb(), kUser);
    f.Select(f.NodeOf(eItemFolder, a));

    // A rename by label edit is stored; the notice brings the caption.
    f.Edit(f.NodeOf(eItemFolder, a), L"a b");
    ASSERT_TRUE(f.Until([&] { return f.Node(eItemFolder, L"a b") != nullptr; }));
    EXPECT_EQ(FolderNames(sb(), unit, unit), (std::vector<std::wstring>{L"a b", L"乙"}));

    // A name the rules refuse: the saved folder stays as it is; the data server refusing the
    // name (a sibling has it) opens the editor again.
    f.Edit(f.NodeOf(eItemFolder, a), L"a/b");
    // The count of boxes runs on through this part: this is the first, and the data server's
    // refusal below is the second. The accepted rename before it showed none.
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_FALSE(f.Editing());
    f.Edit(f.NodeOf(eItemFolder, a), L"乙");
    ASSERT_EQ(f.boxes.size(), 2u);
    // The text is the data server's own for this error, which shows that the name passed the
    // pane's rules and was refused only on storing.
    EXPECT_EQ(f.boxes[1].text, sb().GetErrorText(0x20001F40));
    // The editor comes back some time after the box, so it is waited for. It then has to be
    // cancelled, or it would still be open during the edits that follow.
    EXPECT_TRUE(f.Until([&] { return f.Editing(); }));
    SendMessageW(f.tree().GetHWND(), TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_EQ(FolderNames(sb(), unit, unit), (std::vector<std::wstring>{L"a b", L"乙"}));

    // A folder node never saved: a refused name drops it, an accepted one stores the folder.
    const HTREEITEM unitNode = f.NodeOf(eItemVunOpened, unit);
    // The empty object id marks the node as not yet stored. The unit id goes through NormGuid
    // because nodes carry ids in that form.
    HTREEITEM fresh = f.tree().InsertItem(L"新", unitNode, eItemFolder, CWndNaviTreePan::NormGuid(unit), 0, L"", TVI_FIRST);
    f.Edit(fresh, L"   ");
    EXPECT_EQ(f.Node(eItemFolder, L"新"), nullptr);
    fresh = f.tree().InsertItem(L"新", unitNode, eItemFolder, CWndNaviTreePan::NormGuid(unit), 0, L"", TVI_FIRST);
    f.Edit(fresh, L"丙");
    ASSERT_TRUE(f.Until([&] { return f.Node(eItemFolder, L"丙") != nullptr; }));
    // The node has received an id, so it now stands for the stored folder and no longer for a new
    // one.
    EXPECT_FALSE(f.Data(f.Node(eItemFolder, L"丙"))->sObjGuid.empty());
    EXPECT_EQ(FolderNames(sb(), unit, unit), (std::vector<std::wstring>{L"a b", L"丙", L"乙"}));
}

TEST_F(NaviTreeEdit, DeletingAFolderAsksAndTheNoticeRemovesItsNode) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = rv::SeedFolder(sb(), kUser, unit, unit, L"甲");
    const std::wstring b = rv::SeedFolder(sb(), kUser, unit, unit, L"乙");
    SPaneFrame f(&sb(), kUser);

    // One reply is queued and used up by the first question. The second deletion runs without one
    // and goes through, so there the question counts as agreed to.
    f.answers = {IDCANCEL};
    f.Command(f.NodeOf(eItemFolder, a), 32791);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, L"确实要删除文献夹\u201C甲\u201D及其下面所有内容吗？");
    EXPECT_EQ(f.boxes[0].caption, L"删除文献夹");
    EXPECT_EQ(f.boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    // Cancel has to leave both folders in the data server, not just in the tree.
    EXPECT_EQ(FolderNames(sb(), unit, unit).size(), 2u);

    f.Command(f.NodeOf(eItemFolder, a), 32791);
    EXPECT_EQ(FolderNames(sb(), unit, unit), (std::vector<std::wstring>{L"乙"}));
    // The data server has already deleted the folder, but the node goes only when the notice
    // arrives, so it is waited for.
    ASSERT_TRUE(f.Until([&] { return !f.NodeOf(eItemFolder, a); }));
    // The current folder went: the next folder is shown.
    ASSERT_FALSE(f.shown.empty());
    EXPECT_EQ(f.shown.back().sObjGuid, CWndNaviTreePan::NormGuid(b));

    // A folder the data server does not have loses its node without a message.
    const std::wstring stray = L"0123456789ABCDEF0123456789ABCDEF";
    // The id is well formed but was never stored, so the deletion finds nothing in the data
    // server.
    f.tree().InsertItem(L"无", f.NodeOf(eItemVunOpened, unit), eItemFolder, CWndNaviTreePan::NormGuid(unit), 0, stray,
                        TVI_FIRST);
    f.boxes.clear();
    f.Command(f.NodeOf(eItemFolder, stray), 32791);
    EXPECT_TRUE(f.Until([&] { return f.NodeOf(eItemFolder, stray) == nullptr; }));
    EXPECT_EQ(f.boxes.size(), 1u) << "only the question";
}

TEST_F(NaviTreeEdit, UnitRenamesMoveTheUnitsFolderOrTakeTheOldNameBack) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"旧名");
    std::vector<std::wstring> moved;  // what the workspace is told
    // Listens in place of the workspace and keeps only the rename notices. The bus carries several
    // types of data, hence the dynamic_cast and the check of the type.
    struct SBus : IZyMoudleNotify {
        std::vector<std::wstring>* out;
        void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
            if (auto* d = dynamic_cast<SNotifyTreeLiteraData*>(data.get()); d && type == ENotify_VunRenamed)
                out->push_back(d->sObjGuid);
        }
    } bus;
    // Set before the bus is attached, because a rename notice writes through this pointer without
    // testing it.
    bus.out = &moved;
    IZyMoudle::Instance().AttachNotice(&bus);
    ASSERT_TRUE(EnsureVunFolder(sb(), unit, kUser));
    std::wstring oldPath;
    ASSERT_EQ(sb().GetLiteratureFileFolder(oldPath, unit, kUser), 0);
    // The file marks the folder. If it is found later under the new path with the same content,
    // the folder was moved and not just created anew.
    vemo::test::WriteFile(vemo::platform::NativePath(oldPath + L"全文.pdf"), "%PDF-");
    SPaneFrame f(&sb(), kUser);
    const HTREEITEM node = f.NodeOf(eItemVunOpened, unit);
    f.Select(node);

    // The same name changes nothing and tells nobody.
    f.Edit(node, L"旧名");
    EXPECT_TRUE(moved.empty());

    f.Edit(node, L"新名");
    EXPECT_EQ(VunName(sb(), unit), L"新名");
    // In this notice sObjGuid carries the former path of the unit's folder and not an id.
    ASSERT_EQ(moved, std::vector<std::wstring>{oldPath});
    std::wstring newPath;
    ASSERT_EQ(sb().GetLiteratureFileFolder(newPath, unit, kUser), 0);
    EXPECT_FALSE(VunFolderExists(oldPath));
    EXPECT_EQ(vemo::test::ReadFile(vemo::platform::NativePath(newPath + L"全文.pdf")), "%PDF-");
    ASSERT_TRUE(f.Until([&] { return f.Node(eItemVunOpened, L"新名") != nullptr; }));

    // Something in the way of the folder: the old name comes back and the user is told.
    std::wstring blocked = newPath.substr(0, newPath.rfind(L"新名_")) + L"挡住_" + unit;
    vemo::test::WriteFile(vemo::platform::NativePath(blocked), "in the way");
    f.Edit(f.NodeOf(eItemVunOpened, unit), L"挡住");
    // The name in the data server must again be the old one; otherwise name and folder would no
    // longer belong together.
    EXPECT_EQ(VunName(sb(), unit), L"新名");
    ASSERT_FALSE(f.boxes.empty());
    EXPECT_EQ(f.boxes.back().text, L"学习单元重命名失败：学习单元文件夹无法重命名");
    EXPECT_TRUE(VunFolderExists(newPath));
    ASSERT_TRUE(f.Until([&] { return f.Node(eItemVunOpened, L"新名") != nullptr; }));
    // The notifier outlives this test and keeps a pointer to bus, a local object, so it must be
    // detached before the scope ends.
    IZyMoudle::Instance().DetachNotice(&bus);
}

TEST_F(NaviTreeEdit, ClosingAndOpeningUnitsPlacesThemAndShowsTheNextNode) {
    const std::wstring c = rv::SeedUnit(sb(), kUser, L"丙");
    rv::SeedFolder(sb(), kUser, c, c, L"丙的文献夹");
    const std::wstring b = rv::SeedUnit(sb(), kUser, L"乙");
    const std::wstring a = rv::SeedUnit(sb(), kUser, L"甲");  // new units come first: 甲 乙 丙
    SPaneFrame f(&sb(), kUser);
    const HTREEITEM root = f.Find([](const SItemData& d) { return d.nType == eItemVunRoot; });
    // Writes each unit as its node kind, its name and a "+" if it has children. "1甲+" is an open
    // unit with children, "2乙" a closed one without, so one comparison covers order, state and
    // content.
    auto units = [&] {
        std::vector<std::string> out;
        for (HTREEITEM i = f.tree().GetChildItem(root); i; i = f.tree().GetNextSiblingItem(i))
            out.push_back(std::to_string(f.Data(i)->nType) + U(f.Data(i)->sText) +
                          (f.tree().GetChildItem(i) ? "+" : ""));
        return out;
    };
    ASSERT_EQ(units(), (std::vector<std::string>{"1甲+", "1乙+", "1丙+"}));

    // Closing the current unit shows the next one; the closed unit goes last, without children.
    f.Select(f.NodeOf(eItemVunOpened, b));
    f.shown.clear();
    // The pane does not carry out this command itself; it ends up in unrouted. The test therefore
    // calls CloseVun directly, after selecting the unit again.
    f.Command(f.NodeOf(eItemVunOpened, b), 34000);  // the tab set's command calls CloseVun
    ASSERT_EQ(f.unrouted, std::vector<UINT>{34000});
    f.Select(f.NodeOf(eItemVunOpened, b));
    EXPECT_EQ(f.pane->CloseVun(), 1);
    ASSERT_TRUE(f.Until([&] { return units() == std::vector<std::string>{"1甲+", "1丙+", "2乙"}; }))
        << ::testing::PrintToString(units());
    ASSERT_FALSE(f.shown.empty());
    // shown was cleared before closing, so its first entry is the node that followed the closed
    // one. In the order 甲 乙 丙 that is 丙.
    EXPECT_EQ(f.shown.front().sVunGuid, CWndNaviTreePan::NormGuid(c));
    std::shared_ptr<SVunInfo> stored;
    ASSERT_EQ(sb().GetVun(stored, b, kUser, -1, 0), 0);
    EXPECT_EQ(stored->nIsClosed, 1);

    // Closing the last open unit shows the node after it, the closed unit.
    f.Select(f.NodeOf(eItemVunOpened, c));
    // Cleared again, so that front() below belongs to this closing and not to the one before.
    f.shown.clear();
    f.pane->CloseVun();
    ASSERT_TRUE(f.Until([&] { return units() == std::vector<std::string>{"1甲+", "2乙", "2丙"}; }))
        << ::testing::PrintToString(units());
    ASSERT_FALSE(f.shown.empty());
    EXPECT_EQ(f.shown.front().sVunGuid, CWndNaviTreePan::NormGuid(b));

    // Opening from the menu asks first; Cancel leaves the unit closed.
    f.boxes.clear();
    // The reply applies to the first question only. The second request finds none queued and
    // proceeds as if OK had been pressed.
    f.answers = {IDCANCEL};
    f.Command(f.NodeOf(eItemVunClosed, c), 34001);
    ASSERT_EQ(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, L"是否加载<<丙>>的内容？");
    EXPECT_EQ(f.boxes[0].caption, L"加载学习单元");
    EXPECT_EQ(f.boxes[0].type, MB_OKCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    // OK: the unit opens after the nearest open unit before it, with its folders.
    f.Command(f.NodeOf(eItemVunClosed, c), 34001);
    ASSERT_TRUE(f.Until([&] { return units() == std::vector<std::string>{"1甲+", "1丙+", "2乙"}; }))
        << ::testing::PrintToString(units());
    // A closed unit has no children in the tree, so finding this folder shows that the content was
    // loaded again on opening.
    EXPECT_NE(f.Node(eItemFolder, L"丙的文献夹"), nullptr);
    // By GUID (after a restore from the bin) it does not ask.
    f.boxes.clear();
    // 乙 was the last closed unit and opens behind 丙, the nearest open one, so it keeps its place
    // and only its kind and children change.
    f.pane->OpenVun(b, 0);
    ASSERT_TRUE(f.Until([&] { return units() == std::vector<std::string>{"1甲+", "1丙+", "1乙+"}; }))
        << ::testing::PrintToString(units());
    EXPECT_TRUE(f.boxes.empty());
    RecordList<SVunInfo> order;
    ASSERT_EQ(sb().GetAllVun(order, kUser, -1), 0);
    ASSERT_EQ(order.size(), 3u);
    // The order is stored as well: 丙 was moved to second place in the tree, and the data server
    // has to list it there too.
    EXPECT_EQ(order[1]->sVunGuid, c);
}

TEST_F(NaviTreeEdit, TheWebSyncFlagIsStoredAndShownAsTheNodesState) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    SPaneFrame f(&sb(), kUser);
    // 34011 turns the flag off and 34010 turns it on. The node mirrors the stored value: nIsSync 0
    // is shown as nState 2, and 1 as nState 3.
    f.Command(f.NodeOf(eItemVunOpened, unit), 34011);
    std::shared_ptr<SVunInfo> v;
    ASSERT_EQ(sb().GetVun(v, unit, kUser, -1, 0), 0);
    EXPECT_EQ(v->nIsSync, 0);
    EXPECT_EQ(f.Data(f.NodeOf(eItemVunOpened, unit))->nState, 2);
    f.Command(f.NodeOf(eItemVunOpened, unit), 34010);
    ASSERT_EQ(sb().GetVun(v, unit, kUser, -1, 0), 0);
    EXPECT_EQ(v->nIsSync, 1);
    EXPECT_EQ(f.Data(f.NodeOf(eItemVunOpened, unit))->nState, 3);
    // Not a unit: nothing is written.
    f.Select(f.NodeOf(eItemFolder, folder));
    EXPECT_EQ(f.pane->SetVunSynced(0), 0);
    ASSERT_EQ(sb().GetVun(v, unit, kUser, -1, 0), 0);
    EXPECT_EQ(v->nIsSync, 1);
    EXPECT_TRUE(f.boxes.empty());
}
