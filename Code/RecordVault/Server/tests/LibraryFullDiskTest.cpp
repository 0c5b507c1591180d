// The data server whose data folder lies on a disk that fills up while records are added: the
// server stays up, every add it answered is stored, every add it could not store is answered
// with the cause (ERROR_DISK_FULL, whose system text the clients show), and once room is made
// the next adds are stored again.
//
// The small disk is a tmpfs mounted over the data folder in a mount namespace of the server's
// own (unshare, as root), its files copied in fully allocated, as the server's own files are on
// a real disk, and a filler file taking all but a little of its room.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"
#include "tests/support/NeededTools.h"
#include "tests/support/ProcessLog.h"

using namespace recordvault_test;

namespace {

constexpr int32_t kDiskFull = 112;  // ERROR_DISK_FULL

// The data folder the ready database was laid into.
std::string DataFolderOf(const std::string& root) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_directory() && e.path().filename() == "data" && e.path().parent_path().filename() == "vunlibrary")
            return e.path().string();
    return {};
}

// A record whose abstract (60 KB) the database keeps apart from its row: undoing such an add
// takes the database room of its own.
SLiteratureInfo BulkyLiterature(const std::wstring& title, const std::wstring& doi) {
    SLiteratureInfo r = Literature(title, doi);
    r.sSummary = std::wstring(20000, L'摘');
    return r;
}

class FullDisk : public LibraryRequests {
protected:
    static constexpr int kDiskMb = 96;
    // The server keeps 36 MB free (the shared tablespace's step, 4 MB in the tests' options, and
    // 32 MB); 4 MB beyond them are left for the records.
    static constexpr int kFreeKb = 40 * 1024;

    void SetUp() override {
        if (!vemo::test::Needs(geteuid() == 0, "needs root to mount a small disk in a namespace of its own"))
            GTEST_SKIP() << "needs root to mount a small disk in a namespace of its own";
        LibraryRequests::SetUp();
    }

    ::testing::AssertionResult StartServer(ChildProcess& p) override {
        m_data = DataFolderOf(Root());
        if (m_data.empty()) return ::testing::AssertionFailure() << "no data folder in the root";
        const std::string script =
            "set -e\n"
            "D=\"$1\"\n"
            "cp -a --sparse=never \"$D\" \"$D.disk\"\n"
            "mount -t tmpfs -o size=" + std::to_string(kDiskMb) + "m,mode=0755 tmpfs \"$D\"\n"
            "cp -a --sparse=never \"$D.disk/.\" \"$D/\"\n"
            "rm -rf \"$D.disk\"\n"
            "exec \"$2\"\n";
        if (!p.Start("/usr/bin/unshare",
                     {"--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh", m_data, Program("RecordVault")},
                     Output()))
            return ::testing::AssertionFailure() << "cannot start the server in a namespace of its own";
        if (!WaitForMutex(kReadyMutex, kStartDeadline, &p))
            return ::testing::AssertionFailure() << "the server on the small disk did not become ready (exit "
                                                 << p.Wait(milliseconds(0)) << ")";
        return ::testing::AssertionSuccess();
    }

    // Runs a shell script in the mount namespace of the server `p`, the data folder its first
    // argument, under the server's root (entering a mount namespace takes its root otherwise,
    // which in a chroot is not the server's).
    bool InNamespaceOf(ChildProcess& p, const std::string& script) {
        ChildProcess sh;
        return sh.Start("/usr/bin/nsenter", {"--target", std::to_string(p.Pid()), "--mount", "--root", "/bin/sh", "-c",
                                             script, "sh", m_data}) &&
               sh.Wait(kDeadline) == 0;
    }

    // Takes all but kFreeKb of the room left on the server's disk.
    bool FillDisk() {
        return InNamespaceOf(server, "avail=$(df -k --output=avail \"$1\" | tail -n 1); fallocate -l $(( (avail - " +
                                         std::to_string(kFreeKb) + ") * 1024 )) \"$1/filler\"");
    }
    bool MakeRoom() { return InNamespaceOf(server, "rm \"$1/filler\""); }

    void TearDown() override {
        if (HasFailure()) {
            // Its log, once the server has ended and written it out.
            server.Signal(SIGTERM);
            server.Wait(kDeadline);
            std::cerr << "---- logs:\n" << vemo::test::ProcessLogText() << "----\n";
        }
        LibraryRequests::TearDown();
    }

    std::string m_data;
};

}  // namespace

// Eight connections add records at once, as an import sends them, until the disk is full. Each
// add is answered with success or with ERROR_DISK_FULL, never with an unknown error; the
// server stays up; every answered record is in the folder; a single add and a batch add on the
// full disk fail the same way; once room is made, adds are stored again.
TEST_F(FullDisk, AddsOnAFullDiskNameItAndTheServerStaysUp) {
    const std::wstring unit = AddUnit(L"满盘单元");
    const std::wstring folder = AddFolder(unit, L"满盘", unit);
    ASSERT_TRUE(FillDisk());
    constexpr int kClients = 8, kMostAdds = 3000, kFailuresEach = 5;
    std::vector<std::vector<std::wstring>> stored(kClients);
    std::vector<std::map<int32_t, int>> failures(kClients);
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            Peer p(1);
            if (!p.Client().Connect(Port())) return;
            int failed = 0;
            for (int i = 0; i < kMostAdds && failed < kFailuresEach; ++i) {
                const std::wstring n = std::to_wstring(t) + L"-" + std::to_wstring(i);
                SFrame f = p.Call(10041, Args().Rec(BulkyLiterature(L"满" + n, L"10.55/full-" + n)).Ws(unit).Ws(user)
                                             .Ws(folder).I32(0).I32(0));
                if (f.id != 10041) return;  // no reply: the server is gone
                if (f.result == 0) {
                    stored[t].push_back(Body(f.body).Rec<SLiteratureInfo>().sLiterGuid);
                } else {
                    ++failures[t][f.result];
                    ++failed;
                }
            }
        });
    for (std::thread& c : clients) c.join();
    ASSERT_TRUE(server.Running()) << "the server ended when its disk filled";

    std::set<std::wstring> answered;
    std::map<int32_t, int> results;
    for (int t = 0; t < kClients; ++t) {
        answered.insert(stored[t].begin(), stored[t].end());
        for (const auto& [code, count] : failures[t]) results[code] += count;
    }
    EXPECT_GT(answered.size(), 20u) << "the disk filled before the import began";
    EXPECT_EQ(results, (std::map<int32_t, int>{{kDiskFull, kClients * kFailuresEach}}))
        << "every add that was not stored names the full disk";

    // Every answered record is there.
    SFrame list = main.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1));
    ASSERT_EQ(list.result, 0);
    std::set<std::wstring> listed;
    for (const SLiteratureInfo& r : Body(list.body).Recs<SLiteratureInfo>()) listed.insert(r.sLiterGuid);
    size_t missing = 0;
    for (const std::wstring& key : answered) missing += listed.count(key) == 0;
    EXPECT_EQ(missing, 0u) << "of " << answered.size() << " answered adds, listed " << listed.size();

    // One add alone, and one batch of adds, on the full disk.
    SFrame one = main.Call(10041, Args().Rec(BulkyLiterature(L"满-单", L"10.55/full-one")).Ws(unit).Ws(user).Ws(folder)
                                      .I32(0).I32(0));
    EXPECT_EQ(one.result, kDiskFull);
    SFrame many = main.Call(10042, Args().Recs(std::vector<SLiteratureInfo>{BulkyLiterature(L"满-批a", L"10.55/full-a"),
                                                                            BulkyLiterature(L"满-批b", L"10.55/full-b")})
                                       .Ws(unit).Ws(user).Ws(folder).I32(0));
    EXPECT_EQ(many.result, kDiskFull);
    ASSERT_TRUE(server.Running());

    ASSERT_TRUE(MakeRoom());
    SFrame again = main.Call(10041, Args().Rec(BulkyLiterature(L"满-后", L"10.55/full-after")).Ws(unit).Ws(user)
                                        .Ws(folder).I32(0).I32(0));
    ASSERT_EQ(again.result, 0) << "an add after room was made";
    answered.insert(Body(again.body).Rec<SLiteratureInfo>().sLiterGuid);
    listed.clear();
    for (const SLiteratureInfo& r :
         Body(main.Call(10029, Args().Ws(unit).Ws(user).Ws(folder).I32(-1).I32(-1)).body).Recs<SLiteratureInfo>())
        listed.insert(r.sLiterGuid);
    EXPECT_EQ(listed, answered);
}
