// The citation XML of the add-in's citation fields, the field code and the record key.

#include <cwctype>
#include <pugixml.hpp>

#include "Header/CiteForge/StyleFields.h"
#include "Header/Records/Doi.h"
#include "Header/Records/CitationElements.h"
#include "Code/WordLinkX64/CitationData.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/System/Digest.h"
#include "Platform/Text/Utf8.h"

namespace wordlink {

namespace {

// The 41 record elements of a Literal, in their order; Locked, VunID and LiterGuid follow.
const auto& kElements = kCitationElements;

std::string Utf8(const std::wstring& s) {
    std::string out;
    vemo::text::AppendUtf8(s, out);
    return out;
}
// A null pointer is read as empty text, so callers can pass a library string without testing it.
std::wstring Wide(const char* s) {
    std::wstring out;
    vemo::text::AppendWideFromUtf8(s ? s : "", out);
    return out;
}

// Quotes are escaped for attribute values alone; in element text they stay as typed. So a"b
// becomes a&quot;b in the id attribute and stays a"b inside an element.
void AppendEscaped(std::wstring& out, const std::wstring& text, bool attribute) {
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': if (attribute) out += L"&quot;"; else out += c; break;
            case L'\'': if (attribute) out += L"&apos;"; else out += c; break;
            default: out += c;
        }
    }
}

// An empty value still writes its element, in the closed form and with the xml:space attribute if
// asked for, so a Literal keeps the same set of elements whatever its record holds.
void AppendElement(std::wstring& out, const char* name, const std::wstring& value, bool preserve) {
    const std::wstring n = Wide(name);
    out += L"\r\n<" + n;
    if (preserve) out += L" xml:space=\"preserve\"";
    if (value.empty()) {
        out += L"/>";
        return;
    }
    out += L">";
    AppendEscaped(out, value, false);
    out += L"</" + n + L">";
}

// Parsed without DTD processing: pugixml never loads external entities, and parse_doctype is
// left out so a DOCTYPE is skipped, not interpreted. Escapes are the five XML ones and
// character references only.
constexpr unsigned kParseOptions = pugi::parse_default & ~pugi::parse_doctype;

// load_buffer copies the bytes, so the document outlives the local string. It also resets the
// document first, which lets a caller parse repaired text into the same one after a failure.
bool Parse(const std::wstring& text, pugi::xml_document& doc) {
    const std::string utf8 = Utf8(text);
    return static_cast<bool>(doc.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8));
}

// A missing child is a null node whose text reads as "", so an absent element and an empty one
// give the same result.
std::wstring ChildText(const pugi::xml_node& literal, const char* name) {
    return Wide(literal.child(name).text().get());
}

// The key of a Literal and its DOI, LiterGuid and VunID values after the look-ups.
struct LiteralKey {
    std::wstring key, doi, literGuid, vunId;
};

// Settles the key in order of preference: the literal's own LiterGuid, then a key found by
// look-up, then the id attribute. Both parsers go through here, so they agree on the key of a
// literal.
LiteralKey KeyOf(const pugi::xml_node& literal, const std::wstring& id, const CitationLookups& lookups) {
    LiteralKey k;
    k.key = id;
    k.literGuid = ChildText(literal, "LiterGuid");
    k.doi = ChildText(literal, "DOI");
    k.vunId = ChildText(literal, "VunID");
    if (!k.literGuid.empty()) {
        k.key = k.literGuid;
        return k;
    }
    // CreateXML leaves out a DOI value that is not a DOI; for a literal without LiterGuid the id
    // stands in for it here, before the look-ups use it.
    if (k.doi.empty()) k.doi = id;
    if (!k.vunId.empty()) {
        std::wstring found;
        // The order matters: the callback runs only after both values have passed their format
        // checks. A key found this way replaces k.key alone; literGuid stays empty.
        if (lookups.byServer && IsSendableKey(k.doi) && IsGuidText(k.vunId) && lookups.byServer(k.vunId, k.doi, &found) &&
            !found.empty())
            k.key = found;
    } else if (lookups.byLibrary) {
        std::wstring guid, unit;
        if (lookups.byLibrary(k.doi, &guid, &unit)) {
            k.literGuid = guid;
            k.vunId = unit;
            // A library hit may carry no guid; the unit is still taken, but the key then remains
            // the id.
            if (!guid.empty()) k.key = guid;
        }
    }
    return k;
}

std::wstring Hex(const unsigned char* bytes, size_t n, bool upper) {
    static const wchar_t* up = L"0123456789ABCDEF";
    static const wchar_t* low = L"0123456789abcdef";
    std::wstring out;
    for (size_t i = 0; i < n; ++i) {
        out += (upper ? up : low)[bytes[i] >> 4];
        out += (upper ? up : low)[bytes[i] & 15];
    }
    return out;
}

// Shifting the integer fields puts their high byte first, the order in which a GUID is printed;
// copying their memory would reverse it on a little-endian machine. The result is 32 digits
// without hyphens, or empty text when no GUID could be made.
std::wstring GuidDigits(bool lowerThird) {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) return L"";
    unsigned char d1[4] = {static_cast<unsigned char>(g.Data1 >> 24), static_cast<unsigned char>(g.Data1 >> 16),
                           static_cast<unsigned char>(g.Data1 >> 8), static_cast<unsigned char>(g.Data1)};
    unsigned char d2[2] = {static_cast<unsigned char>(g.Data2 >> 8), static_cast<unsigned char>(g.Data2)};
    unsigned char d3[2] = {static_cast<unsigned char>(g.Data3 >> 8), static_cast<unsigned char>(g.Data3)};
    return Hex(d1, 4, true) + Hex(d2, 2, true) + Hex(d3, 2, !lowerThird) + Hex(g.Data4, 8, true);
}

}  // namespace

std::wstring NewCitationFieldCode() { return std::wstring(kCitationCodeMark) + L"{" + GuidDigits(true) + L"}"; }

std::wstring NewHexGuid() { return GuidDigits(false); }

std::wstring CitationKeyOf(const SLiteratureInfo& record) {
    return !record.sLiterGuid.empty() ? record.sLiterGuid : record.sDOI;
}

// Accepts 32 hex digits, or the 36-character form with hyphens, each with or without braces.
bool IsGuidText(const std::wstring& text) {
    std::wstring s = text;
    if (s.size() >= 2 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, s.size() - 2);
    std::wstring digits;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'-') {
            if (s.size() != 36 || (i != 8 && i != 13 && i != 18 && i != 23)) return false;
            continue;
        }
        // The 0x7F limit keeps out non-ASCII characters that a locale might class as hex digits.
        if (!std::iswxdigit(s[i]) || s[i] > 0x7F) return false;
        digits += s[i];
    }
    // This count also proves that the hyphens are complete: 36 characters with only three hyphens
    // leave 33 digits and fail.
    return digits.size() == 32;
}

bool IsSendableKey(const std::wstring& key) {
    if (key.empty() || key.size() > 512) return false;
    if (IsGuidText(key)) return true;
    for (wchar_t c : key)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFE || c == 0xFFFF) return false;
    return true;
}

void CopyLiteratureInfo(const SLiteratureInfo& from, SLiteratureInfo& to) { to = from; }

// Makes a new record instead of sharing the pointer, so later changes to one entry do not reach
// the other. A null source record becomes a blank one.
void CopyCitationEntry(const SCitationEntry& from, SCitationEntry& to) {
    to.nLocked = from.nLocked;
    to.nModified = from.nModified;
    to.record = std::make_shared<SLiteratureInfo>(from.record ? *from.record : SLiteratureInfo{});
}

// The literals follow the order of keys, not that of the map, and a key without an entry is
// skipped. The id is derived from the record, so it can differ from the map key.
std::wstring CreateXML(const CitationEntries& entries, const CitationKeys& keys) {
    std::wstring out = L"<Literals>";
    for (const auto& key : keys) {
        const auto it = entries.find(key);
        if (it == entries.end()) continue;
        const SLiteratureInfo empty;
        const SLiteratureInfo& r = it->second.record ? *it->second.record : empty;
        out += L"\r\n<Literal id=\"";
        AppendEscaped(out, CitationKeyOf(r), true);
        out += L"\">";
        for (const auto& e : kElements) {
            // Other programs take the DOI element for the record's DOI: a key of the system's
            // own (kept by `id` and LiterGuid) is left out.
            const std::wstring& value = r.*e.member;
            const bool notDoi = e.member == &SLiteratureInfo::sDOI && !vemo::records::IsDoi(value);
            AppendElement(out, e.name, notDoi ? std::wstring() : value, true);
        }
        AppendElement(out, "Locked", std::to_wstring(it->second.nLocked), false);
        AppendElement(out, "VunID", r.sVunGuid, false);
        AppendElement(out, "LiterGuid", r.sLiterGuid, false);
        out += L"\r\n</Literal>";
    }
    out += L"\r\n</Literals>";
    return out;
}

// Cuts after the first closing root tag (11 characters), or else after the last complete Literal
// (10 characters) and closes the root. A list broken off inside its third literal thus keeps two.
// With neither tag the text comes back unchanged, which ParseCitationXml takes as beyond repair.
std::wstring RepairCitationXml(const std::wstring& text) {
    const size_t end = text.find(L"</Literals>");
    if (end != std::wstring::npos) return text.substr(0, end + 11);
    const size_t last = text.rfind(L"</Literal>");
    if (last != std::wstring::npos) return text.substr(0, last + 10) + L"</Literals>";
    return text;
}

// Returns -1 for unreadable text, distinct from 0 for a readable list without literals;
// WriteCitationField relies on the difference.
int CountCitationLiterals(const std::wstring& text) {
    pugi::xml_document doc;
    if (!Parse(text, doc)) return -1;
    int n = 0;
    for (auto l : doc.child("Literals").children("Literal")) (void)l, ++n;
    return n;
}

// Adds to keys and entries without clearing them. The result's repairedText can be filled even
// when reading fails, so it counts only together with repaired.
CitationReadResult ParseCitationXml(const std::wstring& text, CitationKeys& keys, CitationEntries& entries,
                                    const CitationLookups& lookups) {
    CitationReadResult r;
    pugi::xml_document doc;
    if (!Parse(text, doc)) {
        r.repairedText = RepairCitationXml(text);
        if (r.repairedText == text || !Parse(r.repairedText, doc)) return r;
        r.repaired = true;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "Literals") return r;
    for (const pugi::xml_node literal : root.children("Literal")) {
        const std::wstring id = Wide(literal.attribute("id").value());
        if (id.empty()) continue;
        const LiteralKey k = KeyOf(literal, id, lookups);
        // The first literal with a key wins, and so does an entry the caller already had in the
        // map.
        if (entries.count(k.key)) continue;
        keys.push_back(k.key);
        SCitationEntry& entry = entries[k.key];
        // The record is dereferenced right after the entry is created, so a default SCitationEntry
        // must bring its own record.
        SLiteratureInfo& rec = *entry.record;
        for (const auto& e : kElements) rec.*e.member = ChildText(literal, e.name);
        // These follow the loop so that the values settled by KeyOf replace the raw element text.
        rec.sDOI = k.doi;
        rec.sLiterGuid = k.literGuid;
        rec.sVunGuid = k.vunId;
        const std::wstring locked = ChildText(literal, "Locked");
        // Only the number 1 locks: empty text, "2" and "true" all give 0.
        entry.nLocked = !locked.empty() && std::wcstol(locked.c_str(), nullptr, 10) == 1 ? 1 : 0;
    }
    r.ok = true;
    return r;
}

// Unlike ParseCitationXml, this keeps repeated keys and repairs only by dropping text after the
// closing root tag; a list without that tag is refused.
CitationReadResult ParseCitationKeys(const std::wstring& text, CitationKeys& keys, const CitationLookups& lookups) {
    CitationReadResult r;
    pugi::xml_document doc;
    if (!Parse(text, doc)) {
        const size_t end = text.find(L"</Literals>");
        if (end == std::wstring::npos || end + 11 == text.size()) return r;
        r.repairedText = text.substr(0, end + 11);
        if (!Parse(r.repairedText, doc)) return r;
        r.repaired = true;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "Literals") return r;
    for (const pugi::xml_node literal : root.children("Literal")) {
        const std::wstring id = Wide(literal.attribute("id").value());
        if (!id.empty()) keys.push_back(KeyOf(literal, id, lookups).key);
    }
    r.ok = true;
    return r;
}

// Compares the id attribute as written, case included, with no look-up and no repair; unreadable
// text counts as not having the id.
bool CitationDataHasId(const std::wstring& text, const std::wstring& id) {
    if (id.empty()) return false;
    pugi::xml_document doc;
    if (!Parse(text, doc)) return false;
    const std::string want = Utf8(id);
    for (const pugi::xml_node literal : doc.child("Literals").children("Literal"))
        if (want == literal.attribute("id").value()) return true;
    return false;
}

std::map<std::wstring, std::wstring> ReferenceFieldMap(const SLiteratureInfo& record, const std::wstring& typeName) {
    std::map<std::wstring, std::wstring> out;
    for (const auto& e : kElements) {
        const std::string name = e.name;
        if (name == "Type" || name == "KeyWord" || name == "PageCount") continue;
        out[Wide(e.name)] = record.*e.member;
    }
    out[L"Type"] = typeName;
    // Set after the loop, so the code derived from sLCID replaces any Language value copied from
    // the record.
    out[L"Language"] = LanguageCodeOfRecord(record.sLCID);
    return out;
}

std::wstring TypeNameFromNumber(const std::wstring& number) { return citeforge::StyleTypeKey(number); }

std::wstring BookmarkNameOf(const std::wstring& key) {
    std::string bytes = Utf8(key);
    // The terminating zero is part of the hashed bytes. Leaving it out would change every name,
    // and bookmarks already in documents would no longer be found.
    bytes.push_back('\0');
    const std::wstring hex = vemo::platform::Md5HexW(bytes);
    // The prefix and 32 hex digits make 37 characters, within Word's limit of 40 for a bookmark
    // name. A failed hash gives an empty name, not the bare prefix, which different keys would
    // share.
    return hex.empty() ? std::wstring() : L"_Vemo" + hex;
}

}  // namespace wordlink
