// Export of a unit made in the real data server into a unit file, read back with the sqlcipher
// command line.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "Code/VemoLumio/UnitFile/VunExport.h"
#include "Platform/Text/Unicode.h"
#include "Code/VemoLumio/tests/unitfile/VunTestSupport.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::string Query(const fs::path& file, const std::string& sql) {
    return vun_test::Sqlcipher(file, "PRAGMA key = 'C07F2B64E1DA';\n" + sql + "\n", vemo::test::Root());
}

std::wstring SeedUnit(const std::vector<std::string>& args) { return W(vun_test::SeedUnit(args)); }

using UnitExport = vun_test::VaultTest;

}  // namespace

TEST_F(UnitExport, SeededUnitIsWrittenWithItsFoldersRecordsLinksNotesLabelsAndFiles) {
    const fs::path texts = vemo::test::Root() / "texts";
    fs::create_directories(texts);
    vemo::test::WriteFile(texts / "a.pdf", "%PDF-a");
    vemo::test::WriteFile(texts / "b.txt", "bee");
    const std::wstring unit = SeedUnit({"--user", "exporter", "--units", "1", "--folders", "3", "--depth", "2",
                                        "--records", "2", "--notes", "2", "--labels", "2", "--files", texts.string()});

    // Two notes without annotation id that share a label text: the file keys labels by (text,
    // note id), so one row holds the text and the export goes on.
    for (int i = 0; i < 2; ++i) {
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = unit;
        note->sTitle = L"共同" + std::to_wstring(i);
        ASSERT_EQ(vault.sb().AddNote(note, {L"共同标签"}, unit, L"exporter", 0), 0);
    }

    const fs::path file = vemo::test::Root() / "out" / "Unit's.vun";
    fs::create_directories(file.parent_path());
    std::vector<int> percents;
    VunExportReport counts;
    uint32_t rc = ExportVun(vault.sb(), file.wstring(), unit, L"exporter",
                            [&](int p, int code, const std::wstring&) {
                                EXPECT_EQ(code, 8);
                                percents.push_back(p);
                                return 0;
                            },
                            &counts);
    ASSERT_EQ(rc, 0u);
    EXPECT_EQ(percents, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
    EXPECT_EQ(counts.records, 6);  // records without a DOI are all kept
    EXPECT_EQ(counts.notes, 4);
    EXPECT_EQ(Query(file, "select count(*) from Label where LabelText = '共同标签';"), "1\n");

    // Folders depth first, the second below the first; every record linked to its folder.
    EXPECT_EQ(Query(file, "select count(*), sum(ParentID = 0) from Category;"), "3|2\n");
    EXPECT_EQ(Query(file, "select count(distinct DOI) from LiteraInfo;"), "6\n");
    EXPECT_EQ(Query(file, "select count(*) from CategoryLitera c join LiteraInfo l on l.pkid = c.pkid and "
                          "l.LiterGuid = c.LiterGuid join Category f on f.CategoryId = c.CategoryId and "
                          "f.CategoryGuid = c.CategoryGuid;"),
              "6\n");
    EXPECT_EQ(Query(file, "select count(*) from NoteContent;"), "4\n");
    EXPECT_EQ(Query(file, "select count(*) from Label l join NoteContent n on n.NoteGuid = l.NoteGuid "
                          "and ifnull(n.PosID, '') = l.NoteID;"),
              Query(file, "select count(*) from Label;"));
    EXPECT_NE(Query(file, "select count(*) from Label;"), "0\n");

    // Each record with a file points at its own copy in the folder beside the file.
    const fs::path contents = vemo::test::Root() / "out" / "Unit's_contents";
    std::istringstream paths(Query(file, "select FilePath from LiteraInfo where FilePath <> '';"));
    std::string p;
    int files = 0;
    while (std::getline(paths, p)) {
        ++files;
        EXPECT_EQ(fs::path(p).parent_path(), contents) << p;
        EXPECT_TRUE(fs::exists(p)) << p;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(Query(file, "select count(distinct FilePath) = count(*) from LiteraInfo where FilePath <> '';"), "1\n");

    // A second export to the same place is refused and leaves the file as it is.
    const std::string before = vemo::test::ReadFile(file);
    EXPECT_EQ(ExportVun(vault.sb(), file.wstring(), unit, L"exporter", nullptr), VUN_ERROR_TARGET_EXISTS);
    EXPECT_EQ(vemo::test::ReadFile(file), before);
}

TEST_F(UnitExport, ExportOverAnEarlierFileReplacesItAndItsContentsFolder) {
    const std::wstring unit = SeedUnit({"--user", "again", "--units", "1", "--folders", "1", "--records", "1"});
    const fs::path dir = vemo::test::Root() / "again";
    fs::create_directories(dir / "report_contents" / "nested");
    vemo::test::WriteFile(dir / "report.vun", "an earlier export");
    vemo::test::WriteFile(dir / "report_contents" / "nested" / "stale.pdf", "stale");
    fs::permissions(dir / "report_contents" / "nested" / "stale.pdf", fs::perms::owner_read);

    std::wstring final;
    ASSERT_EQ(ExportVunFile(vault.sb(), (dir / "report").wstring(), unit, L"again", nullptr, &final), 0u);
    EXPECT_EQ(final, (dir / "report.vun").wstring());
    EXPECT_EQ(Query(dir / "report.vun", "select count(*) from LiteraInfo;"), "1\n");
    EXPECT_FALSE(fs::exists(dir / "report_contents" / "nested"));
    EXPECT_FALSE(fs::exists(dir / "report.vun.old"));

    // The name keeps an extension of any case; another extension gets ".vun" appended.
    ASSERT_EQ(ExportVunFile(vault.sb(), (dir / "report.txt").wstring(), unit, L"again", nullptr, &final), 0u);
    EXPECT_EQ(final, (dir / "report.txt.vun").wstring());
    ASSERT_EQ(ExportVunFile(vault.sb(), (dir / "x.VUN").wstring(), unit, L"again", nullptr, &final), 0u);
    EXPECT_EQ(final, (dir / "x.VUN").wstring());

    // Only the target's own "_contents" folder is ever removed.
    fs::create_directories(dir / "other");
    EXPECT_FALSE(DeleteFolderTree((dir / "report.vun").wstring(), (dir / "other").wstring()));
    EXPECT_FALSE(DeleteFolderTree(L"/", L""));
    EXPECT_FALSE(DeleteFolderTree(L"noext", L"_contents"));
    EXPECT_TRUE(fs::exists(dir / "other"));
}

// Records with and without DOI, a record filed in two folders and a reading state, made through
// the middle layer: each record once with its DOI, a link per folder it is in, and its reading
// state (the furthest progress) under the record's number.
TEST_F(UnitExport, DoisLinksOfARecordInTwoFoldersAndReadingStates) {
    const std::wstring user = L"linker";
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"链接";
    ASSERT_EQ(vault.sb().AddVun(unit, user, 0, 0), 0);
    std::wstring folders[2];
    for (int f = 0; f < 2; ++f) {
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = L"夹" + std::to_wstring(f);
        folder->sVunGuid = folder->sParentGuid = unit->sVunGuid;
        ASSERT_EQ(vault.sb().AddCategory(folder, unit->sVunGuid, user, 0), 0);
        folders[f] = folder->sCategoryGuid;
    }
    std::wstring guids[2];
    for (int r = 0; r < 2; ++r) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->sTitle = L"文献" + std::to_wstring(r);
        if (r == 0) rec->sDOI = L"10.1000/with.doi";
        ASSERT_EQ(vault.sb().AddLiterature(rec, unit->sVunGuid, user, folders[0], 0, 0), 0);
        guids[r] = rec->sLiterGuid;
    }
    ASSERT_EQ(vault.sb().CopyLiterature(user, guids[0], folders[0], folders[1], unit->sVunGuid, unit->sVunGuid, 0, 0), 0);
    auto state = std::make_shared<SLiteratureRelate>();
    state->sLiterGuid = guids[1];
    state->nReadingProgress = 40;
    state->nMaxReadProcess = 70;
    state->nIsRead = 1;
    state->nMask = -1;
    ASSERT_EQ(vault.sb().UpdateLiteratureAppendix(state, unit->sVunGuid, user, L"", 0), 0);

    const fs::path file = vemo::test::Root() / "links" / "u.vun";
    fs::create_directories(file.parent_path());
    ASSERT_EQ(ExportVun(vault.sb(), file.wstring(), unit->sVunGuid, user, nullptr), 0u);
    auto U8 = [](const std::wstring& w) { return vemo::text::WideToUtf8(w); };
    // (The data server gives a record without DOI a stand-in of its own.)
    EXPECT_EQ(Query(file, "select DOI, DOI <> '' from LiteraInfo order by Title;").substr(0, 19), "10.1000/with.doi|1\n");
    EXPECT_EQ(Query(file, "select count(distinct DOI), count(*) from LiteraInfo;"), "2|2\n");
    EXPECT_EQ(Query(file, "select count(distinct CategoryId) from CategoryLitera where LiterGuid = '" + U8(guids[0]) + "';"),
              "2\n");
    EXPECT_EQ(Query(file, "select r.ReadingProgress, r.IsRead from LiteraRelate r join LiteraInfo l on l.pkid = r.Pkid "
                          "where l.LiterGuid = '" + U8(guids[1]) + "';"),
              "70|1\n");
}
