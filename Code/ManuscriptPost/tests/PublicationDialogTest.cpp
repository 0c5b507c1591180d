// The publication dialog as the service shows it (the dialog host in its own process over the
// product folder's journal files): a new journal typed and stored, an existing one edited from
// the list, the form's refusals, the files chosen through the file dialog, a reference journal
// taken from the catalogue; drawn headless and shown on a display.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/NewItemDlg.h"
#include "Code/ManuscriptPost/tests/DialogHostRun.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Header/NetCourier/INetCourier.h"
#include "Platform/System/Digest.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/MessageBoxLog.h"
#include "tests/support/TextWidth.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

using Dump = PageDump;

std::vector<Dump> Dumps(const std::vector<std::string>& lines) { return PageDumps(lines); }

std::string Sqlite(const fs::path& db, const std::string& sql) {
    return ProgramOutput("/usr/bin/sqlite3", {db.string(), sql});
}

// The name of 41 characters whose last "." is at index 37.
const std::string kLongName = "abcdefghijklmnopqrstuvwxyz0123456789A.dot";

class Publication : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        unsetenv("VEMO_UI_SCRIPT");
        InstallShippedSubmissionFiles({"我的投稿库.html", "新建期刊.html"});
        // The catalogue: two reference journals with their files unpacked, one without a style.
        Edit("DB:detail:CAT",
             "begin\n"
             "insert p_id=501;p_ename=RA;p_cname=参考学报;p_main_org=参考大学;p_cycle=月刊;"
             "p_com_template_c=[中文模板]ra.dot;p_template_remark=ra.doc;p_stytle=ra.els\n"
             "insert p_id=502;p_ename=RB;p_cname=无样式学报;p_cycle=季刊;p_com_template_c=rb.dot;p_template_remark=rb.doc\n"
             "end\n");
        Put(ProductDir(), {{"unzip/RA/C/[中文模板]ra.dot", "ra template"}, {"unzip/RA/RM/ra.doc", "ra notes"},
                           {"unzip/RA/ST/ra.els", "ra style"}, {"unzip/RB/C/rb.dot", "rb template"},
                           {"unzip/RB/RM/rb.doc", "rb notes"}});
        // Self-defined journals: one stored by the form (escaped), one from a style (raw). The
        // texts with ";" are written by sqlite3 (the probe's scripts split at ";").
        const std::string own = vemo::platform::Md5Hex("Own &amp; Co");
        Edit("DB:detail:SDJ",
             "begin\n"
             "insert p_id=7;p_ename=" + own + ";p_type=中文期刊;p_cycle=季刊;p_level=EI;"
             "p_impack_factor=1.5;p_com_template_c=own.dot\n"
             "insert p_id=8;p_ename=X8;p_cname=O'Brien;p_type=中文期刊\n"
             "end\n");
        Edit("DB:local:SDJ",
             "begin\n"
             "insert p_id=7;p_ename=" + own + ";p_refDBid=501;p_refEname=RA;p_submitURL=http://own.example/\n"
             "insert p_id=8;p_cname=O'Brien;p_ename=X8\n"
             "end\n");
        Sqlite(ProductDir() / "sdj.db",
               "update detail_sdj set p_cname='Own &amp; Co', p_main_org='中国&lsb;本&rsb;社' where p_id='7';");
        Sqlite(ProductDir() / "sdjlocal.db", "update local_sdj set p_cname='Own &amp; Co' where p_id='7';");
        Put(ProductDir(), {{"unzip/" + own + "/C/own.dot", "own template"}});
        Put(Root() / "chosen", {{"t.dot", "chosen template"}, {"r.doc", "chosen notes"}, {"s.els", "chosen style"},
                                {std::string(46, 'n') + ".dot", "fifty"}, {std::string(47, 'n') + ".dot", "fifty-one"},
                                {kLongName, "long"}});
        TakeMessageBoxes();
    }
    void TearDown() override {
        for (pid_t pid : ProgramsOfRoot("CloudGate")) kill(pid, SIGTERM);  // started for the usage reports
    }
    static void Edit(const std::string& table, const std::string& script) { EditJournalTable(table, script); }
    static std::string Chosen(const std::string& name) { return (Root() / "chosen" / name).string(); }
    static std::vector<std::string> Host(const std::string& entry, std::vector<std::string> args,
                                         const std::string& script = "") {
        return RunDialogHost(entry, std::move(args), script);
    }
    static std::string Detail(const std::string& where, const std::string& columns) {
        return Sqlite(ProductDir() / "sdj.db", "select " + columns + " from detail_sdj where " + where + ";");
    }
    static std::string Local(const std::string& where, const std::string& columns) {
        return Sqlite(ProductDir() / "sdjlocal.db", "select " + columns + " from local_sdj where " + where + ";");
    }
};

TEST(PublicationTexts, StoredTextsAreEscapedAndShownBack) {
    const struct {
        const wchar_t *typed, *stored;
    } cases[] = {
        {L"O'Neil & Sons", L"O&quot;Neil &amp; Sons"},
        {L"<b>[1]</b>", L"&lt;b&gt;&lsb;1&rsb;&lt;/b&gt;"},
        {L"&amp; stays text", L"&amp;amp; stays text"},
        {L"\"quoted\"", L"\"quoted\""},  // the double quote is no entity of the stored form
        {L"中文期刊", L"中文期刊"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeHtmlText(c.typed), c.stored);
        EXPECT_EQ(UnescapeHtmlText(c.stored), c.typed);
    }
}

TEST(PublicationTexts, LongFileNamesAreShortenedForTheirPage) {
    const struct {
        std::wstring name, shown;
    } cases[] = {
        {W(kLongName), L"abcdefghijklmnop ... A.dot"},
        {L"sixteen_chars.ab", L"sixteen_chars.ab"},             // 16: as it is
        {L"seventeen_chars_x", L"seventeen_chars_x"},           // no "."
        {L"a.b_long_name_without_tail", L"a.b_long_name_without_tail"},  // the last "." at 1
        {L"abcdefgh.ijklmnopqrstu", L"abcdef ... h.ijklmnopqrstu"},  // m = 8 - 2
        {L"模板模板模板模板模板模板模板模板模板.dot", L"模板模板模板模板模板模板模板模板 ... 板.dot"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortenForDisplay(c.name), c.shown);
}

// A new journal typed in the form, its three files chosen through the file dialog: OK stores
// both rows with the texts escaped, and the files are copied into the journal's own folder.
TEST_F(Publication, ANewJournalIsStoredInBothTablesWithItsFiles) {
    const auto out = Host("新建期刊",
                          {"--dump", "--set", "ID_NAME", "Tom's <J> & [X]", "--set", "ID_TYPE", "英文期刊", "--set",
                           "ID_CYCLE", "双月", "--set", "ID_URL", "http://j.example/submit", "--set", "ID_FACTOR",
                           "2.5", "--set", "ID_LEVEL", "SCI", "--set", "ID_ORGANIZERS", "某大学", "--click",
                           "ID_CHANGE_FILE:2_1", "--click", "ID_CHANGE_FILE:2_2", "--click", "ID_CHANGE_FILE:2_3",
                           "--click", "IDOK"},
                          "answer " + Chosen("t.dot") + "\nanswer " + Chosen("r.doc") + "\nanswer " + Chosen("s.els") +
                              "\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    // The chosen files showed by name before OK.
    const std::vector<Dump> dumps = Dumps(out);
    ASSERT_GE(dumps.size(), 3u);
    const Dump& last = dumps[dumps.size() - 2];
    EXPECT_EQ(last.at("ID_FILE:2_1").text, "t.dot");
    EXPECT_EQ(last.at("ID_FILE:2_3").text, "s.els");
    const std::string stored = "Tom&quot;s &lt;J&gt; &amp; &lsb;X&rsb;";
    const std::string folder = vemo::platform::Md5Hex(stored);
    const std::string where = "p_cname='" + stored + "'";
    EXPECT_EQ(Detail(where,
                     "p_cname,p_ename,p_type,p_cycle,p_impack_factor,p_level,p_main_org,p_com_template_c,"
                     "p_template_remark,p_stytle"),
              stored + "|" + folder + "|英文期刊|双月|2.5|SCI|某大学|t.dot|r.doc|s.els\n");
    EXPECT_EQ(Local(where,
                    "p_cname,p_ename,p_refDBid,p_refEname,p_localTemplatePath,p_localRemarkPath,p_localStylePath,"
                    "p_submitURL"),
              stored + "|" + folder + "|||" + Chosen("t.dot") + "|" + Chosen("r.doc") + "|" + Chosen("s.els") +
                  "|http://j.example/submit\n");
    EXPECT_EQ(Tree(ProductDir() / "unzip" / folder),
              (std::map<std::string, std::string>{
                  {"C/t.dot", "chosen template"}, {"RM/r.doc", "chosen notes"}, {"ST/s.els", "chosen style"}}));
    EXPECT_EQ(TakeMessageBoxes(), std::vector<std::string>{});
}

// The form's refusals, each shown in a box (answered by the UI script) while the step stays and
// nothing is stored; the last click cancels the dialog.
TEST_F(Publication, EmptyAndTakenNamesAreRefused) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> boxes;
    } cases[] = {
        {"no name", {"--click", "IDOK"}, {"提示|必填项不能为空！"}},
        {"blanks", {"--set", "ID_NAME", "   ", "--click", "ID_STEP_2"}, {"提示|必填项不能为空！"}},
        {"another journal's name", {"--set", "ID_NAME", "Own & Co", "--click", "IDOK"}, {"提示|已经存在该名称的条目！"}},
        // A name stored raw (from a chosen style) is the same name typed in the form.
        {"a raw stored name", {"--set", "ID_NAME", "O'Brien", "--click", "ID_STEP_2"}, {"提示|已经存在该名称的条目！"}},
        {"a long file name",
         {"--set", "ID_NAME", "Fine", "--click", "ID_CHANGE_FILE:2_1"},
         {"提示|文件名过长，超过50个字符，请更改文件名再试"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--dump"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--click", "IDCANCEL"});
        const auto out = Host("新建期刊", args, "answer IDOK\nanswer " + Chosen(std::string(47, 'n') + ".dot") + "\n");
        ASSERT_FALSE(out.empty()) << c.what;
        EXPECT_EQ(out.back(), "closed 2") << c.what;
        EXPECT_EQ(TakeMessageBoxes(), c.boxes) << c.what;
        // The step stayed: the form is shown, the catalogue not.
        const Dump page = Dumps(out).back();
        EXPECT_EQ(page.at("STEP1").cls, "step") << c.what;
        EXPECT_EQ(page.at("STEP2_TABLE").cls, "step step-hide") << c.what;
        EXPECT_EQ(page.at("ID_FILE:2_1").text, "无选择文件") << c.what;
        EXPECT_EQ(Detail("1", "count(*)"), "2\n") << c.what;
        EXPECT_EQ(Local("1", "count(*)"), "2\n") << c.what;
    }
}

// The file dialog's choice: a name of 50 characters is taken, one of 41 shown shortened; a
// removed file shows "无选择文件" and is not stored.
TEST_F(Publication, ChosenFileNamesFollowTheirRules) {
    const std::string fifty = std::string(46, 'n') + ".dot";
    const auto out = Host("新建期刊",
                          {"--dump", "--set", "ID_NAME", "Files", "--click", "ID_CHANGE_FILE:2_1", "--click",
                           "ID_CHANGE_FILE:2_2", "--click", "ID_CHANGE_FILE:2_3", "--click", "ID_DEL_FILE:2_3",
                           "--click", "IDOK"},
                          "answer " + Chosen(fifty) + "\nanswer " + Chosen(kLongName) + "\nanswer " + Chosen("s.els") +
                              "\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    const std::vector<Dump> dumps = Dumps(out);
    ASSERT_GE(dumps.size(), 6u);
    EXPECT_EQ(dumps[2].at("ID_FILE:2_1").text, "nnnnnnnnnnnnnnnn ... n.dot");
    EXPECT_EQ(dumps[3].at("ID_FILE:2_2").text, "abcdefghijklmnop ... A.dot");
    EXPECT_EQ(dumps[4].at("ID_FILE:2_3").text, "s.els");
    EXPECT_EQ(dumps[5].at("ID_FILE:2_3").text, "无选择文件");
    EXPECT_EQ(Detail("p_cname='Files'", "p_com_template_c,p_template_remark,p_stytle"), fifty + "|" + kLongName + "|\n");
    EXPECT_EQ(Local("p_cname='Files'", "p_localStylePath"), "\n");
    EXPECT_EQ(Tree(ProductDir() / "unzip" / vemo::platform::Md5Hex("Files")).size(), 2u);
}

// The catalogue step: a reference journal without a style file shows "无选择文件" for it; OK with
// the other one selected takes its files (copied into the new journal's folder) and its key.
TEST_F(Publication, AReferenceJournalsFilesAreTakenOver) {
    const auto out = Host("新建期刊",
                          {"--dump", "--set", "ID_NAME", "Referenced", "--click", "ID_CHANGE_FILE:2_3", "--click",
                           "ID_STEP_2", "--click", "row:502", "--click", "ID_STEP2_OK", "--click", "row:501",
                           "--click", "ID_STEP2_OK", "--click", "ID_STEP_1", "--click", "IDOK"},
                          "answer " + Chosen("s.els") + "\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    const std::vector<Dump> dumps = Dumps(out);
    ASSERT_GE(dumps.size(), 9u);
    // The catalogue step: the window grown, the catalogue's rows shown, the form hidden.
    const Dump& catalogue = dumps[3];
    EXPECT_EQ(catalogue.at("STEP1").cls, "step step-hide");
    EXPECT_EQ(catalogue.at("STEP2_TABLE").cls, "step");
    EXPECT_NE(catalogue.at("row:501").text.find("参考学报"), std::string::npos);
    EXPECT_NE(catalogue.at("row:502").text.find("无样式学报"), std::string::npos);
    EXPECT_EQ(dumps[4].at("row:502").cls, "tr-high");
    const Dump& taken = dumps[5];
    EXPECT_EQ(taken.at("ID_FILE:2_1").text, "rb.dot");
    EXPECT_EQ(taken.at("ID_FILE:2_3").text, "无选择文件");  // the hand-chosen style is gone with it
    EXPECT_EQ(dumps[7].at("ID_FILE:2_3").text, "ra.els");
    // Back on the form the files shown are the ones to be stored.
    EXPECT_EQ(dumps[8].at("STEP1").cls, "step");
    EXPECT_EQ(dumps[8].at("ID_FILE:2_1").text, "ra.dot");
    EXPECT_EQ(dumps[8].at("ID_NAME").value, "Referenced");
    const std::string folder = vemo::platform::Md5Hex("Referenced");
    EXPECT_EQ(Local("p_cname='Referenced'", "p_refDBid,p_refEname,p_localStylePath"),
              "501|RA|" + GetProductDocumentsPathA() + "unzip\\RA\\ST\\ra.els\n");
    EXPECT_EQ(Detail("p_cname='Referenced'", "p_com_template_c,p_template_remark,p_stytle"),
              "[中文模板]ra.dot|ra.doc|ra.els\n");
    EXPECT_EQ(Tree(ProductDir() / "unzip" / folder),
              (std::map<std::string, std::string>{{"C/[中文模板]ra.dot", "ra template"},
                                                  {"RM/ra.doc", "ra notes"},
                                                  {"ST/ra.els", "ra style"}}));
}

// Editing from the list: the form shows the stored texts unescaped and the reference journal
// selected; changed texts are stored escaped under the same key, the journal's file copied to
// the folder of its new name; the list is drawn again with the new name.
TEST_F(Publication, AnEditedJournalIsShownUnescapedAndStoredEscaped) {
    const auto out = Host("我的投稿库",
                          {"--dump", "--click", "row:7", "--click", "ID_EDIT_ITEM", "--set", "ID_NAME",
                           "Own & Co's <2nd>", "--click", "ID_STEP_2", "--click", "ID_STEP_1", "--click", "IDOK",
                           "--click", "IDCANCEL"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 2");
    // Two dialogs: the list, then the edit dialog over it; the three copies of the journal's
    // files reach the list (WM_USER + 105) after the edit dialog ended.
    std::vector<std::string> windows;
    size_t editEnded = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].rfind("dialog ", 0) == 0) windows.push_back(out[i].substr(7));
        if (out[i] == "closed 1") editEnded = i;
    }
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_GT(editEnded, 0u);
    EXPECT_EQ(std::count(out.begin() + editEnded, out.end(), "copied " + windows[0]), 3);
    EXPECT_EQ(std::count(out.begin(), out.end(), "copied " + windows[1]), 0);
    const std::vector<Dump> dumps = Dumps(out);
    ASSERT_GE(dumps.size(), 8u);
    const Dump& form = dumps[2];  // the edit dialog's first document
    EXPECT_EQ(form.at("ID_NAME").value, "Own & Co");
    // A leading "[...]" is a label the form leaves out ("ra.dot" above); later brackets are kept.
    EXPECT_EQ(form.at("ID_ORGANIZERS").value, "中国[本]社");
    EXPECT_EQ(form.at("ID_FACTOR").value, "1.5");
    EXPECT_EQ(form.at("ID_URL").value, "http://own.example/");
    EXPECT_EQ(form.at("ID_FILE:2_1").text, "own.dot");
    EXPECT_EQ(form.at("row:501").cls, "tr-high");  // the reference journal, for its step
    // The typed name went into the values escaped and comes back into the form as typed.
    EXPECT_EQ(dumps[4].at("STEP2_TABLE").cls, "step");
    EXPECT_EQ(dumps[5].at("ID_NAME").value, "Own & Co's <2nd>");
    const std::string stored = "Own &amp; Co&quot;s &lt;2nd&gt;";
    const std::string folder = vemo::platform::Md5Hex(stored);
    EXPECT_EQ(Detail("p_id='7'", "p_cname,p_ename,p_cycle,p_level,p_main_org"),
              stored + "|" + folder + "|季刊|EI|中国&lsb;本&rsb;社\n");
    EXPECT_EQ(Local("p_id='7'", "p_cname,p_refDBid,p_refEname"), stored + "|501|RA\n");
    EXPECT_EQ(Detail("1", "count(*)"), "2\n");
    // The reference journal stayed selected: its files are the journal's now.
    EXPECT_EQ(Tree(ProductDir() / "unzip" / folder).count("C/[中文模板]ra.dot"), 1u);
    // The list shows the new name, unescaped.
    EXPECT_NE(dumps.back().at("row:7").text.find("Own & Co's <2nd>"), std::string::npos) << dumps.back().at("row:7").text;
}

// A journal whose second row the personal file refuses is stored in neither file; the dialog
// says so and stays open. (The file refuses it by a constraint of its table: the triggers of a
// table file never run.)
TEST_F(Publication, AJournalThatCannotBeStoredKeepsTheDialogOpen) {
    const fs::path local = ProductDir() / "sdjlocal.db";
    auto trimmed = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
    };
    std::string table = trimmed(Sqlite(local, "select sql from sqlite_master where type='table' and name='local_sdj';"));
    const std::string indexes =
        Sqlite(local, "select sql || ';' from sqlite_master where type='index' and tbl_name='local_sdj' and sql is not null;");
    const size_t open = table.find('('), close = table.rfind(')');
    ASSERT_TRUE(open != std::string::npos && close != std::string::npos && close > open) << table;
    table = "CREATE TABLE local_sdj_checked " + table.substr(open, close - open) + ", CHECK (p_cname <> 'Refused'))";
    Sqlite(local, "begin; " + table + "; insert into local_sdj_checked select * from local_sdj; drop table local_sdj; "
                  "alter table local_sdj_checked rename to local_sdj; " + indexes + " commit;");
    ASSERT_NE(Sqlite(local, "select sql from sqlite_master where name='local_sdj';").find("CHECK"), std::string::npos);
    const auto out = Host("新建期刊", {"--set", "ID_NAME", "Refused", "--click", "IDOK", "--click", "IDCANCEL"},
                          "answer IDOK\n");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 2");
    EXPECT_EQ(TakeMessageBoxes(), std::vector<std::string>{"提示|保存出版物失败！"});
    EXPECT_EQ(Detail("1", "count(*)"), "2\n");
    EXPECT_EQ(Local("1", "count(*)"), "2\n");
}

// The edited journal's own name is no other journal's: OK with it unchanged stores the journal
// under its key, its texts as they were.
TEST_F(Publication, AnEditedJournalKeepsItsOwnName) {
    const auto out = Host("我的投稿库", {"--click", "row:7", "--click", "ID_EDIT_ITEM", "--click", "IDOK", "--click",
                                         "IDCANCEL"});
    ASSERT_FALSE(out.empty());
    EXPECT_NE(std::find(out.begin(), out.end(), "closed 1"), out.end());
    EXPECT_EQ(TakeMessageBoxes(), std::vector<std::string>{});
    EXPECT_EQ(Detail("p_id='7'", "p_cname,p_cycle,p_impack_factor"), "Own &amp; Co|季刊|1.5\n");
    EXPECT_EQ(Detail("1", "count(*)"), "2\n");
}

// Texts of 100,000 characters and more are stored whole, escaped, in both tables.
TEST_F(Publication, HugeTextsAreStoredWhole) {
    const std::string name = std::string(100000, 'x') + "&", organisers(100000, 'o');
    const auto out = Host("新建期刊", {"--set", "ID_NAME", name, "--set", "ID_ORGANIZERS", organisers, "--click", "IDOK"});
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    EXPECT_EQ(Detail("p_id not in ('7','8')", "length(p_cname),length(p_main_org),p_ename"),
              "100005|100000|" + vemo::platform::Md5Hex(std::string(100000, 'x') + "&amp;") + "\n");
    EXPECT_EQ(Local("p_id not in ('7','8')", "length(p_cname)"), "100005\n");
}

// The service's own route: another program asks for the window through the server's object,
// the user types the name into the form and presses OK; the asking window is told of the
// dialog's opening and of its end with 1, and the journal is stored.
TEST_F(Publication, TheServerShowsItForAnAskingWindow) {
    const Dump page = Dumps(Host("新建期刊", {"--dump"}, "close\n")).front();
    auto centre = [&](const char* id) {
        const RECT& b = page.at(id).box;
        return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2);
    };
    ASSERT_EQ(RunProgram("ManuscriptPost", {"-RegServer"}), 0);
    WriteFile(Root() / "server-script.txt",
              "click " + centre("ID_NAME") + "\ntype Server's Journal\nclick " + centre("IDOK") + "\n");
    setenv("VEMO_UI_SCRIPT", (Root() / "server-script.txt").c_str(), 1);
    const std::string out = ProgramOutput(
        "host-comcall", {"--context", "local", "--caller-window", "ManuscriptPost.PaperSubmitObj",
                         "ShowWindow(s:新建期刊@{hwnd}#7,b:1,out:b)"});
    unsetenv("VEMO_UI_SCRIPT");
    for (pid_t pid : ProgramsOfRoot("ManuscriptPost"))
        if (!ProcessEndsWithin(pid, 5000)) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
    EXPECT_NE(out.find("message InitPaperSubmitWnd 7 "), std::string::npos) << out;
    EXPECT_NE(out.find("message ClosePaperSubmitWnd 7 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ShowWindow hr=0x00000000"), std::string::npos) << out;
    EXPECT_EQ(Local("p_cname='Server&quot;s Journal'", "count(*)"), "1\n") << Local("1", "p_cname");
    EXPECT_EQ(Detail("p_cname='Server&quot;s Journal'", "p_type,p_cycle,p_level"), "中文期刊|周刊|北大核心\n");
}

// The name field as a user edits it: typed, a click into the middle of a word, two Chinese
// characters committed by the input method and two Latin ones typed there, a word replaced
// after a double click, another cut (Ctrl+X, through the dialog's keyboard hook) and pasted at
// the end (both undone and redone), the space left at the start deleted, the word replaced
// selected by Shift and deleted; OK stores the field as it then reads.
TEST_F(Publication, TheNameFieldEditsAsAUserExpects) {
    const Dump page = Dumps(Host("新建期刊", {"--dump"}, "close\n")).front();
    const RECT box = page.at("ID_NAME").box;
    const RECT ok = page.at("IDOK").box;
    // Where a character boundary of the field's text stands: its font is the page's.
    auto x = [&](const std::wstring& before) { return std::to_string(box.left + 3 + TextWidth(before, L"微软雅黑")); };
    const std::string y = " " + std::to_string((box.top + box.bottom) / 2);
    std::ostringstream script;
    script << "click " << x(L"") << y << "\ntype alpha beta gamma\n"
           << "click " << x(L"alpha be") << y << "\ntype 中文\ntype xy\n"
           << "click " << x(L"alpha be中文xyta gam") << y << " double\ntype omega\n"
           << "click " << x(L"al") << y << " double\nkey ctrl+X\n"
           << "click " << box.right - 5 << y << "\nkey ctrl+V\n"
           // The paste and the cut undone and done again.
           << "key ctrl+Z\nkey ctrl+Z\nkey ctrl+Y\nkey ctrl+Y\n"
           << "key Home\nkey Delete\n"
           // "omega" selected by Shift and deleted: the dialog's hook deletes it, and the key
           // itself nothing more.
           << "key End\nkey Left\nkey Left\nkey Left\nkey Left\nkey Left\n"
           << "key shift+Left\nkey shift+Left\nkey shift+Left\nkey shift+Left\nkey shift+Left\nkey Delete\n"
           << "click " << (ok.left + ok.right) / 2 << " " << (ok.top + ok.bottom) / 2 << "\n";
    const auto out = Host("新建期刊", {}, script.str());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    EXPECT_EQ(Local("p_cname='be中文xyta alpha'", "count(*)"), "1\n") << Local("1", "p_cname");
}

// The field's own keys with Ctrl, which the page's other Ctrl keys never reach: undo and redo
// of the typing, words by Ctrl with the caret and deleting keys, all of it selected by Ctrl+A
// and typed over; OK stores what is left.
TEST_F(Publication, TheNameFieldTakesItsCtrlKeys) {
    const Dump page = Dumps(Host("新建期刊", {"--dump"}, "close\n")).front();
    const RECT box = page.at("ID_NAME").box;
    const RECT ok = page.at("IDOK").box;
    const std::string y = " " + std::to_string((box.top + box.bottom) / 2);
    std::ostringstream script;
    script << "click " << box.left + 3 << y << "\ntype alpha beta gamma\n"
           << "key ctrl+Z\nkey ctrl+Y\n"                 // the typing gone and back
           << "key ctrl+Left\nkey ctrl+Back\n"           // "beta " deleted: "alpha gamma"
           << "key ctrl+A\ntype delta\n"                 // "delta"
           << "key ctrl+Z\nkey ctrl+shift+Z\nkey ctrl+Z\n"  // "alpha gamma"
           << "key ctrl+Home\nkey ctrl+Delete\n"         // "alpha " deleted: "gamma"
           << "key ctrl+End\nkey ctrl+shift+Left\ntype 中文期刊\n"
           << "click " << (ok.left + ok.right) / 2 << " " << (ok.top + ok.bottom) / 2 << "\n";
    const auto out = Host("新建期刊", {}, script.str());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), "closed 1");
    EXPECT_EQ(Local("p_cname='中文期刊'", "count(*)"), "1\n") << Local("1", "p_cname");
}

TEST_F(Publication, TheFormAndTheCatalogueStepAreDrawn) {
    const fs::path form = Root() / "form.png", catalogue = Root() / "catalogue.png";
    auto snap = [&](std::vector<std::string> clicks, const fs::path& png) {
        std::vector<std::string> args = {"--dump", "--set", "ID_NAME", "Drawn", "--set", "ID_CYCLE", "季刊"};
        args.insert(args.end(), clicks.begin(), clicks.end());
        args.insert(args.end(), {"--snap", png.string()});
        return Dumps(Host("新建期刊", args, "close\n")).back();
    };
    const Dump page = snap({}, form);
    const Dump step = snap({"--click", "ID_STEP_2", "--click", "row:501"}, catalogue);
    auto size = [](const fs::path& png) {
        CImage image;
        image.Load(png.wstring().c_str());
        return std::make_pair(image.GetWidth(), image.GetHeight());
    };
    EXPECT_EQ(size(form), std::make_pair(560, 430));
    EXPECT_EQ(size(catalogue), std::make_pair(850, 450));
    auto ink = [](const fs::path& png, const RECT& r) {
        int n = 0;
        for (uint32_t px : displayed::Rgb(png, r.left, r.top, r.right - r.left, r.bottom - r.top)) n += px != 0xFFFFFFu;
        return n;
    };
    // The form: its fields in order down the page, framed, the name typed in, the lists closed
    // with their choice; the buttons filled blue.
    const char* order[] = {"ID_TYPE", "ID_NAME", "ID_URL", "ID_CYCLE", "ID_FACTOR", "ID_LEVEL", "ID_ORGANIZERS",
                           "ID_FILE:2_1", "ID_FILE:2_2", "ID_FILE:2_3", "IDOK"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_GT(page.at(order[i]).box.top, page.at(order[i - 1]).box.top) << order[i];
    for (const char* id : {"ID_TYPE", "ID_NAME", "ID_CYCLE", "ID_FILE:2_1", "ID_CHANGE_FILE:2_1"})
        EXPECT_GT(ink(form, page.at(id).box), 20) << id;
    const RECT cycle = page.at("ID_CYCLE").box;
    EXPECT_LT(cycle.right - cycle.left, 120);  // closed: one option, not all of them
    EXPECT_EQ(displayed::Rgb(form, cycle.left, cycle.top + 5, 1, 1).at(0), static_cast<uint32_t>(RGB(160, 160, 160)));
    const RECT ok = page.at("IDOK").box;
    EXPECT_EQ(displayed::Rgb(form, ok.right - 3, ok.top + 2, 1, 1).at(0), static_cast<uint32_t>(RGB(0x2F, 0x7C, 0xC6)));
    EXPECT_EQ(page.at("STEP2_TABLE").box.right, 0);  // not laid out
    // The catalogue step: the rows drawn, the selected one highlighted, the form gone.
    const RECT row = step.at("row:501").box;
    EXPECT_GT(ink(catalogue, row), 100);
    EXPECT_EQ(displayed::Rgb(catalogue, row.right - 3, row.top + 2, 1, 1).at(0),
              static_cast<uint32_t>(RGB(0xCF, 0xE3, 0xF7)));
    EXPECT_GT(ink(catalogue, step.at("ID_STEP2_OK").box), 20);
    EXPECT_EQ(step.at("ID_NAME").box.right, 0);
}

TEST_F(Publication, OnADisplayTheFormShowsAsDrawnHeadless) {
    if (!displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const fs::path shown = Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(displayed::RunDisplayed(shown, TestBinDir() / "host-manuscriptpost-dialog", {"show", "新建期刊"},
                                      "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    const auto at = displayed::FindPicture(shown / "root.png", shown / "done.png", 30);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    const std::string trace = ReadFile(shown / "trace.txt");
    EXPECT_NE(trace.find("\t新建出版物\t"), std::string::npos) << trace;
    const fs::path headless = Root() / "headless.png";
    Host("新建期刊", {"--snap", headless.string()}, "close\n");
    EXPECT_LT(displayed::DifferingPixels(shown / "done.png", headless, 560, 430), 560 * 430 / 50);
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// In the service's process: a file chosen through the file dialog that is gone by OK is not
// stored (the journal is, without it); one still there is copied into the journal's folder.
class PublicationInProcess : public ::testing::Test, public CDlgHtmlOper::Observer {
protected:
    void DocumentReady(CDlgHtmlOper& d) override {
        auto* dialog = static_cast<CDlgNewItem*>(&d);
        auto click = [&](const wchar_t* id) {
            platform::html::PageEvent e{L"click", dialog->ById(id)};
            dialog->Page()->Raise(e);
        };
        dialog->ById(L"ID_NAME")->SetAttr(L"value", L"Vanished");
        click(L"ID_CHANGE_FILE:2_1");
        click(L"ID_CHANGE_FILE:2_2");
        std::filesystem::remove(Root() / "chosen" / "gone.dot");
        click(L"IDOK");
    }
    void Ended(CDlgHtmlOper&, unsigned result) override { ended.push_back(result); }
    void SetUp() override { INetCourier::Initialize(); }  // the usage reports, as the service does
    void TearDown() override {
        INetCourier::Uninitialize();
        for (pid_t pid : ProgramsOfRoot("CloudGate")) kill(pid, SIGTERM);  // started for the usage reports
    }
    std::vector<unsigned> ended;
};

TEST_F(PublicationInProcess, AChosenFileGoneByOkIsNotStored) {
    setenv("VEMO_HEADLESS", "1", 1);
    InstallShippedSubmissionFiles({"新建期刊.html"});
    Put(Root() / "chosen", {{"gone.dot", "template"}, {"kept.doc", "notes"}});
    WriteFile(Root() / "script.txt", "answer " + (Root() / "chosen" / "gone.dot").string() + "\nanswer " +
                                         (Root() / "chosen" / "kept.doc").string() + "\n");
    setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
    std::shared_ptr<CDataManager> manager = CreateDataManager();
    manager->Start();
    manager->WaitLoaded();
    manager->EnsureTableTools();
    CDlgNewItem dialog(GetProductDocumentsPathW() + L"投稿\\新建期刊.html", "reference:detail:CAT");
    std::map<std::string, DBCell> values;
    dialog.SetDataManager(manager);
    dialog.m_values = &values;
    CDlgHtmlOper::SetObserver(this);
    EXPECT_EQ(dialog.DoModal(nullptr), 1);
    CDlgHtmlOper::SetObserver(nullptr);
    manager->WaitNoRunningTasks();
    EXPECT_EQ(ended, std::vector<unsigned>{1});
    std::shared_ptr<CDBTableData> personal = manager->GetNamedObject("DB:local:SDJ");
    ASSERT_EQ(personal->GetRowCount(), 1);
    EXPECT_EQ(*personal->DataByColumnName(0, "p_localTemplatePath"), "");
    EXPECT_EQ(*personal->DataByColumnName(0, "p_localRemarkPath"), (Root() / "chosen" / "kept.doc").string());
    EXPECT_EQ(Tree(ProductDir() / "unzip" / vemo::platform::Md5Hex("Vanished")),
              (std::map<std::string, std::string>{{"RM/kept.doc", "notes"}}));
}

}  // namespace
}  // namespace vemo::test
