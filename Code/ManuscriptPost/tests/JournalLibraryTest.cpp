// The journal library's row filter over journal names, and the copy of checked catalogue
// journals into the personal library over the real journal files, their missing template
// archives fetched from a loopback download root and unpacked by the task manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/JournalLibraryDlg.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

DBCell Cell(const std::string& text) { return std::make_shared<std::string>(text); }

TEST(LibraryFilter, LettersAndWordsOfJournalNames) {
    struct {
        const char* name;
        int mode;
        const char* text;
        bool kept;
    } cases[] = {
        {"重庆大学学报", 0, "C", true},  // 重庆 is "CQ", not "ZQ"
        {"重庆大学学报", 0, "Z", false},
        {"厦门大学学报", 0, "X", true},
        {"厦门大学学报", 0, "S", false},
        {"北京学报", 0, "B", true},
        {"北京学报", 0, "b", true},  // the lower-case form of the initial
        {"Nature", 0, "N", true},
        {"2020年鉴", 0, "0-9", true},
        {"9 号刊", 0, "0-9", true},
        {"北京学报", 0, "0-9", false},
        {"Nature", 0, "0-9", false},
        {"北京学报", 0, "#", false},  // a letter outside A-Z keeps nothing
        {"北京学报", 0, "", false},
        {"", 0, "B", false},
        {"北京学报", 1, "学报", true},
        {"北京学报", 1, "上海 北京", true},  // either word
        {"Nature Asia", 1, "ASIA", true},    // A-Z folded on both sides
        {"NATURE", 1, "nat", true},
        {"北京学报", 1, "学 报", true},
        {"北京学报", 1, "上海", false},
        {"北京学报", 1, " ", false},       // no word at all
        {"北京学报", 2, "北京", false},    // another mode keeps nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchJournalName({Cell(c.name)}, c.mode, c.text), c.kept) << c.name << " " << c.mode << " " << c.text;
    EXPECT_FALSE(MatchJournalName({}, 1, "x"));
    EXPECT_FALSE(MatchJournalName({nullptr}, 1, "x"));
    // A search of 10,000 characters is read once and finds its words.
    std::string longText(9990, 'q');
    longText += " 北京";
    EXPECT_TRUE(MatchJournalName({Cell("北京学报")}, 1, longText));
    EXPECT_FALSE(MatchJournalName({Cell("上海学报")}, 1, longText));
}

TEST(LibraryFilter, ThePersonalTableIsNamedAfterTheCatalogue) {
    EXPECT_EQ(PersonalTableName("DB:detail:CAT"), "DB:local:CAT");
    EXPECT_EQ(PersonalTableName("detail:detail"), "local:detail");  // the first only
    EXPECT_EQ(PersonalTableName("DB:x:CAT"), "");
}

class PersonalLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        // The template archive of journal J1 on the download root.
        fs::create_directories(Root() / "zip");
        WriteFile(Root() / "zip" / "t.dot", "the template");
        ASSERT_EQ(RunProgram("/usr/bin/python3", {"-c",
                                                  "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w');"
                                                  " z.write(sys.argv[2],'t.dot'); z.close()",
                                                  (Root() / "zip" / "C.zip").string(), (Root() / "zip" / "t.dot").string()}),
                  0);
        downloads.Route("/tpl/J1/C.zip", HttpResponse::Answer(200, ReadFile(Root() / "zip" / "C.zip"), "application/zip"));
        std::string config = ReadFile(fs::path(VEMO_SOURCE_DIR) / "resources/manuscriptpost/config.xml");
        const size_t at = config.find("<downloadUrl root=\"");
        ASSERT_NE(at, std::string::npos);
        const size_t end = config.find('"', at + 19);
        config.replace(at + 19, end - at - 19, downloads.Url("/tpl/"));
        WriteFile(ProductDir() / "config.xml", config);
        manager = CreateDataManager();
        manager->Start();
        manager->WaitLoaded();
        catalogue = manager->GetNamedObject("DB:detail:CAT");
        personal = manager->GetNamedObject("DB:local:CAT");
        ASSERT_TRUE(catalogue && personal);
        for (const auto& [key, name, abbr, templates] :
             std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"1", "甲刊", "J1", "t.dot"}, {"2", "乙刊", "J2", ""}, {"3", "丙刊", "J3", ""}}) {
            DBRowPtr row = catalogue->NewRow();
            (*row)[catalogue->GetColumnIndex("p_id")] = Cell(key);
            (*row)[catalogue->GetColumnIndex("p_cname")] = Cell(name);
            (*row)[catalogue->GetColumnIndex("p_ename")] = Cell(abbr);
            (*row)[catalogue->GetColumnIndex("p_com_template_c")] = Cell(templates);
            ASSERT_GE(catalogue->Insert(row), 0);
        }
        DBRowPtr mine = personal->NewRow();
        (*mine)[0] = Cell("3");
        (*mine)[1] = Cell("我的丙刊");
        ASSERT_GE(personal->Insert(mine), 0);
    }
    LoopbackHttpServer downloads;
    std::shared_ptr<CDataManager> manager;
    std::shared_ptr<CDBTableData> catalogue, personal;
};

TEST_F(PersonalLibrary, CheckedJournalsAreAddedOnceAndTheirTemplatesFetched) {
    int committed = 0;
    boost::signals2::scoped_connection c = personal->SigCommitted.connect([&](int) { ++committed; });
    EXPECT_TRUE(AddJournalsToPersonalLibrary({"1", "2", "3", "99"}, manager, "DB:detail:CAT"));
    EXPECT_EQ(committed, 1);  // one transaction for all of them
    manager->WaitNoRunningTasks();
    // The files as another program reads them: the new rows, the present one untouched.
    CDBTableData reread((ProductDir() / "cataloguelocal.db").string(), "local_cat");
    ASSERT_TRUE(reread.Load());
    ASSERT_EQ(reread.GetRowCount(), 3);
    EXPECT_EQ(*reread.Data("1", "p_cname"), "甲刊");
    EXPECT_EQ(*reread.Data("1", "p_ename"), "J1");
    EXPECT_EQ(*reread.Data("1", "p_refDBid"), "DB:detail:CAT");
    EXPECT_EQ(*reread.Data("2", "p_cname"), "乙刊");
    EXPECT_EQ(*reread.Data("3", "p_cname"), "我的丙刊");
    EXPECT_LT(reread.GetRowIndex("99"), 0);  // a key the catalogue lacks is no journal
    // The missing template of J1 was fetched and unpacked; J2 has none to fetch.
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "J1" / "C" / "t.dot"), "the template");
    EXPECT_EQ(downloads.Requests().size(), 1u);
    EXPECT_FALSE(fs::exists(ProductDir() / "unzip" / "J2"));
}

TEST_F(PersonalLibrary, ACatalogueWithoutDetailInItsNameAddsNothing) {
    EXPECT_FALSE(AddJournalsToPersonalLibrary({"1"}, manager, "DB:local:CAT"));
    EXPECT_FALSE(AddJournalsToPersonalLibrary({"1"}, manager, "DB:detail:NONE"));
    EXPECT_FALSE(AddJournalsToPersonalLibrary({"1"}, nullptr, "DB:detail:CAT"));
    EXPECT_EQ(personal->GetRowCount(), 1);
}

}  // namespace
}  // namespace vemo::test
