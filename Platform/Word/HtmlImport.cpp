// Documents.Open with Format 7: an HTML page read by the HTML document object (nothing of the
// page runs and nothing it names is fetched) and made a new document as the word processor
// converts a page: paragraphs, divisions, list items and preformatted text become
// paragraphs (centred or right-aligned as the page aligns them), headings take the styles
// "Heading 1" to "Heading 6", bold, italic, underlined, superscript and subscript text keep
// their look, links become hyperlinks to their address, tables become tables, and pictures the
// page names by a local file (PNG, JPEG, GIF) are embedded at their size.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "Platform/Base/Root.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"

namespace vemo::platform::word {

namespace {

std::string Utf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// The pixel size of a PNG, JPEG or GIF picture (false for anything else).
bool PictureSize(const std::string& b, int* w, int* h, std::string* ext) {
    auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    if (b.size() > 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        *w = static_cast<int>(u(16) << 24 | u(17) << 16 | u(18) << 8 | u(19));
        *h = static_cast<int>(u(20) << 24 | u(21) << 16 | u(22) << 8 | u(23));
        *ext = "png";
        return *w > 0 && *h > 0;
    }
    if (b.size() > 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        *w = static_cast<int>(u(6) | u(7) << 8);
        *h = static_cast<int>(u(8) | u(9) << 8);
        *ext = "gif";
        return *w > 0 && *h > 0;
    }
    if (b.size() > 4 && u(0) == 0xFF && u(1) == 0xD8) {
        for (std::size_t i = 2; i + 9 < b.size();) {
            if (u(i) != 0xFF) return false;
            const unsigned marker = u(i + 1);
            const std::size_t len = u(i + 2) << 8 | u(i + 3);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *h = static_cast<int>(u(i + 5) << 8 | u(i + 6));
                *w = static_cast<int>(u(i + 7) << 8 | u(i + 8));
                *ext = "jpeg";
                return *w > 0 && *h > 0;
            }
            i += 2 + len;
        }
    }
    return false;
}

struct Look {
    bool bold = false, italic = false, underline = false, superscript = false, subscript = false;
};

// Writes a page's body as WordprocessingML body content.
class PageWriter {
public:
    PageWriter(Package* package, std::string folder) : m_package(package), m_folder(std::move(folder)) {}

    std::string Body(const CHtmlElement& body) {
        Blocks(body, Look{}, 0);
        Close();
        return m_out;
    }
    const std::string& Relationships() const { return m_rels; }

private:
    static constexpr int kDeepest = 200;  // a page nested deeper is read as its text there

    static bool IsBlock(const std::wstring& t) {
        static const wchar_t* blocks[] = {L"P", L"DIV", L"LI", L"PRE", L"BLOCKQUOTE", L"ADDRESS", L"DD", L"DT", L"CENTER",
                                          L"SECTION", L"ARTICLE", L"HEADER", L"FOOTER", L"MAIN", L"NAV", L"ASIDE",
                                          L"FIGURE", L"FIGCAPTION", L"UL", L"OL", L"DL", L"FORM", L"HR"};
        for (const wchar_t* b : blocks)
            if (t == b) return true;
        return t.size() == 2 && t[0] == L'H' && t[1] >= L'1' && t[1] <= L'6';
    }

    void Open(const std::wstring& tag, const CHtmlElement& e) {
        Close();
        m_para = "<w:p>";
        std::string pPr;
        if (tag.size() == 2 && tag[0] == L'H' && tag[1] >= L'1' && tag[1] <= L'6')
            pPr += "<w:pStyle w:val=\"Heading" + std::string(1, static_cast<char>(tag[1])) + "\"/>";
        const std::wstring align = Upper(e.getAttribute(L"align")) + L";" + Upper(e.getAttribute(L"style"));
        if (tag == L"CENTER" || align.find(L"CENTER") != std::wstring::npos) pPr += "<w:jc w:val=\"center\"/>";
        else if (align.find(L"RIGHT") != std::wstring::npos) pPr += "<w:jc w:val=\"right\"/>";
        if (!pPr.empty()) m_para += "<w:pPr>" + pPr + "</w:pPr>";
        m_pre = tag == L"PRE";
        m_space = true;
    }

    void Close() {
        if (m_para.empty()) return;
        m_out += m_para + "</w:p>";
        m_para.clear();
    }

    void Run(const std::string& content, const Look& look) {
        if (m_para.empty()) Open(L"P", CHtmlElement());
        std::string rPr;
        if (look.bold) rPr += "<w:b/>";
        if (look.italic) rPr += "<w:i/>";
        if (look.underline) rPr += "<w:u w:val=\"single\"/>";
        if (look.superscript) rPr += "<w:vertAlign w:val=\"superscript\"/>";
        else if (look.subscript) rPr += "<w:vertAlign w:val=\"subscript\"/>";
        std::string run = "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + content + "</w:r>";
        if (!m_link.empty()) run = "<w:hyperlink r:id=\"" + m_link + "\">" + run + "</w:hyperlink>";
        m_para += run;
    }

    void Text(const std::wstring& raw, const Look& look) {
        std::wstring text;
        for (wchar_t c : raw) {
            const bool blank = c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
            if (m_pre) {
                if (c == L'\n') {
                    if (!text.empty()) Run("<w:t xml:space=\"preserve\">" + Escaped(Utf8(text)) + "</w:t>", look);
                    text.clear();
                    Run("<w:br/>", look);
                } else if (c != L'\r') {
                    text += c;
                }
            } else if (blank) {
                if (!m_space) text += L' ';
                m_space = true;
            } else {
                text += c;
                m_space = false;
            }
        }
        if (!text.empty()) Run("<w:t xml:space=\"preserve\">" + Escaped(Utf8(text)) + "</w:t>", look);
    }

    std::string NewRelationship(const std::string& type, const std::string& target, bool external) {
        const std::string id = "rIdPage" + std::to_string(++m_relCount);
        m_rels += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                  type + "\" Target=\"" + Escaped(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
        return id;
    }

    void Picture(const CHtmlElement& img, const Look& look) {
        std::wstring src = img.getAttribute(L"src");
        if (src.rfind(L"file://", 0) == 0) src = src.substr(7);
        if (src.find(L"://") != std::wstring::npos || src.rfind(L"data:", 0) == 0 || src.empty()) return;  // not fetched
        std::filesystem::path file = NativePath(src);
        if (file.is_relative()) file = std::filesystem::path(m_folder) / file;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        std::string ext;
        if (bytes.size() > (16u << 20) || !PictureSize(bytes, &w, &h, &ext)) return;
        const int n = ++m_pictures;
        const std::string part = "media/page" + std::to_string(n) + "." + ext;
        m_package->Put("word/" + part, bytes);
        const std::string id = NewRelationship("image", part, false);
        const long cx = static_cast<long>(w) * 9525, cy = static_cast<long>(h) * 9525;  // EMU at 96 dpi
        const std::string name = Escaped(Utf8(img.getAttribute(L"alt")));
        Run("<w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + std::to_string(cx) +
                "\" cy=\"" + std::to_string(cy) + "\"/><wp:docPr id=\"" + std::to_string(n) + "\" name=\"Picture " +
                std::to_string(n) + "\" descr=\"" + name +
                "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
                "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
                "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"" +
                std::to_string(n) + "\" name=\"page" + std::to_string(n) + "." + ext +
                "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + id +
                "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
                std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
                "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                "</a:graphic></wp:inline></w:drawing>",
            look);
        m_space = false;
    }

    void Table(const CHtmlElement& table, const Look& look, int depth) {
        Close();
        std::vector<CHtmlElement> rows;
        for (const CHtmlElement& c : table.children()) {
            const std::wstring t = c.tagName();
            if (t == L"TR") rows.push_back(c);
            else if (t == L"THEAD" || t == L"TBODY" || t == L"TFOOT")
                for (const CHtmlElement& r : c.children())
                    if (r.tagName() == L"TR") rows.push_back(r);
        }
        std::size_t columns = 1;
        for (const CHtmlElement& r : rows) columns = std::max<std::size_t>(columns, r.children().size());
        std::string tbl = "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            tbl += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        tbl += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (std::size_t i = 0; i < columns; ++i) tbl += "<w:gridCol w:w=\"" + std::to_string(8300 / columns) + "\"/>";
        tbl += "</w:tblGrid>";
        for (const CHtmlElement& r : rows) {
            tbl += "<w:tr>";
            std::size_t cells = 0;
            for (const CHtmlElement& cell : r.children()) {
                const std::wstring t = cell.tagName();
                if (t != L"TD" && t != L"TH") continue;
                ++cells;
                std::string saved;
                saved.swap(m_out);
                Look inner = look;
                inner.bold = inner.bold || t == L"TH";
                Blocks(cell, inner, depth + 1);
                Close();
                std::string content;
                content.swap(m_out);
                m_out.swap(saved);
                if (content.find("<w:p>") == std::string::npos && content.find("<w:p ") == std::string::npos) content += "<w:p/>";
                if (content.rfind("</w:tbl>") + 8 == content.size()) content += "<w:p/>";
                tbl += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(8300 / columns) + "\" w:type=\"dxa\"/></w:tcPr>" +
                       content + "</w:tc>";
            }
            for (; cells < columns; ++cells) tbl += "<w:tc><w:p/></w:tc>";
            tbl += "</w:tr>";
        }
        tbl += "</w:tbl>";
        if (!rows.empty()) m_out += tbl;
    }

    void Blocks(const CHtmlElement& parent, const Look& look, int depth) {
        for (const CHtmlChild& c : parent.childNodes()) {
            if (!c.element.IsValid()) {
                Text(c.text, look);
                continue;
            }
            const CHtmlElement& e = c.element;
            const std::wstring tag = e.tagName();
            if (tag == L"SCRIPT" || tag == L"STYLE" || tag == L"HEAD" || tag == L"TITLE" || tag == L"NOSCRIPT" ||
                tag == L"TEMPLATE")
                continue;
            if (depth >= kDeepest) {
                Text(e.shownText(), look);
                continue;
            }
            Look inner = look;
            if (tag == L"B" || tag == L"STRONG") inner.bold = true;
            else if (tag == L"I" || tag == L"EM" || tag == L"CITE" || tag == L"VAR") inner.italic = true;
            else if (tag == L"U" || tag == L"INS") inner.underline = true;
            else if (tag == L"SUP") inner.superscript = true;
            else if (tag == L"SUB") inner.subscript = true;
            if (tag == L"BR") {
                Run("<w:br/>", look);
                m_space = true;
            } else if (tag == L"IMG") {
                Picture(e, look);
            } else if (tag == L"TABLE") {
                Table(e, look, depth);
            } else if (tag == L"A" && !e.getAttribute(L"href").empty() && m_link.empty() &&
                       e.getAttribute(L"href").rfind(L"#", 0) != 0) {
                m_link = NewRelationship("hyperlink", Utf8(e.getAttribute(L"href")), true);
                Blocks(e, inner, depth + 1);
                m_link.clear();
            } else if (IsBlock(tag)) {
                const bool container = tag == L"UL" || tag == L"OL" || tag == L"DL" || tag == L"DIV" || tag == L"SECTION" ||
                                       tag == L"ARTICLE" || tag == L"MAIN" || tag == L"BLOCKQUOTE" || tag == L"FORM";
                if (container) Close();
                else Open(tag, e);
                if (tag == L"LI" && !m_para.empty()) Run("<w:t xml:space=\"preserve\">• </w:t>", look);
                Blocks(e, tag.size() == 2 && tag[0] == L'H' && tag[1] >= L'1' && tag[1] <= L'6' ? Look{true} : inner, depth + 1);
                Close();
                m_pre = false;
            } else {
                Blocks(e, inner, depth + 1);
            }
        }
    }

    Package* m_package;
    std::string m_folder;
    std::string m_out, m_para, m_rels, m_link;
    bool m_pre = false, m_space = true;
    int m_relCount = 0, m_pictures = 0;
};

}  // namespace

DocumentObj* ApplicationObj::ImportHtml(const std::string& path) {
    const std::string native = NativePath(vemo::text::Utf8ToWide(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        Fail(E_FAIL, u"The file could not be found.");
        return nullptr;
    }
    std::ifstream in(native, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A package or a binary file is no page.
    if (bytes.find('\0') != std::string::npos || bytes.rfind("PK", 0) == 0) {
        Fail(E_FAIL, u"The file is not a web page.");
        return nullptr;
    }
    CHtmlDocument page;
    if (!page.write(vemo::text::Utf8ToWide(bytes), CHtmlDocument::Bounds{}) || !page.body().IsValid()) {
        Fail(E_FAIL, u"The web page could not be read.");
        return nullptr;
    }
    // The page as a package of a new document, then opened as one.
    DocxFile made;
    made.New();
    Package package = made.package();
    PageWriter writer(&package, std::filesystem::path(native).parent_path().string());
    const std::string body = writer.Body(page.body());
    const PackageEntry* main = package.Find("word/document.xml");
    std::string xml = main->bytes;
    xml.replace(xml.find("<w:body><w:p/>"), 14, "<w:body>" + (body.empty() ? std::string("<w:p/>") : body));
    xml.replace(xml.find("<w:document "), 12,
                "<w:document xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" ");
    package.Put("word/document.xml", xml);
    std::string rels = package.Find("word/_rels/document.xml.rels")->bytes;
    rels.insert(rels.rfind("</Relationships>"), writer.Relationships());
    package.Put("word/_rels/document.xml.rels", rels);
    std::string types = package.Find("[Content_Types].xml")->bytes;
    types.insert(types.find("<Override"), "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"jpeg\" "
                                          "ContentType=\"image/jpeg\"/><Default Extension=\"gif\" ContentType=\"image/gif\"/>");
    package.Put("[Content_Types].xml", types);
    const std::filesystem::path folder = std::filesystem::path(vemo::platform::RootSubdir("office"));
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / ("page-" + std::to_string(getpid()) + ".docx")).string();
    std::string error;
    DocumentObj* doc = nullptr;
    if (WritePackage(file, package, &error)) {
        doc = AddDocument(file);
    }
    std::filesystem::remove(file, ec);
    if (!doc) Fail(E_FAIL, ToU16("The web page could not be converted: " + error));
    return doc;
}

}  // namespace vemo::platform::word
