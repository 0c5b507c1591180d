// The rich text mark-up on texts made to be hard: entities and tag attributes against the
// plain pass-by-pass readings of their rules on thousands of generated strings, long texts
// against the shrinking loop of the layout rules, and megabytes of tags, font pushes, lines
// and one unbroken line read and laid out whole. (How fast: bench/paneworks.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/tests/ShrinkingLines.h"
#include "Code/PaneWorks/tests/SkinFixtures.h"

using namespace Oru;
using namespace pwtest;

namespace {

std::shared_ptr<CCtrlRichText> Make(const std::wstring& markup) {
    auto c = CUIObjPool<CCtrlRichText>::Create();
    c->SetText(markup.c_str());
    return c;
}

struct Random {
    unsigned seed;
    unsigned Next(unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    }
    std::wstring Text(const wchar_t* alphabet, size_t maxLength) {
        const size_t n = std::wcslen(alphabet);
        std::wstring s(Next(static_cast<unsigned>(maxLength) + 1), L' ');
        for (wchar_t& c : s) c = alphabet[Next(static_cast<unsigned>(n))];
        return s;
    }
};

// The entity rule as written: passes from the start until one finds nothing to replace.
std::wstring EntitiesByPasses(std::wstring text) {
    for (;;) {
        const size_t amp = text.find(L'&');
        if (amp == std::wstring::npos) return text;
        const size_t semi = text.find(L';', amp + 1);
        if (semi == std::wstring::npos) return text;
        std::wstring name = text.substr(amp + 1, semi - amp - 1);
        for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
        std::wstring by;
        if (name == L"quot") by = L"'";
        else if (name == L"lt") by = L"<";
        else if (name == L"gt") by = L">";
        else if (name == L"amp") by = L"&";
        else if (name == L"lsb") by = L"[";
        else if (name == L"rsb") by = L"]";
        text.replace(amp, semi - amp + 1, by);
    }
}

// The attribute rule as written, each step cutting the front off the text.
void AttributesByCuts(std::wstring text, std::vector<std::wstring>& names, std::vector<std::wstring>& values) {
    auto trim = [](std::wstring s) {
        while (!s.empty() && std::iswspace(s.front())) s.erase(0, 1);
        while (!s.empty() && std::iswspace(s.back())) s.pop_back();
        return s;
    };
    while (!text.empty()) {
        const size_t eq = text.find(L'=');
        if (eq == std::wstring::npos) return;
        names.push_back(trim(text.substr(0, eq)));
        text.erase(0, eq + 1);
        while (!text.empty() && text[0] == L' ') text.erase(0, 1);
        std::wstring value;
        if (!text.empty() && text[0] == L'"') {
            const size_t close = text.find(L'"', 1);
            if (close != std::wstring::npos) {
                value = text.substr(1, close - 1);
                text.erase(0, close + 1);
            }
        } else {
            const size_t space = text.find(L' ');
            value = text.substr(0, space);
            text = space == std::wstring::npos ? L"" : text.substr(space + 1);
        }
        values.push_back(value);
    }
}

// Lines of laid-out pieces, joined.
std::vector<std::wstring> Lines(const CCtrlRichText& c) {
    std::vector<std::wstring> lines;
    for (const auto& p : c.Pieces()) {
        if (static_cast<size_t>(p->line) >= lines.size()) lines.resize(static_cast<size_t>(p->line) + 1);
        lines[static_cast<size_t>(p->line)] += p->text;
    }
    return lines;
}

}  // namespace

TEST(RichTextLarge, EntitiesGiveWhatPassesFromTheStartGive) {
    Random r{11};
    for (int i = 0; i < 4000; ++i) {
        const std::wstring text = r.Text(L"&;;ampltgqusbrAMPx", 24);
        CCtrlRichText::AtomList runs;
        Make(text)->ParseMarkup(runs);
        const std::wstring expected = EntitiesByPasses(text);
        if (text.empty()) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_EQ(runs.size(), 1u) << U(text);
        EXPECT_EQ(runs[0]->text, expected) << U(text);
    }
}

TEST(RichTextLarge, AttributesSplitAsTheFrontCuttingRuleSplitsThem) {
    Random r{5};
    for (int i = 0; i < 4000; ++i) {
        const std::wstring text = r.Text(L"ab =\"\" c\t=", 24);
        std::vector<std::wstring> names, values, expectedNames, expectedValues;
        ParseTagAttributes(text, names, values);
        AttributesByCuts(text, expectedNames, expectedValues);
        EXPECT_EQ(names, expectedNames) << U(text);
        EXPECT_EQ(values, expectedValues) << U(text);
    }
}

// Lines longer than the first stretch a line measures (narrow characters, many lines of a wide
// box) still break where the shrinking loop breaks them.
TEST(RichTextLarge, LongTextsBreakWhereTheShrinkingLoopBreaksThem) {
    const wchar_t* parts[] = {L"iiiiiiiiiiii.....,,,,,,'''' ", L"alpha ", L"中文字符", L"Supercalifragilistic ",
                              L"2026-12-17, ", L"llllllllllllllllllllllllllllll", L"  ", L"文献管理软件 "};
    Random r{3};
    std::wstring text;
    while (text.size() < 3000) text += parts[r.Next(sizeof parts / sizeof parts[0])];
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    for (int right : {61, 173, 2000}) {
        auto c = Make(text);
        c->EnsureLayout(dc, 0, 0, right, 10000000);
        ASSERT_FALSE(c->Pieces().empty());
        HGDIOBJ old = SelectObject(dc, c->Pieces()[0]->fontState.font.GetHFont());
        const std::vector<std::wstring> expected = ShrinkingLines(dc, text, right);
        SelectObject(dc, old);
        EXPECT_EQ(Lines(*c), expected) << right;
    }
}

TEST(RichTextLarge, MegabytesOfMarkupAreReadAndLaidOutWhole) {
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();

    // 100,000 font pushes, no pop: the last run has the last height.
    std::wstring pushes;
    for (int i = 0; i < 100000; ++i) pushes += L"[font height=" + std::to_wstring(10 + i % 7) + L"]x";
    {
        CCtrlRichText::AtomList runs;
        Make(pushes)->ParseMarkup(runs);
        ASSERT_EQ(runs.size(), 100000u);
        EXPECT_EQ(runs.back()->fontState.font.GetLogFont().lfHeight, -(10 + 99999 % 7));
    }

    // A megabyte of tags between words: every word a run, all its characters kept.
    std::wstring tags;
    size_t words = 0;
    while (tags.size() < (1u << 20)) {
        tags += L"[b]bold[/b] and [i]it[/i] ";
        words += 4;
    }
    {
        CCtrlRichText::AtomList runs;
        Make(tags)->ParseMarkup(runs);
        EXPECT_EQ(runs.size(), words);
        EXPECT_EQ(runs.back()->text, L" ");
    }

    // A megabyte of CR LF lines: one laid-out line each.
    std::wstring lines;
    size_t count = 0;
    while (lines.size() < (1u << 20)) {
        lines += L"line " + std::to_wstring(count++) + L" of text\r\n";
    }
    {
        auto c = Make(lines);
        c->EnsureLayout(dc, 0, 0, 9999, 100000000);
        const std::vector<std::wstring> laid = Lines(*c);
        ASSERT_EQ(laid.size(), count);
        EXPECT_EQ(laid[12345], L"line 12345 of text");
    }

    // One megabyte line of words in a 300-pixel box: nothing lost but the spaces at the breaks,
    // no line past the box.
    std::wstring line;
    while (line.size() < (1u << 20)) line += L"words of one line 中文字符 ";
    {
        auto c = Make(line);
        c->EnsureLayout(dc, 0, 0, 300, 1000000000);
        std::wstring joined, spaceless;
        for (const std::wstring& l : Lines(*c)) joined += l;
        for (wchar_t ch : line)
            if (ch != L' ') spaceless += ch;
        std::wstring joinedSpaceless;
        for (wchar_t ch : joined)
            if (ch != L' ') joinedSpaceless += ch;
        EXPECT_EQ(joinedSpaceless, spaceless);
        EXPECT_GT(c->Pieces().back()->line, 10000);
        for (const auto& p : c->Pieces()) ASSERT_LT(p->rect.right, 300) << U(p->text);
    }
}
