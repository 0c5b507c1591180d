// citeforge-exchange export against the real data server: folder trees in every format read
// back and imported again, citation text, failures and counts, and the five files of other
// programs imported, exported as EndNote and NoteExpress and imported again whole.
#include "tests/scenarios/ReferenceVaultFixture.h"

namespace {

using namespace reference_vault_test;

// A record of its own in a folder (without a DOI the data server gives it a key of its own).
std::wstring AddRecord(ISwitchboard& sb, const std::wstring& vun, const std::wstring& folder, const std::wstring& title,
                       const std::wstring& authors, const std::wstring& year, bool withDoi = true) {
    static int doi = 0;
    auto l = std::make_shared<SLiteratureInfo>();
    l->sTitle = title;
    l->sAuthors = authors;
    l->sYear = year;
    l->sStyle = L"5";
    l->sSource = L"期刊名";
    l->sVolume = L"3";
    l->sPage = L"10-20";
    if (withDoi) l->sDOI = L"10.2000/" + std::to_wstring(++doi);
    SCOPED_TRACE(T(title));
    return recordvault_test::SeedRecord(sb, kUser, vun, folder, l);
}

std::vector<std::wstring> Titles(const SReferenceReadResult& r) {
    std::vector<std::wstring> titles;
    for (const auto& l : r.vecLiterature) titles.push_back(l->sTitle);
    return titles;
}

SReferenceReadResult ReadBack(const fs::path& file, int format) {
    SReferenceReadResult r;
    const std::wstring path = file.wstring();
    ReadReferenceFile(path, DetectFileCodePage(path), format, r);
    return r;
}

// What an export wrote for other programs holds no key of the system's own where a DOI
// belongs: every "%R" and "{DOI}:" line holds a DOI, and citation text no key (32 hexadecimal
// digits, a GUID). EndNote files are UTF-8, NoteExpress files and citation text ANSI.
void ExpectDoisOnly(const fs::path& file, const std::string& format) {
    const std::string bytes = vemo::test::ReadFile(file);
    const std::string text = format == "endnote" ? bytes : T(vemo::text::ConvertCodePage(bytes, GetACP()));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const std::string tag : {"%R ", "{DOI}: "}) {
            if (line.rfind(tag, 0) != 0) continue;
            const std::wstring value = W(line.substr(tag.size()));
            EXPECT_EQ(vemo::records::DoiOf(value), value) << file << ": " << line;
        }
    }
    if (format == "citation") {
        static const std::regex key("[0-9A-Fa-f]{32}|[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-");
        EXPECT_FALSE(std::regex_search(text, key)) << file << ":\n" << text;
    }
}

class ExportTest : public ImportExportVaultTest {
protected:
    void SetUp() override {
        ImportExportVaultTest::SetUp();
        if (HasFatalFailure()) return;
        // F holds two records and the sub-folder S with one; G, beside F, one more, without a DOI.
        vun = AddUnit(L"导出");
        f = AddFolder(vun, vun, L"F");
        sub = AddFolder(vun, f, L"S");
        g = AddFolder(vun, vun, L"G");
        f1 = AddRecord(*sb, vun, f, L"中文题名的记录", L"张三;李四;", L"2020");
        f2 = AddRecord(*sb, vun, f, L"Second record of F", L"Smith, John;", L"2019");
        s1 = AddRecord(*sb, vun, sub, L"Record of the sub-folder", L"Doe, Jane;", L"2018");
        g1 = AddRecord(*sb, vun, g, L"Record of G", L"Roe, Richard;", L"2017", false);
    }

    // Runs an export; what it wrote holds DOIs only where DOIs belong.
    SRun Export(const std::vector<std::string>& options, const fs::path& out) {
        std::vector<std::string> args{"export", "--user", kUserArg, "--unit", T(vun)};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(out.string());
        SRun run = Exchange(args);
        const auto format = std::find(options.begin(), options.end(), "--format");
        if (run.status == 0 && format != options.end() && format + 1 != options.end()) {
            ExpectDoisOnly(*(format + 1) == "citation" ? fs::path(out.string() + ".txt") : out, *(format + 1));
        }
        return run;
    }
    // The titles of a folder as the server lists them.
    std::vector<std::wstring> Listed(const std::wstring& folder) {
        std::vector<std::wstring> titles;
        for (const auto& r : Folder(vun, folder)) titles.push_back(r->sTitle);
        return titles;
    }

    std::wstring vun, f, sub, g, f1, f2, s1, g1;
};

TEST_F(ExportTest, ScopesOfAFolderTreeInEveryFormatReadBackInTheirOrder) {
    vemo::test::TempDir tmp("export");
    std::vector<std::wstring> tree = Listed(sub), own = Listed(f);
    tree.insert(tree.end(), own.begin(), own.end());  // sub-folders first
    std::vector<std::wstring> unit = Listed(L"");
    ASSERT_EQ(unit.size(), 4u);
    struct SCase {
        const char* format;
        int index;
    } const formats[] = {{"xml", eRefFormatXml}, {"endnote", eRefFormatEndNote}, {"noteexpress", eRefFormatNoteExpress}};
    struct SScope {
        const char* scope;
        std::vector<std::wstring> titles;
    } const scopes[] = {{"1", unit}, {"3", own}, {"4", tree}};
    for (const auto& c : formats) {
        for (const auto& sc : scopes) {
            const fs::path out = tmp.path() / (std::string(c.format) + sc.scope + ".txt");
            SRun run = Export({"--scope", sc.scope, "--folder", T(f), "--format", c.format}, out);
            ASSERT_EQ(run.status, 0) << c.format << " " << sc.scope;
            EXPECT_EQ(run.out, "exported " + std::to_string(sc.titles.size()) + " " + out.string() + "\n");
            EXPECT_EQ(Titles(ReadBack(out, c.index)), sc.titles) << c.format << " scope " << sc.scope;
        }
    }
    // The encodings: XML in UTF-8 with its declaration, EndNote in UTF-8 without a mark and
    // starting with a line break, NoteExpress in the ANSI code page.
    const std::string xml = vemo::test::ReadFile(tmp.path() / "xml3.txt");
    EXPECT_EQ(xml.rfind("<?xml version", 0), 0u) << xml.substr(0, 40);
    EXPECT_NE(xml.find(T(L"中文题名的记录")), std::string::npos);
    const std::string endnote = vemo::test::ReadFile(tmp.path() / "endnote3.txt");
    EXPECT_EQ(endnote.rfind("\r\n%0 ", 0), 0u) << endnote.substr(0, 20);
    EXPECT_NE(endnote.find(T(L"中文题名的记录")), std::string::npos);
    const std::string noteexpress = vemo::test::ReadFile(tmp.path() / "noteexpress3.txt");
    EXPECT_NE(noteexpress.find(vemo::text::ConvertToCodePage(L"中文题名的记录", GetACP())), std::string::npos);
    EXPECT_EQ(noteexpress.find(T(L"中文题名的记录")), std::string::npos);

    // A unit without records: an XML document with an empty record list.
    const std::wstring empty = AddFolder(vun, vun, L"空");
    const fs::path none = tmp.path() / "none.xml";
    SRun run = Export({"--scope", "3", "--folder", T(empty), "--format", "xml"}, none);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "exported 0 " + none.string() + "\n");
    const std::string document = vemo::test::ReadFile(none);
    EXPECT_NE(document.find("<VEMONOTE"), std::string::npos) << document;
    EXPECT_EQ(document.find("<DATA"), std::string::npos) << document;
}

TEST_F(ExportTest, ExportedFilesImportBackWithTheSameRecords) {
    vemo::test::TempDir tmp("roundtrip");
    const std::vector<std::string> formats{"xml", "endnote", "noteexpress"};
    for (const auto& format : formats) {
        const fs::path out = tmp.path() / ("all." + format);
        ASSERT_EQ(Export({"--scope", "1", "--format", format}, out).status, 0) << format;
        // Another user, so that the records are stored anew rather than found.
        const std::string user = "back-" + format;
        SImported got = Import(out, {"--new-folder", "回"}, L"", nullptr, nullptr, user);
        ASSERT_EQ(got.ok, 4) << format;
        RecordList<SLiteratureInfo> back;
        ASSERT_EQ(sb->GetLiteratureOfCategory(back, got.unit, W(user), got.folder, -1, -1), 0);
        std::set<std::tuple<std::wstring, std::wstring, std::wstring, std::wstring, std::wstring>> a, b;
        for (const auto& r : back) a.insert({r->sTitle, r->sAuthors, r->sYear, r->sSource, r->sPage});
        for (const auto& r : Folder(vun, L"")) b.insert({r->sTitle, r->sAuthors, r->sYear, r->sSource, r->sPage});
        EXPECT_EQ(a, b) << format;
    }
}

TEST_F(ExportTest, CitationTextIsTheFormattersEntriesNumberedOverTheWholeExport) {
    vemo::test::TempDir tmp("cite");
    literalstyle::Style style;
    ASSERT_TRUE(citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), style));
    auto expected = [&](const std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
        std::wstring text;
        int n = 0;
        for (const auto& r : records) {
            citeforge::LiteralFieldMap fields;
            citeforge::LiteratureToStyleFields(*r, fields);
            citeforge::CLiteralDataHanding formatter(&style);
            formatter.LoadNameSettings();
            std::wstring entry;
            formatter.FormatReference(fields, entry, ++n);
            text += entry + L"\r\n";
        }
        return vemo::text::ConvertToCodePage(text, GetACP());
    };
    // Scope 4: the sub-folder's record, then F's, numbered 1, 2, 3 (not from 1 in each folder).
    auto records = Folder(vun, sub);
    for (const auto& r : Folder(vun, f)) records.push_back(r);
    const fs::path out = tmp.path() / "导出题录.zyn";
    SRun run = Export({"--scope", "4", "--folder", T(f), "--format", "citation"}, out);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "exported 3 " + out.string() + ".txt\n");
    const std::string text = vemo::test::ReadFile(out.string() + ".txt");
    EXPECT_EQ(text, expected(records));
    for (const char* number : {"[1]", "[2]", "[3]"}) EXPECT_NE(text.find(number), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(out));

    // Two selected records: in ascending order of their GUIDs, whatever order they were given in.
    std::vector<std::shared_ptr<SLiteratureInfo>> chosen;
    for (const auto& guid : std::set<std::wstring>{g1, f1}) {
        auto r = std::make_shared<SLiteratureInfo>();
        ASSERT_EQ(sb->GetLiteratureInfo(r, vun, kUser, guid, -1, -1), 0);
        chosen.push_back(r);
    }
    run = Export({"--scope", "2", "--select", T(std::max(g1, f1)) + "," + T(std::min(g1, f1)), "--format", "citation"},
                 tmp.path() / "chosen");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(vemo::test::ReadFile(tmp.path() / "chosen.txt"), expected(chosen));
}

TEST_F(ExportTest, CitationTextOfAnAuthorDateStyleIsUnnumberedAndSortedOverTheWholeExport) {
    vemo::test::TempDir tmp("cite-apa");
    const std::wstring style = citeforge::DefaultStylePath(L"APA.els");
    ASSERT_FALSE(style.empty());
    const fs::path out = tmp.path() / "apa";
    // The whole unit: F's sub-folder, F and G are gathered first and sorted as one list.
    SRun run = Export({"--scope", "1", "--format", "citation", "--style", vemo::text::WideToUtf8(style)}, out);
    ASSERT_EQ(run.status, 0) << run.out;
    // The file is in the ANSI code page.
    const std::string text =
        vemo::text::WideToUtf8(vemo::text::ConvertCodePage(vemo::test::ReadFile(out.string() + ".txt"), GetACP()));
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u) << text;
    const char* const firstAuthors[] = {"张三", "Doe, J.", "Roe, R.", "Smith, J."};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lines[i].rfind(firstAuthors[i], 0), 0u) << lines[i];
}

TEST_F(ExportTest, TargetsThatCannotBeWrittenAreReportedAsFailures) {
    vemo::test::TempDir tmp("unwritable");
    for (const char* format : {"xml", "endnote", "noteexpress", "citation"}) {
        // A folder that is not there, and a device that takes no byte.
        // (Citation text goes to <path>.txt, so the device is tried for the others only.)
        std::vector<fs::path> targets{tmp.path() / "no-such-folder" / "out"};
        if (std::string(format) != "citation") targets.push_back("/dev/full");
        for (const fs::path& out : targets) {
            SRun run = Export({"--scope", "1", "--format", format}, out);
            EXPECT_EQ(run.status, 2) << format << " " << out;
            EXPECT_TRUE(run.out.empty()) << format << " " << out << ": " << run.out;
        }
    }
    // The messages: a file that cannot be made gives the system's error code, bytes that
    // cannot be written the write failure (for the XML document and EndNote too).
    citeforge::CReferenceExport exporter(*sb, kUser);
    std::wstring message;
    exporter.SetMessageHandler([&](const std::wstring& text) { message = text; });
    exporter.SetExportSource(vun, f, {}, 0, 3);
    const std::wstring sample = L"<?xml version='1.0' encoding='utf-8'?><VEMONOTE></VEMONOTE>";
    for (int format : {eRefFormatXml, eRefFormatEndNote, eRefFormatNoteExpress}) {
        exporter.SetPath(L"/dev/full");
        message.clear();
        EXPECT_EQ(exporter.WriteExportFile(sample, format), 0) << format;
        EXPECT_EQ(message, L"导出题录信息失败，写文件失败。") << format;
        exporter.SetPath((tmp.path() / "no-such-folder" / "out").wstring());
        message.clear();
        EXPECT_EQ(exporter.WriteExportFile(format == eRefFormatXml ? L"not xml" : sample, format), 0) << format;
        EXPECT_EQ(message.rfind(L"导出题录信息失败！\r\n错误码：", 0), 0u) << T(message);
    }

    // Scope 2 without a selection, and a folder scope without a folder, write nothing.
    EXPECT_EQ(Export({"--scope", "2", "--format", "xml"}, tmp.path() / "x").status, 2);
    EXPECT_EQ(Export({"--scope", "3", "--format", "xml"}, tmp.path() / "x").status, 2);
    EXPECT_FALSE(fs::exists(tmp.path() / "x"));
}

TEST_F(ExportTest, TheFourScopesAreCounted) {
    citeforge::CReferenceExport exporter(*sb, kUser);
    exporter.SetExportSource(vun, f, {f1, g1}, 2, 4);
    EXPECT_EQ(exporter.ScopeCount(1), 4);
    EXPECT_EQ(exporter.ScopeCount(2), 2);
    EXPECT_EQ(exporter.ScopeCount(3), 2);
    EXPECT_EQ(exporter.ScopeCount(4), 3);
    EXPECT_EQ(exporter.Scope(), 4);
    // A record filed in two folders of the tree counts twice.
    auto again = std::make_shared<SLiteratureInfo>();
    ASSERT_EQ(sb->GetLiteratureInfo(again, vun, kUser, s1, -1, -1), 0);
    ASSERT_EQ(sb->AddLiterature(again, vun, kUser, f, 0, 1), 0);
    exporter.SetExportSource(vun, f, {}, 0, 1);
    EXPECT_EQ(exporter.ScopeCount(1), 4);
    EXPECT_EQ(exporter.ScopeCount(3), 3);
    EXPECT_EQ(exporter.ScopeCount(4), 4);
    // A user without the unit: the requests fail or find nothing, the counts stay true.
    citeforge::CReferenceExport stranger(*sb, L"stranger");
    stranger.SetExportSource(vun, f, {}, 0, 3);
    EXPECT_EQ(stranger.ScopeCount(3), 0);
}

// Five files as other programs write them (RIS of Zotero, of EndNote and of Scopus, Zotero's
// BibTeX, CNKI's EndNote; 13 records, 4 with a DOI) imported into one unit, the unit exported
// as EndNote and as NoteExpress, and each export imported into a fresh unit of another user:
// every record comes back with its title, authors, journal, year, volume, issue, pages,
// publisher, place and ISSN/ISBN, and with a DOI exactly when its file gave it one.
TEST_F(ImportExportVaultTest, FilesOfOtherProgramsGoOutAndComeBackWhole) {
    vemo::test::TempDir tmp("whole");
    const char* const files[] = {"export-zotero.ris", "export-endnote-style.ris", "export-scopus.ris",
                                 "export-zotero.bib", "export-cnki.enw"};
    std::map<std::wstring, std::wstring> doiInFile;  // by title
    std::wstring vun;
    for (const char* file : files) {
        SReferenceReadResult read = ReadBack(Data(file), DetectReferenceFormat(Data(file).wstring()));
        for (const auto& r : read.vecLiterature) doiInFile[r->sTitle] = vemo::records::DoiOf(r->sDOI);
        std::string out;
        const SImported got = Import(Data(file), {"--new-folder", file}, vun, &out);
        ASSERT_EQ(got.ok, static_cast<int>(read.vecLiterature.size())) << file << "\n" << out;
        ASSERT_EQ(got.bad, 0) << file << "\n" << out;
        vun = got.unit;
    }
    ASSERT_EQ(doiInFile.size(), 13u);
    ASSERT_EQ(std::count_if(doiInFile.begin(), doiInFile.end(), [](const auto& d) { return !d.second.empty(); }), 4);
    std::map<std::wstring, std::shared_ptr<SLiteratureInfo>> stored;
    for (const auto& r : Folder(vun, L"")) stored[r->sTitle] = r;
    ASSERT_EQ(stored.size(), 13u);

    using Field = std::wstring SLiteratureInfo::*;
    const std::pair<const char*, Field> fields[] = {
        {"authors", &SLiteratureInfo::sAuthors}, {"year", &SLiteratureInfo::sYear},
        {"volume", &SLiteratureInfo::sVolume},   {"issue", &SLiteratureInfo::sPeriod},
        {"pages", &SLiteratureInfo::sPage},      {"publisher", &SLiteratureInfo::sPublisher},
        {"place", &SLiteratureInfo::sPubLocate}, {"ISSN/ISBN", &SLiteratureInfo::sISSN},
    };
    for (const char* format : {"endnote", "noteexpress"}) {
        const fs::path out = tmp.path() / (std::string("unit.") + format);
        SRun run = Exchange({"export", "--user", kUserArg, "--unit", T(vun), "--scope", "1", "--format", format, out.string()});
        ASSERT_EQ(run.status, 0) << format << ": " << run.out;
        ExpectDoisOnly(out, format);
        const std::string user = std::string("whole-") + format;
        const SImported got = Import(out, {"--new-folder", "回"}, L"", nullptr, nullptr, user);
        ASSERT_EQ(got.ok, 13) << format;
        RecordList<SLiteratureInfo> back;
        ASSERT_EQ(sb->GetLiteratureOfCategory(back, got.unit, W(user), got.folder, -1, -1), 0);
        ASSERT_EQ(back.size(), 13u) << format;
        for (const auto& b : back) {
            const auto it = stored.find(b->sTitle);
            ASSERT_NE(it, stored.end()) << format << ": " << T(b->sTitle);
            const SLiteratureInfo& a = *it->second;
            for (const auto& [name, field] : fields) {
                EXPECT_EQ(T(b.get()->*field), T(a.*field)) << format << " " << T(a.sTitle) << " " << name;
            }
            // A record that came without a journal (a book, a report) reads its title as one.
            if (!a.sSource.empty()) EXPECT_EQ(T(b->sSource), T(a.sSource)) << format << " " << T(a.sTitle);
            EXPECT_EQ(T(vemo::records::DoiOf(b->sDOI)), T(doiInFile[a.sTitle])) << format << " " << T(a.sTitle);
        }
    }
}

}  // namespace
