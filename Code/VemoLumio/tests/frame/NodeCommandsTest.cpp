// The tree-node commands and the tree queries of the main window in this process over the real
// data server: each command on its node kind, sent to the frame as its menu sends it, makes
// its request (seen in the data server) or its call of another library's dialog (seen in the
// recording doubles), shows its texts and sends its usage record.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Code/VemoLumio/tests/frame/MainWindowFixture.h"
#include "Code/VemoLumio/tests/frame/NodeServiceDoubles.h"
#include "Platform/Com/Bstr.h"

using namespace frame_test;

namespace {

// One message box as the responder saw it. The texts are kept in the narrow form U() gives, so
// they compare directly with narrow literals.
struct SBox {
    std::string text, caption;
    // True only for a non-null owner equal to the frame's window. The null check keeps an
    // ownerless box from matching when there is no frame yet.
    bool mainOwner;
};

// Turns everything a node command causes into data a test can compare: dialog calls go to calls,
// usage codes to usage, message boxes to boxes. A test seeds the data server, opens the window,
// queues answers where a box will ask, and calls Run.
class NodeCommands : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        if (HasFatalFailure()) return;
        InstallNodeDoubles(calls);
        // This lambda and the responder below capture the fixture, so TearDown has to take both
        // out before the fixture is destroyed.
        previousRecorder = SetUsageRecorder([this](int code, const std::wstring&) { usage.push_back(code); });
        vemo::platform::window::SetMessageBoxResponder(
            [this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
                boxes.push_back({U(text), U(caption), owner != nullptr && owner == (frame ? frame->m_hWnd : nullptr)});
                // A box with no queued answer gets the default for its type, so a test queues
                // answers only for the boxes whose choice matters. Each queued answer serves one
                // box, in order.
                if (answers.empty()) return vemo::platform::window::DefaultMessageBoxAnswer(type);
                const int a = answers.front();
                answers.pop_front();
                return a;
            });
    }
    // The hooks come out before the base class destroys the frame, so nothing the frame does while
    // closing is written into this fixture's records.
    void TearDown() override {
        vemo::platform::window::SetMessageBoxResponder({});
        SetUsageRecorder(previousRecorder);
        CSimpleTabView::SetNodeServicesForTests({});
        MainWindow::TearDown();
    }
    void OpenWindow() {
        Open();
        // The window handle exists only after Open, so the call log gets it here. Tests that
        // expect "main" as a dialog's owner must open through this method.
        calls.main = frame->m_hWnd;
    }
    // The node chosen, then the command sent to the frame as the tree's menu sends it.
    // A null node keeps the one chosen before.
    void Run(HTREEITEM node, UINT id) {
        // The node is chosen before the records are cleared, so anything the selection itself
        // triggers is not counted as the command's work.
        if (node) Choose(node);
        calls.lines.clear();
        usage.clear();
        boxes.clear();
        SendMessageW(frame->m_hWnd, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        // SendMessage returns after the handler has run, but tree requests it started may still be
        // pending. They are served here so the next step sees a settled tree.
        Serve([&] { return Idle(); });
    }
    // Gives null while the tree does not hold the node, which is why tests use it as a condition
    // in Serve as well as a lookup.
    HTREEITEM Node(const std::wstring& unit, int kind, const std::wstring& obj = L"") {
        return view().TreePane().FindItem(unit, kind, obj);
    }
    static std::string G(const std::wstring& guid) { return U(CWndNaviTreePan::NormGuid(guid)); }
    std::shared_ptr<SNoteInfo> Note(const std::wstring& unit, const std::wstring& title) {
        auto note = std::make_shared<SNoteInfo>();
        note->sTitle = title;
        note->sVunGuid = unit;
        EXPECT_EQ(sb().AddNote(note, {}, unit, kUser, 0), 0);
        return note;
    }
    // A note of the unit put into the note recycle bin.
    std::wstring RecycledNote(const std::wstring& unit, const std::wstring& title) {
        auto note = Note(unit, title);
        RecordList<SNoteInfo> all;
        // The empty record guid asks for the unit's notes without tying them to a record. The new
        // note is then picked out by its title, and the guid the server stored is the one deleted
        // and returned.
        EXPECT_EQ(sb().GetNoteInfoByLiterGuid(all, unit, kUser, L"", -1), 0);
        for (const auto& n : all)
            if (n && n->sTitle == title) {
                EXPECT_EQ(sb().DelNote(n->sNoteGuid, unit, kUser, 0), 0);
                return n->sNoteGuid;
            }
        // A method that returns a value cannot use ASSERT macros, so a missing note is reported
        // without ending the test, and the caller gets an empty guid.
        ADD_FAILURE() << "note not stored";
        return L"";
    }
    int Recycled(const std::wstring& unit) {
        // Starts at -1 so a query that leaves it untouched cannot pass for an empty bin.
        int n = -1;
        EXPECT_EQ(sb().GetRecycleNoteNum(n, unit, kUser), 0);
        return n;
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.text);
        return out;
    }

    SNodeCallLog calls;
    std::vector<int> usage;
    std::vector<SBox> boxes;
    // Run does not clear this queue: an answer left over would go to the next box. Tests therefore
    // assign the whole queue before each Run.
    std::deque<int> answers;
    UsageRecorder previousRecorder;
};

TEST_F(NodeCommands, EachCommandOnItsNodeCallsItsDialogWithTheNodesGuidsAndSendsItsUsageRecord) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto first = Note(unit, L"甲");
    auto second = Note(unit, L"乙");
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Folder(unit, folder) != nullptr && Node(unit, eItemNoteRoot) && Idle(); }));
    const std::string u = G(unit), f = G(folder);
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, L"", -1), 0);
    // The set puts the ids in ascending order, and the ExportNotes line below expects them in that
    // order. Its size also proves that the two notes have different guids.
    std::set<std::string> ids;
    for (const auto& n : notes) ids.insert(U(n->sNoteGuid));
    ASSERT_EQ(ids.size(), 2u);
    std::string noteIds;
    for (const auto& id : ids) noteIds += " " + id;

    // These handles are used to the end of the test, so it relies on the tree keeping its items
    // through all the commands.
    const HTREEITEM unitNode = Node(unit, eItemVunOpened), folderNode = Folder(unit, folder),
                    notesNode = Node(unit, eItemNoteRoot);
    // Both lists are compared exactly. An empty list means that nothing of that sort may happen,
    // as for 32781 on the notes node, which must open no dialog and send no record.
    const struct {
        const char* name;
        HTREEITEM node;
        UINT id;
        std::vector<std::string> calls;
        std::vector<int> usage;
    } cases[] = {
        {"export references of a unit", unitNode, 32781, {"ExportReferences main " + u + " " + u + " 0 1"}, {26}},
        {"export references of a folder", folderNode, 32781, {"ExportReferences main " + u + " " + f + " 0 3"}, {26}},
        {"export references of the notes node", notesNode, 32781, {}, {}},
        {"export the unit", unitNode, 32784, {"ExportVun main " + u}, {3}},
        {"properties of a unit", unitNode, 32789, {"ShowVunProperty main " + u + " 1 " + u + " 0"}, {}},
        {"properties of a folder", folderNode, 32789, {"ShowVunProperty main " + u + " 3 " + f + " 0"}, {}},
        {"new record in a folder", folderNode, 32790, {"NewLiterature main " + u + " " + f}, {27}},
        {"new record in a unit", unitNode, 32790, {"NewLiterature main " + u + " " + u}, {27}},
        {"new record on the notes node", notesNode, 32790, {}, {}},
        {"thesis-proposal report", unitNode, 32860, {"Execute " + u + " 0 [] 生成开题报告..."}, {804}},
        {"export every note", notesNode, 32942, {"ExportNotes main " + u + noteIds}, {}},
        {"duplicates in the unit", unitNode, 32953, {"CheckDuplicates none " + u}, {}},
    };
    for (const auto& c : cases) {
        // Must stop here on a null node: Run would keep the previous selection and test the
        // command on the wrong node.
        ASSERT_TRUE(c.node) << c.name;
        Run(c.node, c.id);
        EXPECT_EQ(calls.lines, c.calls) << c.name;
        EXPECT_EQ(usage, c.usage) << c.name;
        EXPECT_TRUE(boxes.empty()) << c.name;
    }

    // A saved new record shows the node it was made in (entered in the history); a cancelled
    // one shows nothing.
    const auto mark = std::make_shared<SItemData>();
    for (const int answer : {1, 2}) {
        calls.newLiteratureAnswer = answer;
        Choose(unitNode);
        // The marker becomes the current history entry after the unit is chosen, and Run gets a
        // null node so that no new selection can cover it. With answer 1 the current entry must
        // then be the unit; with answer 2 it must still be this very marker object.
        CGlobalRes::Instance().RecordNavigation(SUndoItem{mark, 0});
        Run(nullptr, 32790);
        const SUndoItem* entry = CGlobalRes::Instance().Current();
        ASSERT_TRUE(entry && entry->item);
        EXPECT_EQ(entry->item->nType, answer == 1 ? eItemVunOpened : mark->nType) << answer;
        EXPECT_EQ(entry->item == mark, answer != 1) << answer;
    }

    // The queries: the selected item, its parent, its record; 0 for no item.
    Choose(folderNode);
    HWND w = frame->m_hWnd;
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(w, WM_USER_SELECTED_TREE_ITEM, 0, 0)), folderNode);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(w, WM_USER_PARENT_TREE_ITEM,
                                                       reinterpret_cast<WPARAM>(folderNode), 0)),
              unitNode);
    auto* data = reinterpret_cast<SItemData*>(SendMessageW(w, WM_USER_TREE_ITEM_DATA, reinterpret_cast<WPARAM>(folderNode), 0));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->nType, eItemFolder);
    EXPECT_EQ(G(data->sObjGuid), f);
    EXPECT_EQ(SendMessageW(w, WM_USER_PARENT_TREE_ITEM, 0, 0), 0);
    EXPECT_EQ(SendMessageW(w, WM_USER_TREE_ITEM_DATA, 0, 0), 0);

    // A reference file posted to the frame goes into the selected folder; on a unit, into the unit.
    calls.lines.clear();
    // The BSTR's pointer travels in a posted message, so it must outlive this statement and is not
    // freed here.
    PostMessageW(w, WM_USER_OPEN_ZYN, reinterpret_cast<WPARAM>(SysAllocString(L"/tmp/参考.ris")), 0);
    // The import must have run before the unit is chosen below, because its target follows the
    // selection.
    Serve([&] { return !calls.lines.empty(); });
    Choose(unitNode);
    PostMessageW(w, WM_USER_OPEN_ZYN, reinterpret_cast<WPARAM>(SysAllocString(L"/tmp/b.enw")), 0);
    PostMessageW(w, WM_USER_OPEN_ZYN, 0, 0);  // no path: nothing
    Serve([&] { return calls.lines.size() >= 2 && Idle(); });
    // The two spaces in the second line enclose an empty folder guid: on a unit node only the unit
    // is passed.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"ImportReferences main " + u + " " + f + " /tmp/参考.ris",
                                                     "ImportReferences main " + u + "  /tmp/b.enw"}));
}

TEST_F(NodeCommands, ANewNoteIsStoredAndShownWhateverItHoldsACancelledOneIsNot) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Node(unit, eItemVunOpened) && Idle(); }));
    calls.noteAnswer = 2;
    Run(Node(unit, eItemVunOpened), 32890);
    // The editor was opened even in the cancelled case, so the empty list checked below comes from
    // the cancel and not from a command that did nothing.
    EXPECT_EQ(calls.lines, (std::vector<std::string>{"NoteEditor main 1 " + U(CWndNaviTreePan::NormGuid(unit))}));
    EXPECT_TRUE(usage.empty());
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, L"", -1), 0);
    EXPECT_TRUE(notes.empty());

    // Saved with an empty title and no text: still stored, under its own position id.
    calls.noteAnswer = 1;
    Run(Node(unit, eItemVunOpened), 32890);
    EXPECT_EQ(usage, std::vector<int>{600});
    ASSERT_EQ(sb().GetNoteInfoByLiterGuid(notes, unit, kUser, L"", -1), 0);
    ASSERT_EQ(notes.size(), 1u);
    const auto& note = notes.front();
    EXPECT_EQ(note->sTitle, L"");
    // The position id must be 32 upper-case hexadecimal digits, without braces or hyphens.
    EXPECT_EQ(note->sPosID.size(), 32u);
    EXPECT_EQ(note->sPosID.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    EXPECT_EQ(note->sCreateTime.size(), 19u);
    // The node shown (and entered in the history) is the new note's.
    const SUndoItem* entry = CGlobalRes::Instance().Current();
    ASSERT_TRUE(entry && entry->item);
    const auto& shown = entry->item;
    // The history entry has the kind of the notes node, and only its object guid tells which note
    // is shown.
    EXPECT_EQ(shown->nType, eItemNoteRoot);
    EXPECT_EQ(CWndNaviTreePan::NormGuid(shown->sObjGuid), CWndNaviTreePan::NormGuid(note->sNoteGuid));
}

TEST_F(NodeCommands, EmptyingTheNoteBinCountsEveryNoteAndACancelCountsNone) {
    const std::wstring a = rv::SeedUnit(sb(), kUser, L"甲"), b = rv::SeedUnit(sb(), kUser, L"乙");
    RecycledNote(a, L"一");
    RecycledNote(a, L"二");
    RecycledNote(b, L"三");
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Node(a, eItemVunOpened) && Node(b, eItemVunOpened) && Idle(); }));
    // The bin is looked up with an empty unit guid because one node serves all units; the counts
    // below add up both units.
    const HTREEITEM bin = Node(L"", eItemRecycleNote);

    answers = {IDCANCEL};
    Run(bin, 32936);
    // A cancel still brings the closing summary, so there are two boxes for one queued answer; the
    // second box takes the default.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确实要彻底删除笔记吗？\r\n彻底删除之后不可恢复。",
                                                    "笔记删除完毕，共计：0条"}));
    EXPECT_EQ(boxes[1].caption, "删除状态提示");
    EXPECT_EQ(Recycled(a) + Recycled(b), 3);

    answers = {IDOK};
    Run(bin, 32936);
    // Two notes from the first unit and one from the second make 3.
    EXPECT_EQ(BoxTexts().back(), "笔记删除完毕，共计：3条");
    EXPECT_TRUE(boxes.back().mainOwner);
    EXPECT_EQ(Recycled(a) + Recycled(b), 0);
}

TEST_F(NodeCommands, RestoringAllNotesAsksOncePerClosedUnitAndTellsSuccessOnlyForRestoredNotes) {
    const std::wstring open = rv::SeedUnit(sb(), kUser, L"开着");
    // Built by hand because the same object is updated later. The notes go into the bin while the
    // unit is still open; the update then renames and closes it, so the question must show the new
    // name.
    auto closed = std::make_shared<SVunInfo>();
    closed->sVunName = L"待关闭";
    ASSERT_EQ(sb().AddVun(closed, kUser, 0, 1), 0);
    // Two notes of one title: which comes first is the data server's order.
    RecycledNote(closed->sVunGuid, L"关着的笔记");
    RecycledNote(closed->sVunGuid, L"关着的笔记");
    closed->sVunName = L"关着";
    closed->nIsClosed = 1;
    ASSERT_EQ(sb().UpdateVun(closed, kUser), 0);
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Node(open, eItemVunOpened) && Idle(); }));
    const HTREEITEM bin = Node(L"", eItemRecycleNote);

    // Only the closed unit's notes: No leaves them and shows no success.
    answers = {IDNO};
    Run(bin, 32935);
    // Two notes of the same closed unit bring one question, and No applies to both.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "笔记<关着的笔记>所属学习单元<关着>为关闭状态，是否激活并还原？");
    EXPECT_EQ(boxes[0].caption, "还原状态提示");
    EXPECT_EQ(Recycled(closed->sVunGuid), 2);

    // With a note of the open unit too: that one is restored without a question.
    RecycledNote(open, L"开着的笔记");
    answers = {IDNO};
    Run(bin, 32935);
    // Only the last box is checked, since the question about the closed unit comes before it.
    EXPECT_EQ(BoxTexts().back(), "笔记还原成功");
    EXPECT_EQ(Recycled(open), 0);
    EXPECT_EQ(Recycled(closed->sVunGuid), 2);

    // Yes: the unit is loaded into the tree and its notes come back.
    answers = {IDYES};
    Run(bin, 32935);
    EXPECT_EQ(BoxTexts().back(), "笔记还原成功");
    EXPECT_EQ(Recycled(closed->sVunGuid), 0);
}

TEST_F(NodeCommands, AUnitGoesToTheRecycleBinOnlyAfterOkAndLeavesTheTreeByTheNotice) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    OpenWindow();
    ASSERT_TRUE(Serve([&] { return Node(unit, eItemVunOpened) && Idle(); }));
    answers = {IDCANCEL};
    Run(Node(unit, eItemVunOpened), 32774);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "确定要将该学习单元放入回收站吗？");
    EXPECT_EQ(boxes[0].caption, "删除学习单元");
    EXPECT_TRUE(boxes[0].mainOwner);
    int recycled = -1;
    ASSERT_EQ(sb().GetRecycleVunNum(recycled, kUser), 0);
    EXPECT_EQ(recycled, 0);

    answers = {IDOK};
    Run(Node(unit, eItemVunOpened), 32774);
    // Run cleared the earlier box, so this one is the new question; no summary follows it.
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_EQ(sb().GetRecycleVunNum(recycled, kUser), 0);
    EXPECT_EQ(recycled, 1);
    // The node may still be there when Run returns, so its removal is waited for separately.
    EXPECT_TRUE(Serve([&] { return Node(unit, eItemVunOpened) == nullptr; }));
}

TEST_F(NodeCommands, AUnitFileNamedLikeAUnitOfTheUserIsRefusedWithoutRegardToItsFolder) {
    rv::SeedUnit(sb(), kUser, L"Thesis");
    OpenWindow();
    PostMessageW(frame->m_hWnd, WM_USER_OPEN_VUN, reinterpret_cast<WPARAM>(SysAllocString(L"/any/where/Thesis.vun")), 0);
    // The message is posted, so nothing happens until messages are served. If no box comes, the
    // wait ends by its time limit and the size check below fails.
    Serve([&] { return !boxes.empty(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "已经存在相同名称的学习单元，请将该vun文件和相应的contents文件夹重命名后重新导入。");
    EXPECT_EQ(boxes[0].caption, "提示");
}

}  // namespace
