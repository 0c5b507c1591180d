// A web page opened as a document (Documents.Open with Format 7, as the report worker's
// SaveAsWord converts a page), saved and read back by another reader: the page's look comes
// along from its tags, their attributes, its style rules (element names, classes, ids,
// descendants and children; rules of other kinds and other media left out) and its style
// attributes, each over the one before.

#include <gtest/gtest.h>

#include <algorithm>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Package.h"
#include "Platform/Word/Word.h"
#include "Platform/System/Registry.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace vemo::platform::word;
using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
namespace fs = std::filesystem;

VARIANT Omitted() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// The page converted and saved as `out`; the reason when it was not.
std::string Convert(const fs::path& page, const fs::path& out) {
    CComPtr<IDispatch> app;
    app.Attach(CreateApplication());
    CComVariant docs, doc, none;
    std::wstring why;
    if (FAILED(InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &docs, &why))) return "Documents";
    std::vector<VARIANT> args(16);
    for (VARIANT& a : args) a = Omitted();
    args[0] = TextVariant(vemo::text::Utf8ToWide(page.string()));
    args[2] = IntVariant(-1);  // read-only, as the worker opens it
    args[9] = IntVariant(7);   // a web page
    const HRESULT hr = InvokeByName(docs.pdispVal, L"Open", DISPATCH_METHOD, args, &doc, &why);
    VariantClear(&args[0]);
    if (FAILED(hr) || doc.vt != VT_DISPATCH) return "Open: " + std::string(why.begin(), why.end());
    if (FAILED(InvokeByName(doc.pdispVal, L"SaveAs2", DISPATCH_METHOD, {TextVariant(vemo::text::Utf8ToWide(out.string())), IntVariant(12)}, &none, &why)))
        return "SaveAs2";
    // HRESULT dropped: the file is written; closing it is not what is checked.
    (void)InvokeByName(doc.pdispVal, L"Close", DISPATCH_METHOD, {}, &none);
    return "";
}

// Each paragraph of the file (table cells' too) as python-docx reads it: its text, style,
// alignment, left and first-line indents (twips) and spacing (twips), then each run with its
// text, bold/italic/underline/strike, colour, size (pt), fonts (Latin, East Asian) and shading.
std::string Read(const fs::path& file) {
    const char* script =
        "import docx, sys\n"
        "from docx.oxml.ns import qn\n"
        "from docx.text.run import Run\n"
        "from docx.text.paragraph import Paragraph\n"
        "d = docx.Document(sys.argv[1])\n"
        "def v(x): return '-' if x is None else str(x)\n"
        "def tw(x): return '-' if x is None else str(x.twips)\n"
        "for e in d.element.body.iter(qn('w:p')):\n"
        "  p = Paragraph(e, d._body)\n"
        "  f = p.paragraph_format\n"
        "  al = '-' if f.alignment is None else str(int(f.alignment))\n"
        "  print('|'.join([''.join(t.text or '' for t in e.iter(qn('w:t'))), p.style.name, al, tw(f.left_indent), tw(f.first_line_indent), tw(f.space_before), tw(f.space_after)]))\n"
        "  for r in e.iter(qn('w:r')):\n"
        "    run = Run(r, p)\n"
        "    look = ''.join(c for c, on in zip('bius', [run.bold, run.italic, run.underline, run.font.strike]) if on)\n"
        "    rpr = r.rPr\n"
        "    fonts = rpr.find(qn('w:rFonts')) if rpr is not None else None\n"
        "    ea = fonts.get(qn('w:eastAsia')) if fonts is not None else None\n"
        "    shd = rpr.find(qn('w:shd')) if rpr is not None else None\n"
        "    fill = shd.get(qn('w:fill')) if shd is not None else None\n"
        "    size = None if run.font.size is None else run.font.size.pt\n"
        "    print('  ' + '|'.join([run.text, look, v(run.font.color.rgb), v(size), v(run.font.name), v(ea), v(fill)]))\n";
    return vemo::test::ProgramOutput("/usr/bin/python3", {"-c", script, file.string()});
}

TEST(HtmlImport, APageKeepsTheLookOfItsStyleRulesAttributesAndTags) {
    vemo::test::TempDir dir;
    const fs::path page = dir.path() / "页面.html";
    vemo::test::WriteFile(page,
                          "<html><head><style>\n"
                          "/* the page's rules */ body { font-family: \"Georgia\", serif; }\n"
                          "p.note { color: #c00; font-size: 14pt }\n"
                          "h2 { font-family: Arial, 黑体; color: navy }\n"
                          "#lead { text-align: center; margin-top: 12pt; margin-bottom: 6pt }\n"
                          "div.box p { font-style: italic }\n"
                          "div.box > p.plain { font-style: normal }\n"
                          ".ind { margin-left: 2em; text-indent: 24pt } .hang { text-indent: -0.5in }\n"
                          "a:hover, p[title] { color: red }\n"
                          "@media print { p { color: green } }\n"
                          "@import url(other.css);\n"
                          ".gone { display: none }\n"
                          "td.hot { background-color: rgb(255, 255, 0); font-weight: bold }\n"
                          "</style></head><body>\n"
                          "<h2>Section</h2>\n"
                          "<p id=\"lead\">Lead paragraph</p>\n"
                          "<p class=\"note\">Red note <span style=\"font-size: 7pt; text-decoration: underline line-through\">small</span></p>\n"
                          "<div class=\"box\"><p>Boxed italic</p><p class=\"plain\">Boxed plain</p></div>\n"
                          "<p class=\"ind\">Indented</p><p class=\"hang\" title=\"t\">Hanging</p>\n"
                          "<p style=\"text-align: right; color: #00ff00 !important\" class=\"note\">Right <font color=\"blue\" "
                          "face=\"Courier New\" size=\"5\">font tag</font></p>\n"
                          "<p>Link <a href=\"https://example.org/x\">here</a> <b style=\"font-weight: normal\">not bold</b></p>\n"
                          "<p class=\"gone\">Hidden text</p>\n"
                          "<blockquote><p>Quoted</p></blockquote>\n"
                          "<table><tr><td class=\"hot\">Hot cell</td><td>Cold</td></tr></table>\n"
                          "<p class=\"note\" style=\"color: #000080\">Inline wins</p>\n"
                          "</body></html>\n");
    const fs::path out = dir.path() / "页面.docx";
    ASSERT_EQ(Convert(page, out), "");
    EXPECT_EQ(Read(out),
              "Section|Heading 2|-|-|-|-|-\n"
              "  Section|b|000080|-|Arial|黑体|-\n"
              "Lead paragraph|Normal|1|-|-|240|120\n"
              "  Lead paragraph||-|-|Georgia|-|-\n"
              "Red note small|Normal|-|-|-|-|-\n"
              "  Red note ||CC0000|14.0|Georgia|-|-\n"
              "  small|us|CC0000|7.0|Georgia|-|-\n"
              "Boxed italic|Normal|-|-|-|-|-\n"
              "  Boxed italic|i|-|-|Georgia|-|-\n"
              "Boxed plain|Normal|-|-|-|-|-\n"
              "  Boxed plain||-|-|Georgia|-|-\n"
              "Indented|Normal|-|420|480|-|-\n"
              "  Indented||-|-|Georgia|-|-\n"
              "Hanging|Normal|-|-|-720|-|-\n"
              "  Hanging||-|-|Georgia|-|-\n"
              "Right font tag|Normal|2|-|-|-|-\n"
              "  Right ||00FF00|14.0|Georgia|-|-\n"
              "  font tag||0000FF|18.0|Courier New|-|-\n"
              "Link here not bold|Normal|-|-|-|-|-\n"
              "  Link ||-|-|Georgia|-|-\n"
              "  here||-|-|Georgia|-|-\n"
              "   ||-|-|Georgia|-|-\n"
              "  not bold||-|-|Georgia|-|-\n"
              "Quoted|Normal|-|600|-|-|-\n"
              "  Quoted||-|-|Georgia|-|-\n"
              "Hot cell|Normal|-|-|-|-|-\n"
              "  Hot cell|b|-|-|Georgia|-|FFFF00\n"
              "Cold|Normal|-|-|-|-|-\n"
              "  Cold||-|-|Georgia|-|-\n"
              "Inline wins|Normal|-|-|-|-|-\n"
              "  Inline wins||000080|14.0|Georgia|-|-\n");
}

// Lists keep their marks (bullets, or the numbers of ordered lists from their start, in their
// kind, an item's own value going on from there) and their levels; pictures the sizes the page
// gives them.
TEST(HtmlImport, ListsKeepTheirNumbersAndLevelsAndPicturesTheirSizes) {
    vemo::test::TempDir dir;
    // A 3 x 2 picture beside the page.
    vemo::test::WriteFile(dir.path() / "p.png",
                          std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 29) + std::string(40, '\0'));
    const fs::path page = dir.path() / "lists.html";
    vemo::test::WriteFile(page,
                          "<style>img.small { width: 30pt; height: 15pt }</style>"
                          "<ol start=\"3\"><li>three</li><li>four<ul><li>inner</li></ul></li></ol>"
                          "<ol type=\"a\"><li>x</li><li value=\"28\">y</li></ol><ol type=\"I\"><li value=\"14\">z</li></ol>"
                          "<ul><li>dot</li></ul>"
                          "<p><img src=\"p.png\"><img src=\"p.png\" width=\"60\"><img class=\"small\" src=\"p.png\">"
                          "<img src=\"p.png\" style=\"height: 1in\"></p>");
    const fs::path out = dir.path() / "lists.docx";
    ASSERT_EQ(Convert(page, out), "");
    // Each paragraph's text and left indent (twips).
    EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3", {"-c",
                                                             "import docx, sys\n"
                                                             "for p in docx.Document(sys.argv[1]).paragraphs:\n"
                                                             "  i = p.paragraph_format.left_indent\n"
                                                             "  print(p.text, '-' if i is None else i.twips)",
                                                             out.string()}),
              "3. three 360\n4. four 360\n• inner 720\na. x 360\nab. y 360\nXIV. z 360\n• dot 360\n -\n");
    // Each picture's width and height (EMU): its pixels at 96 dpi, 60 px wide, 30 by 15 pt, an
    // inch high.
    EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3", {"-c",
                                                             "import docx, sys\n"
                                                             "print(' '.join('%d:%d' % (s.width, s.height) for s in docx.Document(sys.argv[1]).inline_shapes))",
                                                             out.string()}),
              "28575:19050 571500:381000 381000:190500 1371600:914400\n");
}

// Cells spanning columns and rows take their places in the table's grid, as another reader
// of the file lays them out.
TEST(HtmlImport, CellsSpanTheColumnsAndRowsThePageGivesThem) {
    vemo::test::TempDir dir;
    const fs::path page = dir.path() / "spans.html";
    vemo::test::WriteFile(page,
                          "<table><tr><th colspan=\"2\">Head</th><td rowspan=\"2\">Tall</td></tr>"
                          "<tr><td>a</td><td>b</td></tr><tr><td rowspan=\"0\">Low</td><td colspan=\"2\">Wide</td></tr>"
                          "<tr><td>d</td></tr></table>");
    const fs::path out = dir.path() / "spans.docx";
    ASSERT_EQ(Convert(page, out), "");
    EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3", {"-c",
                                                             "import docx, sys\n"
                                                             "t = docx.Document(sys.argv[1]).tables[0]\n"
                                                             "for r in range(len(t.rows)):\n"
                                                             "  print('|'.join(t.cell(r, c).text for c in range(len(t.columns))))",
                                                             out.string()}),
              "Head|Head|Tall\na|b|Tall\nLow|Wide|Wide\nLow|d|\n");
}

// The font shorthand sets the style, weight, size, line height and family at once; a line
// height is a share of the single line or, as a length, the line's least height.
TEST(HtmlImport, TheFontShorthandAndLineHeights) {
    vemo::test::TempDir dir;
    const fs::path page = dir.path() / "font.html";
    vemo::test::WriteFile(page,
                          "<style>p { font-weight: bold; line-height: 18pt }</style>"
                          "<p style=\"font: italic 9pt/1.5 'Courier New', monospace\">Short</p>"
                          "<p>Tall</p><p style=\"font: large Arial; line-height: normal\">Plain</p>");
    const fs::path out = dir.path() / "font.docx";
    ASSERT_EQ(Convert(page, out), "");
    EXPECT_EQ(Read(out),
              "Short|Normal|-|-|-|-|-\n  Short|i|-|9.0|Courier New|-|-\n"
              "Tall|Normal|-|-|-|-|-\n  Tall|b|-|-|-|-|-\n"
              "Plain|Normal|-|-|-|-|-\n  Plain||-|13.5|Arial|-|-\n");
    EXPECT_EQ(vemo::test::ProgramOutput("/usr/bin/python3", {"-c",
                                                             "import docx, sys\n"
                                                             "for p in docx.Document(sys.argv[1]).paragraphs:\n"
                                                             "  f = p.paragraph_format\n"
                                                             "  s = f.line_spacing\n"
                                                             "  print('-' if s is None else s if isinstance(s, float) else s.twips, f.line_spacing_rule)",
                                                             out.string()}),
              "1.5 ONE_POINT_FIVE (1)\n360 AT_LEAST (3)\n- None\n");
}

// A page's linked style sheets count when they are local files, in their order among its
// <style> elements; sheets of other media and from the network do not.
TEST(HtmlImport, LocalLinkedStyleSheetsCountAndOthersDoNot) {
    vemo::test::TempDir dir;
    // (a sheet the network does not have)
    vemo::test::LoopbackHttpServer site;
    const std::string nowhere = site.Url("/remote.css");
    vemo::test::WriteFile(dir.path() / "look.css", ".lead { color: #0000ff; font-size: 16pt } p { font-style: italic }");
    vemo::test::WriteFile(dir.path() / "print.css", "p { color: #ff0000 }");
    const fs::path page = dir.path() / "linked.html";
    vemo::test::WriteFile(page,
                          "<head><style>.lead { font-size: 8pt }</style><link rel=\"stylesheet\" href=\"look.css\">"
                          "<link rel=\"stylesheet\" href=\"print.css\" media=\"print\"><style media=\"print\">p { color: red }</style>"
                          "<link rel=\"stylesheet\" href=\"" + nowhere + "\"><link rel=\"alternate stylesheet\" href=\"print.css\">"
                          "<style>p { font-style: normal }</style></head>"
                          "<body><p class=\"lead\">Lead</p></body>");
    const fs::path out = dir.path() / "linked.docx";
    ASSERT_EQ(Convert(page, out), "");
    EXPECT_EQ(Read(out), "Lead|Normal|-|-|-|-|-\n  Lead||0000FF|16.0|-|-|-\n");
}

// A page without style rules keeps the look it had: only what its tags give.
TEST(HtmlImport, APageWithoutStyleRulesTakesTheDocumentsFonts) {
    vemo::test::TempDir dir;
    const fs::path page = dir.path() / "plain.html";
    vemo::test::WriteFile(page, "<p>Plain <b>bold</b> <s>gone</s> x<sup>2</sup></p><center>Middle</center>");
    const fs::path out = dir.path() / "plain.docx";
    ASSERT_EQ(Convert(page, out), "");
    EXPECT_EQ(Read(out),
              "Plain bold gone x2|Normal|-|-|-|-|-\n"
              "  Plain ||-|-|-|-|-\n"
              "  bold|b|-|-|-|-|-\n"
              "   ||-|-|-|-|-\n"
              "  gone|s|-|-|-|-|-\n"
              "   x||-|-|-|-|-\n"
              "  2||-|-|-|-|-\n"
              "Middle|Normal|1|-|-|-|-\n"
              "  Middle||-|-|-|-|-\n");
}

}  // namespace

namespace {

// A 3 x 2 PNG picture (its pixels not looked at).
std::string Png3x2() {
    return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0", 29) + std::string(40, '\0');
}

std::string PartOf(const fs::path& docx, const std::string& name) {
    vemo::platform::word::Package package;
    std::string error;
    if (!vemo::platform::word::ReadPackage(docx.string(), &package, &error)) return "<" + error + ">";
    const auto* part = package.Find(name);
    return part ? part->bytes : "<none>";
}

}  // namespace

// Style sheets and pictures the page names on the network come through the layer's HTTP client:
// by their own addresses and relative to the page's <base>; a picture whose server stalls is
// left out at the page's bound, and the rest of the page is the document all the same.
TEST(HtmlImport, RemoteStyleSheetsAndPicturesAreFetchedWithinTheBounds) {
    vemo::test::TempDir dir;
    vemo::test::LoopbackHttpServer site;
    site.Route("/sheets/look.css", vemo::test::HttpResponse::Answer(200, ".lead { color: #0000ff; font-size: 16pt }", "text/css"));
    site.Route("/pictures/a.png", vemo::test::HttpResponse::Answer(200, Png3x2(), "image/png"));
    site.Route("/stall.png", vemo::test::HttpResponse::Hang());
    setenv("VEMO_PAGE_FETCH_MS", "3000", 1);
    const fs::path page = dir.path() / "remote.html";
    vemo::test::WriteFile(page, "<head><base href=\"" + site.Url("/pictures/index.html") + "\"><link rel=\"stylesheet\" href=\"" +
                                    site.Url("/sheets/look.css") + "\"></head><body><p class=\"lead\">Lead</p>"
                                    "<p><img src=\"" + site.Url("/stall.png") + "\"><img src=\"a.png\" width=\"60\"></p></body>");
    const fs::path out = dir.path() / "remote.docx";
    ASSERT_EQ(Convert(page, out), "");
    unsetenv("VEMO_PAGE_FETCH_MS");
    EXPECT_EQ(Read(out), "Lead|Normal|-|-|-|-|-\n  Lead||0000FF|16.0|-|-|-\n|Normal|-|-|-|-|-\n  ||-|-|-|-|-\n");
    EXPECT_EQ(PartOf(out, "word/media/page1.png"), Png3x2());
    EXPECT_EQ(PartOf(out, "word/media/page2.png"), "<none>");
    EXPECT_NE(PartOf(out, "word/document.xml").find("<wp:extent cx=\"571500\" cy=\"381000\"/>"), std::string::npos);
    std::vector<std::string> asked;
    for (const auto& r : site.Requests()) asked.push_back(r.target);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/pictures/a.png", "/sheets/look.css", "/stall.png"}));
}

// With the system's proxy setting on, the page's pictures are asked of that proxy, by their whole
// address.
TEST(HtmlImport, RemotePicturesComeThroughTheSystemsProxy) {
    vemo::test::TempDir dir;
    vemo::test::LoopbackHttpServer proxy;
    proxy.Route("*", [](const vemo::test::HttpRequest& r) {
        return r.target == "http://pictures.invalid/b.png" ? vemo::test::HttpResponse::Answer(200, Png3x2(), "image/png")
                                                          : vemo::test::HttpResponse::Answer(502, "");
    });
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    const DWORD on = 1;
    const std::wstring server = L"127.0.0.1:" + std::to_wstring(proxy.Port());
    RegSetValueExW(k, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegSetValueExW(k, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                   static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    const fs::path page = dir.path() / "proxied.html";
    vemo::test::WriteFile(page, "<body><p><img src=\"http://pictures.invalid/b.png\"></p></body>");
    const fs::path out = dir.path() / "proxied.docx";
    const std::string converted = Convert(page, out);
    const DWORD off = 0;
    RegSetValueExW(k, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(k);
    ASSERT_EQ(converted, "");
    EXPECT_EQ(PartOf(out, "word/media/page1.png"), Png3x2());
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].target, "http://pictures.invalid/b.png");
}
