// The navigation pane's commands that the workspace carries out, sent to the main window as the
// tree's menu sends them, over the real data server: reference import and note exports reach
// the reference exchange with the node's GUIDs, the clipboard commands copy and move folders
// through the progress window, the folder's files are exported on a thread of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "Code/VemoLumio/Frame/TreeCommands.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Code/VemoLumio/tests/frame/NodeServiceDoubles.h"
#include "Platform/Controls/Menus.h"
#include "tests/support/DisplayedRun.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

std::wstring W(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()); }

struct STreeBox {
    std::string text, caption;
};

class TreeCommands : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        InstallNodeDoubles(calls);
        previousRecorder = SetUsageRecorder([this](int code, const std::wstring&) { usage.push_back(code); });
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
                boxes.push_back({U(text), U(caption)});
                return type == (MB_OKCANCEL | MB_TASKMODAL) ? IDCANCEL : vemo::platform::window::DefaultMessageBoxAnswer(type);
            });
    }
    void TearDown() override {
        vemo::platform::window::SetMessageBoxResponder({});
        SetUsageRecorder(previousRecorder);
        CSimpleTabView::SetNodeServicesForTests({});
        MainWindow::TearDown();
    }
    void OpenWindow() {
        Open();
        calls.main = frame->m_hWnd;
    }
    // The node chosen, then the command sent to the frame as the tree's menu sends it.
    void Run(HTREEITEM node, UINT id) {
        Choose(node);
        calls.lines.clear();
        usage.clear();
        boxes.clear();
        SendMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    HTREEITEM Node(const std::wstring& unit, int kind, const std::wstring& obj = L"") {
        return view().TreePane().FindItem(unit, kind, obj);
    }
    static std::string G(const std::wstring& guid) { return U(CWndNaviTreePan::NormGuid(guid)); }
    // A record of the folder; with `file` its full text of that name and contents, where the
    // data server files it (the unit's folder of the sync tree).
    std::wstring Record(const std::wstring& unit, const std::wstring& folder, const std::wstring& title,
                        const std::string& file = "", const std::string& contents = "") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        if (!file.empty()) r->sPath = W(vemo::test::Root() / file);
        const std::wstring guid = rv::SeedRecord(sb(), kUser, unit, folder, r);
        if (!file.empty()) {
            std::shared_ptr<SLiteratureInfo> stored;
            EXPECT_EQ(sb().GetLiteratureInfo(stored, unit, kUser, guid, 512, 0), 0);
            std::string path = U(stored->sPath);
            std::replace(path.begin(), path.end(), '\\', '/');
            fs::create_directories(fs::path(path).parent_path());
            vemo::test::WriteFile(path, contents);
        }
        return guid;
    }
    // A note of the record (with the labels), its GUID.
    std::string NoteOf(const std::wstring& unit, const std::wstring& record, const std::wstring& title,
                       const std::vector<std::wstring>& labels = {}) {
        auto note = std::make_shared<SNoteInfo>();
        note->sTitle = title;
        note->sVunGuid = unit;
        note->sLiterGuid = record;
        EXPECT_EQ(sb().AddNote(note, labels, unit, kUser, 0), 0);
        RecordList<SNoteInfo> notes;
        EXPECT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, record, -1), 0);
        for (const auto& n : notes)
            if (n && n->sTitle == title) return U(n->sNoteGuid);
        ADD_FAILURE() << "note not stored";
        return "";
    }
    std::vector<std::wstring> SubFolders(const std::wstring& unit, const std::wstring& parent) {
        RecordList<SLiteratureFolder> folders;
        EXPECT_EQ(sb().GetLiteratureFolder(folders, unit, kUser, parent, -1), 0);
        std::vector<std::wstring> names;
        for (const auto& f : folders)
            if (f) names.push_back(f->sCategoryName);
        return names;
    }

    SNodeCallLog calls;
    std::vector<int> usage;
    std::vector<STreeBox> boxes;
    UsageRecorder previousRecorder;
};

}  // namespace

TEST_F(TreeCommands, ReferenceImportAndNoteExportsGetTheNodesGuidsOnTheirNodeKindsOnly) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    const std::wstring empty = rv::SeedFolder(sb(), kUser, unit, unit, L"空文献夹");
    const std::wstring first = Record(unit, folder, L"甲"), second = Record(unit, folder, L"乙");
    Record(unit, empty, L"无笔记");
    const std::string a = NoteOf(unit, first, L"甲一", {L"标签"}), b = NoteOf(unit, first, L"甲二"),
                      c = NoteOf(unit, second, L"乙一", {L"标签"});
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Folder(unit, empty) && Node(unit, eItemNoteLabel, L"标签") && Idle(); }));
    const std::string u = G(unit), f = G(folder);
    std::set<std::string> folderNotes{a, b, c}, labelNotes{a, c};
    auto ids = [](const std::set<std::string>& set) {
        std::string out;
        for (const auto& id : set) out += " " + id;
        return out;
    };

    const HTREEITEM unitNode = Node(unit, eItemVunOpened), folderNode = Folder(unit, folder),
                    emptyNode = Folder(unit, empty), labelNode = Node(unit, eItemNoteLabel, L"标签");
    const struct {
        const char* name;
        HTREEITEM node;
        UINT id;
        std::vector<std::string> calls;
        std::vector<int> usage;
    } cases[] = {
        // The import dialog is owned by the tree's pane.
        {"import references into a folder", folderNode, 32780, {"ImportReferences other " + u + " " + f + " "}, {25}},
        {"import references on a unit", unitNode, 32780, {}, {}},
        {"export a folder's notes", folderNode, 32980, {"ExportNotes main " + u + ids(folderNotes)}, {}},
        {"export a folder without notes", emptyNode, 32980, {"ExportNotes main " + u}, {}},
        {"export a folder's notes on a unit", unitNode, 32980, {}, {}},
        {"export a label's notes", labelNode, 32981, {"ExportNotes main " + u + ids(labelNotes)}, {}},
        {"export a label's notes on a folder", folderNode, 32981, {}, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.node) << c.name;
        Run(c.node, c.id);
        EXPECT_EQ(calls.lines, c.calls) << c.name;
        EXPECT_EQ(usage, c.usage) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
    }
}

TEST_F(TreeCommands, CopyAndCutOfAFolderPastedFromTheTreesMenuCopyAndMoveIt) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"甲单元"), other = rv::SeedUnit(sb(), kUser, L"乙单元");
    const std::wstring source = rv::SeedFolder(sb(), kUser, unit, unit, L"源");
    const std::wstring sub = rv::SeedFolder(sb(), kUser, unit, source, L"子");
    Record(unit, sub, L"记录");
    const std::wstring target = rv::SeedFolder(sb(), kUser, other, other, L"目标");
    const std::wstring second = rv::SeedFolder(sb(), kUser, unit, unit, L"另一个");
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Folder(unit, sub) && Folder(other, target) && Idle(); }));

    Run(Folder(unit, source), 32792);
    ClipBrdItems items;
    ASSERT_TRUE(ReadClipboardItems(nullptr, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->bCut, 0);
    // A copy into the other unit keeps the tree; the source stays.
    Run(Folder(other, target), 32811);
    EXPECT_EQ(SubFolders(other, target), std::vector<std::wstring>{L"源"});
    EXPECT_EQ(SubFolders(unit, source), std::vector<std::wstring>{L"子"});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "文献夹粘贴完毕");

    // A cut pasted onto another folder of the unit moves it there.
    Run(Folder(unit, source), 32976);
    Run(Folder(unit, second), 32811);
    EXPECT_EQ(SubFolders(unit, second), std::vector<std::wstring>{L"源"});
    std::shared_ptr<SLiteratureFolder> moved;
    ASSERT_EQ(sb().GetCategoryInfo(moved, unit, kUser, source, -1), 0);
    EXPECT_EQ(moved->nIsRecycled, 1);
}

TEST_F(TreeCommands, AFoldersFilesAreExportedOnAThreadWithoutReplacingAndADiskFolderIsImportedIntoIt) {
    const fs::path out = vemo::test::Root() / "导出";
    fs::create_directories(out);
    vemo::test::WriteFile(out / "乙.txt", "already here");
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    Record(unit, folder, L"甲", "甲.pdf", "one");
    Record(unit, folder, L"乙", "乙.txt", "two");
    Record(unit, folder, L"无文件");
    // The picker's answer ends with two separators; the export uses exactly one. The second
    // answer is the folder import's.
    const fs::path disk = vemo::test::Root() / "磁盘文件夹";
    fs::create_directories(disk);
    vemo::test::WriteFile(disk / "丙.pdf", "%PDF-1.4\n%%EOF\n");
    const fs::path script = vemo::test::Root() / "script.txt";
    vemo::test::WriteFile(script, "answer " + out.string() + "\\\\\nanswer " + disk.string() + "\n");
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    OpenWindow();
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_TRUE(Serve([&] { return Folder(unit, folder) && Idle(); }));
    CTreeCommands* commands = view().TreeCommands();
    ASSERT_TRUE(commands);

    Run(Folder(unit, folder), 34002);
    // While the thread runs the menu greys the command and it does nothing.
    EXPECT_TRUE(commands->ExportRunning());
    HMENU menu = view().TreePane().BuildContextMenu(Folder(unit, folder));
    ASSERT_TRUE(menu);
    EXPECT_NE(GetMenuState(menu, 34002, MF_BYCOMMAND) & MF_GRAYED, 0u);
    DestroyMenu(menu);
    Run(Folder(unit, folder), 34002);
    ASSERT_TRUE(Serve([&] { return !commands->ExportRunning() && !boxes.empty(); }));
    ASSERT_EQ(boxes.size(), 1u);
    const std::string dir = out.string() + "\\";
    EXPECT_EQ(boxes[0].text, "共计：1 篇文献导出完成，导出目录为：" + dir + "，点击确定打开目录");
    EXPECT_EQ(boxes[0].caption, "导出完毕");
    EXPECT_EQ(vemo::test::ReadFile(out / "甲.pdf"), "one");
    EXPECT_EQ(vemo::test::ReadFile(out / "乙.txt"), "already here");

    menu = view().TreePane().BuildContextMenu(Folder(unit, folder));
    ASSERT_TRUE(menu);
    EXPECT_EQ(GetMenuState(menu, 34002, MF_BYCOMMAND) & MF_GRAYED, 0u);
    DestroyMenu(menu);

    // "导入本地文件夹" on the folder: a folder named after the disk folder, holding its file.
    Run(Folder(unit, folder), 32779);
    EXPECT_EQ(SubFolders(unit, folder), std::vector<std::wstring>{L"磁盘文件夹"});
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "成功导入1篇文献。");
}

TEST(TreeCommandsExportDirectory, EndsWithExactlyOneSeparator) {
    EXPECT_EQ(CTreeCommands::ExportDirectory(L"D:\\导出\\\\"), L"D:\\导出\\");
    EXPECT_EQ(CTreeCommands::ExportDirectory(L"/home/u/out"), L"/home/u/out\\");
    EXPECT_EQ(CTreeCommands::ExportDirectory(L"/home/u/out//"), L"/home/u/out\\");
}

// Two programs on one display: the tree of the first cuts a folder onto the display's
// clipboard and keeps serving it, the second pastes it onto a folder of another unit; the
// data server holds the move and the clipboard held the format's XML.
TEST_F(FrameVault, AFolderCutInOneProgramIsPastedInAnother) {
    if (!vemo::test::displayed::OnPath("xvfb-run")) GTEST_SKIP() << "no xvfb-run";
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"甲单元"), other = rv::SeedUnit(sb(), kUser, L"乙单元");
    const std::wstring source = rv::SeedFolder(sb(), kUser, unit, unit, L"源");
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"记录";
    rv::SeedRecord(sb(), kUser, unit, source, r);
    const std::wstring target = rv::SeedFolder(sb(), kUser, other, other, L"目标");
    const fs::path dir = vemo::test::Root() / "displayed";
    fs::create_directories(dir);
    // The programs' message boxes go to the log while their scripts run.
    vemo::test::WriteFile(dir / "script.txt", "wait 600000\n");
    const std::string frameHost = (vemo::test::TestBinDir() / "host-vemolumio-frame").string(),
                      probe = (vemo::test::TestBinDir() / "host-shellprobe").string();
    vemo::test::WriteFile(
        dir / "run.sh",
        "cd '" + dir.string() + "'\n"
        "unset VEMO_HEADLESS VEMO_FAKE_CLOCK\n"
        "export VEMO_UI_SCRIPT=script.txt\n"
        "'" + frameHost + "' --command 32976 --node " + U(unit) + "/" + U(source) + " --stay > cut 2>cut.err & A=$!\n"
        "n=0; until grep -q done cut || [ $n -ge 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
        "'" + probe + "' clip-get-format VemoClipbrdData > xml\n"
        "'" + frameHost + "' --command 32811 --node " + U(other) + "/" + U(target) + " > paste 2>paste.err\n"
        "echo $? >> paste\n"
        "kill $A; wait $A; exit 0\n");
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/timeout", {"180", "/bin/sh", "-c", vemo::test::displayed::OnOwnXServer("sh '" + (dir / "run.sh").string() + "'", "1280x1024x24")}), 0);
    const std::string pasted = vemo::test::ReadFile(dir / "paste");
    EXPECT_NE(pasted.find("command 32811 done\n0\n"), std::string::npos) << pasted << vemo::test::ReadFile(dir / "paste.err");

    // The clipboard's block: the entry's UTF-16 XML without declaration, ending in a zero.
    std::string hex = vemo::test::ReadFile(dir / "xml");
    hex = hex.substr(0, hex.find('\n'));
    std::wstring xml;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
        xml += static_cast<wchar_t>(std::stoi(hex.substr(i + 2, 2) + hex.substr(i, 2), nullptr, 16));
    ASSERT_FALSE(xml.empty()) << vemo::test::ReadFile(dir / "cut.err");
    EXPECT_EQ(xml.back(), L'\0');
    EXPECT_EQ(xml.rfind(L"<ClipBoardData><CopyItem id=\"" + CWndNaviTreePan::NormGuid(source), 0), 0u) << U(xml);
    EXPECT_NE(xml.find(L"type=\"3\" vunuuid=\"" + CWndNaviTreePan::NormGuid(unit) + L"\" bCut=\"1\"/>"),
              std::wstring::npos)
        << U(xml);

    // The folder with its record is in the other unit's folder; the source went to the bin.
    RecordList<SLiteratureFolder> folders;
    ASSERT_EQ(sb().GetLiteratureFolder(folders, other, kUser, target, -1), 0);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0]->sCategoryName, L"源");
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(sb().GetLiteratureOfCategory(records, other, kUser, folders[0]->sCategoryGuid, -1, -1), 0);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->sTitle, L"记录");
    std::shared_ptr<SLiteratureFolder> moved;
    ASSERT_EQ(sb().GetCategoryInfo(moved, unit, kUser, source, -1), 0);
    EXPECT_EQ(moved->nIsRecycled, 1);
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("文献夹粘贴完毕"), std::string::npos) << boxes;
}
