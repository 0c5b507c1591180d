// What the note list does with its cards over the data server: deleting by the list's kind,
// emptying the bin, restoring (reopening a closed unit first), the title edited in place,
// stars, the menus, Word and the note's source.
#include <cstdlib>
#include <filesystem>

#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"

namespace notelist_test {
namespace {

using Texts = std::vector<std::wstring>;

class NoteListActions : public NoteListVault {
protected:
    void SetUp() override {
        NoteListVault::SetUp();
        if (HasFatalFailure()) return;
        unit = rv::SeedUnit(sb(), kUser, L"单元甲");
        frame = std::make_unique<FrameLog>();
    }
    void TearDown() override {
        frame.reset();
        NoteListVault::TearDown();
    }
    // The notes of the unit's bin.
    size_t InBin(const std::wstring& vun) {
        RecordList<SNoteInfo> notes;
        const int r = sb().GetMultiRecycleNoteInfo(notes, vun, kUser, -1);
        if (r == View::CViewNoteList::kResultNoRecords) return 0;  // an empty bin
        EXPECT_EQ(r, 0);
        return notes.size();
    }
    static std::vector<std::wstring> MenuTexts(HMENU menu) {
        std::vector<std::wstring> out;
        for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            const UINT id = GetMenuItemID(menu, i);
            out.push_back(id == 0 || id == static_cast<UINT>(-1) ? L"-" : std::to_wstring(id) + L" " + text);
        }
        return out;
    }
    std::wstring unit;
    std::unique_ptr<FrameLog> frame;
};

TEST_F(NoteListActions, DeletingAsksByTheListsKindAndMovesTheNote) {
    Boxes boxes;
    const std::wstring a = AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    const std::wstring b = AddNote(unit, L"乙", L"2026-03-02 10:00:00");
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    // Cancel keeps the note.
    boxes.answers[L"确定要将该笔记放入笔记回收站吗？"] = IDCANCEL;
    v.DeleteNoteAsked(v.ItemOfNote(a));
    EXPECT_EQ(boxes.Take(), Texts{L"删除笔记|确定要将该笔记放入笔记回收站吗？"});
    EXPECT_EQ(InBin(unit), 0u);
    // OK: to the bin, the bin's node refreshed, the card gone with the notice.
    boxes.answers.clear();
    v.DeleteNoteAsked(v.ItemOfNote(a));
    EXPECT_EQ(boxes.Take(), (Texts{L"删除笔记|确定要将该笔记放入笔记回收站吗？", L"删除状态提示|笔记删除成功"}));
    EXPECT_EQ(InBin(unit), 1u);
    EXPECT_EQ(FrameLog::Lines(), Texts{L"show 5 " + unit + L" "});
    ASSERT_TRUE(PumpUntil([&] { return !v.ItemOfNote(a); }));
    // In the bin list a delete is for good.
    View::CViewNoteList& bin = NewView();
    ASSERT_EQ(bin.ShowItem(Item(20, unit), 0), 0);
    ASSERT_TRUE(bin.ItemOfNote(a));
    bin.DeleteNoteAsked(bin.ItemOfNote(a));
    EXPECT_EQ(boxes.Take(), (Texts{L"删除笔记|确定要彻底删除笔记吗？\r\n彻底删除之后不可恢复。", L"删除状态提示|笔记删除成功"}));
    EXPECT_EQ(InBin(unit), 0u);
    // A conflicting copy: its own question, no node update to the frame.
    std::shared_ptr<SNoteInfo> copy;
    ASSERT_EQ(sb().GetNoteInfo(copy, unit, kUser, b, 0, -1), 0);
    copy->sTitle = L"乙（另一版本）";
    ASSERT_EQ(sb().AddNoteConflict(copy), 0);
    View::CViewNoteList& conflicts = NewView();
    ASSERT_EQ(conflicts.ShowItem(Item(28, unit), 0), 0);
    ASSERT_TRUE(conflicts.ItemOfNote(b));
    FrameLog::Lines().clear();
    conflicts.DeleteNoteAsked(conflicts.ItemOfNote(b));
    EXPECT_EQ(boxes.Take(), (Texts{L"删除笔记|冲突的笔记删除后不可恢复，确定删除？", L"删除状态提示|笔记删除成功"}));
    EXPECT_TRUE(FrameLog::Lines().empty());
    int count = -1;
    ASSERT_EQ(sb().GetNoteConflictCount(count, unit), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(NoteListActions, EmptyingTheBinReportsItsTotalAndRefreshesTheNodeOnce) {
    Boxes boxes;
    const std::wstring other = rv::SeedUnit(sb(), kUser, L"单元乙");
    for (int i = 0; i < 3; ++i) ASSERT_EQ(sb().DelNote(AddNote(unit, L"甲" + std::to_wstring(i)), unit, kUser, 0), 0);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(sb().DelNote(AddNote(other, L"乙" + std::to_wstring(i)), other, kUser, 0), 0);
    View::CViewNoteList& bin = NewView();
    ASSERT_EQ(bin.ShowItem(Item(20, unit), 0), 0);
    ASSERT_EQ(bin.Items().size(), 5u);
    // Cancel: nothing, no report.
    boxes.answers[L"确定要彻底删除笔记吗？\r\n彻底删除之后不可恢复。"] = IDCANCEL;
    bin.EmptyNoteBin();
    EXPECT_EQ(boxes.Take().size(), 1u);
    EXPECT_EQ(InBin(unit) + InBin(other), 5u);
    boxes.answers.clear();
    FrameLog::Lines().clear();
    bin.EmptyNoteBin();
    EXPECT_EQ(boxes.Take(), (Texts{L"删除笔记|确定要彻底删除笔记吗？\r\n彻底删除之后不可恢复。",
                                   L"删除状态提示|笔记删除完毕，共计：5条"}));
    EXPECT_EQ(InBin(unit) + InBin(other), 0u);
    EXPECT_EQ(FrameLog::Lines().size(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return bin.Items().empty(); }));
}

TEST_F(NoteListActions, RestoringANoteOfAClosedUnitReopensTheUnitFirst) {
    Boxes boxes;
    const std::wstring a = AddNote(unit, L"甲");
    const std::wstring b = AddNote(unit, L"乙");
    ASSERT_EQ(sb().DelNote(a, unit, kUser, 0), 0);
    ASSERT_EQ(sb().DelNote(b, unit, kUser, 0), 0);
    rv::SetUnitClosed(sb(), kUser, unit, 1);
    View::CViewNoteList& bin = NewView();
    ASSERT_EQ(bin.ShowItem(Item(20, unit), 0), 0);
    ASSERT_TRUE(bin.ItemOfNote(a));
    const std::wstring ask = L"该笔记所属学习单元<单元甲>为关闭状态，是否激活并还原？";
    // No: nothing changes.
    boxes.answers[ask] = IDNO;
    bin.RestoreNote(bin.ItemOfNote(a));
    EXPECT_EQ(boxes.Take(), Texts{L"还原状态提示|" + ask});
    EXPECT_TRUE(FrameLog::Lines().empty());
    EXPECT_EQ(InBin(unit), 2u);
    // Yes: the frame reopens the unit, then the note is restored.
    boxes.answers[ask] = IDYES;
    bin.RestoreNote(bin.ItemOfNote(a));
    EXPECT_EQ(boxes.Take(), (Texts{L"还原状态提示|" + ask, L"还原状态提示|笔记还原成功"}));
    EXPECT_EQ(FrameLog::Lines(), Texts{L"open " + unit});
    EXPECT_EQ(InBin(unit), 1u);
    ASSERT_TRUE(PumpUntil([&] { return !bin.ItemOfNote(a); }));
    // Restore all asks once for the closed unit, naming its first recycled note.
    FrameLog::Lines().clear();
    bin.RestoreAllNotes();
    const Texts shown = boxes.Take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], L"还原状态提示|笔记<乙>所属学习单元<单元甲>为关闭状态，是否激活并还原？");
    EXPECT_EQ(shown[1], L"还原状态提示|笔记还原成功");
    EXPECT_EQ(FrameLog::Lines().front(), L"open " + unit);
    EXPECT_EQ(InBin(unit), 0u);
}

TEST_F(NoteListActions, TheFullTitleIsEditedInPlaceAndStoredWhenTheSelectionMoves) {
    const std::wstring longTitle = L"一二三四五六七八九十一二三四五六七八九十";
    const std::wstring a = AddNote(unit, longTitle, L"2026-03-01 10:00:00");
    const std::wstring b = AddNote(unit, L"短标题", L"2026-03-02 10:00:00");
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    auto card = v.ItemOfNote(a);
    EXPECT_EQ(card->title->GetText(), View::ShortNoteTitle(longTitle));
    // Looking at the note and moving on leaves it as it was.
    v.SelectItem(card->index);
    v.SelectItem(v.ItemOfNote(b)->index);
    std::shared_ptr<SNoteInfo> stored;
    ASSERT_EQ(sb().GetNoteInfo(stored, unit, kUser, a, 0, -1), 0);
    EXPECT_EQ(stored->sTitle, longTitle);
    EXPECT_EQ(stored->sModifyTime, L"2026-03-01 10:00:00");
    // Editing the title in place and moving on stores the edited title and a new change time.
    v.SelectItem(card->index);
    card->title->SetText(L"改过的标题");
    v.SelectItem(v.ItemOfNote(b)->index);
    ASSERT_EQ(sb().GetNoteInfo(stored, unit, kUser, a, 0, -1), 0);
    EXPECT_EQ(stored->sTitle, L"改过的标题");
    EXPECT_NE(stored->sModifyTime, L"2026-03-01 10:00:00");
}

TEST_F(NoteListActions, StarsMenusWordAndTheSource) {
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"来源文献";
    record->sDOI = L"10.1000/xyz";
    const std::wstring liter = rv::SeedRecord(sb(), kUser, unit, folder, record);
    const std::wstring sourced = AddNote(unit, L"有来源", L"", liter);
    const std::wstring bare = AddNote(unit, L"无来源");
    View::CViewNoteList& v = NewView();
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    // The star: stored at once, both ways.
    v.ToggleStar(v.ItemOfNote(bare));
    std::shared_ptr<SNoteInfo> stored;
    ASSERT_EQ(sb().GetNoteInfo(stored, unit, kUser, bare, 0, -1), 0);
    EXPECT_EQ(stored->nImportance, 1);
    v.ToggleStar(v.ItemOfNote(bare));
    ASSERT_EQ(sb().GetNoteInfo(stored, unit, kUser, bare, 0, -1), 0);
    EXPECT_EQ(stored->nImportance, 0);
    // The note menu: the literature's entries only for a note with a source.
    HMENU withSource = v.BuildNoteMenu(v.ItemOfNote(sourced));
    EXPECT_EQ(MenuTexts(withSource), (Texts{L"201 插入笔记素材到Word", L"208 插入题录到Word", L"-", L"202 新建笔记",
                                            L"203 编辑笔记", L"204 删除笔记", L"-", L"205 查看原文", L"-",
                                            L"206 导出笔记", L"207 打印笔记"}));
    DestroyMenu(withSource);
    HMENU without = v.BuildNoteMenu(v.ItemOfNote(bare));
    EXPECT_EQ(MenuTexts(without), (Texts{L"201 插入笔记素材到Word", L"-", L"202 新建笔记", L"203 编辑笔记",
                                         L"204 删除笔记", L"-", L"206 导出笔记", L"207 打印笔记"}));
    DestroyMenu(without);
    // Word: the note, and the literature by its DOI.
    FrameLog::Lines().clear();
    v.RunNoteMenuCommand(201, v.ItemOfNote(sourced));
    v.RunNoteMenuCommand(208, v.ItemOfNote(sourced));
    ASSERT_TRUE(PumpUntil([&] { return FrameLog::Lines().size() == 2; }));
    EXPECT_NE(FrameLog::Lines()[0].find(L"<VunUuid id=\"" + unit + L"\"><NoteId>" + sourced + L"</NoteId>"),
              std::wstring::npos)
        << U(FrameLog::Lines()[0]);
    EXPECT_NE(FrameLog::Lines()[1].find(L"<DOI>10.1000/xyz</DOI>"), std::wstring::npos) << U(FrameLog::Lines()[1]);
    // The source: a literature in a folder opens in the reading view; none says so.
    FrameLog::Lines().clear();
    Boxes boxes;
    EXPECT_TRUE(v.OpenNoteSource(sourced, unit));
    EXPECT_EQ(FrameLog::Lines(), Texts{L"show 4 " + unit + L" " + liter});
    EXPECT_FALSE(v.OpenNoteSource(bare, unit));
    EXPECT_EQ(boxes.Take(), Texts{L"提示|笔记来源不存在"});
}

// A note's own source path goes to the shell only as a document (no parameters), and only as
// a file inside the sync folder or a web address; printing writes the note's page only for a
// real position id.
TEST_F(NoteListActions, SourcePathsOpenOnlyInsideTheSyncFolderOrOnTheWebAndPrintingNeedsARealPositionId) {
    setenv("VEMO_SHELL_RECORD", "1", 1);
    std::wstring root;
    ASSERT_EQ(sb().GetSyncRootPath(root, L"", kUser), 0);
    auto posix = [](std::wstring p) {
        for (wchar_t& c : p)
            if (c == L'\\') c = L'/';
        return std::filesystem::path(U(p));
    };
    std::filesystem::create_directories(posix(root));
    vemo::test::WriteFile(posix(root + L"doc.pdf"), "%PDF-1.4\n");
    const auto outside = vemo::test::Root() / "outside.pdf";
    vemo::test::WriteFile(outside, "%PDF-1.4\n");
    struct Case {
        std::wstring source;
        bool opened;
    } cases[] = {
        {root + L"doc.pdf", true},
        {root + L"missing.pdf", false},
        {W(outside.string()), false},
        {root + L"..\\..\\outside.pdf", false},
        {L"https://example.org/paper?id=1", true},
        {L"https://example.org/a \"b\" -c", false},
        {L"file:///etc/passwd", false},
        {L"calc.exe", false},
    };
    View::CViewNoteList& v = NewView();
    Boxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.source));
        auto n = std::make_shared<SNoteInfo>();
        n->sNoteGuid = NewNoteId();
        n->sVunGuid = unit;
        n->sTitle = L"来源";
        n->sNoteSource = c.source;
        ASSERT_EQ(sb().AddNote(n, {}, unit, kUser, 0), 0);
        std::error_code ec;
        std::filesystem::remove(vemo::test::Root() / "shell.log", ec);
        boxes.Take();
        EXPECT_EQ(v.OpenNoteSource(n->sNoteGuid, unit), c.opened);
        const std::string log = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
        if (c.opened) {
            std::string file;  // as the log escapes it
            for (char ch : U(c.source)) file += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            EXPECT_NE(log.find("\tOpen\t" + file + "\t\t"), std::string::npos) << log;
            EXPECT_TRUE(boxes.Take().empty());
        } else {
            EXPECT_TRUE(log.empty()) << log;
            EXPECT_EQ(boxes.Take(), Texts{L"提示|笔记来源不存在"});
        }
    }
    unsetenv("VEMO_SHELL_RECORD");

    // Printing: the page is written under the note's position id, only when it is one.
    const std::wstring good = AddNote(unit, L"打印", L"", L"", {}, L"<p>打印的正文</p>");
    auto bad = std::make_shared<SNoteInfo>();
    bad->sNoteGuid = NewNoteId();
    bad->sVunGuid = unit;
    bad->sTitle = L"坏的位置";
    bad->sPosID = L"..\\..\\escape";
    ASSERT_EQ(sb().AddNote(bad, {}, unit, kUser, 0), 0);
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    v.PrintNote(v.ItemOfNote(bad->sNoteGuid));
    bool escaped = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().filename() == "escape" || e.path().string().find("escape") != std::string::npos) escaped = true;
    EXPECT_FALSE(escaped);
    std::shared_ptr<SNoteInfo> printed;
    ASSERT_EQ(sb().GetNoteInfo(printed, unit, kUser, good, 0, -1), 0);
    v.PrintNote(v.ItemOfNote(good));
    bool written = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().filename() == "note.html" && e.path().parent_path().filename() == U(printed->sPosID)) written = true;
    EXPECT_TRUE(written);
}

}  // namespace
}  // namespace notelist_test
