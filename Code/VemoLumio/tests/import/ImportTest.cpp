// Importing files and disk folders into a unit of the real data server, through
// host-vemolumio-import: what it prints is what the data server then holds, the copies in the sync
// tree carry the originals' bytes, and the originals stay as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/LiteratureImport.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace li = literature_import;
namespace rv = recordvault_test;

namespace {

// Record data from the server is wide while program output and the failure messages of gtest are
// UTF-8, so the tests keep their keys in UTF-8 and convert at the calls.
std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Stored paths may carry backslashes. Turning them into slashes lets the same text be compared
// with a disk path and be opened as one: "a\b.pdf" becomes "a/b.pdf".
std::string Native(std::string stored) {
    std::replace(stored.begin(), stored.end(), '\\', '/');
    return stored;
}

// One run of the import program, with its lines sorted by their first word. The status stays -1
// until the run writes it, a value the tests do not expect.
struct SReport {
    // Each entry has two parts. A folder line gives the guid and the path relative to the import,
    // an ok line the record's guid and the path it was filed under, a fail line the file's path
    // and then its code and reason.
    std::vector<std::vector<std::string>> folders, ok, fail;  // the words of each line
    // Takes a line that starts with none of the three words. A later such line replaces an earlier
    // one, so after the run this is the closing count, such as "imported 20 failed 0".
    std::string last;
    int status = -1;
};

// Runs the program to its end and splits its output line by line. It checks nothing itself; the
// tests compare the status and the lists.
SReport RunImport(const std::vector<std::string>& args) {
    SReport r;
    std::istringstream in(vemo::test::ProgramOutput("host-vemolumio-import", args, &r.status));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        std::string kind, a, b;
        // The first two words end at blanks and the rest of the line is taken whole, so a path in
        // the second part keeps its blanks: "ok G1 /x/a b.pdf" gives "G1" and "/x/a b.pdf".
        words >> kind >> a;
        std::getline(words, b);
        // Reading the rest of the line leaves the separating blank at its front. One blank is
        // dropped, so further ones that belong to a name stay.
        if (!b.empty() && b[0] == ' ') b.erase(0, 1);
        w = {a, b};
        if (kind == "folder") r.folders.push_back(w);
        else if (kind == "ok") r.ok.push_back(w);
        else if (kind == "fail") r.fail.push_back(w);
        else r.last = line;
    }
    return r;
}

// Starts a data server for the test with one unit and one folder in it. The program under test
// runs as a process of its own, and the fixture asks the same server what was really stored.
class Import : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that did not start.
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        unit = rv::SeedUnit(vault.sb(), user, L"导入单元");
        folder = rv::SeedFolder(vault.sb(), user, unit, unit, L"文献夹");
    }
    // The options come first and the paths last, in the order given. Tests that need a wrong or
    // absent unit build their argument list by hand instead.
    std::vector<std::string> Args(std::vector<std::string> paths) {
        std::vector<std::string> a = {"--user", U(user), "--unit", U(unit), "--folder", U(folder)};
        a.insert(a.end(), paths.begin(), paths.end());
        return a;
    }
    // A failed query is reported without ending the test, because a fatal assertion cannot be used
    // in a function that returns a value. A caller that expects 0 therefore still fails when the
    // query itself went wrong.
    size_t RecordsIn(const std::wstring& f) {
        RecordList<SLiteratureInfo> records;
        EXPECT_EQ(vault.sb().GetLiteratureOfCategory(records, unit, user, f, -1, -1), 0);
        return records.size();
    }

    rv::VaultWithSwitchboard vault;
    // This name is also part of the path of the copies, which the folder test looks for as
    // "/reader/Literature/".
    const std::wstring user = L"reader";
    std::wstring unit, folder;
};

}  // namespace

// Three levels, 20 files, a hidden file, a hidden folder, an empty folder and a name that
// clashes in the unit's sync folder.
TEST_F(Import, FolderTreeIsMirroredWithOneRecordPerFileAndCopiesBesideTheOriginals) {
    // The name of this directory becomes the top folder of the import, so the printed relative
    // paths begin with "papers".
    const fs::path disk = vemo::test::Root() / "papers";
    std::map<std::string, std::string> files;  // relative path -> bytes
    // Writes a file and remembers its bytes under its relative path. What goes through here is
    // expected to be imported; a file meant to be left out is written directly.
    auto put = [&](const std::string& rel, const std::string& bytes) {
        fs::create_directories((disk / rel).parent_path());
        vemo::test::WriteFile(disk / rel, bytes);
        files[rel] = bytes;
    };
    put("a.pdf", "%PDF-top");
    put("b.txt", "text");
    put("c.DOV", "dov bytes");
    put(".secret/s1.pdf", "%PDF-secret");
    for (int i = 1; i <= 5; ++i) put("l1/c" + std::to_string(i) + ".pdf", "%PDF-c" + std::to_string(i));
    for (int i = 1; i <= 5; ++i) put("l1/l2/d" + std::to_string(i) + ".pdf", "%PDF-d" + std::to_string(i));
    // Shares its name with the top "a.pdf" but not its bytes. Copies from different levels land in
    // one unit folder, so one of the two needs another name, and the different bytes show that
    // neither overwrote the other.
    put("l1/l2/a.pdf", "%PDF-another a");
    for (int i = 1; i <= 5; ++i) put("l1/l2/l3/e" + std::to_string(i) + ".txt", "e" + std::to_string(i));
    // Not entered in the map, so it must not show up in the count. The file in ".secret" is
    // entered: a hidden folder is imported, a hidden file is not.
    vemo::test::WriteFile(disk / ".hidden.pdf", "%PDF-hidden");
    fs::create_directories(disk / "empty");
    // Guards the test's own data: 3 at the top, 1 in ".secret", 5 in l1, 6 in l1/l2 and 5 in
    // l1/l2/l3 make 20.
    ASSERT_EQ(files.size(), 20u);

    const SReport r = RunImport(Args({disk.string()}));
    ASSERT_EQ(r.status, 0) << r.last;
    EXPECT_EQ(r.last, "imported 20 failed 0");
    EXPECT_TRUE(r.fail.empty());
    ASSERT_EQ(r.ok.size(), 20u);

    // Each printed folder exists below its parent's folder, named as on disk.
    std::map<std::string, std::wstring> guidOf;
    // Keyed by relative path, so that a folder's parent can be looked up by cutting off the last
    // part of its path.
    for (const auto& f : r.folders) guidOf[f[1]] = W(f[0]);
    const std::vector<std::string> expected = {"papers", "papers/.secret", "papers/empty", "papers/l1",
                                               "papers/l1/l2", "papers/l1/l2/l3"};
    ASSERT_EQ(guidOf.size(), expected.size());
    for (const std::string& rel : expected) {
        // Checked before the lookups below, since operator[] would quietly add an empty guid for a
        // folder that was not printed.
        ASSERT_TRUE(guidOf.count(rel)) << rel;
        std::shared_ptr<SLiteratureFolder> stored;
        ASSERT_EQ(vault.sb().GetCategoryInfo(stored, unit, user, guidOf[rel], -1), 0) << rel;
        // Splits the path into name and parent: "papers/l1/l2" must be called "l2" and lie below
        // the guid of "papers/l1". "papers" has no slash, so its parent is the folder passed with
        // --folder.
        const size_t slash = rel.find_last_of('/');
        EXPECT_EQ(U(stored->sCategoryName), slash == std::string::npos ? rel : rel.substr(slash + 1));
        EXPECT_EQ(stored->sParentGuid, slash == std::string::npos ? folder : guidOf[rel.substr(0, slash)]) << rel;
    }
    // The counts are per folder, without the records of sub-folders: a.pdf, b.txt and c.DOV here,
    // while the 20 files are spread over five of the six folders.
    EXPECT_EQ(RecordsIn(guidOf["papers"]), 3u);
    EXPECT_EQ(RecordsIn(guidOf["papers/.secret"]), 1u);
    EXPECT_EQ(RecordsIn(guidOf["papers/empty"]), 0u);
    EXPECT_EQ(RecordsIn(guidOf["papers/l1"]), 5u);
    // Six because the five numbered files are joined by the second "a.pdf", which is renamed on
    // disk but still filed where it came from.
    EXPECT_EQ(RecordsIn(guidOf["papers/l1/l2"]), 6u);
    EXPECT_EQ(RecordsIn(guidOf["papers/l1/l2/l3"]), 5u);

    // The copies hold the originals' bytes in the unit's folder of the sync tree; the second
    // "a.pdf" got a free name.
    std::multiset<std::string> copied, originals;
    // Which of the two equal names gets the suffix depends on the order of the import, so the test
    // asks for one "a_1.pdf" anywhere among the copies.
    bool clashNamed = false;
    for (const auto& ok : r.ok) {
        const std::string path = Native(ok[1]);
        // The unit's folder in the sync tree is named by the unit's title, an underscore and its
        // guid. The next check makes sure the path does not lead back to the source directory.
        EXPECT_NE(path.find("/reader/Literature/导入单元_" + U(unit) + "/"), std::string::npos) << path;
        EXPECT_EQ(path.find(disk.string()), std::string::npos) << path;
        copied.insert(vemo::test::ReadFile(path));
        // "/a_1.pdf" has 8 characters. Without the length check a shorter path would make the
        // unsigned subtraction wrap and substr throw.
        clashNamed |= path.size() > 8 && path.substr(path.size() - 8) == "/a_1.pdf";
        std::shared_ptr<SLiteratureInfo> stored;
        ASSERT_EQ(vault.sb().GetLiteratureInfo(stored, unit, user, W(ok[0]), -1, -1), 0);
        // Compares the printed path with the one in the record, so the output cannot claim a copy
        // that the server does not know.
        EXPECT_EQ(Native(U(stored->sPath)), path);
    }
    EXPECT_TRUE(clashNamed);
    // Read again after the import, so a file that was moved, emptied or changed on the way fails
    // here under its own name.
    for (const auto& [rel, bytes] : files) {
        originals.insert(bytes);
        EXPECT_EQ(vemo::test::ReadFile(disk / rel), bytes) << rel;
    }
    // Multisets compare contents with their number and without order. A copy made twice in place
    // of another would differ here although 20 lines were printed.
    EXPECT_EQ(copied, originals);
    EXPECT_TRUE(fs::exists(disk / ".hidden.pdf"));
}

// Files in one batch: each refused file is one line with its name and reason, the others are
// added; an unknown unit fails every file at its copy, so no record points at the original.
TEST_F(Import, EveryRefusedFileIsReportedAndTheOthersAreAdded) {
    const fs::path dir = vemo::test::Root() / "picked";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "one.pdf", "%PDF-one");
    vemo::test::WriteFile(dir / "empty.pdf", "");
    vemo::test::WriteFile(dir / "two.txt", "two");
    const std::string one = (dir / "one.pdf").string();
    // "one.pdf" is passed twice on purpose: the first is added and the second is refused as
    // already there. Five arguments thus give 2 added and 3 failed.
    const SReport r = RunImport(Args({one, (dir / "empty.pdf").string(), (dir / "gone.pdf").string(), one,
                                   (dir / "two.txt").string()}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.last, "imported 2 failed 3");
    // Fatal, because the loop below indexes three fail entries and must not run past the end.
    ASSERT_EQ(r.ok.size(), 2u);
    ASSERT_EQ(r.fail.size(), 3u);
    struct {
        std::string path, code;
    } const cases[] = {{(dir / "empty.pdf").string(), "0x00000026"},
                       {(dir / "gone.pdf").string(), "0x00000002"},
                       {one, "0x20001F4A"}};
    // The fail lines are expected in the order of the arguments: the empty file, the absent one,
    // then the repeated one.
    for (size_t i = 0; i < 3; ++i) {
        // Puts back the blank at which the line was split, so a path that itself contains a blank
        // is compared whole. The const reference keeps the temporary string alive until the end of
        // the loop body.
        const std::string& line = r.fail[i][0] + " " + r.fail[i][1];
        // rfind with position 0 can match at the very start only, which makes this a test for the
        // prefix "path code ".
        EXPECT_EQ(line.rfind(cases[i].path + " " + cases[i].code + " ", 0), 0u) << line;
        // The 2 stands for the blanks around the code. A line longer than that has some text after
        // the code, whatever its wording.
        EXPECT_GT(line.size(), cases[i].path.size() + cases[i].code.size() + 2) << "a reason: " << line;
    }
    EXPECT_EQ(RecordsIn(folder), 2u);

    const SReport bad = RunImport({"--user", U(user), "--unit", "no-such-unit", one});
    EXPECT_EQ(bad.status, 1);
    ASSERT_EQ(bad.fail.size(), 1u);
    EXPECT_NE(bad.fail[0][1].find("0x20001F4B"), std::string::npos) << bad.fail[0][1];
    // Without --unit the program ends with 2, which differs from the 1 it gives when files were
    // refused.
    EXPECT_EQ(RunImport({"--user", U(user), one}).status, 2);
}

// A folder import whose copies cannot be made (the unit's folder of the sync tree is taken by
// a file) still files every file, under the path it came with; chosen files fail instead.
TEST_F(Import, AFolderImportKeepsTheDiskPathOfAFileThatCannotBeCopied) {
    std::wstring unitFolder;
    // The server is asked for the path, so the test blocks the very folder that the import will
    // want to copy into.
    ASSERT_EQ(vault.sb().GetLiteratureFileFolder(unitFolder, unit, user), 0);
    fs::path blocked(Native(U(unitFolder)));
    // A path that ends in a slash has an empty filename: "/s/unit/" becomes "/s/unit". Otherwise
    // the file below would be written to a name that denotes a directory.
    if (blocked.filename().empty()) blocked = blocked.parent_path();
    // The folder may already exist, and a file cannot take its name until it is gone.
    fs::remove_all(blocked);
    vemo::test::WriteFile(blocked, "not a folder");
    const fs::path disk = vemo::test::Root() / "kept";
    vemo::test::WriteFile(disk / "a.pdf", "%PDF-a");
    vemo::test::WriteFile(disk / "sub" / "b.txt", "b");
    const SReport r = RunImport(Args({disk.string()}));
    // Failed copies do not count as failures in a folder import, so the status is 0 and both files
    // are reported as imported.
    ASSERT_EQ(r.status, 0) << r.last;
    EXPECT_EQ(r.last, "imported 2 failed 0");
    std::set<std::string> paths;
    for (const auto& ok : r.ok) paths.insert(Native(ok[1]));
    // The printed paths are the originals' own. A set is used because the order of the ok lines
    // does not matter here.
    EXPECT_EQ(paths, (std::set<std::string>{(disk / "a.pdf").string(), (disk / "sub" / "b.txt").string()}));
    // "kept" holds a.pdf and "sub" holds b.txt, so one record is right whichever folder is printed
    // first. at() throws if no folder was printed, where [] would read past the end.
    EXPECT_EQ(RecordsIn(W(r.folders.at(0).at(0))), 1u);

    // The same file, now named directly and with the unit's folder still blocked, is refused
    // instead of being filed under its disk path.
    const SReport chosen = RunImport(Args({(disk / "a.pdf").string()}));
    EXPECT_EQ(chosen.status, 1);
    EXPECT_EQ(chosen.last, "imported 0 failed 1");
}

TEST(ImportRules, DoiFormatsAreWholeExtensionsInAnyCase) {
    // The false rows cover a mere beginning of an extension (".do" of ".dov"), an ordinary
    // extension, and a dot that belongs to a directory, as in "/d.dov/c".
    struct {
        const wchar_t* path;
        bool doi;
    } const cases[] = {{L"/d/X.DOV", true}, {L"/d/x.dov", true}, {L"/d/a.Vpx", true}, {L"/d/b.zq", true},
                       {L"/d/b.do", false}, {L"/d/a.p", false},  {L"/d/c.pdf", false}, {L"/d.dov/c", false}};
    for (const auto& c : cases) EXPECT_EQ(li::IsDoiFormat(li::ExtensionOf(c.path)), c.doi) << U(c.path);
    // The title is taken after the last backslash and loses its last extension only, so the ".v2"
    // stays.
    EXPECT_EQ(li::TitleOf(L"C:\\p\\论文.v2.pdf"), L"论文.v2");
    // The last of three files gives 99 and not 100, so a caller must not wait for 100 to learn
    // that the files are done.
    const int three[] = {li::ProgressPercent(1, 3), li::ProgressPercent(2, 3), li::ProgressPercent(3, 3)};
    EXPECT_EQ(three[0], 33);
    EXPECT_EQ(three[1], 66);
    EXPECT_EQ(three[2], 99);
}

// The scan does not follow a link back up the tree, skips hidden files, and gives sub-folders
// whose names differ only in case their own names.
TEST(ImportRules, ScanStopsAtLinksAndSeparatesNamesEqualInCase) {
    const fs::path disk = vemo::test::Root() / "scan";
    // Needs a file system that tells "Sub" from "sub". On one that does not, both calls name one
    // directory and the check for two children fails.
    fs::create_directories(disk / "Sub");
    fs::create_directories(disk / "sub");
    vemo::test::WriteFile(disk / "Sub" / "a.pdf", "a");
    vemo::test::WriteFile(disk / "sub" / "b.pdf", "b");
    vemo::test::WriteFile(disk / ".h.pdf", "h");
    // Points back to the scanned directory. A scan that followed it would meet "Sub" again inside
    // itself and find the same files over and over.
    fs::create_directory_symlink(disk, disk / "Sub" / "loop");
    // Starts at a value no scan can give, so the check below also shows that the scan has set it.
    int count = -1;
    auto root = li::CLiteratureImport::Scan(vemo::platform::WidePath(disk.string()), count);
    EXPECT_EQ(count, 2);
    // The one file directly in the root is hidden, so the root's list stays empty while the count
    // covers the sub-folders.
    EXPECT_TRUE(root->files.empty());
    std::vector<std::wstring> names;
    for (const auto& c : root->children) {
        names.push_back(c->sFolderName);
        // The link in "Sub" would show up here as a child if it were taken for a folder.
        EXPECT_TRUE(c->children.empty());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    // The disk may list the two in either order, and the later one gets "_1". After sorting,
    // capitals come first, which leaves exactly these two results.
    const std::vector<std::wstring> a = {L"Sub", L"sub_1"}, b = {L"Sub_1", L"sub"};
    EXPECT_TRUE(names == a || names == b) << U(names[0]) << " " << U(names[1]);
}

// Opening a document from outside files it once in "TempRead": the second open finds the
// record there and shows it; extensions are whole and of any case.
TEST_F(Import, OpeningTheSameDocumentTwiceGivesOneTemporaryRecord) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    // The user's name is stored scrambled, so the test has to write it in that form for the
    // reading side to give back "reader".
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
    // Fatal, since the later queries ask for the records of this user and would look in the wrong
    // place if another one were current.
    ASSERT_EQ(ZySysUser::Instance().GetUser(), user);
    std::vector<std::wstring> shown;
    // The callback holds a reference to the local vector and is set on a shared instance, which is
    // why it is replaced by an empty one at the end.
    CGlobalRes::Instance().SetLiteratureShower(
        [&](const std::wstring& v, const std::wstring& l) { shown.push_back(v + L"/" + l); });

    const fs::path pdf = vemo::test::Root() / "Paper.PDF";
    vemo::test::WriteFile(pdf, "%PDF-opened");
    const std::wstring path = vemo::platform::WidePath(pdf.string());
    EXPECT_EQ(CGlobalRes::Instance().OpenFile(path), 1);
    EXPECT_TRUE(shown.empty()) << "a new record is opened by the tree on its notice";
    EXPECT_EQ(CGlobalRes::Instance().OpenFile(path), 1);
    RecordList<SLiteratureInfo> records;
    // "TempRead" serves as guid of both the unit and the folder in it.
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(records, L"TempRead", user, L"TempRead", -1, -1), 0);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(shown.size(), 1u);
    // The callback gets the unit's guid and the record's guid. The record shown on the second open
    // is the one that the first open filed.
    EXPECT_EQ(shown[0], L"TempRead/" + records.front()->sLiterGuid);
    EXPECT_EQ(U(records.front()->sTitle), "Paper");
    // The stored path leads to a file with the opened document's bytes.
    EXPECT_EQ(vemo::test::ReadFile(Native(U(records.front()->sPath))), "%PDF-opened");

    // Neither a part of an extension nor a file without one opens anything.
    for (const char* name : {"a.p", "b.do", "noext"}) {
        vemo::test::WriteFile(vemo::test::Root() / name, "x");
        // The call returns 1 for these files too, so its result cannot tell whether something was
        // opened. The unchanged number of records below does.
        EXPECT_EQ(CGlobalRes::Instance().OpenFile(vemo::platform::WidePath((vemo::test::Root() / name).string())), 1);
    }
    RecordList<SLiteratureInfo> after;
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(after, L"TempRead", user, L"TempRead", -1, -1), 0);
    EXPECT_EQ(after.size(), 1u);
    CGlobalRes::Instance().SetLiteratureShower({});
}

TEST(ImportRules, OpenedFilesAreSortedByWholeExtension) {
    struct {
        const wchar_t* path;
        li::EOpenFileKind kind;
    } const cases[] = {{L"/d/u.VUN", li::eOpenUnitFile}, {L"/d/u.qrk", li::eOpenUnitFile},
                       {L"/d/x.PDF", li::eOpenDocument}, {L"/d/x.dov", li::eOpenDocument},
                       {L"/d/r.txt", li::eOpenReferenceFile}, {L"/d/r.Ris", li::eOpenReferenceFile},
                       {L"/d/a.p", li::eOpenNothing},    {L"/d/b.do", li::eOpenNothing},
                       {L"/d/noext", li::eOpenNothing}};
    // A .txt file counts as a reference file when it is opened, although an import files it as a
    // record like a document. The rows with a part of an extension, or with none, must give no
    // kind at all.
    for (const auto& c : cases) EXPECT_EQ(li::OpenFileKind(c.path), c.kind) << U(c.path);
}

// A batch of chosen files names every failed file in its one box, and a chosen file that was
// already there is shown when the batch opens what it imports.
TEST_F(Import, ABatchNamesEveryFailedFileAndShowsTheOnesAlreadyThere) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
    std::vector<std::wstring> shown;
    CGlobalRes::Instance().SetLiteratureShower(
        [&](const std::wstring&, const std::wstring& l) { shown.push_back(l); });
    const fs::path dir = vemo::test::Root() / "chosen";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "kept.pdf", "%PDF-kept");
    vemo::test::WriteFile(dir / "blank.pdf", "");
    auto w = [&](const char* n) { return vemo::platform::WidePath((dir / n).string()); };
    // Gathers the percentage and the running count passed to the progress callback, over both
    // batches below.
    std::vector<std::pair<int, int>> steps;
    // Passed by address and left at 1, so neither batch is told to stop.
    const volatile int keepGoing = 1;
    const std::list<std::wstring> first = {w("kept.pdf")};
    EXPECT_EQ(CGlobalRes::Instance().NewLiteratureFromFile(
                  first, 1, unit, folder, 1, [&](int& p, int& c) { steps.emplace_back(p, c); }, &keepGoing, 1),
              0);
    // A newly added file is not shown by the call, as with the first opening of a document in the
    // test above.
    EXPECT_TRUE(shown.empty());
    // The middle file is already in the folder from the first batch. The order matters for the
    // expected progress: an empty file, a file already there, an absent file.
    const std::list<std::wstring> second = {w("blank.pdf"), w("kept.pdf"), w("missing.pdf")};
    EXPECT_NE(CGlobalRes::Instance().NewLiteratureFromFile(
                  second, 3, unit, folder, 1, [&](int& p, int& c) { steps.emplace_back(p, c); }, &keepGoing, 1),
              0);
    EXPECT_EQ(RecordsIn(folder), 1u);
    ASSERT_EQ(shown.size(), 1u);
    // The first pair is from the single file. In the second batch the empty file leaves the count
    // at 0, the file already there raises it to 1, and the absent one leaves it there, while the
    // percentage moves on at each file.
    const std::vector<std::pair<int, int>> expected = {{99, 1}, {33, 0}, {66, 1}, {99, 1}};
    EXPECT_EQ(steps, expected);
    // The texts of message boxes are read from a log in the test's directory. The file already
    // there must be named as well, although it was counted and shown.
    const std::string boxes = vemo::test::ReadFile(vemo::test::Root() / "messagebox.log");
    for (const char* name : {"blank.pdf", "kept.pdf", "missing.pdf"})
        EXPECT_NE(boxes.find(name), std::string::npos) << name << " in " << boxes;
    CGlobalRes::Instance().SetLiteratureShower({});
}

// A PDF's own title (its information's "Title", as the writing program put it there: UTF-16
// with its mark, or PDFDocEncoding) names its record; one with none, or with only blanks, and
// other files are named by their file names.
TEST_F(Import, APdfIsNamedByItsOwnTitleWhereItHasOne) {
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(user).c_str());
    const fs::path dir = vemo::test::Root() / "titled";
    fs::create_directories(dir);
    // The title "ThuThesis：清华大学学位论文模板" as UTF-16BE with its byte-order mark.
    std::string hex = "FEFF";
    // Goes through UTF-16 units because wchar_t may be wider than 16 bits. Each unit becomes four
    // hex digits, high byte first: "T" gives 0054.
    for (char16_t c : vemo::text::WideToUtf16(L"ThuThesis：清华大学学位论文模板")) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c));
        hex += unit;
    }
    // The objects refer to each other by position: catalog 1, page tree 2, page 3. An information
    // dictionary is appended as the fourth, which the reference "4 0 R" relies on, so a new object
    // must go after it.
    const auto pdf = [&](const char* name, const std::string& info) {
        std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
        if (!info.empty()) objects.push_back(info);
        // Without an information dictionary the reference is left out too; it would otherwise
        // point to an object that is not in the file.
        EXPECT_TRUE(vemo::platform::reader::testing::WritePdfObjects((dir / name).string(), objects,
                                                                     info.empty() ? "" : "/Info 4 0 R"));
    };
    pdf("thuthesis.pdf", "<< /Title <" + hex + "> /Producer (xdvipdfmx) >>");
    // The escaped brackets belong to the title and the blanks around it do not: the record must be
    // called "A Study of Wheels (2nd)".
    pdf("plain.pdf", "<< /Title (  A Study of Wheels \\(2nd\\)  ) >>");
    pdf("blank.pdf", "<< /Title (   ) /Author (x) >>");
    pdf("none.pdf", "");
    vemo::test::WriteFile(dir / "notes.txt", "text");
    std::list<std::wstring> files;
    for (const char* n : {"thuthesis.pdf", "plain.pdf", "blank.pdf", "none.pdf", "notes.txt"})
        files.push_back(vemo::platform::WidePath((dir / n).string()));
    const volatile int keepGoing = 1;
    EXPECT_EQ(CGlobalRes::Instance().NewLiteratureFromFile(files, static_cast<int>(files.size()), unit, folder, 1, {},
                                                           &keepGoing, 0),
              0);
    RecordList<SLiteratureInfo> records;
    ASSERT_EQ(vault.sb().GetLiteratureOfCategory(records, unit, user, folder, -1, -1), 0);
    std::set<std::string> titles;
    for (const auto& r : records) titles.insert(U(r->sTitle));
    // The five expected titles differ, so the set loses none of them. A file that took its
    // neighbour's title would leave one missing.
    EXPECT_EQ(titles, (std::set<std::string>{"ThuThesis：清华大学学位论文模板", "A Study of Wheels (2nd)", "blank", "none", "notes"}));
}

TEST(ImportRules, DialogFiltersArePairsOfLabelAndPattern) {
    // The zeros inside the text separate the parts, so its length cannot be found by searching for
    // a zero. The size of the array is passed instead, and it includes the closing zero.
    const wchar_t filter[] = L"PDF文件(*.pdf)\0*.pdf\0所有文件(*.*)\0*.*\0";
    const auto pairs = li::FilterPairs(filter, sizeof(filter) / sizeof(wchar_t));
    // Four parts make two pairs, and the two zeros at the end must not add an empty third one.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, L"PDF文件(*.pdf)");
    EXPECT_EQ(pairs[0].second, L"*.pdf");
    EXPECT_EQ(pairs[1].second, L"*.*");
}
