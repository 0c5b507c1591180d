// The journal table tool over real journal files: the text helpers, the row lists following
// the personal table, filters and sorts run by the probe program, the template files on disk
// and their requests, and the table HTML re-read by the HTML parser.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// The pinyin helper takes GBK bytes while the literals here are UTF-8, so inputs go through wide
// text into code page 936. FromGbk turns them back to keep failure messages readable.
std::string Gbk(const std::string& utf8) { return text::ConvertToCodePage(text::Utf8ToWide(utf8), 936); }
std::string FromGbk(const std::string& gbk) { return text::WideToUtf8(text::ConvertCodePage(gbk, 936)); }

// The positions noted beside the cases are GB2312 row and cell; adding 0xA0 to each number gives
// the two bytes, so 16-01 is B0 A1. The case 81 A1 B0 A1 ends in that character, and it comes out
// as "A" only if 81 takes A1 as its partner; otherwise A1 B0 would pair up. The expected "\xA1"
// and "A" are separate literals because a hex escape would take the A as one more digit.
TEST(PinyinInitials, OfGbkNames) {
    struct {
        std::string in, out;
    } cases[] = {
        {Gbk("重庆大学学报"), "CQDXXB"},
        {Gbk("厦门大学学报"), "XMDXXB"},
        {Gbk("Nature 中国"), "Nature ZG"},
        {Gbk("亍丌兀"), "CJW"},  // level-2 characters
        {Gbk("丨"), "["},
        {Gbk("匕"), "B"},
        {Gbk("啊"), "A"},  // 16-01, the first level-1 character
        {Gbk("澳"), "A"},  // 16-36, the last before B
        {Gbk("芭"), "B"},  // 16-37
        {Gbk("座"), "Z"},  // 55-89, the last level-1 character
        {Gbk("杞"), "Q"},  // a level-2 character read through the table
        {Gbk("期刊2024"), "QK2024"},
        {"\x81\xA1\xB0\xA1", "\x81\xA1" "A"},  // GBK outside GB2312 copied, pairing kept
        {"\xA0\xB0\xB0\xA1", "\xA0\xB0" "A"},
        {"\xA1\xA2", "\xA1\xA2"},  // a symbol is copied
        {"ab\xB0", "ab\xB0"},      // a lone lead byte at the end
        {"", ""},
    };
    // GB2312 level 2 fills 32 rows of 94 cells, which gives the 3008 table entries walked after
    // this loop.
    for (const auto& c : cases) EXPECT_EQ(GetPinyinInitials(c.in), c.out) << FromGbk(c.in);
    // The table holds a letter or "[" for each of the 3008 characters.
    for (int i = 0; i < 3008; ++i)
        EXPECT_TRUE((kPinyinLevel2Initials[i] >= 'A' && kPinyinLevel2Initials[i] <= 'Z') ||
                    kPinyinLevel2Initials[i] == '[')
            << i;
}

// Runs the helpers in a separate process with UTF-8 arguments. Splitting drops empty pieces, so
// ",,;" prints nothing at all and "a,,b;c" prints three lines. Lowering touches ASCII letters
// alone: Ä keeps its case.
TEST(TextHelpers, ThroughTheProbe) {
    struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"pinyin", "重庆大学学报"}, "CQDXXB\n"},
        {{"pinyin", "Nature 中国"}, "Nature ZG\n"},
        {{"split", ",,;", ",;"}, ""},
        {{"split", "a,,b;c", ",;"}, "a\nb\nc\n"},
        {{"split", "期刊 学报", " "}, "期刊\n学报\n"},
        {{"lower", "AbÄZ中"}, "abÄz中\n"},
    };
    // The failure message reads args[1], so every case here needs a command and at least one
    // argument.
    for (const auto& c : cases) {
        // Starting at -1 keeps a run that reports no exit status from passing as 0.
        int status = -1;
        EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", c.args, &status), c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(status, 0);
    }
    int status = -1;
    // A command without its text argument is a usage error, reported through exit status 2.
    ProgramOutput("host-manuscriptpost-probe", {"pinyin"}, &status);
    EXPECT_EQ(status, 2);
}

// Runs SQL through a handle of its own that goes out of scope on return. The ASSERT macros need a
// void function and leave only this one, so a caller carries on after a failure here. When SetUp
// is the caller, gtest still skips the test body, because the fatal failure is recorded for the
// test.
void Exec(const fs::path& file, const std::string& sql) {
    vemo::db::CipherDb db;
    ASSERT_TRUE(db.Open(file.wstring(), ""));
    ASSERT_TRUE(db.Exec(sql)) << db.Error();
}

// The inserts name no columns, so the eleven values must stay in the order of the create
// statement. The rows are picked for their edges: 3 has no abbreviation, 1 and 4 tie on factor
// 1.5, 10 holds markup and entities, and there is no p_type column. Many expected strings in the
// tests depend on these values, so a change here moves them too.
const char kCatalogue[] =
    "create table detail(p_id text, p_ename text, p_cname text, p_main_org text, p_cycle text,"
    " p_impack_factor text, p_level text, p_com_template_c text, p_com_template_e text,"
    " p_template_remark text, p_stytle text);"
    "insert into detail values"
    "('1','JA','重庆大学学报','重庆大学','月刊','1.5','北大核心','[模板]a.dot|b.doc','e.doc','说明.doc','a.els'),"
    "('2','JB','北京学报','北大','周刊','0.25','SCI','','','',''),"
    "('3','','Alpha 研究','org','季刊','10','EI','c.dot','','',''),"
    "('4','JD','厦门大学学报','厦大','月刊','1.5','SSCI','','','',''),"
    "('10','JE','<b>&\"x''','o&amp;k&lsb;1&rsb;','半年刊','2','其他','x.dot','','','s.els');";
const char kPersonal[] =
    "create table local(p_id text, p_cname text, p_localTemplatePath text, p_localRemarkPath text,"
    " p_localStylePath text, p_submitURL text);"
    "insert into local values('4','','','','','#'),('1','','/tmp/own.dot','','/tmp/own.els','http://'),"
    "('99','','','','',''),('10','','','','','');";

class TableTool : public ::testing::Test {
protected:
    // The configuration and both databases must be on disk before the tables load, and the probe
    // reads the same folder. The create statements fail on a file that already has the table, so
    // every test needs a folder without the databases of the one before.
    void SetUp() override {
        WriteFile(ProductDir() / "config.xml", R"(<root>
<UpdateCfgUrl checkState="0"/>
<downloadUrl root="https://h.example/m/"/>
<DatabaseTables>
<DatabaseTable id="detail" filename="j.db" tablename="detail"/>
<DatabaseTable id="local" filename="u.db" tablename="local"/>
</DatabaseTables>
<tables>
<table id="all" db1="detail" db2="detail" fillType="5"/>
<table id="mine" db1="detail" db2="local" fillType="0"/>
<table id="downloads" db1="detail" db2="local" fillType="1"/>
<table id="copies" db1="detail" db2="local" fillType="2"/>
</tables></root>)");
        Exec(ProductDir() / "j.db", kCatalogue);
        Exec(ProductDir() / "u.db", kPersonal);
        catalogue = std::make_shared<CDBTableData>((ProductDir() / "j.db").string(), "detail");
        personal = std::make_shared<CDBTableData>((ProductDir() / "u.db").string(), "local");
        ASSERT_TRUE(catalogue->Load());
        ASSERT_TRUE(personal->Load());
    }
    // Takes the arguments by value, so putting "tool" in front leaves the caller's case untouched
    // for its failure message.
    static std::string Probe(std::vector<std::string> args, int* status = nullptr) {
        args.insert(args.begin(), "tool");
        return ProgramOutput("host-manuscriptpost-probe", args, status);
    }
    // These are the test's own handles, loaded in SetUp. A row written to the files afterwards
    // shows up here only after another Load, as the tests that add rows with Exec do.
    std::shared_ptr<CDBTableData> catalogue, personal;
};

TEST_F(TableTool, FollowsThePersonalTableAlsoUnderAFilterOrASort) {
    CHtmlTableDataTool tool("mine");
    tool.Bind(catalogue, personal);
    std::vector<std::string> changes;
    // The callback receives the tool's name. It is set before the fill, so the list is cleared
    // before each edit to count that edit alone.
    tool.SetChangeCallback([&](const std::string& name) { changes.push_back(name); });
    tool.FillFromPersonalList();
    EXPECT_EQ(tool.Shown(), (std::vector<std::string>{"4", "1", "10"}));  // 99 is not catalogued
    // Builds a row with just the key, relying on p_id being column 0 of the personal table. The
    // result is negative on failure.
    auto insert = [&](const char* key) {
        auto row = personal->NewRow();
        (*row)[0] = std::make_shared<std::string>(key);
        return personal->Insert(row);
    };
    // Runs the same three edits on the plain list, then on a sorted one, then with a filter on top
    // of the sort. Each round ends by deleting the row it added, so the next starts from the same
    // table.
    for (int view = 0; view < 3; ++view) {
        if (view == 1) tool.Sort(catalogue->GetColumnIndex("p_cname"), 0, true);
        if (view == 2)
            tool.Filter({"p_cycle"}, 0, "月刊", [](const std::vector<DBCell>& c, int, const std::string& t) {
                return *c[0] == t;
            }, std::nullopt);
        const std::vector<std::string> before = tool.Shown();
        // Reset before each edit so that the check sees one refresh for one insert, not a total.
        tool.m_nRefresh = 0;
        changes.clear();
        // Journal 2 is a weekly, so under the monthly filter it would not match. It is still
        // appended, as an edit neither filters nor sorts the view again.
        ASSERT_GE(insert("2"), 0);
        std::vector<std::string> expect = before;
        expect.push_back("2");
        EXPECT_EQ(tool.Shown(), expect) << view;  // appended at the end of the view
        EXPECT_EQ(tool.m_nRefresh, 1);
        EXPECT_EQ(changes, std::vector<std::string>{"mine"});
        tool.m_nRefresh = 0;
        // Update takes the new cells and the old key, and returns the number of rows changed.
        ASSERT_EQ(personal->Update({{"p_id", std::make_shared<std::string>("3")}}, "2"), 1);
        expect.back() = "3";
        EXPECT_EQ(tool.Shown(), expect) << view;  // a rekey keeps its place
        ASSERT_TRUE(personal->DeleteByKey("3"));
        EXPECT_EQ(tool.Shown(), before) << view;
    }
    // Clearing brings back the fill order, so the sort made in the second round is dropped along
    // with the filter. A second call gives the same list.
    EXPECT_EQ(tool.ClearFilter(), (std::vector<std::string>{"4", "1", "10"}));
    EXPECT_EQ(tool.Shown(), tool.ClearFilter());
    // Three keys are shown, so index 3 is one past the end; both sides of the range give an empty
    // key.
    EXPECT_EQ(tool.GetShownKey(3), "");
    EXPECT_EQ(tool.GetShownKey(-1), "");
}

// The second sort number picks the comparison: 0 by pinyin text, 1 by whole number, 2 by decimal,
// 3 by cycle, 4 by level. By decimal the factors run 0.25, 1.5, 1.5, 2, 10, giving 2 1 4 10 3; as
// text, "10" would come before "2". Descending reverses ties as well, so 4 precedes 1. For
// filters, 0 wants every word in any order, which leaves out 北京学报 for "学报 大学"; 1 matches initials
// without regard to case, and 2 the whole value.
TEST_F(TableTool, FiltersAndSortsThroughTheProbe) {
    struct {
        std::vector<std::string> args;
        std::string keys;
        // 1 means the sort column is absent, with the keys still printed in their old order; 2
        // means the arguments could not be read, with nothing printed.
        int status;
    } cases[] = {
        {{"all"}, "1\n2\n3\n4\n10\n", 0},
        {{"all", "--sort", "2", "0", "asc"}, "10\n3\n2\n1\n4\n", 0},  // <b>, Alpha YJ, BJXB, CQ..., XM...
        {{"all", "--sort", "8", "2", "asc"}, "2\n1\n4\n10\n3\n", 0},  // equal factors by key
        {{"all", "--sort", "8", "2", "desc"}, "3\n10\n4\n1\n2\n", 0},
        {{"all", "--sort", "8", "1", "asc"}, "2\n1\n4\n10\n3\n", 0},  // 0, 1, 1, 2, 10
        {{"all", "--sort", "4", "3", "asc"}, "10\n2\n1\n4\n3\n", 0},  // 半年刊: 6 bytes -> 0
        {{"all", "--sort", "14", "4", "asc"}, "10\n1\n3\n2\n4\n", 0},  // 其他 -1, 北大核心 0 ... SSCI 4
        {{"all", "--sort", "5", "0", "asc"}, "1\n2\n3\n4\n10\n", 1},  // p_type: the catalogue lacks it
        {{"all", "--filter", "p_cycle", "2", "月刊"}, "1\n4\n", 0},
        {{"all", "--filter", "p_cname", "0", "ALPHA"}, "3\n", 0},
        {{"all", "--filter", "p_cname", "0", "学报 大学"}, "1\n4\n", 0},
        {{"all", "--filter", "p_cname", "1", "cq"}, "1\n", 0},
        {{"all", "--filter", "p_cname", "0", ".*"}, "", 0},  // taken literally
        {{"all", "--filter", "p_cname", "0", "   "}, "", 0},
        {{"all", "--filter", "p_cycle", "2", "月刊", "--sort", "2", "0", "desc"}, "4\n1\n", 0},
        {{"mine"}, "4\n1\n10\n", 0},
        {{"all", "--sort", "x"}, "", 2},
    };
    for (const auto& c : cases) {
        int status = -1;
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(Probe(c.args, &status), c.keys) << line;
        EXPECT_EQ(status, c.status) << line;
    }
}

// The probe's tool follows an edit script of another table handle in its process: keys
// added and removed while a filter is shown.
TEST_F(TableTool, FollowsAnEditScriptThroughTheProbe) {
    // Key 77 has no catalogue row, so its insert succeeds but leaves the shown keys alone.
    // Deleting 4 then removes the first key and the others close up.
    WriteFile(Root() / "edit.txt", "insert p_id=2\ninsert p_id=77\nrekey 2 3\ndelete 4\n");
    int status = -1;
    // Every edit prints its event with the keys shown, the commit with the keys again, and last
    // the call's result. For an insert that is the new row's index: the table starts with four
    // rows, so 2 gets index 4 and 77 gets 5. For a rekey or delete it is 1.
    EXPECT_EQ(Probe({"mine", "--filter", "p_cycle", "2", "月刊", "--edit", (Root() / "edit.txt").string()}, &status),
              "4\n1\n"
              "inserted 2\nshown 4 1 2\ncommitted\nshown 4 1 2\ninsert 4\n"
              "inserted 77\nshown 4 1 2\ncommitted\nshown 4 1 2\ninsert 5\n"
              "updated 2 3\nshown 4 1 3\ncommitted\nshown 4 1 3\nrekey 1\n"
              "deleted 4\nshown 1 3\ncommitted\nshown 1 3\ndelete 1\n");
    EXPECT_EQ(status, 0);
}

TEST_F(TableTool, AsksForTheMissingArchivesAndCopiesTheOwnFiles) {
    // Journal 1 gets its C and RM files but neither e.doc nor a.els, so exactly the E and ST
    // archives remain to be asked for. Journal 10 has no files on disk, and names entries for C
    // and ST only.
    Put(ProductDir(), {{"unzip/JA/C/[模板]a.dot", "t"}, {"unzip/JA/C/b.doc", "t"}, {"unzip/JA/RM/说明.doc", "r"}});
    const std::string P = GetProductDocumentsPathA();
    // One request is made per missing folder, not per file. The address is the configured root,
    // the abbreviation and the folder code, and the target repeats the last two under download.
    EXPECT_EQ(Probe({"downloads", "--requests"}),
              "download 1 E https://h.example/m/JA/E.zip " + P + "download\\JA\\E.zip\n"
              "download 1 ST https://h.example/m/JA/ST.zip " + P + "download\\JA\\ST.zip\n"
              "download 10 C https://h.example/m/JE/C.zip " + P + "download\\JE\\C.zip\n"
              "download 10 ST https://h.example/m/JE/ST.zip " + P + "download\\JE\\ST.zip\n"
              "4\n1\n10\n");
    // The user's own template takes the place of the first entry of the C list, so b.doc is left
    // alone. The bracket label stays part of the file name on disk, although links split it off.
    EXPECT_EQ(Probe({"copies", "--requests"}),
              "copy /tmp/own.dot " + P + "unzip\\JA\\C\\[模板]a.dot 1\n"
              "copy /tmp/own.els " + P + "unzip\\JA\\ST\\a.els 1\n"
              "4\n1\n10\n");
    // A journal without an abbreviation asks for nothing; an unknown key neither.
    int calls = 0;
    // The generic lambda accepts whatever arguments the request type passes, so only the number of
    // calls matters here.
    DownloadRequest count = [&](auto&&...) { ++calls; };
    EXPECT_FALSE(QueueMissingTemplateDownloads(catalogue, "3", count));
    EXPECT_FALSE(QueueMissingTemplateDownloads(catalogue, "99", count));
    EXPECT_EQ(calls, 0);
    std::vector<std::string> files;
    // The row also names e.doc and a.els, but with no such files on disk they are not in the list.
    EXPECT_TRUE(CollectTemplateFiles(catalogue, "1", files));
    EXPECT_EQ(files, (std::vector<std::string>{P + "unzip\\JA\\C\\[模板]a.dot", P + "unzip\\JA\\C\\b.doc",
                                                P + "unzip\\JA\\RM\\说明.doc"}));
}

TEST_F(TableTool, DeletesPersonalRowsInOneTransaction) {
    CHtmlTableDataTool tool("mine");
    tool.Bind(catalogue, personal);
    tool.FillFromPersonalList();
    // An empty list counts as success.
    EXPECT_TRUE(tool.DeletePersonalRows({}));
    // 99 is not shown, yet it is a row of the personal table and can be deleted like the others.
    EXPECT_TRUE(tool.DeletePersonalRows({"1", "10", "99"}));
    EXPECT_EQ(tool.Shown(), std::vector<std::string>{"4"});
    // A second table object reads the file afresh, which shows that the deletion reached the disk:
    // four rows less three leaves one.
    CDBTableData second((ProductDir() / "u.db").string(), "local");
    ASSERT_TRUE(second.Load());
    EXPECT_EQ(second.GetRowCount(), 1);
    // A single unknown key makes the whole call report failure, and so does a tool bound without a
    // personal table.
    EXPECT_FALSE(tool.DeletePersonalRows({"4", "nosuch"}));
    CHtmlTableDataTool alone("x");
    alone.Bind(catalogue, nullptr);
    EXPECT_FALSE(alone.DeletePersonalRows({"1"}));
    // A column index equal to the column count is refused.
    EXPECT_EQ(*catalogue->DataByKeyAndIndex("1", catalogue->GetColumnCount()), "");
    EXPECT_EQ(*catalogue->DataByKeyAndIndex("1", catalogue->GetColumnCount() - 1), "a.els");
}

// Looks up the row by key and passes 4 as its place in the list. The place counts from zero, so
// the numbered kinds 0 and 1 show 5.
std::string Cell(const CHtmlTableDataTool& tool, const std::shared_ptr<CDBTableData>& t, const char* key, int kind) {
    return tool.BuildCell(t->GetRowIndex(key), kind, 4);
}

TEST_F(TableTool, CellsOfEveryKind) {
    // With these files kind 7 says 有 for journal 1 even though e.doc is missing. Journal 10 names
    // a template that is not on disk and journal 2 names none; both say 无.
    Put(ProductDir(), {{"unzip/JA/C/[模板]a.dot", "t"}, {"unzip/JA/C/b.doc", "t"}});
    CHtmlTableDataTool tool("mine");
    tool.Bind(catalogue, personal);
    // The id packs key, folder code, file name and bracket label with "|@" between the parts. The
    // label "[模板]" moves to the end, so the visible name is just a.dot.
    const std::string a1 = "<a  href=\"#1\" id=\"download:1|@C:a.dot|@[模板]\">";
    const std::string b1 = "<a  href=\"#1\" id=\"download:1|@C:b.doc|@\">";
    struct {
        const char* key;
        int kind;
        std::string html;
    } cases[] = {
        {"1", 0, "<span class= \"td_high\"></span>5"},
        {"1", 1, "<input type=\"checkbox\" id = \"checkID:1\"/>5"},
        {"1", 2, "重庆大学学报"},
        {"1", 3, a1 + "重庆大学学报</a>"},
        {"2", 3, "<div>北京学报</div>"},
        {"1", 4, a1 + "a.dot</a></br>" + b1 + "b.doc</a></br><a  href=\"#1\" id=\"download:1|@E:e.doc|@\">e.doc</a></br>"},
        {"1", 5, "<a  href=\"#1\" id=\"download:1|@ST:a.els|@\">a.els</a></br>"},
        {"1", 6, ""},  // the personal table holds "http://"
        {"4", 6, "<a  href=\"#1\" id=\"submit:4\">投稿</a>"},
        {"1", 7, "有"},
        {"10", 7, "无"},
        {"2", 7, "无"},
        {"1", 8, "<a  href=\"#1\" id=\"download:1|@RM:说明.doc|@\">说明.doc</a></br>"},
        {"1", 9, "月刊"},
        {"1", 10, "1.5"},
        {"1", 11, "北大核心"},
        {"1", 12, "重庆大学"},
        {"1", 13, "<a  href=\"#1\" id=\"delete:1\">删除</a>"},
        {"1", 14, a1 + "模板.dot</a></br>"},
        {"2", 14, ""},
        {"1", 15, "<a  href=\"#1\" id=\"download:1|@RM:说明.doc|@\">投稿说明.doc</a></br>"},
        {"1", 16, "<a  href=\"#1\" id=\"download:1|@ST:a.els|@\">参考文献样式.els</a></br>"},
        {"1", 17, "<a  href=\"#1\" id=\"submit:1\">重庆大学学报</a>"},
        {"4", 17, ""},  // "#"
        {"1", 18, a1 + "a.dot</a></br>"},
        {"1", 19, "<a  href=\"#1\" id=\"download:1|@RM:说明.doc|@\">说明.doc</a></br>"},
        {"1", 20, "<a  href=\"#1\" id=\"download:1|@ST:a.els|@\">a.els</a></br>"},
        {"1", 100, "1"},
        {"1", 101, "JA"},
        {"1", 105, ""},  // p_type: not in the catalogue
        {"1", 21, ""},
        {"1", -1, ""},
        // Stored markup is text; the form's escaping shows as the same characters.
        {"10", 2, "&lt;b&gt;&amp;\"x'"},
        {"10", 12, "o&amp;k[1]"},
        {"10", 17, "<a  href=\"#1\" id=\"submit:10\">&lt;b&gt;&amp;\"x'</a>"},
        {"10", 3, "<a  href=\"#1\" id=\"download:10|@C:x.dot|@\">&lt;b&gt;&amp;\"x'</a>"},
    };
    // Stored entities are decoded before the text is escaped again, so "&amp;" comes out once
    // escaped, not twice, and "&lsb;1&rsb;" shows as [1]. Quotes stay bare in cell text.
    for (const auto& c : cases) EXPECT_EQ(Cell(tool, catalogue, c.key, c.kind), c.html) << c.key << " " << c.kind;
}

TEST(LinkIds, RoundTripAndRefuseOtherForms) {
    struct {
        std::string key, code, name, label;
    } cases[] = {{"1", "C", "a.dot", "[模板]"}, {"12", "ST", "x\"y'<z>&.els", ""}, {"3", "AE", "", "[]"}};
    for (const auto& c : cases) {
        const std::string id = MakeLinkId(c.key, c.code, c.name, c.label);
        // The id is written inside a quoted attribute, so quotes and angle brackets must be
        // escaped in it; parsing has to give the original characters back.
        EXPECT_EQ(id.find_first_of("\"'<>"), std::string::npos) << id;
        LinkId parsed;
        ASSERT_TRUE(ParseLinkId(id, parsed)) << id;
        EXPECT_EQ(parsed.key, c.key);
        EXPECT_EQ(parsed.code, c.code);
        EXPECT_EQ(parsed.name, c.name);
        EXPECT_EQ(parsed.label, c.label);
    }
    LinkId parsed;
    // The refused forms in turn: no label part, no file part, an unknown folder code, no colon
    // after the code, another prefix, an empty key, and empty text. An empty file name or label is
    // accepted, as the cases before show.
    for (const char* bad : {"download:1|@C:a.dot", "download:1", "download:1|@X:a|@", "download:1|@Ca|@",
                            "submit:1|@C:a|@", "download:|@C:a|@", ""})
        EXPECT_FALSE(ParseLinkId(bad, parsed)) << bad;
    std::string label, name;
    // The label ends at the first "]", with or without an opening bracket; without a "]" the whole
    // entry is the name. Both outputs are reused between cases, so they must be overwritten, not
    // appended to.
    for (auto [entry, l, n] : {std::tuple{"a[b", "", "a[b"}, {"]x", "]", "x"}, {"[]y", "[]", "y"}, {"[a]b]c", "[a]", "b]c"}}) {
        SplitBracketLabel(entry, label, name);
        EXPECT_EQ(label, l) << entry;
        EXPECT_EQ(name, n) << entry;
    }
}

TEST_F(TableTool, TableTextReadsBackAsOneRowPerKeyAndOneCellPerColumn) {
    CHtmlTableDataTool tool("all");
    tool.Bind(catalogue, personal);
    for (int i = 0; i < catalogue->GetRowCount(); ++i) tool.AppendKey(*catalogue->DataByColumnName(i, "p_id"));
    // The key still yields a row, the sixth, with the bare id "row:" and a full set of cells, so
    // rows and keys stay in step.
    tool.AppendKey("77");  // not catalogued
    const std::vector<TableColumn> columns = {{L"20", 1}, {L"", 2}, {L"", 3}, {L"", 4}, {L"", 12}, {L"", 17},
                                              {L"", 102}};
    std::wstring text;
    // The style holds a quote that would end the attribute if written as it is. The range 0 to -1
    // means all rows.
    EXPECT_EQ(tool.BuildTableHtml(text, columns, L"color:red\" onclick=\"x", 0, -1, true), 1);
    EXPECT_EQ(tool.m_nRefresh, 0);
    CHtmlDocument doc;
    // Reading the text back through the parser turns any escaping slip into an extra element or
    // attribute, which the loop then finds.
    ASSERT_TRUE(doc.write(L"<html><body>" + text + L"</body></html>"));
    std::vector<CHtmlElement> rows, tables;
    for (auto& e : doc.body().all()) {
        if (e.tagName() == L"TR") rows.push_back(e);
        if (e.tagName() == L"TABLE") tables.push_back(e);
        EXPECT_FALSE(e.tagName() == L"B") << "a cell added an element";
        EXPECT_FALSE(e.hasAttribute(L"onclick"));
    }
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].id(), L"idDataTable");
    EXPECT_EQ(tables[0].getAttribute(L"style"), L"color:red\" onclick=\"x");
    const std::vector<std::wstring> ids = {L"row:1", L"row:2", L"row:3", L"row:4", L"row:10", L"row:"};
    ASSERT_EQ(rows.size(), ids.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id(), ids[i]);
        EXPECT_EQ(rows[i].children().size(), columns.size()) << i;
    }
    // Row 4 is journal 10; its inner text must equal the stored name, markup characters included.
    EXPECT_EQ(rows[4].children()[1].innerText(), L"<b>&\"x'");
    EXPECT_EQ(rows[4].children()[0].children()[0].id(), L"checkID:10");
    EXPECT_EQ(rows[0].children()[0].getAttribute(L"width"), L"20");
    // A slice, an empty slice and an end past the count.
    for (auto [first, end, count] : {std::tuple{1, 3, 2}, {3, 3, 0}, {5, 1, 0}, {4, 100, 2}}) {
        std::wstring part;
        tool.BuildTableHtml(part, columns, L"", first, end, false);
        size_t n = 0;
        for (size_t at = part.find(L"<tr "); at != std::wstring::npos; at = part.find(L"<tr ", at + 1)) ++n;
        EXPECT_EQ(n, static_cast<size_t>(count)) << first << " " << end;
    }
    // A tool with no tables bound and no keys still writes a complete, empty table, and an empty
    // style adds no attribute.
    std::wstring empty;
    CHtmlTableDataTool none("none");
    none.BuildTableHtml(empty, columns, L"", 0, -1, false);
    EXPECT_EQ(empty, L"<table id=\"idDataTable\" class=\"table\"><tbody></tbody></table>");
}

TEST_F(TableTool, MarksSearchWordsOnlyInText) {
    Exec(ProductDir() / "j.db", "insert into detail values('20','JF','Data data DATA','data','','','','','','','');"
                                "insert into detail values('21','JG','大学 学报 Univ','','','','','','','','');");
    // The rows were added through another handle after SetUp had loaded the table, so it must be
    // loaded again before the keys can be found.
    ASSERT_TRUE(catalogue->Load());
    CHtmlTableDataTool tool("all");
    tool.Bind(catalogue, nullptr);
    tool.AppendKey("20");
    tool.AppendKey("21");
    // Accepts every row, leaving the search words to affect the marking alone.
    auto any = [](const std::vector<DBCell>&, int, const std::string&) { return true; };
    // The words are split at spaces, with the double space adding no empty word, and matched
    // without regard to case while the cell keeps its own spelling. The set limits marking to
    // kinds 2 and 17, so the "data" in kind 12 stays plain.
    ASSERT_TRUE(tool.Filter({"p_cname"}, 0, "dAtA  univ 学报", any, std::set<int>{2, 17}));
    EXPECT_EQ(tool.SearchWords(), (std::vector<std::wstring>{L"dAtA", L"univ", L"学报"}));
    std::wstring text;
    tool.BuildTableHtml(text, {{L"", 2}, {L"", 17}, {L"", 12}}, L"", 0, -1, false);
    const std::wstring S = L"<span class=\"highlight\">";
    EXPECT_NE(text.find(L"<td>" + S + L"Data</span> " + S + L"data</span> " + S + L"DATA</span></td>"),
              std::wstring::npos) << text::WideToUtf8(text);
    // In a link only the text is marked, never the id; an unmarked kind stays as it is.
    EXPECT_NE(text.find(L"<a  href=\"#1\" id=\"submit:20\">" + S + L"Data</span>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<td>data</td>"), std::wstring::npos);
    EXPECT_NE(text.find(L"<td>大学 " + S + L"学报</span> " + S + L"Univ</span></td>"), std::wstring::npos);
    // The words and marked kinds go with the filter, otherwise later tables would still be
    // highlighted.
    tool.ClearFilter();
    EXPECT_TRUE(tool.SearchWords().empty());
    EXPECT_TRUE(tool.HighlightKinds().empty());
    CHtmlTableDataTool alone("x");
    EXPECT_FALSE(alone.Filter({"p_cname"}, 0, "a", any, std::nullopt));  // no catalogue
    // A filter without a matcher is refused even when a catalogue is bound.
    EXPECT_FALSE(tool.Filter({"p_cname"}, 0, "a", nullptr, std::nullopt));
}

// Large and odd cells: 64 KB of markup, a thousand file entries, unbalanced and empty labels.
TEST_F(TableTool, LargeAndOddCells) {
    std::string big(65536, '<');
    std::string files;
    for (int i = 0; i < 1000; ++i) files += "f" + std::to_string(i) + ".doc|";
    // Adds three odd entries and two empty ones. The empty ones are dropped, so 1000 + 3 gives the
    // 1003 paths and links expected below.
    files += "a[b|]x|[]y||";
    Exec(ProductDir() / "j.db", "insert into detail values('30','JH','" + big + "','','','','','" + files +
                                    "','','','');");
    ASSERT_TRUE(catalogue->Load());
    CHtmlTableDataTool tool("all");
    tool.Bind(catalogue, nullptr);
    tool.AppendKey("30");
    const int row = catalogue->GetRowIndex("30");
    EXPECT_EQ(tool.BuildCell(row, 2, 0).size(), 65536u * 4);  // every "<" as "&lt;"
    std::vector<std::string> paths;
    // Starts at 1 and must come back 0, since none of the named files is on disk.
    int all = 1;
    tool.GetFilePaths(row, paths, 0, &all);
    ASSERT_EQ(paths.size(), 1003u);
    EXPECT_EQ(all, 0);
    EXPECT_EQ(paths[1000], tool.GetUnzipFolder(row, 0) + "a[b");
    const std::string links = tool.BuildCell(row, 4, 0);
    EXPECT_NE(links.find("id=\"download:30|@C:a[b|@\">a[b</a>"), std::string::npos);
    EXPECT_NE(links.find("id=\"download:30|@C:x|@]\">x</a>"), std::string::npos);
    EXPECT_NE(links.find("id=\"download:30|@C:y|@[]\">y</a>"), std::string::npos);
    std::wstring text;
    tool.BuildTableHtml(text, {{L"", 2}, {L"", 4}}, L"", 0, -1, false);
    CHtmlDocument doc;
    ASSERT_TRUE(doc.write(L"<html><body>" + text + L"</body></html>"));
    size_t anchors = 0;
    for (auto& e : doc.body().all()) anchors += e.tagName() == L"A";
    // Only the file column makes links, one per entry; a count of 1003 shows that neither the 64
    // KB of "<" nor the stray brackets upset the parsing.
    EXPECT_EQ(anchors, 1003u);
}

TEST_F(TableTool, SortsByAColumnTheCatalogueLacksNot) {
    CHtmlTableDataTool tool("all");
    tool.Bind(catalogue, nullptr);
    tool.AppendKey("2");
    tool.AppendKey("1");
    // A column the catalogue does not have maps to -1, and sorting by -1 must change neither the
    // order nor the refresh count.
    EXPECT_EQ(tool.CatalogueColumn(5), -1);
    tool.m_nRefresh = 0;
    tool.Sort(-1, 0, true);
    EXPECT_EQ(tool.Shown(), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(tool.m_nRefresh, 0);
    // Sorting by the key column as numbers works on the same tool, so the ignored sort left it
    // usable.
    tool.Sort(tool.CatalogueColumn(kColId), 1, true);
    EXPECT_EQ(tool.Shown(), (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace vemo::test
