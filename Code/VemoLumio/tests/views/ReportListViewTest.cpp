// The report list view in the views host over the user's report list file in the sync folder:
// its rows, menu, add (with the duplicate question and a damaged file), delete (with and
// without the recycle bin, over-long paths), export with unique names, open of report
// documents only, its pixels, and the same window under Xvfb.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "tests/support/DisplayedRun.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

// The host runs as a separate process, so the list file is the link between both sides: List()
// writes it before a run, Listed() decodes it afterwards. What the host displays comes back as
// printed rows, menu lines, logs and pictures.
class ReportListView : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        int status = -1;
        // The host program itself tells where this user's list lies, so the path rule is not
        // repeated here and the tests write to the file the view reads.
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-reportlist", {"path", "--user", U(kUser)}, &status);
        ASSERT_EQ(status, 0);
        std::string path = Lines(out).back();
        // The path comes back with Windows separators; std::filesystem here splits on '/' alone,
        // so without this parent_path() in List() would not give the list's folder.
        for (char& c : path)
            if (c == '\\') c = '/';
        file = path;
        docs = vemo::test::Root() / "docs";
        fs::create_directories(docs);
    }
    // The list file holding these paths, each with number 0.
    void List(const std::vector<fs::path>& paths) {
        // The product's own encoder builds the file, so the tests hold no second copy of its
        // format.
        std::vector<SReportEntry> entries;
        for (const auto& p : paths) entries.push_back({W(p.string()), 0});
        const std::vector<BYTE> bytes = ReportList::Encode(entries);
        // SetUp() makes the docs folder but not the one for the list, which may not exist before
        // the first add.
        fs::create_directories(file.parent_path());
        vemo::test::WriteFile(file, std::string(bytes.begin(), bytes.end()));
    }
    // Gives the paths in stored order, so comparing the vector checks the order as well. The entry
    // numbers are left out; the tests see those through Rows().
    std::vector<std::wstring> Listed() {
        const std::string bytes = vemo::test::ReadFile(file);
        const SReportList list = ReportList::Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        std::vector<std::wstring> out;
        for (const auto& e : list.entries) out.push_back(e.path);
        return out;
    }
    // Fills the document with 'd' so that a copy can be told from other files by its bytes: the
    // export test expects 2048 of them.
    fs::path Doc(const std::string& name, size_t size = 2048) {
        vemo::test::WriteFile(docs / name, std::string(size, 'd'));
        return docs / name;
    }
    // Runs the host on the report list page (kind 24) until it exits. A script reaches it through
    // the environment, one action per line; with an empty script the variable is not set and the
    // host gets its arguments alone.
    std::string Run(std::vector<std::string> args, int* status, const std::string& script = "") {
        const fs::path s = vemo::test::Root() / "script.txt";
        if (!script.empty()) {
            vemo::test::WriteFile(s, script);
            setenv("VEMO_UI_SCRIPT", s.c_str(), 1);
        }
        args.insert(args.begin(), {"--kind", "24"});
        const std::string out = Host(args, status);
        // A variable left set would be inherited by the next host, and a plain Rows() call would
        // replay the old clicks.
        unsetenv("VEMO_UI_SCRIPT");
        return out;
    }
    std::vector<std::string> Rows() {
        int status = -1;
        std::vector<std::string> rows;
        // Row lines start with 'r' and a digit; other output is dropped. The cast matters because
        // std::isdigit is undefined for negative values, which UTF-8 bytes can have as plain char.
        for (const std::string& l : Lines(Run({"--dump-rows"}, &status)))
            if (l.size() > 1 && l[0] == 'r' && std::isdigit(static_cast<unsigned char>(l[1]))) rows.push_back(l);
        EXPECT_EQ(status, 0);
        return rows;
    }
    // The selection is a comma-separated list of row numbers, empty for none. Kept are separators
    // ("-") and lines whose sixth character is a tab, as in "32795", tab, caption; a command id of
    // another length would be dropped.
    std::vector<std::string> Menu(const std::string& select) {
        int status = -1;
        std::vector<std::string> menu;
        for (const std::string& l : Lines(Run({"--select", select, "--dump-menu"}, &status)))
            if (l == "-" || (l.size() > 6 && l[5] == '\t')) menu.push_back(l);
        return menu;
    }
    std::string Boxes() { return vemo::test::ReadFile(vemo::test::Root() / "messagebox.log"); }

    fs::path file, docs;
};

// Builds the two time columns of a row with the tab between them. A document without times gives
// the lone tab, which is what the expected row of the missing one has.
std::string Times(const fs::path& p) {
    std::wstring created, written;
    uint64_t size = 0;
    FileFacts(W(p.string()), created, written, size);
    return U(created) + "\t" + U(written);
}

}  // namespace

TEST_F(ReportListView, RowsShowNameNumberTimesPathAndSizeAndAMissingDocumentShowsNoTimes) {
    // No list file yet: an empty view.
    EXPECT_TRUE(Rows().empty());
    // 1048576 bytes are 1024 KB, the smallest whole power of two in KB that shows the thousands
    // separator: "1,024.00KB".
    const fs::path a = Doc("开题报告.docx", 1048576), gone = docs / "旧稿.doc";
    List({a, gone});
    const std::vector<std::string> expected = {
        "r0\t开题报告\t0\t" + Times(a) + "\t" + a.string() + "\t1,024.00KB",
        "r1\t旧稿\t0\t\t\t" + gone.string() + "\t0.00KB",
    };
    EXPECT_EQ(Rows(), expected);
    // Guards the comparison above: were the times blank for an existing file too, both sides would
    // agree on empty columns and the test would prove nothing.
    EXPECT_NE(Times(a), "\t");
}

TEST_F(ReportListView, TheMenuFollowsTheSelection) {
    List({Doc("a.docx"), Doc("b.doc")});
    EXPECT_EQ(Menu(""), (std::vector<std::string>{"32795\t添加报告文档"}));
    EXPECT_EQ(Menu("0"), (std::vector<std::string>{"32798\t打开报告文档", "-", "32795\t添加报告文档", "32796\t删除报告文档",
                                                   "32797\t导出报告文档", "-", "32799\t属性"}));
    // With two rows the properties item and its separator go, while open, delete and export stay,
    // as they work on several documents.
    EXPECT_EQ(Menu("0,1"), (std::vector<std::string>{"32798\t打开报告文档", "-", "32795\t添加报告文档",
                                                     "32796\t删除报告文档", "32797\t导出报告文档"}));
}

TEST_F(ReportListView, AddAsksAgainForAListedDocumentAppendsWithNumberZeroAndLeavesADamagedFileAlone) {
    const fs::path a = Doc("a.docx"), b = Doc("b.rtf");
    int status = -1;
    // The first add makes the file.
    Run({"--command", "32795"}, &status, "answer " + a.string() + "\nclose\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{a.wstring()}));
    // The listed document is refused with the question and the dialog shown again.
    Run({"--command", "32795"}, &status, "answer " + a.string() + "\nanswer IDOK\nanswer " + b.string() + "\nclose\n");
    ASSERT_EQ(status, 0);
    EXPECT_NE(Boxes().find("该文档已经添加，请重新选择。"), std::string::npos);
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{a.wstring(), b.wstring()}));
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Cuts the row before its times, which differ from run to run. In "r1\tb\t0\t..." the search
    // from index 3 skips the first tab and finds the one at 4; adding 3 keeps seven characters, up
    // to the tab after the number.
    EXPECT_EQ(rows[1].substr(0, rows[1].find('\t', 3) + 3), "r1\tb\t0\t");

    // A file cut inside its second entry shows the first entry and is not rewritten by an add.
    std::string bytes = vemo::test::ReadFile(file);
    bytes.resize(bytes.size() - 7);
    vemo::test::WriteFile(file, bytes);
    EXPECT_EQ(Rows().size(), 1u);
    Run({"--command", "32795"}, &status, "answer " + Doc("c.doc").string() + "\nanswer IDOK\nclose\n");
    ASSERT_EQ(status, 0);
    // Compared byte for byte: the cut tail is still there and c.doc was not appended, so whatever
    // could be recovered from the file is not lost by an add.
    EXPECT_EQ(vemo::test::ReadFile(file), bytes);
    EXPECT_NE(Boxes().find("已损坏"), std::string::npos);
}

TEST_F(ReportListView, DeleteRemovesExactlyTheEntryAndSendsTheDocumentToTheBinOnlyWhenAsked) {
    // Two names differing in case alone need a case-sensitive file system. A comparison that
    // ignored case could remove both entries when row 0 is deleted.
    const fs::path a = Doc("a.docx"), b = Doc("b.docx"), upper = Doc("A.docx");
    List({a, upper, b});
    int status = -1;
    // Check item off, OK: the entry goes, the document stays; "A.docx" is another path.
    Run({"--select", "0", "--command", "32796"}, &status, "click 205 123\nclose\n");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{upper.wstring(), b.wstring()}));
    EXPECT_TRUE(fs::exists(a));
    // Cancel keeps everything.
    Run({"--select", "1", "--command", "32796"}, &status, "click 285 123\nclose\n");
    EXPECT_EQ(Listed().size(), 2u);
    // Check item on: the document goes to the recycle bin too.
    Run({"--select", "1", "--command", "32796"}, &status, "click 30 68\nclick 205 123\nclose\n");
    ASSERT_EQ(status, 0);
    // Row numbers follow the shortened list: after a.docx went, row 1 is b.docx, which the
    // cancelled run left in place.
    EXPECT_EQ(Listed(), (std::vector<std::wstring>{upper.wstring()}));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(vemo::test::Root() / "Trash" / "files" / "b.docx"));
}

TEST_F(ReportListView, AnOverLongPathIsRefusedForTheBinAndNeverCut) {
    // A path of more than 259 characters whose first 259 name an existing folder.
    fs::path deep = docs;
    while (deep.string().size() < 259 - 12) deep /= "dddddddddd";
    // Brings the folder to exactly 258 characters whatever the length of the test root. If the
    // loop stops at 250, a slash and seven 'x' are added: 250 + 1 + 7 = 258. With the slash before
    // the file name, the first 259 characters name the folder itself, so a cut path would send the
    // whole folder to the bin.
    deep /= std::string(257 - deep.string().size(), 'x');
    ASSERT_EQ(deep.string().size(), 259u - 1);
    fs::create_directories(deep);
    const fs::path longDoc = deep / "report.docx";
    vemo::test::WriteFile(longDoc, "long");
    List({longDoc});
    int status = -1;
    Run({"--select", "0", "--command", "32796"}, &status, "click 30 68\nclick 205 123\nanswer IDOK\nclose\n");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(longDoc));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_NE(Boxes().find("路径过长"), std::string::npos);
    // The entry leaves the list although the document could not go to the bin; the two steps do
    // not depend on each other.
    EXPECT_TRUE(Listed().empty());
}

TEST_F(ReportListView, ExportWritesUniqueNamesAndCountsADocumentAlreadyInTheFolder) {
    const fs::path a = Doc("a.docx");
    const fs::path out = vemo::test::Root() / "out";
    fs::create_directories(out);
    vemo::test::WriteFile(out / "a.docx", "older");
    List({a});
    int status = -1;
    // The first pass finds a.docx taken and writes a_vemonew1.docx, the second finds both taken
    // and writes a_vemonew2.docx.
    for (int i = 0; i < 2; ++i) {
        Run({"--select", "0", "--command", "32797"}, &status, "answer " + out.string() + "\nanswer IDOK\nclose\n");
        ASSERT_EQ(status, 0);
    }
    EXPECT_EQ(vemo::test::ReadFile(out / "a.docx"), "older");
    EXPECT_EQ(vemo::test::ReadFile(out / "a_vemonew1.docx"), std::string(2048, 'd'));
    EXPECT_TRUE(fs::exists(out / "a_vemonew2.docx"));
    // Into the document's own folder: nothing copied, still counted.
    Run({"--select", "0", "--command", "32797"}, &status, "answer " + docs.string() + "\nanswer IDOK\nclose\n");
    EXPECT_NE(Boxes().find("成功导出 1 篇文档到"), std::string::npos);
    EXPECT_FALSE(fs::exists(docs / "a_vemonew1.docx"));
}

TEST_F(ReportListView, OnlyReportDocumentsAreOpenedAndOnlyAsDocuments) {
    // The refused two fail for different reasons: run.sh exists but has the wrong type, gone.doc
    // has a right type but no file. Hence two message boxes, and two IDOK answers in the script.
    const fs::path doc = Doc("a.docx"), planted = Doc("run.sh"), gone = docs / "gone.doc";
    List({doc, planted, gone});
    int status = -1;
    Run({"--select", "0,1,2", "--command", "32798"}, &status, "answer IDOK\nanswer IDOK\nclose\n");
    ASSERT_EQ(status, 0);
    const std::string shell = vemo::test::ReadFile(vemo::test::Root() / "shell.log");
    EXPECT_NE(shell.find("open\t" + doc.string()), std::string::npos) << shell;
    EXPECT_EQ(shell.find("run.sh"), std::string::npos) << shell;
    EXPECT_EQ(shell.find("gone.doc"), std::string::npos) << shell;
    EXPECT_NE(Boxes().find("不是报告文档"), std::string::npos);
    EXPECT_NE(Boxes().find("原文档不存在"), std::string::npos);
    // A double-click opens the one selected document.
    fs::remove(vemo::test::Root() / "shell.log");
    // The header takes 30 pixels and a row 26, so y 43 is the middle of row 0, a.docx. The log was
    // removed first, so a match must come from this double-click.
    Run({}, &status, "click 100 43\nclick 100 43 double\nclose\n");
    EXPECT_NE(vemo::test::ReadFile(vemo::test::Root() / "shell.log").find("a.docx"), std::string::npos);
}

TEST_F(ReportListView, IsDrawnHeadlessAndShownAlikeOnADisplay) {
    List({Doc("一号报告.docx"), Doc("二号报告.doc")});
    const fs::path headless = vemo::test::Root() / "reports.png";
    int status = -1;
    Run({"--select", "1", "--snap", headless.string()}, &status);
    ASSERT_EQ(status, 0);
    const auto px = vemo::test::displayed::Rgb(headless, 0, 0, 900, 600);
    // The pixels lie row by row, (x, y) at y * 900 + x; the size has to be right before the
    // indexing below.
    ASSERT_EQ(px.size(), 900u * 600u);
    EXPECT_EQ(px[5 * 900 + 600], RGB(245, 245, 245));          // the header's ground
    EXPECT_EQ(px[(30 + 13) * 900 + 875], RGB(238, 239, 241));  // row 0: a stripe
    EXPECT_EQ(px[(56 + 13) * 900 + 875], RGB(191, 219, 255));  // row 1: selected
    EXPECT_EQ(px[200 * 900 + 450], RGB(251, 251, 251));        // below the rows: the ground
    // The name column (x 50 to 220) of row 0 holds text.
    int ink = 0;
    // Stays inside row 0, which spans y 30 to 55. The stripe's red is 238, far above the limit of
    // 120, so the ground adds nothing to the count.
    for (int y = 32; y < 54; ++y)
        for (int x = 55; x < 220; ++x) ink += GetRValue(px[y * 900 + x]) < 120;
    EXPECT_GT(ink, 20);

    // Skipping this late keeps the headless checks above in force on machines without a display.
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    // The selection must match the headless run, or row 1 would differ in colour.
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-vemolumio-views",
                                                  {"--user", U(kUser), "--unit", U(unit), "--kind", "24", "--select", "1"},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_EQ(vemo::test::displayed::DifferingPixels(headless, shown / "done.png", 900, 600), 0);
}
