// The database start on a data folder in each state: none, complete, missing a definition
// file, missing a tablespace file, left with a stale creation mark. Each case runs the real
// data server on its own root.

#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "Code/RecordVault/ServerTests/support/ServerFixture.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

using namespace recordvault_test;
namespace fs = std::filesystem;

namespace {

struct Posted {
    bool got = false;
    WPARAM w = 0;
    LPARAM l = 0;
} g_posted;

LRESULT CALLBACK InitWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER + 1035) {
        g_posted = {true, w, l};
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = vemo::test::ReadFile(e.path());
    return files;
}

std::vector<std::string> LinesOf(const std::string& text, const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace

class DbStart : public QuickServerTest {
protected:
    fs::path DataDir() const { return fs::path(Root()) / "User/Documents/Vemo Lumio/vunlibrary/data"; }
    fs::path TableFile(const std::string& name) const { return DataDir() / "zy" / name; }
    std::wstring MarksFile() const {
        return vemo::text::Utf8ToWide(Root() + "/Documents/Ostar/Vemo Lumio/SyncroSet.ini");
    }
    std::string Mark(const wchar_t* section, const wchar_t* key) const {
        wchar_t buf[260] = {};
        GetPrivateProfileStringW(section, key, L"", buf, 260, MarksFile().c_str());
        return vemo::text::WideToUtf8(buf);
    }
    void SetMark(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        fs::create_directories(fs::path(Root()) / "Documents/Ostar/Vemo Lumio");
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, MarksFile().c_str()));
    }
    std::string Tool() const { return Program("vemo_recordvault_schema"); }
    // A database at `version` with the schema tool's rows, ended cleanly.
    void Prepare(int version) {
        ASSERT_EQ(vemo::test::RunProgram(Tool(), {"prepare", std::to_string(version), Root() + "/prepared.txt"}), 0);
    }
    std::string Describe(const std::string& name) {
        const std::string path = Root() + "/" + name;
        EXPECT_EQ(vemo::test::RunProgram(Tool(), {"describe", path}), 0);
        return vemo::test::ReadFile(path);
    }
    void StartAndStop() {
        ChildProcess server;
        ASSERT_TRUE(StartReady(server));
        FrameClient c;
        ASSERT_TRUE(Connect(c));
        EXPECT_TRUE(c.Ping(1));
        server.Signal(SIGTERM);
        ASSERT_NE(server.Wait(kDeadline), -1);
    }
    // Starts the data server and expects it to end without becoming ready.
    void StartExpectingFailure() {
        ChildProcess server;
        ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
        const int code = server.Wait(kStartDeadline);
        EXPECT_NE(code, -1);
        EXPECT_NE(code, 0);
        EXPECT_FALSE(MutexExists(kReadyMutex));
    }
};

TEST_F(DbStart, NoDataFolderCreatesTheDatabaseAndClearsTheMark) {
    ASSERT_FALSE(fs::exists(DataDir()));
    StartAndStop();
    EXPECT_EQ(Mark(L"create_db", L"start_create_db"), "0");
    EXPECT_TRUE(fs::exists(TableFile("vun_sync.ibd")));
    EXPECT_EQ(LinesOf(Describe("after.txt"), {"version|"}), std::vector<std::string>{"version|1|9"});
}

// vun_info belongs to every version and is missed before the server starts; vun_sync only to
// version 8 and later, so it is missed once the server runs and the repair needs a new process.
class DbRepair : public DbStart, public ::testing::WithParamInterface<const char*> {};

TEST_P(DbRepair, MissingDefinitionIsRepairedOverTwoStartsIntoTheNextFreeName) {
    const std::string table = GetParam();
    Prepare(9);
    const std::string before = Describe("before.txt");
    fs::create_directories(DataDir().string() + "_recover");
    fs::create_directories(DataDir().string() + "_recover(1)");
    ASSERT_TRUE(fs::remove(TableFile(table + ".frm")));

    StartExpectingFailure();  // first phase: folder moved aside, equivocal tables carried
    const fs::path moved = DataDir().string() + "_recover(2)";
    EXPECT_TRUE(fs::exists(moved / "zy" / (table + ".ibd")));
    EXPECT_FALSE(fs::exists(moved / "zy" / (table + ".frm")));
    EXPECT_EQ(Mark(L"recover_db", L"start_recover_db"), "1");
    EXPECT_EQ(Mark(L"recover_db", L"import_equivocal_table"), "1");
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path").empty(), false);

    StartAndStop();  // second phase
    for (auto [section, key] : {std::pair{L"recover_db", L"start_recover_db"}, {L"recover_db", L"import_equivocal_table"},
                                {L"create_db", L"start_create_db"}})
        EXPECT_EQ(Mark(section, key), "0") << vemo::text::WideToUtf8(key);
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path"), "");
    EXPECT_EQ(Mark(L"create_table_sql", L"litera_info"), "");
    const std::string after = Describe("after.txt");
    const std::vector<std::string> kinds = {"column|", "index|", "version|", "unit|"};
    EXPECT_EQ(LinesOf(after, kinds), LinesOf(before, kinds));
    EXPECT_FALSE(LinesOf(after, {"unit|"}).empty());
    EXPECT_TRUE(fs::exists(TableFile(table + ".frm")));
}

INSTANTIATE_TEST_SUITE_P(Table, DbRepair, ::testing::Values("vun_info", "vun_sync"));

TEST_F(DbStart, MissingTablespaceStopsWithFilesUntouchedAndNotifies) {
    Prepare(9);
    ASSERT_TRUE(fs::remove(TableFile("note_sort.ibd")));
    const auto before = Snapshot(DataDir());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InitWindowProc;
    wc.lpszClassName = L"DbStartInitWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND window = CreateWindowExW(0, L"DbStartInitWindow", L"Vemo Lumio3.3数据初始化", 0, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_posted = Posted();

    StartExpectingFailure();
    ASSERT_TRUE(WaitUntil(kDeadline, [] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return g_posted.got;
    }));
    EXPECT_EQ(g_posted.w, 3u);
    EXPECT_EQ(g_posted.l, 9);
    EXPECT_EQ(Snapshot(DataDir()), before);
    EXPECT_FALSE(fs::exists(DataDir().string() + "_recover"));
    DestroyWindow(window);
}

TEST_F(DbStart, StaleCreationMarkMovesTheFolderAsideInsteadOfDeletingIt) {
    Prepare(9);
    fs::create_directories(DataDir().string() + "_create");
    SetMark(L"create_db", L"start_create_db", L"1");
    StartAndStop();
    EXPECT_EQ(Mark(L"create_db", L"start_create_db"), "0");
    EXPECT_TRUE(fs::exists(DataDir().string() + "_create(1)/zy/vun_info.ibd"));
    StartAndStop();  // the cleared mark leaves the new folder alone
    EXPECT_FALSE(fs::exists(DataDir().string() + "_create(2)"));
}

TEST_F(DbStart, RepairFromAVanishedFolderClearsItsMarksAndFailsOnce) {
    Prepare(9);
    const auto before = Snapshot(DataDir());
    SetMark(L"recover_db", L"start_recover_db", L"1");
    SetMark(L"recover_db", L"import_equivocal_table", L"1");
    SetMark(L"recover_db", L"old_db_path", vemo::text::Utf8ToWide(Root() + "/gone").c_str());
    StartExpectingFailure();
    EXPECT_EQ(Mark(L"recover_db", L"start_recover_db"), "0");
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path"), "");
    EXPECT_EQ(Snapshot(DataDir()), before);
    StartAndStop();
}
