// Paste and pictures in the note editor, through the clipboard and the note's folder of the
// sync tree: a clipboard picture becomes a real JPEG beside the note, web HTML pastes its
// sanitised body, broken clipboard data and hostile names go nowhere.

#include <regex>

#include "Code/VemoLumio/tests/noteedit/NoteEditFixture.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/System/Path.h"
#include "tests/support/DisplayedRun.h"

namespace noteedit_test {
namespace {

// "HTML Format" data as a browser writes it: the header's offsets count the bytes of the
// whole block.
std::string HtmlFormat(const std::string& page) {
    // Each offset is padded to ten digits, so the header's length does not depend on the values
    // and can be measured with zeros first.
    const char* kHead = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\nEndFragment:%010zu\r\n"
                        "SourceURL:https://example.org/page\r\n";
    char head[256];
    std::snprintf(head, sizeof head, kHead, size_t{0}, size_t{0}, size_t{0}, size_t{0});
    const size_t start = std::strlen(head);
    // The fragment range equals the whole page. For the 22-byte page "<p>only a fragment</p>" the
    // header takes 141 bytes, so both starts are 141 and both ends 163.
    std::snprintf(head, sizeof head, kHead, start, start + page.size(), start, start + page.size());
    return head + page;
}

// Returns the path, not the bytes, because the host takes clipboard data as a file name on its
// command line.
std::string WriteClip(const std::string& name, const std::string& bytes) {
    const auto path = vemo::test::Root() / name;
    vemo::test::WriteFile(path, bytes);
    return path.string();
}

// Follows one 64x48 bitmap from the clipboard to the stored body, then to the file that the body
// refers to, and finally to the decoded pixels.
TEST_F(NoteEditVault, AClipboardPictureBecomesAJpegInTheNotesFolder) {
    const std::wstring note = SeedNote(L"截图", L"<p>前</p>", L"前");
    auto d = Host({"--note", U(note), "--paste-bitmap", "64x48", "--close", "yes", "--dump"});
    EXPECT_EQ(d["result"], "6");
    EXPECT_EQ(d["refused"], "");
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    std::smatch m;
    // The match results point into this string, so it must outlive m and cannot be a temporary.
    const std::string body = U(stored->sHtmlContent);
    ASSERT_TRUE(std::regex_search(body, m, std::regex("<img src=\"\\./Note/([0-9A-F]{32}\\.jpg)\">"))) << body;
    // A search limited to position 0 is a prefix test: the note's own paragraph must still come
    // first.
    EXPECT_EQ(body.rfind("<p>前</p>", 0), 0u) << body;
    // The captured name from the body leads to the file, so a reference without a matching file
    // fails at the read below.
    const auto file = NoteFolder(note) / m[1].str();
    // The folder is the note's own: <sync>/<user>/Notes/<pos_id>/Note.
    EXPECT_EQ(file.parent_path().parent_path().filename().string(), U(stored->sPosID));
    EXPECT_EQ(file.parent_path().parent_path().parent_path().filename().string(), "Notes");
    const std::string bytes = vemo::test::ReadFile(file);
    ASSERT_GT(bytes.size(), 3u) << file;
    // JPEG data starts with these bytes; the .jpg extension alone would not prove the format.
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF"));
    CImage picture;
    ASSERT_EQ(picture.Load(vemo::platform::WidePath(file.string()).c_str()), S_OK);
    EXPECT_EQ(picture.GetWidth(), 64);
    EXPECT_EQ(picture.GetHeight(), 48);
    // One sample well inside each half, at mid-height: red on the left, blue on the right. JPEG is
    // lossy, so the limits are loose instead of exact colours. Swapped channels or a mirrored
    // picture would fail.
    const COLORREF left = picture.GetPixel(8, 24), right = picture.GetPixel(56, 24);
    EXPECT_GT(GetRValue(left), 180);
    EXPECT_LT(GetBValue(left), 80);
    EXPECT_GT(GetBValue(right), 180);
    EXPECT_LT(GetRValue(right), 80);
}

// Each row ends in one of two ways: the cleaned body follows the note's paragraph, or the data is
// not taken and the note stays as it was.
TEST_F(NoteEditVault, ClipboardHtmlPastesItsBodyOnlyAndNothingThatRuns) {
    // Each span is 32 bytes in UTF-8, so the loop stops after 32 copies at exactly 1024 bytes.
    // That makes this page far longer than those of the other rows.
    std::string filler;
    while (filler.size() < 1024) filler += "<span>填充文字 filler</span>";
    struct Case {
        const char* name;
        std::string data;
        std::string pasted;  // what follows the note's own paragraph
    } cases[] = {
        {"browser page", HtmlFormat("<html><head><title>t</title></head><BODY class=\"x\"><p>粘贴的</p>" + filler +
                                    "</Body></html>"),
         "<p>粘贴的</p>" + filler},
        {"active parts dropped",
         HtmlFormat("<html><body><p onclick=\"steal()\">a</p><script>x()</script><iframe src=\"http://e\"></iframe>"
                    "<a href=\"javascript:x()\">l</a><img src=\"http://e/a.png\" onerror=\"x\"></body></html>"),
         "<p>a</p><a>l</a><img src=\"http://e/a.png\">"},
        // Data the editor cannot take falls back to the editor's own paste (nothing here).
        {"no body", HtmlFormat("<p>only a fragment</p>"), ""},
        {"offsets outside the data",
         "Version:0.9\r\nStartHTML:0000000010\r\nEndHTML:0000999999\r\n<html><body>x</body></html>", ""},
        {"negative offset", "Version:0.9\r\nStartHTML:-0000000010\r\nEndHTML:0000000090\r\n<html><body>x</body></html>",
         ""},
        {"offset without value", "Version:0.9\r\nStartHTML:\r\nEndHTML:\r\n<html><body>x</body></html>", ""},
    };
    for (const auto& c : cases) {
        const std::wstring note = SeedNote(L"网页", L"<p>原</p>", L"原");
        // The clip file is written while the argument list is built, so it is complete before the
        // host starts. Each case reuses the same name.
        auto d = Host({"--note", U(note), "--paste-html", WriteClip("clip.html", c.data), "--close", "yes", "--dump"});
        auto stored = Stored(note);
        ASSERT_TRUE(stored) << c.name;
        EXPECT_EQ(U(stored->sHtmlContent), "<p>原</p>" + c.pasted) << c.name;
        // With nothing pasted the note is unchanged, so closing gives 2 even though the answer is
        // yes; a paste that went in gives 6.
        EXPECT_EQ(d["result"], c.pasted.empty() ? "2" : "6") << c.name;
    }
}

// In the third row both the folder and the file are unusable, and the expected message is about
// the folder. That fixes the order: the position id is checked before the file is read.
TEST_F(NoteEditVault, PicturesThatCannotBeTakenAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        bool placed;
        std::vector<std::string> actions;
        const char* refusal;  // the start of the message
    } cases[] = {
        {"a picture beyond the decoders' limits", true, {"--paste-bitmap", "6000x6000"}, "剪贴板中的图片大小无效"},
        {"a note without a folder of its own", false, {"--paste-bitmap", "64x48"}, "笔记的位置标识无效"},
        {"a file into a note without a folder", false, {"--insert-picture", "/nonexistent.png"}, "笔记的位置标识无效"},
        {"a file that cannot be read", true, {"--insert-picture", "/nonexistent.png"}, "插入图片失败"},
    };
    for (const auto& c : cases) {
        // The empty label list is spelled out only to reach the placed argument after it.
        const std::wstring note = SeedNote(L"图", L"<p>原</p>", L"原", {}, c.placed);
        std::vector<std::string> args{"--note", U(note)};
        args.insert(args.end(), c.actions.begin(), c.actions.end());
        for (const char* a : {"--close", "yes", "--dump"}) args.push_back(a);
        auto d = Host(args);
        // Only the start of the message is compared, so details may follow it. An empty message
        // fails, since no expected refusal is empty.
        EXPECT_EQ(d["refused"].rfind(c.refusal, 0), 0u) << c.name << ": " << d["refused"];
        auto stored = Stored(note);
        ASSERT_TRUE(stored);
        // A refusal must not leave a picture tag behind in the body.
        EXPECT_EQ(U(stored->sHtmlContent), "<p>原</p>") << c.name;
    }
}

// Inserts a file whose name is already taken in the note's folder and checks both files as well as
// the reference in the body.
TEST_F(NoteEditVault, APictureFileNeverReplacesAnEarlierOne) {
    const std::wstring note = SeedNote(L"图", L"<p>原</p>", L"原");
    const auto folder = NoteFolder(note);
    // An earlier picture of the same name is in the note's folder.
    vemo::test::WriteFile(folder / "图 1.png", "earlier");
    CImage picture;
    ASSERT_TRUE(picture.Create(8, 8, 32));
    // Same file name as the earlier picture but in the test's root, so the clash arises only when
    // the editor brings it into the note's folder.
    const std::string source = (vemo::test::Root() / "图 1.png").string();
    ASSERT_EQ(picture.Save(vemo::platform::WidePath(source).c_str()), S_OK);
    auto d = Host({"--note", U(note), "--insert-picture", source, "--close", "yes", "--dump"});
    EXPECT_EQ(d["refused"], "");
    EXPECT_EQ(vemo::test::ReadFile(folder / "图 1.png"), "earlier");
    // Equal bytes show that a picture file is copied as it is, unlike a clipboard bitmap, which is
    // encoded as JPEG.
    EXPECT_EQ(vemo::test::ReadFile(folder / "图 1(2).png"), vemo::test::ReadFile(source));
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    // The body must name the numbered copy; the bare name would show the earlier picture.
    EXPECT_EQ(U(stored->sHtmlContent), "<p>原</p><img src=\"./Note/%E5%9B%BE%201%282%29.png\">");
}

// On a display the note is edited in the web view: a clipboard picture and web HTML go in
// there the same way (the web view places them at its caret).
TEST_F(NoteEditVault, OnADisplayPasteGoesIntoTheWebView) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    const std::wstring note = SeedNote(L"网页", L"<p>原</p>", L"原");
    const auto dir = vemo::test::Root() / "shown";
    std::filesystem::create_directories(dir);
    // The script element lets the same run show that HTML is cleaned on the way into the web view
    // too.
    const std::string clip = WriteClip("clip.html", HtmlFormat("<html><body><p>粘贴的</p><script>x()</script></body></html>"));
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(dir, vemo::test::TestBinDir() / "host-vemolumio-noteedit",
                                                  HostArgs({"--note", U(note), "--paste-html", clip, "--paste-bitmap",
                                                            "64x48", "--close", "yes"}),
                                                  "wait 600000\n"),
              0);
    const std::string stderrText = vemo::test::ReadFile(dir / "stderr");
    // Without the web view the checks below would say nothing about pasting into it, so the run is
    // not judged by them.
    if (!vemo::test::Needs(stderrText.find("drawn by the stand-in") == std::string::npos, "the web view did not start"))
        GTEST_SKIP() << "the web view did not start";
    auto stored = Stored(note);
    ASSERT_TRUE(stored);
    const std::string body = U(stored->sHtmlContent);
    // The pieces are looked for separately, because their order depends on the caret.
    EXPECT_NE(body.find("原"), std::string::npos) << body;
    EXPECT_NE(body.find("粘贴的"), std::string::npos) << body;
    EXPECT_EQ(body.find("<script"), std::string::npos) << body;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(body, m, std::regex("<img src=\"\\./Note/([0-9A-F]{32}\\.jpg)\">"))) << body;
    // Only the file's presence is checked here; its format and pixels are covered by the clipboard
    // picture test above.
    EXPECT_TRUE(std::filesystem::exists(NoteFolder(note) / m[1].str()));
}

}  // namespace
}  // namespace noteedit_test

