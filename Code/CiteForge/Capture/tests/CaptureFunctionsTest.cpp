// The capture's functions in process: the text helpers, the charset rules over the fixture
// pages (under each ANSI code page), reference resolution and naming, and style sheets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "Code/CiteForge/Capture/PageCharset.h"
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "Code/CiteForge/Capture/StyleSheet.h"
#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace citeforge {
namespace {

using vemo::text::WideToUtf8;

// Reads a fixture whose name is given relative to the test data folder, with forward slashes, as
// in "charset/utf8.html".
std::string Fixture(const std::string& name) { return vemo::test::ReadFile(std::string(CAPTURE_TEST_DATA) + "/" + name); }

// A "+" becomes a blank and an escape needs two hex digits, in either case. An escape that falls
// short of this stays as it is, and the scan goes on with the next character: in "%%41" the first
// "%" is followed by no hex digit and stays, then "%41" gives "A". Escapes above 7F come out as
// raw bytes, not yet decoded as text.
TEST(CaptureText, UrlDecode) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a%20b+c", "a b c"},
        {"%4a%4A", "JJ"},
        {"%E4%B8%AD", "\xE4\xB8\xAD"},
        {"%G1", "%G1"},
        {"x%", "x%"},
        {"x%4", "x%4"},
        {"%%41", "%A"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
    // Never past the end: a view cut just after "%4" of a longer buffer.
    const std::string buffer = "ab%41";
    // The view holds "ab%4" while the buffer behind it goes on with "1". A decoder that looked at
    // the buffer instead of the view's length would see a whole escape and return "abA".
    EXPECT_EQ(UrlDecode(std::string_view(buffer).substr(0, 4)), "ab%4");
}

// The four parts put together again give the path. The folder keeps its last separator, the
// extension its dot, and the name is cut at the last dot, so "a.b.txt" is "a.b" and ".txt". A
// server path has no drive, and both kinds of slash separate folders.
TEST(CaptureText, FilePathParts) {
    const struct {
        std::wstring path, drive, folder, name, ext;
    } cases[] = {
        {L"C:\\Data\\webpage\\page.html", L"C:", L"\\Data\\webpage\\", L"page", L".html"},
        {L"\\\\server\\share\\a.b.txt", L"", L"\\\\server\\share\\", L"a.b", L".txt"},
        {L"webpage/page(1).html", L"", L"webpage/", L"page(1)", L".html"},
        {L"noext", L"", L"", L"noext", L""},
    };
    for (const auto& c : cases) {
        CFilePathParts p(c.path);
        EXPECT_EQ(p.Drive(), c.drive) << WideToUtf8(c.path);
        EXPECT_EQ(p.Folder(), c.folder) << WideToUtf8(c.path);
        EXPECT_EQ(p.Name(), c.name) << WideToUtf8(c.path);
        EXPECT_EQ(p.Extension(), c.ext) << WideToUtf8(c.path);
    }
    // A missing file and an empty one both report size 0, so a caller can't tell them apart by the
    // size.
    vemo::test::TempDir dir;
    vemo::test::WriteFile(dir.path() / "five", "12345");
    vemo::test::WriteFile(dir.path() / "empty", "");
    EXPECT_EQ(CFilePathParts(vemo::text::Utf8ToWide((dir.path() / "five").string())).GetFileSize(), 5u);
    EXPECT_EQ(CFilePathParts(vemo::text::Utf8ToWide((dir.path() / "empty").string())).GetFileSize(), 0u);
    EXPECT_EQ(CFilePathParts(vemo::text::Utf8ToWide((dir.path() / "missing").string())).GetFileSize(), 0u);
    // SetModulePath fills the parts from the running program's own path. The expected name is the
    // test executable's, so renaming that target means changing it here too.
    CFilePathParts self;
    EXPECT_GT(self.SetModulePath(), 0u);
    EXPECT_EQ(self.Name(), L"CiteForgeCaptureTests");
}

TEST(CaptureText, GuidAndLocalTime) {
    // The text is the bare 32 digits in upper case, without braces or hyphens; regex_match has to
    // cover the whole string, so a longer form fails.
    const std::regex form("[0-9A-F]{32}");
    const std::string a = WideToUtf8(MakeGuidText()), b = WideToUtf8(MakeGuidText());
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, b);
    // With the zone set to UTC the local time can be compared with a fixed text on any machine.
    // tzset makes the C library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-01-01 00:00:09 UTC.
    vemo::platform::SetClockForTests([] { return int64_t{1767225609000}; });
    EXPECT_EQ(GetLocalTimeText(), L"2026-01-01 00:00:09");
    // Takes the fixed clock out again, so that it does not stay in force for the tests that run
    // after this one.
    vemo::platform::SetClockForTests({});
}

// Under each ANSI code page, a fixture page's text and the bytes written back.
class CaptureCharset : public ::testing::TestWithParam<const char*> {
protected:
    // The empty parameter stands for a system that names no code page: the variable is removed,
    // not set to an empty text.
    void SetUp() override {
        if (*GetParam()) setenv("VEMO_ANSI_CODEPAGE", GetParam(), 1);
        else unsetenv("VEMO_ANSI_CODEPAGE");
    }
    // Without this the last parameter would stay in the environment for the suites that run later
    // in the same process.
    void TearDown() override { unsetenv("VEMO_ANSI_CODEPAGE"); }
};

// The sentence looked for in the decoded pages. The bounds test also encodes it in 936, so its
// characters must exist in that code page.
const std::wstring kChinese = L"中文页面，这是一个测试。";

// Each fixture goes from bytes to text, from text to bytes, and back to text in the code page
// named in the table. The mark at the start of a page decides how it is read, the declaration how
// it is written: "utf8-bom-gbk-decl.html" is read as UTF-8 and written in 54936. A page declaring
// gbk is written in 54936 too, so that four-byte characters fit, while gb2312 stays with 936.
TEST_P(CaptureCharset, PagesReadAndWrittenBack) {
    const struct {
        const char* file;
        const wchar_t* declared;  // after reading (the declaration written back)
        unsigned codePage;        // the page's bytes as written
        const wchar_t* expect;    // in the text
    } cases[] = {
        {"gbk-nodecl.html", L"gb18030", 54936, L"<meta charset=\"gb18030\">"},
        {"gbk-meta.html", L"gbk", 54936, L"<meta charset=\"gbk\">"},
        {"gb2312-upper.html", L"gb2312", 936, L"charset=GB2312"},
        {"gb18030.html", L"gb18030", 54936, L"\U00020000"},
        {"utf8.html", L"utf-8", CP_UTF8, L"<meta charset=\"utf-8\">"},
        {"utf8-bom.html", L"utf-8", CP_UTF8, L"<meta charset=\"utf-8\">"},
        {"utf8-bom-gbk-decl.html", L"gbk", 54936, L"<meta charset=\"gbk\">"},
        {"utf16le.html", L"utf-8", CP_UTF8, L"<meta charset=\"utf-8\">"},
        {"astral.html", L"utf-8", CP_UTF8, L"\U00020000\U0001D11E"},
        {"latin1-decl.html", L"utf-8", CP_UTF8, L"Ça coûte très cher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::wstring text = BytesToPageText(Fixture(std::string("charset/") + c.file));
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.find(c.expect), std::wstring::npos) << WideToUtf8(text);
        // These two pages are checked by their own expected text alone, not by the common
        // sentence.
        if (std::string(c.file) != "latin1-decl.html" && std::string(c.file) != "astral.html") {
            EXPECT_NE(text.find(kChinese), std::wstring::npos) << WideToUtf8(text);
        }
        // An empty charset name leaves the choice to the page's own declaration.
        const std::string bytes = Change2OwnEncode(text, L"");
        // GetDeclaredCharset may insert a declaration into the text it is given, so it works on a
        // copy and `text` stays as it was for the comparison below.
        std::wstring copy = text;
        EXPECT_EQ(GetDeclaredCharset(copy), c.declared);
        // The bytes read back in the code page they were written in give the text again.
        EXPECT_EQ(vemo::text::ConvertCodePage(bytes, c.codePage), text);
    }
}

// Runs under each ANSI code page as well, so none of the results here may depend on the system's
// setting.
TEST_P(CaptureCharset, EdgePages) {
    CCharDetector detector;
    // Input that gives no evidence, be it empty or plain ASCII, is reported as UTF-8. The length
    // is passed apart from the pointer.
    EXPECT_STREQ(detector.DetectEncode("", 0), "UTF-8");
    EXPECT_STREQ(detector.DetectEncode("plain ascii", 11), "UTF-8");
    EXPECT_EQ(BytesToPageText(""), L"");
    // Pure ASCII that declares gbk keeps its declaration and gets nothing inserted.
    std::wstring ascii = BytesToPageText(Fixture("charset/ascii-gbk-decl.html"));
    EXPECT_EQ(ascii.find(L"<meta charset=\"UTF"), std::wstring::npos);
    EXPECT_EQ(GetDeclaredCharset(ascii), L"gbk");
    // An unknown declared charset: written as UTF-8 under a declaration saying so.
    std::wstring unknown = BytesToPageText(Fixture("charset/unknown-decl.html"));
    const std::string out = Change2OwnEncode(unknown, L"");
    EXPECT_NE(out.find("<meta charset=\"utf-8\">"), std::string::npos) << out;
    EXPECT_NE(out.find(WideToUtf8(kChinese)), std::string::npos);
    // A charset asked for that is none of the four: UTF-8 again, under a declaration saying so.
    std::wstring declared = L"<html><head><meta charset=\"gbk\"></head><body>中文</body></html>";
    std::wstring written;
    // The third argument receives the name of the charset really used. The page's gbk declaration
    // is replaced here, since bytes in UTF-8 under a gbk declaration would be misread.
    EXPECT_EQ(Change2OwnEncode(declared, L"ISO-8859-1", &written),
              "<html><head><meta charset=\"utf-8\"></head><body>" + WideToUtf8(L"中文") + "</body></html>");
    EXPECT_EQ(written, L"utf-8");
    // A supported name that is asked for wins over the page's own gbk, and `written` is set anew
    // by each call.
    EXPECT_EQ(Change2OwnEncode(declared, L"gb2312", &written), vemo::text::ConvertToCodePage(declared, 936));
    EXPECT_EQ(written, L"gb2312");
    // Broken UTF-8 becomes replacement characters, never a crash.
    EXPECT_FALSE(Utf8Decode("ok \xff\xfe\xc3 x \xe4\xb8").empty());
    // The four bytes carry 3, 6, 6 and 6 bits. A0 gives 20 hex, moved up 12 bits to 20000 hex, the
    // first character past the basic plane.
    EXPECT_EQ(Utf8Decode("\xF0\xA0\x80\x80"), L"\U00020000");
    // Decoding ends at the first zero byte. The length 3 is given because a string made from the
    // literal alone would already stop there, and the case would test nothing.
    EXPECT_EQ(Utf8Decode(std::string("a\0b", 3)), L"a");
    // GB2312 in any case is written in 936; names are read from the meta tag only.
    std::wstring upper = L"<html><head><META CHARSET=\"GB2312\"></head><body>中文</body></html>";
    EXPECT_EQ(Change2OwnEncode(upper, L""), vemo::text::ConvertToCodePage(upper, 936));
    // A page with "<head>" and no declaration gets one when written.
    std::wstring bare = L"<html><head><title>x</title></head><body>中</body></html>";
    // This call changes its argument: finding no declaration, it inserts one right after "<head>"
    // and returns its charset. The next check relies on that.
    EXPECT_EQ(GetDeclaredCharset(bare), L"utf-8");
    EXPECT_NE(bare.find(L"<head><meta charset=\"utf-8\">"), std::wstring::npos);
    // The Chinese code page whatever the system's.
    EXPECT_EQ(WideToChinese(L"中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(ChineseToWide("\xD6\xD0\xCE\xC4"), L"中文");
}

// A page of ten thousand long declarations: the first one counts and the page comes back
// whole; a declaration past the first megabyte is not looked for (the page gets its own).
TEST(CaptureCharsetBounds, ManyLongDeclarationsAndALateOne) {
    // Each declaration is 963 bytes long with this filler, so ten thousand make a page of about
    // 9.6 MB. The search for a declaration must stay bounded on it, yet the Chinese sentence at
    // the very end still has to be decoded.
    const std::string filler(900, 'x');
    std::string page = "<html><head><meta charset=\"gbk\">";
    for (int i = 0; i < 10000; ++i)
        page += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + filler + "\">\n";
    page += "</head><body>" + vemo::text::ConvertToCodePage(kChinese, 936) + "</body></html>";
    std::wstring text = BytesToPageText(page);
    EXPECT_NE(text.find(kChinese), std::wstring::npos);
    EXPECT_EQ(GetDeclaredCharset(text), L"gbk");
    // The first declaration, gbk, decides the writing, and the result equals the input byte for
    // byte; no long declaration is touched.
    EXPECT_EQ(Change2OwnEncode(text, L""), page);

    // 2u << 20 is 2,097,152 blanks, twice the megabyte in which a declaration is looked for.
    const std::string late = "<html><head><title>t</title><style>" + std::string(2u << 20, ' ') +
                             "</style><meta charset=\"gbk\"></head><body>abc</body></html>";
    std::wstring lateText = BytesToPageText(late);
    // Position 12 is the length of "<html><head>".
    EXPECT_EQ(lateText.find(L"<meta charset=\"utf-8\">"), 12u);  // after <head>, as for a page without one
}

// Each name must select its own decoder. The Windows-1251 and Mac Cyrillic words differ in their
// first byte alone, CF against 8F, so mixing up these two would show just in the capital letter.
// The ISO-2022-JP bytes between the two escape sequences are the EUC-JP ones less 80 hex: C6 FC
// becomes 46 7C.
TEST(CaptureCharsetNames, DetectorNamesDecode) {
    // Names as uchardet spells them, with bytes of a word in each.
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* text;
    } cases[] = {
        {"GB18030", "\xD6\xD0\xCE\xC4", L"中文"},
        {"Big5", "\xA4\xA4\xA4\xE5", L"中文"},
        {"SHIFT_JIS", "\x93\xFA\x96\x7B", L"日本"},
        {"EUC-JP", "\xC6\xFC\xCB\xDC", L"日本"},
        {"EUC-KR", "\xC7\xD1\xB1\xB9", L"한국"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", L"Привет"},
        {"WINDOWS-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", L"Привет"},
        {"IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2", L"Привет"},
        {"MAC-CYRILLIC", "\x8F\xF0\xE8\xE2\xE5\xF2", L"Привет"},
        {"ISO-8859-7", "\xE1\xE2\xE3", L"αβγ"},
        {"WINDOWS-1255", "\xF9\xEC\xE5\xED", L"שלום"},
        {"TIS-620", "\xA1\xA2", L"กข"},
        {"WINDOWS-1252", "caf\xE9", L"café"},
        {"ISO-2022-JP", "\x1B$BF|K\\\x1B(B", L"日本"},
    };
    for (const auto& c : cases) {
        std::wstring out;
        EXPECT_TRUE(DecodeNamedCharset(c.bytes, c.name, out)) << c.name;
        EXPECT_EQ(out, c.text) << c.name;
    }
    std::wstring none;
    // The byte itself is plain ASCII, so the failure comes from the unknown name alone; the caller
    // learns it from the return value.
    EXPECT_FALSE(DecodeNamedCharset("x", "x-no-such-charset", none));
}

// Runs each TEST_P above three times: with the variable unset, with a Chinese code page and with a
// Western one.
INSTANTIATE_TEST_SUITE_P(AnsiCodePages, CaptureCharset, ::testing::Values("", "936", "1252"));

TEST(CaptureRewrite, ResolveUrl) {
    const struct {
        const wchar_t *page, *ref, *base, *expect;
    } cases[] = {
        {L"http://h.test/a/b/p.html", L"x.png", L"", L"http://h.test/a/b/x.png"},
        {L"http://h.test/a/b/p.html", L"./x.png", L"", L"http://h.test/a/b/x.png"},
        {L"http://h.test/a/b/p.html", L"../x.png", L"", L"http://h.test/a/x.png"},
        {L"http://h.test/a/b/p.html", L"../../../../x.png", L"", L"http://h.test/x.png"},
        {L"http://h.test/a/b/p.html", L"/img/x.png", L"", L"http://h.test/img/x.png"},
        {L"http://h.test/a/b/p.html", L"//cdn.test/x.js", L"", L"http://cdn.test/x.js"},
        {L"https://h.test/a/p.html", L"//cdn.test/x.js", L"", L"https://cdn.test/x.js"},
        {L"https://h.test/a/p.html", L"x.png", L"", L"https://h.test/a/x.png"},
        {L"https://h.test/a/p.html", L"/x.png", L"", L"https://h.test/x.png"},
        {L"http://h.test/a/p.html?u=/q/r", L"x.png", L"", L"http://h.test/a/x.png"},
        {L"http://h.test/a/p.html", L"x.png?v=1&w=2", L"", L"http://h.test/a/x.png"},
        {L"http://h.test/a/p.html", L"x.png#frag", L"", L"http://h.test/a/x.png"},
        {L"http://h.test/a/p.html", L"HTTPS://o.test/y.gif", L"", L"HTTPS://o.test/y.gif"},
        {L"http://h.test/a/p.html", L"y.gif", L"http://o.test/lib", L"http://o.test/lib/y.gif"},
        {L"http://h.test/a/p.html", L"data:image/png;base64,AAA", L"", L"data:image/png;base64,AAA"},
        {L"http://h.test/a/p.html", L"file:///C:/x.png", L"", L"C:/x.png"},
        {L"http://h.test", L"x.png", L"", L"http://h.test/x.png"},
    };
    for (const auto& c : cases) {
        const SPageBase b = PageBaseOf(c.page);
        EXPECT_EQ(ResolveUrl(c.ref, b.root, b.folder, c.base), c.expect) << WideToUtf8(c.page) << " " << WideToUtf8(c.ref);
    }
    EXPECT_EQ(GetSiteRoot(L"https://h.test:8443/a/b"), L"https://h.test:8443");
    // The percent sign is dropped, not decoded, so "b%20c.png" becomes "b20c.png"; the query is no
    // part of the name.
    EXPECT_EQ(GetUrlFileName(L"http://h/a/b%20c.png?x=1&y=2"), L"b20c.png");
    EXPECT_EQ(GetUrlExtension(L"http://h/a/s.CSS?v=2"), L".CSS");
    EXPECT_EQ(TrimBlanks(L" \t\r\nx y\v\f "), L"x y");
    // A text of blanks alone comes back unchanged, not empty.
    EXPECT_EQ(TrimBlanks(L" \t "), L" \t ");
    EXPECT_TRUE(EqualsNoCase(L"a.PNG", L"A.png"));
    // The inserted text is not searched again: three letters become six. Searching it again would
    // find a new "a" each time and not end.
    EXPECT_EQ(ReplaceAll(L"aaa", L"a", L"aa"), L"aaaaaa");
    // An empty pattern would match at every position, so it leaves the text alone.
    EXPECT_EQ(ReplaceAll(L"abc", L"", L"x"), L"abc");
}

TEST(CaptureRewrite, UniqueSafeNames) {
    // Names are compared without regard to case, as both spellings would be one file where the
    // file system ignores case. The number goes before the extension and counts up until the name
    // is free.
    EXPECT_EQ(MakeUniqueName(L"x.png", {L"X.PNG"}), L"x(1).png");
    EXPECT_EQ(MakeUniqueName(L"x.png", {L"x.png", L"x(1).png"}), L"x(2).png");
    CUsedNames used;
    const struct {
        const wchar_t *in, *out;
    } cases[] = {
        {L"x.png", L"x.png"},   {L"X.PNG", L"X(1).PNG"}, {L"x.png", L"x(2).png"}, {L"a:b*c.gif", L"a_b_c.gif"},
        {L"..", L""},           {L" . ", L""},           {L"a\\..\\b.js", L"a_.._b.js"},
    };
    // The rows are steps on one object, so their order matters: "X(1).PNG" takes the number 1, and
    // the next "x.png" has to go on to 2. An empty result refuses names made of dots and blanks,
    // and separators become "_", so a name can't lead out of its folder.
    for (const auto& c : cases) EXPECT_EQ(used.Take(c.in), c.out) << WideToUtf8(c.in);
    const std::wstring longName = std::wstring(300, L'n') + L".png";
    const std::wstring taken = used.Take(longName);
    // 304 characters are cut to 120 by shortening the name, 116 letters and the four of ".png", so
    // the file keeps its type.
    EXPECT_EQ(taken.size(), 120u);
    EXPECT_EQ(taken.substr(116), L".png");
}

TEST(CaptureRewrite, PageSteps) {
    // The attribute is renamed inside a closed tag alone: the plain text and the last tag, which
    // has no ">", stay as they are.
    EXPECT_EQ(FixLazySrc(L"<img lz_src=\"a\"> lz_src <b lz_src"), L"<img src=\"a\"> lz_src <b lz_src");
    // The call is removed from a script tag without attributes, its semicolon left behind. Text
    // outside scripts and the script with a type are not touched.
    EXPECT_EQ(RemoveSelfClose(L"<script>self.close();</script>self.close()<script type=x>self.close()</script>"),
              L"<script>;</script>self.close()<script type=x>self.close()</script>");
    std::wstring page = L"<head><BASE HREF=\"http://o.test/Lib/\" target=_top><b>";
    // Returns the address with its case kept and cuts the whole tag out of the page. An unquoted
    // value, as in the next case, is not taken, and the tag stays.
    EXPECT_EQ(TakeBaseHref(page), L"http://o.test/Lib/");
    EXPECT_EQ(page, L"<head><b>");
    std::wstring noQuote = L"<base href=x>";
    EXPECT_EQ(TakeBaseHref(noQuote), L"");
    EXPECT_EQ(noQuote, L"<base href=x>");
    // A "<" never closed, a src= outside a tag, 10,000 references of one name.
    std::wstring broken = L"<img src=\"a.png\" <p src=\"b.png\"> <img src=\"c.png";
    std::vector<SPageResource> res;
    CUsedNames used;
    ParsePage(broken, L"http://h.test/p.html", L"N", res, used);
    EXPECT_EQ(res.size(), 1u);
    std::wstring many;
    for (int i = 0; i < 10000; ++i) many += L"<img src=\"i.png\">";
    // The list is emptied and a second CUsedNames taken, so that the numbering starts anew.
    res.clear();
    CUsedNames used2;
    ParsePage(many, L"http://h.test/p.html", L"N", res, used2);
    EXPECT_EQ(res.size(), kMaxResources);
    // The first image keeps "i.png" and the second becomes "i(1).png", so "i(4999).png" is the
    // 5,000th. The tags after the limit keep their original reference, as the next check shows.
    EXPECT_EQ(res.back().name, L"i(4999).png");
    EXPECT_NE(many.find(L"<img src=\"./N/i(4999).png\"><img src=\"i.png\">"), std::wstring::npos);
}

// Tags a page from elsewhere leaves open by the hundred thousand: each link's parts are looked
// for within it (every link searched the rest of the page for its reference, minutes for a
// page of 500 KB), and the page's references are rewritten as before.
TEST(CaptureRewrite, OpenTagsByTheHundredThousand) {
    std::wstring page = L"<html><head>";
    for (int i = 0; i < 100000; ++i) page += L"<link ";
    page += L"><LINK rel=stylesheet HREF=\"a.css\">";
    for (int i = 0; i < 100000; ++i) page += L"<img src=\"";
    page += L"b.png\"></head><body><IMG SRC=\"c.png\"></body></html>";
    std::vector<SPageResource> res;
    CUsedNames used;
    ParsePage(page, L"http://h.test/p.html", L"N", res, used);
    // Of the 200,000 open tags, just those that close in the end give a reference. ASSERT, because
    // the lines below index into the list.
    ASSERT_EQ(res.size(), 3u);
    EXPECT_EQ(res[0].source, L"http://h.test/a.css");
    EXPECT_EQ(res[1].source, L"http://h.test/b.png");
    EXPECT_EQ(res[2].source, L"http://h.test/c.png");
    // Only the value is replaced; the tag and attribute keep the page's own spelling.
    EXPECT_NE(page.find(L"<LINK rel=stylesheet HREF=\"./N/a.css\">"), std::wstring::npos);
    EXPECT_NE(page.find(L"<IMG SRC=\"./N/c.png\">"), std::wstring::npos);
}

TEST(CaptureStyleSheet, ScanDecodeEncode) {
    const std::wstring css =
        L"/* url(skip.png) */@import \"a.css\";@import url('b.css');\n.x{background:url( \"ba.png\" )}"
        L".y{background:url(a.png)}.z{background:url(#id)}.w{background:url(data:image/png;base64,AA)}";
    const auto refs = ScanCssReferences(css);
    // The reference inside the comment, the fragment and the data address are left out, which
    // leaves four, in the order of the sheet.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[0].value, L"a.css");
    EXPECT_EQ(refs[1].value, L"b.css");
    EXPECT_EQ(refs[2].value, L"ba.png");
    EXPECT_EQ(refs[3].value, L"a.png");
    // Each reference replaced at its own place: "a.png" inside "ba.png" is left alone.
    const std::wstring out = ReplaceReferences(css, refs, {L"A.css", L"B.css", L"x(1).png", L"y.png"});
    EXPECT_NE(out.find(L"url( \"x(1).png\" )"), std::wstring::npos) << WideToUtf8(out);
    EXPECT_NE(out.find(L"url(y.png)"), std::wstring::npos);
    EXPECT_NE(out.find(L"url(skip.png)"), std::wstring::npos);
    // A url or a comment that never closes yields no reference and must not carry the scan past
    // the end.
    EXPECT_TRUE(ScanCssReferences(L"a{background:url(unterminated").empty());
    EXPECT_TRUE(ScanCssReferences(L"/* never closed url(x.png)").empty());

    const struct {
        std::string bytes, charset;
    } sheets[] = {
        {"\xEF\xBB\xBF.c{content:\"\xE4\xB8\xAD\"}", "utf-8"},
        {".c{content:\"\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\xB7\xE5\xBC\x8F\xE8\xA1\xA8\"} /* \xE4\xB8\xAD\xE6\x96\x87 */", "utf-8"},
        {"@charset \"GBK\";.c{content:\"\xD6\xD0\"}", "gbk"},
        {std::string("\xFE\xFF\0.\0c", 6), "utf-16be"},
        {std::string("\xFF\xFE.\0c\0", 6), "utf-16le"},
    };
    // DecodeStyleSheet fills `enc` and EncodeStyleSheet reads it, so the order is fixed. Comparing
    // the bytes shows that the mark and byte order come back too. The UTF-16 rows give their
    // length of 6 because they contain zero bytes.
    for (const auto& s : sheets) {
        SSheetEncoding enc;
        const std::wstring text = DecodeStyleSheet(s.bytes, enc);
        EXPECT_EQ(enc.charset, s.charset);
        EXPECT_EQ(EncodeStyleSheet(text, enc), s.bytes) << s.charset;
    }
}

}  // namespace
}  // namespace citeforge
