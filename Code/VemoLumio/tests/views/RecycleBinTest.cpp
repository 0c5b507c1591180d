// The recycle-bin operations against the real data server: literature and folders into the
// bin and back, the bins emptied for good with their files going to the trash, units of the
// unit bin, the question about closed units, failures counted and named, cancelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>

#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Platform/Com/Bstr.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"

using namespace views_test;
namespace fs = std::filesystem;

namespace {

class RecycleBin : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        SetDeleteFileSetting(0);
    }
    SBatchContext Ctx(ProgressFn progress = {}, const volatile LONG* running = nullptr) {
        return SBatchContext{sb(), kUser, std::move(progress), running};
    }
    std::vector<std::wstring> FoldersOf(const std::wstring& literGuid, const std::wstring& vun = L"") {
        std::vector<std::wstring> folders;
        sb().GetVunAllContainedCategory(folders, vun.empty() ? unit : vun, kUser, literGuid, 0);
        std::sort(folders.begin(), folders.end());
        return folders;
    }
    RecordList<STrash> Bin(const std::wstring& vun = L"") {
        RecordList<STrash> items;
        EXPECT_EQ(sb().GetMultiRecycleInfo(items, vun.empty() ? unit : vun, kUser, -1), 0);
        return items;
    }
    // The file of a record as the data server keeps it, in the local form.
    fs::path FileOf(const std::wstring& literGuid) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(sb().GetLiteratureInfo(r, unit, kUser, literGuid, -1, -1), 0);
        std::string path = U(r ? r->sPath : L"");
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }
    // The workspace host as --user kUser: its exit status, a line feed, then what it printed.
    static std::string Workspace(std::vector<std::string> args) {
        args.insert(args.begin(), {"--user", U(kUser)});
        int status = -1;
        const std::string out = vemo::test::ProgramOutput("host-vemolumio-workspace", args, &status);
        return std::to_string(status) + "\n" + out;
    }
    static std::vector<std::string> TrashInfos() {
        std::vector<std::string> out;
        const fs::path info = vemo::test::Root() / "Trash" / "info";
        if (fs::exists(info))
            for (const auto& e : fs::directory_iterator(info)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::wstring KeyOf(const STrash& t) { return t.nType == 1 ? t.sCategoryLiteraGuid : t.sCategoryGuid; }

}  // namespace

TEST_F(RecycleBin, ALiteratureGoesToTheBinAndComesBackToItsFolder) {
    const std::wstring r = Seed(folderA, L"回收");
    std::vector<std::pair<int, int>> reports;
    const auto deleted = DeleteOneLiterature(Ctx([&](int p, int c) { reports.push_back({p, c}); return 0; }), unit, r, folderA);
    EXPECT_EQ(deleted.done, 1);
    EXPECT_TRUE(deleted.failures.empty());
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{99, 1}}));
    EXPECT_TRUE(FoldersOf(r).empty());
    const auto bin = Bin();
    ASSERT_EQ(bin.size(), 1u);
    EXPECT_EQ(bin[0]->nType, 1);
    EXPECT_EQ(bin[0]->sLiterGuid, r);

    const auto restored = RestoreSelected(Ctx(), {{unit, {KeyOf(*bin[0])}}});
    EXPECT_EQ(restored.done, 1);
    EXPECT_EQ(FoldersOf(r), std::vector<std::wstring>{folderA});
    EXPECT_TRUE(Bin().empty());
}

TEST_F(RecycleBin, AFolderGoesToTheBinWithItsLiteratureAndTheWholeBinIsRestored) {
    const std::wstring sub = rv::SeedFolder(sb(), kUser, unit, folderA, L"子文献夹");
    const std::wstring r = Seed(sub, L"子记录");
    EXPECT_EQ(DeleteFolderToRecycle(Ctx(), unit, sub).done, 1);
    std::shared_ptr<SLiteratureFolder> f;
    ASSERT_EQ(sb().GetCategoryInfo(f, unit, kUser, sub, -1), 0);
    EXPECT_EQ(f->nIsRecycled, 1);
    int asked = 0;
    std::vector<std::wstring> loaded;
    const auto out = RestoreAllLiterature(Ctx(), {unit}, [&](const std::wstring&) { return ++asked, true; },
                                          [&](const std::wstring& v) { loaded.push_back(v); });
    EXPECT_EQ(out.done, static_cast<int>(out.succeeded.size()));
    EXPECT_GE(out.done, 1);
    EXPECT_TRUE(out.failures.empty());
    EXPECT_EQ(asked, 0);  // an open unit is not asked about
    EXPECT_EQ(loaded, std::vector<std::wstring>{unit});  // its items came back
    EXPECT_TRUE(out.reactivated.empty());
    ASSERT_EQ(sb().GetCategoryInfo(f, unit, kUser, sub, -1), 0);
    EXPECT_EQ(f->nIsRecycled, 0);
    EXPECT_EQ(FoldersOf(r), std::vector<std::wstring>{sub});
}

TEST_F(RecycleBin, RestoreAllAsksOnceForAClosedUnitBeforeRestoringAndLoadsItOnYes) {
    // Two units with bin items; the second is closed.
    const std::wstring open = Seed(folderA, L"开着的");
    const std::wstring other = rv::SeedUnit(sb(), kUser, L"单元乙");
    const std::wstring otherFolder = rv::SeedFolder(sb(), kUser, other, other, L"乙文献夹");
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sTitle = L"关着的";
    const std::wstring closedRecord = rv::SeedRecord(sb(), kUser, other, otherFolder, rec);
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, open, folderA).done, 1);
    ASSERT_EQ(DeleteOneLiterature(Ctx(), other, closedRecord, otherFolder).done, 1);
    rv::SetUnitClosed(sb(), kUser, other, 1);

    for (bool yes : {false, true}) {
        std::vector<std::wstring> questions, loaded;
        size_t binAtQuestion = 0;
        const auto out = RestoreAllLiterature(
            Ctx(), {unit, other},
            [&](const std::wstring& q) {
                questions.push_back(q);
                binAtQuestion = Bin().size();
                return yes;
            },
            [&](const std::wstring& u) { loaded.push_back(u); });
        ASSERT_EQ(questions.size(), 1u) << yes;
        EXPECT_EQ(questions[0], L"文献<关着的>所属学习单元<单元乙>为关闭状态，是否激活并还原？");
        if (!yes) {
            EXPECT_EQ(binAtQuestion, 1u);  // asked before anything was restored
            EXPECT_EQ(out.done, 1);
            EXPECT_EQ(loaded, std::vector<std::wstring>{unit});
            EXPECT_TRUE(out.reactivated.empty());
            EXPECT_EQ(FoldersOf(open), std::vector<std::wstring>{folderA});
            EXPECT_EQ(Bin(other).size(), 1u);  // the closed unit's item stays
            // The open unit's item is back: bring it into the bin again for the second round.
            ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, open, folderA).done, 1);
        } else {
            EXPECT_EQ(out.done, 2);
            EXPECT_EQ(std::set<std::wstring>(loaded.begin(), loaded.end()), (std::set<std::wstring>{unit, other}));
            EXPECT_EQ(out.reactivated, std::set<std::wstring>{other});
            EXPECT_TRUE(Bin(other).empty());
            EXPECT_EQ(FoldersOf(closedRecord, other), std::vector<std::wstring>{otherFolder});
        }
    }
    // Empty bins: nothing restored, nothing asked.
    int asked = 0;
    const auto none = RestoreAllLiterature(Ctx(), {unit, other}, [&](const std::wstring&) { return ++asked, true; }, {});
    EXPECT_EQ(none.done, 0);
    EXPECT_EQ(asked, 0);
}

TEST_F(RecycleBin, EmptyingTheBinTrashesFreeFilesOnlyWithDelFileSet) {
    const std::wstring kept = Seed(folderA, L"设置为0", true);
    const std::wstring single = Seed(folderA, L"只在甲", true);
    const std::wstring shared = Seed(folderA, L"也在乙", true);
    ASSERT_EQ(sb().CopyLiterature(kUser, shared, folderA, folderB, unit, unit, 1, 1), 0);
    const fs::path keptFile = FileOf(kept), singleFile = FileOf(single), sharedFile = FileOf(shared);
    for (const auto& f : {keptFile, singleFile, sharedFile}) ASSERT_TRUE(fs::exists(f)) << f;

    // DelFileSet 0: the bin is emptied, no file is touched.
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, kept, folderA).done, 1);
    EXPECT_EQ(DeleteAllLiteratureFromRecycle(Ctx(), {unit}).done, 1);
    EXPECT_TRUE(Bin().empty());
    EXPECT_TRUE(fs::exists(keptFile));
    EXPECT_TRUE(TrashInfos().empty());

    // DelFileSet 1: the file of a literature filed nowhere goes to the trash, the file of one
    // still filed in another folder stays.
    SetDeleteFileSetting(1);
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, single, folderA).done, 1);
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, shared, folderA).done, 1);
    std::vector<std::pair<int, int>> reports;
    const auto out = DeleteAllLiteratureFromRecycle(Ctx([&](int p, int c) { reports.push_back({p, c}); return 0; }), {unit});
    EXPECT_EQ(out.done, 2);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{50, 1}, {99, 2}}));
    EXPECT_FALSE(fs::exists(singleFile));
    EXPECT_TRUE(fs::exists(sharedFile));
    const auto infos = TrashInfos();
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0], singleFile.filename().string() + ".trashinfo");
    EXPECT_TRUE(fs::exists(vemo::test::Root() / "Trash" / "files" / singleFile.filename()));
    // The desktop's own tool lists it where it can read the trash (gio needs the GIO volume
    // service for that).
    if (vemo::test::RunProgram("/bin/sh", {"-c", "gio trash --list >/dev/null 2>&1"}) == 0) {
        int status = -1;
        const std::string listed = vemo::test::ProgramOutput("gio", {"trash", "--list"}, &status);
        EXPECT_NE(listed.find(singleFile.filename().string()), std::string::npos) << listed;
    }
}

// Two records of their own naming one file: the file stays while either is filed anywhere.
TEST_F(RecycleBin, AFileStaysWhileAnotherRecordStillNamesIt) {
    SetDeleteFileSetting(1);
    const std::wstring first = Seed(folderA, L"第一", true);
    auto twin = std::make_shared<SLiteratureInfo>();
    twin->sTitle = L"同一文件";
    twin->sDOI = L"10.1000/twin";
    twin->sPath = vemo::text::Utf8ToWide(FileOf(first).string());
    const std::wstring second = rv::SeedRecord(sb(), kUser, unit, folderB, twin);
    ASSERT_NE(second, first);
    const fs::path file = FileOf(first);
    ASSERT_EQ(FileOf(second), file);
    ASSERT_TRUE(fs::exists(file));

    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, first, folderA).done, 1);
    EXPECT_EQ(DeleteAllLiteratureFromRecycle(Ctx(), {unit}).done, 1);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(TrashInfos().empty());

    // The other record goes to the bin and is deleted too: nobody names the file any more.
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, second, folderB).done, 1);
    EXPECT_EQ(DeleteAllLiteratureFromRecycle(Ctx(), {unit}).done, 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(TrashInfos().size(), 1u);
}

TEST_F(RecycleBin, EveryFailureIsCountedAndNamedAndTheOthersGoOn) {
    const std::wstring a = Seed(folderA, L"甲一"), b = Seed(folderA, L"甲二");
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, a, folderA).done, 1);
    ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, b, folderA).done, 1);
    std::vector<std::wstring> keys;
    for (const auto& t : Bin()) keys.push_back(KeyOf(*t));
    ASSERT_EQ(keys.size(), 2u);
    const std::wstring unknown = L"00000000000000000000000000000000";
    const auto out = RestoreSelected(Ctx(), {{unit, {keys[0], unknown, keys[1]}}});
    EXPECT_EQ(out.done, 2);
    ASSERT_EQ(out.failures.size(), 1u);
    EXPECT_EQ(out.failures[0].item, unknown);
    EXPECT_NE(out.failures[0].code, 0);
    const std::wstring text = CProgressDlg::FailureText(out);
    EXPECT_NE(text.find(L"1项未能完成"), std::wstring::npos);
    EXPECT_NE(text.find(unknown), std::wstring::npos);
    EXPECT_EQ(FoldersOf(a), std::vector<std::wstring>{folderA});
    EXPECT_EQ(FoldersOf(b), std::vector<std::wstring>{folderA});
}

TEST_F(RecycleBin, ARunStopsBeforeTheNextItemOnceTheFlagIsCleared) {
    std::vector<std::wstring> records;
    for (int i = 0; i < 3; ++i) {
        records.push_back(Seed(folderA, L"停" + std::to_wstring(i)));
        ASSERT_EQ(DeleteOneLiterature(Ctx(), unit, records.back(), folderA).done, 1);
    }
    volatile LONG running = 1;
    std::vector<int> percents;
    const auto out = DeleteAllLiteratureFromRecycle(Ctx([&](int p, int) {
        percents.push_back(p);
        running = 0;  // the user cancels after the first item
        return 0;
    }, &running), {unit});
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.done, 1);
    EXPECT_EQ(percents, std::vector<int>{33});
    EXPECT_EQ(Bin().size(), 2u);
    // Nothing runs with the flag down from the start.
    EXPECT_EQ(DeleteFolderToRecycle(Ctx({}, &running), unit, folderA).done, 0);
    std::shared_ptr<SLiteratureFolder> f;
    ASSERT_EQ(sb().GetCategoryInfo(f, unit, kUser, folderA, -1), 0);
    EXPECT_EQ(f->nIsRecycled, 0);
}

TEST_F(RecycleBin, UnitsOfTheUnitBinAreRestoredOrDeletedForGoodWithTheirFolder) {
    const std::wstring second = rv::SeedUnit(sb(), kUser, L"单元丙");
    const std::wstring secondFolder = rv::SeedFolder(sb(), kUser, second, second, L"丙文献夹");
    auto rec = std::make_shared<SLiteratureInfo>();
    rec->sTitle = L"丙记录";
    const auto original = vemo::test::Root() / "original.pdf";
    vemo::test::WriteFile(original, "%PDF-1.4\n%%EOF\n");
    rec->sPath = original.wstring();
    const std::wstring r = rv::SeedRecord(sb(), kUser, second, secondFolder, rec);
    std::shared_ptr<SLiteratureInfo> stored;
    ASSERT_EQ(sb().GetLiteratureInfo(stored, second, kUser, r, -1, -1), 0);
    std::string local = U(stored->sPath);
    std::replace(local.begin(), local.end(), '\\', '/');
    fs::create_directories(fs::path(local).parent_path());
    vemo::test::WriteFile(local, "%PDF-1.4\n%%EOF\n");
    ASSERT_EQ(sb().DeleteOpenedVun(unit, kUser), 0);
    ASSERT_EQ(sb().DeleteOpenedVun(second, kUser), 0);
    auto recycled = RecycledUnitGuids(sb(), kUser);
    std::sort(recycled.begin(), recycled.end());
    std::vector<std::wstring> both{unit, second};
    std::sort(both.begin(), both.end());
    ASSERT_EQ(recycled, both);

    EXPECT_EQ(RestoreAllVun(Ctx(), {unit}).done, 1);
    EXPECT_EQ(RecycledUnitGuids(sb(), kUser), std::vector<std::wstring>{second});
    SetDeleteFileSetting(1);
    const auto out = DeleteSelectVun(Ctx(), {{L"", {second}}});
    EXPECT_EQ(out.done, 1);
    // The unit's folder of the sync tree went to the trash; the user's original stays.
    EXPECT_FALSE(fs::exists(fs::path(local).parent_path()));
    EXPECT_EQ(TrashInfos(), std::vector<std::string>{fs::path(local).parent_path().filename().string() + ".trashinfo"});
    EXPECT_TRUE(fs::exists(original));
    EXPECT_TRUE(RecycledUnitGuids(sb(), kUser).empty());
    const auto units = AllUnitGuids(sb(), kUser);
    EXPECT_EQ(std::count(units.begin(), units.end(), second), 0);
    EXPECT_EQ(std::count(units.begin(), units.end(), unit), 1);
}

TEST(RecyclePaths, InsideTheUnitFolderOnly) {
    struct {
        const wchar_t* path;
        const wchar_t* folder;
        bool inside;
    } cases[] = {
        {L"/r/sync/u/Literature/A_1/x.pdf", L"/r/sync/u/Literature/A_1", true},
        {L"\\r\\sync\\u\\Literature\\A_1\\x.pdf", L"/r/sync/u/Literature/A_1/", true},
        {L"/r/sync/u/Literature/A_1/sub/x.pdf", L"/r/sync/u/Literature/A_1", true},
        {L"/r/sync/u/Literature/A_10/x.pdf", L"/r/sync/u/Literature/A_1", false},
        {L"/r/sync/u/Literature/A_1", L"/r/sync/u/Literature/A_1", false},
        {L"/r/sync/u/Literature/A_1/../../x.pdf", L"/r/sync/u/Literature/A_1", false},
        {L"/home/me/papers/x.pdf", L"/r/sync/u/Literature/A_1", false},
        {L"/r/x.pdf", L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPathInside(c.path, c.folder), c.inside) << U(c.path);
}

TEST(RecyclePercents, CutToWholeNumbersWith99ForTheEnd) {
    EXPECT_EQ(BatchPercent(1, 3), 33);
    EXPECT_EQ(BatchPercent(2, 3), 66);
    EXPECT_EQ(BatchPercent(3, 3), 99);
    EXPECT_EQ(BatchPercent(0, 0), 99);
    EXPECT_EQ(BatchPercent(999, 1000), 99);
}

TEST_F(RecycleBin, RestoringFiftyItemsInTheProgressWindowEndsWithTheirCount) {
    std::vector<std::wstring> records;
    for (int i = 0; i < 50; ++i) records.push_back(Seed(folderA, L"五十" + std::to_wstring(i)));
    ASSERT_EQ(sb().DeleteMultiLiterature(records, unit, kUser, folderA, 1), 0);
    ASSERT_EQ(Bin().size(), 50u);
    const auto trace = vemo::test::Root() / "trace50.txt";
    setenv("VEMO_UI_TRACE", trace.c_str(), 1);
    int status = -1;
    const std::string out =
        vemo::test::ProgramOutput("host-vemolumio-workspace", {"--user", U(kUser), "--window", "restore", "--all"}, &status);
    unsetenv("VEMO_UI_TRACE");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("done 50 failed 0"), std::string::npos) << out;
    EXPECT_NE(vemo::test::ReadFile(trace).find("messagebox\t提示\t已还原50项资料。"), std::string::npos);
    EXPECT_TRUE(Bin().empty());
    for (const auto& r : records) EXPECT_EQ(FoldersOf(r), std::vector<std::wstring>{folderA});
}

namespace {

// The units a stand-in frame was asked to load (WM_USER+1031); it opens each in the data server
// as the navigation tree does.
std::vector<std::wstring> g_loads;
ISwitchboard* g_sb = nullptr;

LRESULT CALLBACK LoadingFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_USER_LOAD_VUN_TEXT) return DefWindowProcW(h, m, w, l);
    BSTR text = reinterpret_cast<BSTR>(w);
    const std::wstring unit = text ? text : L"";
    SysFreeString(text);
    g_loads.push_back(unit);
    if (g_sb) recordvault_test::SetUnitClosed(*g_sb, kUser, unit, 0);
    return 0;
}

class RestoringWindow : public CProgressDlg {
public:
    using CProgressDlg::SetCode;
};

}  // namespace

// The units whose items came back are handed to the frame once, when the restore has ended
// (HandReactivatedUnits): only those still closed, and the set is emptied; control events of
// the window hand nothing over.
TEST_F(RecycleBin, TheRestoreWindowHandsStillClosedUnitsToTheFrameOnceAtTheEnd) {
    const std::wstring closed = rv::SeedUnit(sb(), kUser, L"关着的单元");
    rv::SetUnitClosed(sb(), kUser, closed, 1);
    WNDCLASSEXW fc{};
    fc.cbSize = sizeof fc;
    fc.lpfnWndProc = LoadingFrameProc;
    fc.lpszClassName = L"RestoreLoadingFrame";
    RegisterClassExW(&fc);
    HWND frame = CreateWindowExW(0, fc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CGlobalRes::Instance().SetMainWnd(frame);
    g_sb = &sb();

    RestoringWindow window;
    window.SetCode(eProgressRestoreAllLiterature);
    window.CollectReactivatedVun(unit);  // open all along
    window.CollectReactivatedVun(closed);
    window.OnNotifyEvent(Oru::UIEVENT_LBUTTONUP, nullptr, 0, 0);
    EXPECT_TRUE(g_loads.empty());
    window.HandReactivatedUnits();
    EXPECT_EQ(g_loads, std::vector<std::wstring>{closed});
    EXPECT_TRUE(window.ReactivatedUnits().empty());
    window.HandReactivatedUnits();
    EXPECT_EQ(g_loads, std::vector<std::wstring>{closed});
    CGlobalRes::Instance().SetMainWnd(nullptr);
    DestroyWindow(frame);
    g_sb = nullptr;
}

namespace {

// An operation whose worker goes on reporting for 200 reports after its window was closed.
class LateReportingWindow : public CProgressDlg {
public:
    std::atomic<bool> closed{false};
    std::atomic<int> reportsAfterClose{0};
    void RunReporting() {
        SetCode(eProgressRestoreLiterature);
        SetBody([this] {
            for (int i = 0; reportsAfterClose < 200; ++i) {
                OnProgress(i % 99, i + 1);
                if (closed) ++reportsAfterClose;
            }
        });
        Run(nullptr);
    }
};

}  // namespace

// Closing the window ends its loop while the worker still sends its reports to this thread:
// they are served until the worker ends, and the operation ends with it.
TEST_F(RecycleBin, AWindowClosedWhileItsWorkerStillReportsEndsWithTheWorker) {
    LateReportingWindow window;
    std::vector<std::wstring> boxes;
    vemo::platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    CProgressDlg::SetProgressObserver([&](HWND h, int, int) {
        if (!window.closed.exchange(true)) PostMessageW(h, WM_CLOSE, 0, 0);
        return false;
    });
    window.RunReporting();
    CProgressDlg::SetProgressObserver({});
    vemo::platform::window::SetMessageBoxResponder({});
    EXPECT_EQ(window.reportsAfterClose.load(), 200);
    ASSERT_EQ(boxes.size(), 1u);
}

// The workspace host as its own process, signed in as --user while the remembered login is
// someone else's: three records out of a folder into the bin, one restored to the folder it
// left, the bin emptied for good with the files nobody names any more in the trash.
TEST_F(RecycleBin, TheWorkspaceHostRecyclesRestoresAndEmptiesTheBinOnTheDataServer) {
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(L"someone-else").c_str());
    const std::wstring r1 = Seed(folderA, L"一", true), r2 = Seed(folderA, L"二", true), r3 = Seed(folderA, L"三", true);
    ASSERT_EQ(sb().CopyLiterature(kUser, r3, folderA, folderB, unit, unit, 1, 1), 0);
    const fs::path f1 = FileOf(r1), f2 = FileOf(r2), f3 = FileOf(r3);
    const std::string item1 = "record:" + U(r1), item2 = "record:" + U(r2), item3 = "record:" + U(r3);
    EXPECT_EQ(Workspace({"recycle", "--unit", U(unit), "--folder", U(folderA), item1, item2, item3}),
              "0\nok " + item1 + "\nok " + item2 + "\nok " + item3 + "\ndone 3 failed 0\n");
    EXPECT_EQ(Bin().size(), 3u);
    EXPECT_TRUE(FoldersOf(r1).empty());
    EXPECT_EQ(FoldersOf(r3), std::vector<std::wstring>{folderB});

    EXPECT_EQ(Workspace({"restore", "--unit", U(unit), item1}), "0\nok " + item1 + "\ndone 1 failed 0\n");
    EXPECT_EQ(FoldersOf(r1), std::vector<std::wstring>{folderA});
    EXPECT_EQ(Bin().size(), 2u);

    const std::string emptied = Workspace({"empty-bin", "--delete-files"});
    EXPECT_EQ(emptied.substr(0, 2), "0\n") << emptied;
    EXPECT_NE(emptied.find("\ndone 2 failed 0\n"), std::string::npos) << emptied;
    EXPECT_TRUE(Bin().empty());
    // The links are gone for good: not even the listing with the bin's items names them.
    std::vector<std::wstring> inA;
    ASSERT_EQ(sb().GetLiteratureOfCategoryContainRecycle(inA, unit, kUser, folderA, 0), 0);
    EXPECT_EQ(inA, std::vector<std::wstring>{r1});
    EXPECT_EQ(FoldersOf(r3), std::vector<std::wstring>{folderB});
    // The second record's file went to the trash; the third is still filed, the first is back.
    EXPECT_FALSE(fs::exists(f2));
    EXPECT_TRUE(fs::exists(vemo::test::Root() / "Trash" / "files" / f2.filename()));
    EXPECT_EQ(TrashInfos(), std::vector<std::string>{f2.filename().string() + ".trashinfo"});
    EXPECT_TRUE(fs::exists(f1));
    EXPECT_TRUE(fs::exists(f3));
}

// Records at a unit's top are filed under the unit's GUID: the import host files them there,
// they are listed there and with the whole unit, and they go to the bin and come back through
// the workspace host, from the top alone or from every folder of the unit holding them.
TEST_F(RecycleBin, TheUnitsTopIsAFolderForFilingListingRecyclingAndRestoring) {
    const fs::path dir = vemo::test::Root() / "picked";
    vemo::test::WriteFile(dir / "a.pdf", "%PDF-a");
    vemo::test::WriteFile(dir / "b.pdf", "%PDF-b");
    int status = -1;
    const std::string imported = vemo::test::ProgramOutput(
        "host-vemolumio-import", {"--user", U(kUser), "--unit", U(unit), (dir / "a.pdf").string(), (dir / "b.pdf").string()},
        &status);
    ASSERT_EQ(status, 0) << imported;
    std::vector<std::wstring> top;
    for (const std::string& l : Lines(imported))
        if (l.rfind("ok ", 0) == 0) top.push_back(W(l.substr(3, 32)));
    ASSERT_EQ(top.size(), 2u) << imported;
    auto listed = [&](const std::wstring& folder) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(sb().GetLiteratureOfCategory(records, unit, kUser, folder, -1, -1), 0);
        std::set<std::wstring> guids;
        for (const auto& r : records) guids.insert(r->sLiterGuid);
        return guids;
    };
    const std::set<std::wstring> both(top.begin(), top.end());
    EXPECT_EQ(listed(unit), both);
    const std::wstring inFolder = Seed(folderA, L"文献夹中");
    std::set<std::wstring> all = both;
    all.insert(inFolder);
    EXPECT_EQ(listed(L""), all);
    // The first record is also filed in a folder.
    ASSERT_EQ(sb().CopyLiterature(kUser, top[0], unit, folderA, unit, unit, 1, 1), 0);
    std::vector<std::wstring> expected{unit, folderA};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FoldersOf(top[0]), expected);

    const std::string first = "record:" + U(top[0]), second = "record:" + U(top[1]);
    // Without --folder: out of the top and the folder; with the unit as folder: the top alone.
    EXPECT_EQ(Workspace({"recycle", "--unit", U(unit), first}), "0\nok " + first + "\ndone 1 failed 0\n");
    EXPECT_TRUE(FoldersOf(top[0]).empty());
    EXPECT_EQ(Workspace({"recycle", "--unit", U(unit), "--folder", U(unit), second}),
              "0\nok " + second + "\ndone 1 failed 0\n");
    EXPECT_TRUE(listed(unit).empty());
    EXPECT_EQ(Bin().size(), 3u);
    // A record in no folder of the unit any more cannot leave it.
    EXPECT_EQ(Workspace({"recycle", "--unit", U(unit), first}).rfind("1\nfail " + first + " 0x20001F41 ", 0), 0u);

    EXPECT_EQ(Workspace({"restore", "--unit", U(unit), second}), "0\nok " + second + "\ndone 1 failed 0\n");
    EXPECT_EQ(FoldersOf(top[1]), std::vector<std::wstring>{unit});
    const std::string back = Workspace({"restore", "--all"});
    EXPECT_EQ(back.substr(0, 2), "0\n") << back;
    EXPECT_EQ(FoldersOf(top[0]), expected);
    EXPECT_TRUE(Bin().empty());
    EXPECT_EQ(listed(unit), both);
    // The same in the progress window.
    EXPECT_EQ(Workspace({"--window", "recycle", "--unit", U(unit), first}), "0\nok " + first + "\ndone 1 failed 0\n");
    EXPECT_TRUE(FoldersOf(top[0]).empty());
}
