#include "Platform/Word/Docx.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace vemo::platform::word {

void WordLog(const std::string& line) {
    std::fprintf(stderr, "word: %s\n", line.c_str());
    std::fflush(stderr);
}

bool DecodeFieldData(const std::string& text, std::u16string* data) {
    std::string bytes;
    data->clear();
    if (!Base64Decode(text, &bytes) || bytes.size() % 2 != 0) return false;
    data->reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        data->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
}

std::string EncodeFieldData(const std::u16string& data) {
    std::string bytes;
    bytes.reserve(data.size() * 2);
    for (char16_t c : data) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return Base64Encode(bytes);
}

namespace {

constexpr const char* kMainPart = "word/document.xml";
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                 pugi::parse_comments | pugi::parse_ws_pcdata_single | pugi::parse_doctype;

bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Wrappers nested deeper than this (a hostile document) are kept whole, not taken apart.
constexpr std::size_t kMaxNesting = 64;

bool IsObjectName(const char* n) {
    static const char* names[] = {"w:tab", "w:br", "w:cr", "w:sym", "w:noBreakHyphen", "w:softHyphen", "w:drawing",
                                  "w:pict", "w:object", "w:footnoteReference", "w:endnoteReference", "w:ptab",
                                  "mc:AlternateContent", "w:separator", "w:continuationSeparator"};
    for (const char* k : names)
        if (std::strcmp(n, k) == 0) return true;
    return false;
}

// Inline wrappers and the property children each keeps before its content.
bool InlineWrapper(pugi::xml_node n, Piece* piece) {
    if (Is(n, "w:hyperlink") || Is(n, "w:ins") || Is(n, "w:del") || Is(n, "w:moveTo") || Is(n, "w:moveFrom") ||
        Is(n, "w:dir") || Is(n, "w:bdo") || Is(n, "w:sdtContent")) {
        *piece = ShallowPiece(n, {});
        return true;
    }
    if (Is(n, "w:smartTag")) {
        *piece = ShallowPiece(n, {"w:smartTagPr"});
        return true;
    }
    if (Is(n, "w:customXml")) {
        *piece = ShallowPiece(n, {"w:customXmlPr"});
        return true;
    }
    return false;
}

class Reader {
public:
    explicit Reader(Story& story) : m_story(story), m_atoms(story.atoms()) {}

    void Block(pugi::xml_node parent, const std::shared_ptr<const Chain>& chain) {
        for (pugi::xml_node c : parent.children()) {
            if (c.type() != pugi::node_element) {
                BlockKeep(c, chain);
                continue;
            }
            if (Is(c, "w:p")) {
                Paragraph(c, chain);
            } else if (chain->size() >= kMaxNesting && (Is(c, "w:tbl") || Is(c, "w:sdt") || Is(c, "w:customXml"))) {
                BlockKeep(c, chain);  // nested too deep to take apart: kept whole
            } else if (Is(c, "w:tbl")) {
                auto tbl = Extend(chain, ShallowPiece(c, {"w:tblPr", "w:tblGrid"}));
                for (pugi::xml_node r : c.children()) {
                    if (Is(r, "w:tblPr") || Is(r, "w:tblGrid")) continue;
                    if (!Is(r, "w:tr")) {
                        BlockKeep(r, tbl);
                        continue;
                    }
                    auto tr = Extend(tbl, ShallowPiece(r, {"w:tblPrEx", "w:trPr"}));
                    for (pugi::xml_node cell : r.children()) {
                        if (Is(cell, "w:tblPrEx") || Is(cell, "w:trPr")) continue;
                        if (!Is(cell, "w:tc")) {
                            BlockKeep(cell, tr);
                            continue;
                        }
                        auto tc = Extend(tr, ShallowPiece(cell, {"w:tcPr"}));
                        Block(cell, tc);
                    }
                    Atom end;
                    end.kind = AtomKind::RowEnd;
                    end.chain = tr;
                    m_atoms.push_back(std::move(end));
                }
            } else if (Is(c, "w:sdt") && c.child("w:sdtContent")) {
                auto sdt = Extend(chain, ShallowPiece(c, {"w:sdtPr", "w:sdtEndPr"}));
                auto content = Extend(sdt, ShallowPiece(c.child("w:sdtContent"), {}));
                Block(c.child("w:sdtContent"), content);
            } else if (Is(c, "w:customXml")) {
                Block(c, Extend(chain, ShallowPiece(c, {"w:customXmlPr"})));
            } else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) {
                Bookmark(c, nullptr, chain, true);
            } else if (Is(c, "w:tblPr") || Is(c, "w:tblGrid") || Is(c, "w:tcPr") || Is(c, "w:customXmlPr")) {
                // property children, kept with their wrapper
            } else {
                BlockKeep(c, chain);
            }
        }
    }

private:
    std::shared_ptr<const Chain> Extend(const std::shared_ptr<const Chain>& chain, Piece p) {
        auto c = std::make_shared<Chain>(*chain);
        c->push_back(std::move(p));
        return c;
    }

    void BlockKeep(pugi::xml_node n, const std::shared_ptr<const Chain>& chain) {
        Atom a;
        a.kind = AtomKind::BlockKept;
        a.xml = CopyPiece(n);
        a.chain = chain;
        m_atoms.push_back(std::move(a));
    }

    void Paragraph(pugi::xml_node p, const std::shared_ptr<const Chain>& block) {
        Inline(p, std::make_shared<Chain>());
        Atom mark;
        mark.kind = AtomKind::ParaMark;
        mark.para = ShallowPiece(p, {"w:pPr"});
        mark.chain = block;
        m_atoms.push_back(std::move(mark));
    }

    void Bookmark(pugi::xml_node n, const Piece& run, const std::shared_ptr<const Chain>& chain, bool block) {
        Atom a;
        a.kind = Is(n, "w:bookmarkStart") ? AtomKind::BookmarkStart : AtomKind::BookmarkEnd;
        a.xml = CopyPiece(n);
        a.run = run;
        a.chain = chain;
        a.blockLevel = block;
        std::string wid = n.attribute("w:id").value();
        if (a.kind == AtomKind::BookmarkStart) {
            a.name = ToU16(std::string(n.attribute("w:name").value()));
            a.id = m_story.NewId();
            m_openBookmarks[wid] = a.id;
        } else {
            auto it = m_openBookmarks.find(wid);
            if (it != m_openBookmarks.end()) {
                a.id = it->second;
                m_openBookmarks.erase(it);
            } else {
                a.id = m_story.NewId();  // an end without start stays as it is
            }
        }
        m_atoms.push_back(std::move(a));
    }

    void Kept(pugi::xml_node n, const Piece& run, const std::shared_ptr<const Chain>& chain) {
        Atom a;
        a.kind = AtomKind::Kept;
        if (n) a.xml = CopyPiece(n);
        a.run = run;
        a.chain = chain;
        m_atoms.push_back(std::move(a));
    }

    void Inline(pugi::xml_node parent, const std::shared_ptr<const Chain>& chain) {
        std::size_t before = m_atoms.size();
        for (pugi::xml_node c : parent.children()) {
            if (c.type() != pugi::node_element) {
                Kept(c, nullptr, chain);
                continue;
            }
            Piece wrapper;
            if (Is(c, "w:pPr") || Is(c, "w:smartTagPr") || Is(c, "w:customXmlPr")) continue;
            if (chain->size() >= kMaxNesting && !Is(c, "w:r") && !Is(c, "w:bookmarkStart") && !Is(c, "w:bookmarkEnd")) {
                Kept(c, nullptr, chain);  // nested too deep to take apart: kept whole
                continue;
            }
            if (Is(c, "w:r")) {
                Run(c, chain);
            } else if (Is(c, "w:sdt")) {
                auto sdt = Extend(chain, ShallowPiece(c, {"w:sdtPr", "w:sdtEndPr"}));
                if (pugi::xml_node content = c.child("w:sdtContent"))
                    Inline(content, Extend(sdt, ShallowPiece(content, {})));
                else
                    Kept(pugi::xml_node(), nullptr, sdt);
            } else if (InlineWrapper(c, &wrapper)) {
                Inline(c, Extend(chain, wrapper));
            } else if (Is(c, "w:fldSimple")) {
                SimpleField(c, chain);
            } else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) {
                Bookmark(c, nullptr, chain, false);
            } else {
                Kept(c, nullptr, chain);
            }
        }
        if (m_atoms.size() == before && !chain->empty()) Kept(pugi::xml_node(), nullptr, chain);
    }

    void SimpleField(pugi::xml_node f, const std::shared_ptr<const Chain>& chain) {
        auto inner = Extend(chain, ShallowPiece(f, {"w:fldData"}));
        Atom begin;
        begin.kind = AtomKind::FieldBegin;
        begin.fromSimple = true;
        begin.chain = inner;
        begin.id = m_story.NewId();
        if (pugi::xml_node d = f.child("w:fldData")) ReadData(d, &begin);
        m_atoms.push_back(begin);
        Atom code;
        code.kind = AtomKind::Instr;
        code.fromSimple = true;
        code.chain = inner;
        code.text = ToU16(std::string(f.attribute("w:instr").value()));
        m_atoms.push_back(std::move(code));
        Atom sep;
        sep.kind = AtomKind::FieldSep;
        sep.fromSimple = true;
        sep.chain = inner;
        m_atoms.push_back(std::move(sep));
        for (pugi::xml_node c : f.children()) {
            if (Is(c, "w:fldData")) continue;
            if (Is(c, "w:r")) Run(c, inner);
            else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) Bookmark(c, nullptr, inner, false);
            else {
                Piece wrapper;
                if (InlineWrapper(c, &wrapper)) Inline(c, Extend(inner, wrapper));
                else Kept(c, nullptr, inner);
            }
        }
        Atom end;
        end.kind = AtomKind::FieldEnd;
        end.fromSimple = true;
        end.chain = inner;
        m_atoms.push_back(std::move(end));
    }

    void ReadData(pugi::xml_node d, Atom* begin) {
        if (!DecodeFieldData(d.text().get(), &begin->data)) {
            WordLog("a field's data is not Base64 of UTF-16 text; it reads as empty and is kept in the file");
            begin->data.clear();
        }
    }

    void Run(pugi::xml_node r, const std::shared_ptr<const Chain>& chain) {
        Piece run = ShallowPiece(r, {"w:rPr"});
        std::size_t before = m_atoms.size();
        for (pugi::xml_node c : r.children()) {
            if (Is(c, "w:rPr")) continue;
            Atom a;
            a.run = run;
            a.chain = chain;
            if (Is(c, "w:t") || Is(c, "w:instrText")) {
                a.kind = Is(c, "w:t") ? AtomKind::Text : AtomKind::Instr;
                // The element keeps its text as read: written back unchanged, it keeps its
                // attributes as they were.
                a.xml = ShallowPiece(c, {});
                a.xml->node().text().set(c.text().get());
                a.text = ToU16(std::string(c.text().get()));
            } else if (Is(c, "w:fldChar")) {
                std::string type = c.attribute("w:fldCharType").value();
                a.xml = CopyPiece(c);
                if (type == "begin") {
                    a.kind = AtomKind::FieldBegin;
                    a.id = m_story.NewId();
                    if (pugi::xml_node d = c.child("w:fldData")) ReadData(d, &a);
                } else if (type == "separate") {
                    a.kind = AtomKind::FieldSep;
                } else if (type == "end") {
                    a.kind = AtomKind::FieldEnd;
                } else {
                    a.kind = AtomKind::Kept;
                }
            } else if (c.type() == pugi::node_element && IsObjectName(c.name())) {
                a.kind = AtomKind::Object;
                a.xml = CopyPiece(c);
            } else {
                a.kind = AtomKind::Kept;  // w:delText, w:delInstrText, w:lastRenderedPageBreak ...
                a.xml = CopyPiece(c);
            }
            m_atoms.push_back(std::move(a));
        }
        if (m_atoms.size() == before) Kept(pugi::xml_node(), run, chain);  // an empty run
    }

    Story& m_story;
    std::vector<Atom>& m_atoms;
    std::map<std::string, std::uint64_t> m_openBookmarks;
};

// Writes the atoms back as body content, grouping them by their wrappers.
class Writer {
public:
    Writer(const Story& story, pugi::xml_node body) : m_atoms(story.atoms()), m_body(body) {
        NumberBookmarks();
        m_nextPara.assign(m_atoms.size() + 1, m_atoms.size());
        for (std::size_t i = m_atoms.size(); i > 0; --i)
            m_nextPara[i - 1] = m_atoms[i - 1].kind == AtomKind::ParaMark ? i - 1 : m_nextPara[i];
    }

    void Write() {
        for (std::size_t i = 0; i < m_atoms.size(); ++i) {
            const Atom& a = m_atoms[i];
            bool blockAtom = a.kind == AtomKind::RowEnd || a.kind == AtomKind::BlockKept ||
                             ((a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) && a.blockLevel);
            if (!m_para && blockAtom) {
                OpenBlock(a.chain);
                if (a.kind == AtomKind::RowEnd) {
                    // The row closes when the chain moves on.
                    continue;
                }
                pugi::xml_node n = Top().append_copy(a.xml->node());
                if (a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) SetBookmark(n, a);
                continue;
            }
            if (!m_para) OpenParagraph(i);
            if (a.kind == AtomKind::ParaMark) {
                m_para = pugi::xml_node();
                m_inline.clear();
                m_run = pugi::xml_node();
                continue;
            }
            WriteInline(i);
        }
    }

private:
    pugi::xml_node Top() { return m_block.empty() ? m_body : m_block.back().second; }

    static pugi::xml_node OpenWrapper(pugi::xml_node parent, const Piece& piece) {
        pugi::xml_node n = parent.append_child(piece->node().name());
        for (pugi::xml_attribute at : piece->node().attributes()) n.append_copy(at);
        for (pugi::xml_node c : piece->node().children()) n.append_copy(c);
        return n;
    }

    void OpenBlock(const std::shared_ptr<const Chain>& chain) {
        static const Chain empty;
        const Chain& c = chain ? *chain : empty;
        std::size_t common = 0;
        while (common < m_block.size() && common < c.size() && m_block[common].first == c[common]) ++common;
        m_block.resize(common);
        for (std::size_t k = common; k < c.size(); ++k) m_block.push_back({c[k], OpenWrapper(Top(), c[k])});
    }

    void OpenParagraph(std::size_t i) {
        std::size_t markIndex = m_nextPara[i];
        if (markIndex < m_atoms.size()) {
            const Atom& mark = m_atoms[markIndex];
            OpenBlock(mark.chain);
            m_para = OpenWrapper(Top(), mark.para);
        } else {
            m_para = Top().append_child("w:p");
        }
        m_inline.clear();
        m_run = pugi::xml_node();
    }

    pugi::xml_node InlineTop() { return m_inline.empty() ? m_para : m_inline.back().second; }

    void OpenInline(const std::shared_ptr<const Chain>& chain) {
        static const Chain empty;
        const Chain& c = chain ? *chain : empty;
        std::size_t common = 0;
        while (common < m_inline.size() && common < c.size() && m_inline[common].first == c[common]) ++common;
        if (common < m_inline.size()) m_run = pugi::xml_node();
        m_inline.resize(common);
        for (std::size_t k = common; k < c.size(); ++k) {
            m_inline.push_back({c[k], OpenWrapper(InlineTop(), c[k])});
            m_run = pugi::xml_node();
        }
    }

    // A text with spaces at an edge is marked to keep them, unless it is the element's own text
    // as read (then the element stays as it was).
    static void SetSpace(pugi::xml_node n, const std::u16string& text, const XmlPiece* piece) {
        if (piece && ToUtf8(text) == piece->node().text().get()) return;
        bool edge = !text.empty() && (text.front() == u' ' || text.back() == u' ' || text.front() == u'\t' ||
                                      text.back() == u'\t');
        if (edge && !n.attribute("xml:space")) n.append_attribute("xml:space") = "preserve";
    }

    void WriteInline(std::size_t i) {
        const Atom& a = m_atoms[i];
        OpenInline(a.chain);
        if (a.fromSimple) {
            m_run = pugi::xml_node();
            if (a.kind == AtomKind::FieldBegin) WriteSimpleHead(i);
            return;
        }
        if (!a.run) {
            m_run = pugi::xml_node();
            if (!a.xml) return;
            pugi::xml_node n = InlineTop().append_copy(a.xml->node());
            if (a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) SetBookmark(n, a);
            return;
        }
        if (!m_run || m_runPiece != a.run) {
            m_run = OpenWrapper(InlineTop(), a.run);
            m_runPiece = a.run;
            m_textPiece = nullptr;
        }
        switch (a.kind) {
            case AtomKind::Text:
            case AtomKind::Instr: {
                if (m_textPiece == a.xml.get() && m_text) {
                    m_textValue += a.text;
                } else {
                    m_text = OpenWrapper(m_run, a.xml);
                    m_textPiece = a.xml.get();
                    m_textValue = a.text;
                }
                m_text.text().set(ToUtf8(m_textValue).c_str());
                SetSpace(m_text, m_textValue, a.xml.get());
                return;
            }
            case AtomKind::FieldBegin: {
                pugi::xml_node n = m_run.append_copy(a.xml->node());
                if (a.dataChanged) {
                    n.remove_child("w:fldData");
                    if (!a.data.empty()) {
                        pugi::xml_node d = n.prepend_child("w:fldData");
                        d.append_attribute("xml:space") = "preserve";
                        d.text().set(EncodeFieldData(a.data).c_str());
                    }
                }
                break;
            }
            default:
                if (a.xml) {
                    pugi::xml_node n = m_run.append_copy(a.xml->node());
                    if (a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) SetBookmark(n, a);
                }
                break;
        }
        m_textPiece = nullptr;
    }

    // A simple field's element carries its code (and data) as attributes of its own.
    void WriteSimpleHead(std::size_t i) {
        const Atom& begin = m_atoms[i];
        pugi::xml_node f = InlineTop();
        std::u16string code;
        for (std::size_t k = i + 1; k < m_atoms.size() && m_atoms[k].kind == AtomKind::Instr && m_atoms[k].fromSimple; ++k)
            code += m_atoms[k].text;
        std::string utf8 = ToUtf8(code);
        if (std::strcmp(f.attribute("w:instr").value(), utf8.c_str()) != 0) {
            if (!f.attribute("w:instr")) f.append_attribute("w:instr");
            f.attribute("w:instr").set_value(utf8.c_str());
        }
        if (begin.dataChanged) {
            f.remove_child("w:fldData");
            if (!begin.data.empty()) {
                pugi::xml_node d = f.prepend_child("w:fldData");
                d.append_attribute("xml:space") = "preserve";
                d.text().set(EncodeFieldData(begin.data).c_str());
            }
        }
    }

    void NumberBookmarks() {
        std::set<long> used;
        long top = 0;
        for (const Atom& a : m_atoms)
            if (a.kind == AtomKind::BookmarkStart && a.xml && a.xml->node().attribute("w:id"))
                top = std::max<long>(top, a.xml->node().attribute("w:id").as_int());
        for (const Atom& a : m_atoms) {
            if (a.kind != AtomKind::BookmarkStart) continue;
            long id = -1;
            if (a.xml && a.xml->node().attribute("w:id")) id = a.xml->node().attribute("w:id").as_int(-1);
            if (id < 0 || used.count(id)) id = ++top;
            used.insert(id);
            m_ids[a.id] = id;
        }
    }

    void SetBookmark(pugi::xml_node n, const Atom& a) {
        auto it = m_ids.find(a.id);
        if (it == m_ids.end()) return;  // an end without start: as it was
        std::string id = std::to_string(it->second);
        if (std::strcmp(n.attribute("w:id").value(), id.c_str()) != 0) {
            if (!n.attribute("w:id")) n.append_attribute("w:id");
            n.attribute("w:id").set_value(id.c_str());
        }
        if (a.kind == AtomKind::BookmarkStart) {
            std::string name = ToUtf8(a.name);
            if (std::strcmp(n.attribute("w:name").value(), name.c_str()) != 0) {
                if (!n.attribute("w:name")) n.append_attribute("w:name");
                n.attribute("w:name").set_value(name.c_str());
            }
        }
    }

    const std::vector<Atom>& m_atoms;
    pugi::xml_node m_body;
    std::vector<std::size_t> m_nextPara;
    std::vector<std::pair<Piece, pugi::xml_node>> m_block;
    std::vector<std::pair<Piece, pugi::xml_node>> m_inline;
    pugi::xml_node m_para, m_run, m_text;
    Piece m_runPiece;
    const XmlPiece* m_textPiece = nullptr;
    std::u16string m_textValue;
    std::map<std::uint64_t, long> m_ids;
};

const char* kMinimalContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";
const char* kMinimalRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const char* kMinimalDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body><w:p/></w:body></w:document>";

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

void DocxFile::New() {
    m_package.entries.clear();
    m_package.Put("[Content_Types].xml", kMinimalContentTypes);
    m_package.Put("_rels/.rels", kMinimalRels);
    m_package.Put(kMainPart, kMinimalDocument);
    std::string error;
    Parse(kMinimalDocument, &error);
    m_story.SetModified(false);
}

bool DocxFile::Parse(const std::string& xml, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), kParseFlags, pugi::encoding_utf8);
    if (!r) {
        if (error) *error = std::string("word/document.xml does not parse: ") + r.description() + " at byte " +
                            std::to_string(r.offset);
        return false;
    }
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) {
            if (error) *error = "word/document.xml declares a document type, which is not allowed";
            return false;
        }
    pugi::xml_node root = doc.document_element();
    pugi::xml_node body = root.child("w:body");
    if (!Is(root, "w:document") || !body) {
        if (error) *error = "word/document.xml holds no w:document with a w:body";
        return false;
    }
    m_story.atoms().clear();
    Reader reader(m_story);
    reader.Block(body, std::make_shared<Chain>());
    while (body.first_child()) body.remove_child(body.first_child());
    m_doc.reset(doc);
    m_body = m_doc.document_element().child("w:body");
    // A story always ends with a paragraph mark.
    bool hasMark = false;
    for (const Atom& a : m_story.atoms())
        if (a.kind == AtomKind::ParaMark) hasMark = true;
    if (!hasMark) {
        Atom mark;
        mark.kind = AtomKind::ParaMark;
        mark.para = NewPiece("w:p");
        mark.chain = std::make_shared<Chain>();
        auto& atoms = m_story.atoms();
        std::size_t at = atoms.size();
        while (at > 0 && atoms[at - 1].kind == AtomKind::BlockKept &&
               std::strcmp(atoms[at - 1].xml->node().name(), "w:sectPr") == 0)
            --at;
        atoms.insert(atoms.begin() + at, std::move(mark));
    }
    m_story.BalanceFields();
    m_story.Changed();
    m_story.SetModified(false);
    return true;
}

bool DocxFile::Load(const std::string& path, std::string* error) {
    Package package;
    if (!ReadPackage(path, &package, error)) return false;
    const PackageEntry* main = package.Find(kMainPart);
    if (!main) {
        if (error) *error = path + " holds no word/document.xml";
        return false;
    }
    std::string xml = main->bytes;
    if (!Parse(xml, error)) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    m_package = std::move(package);
    return true;
}

std::string DocxFile::DocumentXml() {
    while (m_body.first_child()) m_body.remove_child(m_body.first_child());
    Writer w(m_story, m_body);
    w.Write();
    StringWriter out;
    bool hasDecl = m_doc.first_child().type() == pugi::node_declaration;
    m_doc.save(out, "", pugi::format_raw | (hasDecl ? pugi::format_no_declaration : 0), pugi::encoding_utf8);
    while (m_body.first_child()) m_body.remove_child(m_body.first_child());
    return out.out;
}

bool DocxFile::Save(const std::string& path, std::string* error) {
    Package copy = m_package;
    copy.Put(kMainPart, DocumentXml());
    if (!WritePackage(path, copy, error)) return false;
    m_package = std::move(copy);
    m_story.SetModified(false);
    return true;
}

}  // namespace vemo::platform::word
