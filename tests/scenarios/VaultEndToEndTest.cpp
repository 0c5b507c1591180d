// The library against the real data server started under the test's own root, with a second
// process of the library (kind 2, the Word add-in) attached as an observer: units, a folder
// tree with literature, files and notes copied into another unit, folder moves, searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/FastMyIni.h"
#include "tests/harness/ReadyDatabase.h"
#include "tests/harness/RecordVaultProcess.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "tests/harness/VaultSeed.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace recordvault_test;
namespace fs = std::filesystem;

namespace {

// Every request in these tests runs under this user id, and the notices expected in the observer's
// log end in it, as in ",u)".
const std::wstring kUser = L"u";

// The observer's log is read as bytes, so guids and titles are turned into UTF-8 before they are
// searched for in it or printed.
std::string T(const std::wstring& s) {
    return vemo::text::WideToUtf8(s);
}
// The library hands out paths as wide strings in its own form; they go through NativePath before
// std::filesystem touches them.
fs::path Native(const std::wstring& p) {
    return fs::path(vemo::platform::NativePath(p));
}

// Each test gets its own data server, database and observer. SetUp brings them up in dependency
// order (files, server, library, observer), and the tests rely on the new database: one expects
// the unit list to hold just the three units it added.
class VaultTest : public ::testing::Test {
protected:
    ChildProcess server, observer;
    // Held for the whole test, because a named mutex exists only as long as some handle to it is
    // open.
    HANDLE cloudGate = nullptr, cloudGateReady = nullptr;
    // Not owned. It stays null until the library is initialized, and TearDown reads that to decide
    // whether there is anything to uninitialize.
    ISwitchboard* sb = nullptr;

    static std::string Root() { return vemo::test::Root().string(); }
    static std::string ObserverLog() { return Root() + "/observer.log"; }

    // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
    // TearDown, which therefore has to cope with a start that got only part of the way.
    void SetUp() override {
        // A log left by an earlier test already holds "ready" and would end the wait below before
        // the new observer is listening. The stop file, which each TearDown leaves behind, has to
        // go for the same kind of reason.
        fs::remove(ObserverLog());
        fs::remove(Root() + "/observer.stop");
        // Configuration and database must be in place before the server process starts.
        WriteFastMyIni(Root());
        PlaceReadyDatabase(Root());
        // CloudGate taken for running: the data server starts none.
        cloudGate = CreateMutexW(nullptr, FALSE, L"Global\\CloudGate.exe");
        cloudGateReady = CreateMutexW(nullptr, FALSE, L"Global\\WebServerStart");
        ASSERT_TRUE(server.Start(Program("RecordVault"), {}, Root() + "/server-output.txt"));
        // A started process is not yet a usable server; the mutex appearing is what counts as
        // ready, and the library is initialized only after it.
        ASSERT_TRUE(WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server))
            << "the data server did not start";
        ISwitchboard::Initialize(-1);
        sb = &ISwitchboard::Instance();
        ASSERT_TRUE(observer.Start(Program("host-switchboard"), {"observe"}, Root() + "/observer-output.txt"));
        // The test body may change data only once the observer listens, or the first notices would
        // be missing from its log. The newline in the pattern keeps a half-written line from
        // counting.
        ASSERT_TRUE(WaitUntil(kDeadline, [] { return ReadLog().find("ready\n") != std::string::npos; })) << ReadLog();
    }

    // Shuts down in the reverse order of SetUp: the observer and the library are clients of the
    // server, so they go first. Each process is asked to end and is killed only if Wait still
    // returns -1 at the deadline.
    void TearDown() override {
        vemo::test::WriteFile(Root() + "/observer.stop", "");
        if (observer.Wait(kDeadline) == -1) observer.Kill();
        if (sb) ISwitchboard::Uninitialize();
        server.Signal(SIGTERM);
        if (server.Wait(kDeadline) == -1) server.Kill();
        // Closed only after the server has ended, so that the names exist for as long as it runs.
        if (cloudGateReady) CloseHandle(cloudGateReady);
        if (cloudGate) CloseHandle(cloudGate);
        // Both processes have ended by now, so the logs printed for a failed test hold all that
        // they wrote.
        if (HasFailure()) {
            std::cerr << "---- observer:\n"
                      << ReadLog() << "---- data server:\n"
                      << vemo::test::ReadFile(Root() + "/server-output.txt") << "----\n";
        }
    }

    // Reads the whole file anew on each call, which lets callers poll it. A log that does not
    // exist yet gives an empty string, not an error.
    static std::string ReadLog() {
        std::ifstream in(ObserverLog());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Waits until the observer's log holds, in this order, one line per expectation that
    // contains every fragment of it (other lines may come between).
    static ::testing::AssertionResult SeenInOrder(const std::vector<std::vector<std::string>>& expected) {
        // Declared outside the lambda because the failure message uses it: after a timeout it is
        // the index of the first expectation that was not found.
        size_t matched = 0;
        bool ok = WaitUntil(kDeadline, [&] {
            std::istringstream lines(ReadLog());
            std::string line;
            // Each poll reads the log from its beginning, so the matching starts again as well.
            matched = 0;
            // Every pass consumes a line, so one line can never satisfy two expectations. Taking
            // the earliest match leaves the most lines for the rest: for A then B, the log "A x B"
            // matches both, while "B A" stops at 1.
            while (matched < expected.size() && std::getline(lines, line)) {
                bool all = true;
                // The fragments of one expectation may stand anywhere in the line and in any
                // order; only the lines themselves are ordered.
                for (const auto& f : expected[matched]) all = all && line.find(f) != std::string::npos;
                if (all) ++matched;
            }
            return matched == expected.size();
        });
        // Tested before the result of the wait, so a call on the wrong thread fails the check even
        // when all expected lines arrived.
        if (ReadLog().find("wrong thread") != std::string::npos)
            return ::testing::AssertionFailure() << "an observer was called on another thread";
        if (ok) return ::testing::AssertionSuccess();
        std::string want;
        for (const auto& f : expected[matched]) want += f + " ";
        return ::testing::AssertionFailure() << "missing, in order: " << want;
    }

    // The notice value comes back as the second argument of OnAddVunNotice: 41 is logged as
    // ",41)", the default as ",0)".
    std::wstring AddUnit(const std::wstring& name, int noticeValue = 0) {
        return recordvault_test::SeedUnit(*sb, kUser, name, noticeValue);
    }

    // Passing the unit's own guid as parent puts the folder at the top of the unit.
    std::wstring AddFolder(const std::wstring& vun, const std::wstring& parent, const std::wstring& name) {
        return recordvault_test::SeedFolder(*sb, kUser, vun, parent, name);
    }

    // Keeps the order of the server's answer, which the position tests compare. Helpers that
    // return a value have to use EXPECT, since GoogleTest's ASSERT macros work only in functions
    // returning void.
    std::vector<std::wstring> UnitNames() {
        RecordList<SVunInfo> v;
        EXPECT_EQ(sb->GetAllVun(v, kUser, -1), 0);
        std::vector<std::wstring> names;
        for (const auto& x : v) names.push_back(x->sVunName);
        return names;
    }

    // Folder names under a parent, in the data server's order.
    std::vector<std::shared_ptr<SLiteratureFolder>> Folders(const std::wstring& vun, const std::wstring& parent) {
        // Lists direct children only: for R with S1 and S2, and T1 inside S1, the answer has two
        // entries.
        RecordList<SLiteratureFolder> v;
        EXPECT_EQ(sb->GetLiteratureFolder(v, vun, kUser, parent, -1), 0);
        return v;
    }

    // Returns the first direct child with this name, or null; the tests also use the null to show
    // that a folder is gone.
    std::shared_ptr<SLiteratureFolder> Named(const std::wstring& vun, const std::wstring& parent,
                                             const std::wstring& name) {
        for (const auto& f : Folders(vun, parent))
            if (f->sCategoryName == name) return f;
        return nullptr;
    }

    // Counts only what lies directly in the folder: a copied R counts 5 although its sub-folders
    // hold 15 more.
    size_t LiteratureCount(const std::wstring& vun, const std::wstring& folder) {
        RecordList<SLiteratureInfo> v;
        EXPECT_EQ(sb->GetLiteratureOfCategory(v, vun, kUser, folder, -1, -1), 0);
        return v.size();
    }
};

}  // namespace

// Two add-ins of one kind, each with several connections that have sent requests, both hear
// of every change, once each.
TEST_F(VaultTest, TwoAddInsHearEachNoticeOnce) {
    // Each name is passed to its process as an argument and is also the stem of its log file, so
    // the two logs stay apart.
    const std::string names[] = {"addin1", "addin2"};
    ChildProcess addIns[2];
    auto logOf = [](const std::string& name) { return vemo::test::ReadFile(Root() + "/" + name + ".log"); };
    for (int i = 0; i < 2; ++i) {
        fs::remove(Root() + "/" + names[i] + ".log");
        ASSERT_TRUE(addIns[i].Start(Program("host-switchboard"), {"observe", names[i]},
                                    Root() + "/" + names[i] + "-output.txt"));
    }
    // Both must be listening before the first unit is added, or a missing notice would say nothing
    // about delivery.
    for (const std::string& n : names)
        ASSERT_TRUE(WaitUntil(kDeadline, [&] { return logOf(n).find("ready\n") != std::string::npos; })) << logOf(n);
    // The second unit serves as a marker: once its notice is in a log, the notice for the first is
    // expected to be there too, and can be counted without a fixed delay.
    const std::wstring first = AddUnit(L"两个插件", 41), second = AddUnit(L"第二个", 42);
    auto count = [](const std::string& log, const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    for (const std::string& n : names) {
        const std::string two = "OnAddVunNotice(vun:" + T(second) + ",42)";
        // Only the second notice is waited for. The exact counts follow, so both a lost notice and
        // a doubled one fail.
        EXPECT_TRUE(WaitUntil(kDeadline, [&] { return count(logOf(n), two) > 0; })) << n << ":\n" << logOf(n);
        EXPECT_EQ(count(logOf(n), "OnAddVunNotice(vun:" + T(first) + ",41)"), 1u) << n << ":\n" << logOf(n);
        EXPECT_EQ(count(logOf(n), two), 1u) << n << ":\n" << logOf(n);
    }
    // The fixture's observer obeys the same stop file, so it ends here too; TearDown writes the
    // file again without harm.
    vemo::test::WriteFile(Root() + "/observer.stop", "");
    for (ChildProcess& p : addIns)
        if (p.Wait(kDeadline) == -1) p.Kill();
}

TEST_F(VaultTest, UnitsAreAddedNamedOrderedAndRecycled) {
    std::vector<std::wstring> guids;
    for (int i = 1; i <= 3; ++i) {
        std::wstring name;
        // The proposed number depends on the units that exist, so each name has to be used by
        // AddUnit before the next one is asked for.
        ASSERT_EQ(sb->GetNewVunName(name, kUser), 0);
        EXPECT_EQ(name, L"新建学习单元" + std::to_wstring(i));
        // Gives the notice values 11, 12 and 13, which the expected log lines at the end tell
        // apart.
        guids.push_back(AddUnit(name, 10 + i));
        ASSERT_FALSE(guids.back().empty());
    }
    // A new unit goes to the head of the user's order.
    EXPECT_EQ(UnitNames(), (std::vector<std::wstring>{L"新建学习单元3", L"新建学习单元2", L"新建学习单元1"}));
    // Moves unit 3 behind unit 1: the order 3, 2, 1 becomes 2, 1, 3. The values 5 and 9 are looked
    // for again in the position notice.
    ASSERT_EQ(sb->UpdateVunPos(guids[2], guids[0], kUser, 5, 9), 0);
    EXPECT_EQ(UnitNames(), (std::vector<std::wstring>{L"新建学习单元2", L"新建学习单元1", L"新建学习单元3"}));

    ASSERT_EQ(sb->DeleteOpenedVun(guids[1], kUser), 0);
    std::shared_ptr<SVunInfo> unit;
    // The same request fails with a last argument of 0 and finds the unit with 1, so the deleted
    // unit is still stored but is hidden from ordinary reads.
    EXPECT_NE(sb->GetVun(unit, guids[1], kUser, -1, 0), 0);
    ASSERT_EQ(sb->GetVun(unit, guids[1], kUser, -1, 1), 0);
    EXPECT_EQ(unit->sVunName, L"新建学习单元2");
    std::wstring name;
    // Units 1 and 3 are still live and 2 is in the recycle bin; the answer is 4, so the gap at 2
    // is not filled.
    ASSERT_EQ(sb->GetNewVunName(name, kUser), 0);
    EXPECT_EQ(name, L"新建学习单元4");  // units in the recycle bin do not count
    int recycled = 0;
    ASSERT_EQ(sb->GetRecycleVunNum(recycled, kUser), 0);
    EXPECT_EQ(recycled, 1);

    // Sorting the answer keeps its masks and the process locale.
    std::string locale = std::setlocale(LC_ALL, nullptr);
    RecordList<SVunInfo> v;
    ASSERT_EQ(sb->GetAllVun(v, kUser, 0x14), 0);
    // Three units were added and one was recycled.
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(sb->SortVun(v, 5 | (1 << 16)), 0);
    // Units made in quick succession may have equal creation times, so the check allows equality.
    EXPECT_GE(v[0]->sCreateTime, v[1]->sCreateTime);
    for (const auto& x : v) EXPECT_EQ(x->nMask, 0x14);
    // The name was saved in a std::string because the buffer setlocale returns may be overwritten
    // by a later call.
    EXPECT_EQ(locale, std::setlocale(LC_ALL, nullptr));

    // Requests whose server side reads other arguments than the first design of the client.
    EXPECT_EQ(sb->Reserved10013(guids[0], kUser), 0);
    auto adjunct = std::make_shared<SAdjunctInfo>();
    adjunct->sAdjunctGuid = L"ADJ-1";
    adjunct->sFileName = L"附件.pdf";
    adjunct->sUserId = kUser;
    adjunct->nServerId = 4711;
    ASSERT_EQ(sb->AddAdjunctInfo(adjunct, kUser), 0);
    // The key goes in and comes out: a known file name replaces it with the adjunct's guid, an
    // unknown one leaves it as sent. Both calls return 0, so a caller has to look at the key to
    // tell the cases apart.
    std::wstring key = L"key-as-sent";
    EXPECT_EQ(sb->CheckLiteratureInServer(key, L"附件.pdf", kUser), 0);
    EXPECT_EQ(key, L"ADJ-1");
    key = L"key-as-sent";
    EXPECT_EQ(sb->CheckLiteratureInServer(key, L"无此附件.pdf", kUser), 0);
    EXPECT_EQ(key, L"key-as-sent");

    // Removed at once: no notice for it; the next notice comes through.
    const std::wstring quiet = AddUnit(L"静默");
    ASSERT_EQ(sb->DeleteOpenedVunQuiet(quiet, kUser), 0);
    // This notice marks the place in the log after the quiet removal. Without something later to
    // wait for, the absence of a removal notice would prove nothing.
    ASSERT_EQ(sb->NotifyVunChanged(guids[0], kUser), 0);

    const std::string g0 = T(guids[0]), g1 = T(guids[1]), g2 = T(guids[2]);
    EXPECT_TRUE(SeenInOrder({{"o:OnAddVunNotice(vun:" + g0 + ",11)"},
                             {"o:OnAddVunNotice(vun:" + g1 + ",12)"},
                             {"o:OnAddVunNotice(vun:" + g2 + ",13)"},
                             {"o:OnUpdateVunPosNotice(", g2, g0, ",5,9)"},
                             {"o:OnDeleteVunNotice(" + g1 + ",u)"},
                             {"o:OnAddVunNotice(vun:" + T(quiet) + ",0)"},
                             {"o:OnVunChangedNotice(" + g0 + ",u)"}}));
    const std::string log = ReadLog();
    // The unit's add notice is in the log but has "vun:" between the bracket and the guid, so it
    // does not match; a delete or change notice, which starts with the bare guid, would.
    EXPECT_EQ(log.find("Notice(" + T(quiet)), std::string::npos);
}

TEST_F(VaultTest, AFolderTreeIsCopiedIntoAnotherUnitWithFilesAndNotes) {
    const std::wstring a = AddUnit(L"源单元"), b = AddUnit(L"目标单元");
    const std::wstring r = AddFolder(a, a, L"R");
    const std::wstring s1 = AddFolder(a, r, L"S1");
    const std::wstring t1 = AddFolder(a, s1, L"T1");
    const std::wstring s2 = AddFolder(a, r, L"S2");
    // Depth-first order, the same as in the copies array below. Literature i goes into tree[i /
    // 5], so 7 lies in S1 and 19 in S2.
    const std::wstring tree[] = {r, s1, t1, s2};

    // Twenty literature records, five per folder, each with its file in unit A's folder; the
    // first five with a note and a label.
    fs::path src = vemo::test::Root() / "import";
    fs::create_directories(src);
    std::vector<std::wstring> literature;
    for (int i = 0; i < 20; ++i) {
        std::string file = "doc" + std::to_string(i) + ".pdf";
        // The number makes the content of each file different, so a wrong file under the right
        // name is noticed.
        vemo::test::WriteFile(src / file, "%PDF-content of " + std::to_string(i) + std::string(3000, 'x'));
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = L"文献" + std::to_wstring(i);
        l->sAuthors = L"作者";
        l->sDOI = L"10.1000/vault." + std::to_wstring(i);
        // Has to come before AddLiterature, since it fills in the path that the record is stored
        // with.
        ASSERT_EQ(sb->CopyFileToSycPath(l->sPath, vemo::text::Utf8ToWide((src / file).string()), kUser, a), 0);
        ASSERT_EQ(sb->AddLiterature(l, a, kUser, tree[i / 5], 0, 1), 0) << i;
        // AddLiterature has filled in the guid by now; the notes and the later checks in unit B
        // are keyed by it.
        literature.push_back(l->sLiterGuid);
        if (i < 5) {
            auto note = std::make_shared<SNoteInfo>();
            note->sLiterGuid = l->sLiterGuid;
            note->sVunGuid = a;
            note->sTitle = L"笔记" + std::to_wstring(i);
            note->sHtmlContent = L"<p>内容</p>";
            note->sPosID = L"pos-" + std::to_wstring(i);
            ASSERT_EQ(sb->AddNote(note, {L"标签" + std::to_wstring(i)}, a, kUser, 0), 0);
        }
    }

    // Unit B's folder already holds a different doc0.pdf and the same doc1.pdf.
    std::wstring folderB;
    // The returned folder ends in a separator, so file names are appended to it directly.
    ASSERT_EQ(sb->GetLiteratureFileFolder(folderB, b, kUser), 0);
    fs::create_directories(Native(folderB));
    // Two collisions are prepared: doc0.pdf with other content, which must survive and push the
    // copy to doc0_1.pdf, and doc1.pdf with equal content, which needs no second file.
    vemo::test::WriteFile(Native(folderB + L"doc0.pdf"), "another file");
    fs::copy_file(src / "doc1.pdf", Native(folderB + L"doc1.pdf"));

    ASSERT_EQ(sb->CopyCategory(kUser, 0, 1, r, a, b, a, b, 0), 0);
    // The request returns only a result code, so the copies are found by name, level by level from
    // the top of unit B.
    auto rb = Named(b, b, L"R");
    ASSERT_TRUE(rb);
    auto s1b = Named(b, rb->sCategoryGuid, L"S1");
    auto s2b = Named(b, rb->sCategoryGuid, L"S2");
    ASSERT_TRUE(s1b && s2b);
    auto t1b = Named(b, s1b->sCategoryGuid, L"T1");
    ASSERT_TRUE(t1b);
    const std::wstring copies[] = {rb->sCategoryGuid, s1b->sCategoryGuid, t1b->sCategoryGuid, s2b->sCategoryGuid};
    for (const auto& f : copies) EXPECT_EQ(LiteratureCount(b, f), 5u);

    EXPECT_EQ(vemo::test::ReadFile(Native(folderB + L"doc0.pdf")), "another file");
    EXPECT_EQ(vemo::test::ReadFile(Native(folderB + L"doc0_1.pdf")), vemo::test::ReadFile(src / "doc0.pdf"));
    EXPECT_FALSE(fs::exists(Native(folderB + L"doc1_1.pdf")));  // the identical file was used
    for (int i = 2; i < 20; ++i) EXPECT_TRUE(fs::exists(Native(folderB + L"doc" + std::to_wstring(i) + L".pdf"))) << i;

    for (int i = 0; i < 5; ++i) {
        RecordList<SNoteInfo> notes;
        // The guid from unit A is used with unit B: a copied literature keeps its guid, and the
        // unit tells the two apart.
        ASSERT_EQ(sb->GetNoteInfoByLiterGuid(notes, b, kUser, literature[i], -1), 0);
        ASSERT_EQ(notes.size(), 1u) << i;
        EXPECT_EQ(notes[0]->sPosID, L"pos-" + std::to_wstring(i));
        RecordList<SLabelInfo> labels;
        ASSERT_EQ(sb->GetLabelInfoByNote(labels, b, kUser, notes[0]->sNoteGuid, 0), 0);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->sLabelText, L"标签" + std::to_wstring(i));
    }

    // The other process saw the copy step by step, depth first: each folder's notice before
    // the notices of its literature, those before the next folder's notice, a sub-folder after
    // its parent. (Folders and literature made in the same second come in no fixed order.)
    std::vector<std::string> lines;
    ASSERT_TRUE(WaitUntil(kDeadline, [&] {
        std::istringstream in(ReadLog());
        lines.clear();
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Twenty literature notices that end in unit B's guid mean the copy has been seen through.
        // The adds in unit A do not count, as their notices carry A's guid.
        size_t n = 0;
        for (const auto& line : lines)
            n += line.rfind("o:OnAddLiteratureNotice(", 0) == 0 && line.find(T(b) + ")") != std::string::npos;
        return n >= 20;
    })) << ReadLog();
    // Gives the first line that holds both texts, or -1. An empty second text matches every line,
    // so it leaves only the first to decide.
    auto indexOf = [&](const std::string& a, const std::string& z) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(a) != std::string::npos && lines[i].find(z) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    };
    int at[4];
    for (int f = 0; f < 4; ++f) at[f] = indexOf("o:OnAddCategoryNotice(folder:" + T(copies[f]) + ")", "");
    for (int f = 1; f < 4; ++f) EXPECT_GT(at[f], at[0]);
    EXPECT_GT(at[2], at[1]);  // T1 inside S1
    for (int f = 0; f < 4; ++f) {
        // The position of the nearest later folder notice, or INT_MAX for the last folder. With R,
        // S1, T1, S2 at 3, 15, 21, 9 the limits are 9, 21, none and 15, so the check holds
        // whichever sibling comes first.
        int next = INT_MAX;
        for (int g = 0; g < 4; ++g)
            if (at[g] > at[f]) next = std::min(next, at[g]);
        for (int i = f * 5; i < f * 5 + 5; ++i) {
            const int lit = indexOf("o:OnAddLiteratureNotice(liter:" + T(literature[i]) + "@",
                                    "," + T(copies[f]) + "," + T(b) + ")");
            // A notice that was never logged has index -1 and fails here, so no separate check for
            // its presence is needed.
            EXPECT_GT(lit, at[f]) << i;
            EXPECT_LT(lit, next) << i;
        }
    }
    EXPECT_EQ(ReadLog().find("wrong thread"), std::string::npos);
    size_t noteNotices = 0;
    for (const auto& line : lines)
        noteNotices += line.rfind("o:OnAddNoteNotice(", 0) == 0 && line.find(T(b)) != std::string::npos;
    EXPECT_EQ(noteNotices, 5u);

    // Again without merge: a copy named R1 with everything, no second file copies, no notes twice.
    ASSERT_EQ(sb->CopyCategory(kUser, 0, 1, r, a, b, a, b, 0), 0);
    auto r1 = Named(b, b, L"R1");
    ASSERT_TRUE(r1);
    EXPECT_EQ(LiteratureCount(b, r1->sCategoryGuid), 5u);
    ASSERT_TRUE(Named(b, r1->sCategoryGuid, L"S1"));
    // doc2.pdf in unit B is by now identical to the source, so the second copy uses it as it is.
    EXPECT_FALSE(fs::exists(Native(folderB + L"doc2_1.pdf")));
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb->GetNoteInfoByLiterGuid(notes, b, kUser, literature[0], -1), 0);
    // Both copied folders hold the same literature guid in unit B, so a note copied again would
    // show up here as a second one.
    EXPECT_EQ(notes.size(), 1u);

    // With merge: into the existing R; nothing new.
    const size_t topBefore = Folders(b, b).size();
    // Only the last argument differs from the calls before: 1 merges into the folder of the same
    // name, 0 makes a new one.
    ASSERT_EQ(sb->CopyCategory(kUser, 0, 1, r, a, b, a, b, 1), 0);
    EXPECT_EQ(Folders(b, b).size(), topBefore);
    EXPECT_EQ(Folders(b, rb->sCategoryGuid).size(), 2u);
    EXPECT_EQ(LiteratureCount(b, rb->sCategoryGuid), 5u);
    EXPECT_EQ(LiteratureCount(b, t1b->sCategoryGuid), 5u);
}

TEST_F(VaultTest, FolderMovesRefuseTheirOwnTreeAndRemoveTheSourceAfterTheCopy) {
    const std::wstring a = AddUnit(L"单元");
    const std::wstring r = AddFolder(a, a, L"R");
    const std::wstring s1 = AddFolder(a, r, L"S1");
    const std::wstring t1 = AddFolder(a, s1, L"T1");
    const std::wstring s2 = AddFolder(a, r, L"S2");
    for (int i = 0; i < 3; ++i) {
        auto l = std::make_shared<SLiteratureInfo>();
        l->sTitle = L"移动" + std::to_wstring(i);
        l->sDOI = L"10.1000/move." + std::to_wstring(i);
        ASSERT_EQ(sb->AddLiterature(l, a, kUser, s2, 0, 0), 0);
    }

    // The target is in turn the folder itself, its child and its grandchild, so the check has to
    // look at the whole chain of parents and not just one level.
    EXPECT_EQ(sb->MoveCategory(kUser, 0, 1, r, a, r, a, a, 0), SWB_ERR_TARGET_INSIDE_SOURCE);
    EXPECT_EQ(sb->MoveCategory(kUser, 0, 1, r, a, s1, a, a, 0), SWB_ERR_TARGET_INSIDE_SOURCE);
    EXPECT_EQ(sb->MoveCategory(kUser, 0, 1, r, a, t1, a, a, 0), SWB_ERR_TARGET_INSIDE_SOURCE);
    EXPECT_EQ(sb->CopyCategory(kUser, 0, 1, r, a, t1, a, a, 0), SWB_ERR_TARGET_INSIDE_SOURCE);
    // A refusal must come before anything is written: the unit still has only R at its top, R its
    // two sub-folders, and T1 nothing.
    EXPECT_EQ(Folders(a, a).size(), 1u);
    EXPECT_EQ(Folders(a, r).size(), 2u);
    EXPECT_EQ(Folders(a, t1).size(), 0u);

    // A literature that already lies in the target folder leaves the source folder.
    RecordList<SLiteratureInfo> inS2;
    ASSERT_EQ(sb->GetLiteratureOfCategory(inS2, a, kUser, s2, -1, -1), 0);
    ASSERT_EQ(inS2.size(), 3u);
    // A copy of the record with the same guid, so S1 now holds one of the three that lie in S2.
    // The entry in inS2 stays untouched for the moves below.
    auto again = std::make_shared<SLiteratureInfo>(*inS2[0]);
    ASSERT_EQ(sb->AddLiterature(again, a, kUser, s1, 0, 0), 0);
    // The error code does not mean that nothing happened: S2 goes from 3 to 2, while S1 stays at 1
    // because it already had the literature.
    EXPECT_EQ(sb->MoveLiterature(kUser, inS2[0]->sLiterGuid, s2, s1, a, a, 0, 1), SWB_ERR_LITERATURE_EXISTS);
    EXPECT_EQ(LiteratureCount(a, s2), 2u);
    EXPECT_EQ(LiteratureCount(a, s1), 1u);
    // The ordinary case, with a literature that S1 does not hold: S2 goes from 2 to 1 and S1 from
    // 1 to 2.
    ASSERT_EQ(sb->MoveLiterature(kUser, inS2[1]->sLiterGuid, s2, s1, a, a, 0, 1), 0);
    EXPECT_EQ(LiteratureCount(a, s2), 1u);
    EXPECT_EQ(LiteratureCount(a, s1), 2u);

    // S2 to the top of the unit.
    ASSERT_EQ(sb->MoveCategory(kUser, 0, 1, s2, r, a, a, a, 0), 0);
    // Looked up by name because the move is a copy followed by a removal; the notices at the end
    // name the new folder first and the old guid after it.
    auto moved = Named(a, a, L"S2");
    ASSERT_TRUE(moved);
    EXPECT_EQ(LiteratureCount(a, moved->sCategoryGuid), 1u);
    EXPECT_FALSE(Named(a, r, L"S2"));
    // Starts at -1, so a request that returns 0 without writing the count is noticed.
    int trash = -1;
    ASSERT_EQ(sb->GetTrashNum(trash, a, kUser), 0);
    EXPECT_EQ(trash, 0);  // removed, not put into the recycle bin
    EXPECT_TRUE(SeenInOrder({{"o:OnAddCategoryNotice(folder:" + T(moved->sCategoryGuid) + ")"},
                             {"o:OnDeleteCategoryNotice(" + T(s2) + "," + T(r) + "," + T(a) + ",u)"}}));
}

TEST_F(VaultTest, SearchesAgreeWithTheirTotals) {
    const std::wstring a = AddUnit(L"检索");
    const std::wstring f = AddFolder(a, a, L"F");
    for (int i = 0; i < 12; ++i) {
        auto l = std::make_shared<SLiteratureInfo>();
        // The first title goes to 0, 3, 6 and 9, which gives the 4 hits expected below; the note
        // texts alternate, which gives 6 of each.
        l->sTitle = (i % 3 == 0 ? L"量子计算" : L"机器学习") + std::to_wstring(i);
        l->sDOI = L"10.1000/search." + std::to_wstring(i);
        ASSERT_EQ(sb->AddLiterature(l, a, kUser, f, 0, 0), 0);
        auto note = std::make_shared<SNoteInfo>();
        note->sLiterGuid = l->sLiterGuid;
        note->sTitle = L"笔记";
        note->sTxtContent = i % 2 == 0 ? L"偶数 内容" : L"奇数 内容";
        note->sPosID = L"s-" + std::to_wstring(i);
        ASSERT_EQ(sb->AddNote(note, {}, a, kUser, 0), 0);
    }
    // A condition is three strings in a row: the field, the text to find and the operator.
    const std::vector<std::wstring> quantum{L"sTitle", L"量子", L"AND"};
    int total = -1;
    ASSERT_EQ(sb->ResearchLiteratureTotalCount(total, kUser, a, quantum, 0), 0);
    EXPECT_EQ(total, 4);
    RecordList<SLiteratureInfoEx> hits;
    ASSERT_EQ(sb->ResearchLiterature(hits, kUser, a, quantum, 0, L"", L""), 0);
    EXPECT_EQ(static_cast<int>(hits.size()), total);
    for (const auto& h : hits) EXPECT_EQ(h->sVunName, L"检索");
    // "ALL" stands in place of a unit guid. With offset 1 and size 2, two of the four hits come
    // back.
    ASSERT_EQ(sb->ResearchLiterature(hits, kUser, L"ALL", quantum, 0, L"1", L"2"), 0);
    EXPECT_EQ(hits.size(), 2u);
    ASSERT_EQ(sb->ResearchLiterature(hits, kUser, a, quantum, 0, L"", L"2"), 0);
    EXPECT_EQ(static_cast<int>(hits.size()), total);  // a size without an offset pages nothing
    // Without conditions every literature of the unit counts.
    ASSERT_EQ(sb->ResearchLiteratureTotalCount(total, kUser, a, {}, 0), 0);
    EXPECT_EQ(total, 12);

    const std::vector<std::wstring> even{L"sTxtContent", L"偶数", L"AND"};
    ASSERT_EQ(sb->ResearchNoteTotalCount(total, kUser, a, even, 0), 0);
    EXPECT_EQ(total, 6);
    RecordList<SNoteInfoEx> notes;
    ASSERT_EQ(sb->ResearchNote(notes, kUser, a, even, 0, L"", L""), 0);
    EXPECT_EQ(static_cast<int>(notes.size()), total);
    ASSERT_EQ(sb->ResearchNoteTotalCount(total, kUser, a, {L"sTxtContent", L"偶数", L"NOT"}, 0), 0);
    EXPECT_EQ(total, 6);
}

// A folder whose records, with their abstracts, make a listing of more than 64 MB (600 records
// of 60,000 characters each, 72 MB on the wire) is listed whole, each record as it was added.
TEST_F(VaultTest, AFolderWhoseListingPassesSixtyFourMegabytesIsListedWhole) {
    const std::wstring unit = AddUnit(L"大文件夹");
    const std::wstring folder = AddFolder(unit, unit, L"F");
    // Always 60,000 characters and different for each record: for 42 it is "42:" and 59,997
    // letters, as 60000 - 2 - 1 = 59997.
    auto summary = [](int i) { return std::to_wstring(i) + L":" + std::wstring(60000 - std::to_wstring(i).size() - 1, L'a'); };
    // Added in batches of 100, about 12 MB each by the same measure, so that only the listing
    // passes 64 MB and not a request that adds.
    for (int batch = 0; batch < 6; ++batch) {
        RecordList<SLiteratureInfo> records;
        for (int i = batch * 100; i < batch * 100 + 100; ++i) {
            auto l = std::make_shared<SLiteratureInfo>();
            l->sTitle = L"长摘要 " + std::to_wstring(i);
            l->sDOI = L"10.1000/long." + std::to_wstring(i);
            l->sSummary = summary(i);
            records.push_back(l);
        }
        ASSERT_EQ(sb->AddMultiLiterature(records, unit, kUser, folder, 0), 0) << batch;
        ASSERT_EQ(records.size(), 100u) << batch;
    }
    RecordList<SLiteratureInfo> listed;
    ASSERT_EQ(sb->GetLiteratureOfCategory(listed, unit, kUser, folder, -1, -1), 0);
    ASSERT_EQ(listed.size(), 600u);
    std::vector<bool> seen(600);
    for (const auto& l : listed) {
        // The title starts with three Chinese characters and a space, so the number begins at
        // index 4.
        const int i = std::stoi(l->sTitle.substr(4));
        // With 600 entries, all in range and none seen twice, each record was listed exactly once;
        // the order of the listing does not matter.
        ASSERT_TRUE(i >= 0 && i < 600 && !seen[i]) << T(l->sTitle);
        seen[i] = true;
        EXPECT_EQ(l->sSummary, summary(i)) << i;
    }
}

TEST_F(VaultTest, NotesLabelsConflictsAndLastReadRoundTrip) {
    const std::wstring a = AddUnit(L"笔记单元");
    const std::wstring f = AddFolder(a, a, L"F");
    auto l = std::make_shared<SLiteratureInfo>();
    l->sTitle = L"带笔记的文献";
    l->sDOI = L"10.1000/notes";
    ASSERT_EQ(sb->AddLiterature(l, a, kUser, f, 0, 0), 0);
    for (int i = 0; i < 2; ++i) {
        auto n = std::make_shared<SNoteInfo>();
        n->sLiterGuid = l->sLiterGuid;
        n->sTitle = L"笔记" + std::to_wstring(i);
        n->sHtmlContent = L"<p>" + std::to_wstring(i) + L"</p>";
        n->sPosID = L"np-" + std::to_wstring(i);
        ASSERT_EQ(sb->AddNote(n, {L"甲", L"乙"}, a, kUser, 0), 0);
    }
    RecordList<SNoteInfo> notes;
    ASSERT_EQ(sb->GetNoteInfoByLiterGuid(notes, a, kUser, l->sLiterGuid, -1), 0);
    ASSERT_EQ(notes.size(), 2u);
    int count = -1;
    ASSERT_EQ(sb->GetNoteNumByLiterGuid(count, a, kUser, l->sLiterGuid), 0);
    EXPECT_EQ(count, 2);

    // The grouped answer with its label and title maps.
    RecordList<SLiteratureNotes> groups;
    NoteLabelMap labels;
    LiteratureTitleMap titles;
    ASSERT_EQ(sb->GetSortNoteInfoByLiterGuid(groups, labels, titles, a, kUser, l->sLiterGuid, 3, 0, -1), 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->vecNotes.size(), 2u);
    EXPECT_EQ(titles[l->sLiterGuid], L"带笔记的文献");
    // A set is compared, so the order of the labels is free. A note missing from the map would
    // give an empty set and fail.
    EXPECT_EQ(labels[notes[0]->sNoteGuid], (std::set<std::wstring>{L"甲", L"乙"}));

    // Labels: a removed label is still listed by the request that includes removed ones.
    const std::wstring note = notes[0]->sNoteGuid;
    // The note starts with two labels, gains one and loses one: two are live, and three are listed
    // when removed ones are included.
    ASSERT_EQ(sb->AddLabel(L"丙", note, a, kUser), 0);
    ASSERT_EQ(sb->DeleteLabel(L"甲", note, a, kUser), 0);
    RecordList<SLabelInfo> live, all;
    ASSERT_EQ(sb->GetLabelInfoByNote(live, a, kUser, note, 0), 0);
    ASSERT_EQ(sb->GetAllLabelInfoByNote(all, a, kUser, note, 0), 0);
    EXPECT_EQ(live.size(), 2u);
    EXPECT_EQ(all.size(), 3u);
    int found = -1;
    ASSERT_EQ(sb->IsHaveSameLabel(found, a, kUser, L"丙"), 0);
    EXPECT_EQ(found, 1);

    // A conflict of the first note, counted once, gone once solved.
    auto conflict = std::make_shared<SNoteInfo>(*notes[0]);
    // The copy keeps the guid of the first note, which ties the conflict to that note; only the
    // content differs.
    conflict->sHtmlContent = L"<p>另一版本</p>";
    ASSERT_EQ(sb->AddNoteConflict(conflict), 0);
    ASSERT_EQ(sb->GetNoteConflictCount(count, a), 0);
    EXPECT_EQ(count, 1);
    std::shared_ptr<SNoteInfo> open;
    ASSERT_EQ(sb->GetNoteConflict(open, note, 0), 0);
    EXPECT_EQ(open->sHtmlContent, L"<p>另一版本</p>");
    ASSERT_EQ(sb->SolveConflict(note, L""), 0);
    ASSERT_EQ(sb->GetNoteConflictCount(count, a), 0);
    EXPECT_EQ(count, 0);
    // The count of 0 alone could hide a conflict that can still be fetched, so the fetch itself
    // has to fail as well.
    EXPECT_NE(sb->GetNoteConflict(open, note, 0), 0);

    // A note to the recycle bin and back.
    ASSERT_EQ(sb->DelNote(notes[1]->sNoteGuid, a, kUser, 0), 0);
    ASSERT_EQ(sb->GetRecycleNoteNum(count, a, kUser), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(sb->RestoreRecycleNoteInfo(notes[1]->sNoteGuid, a, kUser), 0);
    ASSERT_EQ(sb->GetRecycleNoteNum(count, a, kUser), 0);
    EXPECT_EQ(count, 0);

    // At most ten last-read entries, newest first.
    for (int i = 0; i < 11; ++i) {
        // Eleven are read, numbered 0 to 10, one more than the list keeps.
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"最近" + std::to_wstring(i);
        r->sDOI = L"10.1000/last." + std::to_wstring(i);
        ASSERT_EQ(sb->AddLiterature(r, a, kUser, f, 0, 0), 0);
        ASSERT_EQ(sb->AddLastReadInfo(r, a, kUser), 0) << i;
    }
    RecordList<SLiteratureInfo> last;
    ASSERT_EQ(sb->GetLastReadInfo(last, kUser), 0);
    // Ten remain although the reads share whole seconds; the latest is always among them.
    ASSERT_EQ(last.size(), 10u);
    EXPECT_TRUE(std::any_of(last.begin(), last.end(), [](const auto& r) { return r->sTitle == L"最近10"; }));
}
