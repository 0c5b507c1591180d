// The task list's window: the size texts and icons as tables, and the FetchHub process over
// the real data server drawing one row per stored entry as its state says, with the filters
// numbering the rows they show (its trace and its snapshots read back).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Code/FetchHub/DownloadWnd.h"
#include "Code/FetchHub/tests/TaskListFixture.h"
#include "Common/Notify/DownloadTask.h"
#include "Platform/Base/Root.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TextListener.h"

namespace fetchhub_test {

namespace {

using vemo::test::displayed::Rgb;


// A row as the trace shows it: sequence, state, the shown controls with their rectangles, the
// status text.
struct TracedRow {
    std::string seq;
    int state = -1;
    std::map<int, RECT> ctrls;
    std::string text;
};

TracedRow ParseRow(const std::vector<std::string>& f) {
    TracedRow r;
    r.seq = f[2];
    r.state = std::stoi(f[3]);
    for (size_t i = 4; i < f.size(); ++i) {
        if (f[i].rfind("text=", 0) == 0) {
            r.text = f[i].substr(5);
            continue;
        }
        RECT rc{};
        int id = 0;
        if (sscanf(f[i].c_str(), "%d@%d,%d,%d,%d", &id, &rc.left, &rc.top, &rc.right, &rc.bottom) == 5) r.ctrls[id] = rc;
    }
    return r;
}

int CountNot(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += p != colour;
    return n;
}

}  // namespace

TEST(DownloadRowTexts, FileSizesAndIconsByTable) {
    const struct {
        unsigned long long bytes;
        const char* text;
    } sizes[] = {
        {0, "0.00KB"},          {500, "0.49KB"},           {1023000, "999.02KB"}, {1023999, "1000.00KB"},
        {1024000, "1,000.00KB"}, {2345678, "2,290.70KB"},  {1048576000, "1,024,000.00KB"},
        {1099511627776ull, "1,073,741,824.00KB"},
    };
    for (const auto& s : sizes) EXPECT_EQ(U8(fetchhub::FormatSizeBytes(s.bytes)), s.text) << s.bytes;

    // Files written and read back; what is no file counts 0.
    const fs::path dir = vemo::test::Root() / "sizes";
    fs::create_directories(dir / "folder.pdf");
    std::ofstream(dir / "small.pdf") << std::string(500, 'x');
    std::ofstream(dir / "big.dov") << std::string(2345678, 'x');
    const struct {
        fs::path path;
        const char* text;
    } files[] = {{dir / "small.pdf", "0.49KB"}, {dir / "big.dov", "2,290.70KB"}, {dir / "missing.pdf", "0.00KB"},
                 {dir / "folder.pdf", "0.00KB"}, {fs::path(), "0.00KB"}};
    for (const auto& f : files) EXPECT_EQ(U8(fetchhub::FormatFileSizeText(f.path.wstring())), f.text) << f.path;

    const struct {
        const wchar_t* path;
        int icon;
    } icons[] = {
        {L"a.pdf", fetchhub::kIconPdf},         {L"C:\\x\\A.PDF", fetchhub::kIconPdf},
        {L"b.Dov", fetchhub::kIconDov},         {L"c.CAJ", fetchhub::kIconCompact},
        {L"d.nh", fetchhub::kIconThesis},      {L"e.EPUB", fetchhub::kIconEbook},       {L"g.kdh", fetchhub::kIconCompact},
        {L"f.pdf.txt", fetchhub::kIconOther},   {L"folder.pdf\\file", fetchhub::kIconOther},
        {L"dir.pdf/file", fetchhub::kIconOther}, {L"noext", fetchhub::kIconOther},
        {L"", fetchhub::kIconOther},            {L".pdf", fetchhub::kIconPdf},
    };
    for (const auto& i : icons) EXPECT_EQ(fetchhub::GetIconID(i.path), i.icon) << U8(i.path);

    // The text the main program opens a literature from, reserved characters escaped.
    EXPECT_EQ(U8(fetchhub::ConstructOpenLiterXml(L"L-1", L"G-1", L"u")),
              "<OpenLiterInfo><VunGuid>G-1</VunGuid><UserName>u</UserName><LiterGuid>L-1</LiterGuid></OpenLiterInfo>");
    EXPECT_EQ(U8(fetchhub::ConstructOpenLiterXml(L"L", L"G", L"a&b<c>\"d")),
              "<OpenLiterInfo><VunGuid>G</VunGuid><UserName>a&amp;b&lt;c&gt;\"d</UserName><LiterGuid>L</LiterGuid>"
              "</OpenLiterInfo>");
}

class DownloadWindowProcess : public TaskListTest {
protected:
    void SetUp() override {
        TaskListTest::SetUp();
        setenv("VEMO_FETCHHUB_WORKER", "0", 1);
    }
    void TearDown() override {
        unsetenv("VEMO_FETCHHUB_WORKER");
        unsetenv("VEMO_UI_SCRIPT");
        TaskListTest::TearDown();
    }
    void Script(const std::string& text) {
        const fs::path file = vemo::test::Root() / "script.txt";
        std::ofstream(file) << text;
        setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
    }
    // The rows traced just before the n-th "list KIND" line (n from 1), by id.
    std::map<int, TracedRow> RowsBeforeList(const std::string& kind, int n) {
        std::map<int, TracedRow> rows, last;
        int seen = 0;
        for (const auto& l : TraceLines()) {
            const auto f = TabFields(l);
            if (f[0] == "row" && f.size() >= 5) rows[std::stoi(f[1])] = ParseRow(f);
            if (f[0] == "list" && f[1] == kind && ++seen == n) return rows;
            if (f[0] == "list") rows.clear();
        }
        return {};
    }
    void EndService(ChildProcess& service) {
        ASSERT_TRUE(OrderExit());
        EXPECT_EQ(service.Wait(kDeadline), 0);
    }
};

TEST_F(DownloadWindowProcess, EachRowShowsWhatItsStateSaysAndTheFiltersNumberTheirRows) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring done = AddRecord(unit, L"完成的文献"), net = AddRecord(unit, L"网络失败"),
                       refused = AddRecord(unit, L"服务器拒绝"), page = AddRecord(unit, L"网页错误"),
                       daily = AddRecord(unit, L"每日上限"), fresh = AddRecord(unit, L"新的请求");
    // The succeeded one has a file of 2,345,678 bytes and no stored text: its size shows.
    const fs::path text = vemo::test::Root() / "texts" / "done.pdf";
    fs::create_directories(text.parent_path());
    std::ofstream(text) << std::string(2345678, 'x');
    SetFile(unit, done, text);
    const std::wstring empty;
    Seed(unit, done, fetchhub::kSucceeded, 0, &empty);
    Seed(unit, net, fetchhub::kFailed, 2);
    Seed(unit, refused, fetchhub::kFailed, 4);
    Seed(unit, page, fetchhub::kStopped, 7);
    Seed(unit, daily, fetchhub::kDailyMaximum, 0);
    const fs::path shots = vemo::test::Root();
    // The filter items lie at (9,42)-(99,68), (105,...) and (201,...) of the frame.
    Script("snap " + (shots / "downloading.png").string() + "\nclick 50 55\nsnap " + (shots / "all.png").string() +
           "\nclick 246 55\nsnap " + (shots / "completed.png").string() + "\nclick 150 55\n");
    setenv("VEMO_FETCHHUB_PACE_MS", "100", 1);
    ChildProcess& service = Start({});
    // A request that arrives while the list loads: its row waits.
    ASSERT_TRUE(WaitCount("task-state\t0\t", 1));
    ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] {
        return SendPieces(U8(DownloadLiterature::ConstructCmdTxt(unit, kUser, {fresh})));
    }));
    ASSERT_TRUE(WaitCount("list\t1\t", 3)) << vemo::test::ReadFile(m_trace);
    ASSERT_TRUE(WaitCount("list\t2\t", 1));

    // All six rows, numbered 1 to 6 in id order, each with the controls of its state.
    const auto all = RowsBeforeList("0", 1);
    ASSERT_EQ(all.size(), 6u) << vemo::test::ReadFile(m_trace);
    std::map<int, TracedRow> byState;
    int seq = 0;
    const std::set<int> always{fetchhub::kRowNumberId, fetchhub::kRowIconId, fetchhub::kRowDeleteId};
    for (const auto& [id, row] : all) {
        EXPECT_EQ(row.seq, std::to_string(++seq));
        for (int c : always) EXPECT_TRUE(row.ctrls.count(c)) << id << " " << c;
    }
    auto shown = [](const TracedRow& r) {
        std::set<int> s;
        for (const auto& [c, rc] : r.ctrls) s.insert(c);
        return s;
    };
    auto with = [&](std::set<int> s) {
        s.insert(always.begin(), always.end());
        return s;
    };
    using namespace fetchhub;
    const struct {
        std::string text;
        int state;
        std::set<int> ctrls;
    } expected[] = {
        {"2,290.70KB", kSucceeded, with({kRowDoneTitleId, kRowOpenId, kRowStatusId})},
        {" 网络连接失败", kFailed, with({kRowFailedTitleId, kRowStartId, kRowStartLabelId, kRowStatusId})},
        {" 服务器拒绝访问", kFailed, with({kRowFailedTitleId, kRowStartId, kRowStartLabelId, kRowStatusId, kRowErrorId})},
        {"已停止", kStopped, with({kRowFailedTitleId, kRowStartId, kRowStartLabelId, kRowStatusId, kRowErrorId})},
        {"已达到每日最大下载量300篇！", kDailyMaximum, with({kRowFailedTitleId, kRowStartId, kRowStartLabelId, kRowStatusId})},
        {"等待下载", kWaiting, with({kRowTitleId, kRowStopId, kRowStopLabelId, kRowStatusId})},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.text);
        const TracedRow* found = nullptr;
        for (const auto& [id, row] : all)
            if (row.text == e.text) found = &row;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->state, e.state);
        EXPECT_EQ(shown(*found), e.ctrls);
    }

    // "Completed": only the succeeded row, numbered 1; "downloading": the five others, 1 to 5.
    const auto completed = RowsBeforeList("2", 1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed.begin()->second.seq, "1");
    EXPECT_EQ(completed.begin()->second.state, kSucceeded);
    const auto downloading = RowsBeforeList("1", 3);
    ASSERT_EQ(downloading.size(), 5u);
    seq = 0;
    for (const auto& [id, row] : downloading) EXPECT_EQ(row.seq, std::to_string(++seq));
    EXPECT_TRUE(HasLine("list\t0\trows\t6"));
    EXPECT_TRUE(HasLine("list\t2\trows\t1"));
    EXPECT_TRUE(HasLine("list\t1\trows\t5"));

    // The pictures: the checked filter is filled, each shown row has its icon, no row is
    // drawn below the last one.
    const uint32_t checked = RGB(77, 96, 130), white = RGB(255, 255, 255);
    struct Shot {
        const char* file;
        int filter;  // index of the checked item
        size_t rows;
    } pictures[] = {{"downloading.png", 1, 5}, {"all.png", 0, 6}, {"completed.png", 2, 1}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.file);
        const fs::path png = shots / p.file;
        ASSERT_EQ(Rgb(png, 0, 0, 590, 485).size(), 590u * 485u);
        for (int i = 0; i < 3; ++i) {
            const auto corner = Rgb(png, 11 + 96 * i, 44, 4, 4);
            ASSERT_EQ(corner.size(), 16u);
            EXPECT_EQ(corner[0] == checked, i == p.filter) << i;
        }
        // Row i's icon at (45, 85 + 52 i), 32 by 32, in frame coordinates.
        for (size_t i = 0; i < 7; ++i) {
            const auto icon = Rgb(png, 48, 88 + 52 * static_cast<int>(i), 26, 26);
            EXPECT_EQ(CountNot(icon, white) > 300, i < p.rows) << i;
        }
    }
    EndService(service);
}

TEST_F(DownloadWindowProcess, AClickOnAFinishedRowOpensItInTheMainProgramOrStartsItButNotForAClosedUnit) {
    const std::wstring open = AddUnit(L"开着的"), closed = AddUnit(L"关了的");
    const std::wstring first = AddRecord(open, L"甲"), second = AddRecord(closed, L"乙");
    Seed(open, first, fetchhub::kSucceeded);
    Seed(closed, second, fetchhub::kSucceeded);
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunGuid = closed;
    unit->nIsClosed = 1;
    unit->nMask = 0x200;
    ASSERT_EQ(sb().UpdateVun(unit, kUser), 0);
    const std::string expected = "<OpenLiterInfo><VunGuid>" + U8(open) + "</VunGuid><UserName>reader</UserName><LiterGuid>" +
                                 U8(first) + "</LiterGuid></OpenLiterInfo>";
    // The main program's place in the service's folder: a program that records its whole command
    // line (as the layer hands it over).
    const fs::path opened = vemo::test::Root() / "opened.txt";
    const fs::path recorder = ServiceFolder() / "VemoLumio";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s' \"$VEMO_RAW_COMMAND_LINE\" > '" << opened.string() << ".tmp' && mv '"
                            << opened.string() << ".tmp' '" << opened.string() << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    // "Completed", then the titles of both rows.
    Script("click 246 55\nclick 150 90\nclick 150 142\n");
    vemo::test::TakeMessageBoxes();

    // The main program runs (a program of that name under this root): the text goes to its port.
    {
        const fs::path elsewhere = vemo::test::Root() / "running";
        fs::create_directories(elsewhere);
        fs::copy_file(vemo::test::TestBinDir() / "host-record-args", elsewhere / "VemoLumio");
        ChildProcess main;
        const fs::path ready = vemo::test::Root() / "main-ready.txt";
        ASSERT_TRUE(main.Start((elsewhere / "VemoLumio").string(), {ready.string(), "0", (elsewhere / "never").string()},
                               (vemo::test::Root() / "main-output.txt").string()));
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(ready); }));
        TextListener listener(vemo::platform::LoopbackPort(9526));
        ASSERT_TRUE(listener.ok());
        ChildProcess& service = Start({});
        const auto texts = listener.WaitTexts(1);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], expected);
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(vemo::test::Root() / "messagebox.log"); }));
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|该文献所在学习单元已被关闭或删除!"});
        EXPECT_EQ(Count("open\t"), 1);
        EXPECT_TRUE(HasLine("open\t9526\t" + expected));
        EndService(service);
        EXPECT_EQ(listener.Texts().size(), 1u);
        EXPECT_FALSE(fs::exists(opened));
        main.Kill();
    }
    // It does not run: it is started from the service's folder with the text as its command line.
    {
        std::error_code ec;
        fs::remove(m_trace, ec);
        ChildProcess& service = Start({});
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(opened); }));
        ASSERT_TRUE(recordvault_test::WaitUntil(kDeadline, [&] { return fs::exists(vemo::test::Root() / "messagebox.log"); }));
        EXPECT_EQ(vemo::test::ReadFile(opened), expected);
        EXPECT_EQ(vemo::test::TakeMessageBoxes(), std::vector<std::string>{"提示|该文献所在学习单元已被关闭或删除!"});
        EXPECT_TRUE(HasLine("open\tstart\t" + recorder.string() + "\t" + expected)) << vemo::test::ReadFile(m_trace);
        EndService(service);
    }
}

}  // namespace fetchhub_test
