// The reading view's commands on the shown record, in the views host over the real data
// server, read back by this process as a second client: a full text attached from the
// open-file dialog, the importance, the update of a locked record, the download routes (the
// download service's port and the retrieval browser), the reading optimisation's cache purge
// and printing into a PDF file that Poppler reads back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "Code/VemoLumio/tests/RecordingMarginalia.h"
#include "Code/VemoLumio/tests/views/ViewsFixture.h"
#include "Platform/Reader/Document.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "tests/support/DownloadServiceStandIn.h"
#include "tests/support/MessageBoxLog.h"

using namespace views_test;
namespace pdf = vemo::platform::reader::testing;
namespace fs = std::filesystem;

namespace {

// The state that matters between runs lives outside the host: records in the data server, settings
// in the registry, results in files and logs under the test root. A test can therefore start the
// host again for each step and carry on from what the previous run left there.
class RecordCommands : public ViewsVault {
protected:
    void SetUp() override {
        ViewsVault::SetUp();
        // Drops boxes already in the log, so that counts checked later, such as exactly one box,
        // cover this test's own runs.
        vemo::test::TakeMessageBoxes();
    }
    // Seeds a record with a real PDF of the given page count and returns its guid. The counter
    // gives each book of a test its own title, 题录1 and then 题录2, and the link ends up in the field
    // that decides the download route.
    std::wstring Book(int pages = 3, const std::wstring& link = L"") {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"题录" + std::to_wstring(++m_books);
        r->sLink = link;
        return SeedFullText(unit, folderA, r, [&](const std::string& p) {
            return pdf::WriteTextPdf(p, pages, pdf::kA4Width, pdf::kA4Height, "alpha beta");
        });
    }
    // Starts one host on the record with the extra arguments placed after --state, waits for its
    // output and returns the printed name=value lines as a map. A name the host never printed
    // reads as an empty string through operator[], so an expected empty value proves little by
    // itself.
    std::map<std::string, std::string> Run(const std::wstring& guid, std::vector<std::string> more,
                                           const std::string& script = "") {
        std::vector<std::string> args{"--open", U(guid), "--state"};
        args.insert(args.end(), more.begin(), more.end());
        const auto file = vemo::test::Root() / "record-script.txt";
        // The closing command is appended directly to the script, so a caller's script must end in
        // its own newline: "answer IDNO\n" becomes two lines, the answer and the close.
        if (!script.empty()) {
            vemo::test::WriteFile(file, script + "close\n");
            setenv("VEMO_UI_SCRIPT", file.c_str(), 1);
        }
        int status = -1;
        const std::string out = Host(args, &status);
        // The variable belongs to this process and would be inherited by the next host, so a later
        // run without a script would otherwise replay this one.
        unsetenv("VEMO_UI_SCRIPT");
        EXPECT_EQ(status, 0) << out.substr(0, 2000);
        std::map<std::string, std::string> kv;
        // Splits at the first equals sign only: "a=b=c" is stored as a with the value "b=c". Lines
        // without the sign are skipped, and a repeated name keeps its last value.
        for (const std::string& l : Lines(out))
            if (const size_t eq = l.find('='); eq != std::string::npos) kv[l.substr(0, eq)] = l.substr(eq + 1);
        return kv;
    }
    // Reads the record back from the data server as this process's own client. A failed lookup is
    // reported as a test failure but still yields an empty record, so callers may dereference the
    // result directly.
    std::shared_ptr<SLiteratureInfo> Stored(const std::wstring& guid) {
        std::shared_ptr<SLiteratureInfo> r;
        EXPECT_EQ(sb().GetLiteratureInfo(r, unit, kUser, guid, -1, -1), 0);
        return r ? r : std::make_shared<SLiteratureInfo>();
    }
    int m_books = 0;
};

TEST_F(RecordCommands, AnAttachedFileIsCopiedIntoTheSyncTreeAndBecomesTheFullText) {
    // A record without its file: the view offers "添加全文".
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"无全文";
    const std::wstring g = rv::SeedRecord(sb(), kUser, unit, folderA, r);
    const fs::path chosen = vemo::test::Root() / "picked" / "chosen.pdf";
    fs::create_directories(chosen.parent_path());
    ASSERT_TRUE(pdf::WriteTextPdf(chosen.string(), 2, pdf::kA4Width, pdf::kA4Height));
    // The accepted file has to stay last. All cases use the same record, and once its path is set
    // a refused answer after it would find a path that is not empty.
    struct Case {
        std::string answer;
        bool attached;
    } cases[] = {
        {(vemo::test::Root() / "picked").string(), false},          // a folder
        {(vemo::test::Root() / "picked" / "gone.pdf").string(), false},  // no such file
        {chosen.string(), true},
    };
    for (const Case& c : cases) {
        const auto log = vemo::test::Root() / "frame.log";
        // Removed before each run, so that the message looked for afterwards can only come from
        // this one.
        fs::remove(log);
        Run(g, {"--command", "18", "--frame-log", log.string()}, "answer " + c.answer + "\n");
        const std::wstring path = Stored(g)->sPath;
        EXPECT_EQ(!path.empty(), c.attached) << c.answer;
        if (!c.attached) continue;
        std::string native = U(path);
        // The stored path may use backslashes, which std::filesystem does not treat as separators
        // here; they are turned round before the file is looked up.
        std::replace(native.begin(), native.end(), '\\', '/');
        EXPECT_NE(fs::path(native), chosen) << "a copy in the unit's folder of the sync tree";
        EXPECT_TRUE(fs::exists(native)) << native;
        EXPECT_EQ(vemo::test::ReadFile(native), vemo::test::ReadFile(chosen));
        // The frame was asked to show the item again (WM_USER+1002).
        EXPECT_NE(vemo::test::ReadFile(log).find(std::to_string(WM_USER + 1002)), std::string::npos);
        // Opened again, the reader shows it.
        auto s = Run(g, {});
        EXPECT_EQ(s["shown"], "reader");
        EXPECT_EQ(s["pages"], "2");
    }
}

TEST_F(RecordCommands, TheImportanceLevelsAreStoredForEveryClient) {
    const auto g = Book();
    // The command numbers run from 32983 for level 0, so 32985 stores 2 and 32988 stores 5. Each
    // step asks for a level other than the one just stored, so a command that did nothing would be
    // noticed.
    for (const auto& [command, level] : std::vector<std::pair<int, const char*>>{{32985, "2"}, {32983, "0"}, {32988, "5"}}) {
        Run(g, {"--command", std::to_string(command)});
        EXPECT_EQ(U(Stored(g)->sImportant), level) << command;
    }
}

TEST_F(RecordCommands, ALockedRecordIsUnlockedOnlyOnYesAndTheUpdateIsAskedEither) {
    const auto g = Book();
    // The lock is written by this client before the host opens the record, so the host meets it as
    // a state set elsewhere.
    auto lock = std::make_shared<SLiteratureRelate>();
    lock->sLiterGuid = g;
    lock->nLocked = 1;
    lock->nMask = 0x80;
    ASSERT_EQ(sb().UpdateLiteratureAppendix(lock, unit, kUser, L"", 1), 0);
    // Gives -1 when no appendix comes back, a value that matches neither the locked nor the
    // unlocked expectation.
    auto locked = [&] {
        std::shared_ptr<SLiteratureRelate> r;
        EXPECT_EQ(sb().GetLiteratureAppendix(r, unit, kUser, g, -1), 0);
        return r ? r->nLocked : -1;
    };
    // The three runs build on each other: No must leave the lock for the Yes run to ask about, and
    // Yes must clear it for the last run to ask nothing. The task count is checked first because
    // an empty task id would also be read if no task had been sent.
    auto s = Run(g, {"--command", "32923"}, "answer IDNO\n");
    EXPECT_EQ(s["update_tasks"], "1");
    EXPECT_EQ(s["update_task"], "");  // sent, with no record
    EXPECT_EQ(locked(), 1);
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The log puts the caption before the bar and writes a line break inside the text as the two
    // characters backslash and n, hence the doubled backslash in this literal.
    EXPECT_EQ(boxes[0], "更新题录|题录信息已锁定，\\n是否解锁并更新题录信息?");
    s = Run(g, {"--command", "32923"}, "answer IDYES\n");
    EXPECT_EQ(s["update_task"], U(g));
    EXPECT_EQ(locked(), 0);
    // Not locked: no question.
    vemo::test::TakeMessageBoxes();
    s = Run(g, {"--command", "32923"});
    EXPECT_EQ(s["update_task"], U(g));
    EXPECT_TRUE(vemo::test::TakeMessageBoxes().empty());
}

TEST_F(RecordCommands, DownloadsGoToTheServiceExceptWebAddressesOutsideTheMakersSites) {
    // Has to be listening before the first host starts, since the requests below are sent while
    // the hosts run.
    CDownloadServiceStandIn service;
    ASSERT_TRUE(service.ok());
    const auto none = Book(1), site = Book(1, L"https://search.vemolumio.example/x"), script = Book(1, L"javascript:alert(1)");
    const auto web = Book(1, L"https://example.org/paper.pdf");
    // The received texts are compared by position, so the order of the runs counts: no link, the
    // maker's site, the script link, and then the second download command on the record without a
    // link. That makes four requests, and a javascript link is treated like no link at all.
    for (const auto& g : {none, site, script}) Run(g, {"--command", "17"});
    Run(none, {"--command", "32870"});
    const auto texts = service.WaitTexts(4);
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& [t, g] : std::vector<std::pair<std::string, std::wstring>>{
             {texts[0], none}, {texts[1], site}, {texts[2], script}, {texts[3], none}})
        EXPECT_EQ(t, "<UserName sUserName=\"" + U(kUser) + "\"><VunGuid sVunGuid=\"" + U(unit) + "\"><LiterGuid>" + U(g) +
                         "</LiterGuid></VunGuid></UserName>");
    // Checked before the run with the outside address, because that run is the one that creates
    // this log. Its absence shows that the four earlier runs stayed away from the browser.
    EXPECT_FALSE(fs::exists(vemo::test::Root() / "webpane.log"));
    Run(web, {"--command", "17"});
    const auto calls = Lines(vemo::test::ReadFile(vemo::test::Root() / "webpane.log"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("\"sLink\":\"https://example.org/paper.pdf\""), std::string::npos) << calls[0];
}

TEST_F(RecordCommands, SwitchingTheOptimisationOffEmptiesOnlyTheReadingCache) {
    const auto g = Book(1);
    // The cache is a folder inside the temporary folder, so a purge that reached one level too
    // high would also take beside.txt.
    const fs::path temp = vemo::test::Root() / "tmp", cache = temp / "cache";
    fs::create_directories(cache / "sub");
    vemo::test::WriteFile(cache / "page.bin", "x");
    // A read-only file, which the purge is expected to remove like the others.
    vemo::test::WriteFile(cache / "locked.bin", "x");
    ::chmod((cache / "locked.bin").c_str(), 0444);
    vemo::test::WriteFile(cache / "sub" / "kept.bin", "x");
    vemo::test::WriteFile(temp / "beside.txt", "x");
    const fs::path outside = vemo::test::Root() / "outside.txt";
    vemo::test::WriteFile(outside, "x");
    // The link sits in the cache but its target does not. The purge should remove the link itself
    // and leave the target's file in place.
    fs::create_symlink(outside, cache / "link");
    // Inherited by the hosts started below, which makes this folder their temporary folder. It
    // stays set for both runs and is cleared afterwards so that later tests do not use it.
    setenv("TMP", temp.c_str(), 1);
    // Stored 0: switched on, nothing deleted.
    RegWriteAppString(L"MainSetting", L"LiteratureOptimize", L"0");
    // The command flips the stored value: this run takes it from 0 to 1 and must delete nothing,
    // the next takes it from 1 to 0 and purges. The files are laid out once, so the run that
    // deletes has to come second.
    Run(g, {"--command", "33005"});
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"LiteratureOptimize", L""), L"1");
    EXPECT_TRUE(fs::exists(cache / "page.bin"));
    // Stored 1: switched off, the cache's own files go.
    Run(g, {"--command", "33005"});
    unsetenv("TMP");
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"LiteratureOptimize", L""), L"0");
    EXPECT_FALSE(fs::exists(cache / "page.bin"));
    EXPECT_FALSE(fs::exists(cache / "locked.bin"));
    // Looks at the link itself. A plain exists() follows links and would also report a dangling
    // one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache / "link")));
    EXPECT_TRUE(fs::exists(outside)) << "a link is never followed out of the cache";
    // Only entries directly in the cache are removed; a subfolder and its contents stay.
    EXPECT_TRUE(fs::exists(cache / "sub" / "kept.bin"));
    EXPECT_TRUE(fs::exists(temp / "beside.txt"));
}

TEST_F(RecordCommands, PrintWritesEveryPageIntoAPdfFile) {
    const auto g = Book(5);
    const fs::path printed = vemo::test::Root() / "printed.pdf";
    // The engine's option is 1 after printing, whatever the stored optimisation says.
    RegWriteAppString(L"MainSetting", L"LiteratureOptimize", L"0");
    // The commands run in the order given within one host. The two switches take the stored value
    // from 0 to 1 and back to 0, so after printing the registry still says 0 while the engine
    // reports 1.
    auto s = Run(g, {"--print-to", printed.string(), "--command", "33005", "--command", "33005", "--command", "32785"});
    EXPECT_EQ(s["strict_scale"], "1");
    EXPECT_EQ(RegReadAppString(L"MainSetting", L"LiteratureOptimize", L""), L"0");
    auto doc = vemo::platform::reader::PdfDocument::Open(printed.wstring());
    ASSERT_TRUE(doc) << "a PDF another reader opens";
    EXPECT_EQ(doc->PageCount(), 5);
    double w = 0, h = 0;
    ASSERT_TRUE(doc->PageSize(1, &w, &h));
    EXPECT_NEAR(w, pdf::kA4Width, 0.5);
    EXPECT_NEAR(h, pdf::kA4Height, 0.5);
    // Anything beside the result whose name begins with printed.pdf or .printed.pdf counts as a
    // leftover, for example printed.pdf.tmp; other files in the folder are ignored. rfind with
    // position 0 tests for a prefix.
    for (const auto& e : fs::directory_iterator(printed.parent_path())) {
        const std::string name = e.path().filename().string();
        const bool temporary =
            name != "printed.pdf" && (name.rfind("printed.pdf", 0) == 0 || name.rfind(".printed.pdf", 0) == 0);
        EXPECT_FALSE(temporary) << "a temporary left behind: " << name;
    }
    // Without a document nothing is printed.
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"无全文";
    const std::wstring none = rv::SeedRecord(sb(), kUser, unit, folderA, r);
    const fs::path nothing = vemo::test::Root() / "nothing.pdf";
    // The output path is given just as before, so the missing document is the one reason for no
    // file to appear.
    Run(none, {"--print-to", nothing.string(), "--command", "32785"});
    EXPECT_FALSE(fs::exists(nothing));
}

// A two-column page printed through the print dialog's default, the file printer: fitted to
// its A4 sheet, both columns are text in the file (pdftotext reads them) and no page is a
// picture (pdfimages lists none). Cancelled from the dialog, Ctrl+P prints nothing.
TEST_F(RecordCommands, TwoColumnPagesPrintAsTextAndACancelledDialogPrintsNothing) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"两栏";
    const std::wstring g = SeedFullText(unit, folderA, r, [](const std::string& p) {
        std::vector<pdf::TextRun> runs;
        // Thirty rows, 20 apart, run from 90 down to 90 + 29 * 20 = 670. Rows 0 and 29 of both
        // columns are looked for later, so text cut off at the top, the bottom or the right side
        // would be missed.
        for (int line = 0; line < 30; ++line) {
            runs.push_back({60, 90.0 + line * 20, "west column " + std::to_string(line)});
            runs.push_back({330, 90.0 + line * 20, "east column " + std::to_string(line)});
        }
        return pdf::WriteTextRunsPdf(p, pdf::kLetterWidth, pdf::kLetterHeight, runs);
    });
    const fs::path printed = vemo::test::Root() / "columns.pdf";
    Run(g, {"--print-to", printed.string(), "--command", "32785"});
    auto doc = vemo::platform::reader::PdfDocument::Open(printed.wstring());
    ASSERT_TRUE(doc) << "nothing printed";
    double w = 0, h = 0;
    ASSERT_TRUE(doc->PageSize(1, &w, &h));
    // The source page is Letter, so an A4 result shows that the sheet's size was used and not the
    // page's own.
    EXPECT_NEAR(w, pdf::kA4Width, 0.5);
    EXPECT_NEAR(h, pdf::kA4Height, 0.5);
    int status = -1;
    const std::string text = vemo::test::ProgramOutput("/usr/bin/pdftotext", {printed.string(), "-"}, &status);
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    for (const char* line : {"west column 0", "west column 29", "east column 0", "east column 29"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    const std::string pictures = vemo::test::ProgramOutput("/usr/bin/pdfimages", {"-list", printed.string()}, &status);
    ASSERT_EQ(status, 0) << "pdfimages (poppler-utils) is needed";
    // pdfimages -list prints two heading lines even when it finds nothing, and one more line for
    // each picture, so exactly two newlines mean no pictures.
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 2) << "only the list's heading:\n" << pictures;

    const fs::path cancelled = vemo::test::Root() / "cancelled.pdf";
    // The answer comes first in the script so that it is already waiting when the key press opens
    // the dialog.
    Run(g, {"--print-to", cancelled.string()}, "answer IDCANCEL\nclick 450 300\nkey ctrl+p\n");
    EXPECT_FALSE(fs::exists(cancelled));
}

}  // namespace

namespace {

// The reference goes to the frame as its unit and the `VunUuids` document; the folder command
// asks the frame for the record's first folder.
TEST_F(RecordCommands, TheReferenceAndTheFolderGoToTheFrame) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"引用";
    // The ampersand is there to test escaping: it must reach the frame's XML as &amp;.
    r->sDOI = L"10.1000/a&b";
    const std::wstring g = SeedFullText(unit, folderA, r, [](const std::string& p) {
        return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height);
    });
    const auto log = vemo::test::Root() / "frame-refs.log";
    // Both commands go to one host and one log, so the two messages are searched for separately
    // and their order is not checked.
    Run(g, {"--command", "32912", "--command", "32926", "--frame-log", log.string()});
    const std::string frame = vemo::test::ReadFile(log);
    EXPECT_NE(frame.find(std::to_string(WM_USER + 1012) + "\t" + U(unit) + "\t<VunUuids><VunUuid id=\"" + U(unit) +
                         "\"><DOI>10.1000/a&amp;b</DOI></VunUuid></VunUuids>"),
              std::string::npos)
        << frame;
    // The message number alone would not be enough, as attaching a file sends the same one; the
    // unit and folder that follow it identify the request.
    EXPECT_NE(frame.find(std::to_string(WM_USER + 1002) + "\t3\t" + U(unit) + "\t" + U(folderA)), std::string::npos) << frame;
}

// 32927 shows the record's file in its folder through the shell (explorer.exe with the
// file selected); a record without a file, or whose file is gone, opens nothing.
TEST_F(RecordCommands, TheFileLocationOpensItsFolderWithTheFileSelected) {
    std::string gone;
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"位置";
    const std::wstring g = SeedFullText(unit, folderA, r, [](const std::string& p) {
        return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height);
    });
    auto lost = std::make_shared<SLiteratureInfo>();
    lost->sTitle = L"丢失";
    // The path of the file written for this record is handed back in gone, so that the file can be
    // deleted later while the record keeps its path.
    const std::wstring missing = SeedFullText(unit, folderA, lost, [](const std::string& p) {
        return pdf::WriteTextPdf(p, 1, pdf::kA4Width, pdf::kA4Height);
    }, &gone);
    auto bare = std::make_shared<SLiteratureInfo>();
    bare->sTitle = L"无全文";
    const std::wstring none = rv::SeedRecord(sb(), kUser, unit, folderA, bare);
    // The shell's log escapes a backslash as two.
    std::string logged;
    // Doubles each backslash as the log does, so a stored a\b is expected as a\\b.
    for (char ch : U(Stored(g)->sPath)) logged += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    struct Case {
        std::wstring guid;
        bool removeFile;
        std::string opened;
    } cases[] = {
        {g, false, "open\texplorer.exe\t/select," + logged + "\n"},  // the path as the record holds it
        {missing, true, ""},
        {none, false, ""},
    };
    for (const Case& c : cases) {
        // One log per record, so that an opening logged for the first case cannot be taken for one
        // by a later case.
        const auto log = vemo::test::Root() / ("shell-" + U(c.guid) + ".log");
        if (c.removeFile) ASSERT_TRUE(fs::remove(gone));
        Run(c.guid, {"--command", "32927", "--shell-log", log.string()});
        EXPECT_EQ(vemo::test::ReadFile(log), c.opened) << U(c.guid);
    }
}

// 32979 hands the shown record's notes, and only those, to the note export: without Word or
// a recent browser it is refused with a box; with Word the export window writes them into a
// Word document of the unit.
TEST_F(RecordCommands, TheShownRecordsNotesAreExported) {
    const std::wstring g = Book(1), other = Book(1);
    // ASSERT_EQ leaves its function with a plain return, so this lambda must return nothing.
    auto note = [&](const std::wstring& liter, const std::wstring& title) {
        auto n = std::make_shared<SNoteInfo>();
        n->sLiterGuid = liter;
        n->sVunGuid = unit;
        n->sTitle = title;
        n->sTxtContent = title + L"的内容";
        ASSERT_EQ(sb().AddNote(n, {}, unit, kUser, 0), 0);
    };
    note(g, L"第一条");
    note(g, L"第二条");
    // A note on another record, whose title and content must not turn up in the export.
    note(other, L"别的记录");
    // This run must come before the registry key below is created, since that key is what makes
    // Word count as installed.
    Run(g, {"--command", "32979"}, "answer IDOK\n");
    const auto boxes = vemo::test::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("导出笔记|您的操作系统中IE版本过低以及未安装Word", 0), 0u) << boxes[0];

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring version = L"Word.Application.16";
    // The size is given in bytes and includes the terminating null: 19 characters plus one, times
    // the size of wchar_t.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                   static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    const fs::path templ = vemo::test::Root() / "Documents" / "Ostar" / "Vemo Lumio" / "exportnote.html";
    fs::create_directories(templ.parent_path());
    // The template must be in place before the export run, which fills the notes into it.
    vemo::test::WriteFile(templ, "<html><head></head><body></body></html>");
    // "导出" is the window's default button; the result box is closed, then the host.
    Run(g, {"--command", "32979"}, "key Return\nclose\n");
    const fs::path doc = vemo::test::Root() / "User" / "Documents" / "Lumio" / "单元甲.doc";
    const std::string bytes = vemo::test::ReadFile(doc);
    // Stops here on a missing or empty document, because the decoding below subtracts the two
    // bytes of the mark from the size.
    ASSERT_GT(bytes.size(), 2u);
    ASSERT_EQ(bytes.compare(0, 2, "\xFF\xFE"), 0);
    // Skips the FF FE byte order mark and halves the remaining bytes to get UTF-16 units: a file
    // of 102 bytes gives 50.
    const std::string html = U(vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()) + 2, (bytes.size() - 2) / 2));
    EXPECT_NE(html.find("第一条的内容"), std::string::npos) << html;
    EXPECT_NE(html.find("第二条的内容"), std::string::npos) << html;
    EXPECT_EQ(html.find("别的记录"), std::string::npos) << html;
}

}  // namespace

namespace {

// The comma expression makes the call for its effect and then yields true. As a namespace-scope
// initialiser it runs before the tests do, so the recording version is in place before a view is
// created in this process.
const bool g_recordingPane = (vemolumio_test::UseRecordingMarginalia(), true);

// A full text that failed to synchronise, told by the data layer's notice: shown with the
// download and add buttons while no document is open, for the shown record only; an open
// document stays as it is.
TEST_F(RecordCommands, ASyncFailureOfTheShownRecordOffersDownloadAndAdd) {
    auto r = std::make_shared<SLiteratureInfo>();
    r->sTitle = L"同步失败";
    const std::wstring missing = rv::SeedRecord(sb(), kUser, unit, folderA, r);
    const std::wstring open = Book(1);
    // The view runs inside this process here, unlike in the host runs, so that the notice can be
    // handed to it directly and its state read without a printout.
    InProcess p;
    ShowWindow(p.top, SW_SHOW);
    CWndContainer host;
    auto* split = p.Show(host, p.Item(eItemLiterature, unit, missing));
    ASSERT_NE(split, nullptr);
    View::CViewLiterature& v = split->Reading();
    ASSERT_FALSE(v.IsOpened());
    auto other = std::make_shared<SLiteratureInfo>();
    other->sLiterGuid = open;
    v.OnLiteratureFileNotice(other, L"网络错误");
    // The search includes the colon and the error text because the record's own title is 同步失败,
    // which could appear in the state text without any notice.
    EXPECT_EQ(v.StateText().find(L"同步失败：网络错误"), std::wstring::npos) << "another record's notice";
    auto same = std::make_shared<SLiteratureInfo>();
    same->sLiterGuid = missing;
    v.OnLiteratureFileNotice(same, L"网络错误");
    EXPECT_EQ(v.StateText(), L"文献“同步失败”的全文同步失败：网络错误\r\n请从本地计算机上添加全文或从Vemo上下载全文。");
    // The same numbers the download and attach tests send as commands: 17 downloads, 18 adds a
    // file.
    EXPECT_EQ(v.ShownButtons(), (std::vector<int>{17, 18}));

    CWndContainer second;
    auto* shown = p.Show(second, p.Item(eItemLiterature, unit, open));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->Reading().IsOpened());
    const std::wstring before = shown->Reading().StateText();
    auto opened = std::make_shared<SLiteratureInfo>();
    // This notice names the very record being shown, so a matching guid does not explain the
    // unchanged text; the open document does.
    opened->sLiterGuid = open;
    shown->Reading().OnLiteratureFileNotice(opened, L"网络错误");
    EXPECT_EQ(shown->Reading().StateText(), before);
    EXPECT_EQ(shown->Reading().Shown(), View::CViewLiterature::eShownReader);
}

}  // namespace
