// Requests against a data-server stand-in over real loopback sockets: frames, sequence
// numbers, replies out of order, results and outputs, error texts, a server that goes away,
// the registration kept across a new server.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Code/Switchboard/tests/support/FakeVaultTest.h"
#include "Code/Switchboard/tests/support/SwitchboardTestSupport.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace switchboardtest;

namespace {

class TransportTest : public FakeVaultTest {};

}  // namespace

TEST_F(TransportTest, RequestHeaderAndClientKind) {
    ASSERT_EQ(sb->TestConnect(), 0);
    ASSERT_EQ(sb->RegistClient(4, L"a", L"b", 9), 0);
    ASSERT_EQ(sb->TestConnect(), 0);
    auto reqs = vault->Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].id, 10001);
    EXPECT_EQ(reqs[0].zero, 0);
    EXPECT_EQ(reqs[0].seq, 1);      // the first request of the process
    EXPECT_EQ(reqs[0].kind, 0);     // a host that is none of the four programs
    EXPECT_TRUE(reqs[0].args.empty());
    EXPECT_EQ(reqs[1].id, 10131);
    EXPECT_EQ(reqs[1].kind, 4);     // the registered kind from now on
    CMsgBuffer info(0, true);
    info.WriteBytes(reqs[1].args.data(), static_cast<DWORD>(reqs[1].args.size()));
    info.SetCursor(0);
    SClientInfo rec;
    ReadClientInfo(info, rec);
    EXPECT_EQ(rec, (SClientInfo{1, 0, L"a", L"b", 4, 9}));
    EXPECT_EQ(reqs[2].kind, 4);
    EXPECT_EQ(reqs[2].seq, 3);
}

TEST_F(TransportTest, EightThreadsWithRepliesOutOfOrder) {
    vault->SetOutOfOrder(true);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i)
                if (sb->TestConnect() != 0) ++failures;
            // Each caller gets its own reply: the note answered carries the caller's key.
            for (int i = 0; i < 25; ++i) {
                std::wstring key = L"k" + std::to_wstring(t) + L"-" + std::to_wstring(i);
                std::shared_ptr<SNoteInfo> note;
                if (sb->GetNoteInfo(note, L"U", L"u", key, 0, -1) != 0 || !note || note->sNoteGuid != key) ++failures;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    auto reqs = vault->Requests();
    ASSERT_EQ(reqs.size(), 8u * 525u);
    std::set<int32_t> seqs;
    for (const auto& r : reqs) seqs.insert(r.seq);
    EXPECT_EQ(seqs.size(), reqs.size());
    // The pool kept its connections: at most one per thread, none closed.
    EXPECT_LE(vault->Accepted(), 8u);
    EXPECT_EQ(vault->Open(), vault->Accepted());
}

TEST_F(TransportTest, ResultsOutputsAndLastError) {
    auto link = std::make_shared<SCategoryLiteraInfo>();
    link->sVunGuid = L"keep";
    EXPECT_EQ(sb->GetCategoryLitera(link, L"err41", L"L1", L"u"), 0x20001F41);
    EXPECT_EQ(link->sVunGuid, L"keep");  // outputs only on success
    EXPECT_EQ(GetLastError(), 0x20001F41u);
    EXPECT_EQ(sb->GetLastErrorText(), L"文献夹不存在");

    std::shared_ptr<SCategoryLiteraInfo> fresh;
    ASSERT_EQ(sb->GetCategoryLitera(fresh, L"F1", L"L1", L"u"), 0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->sVunGuid, L"U-F1");
    EXPECT_EQ(fresh->sCategoryLiteraGuid, L"L-L1");
    // A present record is overwritten in place.
    SCategoryLiteraInfo* same = fresh.get();
    ASSERT_EQ(sb->GetCategoryLitera(fresh, L"F2", L"L2", L"u"), 0);
    EXPECT_EQ(fresh.get(), same);
    EXPECT_EQ(fresh->sCategoryGuid, L"F2");

    // A reply shorter than its outputs fails with the client's code and changes nothing.
    auto note = std::make_shared<SNoteInfo>();
    note->sTitle = L"mine";
    EXPECT_EQ(sb->GetNoteInfo(note, L"U", L"u", L"short", 0, -1), SWB_ERR_CLIENT_UNKNOWN);
    EXPECT_EQ(note->sTitle, L"mine");
    EXPECT_EQ(sb->GetLastErrorText(), L"客户端未知错误");
    EXPECT_EQ(sb->TestConnect(), 0);
}

TEST_F(TransportTest, ErrorTexts) {
    struct {
        uint32_t code;
        const wchar_t* text;
    } table[] = {{0x20001F36, L"数据服务未启动"}, {0x20001F3C, L"获取网络连接失败"}, {0x20001F4A, L"文献已经存在"},
                 {0x20001F4C, L"粘贴的目标文献夹是源文献夹的子文献夹"}, {0x20001F89, L"标题不能为空"},
                 {0x20001F50, L"未知错误"}, {0x20001F87, L"未知错误"}, {0x2ABCDEF0, L"未知错误"}};
    for (const auto& row : table) EXPECT_EQ(sb->GetErrorText(row.code), row.text) << std::hex << row.code;
    wchar_t system[260] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 2, 0, system, 260, nullptr);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(sb->GetErrorText(2), std::wstring(system, n));
}

TEST_F(TransportTest, ACallWaitingWhenTheServerGoesFailsAndTheNextOneReconnects) {
    std::atomic<bool> held{false};
    vault->SetOnHold([&](const FakeRequest&) { held = true; });
    ASSERT_EQ(sb->TestConnect(), 0);
    int result = -1;
    std::thread caller([&] {
        std::shared_ptr<SNoteInfo> note;
        result = sb->GetNoteInfo(note, L"U", L"u", L"hold", 0, -1);
    });
    ASSERT_TRUE(vault->WaitFor([&] { return held.load(); }));
    vault->Stop();
    caller.join();
    EXPECT_EQ(result, SWB_ERR_WAIT_FAILED);
    // A new server: the broken connections are dropped and new ones made.
    vault = std::make_unique<FakeVault>();
    ASSERT_TRUE(vault->Start());
    EXPECT_EQ(sb->TestConnect(), 0);
    EXPECT_EQ(sb->TestConnect(), 0);
}

TEST_F(TransportTest, TheRegistrationIsSentAgainToANewServer) {
    CallLog log;
    Recorder obs(&log, "o");
    sb->AttachDataNotice(&obs);
    ASSERT_EQ(sb->RegistClient(1, L"t1", L"t2", 7), 0);
    ASSERT_EQ(sb->RegistClient(1, L"t1", L"t2", 7), 0);  // again: the same connection
    EXPECT_EQ(vault->Registered().size(), 1u);
    // The client has taken in what the server sent (each registration's notice) before the
    // server ends, as a data server that ends and another that starts are far apart in time.
    ASSERT_TRUE(PumpUntil([&] { return log.Size() == 2; }));
    vault->Stop();
    vault = std::make_unique<FakeVault>();
    ASSERT_TRUE(vault->Start());
    EXPECT_EQ(sb->TestConnect(), 0);
    ASSERT_TRUE(vault->WaitFor([&] { return vault->Registered().size() == 1; }));
    auto reqs = vault->Requests();
    ASSERT_GE(reqs.size(), 2u);
    EXPECT_EQ(reqs.back().id, 10131);
    EXPECT_EQ(reqs.back().kind, 1);
    // Notices flow again.
    vault->SendToRegistered(NoticeFrame(10199, {}));
    EXPECT_TRUE(PumpUntil([&] { return log.Contains("o:OnSyncTaskRunNotice()"); }));
    sb->DetachDataNotice(&obs);
}

TEST_F(TransportTest, TwoUsersOfTheLibraryShareOneObject) {
    ISwitchboard::Initialize(2);  // a second user: the kind stays
    EXPECT_EQ(&ISwitchboard::Instance(), sb);
    ISwitchboard::Uninitialize();
    ASSERT_EQ(sb->TestConnect(), 0);
    EXPECT_EQ(vault->Requests().back().kind, 0);
    ISwitchboard::Uninitialize();  // the last use: the connections close
    EXPECT_TRUE(vault->WaitFor([&] { return vault->Open() == 0; }));
    ISwitchboard::Initialize(-1);  // for TearDown
    sb = &ISwitchboard::Instance();
}

TEST(TransportNoServer, NoConnectionWhenTheDataFolderCannotBeMade) {
    // The sync folder lies below a file: the data-server folder cannot be made, nothing starts.
    auto blocker = vemo::test::Root() / "blocker";
    vemo::test::WriteFile(blocker, "file");
    std::wstring ini = vemo::platform::KnownFolder(CSIDL_COMMON_DOCUMENTS) + L"/Ostar/Vemo Lumio/SyncroSet.ini";
    std::filesystem::create_directories(vemo::platform::NativePath(vemo::platform::KnownFolder(CSIDL_COMMON_DOCUMENTS) +
                                                                   L"/Ostar/Vemo Lumio"));
    std::wstring sync = vemo::text::Utf8ToWide(blocker.string()) + L"/sync/";
    ASSERT_TRUE(WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", sync.c_str(), ini.c_str()));
    ISwitchboard::Initialize(-1);
    ISwitchboard& sb = ISwitchboard::Instance();
    EXPECT_EQ(sb.TestConnect(), SWB_ERR_NO_CONNECTION);
    EXPECT_EQ(sb.GetLastErrorText(), L"获取网络连接失败");
    EXPECT_EQ(sb.RegistClient(4, L"", L"", 0), SWB_ERR_NO_CONNECTION);
    ISwitchboard::Uninitialize();
}
