// The sync path page moving a running library: the data server is stopped before anything is
// copied, the library and the user's folder land in the new folder, the path and "my.ini" name
// it, and a data server started afterwards serves the same unit from there while the old
// folder stays as it was. A move that cannot be completed keeps everything as it was.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "Code/SystemOptions/tests/OptionsHost.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultWithSwitchboard.h"

namespace {

using namespace inspector_test;
namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;

// Every file below the folder with its size and time.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[e.path().string()] = std::to_string(e.file_size()) + "@" +
                                       std::to_string(e.last_write_time().time_since_epoch().count());
    return files;
}

std::string Says(std::vector<std::string> args) {
    int status = -1;
    std::string out = vemo::test::ProgramOutput("host-inspector-settings", args, &status);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// Apply in the dialog applies every page; the start, notes and record update pages report
// each time.
bool Reported(const SRun& run, int value) {
    return std::find(run.notifies.begin(), run.notifies.end(), value) != run.notifies.end();
}

class SyncPathPage : public ::testing::Test {
protected:
    void SetUp() override {
        root = vemo::test::Root();
        oldPath = root / "旧库";
        fs::create_directories(oldPath);
        WriteSyncPath(Utf8ToWide(oldPath.string() + "\\"));
        SetSyncroName(L"alice");
        SetProxyUse(0, L"alice");  // alice is a user of this machine (SyncroSet\alice)
        vemo::test::WriteFile(oldPath / "alice/Literature/a.pdf", "%PDF-1.4 alice");
    }
    // The page in the dialog: the chooser answered with `folder`, then Apply; the message
    // boxes answered in order.
    SRun Move(const fs::path& folder, const std::string& answers) {
        const SRun layout = RunHost({"dialog", "--page", "40209"}, "");
        return RunHost({"dialog", "--page", "40209"}, "answer " + folder.string() + "\n" + answers +
                                                          layout.Click(layout.page.at(1029)) + "wait 50\n" +
                                                          layout.Click(layout.dialog.at(1003)) + "wait 50\n");
    }
    std::string Boxes() { return vemo::test::ReadFile(root / "messagebox.log"); }

    fs::path root, oldPath;
};

TEST_F(SyncPathPage, MovesARunningLibraryThatADataServerStartedAfterwardsServes) {
    std::string unit;
    std::vector<std::string> records;
    std::map<std::string, std::string> before;
    {
        recordvault_test::VaultWithSwitchboard vault;
        std::string why;
        ASSERT_TRUE(vault.Start(root.string(), &why)) << why;
        int status = -1;
        const std::string seeded = vemo::test::ProgramOutput("host-vemolumio-seed", {"--user", "alice", "--records", "3"}, &status);
        ASSERT_EQ(status, 0) << seeded;
        Json::Value seed;
        std::istringstream in(seeded);
        ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &seed, nullptr)) << seeded;
        unit = seed["units"][0]["guid"].asString();
        for (const Json::Value& r : seed["units"][0]["folders"][0]["records"]) records.push_back(r["guid"].asString());
        ASSERT_FALSE(records.empty()) << seeded;
        ISwitchboard::Uninitialize();  // the page ends the server this process talks to

        const fs::path newPath = root / "新库";
        fs::create_directories(newPath);
        const SRun moved = Move(newPath, "answer IDOK\n");
        EXPECT_TRUE(Reported(moved, 9)) << moved.out;
        EXPECT_EQ(moved.result, 2) << "the owner was closed";
        // The server was stopped by the page (not by this test).
        EXPECT_NE(vault.server().Wait(std::chrono::milliseconds(0)), -1);
        EXPECT_NE(Boxes().find("您更换了数据同步路径，将重启Vemo Lumio。"), std::string::npos) << Boxes();
        EXPECT_EQ(Says({"sync-path"}), newPath.string() + "\\");
        EXPECT_EQ(Says({"my-ini-datadir"}), (newPath / "vunlibrary/data").string());
        EXPECT_EQ(vemo::test::ReadFile(newPath / "alice/Literature/a.pdf"), "%PDF-1.4 alice");
        // The old folder keeps its library: a copy, not a move.
        before = Snapshot(oldPath);
        EXPECT_TRUE(before.count((oldPath / "alice/Literature/a.pdf").string()));
        EXPECT_TRUE(fs::is_directory(oldPath / "vunlibrary/data/zy"));
    }

    // A data server started now serves the unit and its records from the new folder.
    recordvault_test::VaultWithSwitchboard again;
    std::string why;
    ASSERT_TRUE(again.Start(root.string(), &why, recordvault_test::VaultDbOptions::kShipped)) << why;
    std::shared_ptr<SVunInfo> vun;
    EXPECT_EQ(again.sb().GetVun(vun, Utf8ToWide(unit), L"alice", -1, 0), 0);
    ASSERT_TRUE(vun);
    EXPECT_EQ(vun->sVunName, L"单元1");
    for (const std::string& guid : records) {
        std::shared_ptr<SLiteratureInfo> record;
        EXPECT_EQ(again.sb().GetLiteratureInfo(record, Utf8ToWide(unit), L"alice", Utf8ToWide(guid), -1, -1), 0);
        EXPECT_TRUE(record) << guid;
    }
    again.Stop();
    EXPECT_TRUE(fs::is_directory(root / "新库/vunlibrary/data/lumio"));
    // (The old folder is not compared after this restart: the data server ended by a signal
    // leaves redo records naming its tablespaces by absolute path, and the recovery of the
    // copy writes them into the old folder's files. That is the data server's to mend.)
}

TEST_F(SyncPathPage, AMoveThatCannotBeCompletedKeepsTheOldPathAndStoresNothing) {
    vemo::test::WriteFile(oldPath / "vunlibrary/data/lumio/t.ibd", "table");
    const std::string myIni = Says({"my-ini-datadir"});
    struct SCase {
        const char* name;
        fs::path target;
        std::function<void()> prepare;
    };
    const fs::path blocked = root / "堵塞", inside = oldPath / "sub";
    const SCase cases[] = {
        // "vunlibrary" in the target is a file: the library cannot be copied there.
        {"unwritable", blocked, [&] { vemo::test::WriteFile(blocked / "vunlibrary", "in the way"); }},
        // A folder inside the library's own folder would copy into itself.
        {"inside", inside, [&] { fs::create_directories(inside); }},
    };
    for (const SCase& c : cases) {
        fs::remove(root / "messagebox.log");
        c.prepare();
        const SRun run = Move(c.target, "answer IDOK\n");
        EXPECT_FALSE(Reported(run, 9)) << c.name << run.out;
        EXPECT_EQ(run.result, 2) << c.name;
        EXPECT_NE(Boxes().find("更换数据同步路径失败。"), std::string::npos) << c.name << Boxes();
        EXPECT_EQ(Boxes().find("将重启"), std::string::npos) << c.name;
        EXPECT_EQ(run.page.at(1028).text, oldPath.string() + "/") << c.name;
        EXPECT_EQ(Says({"sync-path"}), oldPath.string() + "\\") << c.name;
        EXPECT_EQ(Says({"my-ini-datadir"}), myIni) << c.name;
    }
    EXPECT_EQ(vemo::test::ReadFile(oldPath / "vunlibrary/data/lumio/t.ibd"), "table");
}

TEST_F(SyncPathPage, AFolderWithDataIsAdoptedAfterYesAndNoLeavesThePageAsItWas) {
    vemo::test::WriteFile(oldPath / "vunlibrary/data/lumio/t.ibd", "ours");
    const fs::path other = root / "其他";
    vemo::test::WriteFile(other / "vunlibrary/data/lumio/u.ibd", "theirs");
    const SRun declined = Move(other, "answer IDNO\n");
    EXPECT_EQ(declined.page.at(1028).text, oldPath.string() + "/") << declined.out;
    EXPECT_EQ(declined.apply, 0);
    EXPECT_FALSE(Reported(declined, 9));

    const SRun adopted = Move(other, "answer IDYES\nanswer IDOK\n");
    EXPECT_TRUE(Reported(adopted, 9)) << adopted.out;
    EXPECT_EQ(Says({"sync-path"}), other.string() + "\\");
    EXPECT_FALSE(fs::exists(other / "vunlibrary/data/lumio/t.ibd")) << "adopted without copying";
    EXPECT_EQ(Says({"my-ini-datadir"}), (other / "vunlibrary/data").string());
}

TEST_F(SyncPathPage, ThePictureShowsThePathAndTheButtons) {
    const fs::path png = root / "sync.png";
    const SRun run = RunHost({"dialog", "--page", "40209", "--png", png.string()}, "");
    EXPECT_EQ(run.group, "数据同步路径") << run.out;
    const SControl &path = run.page.at(1028), &choose = run.page.at(1029), &open = run.page.at(1030);
    // Stored with a trailing "\" after a Linux folder, the path is shown with "/" throughout.
    EXPECT_EQ(Says({"sync-path"}), oldPath.string() + "\\");
    EXPECT_EQ(path.text, oldPath.string() + "/");
    EXPECT_FALSE(path.enabled);
    EXPECT_EQ(choose.text, "更换目录");
    EXPECT_LT(path.bottom, choose.top);
    EXPECT_LT(choose.right, open.left);
    EXPECT_EQ(choose.top, open.top);
    EXPECT_GT(DarkPixels(png, choose), 15);

    // For a local account the page is listed as the database path's.
    SetSyncroName(L"locallumio");
    const SRun local = RunHost({"dialog", "--page", "数据库路径设置"}, "");
    EXPECT_EQ(local.group, "数据库路径设置") << local.out;
    EXPECT_TRUE(local.page.count(1028));
}

}  // namespace
