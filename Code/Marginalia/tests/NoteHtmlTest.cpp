// Note HTML between its stored and its shown form: paragraphs, the entity table, picture
// sources both ways (also through the tool in another process), sources that would leave the
// data folder, the image alignment and the addresses of the note pages.
#include <gtest/gtest.h>

#include <string>

#include "Code/Marginalia/NoteHtml.h"
#include "Header/Marginalia/NoteText.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts matches that do not overlap, since each search resumes behind the whole match. The
// pattern must not be empty: the search would then stay at one place and the loop would not end.
size_t Count(const std::wstring& text, const std::wstring& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The two sources differ on purpose: one starts with "./Note/", the other with a bare "Note/" and
// follows a style attribute. Both spellings have to be recognised, and the existing style has to
// survive.
const wchar_t kTwoPictures[] =
    L"<P>见图 <IMG src=\"./Note/0123456789ABCDEF0123456789ABCDEF.bmp\"> 与 "
    L"<IMG style=\"width: 20px\" src=\"Note/FEDCBA9876543210FEDCBA9876543210.bmp\"></P>";

}  // namespace

TEST(NoteHtml, ParagraphsAreNormalised) {
    // Only opening tags change; closing tags stay even where their opening tag goes, so
    // "<P>abc</P>" gives "abc</P>". An aligned paragraph with another behind it keeps a bare <P>,
    // while a lone one loses its tag. Lower-case tags come back untouched, so the matching depends
    // on case.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"<P>abc</P>", L"abc</P>"},
        {L"<P align=center>a</P><P>b</P>", L"<P>a</P><P>b</P>"},
        {L"<P>a<HR>b</P><P>c</P>", L"a<HR>b</P><P>c</P>"},
        {L"<P>a<P>b</P>", L"a<P>b</P>"},
        {L"<P align=right>x</P>", L"x</P>"},
        {L"<p>a</p><p>b</p>", L"<p>a</p><p>b</p>"},
        {L"plain", L"plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseParagraphs(c.in), c.out) << vemo::text::WideToUtf8(c.in);
}

TEST(NoteHtml, EntityTableInItsOrder) {
    // Fatal if it fails, because the checks below index the table up to entry 10.
    ASSERT_EQ(kNoteEntityCount, 11);
    EXPECT_STREQ(kNoteEntityReplacements[0].search, L"&nbsp;");
    EXPECT_STREQ(kNoteEntityReplacements[4].search, L"&amp;");
    EXPECT_STREQ(kNoteEntityReplacements[6].search, L"&lt;");
    EXPECT_STREQ(kNoteEntityReplacements[10].replacement, L"  ");
    // Shows why the order matters. Entry 4 turns "&amp;lt;" into "&lt;", which entry 6 then turns
    // into "<". "&amp;nbsp;" becomes "&nbsp;" only after entry 0 has had its turn, so it stays,
    // and no entry behind "&amp;" touches "&quot;". Moving an entry would change what
    // double-escaped text decodes to.
    std::wstring text = L"&amp;lt; &amp;nbsp; &amp;quot;";
    for (const NoteEntityPair& p : kNoteEntityReplacements) text = ReplaceAllText(text, p.search, p.replacement);
    EXPECT_EQ(text, L"< &nbsp; &quot;");
}

TEST(NoteHtml, PicturesRoundTripBetweenStoredAndShownForm) {
    for (const wchar_t* folder : {L"D:\\Data\\u\\", L"/srv/同步/u/"}) {
        std::wstring html = kTwoPictures;
        ImagePathsForDisplay(html, folder, L"K1");
        const std::wstring shown = std::wstring(folder)[0] == L'/' ? L"file:///srv/同步/u/Notes/K1/Note"
                                                                  : L"file:///D:/Data/u/Notes/K1/Note";
        EXPECT_NE(html.find(L"src=\"" + shown + L"/0123456789ABCDEF0123456789ABCDEF.bmp\""), std::wstring::npos) << vemo::text::WideToUtf8(html);
        EXPECT_NE(html.find(L"src=\"" + shown + L"/FEDCBA9876543210FEDCBA9876543210.bmp\""), std::wstring::npos);
        // Making the sources absolute also aligns the pictures, one declaration each, and the
        // width already in the second picture's style is kept beside it.
        EXPECT_EQ(Count(html, L"vertical-align: text-bottom"), 2u);
        EXPECT_NE(html.find(L"width: 20px"), std::wstring::npos);

        // Stored again, and shown again: the same form, the alignment once per picture.
        ImagePathsForStorage(html, L"K1");
        // Both pictures come back as "./Note/", also the one that began as a bare "Note/". The
        // stored text therefore differs from the input, and the stability check below compares
        // with this first result instead.
        EXPECT_EQ(Count(html, L"src=\"./Note/"), 2u) << vemo::text::WideToUtf8(html);
        EXPECT_EQ(Count(html, L"file:///"), 0u);
        std::wstring again = html;
        ImagePathsForDisplay(again, folder, L"K1");
        ImagePathsForStorage(again, L"K1");
        EXPECT_EQ(again, html);
        EXPECT_EQ(Count(again, L"vertical-align"), 2u);
    }
}

TEST(NoteHtml, SourcesLeavingTheDataFolderStayAsStored) {
    // The same climb out of the folder in several spellings: plain, percent-encoded in either
    // case, as numeric character references mixed with backslashes, and as named entities. A check
    // on the raw text would catch only the first, so the source has to be decoded before it is
    // judged.
    const wchar_t* kept[] = {
        L"<img src=\"./Note/../../../../etc/passwd\">",
        L"<img src=\"./Note/%2e%2e/%2E%2e/%2e%2e/%2e%2e/x\">",
        L"<img src=\"./Note/&#46;&#46;/&#x2E;&#x2e;/..\\..\\x\">",
        L"<img src=\"./Note/&period;&period;/x\">",
    };
    for (const wchar_t* source : kept) {
        std::wstring html = source;
        ImagePathsForDisplay(html, L"/data/u/", L"K");
        // Looks only for a file address; other changes to the tag, such as an added style, would
        // not fail here.
        EXPECT_EQ(html.find(L"file:"), std::wstring::npos) << vemo::text::WideToUtf8(html);
    }
    // The note's key becomes part of the path too, so a key that climbs is refused even when the
    // source itself is harmless.
    std::wstring key = L"<img src=\"./Note/a.bmp\">";
    ImagePathsForDisplay(key, L"/data/u/", L"../../..");
    EXPECT_EQ(key.find(L"file:"), std::wstring::npos);
    // A ".." is no reason to refuse by itself: this path climbs from Note to K and goes back into
    // Note. It is accepted and written out unresolved.
    std::wstring inside = L"<img src=\"./Note/../Note/a.bmp\">";
    ImagePathsForDisplay(inside, L"/data/u/", L"K");
    EXPECT_NE(inside.find(L"src=\"file:///data/u/Notes/K/Note/../Note/a.bmp\""), std::wstring::npos);

    // Only sources into this note's folder are made relative.
    std::wstring other = L"<img src=\"file:///D:/Data/u/Notes/OTHER/Note/x.bmp\"><img src=\"file:///etc/passwd\">"
                         L"<img src=\"file:///x.bmp\">/Notes/K/Note";
    const std::wstring before = other;
    // The sources name another note's folder, a file outside the data folder, and a file followed
    // by this note's folder name in the text behind the tag. The last one fails if the folder is
    // searched for beyond the end of the src value.
    ImagePathsForStorage(other, L"K");
    EXPECT_EQ(other, before);
}

TEST(NoteHtml, ImagesAlignOnceAndPagesLoseTheirWrapper) {
    std::wstring page = L"<html><head><title>t</title></head><body><IMG SRC='a.bmp' Style='VERTICAL-ALIGN: middle; "
                        L"border: 0'><!-- <img src=\"c\"> --><br/></body></html>";
    // Attribute names match in any case. The old vertical-align is dropped, the border kept and
    // the new alignment put last, in a style rewritten with double quotes, while SRC keeps its
    // spelling. The picture inside the HTML comment is not an element and stays as it is.
    AlignImagesTextBottom(page);
    EXPECT_EQ(page, L"<IMG SRC='a.bmp' style=\"border: 0; vertical-align: text-bottom\"><!-- <img src=\"c\"> --><br/>");
    std::wstring fragment = L"text <img src=\"b.bmp\"/> <b>bold";
    AlignImagesTextBottom(fragment);
    // Without a style attribute a new one goes in front of the others. The open <b> is not closed:
    // the text around the picture is not rewritten.
    EXPECT_EQ(fragment, L"text <img style=\"vertical-align: text-bottom\" src=\"b.bmp\"/> <b>bold");
    std::wstring script = L"a<SCRIPT>var s = \"<img src=x>\";</Script><img src=y>";
    AlignImagesTextBottom(script);
    // Script content is plain text up to its end tag, whatever the case of that tag, so only the
    // picture behind it is aligned.
    EXPECT_EQ(script, L"a<SCRIPT>var s = \"<img src=x>\";</Script><img style=\"vertical-align: text-bottom\" src=y>");
    std::wstring empty;
    AlignImagesTextBottom(empty);
    EXPECT_EQ(empty, L"");
}

// Bodies from elsewhere: one whose elements are left open by the hundred thousand is shown as
// it is (the parser's time and memory would grow with the square of it); deep but bounded
// nesting, and long runs of elements their siblings close, are still aligned.
TEST(NoteHtml, BodiesBeyondTheParsersBoundsAreShownAsTheyAre) {
    auto repeat = [](const std::wstring& s, int n) {
        std::wstring out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // before + i + after for i from 0 to n - 1.
    auto Numbered = [](const std::wstring& before, const std::wstring& after, int n) {
        std::wstring out;
        for (int i = 0; i < n; ++i) out += before + std::to_wstring(i) + after;
        return out;
    };
    const std::wstring image = L"<img src=\"./Note/a.bmp\">";
    const std::wstring aligned = L"<img style=\"vertical-align: text-bottom\" src=\"./Note/a.bmp\">";
    // Each body ends in the picture, so an aligned result means the whole body was worked through.
    // The cases stand on both sides of the bounds: 400 open divisions are aligned and 600 are not,
    // and 9u << 20 is 9,437,184 characters, above 8 MB. Changing a bound means checking the cases
    // on both sides of it.
    struct {
        const char* name;
        std::wstring body;
        bool shownAsItIs;
    } cases[] = {
        {"100,000 open elements in a table row", L"<table><tr>" + repeat(L"<b>", 100000) + image, true},
        {"600 open divisions", repeat(L"<div>", 600) + image, true},
        {"400 open divisions", repeat(L"<div>", 400) + image, false},
        {"20,000 paragraphs and cells left open", repeat(L"<p>a", 10000) + L"<table><tr>" + repeat(L"<td>x", 10000) + image,
         false},
        {"20,000 closed elements", repeat(L"<span>s</span>", 20000) + image, false},
        {"over 8 MB", std::wstring(9u << 20, L'a') + image, true},
        // End tags the parser ignores close nothing: each of these nests as deep as it repeats
        // (each took the parser minutes).
        {"unknown elements behind end tags of the head", L"<html><head></head>" + repeat(L"<bod></head>", 70000) + image, true},
        {"end tags past a division", repeat(L"<span><div></span>", 40000) + image, true},
        {"divisions written as empty elements", repeat(L"<div/>", 100000) + image, true},
        {"end tags of the body", L"<body>" + repeat(L"<div></body>", 50000) + image, true},
        {"a link's end past a division", L"<a>" + repeat(L"<div></a>", 50000) + image, true},
        {"misnested emphasis", L"<i>" + repeat(L"<em></i>", 50000) + image, true},
        {"misnested emphasis within the bound, then 65,536 closed", L"<i>" + repeat(L"<em></i>", 400) +
                                                                     repeat(L"<em></em></i>", 65536) + image,
         false},
        {"end tags inside a script", repeat(L"<span><script></span></script>", 1000) + image, true},
        {"elements hidden in a style of a drawing", L"<svg><style>" + repeat(L"<g>", 1000) + L"</style></svg>" + image, true},
        // The parser reopens formatting elements an end tag closed on its way.
        {"formatting reopened in every paragraph", Numbered(L"<b a=", L">", 20000) + repeat(L"<p>x", 20000) + image, true},
        {"formatting closed with its division", repeat(L"<div>" + Numbered(L"<b a=", L">", 300) + L"</div>x", 300) + image, true},
        {"a tag of 100,000 attributes", L"<p " + Numbered(L" a", L"=1", 100000) + L">" + image, true},
        // Bodies of that kind within reason are still aligned.
        {"a tag of 1,000 attributes", L"<p " + Numbered(L" a", L"=1", 1000) + L">" + image, false},
        {"formatting left open in 20,000 paragraphs", repeat(L"<p><b>x", 20000) + image, false},
        {"tags inside scripts and quoted values", repeat(L"<script><div></script>", 1000) + L"<p title=\"<div><div>\">" + image,
         false},
        {"20,000 table cells with open spans", L"<table>" + repeat(L"<tr><td><span><font>x", 20000) + L"</table>" + image,
         false},
        {"20,000 links one after the other", repeat(L"<a href=x>y", 20000) + image, false},
    };
    for (auto& c : cases) {
        std::wstring html = c.body;
        AlignImagesTextBottom(html);
        if (c.shownAsItIs) {
            EXPECT_EQ(html, c.body) << c.name;
        } else {
            // Searches for the aligned picture instead of comparing whole bodies, so this test
            // does not fix how the rest is written back.
            EXPECT_NE(html.find(aligned), std::wstring::npos) << c.name;
        }
    }
}

TEST(NoteHtml, PageAddressesNameTheLoadedLibrary) {
    // Asks for the module holding a function of the library, which need not be the test program.
    // The page addresses must name that module, as a res: address reads its page from the
    // resources of the module it names.
    const std::wstring library = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&NoteHtmlToText));
    ASSERT_NE(library.find(L"libMarginalia.so"), std::wstring::npos) << vemo::text::WideToUtf8(library);
    EXPECT_EQ(NoteItemPageUrl(), L"res://" + library + L"/201");
    EXPECT_EQ(NoteListPageUrl(), L"res://" + library + L"/103");
    // Both calls return a reference to the same string object, not merely equal text.
    EXPECT_EQ(&NoteItemPageUrl(), &NoteItemPageUrl());
}

TEST(NoteHtml, ToolTransformsFilesInAnotherProcess) {
    const auto file = vemo::test::Root() / "note.html";
    vemo::test::WriteFile(file, vemo::text::WideToUtf8(kTwoPictures));
    // Starts at a value the checks do not accept, so a run that never reports its status cannot
    // pass for a success.
    int status = -1;
    const std::string shown = vemo::test::ProgramOutput(
        "host-marginalia-notes", {"for-display", file.string(), "--folder", "D:\\数据\\u\\", "--key", "{A-1}"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("src=\"file:///D:/数据/u/Notes/{A-1}/Note/0123456789ABCDEF0123456789ABCDEF.bmp\""),
              std::string::npos) << shown;
    // The first run's output is the second run's input, so the round trip passes through UTF-8
    // files and process output, with a Chinese folder and a key in braces.
    vemo::test::WriteFile(file, shown);
    const std::string stored =
        vemo::test::ProgramOutput("host-marginalia-notes", {"for-storage", file.string(), "--key", "{A-1}"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(stored.find("src=\"./Note/FEDCBA9876543210FEDCBA9876543210.bmp\""), std::string::npos) << stored;
    vemo::test::WriteFile(file, "<P>a<HR>b</P><P>c</P>");
    // Compares the whole output, so the tool may not add even a line end to the HTML.
    EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", {"normalise", file.string()}, &status), "a<HR>b</P><P>c</P>");

    // Calls the tool must turn down, among them a for-display without its folder, a normalise
    // without a file, a file that does not exist and an unknown command. Each ends with 2 and
    // prints nothing, so a caller cannot take an error for HTML.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{}, {"for-display", file.string(), "--key", "K"}, {"normalise"},
          {"text", (vemo::test::Root() / "missing.html").string()}, {"time"}, {"entries", "--dpi"}, {"frobnicate"}}) {
        EXPECT_EQ(vemo::test::ProgramOutput("host-marginalia-notes", bad, &status), "");
        EXPECT_EQ(status, 2);
    }
}
