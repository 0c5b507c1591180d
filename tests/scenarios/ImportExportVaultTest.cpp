// citeforge-exchange import against the real data server: files of every format stored into
// folders (again into the same folder without new rows), their downloads handed to a listener
// on the download service's port, a server that goes away during an import, and a web page
// saved into the data folder.
#include "tests/scenarios/ReferenceVaultFixture.h"

namespace {

using namespace reference_vault_test;

// n RIS records of their own.
std::string RisRecords(int n, int first = 1) {
    std::string text;
    for (int i = first; i < first + n; ++i) {
        text += "TY  - JOUR\r\nTI  - Record number " + std::to_string(i) + "\r\nAU  - Author, A" +
                std::to_string(i) + "\r\nPY  - " + std::to_string(1900 + i % 120) + "\r\nJO  - Journal " +
                std::to_string(i % 7) + "\r\nER  - \r\n";
    }
    return text;
}

// Serves this thread's messages (the data notices among them) until the condition holds.
bool ServeUntil(const std::function<bool()>& done) {
    return rv::WaitUntil(rv::kDeadline, [&] {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        return done();
    });
}

TEST_F(ImportExportVaultTest, RisIntoANewFolderThenAgainIntoTheSameFolder) {
    vemo::test::TempDir tmp("import");
    const fs::path file = tmp.path() / "hundred.ris";
    vemo::test::WriteFile(file, RisRecords(100));

    std::string out;
    int status = -1;
    SImported first = Import(file, {"--format", "ris", "--new-folder", "新导入"}, L"", &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("导入题录完成，成功100条，已存在0条，失败0条。\n"), std::string::npos) << out;
    EXPECT_EQ(first.ok, 100);
    EXPECT_EQ(first.bad, 0);
    auto stored = Folder(first.unit, first.folder);
    ASSERT_EQ(stored.size(), 100u);
    std::set<std::wstring> titles;
    for (const auto& r : stored) titles.insert(r->sTitle);
    EXPECT_EQ(titles.size(), 100u);
    EXPECT_TRUE(titles.count(L"Record number 1") && titles.count(L"Record number 100"));

    // The records lie in the folder already: each counts as present, no row is added; the
    // default pace of the worker is kept here.
    SRun again = Exchange({"import", file.string(), "--user", kUserArg, "--unit", T(first.unit), "--folder",
                           T(first.folder)});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("导入题录完成，成功0条，已存在100条，失败0条。\n"), std::string::npos) << again.out;
    EXPECT_EQ(ParseImported(again.out).present, 100) << again.out;
    EXPECT_EQ(Folder(first.unit, first.folder).size(), 100u);
    EXPECT_EQ(Folder(first.unit, L"").size(), 100u);

    // Into a second folder of the unit: the same 100 records, filed twice, still 100 rows.
    const std::wstring second = AddFolder(first.unit, first.unit, L"第二");
    SImported other = Import(file, {"--folder", T(second)}, first.unit);
    EXPECT_EQ(other.ok, 100);
    EXPECT_EQ(Folder(first.unit, second).size(), 100u);
    EXPECT_EQ(Folder(first.unit, L"").size(), 100u);
}

// An import reports what the folder gained (added), the records merged into ones it held
// (present, each named), and the entries it could not take (failed); the folder then holds
// exactly the records it held and the added ones. Records of one title that their dates tell
// apart stay apart.
TEST_F(ImportExportVaultTest, AddedPresentAndFailedAreWhatTheFolderThenHolds) {
    vemo::test::TempDir tmp("counts");
    const std::wstring vun = AddUnit(L"计数");
    const std::wstring folder = AddFolder(vun, vun, L"F");
    auto ris = [](const std::string& title, const std::string& doi, const std::string& year) {
        std::string r = "TY  - JOUR\r\n";
        if (!title.empty()) r += "TI  - " + title + "\r\n";
        r += "AU  - Writer, W\r\nPY  - " + year + "\r\nJO  - Journal\r\n";
        if (!doi.empty()) r += "DO  - " + doi + "\r\n";
        return r + "ER  - \r\n";
    };
    const fs::path seed = tmp.path() / "seed.ris", mixed = tmp.path() / "mixed.ris";
    vemo::test::WriteFile(seed, ris("Seeded", "10.5/s", "2000"));
    SImported first = Import(seed, {"--folder", T(folder)}, vun);
    ASSERT_EQ(first.ok, 1);
    vemo::test::WriteFile(mixed, ris("Seeded once more", "10.5/s", "2000") + ris("A title", "10.5/a", "2001") +
                                     ris("A title again", "10.5/a", "2001") + ris("B title", "", "2002") +
                                     ris("On Things", "", "1950") + ris("On Things", "", "1990") +
                                     ris("", "10.5/none", "2003"));
    std::string out;
    int status = -1;
    const SImported got = Import(mixed, {"--folder", T(folder)}, vun, &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(got.ok, 4) << out;
    EXPECT_EQ(got.present, 2) << out;
    EXPECT_EQ(got.bad, 1) << out;
    EXPECT_NE(out.find("预览结果：成功6条，失败1条。"), std::string::npos) << out;
    EXPECT_NE(out.find("导入题录完成，成功4条，已存在2条，失败1条。\n"), std::string::npos) << out;

    const auto stored = Folder(vun, folder);
    std::multiset<std::wstring> titles;
    std::map<std::wstring, std::wstring> guidOf;
    std::set<std::wstring> years;
    for (const auto& r : stored) {
        titles.insert(r->sTitle);
        guidOf[r->sTitle] = r->sLiterGuid;
        if (r->sTitle == L"On Things") years.insert(r->sYear);
    }
    EXPECT_EQ(stored.size(), static_cast<size_t>(first.ok + got.ok));
    EXPECT_EQ(titles, (std::multiset<std::wstring>{L"Seeded", L"A title", L"B title", L"On Things", L"On Things"}));
    EXPECT_EQ(years, (std::set<std::wstring>{L"1950", L"1990"}));
    // The merged ones are named with the record they went into.
    EXPECT_NE(out.find("present " + T(guidOf[L"Seeded"]) + " Seeded once more\n"), std::string::npos) << out;
    EXPECT_NE(out.find("present " + T(guidOf[L"A title"]) + " A title again\n"), std::string::npos) << out;

    // A biblatex file whose dates tell an original and its reprint apart, with one entry
    // without title.
    const std::wstring other = AddFolder(vun, vun, L"G");
    const SImported bib = Import(Data("biblatex-macros.bib"), {"--folder", T(other)}, vun, &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(bib.ok, 8) << out;
    EXPECT_EQ(bib.present, 0) << out;
    EXPECT_EQ(bib.bad, 1) << out;
    EXPECT_EQ(Folder(vun, other).size(), 8u);
}

// Real files imported twice, into two learning units: the duplicate check over all units puts

// An unpaced import stores its records in batches; records that are one record to the data
// server still meet it in file order: the first one is stored and the later ones merge into
// it, even when they follow each other in one batch.
TEST_F(ImportExportVaultTest, RepeatsInOneFileMergeIntoTheFirstAsInFileOrder) {
    vemo::test::TempDir tmp("repeats");
    std::string text;
    auto record = [&](const std::string& title, const std::string& doi, const std::string& extra) {
        text += "TY  - JOUR\r\nTI  - " + title + "\r\nAU  - Writer, W\r\nPY  - 2001\r\nJO  - Journal\r\n";
        if (!doi.empty()) text += "DO  - " + doi + "\r\n";
        text += extra + "ER  - \r\n";
    };
    // 30 records with a DOI of their own, each followed by its repeat (under another title and
    // with a volume the first lacks) and by two records without a DOI that are one record;
    // then 60 records of their own.
    for (int i = 0; i < 30; ++i) {
        record("Keyed " + std::to_string(i), "10.9/" + std::to_string(i), "");
        record("Keyed again " + std::to_string(i), "10.9/" + std::to_string(i), "VL  - 7\r\n");
        record("Plain " + std::to_string(i), "", "");
        record("Plain " + std::to_string(i), "", "");
    }
    for (int i = 0; i < 60; ++i) record("Single " + std::to_string(i), "", "");
    const fs::path file = tmp.path() / "repeats.ris";
    vemo::test::WriteFile(file, text);

    std::string out;
    int status = -1;
    const SImported got = Import(file, {"--new-folder", "重复"}, L"", &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(got.ok, 120) << out;
    EXPECT_EQ(got.present, 60) << out;
    EXPECT_EQ(got.bad, 0) << out;
    const auto stored = Folder(got.unit, got.folder);
    ASSERT_EQ(stored.size(), 120u);
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> byTitle;
    for (const auto& r : stored) EXPECT_TRUE(byTitle.emplace(r->sTitle, r).second) << T(r->sTitle);
    for (int i = 0; i < 30; ++i) {
        const auto keyed = byTitle.find(L"Keyed " + std::to_wstring(i));
        ASSERT_NE(keyed, byTitle.end()) << i;
        EXPECT_EQ(keyed->second->sVolume, L"7") << i;
        EXPECT_EQ(byTitle.count(L"Plain " + std::to_wstring(i)), 1u) << i;
    }
    EXPECT_EQ(byTitle.count(L"Single 59"), 1u);
}
// every record in exactly one group of two: its copy in one unit, then in the other.
TEST_F(ImportExportVaultTest, AFileImportedTwiceGivesEveryRecordInOneGroupOfTwo) {
    for (const char* name : {"sciencedirect.ris", "dblp.bib"}) {
        const std::string user = std::string("twice-") + name;
        const std::wstring first = recordvault_test::SeedUnit(*sb, W(user), L"甲");
        const std::wstring second = recordvault_test::SeedUnit(*sb, W(user), L"乙");
        const SImported a = Import(Data(name), {"--new-folder", "一"}, first, nullptr, nullptr, user);
        const SImported b = Import(Data(name), {"--new-folder", "二"}, second, nullptr, nullptr, user);
        ASSERT_GE(a.ok, 2) << name;
        ASSERT_EQ(b.ok, a.ok) << name;
        SRun run = Exchange({"duplicates", "--conditions", "title,authors,year", "--user", user});
        ASSERT_EQ(run.status, 0) << run.out;
        std::vector<std::string> lines;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), static_cast<size_t>(a.ok) + 1) << run.out;
        EXPECT_EQ(lines.back(), "groups " + std::to_string(a.ok) + " records " + std::to_string(2 * a.ok)) << name;
        std::set<std::wstring> inFirst, inSecond;
        RecordList<SLiteratureInfo> records;
        ASSERT_EQ(sb->GetLiteratureOfCategory(records, a.unit, W(user), L"", -1, -1), 0);
        for (const auto& r : records) inFirst.insert(r->sLiterGuid);
        records.clear();
        ASSERT_EQ(sb->GetLiteratureOfCategory(records, b.unit, W(user), L"", -1, -1), 0);
        for (const auto& r : records) inSecond.insert(r->sLiterGuid);
        std::set<std::wstring> heads;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            std::istringstream words(lines[i]);
            std::vector<std::string> group;
            for (std::string w; words >> w;) group.push_back(w);
            ASSERT_EQ(group.size(), 2u) << lines[i];
            const std::wstring head = W(group[0]), copy = W(group[1]);
            EXPECT_TRUE((inFirst.count(head) && inSecond.count(copy)) || (inSecond.count(head) && inFirst.count(copy)))
                << lines[i];
            heads.insert(W(group[0]));
        }
        EXPECT_EQ(heads.size(), static_cast<size_t>(a.ok)) << name;
    }
}

TEST_F(ImportExportVaultTest, FilesOfEveryFormatKeepTheirFields) {
    struct SCase {
        const char* file;
        std::vector<std::string> options;
    } const cases[] = {
        {"dblp.bib", {}},
        {"jabref.bib", {"--format", "bibtex"}},
        {"endnote-refer.enw", {}},
        {"cnki-endnote-gbk.txt", {"--codepage", "936"}},
        {"cnki-noteexpress-gbk.net", {}},
        {"vemonote.xml", {}},
        {"zotero-zh.ris", {}},
        {"endnote-wrapped-utf16le.ris", {}},
    };
    using Field = std::wstring SLiteratureInfo::*;
    const std::pair<const char*, Field> fields[] = {
        {"title", &SLiteratureInfo::sTitle},     {"authors", &SLiteratureInfo::sAuthors},
        {"year", &SLiteratureInfo::sYear},       {"source", &SLiteratureInfo::sSource},
        {"type", &SLiteratureInfo::sStyle},      {"pages", &SLiteratureInfo::sPage},
        {"volume", &SLiteratureInfo::sVolume},   {"issue", &SLiteratureInfo::sPeriod},
        {"keywords", &SLiteratureInfo::sKeyWord}, {"abstract", &SLiteratureInfo::sSummary},
        {"publisher", &SLiteratureInfo::sPublisher}, {"link", &SLiteratureInfo::sLink},
    };
    for (const auto& c : cases) {
        const fs::path file = Data(c.file);
        SReferenceReadResult expected;
        const std::wstring path = file.wstring();
        ReadReferenceFile(path, DetectFileCodePage(path), DetectReferenceFormat(path), expected);
        if (c.options.size() == 2 && c.options[0] == "--codepage") {
            expected = SReferenceReadResult();
            ReadReferenceFile(path, 936, DetectReferenceFormat(path), expected);
        }
        ASSERT_FALSE(expected.vecLiterature.empty()) << c.file;
        if (std::string(c.file).rfind("cnki", 0) == 0) {
            EXPECT_TRUE(IsChineseText(expected.vecLiterature[0]->sTitle)) << c.file;
        }

        // Each file for a user of its own: the files share records, and a record the user
        // has already keeps its stored fields.
        const std::string user = "format" + std::to_string(&c - cases);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--new-folder", "格式"});
        std::string out;
        int status = -1;
        SImported got = Import(file, options, L"", &out, &status, user);
        const std::wstring vun = got.unit;
        ASSERT_EQ(status, 0) << c.file << "\n" << out;
        EXPECT_EQ(got.ok, static_cast<int>(expected.vecLiterature.size())) << c.file;
        EXPECT_EQ(got.bad, expected.nFailed) << c.file;  // the entries the reader could not take

        // Read back one by one (10030), in the file's order by title.
        std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> byTitle;
        RecordList<SLiteratureInfo> listed;
        ASSERT_EQ(sb->GetLiteratureOfCategory(listed, vun, W(user), got.folder, -1, -1), 0);
        for (const auto& l : listed) {
            auto one = std::make_shared<SLiteratureInfo>();
            ASSERT_EQ(sb->GetLiteratureInfo(one, vun, W(user), l->sLiterGuid, -1, -1), 0);
            byTitle[one->sTitle] = one;
        }
        ASSERT_EQ(byTitle.size(), expected.vecLiterature.size()) << c.file;
        for (const auto& want : expected.vecLiterature) {
            auto it = byTitle.find(want->sTitle);
            ASSERT_NE(it, byTitle.end()) << c.file << ": " << T(want->sTitle);
            for (const auto& [name, field] : fields) {
                EXPECT_EQ(T((*it->second).*field), T((*want).*field)) << c.file << " " << T(want->sTitle) << " " << name;
            }
        }
    }
}

TEST_F(ImportExportVaultTest, FilesThatCannotBeImportedStoreNothing) {
    vemo::test::TempDir tmp("bad");
    const std::wstring vun = AddUnit(L"坏");
    const std::wstring folder = AddFolder(vun, vun, L"F");
    const std::string one = "TY  - JOUR\nTI  - The only record\nAU  - Solo, Han\nER  - \n";
    // Exactly at the size loaded whole: read and imported; one byte more, in any format: read
    // a piece at a time and imported too.
    const fs::path fits = tmp.path() / "fits.ris", over = tmp.path() / "over.bib";
    vemo::test::WriteFile(fits, one + std::string(10485760 - one.size(), '\n'));
    const std::string bib = "@article{a, title = {Past the limit}}\n";
    vemo::test::WriteFile(over, bib + std::string(10485761 - bib.size(), '\n'));
    SImported got = Import(fits, {"--folder", T(folder)}, vun);
    EXPECT_EQ(got.ok, 1);
    std::string out;
    int status = -1;
    got = Import(over, {"--folder", T(folder)}, vun, &out, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(got.ok, 1);
    EXPECT_EQ(Folder(vun, folder).size(), 2u);
    // A RIS file past the limit is read and stored piece by piece: the preview counts the whole
    // file, and the records on either side of the pieces' seams are all stored.
    const fs::path large = tmp.path() / "large.ris";
    vemo::test::WriteFile(large, RisRecords(1, 700) + std::string(10485760, '\n') + RisRecords(4, 701) +
                                     "TY  - JOUR\nAU  - Nameless, N\nER  - \n");
    got = Import(large, {"--folder", T(folder)}, vun, &out, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("预览结果：成功5条，失败1条。（提示：若导入出现乱码，则尝试更改文件编码）\n", 0), 0u) << out;
    EXPECT_NE(out.find("导入题录完成，成功5条，已存在0条，失败1条。\n"), std::string::npos) << out;
    EXPECT_EQ(got.ok, 5);
    EXPECT_EQ(got.bad, 1);
    EXPECT_EQ(Folder(vun, folder).size(), 7u);

    const fs::path empty = tmp.path() / "empty.ris", binary = tmp.path() / "binary.ris",
                   none = tmp.path() / "none.txt";
    vemo::test::WriteFile(empty, "");
    vemo::test::WriteFile(binary, std::string("TY  - JOUR\nTI  - x\0\0\0\x01\x02", 20) + std::string(100, '\0'));
    vemo::test::WriteFile(none, "just some words\nwithout any record\n");
    // An empty file and one without records: the message, and no unit made.
    RecordList<SVunInfo> before;
    ASSERT_EQ(sb->GetAllVun(before, kUser, -1), 0);
    for (const fs::path& f : {empty, none}) {
        Import(f, {"--new-folder", "不该有"}, L"", &out, &status);
        EXPECT_EQ(status, 3) << f;
        EXPECT_EQ(out, "没有找到匹配的记录，请确认您选择了正确的过滤器\n") << f;
    }
    Import(binary, {"--new-folder", "不该有"}, L"", &out, &status);
    EXPECT_EQ(status, 2);
    Import(tmp.path() / "missing.ris", {"--folder", T(folder)}, vun, &out, &status);
    EXPECT_EQ(status, 2);
    RecordList<SVunInfo> after;
    ASSERT_EQ(sb->GetAllVun(after, kUser, -1), 0);
    EXPECT_EQ(after.size(), before.size());

    // Some entries cannot be read (no title): the others are imported, the preview line
    // counts both, and the unread one counts as failed.
    const fs::path partly = tmp.path() / "partly.ris";
    vemo::test::WriteFile(partly, RisRecords(2, 500) + "TY  - JOUR\nAU  - Nameless, N\nER  - \n");
    got = Import(partly, {"--folder", T(folder)}, vun, &out, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("预览结果：成功2条，失败1条。（提示：若导入出现乱码，则尝试更改文件编码）\n", 0), 0u) << out;
    EXPECT_EQ(got.ok, 2);
    EXPECT_EQ(got.bad, 1);
    EXPECT_EQ(Folder(vun, folder).size(), 9u);

    // A folder that is not there (or went away) stores nothing and says so.
    const fs::path file = tmp.path() / "three.ris";
    vemo::test::WriteFile(file, RisRecords(3));
    Import(file, {"--folder", "no-such-folder"}, vun, &out, &status);
    EXPECT_EQ(status, 2);
    const std::wstring doomed = AddFolder(vun, vun, L"要删");
    ASSERT_EQ(sb->DeleteCategory(doomed, vun, vun, kUser, 0), 0);
    Import(file, {"--folder", T(doomed)}, vun, &out, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Folder(vun, folder).size(), 9u);

    // The worker itself, for a folder gone under it: every record fails, no download is
    // queued, and the window would end with 2 (nothing stored) without a box.
    SReferenceReadResult three;
    ReadReferenceFile(file.wstring(), 65001, eRefFormatRis, three);
    ASSERT_EQ(three.vecLiterature.size(), 3u);
    citeforge::CProgressTask task(*sb, kUser);
    task.SetTask(vun, doomed, citeforge::eProgressImportDownload, L"", L"", L"导入题录", three.vecLiterature);
    task.SetPace(std::chrono::milliseconds(0));
    int queued = 0;
    task.SetDownloadQueue([&](const std::wstring&, const std::wstring&, const std::set<std::wstring>&) { return ++queued, 0; });
    struct SSink : citeforge::IProgressSink {
        std::vector<uintptr_t> codes;
        void PostProgressResult(uintptr_t code, intptr_t) override { codes.push_back(code); }
    } sink;
    task.WordProc(sink);
    EXPECT_EQ(sink.codes, (std::vector<uintptr_t>{4, 1}));
    EXPECT_EQ(task.Succeeded(), 0);
    EXPECT_EQ(task.Failed(), 3);
    EXPECT_EQ(task.LostCode(), SWB_ERR_FOLDER_NOT_EXIST);
    EXPECT_EQ(queued, 0);
    const citeforge::SProgressOutcome outcome = task.OnProgressResult(4, 0);
    EXPECT_EQ(outcome.endCode, 2);
    EXPECT_TRUE(outcome.text.empty());
    EXPECT_EQ(task.Percent(), 100.0);
}

// The progress window's worker imports a file larger than is loaded whole a piece at a time:
// every record stored, the entries without a title failed, the percentage going only forward
// while the file is read (BibTeX: its macros gathered first) and at 100 at the end.
TEST_F(ImportExportVaultTest, AFileOfAnySizeIsImportedPieceByPieceWithItsProgress) {
    vemo::test::TempDir tmp("large");
    const std::wstring vun = AddUnit(L"大");
    const std::wstring folder = AddFolder(vun, vun, L"F");
    std::string bib = "@string{jnl = {Journal of Large Files}}\n";
    const std::string padding(400000, '\n');
    for (int i = 0; i < 40; ++i) {
        bib += i % 10 == 9 ? "@misc{m" + std::to_string(i) + ", note = {untitled}}\n"
                           : "@article{k" + std::to_string(i) + ", title = {Large " + std::to_string(i) +
                                 "}, journal = jnl, year = 2001}\n";
        bib += padding;
    }
    const fs::path file = tmp.path() / "large.bib";
    vemo::test::WriteFile(file, bib);
    ASSERT_EQ(CheckReferenceFile(file.wstring()), EReferenceFileState::TooLarge);
    citeforge::CProgressTask task(*sb, kUser);
    task.SetTask(vun, folder, citeforge::eProgressImport, L"", L"", L"导入题录", {});
    task.SetFileSource(file.wstring(), 65001, eRefFormatBibTex, 40);
    task.SetPace(std::chrono::milliseconds(2));
    struct SSink : citeforge::IProgressSink {
        std::vector<uintptr_t> codes;
        void PostProgressResult(uintptr_t code, intptr_t) override { codes.push_back(code); }
    } sink;
    std::atomic<bool> done{false};
    std::vector<double> seen;
    std::thread watch([&] {
        while (!done.load()) {
            seen.push_back(task.Percent());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    task.WordProc(sink);
    done = true;
    watch.join();
    EXPECT_EQ(sink.codes, (std::vector<uintptr_t>{3, 1}));
    EXPECT_EQ(task.Added(), 36);
    EXPECT_EQ(task.Present(), 0);
    EXPECT_EQ(task.Failed(), 4);
    EXPECT_EQ(task.Percent(), 100.0);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 100; }));
    const auto filed = Folder(vun, folder);
    ASSERT_EQ(filed.size(), 36u);
    std::set<std::wstring> sources;
    for (const auto& r : filed) sources.insert(r->sSource);
    EXPECT_EQ(sources, (std::set<std::wstring>{L"Journal of Large Files"}));
}

// An import's records that were merged into ones the folder held are listed in the import's
// log, each with its title and the GUID of the record it went into (the progress window's
// message gives only their number).
TEST_F(ImportExportVaultTest, TheMergedRecordsAreListedInTheImportLog) {
    const std::wstring vun = AddUnit(L"日志");
    const std::wstring folder = AddFolder(vun, vun, L"F");
    vemo::test::TempDir tmp("merged");
    const fs::path file = tmp.path() / "two.ris";
    vemo::test::WriteFile(file, RisRecords(2, 900));
    struct SSink : citeforge::IProgressSink {
        void PostProgressResult(uintptr_t, intptr_t) override {}
    } sink;
    for (int run = 0; run < 2; ++run) {
        SReferenceReadResult read;
        ReadReferenceFile(file.wstring(), 65001, eRefFormatRis, read);
        ASSERT_EQ(read.vecLiterature.size(), 2u);
        citeforge::CProgressTask task(*sb, kUser);
        task.SetTask(vun, folder, citeforge::eProgressImport, L"", L"", L"导入题录", read.vecLiterature);
        task.SetPace(std::chrono::milliseconds(0));
        task.WordProc(sink);
        EXPECT_EQ(task.Added(), run == 0 ? 2 : 0);
        ASSERT_EQ(task.Present(), run == 0 ? 0 : 2);
        if (run == 0) continue;
        const std::string log = vemo::test::ProcessLogText();
        for (const auto& [title, guid] : task.PresentRecords()) {
            EXPECT_FALSE(guid.empty());
            // The log is written in the ANSI code page.
            const std::string line =
                vemo::text::ConvertToCodePage(L"导入题录已存在，标题=" + title + L"，guid=" + guid, GetACP());
            EXPECT_NE(log.find(line), std::string::npos) << T(title);
        }
    }
}

// The same records imported one by one (paced) and in batches (unpaced), each by a user of its
// own into a folder that holds one of them already: the same counts, the same records failed
// and present, the same folder, and the same records announced in the same order. The records:
// a new one, its repeat in the same request, the one the folder holds, one whose key another
// user's record has (the data server refuses it), one without a DOI, and one the user keeps in
// another folder (it gains a link).
TEST_F(ImportExportVaultTest, AnImportInBatchesTellsWhatOneByOneTells) {
    struct SAnnounced : IZyDataNotice {
        std::wstring folder;
        std::vector<std::wstring> titles;
        void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, Text f, Text) override {
            if (liter && f == folder) titles.push_back(liter->sTitle);
        }
    };
    auto record = [](const std::wstring& title, const std::wstring& doi) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = title;
        r->sAuthors = L"Writer, W";
        r->sYear = L"2004";
        r->sStyle = L"1";
        r->sDOI = doi;
        return r;
    };
    auto taken = record(L"Someone else's", L"10.8/taken");
    taken->sLiterGuid = L"0000000000000000000000000000BEEF";
    const std::wstring otherUser = L"importer-other";
    const std::wstring otherUnit = recordvault_test::SeedUnit(*sb, otherUser, L"别人");
    recordvault_test::SeedRecord(*sb, otherUser, otherUnit,
                                 recordvault_test::SeedFolder(*sb, otherUser, otherUnit, otherUnit, L"F"), taken);

    struct SOutcome {
        int added, present, failed;
        std::vector<std::pair<std::wstring, int>> failedRecords;
        std::vector<std::wstring> presentTitles, folderTitles, announced;
    };
    auto run = [&](const std::wstring& user, int paceMs) {
        const std::wstring vun = recordvault_test::SeedUnit(*sb, user, L"批");
        const std::wstring folder = recordvault_test::SeedFolder(*sb, user, vun, vun, L"F");
        const std::wstring elsewhere = recordvault_test::SeedFolder(*sb, user, vun, vun, L"G");
        recordvault_test::SeedRecord(*sb, user, vun, folder, record(L"Seeded", L"10.8/s"));
        recordvault_test::SeedRecord(*sb, user, vun, elsewhere, record(L"Kept elsewhere", L"10.8/e"));
        auto clash = record(L"Clash", L"10.8/clash");
        clash->sLiterGuid = taken->sLiterGuid;
        const citeforge::CProgressTask::Records records = {
            record(L"New", L"10.8/n"), record(L"New again", L"10.8/n"), record(L"Seeded once more", L"10.8/s"),
            clash, record(L"Plain", L""), record(L"Kept elsewhere", L"10.8/e")};
        SAnnounced announced;
        announced.folder = folder;
        sb->AttachDataNotice(&announced);
        citeforge::CProgressTask task(*sb, user);
        task.SetTask(vun, folder, citeforge::eProgressImport, L"", L"", L"导入题录", records);
        task.SetPace(std::chrono::milliseconds(paceMs));
        struct SSink : citeforge::IProgressSink {
            void PostProgressResult(uintptr_t, intptr_t) override {}
        } sink;
        task.WordProc(sink);
        SOutcome o{task.Added(), task.Present(), task.Failed(), task.FailedRecords(), {}, {}, {}};
        std::map<std::wstring, std::wstring> titleOf;
        RecordList<SLiteratureInfo> filed;
        EXPECT_EQ(sb->GetLiteratureOfCategory(filed, vun, user, folder, -1, -1), 0);
        for (const auto& r : filed) {
            o.folderTitles.push_back(r->sTitle);
            titleOf[r->sLiterGuid] = r->sTitle;
        }
        std::sort(o.folderTitles.begin(), o.folderTitles.end());
        // Each present record named with the record of the folder it went into.
        for (const auto& [title, guid] : task.PresentRecords()) o.presentTitles.push_back(title + L">" + titleOf[guid]);
        // The added records are announced, the last one once the worker has ended.
        EXPECT_TRUE(ServeUntil([&] { return announced.titles.size() >= 3; }));
        sb->DetachDataNotice(&announced);
        o.announced = announced.titles;
        return o;
    };
    const SOutcome one = run(L"importer-one", 1), batched = run(L"importer-batch", 0);
    for (const SOutcome* o : {&one, &batched}) {
        EXPECT_EQ(o->added, 3);
        EXPECT_EQ(o->present, 2);
        EXPECT_EQ(o->failed, 1);
        ASSERT_EQ(o->failedRecords.size(), 1u);
        EXPECT_EQ(o->failedRecords[0].first, L"Clash");
        EXPECT_NE(o->failedRecords[0].second, 0);
        EXPECT_EQ(o->presentTitles, (std::vector<std::wstring>{L"New again>New", L"Seeded once more>Seeded"}));
        EXPECT_EQ(o->folderTitles, (std::vector<std::wstring>{L"Kept elsewhere", L"New", L"Plain", L"Seeded"}));
        EXPECT_EQ(o->announced, (std::vector<std::wstring>{L"New", L"Plain", L"Kept elsewhere"}));
    }
    EXPECT_EQ(batched.failedRecords, one.failedRecords);
}

// The GUIDs of the LiterGuid elements of a task text, with its user and unit.
std::set<std::string> TaskGuids(const std::string& text, std::string* user, std::string* unit) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex("<UserName sUserName=\"([^\"]*)\"><VunGuid sVunGuid=\"([^\"]*)\">"))) {
        *user = m[1];
        *unit = m[2];
    }
    std::set<std::string> guids;
    static const std::regex element("<LiterGuid>([^<]*)</LiterGuid>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), element); it != std::sregex_iterator(); ++it) {
        guids.insert((*it)[1]);
    }
    return guids;
}

TEST_F(ImportExportVaultTest, DownloadsOfTheImportedRecordsReachTheDownloadService) {
    CDownloadServiceStandIn service;
    ASSERT_TRUE(service.ok());
    vemo::test::TempDir tmp("download");
    const fs::path file = tmp.path() / "some.ris";
    vemo::test::WriteFile(file, RisRecords(35));
    std::string out;
    int status = -1;
    SImported got = Import(file, {"--new-folder", "下载", "--download"}, L"", &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("导入题录完成，并添加到下载列表，成功35条，已存在0条，失败0条。\n"), std::string::npos) << out;

    // 35 records: one text of 30 and one of 5, together the stored records.
    const auto texts = service.WaitTexts(2);
    ASSERT_EQ(texts.size(), 2u);
    std::set<std::string> all;
    for (const auto& text : texts) {
        std::string user, unit;
        const auto guids = TaskGuids(text, &user, &unit);
        EXPECT_EQ(user, kUserArg);
        EXPECT_EQ(unit, T(got.unit));
        EXPECT_LE(guids.size(), 30u);
        all.insert(guids.begin(), guids.end());
    }
    std::set<std::string> stored;
    for (const auto& r : Folder(got.unit, got.folder)) stored.insert(T(r->sLiterGuid));
    EXPECT_EQ(all, stored);
    EXPECT_EQ(stored.size(), 35u);
}

TEST_F(ImportExportVaultTest, AServerThatStopsEndsTheImportWithTrueCounts) {
    vemo::test::TempDir tmp("lost");
    const std::wstring vun = AddUnit(L"断");
    const std::wstring folder = AddFolder(vun, vun, L"F");
    const fs::path file = tmp.path() / "many.ris";
    vemo::test::WriteFile(file, RisRecords(400));
    rv::ChildProcess import;
    const std::string output = Root() + "/import-output.txt";
    ASSERT_TRUE(import.Start(rv::Program("citeforge-exchange"),
                             {"import", file.string(), "--user", kUserArg, "--unit", T(vun), "--folder", T(folder),
                              "--pace-ms", "20"},
                             output));
    // Once some records are stored, the data server goes for good: its ready mutex stays
    // taken, so no middle layer starts it again.
    ASSERT_TRUE(rv::WaitUntil(rv::kDeadline, [&] {
        RecordList<SLiteratureInfo> records;
        return sb->GetLiteratureOfCategory(records, vun, kUser, folder, 0, 0x10000) == 0 && records.size() >= 5;
    }));
    HANDLE ready = CreateMutexW(nullptr, FALSE, L"Global\\DataSrvDBStart");
    ASSERT_NE(ready, nullptr);
    running.server().Kill();
    EXPECT_EQ(import.Wait(rv::kDeadline), 2);
    const std::string text = vemo::test::ReadFile(output);
    SImported got = ParseImported(text);
    // (The request under way when the server went may have been stored without its answer
    // arriving: that record counts as failed.)
    EXPECT_GE(got.ok, 4) << text;
    EXPECT_LT(got.ok, 400) << text;
    EXPECT_EQ(got.ok + got.bad, 400) << text;
    EXPECT_NE(text.find("导入题录完成，成功" + std::to_string(got.ok) + "条，已存在0条，失败" + std::to_string(got.bad) +
                        "条。"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("the import ended early"), std::string::npos) << text;
    CloseHandle(ready);
}

// The web-page downloader of the web capture, standing in: writes a small page.
class CPageStandIn : public citeforge::IHTMLDownloader {
public:
    int result = 1;
    std::vector<std::wstring> saved;
    int Download(const std::wstring& url, const std::wstring& folder, const std::wstring& name) override {
        if (!result) return 0;
        saved.push_back(folder + name + L".html");
        vemo::test::WriteFile(vemo::platform::NativePath(saved.back()), "<html>" + T(url) + "</html>");
        return result;
    }
    double PagePercent() const override { return 50; }
    int32_t ResourcesTotal() const override { return 4; }
    int32_t ResourcesRemaining() const override { return 1; }
};

class CPosted : public citeforge::IProgressSink {
public:
    std::vector<std::pair<uintptr_t, intptr_t>> posted;
    void PostProgressResult(uintptr_t code, intptr_t value) override { posted.emplace_back(code, value); }
};

TEST_F(ImportExportVaultTest, AWebPageIsSavedIntoTheDataFolderAndFiled) {
    const std::wstring vun = AddUnit(L"网页");
    const std::wstring folder = AddFolder(vun, vun, L"W");
    CPageStandIn pages;
    auto save = [&](const std::wstring& title) {
        citeforge::CProgressTask task(*sb, kUser);
        task.SetTask(vun, folder, citeforge::eProgressSaveWebPage, title, L"http://example.org/p", L"保存网页资料...", {});
        task.SetDownloader(&pages);
        CPosted sink;
        task.WordProc(sink);
        EXPECT_EQ(task.Tick(), 0.3 * 50 + 0.7 * 75);
        EXPECT_EQ(task.ProgressText(), L"正在保存网页资料，已完成 67.5%");
        EXPECT_EQ(sink.posted.size(), 1u);
        if (sink.posted.empty()) return citeforge::SProgressOutcome();
        return task.OnProgressResult(sink.posted[0].first, sink.posted[0].second);
    };
    // Twice the same title: a_b_.html, then a_b_(1).html; two records in the folder.
    for (int i = 0; i < 2; ++i) {
        citeforge::SProgressOutcome outcome = save(L"a/b?");
        EXPECT_EQ(outcome.endCode, 1);
        EXPECT_TRUE(outcome.text.empty()) << T(outcome.text);
    }
    ASSERT_EQ(pages.saved.size(), 2u);
    EXPECT_NE(pages.saved[0].find(L"webpage\\a_b_.html"), std::wstring::npos) << T(pages.saved[0]);
    EXPECT_NE(pages.saved[1].find(L"webpage\\a_b_(1).html"), std::wstring::npos) << T(pages.saved[1]);
    auto records = Folder(vun, folder);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records) {
        EXPECT_EQ(r->sTitle, L"a/b?");
        EXPECT_EQ(r->sStyle, L"6");
        EXPECT_EQ(r->sLink, L"http://example.org/p");
    }
    // A page that cannot be downloaded: the failure, no record.
    pages.result = 0;
    citeforge::SProgressOutcome failed = save(L"gone");
    EXPECT_EQ(failed.text, L"保存网页失败");
    EXPECT_EQ(failed.caption, L"保存网页");
    EXPECT_EQ(Folder(vun, folder).size(), 2u);
}

}  // namespace
