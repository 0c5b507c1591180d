// Note HTML between its stored and its shown form (Code/Marginalia/NoteHtml.h).

#include "Code/Marginalia/NoteHtml.h"

#include <cwctype>
#include <mutex>
#include <string_view>
#include <vector>

#include "Header/Marginalia/NoteText.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/NoCase.h"

const NoteEntityPair kNoteEntityReplacements[kNoteEntityCount] = {
    {L"&nbsp;", L" "}, {L"&#160;", L" "}, {L"&quot;", L"\""}, {L"&#34;", L"\""}, {L"&amp;", L"&"},    {L"&#38;", L"&"},
    {L"&lt;", L"<"},   {L"&#60;", L"<"},  {L"&gt;", L">"},    {L"&#62;", L">"}, {L"&#12288;", L"  "}};

namespace {

using std::wstring;
using std::wstring_view;

void ReplaceEvery(wstring& text, wstring_view what, wstring_view with) {
    if (what.empty()) return;
    for (size_t at = text.find(what); at != wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The path a source value names as a browser reads it: character references and percent
// escapes decoded, backslashes as slashes. False for a reference this check does not know,
// which is then not trusted.
bool DecodeSourcePath(wstring_view raw, wstring& out) {
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        wchar_t c = raw[i];
        if (c == L'&') {
            const size_t semi = raw.find(L';', i);
            if (semi == wstring_view::npos) return false;
            wstring_view ref = raw.substr(i + 1, semi - i - 1);
            unsigned long value = 0;
            if (ref.size() > 1 && ref[0] == L'#') {
                const bool hex = ref[1] == L'x' || ref[1] == L'X';
                const size_t first = hex ? 2 : 1;
                if (first >= ref.size() || ref.size() - first > 6) return false;
                for (size_t k = first; k < ref.size(); ++k) {
                    const int d = hex ? HexDigit(ref[k]) : (ref[k] >= L'0' && ref[k] <= L'9' ? ref[k] - L'0' : -1);
                    if (d < 0) return false;
                    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(d);
                }
            } else if (vemo::text::EqualsNoCaseInLocale(ref, L"amp")) {
                value = L'&';
            } else {
                return false;
            }
            c = static_cast<wchar_t>(value);
            i = semi;
        } else if (c == L'%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 && HexDigit(raw[i + 2]) >= 0) {
            c = static_cast<wchar_t>(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
            i += 2;
        }
        out += c == L'\\' ? L'/' : c;
    }
    return true;
}

// True when the path, relative to the data folder, names something inside it once its "."
// and ".." steps are taken.
bool StaysInside(const wstring& relative) {
    wstring path;
    if (!DecodeSourcePath(relative, path)) return false;
    size_t depth = 0;
    size_t from = 0;
    while (from <= path.size()) {
        size_t end = path.find(L'/', from);
        if (end == wstring::npos) end = path.size();
        wstring_view step(path.data() + from, end - from);
        if (step == L"..") {
            if (depth == 0) return false;
            --depth;
        } else if (!step.empty() && step != L".") {
            ++depth;
        }
        from = end + 1;
    }
    return depth > 0;
}

// Every `marker` (src=" and the start of a relative note source) becomes `prefix` when the
// file it then names stays inside the data folder.
void MakeSourcesAbsolute(wstring& html, wstring_view marker, const wstring& prefix, const wstring& insidePrefix) {
    for (size_t at = html.find(marker); at != wstring::npos;) {
        const size_t restBegin = at + marker.size();
        size_t valueEnd = html.find(L'"', restBegin);
        if (valueEnd == wstring::npos) valueEnd = html.size();
        const wstring rest = html.substr(restBegin, valueEnd - restBegin);
        if (StaysInside(insidePrefix + rest)) {
            html.replace(at, marker.size(), prefix);
            at = html.find(marker, at + prefix.size());
        } else {
            at = html.find(marker, restBegin);
        }
    }
}

// ---- image alignment ----------------------------------------------------------------------

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f'; }

wstring Trimmed(wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return wstring(s.substr(b, e - b));
}

constexpr wchar_t kTextBottom[] = L"vertical-align: text-bottom";

// The style text with one vertical-align declaration, text-bottom.
wstring AlignedStyle(wstring_view style) {
    wstring out;
    size_t from = 0;
    while (from <= style.size()) {
        size_t end = style.find(L';', from);
        if (end == wstring_view::npos) end = style.size();
        const wstring declaration = Trimmed(style.substr(from, end - from));
        const size_t colon = declaration.find(L':');
        const wstring property = Trimmed(wstring_view(declaration).substr(0, colon == wstring::npos ? declaration.size() : colon));
        if (!declaration.empty() && !vemo::text::EqualsNoCaseInLocale(property, L"vertical-align")) {
            out += declaration;
            out += L"; ";
        }
        from = end + 1;
    }
    return out + kTextBottom;
}

wstring QuotedAttributeValue(const wstring& value) {
    wstring out = L"\"";
    for (wchar_t c : value) {
        if (c == L'"')
            out += L"&quot;";
        else
            out += c;
    }
    return out + L"\"";
}

// The end of a tag that starts at `lt` (the position of its ">"), quotes of attribute values
// skipped; npos when it does not end.
size_t TagEnd(const wstring& s, size_t lt) {
    wchar_t quote = 0;
    bool afterEquals = false;
    for (size_t i = lt + 1; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == L'>') return i;
        if (afterEquals && (c == L'"' || c == L'\'')) {
            quote = c;
            afterEquals = false;
            continue;
        }
        if (c == L'=')
            afterEquals = true;
        else if (!IsSpace(c))
            afterEquals = false;
    }
    return wstring::npos;
}

// The image tag s[lt..gt] with its style aligned.
wstring AlignedImageTag(const wstring& s, size_t lt, size_t gt, size_t nameEnd) {
    size_t i = nameEnd;
    while (i < gt) {
        while (i < gt && (IsSpace(s[i]) || s[i] == L'/')) ++i;
        if (i >= gt) break;
        const size_t nameBegin = i;
        while (i < gt && !IsSpace(s[i]) && s[i] != L'/' && s[i] != L'=' ) ++i;
        const wstring_view name(s.data() + nameBegin, i - nameBegin);
        size_t j = i;
        while (j < gt && IsSpace(s[j])) ++j;
        wstring value;
        size_t attrEnd = i;
        if (j < gt && s[j] == L'=') {
            ++j;
            while (j < gt && IsSpace(s[j])) ++j;
            if (j < gt && (s[j] == L'"' || s[j] == L'\'')) {
                const wchar_t q = s[j];
                size_t close = s.find(q, j + 1);
                if (close == wstring::npos || close > gt) close = gt;
                value = s.substr(j + 1, close - j - 1);
                attrEnd = close < gt ? close + 1 : gt;
            } else {
                size_t k = j;
                while (k < gt && !IsSpace(s[k])) ++k;
                value = s.substr(j, k - j);
                attrEnd = k;
            }
            i = attrEnd;
        }
        if (vemo::text::EqualsNoCaseInLocale(name, L"style"))
            return s.substr(lt, nameBegin - lt) + L"style=" + QuotedAttributeValue(AlignedStyle(value)) +
                   s.substr(attrEnd, gt + 1 - attrEnd);
        if (i == nameBegin) ++i;
    }
    return s.substr(lt, nameEnd - lt) + L" style=\"" + kTextBottom + L"\"" + s.substr(nameEnd, gt + 1 - nameEnd);
}

wstring AlignImages(const wstring& s) {
    static const wchar_t* const kRawText[] = {L"script", L"style", L"textarea", L"title", L"xmp"};
    wstring out;
    out.reserve(s.size() + 64);
    size_t i = 0;
    for (;;) {
        const size_t lt = s.find(L'<', i);
        if (lt == wstring::npos) break;
        out.append(s, i, lt - i);
        if (s.compare(lt, 4, L"<!--") == 0) {
            const size_t end = s.find(L"-->", lt + 4);
            const size_t stop = end == wstring::npos ? s.size() : end + 3;
            out.append(s, lt, stop - lt);
            i = stop;
            continue;
        }
        size_t nameEnd = lt + 1;
        while (nameEnd < s.size() && std::iswalnum(s[nameEnd])) ++nameEnd;
        const wstring name(s, lt + 1, nameEnd - lt - 1);
        const size_t gt = name.empty() ? wstring::npos : TagEnd(s, lt);
        if (gt == wstring::npos) {
            out += L'<';
            i = lt + 1;
            continue;
        }
        if (vemo::text::EqualsNoCaseInLocale(name, L"img"))
            out += AlignedImageTag(s, lt, gt, nameEnd);
        else
            out.append(s, lt, gt + 1 - lt);
        i = gt + 1;
        for (const wchar_t* raw : kRawText) {
            if (!vemo::text::EqualsNoCaseInLocale(name, raw)) continue;
            // Raw text runs to the element's end tag (any case).
            const wstring_view name(raw);
            size_t stop = s.find(L"</", i);
            while (stop != wstring::npos && !vemo::text::EqualsNoCaseInLocale(wstring_view(s).substr(stop + 2, name.size()), name))
                stop = s.find(L"</", stop + 2);
            if (stop == wstring::npos) stop = s.size();
            out.append(s, i, stop - i);
            i = stop;
        }
    }
    out.append(s, i, wstring::npos);
    return out;
}

// ---- page addresses -----------------------------------------------------------------------

const wstring& PageUrl(wstring& text, std::mutex& lock, int resource) {
    std::lock_guard<std::mutex> g(lock);
    if (text.empty()) {
        wchar_t path[MAX_PATH] = {};
        HMODULE self = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&PageUrl));
        const DWORD n = self ? GetModuleFileNameW(self, path, MAX_PATH) : 0;
        if (n > 0 && n < MAX_PATH) text = vemo::text::FormatW(L"res://%s/%d", path, resource);
    }
    return text;
}

}  // namespace

wstring NormaliseParagraphs(wstring text) {
    ReplaceEvery(text, L"<P align=center>", L"<P>");
    ReplaceEvery(text, L"<P align=right>", L"<P>");
    ReplaceEvery(text, L"<P align=left>", L"<P>");
    const size_t first = text.find(L"<P>");
    if (first == wstring::npos) return text;
    const wstring before = text.substr(0, first);
    const wstring after = text.substr(first + 3);
    auto position = [](const wstring& in, const wchar_t* what) -> long long {
        const size_t at = in.find(what);
        return at == wstring::npos ? -1 : static_cast<long long>(at);
    };
    const long long p2 = position(after, L"<P>");
    const long long pEnd = position(text, L"</P>");
    const long long pHr = position(text, L"<HR>");
    const long long p1 = static_cast<long long>(first);
    if (p2 < pEnd || p2 == -1) return before + after;
    if (pHr < pEnd && pHr > p1) return before + after;
    return text;
}

void AlignImagesTextBottom(wstring& html) {
    if (html.empty()) return;
    // A body from elsewhere: beyond the parser's bounds (8 MB, 512 open elements) it is shown
    // as it is, without the alignment.
    CHtmlDocument document;
    if (!document.write(html, CHtmlDocument::Bounds{})) return;
    const CHtmlElement body = document.body();
    if (!body.IsValid()) return;
    html = AlignImages(body.innerHTML());
}

void ImagePathsForDisplay(wstring& html, const wstring& dataFolder, const wstring& key) {
    AlignImagesTextBottom(html);
    wstring folder = dataFolder;
    for (wchar_t& c : folder)
        if (c == L'\\') c = L'/';
    const wstring urlFolder = !folder.empty() && folder[0] == L'/' ? folder.substr(1) : folder;
    const wstring prefix = vemo::text::FormatW(L"src=\"file:///%sNotes/%s/Note", urlFolder.c_str(), key.c_str());
    // What the source names, relative to the data folder, after the replacement.
    const wstring inside = L"Notes/" + key + L"/Note";
    MakeSourcesAbsolute(html, L"src=\"./Note", prefix, inside);
    MakeSourcesAbsolute(html, L"src=\"Note", prefix, inside);
}

void ImagePathsForStorage(wstring& html, const wstring& key) {
    const wstring absolute = L"src=\"file:///";
    const wstring marker = vemo::text::FormatW(L"/Notes/%s/Note", key.c_str());
    const wstring relative = L"src=\"./Note";
    // One pass: the marker is looked for inside each value only, and the body is copied once.
    const std::wstring_view in(html);
    wstring out;
    size_t copied = 0;
    for (size_t at = in.find(absolute); at != wstring::npos;) {
        const size_t valueBegin = at + absolute.size();
        size_t valueEnd = in.find(L'"', valueBegin);
        if (valueEnd == wstring::npos) valueEnd = in.size();
        const size_t m = in.substr(valueBegin, valueEnd - valueBegin).find(marker);
        if (m == wstring::npos) {
            at = in.find(absolute, valueBegin);
            continue;
        }
        if (out.empty()) out.reserve(html.size());
        out.append(in.substr(copied, at - copied));
        out += relative;
        copied = valueBegin + m + marker.size();
        at = in.find(absolute, copied);
    }
    if (copied == 0) return;
    out.append(in.substr(copied));
    html = std::move(out);
}

const wstring& NoteItemPageUrl() {
    static wstring text;
    static std::mutex lock;
    return PageUrl(text, lock, 201);
}

const wstring& NoteListPageUrl() {
    static wstring text;
    static std::mutex lock;
    return PageUrl(text, lock, 103);
}
