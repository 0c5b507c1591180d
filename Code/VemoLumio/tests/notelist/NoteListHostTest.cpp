// The note lists as host-vemolumio-views shows them in a process of their own: the rows it prints,
// the order a fresh process keeps from the stored sort setting, and the pictures.
#include <algorithm>

#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"
#include "tests/support/DisplayedRun.h"

namespace notelist_test {
namespace {

std::vector<std::vector<std::string>> Rows(const std::string& out, const std::string& kind) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (!f.empty() && f[0] == kind) rows.push_back(f);
    }
    return rows;
}

// Pixels of a picture's part within `tolerance` of the colour.
int CountColour(const std::filesystem::path& png, const RECT& r, COLORREF colour, int tolerance = 8) {
    int n = 0;
    for (uint32_t c : vemo::test::displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top))
        if (std::abs(int(GetRValue(c)) - GetRValue(colour)) <= tolerance &&
            std::abs(int(GetGValue(c)) - GetGValue(colour)) <= tolerance &&
            std::abs(int(GetBValue(c)) - GetBValue(colour)) <= tolerance)
            ++n;
    return n;
}

const COLORREF kHeaderGround = RGB(242, 246, 252);
const COLORREF kLabelGround = RGB(228, 236, 248);
const COLORREF kStarFill = RGB(240, 180, 30);

class NoteListHost : public NoteListVault {
protected:
    std::string Host(const std::vector<std::string>& args, int* status = nullptr) {
        std::vector<std::string> all{"--user", U(kUser)};
        all.insert(all.end(), args.begin(), args.end());
        return vemo::test::ProgramOutput("host-vemolumio-views", all, status);
    }
};

TEST_F(NoteListHost, AGroupedListIsPrintedAndDrawnWithHeadersCardsLabelsAndStars) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring folder = rv::SeedFolder(sb(), kUser, unit, unit, L"文献夹");
    auto record = std::make_shared<SLiteratureInfo>();
    record->sTitle = L"深度学习综述";
    const std::wstring liter = rv::SeedRecord(sb(), kUser, unit, folder, record);
    const std::wstring a = AddNote(unit, L"第一条读书笔记的很长很长的标题文字", L"2026-03-01 10:00:00", liter, {L"方法", L"结论"});
    const std::wstring b = AddNote(unit, L"第二条", L"2026-03-02 10:00:00", liter);
    const std::wstring c = AddNote(unit, L"无来源的笔记", L"2026-03-03 10:00:00", L"", {L"想法"});
    std::shared_ptr<SNoteInfo> starred;
    ASSERT_EQ(sb().GetNoteInfo(starred, unit, kUser, b, 0, -1), 0);
    starred->nImportance = 1;
    ASSERT_EQ(sb().UpdateNote(starred, unit, kUser, 0), 0);

    const auto png = vemo::test::Root() / "list.png";
    int status = -1;
    const std::string out = Host({"--kind", "5", "--unit", U(unit), "--dump-rows", "--snap", png.string()}, &status);
    ASSERT_EQ(status, 0) << out;
    const auto groups = Rows(out, "group");
    const auto notes = Rows(out, "note");
    ASSERT_EQ(groups.size(), 2u) << out;
    // Mode 4 (the stored default): the notes without literature first.
    EXPECT_EQ(groups[0][1], "非文献来源笔记");
    EXPECT_EQ(groups[0][3], "共1个");
    EXPECT_EQ(groups[1][1], "《深度学习综述》");
    EXPECT_EQ(groups[1][3], "共2个");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0][1], U(c));
    EXPECT_EQ(notes[0][4], "想法");
    EXPECT_EQ(notes[1][1], U(a));
    EXPECT_EQ(notes[1][2], U(View::ShortNoteTitle(L"第一条读书笔记的很长很长的标题文字")));
    EXPECT_EQ(notes[1][3], "2026-03-01 10:00:00");
    EXPECT_EQ(notes[1][4], "方法,结论");
    EXPECT_EQ(notes[2][5], "1");
    EXPECT_EQ(notes[1][5], "0");

    ASSERT_EQ(vemo::test::displayed::Rgb(png, 0, 0, 900, 600).size(), 900u * 600u);
    // Two header bands, label chips on two cards, one filled star, and text in the cards.
    EXPECT_GT(CountColour(png, RECT{0, 40, 900, 600}, kHeaderGround), 2 * 500);
    EXPECT_GT(CountColour(png, RECT{0, 40, 900, 600}, kLabelGround), 300);
    EXPECT_GT(CountColour(png, RECT{600, 40, 900, 600}, kStarFill), 40);
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 0, 40, 600, 600), 500);
    // The sort label names the mode.
    EXPECT_GT(vemo::test::displayed::DarkPixels(png, 10, 8, 180, 34), 30);
}

TEST_F(NoteListHost, TheSortChoiceIsStoredAndAFreshProcessListsInTheSameOrder) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    AddNote(unit, L"乙", L"2026-03-02 10:00:00");
    AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    AddNote(unit, L"丙", L"2026-03-03 10:00:00");
    auto order = [&](const std::string& out) {
        std::vector<std::string> titles;
        for (const auto& r : Rows(out, "note")) titles.push_back(r[2]);
        return titles;
    };
    // Mode 1 reversed chosen in one process; the next one shows the same without being asked.
    const std::string first = Host({"--kind", "5", "--unit", U(unit), "--sort", "1", "--reverse", "--dump-rows"});
    EXPECT_EQ(order(first), (std::vector<std::string>{"丙", "乙", "甲"}));
    const std::string again = Host({"--kind", "5", "--unit", U(unit), "--dump-rows"});
    EXPECT_EQ(order(again), order(first));
    EXPECT_EQ(Rows(again, "group").size(), 3u);
    std::shared_ptr<SNoteSortInfo> stored;
    ASSERT_EQ(sb().GetNoteSortInfo(stored, unit, kUser, 8, L""), 0);
    EXPECT_EQ(stored->nSortID, 1);
    EXPECT_EQ(stored->nSortDesc, 1);
    EXPECT_EQ(stored->sSortName, L"笔记上次学习时间");
}

// The mouse and keys of a user: the sort label opens the sort menu, a right click on a card the
// note menu, whose first entry hands the note to Word through the frame.
TEST_F(NoteListHost, TheSortLabelAndACardOpenTheirMenus) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring b = AddNote(unit, L"乙", L"2026-03-02 10:00:00");
    const std::wstring a = AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    const auto script = vemo::test::Root() / "script.txt";
    vemo::test::WriteFile(script,
                          "click 95 21\nkey Down\nkey Return\n"      // the sort menu: 笔记标题
                          "click 876 100 right\nkey Down\nkey Return\n"  // the first card's menu: Word
                          "close\n");
    const auto frameLog = vemo::test::Root() / "frame.log";
    setenv("VEMO_UI_SCRIPT", script.string().c_str(), 1);
    int status = -1;
    const std::string out =
        Host({"--kind", "5", "--unit", U(unit), "--dump-rows", "--frame-log", frameLog.string()}, &status);
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    EXPECT_TRUE(Rows(out, "group").empty()) << out;
    const auto notes = Rows(out, "note");
    ASSERT_EQ(notes.size(), 2u);
    const std::string first = U(View::CollateUtf16(L"甲", L"乙") < 0 ? a : b);
    EXPECT_EQ(notes[0][1], first);
    const std::string log = vemo::test::ReadFile(frameLog);
    EXPECT_NE(log.find("<NoteId>" + first + "</NoteId>"), std::string::npos) << log;
}

// The frame's delete command on the selected card, relayed as the frame relays it: the
// question, the note to the bin, the bin's node refreshed.
TEST_F(NoteListHost, TheFramesDeleteCommandMovesTheSelectedNoteToTheBin) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    const std::wstring b = AddNote(unit, L"乙", L"2026-03-02 10:00:00");
    const auto frameLog = vemo::test::Root() / "frame.log";
    int status = -1;
    const std::string out = Host({"--kind", "5", "--unit", U(unit), "--select", U(a), "--command", "32893",
                                  "--frame-log", frameLog.string()},
                                 &status);
    ASSERT_EQ(status, 0) << out;
    RecordList<SNoteInfo> bin;
    ASSERT_EQ(sb().GetMultiRecycleNoteInfo(bin, unit, kUser, -1), 0);
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]->sNoteGuid, a);
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_NE(boxes.find("确定要将该笔记放入笔记回收站吗？"), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("笔记删除成功"), std::string::npos) << boxes;
    EXPECT_NE(vemo::test::ReadFile(frameLog).find("2026\t5\t" + U(unit)), std::string::npos);
    std::shared_ptr<SNoteInfo> kept;
    ASSERT_EQ(sb().GetNoteInfo(kept, unit, kUser, b, 0, -1), 0);
    EXPECT_EQ(kept->nIsRecycled, 0);
}

// An empty list of all notes offers a new note: its prompt opens the note editor, and a saved
// note is stored and shown to the frame as the list's note.
TEST_F(NoteListHost, TheNewNotePromptWritesANoteThroughTheEditor) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"空单元");
    const auto script = vemo::test::Root() / "script.txt";
    // The prompt, a title typed into the editor, 保存 once the editor's state update (every
    // 200 ms of the faked clock) has enabled it for the change, then the editor and the list closed.
    vemo::test::WriteFile(script, "click 450 190\nwait 300\nclick 360 55\ntype Reading notes\nwait 300\nclick 766 555\nclose\nclose\n");
    const auto frameLog = vemo::test::Root() / "frame.log";
    setenv("VEMO_UI_SCRIPT", script.string().c_str(), 1);
    setenv("VEMO_FAKE_CLOCK", "1", 1);
    int status = -1;
    const std::string out = Host({"--kind", "5", "--unit", U(unit), "--frame-log", frameLog.string()}, &status);
    unsetenv("VEMO_FAKE_CLOCK");
    unsetenv("VEMO_UI_SCRIPT");
    ASSERT_EQ(status, 0) << out;
    RecordList<SLiteratureNotes> groups;
    NoteLabelMap labels;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb().GetSortNoteInfoByLiterGuid(groups, labels, titles, unit, kUser, L"", 4, 0, -1), 0);
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0]->vecNotes.size(), 1u);
    const auto& note = groups[0]->vecNotes[0];
    EXPECT_EQ(note->sTitle, L"Reading notes");
    // Saved by the button: the editor closed with nothing left to ask about.
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    EXPECT_EQ(boxes.find("笔记已经被修改"), std::string::npos) << boxes;
    EXPECT_EQ(note->sPosID.size(), 32u);
    EXPECT_EQ(note->sPosID.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    EXPECT_NE(vemo::test::ReadFile(frameLog).find("2026\t5\t" + U(unit) + "\t" + U(note->sNoteGuid)), std::string::npos)
        << vemo::test::ReadFile(frameLog);
}

// A double click on a card opens the note window (the conflict form in the list of conflicts);
// one on the star opens nothing.
TEST_F(NoteListHost, ADoubleClickOpensTheNoteWindowButNotOnTheStar) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = AddNote(unit, L"甲", L"2026-03-01 10:00:00");
    std::shared_ptr<SNoteInfo> copy;
    ASSERT_EQ(sb().GetNoteInfo(copy, unit, kUser, a, 0, -1), 0);
    copy->sTitle = L"甲（另一版本）";
    ASSERT_EQ(sb().AddNoteConflict(copy), 0);
    struct Case {
        const char* kind;
        int minWidth;  // of the note window shown
    } cases[] = {{"5", 800}, {"28", 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto script = vemo::test::Root() / "script.txt";
        const auto trace = vemo::test::Root() / (std::string("trace") + c.kind + ".txt");
        vemo::test::WriteFile(script, "click 823 99 double\nclick 876 150 double\nclose\nclose\n");
        setenv("VEMO_UI_SCRIPT", script.string().c_str(), 1);
        setenv("VEMO_UI_TRACE", trace.string().c_str(), 1);
        int status = -1;
        const std::string out = Host({"--kind", c.kind, "--unit", U(unit)}, &status);
        unsetenv("VEMO_UI_SCRIPT");
        unsetenv("VEMO_UI_TRACE");
        ASSERT_EQ(status, 0) << out;
        std::vector<int> widths;
        for (const auto& f : Rows(vemo::test::ReadFile(trace), "shown"))
            if (f.size() >= 5 && f[2] == "CUIWindow" && f[3] == "笔记") {
                int l = 0, t = 0, r = 0, b = 0;
                std::sscanf(f[4].c_str(), "%d,%d,%d,%d", &l, &t, &r, &b);
                widths.push_back(r - l);
            }
        ASSERT_EQ(widths.size(), 1u) << vemo::test::ReadFile(trace);
        EXPECT_GE(widths[0], c.minWidth);
    }
}

// On a display the list shows as it is drawn headless.
TEST_F(NoteListHost, ShownOnADisplayAsDrawn) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    AddNote(unit, L"显示的笔记", L"2026-03-01 10:00:00", L"", {L"标签"});
    AddNote(unit, L"第二条", L"2026-03-02 10:00:00");
    const auto dir = vemo::test::Root() / "shown";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--kind", "5", "--unit", U(unit)},
                                                  "snap done.png\nwait 600000\n"),
              0);
    ASSERT_TRUE(std::filesystem::exists(dir / "done.png")) << vemo::test::ReadFile(dir / "stderr");
    const auto at = vemo::test::displayed::FindPicture(dir / "root.png", dir / "done.png", 120);
    EXPECT_GE(at.first, 0);
    EXPECT_GE(at.second, 0);
    EXPECT_GT(vemo::test::displayed::DarkPixels(dir / "done.png"), 200);
}

}  // namespace
}  // namespace notelist_test
