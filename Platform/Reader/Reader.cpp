/*
 * Reads the metadata of a PDF and works out its DOI. PdfMetadata has the file checked for a PDF
 * header, then loaded by the engine under the process-wide lock, and gets back a plain map of
 * strings. The DOI search runs on that map after the lock is released, from the most explicit
 * source to the least, and its result is stored under "doi", where DocumentDoi picks it up.
 * FindDoiInText is the recogniser that the whole search rests on. Failures to read the file end as
 * an empty map, not as an error for the caller.
 */
#include "Platform/Reader/Reader.h"

#include "Platform/Reader/ReaderInternal.h"

#include <sys/stat.h>

#include <cstdio>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Platform/Reader/Engines.h"

#include "Platform/System/CaughtException.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Nesting.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::reader {

namespace {

using detail::LooksLikePdf;
using detail::ReaderLock;

bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
    return s.size() >= prefix.size() && vemo::text::EqualsNoCaseInLocale(s.substr(0, prefix.size()), prefix);
}

std::wstring Trim(std::wstring_view s) {
    // The kept part is [b, e). Text that is all white space ends with b equal to e and gives an
    // empty string.
    size_t b = 0, e = s.size();
    while (b < e && std::iswspace(s[b])) ++b;
    while (e > b && std::iswspace(s[e - 1])) --e;
    return std::wstring(s.substr(b, e - b));
}

std::wstring FromUtf8(const std::string& s) { return vemo::text::Utf8ToWide(s); }


// A value given as the DOI itself: the DOI inside it, else the value without its prefix.
std::wstring ExplicitDoi(const std::wstring& value) {
    std::wstring found = FindDoiInText(value);
    if (!found.empty()) return found;
    std::wstring v = Trim(value);
    if (StartsWithNoCase(v, L"doi:")) v = Trim(std::wstring_view(v).substr(4));
    return v;
}

std::wstring LocalName(const char* qualified) {
    std::string_view q(qualified);
    // "prism:doi" has its colon at 5, so the name starts at 6: "doi". Prefixes are ignored, since
    // files may choose their own.
    size_t colon = q.rfind(':');
    return FromUtf8(std::string(colon == std::string_view::npos ? q : q.substr(colon + 1)));
}

// Joins the text of a node and everything below it, in document order. It calls itself for each
// level, so the caller must have limited the depth first.
std::wstring ElementText(const pugi::xml_node& node) {
    std::string text;
    for (pugi::xml_node d = node.first_child(); d; d = d.next_sibling()) {
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata) text += d.value();
        else if (d.type() == pugi::node_element) text += " " + vemo::text::WideToUtf8(ElementText(d));
    }
    return FromUtf8(text);
}

// The DOI named by the XMP packet: a property named DOI (element or attribute), else a
// dc:identifier that holds one.
std::wstring DoiFromXmp(const std::wstring& xmp) {
    if (xmp.empty()) return L"";
    pugi::xml_document doc;
    std::string utf8 = vemo::text::WideToUtf8(xmp);
    // A packet that is not well-formed counts as having no DOI, and DoiOfMetadata goes on to the
    // other entries.
    if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) return L"";
    // The element texts are gathered by recursion: a packet nested deeper than any real one is
    // not read.
    if (!vemo::text::TreeNestingWithin<pugi::xml_node>(doc)) return L"";
    std::wstring explicitDoi, identifierDoi;
    // Depth-first walk with its own stack; it ends at the first non-empty property named DOI. The
    // root may be a null node, which the loop skips.
    std::vector<pugi::xml_node> stack{doc.document_element()};
    while (!stack.empty() && explicitDoi.empty()) {
        pugi::xml_node n = stack.back();
        stack.pop_back();
        if (!n) continue;
        std::wstring name = LocalName(n.name());
        if (vemo::text::EqualsNoCaseInLocale(name, L"doi")) {
            std::wstring v = ExplicitDoi(ElementText(n));
            if (!v.empty()) explicitDoi = v;
        } else if (vemo::text::EqualsNoCaseInLocale(name, L"identifier") && identifierDoi.empty()) {
            // The first identifier holding a DOI is remembered, and one without, such as an ISBN,
            // leaves room for the next. The walk continues either way, because a property named
            // DOI found later takes precedence.
            identifierDoi = FindDoiInText(ElementText(n));
        }
        // XMP may write simple properties as attributes of the description element, so these are
        // checked too.
        for (pugi::xml_attribute a = n.first_attribute(); a && explicitDoi.empty(); a = a.next_attribute()) {
            if (vemo::text::EqualsNoCaseInLocale(LocalName(a.name()), L"doi")) explicitDoi = ExplicitDoi(FromUtf8(a.value()));
        }
        // Children in document order: pushed last to first.
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) children.push_back(c);
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return explicitDoi.empty() ? identifierDoi : explicitDoi;
}

std::wstring DoiOfMetadata(const std::map<std::wstring, std::wstring>& info) {
    for (const auto& [key, value] : info) {
        // Compared entry by entry because the map's own lookup is case-sensitive. An entry with an
        // empty value does not end the search.
        if (vemo::text::EqualsNoCaseInLocale(key, L"doi")) {
            std::wstring v = ExplicitDoi(value);
            if (!v.empty()) return v;
        }
    }
    auto xmp = info.find(L"XMP");
    if (xmp != info.end()) {
        std::wstring v = DoiFromXmp(xmp->second);
        if (!v.empty()) return v;
    }
    // These are free text, so only a recognised DOI counts. ExplicitDoi would hand back a whole
    // title as if it were one.
    for (const wchar_t* key : {L"Subject", L"Keywords", L"Title"}) {
        auto it = info.find(key);
        if (it == info.end()) continue;
        std::wstring v = FindDoiInText(it->second);
        if (!v.empty()) return v;
    }
    return L"";
}

std::map<std::wstring, std::wstring> ReadPdf(const std::wstring& path) {
    std::map<std::wstring, std::wstring> out;
    const std::string native = vemo::platform::NativePath(path);
    // Checked before the engine is asked for, so other files do not cause its library to be
    // loaded.
    if (path.empty() || !LooksLikePdf(native)) return out;
    detail::PdfEngine* engine = detail::LoadedPdfEngine();
    if (!engine) return out;
    // Taken before the document is declared, so the document is destroyed first and Poppler's
    // clean-up still runs under the lock.
    std::lock_guard<std::mutex> lock(ReaderLock());
    OpenFailure why = OpenFailure::None;
    std::unique_ptr<detail::EngineDocument> doc = engine->Load(native, &why);
    if (doc) out = doc->Information();
    return out;
}

}  // namespace

namespace detail {

std::mutex& ReaderLock() {
    // Allocated and never freed, so code that still runs while the process exits can lock it.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

bool LooksLikePdf(const std::string& native) {
    struct stat st {};
    // Tested before opening, since opening a named pipe could block until something writes to it.
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(native.c_str(), "rb"), &std::fclose);
    if (!f) return false;
    char head[1024];
    size_t n = std::fread(head, 1, sizeof head, f.get());
    // The buffer is not zero-terminated, so only the n bytes read are searched. The header may
    // follow other bytes, but must lie wholly within the first 1024.
    return std::string_view(head, n).find("%PDF-") != std::string_view::npos;
}

}  // namespace detail

// Tries each "10." from the left and returns the first that holds up. In "see doi:10.1000/182."
// the prefix has four digits and a slash, the suffix runs to the end of the text, and the final
// full stop is dropped: "10.1000/182".
std::wstring FindDoiInText(const std::wstring& text) {
    const size_t n = text.size();
    // Written as i + 3 < n because n - 3 would wrap around for texts shorter than three
    // characters.
    for (size_t i = 0; i + 3 < n; ++i) {
        if (text[i] != L'1' || text[i + 1] != L'0' || text[i + 2] != L'.') continue;
        // Not the tail of a longer number ("110.1234/...").
        if (i > 0 && std::iswdigit(text[i - 1])) continue;
        size_t j = i + 3, digits = 0;
        // Dots may divide the prefix once a digit has been seen, as in "10.1000.10/x", but are not
        // counted as digits.
        while (j < n && (std::iswdigit(text[j]) || (text[j] == L'.' && digits > 0))) {
            if (std::iswdigit(text[j])) ++digits;
            ++j;
        }
        if (digits < 4 || j >= n || text[j] != L'/') continue;
        size_t k = j + 1;
        while (k < n && !std::iswspace(text[k]) && text[k] != L'"' && text[k] != L'<' && text[k] != L'>') ++k;
        while (k > j + 1 && std::wstring_view(L".,;:)]}'").find(text[k - 1]) != std::wstring_view::npos) --k;
        // Nothing but punctuation stood after the slash, so the search goes on from the next
        // character.
        if (k == j + 1) continue;
        return text.substr(i, k - i);
    }
    return L"";
}

std::map<std::wstring, std::wstring> PdfMetadata(const std::wstring& path) {
    std::map<std::wstring, std::wstring> info;
    try {
        info = ReadPdf(path);
    } catch (const std::exception& e) {
        // The engine failed on this document: it has no metadata for its callers.
        OutputDebugStringW((L"the metadata of " + path + L" cannot be read: " +
                            vemo::platform::CaughtExceptionText() + L"\n").c_str());
        return {};
    }
    if (info.empty()) return info;
    std::wstring doi = DoiOfMetadata(info);
    // Replaces an entry already named "doi" with the cleaned form; one spelled "DOI" stays beside
    // it unchanged.
    if (!doi.empty()) info[L"doi"] = doi;
    return info;
}

std::wstring DocumentDoi(const std::wstring& path) {
    // Nothing is cached: each call opens and reads the file again, so a caller that needs both
    // should use PdfMetadata once.
    auto info = PdfMetadata(path);
    auto it = info.find(L"doi");
    return it == info.end() ? std::wstring() : it->second;
}

}  // namespace vemo::platform::reader
