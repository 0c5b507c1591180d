#include "Platform/Word/Docx.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "Platform/System/Base64.h"

namespace vemo::platform::word {

void WordLog(const std::string& line) {
    std::fprintf(stderr, "word: %s\n", line.c_str());
    std::fflush(stderr);
}

bool DecodeFieldData(const std::string& text, std::u16string* data) {
    std::string bytes;
    data->clear();
    // Base64 without line breaks is written; white space is skipped when read.
    if (!Base64DecodeStrict(text, bytes, true) || bytes.size() % 2 != 0) return false;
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
// Blank text between elements is kept: a pretty-printed part is written back as it was laid out.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                 pugi::parse_comments | pugi::parse_ws_pcdata | pugi::parse_doctype;

const char* kMainNamespaces[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                 "http://purl.oclc.org/ooxml/wordprocessingml/main"};

bool IsMainNamespace(const char* uri) {
    for (const char* n : kMainNamespaces)
        if (std::strcmp(uri, n) == 0) return true;
    return false;
}

// The prefix the root element's name carries ("" for none) and whether it names the
// WordprocessingML namespace there.
bool RootPrefix(pugi::xml_node root, std::string* prefix) {
    const std::string name = root.name();
    const std::size_t colon = name.find(':');
    *prefix = colon == std::string::npos ? "" : name.substr(0, colon);
    const std::string decl = prefix->empty() ? "xmlns" : "xmlns:" + *prefix;
    return IsMainNamespace(root.attribute(decl.c_str()).value());
}

// Renames the elements and attributes of one prefix to another ("" stands for the default
// namespace: elements without a prefix, and the attributes without one on those elements, as
// such documents write them). The walk keeps its own stack, so nesting of any depth is renamed.
void RenamePrefix(pugi::xml_node root, const std::string& from, const std::string& to) {
    const std::string fromColon = from.empty() ? "" : from + ":";
    const std::string toColon = to.empty() ? "" : to + ":";
    auto rename = [&](const char* name, std::string* out) {
        const std::string_view n(name);
        const std::size_t colon = n.find(':');
        if (from.empty()) {
            if (colon != std::string_view::npos || n.rfind("xmlns", 0) == 0) return false;
            *out = toColon + name;
            return true;
        }
        if (colon == std::string_view::npos || n.substr(0, colon + 1) != fromColon) return false;
        *out = toColon + std::string(n.substr(colon + 1));
        return true;
    };
    std::string renamed;
    for (pugi::xml_node n = root; n;) {
        if (n.type() == pugi::node_element) {
            const bool element = rename(n.name(), &renamed);
            if (element) n.set_name(renamed.c_str());
            if (element || !from.empty())
                for (pugi::xml_attribute a : n.attributes())
                    if (rename(a.name(), &renamed)) a.set_name(renamed.c_str());
        }
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n != root && !n.next_sibling()) n = n.parent();
        if (n == root) break;
        n = n.next_sibling();
    }
}

// The story's body: the last w:body of the document (a malformed file may hold several; the
// others are kept as they stand).
pugi::xml_node LastBody(pugi::xml_node root) {
    pugi::xml_node body;
    for (pugi::xml_node c = root.child("w:body"); c; c = c.next_sibling("w:body")) body = c;
    return body;
}

bool Is(pugi::xml_node n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Wrappers nested deeper than this (a hostile document) are kept whole, not taken apart.
constexpr std::size_t kMaxNesting = 64;
// Elements of the document part (with declarations, comments and processing instructions:
// every node a tag opens). A document of 12.5 MB holds about 220,000.
constexpr std::size_t kMaxElements = 2000000;
// What the model of a document may take in memory, the package it came in with it: a loaded
// document stays within about a gigabyte whatever its part holds.
constexpr unsigned long long kMaxModelBytes = 1024ull << 20;

// What a part holds that the model keeps, counted from its bytes before it is parsed.
struct PartShape {
    unsigned long long bytes = 0;
    unsigned long long elements = 0;    // every node a tag opens
    unsigned long long attributes = 0;  // of elements, declarations and processing instructions
    unsigned long long textRuns = 0;    // text between tags (comments and CDATA sections too)
    unsigned long long storyTextBytes = 0;  // the text of w:t and w:instrText (any prefix)
    bool whole = true;  // false: the count stopped once past a bound

    // The bytes the model takes for it, as measured: the part and its parsed copy (three times
    // its bytes), an element of the story (a paragraph, a run, a tab) about 340 bytes whether
    // its content is taken apart or kept, a text node 140, an attribute 100 and a byte of the
    // story's text 8 more (its atoms' UTF-16 beside the part).
    unsigned long long ModelBytes() const {
        return 3 * bytes + 340 * elements + 140 * textRuns + 100 * attributes + 8 * storyTextBytes;
    }
};

// One pass over the part's bytes; past kMaxElements elements (or kMaxModelBytes) it stops, the
// part refused anyway.
PartShape ShapeOf(const std::string& xml) {
    PartShape shape;
    shape.bytes = xml.size();
    const char* const begin = xml.data();
    const char* const end = begin + xml.size();
    auto find = [&](const char* from, const char* what) -> const char* {
        const std::string_view rest(from, static_cast<std::size_t>(end - from));
        const std::size_t at = rest.find(what);
        return at == std::string_view::npos ? end : from + at + std::strlen(what);
    };
    bool storyText = false;  // the last tag opened a w:t or w:instrText
    auto text = [&](const char* from, const char* to, bool story) {
        if (to <= from) return;
        ++shape.textRuns;
        if (story) shape.storyTextBytes += static_cast<unsigned long long>(to - from);
    };
    const char* at = begin;
    for (;;) {
        if (shape.elements > kMaxElements || shape.ModelBytes() > kMaxModelBytes) {
            shape.whole = false;
            break;
        }
        if (at >= end) break;
        const char* lt = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
        text(at, lt ? lt : end, storyText);
        if (!lt) break;
        storyText = false;
        const std::string_view tag(lt, static_cast<std::size_t>(end - lt));
        if (tag.compare(0, 4, "<!--") == 0 || tag.compare(0, 9, "<![CDATA[") == 0) {
            const bool comment = tag[1] == '-';
            at = find(lt + (comment ? 4 : 9), comment ? "-->" : "]]>");
            ++shape.elements;
            text(lt + (comment ? 4 : 9), at, false);
            continue;
        }
        const bool closing = tag.size() > 1 && tag[1] == '/';
        if (!closing) ++shape.elements;
        const std::size_t nameEnd = std::min(tag.find_first_of(" \t\r\n/>", 1), tag.size());
        std::string_view name = tag.substr(1, nameEnd - 1);
        if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
        // The tag's attributes, each one "=" outside quoted values (a quoted value may hold ">").
        char quote = 0;
        const char* c = lt + nameEnd;
        for (; c < end; ++c) {
            if (quote) {
                if (*c == quote) quote = 0;
            } else if (*c == '"' || *c == '\'') {
                quote = *c;
            } else if (*c == '=') {
                ++shape.attributes;
            } else if (*c == '>') {
                break;
            }
        }
        storyText = !closing && c < end && c[-1] != '/' && (name == "t" || name == "instrText");
        at = c < end ? c + 1 : end;
    }
    return shape;
}

// Why a document part (in a package whose other parts hold otherBytes) is not taken, in the
// words of a load ("word/document.xml holds ...") or of a save ("the document would hold ...");
// empty when it is taken.
std::string PartRefusal(const std::string& xml, unsigned long long otherBytes, bool saving) {
    const PartShape shape = ShapeOf(xml);
    const std::string subject = saving ? "the document would " : std::string(kMainPart) + " ";
    const std::string after = saving ? " in " + std::string(kMainPart) + ", which does not open again; it is not saved" : "";
    if (shape.elements > kMaxElements)
        return subject + (saving ? "hold" : "holds") + " more than " + std::to_string(kMaxElements) + " elements" + after;
    const unsigned long long bytes = shape.ModelBytes() + otherBytes;
    if (bytes > kMaxModelBytes) {
        const std::string limit = std::to_string(kMaxModelBytes >> 20) + " MB";
        return subject + (saving ? "take " : "would take ") +
               (shape.whole ? "about " + std::to_string(bytes >> 20) + " MB of memory, more than the " + limit
                            : "more than the " + limit + " of memory") +
               " a document may (its elements, attributes and text" +
               (otherBytes > 0 ? ", with the package's other parts)" : ")") + after;
    }
    return "";
}

// The bytes of the package's parts but one.
unsigned long long OtherPartBytes(const Package& package, const std::string& but) {
    unsigned long long sum = 0;
    for (const PackageEntry& e : package.entries)
        if (e.name != but) sum += e.bytes.size();
    return sum;
}

bool IsObjectName(const char* n) {
    static const char* names[] = {"w:tab", "w:br", "w:cr", "w:sym", "w:noBreakHyphen", "w:softHyphen", "w:drawing",
                                  "w:pict", "w:object", "w:footnoteReference", "w:endnoteReference", "w:ptab",
                                  "mc:AlternateContent", "w:separator", "w:continuationSeparator"};
    for (const char* k : names)
        if (std::strcmp(n, k) == 0) return true;
    return false;
}

// Inline wrappers and the property child each keeps before its content (*prop, null for none).
bool InlineWrapper(pugi::xml_node n, Piece* piece, const char** prop) {
    *prop = nullptr;
    if (Is(n, "w:hyperlink") || Is(n, "w:ins") || Is(n, "w:del") || Is(n, "w:moveTo") || Is(n, "w:moveFrom") ||
        Is(n, "w:dir") || Is(n, "w:bdo") || Is(n, "w:sdtContent")) {
        *piece = ShallowPiece(n, {});
        return true;
    }
    if (Is(n, "w:smartTag")) *prop = "w:smartTagPr";
    else if (Is(n, "w:customXml")) *prop = "w:customXmlPr";
    else return false;
    *piece = ShallowPiece(n, {*prop});
    return true;
}

// The children of a node that are not its property child prop (and the blank text before it).
template <class F>
void ContentOf(pugi::xml_node n, const char* prop, F&& f) {
    if (prop) ForContent(n, {prop}, f);
    else ForContent(n, {}, f);
}

using ChainRef = std::shared_ptr<const Chain>;

class Reader {
public:
    explicit Reader(Story& story) : m_story(story), m_atoms(story.atoms()) {}

    // Block content (of the body, a cell, a content control or custom XML): paragraphs,
    // tables, block content controls and what is kept as it stands.
    void Block(pugi::xml_node parent, std::initializer_list<const char*> own, const ChainRef& chain) {
        ForContent(parent, own, [&](pugi::xml_node c) {
            if (c.type() != pugi::node_element) {
                BlockKeep(c, chain);
            } else if (Is(c, "w:p")) {
                Paragraph(c, chain);
                RemoveTree(c);  // read: the parsed part need not hold it beside the model
            } else if (chain->size() >= kMaxNesting && (Is(c, "w:tbl") || Is(c, "w:sdt") || Is(c, "w:customXml"))) {
                BlockKeep(c, chain);  // nested too deep to take apart: kept whole
            } else if (Is(c, "w:tbl")) {
                Rows(c, {"w:tblPr", "w:tblGrid"}, Extend(chain, ShallowPiece(c, {"w:tblPr", "w:tblGrid"})));
            } else if (Is(c, "w:sdt") && c.child("w:sdtContent")) {
                ChainRef content;
                pugi::xml_node node = Control(c, chain, &content);
                Block(node, {}, content);
            } else if (Is(c, "w:customXml")) {
                Block(c, {"w:customXmlPr"}, Extend(chain, ShallowPiece(c, {"w:customXmlPr"})));
            } else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) {
                Bookmark(c, nullptr, chain, true);
            } else {
                BlockKeep(c, chain);
            }
        });
    }

private:
    ChainRef Extend(const ChainRef& chain, Piece p) {
        auto c = std::make_shared<Chain>(*chain);
        c->push_back(std::move(p));
        return c;
    }

    // A content control with its content (w:sdtContent): the chain of both, and the content
    // element whose children the caller takes apart.
    pugi::xml_node Control(pugi::xml_node sdt, const ChainRef& chain, ChainRef* inner) {
        pugi::xml_node content = sdt.child("w:sdtContent");
        Piece piece = ShallowPiece(sdt, {"w:sdtPr", "w:sdtEndPr"});
        const pugi::xml_node last = LastProperty(sdt, {"w:sdtPr", "w:sdtEndPr"});
        for (pugi::xml_node n = last ? last.next_sibling() : sdt.first_child(); n && n != content; n = n.next_sibling())
            if (IsBlankText(n)) piece->node().append_copy(n);
        for (pugi::xml_node n = content.next_sibling(); n; n = n.next_sibling())
            if (IsBlankText(n)) piece->tail += n.value();
        *inner = Extend(Extend(chain, std::move(piece)), ShallowPiece(content, {}));
        return content;
    }

    // The rows of a table, also inside row-level content controls and custom XML.
    void Rows(pugi::xml_node parent, std::initializer_list<const char*> own, const ChainRef& chain) {
        ForContent(parent, own, [&](pugi::xml_node r) {
            if (Is(r, "w:tr")) {
                auto tr = Extend(chain, ShallowPiece(r, {"w:tblPrEx", "w:trPr"}));
                Cells(r, {"w:tblPrEx", "w:trPr"}, tr);
                Atom end;
                end.kind = AtomKind::RowEnd;
                end.chain = tr;
                m_atoms.push_back(std::move(end));
            } else if (chain->size() < kMaxNesting && Is(r, "w:sdt") && r.child("w:sdtContent")) {
                ChainRef content;
                pugi::xml_node node = Control(r, chain, &content);
                Rows(node, {}, content);
            } else if (chain->size() < kMaxNesting && Is(r, "w:customXml")) {
                Rows(r, {"w:customXmlPr"}, Extend(chain, ShallowPiece(r, {"w:customXmlPr"})));
            } else {
                BlockKeep(r, chain);
            }
        });
    }

    // The cells of a row, also inside cell-level content controls and custom XML.
    void Cells(pugi::xml_node parent, std::initializer_list<const char*> own, const ChainRef& chain) {
        ForContent(parent, own, [&](pugi::xml_node cell) {
            if (Is(cell, "w:tc")) {
                Block(cell, {"w:tcPr"}, Extend(chain, ShallowPiece(cell, {"w:tcPr"})));
            } else if (chain->size() < kMaxNesting && Is(cell, "w:sdt") && cell.child("w:sdtContent")) {
                ChainRef content;
                pugi::xml_node node = Control(cell, chain, &content);
                Cells(node, {}, content);
            } else if (chain->size() < kMaxNesting && Is(cell, "w:customXml")) {
                Cells(cell, {"w:customXmlPr"}, Extend(chain, ShallowPiece(cell, {"w:customXmlPr"})));
            } else {
                BlockKeep(cell, chain);
            }
        });
    }

    void BlockKeep(pugi::xml_node n, const ChainRef& chain) {
        Atom a;
        a.kind = AtomKind::BlockKept;
        a.xml = CopyPiece(n);
        a.chain = chain;
        m_atoms.push_back(std::move(a));
    }

    void Paragraph(pugi::xml_node p, const ChainRef& block) {
        Inline(p, "w:pPr", std::make_shared<Chain>());
        Atom mark;
        mark.kind = AtomKind::ParaMark;
        mark.para = ShallowPiece(p, {"w:pPr"});
        mark.chain = block;
        m_atoms.push_back(std::move(mark));
    }

    void Bookmark(pugi::xml_node n, const Piece& run, const ChainRef& chain, bool block) {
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

    void Kept(pugi::xml_node n, const Piece& run, const ChainRef& chain) {
        Atom a;
        a.kind = AtomKind::Kept;
        if (n) a.xml = CopyPiece(n);
        a.run = run;
        a.chain = chain;
        m_atoms.push_back(std::move(a));
    }

    // Inline content of a paragraph or an inline wrapper (prop: the parent's property child).
    void Inline(pugi::xml_node parent, const char* prop, const ChainRef& chain) {
        std::size_t before = m_atoms.size();
        ContentOf(parent, prop, [&](pugi::xml_node c) {
            if (c.type() != pugi::node_element) {
                Kept(c, nullptr, chain);
                return;
            }
            Piece wrapper;
            const char* wrapperProp = nullptr;
            if (chain->size() >= kMaxNesting && !Is(c, "w:r") && !Is(c, "w:bookmarkStart") && !Is(c, "w:bookmarkEnd")) {
                Kept(c, nullptr, chain);  // nested too deep to take apart: kept whole
            } else if (Is(c, "w:r")) {
                Run(c, chain);
                RemoveTree(c);
            } else if (Is(c, "w:sdt")) {
                if (c.child("w:sdtContent")) {
                    ChainRef content;
                    pugi::xml_node node = Control(c, chain, &content);
                    Inline(node, nullptr, content);
                } else {
                    Kept(pugi::xml_node(), nullptr, Extend(chain, ShallowPiece(c, {"w:sdtPr", "w:sdtEndPr"})));
                }
            } else if (InlineWrapper(c, &wrapper, &wrapperProp)) {
                Inline(c, wrapperProp, Extend(chain, wrapper));
            } else if (Is(c, "w:fldSimple")) {
                SimpleField(c, chain);
            } else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) {
                Bookmark(c, nullptr, chain, false);
            } else {
                Kept(c, nullptr, chain);
            }
        });
        if (m_atoms.size() == before && !chain->empty()) Kept(pugi::xml_node(), nullptr, chain);
    }

    void SimpleField(pugi::xml_node f, const ChainRef& chain) {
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
        ForContent(f, {"w:fldData"}, [&](pugi::xml_node c) {
            Piece wrapper;
            const char* wrapperProp = nullptr;
            if (Is(c, "w:r")) Run(c, inner);
            else if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) Bookmark(c, nullptr, inner, false);
            else if (inner->size() < kMaxNesting && InlineWrapper(c, &wrapper, &wrapperProp))
                Inline(c, wrapperProp, Extend(inner, wrapper));
            else Kept(c, nullptr, inner);
        });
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
        ForContent(r, {"w:rPr"}, [&](pugi::xml_node c) {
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
                a.xml = ObjectPiece(c);
            } else {
                a.kind = AtomKind::Kept;  // w:delText, w:delInstrText, w:lastRenderedPageBreak ...
                a.xml = CopyPiece(c);
            }
            m_atoms.push_back(std::move(a));
            RemoveTree(c);
        });
        if (m_atoms.size() == before) Kept(pugi::xml_node(), run, chain);  // an empty run
    }

    // The element of an object. Objects' elements are only read and written out again, so
    // those of one name without attributes or content (a plain tab or break) share one: a
    // line of tabs costs the atoms only.
    Piece ObjectPiece(pugi::xml_node c) {
        if (c.first_attribute() || c.first_child()) return CopyPiece(c);
        Piece& plain = m_plainObjects[c.name()];
        if (!plain) plain = CopyPiece(c);
        return plain;
    }

    Story& m_story;
    AtomList& m_atoms;
    std::map<std::string, std::uint64_t> m_openBookmarks;
    std::map<std::string, Piece> m_plainObjects;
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
            // A mark the reader added to a story whose content is all kept whole: written
            // once its paragraph holds something.
            if (!m_para && a.kind == AtomKind::ParaMark && a.synthetic) continue;
            if (!m_para) OpenParagraph(i);
            if (a.kind == AtomKind::ParaMark) {
                m_para = pugi::xml_node();
                CloseInline(0);
                m_run = pugi::xml_node();
                continue;
            }
            WriteInline(i);
        }
        CloseInline(0);
        CloseBlock(0);
    }

private:
    pugi::xml_node Top() { return m_block.empty() ? m_body : m_block.back().second; }

    using Open = std::vector<std::pair<Piece, pugi::xml_node>>;
    // Closes the open wrappers past the first n, each with the blank text it ends with.
    static void Close(Open& open, std::size_t n) {
        while (open.size() > n) {
            auto [piece, node] = open.back();
            if (!piece->tail.empty()) node.append_child(pugi::node_pcdata).set_value(piece->tail.c_str());
            open.pop_back();
        }
    }
    void CloseBlock(std::size_t n) { Close(m_block, n); }
    void CloseInline(std::size_t n) { Close(m_inline, n); }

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
        CloseBlock(common);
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
        CloseInline(0);
        m_run = pugi::xml_node();
    }

    pugi::xml_node InlineTop() { return m_inline.empty() ? m_para : m_inline.back().second; }

    void OpenInline(const std::shared_ptr<const Chain>& chain) {
        static const Chain empty;
        const Chain& c = chain ? *chain : empty;
        std::size_t common = 0;
        while (common < m_inline.size() && common < c.size() && m_inline[common].first == c[common]) ++common;
        if (common < m_inline.size()) m_run = pugi::xml_node();
        CloseInline(common);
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

    // A bookmark's number as written (digits only), else -1.
    static long NumberOf(const Atom& a) {
        if (!a.xml) return -1;
        const std::string v = a.xml->node().attribute("w:id").value();
        if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stol(v);
    }

    // Starts keep their numbers; one without a number of its own, or one another start has,
    // gets a number no mark of the story has (a stray end keeps its number, and is matched by
    // nothing it was not matched by when read).
    void NumberBookmarks() {
        std::set<long> used;
        long top = 0;
        for (const Atom& a : m_atoms)
            if (a.kind == AtomKind::BookmarkStart || a.kind == AtomKind::BookmarkEnd) top = std::max(top, NumberOf(a));
        for (const Atom& a : m_atoms) {
            if (a.kind != AtomKind::BookmarkStart) continue;
            long id = NumberOf(a);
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

    const AtomList& m_atoms;
    pugi::xml_node m_body;
    std::vector<std::size_t> m_nextPara;
    Open m_block;
    Open m_inline;
    pugi::xml_node m_para, m_run, m_text;
    Piece m_runPiece;
    const XmlPiece* m_textPiece = nullptr;
    std::u16string m_textValue;
    std::map<std::uint64_t, long> m_ids;
};

// A new document: A4 pages with the margins of the product's locale, and one normal style
// (the locale's fonts: SimSun for Chinese, Times New Roman for Latin text, 10.5 pt) that
// every paragraph without a style of its own takes; the headings and the table grid are
// based on it.
const char* kNewContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";
const char* kNewRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";
const char* kNewDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/></Relationships>";
const char* kNewStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr>"
    "<w:rFonts w:ascii=\"Times New Roman\" w:eastAsia=\"宋体\" w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/>"
    "<w:kern w:val=\"2\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"24\"/>"
    "<w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\" w:bidi=\"ar-SA\"/>"
    "</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:widowControl w:val=\"0\"/><w:jc w:val=\"both\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"0\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"44\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"1\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading3\"><w:name w:val=\"heading 3\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"2\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"30\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading4\"><w:name w:val=\"heading 4\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"3\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading5\"><w:name w:val=\"heading 5\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"4\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading6\"><w:name w:val=\"heading 6\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/>"
    "<w:outlineLvl w:val=\"5\"/></w:pPr><w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TableGrid\"><w:name w:val=\"Table Grid\"/><w:tblPr><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:left w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:right w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/><w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>"
    "</w:tblBorders></w:tblPr></w:style>"
    "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
    "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>"
    "</w:styles>";
const char* kNewDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"851\" w:footer=\"992\" "
    "w:gutter=\"0\"/><w:cols w:space=\"425\"/><w:docGrid w:type=\"lines\" w:linePitch=\"312\"/></w:sectPr>"
    "</w:body></w:document>";

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

void DocxFile::New() {
    m_package.entries.clear();
    m_package.Put("[Content_Types].xml", kNewContentTypes);
    m_package.Put("_rels/.rels", kNewRels);
    m_package.Put(kMainPart, kNewDocument);
    m_package.Put("word/_rels/document.xml.rels", kNewDocumentRels);
    m_package.Put("word/styles.xml", kNewStyles);
    std::string error;
    Parse(kNewDocument, &error);
    m_story.SetModified(false);
}

bool DocxFile::Parse(const std::string& xml, std::string* error, unsigned long long otherBytes) {
    // A part the model would take more than a document may of (its elements, attributes and
    // text) is refused before it is parsed.
    if (const std::string why = PartRefusal(xml, otherBytes, false); !why.empty()) {
        if (error) *error = why;
        return false;
    }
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
    // The WordprocessingML elements are known by their namespace, whatever prefix names it
    // (another prefix or the default namespace, as some converters write): the model works on
    // "w:" and the part is written back with the prefix it had.
    pugi::xml_node root = doc.document_element();
    std::string prefix;
    if (!RootPrefix(root, &prefix)) prefix = "w";
    if (prefix != "w") RenamePrefix(root, prefix, "w");
    pugi::xml_node body = LastBody(root);
    if (!Is(root, "w:document") || !body) {
        if (error) *error = "word/document.xml holds no w:document with a w:body";
        return false;
    }
    // The atoms fill chunks of their own size one after the other (none is moved while the
    // story grows).
    m_story.atoms().clear();
    Reader reader(m_story);
    reader.Block(body, {}, std::make_shared<Chain>());
    RemoveChildren(body);
    m_doc.reset(doc);
    m_prefix = prefix;
    // The layout between the declaration and the root element (not a node of the tree).
    m_afterDeclaration.clear();
    if (doc.first_child().type() == pugi::node_declaration) {
        const std::size_t end = xml.find("?>");
        const std::size_t root = end == std::string::npos ? end : xml.find('<', end + 2);
        if (root != std::string::npos && root - end - 2 <= 16) {
            const std::string gap = xml.substr(end + 2, root - end - 2);
            if (gap.find_first_not_of(" \t\r\n") == std::string::npos) m_afterDeclaration = gap;
        }
    }
    m_body = LastBody(m_doc.document_element());
    // A story always ends with a paragraph mark.
    bool hasMark = false;
    for (const Atom& a : m_story.atoms())
        if (a.kind == AtomKind::ParaMark) hasMark = true;
    if (!hasMark) {
        Atom mark;
        mark.kind = AtomKind::ParaMark;
        mark.para = NewPiece("w:p");
        mark.chain = std::make_shared<Chain>();
        mark.synthetic = true;
        auto& atoms = m_story.atoms();
        std::size_t at = atoms.size();
        while (at > 0 && atoms[at - 1].kind == AtomKind::BlockKept &&
               (std::strcmp(atoms[at - 1].xml->node().name(), "w:sectPr") == 0 || IsBlankText(atoms[at - 1].xml->node())))
            --at;
        atoms.insert(at, std::move(mark));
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
    const std::string& xml = main->bytes;
    if (!Parse(xml, error, OtherPartBytes(package, kMainPart))) {
        if (error) *error = path + ": " + *error;
        return false;
    }
    m_package = std::move(package);
    return true;
}

std::string DocxFile::DocumentXml() {
    RemoveChildren(m_body);
    Writer w(m_story, m_body);
    w.Write();
    StringWriter out;
    bool hasDecl = m_doc.first_child().type() == pugi::node_declaration;
    const unsigned flags = pugi::format_raw | (hasDecl ? pugi::format_no_declaration : 0);
    if (m_prefix == "w") {
        m_doc.save(out, "", flags, pugi::encoding_utf8);
    } else {
        pugi::xml_document copy;
        copy.reset(m_doc);
        RenamePrefix(copy.document_element(), "w", m_prefix);
        copy.save(out, "", flags, pugi::encoding_utf8);
    }
    RemoveChildren(m_body);
    if (hasDecl && !m_afterDeclaration.empty()) {
        const std::size_t end = out.out.find("?>");
        if (end != std::string::npos) out.out.insert(end + 2, m_afterDeclaration);
    }
    return out.out;
}

bool DocxFile::Save(const std::string& path, std::string* error) {
    std::string xml = DocumentXml();
    // What would not open again is not written (simple fields are written as complex ones, of
    // several elements each; text typed into the document grows it).
    if (const std::string why = PartRefusal(xml, OtherPartBytes(m_package, kMainPart), true); !why.empty()) {
        if (error) *error = why;
        return false;
    }
    if (!m_package.Find(kMainPart)) m_package.Put(kMainPart, "");
    if (!WritePackage(path, m_package, kMainPart, xml, error)) return false;
    m_package.Put(kMainPart, std::move(xml));
    m_story.SetModified(false);
    return true;
}

}  // namespace vemo::platform::word
