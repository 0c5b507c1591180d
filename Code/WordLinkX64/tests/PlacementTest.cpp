// Where the add-in's citations and list land in documents other programs wrote, as the user
// inserts them in the word processor: a citation at the end of a hyperlink goes after the
// link (in the numeric style and in the author-year style, whose mark stands a space from the
// word before it), the list's heading stands in a paragraph of its own after content controls
// nested in one another, and the list's entries take the alignment their style gives. The
// saved documents are read back by python-docx and by LibreOffice.

#include <gtest/gtest.h>

#include <regex>

#include "Code/WordLinkX64/tests/CitationFixture.h"
#include "Platform/Word/Package.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/DocxReadBack.h"
#include "tests/support/MessageBoxLog.h"

namespace {

using namespace wordlink_test;

// Runs a python-docx script over the file (sys.argv[1]); its output.
std::string PythonDocx(const fs::path& file, const std::string& script) {
    return vemo::test::ProgramOutput("/usr/bin/python3",
                                     {"-c", "import docx, sys\nfrom docx.oxml.ns import qn\nd = docx.Document(sys.argv[1])\n" + script,
                                      file.string()});
}

// What python-docx reads of the first paragraph: its whole text (results, not codes), the
// text of each of its hyperlinks, and the character style of each run of a citation mark.
std::string LinkParagraph(const fs::path& file) {
    return PythonDocx(file,
                      "p = d.element.body.find(qn('w:p'))\n"
                      "print(''.join(t.text or '' for t in p.iter(qn('w:t'))))\n"
                      "for h in p.iter(qn('w:hyperlink')): print('link', ''.join(t.text or '' for t in h.iter(qn('w:t'))))\n"
                      "for r in p.iter(qn('w:r')):\n"
                      "  text = ''.join(t.text or '' for t in r.iter(qn('w:t')))\n"
                      "  if '[' in text or '(' in text:\n"
                      "    s = r.find(qn('w:rPr'))\n"
                      "    s = None if s is None else s.find(qn('w:rStyle'))\n"
                      "    print('mark', text, 'style', None if s is None else s.get(qn('w:val')))\n");
}

// The text of the link LibreOffice shows when it opens the file (its HTML export's anchor),
// and the text after it up to the paragraph's end.
std::pair<std::string, std::string> OfficeLink(const fs::path& file) {
    const fs::path dir = vemo::test::Root() / ("office-" + file.stem().string());
    std::string log;
    const fs::path html = vemo::test::OfficeConvert(file, "html", dir, &log);
    const std::string page = ReadFile(html);
    std::smatch m;
    if (!std::regex_search(page, m, std::regex("<a href=\"https://example\\.com/\"[^>]*>([\\s\\S]*?)</a>([\\s\\S]*?)</p>")))
        return {"<no link: " + log + ">", page};
    // Tags and the marks LibreOffice writes of a field's bounds (control characters) left out.
    auto text = [](const std::string& s) {
        std::string out;
        for (char c : std::regex_replace(std::regex_replace(s, std::regex("<[^>]*>"), ""), std::regex("\\s+"), " "))
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
        return out;
    };
    return {text(m[1]), text(m[2])};
}

class CitationPlacement : public Citations {
protected:
    // "One awesome hyperlink." with its link, as LibreOffice writes it from a web page.
    fs::path LinkDocument() {
        const fs::path dir = vemo::test::Root() / "written";
        fs::create_directories(dir);
        WriteFile(dir / "link.html",
                  "<html><body><p>One awesome <a href=\"https://example.com/\">hyperlink</a>.</p></body></html>");
        std::string log;
        const fs::path doc = vemo::test::OfficeConvert(dir / "link.html", "docx:MS Word 2007 XML", dir, &log);
        EXPECT_FALSE(doc.empty()) << log;
        return doc;
    }
};

// The caret after "hyperlink" (position 21 of "One awesome hyperlink."), three records cited:
// the mark follows the link, outside it and without its look, as a word processor places
// text typed there; so in the author-year style, a space after the word.
TEST_F(CitationPlacement, ACitationAtTheEndOfAHyperlinkGoesAfterTheLink) {
    const fs::path doc = LinkDocument();
    ASSERT_FALSE(doc.empty());
    const std::string apa = vemo::text::WideToUtf8(citeforge::DefaultStylePath(L"APA.els"));
    struct Case {
        const char* what;
        std::vector<std::string> before;  // batch commands before the insertion
        const char* select;
        std::string paragraph, mark;
    } cases[] = {
        {"numeric", {}, "21", "One awesome hyperlink[1-3].", "[1-3]"},
        {"author-year", {"--call", "UpdateStyle", apa}, "21", "One awesome hyperlink (Doe, 2002; Roe, 2003; Smith, 2001).",
         " (Doe, 2002; Roe, 2003; Smith, 2001)"},
        // After a blank the mark needs none of its own; before the link it stays out of it.
        {"author-year before the link", {"--call", "UpdateStyle", apa}, "12",
         "One awesome (Doe, 2002; Roe, 2003; Smith, 2001)hyperlink.", "(Doe, 2002; Roe, 2003; Smith, 2001)"},
    };
    for (const Case& c : cases) {
        Choose({0, 1, 2});
        const fs::path out = vemo::test::Root() / "cited.docx";
        std::vector<std::string> args{doc.string()};
        args.insert(args.end(), c.before.begin(), c.before.end());
        args.insert(args.end(), {"--select", c.select, "--press", "InsertRef", "--save", out.string(), "--quit"});
        HostRun r = Host(args);
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(Marks(DumpOf(out)), std::vector<std::string>{c.mark}) << c.what << AddInLog();
        EXPECT_EQ(LinkParagraph(out), c.paragraph + "\nlink hyperlink\nmark " + c.mark + " style None\n") << c.what;
        // LibreOffice shows the link as it was, a mark after it as plain text.
        const auto [link, after] = OfficeLink(out);
        EXPECT_EQ(link, "hyperlink") << c.what << after;
        EXPECT_EQ(after, std::string(c.select) == "21" ? c.mark + "." : ".") << c.what;
        vemo::test::TakeMessageBoxes();
    }
}

// The window draws the link as word processors do, coloured and underlined, headless and on
// a display alike (the screen shows the headless drawing's ribbon and page).
TEST_F(CitationPlacement, TheWindowDrawsTheLinkColouredAndUnderlined) {
    namespace d = vemo::test::displayed;
    ASSERT_TRUE(d::Available()) << "Xvfb or ImageMagick's import is missing";
    const fs::path doc = LinkDocument();
    ASSERT_FALSE(doc.empty());
    const fs::path headless = vemo::test::Root() / "headless.png";
    HostRun r = Host({doc.string(), "--snap", headless.string(), "--quit"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The text's line on the page: the link's pixels blue, and one row of them (its underline)
    // as long as the word.
    const int top = 160, height = 50, width = 600;
    const std::vector<uint32_t> line = d::Rgb(headless, 0, top, width, height);
    ASSERT_EQ(line.size(), static_cast<size_t>(width * height));
    // Blue, also where the underline's half pixels blend into the page's white.
    auto blue = [](uint32_t c) { return GetBValue(c) > 150 && GetBValue(c) > GetRValue(c) + 60; };
    int coloured = 0, longest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0, run = 0; x < width; ++x) {
            const bool b = blue(line[static_cast<size_t>(y * width + x)]);
            coloured += b;
            run = b ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    EXPECT_GT(coloured, 100);
    EXPECT_GE(longest, 50) << "no underline as long as \"hyperlink\"";

    const fs::path shown = vemo::test::Root() / "shown";
    fs::create_directories(shown);
    ASSERT_EQ(d::RunDisplayed(shown, vemo::test::BinDir() / "wordhost", {doc.string()}, "wait 200\nsnap done.png\nwait 600000\n"), 0);
    EXPECT_GE(d::FindPicture(shown / "root.png", headless, top + height).first, 0) << ReadFile(shown / "stderr");
}

// A document whose body is `body` (WordprocessingML of the main part's body, before its
// section properties), made from a new document of ours.
fs::path BodyDocument(const std::string& name, const std::string& body) {
    const fs::path doc = NewDocument(name, "");
    vemo::platform::word::Package p;
    std::string error;
    EXPECT_TRUE(vemo::platform::word::ReadPackage(doc.string(), &p, &error)) << error;
    std::string xml = p.Find("word/document.xml")->bytes;
    const std::size_t from = xml.find("<w:body>") + 8;
    xml.replace(from, xml.find("<w:sectPr") - from, body);
    p.Put("word/document.xml", xml);
    EXPECT_TRUE(vemo::platform::word::WritePackage(doc.string(), p, &error)) << error;
    return doc;
}

// The body's paragraphs as python-docx finds them at any depth (content controls included).
std::vector<std::string> BodyParagraphs(const fs::path& file) {
    return Lines(PythonDocx(file, "for p in d.element.body.iter(qn('w:p')): print(''.join(t.text or '' for t in p.iter(qn('w:t'))))"));
}

// Content controls in content controls, as word processors write them (a control's
// properties, then its content): the list after the text the controls hold starts with its
// heading in a paragraph of its own.
TEST_F(Citations, TheListsHeadingStandsInItsOwnParagraphAfterNestedContentControls) {
    auto control = [](const std::string& tag, const std::string& content) {
        return "<w:sdt><w:sdtPr><w:alias w:val=\"" + tag + "\"/><w:tag w:val=\"" + tag + "\"/><w:id w:val=\"" +
               std::to_string(tag.size() * 1000 + tag[0]) + "\"/></w:sdtPr><w:sdtEndPr/><w:sdtContent>" + content +
               "</w:sdtContent></w:sdt>";
    };
    const std::string one = "<w:r><w:t>One</w:t></w:r>";
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"a paragraph in a control in a control", control("outer", control("inner", "<w:p>" + one + "</w:p>"))},
        {"a control in a control in a paragraph", "<w:p>" + control("outer", control("inner", one)) + "</w:p>"},
        {"a paragraph's control in a control, laid out on lines",
         "\n  " + control("outer", "\n    <w:p>\n      " + control("inner", one) + "\n    </w:p>\n  ") + "\n  "},
        {"a paragraph in a control in a control, then an empty paragraph",
         control("outer", control("inner", "<w:p>" + one + "</w:p>")) + "<w:p/>"},
    };
    for (const Case& c : cases) {
        const fs::path doc = BodyDocument("nested.docx", c.body);
        // A citation after "One", then in a second run on the saved file one before it (after
        // the style field of 25 positions the first run wrote at 0): the list written at the
        // end, then written again.
        Choose({0});
        const fs::path first = vemo::test::Root() / "nested-first.docx", out = vemo::test::Root() / "nested-out.docx";
        HostRun r = Host({doc.string(), "--select", "3", "--press", "InsertRef", "--save", first.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        std::vector<std::string> paragraphs = vemo::test::NonEmpty(BodyParagraphs(first));
        ASSERT_GE(paragraphs.size(), 3u) << c.what;
        EXPECT_EQ(paragraphs[0], "One[1]") << c.what;
        EXPECT_EQ(paragraphs[1], "参考文献") << c.what << ": " << testing::PrintToString(paragraphs);
        EXPECT_NE(paragraphs[2].find("Alpha study"), std::string::npos) << c.what;
        Choose({1});
        r = Host({first.string(), "--select", "25", "--press", "InsertRef", "--save", out.string(), "--quit"});
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        paragraphs = vemo::test::NonEmpty(BodyParagraphs(out));
        ASSERT_GE(paragraphs.size(), 4u) << c.what;
        EXPECT_EQ(paragraphs[0], "[1]One[2]") << c.what;
        EXPECT_EQ(paragraphs[1], "参考文献") << c.what << ": " << testing::PrintToString(paragraphs);
        // LibreOffice sees the heading apart too.
        const auto office = vemo::test::NonEmpty(vemo::test::OfficeText(out));
        EXPECT_NE(std::find(office.begin(), office.end(), "参考文献"), office.end()) << c.what << ": " << testing::PrintToString(office);
        vemo::test::TakeMessageBoxes();
    }
}

// The list's entries are aligned as their style's list layout says: the shipped styles at the
// left (justified lines of an entry's few long words and numbers spread them wide apart), a
// style that asks for justified or centred entries so.
TEST_F(CitationsWithFixture, TheListsEntriesTakeTheAlignmentTheirStyleGives) {
    struct Case {
        const char* what;
        const wchar_t* style;
        int alignment;     // set in the style's list layout, or -1 as shipped
        const char* read;  // python-docx's alignment of the entries
    } cases[] = {
        {"GB/T as shipped", L"国标7714-2005.els", -1, "LEFT (0)"},
        {"APA as shipped", L"APA.els", -1, "LEFT (0)"},
        {"justified", L"国标7714-2005.els", literalstyle::PA_JUSTIFY, "JUSTIFY (3)"},
        {"centred", L"APA.els", literalstyle::PA_CENTER, "CENTER (1)"},
    };
    for (const Case& c : cases) {
        const Fixture f = Make("aligned.docx", {{0}}, [&](literalstyle::Style& s) {
            if (c.alignment >= 0)
                s.mutable_ref_list_layout()->mutable_paragraph()->set_alignment(static_cast<literalstyle::ParagraphAlignment>(c.alignment));
        }, c.style);
        const fs::path out = vemo::test::Root() / "aligned-out.docx";
        HostRun r = Insert(f.file, std::to_string(f.ends[0] + 2), {1}, out);
        ASSERT_EQ(r.status, 0) << c.what << r.err;
        EXPECT_EQ(PythonDocx(out, "for p in d.paragraphs:\n  if 'study' in p.text: print(p.alignment)\n"),
                  std::string(c.read) + "\n" + c.read + "\n")
            << c.what;
        vemo::test::TakeMessageBoxes();
    }
}

}  // namespace
