// The converter through its real boundaries: libFolio.so registered by vemo-regsvr in the
// test root, driven by host-folio-convert (another process) as a client drives it; the word
// processor stand-in registered by `wordhost -RegServer` and started by activation, its PDF
// read back with Poppler; the environment read from the root's registry and folders.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <poppler-document.h>
#include <poppler-page.h>
#include <poppler-toc.h>

#include "Header/Folio/IConverterHelper.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/System/Registry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/NeededTools.h"
#include "tests/support/PythonDocx.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;

namespace {

void RegisterConverter() {
    int status = -1;
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {(vemo::test::BinDir() / "libFolio.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(status, 0);
}

void RegisterWord(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"-RegServer"};
    args.insert(args.end(), more.begin(), more.end());
    ASSERT_EQ(vemo::test::RunProgram("wordhost", args), 0);
}

void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}
void SetDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

// A word-processing document of paragraphs (written by the stand-in's own tool).
fs::path MakeDocx(const fs::path& path, const std::string& paragraphs) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(vemo::test::RunProgram("host-wordctl", {"new", path.string(), "--text", paragraphs}), 0);
    return path;
}

struct Pdf {
    int pages = 0;
    std::string text;
};
Pdf ReadPdf(const fs::path& p) {
    Pdf out;
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(p.string()));
    if (!doc) return out;
    out.pages = doc->pages();
    for (int i = 0; i < out.pages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        const poppler::byte_array bytes = page->text().to_utf8();
        out.text.append(bytes.begin(), bytes.end());
    }
    return out;
}

std::string Convert(const fs::path& source, const fs::path& target, int* status = nullptr,
                    const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"convert", source.string(), target.string()};
    args.insert(args.end(), more.begin(), more.end());
    return ProgramOutput("host-folio-convert", args, status);
}

// The word processors of this test's root end within `ms` (one that has quit ends at once;
// one still inside an export, when that export is over).
bool WordsOfRootEnd(int ms = 20000) {
    for (pid_t pid : vemo::test::ProgramsOfRoot("WINWORD.EXE"))
        if (!vemo::test::ProcessEndsWithin(pid, ms)) return false;
    return true;
}

}  // namespace

// The document converts through a word processor started for it, whose process is closed
// again; the PDF holds the paragraphs in order, Chinese included.
TEST(Folio, WordDocumentConvertsThroughAStartedWordProcessorThatQuits) {
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "docs";
    const fs::path src = MakeDocx(dir / "a.docx", "First paragraph\n第二段落 中文\nThird one");
    const fs::path out = vemo::test::Root() / "out";
    fs::create_directories(out);
    int status = -1;
    EXPECT_EQ(Convert(src, out / "a.docx.pdf", &status, {"--id", "7"}), "result 3 flags 0x00 id 7\n");
    EXPECT_EQ(status, 0);
    const Pdf pdf = ReadPdf(out / "a.docx.pdf");
    EXPECT_EQ(pdf.pages, 1);
    const auto first = pdf.text.find("First paragraph"), second = pdf.text.find("第二段落 中文"),
               third = pdf.text.find("Third one");
    ASSERT_NE(first, std::string::npos) << pdf.text;
    ASSERT_NE(second, std::string::npos) << pdf.text;
    ASSERT_NE(third, std::string::npos) << pdf.text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_TRUE(WordsOfRootEnd());
    // Nothing of the export is left beside the target.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"a.docx.pdf"});
}

// The converter's export options reach the layout engine: a document of three headings (as
// python-docx writes one) converts with its headings as the PDF's outline, each leading to its
// page, and with its structure tagged.
TEST(Folio, TheHeadingsBecomeTheOutlineOfTheTaggedPdf) {
    if (!vemo::test::Needs(fs::exists("/usr/bin/soffice"), "LibreOffice (soffice) is missing")) GTEST_SKIP();
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "docs";
    fs::create_directories(dir);
    ASSERT_TRUE(vemo::test::Needs(vemo::test::WriteThreeHeadingsDocx(dir / "h.docx"), "python-docx"));
    EXPECT_EQ(Convert(dir / "h.docx", dir / "h.pdf"), "result 3 flags 0x00 id 0\n");
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file((dir / "h.pdf").string()));
    ASSERT_TRUE(doc);
    std::unique_ptr<poppler::toc> toc(doc->create_toc());
    ASSERT_TRUE(toc);
    std::vector<std::string> titles;
    for (poppler::toc_item* item : toc->root()->children()) {
        const poppler::byte_array t = item->title().to_utf8();
        titles.emplace_back(t.begin(), t.end());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"First heading", "Second heading", "Third heading"}));
    const std::string info = ProgramOutput("/usr/bin/pdfinfo", {(dir / "h.pdf").string()});
    EXPECT_NE(info.find("Tagged:          yes"), std::string::npos) << info;
    EXPECT_TRUE(WordsOfRootEnd());
}

// A word processor the user runs serves the request and keeps running with the document open.
TEST(Folio, TheUsersRunningWordProcessorServesAndKeepsRunning) {
    RegisterConverter();
    RegisterWord();
    vemo::test::ChildProcess user((vemo::test::BinDir() / "WINWORD.EXE").string(), {"--automation"});
    // Serving once its class object is registered (the last step of its start).
    const fs::path classObject = vemo::test::Root() / "com" / "classes" / "{000209FF-0000-0000-C000-000000000046}.sock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string count;
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(classObject) || (count = ProgramOutput("host-wordctl", {"get", "Documents.Count"})) != "1\n"))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(count, "1\n");
    const fs::path src = MakeDocx(vemo::test::Root() / "b.docx", "Served by the running one");
    EXPECT_EQ(Convert(src, vemo::test::Root() / "b.pdf"), "result 3 flags 0x00 id 0\n");
    EXPECT_NE(ReadPdf(vemo::test::Root() / "b.pdf").text.find("Served by the running one"), std::string::npos);
    EXPECT_TRUE(vemo::test::ProcessRunning(user.pid()));
    EXPECT_EQ(ProgramOutput("host-wordctl", {"get", "Documents.Count"}), "2\n");
    user.Kill();
}

// The kinds and environment flags of one request each, over a registry planted per row.
TEST(Folio, KindsAndEnvironmentFlags) {
    RegisterConverter();
    struct Row {
        const char* name;
        const wchar_t* wordCurVer;  // null: Word not registered
        bool pdfAddin;
        bool otherAddin;
        const char* source;
        const char* expected;
        const wchar_t* excelCurVer = nullptr;  // null: Excel not registered
    };
    const Row rows[] = {
        {"capitals are Word", nullptr, false, false, "A.DOCX", "result 0 flags 0x10 id 0\n"},
        {"no dot is no kind", nullptr, false, false, "docx", "result 0 flags 0x00 id 0\n"},
        {"unknown extension", nullptr, false, false, "a.zip", "result 0 flags 0x00 id 0\n"},
        {"web pages are Word", nullptr, false, false, "a.html", "result 0 flags 0x10 id 0\n"},
        {"mht is Word", L"Word.Application.11", false, false, "a.mht", "result 0 flags 0x10 id 0\n"},
        {"spreadsheet without Excel", L"Word.Application.16", false, false, "a.xlsx", "result 0 flags 0x20 id 0\n"},
        {"presentation without PowerPoint", L"Word.Application.16", false, false, "a.pptx", "result 0 flags 0x40 id 0\n"},
        {"Word 2003", L"Word.Application.11", false, false, "a.docx", "result 0 flags 0x10 id 0\n"},
        {"Word 2007 without the add-in", L"Word.Application.12", false, false, "a.doc", "result 0 flags 0x08 id 0\n"},
        {"the other vendor's add-in", L"Word.Application.16", false, true, "a.docx", "result 0 flags 0x80 id 0\n"},
        {"the add-in is Word's only", nullptr, false, true, "a.xls", "result 0 flags 0x20 id 0\n"},
        {"CurVer without a number", L"Word.Application", false, false, "a.rtf", "result 0 flags 0x10 id 0\n"},
        {"CurVer with letters", L"Word.Application.x", false, false, "a.txt", "result 0 flags 0x10 id 0\n"},
        {"CurVer of 80 characters", L"Word.Application.000000000000000000000000000000000000000000000000000000000000016",
         false, false, "a.docx", "result 0 flags 0x10 id 0\n"},
        {"Excel 2007 without the add-in", nullptr, false, false, "b.xls", "result 0 flags 0x08 id 0\n",
         L"Excel.Application.12"},
    };
    const fs::path common = vemo::test::Root() / "Program Files" / "Common Files" / "Microsoft Shared" / "OFFICE12";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Word.Application");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\Word\\Addins\\NEWordAddin2.WordAddIn2");
        fs::remove_all(common);
        if (r.wordCurVer) SetText(HKEY_CLASSES_ROOT, L"Word.Application\\CurVer", nullptr, r.wordCurVer);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Excel.Application");
        if (r.excelCurVer) SetText(HKEY_CLASSES_ROOT, L"Excel.Application\\CurVer", nullptr, r.excelCurVer);
        if (r.otherAddin)
            SetDword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\Word\\Addins\\NEWordAddin2.WordAddIn2",
                     L"LoadBehavior", 3);
        if (r.pdfAddin) {
            fs::create_directories(common);
            vemo::test::WriteFile(common / "EXP_PDF.DLL", "x");
        }
        const fs::path src = vemo::test::Root() / "kinds" / r.source;
        vemo::test::WriteFile(src, "not converted");
        EXPECT_EQ(Convert(src, vemo::test::Root() / "kinds" / "out.pdf"), r.expected);
    }
}

// Word 2007 with the save-as-PDF add-in converts.
TEST(Folio, Word2007WithThePdfAddinConverts) {
    RegisterConverter();
    RegisterWord({"--version", "12.0"});
    const fs::path common = vemo::test::Root() / "Program Files" / "Common Files" / "Microsoft Shared" / "OFFICE12";
    int status = -1;
    const fs::path src = MakeDocx(vemo::test::Root() / "c.docx", "Office 2007");
    EXPECT_EQ(Convert(src, vemo::test::Root() / "c1.pdf", &status), "result 0 flags 0x08 id 0\n");
    fs::create_directories(common);
    vemo::test::WriteFile(common / "EXP_PDF.DLL", "x");
    EXPECT_EQ(Convert(src, vemo::test::Root() / "c2.pdf", &status), "result 3 flags 0x00 id 0\n");
    EXPECT_TRUE(WordsOfRootEnd());
}

// What the machine reports, kind by kind; a null result pointer is refused. The print service
// of the PDF export is the layout engine the stand-ins write with.
TEST(Folio, ApplicationInfo) {
    RegisterConverter();
    RegisterWord();
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info"}),
              "kind 0 value 16\nkind 1 value 0\nkind 2 value 0\nkind 3 value 0\nkind 4 value 1\nkind 5 value 0\n");
    setenv("VEMO_OFFICE_ENGINE", "/nonexistent/soffice", 1);
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info"}),
              "kind 0 value 16\nkind 1 value 0\nkind 2 value 0\nkind 3 value 0\nkind 4 value 0\nkind 5 value 0\n");
    unsetenv("VEMO_OFFICE_ENGINE");
    SetDword(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\Word\\Addins\\NEWordAddin2.WordAddIn2", L"LoadBehavior", 3);
    const fs::path common = vemo::test::Root() / "Program Files" / "Common Files" / "Microsoft Shared" / "OFFICE12";
    fs::create_directories(common);
    vemo::test::WriteFile(common / "EXP_PDF.DLL", "x");
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info"}),
              "kind 0 value 16\nkind 1 value 0\nkind 2 value 0\nkind 3 value 1\nkind 4 value 1\nkind 5 value 1\n");
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info", "--null"}), "hr 0x00000001\n");
}

// Without the layout engine the word processor is not registered: its version reads 0 and
// documents fail as with a missing application.
TEST(Folio, WithoutTheEngineWordIsMissing) {
    RegisterConverter();
    vemo::test::ChildProcess reg("wordhost", {"-RegServer"}, {{{"VEMO_OFFICE_ENGINE", "/nonexistent/soffice"}}});
    EXPECT_EQ(reg.Wait(), 1);
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info"}).substr(0, 16), "kind 0 value 0\nk");
    const fs::path src = MakeDocx(vemo::test::Root() / "d.docx", "No engine");
    EXPECT_EQ(Convert(src, vemo::test::Root() / "d.pdf"), "result 0 flags 0x10 id 0\n");
}

// Requests queued together come back in order with their ids.
TEST(Folio, QueuedRequestsComeBackInOrder) {
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "q";
    std::vector<std::string> args{"queue"};
    for (const char* n : {"one", "two", "three"}) args.push_back(MakeDocx(dir / (std::string(n) + ".docx"), n).string());
    args.insert(args.end(), {"--out", (dir / "out").string()});
    fs::create_directories(dir / "out");
    int status = -1;
    const std::string out = ProgramOutput("host-folio-convert", args, &status);
    EXPECT_EQ(out.rfind("result 3 flags 0x00 id 0\nresult 3 flags 0x00 id 1\nresult 3 flags 0x00 id 2\nreleased ", 0), 0u)
        << out;
    EXPECT_NE(out.find("\nlate 0\n"), std::string::npos) << out;
    EXPECT_EQ(status, 0);
    for (const char* n : {"one", "two", "three"})
        EXPECT_NE(ReadPdf(dir / "out" / (std::string(n) + ".docx.pdf")).text.find(n), std::string::npos) << n;
    EXPECT_TRUE(WordsOfRootEnd());
}

// Releasing the object with requests still queued returns soon and drops them unreported;
// the word processor a conversion in progress started still ends.
TEST(Folio, ReleaseDropsQueuedRequests) {
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "r";
    std::vector<std::string> args{"queue"};
    for (const char* n : {"a", "b", "c"}) args.push_back(MakeDocx(dir / (std::string(n) + ".docx"), n).string());
    args.insert(args.end(), {"--release-after", "1"});
    const std::string out = ProgramOutput("host-folio-convert", args);
    ASSERT_EQ(out.rfind("result 3 flags 0x00 id 0\nreleased ", 0), 0u) << out;
    const long ms = std::strtol(out.c_str() + out.find("released ") + 9, nullptr, 10);
    EXPECT_LE(ms, 1500) << out;
    EXPECT_NE(out.find("\nlate 0\n"), std::string::npos) << out;
    EXPECT_TRUE(WordsOfRootEnd());
    EXPECT_FALSE(fs::exists(dir / "c.docx.pdf"));
}

// Refused requests, targets that cannot be written or are left as they were, damaged
// documents and a result window that is no window.
TEST(Folio, BadRequestsAndDocuments) {
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "bad";
    const fs::path good = MakeDocx(dir / "good.docx", "Good");
    int status = -1;
    EXPECT_EQ(Convert("", dir / "x.pdf", &status), "hr 0x00000001\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Convert(good, "", &status), "hr 0x00000001\n");
    // A damaged package, a missing part; the target existed before and stays as it was.
    vemo::test::WriteFile(dir / "damaged.docx", "PK\x03\x04 this is no zip");
    vemo::test::WriteFile(dir / "kept.pdf", "old");
    EXPECT_EQ(Convert(dir / "damaged.docx", dir / "kept.pdf"), "result 0 flags 0x00 id 0\n");
    EXPECT_EQ(vemo::test::ReadFile(dir / "kept.pdf"), "old");
    // A folder that does not exist; a read-only folder (root ignores modes: a file as folder).
    EXPECT_EQ(Convert(good, dir / "missing" / "g.pdf"), "result 0 flags 0x00 id 0\n");
    vemo::test::WriteFile(dir / "plain", "a file");
    EXPECT_EQ(Convert(good, dir / "plain" / "g.pdf"), "result 0 flags 0x00 id 0\n");
    // The result of a window that is no window is dropped: no result, no crash.
    EXPECT_EQ(Convert(dir / "none.zip", dir / "n.pdf", &status, {"--window", "12345", "--timeout-ms", "1500"}), "");
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(WordsOfRootEnd());
}

namespace {

// Runs the layout engine directly (to make the spreadsheet and presentation fixtures).
void Engine(const std::vector<std::string>& args) {
    std::vector<std::string> all{"-env:UserInstallation=file://" + (vemo::test::Root() / "fixture-profile").string(),
                                 "--headless"};
    all.insert(all.end(), args.begin(), args.end());
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/soffice", all), 0);
}

void WaitServing(const char* clsid) {
    const fs::path classObject = vemo::test::Root() / "com" / "classes" / (std::string(clsid) + ".sock");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !fs::exists(classObject))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(classObject));
}

}  // namespace

// Spreadsheets and presentations through their stand-ins: converted by an instance started for
// the request, which quits; an instance the user runs serves the request and keeps running.
TEST(Folio, SpreadsheetAndPresentationConvertAndOnlyStartedInstancesQuit) {
    if (!vemo::test::Needs(fs::exists("/usr/bin/soffice"), "LibreOffice (soffice) is missing"))
        GTEST_SKIP() << "no layout engine";
    RegisterConverter();
    ASSERT_EQ(vemo::test::RunProgram("wordhost", {"--app", "excel", "-RegServer"}), 0);
    ASSERT_EQ(vemo::test::RunProgram("wordhost", {"--app", "powerpoint", "-RegServer"}), 0);
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info"}).substr(0, 47), "kind 0 value 0\nkind 1 value 16\nkind 2 value 16\n");
    const fs::path dir = vemo::test::Root() / "office";
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "s.csv", "Name,Value\nAlpha,1\n表格,2\n");
    Engine({"--infilter=CSV:44,34,76", "--convert-to", "xlsx", "--outdir", dir.string(), (dir / "s.csv").string()});
    vemo::test::WriteFile(dir / "slide.txt", "Slide text 幻灯片\n");
    Engine({"--convert-to", "pdf", "--outdir", dir.string(), (dir / "slide.txt").string()});
    Engine({"--infilter=impress_pdf_import", "--convert-to", "pptx", "--outdir", dir.string(), (dir / "slide.pdf").string()});

    EXPECT_EQ(Convert(dir / "s.xlsx", dir / "s.xlsx.pdf"), "result 3 flags 0x00 id 0\n");
    const std::string sheet = ReadPdf(dir / "s.xlsx.pdf").text;
    EXPECT_NE(sheet.find("Alpha"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("表格"), std::string::npos) << sheet;
    EXPECT_EQ(Convert(dir / "slide.pptx", dir / "slide.pptx.pdf"), "result 3 flags 0x00 id 0\n");
    EXPECT_NE(ReadPdf(dir / "slide.pptx.pdf").text.find("幻灯片"), std::string::npos);
    for (const char* image : {"EXCEL.EXE", "POWERPNT.EXE"})
        for (pid_t pid : vemo::test::ProgramsOfRoot(image)) EXPECT_TRUE(vemo::test::ProcessEndsWithin(pid, 20000)) << image;

    // The user's own instances keep running.
    vemo::test::ChildProcess excel((vemo::test::BinDir() / "EXCEL.EXE").string(), {"--app", "excel", "--automation"});
    vemo::test::ChildProcess show((vemo::test::BinDir() / "POWERPNT.EXE").string(), {"--app", "powerpoint", "--automation"});
    WaitServing("{00024500-0000-0000-C000-000000000046}");
    WaitServing("{91493441-5A91-11CF-8700-00AA0060263B}");
    EXPECT_EQ(Convert(dir / "s.xlsx", dir / "again.pdf"), "result 3 flags 0x00 id 0\n");
    EXPECT_EQ(Convert(dir / "slide.pptx", dir / "again2.pdf"), "result 3 flags 0x00 id 0\n");
    EXPECT_TRUE(vemo::test::ProcessRunning(excel.pid()));
    EXPECT_TRUE(vemo::test::ProcessRunning(show.pid()));
    excel.Kill();
    show.Kill();
}

// A prompt of the word processor the conversion started, holding "文件类型" and "确定", gets
// Enter while the conversion runs; the same prompt of a word processor the user runs is left
// alone (it closes by itself after its time).
TEST(Folio, OnlyThePromptOfTheStartedWordProcessorIsAnswered) {
    RegisterConverter();
    RegisterWord();
    const fs::path src = MakeDocx(vemo::test::Root() / "p.docx", "Prompted");
    const fs::path trace = vemo::test::Root() / "trace.txt";
    const fs::path log = vemo::test::Root() / "word-prompts.log";
    {
        vemo::test::ChildProcess convert(
            "host-folio-convert", {"convert", src.string(), (vemo::test::Root() / "p1.pdf").string()},
            {{{"VEMO_WORD_PROMPT", "不支持此文件类型的某些功能。"}, {"VEMO_WORD_PROMPT_MS", "60000"},
              {"VEMO_UI_TRACE", trace.string()}}});
        std::string line;
        ASSERT_TRUE(convert.ReadLine(&line, std::chrono::seconds(50)));
        EXPECT_EQ(line, "result 3 flags 0x00 id 0");
        EXPECT_EQ(convert.Wait(), 0);
    }
    EXPECT_EQ(ReadFile(log), "answered\t不支持此文件类型的某些功能。\n");
    const std::string shown = ReadFile(trace);
    const auto up = shown.find("shown\t"), prompt = shown.find("\tMicrosoft Office Word\t"),
               gone = shown.find("destroyed\t", prompt == std::string::npos ? 0 : prompt);
    EXPECT_NE(up, std::string::npos) << shown;
    EXPECT_NE(prompt, std::string::npos) << shown;
    EXPECT_NE(gone, std::string::npos) << shown;
    EXPECT_TRUE(WordsOfRootEnd());

    fs::remove(log);
    vemo::test::ChildProcess user((vemo::test::BinDir() / "WINWORD.EXE").string(), {"--automation"},
                                  {{{"VEMO_WORD_PROMPT", "不支持此文件类型的某些功能。"}, {"VEMO_WORD_PROMPT_MS", "2500"}}});
    const fs::path classObject = vemo::test::Root() / "com" / "classes" / "{000209FF-0000-0000-C000-000000000046}.sock";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && !fs::exists(classObject))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Convert(src, vemo::test::Root() / "p2.pdf"), "result 3 flags 0x00 id 0\n");
    EXPECT_EQ(ReadFile(log), "timeout\t不支持此文件类型的某些功能。\n");
    user.Kill();
}

// Released while the word processor it started is still inside the export, the object comes
// back after about a second without waiting for it; the word processor ends on its own once
// its client is gone.
TEST(Folio, ReleasedInsideAnExportItReturnsAndTheWordProcessorEnds) {
    RegisterConverter();
    RegisterWord();
    const fs::path slow = vemo::test::Root() / "slow-engine.sh";
    vemo::test::WriteFile(slow, "#!/bin/sh\nsleep 3\nexec soffice \"$@\"\n");
    fs::permissions(slow, fs::perms::owner_all);
    const fs::path dir = vemo::test::Root() / "slow";
    const fs::path doc = MakeDocx(dir / "a.docx", "Slow");
    vemo::test::ChildProcess client("host-folio-convert",
                                    {"queue", doc.string(), "--out", dir.string(), "--release-after", "1", "--timeout-ms", "1000"},
                                    {{{"VEMO_OFFICE_ENGINE", slow.string()}}});
    std::string line;
    ASSERT_TRUE(client.ReadLine(&line, std::chrono::seconds(30)));
    ASSERT_EQ(line.rfind("released ", 0), 0u) << line;
    EXPECT_LE(std::strtol(line.c_str() + 9, nullptr, 10), 1500) << line;
    EXPECT_EQ(client.Wait(), 3);
    // It ends once its export is: the engine's start after its 3 s, the conversion (which on a
    // loaded machine can take past 20 s), at the latest the export's time limit of 120 s.
    EXPECT_TRUE(WordsOfRootEnd(3000 + 120000 + 10000));
}

// Documents of every shape the engine meets: each gets its result, and no process is left.
TEST(Folio, HardDocumentsGetTheirResults) {
    RegisterConverter();
    RegisterWord();
    const fs::path dir = vemo::test::Root() / "hard";
    fs::create_directories(dir);
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "P" + std::to_string(i) + "\n";
    MakeDocx(dir / "many.docx", many);
    MakeDocx(dir / "rtl.docx", "שלום עולם مرحبا بالعالم");
    // A package without its document part.
    ASSERT_EQ(vemo::test::RunProgram("/bin/sh", {"-c", "cd '" + dir.string() +
                                                           "' && mkdir -p part/_rels && echo '<x/>' > part/_rels/.rels && cd part && "
                                                           "zip -q ../nopart.docx _rels/.rels"}),
              0);
    vemo::test::WriteFile(dir / "gb.txt", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE GB18030 text\n");
    vemo::test::WriteFile(dir / "script.html",
                          "<html><body><p>Visible text</p><script>document.write('written by a script')</script></body></html>");
    // A target of 300 characters, in folders of 100.
    const std::string hundred(100, 'f');
    fs::create_directories(dir / hundred / hundred);
    const std::string longName = hundred + "/" + hundred + "/" + std::string(300 - (dir.string().size() + 1) - 202 - 4, 'n');
    struct Row {
        const char* source;
        std::string target;
        const char* result;
        const char* text;  // in the PDF, or null
    };
    const Row rows[] = {
        {"many.docx", "many.pdf", "result 3 flags 0x00 id 0\n", "P9999"},
        {"rtl.docx", "rtl.pdf", "result 3 flags 0x00 id 0\n", nullptr},
        {"nopart.docx", "nopart.pdf", "result 0 flags 0x00 id 0\n", nullptr},
        {"gb.txt", "gb.pdf", "result 3 flags 0x00 id 0\n", "GB18030 text"},
        {"script.html", "script.pdf", "result 3 flags 0x00 id 0\n", "Visible text"},
        {"rtl.docx", longName + ".pdf", "result 3 flags 0x00 id 0\n", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.source);
        EXPECT_EQ(Convert(dir / r.source, dir / r.target), r.result);
        if (r.text) EXPECT_NE(ReadPdf(dir / r.target).text.find(r.text), std::string::npos);
    }
    EXPECT_EQ(ReadPdf(dir / "script.pdf").text.find("written by a script"), std::string::npos);
    // The same target twice: written twice, each time a success.
    fs::create_directories(dir / "twice");
    const std::string twice = ProgramOutput(
        "host-folio-convert", {"queue", (dir / "rtl.docx").string(), (dir / "rtl.docx").string(), "--out", (dir / "twice").string()});
    EXPECT_EQ(twice.rfind("result 3 flags 0x00 id 0\nresult 3 flags 0x00 id 1\n", 0), 0u) << twice;
    EXPECT_TRUE(WordsOfRootEnd());
}

// DllInstall "user" registers the class for the current user alone; clients find it there.
TEST(Folio, PerUserRegistration) {
    void* module = dlopen((vemo::test::BinDir() / "libFolio.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Install = HRESULT (*)(BOOL, LPCWSTR);
    auto install = reinterpret_cast<Install>(dlsym(module, "DllInstall"));
    ASSERT_NE(install, nullptr);
    ASSERT_EQ(install(TRUE, L"user"), S_OK);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Classes\\CLSID\\{3B57C61A-12FF-4EC3-A16A-8DCB660B4706}\\InprocServer32", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    if (key) RegCloseKey(key);
    EXPECT_EQ(ProgramOutput("host-folio-convert", {"info", "--null"}), "hr 0x00000001\n");
    EXPECT_EQ(install(FALSE, L"user"), S_OK);
    int status = -1;
    ProgramOutput("host-folio-convert", {"info"}, &status);
    EXPECT_EQ(status, 1);
    dlclose(module);
}

namespace {

// The event's four arguments as a sink receives them, on the worker's thread.
class ResultSink final : public vemo::platform::com::EventSink {
public:
    ResultSink() : EventSink(DIID__IConverterHelperEvents) {}
    std::mutex lock;
    std::condition_variable came;
    std::vector<std::string> results;

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS* params, VARIANT*) override {
        if (id != DISPID_ConvertResult || !params || params->cArgs != 4) return DISP_E_MEMBERNOTFOUND;
        // Last argument first: flags, window, file id, result.
        const VARIANT* a = params->rgvarg;
        const std::string line = "result " + std::to_string(*static_cast<LONG*>(a[3].byref)) + " id " +
                                 std::to_string(*static_cast<ULONG*>(a[2].byref)) + " window " +
                                 std::to_string(reinterpret_cast<uintptr_t>(a[1].byref)) + " flags " +
                                 std::to_string(*static_cast<ULONG*>(a[0].byref));
        std::lock_guard<std::mutex> g(lock);
        results.push_back(line);
        came.notify_all();
        return S_OK;
    }
};

}  // namespace

// Each finished request fires ConvertResult to the advised sinks, also without a result window.
TEST(Folio, TheEventReportsEachResult) {
    RegisterConverter();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ConverterHelper, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
              S_OK);
    IConverterHelper* helper = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IConverterHelper, reinterpret_cast<void**>(&helper)), S_OK);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    unknown->Release();
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IConverterHelperEvents, &point), S_OK);
    ResultSink sink;
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    std::string a = (vemo::test::Root() / "none.unknown").string(), b = (vemo::test::Root() / "x.pdf").string();
    vemo::test::WriteFile(a, "x");
    ASSERT_EQ(helper->AsynAddFileReq(a.data(), b.data(), 2, 41, nullptr), S_OK);
    ASSERT_EQ(helper->AsynAddFileReq(a.data(), b.data(), 2, 42, WindowArgument(reinterpret_cast<HWND>(0x123456))), S_OK);
    {
        std::unique_lock<std::mutex> g(sink.lock);
        ASSERT_TRUE(sink.came.wait_for(g, std::chrono::seconds(30), [&] { return sink.results.size() == 2; }));
    }
    EXPECT_EQ(sink.results, (std::vector<std::string>{"result 0 id 41 window 0 flags 0",
                                                      "result 0 id 42 window 1193046 flags 0"}));
    point->Unadvise(cookie);
    point->Release();
    container->Release();
    helper->Release();
}
