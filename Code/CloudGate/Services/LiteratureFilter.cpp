#include "Code/CloudGate/Services/LiteratureFilter.h"

#include <algorithm>
#include <cwctype>
#include "Platform/Text/NoCase.h"

namespace {

bool IsCjk(wchar_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

bool HasCjk(const std::wstring& s) {
    for (wchar_t c : s)
        if (IsCjk(c)) return true;
    return false;
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::wstring TrimChars(const std::wstring& s, const std::wstring& chars) {
    size_t b = s.find_first_not_of(chars);
    if (b == std::wstring::npos) return std::wstring();
    size_t e = s.find_last_not_of(chars);
    return s.substr(b, e - b + 1);
}

std::vector<std::wstring> SplitAt(const std::wstring& s, wchar_t sep) {
    std::vector<std::wstring> out;
    size_t p = 0;
    while (p <= s.size()) {
        size_t e = s.find(sep, p);
        if (e == std::wstring::npos) e = s.size();
        out.push_back(s.substr(p, e - p));
        p = e + 1;
    }
    return out;
}

bool HasTitle(const std::shared_ptr<SLiteratureInfo>& r) { return r && (!r->sTitle.empty() || !r->sETitle.empty()); }

int Score(const std::vector<std::wstring>& storedAuthors, const SLiteratureInfo& stored, const SLiteratureInfo& c) {
    if (!storedAuthors.empty()) {
        int match = CompareAuthorLists(storedAuthors, SplitAuthorList(c.sAuthors));
        if (match == 0) return 1;
        if (match == 1) return 2;
    }
    if (!stored.sSource.empty() && !vemo::text::EqualsNoCaseInLocale(stored.sSource, c.sSource)) return 3;
    if (!stored.sPubTime.empty() && !vemo::text::EqualsNoCaseInLocale(stored.sPubTime, c.sPubTime)) return 4;
    return 5;
}

}  // namespace

std::wstring NormalizeLatinAuthor(const std::wstring& input) {
    std::wstring name = input;
    if (name.find(L',') != std::wstring::npos) {
        if (name.find(L", ") == std::wstring::npos) {
            std::wstring spaced;
            for (wchar_t c : name) {
                spaced.push_back(c);
                if (c == L',') spaced.push_back(L' ');
            }
            name = spaced;
        }
        size_t comma = name.find(L',');
        std::wstring first = name.substr(0, comma + 1);
        std::wstring rest;
        for (wchar_t c : name.substr(comma + 1))
            if (c != L',') rest.push_back(c);
        name = first + rest;
        name = TrimChars(Trim(name), L",");
        return name;
    }
    std::vector<std::wstring> words;
    for (const std::wstring& w : SplitAt(name, L' '))
        if (!w.empty()) words.push_back(w);
    if (words.size() < 2) return name;
    std::wstring out = words.back() + L",";
    for (size_t i = 0; i + 1 < words.size(); ++i) out += L" " + words[i];
    return out;
}

std::vector<std::wstring> SplitAuthorList(const std::wstring& input, std::wstring* joined) {
    std::wstring text;
    for (wchar_t c : input) text.push_back(c == 0xFF0C ? L',' : c == 0xFF1B ? L';' : c);
    for (size_t p; (p = text.find(L"  ")) != std::wstring::npos;) text.erase(p, 1);
    std::vector<std::wstring> names;
    auto add = [&](const std::wstring& n) { names.push_back(n); };
    for (std::wstring piece : SplitAt(text, L';')) {
        while (!piece.empty() && (piece.back() == L'\n' || piece.back() == L'\r' || piece.back() == L' '))
            piece.pop_back();
        if (piece.empty()) continue;
        if (!HasCjk(piece)) {
            add(NormalizeLatinAuthor(piece));
            continue;
        }
        std::wstring pending;
        bool hasPending = false;
        for (const std::wstring& raw : SplitAt(piece, L',')) {
            std::wstring sub = Trim(raw);
            if (sub.empty()) continue;
            if (!HasCjk(sub)) {
                if (hasPending) {
                    add(NormalizeLatinAuthor(pending + L", " + sub));
                    hasPending = false;
                    pending.clear();
                } else {
                    pending = sub;
                    hasPending = true;
                }
                continue;
            }
            if (hasPending) {
                add(NormalizeLatinAuthor(pending));
                hasPending = false;
                pending.clear();
            }
            std::wstring run;
            bool runCjk = false;
            auto flush = [&] {
                if (run.empty()) return;
                add(runCjk ? Trim(run) : Trim(NormalizeLatinAuthor(run)));
                run.clear();
            };
            for (const std::wstring& word : SplitAt(sub, L' ')) {
                if (word.empty()) continue;
                bool cjk = HasCjk(word);
                if (!run.empty() && cjk != runCjk) flush();
                runCjk = cjk;
                run += run.empty() ? word : L" " + word;
            }
            flush();
        }
        if (hasPending) add(NormalizeLatinAuthor(pending));
    }
    if (joined) {
        joined->clear();
        for (const std::wstring& n : names) *joined += n + L";";
        if (!joined->empty()) joined->pop_back();
    }
    return names;
}

int CompareAuthorLists(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
    if (a.empty() && b.empty()) return 2;
    if (a.empty() || b.empty()) return 0;
    size_t pairs = 0;
    for (const std::wstring& x : a)
        for (const std::wstring& y : b)
            if (vemo::text::EqualsNoCaseInLocale(x, y)) ++pairs;
    if (pairs == 0) return 0;
    if (pairs == a.size() && a.size() == b.size()) return 2;
    return 1;
}

bool TitlesMatch(const std::wstring& a, const std::wstring& b) { return vemo::text::EqualsNoCaseInLocale(Trim(a), Trim(b)); }

bool FilterCandidates(LiteratureList& r, const std::shared_ptr<SLiteratureInfo>& stored) {
    if (r.empty()) return true;
    if (r.size() == 1) {
        if (!HasTitle(r[0])) r.clear();
        return true;
    }
    if (!stored) return false;
    LiteratureList same;
    for (const auto& c : r)
        if (c && TitlesMatch(stored->sTitle, c->sTitle)) same.push_back(c);
    if (same.size() == 1) {
        r = same;
        return true;
    }
    std::vector<std::wstring> storedAuthors = SplitAuthorList(stored->sAuthors);
    std::vector<int> scores;
    int best = 0;
    for (const auto& c : r) {
        int s = c ? Score(storedAuthors, *stored, *c) : 0;
        scores.push_back(s);
        best = std::max(best, s);
    }
    LiteratureList top;
    for (size_t i = 0; i < r.size(); ++i)
        if (scores[i] == best && r[i]) top.push_back(r[i]);
    if (top.size() == 2) {
        const SLiteratureInfo& x = *top[0];
        const SLiteratureInfo& y = *top[1];
        bool samePublication = CompareAuthorLists(SplitAuthorList(x.sAuthors), SplitAuthorList(y.sAuthors)) != 0 &&
                               vemo::text::EqualsNoCaseInLocale(x.sTitle, y.sTitle) && vemo::text::EqualsNoCaseInLocale(x.sSource, y.sSource) &&
                               vemo::text::EqualsNoCaseInLocale(x.sPubTime, y.sPubTime);
        if (samePublication) {
            std::shared_ptr<SLiteratureInfo> keep = x.sDOI.empty() ? top[1] : top[0];
            top = {keep};
        }
    }
    LiteratureList out;
    for (const auto& c : top)
        if (HasTitle(c)) out.push_back(c);
    r = out;
    return true;
}
