// The label table of record-editing lists, the text-encoding menu's content and marking,
// and the placement of popup menus off every monitor.

#include <gtest/gtest.h>

#include <set>

#include "Code/CiteForge/Compare/CodePageMenu.h"
#include "Code/CiteForge/Compare/FieldLabels.h"
#include "Code/CiteForge/Compare/MenuPlacement.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Text/Unicode.h"

using namespace citeforge;

namespace {

std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

TEST(FieldLabelTable, EveryLabelWritesItsFieldsAndMarksThem) {
    const auto& table = GetFieldLabelTable();
    SLiteratureInfo probe;
    std::set<const std::wstring*> fields;
    for (const auto& [label, refs] : table) {
        for (const auto& f : refs) fields.insert(&(probe.*f.member));
    }
    EXPECT_EQ(fields.size(), 42u);  // 41 rows, one of them writing two fields

    // Each label writes its fields and sets exactly their presence bits.
    for (const auto& [label, refs] : table) {
        SLiteratureInfo rec;
        rec.nMask = rec.nMask2 = 0;
        ASSERT_TRUE(ApplyFieldLabel(rec, label, L"值")) << U8(label);
        int32_t masks[2] = {0, 0};
        for (const auto& f : refs) {
            EXPECT_EQ(rec.*f.member, L"值") << U8(label);
            masks[f.word] |= static_cast<int32_t>(1u << f.bit);
        }
        EXPECT_EQ(rec.nMask, masks[0]) << U8(label);
        EXPECT_EQ(rec.nMask2, masks[1]) << U8(label);
    }
    // The bits are those the record codec sends: a record with only the edited field's bits
    // decodes with that field and nothing else.
    for (const auto& [label, refs] : table) {
        SLiteratureInfo rec;
        rec.nMask = rec.nMask2 = 0;
        ApplyFieldLabel(rec, label, L"x");
        CMsgBuffer buf;
        WriteLiteratureInfo(buf, rec);
        buf.SetCursor(0);
        SLiteratureInfo back;
        ReadLiteratureInfo(buf, back);
        for (const auto& f : refs) EXPECT_EQ(back.*f.member, L"x") << U8(label);
    }

    SLiteratureInfo rec;
    rec.nMask = rec.nMask2 = 0;
    ASSERT_TRUE(ApplyFieldLabel(rec, L"刊名", L"计算机学报"));
    EXPECT_EQ(rec.sMedia, L"计算机学报");
    EXPECT_EQ(rec.sSource, L"计算机学报");
    ASSERT_TRUE(ApplyFieldLabel(rec, L"版本", L"2"));
    EXPECT_EQ(rec.sVersions, L"2");
    // A row the table names no field for writes nothing.
    SLiteratureInfo untouched;
    untouched.nMask = untouched.nMask2 = 0;
    EXPECT_FALSE(ApplyFieldLabel(untouched, L"图片路径", L"/a.png"));
    EXPECT_EQ(untouched.nMask, 0);
    EXPECT_EQ(untouched.nMask2, 0);
}

// The checked items of the whole menu, as "text=id".
std::vector<std::string> Checked(const std::vector<SCodePageMenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) {
        if (i.checked) out.push_back(U8(i.text) + "=" + std::to_string(i.id));
        auto sub = Checked(i.items);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

std::vector<std::string> MainTexts(const CodePageMenu& m) {
    std::vector<std::string> out;
    for (const auto& i : m.Items()) out.push_back(i.kind == SCodePageMenuItem::eSeparator ? "-" : U8(i.text));
    return out;
}

TEST(CodePageMenu, HoldsTheThirtyFiveCodePagesInTheirSubmenus) {
    CodePageMenu m(936);
    // 37 entries of 35 code pages: "ANSI" is GBK here, and the Hebrew entries share one.
    size_t total = 0;
    std::set<uint32_t> pages;
    for (const auto& l : m.Lists()) {
        total += l.size();
        for (const auto& e : l) pages.insert(e.codePage);
    }
    EXPECT_EQ(total, 37u);
    EXPECT_EQ(pages.size(), 35u);
    EXPECT_EQ(MainTexts(m), (std::vector<std::string>{"ANSI", "Unicode", "Unicode big endian", "Unicode (UTF-8)", "-",
                                                      "更多"}));
    EXPECT_EQ(m.Items()[4].id, 2048u);
    const auto& more = m.Items()[5].items;
    ASSERT_EQ(more.size(), 5u);
    const char* regions[] = {"西欧", "东欧", "东亚", "东南亚 & 西南亚", "中东"};
    const size_t sizes[] = {6, 7, 12, 4, 4};
    for (size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(U8(more[r].text), regions[r]);
        EXPECT_EQ(more[r].items.size(), sizes[r]);
        for (size_t i = 0; i < sizes[r]; ++i) EXPECT_EQ(more[r].items[i].id, m.Lists()[r + 1][i].codePage);
    }
    EXPECT_TRUE(Checked(m.Items()).empty());
    EXPECT_EQ(m.Current(), 0u);
}

TEST(CodePageMenu, SelectMarksOneEntryAndKeepsOneCopyOfASubmenuChoice) {
    CodePageMenu m(936);
    m.Select(65001);
    EXPECT_EQ(Checked(m.Items()), (std::vector<std::string>{"Unicode (UTF-8)=65001"}));

    // GBK is the ANSI code page here: the main entry is marked and the lookup names it.
    m.Select(936);
    EXPECT_EQ(Checked(m.Items()), (std::vector<std::string>{"ANSI=936"}));
    uint32_t found = 0;
    std::wstring name;
    ASSERT_TRUE(m.Lookup(936, found, name));
    EXPECT_EQ(name, L"ANSI");

    // Submenu choices one after another leave one copy, of the last one.
    m.Select(28591);
    m.Select(950);
    EXPECT_EQ(MainTexts(m), (std::vector<std::string>{"ANSI", "Unicode", "Unicode big endian", "Unicode (UTF-8)", "-",
                                                      "繁体中文 (Big5)", "更多"}));
    EXPECT_EQ(Checked(m.Items()), (std::vector<std::string>{"繁体中文 (Big5)=950"}));
    EXPECT_EQ(m.Current(), 950u);
    // The same code page again changes nothing.
    m.Select(950);
    EXPECT_EQ(MainTexts(m).size(), 7u);
    // The two Hebrew entries share 28598: the first one is shown and looked up.
    m.Select(28598);
    EXPECT_EQ(Checked(m.Items()), (std::vector<std::string>{"希伯来语 (ISO 8859-8)=28598"}));
    ASSERT_TRUE(m.Lookup(28598, found, name));
    EXPECT_EQ(name, L"希伯来语 (ISO 8859-8)");
    // A main entry after a submenu entry removes the copy.
    m.Select(1201);
    EXPECT_EQ(MainTexts(m).size(), 6u);
    EXPECT_EQ(Checked(m.Items()), (std::vector<std::string>{"Unicode big endian=1201"}));
    // A code page of no entry is current but marks nothing.
    m.Select(437);
    EXPECT_EQ(m.Current(), 437u);
    EXPECT_TRUE(Checked(m.Items()).empty());
    EXPECT_FALSE(m.Lookup(437, found, name));
}

TEST(ClampMenuX, OffEveryMonitorTheNearestWorkAreaBounds) {
    const std::vector<SMonitorArea> two{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                        {{1920, 0, 3200, 1024}, {1980, 0, 3200, 1024}}};
    struct SCase {
        int x, y, expected;
    };
    const SCase cases[] = {
        {100, 100, 100},     // on the first monitor
        {1950, 10, 1950},    // on the second, left of its work area: unchanged
        {-300, 500, 0},      // left of every monitor: the nearest one's work-area left edge
        {3500, 500, 3200},   // right of every monitor: the right edge
        {2500, 1050, 2500},  // below the second, inside its work area's extent
        {-5, -5, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ClampMenuX(c.x, c.y, two), c.expected) << c.x << "," << c.y;
    EXPECT_EQ(ClampMenuX(-300, 10, {}), -300);

    // This machine's monitors (one headless screen at the origin).
    EXPECT_EQ(ClampMenuX(100, 100), 100);
    EXPECT_EQ(ClampMenuX(-300, 100), 0);
}

}  // namespace
