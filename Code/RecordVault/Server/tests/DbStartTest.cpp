// The database start on a data folder in each state: none, complete, at an old version,
// missing a definition file, missing a tablespace file, left with a stale creation mark, and
// a start ended by SIGKILL at each step of a creation, an upgrade and a repair. Each case runs
// the real data server on its own root.

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

using namespace recordvault_test;
namespace fs = std::filesystem;

namespace {

// Holds the last message InitWindowProc caught. It is a global because a window procedure gets no
// pointer to the test. No lock is needed, since the procedure runs on the test's own thread when
// that thread dispatches messages.
struct Posted {
    bool got = false;
    WPARAM w = 0;
    LPARAM l = 0;
} g_posted;

LRESULT CALLBACK InitWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // Just this message is recorded. The others must reach DefWindowProcW, creation messages
    // included: answering WM_NCCREATE with 0 would make CreateWindowExW return null.
    if (m == WM_USER + 1035) {
        g_posted = {true, w, l};
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Maps each regular file's path relative to `dir` to its whole content, so comparing two snapshots
// with == finds added, removed, renamed and changed files. Empty folders leave no trace in it.
// `dir` must exist, or the iterator throws.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = vemo::test::ReadFile(e.path());
    return files;
}

// Keeps the lines that begin with one of the prefixes, in the order of the text, so comparing two
// results is sensitive to order. A line matching two prefixes would be added twice; pass prefixes
// that exclude each other.
std::vector<std::string> LinesOf(const std::string& text, const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace

// Helpers to put a data folder and the marks file into a given state, run the server on them and
// read the result back. The ASSERT macros in the void helpers return from the helper alone: after
// a failure there the calling test goes on with its next line.
class DbStart : public QuickServerTest {
protected:
    bool StartsOnEmptyRoot() const override { return true; }
    fs::path DataDir() const { return fs::path(Root()) / "User/Documents/Vemo Lumio/vunlibrary/data"; }
    fs::path TableFile(const std::string& name) const { return DataDir() / "zy" / name; }
    std::wstring MarksFile() const {
        return vemo::text::Utf8ToWide(Root() + "/Documents/Ostar/Vemo Lumio/SyncroSet.ini");
    }
    // An absent file, section or key reads as "", the default given here. A test expecting "0"
    // therefore proves that the key holds a written value, while one expecting "" can't tell an
    // emptied key from one that was never set. Values longer than 259 characters are cut.
    std::string Mark(const wchar_t* section, const wchar_t* key) const {
        wchar_t buf[260] = {};
        GetPrivateProfileStringW(section, key, L"", buf, 260, MarksFile().c_str());
        return vemo::text::WideToUtf8(buf);
    }
    void SetMark(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
        // WritePrivateProfileStringW makes the file when it is absent, but not the folders above
        // it.
        fs::create_directories(fs::path(Root()) / "Documents/Ostar/Vemo Lumio");
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, MarksFile().c_str()));
    }
    std::string Tool() const { return Program("host-recordvault-schema"); }
    // A database at `version` with the schema tool's rows (and `records` records), ended cleanly.
    void Prepare(int version, int records = 0) {
        std::vector<std::string> args = {"prepare", std::to_string(version), Root() + "/prepared.txt"};
        if (records > 0) args.push_back(std::to_string(records));
        ASSERT_EQ(vemo::test::RunProgram(Tool(), args), 0);
    }
    // Row counts and checksums of every table but db_version, over the columns of `reference`
    // when given.
    std::vector<std::string> Checksums(const std::string& name, const std::string& reference = "") {
        const std::string path = Root() + "/" + name;
        std::vector<std::string> args = {"checksum", path};
        // The reference is the output file of an earlier call under the same root and must already
        // exist. With it, an old and an upgraded database are summed over the same columns, so
        // columns a newer version adds don't change the result.
        if (!reference.empty()) args.push_back(Root() + "/" + reference);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_EQ(vemo::test::RunProgram(Tool(), args), 0);
        std::vector<std::string> lines = LinesOf(vemo::test::ReadFile(path), {"sum|"});
        // The version row changes in an upgrade and would spoil a comparison of before and after.
        // The closing bar in the prefix keeps tables whose names merely begin with db_version.
        std::erase_if(lines, [](const std::string& l) { return l.rfind("sum|db_version|", 0) == 0; });
        return lines;
    }
    std::string Describe(const std::string& name) {
        const std::string path = Root() + "/" + name;
        EXPECT_EQ(vemo::test::RunProgram(Tool(), {"describe", path}), 0);
        return vemo::test::ReadFile(path);
    }
    // Returns after the process has ended, so a test may read the database files or run the schema
    // tool straight afterwards.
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
        // Two different failures are told apart: -1 means no exit was seen within the deadline,
        // and 0 would be a normal end, which a refused start must not report.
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
    // The whole list is compared, so a second version line would fail as well as a wrong number.
    EXPECT_EQ(LinesOf(Describe("after.txt"), {"version|"}), std::vector<std::string>{"version|1|9"});
}

// vun_info belongs to every version and is missed before the server starts; vun_sync only to
// version 8 and later, so it is missed once the server runs and the repair needs a new process.
class DbRepair : public DbStart, public ::testing::WithParamInterface<const char*> {};

TEST_P(DbRepair, MissingDefinitionIsRepairedOverTwoStartsIntoTheNextFreeName) {
    const std::string table = GetParam();
    Prepare(9);
    const std::string before = Describe("before.txt");
    // With `_recover` and `_recover(1)` taken, the next free name is `_recover(2)`, which is where
    // the moved folder is looked for below.
    fs::create_directories(DataDir().string() + "_recover");
    fs::create_directories(DataDir().string() + "_recover(1)");
    // Only the definition goes; the table's .ibd stays behind, and the moved folder must show the
    // same pair of states after the first start.
    ASSERT_TRUE(fs::remove(TableFile(table + ".frm")));

    StartExpectingFailure();  // first phase: folder moved aside, equivocal tables carried
    const fs::path moved = DataDir().string() + "_recover(2)";
    EXPECT_TRUE(fs::exists(moved / "zy" / (table + ".ibd")));
    EXPECT_FALSE(fs::exists(moved / "zy" / (table + ".frm")));
    // These marks carry the repair over to the next process: the second start finds in them that a
    // repair is under way and which folder to take the data from.
    EXPECT_EQ(Mark(L"recover_db", L"start_recover_db"), "1");
    EXPECT_EQ(Mark(L"recover_db", L"import_equivocal_table"), "1");
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path").empty(), false);

    StartAndStop();  // second phase
    // The first entry names std::pair, which turns the literals into pointers; the bare braces
    // after it take that same type although their strings differ in length.
    for (auto [section, key] : {std::pair{L"recover_db", L"start_recover_db"}, {L"recover_db", L"import_equivocal_table"},
                                {L"create_db", L"start_create_db"}})
        EXPECT_EQ(Mark(section, key), "0") << vemo::text::WideToUtf8(key);
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path"), "");
    EXPECT_EQ(Mark(L"create_table_sql", L"litera_info"), "");
    const std::string after = Describe("after.txt");
    const std::vector<std::string> kinds = {"column|", "index|", "version|", "unit|"};
    EXPECT_EQ(LinesOf(after, kinds), LinesOf(before, kinds));
    // Without this, the comparison above would also pass if neither database had a single unit
    // line.
    EXPECT_FALSE(LinesOf(after, {"unit|"}).empty());
    EXPECT_TRUE(fs::exists(TableFile(table + ".frm")));
}

INSTANTIATE_TEST_SUITE_P(Table, DbRepair, ::testing::Values("vun_info", "vun_sync"));

TEST_F(DbStart, MissingTablespaceStopsWithFilesUntouchedAndNotifies) {
    Prepare(9);
    ASSERT_TRUE(fs::remove(TableFile("note_sort.ibd")));
    // Taken after the removal, so the expected state is the damaged folder itself: the server may
    // neither recreate the file nor touch the others.
    const auto before = Snapshot(DataDir());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = InitWindowProc;
    wc.lpszClassName = L"DbStartInitWindow";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // The window must exist before the server starts, or there is nothing to notify. It has no
    // visible style and no size, so nothing appears on the screen.
    HWND window = CreateWindowExW(0, L"DbStartInitWindow", L"Vemo Lumio3.3数据初始化", 0, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    g_posted = Posted();

    StartExpectingFailure();
    // While the server ran, this thread was waiting for its exit and dispatched nothing, so a
    // posted message is still in the queue. It reaches InitWindowProc only through this loop.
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
    // Takes the first name for a folder set aside, so the old database has to land in
    // `_create(1)`.
    fs::create_directories(DataDir().string() + "_create");
    // The database is complete; the mark alone makes it look like a creation that never finished.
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
    // The path is never created, so the second phase these marks ask for has no source to read.
    SetMark(L"recover_db", L"old_db_path", vemo::text::Utf8ToWide(Root() + "/gone").c_str());
    StartExpectingFailure();
    EXPECT_EQ(Mark(L"recover_db", L"start_recover_db"), "0");
    EXPECT_EQ(Mark(L"recover_db", L"old_db_path"), "");
    // Byte for byte equality shows that the failed start changed nothing in the data folder.
    EXPECT_EQ(Snapshot(DataDir()), before);
    // The failure doesn't repeat: with the marks reset, the same folder opens as an ordinary
    // database.
    StartAndStop();
}

TEST_F(DbStart, UpgradeFromAVanishedFolderClearsItsMarksAndFailsOnce) {
    Prepare(9);
    const auto before = Snapshot(DataDir());
    SetMark(L"update_db", L"start_update_db", L"1");
    SetMark(L"create_db", L"start_create_db", L"1");  // the data folder is the new one
    SetMark(L"update_db", L"old_db_path", vemo::text::Utf8ToWide(Root() + "/gone").c_str());
    StartExpectingFailure();
    // Both marks have to go. A start_create_db left at 1 would make the next start move this good
    // folder aside, as the stale mark test shows.
    for (auto [section, key] : {std::pair{L"update_db", L"start_update_db"}, {L"create_db", L"start_create_db"}})
        EXPECT_EQ(Mark(section, key), "0") << vemo::text::WideToUtf8(key);
    EXPECT_EQ(Mark(L"update_db", L"old_db_path"), "");
    EXPECT_EQ(Snapshot(DataDir()), before);
    StartAndStop();
}

// The records of an old database reach the newest schema through a new data folder: the old
// folder is moved aside untouched and every table keeps its rows.
class DbUpgrade : public DbStart, public ::testing::WithParamInterface<int> {};

TEST_P(DbUpgrade, OldDatabaseIsUpgradedThroughANewFolderWithEveryRow) {
    Prepare(GetParam(), 1000);
    const std::vector<std::string> before = Checksums("before.txt");
    // Two empty lists would compare equal at the end and prove nothing.
    ASSERT_FALSE(before.empty());
    // Taken after the checksum tool has run, so these are the bytes the server finds when it
    // starts.
    const auto oldFiles = Snapshot(DataDir());
    fs::create_directories(DataDir().string() + "_upgrade");
    fs::create_directories(DataDir().string() + "_upgrade(1)");

    StartAndStop();
    // `before` was summed over all columns of the old version; before.txt limits the new sums to
    // those, so equal lines mean the old values survived.
    EXPECT_EQ(Checksums("after.txt", "before.txt"), before);
    EXPECT_EQ(LinesOf(Describe("after-schema.txt"), {"version|"}), std::vector<std::string>{"version|1|9"});
    const fs::path moved = DataDir().string() + "_upgrade(2)";
    EXPECT_TRUE(fs::exists(moved / "zy" / "litera_info.ibd"));
    EXPECT_FALSE(fs::exists(DataDir().string() + "_unfinished"));
    for (auto [section, key] : {std::pair{L"update_db", L"start_update_db"}, {L"create_db", L"start_create_db"}})
        EXPECT_EQ(Mark(section, key), "0") << vemo::text::WideToUtf8(key);
    EXPECT_EQ(Mark(L"update_db", L"old_db_path"), "");
    EXPECT_EQ(Mark(L"create_table_sql", L"task"), "");
    // The moved folder holds the old tablespaces as they were.
    for (const std::string table : {"litera_info.ibd", "task.ibd", "note_content.ibd"})
        EXPECT_EQ(vemo::test::ReadFile(moved / "zy" / table), oldFiles.at("zy/" + table)) << table;
}

INSTANTIATE_TEST_SUITE_P(FromVersion, DbUpgrade, ::testing::Values(2, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "V" + std::to_string(i.param); });

// SIGKILL at a named step of a strategy, then normal starts: the database converges to the
// newest version with every committed row of the old one.
struct Interruption {
    // Handed to the server unchanged through the environment; it also becomes the test's name.
    const char* step;
    // Decides which database is prepared, whether rows are compared, and whether a start that
    // doesn't become ready is accepted after the kill.
    enum Kind { kCreate, kUpgrade, kRepair } kind;
    // GoogleTest finds this by argument-dependent lookup and shows the step in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const Interruption& i, std::ostream* os) { *os << i.step; }
};

class DbStartInterrupted : public DbStart, public ::testing::WithParamInterface<Interruption> {};

TEST_P(DbStartInterrupted, NextStartsConvergeWithoutLosingRows) {
    const Interruption p = GetParam();
    if (p.kind == Interruption::kUpgrade) Prepare(5, 1000);
    if (p.kind == Interruption::kRepair) Prepare(9, 1000);
    std::vector<std::string> before;
    // Must come before the definition file is removed, while vun_info can still be read. A
    // creation has no earlier rows to compare.
    if (p.kind != Interruption::kCreate) before = Checksums("before.txt");
    if (p.kind == Interruption::kRepair) ASSERT_TRUE(fs::remove(TableFile("vun_info.frm")));

    // The second phase of a repair runs in the start after the first one.
    int killed = 0;
    // Ends as soon as a start died by the signal, 128 + 9 = 137. For "repair.second_phase" the
    // first start ends by itself after the first phase, and the second one reaches the step.
    for (int attempt = 0; attempt < 2 && killed != 128 + SIGKILL; ++attempt) {
        // The child inherits the variable from this process. It is removed right after the start,
        // and before the assertion, so that neither the recovery starts below nor a later test is
        // killed by it.
        setenv("VEMO_DBSTART_KILL_AT", p.step, 1);
        ChildProcess server;
        const bool started = server.Start(Program("RecordVault"), {}, Output());
        unsetenv("VEMO_DBSTART_KILL_AT");
        ASSERT_TRUE(started);
        killed = server.Wait(kStartDeadline);
    }
    ASSERT_EQ(killed, 128 + SIGKILL) << "the step was not reached";
    // A repair takes two starts of its own (the first ends after its first phase).
    bool ready = false;
    for (int attempt = 0; attempt < 3 && !ready; ++attempt) {
        ChildProcess server;
        ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Output()));
        if (WaitForMutex(kReadyMutex, kStartDeadline, &server)) {
            ready = true;
            FrameClient c;
            ASSERT_TRUE(Connect(c));
            EXPECT_TRUE(c.Ping(1));
            server.Signal(SIGTERM);
        } else {
            // Only a repair may need a further start. After an interrupted creation or upgrade,
            // the very next start has to become ready.
            EXPECT_EQ(p.kind, Interruption::kRepair) << "attempt " << attempt;
        }
        // Reached on both branches, so the next attempt or the schema tool never meets a server
        // still running on the folder.
        ASSERT_NE(server.Wait(kDeadline), -1);
    }
    ASSERT_TRUE(ready);
    EXPECT_EQ(LinesOf(Describe("after-schema.txt"), {"version|"}), std::vector<std::string>{"version|1|9"});
    if (p.kind != Interruption::kCreate) EXPECT_EQ(Checksums("after.txt", "before.txt"), before);
    for (auto [section, key] : {std::pair{L"create_db", L"start_create_db"}, {L"update_db", L"start_update_db"},
                                {L"recover_db", L"start_recover_db"}}) {
        const std::string mark = Mark(section, key);
        // Empty is accepted too, because a strategy that didn't run in this case may never have
        // written its mark.
        EXPECT_TRUE(mark.empty() || mark == "0") << vemo::text::WideToUtf8(key) << "=" << mark;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Step, DbStartInterrupted,
    ::testing::Values(Interruption{"create.marked", Interruption::kCreate},
                      Interruption{"create.schema", Interruption::kCreate},
                      Interruption{"upgrade.marked", Interruption::kUpgrade},
                      Interruption{"upgrade.named", Interruption::kUpgrade},
                      Interruption{"upgrade.moved", Interruption::kUpgrade},
                      Interruption{"upgrade.imported", Interruption::kUpgrade},
                      Interruption{"upgrade.upgraded", Interruption::kUpgrade},
                      Interruption{"repair.named", Interruption::kRepair},
                      Interruption{"repair.moved", Interruption::kRepair},
                      Interruption{"repair.first_phase", Interruption::kRepair},
                      Interruption{"repair.second_phase", Interruption::kRepair}),
    [](const ::testing::TestParamInfo<Interruption>& i) {
        std::string name = i.param.step;
        // GoogleTest allows only letters, digits and underscores in parameter names, so
        // "create.marked" becomes "create_marked".
        for (char& c : name)
            if (c == '.') c = '_';
        return name;
    });
