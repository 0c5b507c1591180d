// What the library keeps across the data server's end: every answered add after the server was
// killed among adds, and every record of a library moved to another folder after the server
// was ended.

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"
#include "Platform/System/Ini.h"

using namespace recordvault_test;

// Every add that was answered is stored: clients adding single records (10041) and batches
// (10042) when the server is killed (SIGKILL) among their adds find each answered record after
// the restart, with its link, reading state and upload task. The server flushes every commit,
// as the product does: a commit then takes longer, and an answer sent before its commit is
// written loses more.
TEST_F(LibraryRequests, EveryAnsweredAddIsStoredWhenTheServerIsKilledAmongAdds) {
    StopServer();
    WriteFastMyIni(Root(), false, true);
    ASSERT_TRUE(StartReady(server));
    ASSERT_TRUE(Connect(main.Client()));
    const std::wstring unit = AddUnit(L"存活单元");
    const std::wstring folder = AddFolder(unit, L"存活", unit);
    std::mutex lock;
    std::vector<std::wstring> answered;
    std::atomic<int> count{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 4; ++t)
        clients.emplace_back([&, t] {
            Peer p(1);
            if (!p.Client().Connect(Port())) return;
            for (int i = 0;; ++i) {
                const std::wstring key = std::to_wstring(t) + L"-" + std::to_wstring(i);
                const int32_t seq = 1000 + i;
                const bool batch = t % 2 == 1;
                Args args = batch ? Args().Recs(std::vector<SLiteratureInfo>{Literature(L"批" + key + L"a", L"10.9/a" + key),
                                                                              Literature(L"批" + key + L"b", L"10.9/b" + key)})
                                  : Args().Rec(Literature(L"单" + key, L"10.9/" + key));
                args.Ws(unit).Ws(user).Ws(folder).I32(0);
                if (!batch) args.I32(0);
                const int32_t id = batch ? 10042 : 10041;
                if (!p.Client().Send(id, seq, 1, args.Bytes())) return;
                SFrame f;
                do {
                    if (!p.Client().Read(f)) return;  // the server is gone
                } while (f.id != id || f.sequence != seq);
                if (f.result != 0) continue;
                Body b(f.body);
                std::vector<std::wstring> keys;
                if (batch) {
                    for (const SLiteratureInfo& r : b.Recs<SLiteratureInfo>()) keys.push_back(r.sLiterGuid);
                } else {
                    keys.push_back(b.Rec<SLiteratureInfo>().sLiterGuid);
                }
                std::lock_guard<std::mutex> guard(lock);
                answered.insert(answered.end(), keys.begin(), keys.end());
                count += static_cast<int>(keys.size());
            }
        });
    EXPECT_TRUE(WaitUntil(kDeadline, [&] { return count.load() >= 300; }));
    server.Kill();
    for (std::thread& c : clients) c.join();
    main.Client().Close();
    word.Client().Close();
    ASSERT_GE(answered.size(), 300u);

    ChildProcess again;
    ASSERT_TRUE(StartReady(again));
    Peer reader(1);
    ASSERT_TRUE(Connect(reader.Client()));
    std::set<std::wstring> listed;
    for (const SLiteratureInfo& r :
         Body(reader.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1)).body).Recs<SLiteratureInfo>())
        listed.insert(r.sLiterGuid);
    for (const std::wstring& key : answered) {
        EXPECT_TRUE(listed.count(key)) << Utf8(key) << " was answered but is not in the folder";
        EXPECT_EQ(reader.Call(10032, Args().Ws(L"").Ws(user).Ws(key).I32(-1)).result, 0) << Utf8(key);
    }
    again.Signal(SIGTERM);
    ASSERT_NE(again.Wait(kDeadline), -1);
    std::set<std::string> linkTasks;
    const std::string links = InDatabase([&](DBClient* db) {
        MYSQL* conn = db->GetConnect();
        std::string out;
        MYSQL_RES* res = nullptr;
        unsigned err = 0;
        if (storage_detail::QueryStore(conn,
                                       Sql(L"select l.literature_id from task t join category_litera l on "
                                           L"l.category_litera_id = t.guid where t.table_name = 'category_litera' "
                                           L"and t.user_id = ") + Sql::Text(conn, user),
                                       res, err) == 0) {
            storage_detail::ResultSet rs(res);
            while (rs.Next()) out += rs.Bytes(0) + "\n";
        }
        db->ReleaseConnect(conn);
        return out;
    });
    for (size_t at = 0, nl; (nl = links.find('\n', at)) != std::string::npos; at = nl + 1)
        linkTasks.insert(links.substr(at, nl - at));
    for (const std::wstring& key : answered) EXPECT_TRUE(linkTasks.count(Utf8(key))) << Utf8(key) << " has no task";
}

// Every add answered is stored when the adds share transactions: eight clients adding single
// records at once (10041, as an import sends them), every fifth a DOI of an earlier record of
// the same client (found and linked, or answered as lying in the folder), when the server is
// killed (SIGKILL) among them: after the restart each answered record is in the folder with its
// reading state and the upload task of its link.
TEST_F(LibraryRequests, EveryAnsweredJoinedAddIsStoredWhenTheServerIsKilled) {
    StopServer();
    WriteFastMyIni(Root(), false, true);
    ASSERT_TRUE(StartReady(server));
    ASSERT_TRUE(Connect(main.Client()));
    const std::wstring unit = AddUnit(L"并发存活");
    const std::wstring folder = AddFolder(unit, L"并发", unit);
    std::mutex lock;
    std::vector<std::wstring> answered;
    std::atomic<int> count{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t)
        clients.emplace_back([&, t] {
            Peer p(1);
            if (!p.Client().Connect(Port())) return;
            for (int i = 0;; ++i) {
                const std::wstring key = std::to_wstring(t) + L"-" + std::to_wstring(i % 5 == 4 ? i - 2 : i);
                const int32_t seq = 1000 + i;
                Args args = Args().Rec(Literature(L"并" + key, L"10.9/joined-" + key)).Ws(unit).Ws(user).Ws(folder);
                args.I32(0).I32(0);
                if (!p.Client().Send(10041, seq, 1, args.Bytes())) return;
                SFrame f;
                do {
                    if (!p.Client().Read(f)) return;  // the server is gone
                } while (f.id != 10041 || f.sequence != seq);
                if (f.result != 0) continue;
                std::lock_guard<std::mutex> guard(lock);
                answered.push_back(Body(f.body).Rec<SLiteratureInfo>().sLiterGuid);
                ++count;
            }
        });
    EXPECT_TRUE(WaitUntil(kDeadline, [&] { return count.load() >= 400; }));
    server.Kill();
    for (std::thread& c : clients) c.join();
    main.Client().Close();
    word.Client().Close();
    ASSERT_GE(answered.size(), 400u);

    ChildProcess again;
    ASSERT_TRUE(StartReady(again));
    Peer reader(1);
    ASSERT_TRUE(Connect(reader.Client()));
    std::set<std::wstring> listed;
    for (const SLiteratureInfo& r :
         Body(reader.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1)).body).Recs<SLiteratureInfo>())
        listed.insert(r.sLiterGuid);
    for (const std::wstring& key : answered) {
        EXPECT_TRUE(listed.count(key)) << Utf8(key) << " was answered but is not in the folder";
        EXPECT_EQ(reader.Call(10032, Args().Ws(L"").Ws(user).Ws(key).I32(-1)).result, 0) << Utf8(key);
    }
    again.Signal(SIGTERM);
    ASSERT_NE(again.Wait(kDeadline), -1);
    std::set<std::string> linkTasks;
    const std::string links = InDatabase([&](DBClient* db) {
        MYSQL* conn = db->GetConnect();
        std::string out;
        MYSQL_RES* res = nullptr;
        unsigned err = 0;
        if (storage_detail::QueryStore(conn,
                                       Sql(L"select l.literature_id from task t join category_litera l on "
                                           L"l.category_litera_id = t.guid where t.table_name = 'category_litera' "
                                           L"and t.user_id = ") + Sql::Text(conn, user),
                                       res, err) == 0) {
            storage_detail::ResultSet rs(res);
            while (rs.Next()) out += rs.Bytes(0) + "\n";
        }
        db->ReleaseConnect(conn);
        return out;
    });
    for (size_t at = 0, nl; (nl = links.find('\n', at)) != std::string::npos; at = nl + 1)
        linkTasks.insert(links.substr(at, nl - at));
    for (const std::wstring& key : answered) EXPECT_TRUE(linkTasks.count(Utf8(key))) << Utf8(key) << " has no task";
}

// A library moved to another folder after the data server ended (SIGTERM as a stop asks it to,
// SIGHUP as a closing console does) opens there with every record answered before the end, and
// its old place is neither read nor made again: the database was shut down, not left to recover
// through a log that names the table files by their old paths.
TEST_F(LibraryRequests, MovedLibraryOpensWithEveryRecord) {
    const std::wstring unit = AddUnit(L"搬家单元");
    const std::wstring folder = AddFolder(unit, L"搬家", unit);
    std::vector<std::wstring> keys = AddRecords(unit, folder, L"搬家记录", L"10.1000/moved", 20);
    const std::wstring ini = Utf8ToWide(Root() + "/Documents/Ostar/Vemo Lumio/SyncroSet.ini");
    std::filesystem::path place = std::filesystem::path(Root()) / "User/Documents/Vemo Lumio";
    int moves = 0;
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        main.Client().Close();
        word.Client().Close();
        server.Signal(sig);
        ASSERT_NE(server.Wait(kDeadline), -1);
        const std::filesystem::path moved = std::filesystem::path(Root()) / ("moved" + std::to_string(++moves)) / "Vemo Lumio";
        std::filesystem::create_directories(moved.parent_path());
        std::filesystem::rename(place, moved);
        ASSERT_TRUE(WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", (Utf8ToWide(moved.string()) + L"\\").c_str(),
                                               ini.c_str()));
        ASSERT_TRUE(StartReady(server));
        ASSERT_TRUE(Connect(main.Client()));
        std::set<std::wstring> listed;
        for (const SLiteratureInfo& r :
             Body(main.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1)).body).Recs<SLiteratureInfo>())
            listed.insert(r.sLiterGuid);
        EXPECT_EQ(listed, std::set<std::wstring>(keys.begin(), keys.end()));
        EXPECT_FALSE(std::filesystem::exists(place)) << place;
        for (const std::wstring& k : AddRecords(unit, folder, L"搬家后" + std::to_wstring(moves), L"10.1000/after" + std::to_wstring(moves) + L"-", 5))
            keys.push_back(k);
        ASSERT_TRUE(Connect(word.Client()));
        place = moved;
    }
}
