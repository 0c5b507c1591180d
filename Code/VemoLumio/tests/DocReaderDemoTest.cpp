// The reader test host as a user runs it: facts of real PDF files, the type check, refusals,
// the window written headless (pages and toolbar drawn), the toolbar driven by a UI script,
// annotations made with the mouse, saved to a note package and read back by the next run,
// and the same windows shown under Xvfb.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Common/Settings/SettingsStore.h"
#include "Platform/Reader/tests/support/TestPdf.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
namespace pdf = vemo::platform::reader::testing;
using vemo::test::displayed::Rgb;

namespace {

std::string Demo() { return (vemo::test::TestBinDir() / "host-docreader-demo").string(); }

std::string Shell(const std::string& shell, int* status) {
    return vemo::test::ProgramOutput("/bin/sh", {"-c", shell}, status);
}

int Ink(const std::vector<uint32_t>& px, int width, RECT r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += GetRValue(px[static_cast<size_t>(y * width + x)]) < 100;
    return n;
}

// The demo with `args` shown under Xvfb: its window's snapshot is the headless picture (but
// for at most 100 pixels: the page box's caret may blink into it); the whole screen's pixels.
std::vector<uint32_t> ShownAsDrawn(const fs::path& dir, const std::vector<std::string>& args,
                                   const std::vector<uint32_t>& drawn) {
    const fs::path shown = dir / "shown";
    fs::create_directories(shown);
    EXPECT_EQ(vemo::test::displayed::RunDisplayed(shown, Demo(), args, "wait 300\nsnap done.png\nwait 600000\n"), 0);
    const auto snapped = Rgb(shown / "done.png", 0, 0, 900, 700);
    EXPECT_EQ(snapped.size(), drawn.size());
    int differ = 0;
    for (size_t i = 0; i < drawn.size() && i < snapped.size(); ++i) differ += drawn[i] != snapped[i];
    EXPECT_LT(differ, 100);
    const auto screen = Rgb(shown / "root.png", 0, 0, 1920, 1080);
    EXPECT_EQ(screen.size(), 1920u * 1080u);
    return screen;
}

TEST(DocReaderDemo, InfoCheckAndRefusals) {
    vemo::test::TempDir dir("host-docreader-demo");
    const std::string a4 = (dir.path() / "a4.pdf").string(), letter = (dir.path() / "letter.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 7, pdf::kA4Width, pdf::kA4Height, "body"));
    ASSERT_TRUE(pdf::WriteTextPdf(letter, 2, pdf::kLetterWidth, pdf::kLetterHeight));
    vemo::test::WriteFile(dir.path() / "bad.pdf", "%PDF-1.4\nbroken\n%%EOF\n");
    int status = -1;
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {a4, "--info"}, &status), "pages=7\npage1=59528 84189\npage1px=794 1123\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {letter, "--info"}, &status), "pages=2\npage1=61200 79200\npage1px=816 1056\n");
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {a4, "--check"}, &status), "supported=1 openable=1\n");
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {(dir.path() / "bad.pdf").string(), "--check"}, &status),
              "supported=1 openable=0\n");
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {(dir.path() / "notes.txt").string(), "--check"}, &status),
              "supported=0 openable=0\n");
    // The check and the open agree: a page tree that loses one page opens with the others, one
    // that has no page to show is refused by both.
    const std::string loop = (dir.path() / "loop.pdf").string(), none = (dir.path() / "none.pdf").string();
    ASSERT_TRUE(pdf::WriteLoopedPageTreePdf(loop));
    ASSERT_TRUE(pdf::WriteLoopedPageTreePdf(none, true));
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {loop, "--check"}, &status), "supported=1 openable=1\n");
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {loop, "--info"}, &status), "pages=3\npage1=61200 79200\npage1px=816 1056\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {none, "--check"}, &status), "supported=1 openable=0\n");
    Shell("'" + Demo() + "' '" + none + "' --info 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
    const std::string err = (dir.path() / "err.txt").string();
    Shell("'" + Demo() + "' '" + (dir.path() / "bad.pdf").string() + "' --info 2>'" + err + "'", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(vemo::test::ReadFile(err).find("damaged"), std::string::npos) << vemo::test::ReadFile(err);
    Shell("'" + Demo() + "' '" + (dir.path() / "missing.pdf").string() + "' --snap x.png 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}

// The outline Poppler's own tool reports (pdftohtml's XML), as LEVEL<TAB>PAGE<TAB>TITLE lines
// (page 0 for an entry without one).
std::string PopplerOutline(const std::string& file) {
    int status = -1;
    const std::string xml = vemo::test::ProgramOutput("/usr/bin/pdftohtml", {"-xml", "-stdout", "-i", "-q", file}, &status);
    EXPECT_EQ(status, 0) << "pdftohtml (poppler-utils) is needed";
    std::string out;
    int level = 0;
    size_t at = xml.find("<outline>");
    while (at != std::string::npos && at < xml.size()) {
        if (xml.compare(at, 9, "<outline>") == 0) {
            ++level;
            at += 9;
        } else if (xml.compare(at, 10, "</outline>") == 0) {
            if (--level == 0) break;
            at += 10;
        } else if (xml.compare(at, 5, "<item") == 0) {
            const size_t close = xml.find('>', at), end = xml.find("</item>", at);
            if (close == std::string::npos || end == std::string::npos) break;
            const std::string head = xml.substr(at, close - at);
            const size_t page = head.find("page=\"");
            out += std::to_string(level) + "\t" +
                   (page == std::string::npos ? "0" : head.substr(page + 6, head.find('"', page + 6) - page - 6)) +
                   "\t" + xml.substr(close + 1, end - close - 1) + "\n";
            at = end + 7;
        } else {
            ++at;
        }
    }
    return out;
}

// --outline gives the outline the reader hands the catalogue, each entry with the page it
// leads to, as Poppler's own tool reads it: entries of every kind of destination, and the
// nested outline Cairo writes.
TEST(DocReaderDemo, OutlineAgreesWithPopplersOwnTool) {
    vemo::test::TempDir dir("docreader-outline");
    const std::string linked = (dir.path() / "linked.pdf").string(), book = (dir.path() / "book.pdf").string();
    ASSERT_TRUE(pdf::WriteLinkedOutlinePdf(linked));
    ASSERT_TRUE(pdf::WriteBookPdf(book, {{595, 842}, {842, 595}, {595, 842}, {595, 842}, {595, 842}},
                                  {{1, 1, "第一章"}, {2, 2, "1.1"}, {3, 4, "1.1.1"}, {2, 3, "1.2"}, {1, 5, "Chapter 2"}}));
    const struct {
        std::string file, outline;
    } cases[] = {
        {linked, "1\t1\tIntroduction\n2\t2\tBackground\n2\t3\tScope\n3\t4\t方法\n1\t4\tResults\n1\t0\tWeb site\n"
                 "1\t0\tNowhere\n"},
        {book, "1\t1\t第一章\n2\t2\t1.1\n3\t4\t1.1.1\n2\t3\t1.2\n1\t5\tChapter 2\n"},
    };
    for (const auto& c : cases) {
        int status = -1;
        EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {c.file, "--outline"}, &status), c.outline);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(PopplerOutline(c.file), c.outline);
    }
    int status = -1;
    ASSERT_TRUE(pdf::WriteTextPdf(book, 2, pdf::kA4Width, pdf::kA4Height));
    EXPECT_EQ(vemo::test::ProgramOutput(Demo(), {book, "--outline"}, &status), "");
    EXPECT_EQ(status, 0);
}

TEST(DocReaderDemo, SnapShowsThePageAndTheToolbar) {
    vemo::test::TempDir dir("docreader-snap");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 5, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    const fs::path png = dir.path() / "snap.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--snap", png.string()}), 0);
    const auto px = Rgb(png, 0, 0, 900, 700);
    ASSERT_EQ(px.size(), 900u * 700u);
    // The page (794 wide) centred on the grey ground, "Page 1" in ink, white below it.
    EXPECT_EQ(px[5 * 900 + 20], RGB(128, 128, 128));
    EXPECT_EQ(px[300 * 900 + 400], RGB(255, 255, 255));
    EXPECT_GT(Ink(px, 900, RECT{149, 110, 300, 145}), 300);
    EXPECT_EQ(Ink(px, 900, RECT{400, 300, 800, 600}), 0);
    // The toolbar: its grey frame, "/ 5", the page box's "1" and "100%".
    const int top = 700 - 35;
    EXPECT_EQ(px[static_cast<size_t>(top * 900 + 10)], RGB(213, 213, 213));
    EXPECT_GT(Ink(px, 900, RECT{900 - 566, top + 5, 900 - 531, 700 - 5}), 5);
    EXPECT_GT(Ink(px, 900, RECT{900 - 596, top + 5, 900 - 566, 700 - 5}), 3);
    EXPECT_GT(Ink(px, 900, RECT{900 - 246, top + 5, 900 - 206, 700 - 5}), 15);

    // Page 3 at 50 %: the heading "Page 3" is smaller and higher; the page box says 3.
    const fs::path third = dir.path() / "third.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--page", "3", "--zoom", "50", "--snap", third.string()}), 0);
    const auto p3 = Rgb(third, 0, 0, 900, 700);
    ASSERT_EQ(p3.size(), px.size());
    EXPECT_GT(Ink(p3, 900, RECT{450 - 198 + 48, 10 + 50, 450 - 198 + 130, 10 + 70}), 50);
    EXPECT_NE(p3, px);
}

// The reading background the options dialog stores ("BkClr": "BkColor" and "ForceBkColor"):
// a reader opened afterwards paints its pages in it when forced, white otherwise.
TEST(DocReaderDemo, TheStoredForcedBackgroundPaintsThePages) {
    vemo::test::TempDir dir("docreader-background");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 2, pdf::kA4Width, pdf::kA4Height, "alpha"));
    const struct {
        const wchar_t* force;
        COLORREF page;
    } cases[] = {{L"1", RGB(204, 232, 207)}, {L"0", RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        RegWriteAppString(L"BkClr", L"BkColor", std::to_wstring(RGB(204, 232, 207)));
        RegWriteAppString(L"BkClr", L"ForceBkColor", c.force);
        const fs::path png = dir.path() / "background.png";
        ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--snap", png.string()}), 0);
        const auto px = Rgb(png, 0, 0, 900, 700);
        ASSERT_EQ(px.size(), 900u * 700u);
        EXPECT_EQ(px[300 * 900 + 400], c.page) << vemo::text::WideToUtf8(c.force);
        EXPECT_EQ(px[5 * 900 + 20], RGB(128, 128, 128));  // the ground around the page stays grey
    }
}

TEST(DocReaderDemo, UiScriptOnTheToolbarReachesThePageAndZoomCallbacks) {
    vemo::test::TempDir dir("docreader-script");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 5, pdf::kA4Width, pdf::kA4Height));
    // Client coordinates: the toolbar's buttons in its band 665..700 of the 900-wide window.
    const int y = 682;
    const std::string script = "click " + std::to_string(900 - 376) + " " + std::to_string(y) + "\n" +  // 下一页
                               "click " + std::to_string(900 - 333) + " " + std::to_string(y) + "\n" +  // 尾页
                               "click " + std::to_string(900 - 376) + " " + std::to_string(y) + "\n" +  // 下一页 on the last
                               "click " + std::to_string(900 - 180) + " " + std::to_string(y) + "\n" +  // 缩小
                               "click " + std::to_string(900 - 25) + " " + std::to_string(y) + "\n" +   // 放大
                               "snap " + (dir.path() / "end.png").string() + "\nclose\n";
    vemo::test::WriteFile(dir.path() / "script.txt", script);
    int status = -1;
    const std::string out = Shell("VEMO_UI_SCRIPT='" + (dir.path() / "script.txt").string() + "' '" + Demo() + "' '" + a4 + "'",
                                &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "event 8 1\n"
                   "page 2 code 2\nevent 8 2\n"
                   "page 5 code 3\nevent 8 5\n"
                   "page 6 code 2\n"
                   "zoom 0.80\nzoom 1.00\n");
}

TEST(DocReaderDemo, ShownUnderXvfbAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir("docreader-xvfb");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 3, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    const fs::path headless = dir.path() / "headless.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--snap", headless.string()}), 0);
    // The screen shows the grey ground and the page's heading.
    const auto screen = ShownAsDrawn(dir.path(), {a4}, Rgb(headless, 0, 0, 900, 700));
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    int grey = 0;
    for (uint32_t c : screen) grey += c == RGB(128, 128, 128);
    EXPECT_GT(grey, 20000);
}

// Pixels of exactly one colour in a rectangle.
int Count(const std::vector<uint32_t>& px, int width, RECT r, uint32_t c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += px[static_cast<size_t>(y * width + x)] == c;
    return n;
}

TEST(DocReaderDemo, AnnotationsMadeWithTheMouseAreSavedAndReadBack) {
    vemo::test::TempDir dir("docreader-notes");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 3, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    const std::string one = (dir.path() / "one.xml").string(), two = (dir.path() / "two.xml").string();
    auto run = [&](const std::string& script, const std::string& args) {
        vemo::test::WriteFile(dir.path() / "script.txt", script);
        int status = -1;
        const std::string out = Shell("VEMO_UI_SCRIPT='" + (dir.path() / "script.txt").string() + "' '" + Demo() + "' '" +
                                          a4 + "' " + args,
                                      &status);
        EXPECT_EQ(status, 0) << args;
        return out;
    };
    // "alpha beta gamma" (client 149..320, 207..229 with the page at 53, 10) selected and
    // highlighted; then, with the first package loaded, a rectangle drawn below it.
    EXPECT_EQ(run("drag 140 212 340 226\nkey ctrl+H\nclose\n", "--tool 1 --save-notes '" + one + "'"),
              "event 8 1\nevent 5 0 1\n");
    EXPECT_EQ(run("drag 200 400 400 500\nclose\n", "--notes '" + one + "' --tool 9 --save-notes '" + two + "'"),
              "event 8 1\nevent 5 0 4\n");
    const std::string saved = vemo::test::ReadFile(two);
    EXPECT_NE(saved.find("Type=\"Highlight\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Type=\"Rectangle\" Color=\"000000DC\" IsComment=\"0\" Page=\"1\" Rects=\"110.25,292.5,260.25,367.5\""),
              std::string::npos)
        << saved;

    const fs::path png = dir.path() / "three.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--notes", two, "--snap", png.string()}), 0);
    const auto px = Rgb(png, 0, 0, 900, 700);
    ASSERT_EQ(px.size(), 900u * 700u);
    EXPECT_GT(Count(px, 900, RECT{149, 207, 320, 229}, RGB(255, 230, 0)), 1500);
    EXPECT_GT(Ink(px, 900, RECT{149, 207, 320, 229}), 100);
    EXPECT_GT(Count(px, 900, RECT{250, 398, 350, 403}, RGB(220, 0, 0)), 150);
    EXPECT_EQ(px[450 * 900 + 300], RGB(255, 255, 255));

    int status = -1;
    Shell("'" + Demo() + "' '" + a4 + "' --notes '" + a4 + "' --snap x.png 2>/dev/null", &status);
    EXPECT_EQ(status, 2);
}

// A package loaded and saved again keeps its identities (the root's FileID, each list's Guid)
// and every attribute, and a package with an attribute given twice is written as XML again.
TEST(DocReaderDemo, APackageLoadedAndSavedKeepsItsIdentitiesAndIsWrittenWellFormed) {
    vemo::test::TempDir dir("docreader-roundtrip");
    const std::string a4 = (dir.path() / "a4.pdf").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 2, pdf::kA4Width, pdf::kA4Height, "alpha"));
    const std::string in = (dir.path() / "in.xml").string(), out = (dir.path() / "out.xml").string();
    vemo::test::WriteFile(in, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<Note-Package FileID=\"10.1/abc\" FileID=\"twice\">"
                              "<NoteItems Author=\"Li\" Guid=\"0D4F2E66-3A1B-4C5D-9E8F-7A6B5C4D3E2F\" Unit=\"PointsM\" Unit=\"x\">"
                              "<Item id=\"{H}\" Type=\"Highlight\" Page=\"1\" Rects=\"72,148,200,164\" Time=\"t\" Time=\"u\"/>"
                              "</NoteItems></Note-Package>");
    vemo::test::WriteFile(dir.path() / "script.txt", "close\n");
    int status = -1;
    Shell("VEMO_UI_SCRIPT='" + (dir.path() / "script.txt").string() + "' '" + Demo() + "' '" + a4 + "' --notes '" + in +
              "' --save-notes '" + out + "'",
          &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(vemo::test::ReadFile(out),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Note-Package FileID=\"10.1/abc\">"
              "<NoteItems Author=\"Li\" Guid=\"0D4F2E66-3A1B-4C5D-9E8F-7A6B5C4D3E2F\" Unit=\"PointsM\">"
              "<Item id=\"{H}\" Type=\"Highlight\" Page=\"1\" Rects=\"72,148,200,164\" Time=\"t\" Color=\"0000E6FF\" "
              "IsComment=\"0\"/></NoteItems></Note-Package>");
}

TEST(DocReaderDemo, AnnotationsShownUnderXvfbAsDrawnHeadless) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    vemo::test::TempDir dir("docreader-notes-xvfb");
    const std::string a4 = (dir.path() / "a4.pdf").string(), notes = (dir.path() / "notes.xml").string();
    ASSERT_TRUE(pdf::WriteTextPdf(a4, 2, pdf::kA4Width, pdf::kA4Height, "alpha beta gamma"));
    vemo::test::WriteFile(notes, "<Note-Package><NoteItems Guid=\"g\">"
                                 "<Item id=\"h\" Type=\"Highlight\" Page=\"1\" Rects=\"72,148,200,164\"/>"
                                 "<Item id=\"e\" Type=\"Ellipse\" Page=\"1\" Rects=\"100,300,300,400\" IsComment=\"1\"/>"
                                 "<Item id=\"c\" Type=\"Curve\" Page=\"1\" Points=\"100,450;150,480;200,450;250,480\"/>"
                                 "</NoteItems></Note-Package>");
    const fs::path headless = dir.path() / "headless.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {a4, "--notes", notes, "--snap", headless.string()}), 0);
    const auto drawn = Rgb(headless, 0, 0, 900, 700);
    EXPECT_GT(Count(drawn, 900, RECT{149, 207, 320, 229}, RGB(255, 230, 0)), 1500);
    // On the screen: the highlight and the ellipse's outline.
    const auto screen = ShownAsDrawn(dir.path(), {a4, "--notes", notes}, drawn);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    EXPECT_GT(Count(screen, 1920, RECT{0, 0, 1920, 1080}, RGB(255, 230, 0)), 1500);
    EXPECT_GT(Count(screen, 1920, RECT{0, 0, 1920, 1080}, RGB(220, 0, 0)), 500);
}

TEST(DocReaderDemo, ASavedPageIsShownInTheWebPageWindowHeadlessAndUnderXvfb) {
    vemo::test::TempDir dir("docreader-web");
    const std::string page = (dir.path() / "saved.html").string();
    vemo::test::WriteFile(page,
                          "<html><head><title>保存的论文页面</title><script>window.open('http://example.org/');"
                          "document.write('SCRIPTED');</script></head><body oncontextmenu=\"return true\">"
                          "<h1>A saved article</h1><p>Abstract text of the paper. 这是保存的网页正文。</p></body></html>");
    const fs::path headless = dir.path() / "headless.png";
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {"--web", page, "--snap", headless.string()}), 0);
    const auto px = Rgb(headless, 0, 0, 900, 700);
    ASSERT_EQ(px.size(), 900u * 700u);
    // Title, heading and paragraph on lines of their own at the window's left, white below;
    // the toolbar is still there.
    for (int line : {0, 2, 4})
        EXPECT_GT(Ink(px, 900, RECT{8, 8 + line * 18, 200, 8 + line * 18 + 17}), 40) << line;
    EXPECT_EQ(Ink(px, 900, RECT{8, 8 + 18, 200, 8 + 35}), 0);
    EXPECT_EQ(Ink(px, 900, RECT{0, 200, 900, 600}), 0);
    EXPECT_EQ(px[400 * 900 + 450], RGB(255, 255, 255));
    EXPECT_EQ(px[static_cast<size_t>((700 - 35) * 900 + 10)], RGB(213, 213, 213));

    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    // The screen: the page's white and its text in ink.
    const auto screen = ShownAsDrawn(dir.path(), {"--web", page}, px);
    ASSERT_EQ(screen.size(), 1920u * 1080u);
    EXPECT_GT(Count(screen, 1920, RECT{0, 0, 1920, 1080}, RGB(255, 255, 255)), 300000);
    EXPECT_GT(Ink(screen, 1920, RECT{0, 0, 1920, 1080}), 400);
}

}  // namespace
