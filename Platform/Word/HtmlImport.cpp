// Documents.Open with Format 7: an HTML page read by the HTML document object (nothing of the
// page runs) and made a new document as the word processor converts a page: paragraphs, divisions, list items (bulleted or numbered,
// each level further in) and preformatted text become paragraphs, headings take the styles
// "Heading 1" to "Heading 6", links become hyperlinks to their address, tables become tables,
// and pictures the page names (PNG, JPEG, GIF; local files, or fetched from the network within
// bounds: PageResources.h) are embedded at the size the page gives them or their own. Text
// keeps the look its tags, their attributes, the page's style rules (its own and the sheets it
// links) and style attributes give it (bold,
// italic, underlined, struck, raised and lowered text, colour, background, size, font) and
// paragraphs their alignment, indents, spacing and line height.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <unordered_map>

#include <unistd.h>

#include "Platform/Base/Root.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Editing.h"
#include "Platform/Word/Objects.h"
#include "Platform/Word/PageResources.h"

namespace vemo::platform::word {

namespace {

// The page's text is wide while the markup being built is UTF-8, so text, font names and addresses
// pass through here on their way out.
std::string Utf8(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Makes text fit for XML content and for attribute values in double quotes, hence the quote among
// the four. It goes byte by byte, which leaves UTF-8 sequences whole because their bytes are all
// above 0x7F. Call it once per string: a second call would turn "&amp;" into "&amp;amp;".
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

// Selector tags are brought to upper case with this, the case in which the tag comparisons in this
// code are written.
std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// The pixel size of a PNG, JPEG or GIF picture (false for anything else).
bool PictureSize(const std::string& b, int* w, int* h, std::string* ext) {
    // Through unsigned char, so that a byte of 0x80 or more doesn't become a negative number and
    // spoil the shifts below.
    auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    // The length test comes first: the size is read from bytes 16 to 23, big-endian, width before
    // height.
    if (b.size() > 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
        *w = static_cast<int>(u(16) << 24 | u(17) << 16 | u(18) << 8 | u(19));
        *h = static_cast<int>(u(20) << 24 | u(21) << 16 | u(22) << 8 | u(23));
        *ext = "png";
        // A size with its top bit set turns negative in an int and is refused here along with
        // zero. Picture divides by these sizes, so a true result has to mean that both are above
        // zero.
        return *w > 0 && *h > 0;
    }
    // Here the size is two little-endian 16-bit numbers right after the six signature bytes: bytes
    // 0x40 0x01 give 0x0140, 320 pixels.
    if (b.size() > 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
        *w = static_cast<int>(u(6) | u(7) << 8);
        *h = static_cast<int>(u(8) | u(9) << 8);
        *ext = "gif";
        return *w > 0 && *h > 0;
    }
    // A JPEG has no size at a fixed place; its segments are walked until a frame header turns up.
    if (b.size() > 4 && u(0) == 0xFF && u(1) == 0xD8) {
        // Starts behind the two-byte start marker. The bound keeps the reads up to i + 8 inside
        // the data, so a cut-off file ends the loop and falls through to false.
        for (std::size_t i = 2; i + 9 < b.size();) {
            if (u(i) != 0xFF) return false;
            const unsigned marker = u(i + 1);
            // The segment's length counts its own two bytes but not the marker's two. A segment at
            // 2 with length 16 therefore puts the next one at 2 + 2 + 16 = 20.
            const std::size_t len = u(i + 2) << 8 | u(i + 3);
            // C0 to CF are the frame headers except for C4, C8 and CC, which carry no picture
            // size. The height stands before the width, the reverse of PNG and GIF.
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

// Maps character by character, so the length stays the same and a position found in the lowered
// text also holds in the original; Parse relies on that when it looks for "!important".
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Blank or empty text gives an empty string: the second loop stops at a, so b never falls below
// it.
std::wstring Trim(const std::wstring& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::iswspace(s[a])) ++a;
    while (b > a && std::iswspace(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// Splits at a separator outside quotes and trims the parts. The quotes stay in the part, so
// 'Arial, "A, B"' at commas gives Arial and "A, B" with its quotes, which Apply takes off. Empty
// parts are kept: "a;;b" gives three, and empty text gives one empty part, so callers have to cope
// with empty entries. After an unclosed quote the rest is one part.
std::vector<std::wstring> Split(const std::wstring& s, wchar_t by) {
    std::vector<std::wstring> out;
    std::wstring part;
    wchar_t quote = 0;
    for (wchar_t c : s) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
        } else if (c == by) {
            out.push_back(Trim(part));
            part.clear();
            continue;
        }
        part += c;
    }
    out.push_back(Trim(part));
    return out;
}

// Unlike Split, this gives no empty words: blank text yields an empty list, which callers test
// before they take the first word. Quotes mean nothing here.
std::vector<std::wstring> Words(const std::wstring& s) {
    std::vector<std::wstring> out;
    std::wstring word;
    for (wchar_t c : s) {
        if (std::iswspace(c)) {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

// A colour as RRGGBB ("" when not one): #rgb, #rrggbb, rgb(r, g, b) and the basic names.
std::string Colour(std::wstring v) {
    // Lowered first, so names, hex digits and "rgb(" need to be matched in one case only; the hex
    // digits are raised again on the way out.
    v = Lower(Trim(v));
    static const std::pair<const wchar_t*, const char*> names[] = {
        {L"black", "000000"}, {L"white", "FFFFFF"},  {L"red", "FF0000"},    {L"green", "008000"},  {L"blue", "0000FF"},
        {L"yellow", "FFFF00"}, {L"gray", "808080"},  {L"grey", "808080"},   {L"silver", "C0C0C0"}, {L"maroon", "800000"},
        {L"navy", "000080"},  {L"purple", "800080"}, {L"teal", "008080"},   {L"olive", "808000"},  {L"lime", "00FF00"},
        {L"aqua", "00FFFF"},  {L"fuchsia", "FF00FF"}, {L"orange", "FFA500"}, {L"brown", "A52A2A"}, {L"pink", "FFC0CB"},
    };
    for (const auto& n : names)
        if (v == n.first) return n.second;
    auto hex = [](wchar_t c) { return std::iswxdigit(c) != 0; };
    std::string out;
    // The short form doubles each digit: #1af becomes 11AAFF.
    if (v.size() == 4 && v[0] == L'#' && hex(v[1]) && hex(v[2]) && hex(v[3])) {
        for (int i = 1; i < 4; ++i) out += std::string(2, static_cast<char>(std::towupper(v[i])));
        return out;
    }
    if (v.size() == 7 && v[0] == L'#') {
        for (int i = 1; i < 7; ++i) {
            if (!hex(v[i])) return "";
            out += static_cast<char>(std::towupper(v[i]));
        }
        return out;
    }
    if (v.rfind(L"rgb(", 0) == 0 && v.back() == L')') {
        // From behind "rgb(" to before the closing parenthesis: 4 characters in front and 1 at the
        // end make the 5 taken off.
        const std::vector<std::wstring> parts = Split(v.substr(4, v.size() - 5), L',');
        if (parts.size() != 3) return "";
        char buf[8];
        int c[3];
        for (int i = 0; i < 3; ++i) {
            wchar_t* end = nullptr;
            const double d = std::wcstod(parts[i].c_str(), &end);
            if (end == parts[i].c_str()) return "";
            // A percentage is scaled to 255 and a plain number is rounded, then both are held to 0
            // to 255: 20% gives 51 and 300 gives 255. The clamp is also what keeps each part at
            // two hex digits, so that six digits and the terminator fit in buf.
            c[i] = std::clamp(static_cast<int>(*end == L'%' ? d * 2.55 + 0.5 : d + 0.5), 0, 255);
        }
        std::snprintf(buf, sizeof buf, "%02X%02X%02X", c[0], c[1], c[2]);
        return buf;
    }
    // Empty means "not a colour", and callers then keep the colour they have. Keywords such as
    // "inherit" and "transparent" end up here.
    return "";
}

// A length in twips; `em` is the size of the text in half-points (an em or a percentage of
// it). False for what is no length.
bool Length(const std::wstring& raw, int emHalfPoints, double* twips) {
    // The number is read first and what follows it is the unit. A twip is a twentieth of a point,
    // so 12pt is 240; at 96 pixels to the inch a pixel is 15. A half-point is 10 twips, so 2em in
    // text of 24 half-points is 2 * 24 * 10 = 480. A bare number counts only when it is zero, and
    // on false *twips is left as it was.
    const std::wstring v = Lower(Trim(raw));
    wchar_t* end = nullptr;
    const double d = std::wcstod(v.c_str(), &end);
    if (end == v.c_str()) return false;
    const std::wstring unit = Trim(end);
    if (unit == L"pt") *twips = d * 20;
    else if (unit == L"px") *twips = d * 15;
    else if (unit == L"em" || unit == L"rem") *twips = d * emHalfPoints * 10;
    else if (unit == L"%") *twips = d * emHalfPoints * 10 / 100;
    else if (unit == L"cm") *twips = d * 1440 / 2.54;
    else if (unit == L"mm") *twips = d * 144 / 2.54;
    else if (unit == L"in") *twips = d * 1440;
    else if (unit == L"pc") *twips = d * 240;
    else if (unit.empty() && d == 0) *twips = 0;
    else return false;
    return true;
}

bool IsHeading(const std::wstring& t) { return t.size() == 2 && t[0] == L'H' && t[1] >= L'1' && t[1] <= L'6'; }

// How text looks: what the elements around it give it (tags, their attributes, the page's
// style rules and style attributes), CSS's inherited properties. The paragraph's part (its
// alignment, the indents of the blocks around it) goes to the paragraphs inside.
struct Look {
    // A Look is copied for each element and the copy is changed, so what an element sets reaches
    // its content and ends with it. Superscript and subscript are set as a pair, since a run can
    // carry one of them.
    bool bold = false, italic = false, underline = false, strike = false, superscript = false, subscript = false;
    std::string color, shade;      // RRGGBB; "" for the style's
    int halfPoints = 0;            // 0 for the style's
    std::string font, eastAsiaFont;
    std::string align;             // w:jc value, "" for the style's
    // Added to rather than set as blocks nest, since a paragraph's indent is counted from the page
    // margin: a list level of 360 inside a blockquote of 600 gives 960.
    double indentLeft = 0;         // twips
    double firstLine = 0;
    // Tells an indent of 0 that was asked for from one that was not given; Open writes the first
    // and leaves out the second.
    bool hasFirstLine = false;
    double line = 0;               // twips, or 240ths of the single line; 0 for the style's
    bool lineAtLeast = false;      // a height rather than a share of the single line

    // Em lengths, percentages and "larger" need a real size even while halfPoints is 0, so the
    // default stands in for the calculation without being written into the document.
    int Size() const { return halfPoints ? halfPoints : 21; }  // the normal style's 10.5 pt
};

// The style rules of a page (its <style> elements): selectors of element names, classes and
// ids, joined as descendants or children; rules with other selectors (attributes, pseudo
// classes, siblings) never match, as a page converted at rest has no hover or focus.
class StyleSheet {
public:
    using Declarations = std::vector<std::pair<std::wstring, std::wstring>>;

    // What selectors see of an element.
    struct Node {
        // A plain copy of an element's names, with its class attribute already cut into words.
        // PageWriter keeps one per open ancestor, so matching a selector doesn't have to ask the
        // document again.
        std::wstring tag, id;  // the tag in upper case
        std::vector<std::wstring> classes;
    };
    static Node Of(const CHtmlElement& e) { return Node{e.tagName(), e.id(), Words(e.className())}; }

    // Turns "name: value; ..." into pairs, for rule blocks and style attributes alike. The first
    // colon divides, so a value may hold more of them. Names are lowered but values keep their
    // case, since font names go into the document as written. Entries without a colon, a name or a
    // value are dropped.
    static Declarations Parse(const std::wstring& text) {
        Declarations out;
        for (const std::wstring& d : Split(text, L';')) {
            const std::size_t colon = d.find(L':');
            if (colon == std::wstring::npos) continue;
            std::wstring name = Lower(Trim(d.substr(0, colon))), value = Trim(d.substr(colon + 1));
            // Importance is folded into the value as a trailing " !": "red !important" is stored
            // as "red !". IsImportant looks for that mark and For takes it off again, so Apply
            // doesn't see it.
            const std::size_t bang = Lower(value).find(L"!important");
            if (bang != std::wstring::npos) value = Trim(value.substr(0, bang)) + L" !";
            if (!name.empty() && !value.empty()) out.emplace_back(name, value);
        }
        return out;
    }

    // Adds one sheet's rules behind those already held. Call it in the order the sheets stand in
    // the page, because a rule's position decides between rules of equal weight.
    void Add(const std::wstring& sheet) {
        // Comments out, in one pass.
        std::wstring text;
        // Copying the stretches between comments keeps this linear in the sheet's length. An
        // unclosed comment swallows the rest of the sheet.
        text.reserve(sheet.size());
        for (std::size_t at = 0; at < sheet.size();) {
            const std::size_t a = sheet.find(L"/*", at);
            text.append(sheet, at, a == std::wstring::npos ? std::wstring::npos : a - at);
            if (a == std::wstring::npos) break;
            const std::size_t b = sheet.find(L"*/", a + 2);
            at = b == std::wstring::npos ? sheet.size() : b + 2;
        }
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t open = text.find(L'{', at);
            if (open == std::wstring::npos) break;
            std::wstring prelude = Trim(text.substr(at, open - at));
            // A statement such as @import ends at a semicolon and has no block, so the text before
            // the next brace holds both it and the next rule's selector. Reading goes on right
            // behind the semicolon, and the brace is found again for the real rule.
            const std::size_t semi = prelude.find(L';');
            if (!prelude.empty() && prelude[0] == L'@' && semi != std::wstring::npos) {  // @import, @charset
                at = text.find(L';', at) + 1;
                continue;
            }
            // The block, braces nested inside it (@media) skipped with it.
            std::size_t close = open + 1;
            for (int depth = 1; close < text.size() && depth > 0; ++close) {
                if (text[close] == L'{') ++depth;
                else if (text[close] == L'}') --depth;
            }
            // After the loop, close stands one past the matching brace, hence the 2: in "p{a:b}"
            // open is 1, close is 6, and the block is the 3 characters from 2.
            const std::wstring block = text.substr(open + 1, close - open - 2);
            at = close;
            if (prelude.empty() || prelude[0] == L'@') continue;
            const Declarations declarations = Parse(block);
            // "h1, .a" becomes two rules with the same declarations but weights of their own. A
            // selector that can't be read drops out alone and the others in the list still count.
            for (const std::wstring& s : Split(prelude, L',')) {
                if (m_rules.size() >= kMostRules) return;
                Selector selector;
                if (!ParseSelector(s, &selector)) continue;
                // Filed under what its last element must carry, so that an element is tried
                // only against the rules that may fit it.
                const Compound& last = selector.parts.back();
                // The number is both the rule's index in m_rules and its place in the cascade,
                // which holds as long as rules are only appended. Each rule is filed in exactly
                // one index, by id before class before tag.
                const std::size_t n = m_rules.size();
                if (!last.id.empty()) m_byId[last.id].push_back(n);
                else if (!last.classes.empty()) m_byClass[last.classes[0]].push_back(n);
                else if (!last.tag.empty()) m_byTag[last.tag].push_back(n);
                else m_any.push_back(n);
                m_rules.push_back(Rule{std::move(selector), declarations, n});
            }
        }
    }

    // The declarations that apply to `e` below `ancestors` (nearest last), in the order they
    // take effect: rules by weight and order, then the style attribute, and the important
    // ones after all of them.
    Declarations For(const CHtmlElement& element, const std::vector<Node>& ancestors) {
        // Points into m_rules or into inline_ rather than copying the strings, so neither may
        // change or go out of scope before the loop at the end has read the values.
        struct Hit {
            bool important;
            int weight;
            std::size_t order;
            const std::pair<std::wstring, std::wstring>* d;
        };
        std::vector<Hit> hits;
        const Node e = Of(element);
        std::vector<std::size_t> candidates;
        if (m_work <= kMostWork) candidates = m_any;
        auto add = [&](const std::unordered_map<std::wstring, std::vector<std::size_t>>& index, const std::wstring& key) {
            const auto found = index.find(key);
            if (found != index.end()) candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        };
        if (m_work <= kMostWork) {
            if (!e.id.empty()) add(m_byId, e.id);
            for (const std::wstring& c : e.classes) add(m_byClass, c);
            add(m_byTag, e.tag);
        }
        // Sorting brings the rules back into sheet order after they were gathered from several
        // indexes, so the earlier rules are the ones tried if the work runs out. Removing repeats
        // matters for an element that names a class twice, as in class="a a", which would find the
        // same rule twice.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (std::size_t i : candidates) {
            // A page of many rules over many deep elements stops taking its rules at a
            // bound of the work (its style attributes still count).
            if (m_work > kMostWork) break;
            const Rule& r = m_rules[i];
            // Charged before matching at the most it could cost: a selector of 3 parts under 9
            // ancestors adds 3 * 10 = 30. The sum runs on over the whole page and isn't reset for
            // each element.
            m_work += r.selector.parts.size() * (ancestors.size() + 1);
            if (Matches(r.selector, r.selector.parts.size() - 1, e, ancestors, ancestors.size()))
                for (const auto& d : r.declarations) hits.push_back({IsImportant(d.second), r.selector.weight, r.order, &d});
        }
        const Declarations inline_ = Parse(element.getAttribute(L"style"));
        // The weight of 1 << 30 puts the style attribute above ordinary selectors, where an id
        // counts 1 << 16. Its declarations share one order number, and the stable sort keeps them
        // as written.
        for (const auto& d : inline_) hits.push_back({IsImportant(d.second), 1 << 30, 0, &d});
        // Weakest first, because Apply lets a later declaration overwrite an earlier one.
        // Importance is compared before weight, so an important rule beats a plain style
        // attribute. Declarations of one rule have equal keys and need the stable sort to keep
        // their order.
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
            return std::tie(a.important, a.weight, a.order) < std::tie(b.important, b.weight, b.order);
        });
        Declarations out;
        for (const Hit& h : hits) {
            std::wstring v = h.d->second;
            // Takes off the mark that Parse put there: "red !" becomes "red".
            if (h.important) v = Trim(v.substr(0, v.size() - 1));
            out.emplace_back(h.d->first, v);
        }
        return out;
    }

private:
    // One step of a selector, such as "p.note#x": everything it names must hold for the same
    // element.
    struct Compound {
        std::wstring tag;  // upper case, "" for any
        std::wstring id;
        std::vector<std::wstring> classes;
    };
    // child runs parallel to parts, and child[i] says how parts[i] hangs on parts[i - 1]. The
    // first entry is false, since a selector can't begin with '>'.
    struct Selector {
        std::vector<Compound> parts;
        std::vector<bool> child;  // before parts[i] (i > 0): '>' rather than a descendant
        int weight = 0;
    };
    struct Rule {
        Selector selector;
        Declarations declarations;
        std::size_t order;
    };

    static bool IsImportant(const std::wstring& v) { return v.size() > 2 && v.compare(v.size() - 2, 2, L" !") == 0; }

    // Reads a selector from left to right and adds up its weight: 1 for a tag, 256 for a class,
    // 65536 for an id, so "ul li.a" weighs 1 + 1 + 256 = 258. On false, *out may be half filled
    // and must be thrown away.
    static bool ParseSelector(const std::wstring& text, Selector* out) {
        bool child = false;
        std::wstring s = text;
        // Blanks around '>' make it a word of its own, so "a>b" reads like "a > b". Skipping 2
        // steps over what was just put in; without that, the same '>' would be found again and the
        // text would grow without end.
        for (std::size_t i = 0; i < s.size(); ++i)
            if (s[i] == L'>') s.replace(i, 1, L" > "), i += 2;
        for (const std::wstring& word : Words(s)) {
            if (word == L">") {
                if (out->parts.empty()) return false;
                child = true;
                continue;
            }
            Compound c;
            std::size_t i = 0;
            auto name = [&] {
                const std::size_t a = i;
                while (i < word.size() && (std::iswalnum(word[i]) || word[i] == L'-' || word[i] == L'_' || word[i] > 0x7F)) ++i;
                return word.substr(a, i - a);
            };
            // With "*", or when the word begins with '.' or '#', the tag stays empty, which One
            // takes as any element.
            if (i < word.size() && word[i] == L'*') ++i;
            else c.tag = Upper(name());
            while (i < word.size()) {
                // Each further piece is a mark and a name. A '+' or '~' standing alone has no name
                // after it, and the ':' of "a:hover" is none of the known marks; both make the
                // selector fail as a whole, so it isn't applied more widely than it was written.
                const wchar_t kind = word[i++];
                const std::wstring n = name();
                if (n.empty()) return false;
                if (kind == L'.') c.classes.push_back(n), out->weight += 1 << 8;
                else if (kind == L'#') c.id = n, out->weight += 1 << 16;
                else return false;  // attributes, pseudo classes, siblings
            }
            if (!c.tag.empty()) out->weight += 1;
            // Bounds the recursion depth of Matches. It also limits tags to a weight of 16
            // together, so they can't add up to the 256 of one class.
            if (out->parts.size() >= 16) return false;
            out->child.push_back(child);
            out->parts.push_back(std::move(c));
            child = false;
        }
        // Refuses empty text and a selector that ends in '>' with no element after it.
        return !out->parts.empty() && !child;
    }

    // Ids and classes are compared with their case, while tags are in upper case on both sides. An
    // empty compound, from "*", fits every element.
    static bool One(const Compound& c, const Node& e) {
        if (!c.tag.empty() && e.tag != c.tag) return false;
        if (!c.id.empty() && e.id != c.id) return false;
        for (const std::wstring& k : c.classes)
            if (std::find(e.classes.begin(), e.classes.end(), k) == e.classes.end()) return false;
        return true;
    }

    // parts[0..i] against `e` with the first `above` ancestors above it.
    static bool Matches(const Selector& s, std::size_t i, const Node& e, const std::vector<Node>& ancestors, std::size_t above) {
        // Works from the last part back to the first. For "div > p em" on an EM: the EM fits part
        // 2, the nearest P above is looked for, and since part 1 is marked as a child, the element
        // right above that P must be the DIV. `above` shrinks at each step, so a part is sought
        // only outside the one already placed.
        if (!One(s.parts[i], e)) return false;
        if (i == 0) return true;
        if (s.child[i]) return above > 0 && Matches(s, i - 1, ancestors[above - 1], ancestors, above - 1);
        // The nearest ancestor that fits goes on (no search among the others: a selector
        // costs its length times the page's depth).
        for (std::size_t a = above; a > 0; --a)
            if (One(s.parts[i - 1], ancestors[a - 1])) return Matches(s, i - 1, ancestors[a - 1], ancestors, a - 1);
        return false;
    }

    static constexpr std::size_t kMostRules = 4096;  // of a page's sheets; the rest are left out
    static constexpr std::size_t kMostWork = 50'000'000;  // steps of matching for a page
    std::vector<Rule> m_rules;
    std::unordered_map<std::wstring, std::vector<std::size_t>> m_byId, m_byClass, m_byTag;
    // Rules whose last part names no tag, id or class; these are candidates for every element.
    std::vector<std::size_t> m_any;
    std::size_t m_work = 0;
};

// Sets `look` from the declarations that apply to an element (those of the paragraph alone,
// its spacing, in `before` and `after`); false for an element not shown.
bool Apply(const StyleSheet::Declarations& declarations, Look* look, double* before, double* after) {
    // Picks the first Latin and the first East Asian name from a font list, as the document keeps
    // the two apart: "Arial, SimSun, serif" gives Arial and SimSun, and serif finds the Latin
    // place taken. A kind that the list doesn't name keeps the inherited font.
    auto fonts = [&](const std::wstring& v) {
        std::string latin, eastAsia;
        for (std::wstring f : Split(v, L',')) {
            if (f.size() > 1 && (f[0] == L'"' || f[0] == L'\'')) f = f.substr(1, f.size() - 2);
            const std::wstring l = Lower(f);
            if (l == L"serif") f = L"Times New Roman";
            else if (l == L"sans-serif") f = L"Arial";
            else if (l == L"monospace") f = L"Courier New";
            else if (l == L"inherit" || l == L"initial" || f.empty()) continue;
            const bool wide = std::any_of(f.begin(), f.end(), [](wchar_t c) { return c > 0x7F; }) ||
                              l == L"simsun" || l == L"simhei" || l == L"kaiti" || l == L"fangsong" || l == L"microsoft yahei" ||
                              l == L"nsimsun" || l == L"dengxian";
            std::string& into = wide ? eastAsia : latin;
            if (into.empty()) into = Utf8(f);
        }
        if (!latin.empty()) look->font = latin;
        if (!eastAsia.empty()) look->eastAsiaFont = eastAsia;
    };
    // Leaves the target alone when the value is no length, so a margin of "auto" keeps what was
    // there before.
    auto length = [&](const std::wstring& v, double* into) {
        double t;
        if (Length(v, look->Size(), &t)) *into = t;
    };
    // Declarations take effect one after the other, so a length in em uses the size as set up to
    // that point. The lowered value serves for keywords, and raw is passed on where a font name
    // may be in it.
    for (const auto& [name, raw] : declarations) {
        const std::wstring v = Lower(raw);
        // Stops at once and may leave the look half changed, so a caller that gets false should
        // drop its copy of the look.
        if (name == L"display" && v == L"none") return false;
        if (name == L"visibility" && v == L"hidden") return false;
        if (name == L"font-weight") {
            // Words read as 0, so "normal" and "lighter" switch bold off, as does 400, while 600
            // and up switch it on.
            const int n = std::wcstol(v.c_str(), nullptr, 10);
            look->bold = v == L"bold" || v == L"bolder" || n >= 600;
        } else if (name == L"font-style") {
            look->italic = v == L"italic" || v == L"oblique";
        } else if (name == L"text-decoration" || name == L"text-decoration-line") {
            // Both flags are set each time, so "none" takes an inherited underline or strike away.
            look->underline = v.find(L"underline") != std::wstring::npos;
            look->strike = v.find(L"line-through") != std::wstring::npos;
        } else if (name == L"vertical-align") {
            look->superscript = v == L"super";
            look->subscript = v == L"sub";
        } else if (name == L"color") {
            const std::string c = Colour(v);
            if (!c.empty()) look->color = c;
        } else if (name == L"background-color" || name == L"background") {
            // The colour among the shorthand's parts (an rgb() one may hold blanks).
            std::string c = Colour(v);
            for (const std::wstring& w : Words(v))
                if (c.empty()) c = Colour(w);
            // Cutting at blanks breaks "url(a.png) rgb(255, 0, 0)" into pieces that are no
            // colours; here the stretch from "rgb(" to its closing parenthesis is read as one and
            // gives FF0000.
            if (c.empty() && v.find(L"rgb(") != std::wstring::npos && v.find(L')') != std::wstring::npos)
                c = Colour(v.substr(v.find(L"rgb("), v.find(L')', v.find(L"rgb(")) - v.find(L"rgb(") + 1));
            if (!c.empty()) look->shade = c;
        } else if (name == L"font-size") {
            // Half-points for each keyword. The 0 of "larger" and "smaller" marks a step from the
            // current size: 20 goes up to 20 * 6 / 5 = 24, and 24 goes down to 20.
            static const std::pair<const wchar_t*, int> keywords[] = {{L"xx-small", 14}, {L"x-small", 15}, {L"small", 20},
                                                                       {L"medium", 24},   {L"large", 27},   {L"x-large", 36},
                                                                       {L"xx-large", 48}, {L"larger", 0},   {L"smaller", 0}};
            bool done = false;
            for (const auto& k : keywords)
                if (v == k.first) {
                    look->halfPoints = k.second ? k.second : v == L"larger" ? look->Size() * 6 / 5 : look->Size() * 5 / 6;
                    done = true;
                }
            double t;
            // Ten twips make a half-point: 16px is 240 twips, so 24 half-points, which is 12 pt.
            // Zero and negative sizes are ignored, since 0 in the look means the style's own size.
            if (!done && Length(v, look->Size(), &t) && t > 0) look->halfPoints = std::clamp(static_cast<int>(t / 10 + 0.5), 2, 3276);
        } else if (name == L"line-height") {
            wchar_t* end = nullptr;
            // A bare number or a percentage is a share of the single line: 1.5 and 150% both give
            // 360 of 240ths. A real length such as 20px gives 300 twips as a least height. The
            // percentage has to be tested before Length, which would take it as a share of the
            // font size and make a height of it.
            const double d = std::wcstod(v.c_str(), &end);
            double t;
            if (v == L"normal") {
                look->line = 0;
            } else if (end != v.c_str() && Trim(end).empty() && d > 0) {
                look->line = d * 240, look->lineAtLeast = false;
            } else if (end != v.c_str() && Trim(end) == L"%" && d > 0) {
                look->line = d * 240 / 100, look->lineAtLeast = false;
            } else if (Length(v, look->Size(), &t) && t > 0) {
                look->line = t, look->lineAtLeast = true;
            }
        } else if (name == L"font") {
            // [style] [weight] size[/line-height] family: the parts before the size are
            // keywords, what follows it the families.
            const std::vector<std::wstring> words = Words(raw);
            std::size_t at = 0;
            StyleSheet::Declarations parts;
            for (; at < words.size(); ++at) {
                const std::wstring w = Lower(words[at]);
                const std::wstring size = w.substr(0, w.find(L'/'));
                double t;
                static const wchar_t* const keywords[] = {L"xx-small", L"x-small", L"small", L"medium", L"large",
                                                          L"x-large", L"xx-large", L"smaller", L"larger"};
                // The first word that is a size divides the shorthand. Length refuses a bare
                // non-zero number, so the 700 in "700 12px Arial" isn't mistaken for the size.
                if (Length(size, look->Size(), &t) ||
                    std::any_of(std::begin(keywords), std::end(keywords), [&](const wchar_t* k) { return size == k; })) {
                    // The shorthand resets what it doesn't name, so both are put to normal before
                    // the words in front of the size are read. "Italic bold 12px/1.5 Arial, serif"
                    // thus ends as italic, bold, font-size 12px, line-height 1.5 and the family
                    // "Arial, serif".
                    parts.emplace_back(L"font-style", L"normal");
                    parts.emplace_back(L"font-weight", L"normal");
                    for (std::size_t k = 0; k < at; ++k) {
                        const std::wstring kw = Lower(words[k]);
                        if (kw == L"italic" || kw == L"oblique") parts.emplace_back(L"font-style", kw);
                        else if (kw == L"bold" || kw == L"bolder" || std::iswdigit(kw[0])) parts.emplace_back(L"font-weight", kw);
                    }
                    parts.emplace_back(L"font-size", size);
                    if (w.find(L'/') != std::wstring::npos) parts.emplace_back(L"line-height", w.substr(w.find(L'/') + 1));
                    std::wstring family;
                    for (std::size_t k = at + 1; k < words.size(); ++k) family += (family.empty() ? L"" : L" ") + words[k];
                    if (!family.empty()) parts.emplace_back(L"font-family", family);
                    break;
                }
            }
            // The pieces go through Apply again and follow the same rules as the long names.
            // "font" isn't among them, so this goes one level deep. Without a size, as in
            // "inherit", there are no pieces and the look stays.
            if (!parts.empty()) Apply(parts, look, before, after);
        } else if (name == L"font-family") {
            fonts(raw);
        } else if (name == L"text-align") {
            if (v == L"center" || v == L"right" || v == L"left") look->align = Utf8(v);
            else if (v == L"justify") look->align = "both";
        } else if (name == L"text-indent") {
            double t;
            // May be negative; Open then writes a hanging indent instead of a first-line one.
            if (Length(v, look->Size(), &t)) look->firstLine = t, look->hasFirstLine = true;
        } else if (name == L"margin-left" || name == L"padding-left") {
            double t;
            if (Length(v, look->Size(), &t)) look->indentLeft += t;
        } else if (name == L"margin") {
            const std::vector<std::wstring> w = Words(v);
            double t;
            // CSS counts the sides from the top clockwise, and a missing side copies the one
            // opposite. "10px 20px 30px 40px" gives 150 before, 450 after and 600 on the left;
            // "10px 20px" gives 150, 150 and 300.
            if (!w.empty()) length(w[0], before), length(w[w.size() > 2 ? 2 : 0], after);
            if (!w.empty() && Length(w[w.size() == 4 ? 3 : w.size() > 1 ? 1 : 0], look->Size(), &t)) look->indentLeft += t;
        } else if (name == L"margin-top") {
            length(v, before);
        } else if (name == L"margin-bottom") {
            length(v, after);
        }
    }
    return true;
}

// What an element's tag and attributes give its content before the style rules.
void TagLook(const std::wstring& tag, const CHtmlElement& e, Look* look) {
    // Has to run before Apply on the same look, so that style rules can overrule the tag: a B with
    // font-weight: normal comes out plain.
    if (tag == L"B" || tag == L"STRONG" || tag == L"TH" || IsHeading(tag)) look->bold = true;
    else if (tag == L"I" || tag == L"EM" || tag == L"CITE" || tag == L"VAR" || tag == L"DFN" || tag == L"ADDRESS") look->italic = true;
    else if (tag == L"U" || tag == L"INS") look->underline = true;
    else if (tag == L"S" || tag == L"STRIKE" || tag == L"DEL") look->strike = true;
    else if (tag == L"SUP") look->superscript = true, look->subscript = false;
    else if (tag == L"SUB") look->subscript = true, look->superscript = false;
    else if (tag == L"CENTER") look->align = "center";
    else if (tag == L"BLOCKQUOTE") look->indentLeft += 600;  // 40 px
    else if (tag == L"CODE" || tag == L"KBD" || tag == L"SAMP" || tag == L"TT" || tag == L"PRE") look->font = "Courier New";
    if (tag == L"FONT") {
        const std::string c = Colour(e.getAttribute(L"color"));
        if (!c.empty()) look->color = c;
        if (e.hasAttribute(L"face")) {
            // Goes through Apply so that face lists are divided into Latin and East Asian names
            // just like font-family.
            StyleSheet::Declarations d{{L"font-family", e.getAttribute(L"face")}};
            double none = 0;
            Apply(d, look, &none, &none);
        }
        const std::wstring size = Trim(e.getAttribute(L"size"));
        if (!size.empty()) {
            static const int points[] = {16, 20, 24, 28, 36, 48, 72};  // half-points of sizes 1 to 7
            int n = std::wcstol(size.c_str(), nullptr, 10);
            // A signed size counts from the default of 3: "+1" gives 4 and so 28 half-points, "-1"
            // gives 2 and so 20. The clamp keeps the index inside the table for sizes beyond 1 to
            // 7.
            if (size[0] == L'+' || size[0] == L'-') n += 3;
            look->halfPoints = points[std::clamp(n, 1, 7) - 1];
        }
    }
    // On a picture or a table this attribute places the thing itself, not the text in it, so those
    // two are left out.
    const std::wstring align = Lower(Trim(e.getAttribute(L"align")));
    if (tag != L"IMG" && tag != L"TABLE") {
        if (align == L"center" || align == L"right" || align == L"left") look->align = Utf8(align);
        else if (align == L"justify") look->align = "both";
    }
}

// Writes a page's body as WordprocessingML body content.
class PageWriter {
public:
    // The package is borrowed and must outlive the writer, which puts pictures into it while it
    // writes. One writer serves one page: ids, rules and output run on from call to call.
    PageWriter(Package* package, std::string folder) : m_package(package), m_resources(std::move(folder)) {}

    // The body of the page whose root element is `root`, under the style rules of its
    // <style> elements.
    std::string Body(const CHtmlElement& root, const CHtmlElement& body) {
        // The base address is set before the first sheet or picture is read. The first BASE
        // element counts and later ones are passed over.
        for (const CHtmlElement& e : root.all())
            if (e.tagName() == L"BASE") {
                m_resources.SetBase(e.getAttribute(L"href"));
                break;
            }
        // Sheets are added in document order, whether written in the page or linked, so that a
        // later sheet wins among rules of equal weight. Those meant for other media, such as
        // "print", are left out; no media attribute means the sheet applies.
        for (const CHtmlElement& e : root.all()) {
            const std::wstring tag = e.tagName(), media = Lower(Trim(e.getAttribute(L"media")));
            if (!media.empty() && media.find(L"all") == std::wstring::npos && media.find(L"screen") == std::wstring::npos) continue;
            if (tag == L"STYLE") m_sheet.Add(e.innerText());
            else if (tag == L"LINK" && Words(Lower(e.getAttribute(L"rel"))) == std::vector<std::wstring>{L"stylesheet"})
                m_sheet.Add(vemo::text::Utf8ToWide(m_resources.Read(e.getAttribute(L"href"), 4u << 20)));
        }
        Look look;
        double none = 0;
        // The root's look is the start of the inheritance: a font or colour set on HTML reaches
        // the whole page through the copies made further down.
        Apply(m_sheet.For(root, {}), &look, &none, &none);
        m_ancestors.push_back(StyleSheet::Of(root));
        // With a hidden body the result is empty, and ImportHtml then puts in one empty paragraph.
        if (Apply(m_sheet.For(body, m_ancestors), &look, &none, &none)) {
            m_ancestors.push_back(StyleSheet::Of(body));
            Blocks(body, look, 0);
        }
        // The last paragraph may still be open, as when the page ends in bare text.
        Close();
        return m_out;
    }
    // Complete only after Body has run, since links and pictures add to it as they are written.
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

    // A paragraph of the look's alignment and indents, a heading's style, and the spacing the
    // element gives itself (twips; negative for none).
    void Open(const std::wstring& tag, const Look& look, double before = -1, double after = -1) {
        // Paragraphs can't nest, so opening one ends the one before.
        Close();
        m_para = "<w:p>";
        std::string pPr;
        if (IsHeading(tag)) pPr += "<w:pStyle w:val=\"Heading" + std::string(1, static_cast<char>(tag[1])) + "\"/>";
        auto twips = [](double t) { return std::to_string(static_cast<long>(std::lround(t))); };
        // The parts of the paragraph's properties are written in the order the format's schema
        // sets: style, spacing, indents, alignment. Keep to it when adding one. Negative spacing
        // is left out, which is how the default of -1 stands for "not given".
        if (before >= 0 || after >= 0 || look.line > 0)
            pPr += "<w:spacing" + (before >= 0 ? " w:before=\"" + twips(before) + "\"" : std::string()) +
                   (after >= 0 ? " w:after=\"" + twips(after) + "\"" : std::string()) +
                   (look.line > 0 ? " w:line=\"" + twips(look.line) + "\" w:lineRule=\"" + (look.lineAtLeast ? "atLeast" : "auto") + "\""
                                  : std::string()) +
                   "/>";
        if (look.indentLeft != 0 || look.hasFirstLine) {
            pPr += "<w:ind";
            // An indent of 0 is not written, so the style's own stays. A first line of -300
            // becomes hanging="300", since neither attribute is meant to carry a sign.
            if (look.indentLeft != 0) pPr += " w:left=\"" + twips(look.indentLeft) + "\"";
            if (look.hasFirstLine && look.firstLine >= 0) pPr += " w:firstLine=\"" + twips(look.firstLine) + "\"";
            else if (look.hasFirstLine) pPr += " w:hanging=\"" + twips(-look.firstLine) + "\"";
            pPr += "/>";
        }
        if (!look.align.empty()) pPr += "<w:jc w:val=\"" + look.align + "\"/>";
        if (!pPr.empty()) m_para += "<w:pPr>" + pPr + "</w:pPr>";
        // Text reads this flag to keep blanks and line breaks. Blocks clears it after the block.
        m_pre = tag == L"PRE";
        m_space = true;
    }

    // Ends the open paragraph; blank text after a block starts nothing.
    void Close() {
        // Done even when no paragraph is open, so the blanks and line breaks between two block
        // tags collapse to no text and don't start a paragraph of their own. Calling it twice does
        // no harm.
        m_space = true;
        if (m_para.empty()) return;
        m_out += m_para + "</w:p>";
        m_para.clear();
    }

    // Takes content that is already markup, so callers escape their text first. If no paragraph is
    // open, as for text right in the body or after a table, it starts a plain one with the look's
    // alignment and indents.
    void Run(const std::string& content, const Look& look) {
        if (m_para.empty()) Open(L"P", look);
        std::string rPr;
        // The run's properties also follow the schema's order, from the fonts to the vertical
        // position; a new one belongs at its place in that order, not at the end.
        if (!look.font.empty() || !look.eastAsiaFont.empty()) {
            rPr += "<w:rFonts";
            if (!look.font.empty()) {
                const std::string f = Escaped(look.font);
                rPr += " w:ascii=\"" + f + "\" w:hAnsi=\"" + f + "\" w:cs=\"" + f + "\"";
            }
            if (!look.eastAsiaFont.empty()) rPr += " w:eastAsia=\"" + Escaped(look.eastAsiaFont) + "\"";
            rPr += "/>";
        }
        if (look.bold) rPr += "<w:b/>";
        if (look.italic) rPr += "<w:i/>";
        if (look.strike) rPr += "<w:strike/>";
        if (!look.color.empty()) rPr += "<w:color w:val=\"" + look.color + "\"/>";
        // Written only when the page set a size, so that a heading or the normal style otherwise
        // keeps its own.
        if (look.halfPoints)
            rPr += "<w:sz w:val=\"" + std::to_string(look.halfPoints) + "\"/><w:szCs w:val=\"" + std::to_string(look.halfPoints) + "\"/>";
        if (look.underline) rPr += "<w:u w:val=\"single\"/>";
        if (!look.shade.empty()) rPr += "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" + look.shade + "\"/>";
        if (look.superscript) rPr += "<w:vertAlign w:val=\"superscript\"/>";
        else if (look.subscript) rPr += "<w:vertAlign w:val=\"subscript\"/>";
        std::string run = "<w:r>" + (rPr.empty() ? "" : "<w:rPr>" + rPr + "</w:rPr>") + content + "</w:r>";
        // Each run of a link gets a hyperlink element of its own with the same id, so a link may
        // change its look midway or go over several paragraphs without an element left open
        // between them.
        if (!m_link.empty()) run = "<w:hyperlink r:id=\"" + m_link + "\">" + run + "</w:hyperlink>";
        m_para += run;
    }

    // Outside preformatted text, a row of blanks becomes one, and none at the start of a
    // paragraph. m_space carries this over from one piece of text to the next: after "x " in a
    // bold element, the blank that begins " y" is dropped. A no-break space isn't among the blanks
    // and stays.
    void Text(const std::wstring& raw, const Look& look) {
        std::wstring text;
        for (wchar_t c : raw) {
            const bool blank = c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\f';
            if (m_pre) {
                // A run's text can't hold a line break as such, so what has been gathered is
                // written out, followed by a break element. The carriage return of a CR LF pair is
                // dropped, or it would end up in the text.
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
        // xml:space="preserve" is needed because a run often begins or ends with the blank that
        // parts it from its neighbour.
        if (!text.empty()) Run("<w:t xml:space=\"preserve\">" + Escaped(Utf8(text)) + "</w:t>", look);
    }

    // The type is the last part of the relationship's address. A link's target lies outside the
    // package and needs external; a picture's is a part of it. The target is escaped because
    // addresses often hold '&'.
    std::string NewRelationship(const std::string& type, const std::string& target, bool external) {
        const std::string id = "rIdPage" + std::to_string(++m_relCount);
        m_rels += "<Relationship Id=\"" + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" +
                  type + "\" Target=\"" + Escaped(target) + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
        return id;
    }

    // A picture at the size the page gives it (its width and height attributes in pixels, or
    // the style's width and height; one alone keeps the picture's proportions), else at its
    // pixel size.
    void Picture(const CHtmlElement& img, const Look& look, const StyleSheet::Declarations& declarations) {
        const std::string bytes = m_resources.Read(img.getAttribute(L"src"), 16u << 20);
        int w = 0, h = 0;
        std::string ext;
        // A picture that could not be read, or is of another kind, leaves no trace in the text.
        // From here on w and h are above zero, which the divisions below rely on.
        if (!PictureSize(bytes, &w, &h, &ext)) return;
        double width = 0, height = 0;  // twips
        auto pixels = [](const std::wstring& v, double* twips) {
            wchar_t* end = nullptr;
            const double d = std::wcstod(v.c_str(), &end);
            // Plain numbers only: "200" gives 3000 twips, while "50%" leaves the size unset.
            if (end != v.c_str() && d > 0 && Trim(end).empty()) *twips = d * 15;
        };
        pixels(Trim(img.getAttribute(L"width")), &width);
        pixels(Trim(img.getAttribute(L"height")), &height);
        // Runs after the attributes, so the style's size wins. Percentages are kept out because
        // Length would measure them against the font size, not the page.
        for (const auto& [name, value] : declarations) {
            double t;
            if ((name == L"width" || name == L"height") && Length(value, look.Size(), &t) && t > 0 && Lower(value).find(L'%') == std::wstring::npos)
                (name == L"width" ? width : height) = t;
        }
        const double natural = static_cast<double>(w) * 15, naturalHeight = static_cast<double>(h) * 15;
        // For a picture of 400 by 200 pixels with a width of 100, width is 1500 twips and height
        // becomes 1500 * 3000 / 6000 = 750. When both are given they stand, even if that distorts
        // the picture.
        if (width > 0 && height <= 0) height = width * naturalHeight / natural;
        else if (height > 0 && width <= 0) width = height * natural / naturalHeight;
        else if (width <= 0) width = natural, height = naturalHeight;
        width = std::min(width, 31680.0), height = std::min(height, 31680.0);  // 22 inches, the largest page
        const int n = ++m_pictures;
        // The relationship's target is relative to the word folder where the main part lies, so
        // "word/" is added only for the package. The extension has to be one of the three that
        // ImportHtml declares content types for.
        const std::string part = "media/page" + std::to_string(n) + "." + ext;
        m_package->Put("word/" + part, bytes);
        const std::string id = NewRelationship("image", part, false);
        // A twip is 635 EMU (914400 to the inch over 1440), so 1500 twips give 952500. The size is
        // written twice below, for the space in the line and for the shape, and the two have to
        // agree.
        const long cx = std::lround(width * 635), cy = std::lround(height * 635);  // EMU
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
        // The picture counts as a character, so a blank after it is kept.
        m_space = false;
    }

    // Works in two passes: the first gives each cell its grid column, the second writes the rows
    // with that grid. Two are needed because the number of columns is known only after the last
    // row, yet it decides the widths and the filling of the first.
    void Table(const CHtmlElement& table, const Look& look, int depth) {
        Close();
        std::vector<CHtmlElement> rows;
        // Looks at direct children and those of the table's sections, so rows of a table nested in
        // a cell are left to that table.
        for (const CHtmlElement& c : table.children()) {
            const std::wstring t = c.tagName();
            if (t == L"TR") rows.push_back(c);
            else if (t == L"THEAD" || t == L"TBODY" || t == L"TFOOT")
                for (const CHtmlElement& r : c.children())
                    if (r.tagName() == L"TR") rows.push_back(r);
        }
        // The grid: each cell at its column, over the columns and rows it spans (colspan,
        // rowspan; 0 rows for the rest of the table), past the columns that cells above still
        // span.
        struct Placed {
            CHtmlElement cell;
            std::size_t column, span, rows;
        };
        // Gives the fallback when no number can be read, and otherwise holds the number to 0 to
        // most. A colspan of 0 is raised to 1 by its caller, while a rowspan of 0 keeps its
        // meaning.
        auto number = [](const std::wstring& v, long fallback, long most) {
            wchar_t* end = nullptr;
            const long n = std::wcstol(v.c_str(), &end, 10);
            return end == v.c_str() ? fallback : std::clamp(n, 0L, most);
        };
        std::vector<std::vector<Placed>> placed(rows.size());
        // Say row 0 has A with a rowspan of 2, then B: covered becomes 2, 1 and after the row 1,
        // 0. In row 1 the first cell finds column 0 still covered and goes to column 1.
        std::vector<std::size_t> covered;  // each column: the rows from this one that a cell spans
        std::size_t columns = 1;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            std::size_t column = 0;
            for (const CHtmlElement& cell : rows[i].children()) {
                const std::wstring t = cell.tagName();
                if (t != L"TD" && t != L"TH") continue;
                while (column < covered.size() && covered[column] > 0) ++column;
                const std::size_t span = static_cast<std::size_t>(std::max(1L, number(cell.getAttribute(L"colspan"), 1, 63)));
                const long down = number(cell.getAttribute(L"rowspan"), 1, 65534);
                const std::size_t left = rows.size() - i;
                // Cut to the rows that are left, so no span reaches past the table's end.
                const std::size_t spanned = down == 0 ? left : std::min<std::size_t>(std::max(1L, down), left);
                placed[i].push_back(Placed{cell, column, span, spanned});
                if (covered.size() < column + span) covered.resize(column + span, 0);
                for (std::size_t k = column; k < column + span; ++k) covered[k] = spanned;
                column += span;
            }
            // covered doesn't shrink, so its size is the widest row so far. Starting at 1 keeps
            // the division of the width below from dividing by zero.
            columns = std::max(columns, covered.size());
            for (std::size_t& c : covered)
                if (c > 0) --c;
        }
        const std::string columnWidth = std::to_string(8300 / columns);
        // A cell's width is its share times the columns it spans: with 3 columns a share is 2766,
        // and a span of 2 gives 5532.
        auto cellProperties = [&](std::size_t span, const char* merge) {
            return "<w:tcPr><w:tcW w:w=\"" + std::to_string(8300 / columns * span) + "\" w:type=\"dxa\"/>" +
                   (span > 1 ? "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>" : std::string()) + merge + "</w:tcPr>";
        };
        std::string tbl = "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
        for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
            tbl += std::string("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
        tbl += "</w:tblBorders></w:tblPr><w:tblGrid>";
        for (std::size_t i = 0; i < columns; ++i) tbl += "<w:gridCol w:w=\"" + columnWidth + "\"/>";
        tbl += "</w:tblGrid>";
        m_ancestors.push_back(StyleSheet::Of(table));
        // Each start column: the columns and the rows below that a cell above goes on over.
        std::vector<std::pair<std::size_t, std::size_t>> merging(columns, {1, 0});
        // Each row is filled up to the full number of columns, by a cell of its own, by the
        // continuation of one from above, or by an empty one.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const CHtmlElement& r = rows[i];
            tbl += "<w:tr>";
            Look rowLook = look;
            double none = 0;
            Apply(m_sheet.For(r, m_ancestors), &rowLook, &none, &none);
            m_ancestors.push_back(StyleSheet::Of(r));
            std::size_t next = 0;
            for (std::size_t column = 0; column < columns;) {
                // The cells of a row were placed from left to right, so one running index is
                // enough to find the one that starts here.
                if (next < placed[i].size() && placed[i][next].column == column) {
                    const Placed& p = placed[i][next++];
                    const std::wstring t = p.cell.tagName();
                    std::string saved;
                    // Blocks writes to m_out, so the output so far is put aside and the cell's
                    // content gathered in its place. Close has to come before the swap back, or
                    // the cell's last paragraph would land outside it. Nested tables do the same
                    // one level down.
                    saved.swap(m_out);
                    Look inner = rowLook;
                    inner.indentLeft = 0;  // the blocks' indents around the table are not the cell's
                    inner.hasFirstLine = false;
                    TagLook(t, p.cell, &inner);
                    if (Apply(m_sheet.For(p.cell, m_ancestors), &inner, &none, &none)) {
                        m_ancestors.push_back(StyleSheet::Of(p.cell));
                        Blocks(p.cell, inner, depth + 1);
                        m_ancestors.pop_back();
                    }
                    Close();
                    std::string content;
                    content.swap(m_out);
                    m_out.swap(saved);
                    // A cell must hold at least one paragraph and must end in one. An empty or
                    // hidden cell gets its paragraph here, and a cell that ends in a nested table
                    // gets one behind it on the next line.
                    if (content.find("<w:p>") == std::string::npos && content.find("<w:p ") == std::string::npos) content += "<w:p/>";
                    if (content.rfind("</w:tbl>") + 8 == content.size()) content += "<w:p/>";
                    tbl += "<w:tc>" + cellProperties(p.span, p.rows > 1 ? "<w:vMerge w:val=\"restart\"/>" : "") + content + "</w:tc>";
                    // Remembers the rows still to come under this cell. Each of them writes an
                    // empty cell of the same span marked as merged, since the format has a cell in
                    // every row where HTML leaves it out.
                    merging[column] = {p.span, p.rows - 1};
                    column += p.span;
                } else if (merging[column].second > 0) {
                    // A cell of a row above goes on here.
                    const std::size_t span = merging[column].first;
                    --merging[column].second;
                    tbl += "<w:tc>" + cellProperties(span, "<w:vMerge/>") + "<w:p/></w:tc>";
                    column += span;
                } else {
                    tbl += "<w:tc><w:p/></w:tc>";
                    ++column;
                }
            }
            tbl += "</w:tr>";
            m_ancestors.pop_back();
        }
        m_ancestors.pop_back();
        tbl += "</w:tbl>";
        // A table without rows is dropped, as the format wants at least one.
        if (!rows.empty()) m_out += tbl;
    }

    // Walks the children in order and calls itself for what they hold. Each child gets its own
    // copy of the look, so siblings don't affect each other, while the paragraph being built is
    // shared through m_para.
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
            // Ends the recursion on very deep pages; the text below is kept without its looks.
            if (depth >= kDeepest) {
                Text(e.shownText(), look);
                continue;
            }
            // The element's look goes to what it holds; its spacing is its own paragraph's.
            Look inner = look;
            double before = -1, after = -1;
            // Tag first, then the rules, so that rules win. An element not shown is left before it
            // goes on m_ancestors, which keeps the push and the pop at the end in step.
            TagLook(tag, e, &inner);
            const StyleSheet::Declarations declarations = m_sheet.For(e, m_ancestors);
            if (!Apply(declarations, &inner, &before, &after)) continue;
            m_ancestors.push_back(StyleSheet::Of(e));
            if (tag == L"BR") {
                Run("<w:br/>", look);
                // The blank or line break that follows a BR in the page's source would otherwise
                // begin the new line.
                m_space = true;
            } else if (tag == L"IMG") {
                Picture(e, look, declarations);
            } else if (tag == L"TABLE") {
                Table(e, inner, depth);
            } else if (tag == L"A" && !e.getAttribute(L"href").empty() && m_link.empty() &&
                       e.getAttribute(L"href").rfind(L"#", 0) != 0) {
                m_link = NewRelationship("hyperlink", Utf8(e.getAttribute(L"href")), true);
                Blocks(e, inner, depth + 1);
                m_link.clear();
            } else if (IsBlock(tag)) {
                // Containers only end the paragraph before them; those inside them are opened by
                // their children or by Run. Other blocks open theirs at once, so an empty P still
                // gives an empty paragraph.
                const bool container = tag == L"UL" || tag == L"OL" || tag == L"DL" || tag == L"DIV" || tag == L"SECTION" ||
                                       tag == L"ARTICLE" || tag == L"MAIN" || tag == L"BLOCKQUOTE" || tag == L"FORM";
                const bool list = tag == L"UL" || tag == L"OL";
                if (list) {
                    // Each level of a list further in; an ordered one counts its items from
                    // its start, in its kind of numbers.
                    inner.indentLeft += 360;
                    const std::wstring start = e.getAttribute(L"start");
                    m_lists.push_back(List{tag == L"OL", start.empty() ? 1L : std::wcstol(start.c_str(), nullptr, 10),
                                           Trim(e.getAttribute(L"type"))});
                }
                if (container) Close();
                else Open(tag, inner, before, after);
                // The mark is written as plain text at the start of the item, not as numbering of
                // the document. The blanks before the item's own text are dropped, as the
                // paragraph starts with m_space set.
                if (tag == L"LI" && !m_para.empty()) Run("<w:t xml:space=\"preserve\">" + Escaped(Mark(e)) + " </w:t>", inner);
                Blocks(e, inner, depth + 1);
                Close();
                if (list) m_lists.pop_back();
                // Without this, text that follows a PRE would be read as preformatted too, since
                // Text looks at the flag before a new paragraph is opened.
                m_pre = false;
            } else {
                Blocks(e, inner, depth + 1);
            }
            m_ancestors.pop_back();
        }
    }

    // The mark of a list item: a bullet, or the next number of its ordered list.
    std::string Mark(const CHtmlElement& item) {
        // An item outside a list gets a bullet as well.
        if (m_lists.empty() || !m_lists.back().ordered) return "•";
        List& l = m_lists.back();
        const std::wstring value = item.getAttribute(L"value");
        // A value attribute also moves the count on: after an item with value="7" the next one is
        // 8.
        if (!value.empty()) l.next = std::wcstol(value.c_str(), nullptr, 10);
        const long n = l.next++;
        std::string text;
        if ((l.type == L"a" || l.type == L"A") && n > 0) {
            // Letters count without a zero, hence the v - 1. For 28: 27 % 26 = 1 gives b, then v =
            // 27 / 26 = 1 gives a in front, so "ab"; 26 is "z" and 27 is "aa".
            for (long v = n; v > 0; v = (v - 1) / 26) text.insert(text.begin(), static_cast<char>((l.type == L"a" ? 'a' : 'A') + (v - 1) % 26));
        } else if ((l.type == L"i" || l.type == L"I") && n > 0 && n < 4000) {
            // Takes the largest numeral that fits, again and again; with the pairs such as "iv" in
            // the table, 14 gives x, then iv. Zero, negative numbers and those from 4000 are
            // written in digits instead.
            static const std::pair<int, const char*> numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                                                                   {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
            long v = n;
            for (const auto& [value, letters] : numerals)
                for (; v >= value; v -= value) text += letters;
            if (l.type == L"I") std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
        } else {
            text = std::to_string(n);
        }
        return text + ".";
    }

    // next is the number the coming item gets. type keeps its case, which tells "a" from "A" and
    // "i" from "I".
    struct List {
        bool ordered;
        long next;
        std::wstring type;
    };

    Package* m_package;
    PageResources m_resources;
    std::vector<List> m_lists;  // the lists around the element being written, nearest last
    StyleSheet m_sheet;
    std::vector<StyleSheet::Node> m_ancestors;  // of the element being written, nearest last
    // m_out holds finished blocks and m_para the open paragraph without its end tag, empty when
    // none is open. m_link is the relationship id of the link around the current text, empty
    // outside one.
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
    // The writer puts pictures into this package through its pointer, so the same one is completed
    // and written out below.
    Package package = made.package();
    PageWriter writer(&package, std::filesystem::path(native).parent_path().string());
    // Has to run before the parts are looked up: it adds the pictures to the package and fills the
    // relationships that are read further down.
    const std::string body = writer.Body(page.documentElement(), page.body());
    const PackageEntry* main = package.Find("word/document.xml");
    std::string xml = main->bytes;
    // The new document's single empty paragraph gives way to the page; the 14 is the length of the
    // text searched for. That text has to stand in the main part exactly so, since replace throws
    // when find comes back with npos. An empty page keeps one paragraph.
    xml.replace(xml.find("<w:body><w:p/>"), 14, "<w:body>" + (body.empty() ? std::string("<w:p/>") : body));
    // Picture uses the wp prefix without declaring it, so it is declared on the root element here.
    // The prefixes a and pic are declared within each drawing.
    xml.replace(xml.find("<w:document "), 12,
                "<w:document xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" ");
    package.Put("word/document.xml", xml);
    std::string rels = package.Find("word/_rels/document.xml.rels")->bytes;
    // In front of the closing tag, so the relationships the new document came with stay.
    rels.insert(rels.rfind("</Relationships>"), writer.Relationships());
    package.Put("word/_rels/document.xml.rels", rels);
    std::string types = package.Find("[Content_Types].xml")->bytes;
    // One entry for each extension that PictureSize can give. They are added even when the page
    // has no pictures, and a new picture kind needs its entry here.
    types.insert(types.find("<Override"), "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"jpeg\" "
                                          "ContentType=\"image/jpeg\"/><Default Extension=\"gif\" ContentType=\"image/gif\"/>");
    package.Put("[Content_Types].xml", types);
    const std::filesystem::path folder = std::filesystem::path(vemo::platform::RootSubdir("office"));
    std::filesystem::create_directories(folder, ec);
    // The process id keeps two running processes from writing to the same file.
    const std::string file = (folder / ("page-" + std::to_string(getpid()) + ".docx")).string();
    std::string error;
    DocumentObj* doc = nullptr;
    if (WritePackage(file, package, &error)) {
        doc = AddDocument(file);
    }
    // Removed whether or not the document was opened, as the file serves only to hand the package
    // over.
    std::filesystem::remove(file, ec);
    if (!doc) Fail(E_FAIL, ToU16("The web page could not be converted: " + error));
    return doc;
}

}  // namespace vemo::platform::word
