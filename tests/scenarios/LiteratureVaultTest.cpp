// Literature search and update through the CloudGate program and the real data server: the
// stored record is read through the data middle layer, the candidate of the scholar query
// double is filtered against it, and the compare dialog's silent save writes it back; the
// update report is shown as a message box of the program.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/harness/DiscoveryFixture.h"
#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Common/Stream/WebRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/support/TestSupport.h"
#include "tests/webservice/ScholarQueryDouble.h"

using namespace cloudgate::test;
namespace rv = recordvault_test;

namespace {

const std::wstring kUser = L"zhang";

class LiteratureVaultTest : public DiscoveryProgramTest {
protected:
    static std::string Root() { return vemo::test::Root().string(); }

    void SetUp() override {
        // A single matching candidate is written without asking.
        WriteShowCompareDlgSetting(1);
        WriteUpdateAllFieldsSetting(0);
        DiscoveryProgramTest::SetUp();
        if (HasFatalFailure()) return;
        rv::WriteFastMyIni(Root());
        rv::PlaceReadyDatabase(Root());
        ASSERT_TRUE(vault.Start(rv::Program("RecordVault"), {}, Root() + "/vault-output.txt"));
        ASSERT_TRUE(rv::WaitForMutex(L"Global\\DataSrvDBStart", rv::kStartDeadline, &vault))
            << "the data server did not start";
        ISwitchboard::Initialize(-1);
        sb = &ISwitchboard::Instance();
    }

    void TearDown() override {
        if (sb) ISwitchboard::Uninitialize();
        vault.Signal(SIGTERM);
        if (vault.Wait(rv::kDeadline) == -1) vault.Kill();
        program.reset();
    }

    std::wstring AddRecord(const std::wstring& title, std::wstring& vun) {
        auto v = std::make_shared<SVunInfo>();
        v->sVunName = L"更新";
        EXPECT_EQ(sb->AddVun(v, kUser, 0, 1), 0);
        vun = v->sVunGuid;
        auto f = std::make_shared<SLiteratureFolder>();
        f->sCategoryName = L"F";
        f->sParentGuid = vun;
        f->sVunGuid = vun;
        EXPECT_EQ(sb->AddCategory(f, vun, kUser, 1), 0);
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = title;
        l->sSource = L"我的来源";
        EXPECT_EQ(sb->AddLiterature(l, vun, kUser, f->sCategoryGuid, 0, 1), 0);
        return l->sLiterGuid;
    }
    std::shared_ptr<SLiteratureInfo> Stored(const std::wstring& vun, const std::wstring& guid) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(sb->GetLiteratureInfo(r, vun, kUser, guid, -1, -1), 0);
        return r;
    }
    static std::string MessageBoxes() {
        std::ifstream in(Root() + "/messagebox.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    rv::ChildProcess vault;
    ISwitchboard* sb = nullptr;
    vemo::test::ScholarQueryDouble scholar{web.Server(), "/QueryService"};
};

TEST_F(LiteratureVaultTest, SearchIsNotifiedAndAnUpdateFillsTheStoredRecord) {
    std::wstring vun;
    const std::wstring guid = AddRecord(L"图论导引", vun);
    scholar.Answer("title", "图论导引", {{{"title", "图论导引"}, {"author", "Li,Wang"}}});

    // Command 1: the look-up of the stored title reaches the requester as kind 2.
    CMsgBuffer search;
    search.WriteString(vun).WriteString(guid).WriteString(kUser);
    Frame reply = Ask(1, search);
    ASSERT_EQ(reply.status, 1);
    ReadText(reply.rest);
    ReadText(reply.rest);
    EXPECT_EQ(reply.rest.ReadInt32(), 1001);
    auto note = Notification(2);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(ReadText(note->rest), vun);
    EXPECT_EQ(ReadText(note->rest), guid);
    EXPECT_EQ(note->rest.ReadInt32(), 0);
    std::vector<std::shared_ptr<SLiteratureInfo>> found;
    ReadRecordVectorWeb(note->rest, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->sTitle, L"图论导引");
    EXPECT_EQ(scholar.Texts("title"), (std::vector<std::string>{"图论导引"}));

    // Command 3: the one matching candidate fills the empty fields of the stored record.
    CMsgBuffer update;
    update.WriteString(vun);
    WriteTextSet(update, {guid}).WriteInt32(0).WriteString(kUser);
    reply = Ask(3, update);
    ASSERT_EQ(reply.status, 1);
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [&] {
        auto r = Stored(vun, guid);
        return r && !r->sAuthors.empty();
    }));
    auto saved = Stored(vun, guid);
    EXPECT_EQ(saved->sAuthors, L"Li;Wang");
    EXPECT_EQ(saved->sSource, L"我的来源");  // a stored value stays
    EXPECT_EQ(saved->sTitle, L"图论导引");
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [] {
        return MessageBoxes().find("更新题录：成功 1 条，失败 0 条。") != std::string::npos;
    })) << MessageBoxes();
}

}  // namespace
