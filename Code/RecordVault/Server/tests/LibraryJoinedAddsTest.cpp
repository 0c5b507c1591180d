// Single adds (10041) sent at once over many connections, as an import sends them: the server
// stores the adds that arrive together in one transaction, and each request still gets the
// outcome it would have had alone; records that two connections add at once are stored once.
// The notices of adds stored together go out together: every connection still gets one notice
// per add, all connections in one order, and each requester its reply before its own notice.
// What survives a kill of the server among such adds is in LibraryDurabilityTest.cpp.

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"

using namespace recordvault_test;

namespace {

struct Outcome {
    int32_t result = -1;
    std::wstring key;  // the record's GUID in the reply
};

}  // namespace

// Eight connections add 25 records each at the same moment: one into a folder that does not
// exist (each add fails, and the others' adds in the same transactions are stored), two the
// same DOIs into two folders, two the same records without DOI (found by their fields) into
// two folders, the rest records of their own, one of them announcing each add. Each record is
// stored once, linked into every folder it was added to, and each add is answered as alone.
TEST_F(LibraryRequests, AddsSentTogetherAreStoredOnceEachWithTheirOwnOutcome) {
    const std::wstring unit = AddUnit(L"并发单元");
    const std::wstring a = AddFolder(unit, L"甲", unit);
    const std::wstring b = AddFolder(unit, L"乙", unit);
    constexpr int kClients = 8, kAdds = 25;
    // Per client: its folder and the record of its i-th add.
    const std::wstring missing = L"{00000000-0000-0000-0000-00000000FFFF}";
    const std::wstring folders[kClients] = {missing, a, b, a, a, a, a, b};
    auto record = [](int client, int i) {
        const std::wstring n = std::to_wstring(i);
        switch (client) {
        case 1:
        case 2:
            return Literature(L"同号" + n, L"10.77/shared-" + n);
        case 6:
        case 7: {
            SLiteratureInfo r = Literature(L"无号记录" + n, L"");
            r.sSource = L"期刊";
            r.sYear = L"2001";
            return r;
        }
        default:
            return Literature(L"各自" + std::to_wstring(client) + L"-" + n,
                              L"10.77/own-" + std::to_wstring(client) + L"-" + n);
        }
    };
    constexpr int kAnnouncing = 5;
    std::vector<std::vector<Outcome>> outcomes(kClients, std::vector<Outcome>(kAdds));
    std::vector<int> notices(kClients, 0);
    std::atomic<int> ready{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            Peer p(1);
            const bool connected = p.Client().Connect(Port());
            ++ready;
            while (ready.load() < kClients) std::this_thread::yield();
            if (!connected) return;
            for (int i = 0; i < kAdds; ++i) {
                SFrame f = p.Call(10041, Args().Rec(record(t, i)).Ws(unit).Ws(user).Ws(folders[t]).I32(0).I32(
                                             t == kAnnouncing ? 1 : 0));
                outcomes[t][i].result = f.result;
                if (f.result == 0) outcomes[t][i].key = Body(f.body).Rec<SLiteratureInfo>().sLiterGuid;
            }
            // Each announced add's notice came after its reply, on this connection too.
            for (const SFrame& f : p.early)
                if (f.id == 10166) ++notices[t];
            for (int more = kAdds - notices[t]; t == kAnnouncing && more > 0; --more) {
                SFrame f;
                if (!p.Client().Read(f)) break;
                if (f.id == 10166) ++notices[t];
            }
        });
    for (std::thread& c : clients) c.join();

    for (int i = 0; i < kAdds; ++i) EXPECT_NE(outcomes[0][i].result, 0) << "an add into a missing folder, " << i;
    std::set<std::wstring> inA, inB;
    for (int t = 1; t < kClients; ++t) {
        std::set<std::wstring> keys;
        for (int i = 0; i < kAdds; ++i) {
            EXPECT_EQ(outcomes[t][i].result, 0) << "client " << t << ", add " << i;
            EXPECT_FALSE(outcomes[t][i].key.empty()) << "client " << t << ", add " << i;
            keys.insert(outcomes[t][i].key);
            (folders[t] == a ? inA : inB).insert(outcomes[t][i].key);
        }
        EXPECT_EQ(keys.size(), static_cast<size_t>(kAdds)) << "client " << t << " was answered one record twice";
    }
    // The same DOI, or the same fields without DOI, is one record in both folders.
    for (int i = 0; i < kAdds; ++i) {
        EXPECT_EQ(outcomes[1][i].key, outcomes[2][i].key) << "DOI " << i << " was stored twice";
        EXPECT_EQ(outcomes[6][i].key, outcomes[7][i].key) << "record without DOI " << i << " was stored twice";
    }
    EXPECT_EQ(notices[kAnnouncing], kAdds);

    auto listed = [&](const std::wstring& folder) {
        std::set<std::wstring> keys;
        for (const SLiteratureInfo& r :
             Body(main.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1)).body).Recs<SLiteratureInfo>())
            keys.insert(r.sLiterGuid);
        return keys;
    };
    EXPECT_EQ(listed(a), inA);
    EXPECT_EQ(listed(b), inB);
    EXPECT_EQ(inA.size(), static_cast<size_t>(5 * kAdds));
    EXPECT_EQ(inB.size(), static_cast<size_t>(2 * kAdds));
}

// Six connections announce 30 adds each at the same moment while the main program and the
// add-in only listen. Every connection, the adding ones included, gets exactly one notice per
// add, each connection the same notices in the same order, and no adding connection sees the
// notice of its own add before that add's reply.
TEST_F(LibraryRequests, AnnouncedJoinedAddsReachAllOnceInOneOrder) {
    const std::wstring unit = AddUnit(L"通知单元");
    const std::wstring folder = AddFolder(unit, L"通知", unit);
    constexpr int kClients = 6, kAdds = 30, kTotal = kClients * kAdds;
    auto title = [](int client, int i) { return L"通知" + std::to_wstring(client) + L"-" + std::to_wstring(i); };
    auto noticeTitle = [](const SFrame& f) { return Body(f.body).Rec<SLiteratureInfo>().sTitle; };

    std::vector<std::vector<std::wstring>> seen(kClients);  // the titles of the notices, in order
    std::vector<std::vector<int>> failures(kClients);       // adds not answered with 0
    std::vector<std::vector<int>> ownNoticeFirst(kClients);  // adds whose notice came before the reply
    std::atomic<int> ready{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            Peer p(1);
            // A request first, so that the connection gets the notices of every add.
            const bool connected = p.Client().Connect(Port()) && p.NothingWaiting();
            ++ready;
            while (ready.load() < kClients) std::this_thread::yield();
            if (!connected) return;
            auto take = [&](const SFrame& f) {
                if (f.id == 10166) seen[t].push_back(noticeTitle(f));
            };
            for (int i = 0; i < kAdds; ++i) {
                SFrame f = p.Call(10041, Args().Rec(Literature(title(t, i), L"")).Ws(unit).Ws(user).Ws(folder).I32(0).I32(1));
                if (f.result != 0) failures[t].push_back(i);
                for (const SFrame& early : p.early) {
                    if (early.id == 10166 && noticeTitle(early) == title(t, i)) ownNoticeFirst[t].push_back(i);
                    take(early);
                }
                p.early.clear();
            }
            for (SFrame f; static_cast<int>(seen[t].size()) < kTotal && p.Client().Read(f);) take(f);
        });
    for (std::thread& c : clients) c.join();

    auto listen = [&](Peer& peer) {
        std::vector<std::wstring> titles;
        for (const SFrame& f : peer.early)
            if (f.id == 10166) titles.push_back(noticeTitle(f));
        peer.early.clear();
        for (SFrame f; static_cast<int>(titles.size()) < kTotal && peer.Client().Read(f);)
            if (f.id == 10166) titles.push_back(noticeTitle(f));
        return titles;
    };
    const std::vector<std::wstring> inMain = listen(main), inWord = listen(word);

    std::set<std::wstring> every;
    for (int t = 0; t < kClients; ++t)
        for (int i = 0; i < kAdds; ++i) every.insert(title(t, i));
    EXPECT_EQ(std::set<std::wstring>(inMain.begin(), inMain.end()), every);
    EXPECT_EQ(inMain.size(), static_cast<size_t>(kTotal)) << "an add was announced twice or not at all";
    EXPECT_EQ(inWord, inMain);
    for (int t = 0; t < kClients; ++t) {
        EXPECT_TRUE(failures[t].empty()) << "client " << t << ", first failed add " << failures[t].front();
        EXPECT_TRUE(ownNoticeFirst[t].empty()) << "client " << t << " saw the notice of add " << ownNoticeFirst[t].front()
                                               << " before its reply";
        EXPECT_EQ(seen[t], inMain) << "client " << t;
    }
    // Nothing more follows on the listening connections.
    EXPECT_TRUE(main.NothingWaiting());
    EXPECT_TRUE(word.NothingWaiting());
}
