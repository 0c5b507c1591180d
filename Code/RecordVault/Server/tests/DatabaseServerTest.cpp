// The data server on a separate MariaDB server: a mariadbd of the test's own (its data folder,
// socket and port under the root), a database and an account with the rights docs/ names,
// created with the command-line client, and a copy of RecordVault whose "ZyClient.ini" names
// them. The main paths run through port 7995; the data server and the database server are each
// stopped and started again; a server that cannot be used fails the start with its error.

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/ZyMysqlSrv.h"
#include "Code/RecordVault/Server/tests/support/DatabaseServerSetup.h"
#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"
#include "Code/RecordVault/Storage/DbSettings.h"

using namespace recordvault_test;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kNoConnection = 0x20001F79, kStatementFailed = 0x20001F7A;
const char kPassword[] = "Gv7-shared-library";
const char* const kDatabase = kSharedDatabase;

// The data server's copy with its settings, in the root.
std::string ServerInRoot(const std::string& settings) {
    return ServerCopyWithSettings(vemo::test::Root() / "program", settings);
}

// Everything the data server wrote of itself: its output and the log files below the root.
std::string OutputAndLogs(const std::string& output) {
    std::string all = vemo::test::ReadFile(output);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(vemo::test::Root() / "User", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file()) all += vemo::test::ReadFile(it->path());
    return all;
}

// The embedded server's files and marks below the root: what stays as it was while a database
// server holds the data.
::testing::AssertionResult EmbeddedFilesUntouched() {
    const fs::path root = vemo::test::Root();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->path().string().find("/mariadb/") != std::string::npos) continue;  // the database server's own
        static const std::regex movedAside(".*_(recover|upgrade|create|unfinished)(\\([0-9]+\\))?");
        if (name == "ibdata1" || name == "ib_logfile0" || name == kDatabase ||
            (it->is_directory() && std::regex_match(name, movedAside)))
            return ::testing::AssertionFailure() << it->path() << " was made";
    }
    const std::string marks = vemo::test::ReadFile(root / "Documents/Ostar/Vemo Lumio/SyncroSet.ini");
    if (marks.find("_db=1") != std::string::npos) return ::testing::AssertionFailure() << "a start mark: " << marks;
    return ::testing::AssertionSuccess();
}

class DatabaseServer : public LibraryRequests {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(database.Start(Root() + "/mariadb", DatabasePort(), why)) << why;
        ASSERT_EQ(AsAdministrator(AccountStatements(kPassword)), "");
        program = ServerInRoot(SharedDatabaseSettings(kPassword));
        LibraryRequests::SetUp();
    }
    void TearDown() override {
        if (HasFailure() && server.Running()) StopServer();  // its log written out
        LibraryRequests::TearDown();
        if (HasFailure()) std::cerr << "---- the logs:\n" << OutputAndLogs("") << "----\n";
    }
    bool StartsOnEmptyRoot() const override { return true; }
    ::testing::AssertionResult StartServer(ChildProcess& p) override { return StartReady(p, program); }

    SLiteratureInfo Read(const std::wstring& unit, const std::wstring& key, int32_t* result) {
        SFrame r = main.Call(10030, Args().Ws(unit).Ws(user).Ws(key).I32(-1).I32(-1));
        *result = r.result;
        return r.result == 0 ? Body(r.body).Rec<SLiteratureInfo>() : SLiteratureInfo{};
    }

    int32_t TitleCount(const std::wstring& word) {
        SFrame r = main.Call(10227, Args().Ws(user).Ws(L"ALL").List({L"sTitle", word, L"AND"}).I32(0));
        EXPECT_EQ(r.result, 0);
        return r.result == 0 ? Body(r.body).I32() : -1;
    }

    storage_test::StandaloneServer database;
    std::string program;
};

TEST_F(DatabaseServer, MainPathsOutliveARestartOfTheDataServer) {
    // The password written in the settings as it is was sealed there by the data server.
    const fs::path settings = fs::path(program).parent_path() / "ZyClient.ini";
    EXPECT_EQ(vemo::test::ReadFile(settings).find(kPassword), std::string::npos);
    EXPECT_NE(vemo::test::ReadFile(settings).find("password=protected:"), std::string::npos);

    // A unit and a folder, each announced to the Word add-in's connection too.
    SFrame reply;
    ChangeSeenByBoth(10009, Args().Rec(Unit(L"共享单元")).Ws(user).I32(0).I32(1), 10147, &reply);
    const std::wstring unit = Body(reply.body).Rec<SVunInfo>().sVunGuid;
    ASSERT_FALSE(unit.empty());
    ChangeSeenByBoth(10022, Args().Rec(Folder(L"文献夹", unit)).Ws(unit).Ws(user).I32(1), 10157, &reply);
    const std::wstring folder = Body(reply.body).Rec<SLiteratureFolder>().sCategoryGuid;
    ASSERT_FALSE(folder.empty());

    // 1,000 adds: the first with a character beyond the basic plane, announced to both.
    const std::wstring title = L"量子𠀀纠缠";
    const Args add = Args().Rec(Literature(title, L"10.1000/first")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(1);
    SFrame n = ChangeSeenByBoth(10041, add, 10166, &reply);
    const std::wstring first = Body(reply.body).Rec<SLiteratureInfo>().sLiterGuid;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Body(n.body).Rec<SLiteratureInfo>().sLiterGuid, first);
    const std::vector<std::wstring> keys = AddRecords(unit, folder, L"记录", L"10.1000/r", 999);
    ASSERT_EQ(std::set<std::wstring>(keys.begin(), keys.end()).size(), 999u);
    // The notices of the adds, read on both connections.
    main.early.clear();
    EXPECT_EQ(word.Call(10001).result, 0);
    word.early.clear();

    // A search, and what another client of the server sees: every row, the title byte for byte.
    EXPECT_EQ(TitleCount(L"记录"), 999);
    EXPECT_EQ(TitleCount(L"𠀀"), 1);
    EXPECT_EQ(AsAdministrator("select count(*) from litera_info", kDatabase), "1000\n");
    EXPECT_EQ(AsAdministrator("select title from litera_info where doi = '10.1000/first'", kDatabase),
              WideToUtf8(title) + "\n");

    // A note on the first record, announced to both and listed with its record.
    SNoteInfo note;
    note.nMask = -1;
    note.sNoteGuid = L"5EA4ED0000000000000000000000A001";
    note.sTitle = L"共享笔记";
    note.sLiterGuid = first;
    note.nTypeId = 1;
    note.sHtmlContent = L"<p>共享笔记</p>";
    note.sTxtContent = L"共享笔记";
    SFrame r = main.Call(10058, Args().Rec(note).List({L"标签"}).Ws(unit).Ws(user).I32(1));
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(main.NextNotice(10175, main.LastSequence()));
    EXPECT_TRUE(word.NextNotice(10175, main.LastSequence()));
    auto notesOfFirst = [&] {
        SFrame listed = main.Call(10064, Args().Ws(unit).Ws(user).Ws(first).I32(-1));
        EXPECT_EQ(listed.result, 0);
        std::vector<std::wstring> titles;
        for (const SNoteInfo& x : Body(listed.body).Recs<SNoteInfo>()) titles.push_back(x.sTitle);
        return titles;
    };
    EXPECT_EQ(notesOfFirst(), std::vector<std::wstring>{note.sTitle});

    // The data server ends and starts again: the schema is kept, everything is there.
    StopServer();
    ASSERT_TRUE(StartReady(server, program));
    ASSERT_TRUE(Connect(main.Client()));
    EXPECT_EQ(TitleCount(L"记录"), 999);
    int32_t rc = -1;
    EXPECT_EQ(Read(unit, first, &rc).sTitle, title);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(notesOfFirst(), std::vector<std::wstring>{note.sTitle});
    EXPECT_EQ(AsAdministrator("select version_number from db_version", kDatabase),
              std::to_string(kNewestDbVersion) + "\n");

    // Nothing of the embedded server's was made or marked below the root.
    EXPECT_TRUE(EmbeddedFilesUntouched());
    const std::string logs = OutputAndLogs(Output());
    EXPECT_EQ(logs.find(kPassword), std::string::npos) << "the password was logged";
}

TEST_F(DatabaseServer, RequestsFailWhileItIsDownAndNoAcknowledgedAddIsLost) {
    const std::wstring unit = AddUnit(L"单元");
    const std::wstring folder = AddFolder(unit, L"文献夹", unit);
    ASSERT_FALSE(folder.empty());

    // A client adding all along, on a connection of its own, keeps what was acknowledged.
    std::vector<std::wstring> acknowledged;
    std::set<int32_t> refusals;
    Peer writer{4};
    ASSERT_TRUE(Connect(writer.Client()));
    std::jthread adding([&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested(); ++i) {
            const std::wstring n = std::to_wstring(i);
            SFrame f = writer.Call(
                10041, Args().Rec(Literature(L"持续" + n, L"10.2/" + n)).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
            if (f.result == 0) {
                acknowledged.push_back(Body(f.body).Rec<SLiteratureInfo>().sLiterGuid);
            } else {
                refusals.insert(f.result);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
    });
    const std::vector<std::wstring> before = AddRecords(unit, folder, L"之前", L"10.3/", 20);

    database.Stop();
    // The data server keeps serving; what needs the database fails with the pool's error.
    EXPECT_EQ(main.Call(10001).result, 0);
    SFrame down =
        main.Call(10041, Args().Rec(Literature(L"停机时", L"10.4/down")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
    EXPECT_EQ(down.result, kNoConnection);
    int32_t rc = 0;
    Read(unit, before.front(), &rc);
    EXPECT_EQ(rc, kNoConnection);

    std::string why;
    ASSERT_TRUE(database.StartAgain(why)) << why;
    // Every request after it works, on every connection of the pool at once: the connections
    // the server ended while they stood idle are made again, not tried.
    std::vector<std::wstring> after;
    {
        std::vector<std::unique_ptr<Peer>> peers;
        std::vector<std::vector<std::wstring>> added(8);
        for (int p = 0; p < 8; ++p) {
            peers.push_back(std::make_unique<Peer>(8));
            ASSERT_TRUE(Connect(peers.back()->Client()));
        }
        std::vector<std::thread> clients;
        for (int p = 0; p < 8; ++p)
            clients.emplace_back([&, p] {
                for (int i = 0; i < 5; ++i) {
                    const std::wstring n = std::to_wstring(p) + L"-" + std::to_wstring(i);
                    SFrame f = peers[p]->Call(10041, Args().Rec(Literature(L"之后" + n, L"10.5/" + n))
                                                         .Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
                    EXPECT_EQ(f.result, 0) << std::hex << f.result;
                    if (f.result == 0) added[p].push_back(Body(f.body).Rec<SLiteratureInfo>().sLiterGuid);
                }
            });
        for (std::thread& c : clients) c.join();
        for (const auto& keys : added) after.insert(after.end(), keys.begin(), keys.end());
    }
    EXPECT_EQ(after.size(), 40u);
    adding.request_stop();
    adding.join();

    // The writer's failures were the two of the pool and the statement, and every add that was
    // acknowledged, before, during or after, is there.
    for (int32_t code : refusals) EXPECT_TRUE(code == kNoConnection || code == kStatementFailed) << std::hex << code;
    std::vector<std::wstring> all = before;
    all.insert(all.end(), after.begin(), after.end());
    all.insert(all.end(), acknowledged.begin(), acknowledged.end());
    for (const std::wstring& key : all) {
        Read(unit, key, &rc);
        EXPECT_EQ(rc, 0) << WideToUtf8(key);
    }
    EXPECT_GE(std::stoul("0" + AsAdministrator("select count(*) from litera_info", kDatabase)), all.size());
    EXPECT_EQ(AsAdministrator("select count(*) from litera_info where title = '停机时'", kDatabase), "0\n");
}

// A database server that cannot be used ends the start with the client library's reason in the
// log (and never the password), before the data server takes requests: no readiness, nothing
// made or repaired on the embedded server's side.
TEST(DatabaseServerStart, AServerThatCannotBeUsedFailsTheStartWithItsReason) {
    CloudGateStandIn cloudGate;
    struct {
        const char* name;
        const char* accountPassword;  // nullptr: no server runs
        std::string settingsPassword;
        const char* reason;
    } cases[] = {{"nothing listens on the port", nullptr, kPassword, "Can't connect"},
                 {"the password is refused", "another-password", kPassword, "Access denied for user 'lumio'"},
                 {"the password was sealed elsewhere", kPassword, "protected:c2VhbGVkIGVsc2V3aGVyZQ==",
                  "was sealed by another account or root"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage_test::StandaloneServer database;
        if (c.accountPassword) {
            std::string why;
            ASSERT_TRUE(database.Start((vemo::test::Root() / "mariadb").string(), DatabasePort(), why)) << why;
            ASSERT_EQ(AsAdministrator(AccountStatements(c.accountPassword)), "");
        }
        const std::string output = (vemo::test::Root() / ("start" + std::to_string(++n) + ".txt")).string();
        ChildProcess server;
        ASSERT_TRUE(server.Start(ServerInRoot(SharedDatabaseSettings(c.settingsPassword)), {}, output));
        EXPECT_EQ(server.Wait(kStartDeadline), kRecordVaultExitDatabaseFailed);
        EXPECT_FALSE(MutexExists(L"Global\\DataSrvDBStart"));
        const std::string logs = OutputAndLogs(output);
        EXPECT_NE(logs.find(c.reason), std::string::npos) << logs;
        EXPECT_EQ(logs.find(kPassword), std::string::npos) << "the password was logged";
        EXPECT_TRUE(EmbeddedFilesUntouched());
        if (c.accountPassword) fs::remove_all(vemo::test::Root() / "mariadb");
    }
}

}  // namespace

namespace {

// The build's step that lays the settings beside the programs: the shipped file where there is
// none; a user's, naming a database server, kept as it stands, so the data server reads its
// server after every build.
TEST(DatabaseServerSettings, TheBuildKeepsAUsersServerBesideThePrograms) {
    const fs::path file = vemo::test::Root() / "bin" / "ZyClient.ini";
    const std::string shipped = std::string(VEMO_SOURCE_DIR) + "/resources/Switchboard/ZyClient.ini";
    auto lay = [&] {
        return vemo::test::RunProgram(VEMO_CMAKE_COMMAND, {"-DFROM=" + shipped, "-DTO=" + file.string(), "-P",
                                                           std::string(VEMO_SOURCE_DIR) + "/cmake/LaySettings.cmake"});
    };
    ASSERT_EQ(lay(), 0);
    EXPECT_EQ(vemo::test::ReadFile(file), vemo::test::ReadFile(shipped));
    SDbSettings settings;
    ASSERT_TRUE(LoadDbSettingsFile(file.string(), settings));
    EXPECT_EQ(settings.sIp, "localhost");
    EXPECT_EQ(settings.nPort, 3306);

    const std::string users = "[database]\nip=db.library.example\nport=3307\nuser=lumio\ndbname=lumio_shared\n";
    vemo::test::WriteFile(file, users);
    ASSERT_EQ(lay(), 0);
    EXPECT_EQ(vemo::test::ReadFile(file), users);
    ASSERT_TRUE(LoadDbSettingsFile(file.string(), settings));
    EXPECT_EQ(settings.sIp, "db.library.example");
    EXPECT_EQ(settings.nPort, 3307);
}

}  // namespace
