// The configuration as the probe program prints it, built from fixture files in the
// product folder of the test's own root.
#include <gtest/gtest.h>

#include "Code/ManuscriptPost/tests/ProductFolder.h"

namespace vemo::test {
namespace {

// Runs the probe program as a separate process over a config.xml placed in the product folder and
// checks the settings it prints, one tab-separated line per entry. The tests share one pattern:
// put the input files in place first, run the probe with "config", then check the text, the
// message box log or the files left behind. The probe reads its files during its own run, so a
// changed file takes effect only in the next run. The fixture below mixes valid entries with a
// repeated section, a repeated id, an unknown element and a dangling reference.
const char* kConfig = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
<windows><window id="lib" firstFocus="q" filename="投稿\lib.html" type="2"/><window id="plain" filename="p.html"/></windows>
<windows><window id="ignored"/></windows>
<UpdateCfgUrl filepath="http://x/a/JConfig.ini" checkState="0"/>
<downloadUrl root="http://x/d/" timeout="0"/>
<log minLevel="0" bShowFuncName="7"/>
<defaultStyle name="GB/T 7714"/>
<unknown a="b"/>
<tables><table id="v1" db1="j" db2="f" fillType="3" rowFile="row.html" styleSaveType="1" defaultSort="name"/></tables>
<DatabaseTables><DatabaseTable id="j" filename="j.db" tablename="a" sqlCreate="c" sqlSelect="s"/><DatabaseTable id="f" filename="f.db" tablename="b" sqlCreate="none" sqlSelect="s"/></DatabaseTables>
<sqls><sql id="c">create table a(p_id text)</sql><sql id="s">select 1</sql><sql id="s">select * from a</sql></sqls>
<DbDelRelations><DbDelRelation db1="j" db2="f"/></DbDelRelations>
</root>
)";

TEST(ConfigProbe, PrintsEverySectionAsRead) {
    WriteFile(ProductDir() / "config.xml", kConfig);
    // Starts at -1 so that a run which leaves it unset cannot pass for exit code 0.
    int status = -1;
    std::string out = ProgramOutput("host-manuscriptpost-probe", {"config"}, &status);
    EXPECT_EQ(status, 0);
    // The second windows section adds no line, and of the two sql entries with id "s" the later
    // one wins. The sqlCreate "none" names no sql, so its text is empty. A timeout of 0 prints as
    // 5000 and bShowFuncName 7 as 1. The order is the probe's, not the file's: updateurl follows
    // the tables here.
    EXPECT_EQ(out,
              "window\tlib\tq\t投稿\\lib.html\t2\n"
              "window\tplain\t\tp.html\t0\n"
              "table\tv1\tj\tf\t3\trow.html\t1\tname\n"
              "dbtable\tj\tj.db\ta\n  create create table a(p_id text)\n  select select * from a\n"
              "dbtable\tf\tf.db\tb\n  create \n  select select * from a\n"
              "relation\tj\tf\n"
              "updateurl\thttp://x/a/JConfig.ini\n"
              "downloadurl\thttp://x/d/\n"
              "timeout\t5000\n"
              "loglevel\t0\n"
              "funcname\t1\n"
              "checkstate\t0\n"
              "notice\t1\n"
              "defaultstyle\tGB/T 7714\n");
    EXPECT_EQ(ReadFile(Root() / "messagebox.log"), "");
}

TEST(ConfigProbe, MissingOrMalformedConfigShowsTheBoxAndKeepsDefaults) {
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile. Null stands for no file at all.
    for (const char* content : {static_cast<const char*>(nullptr), "<root><windows>", "not xml at all"}) {
        // Without this, a box logged in an earlier round could satisfy the check below.
        std::filesystem::remove(Root() / "messagebox.log");
        std::filesystem::remove(ProductDir() / "config.xml");
        if (content) WriteFile(ProductDir() / "config.xml", content);
        int status = -1;
        std::string out = ProgramOutput("host-manuscriptpost-probe", {"config"}, &status);
        EXPECT_EQ(status, 0);
        // Unclosed XML yields no partial result: there are no window lines, and loglevel 5 and
        // checkstate 1 are the values used without a configuration.
        EXPECT_EQ(out,
                  "updateurl\t\ndownloadurl\t\ntimeout\t5000\nloglevel\t5\nfuncname\t1\ncheckstate\t1\n"
                  "notice\t1\ndefaultstyle\t\n");
        std::string box = ReadFile(Root() / "messagebox.log");
        EXPECT_NE(box.find("\t提示\t配置文件加载失败\t0x00000040\t"), std::string::npos) << box;
    }
}

TEST(ConfigProbe, UserFileKeepsTheNoticeFlag) {
    WriteFile(ProductDir() / "config.xml", "<root/>");
    auto notice = [] {
        std::string out = ProgramOutput("host-manuscriptpost-probe", {"config"});
        size_t at = out.find("notice\t");
        // "notice" and its tab take 7 characters. For "notice\t1\n" at position 0 the newline is
        // at 8, so the length is 8 - 0 - 7 = 1. A missing line gives an empty text, which fails
        // the comparisons below.
        return at == std::string::npos ? std::string() : out.substr(at + 7, out.find('\n', at) - at - 7);
    };
    std::filesystem::remove(ProductDir() / "user.xml");
    EXPECT_EQ(notice(), "1");  // missing: 1, and written as 1
    EXPECT_NE(ReadFile(ProductDir() / "user.xml").find("<NotifyWritting check=\"1\"/>"), std::string::npos);
    WriteFile(ProductDir() / "user.xml", "<root><NotifyWritting check=\"0\"/></root>");
    EXPECT_EQ(notice(), "0");
    EXPECT_EQ(notice(), "0");  // 0 stays 0 after a run
    // Cut off inside the attribute: the flag returns to 1 although the previous file held 0.
    WriteFile(ProductDir() / "user.xml", "<root><NotifyWritting check=");
    EXPECT_EQ(notice(), "1");
}

TEST(ConfigProbe, EmptyWorkingFoldersGoAtExitFilesStay) {
    WriteFile(ProductDir() / "config.xml", "<root/>");
    Put(ProductDir(), {{"download/j1/keep.zip", "z"}});
    // Nested empty folders: "a" can go only after "b" has gone.
    std::filesystem::create_directories(ProductDir() / "unzip" / "a" / "b");
    std::filesystem::create_directories(ProductDir() / "download" / "empty");
    ProgramOutput("host-manuscriptpost-probe", {"config"});
    // The working folder itself stays, even with nothing left in it.
    EXPECT_TRUE(std::filesystem::is_directory(ProductDir() / "unzip"));
    EXPECT_FALSE(std::filesystem::exists(ProductDir() / "unzip" / "a"));
    EXPECT_FALSE(std::filesystem::exists(ProductDir() / "download" / "empty"));
    EXPECT_EQ(ReadFile(ProductDir() / "download" / "j1" / "keep.zip"), "z");
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

// The configuration the product ships reads whole, and its journal tables open empty.
TEST(ConfigProbe, ShippedConfigurationLoads) {
    // Without overwrite_existing, copy_file throws when the target already exists.
    std::filesystem::copy_file(std::filesystem::path(VEMO_SOURCE_DIR) / "resources/manuscriptpost/config.xml",
                               ProductDir() / "config.xml", std::filesystem::copy_options::overwrite_existing);
    int status = -1;
    std::string out = ProgramOutput("host-manuscriptpost-probe", {"config"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("window\tVemo投稿库\tclassify:detail:CAT\tVemo投稿库.html\t1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("relation\tjournal\tfavourite\n"), std::string::npos) << out;
    // The journal data comes over https only.
    EXPECT_NE(out.find("updateurl\thttps://"), std::string::npos) << out;
    EXPECT_NE(out.find("downloadurl\thttps://"), std::string::npos) << out;
    // An exact comparison, unlike the searches above: one extra or reordered table line fails it.
    EXPECT_EQ(ProgramOutput("host-manuscriptpost-probe", {"tables"}),
              "journal\t0\t11\t1000000001\nfavourite\t0\t2\t1000000001\nsubmission\t0\t4\t1000000001\n"
              "DB:detail:SDJ\t0\t33\t1000000001\nDB:local:SDJ\t0\t9\t1000000001\n"
              "DB:detail:CAT\t0\t33\t1000000001\nDB:local:CAT\t0\t9\t1000000001\n");
    EXPECT_EQ(ReadFile(Root() / "messagebox.log"), "");
}

}  // namespace
}  // namespace vemo::test

namespace vemo::test {
namespace {

TEST(ConfigProbe, WrongTypesAndHugeValuesReadAsTheirNumbersOrTexts) {
    // Long enough to show a value cut short on its way from the file to the output.
    const std::string huge(200000, 'u');
    WriteFile(ProductDir() / "config.xml",
              "<root><downloadUrl root=\"" + huge + "\" timeout=\"abc\"/><log minLevel=\"99999999999\" bShowFuncName=\"x\"/>"
              "<UpdateCfgUrl checkState=\"-3\"/><windows><window id=\"w\" type=\"2x\"/><other/></windows>"
              "<nonsense><window id=\"not read\"/></nonsense></root>");
    int status = -1;
    std::string out = ProgramOutput("host-manuscriptpost-probe", {"config"}, &status);
    EXPECT_EQ(status, 0);
    // Leading digits count, so "2x" reads as 2, while "x" reads as 0 and "abc" ends at the
    // timeout's 5000, as 0 does. 99999999999 stops at the largest 32-bit int and -3 keeps its
    // sign. Neither the "other" element nor the window inside "nonsense" prints a line.
    EXPECT_EQ(out, "window\tw\t\t\t2\nupdateurl\t\ndownloadurl\t" + huge +
                       "\ntimeout\t5000\nloglevel\t2147483647\nfuncname\t0\ncheckstate\t-3\nnotice\t1\ndefaultstyle\t\n");
}

}  // namespace
}  // namespace vemo::test
