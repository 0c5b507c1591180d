// Journal views: built from the configuration's tables by the probe program over a small
// journal file, kept in step with their list table's changes, and sorted by column.
#include <gtest/gtest.h>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/RowOrder.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// Runs SQL on a database file, which the tests use to create their tables. ASSERT_TRUE leaves only
// this helper, so after a failure the caller still goes on, with the failure recorded.
void Exec(const fs::path& file, const std::string& sql) {
    vemo::db::CipherDb db;
    ASSERT_TRUE(db.Open(file.wstring(), ""));
    ASSERT_TRUE(db.Exec(sql)) << db.Error();
}

// Writes the configuration, the journal database and the row file before each test. The probe runs
// as a program of its own, so these files are how the tests hand it their data, and its printed
// keys and exit status are what they check.
class Views : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(ProductDir() / "config.xml", R"(<root>
<UpdateCfgUrl checkState="0"/>
<DatabaseTables>
<DatabaseTable id="j" filename="j.db" tablename="journal"/>
<DatabaseTable id="mine" filename="j.db" tablename="mine"/>
</DatabaseTables>
<tables>
<table id="t0" db1="j" db2="mine" fillType="0"/>
<table id="t1" db1="j" db2="mine" fillType="1"/>
<table id="t2" db1="j" db2="mine" fillType="2"/>
<table id="t3" db1="j" db2="mine" fillType="3" rowFile="rows.txt"/>
<table id="J" db1="j" db2="j" fillType="4"/>
<table id="t5" db1="j" db2="j" fillType="5"/>
<table id="t5" db1="j" db2="j" fillType="0"/>
<table id="t9" db1="j" db2="j" fillType="9"/>
<table id="none" db1="missing" db2="missing" fillType="5"/>
</tables></root>)");
        // The rows are chosen to tell orders apart: counts 9, 9, 10 and 100 include a tie, factor
        // 10.0 would precede 2.0 as text, and key 23 precedes 3 only as text. Row 3 has one code
        // but two names, and "mine" lists 99, which the journal table lacks.
        Exec(ProductDir() / "j.db",
             "create table journal(p_id text, p_name text, p_sub_type text, p_sub_type_name text, p_count integer,"
             " p_factor real);"
             "insert into journal values('1','Beta','a;C','x|y',10,1.5),('2','alpha','k','z',9,0.25),"
             "('3','Alpha','a','x|w',9,10.0),('23','Gamma','J','基础科学',100,2.0);"
             "create table mine(p_id text); insert into mine values('3'),('99'),('1');");
        // Joined without line breaks this reads "1,23,,99,". The 2 and the 3 merge into key 23,
        // the empty pieces fall away and 99 has no journal row, so view t3 shows 1 and 23.
        WriteFile(ProductDir() / "rows.txt", "1,2\n3\n,,99,\n");
    }
    static std::string View(const std::vector<std::string>& args, int* status = nullptr) {
        std::vector<std::string> all = {"view"};
        all.insert(all.end(), args.begin(), args.end());
        return ProgramOutput("host-manuscriptpost-probe", all, status);
    }
};

// An unknown fill type or a missing database still exits with 0 and prints no keys; only a view
// name that the configuration lacks gives status 1.
TEST_F(Views, FillTypes) {
    struct {
        const char* view;
        const char* keys;
    } cases[] = {
        {"t0", "3\n1\n"},         // the list table's keys the display table has, in its row order
        {"t1", "3\n1\n"},         // the same fill
        {"t2", "3\n1\n"},
        {"t3", "1\n23\n"},        // lines joined without a separator, split at ","
        {"J", "1\n2\n23\n"},      // row 3 pairs one code with two names: listed nowhere
        {"t5", "1\n2\n3\n23\n"},  // every row; the second "t5" is ignored
        {"t9", ""},
        {"none", ""},
    };
    for (const auto& c : cases) {
        // Starting at -1 keeps a status that was never written from passing as success.
        int status = -1;
        EXPECT_EQ(View({c.view}, &status), c.keys) << c.view;
        EXPECT_EQ(status, 0) << c.view;
    }
    int status = -1;
    EXPECT_EQ(View({"nosuchview"}, &status), "");
    EXPECT_EQ(status, 1);
}

// A view name may add a subject and then a sub-subject after commas. Row 1 pairs "a;C" with "x|y"
// by position: code a gives 基础科学 with x, code C gives 工程科技II with y. So the row appears under both
// subjects, but under each only with its own name.
TEST_F(Views, SubjectViewsAndNames) {
    struct {
        const char* view;
        const char* keys;
    } cases[] = {
        {"J,基础科学", "1\n"},          {"J,基础科学,x", "1\n"}, {"J,工程科技II", "1\n"},
        {"J,工程科技II,y", "1\n"},      {"J,未定义", "2\n"},     {"J,未定义,z", "2\n"},
        {"J,经济与管理科学", "23\n"},   {"J,经济与管理科学,基础科学", "23\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(View({c.view}), c.keys) << c.view;
    // The first letter alone decides, in either case: "c1" counts as C, and "J,基础科学" as J whatever
    // follows. Letters past J and an empty code give 未定义.
    struct {
        const char* code;
        const char* name;
    } names[] = {{"a", "基础科学"},   {"B", "工程科技I"},      {"c1", "工程科技II"}, {"D", "农业科技"},
                 {"e", "医药卫生科技"}, {"F", "哲学与人文科学"}, {"g", "社会科学I"},  {"H", "社会科学II"},
                 {"i", "信息科技"},     {"J,基础科学", "经济与管理科学"}, {"k", "未定义"}, {"", "未定义"}};
    for (const auto& n : names) {
        std::vector<std::string> args = {"subjects", n.code};
        EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", args), std::string(n.name) + "\n") << n.code;
    }
}

// The column's type picks the comparison. As text, p_count would put 10 and 100 before 9, while
// p_id really is text, so 23 comes before 3. An unknown column ends with status 1.
TEST_F(Views, SortByColumnKind) {
    struct {
        std::vector<std::string> args;
        const char* keys;
    } cases[] = {
        {{"t5", "--sort", "p_count"}, "2\n3\n1\n23\n"},           // numbers; equal 9s by key
        {{"t5", "--sort", "p_count", "--desc"}, "23\n1\n3\n2\n"},  // the tie-break turns too
        {{"t5", "--sort", "p_name"}, "3\n1\n23\n2\n"},            // bytes: upper case first
        {{"t5", "--sort", "p_factor"}, "2\n1\n23\n3\n"},          // reals: 0.25 < 1.5 < 2 < 10
        {{"t5", "--sort", "p_id"}, "1\n2\n23\n3\n"},              // a text column stays text
    };
    for (const auto& c : cases) EXPECT_EQ(View(c.args), c.keys) << c.args[2];
    int status = -1;
    View({"t5", "--sort", "nocolumn"}, &status);
    EXPECT_EQ(status, 1);
}

// Kinds 0, 1 and 2 compare the integer, text and real value, with ties decided by the row key as a
// number: 9 comes before 12. Other kinds go straight to the numeric row key, so "x" and "y" tie
// and neither comes first, whatever their integer values. Those keys carry a null direction, which
// the comparison has to get by without.
TEST(RowOrder, Comparator) {
    // The sort keys hold pointers to these two, so they must outlive the cases.
    const int up = 1, down = 0;
    auto key = [](const char* row, int kind, const int* dir, int i = 0, const char* t = "", double r = 0) {
        SortKey k;
        k.rowKey = row;
        k.kind = kind;
        k.ascending = dir;
        k.intValue = i;
        k.textValue = t;
        k.realValue = r;
        return k;
    };
    struct {
        SortKey a, b;
        bool before;
    } cases[] = {
        {key("12", 0, &up, 3), key("7", 0, &up, 5), true},
        {key("12", 0, &up, 5), key("9", 0, &up, 5), false},  // equal values: by key
        {key("9", 0, &up, 5), key("12", 0, &up, 5), true},
        {key("9", 0, &down, 5), key("12", 0, &down, 5), false},
        {key("1", 1, &up, 0, "abc"), key("2", 1, &up, 0, "abd"), true},
        {key("1", 1, &up, 0, "abc"), key("2", 1, &up, 0, "abcd"), true},
        {key("1", 1, &up, 0, "Z"), key("2", 1, &up, 0, "a"), true},
        {key("1", 1, &up, 0, "\xe4"), key("2", 1, &up, 0, "z"), false},  // unsigned bytes
        {key("1", 2, &up, 0, "", 0.5), key("2", 2, &up, 0, "", 0.25), false},
        {key("x", 7, nullptr, 1), key("y", 7, nullptr, 2), false},  // other kinds: keys, not numbers
        {key("y", 7, nullptr, 2), key("x", 7, nullptr, 1), false},
        {key("3", 9, nullptr), key("10", 9, nullptr), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SortKeyBefore(c.a, c.b), c.before) << c.a.rowKey << " " << c.b.rowKey << " kind " << c.a.kind;
}

// A view follows its list table: an insert of a key the display table has appears, a delete
// drops it, a key change keeps its place.
TEST(ViewSignals, FollowTheListTable) {
    // Unlike the probe tests, this one works in process: both tables and the view are live
    // objects, so a change to the list table reaches the view without a refill.
    fs::path file = ProductDir() / "signals.db";
    Exec(file, "create table j(p_id text, v text); insert into j values('1','a'),('2','b'),('3','c');"
               "create table l(p_id text); insert into l values('2'),('3');");
    auto display = std::make_shared<CDBTableData>(file.string(), "j");
    auto list = std::make_shared<CDBTableData>(file.string(), "l");
    ASSERT_TRUE(display->Load());
    ASSERT_TRUE(list->Load());
    CHtmlTableDataTool view("v");
    view.Bind(display, list);
    view.FillFromPersonalList();
    EXPECT_EQ(view.Shown(), (std::vector<std::string>{"2", "3"}));
    // Zeroed after the fill, so that the 1 checked below comes from the insert alone.
    view.m_nRefresh = 0;
    auto row = list->NewRow();
    (*row)[0] = std::make_shared<std::string>("1");
    // The result fits the new row's zero-based position: 2 after the two loaded rows, then 3 for
    // the next insert.
    ASSERT_EQ(list->Insert(row), 2);
    EXPECT_EQ(view.Shown(), (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_EQ(view.m_nRefresh, 1);
    row = list->NewRow();
    (*row)[0] = std::make_shared<std::string>("77");  // the display table lacks it
    // The list table does take the row, as the 3 shows; only the view leaves it out.
    ASSERT_EQ(list->Insert(row), 3);
    EXPECT_EQ(view.Shown(), (std::vector<std::string>{"2", "3", "1"}));
    // The display table has no key 20 either, yet the entry stays: a key change renames it in
    // place, without the check that an insert gets.
    ASSERT_EQ(list->Update({{"p_id", std::make_shared<std::string>("20")}}, "2"), 1);
    EXPECT_EQ(view.Shown(), (std::vector<std::string>{"20", "3", "1"}));
    ASSERT_TRUE(list->DeleteByKey("3"));
    EXPECT_EQ(view.Shown(), (std::vector<std::string>{"20", "1"}));
}

}  // namespace
}  // namespace vemo::test
