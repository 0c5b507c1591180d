// Self-defined journals stored from a chosen style: both rows or neither, the folder name the
// MD5 of the journal's name; the digest itself against the RFC 1321 vectors.
#include <gtest/gtest.h>

#include <filesystem>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;


class SavedJournal : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path source = fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost";
        fs::copy_file(source / "config.xml", ProductDir() / "config.xml", fs::copy_options::overwrite_existing);
        manager = CreateDataManager();
        manager->Start();
        manager->WaitLoaded();
        catalogue = manager->GetNamedObject("DB:detail:SDJ");
        personal = manager->GetNamedObject("DB:local:SDJ");
        ASSERT_TRUE(catalogue && personal);
    }
    std::shared_ptr<CDataManager> manager;
    std::shared_ptr<CDBTableData> catalogue, personal;
};

TEST_F(SavedJournal, AStyleChoiceMakesBothRowsNamedByTheDigestOfTheName) {
    Put(ProductDir(), {{"mine/期刊样式.els", "style"}});
    const std::string style = GetProductDocumentsPathA() + "mine\\期刊样式.els";
    CDlgHtmlOper dialog(GetProductDocumentsPathW() + L"投稿\\none.html", "classify:local:SDJ");
    dialog.SetDataManager(manager);
    EXPECT_EQ(dialog.AddJournalFromStyle(std::make_shared<std::string>(style), std::make_shared<std::string>("abc")), 1);
    const std::string key = std::to_string(static_cast<long long>(catalogue->m_nMaxKey));
    ASSERT_GE(catalogue->GetRowIndex(key), 0);
    ASSERT_GE(personal->GetRowIndex(key), 0);
    EXPECT_EQ(*catalogue->Data(key, "p_ename"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(*catalogue->Data(key, "p_stytle"), "期刊样式.els");
    EXPECT_EQ(*catalogue->Data(key, "p_cycle"), "其它");
    EXPECT_EQ(*personal->Data(key, "p_localStylePath"), style);
    EXPECT_EQ(*personal->Data(key, "p_submitURL"), "http://");
    // The style is copied into the journal's unpack folder by the data manager.
    manager->WaitNoRunningTasks();
    EXPECT_EQ(ReadFile(ProductDir() / "unzip" / "900150983CD24FB0D6963F7D28E17F72" / "ST" / "期刊样式.els"), "style");
}

TEST_F(SavedJournal, AFailedInsertOfEitherTableStoresNothing) {
    auto cell = [](const char* t) { return std::make_shared<std::string>(t); };
    // The personal table has the key already: its insert fails, the catalogue keeps nothing.
    DBRowPtr taken = personal->NewRow();
    (*taken)[0] = cell("555");
    ASSERT_GE(personal->Insert(taken), 0);
    std::map<std::string, DBCell> values = {{"p_id", cell("555")}, {"p_cname", cell("甲")}};
    EXPECT_FALSE(SavePersonalJournal(values, manager, std::string()));
    EXPECT_LT(catalogue->GetRowIndex("555"), 0);
    // The catalogue has the key: nothing reaches the personal table either.
    DBRowPtr other = catalogue->NewRow();
    (*other)[0] = cell("556");
    ASSERT_GE(catalogue->Insert(other), 0);
    values = {{"p_id", cell("556")}, {"p_cname", cell("乙")}};
    EXPECT_FALSE(SavePersonalJournal(values, manager, std::string()));
    EXPECT_LT(personal->GetRowIndex("556"), 0);
    // A fresh key stores both, its submission address "#" when none was given.
    values = {{"p_cname", cell("丙")}};
    EXPECT_TRUE(SavePersonalJournal(values, manager, std::string()));
    const std::string key = *values["p_id"];
    EXPECT_EQ(*personal->Data(key, "p_submitURL"), "#");
    EXPECT_GE(catalogue->GetRowIndex(key), 0);
    // The files agree with memory.
    CDBTableData reread((ProductDir() / "sdjlocal.db").string(), "local_sdj");
    ASSERT_TRUE(reread.Load());
    EXPECT_GE(reread.GetRowIndex(key), 0);
    EXPECT_LT(reread.GetRowIndex("556"), 0);
}

}  // namespace
}  // namespace vemo::test
