// wordhost as a program: batch commands on a new document read back by another reader, text
// typed at a hyperlink's end, inside it and at its start, the test add-in loaded from the
// registry through its whole life, its ribbon drawn (headless PNG and on a display under
// Xvfb), events, calls by name and bad input.

#include <gtest/gtest.h>

#include <regex>

#include <cstdlib>

#include <chrono>
#include <thread>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordHostTestAddIn.h"

namespace {

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;
using vemo::test::ReadFile;

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs wordhost with its standard error kept in *err.
std::string Host(const std::vector<std::string>& args, int* status, std::string* err = nullptr) {
    fs::path errFile = vemo::test::Root() / "host.err";
    std::string command = Quote((vemo::test::BinDir() / "wordhost").string());
    for (const std::string& a : args) command += " " + Quote(a);
    command += " 2>" + Quote(errFile.string());
    std::string out = ProgramOutput("/bin/sh", {"-c", command}, status);
    if (err) *err = ReadFile(errFile);
    return out;
}

std::string Log() { return ReadFile(vemo::test::Root() / "testaddin.log"); }

bool HavePythonDocx() {
    return vemo::test::Needs(std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") == 0,
                             "python3-docx is missing");
}

TEST(WordHost, BatchCommandsWriteADocumentOtherReadersOpen) {
    vemo::test::TempDir dir;
    std::string out = (dir.path() / "made.docx").string();
    const std::string data = "<Literals><Literal id=\"1&2\">中文 &amp; <x/></Literal></Literals>";
    const std::string code = "ADDIN VemoSM.Ref.{1A2B3C4D5E6F7a8b9C0D1E2F3A4B5C6D}";
    int status = -1;
    std::string err;
    Host({"--no-addins", "--type", "Hello 世界\\nSecond line", "--bookmark", "_Name", "0:5", "--select", "9:9",
          "--add-field", code, "[1]", data, "--save", out},
         &status, &err);
    ASSERT_EQ(status, 0) << err;
    std::vector<std::string> lines;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::DumpFile(std::wstring(out.begin(), out.end()), false, &lines, &error)) << error;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "{\"n\":1,\"type\":81,\"code\":\"" + code + "\",\"result\":\"[1]\",\"data\":\"<Literals><Literal id=\\\"1&2\\\">中文 &amp; "
              "<x/></Literal></Literals>\",\"begin\":9,\"codeStart\":10,\"resultEnd\":65,\"end\":65,\"nested\":0}");
    EXPECT_EQ(lines[1], "{\"bookmark\":\"_Name\",\"start\":0,\"end\":5,\"hidden\":true}");
    vemo::platform::word::Package p;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(out, &p, &error));
    const std::string xml = p.Find("word/document.xml")->bytes;
    EXPECT_NE(xml.find("<w:instrText xml:space=\"preserve\">" + code + "</w:instrText>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:fldChar w:fldCharType=\"begin\"><w:fldData"), std::string::npos);
    if (HavePythonDocx()) {
        std::string text = ProgramOutput(
            "/usr/bin/python3", {"-c", "import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", out});
        EXPECT_EQ(text, "Hello 世界\n[1]Second line\n");
    }
}

// Text typed at the end of a hyperlink goes after the link, in the format of the text around
// it, as a word processor places it; typed inside the link or at its start, it goes where
// the caret is. Each case types "X" into "One <link>hyperlink</link>." (the link's own
// character style, a bookmark's end and a proof mark inside it after its text where given)
// and reads back the link's text and the paragraph's.
TEST(WordHost, TextTypedAtTheEndOfAHyperlinkGoesAfterIt) {
    vemo::test::TempDir dir;
    const std::string linkRun = "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>hyperlink</w:t></w:r>";
    const std::string plain = "<w:r><w:t xml:space=\"preserve\">One </w:t></w:r>";
    const struct {
        const char* what;
        std::string paragraph;
        const char* select;
        const char* link;  // the link's text after the typing
        const char* text;  // the paragraph's
    } cases[] = {
        {"at its end", plain + "<w:hyperlink r:id=\"rId9\">" + linkRun + "</w:hyperlink><w:r><w:t>.</w:t></w:r>", "13", "hyperlink",
         "One hyperlinkX."},
        {"inside it", plain + "<w:hyperlink r:id=\"rId9\">" + linkRun + "</w:hyperlink><w:r><w:t>.</w:t></w:r>", "7", "hypXerlink",
         "One hypXerlink."},
        {"at its start", plain + "<w:hyperlink r:id=\"rId9\">" + linkRun + "</w:hyperlink><w:r><w:t>.</w:t></w:r>", "4", "hyperlink",
         "One Xhyperlink."},
        {"at the end of a link that ends the paragraph, past marks of no length in it",
         plain + "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:hyperlink r:id=\"rId9\">" + linkRun +
             "<w:bookmarkEnd w:id=\"1\"/><w:proofErr w:type=\"gramEnd\"/></w:hyperlink>",
         "13", "hyperlink", "One hyperlinkX"},
    };
    for (const auto& c : cases) {
        const std::string doc = (dir.path() / "link.docx").string(), out = (dir.path() / "typed.docx").string();
        ASSERT_TRUE(vemo::platform::word::WriteNewFile(std::wstring(doc.begin(), doc.end()), L"x", nullptr));
        vemo::platform::word::Package p;
        std::string error;
        ASSERT_TRUE(vemo::platform::word::ReadPackage(doc, &p, &error)) << error;
        p.Put("word/document.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
              "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body><w:p>" +
                  c.paragraph + "</w:p><w:sectPr/></w:body></w:document>");
        ASSERT_TRUE(vemo::platform::word::WritePackage(doc, p, &error)) << error;
        int status = -1;
        std::string err;
        Host({doc, "--no-addins", "--select", c.select, "--type", "X", "--save", out, "--quit"}, &status, &err);
        ASSERT_EQ(status, 0) << c.what << ": " << err;
        ASSERT_TRUE(vemo::platform::word::ReadPackage(out, &p, &error)) << error;
        const std::string xml = p.Find("word/document.xml")->bytes;
        auto texts = [](const std::string& part) {
            std::string all;
            const std::regex t("<w:t(?: [^>]*)?>([^<]*)</w:t>");
            for (std::sregex_iterator i(part.begin(), part.end(), t), e; i != e; ++i) all += (*i)[1];
            return all;
        };
        const std::size_t open = xml.find("<w:hyperlink"), close = xml.find("</w:hyperlink>");
        ASSERT_NE(close, std::string::npos) << c.what << ": " << xml;
        EXPECT_EQ(texts(xml.substr(open, close - open)), c.link) << c.what << ": " << xml;
        EXPECT_EQ(texts(xml), c.text) << c.what;
        // Typed outside the link, X does not take the link's character style.
        const std::size_t x = xml.find('X', xml.find("<w:body>")), npos = std::string::npos;
        ASSERT_NE(x, npos) << c.what << ": " << xml;
        const std::size_t r1 = xml.rfind("<w:r>", x), r2 = xml.rfind("<w:r ", x);
        const std::size_t run = r1 == npos ? r2 : r2 == npos ? r1 : std::max(r1, r2);
        const bool inLink = x > open && x < close;
        EXPECT_EQ(inLink, std::string(c.link).find('X') != npos) << c.what;
        if (!inLink) EXPECT_EQ(xml.substr(run, x - run).find("Hyperlink"), npos) << c.what << ": " << xml;
    }
}

TEST(WordHost, ANeverSavedDocumentAsksTheSaveAsDialog) {
    vemo::test::TempDir dir;
    fs::path target = dir.path() / "chosen.docx";
    vemo::test::WriteFile(dir.path() / "answer.txt", "answer " + target.string() + "\n");
    vemo::test::WriteFile(dir.path() / "cancel.txt", "answer IDCANCEL\n");
    int status = -1;
    std::string err;
    std::string host = Quote((vemo::test::BinDir() / "wordhost").string());
    ProgramOutput("/bin/sh", {"-c", "VEMO_UI_SCRIPT=" + Quote((dir.path() / "answer.txt").string()) + " " + host +
                                        " --no-addins --type 另存 --save"},
                  &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(vemo::test::ReadFile(target).size(), 0u);
    ProgramOutput("/bin/sh", {"-c", "VEMO_UI_SCRIPT=" + Quote((dir.path() / "cancel.txt").string()) + " " + host +
                                        " --no-addins --type x --save 2>/dev/null"},
                  &status);
    EXPECT_EQ(status, 3);
    (void)err;
}

TEST(WordHost, BadArgumentsAndFilesEndWithTwoAndLeaveFilesAlone) {
    vemo::test::TempDir dir;
    fs::path junk = dir.path() / "junk.docx";
    vemo::test::WriteFile(junk, "not a zip at all");
    struct Case {
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {{"--no-addins", "--frobnicate"}, "unknown option"},
        {{"--no-addins", "--select", "99"}, "out of range"},
        {{"--no-addins", "--select", "x:y"}, "bad position"},
        {{"--no-addins", "--bookmark", "ok", "0:50"}, "out of range"},
        {{"--no-addins", "--connect-mode", "9"}, "connect mode"},
        {{junk.string(), "--no-addins", "--save"}, "not a zip"},
        {{"--no-addins", "--type"}, "missing value"},
    };
    for (const Case& c : cases) {
        int status = -1;
        std::string err;
        Host(c.args, &status, &err);
        EXPECT_EQ(status, 2) << c.why;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
    }
    EXPECT_EQ(ReadFile(junk), "not a zip at all");
}

TEST(WordHost, TheAddInLivesThroughTheOrderTheWordProcessorGives) {
    vemo::test::RegisterWordHostTestAddIn();
    int status = -1;
    std::string err;
    std::string out = Host({"--ribbon", "--press", "TestOne", "--call", "Relabel", "--ribbon"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    // Each line: tab label and id, group label and id, the control, and where it is drawn
    // (the add-in's tab is the one shown; the host's tabs are not).
    std::vector<std::string> places;
    std::string lines;
    for (std::size_t at = 0; at < out.size();) {
        std::size_t end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        if (line.rfind("call ", 0) != 0) {
            places.push_back(line.substr(line.rfind('\t') + 1));
            line.resize(line.rfind('\t'));
        }
        lines += line + "\n";
        at = end + 1;
    }
    const std::string ribbon =
        "测试\tTestTab\t测试组\tTestGroup\tTestOne\tbutton\tlarge\t按钮一\t32x32\n"
        "测试\tTestTab\t测试组\tTestGroup\tTestTwo\tbutton\tnormal\t第二\t16x16\n"
        "测试\tTestTab\t测试组\tTestGroup\tTestLabel\tlabelControl\tnormal\t标签\t-\n";
    const std::string host =
        "文件\tTabFile\t文件\tGroupFile\tFileSave\tbutton\tlarge\t保存\t-\n"
        "文件\tTabFile\t文件\tGroupFile\tFileSaveAs\tbutton\tlarge\t另存为\t-\n"
        "文件\tTabFile\t文件\tGroupFile\tFileClose\tbutton\tlarge\t关闭\t-\n"
        "文件\tTabFile\t文件\tGroupFile\tFileExit\tbutton\tlarge\t退出\t-\n"
        "开始\tTabHome\t剪贴板\tGroupClipboard\tCut\tbutton\tlarge\t剪切\t-\n"
        "开始\tTabHome\t剪贴板\tGroupClipboard\tPaste\tbutton\tlarge\t粘贴\t-\n";
    std::string relabelled = ribbon;
    relabelled.replace(relabelled.find("按钮一"), std::string("按钮一").size(), "改过");
    EXPECT_EQ(lines, host + ribbon + "call Relabel 0x00000000 \n" + host + relabelled);
    ASSERT_EQ(places.size(), 18u);
    EXPECT_EQ(places[0], "-");
    EXPECT_TRUE(std::regex_match(places[6], std::regex("[0-9]+,[0-9]+,[0-9]+,[0-9]+"))) << places[6];
    EXPECT_EQ(Log(),
              "DllGetClassObject\nOnConnection 1\nGetCustomUI Microsoft.Word.Document\nonLoad\nonLoad has IRibbonUI\n"
              "loadImage one\nloadImage two\ngetLabel TestOne\ngetLabel TestLabel\nCTPFactoryAvailable\n"
              "OnStartupComplete\nevent WindowActivate\nonAction TestOne\nRelabel\ngetLabel TestOne\nOnBeginShutdown\nOnDisconnection 0\n"
              "DllCanUnloadNow yes\nunloaded\n");
}

TEST(WordHost, EventsModesArchitecturesAndFailingCalls) {
    vemo::test::RegisterWordHostTestAddIn();
    vemo::test::TempDir dir;
    std::string second = (dir.path() / "second.docx").string();
    ASSERT_TRUE(vemo::platform::word::WriteNewFile(std::wstring(second.begin(), second.end()), L"two", nullptr));
    int status = -1;
    std::string err;
    // Opening a second document raises DocumentOpen and WindowActivate, closing it
    // DocumentBeforeClose (and the first one is active again).
    std::string out = Host({"--connect-mode", "3", "--call", "Open", second, "--close", "--call", "Echo", "中文"}, &status, &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(out, "call Open 0x00000000 \ncall Echo 0x00000000 回声:中文\n");
    std::string log = Log();
    EXPECT_NE(log.find("OnConnection 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Open\nevent DocumentOpen\nevent WindowActivate\nevent DocumentBeforeClose\nevent WindowActivate\nEcho 中文\n"),
              std::string::npos)
        << log;
    // A document given at start opens after the add-ins loaded: they see it open.
    fs::remove(vemo::test::Root() / "testaddin.log");
    Host({second, "--quit"}, &status, &err);
    EXPECT_NE(Log().find("OnStartupComplete\nevent DocumentOpen\nevent WindowActivate\n"), std::string::npos) << Log();
    // A failing method's HRESULT and description come back.
    out = Host({"--call", "Fail"}, &status, &err);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(out, "call Fail 0x80040155 \n");
    EXPECT_NE(err.find("测试失败"), std::string::npos) << err;
    // A 32-bit host does not load a module whose manifest names amd64, and goes on.
    fs::remove(vemo::test::Root() / "testaddin.log");
    out = Host({"--arch", "x86", "--ribbon"}, &status, &err);
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find("built for amd64"), std::string::npos) << err;
    EXPECT_EQ(Log(), "");
    // A registered module that is gone is skipped as well.
    vemo::test::RegisterWordHostTestAddIn(3, dir.path() / "missing.so");
    out = Host({"--ribbon"}, &status, &err);
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find("cannot be loaded"), std::string::npos) << err;
    // LoadBehavior other than 3 is listed but not loaded; --addin loads it anyway.
    vemo::test::RegisterWordHostTestAddIn(2);
    out = Host({"--ribbon"}, &status, &err);
    EXPECT_EQ(out.find("TestOne"), std::string::npos);
    out = Host({"--addin", "Vemo.TestAddIn", "--ribbon"}, &status, &err);
    EXPECT_NE(out.find("TestOne"), std::string::npos) << err;
}

TEST(WordHost, OldVersionsOfferCommandBarsKeptFromOneStartToTheNext) {
    vemo::test::RegisterWordHostTestAddIn();
    int status = -1;
    std::string err;
    Host({"--version", "11.0", "--press", "VemoTestButton", "--quit"}, &status, &err);
    EXPECT_EQ(status, 0) << err;
    std::string first = Log();
    EXPECT_NE(first.find("OnConnection 1\nbar made\nbutton absent\nkept button absent\n"), std::string::npos) << first;
    EXPECT_NE(first.find("Click 1 with 2 arguments\n"), std::string::npos) << first;
    fs::remove(vemo::test::Root() / "testaddin.log");
    // The bar and its kept button are there again; the temporary button is gone.
    Host({"--version", "11.0", "--quit"}, &status, &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(Log().find("OnConnection 1\nbar found\nbutton absent\nkept button found\n"), std::string::npos) << Log();
    // "9.0" compares above "12.0" as a text: the ribbon, no command bars.
    fs::remove(vemo::test::Root() / "testaddin.log");
    Host({"--version", "9.0", "--quit"}, &status, &err);
    EXPECT_EQ(Log().find("bar"), std::string::npos) << Log();
}

// The colour of a pixel of a PNG.
uint32_t Pixel(const fs::path& png, int x, int y) {
    auto px = vemo::test::displayed::Rgb(png, x, y, 1, 1);
    return px.empty() ? 0xFFFFFFFFu : px[0];
}

// Where a colour first appears inside a rectangle ({-1,-1} when nowhere).
std::pair<int, int> Find(const fs::path& png, int x0, int y0, int w, int h, uint32_t color) {
    auto px = vemo::test::displayed::Rgb(png, x0, y0, w, h);
    for (int y = 0; y < h && !px.empty(); ++y)
        for (int x = 0; x < w; ++x)
            if (px[static_cast<size_t>(y * w + x)] == color) return {x0 + x, y0 + y};
    return {-1, -1};
}

TEST(WordHost, TheSnapShowsTheAddInTabImagesLabelsAndTheText) {
    vemo::test::RegisterWordHostTestAddIn();
    vemo::test::TempDir dir;
    std::string doc = (dir.path() / "text.docx").string();
    ASSERT_TRUE(vemo::platform::word::WriteNewFile(std::wstring(doc.begin(), doc.end()), L"正文 Body text", nullptr));
    fs::path png = dir.path() / "snap.png";
    int status = -1;
    std::string err;
    Host({doc, "--snap", png.string(), "--quit"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    // The large button's 32x32 picture: its right half opaque red, its left half red at half
    // alpha over the strip's grey.
    auto red = Find(png, 0, 26, 400, 96, RGB(220, 30, 30));
    ASSERT_NE(red.first, -1);
    EXPECT_EQ(Pixel(png, red.first + 15, red.second + 31), RGB(220, 30, 30));
    uint32_t blended = Pixel(png, red.first - 2, red.second + 10);
    EXPECT_NE(blended, RGB(220, 30, 30));
    EXPECT_GT(GetRValue(blended), 200);
    EXPECT_GT(GetGValue(blended), 100);
    // The small button's 16x16 picture to the right of the large one.
    auto green = Find(png, red.first + 16, 26, 400, 96, RGB(30, 160, 40));
    ASSERT_NE(green.first, -1);
    EXPECT_GT(green.first, red.first);
    // Dark label pixels under the large picture, and dark text on the page.
    auto dark = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (uint32_t c : vemo::test::displayed::Rgb(png, x0, y0, w, h)) n += GetRValue(c) < 100 && GetGValue(c) < 100;
        return n;
    };
    EXPECT_GT(dark(red.first - 16, red.second + 36, 64, 18), 10);
    EXPECT_GT(dark(60, 170, 300, 40), 30);
}

// Documents of many fields open and paint: a paragraph of 100,000 fields one after another and
// one of 10,000 fields nested in one another (a hostile document's shapes; each position's
// painting once looked through every field of the document). The window shows the text and
// the document file stays as it was.
TEST(WordHost, ParagraphsOfManyAndOfDeeplyNestedFieldsPaint) {
    vemo::test::TempDir dir;
    const std::string begin = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    const std::string end = "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    auto instr = [](const std::string& code) { return "<w:r><w:instrText>" + code + "</w:instrText></w:r>"; };
    auto result = [](const std::string& text) {
        return "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + text + "</w:t></w:r>";
    };
    std::string many = "<w:p>";
    for (int i = 1; i <= 100000; ++i)
        many += begin + instr("ADDIN VemoSM.Ref.{" + std::to_string(i) + "}") + result("[" + std::to_string(i) + "]") + end;
    std::string nested = "<w:p>";
    for (int i = 0; i < 10000; ++i) nested += begin + instr("ADDIN X");
    for (int i = 0; i < 10000; ++i) nested += result("Nested") + end;
    const struct {
        const char* name;
        std::string paragraph;
    } cases[] = {{"many.docx", many + "</w:p>"}, {"nested.docx", nested + "</w:p>"}};
    for (const auto& c : cases) {
        const std::string doc = (dir.path() / c.name).string();
        ASSERT_TRUE(vemo::platform::word::WriteNewFile(std::wstring(doc.begin(), doc.end()), L"x", nullptr));
        vemo::platform::word::Package p;
        std::string error;
        ASSERT_TRUE(vemo::platform::word::ReadPackage(doc, &p, &error)) << error;
        p.Put("word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
                                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                                       c.paragraph + "<w:sectPr/></w:body></w:document>");
        ASSERT_TRUE(vemo::platform::word::WritePackage(doc, p, &error)) << error;
        const std::string before = ReadFile(doc);
        const fs::path png = dir.path() / (std::string(c.name) + ".png");
        int status = -1;
        std::string err;
        Host({doc, "--no-addins", "--snap", png.string(), "--quit"}, &status, &err);
        ASSERT_EQ(status, 0) << c.name << ": " << err;
        int dark = 0;
        for (uint32_t px : vemo::test::displayed::Rgb(png, 60, 170, 300, 40)) dark += GetRValue(px) < 100 && GetGValue(px) < 100;
        EXPECT_GT(dark, 30) << c.name << ": no text on the page";
        EXPECT_TRUE(ReadFile(doc) == before) << c.name;
    }
}

// Hostile documents as another program wrote them, opened in the word processor and saved in
// place: 400,000 identical paragraphs stored without compression (saved deflated, they once
// became a file the reader refused for its ratio) open again after the save; a package of a
// few megabytes whose main part is an element of twelve million attributes beside random bytes
// (within the ratio, not within the memory a document may take) is refused and stays as it
// was.
TEST(WordHost, HostileDocumentsSavedInPlaceOpenAgainOrAreRefused) {
    vemo::test::TempDir dir;
    const std::string same = (dir.path() / "same.docx").string();
    const std::string attributes = (dir.path() / "attributes.docx").string();
    const char* script =
        "import os, sys, zipfile\n"
        "head = '<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\\n<w:document xmlns:w=\"http://schemas."
        "openxmlformats.org/wordprocessingml/2006/main\"><w:body>'\n"
        "tail = '<w:sectPr/></w:body></w:document>'\n"
        "types = '<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>'\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED)\n"
        "z.writestr('[Content_Types].xml', types)\n"
        "z.writestr('word/document.xml', head + '<w:p><w:r><w:t>The same words.</w:t></w:r></w:p>' * 400000 + tail)\n"
        "z.close()\n"
        "z = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('[Content_Types].xml', types)\n"
        "z.writestr('word/document.xml', head + '<w:p><w:r><w:rPr' + ' a=\"\"' * 12000000 + '/></w:r></w:p>' + tail)\n"
        "z.writestr(zipfile.ZipInfo('word/media/image1.png'), os.urandom(700 << 10), zipfile.ZIP_STORED)\n"
        "z.close()\n";
    ASSERT_EQ(vemo::test::RunProgram("/usr/bin/python3", {"-c", script, same, attributes}), 0);
    int status = -1;
    std::string err;
    Host({same, "--no-addins", "--save", "--quit"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    Host({same, "--no-addins", "--dump", "--quit"}, &status, &err);
    EXPECT_EQ(status, 0) << "the saved document does not open again: " << err;
    vemo::platform::word::Package saved;
    std::string error;
    ASSERT_TRUE(vemo::platform::word::ReadPackage(same, &saved, &error)) << error;
    EXPECT_EQ(saved.Find("word/document.xml")->bytes.size(), 400000u * 48 + 180);

    const std::string before = ReadFile(attributes);
    Host({attributes, "--no-addins", "--save", "--quit"}, &status, &err);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("would take more than the 1024 MB of memory a document may"), std::string::npos) << err;
    EXPECT_TRUE(ReadFile(attributes) == before);
}

TEST(WordHost, TaskPanesHostTheirControlOnTheRight) {
    vemo::test::RegisterWordHostTestAddIn();
    vemo::test::TempDir dir;
    fs::path png = dir.path() / "pane.png";
    int status = -1;
    std::string err;
    Host({"--task-pane", "Vemo.TestPane", "窗格", "--snap", png.string(), "--call", "MakePane", "--quit"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    // The pane's control fills the right 240 pixels below the ribbon; the page ends before it.
    CImage image;
    ASSERT_EQ(image.Load(png.wstring().c_str()), S_OK);
    int w = image.GetWidth();
    EXPECT_EQ(Pixel(png, w - 120, 300), RGB(40, 90, 200));
    EXPECT_EQ(Pixel(png, w - 240 + 2, 200), RGB(40, 90, 200));
    EXPECT_NE(Pixel(png, w - 260, 300), RGB(40, 90, 200));
    std::string log = Log();
    EXPECT_NE(log.find("pane control made\nMakePane\npane control made\n"), std::string::npos) << log;
    EXPECT_NE(log.find("pane control let go"), std::string::npos) << log;
}

TEST(WordHost, OnADisplayTheWindowShowsWhatTheSnapHolds) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::RegisterWordHostTestAddIn();
    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    int status = -1;
    std::string err;
    Host({"--snap", (shown / "headless.png").string(), "--quit"}, &status, &err);
    ASSERT_EQ(status, 0) << err;
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::BinDir() / "wordhost", {},
                                                  "wait 300\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(ReadFile(shown / "trace.txt").find("OpusApp"), std::string::npos) << ReadFile(shown / "trace.txt");
    // The screen shows the window as the headless run drew it.
    const auto at = vemo::test::displayed::FindPicture(shown / "root.png", shown / "headless.png", 300);
    EXPECT_NE(at.first, -1) << ReadFile(shown / "stderr");
    EXPECT_EQ(at, vemo::test::displayed::FindPicture(shown / "root.png", shown / "done.png", 300));
}

// The running application of a host started with --automation, once it is published.
IDispatch* WaitForRunning(vemo::test::ChildProcess& host) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        IDispatch* app = nullptr;
        if (SUCCEEDED(vemo::platform::com::GetRunningObject(L"Word.Application", &app))) return app;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the socket is there
    }
    ADD_FAILURE() << host.ErrorText();
    return nullptr;
}

TEST(WordHost, OtherProgramsReachTheRunningApplicationAndTheAddInsObject) {
    vemo::test::RegisterWordHostTestAddIn();
    vemo::test::ChildProcess host("wordhost", {"--automation"});
    CComPtr<IDispatch> app;
    app.Attach(WaitForRunning(host));
    ASSERT_NE(app.p, nullptr);
    int status = -1;
    // As the suite's tools find it: the class id of the ProgID, then the running object.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"Word.Application", &clsid), S_OK);
    CComPtr<IUnknown> active;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &active), S_OK);
    active.Release();
    EXPECT_EQ(ProgramOutput("host-wordctl", {"get", "Documents.Count"}, &status), "1\n");
    EXPECT_EQ(ProgramOutput("host-wordctl", {"get", "ActiveDocument.FullName"}, &status), "Document1\n");
    EXPECT_EQ(ProgramOutput("host-wordctl", {"call", "Vemo.TestAddIn", "Echo", "中文"}, &status), "call Echo 0x00000000 回声:中文\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ProgramOutput("host-wordctl", {"call", "Vemo.TestAddIn", "Fail"}, &status), "call Fail 0x80040155 \n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ProgramOutput("host-wordctl", {"get", "NoSuchThing"}, &status), "");
    EXPECT_EQ(status, 1);
    // Objects cross as references; arguments and failures with their descriptions.
    VARIANT docs, doc, sel, v;
    VariantInit(&docs);
    VariantInit(&doc);
    VariantInit(&sel);
    VariantInit(&v);
    using vemo::platform::word::InvokeByName;
    ASSERT_EQ(InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &docs), S_OK);
    ASSERT_EQ(InvokeByName(docs.pdispVal, L"Add", DISPATCH_METHOD, {}, &doc), S_OK);
    ASSERT_EQ(InvokeByName(app, L"Selection", DISPATCH_PROPERTYGET, {}, &sel), S_OK);
    VARIANT text = vemo::platform::com::TextVariant(L"远程 text");
    EXPECT_EQ(InvokeByName(sel.pdispVal, L"TypeText", DISPATCH_METHOD, {text}, nullptr), S_OK);
    VariantClear(&text);
    EXPECT_EQ(InvokeByName(docs.pdispVal, L"Count", DISPATCH_PROPERTYGET, {}, &v), S_OK);
    EXPECT_EQ(v.lVal, 2);
    std::wstring why;
    EXPECT_EQ(InvokeByName(doc.pdispVal, L"Content", DISPATCH_PROPERTYGET, {}, &v, &why), S_OK);
    VARIANT content = v;
    VariantInit(&v);
    EXPECT_EQ(InvokeByName(content.pdispVal, L"Text", DISPATCH_PROPERTYGET, {}, &v), S_OK);
    EXPECT_EQ(std::wstring(v.bstrVal, SysStringLen(v.bstrVal)), L"远程 text\r");
    VariantClear(&v);
    VariantClear(&content);
    EXPECT_EQ(InvokeByName(docs.pdispVal, L"Item", DISPATCH_METHOD, {vemo::platform::com::IntVariant(9)}, &v, &why),
              static_cast<HRESULT>(0x800A1066));
    EXPECT_FALSE(why.empty());
    VariantClear(&sel);
    VariantClear(&doc);
    VariantClear(&docs);
    // A call that comes while the host runs a modal loop waits for its end; the loop goes on.
    vemo::test::ChildProcess modal("host-wordctl", {"call", "Vemo.TestAddIn", "ModalWait", "1500"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Log().find("ModalWait begin") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until the loop runs
    ASSERT_NE(Log().find("ModalWait begin"), std::string::npos);
    EXPECT_EQ(ProgramOutput("host-wordctl", {"get", "Documents.Count"}, &status), "2\n");
    EXPECT_NE(Log().find("ModalWait end"), std::string::npos) << Log();
    EXPECT_EQ(modal.Wait(), 0);
    // Quit ends the host, which lets its add-in go in order.
    EXPECT_EQ(InvokeByName(app, L"Quit", DISPATCH_METHOD, {}, nullptr), S_OK);
    app.Release();
    EXPECT_EQ(host.Wait(), 0) << host.ErrorText();
    EXPECT_NE(Log().find("OnBeginShutdown\nOnDisconnection 0\n"), std::string::npos) << Log();
    IDispatch* gone = nullptr;
    EXPECT_EQ(vemo::platform::com::GetRunningObject(L"Word.Application", &gone), MK_E_UNAVAILABLE);
}

// Word.Application once registered by a host is started by its activation when none runs.
TEST(WordHost, CreatingTheApplicationStartsAHost) {
    int status = -1;
    ProgramOutput("wordhost", {"--automation", "--quit"}, &status);  // registers the class and ends
    ASSERT_EQ(status, 0);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"Word.Application", &clsid), S_OK);
    CComPtr<IDispatch> app;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&app)), S_OK);
    const DWORD host = vemo::platform::com::RemoteProcessId(app);
    EXPECT_NE(host, 0u);
    VARIANT v;
    VariantInit(&v);
    using vemo::platform::word::InvokeByName;
    ASSERT_EQ(InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &v), S_OK);
    // Started by activation it opens no document: its client adds the one it needs.
    VARIANT count;
    VariantInit(&count);
    ASSERT_EQ(InvokeByName(v.pdispVal, L"Count", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(count.lVal, 0);
    VariantClear(&v);
    // A second client gets the same application from the running host.
    EXPECT_EQ(ProgramOutput("host-comcall", {"--pid", "Word.Application"}), "pid " + std::to_string(host) + "\n");
    EXPECT_EQ(InvokeByName(app, L"Quit", DISPATCH_METHOD, {}, nullptr), S_OK);
    app.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    CComPtr<IDispatch> gone;
    while (SUCCEEDED(vemo::platform::com::GetRunningObject(L"Word.Application", &gone)) &&
           std::chrono::steady_clock::now() < deadline) {
        gone.Release();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until the host has ended
    }
    EXPECT_EQ(vemo::platform::com::GetRunningObject(L"Word.Application", &gone), MK_E_UNAVAILABLE);
}

}  // namespace
