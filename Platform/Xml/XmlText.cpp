/*
 * Turns XML text into a pugixml tree and back, and moves bytes between files and UTF-8.
 * ReadXmlFile decodes a file to UTF-8, and ParseDocument builds the tree and refuses what the
 * callers must not see. WriteDocument and WriteNode call each other to append markup to a string,
 * which EncodeForSave turns into bytes that WriteFileBytes can store. Nothing is kept between
 * calls; failures come back as false, from ParseDocument with an optional reason.
 */
#include "Platform/Xml/XmlText.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Nesting.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"

namespace vemo::xml {

namespace {

// pugixml's default flags leave out processing instructions, comments, the declaration and the
// doctype. Without the flags here such nodes would be missing when the tree is written out again.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_pi |
                                   pugi::parse_comments | pugi::parse_declaration |
                                   pugi::parse_doctype;

std::wstring Describe(const pugi::xml_parse_result& r) {
    return text::Utf8ToWide(r.description()) + L" at offset " + std::to_wstring(r.offset);
}

void WriteAttributes(std::string& out, const pugi::xml_node& n) {
    for (pugi::xml_attribute a : n.attributes()) {
        out += ' ';
        out += a.name();
        out += "=\"";
        AppendEscaped(out, a.value(), true);
        out += '"';
    }
}

// Looks at direct children only. One text or CDATA child is enough to turn line breaks off, since
// an added CR LF would become part of that element's text.
bool HoldsOnlyMarkup(const pugi::xml_node& n) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) return false;
    return true;
}

}  // namespace

bool ParseDocument(pugi::xml_document& doc, std::string_view utf8, ParseMode mode,
                   std::wstring* error) {
    // parse_fragment makes pugixml keep top-level text and accept input without a root element.
    // The checks below can then refuse both; without it, text after the root would be dropped
    // unnoticed.
    unsigned options = kParseOptions | pugi::parse_fragment;
    if (mode != ParseMode::Markup) options |= pugi::parse_eol | pugi::parse_wconv_attribute;
    options |= mode == ParseMode::DomPreserve ? pugi::parse_ws_pcdata : pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result r =
        doc.load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
    std::wstring why;
    if (!r) {
        why = Describe(r);
    } else if (!text::TreeNestingWithin<pugi::xml_node>(doc)) {
        // The tree is walked by recursion later on (writing it out, reading text): a deeper
        // document is refused here.
        why = L"elements nested deeper than " + std::to_wstring(text::kMaxNesting) + L" levels";
    } else {
        int roots = 0;
        for (pugi::xml_node c : doc.children()) {
            if (c.type() == pugi::node_element) {
                ++roots;
            } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                std::string_view v = c.value();
                if (v.find_first_not_of(" \t\r\n") != std::string_view::npos) {
                    why = L"text outside the root element";
                }
            }
        }
        // These overwrite an earlier reason: for "not xml" the loop reports text outside the root,
        // then roots is 0 and the message becomes the missing root element.
        if (roots == 0) why = L"no root element";
        if (roots > 1) why = L"more than one root element";
    }
    if (!why.empty()) {
        doc.reset();
        if (error) *error = why;
        return false;
    }
    // White space around the root element is not part of the document.
    for (pugi::xml_node c = doc.first_child(); c;) {
        // The next sibling is read first because remove_child frees c. Text still here is blank,
        // as the check above refused anything else.
        pugi::xml_node next = c.next_sibling();
        if (c.type() == pugi::node_pcdata) doc.remove_child(c);
        c = next;
    }
    if (error) error->clear();
    return true;
}

// A byte-order mark wins over a declaration that disagrees with it. utf8 is assigned only on the
// paths that return true.
bool ReadXmlFile(std::wstring_view path, std::string& utf8) {
    std::ifstream f(platform::NativePath(path), std::ios::binary);
    if (!f) return false;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return false;
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        utf8 = bytes.substr(3);
        return true;
    }
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
        bool le = at(0) == 0xFF;
        std::u16string units;
        // Skips the two mark bytes and joins pairs: 2D 4E in little-endian order gives 0x4E2D. An
        // odd byte at the end is ignored.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(le ? at(i) | (at(i + 1) << 8)
                                                     : (at(i) << 8) | at(i + 1)));
        utf8 = text::WideToUtf8(text::Utf16ToWide(units));
        return true;
    }
    std::string enc = DeclaredEncoding(bytes);
    std::wstring wide;
    if (!enc.empty() && !IsUtf8Charset(enc) && DecodeCharset(bytes, enc, wide)) {
        utf8 = text::WideToUtf8(wide);
        return true;
    }
    utf8 = std::move(bytes);
    return true;
}

bool WriteFileBytes(std::wstring_view path, std::string_view bytes) {
    std::string native = platform::NativePath(path);
    if (native.empty()) return false;
    std::ofstream f(native, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer and sets the fail bit if that goes wrong, so the result is tested
    // only afterwards.
    f.close();
    return !f.fail();
}

std::string EncodeForSave(const std::string& utf8) {
    std::string enc = DeclaredEncoding(utf8);
    UINT cp = CodePageOfCharset(enc);
    if (enc.empty() || cp == 0 || cp == CP_UTF8) return utf8;
    std::wstring wide = text::Utf8ToWide(utf8);
    if (cp == 1200 || cp == 1201) {
        std::string bytes = cp == 1200 ? "\xFF\xFE" : "\xFE\xFF";
        // Goes by UTF-16 unit, so each half of a surrogate pair is ordered by itself. U+4E2D
        // becomes 2D 4E for 1200 and 4E 2D for 1201.
        for (char16_t u : text::WideToUtf16(wide)) {
            char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
            bytes += cp == 1200 ? lo : hi;
            bytes += cp == 1200 ? hi : lo;
        }
        return bytes;
    }
    bool lossless = false;
    std::string bytes = text::ConvertToCodePage(wide, cp, &lossless);
    if (lossless) return bytes;
    // Name UTF-8 in the declaration instead.
    size_t end = utf8.find("?>");
    // q is the opening quote after the word and e the matching closing one; npos is passed along
    // when a step finds nothing. A closing quote beyond the declaration's end belongs to other
    // content, so the text is returned as it is. Only the name between the quotes changes, which
    // keeps the quote style.
    size_t p = utf8.find("encoding");
    size_t q = p == std::string::npos ? p : utf8.find_first_of("\"'", p);
    size_t e = q == std::string::npos ? q : utf8.find(utf8[q], q + 1);
    if (e == std::string::npos || e > end) return utf8;
    return utf8.substr(0, q + 1) + "UTF-8" + utf8.substr(e);
}

// Going byte by byte suits UTF-8, as the bytes of a multi-byte character are 0x80 or above and
// match no case here.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (attribute) out += "&quot;";
                else out += c;
                break;
            case '\'':
                if (attribute) out += "&apos;";
                else out += c;
                break;
            default: out += c;
        }
    }
}

// Recursion follows the depth of the tree; for parsed documents the nesting limit in ParseDocument
// bounds it.
void WriteNode(std::string& out, pugi::xml_node n, Layout layout) {
    switch (n.type()) {
        case pugi::node_element: {
            out += '<';
            out += n.name();
            WriteAttributes(out, n);
            if (!n.first_child()) {
                out += "/>";
                break;
            }
            out += '>';
            bool lines = layout == Layout::Markup && HoldsOnlyMarkup(n);
            if (lines) out += "\r\n";
            for (pugi::xml_node c : n.children()) {
                WriteNode(out, c, layout);
                if (lines) out += "\r\n";
            }
            out += "</";
            out += n.name();
            out += '>';
            break;
        }
        case pugi::node_pcdata: AppendEscaped(out, n.value(), false); break;
        case pugi::node_cdata: {
            // "]]>" cannot stand inside one section: split it over two.
            std::string_view v = n.value();
            out += "<![CDATA[";
            // The cut falls before the closing angle bracket. For "a]]>b" p is 1: the first
            // section gets "a]]", the next one ">b", and a reader joins them to the same text.
            for (size_t p; (p = v.find("]]>")) != std::string_view::npos; v = v.substr(p + 2)) {
                out.append(v.substr(0, p + 2));
                out += "]]><![CDATA[";
            }
            out.append(v);
            out += "]]>";
            break;
        }
        case pugi::node_comment:
            out += "<!--";
            out += n.value();
            out += "-->";
            break;
        case pugi::node_pi:
            out += "<?";
            out += n.name();
            if (*n.value()) {
                out += ' ';
                out += n.value();
            }
            out += "?>";
            break;
        case pugi::node_declaration:
            out += "<?";
            out += n.name();
            WriteAttributes(out, n);
            out += "?>";
            break;
        case pugi::node_doctype:
            out += "<!DOCTYPE ";
            out += n.value();
            out += '>';
            break;
        case pugi::node_document:
            WriteDocument(out, n, layout);
            break;
        default: break;
    }
}

void WriteDocument(std::string& out, const pugi::xml_node& doc, Layout layout) {
    for (pugi::xml_node c : doc.children()) {
        WriteNode(out, c, layout);
        out += "\r\n";
    }
}

bool IsXmlName(std::string_view name) {
    if (name.empty()) return false;
    // Accepting bytes from 0x80 up admits non-ASCII characters without decoding them. The
    // parameter is unsigned because isalpha and isdigit are undefined for negative values other
    // than EOF.
    auto start = [](unsigned char c) {
        return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
    };
    auto rest = [&](unsigned char c) {
        return start(c) || std::isdigit(c) || c == '-' || c == '.';
    };
    if (!start(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name.substr(1))
        if (!rest(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace vemo::xml
