#include "Code/CiteForge/Exchange/LatexText.h"

#include <vector>

namespace citeforge::exchange {

namespace {

// One accent: its command (the symbol, or the letter of \u \v ...), the combining mark, and
// the letters with a precomposed form, each over its result at the same index.
struct SAccent {
    wchar_t command;
    wchar_t mark;
    std::wstring_view letters;
    std::wstring_view composed;
};

constexpr SAccent kAccents[] = {
    {L'"', 0x0308, L"AEIOUYaeiouy", L"ÄËÏÖÜŸäëïöüÿ"},
    {L'\'', 0x0301, L"AEIOUYaeiouyCcGgLlNnRrSsZz", L"ÁÉÍÓÚÝáéíóúýĆćǴǵĹĺŃńŔŕŚśŹź"},
    {L'`', 0x0300, L"AEIOUaeiouNn", L"ÀÈÌÒÙàèìòùǸǹ"},
    {L'^', 0x0302, L"AEIOUaeiouCcGgHhJjSsWwYy", L"ÂÊÎÔÛâêîôûĈĉĜĝĤĥĴĵŜŝŴŵŶŷ"},
    {L'~', 0x0303, L"ANOanoIiUu", L"ÃÑÕãñõĨĩŨũ"},
    {L'=', 0x0304, L"AEIOUaeiou", L"ĀĒĪŌŪāēīōū"},
    {L'.', 0x0307, L"CcEeGgIZz", L"ĊċĖėĠġİŻż"},
    {L'u', 0x0306, L"AaEeGgIiOoUu", L"ĂăĔĕĞğĬĭŎŏŬŭ"},
    {L'v', 0x030C, L"CcDdEeLlNnRrSsTtZzAaIiOoUuGgKk", L"ČčĎďĚěĽľŇňŘřŠšŤťŽžǍǎǏǐǑǒǓǔǦǧǨǩ"},
    {L'H', 0x030B, L"OoUu", L"ŐőŰű"},
    {L'c', 0x0327, L"CcSsTtGgKkLlNnRr", L"ÇçŞşŢţĢģĶķĻļŅņŖŗ"},
    {L'k', 0x0328, L"AaEeIiUu", L"ĄąĘęĮįŲų"},
    {L'r', 0x030A, L"AaUu", L"ÅåŮů"},
    {L'd', 0x0323, L"", L""},
    {L'b', 0x0331, L"", L""},
    {L't', 0x0361, L"", L""},
};

constexpr struct {
    std::wstring_view name;
    wchar_t letter;
} kLetters[] = {
    {L"ss", L'ß'}, {L"o", L'ø'},  {L"O", L'Ø'},  {L"aa", L'å'}, {L"AA", L'Å'}, {L"ae", L'æ'}, {L"AE", L'Æ'},
    {L"oe", L'œ'}, {L"OE", L'Œ'}, {L"l", L'ł'},  {L"L", L'Ł'},  {L"i", L'ı'},  {L"j", L'ȷ'},  {L"dh", L'ð'},
    {L"DH", L'Ð'}, {L"th", L'þ'}, {L"TH", L'Þ'}, {L"ng", L'ŋ'}, {L"NG", L'Ŋ'}, {L"dj", L'đ'}, {L"DJ", L'Đ'},
};

// Commands that change only the look of what follows (\em, \bfseries) or of their argument
// (\emph{...}): nothing of them is kept but the text they apply to.
constexpr std::wstring_view kLookOnly[] = {
    L"em",      L"it",       L"bf",       L"sc",       L"sl",        L"rm",       L"tt",        L"sf",
    L"itshape", L"bfseries", L"scshape",  L"upshape",  L"mdseries",  L"slshape",  L"normalfont", L"rmfamily",
    L"sffamily", L"ttfamily", L"emph",    L"textit",   L"textbf",    L"textsc",   L"textsl",    L"textrm",
    L"texttt",  L"textsf",   L"textup",   L"textmd",   L"textnormal", L"mbox",    L"hbox",      L"text",
    L"uppercase", L"lowercase", L"MakeUppercase", L"MakeLowercase", L"protect", L"relax",   L"noopsort",
};

// Symbols written as control words.
constexpr struct {
    std::wstring_view name;
    std::wstring_view text;
} kSymbols[] = {
    {L"ldots", L"…"},        {L"dots", L"…"},           {L"textendash", L"–"},    {L"textemdash", L"—"},
    {L"textquoteleft", L"‘"}, {L"textquoteright", L"’"}, {L"textquotedblleft", L"“"}, {L"textquotedblright", L"”"},
    {L"copyright", L"©"},    {L"textcopyright", L"©"},  {L"textregistered", L"®"}, {L"texttrademark", L"™"},
    {L"S", L"§"},            {L"P", L"¶"},              {L"pounds", L"£"},        {L"euro", L"€"},
    {L"textdegree", L"°"},   {L"LaTeX", L"LaTeX"},      {L"TeX", L"TeX"},         {L"BibTeX", L"BibTeX"},
};

constexpr std::wstring_view kEscaped = L"&%$#_{}";
constexpr std::wstring_view kSymbolAccents = L"\"'`^~=.";
constexpr std::wstring_view kLetterAccents = L"uvHckrdbt";

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

size_t SkipBlanks(std::wstring_view s, size_t i) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

const SAccent* FindAccent(wchar_t command) {
    for (const auto& a : kAccents) {
        if (a.command == command) return &a;
    }
    return nullptr;
}

// The end of the control word "\name" whose name starts at `i`.
size_t WordEnd(std::wstring_view s, size_t i) {
    while (i < s.size() && IsLetter(s[i])) ++i;
    return i;
}

// "\i" or "\j" at `i`: the plain letter, and the index after the word (and its blanks).
bool DotlessAt(std::wstring_view s, size_t i, wchar_t& letter, size_t& next) {
    if (i + 1 >= s.size() || s[i] != L'\\' || (s[i + 1] != L'i' && s[i + 1] != L'j')) return false;
    if (WordEnd(s, i + 1) != i + 2) return false;
    letter = s[i + 1];
    next = SkipBlanks(s, i + 2);
    return true;
}

// The letter an accent goes over, from `i`: "o", " o", "{o}", "{ o }", "\i", "{\i}".
bool AccentLetter(std::wstring_view s, size_t i, wchar_t& letter, size_t& next) {
    i = SkipBlanks(s, i);
    if (i >= s.size()) return false;
    if (s[i] == L'{') {
        size_t j = SkipBlanks(s, i + 1);
        size_t after = 0;
        if (j < s.size() && IsLetter(s[j])) {
            letter = s[j];
            after = j + 1;
        } else if (!DotlessAt(s, j, letter, after)) {
            return false;
        }
        after = SkipBlanks(s, after);
        if (after >= s.size() || s[after] != L'}') return false;
        next = after + 1;
        return true;
    }
    if (IsLetter(s[i])) {
        letter = s[i];
        next = i + 1;
        return true;
    }
    return DotlessAt(s, i, letter, next);
}

void AppendAccented(const SAccent& accent, wchar_t letter, std::wstring& out) {
    size_t at = accent.letters.find(letter);
    if (at != std::wstring_view::npos) {
        out += accent.composed[at];
    } else {
        out += letter;
        out += accent.mark;
    }
}

// The command at s[i] == '\\': its text appended and `next` set, or false (nothing appended)
// when it is not one of ours.
bool DecodeCommand(std::wstring_view s, size_t i, std::wstring& out, size_t& next, bool plain) {
    if (i + 1 >= s.size()) return false;
    const wchar_t c = s[i + 1];
    if (kEscaped.find(c) != std::wstring_view::npos) {
        out += c;
        next = i + 2;
        return true;
    }
    if (plain) {
        // Control symbols of spacing and hyphenation: "\ " and "\," a space, "\-" and "\/"
        // nothing, "\\" (a line break) a space.
        if (c == L' ' || c == L',' || c == L';' || c == L'\\') {
            out += L' ';
            next = i + 2;
            return true;
        }
        if (c == L'-' || c == L'/' || c == L'@') {
            next = i + 2;
            return true;
        }
    }
    wchar_t letter = 0;
    if (kSymbolAccents.find(c) != std::wstring_view::npos) {
        if (!AccentLetter(s, i + 2, letter, next)) return false;
        AppendAccented(*FindAccent(c), letter, out);
        return true;
    }
    if (!IsLetter(c)) return false;
    const size_t end = WordEnd(s, i + 1);
    const std::wstring_view name = s.substr(i + 1, end - i - 1);
    if (name.size() == 1 && kLetterAccents.find(c) != std::wstring_view::npos) {
        if (!AccentLetter(s, end, letter, next)) return false;
        AppendAccented(*FindAccent(c), letter, out);
        return true;
    }
    for (const auto& l : kLetters) {
        if (l.name != name) continue;
        out += l.letter;
        next = SkipBlanks(s, end);
        if (next + 1 < s.size() && s[next] == L'{' && s[next + 1] == L'}') next += 2;
        return true;
    }
    for (std::wstring_view look : kLookOnly) {
        if (look != name) continue;
        next = SkipBlanks(s, end);
        return true;
    }
    for (const auto& sym : kSymbols) {
        if (sym.name != name) continue;
        out += sym.text;
        next = end;
        if (next + 1 < s.size() && s[next] == L'{' && s[next + 1] == L'}') next += 2;
        return true;
    }
    return false;
}

// A group being read: where its "{" went in the output, and whether it may lose its braces.
struct SGroup {
    size_t outAt;
    bool droppable;
};

}  // namespace

std::wstring DecodeLatexText(std::wstring_view s, bool plain) {
    if (!plain && s.find(L'\\') == std::wstring_view::npos) return std::wstring(s);
    if (plain && s.find_first_of(L"\\{}-~`'") == std::wstring_view::npos) return std::wstring(s);
    std::wstring out;
    out.reserve(s.size());
    std::vector<SGroup> open;
    for (size_t i = 0; i < s.size();) {
        const wchar_t c = s[i];
        if (c == L'\\') {
            size_t next = 0;
            if (DecodeCommand(s, i, out, next, plain)) {
                i = next;
                continue;
            }
            // Not ours: copied as it stands, and the group around it keeps its braces.
            if (!open.empty()) open.back().droppable = false;
            size_t end = i + 1 < s.size() && IsLetter(s[i + 1]) ? WordEnd(s, i + 1) : std::min(i + 2, s.size());
            out.append(s.substr(i, end - i));
            i = end;
        } else if (plain && (c == L'{' || c == L'}')) {
            // Braces that group or protect: the stored text is without them.
            ++i;
        } else if (plain && c == L'-' && i + 1 < s.size() && s[i + 1] == L'-') {
            const bool em = i + 2 < s.size() && s[i + 2] == L'-';
            out += em ? L'—' : L'–';
            i += em ? 3 : 2;
        } else if (plain && c == L'~') {
            out += L' ';
            ++i;
        } else if (plain && (c == L'`' || c == L'\'') && i + 1 < s.size() && s[i + 1] == c) {
            out += c == L'`' ? L'“' : L'”';
            i += 2;
        } else if (c == L'{') {
            if (!open.empty()) open.back().droppable = false;
            open.push_back({out.size(), i + 1 < s.size() && s[i + 1] == L'\\'});
            out += c;
            ++i;
        } else if (c == L'}' && !open.empty()) {
            const SGroup g = open.back();
            open.pop_back();
            if (g.droppable) {
                out.erase(g.outAt, 1);
            } else {
                out += c;
            }
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace citeforge::exchange
