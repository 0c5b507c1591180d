/*
 * Turns the links and sources of an HTML page into references to files saved beside it, and lists
 * those files for the caller to save. ParsePage drives this: it first edits the text in place,
 * takes out the base tag, then collects the value ranges, resolves each to an absolute address or
 * path, gives it a local name and builds the new text. The address helpers work on strings alone
 * and also serve style sheets. Nothing is kept between calls except the names in the caller's
 * CUsedNames, so threads sharing one need a lock around it.
 */
#include "Code/CiteForge/Capture/PageRewrite.h"
#include "Platform/Text/Replace.h"

#include <algorithm>
#include <cwctype>

namespace citeforge {
namespace {

constexpr size_t npos = std::wstring::npos;

wchar_t UpperChar(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }

// Gives the form in which CUsedNames compares names.
std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = UpperChar(c);
    return s;
}

bool StartsNoCase(const std::wstring& s, std::wstring_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (UpperChar(s[i]) != UpperChar(prefix[i])) return false;
    return true;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || c == L'\n' || c == L'\r'; }

// Changes A to Z only, whatever the locale, so other letters match just themselves and positions
// stay the same.
wchar_t LowerAsciiChar(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// Where `lower` (lower-case ASCII) stands in text from `pos` on, ignoring the case of ASCII
// letters: the page is searched as it is, not through a lowered copy of it.
// Only matches that end by `to` count.
size_t FindNoCase(const std::wstring& text, std::wstring_view lower, size_t pos, size_t to = npos) {
    to = std::min(to, text.size());
    // Also keeps the subtraction below from wrapping when the range is shorter than the word.
    if (lower.empty() || to < lower.size()) return npos;
    const size_t last = to - lower.size();
    for (size_t i = pos; i <= last; ++i) {
        if (LowerAsciiChar(text[i]) != lower[0]) continue;
        size_t k = 1;
        while (k < lower.size() && LowerAsciiChar(text[i + k]) == lower[k]) ++k;
        if (k == lower.size()) return i;
    }
    return npos;
}

// Replaces the ranges (in order, apart) of text by `with` in place: the text only shrinks, so
// it is moved towards its start and never held twice.
void ReplaceShrinking(std::wstring& text, const std::vector<std::pair<size_t, size_t>>& ranges, std::wstring_view with) {
    if (ranges.empty()) return;
    // Text before the first range stays where it is. "from" is where reading goes on and "to"
    // where writing does; "to" must not pass "from", so `with` may not be longer than any range.
    // With "lz_src" becoming "src", the gap is 3 after the first range and 6 after the second.
    size_t to = ranges[0].first, from = ranges[0].first;
    for (size_t r = 0; r < ranges.size(); ++r) {
        const size_t at = ranges[r].first;
        if (at > from) {
            // A forward copy over itself is valid here because the destination starts before the
            // source.
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(to));
            to += at - from;
        }
        std::copy(with.begin(), with.end(), text.begin() + static_cast<std::ptrdiff_t>(to));
        to += with.size();
        from = at + ranges[r].second;
    }
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), text.begin() + static_cast<std::ptrdiff_t>(to));
    // Uses the old size, so the tail's length is right only before the resize takes effect.
    text.resize(to + (text.size() - from));
}

// The scheme of a reference ("data", "javascript"...), "" when it has none. A single letter
// followed by ":" is a drive, not a scheme.
std::wstring SchemeOf(const std::wstring& v) {
    for (size_t i = 0; i < v.size(); ++i) {
        const wchar_t c = v[i];
        if (c == L':') return i >= 2 ? v.substr(0, i) : L"";
        // Any other character before the colon means there is no scheme: "img/a:b.png" stops at
        // the slash.
        if (!(std::iswalnum(static_cast<wint_t>(c)) || c == L'+' || c == L'-' || c == L'.') || c > 127) return L"";
    }
    return L"";
}

// The file part's query is dropped: cut at "?" and then at "&"; a fragment goes too.
std::wstring DropQuery(std::wstring e) {
    // The fragment goes first, so that a "/" or "?" inside it cannot mislead the searches below.
    // "a/b.png?v=1&w=2#top" ends as "a/b.png".
    const size_t hash = e.find(L'#');
    if (hash != npos) e.resize(hash);
    const size_t slash = e.rfind(L'/');
    const size_t fileAt = slash == npos ? 0 : slash + 1;
    size_t cut = e.find(L'?', fileAt);
    if (cut != npos) e.resize(cut);
    // Matters for a name with "&" but no "?": "a.png&x=1" becomes "a.png".
    cut = e.find(L'&', fileAt);
    if (cut != npos) e.resize(cut);
    return e;
}

// The length of "scheme://host" at the start of a URL (0 when it has none).
size_t RootLength(const std::wstring& url) {
    const size_t sep = url.find(L"://");
    if (sep == npos) return 0;
    const size_t slash = url.find(L'/', sep + 3);
    return slash == npos ? url.size() : slash;
}

}  // namespace

std::wstring TrimBlanks(const std::wstring& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    // A text of blanks only comes back unchanged, not empty; TrimRange differs in this.
    if (b == e) return text;
    return text.substr(b, e - b);
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

std::wstring ReplaceAll(std::wstring text, const std::wstring& sought, const std::wstring& replacement) {
    vemo::text::ReplaceAll(text, sought, replacement);
    return text;
}

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return text;
}

bool IsHttpUrl(const std::wstring& url) { return StartsNoCase(url, L"http://") || StartsNoCase(url, L"https://"); }

std::wstring LocalPathOfFileUrl(const std::wstring& url) {
    std::wstring rest = url.substr(std::min<size_t>(url.size(), 8));
    // "file:///C:/x": a drive path; "file:///tmp/x": an absolute path of this system.
    if (rest.size() >= 2 && rest[1] == L':') return rest;
    return L"/" + rest;
}

std::wstring GetSiteRoot(const std::wstring& url) {
    size_t start = 0;
    std::wstring scheme = L"http://";
    if (StartsNoCase(url, L"https://")) start = 8, scheme = L"https://";
    else if (StartsNoCase(url, L"http://")) start = 7;
    const size_t slash = url.find(L'/', start);
    std::wstring host = url.substr(start, slash == npos ? npos : slash - start);
    const size_t q = host.find_first_of(L"?#");
    if (q != npos) host.resize(q);
    return scheme + host;
}

// Splits an address into the root that "/x" is resolved against and the folder that "x" is. Query
// and fragment are cut for web addresses only, since "#" can be part of a local file's name.
SPageBase PageBaseOf(const std::wstring& pageUrl) {
    SPageBase b;
    std::wstring url = pageUrl;
    const size_t cut = url.find_first_of(L"?#");
    if (IsHttpUrl(url)) {
        if (cut != npos) url.resize(cut);
        b.root = GetSiteRoot(url);
        const size_t slash = url.rfind(L'/');
        b.folder = slash != npos && slash >= b.root.size() ? url.substr(0, slash) : b.root;
        return b;
    }
    b.local = true;
    std::wstring path = StartsNoCase(url, L"file://") ? LocalPathOfFileUrl(url) : url;
    std::replace(path.begin(), path.end(), L'\\', L'/');
    const size_t slash = path.rfind(L'/');
    std::wstring dir = slash == npos ? L"" : path.substr(0, slash);
    while (!dir.empty() && dir.front() == L'/') dir.erase(0, 1);
    b.root = L"file://";
    b.folder = L"file:///" + dir;
    return b;
}

// The order of the tests matters: full file URLs, then "//host/x", then "/x", then web addresses,
// then other schemes, and only what is left is relative. A relative one is joined to base, or to
// pageFolder when base is empty.
std::wstring ResolveUrl(const std::wstring& v, const std::wstring& siteRoot, const std::wstring& pageFolder,
                        const std::wstring& base) {
    if (StartsNoCase(v, L"file:///")) return LocalPathOfFileUrl(v);
    size_t lead = 0;
    while (lead < v.size() && v[lead] == L'/') ++lead;
    std::wstring e = DropQuery(v.substr(lead));
    if (lead >= 2) {
        // Scheme-relative: the page's own scheme.
        const size_t sep = siteRoot.find(L"://");
        return (sep == npos ? L"http" : siteRoot.substr(0, sep)) + L"://" + e;
    }
    if (lead == 1) return siteRoot + L"/" + e;
    if (IsHttpUrl(e)) return e;
    // Returns v and not e, so that a "data:" or similar reference keeps its "?", "&" and "#".
    if (!SchemeOf(v).empty()) return v;
    std::wstring folder = base.empty() ? pageFolder : base;
    if (!folder.empty() && folder.back() == L'/') folder.pop_back();
    // The part of the folder that ".." may not remove. It can be longer than the folder when base
    // names another, shorter host, hence the minimum at each substr.
    const size_t floor = std::max(RootLength(folder), siteRoot.size());
    // "." and ".." segments of the whole path go (RFC 3986); ".." never climbs above the root.
    std::wstring path = folder.substr(std::min(floor, folder.size())) + L"/" + e;
    std::vector<std::wstring> segments;
    size_t from = 0;
    // "<=" lets a path ending in "/" give a last empty segment, which keeps that slash in the
    // result.
    while (from <= path.size()) {
        const size_t slash = std::min(path.find(L'/', from), path.size());
        segments.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    std::vector<std::wstring> kept;
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::wstring& seg = segments[i];
        const bool last = i + 1 == segments.size();
        if (seg == L".") {
            if (last) kept.push_back(L"");
        } else if (seg == L"..") {
            // The first segment is the empty one before the leading slash; it stays, or the slash
            // after the host would be lost.
            if (kept.size() > 1) kept.pop_back();
            // A path ending in ".." names a folder, so an empty segment is added to end it with a
            // slash.
            if (last) kept.push_back(L"");
        } else {
            kept.push_back(seg);
        }
    }
    std::wstring out = folder.substr(0, std::min(floor, folder.size()));
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += L'/';
        out += kept[i];
    }
    return out;
}

std::wstring GetUrlFileName(const std::wstring& url) {
    if (url.empty()) return L"";
    size_t at = url.rfind(L'/');
    // Backslashes separate only when there is no "/" at all, as in a plain Windows path.
    if (at == npos) at = url.rfind(L'\\');
    std::wstring name = at == npos ? url : url.substr(at + 1);
    size_t cut = name.find(L'?');
    if (cut != npos) name.resize(cut);
    cut = name.find(L'&');
    if (cut != npos) name.resize(cut);
    // Without "%", a reference to the saved file holds no escape for a browser to decode:
    // "a%20b.png" becomes "a20b.png".
    name.erase(std::remove(name.begin(), name.end(), L'%'), name.end());
    return name;
}

std::wstring GetUrlExtension(const std::wstring& url) {
    const std::wstring name = GetUrlFileName(url);
    const size_t dot = name.rfind(L'.');
    // A name without a dot is returned whole, so callers compare with the dot included, as in
    // ".css".
    return dot == npos ? name : name.substr(dot);
}

namespace {
std::wstring Candidate(const std::wstring& name, int n) {
    // Number 0 is the name itself; "a.png" with 1 is "a(1).png", and "a.tar.gz" is "a.tar(1).gz".
    if (n == 0) return name;
    const size_t dot = name.rfind(L'.');
    const std::wstring base = dot == npos ? name : name.substr(0, dot);
    const std::wstring ext = dot == npos ? L"" : name.substr(dot);
    return base + L"(" + std::to_wstring(n) + L")" + ext;
}

// A name made safe for the resource folder; "" when nothing usable is left.
std::wstring SafeName(const std::wstring& name) {
    std::wstring s = name;
    // Besides separators and characters Windows refuses in file names, "#" goes, as it would start
    // a fragment in the rewritten reference.
    for (wchar_t& c : s)
        if (c < 0x20 || std::wstring_view(L"\\/:*?\"<>|#").find(c) != std::wstring_view::npos) c = L'_';
    // Names such as ".." would mean a folder, not a file.
    if (s.find_first_not_of(L". ") == npos) return L"";
    // Cut to 120 characters with the extension kept: 200 characters ending in ".png" become 116
    // plus ".png". An extension over 16 characters, dot included, is cut like the rest.
    if (s.size() > 120) {
        const size_t dot = s.rfind(L'.');
        const std::wstring ext = dot != npos && s.size() - dot <= 16 ? s.substr(dot) : L"";
        s = s.substr(0, 120 - ext.size()) + ext;
    }
    return s;
}
}  // namespace

// Returns the first free name from number n on, ignoring case. It does not add the name to `used`;
// the caller does.
std::wstring MakeUniqueName(const std::wstring& name, const std::set<std::wstring>& used, int n) {
    for (;; ++n) {
        const std::wstring candidate = Candidate(name, n);
        bool taken = false;
        for (const auto& u : used) {
            if (EqualsNoCase(u, candidate)) {
                taken = true;
                break;
            }
        }
        if (!taken) return candidate;
    }
}

// Chooses a name and takes it in one call. "" means nothing usable was left, and then no name is
// taken.
std::wstring CUsedNames::Take(const std::wstring& raw) {
    const std::wstring name = SafeName(raw);
    if (name.empty()) return L"";
    const std::wstring key = Upper(name);
    // The number to try next for this name, so that many files of the same name do not each count
    // up from 0.
    int& next = m_next[key];
    for (int n = next;; ++n) {
        const std::wstring candidate = Candidate(name, n);
        // The insert is both test and claim. A numbered name may be taken already: after "a.png"
        // and "a(1).png", a second "a.png" tries 1, fails and gets "a(2).png". Upper case makes
        // "A.png" and "a.png" collide, as they would on a file system that ignores case.
        if (m_taken.insert(Upper(candidate)).second) {
            next = n + 1;
            return candidate;
        }
    }
}

namespace {

// The "lz_src" attributes inside tags (a "<" before them with no ">" between, a ">" after
// them before the next "<").
std::vector<std::pair<size_t, size_t>> LazySources(const std::wstring& text) {
    static const std::wstring kLazy = L"lz_src";
    std::vector<std::pair<size_t, size_t>> found;
    size_t nextGt = 0, nextLt = 0;  // cached look-ahead
    size_t lastLt = npos, lastGt = npos, scanned = 0;
    for (size_t hit = text.find(kLazy); hit != npos; hit = text.find(kLazy, hit + kLazy.size())) {
        // Carries the last "<" and ">" before the hit forward from one hit to the next, so the
        // text is walked once, not backwards from each hit.
        for (; scanned < hit; ++scanned) {
            if (text[scanned] == L'<') lastLt = scanned;
            else if (text[scanned] == L'>') lastGt = scanned;
        }
        // The look-ahead is searched again only once a hit has passed it; npos stays, as nothing
        // can turn up further on.
        if (nextGt != npos && nextGt <= hit) nextGt = text.find(L'>', hit);
        if (nextLt != npos && nextLt <= hit) nextLt = text.find(L'<', hit);
        const bool opened = lastLt != npos && (lastGt == npos || lastLt > lastGt);
        const bool closes = nextGt != npos && (nextLt == npos || nextGt < nextLt);
        if (opened && closes) found.push_back({hit, kLazy.size()});
    }
    return found;
}

// The "self.close()" calls inside a "<script>" element.
std::vector<std::pair<size_t, size_t>> SelfCloseCalls(const std::wstring& text) {
    static const std::wstring kCall = L"self.close()", kOpen = L"<script>", kClose = L"</script>";
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t hit = text.find(kCall); hit != npos; hit = text.find(kCall, hit + kCall.size())) {
        const size_t open = text.rfind(kOpen, hit), close = text.rfind(kClose, hit);
        // The nearest "<script>" before the call must still be open, with no "</script>" in
        // between.
        if (open == npos || (close != npos && close > open)) continue;
        const size_t nextClose = text.find(kClose, hit), nextOpen = text.find(kOpen, hit);
        // The element must also be closed before another one opens; otherwise the call stays.
        if (nextClose == npos || (nextOpen != npos && nextOpen < nextClose)) continue;
        found.push_back({hit, kCall.size()});
    }
    return found;
}

}  // namespace

// Works on a copy; ParsePage does the same step on its own text in place.
std::wstring FixLazySrc(const std::wstring& text) {
    std::wstring out = text;
    ReplaceShrinking(out, LazySources(out), L"src");
    return out;
}

std::wstring RemoveSelfClose(const std::wstring& text) {
    std::wstring out = text;
    ReplaceShrinking(out, SelfCloseCalls(out), L"");
    return out;
}

// Returns the href of the first base tag and removes the tag, which would otherwise redirect the
// rewritten "./" references. If the tag, its end, the href or a double quote is missing, it
// returns "" and leaves the text unchanged.
std::wstring TakeBaseHref(std::wstring& text) {
    const size_t open = FindNoCase(text, L"<base", 0);
    if (open == npos) return L"";
    const size_t close = text.find(L'>', open);
    if (close == npos) return L"";
    const size_t href = FindNoCase(text, L"href", open);
    if (href == npos || href > close) return L"";
    const size_t q1 = text.find(L'"', href);
    if (q1 == npos || q1 > close) return L"";
    const size_t q2 = text.find(L'"', q1 + 1);
    if (q2 == npos || q2 > close) return L"";
    // The value as written: server paths are case-sensitive.
    const std::wstring base = TrimBlanks(text.substr(q1 + 1, q2 - q1 - 1));
    text.erase(open, close - open + 1);
    return base;
}

namespace {

// A range of the page text, valid only while the text before it does not change.
struct SHit {
    size_t at, length;
};

// The folder a base names: resolved against the page, without its file part.
std::wstring BaseFolder(const std::wstring& base, const SPageBase& page) {
    if (base.empty()) return L"";
    std::wstring target = base;
    if (target.back() == L'/') target += L'_';
    std::wstring r = ResolveUrl(target, page.root, page.folder, L"");
    const size_t slash = r.rfind(L'/');
    if (slash != npos && slash >= RootLength(r)) r.resize(slash);
    return r;
}

// Narrows the range without copying; blanks only give an empty range, which ParsePage then skips.
void TrimRange(const std::wstring& text, size_t& b, size_t& e) {
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
}

}  // namespace

// Appends to resources what is to be saved and changes text to refer to it. The pageName folder is
// only written into the references; nothing is created on disk here.
void ParsePage(std::wstring& text, const std::wstring& pageUrl, const std::wstring& pageName,
               std::vector<SPageResource>& resources, CUsedNames& used) {
    // The page is changed in place and searched as it is: it is held once besides the
    // rewritten copy made when references change.
    ReplaceShrinking(text, LazySources(text), L"src");
    ReplaceShrinking(text, SelfCloseCalls(text), L"");
    const SPageBase page = PageBaseOf(pageUrl);
    // The base tag must go before ranges are collected, since erasing it shifts everything behind
    // it.
    const std::wstring base = BaseFolder(TakeBaseHref(text), page);
    const std::wstring& lower = text;  // searched by FindNoCase for words; marks have no case

    // Links first, then sources, as the names are given in that order. What a search looks
    // for next (a "<", a ">", a quote, a word) is found once however many searches start
    // before it, as the searches only move forward, so that the scan stays linear in the page
    // however many of its tags are left open.
    struct NextOf {
        std::wstring_view what;
        size_t from = npos, at = npos;
    };
    auto next = [&](NextOf& n, size_t from) {
        // The stored position answers for any start between the one it was searched from and
        // itself: a "<" found at 500 from 100 serves 100 to 500. A miss serves every later start.
        if (n.from == npos || from < n.from || (n.at != npos && from > n.at)) {
            n.at = n.what.size() == 1 ? text.find(n.what[0], from) : FindNoCase(text, n.what, from);
            n.from = from;
        }
        return n.at;
    };
    std::vector<SHit> hits;
    // Opening and closing quotes have a cache each, as they are sought from different places; a
    // shared one would keep being searched again.
    NextOf linkEnd{L">"}, linkHref{L"href"}, open{L"\""}, close{L"\""};
    for (size_t pos = 0;;) {
        const size_t link = FindNoCase(lower, L"<link", pos);
        if (link == npos) break;
        const size_t gt = next(linkEnd, link);
        if (gt == npos) break;
        // Set before the checks, so that each "continue" moves on to the next tag.
        pos = link + 5;
        const size_t href = next(linkHref, link);
        if (href == npos || href > gt) continue;
        const size_t q1 = next(open, href);
        if (q1 == npos) break;
        const size_t q2 = next(close, q1 + 1);
        if (q2 == npos) break;
        // The quotes lie beyond this tag, so the value is not its own.
        if (q1 > gt || q2 > gt) continue;
        size_t b = q1 + 1, e = q2;
        TrimRange(text, b, e);
        hits.push_back({b, e - b});
    }
    const size_t links = hits.size();
    NextOf sourceEnd{L">"}, nextTag{L"<"};
    for (size_t pos = 0;;) {
        const size_t src = FindNoCase(lower, L"src=\"", pos);
        if (src == npos) break;
        const size_t gt = next(sourceEnd, src);
        if (gt == npos) break;
        const size_t lt = next(nextTag, src + 5);
        // Another tag starts before the next ">", so this one is left open; the search goes on
        // from that "<".
        if (lt != npos && lt + 1 < gt) {
            pos = lt;
            continue;
        }
        // Not compared with gt, so a quoted value may itself contain ">".
        const size_t q = lower.find(L'"', src + 5);
        if (q == npos) break;
        size_t b = src + 5, e = q;
        TrimRange(text, b, e);
        hits.push_back({b, e - b});
        pos = src + 5;
    }

    struct SEdit {
        size_t at, length;
        std::wstring with;
    };
    // Changes are gathered first and applied together at the end, so the positions in hits stay
    // valid throughout the loop.
    std::vector<SEdit> edits;
    for (size_t i = 0; i < hits.size(); ++i) {
        const SHit& h = hits[i];
        if (h.length == 0) continue;
        const std::wstring v = text.substr(h.at, h.length);
        const std::wstring s = ResolveUrl(v, page.root, page.folder, base);
        const std::wstring name = GetUrlFileName(s);
        if (name.find(L'.') == npos) continue;
        // These are not saved and their reference is emptied, so the saved page does not request
        // them.
        if (name.find(L".swf") != npos || name.find(L".php") != npos || name.find(L".wav") != npos) {
            edits.push_back({h.at, h.length, L""});
            continue;
        }
        std::wstring source;
        if (IsHttpUrl(s)) {
            source = s;
        } else if (page.local && (SchemeOf(s).empty() || StartsNoCase(s, L"file://"))) {
            // A local page's own files: relative ones resolve below "file://".
            source = StartsNoCase(s, L"file://") ? LocalPathOfFileUrl(s) : s;
        } else {
            continue;
        }
        // Over the limit the reference keeps its value. The loop goes on, because later hits may
        // still have to be emptied above.
        if (resources.size() >= kMaxResources) continue;
        // Each hit takes its own name: an address used twice is listed twice, as "a.png" and
        // "a(1).png".
        const std::wstring unique = used.Take(name);
        if (unique.empty()) continue;
        resources.push_back({source, unique});
        edits.push_back({h.at, h.length, L"./" + pageName + L"/" + unique});
    }
    (void)links;
    if (edits.empty()) return;
    // Links were collected before sources, so the edits are not yet in text order, which the
    // single pass below needs.
    std::sort(edits.begin(), edits.end(), [](const SEdit& a, const SEdit& b) { return a.at < b.at; });
    std::wstring out;
    out.reserve(text.size() + edits.size() * (pageName.size() + 4));
    size_t from = 0;
    for (const auto& e : edits) {
        // Skips an edit that starts inside a range already replaced, as when a link tag's value
        // was found by both scans.
        if (e.at < from) continue;
        out.append(text, from, e.at - from);
        out += e.with;
        from = e.at + e.length;
    }
    out.append(text, from, npos);
    text = std::move(out);
}

}  // namespace citeforge
