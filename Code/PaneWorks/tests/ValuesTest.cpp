// Value syntaxes of the skin: named constants, colours, fonts and strings, and the pools
// their objects come from.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Code/PaneWorks/NamedConst.h"
#include "Code/PaneWorks/ObjPool.h"
#include "Code/PaneWorks/ResValues.h"

using namespace Oru;

// Lookup matches case exactly: idc_hand gives -1, the same answer as an unknown name such as FOO.
// A result of 0 is a real value, as DT_TOP shows, so only -1 means a miss.
TEST(PaneWorksConsts, TableHoldsTheNamesAndValues) {
    const CNamedConstTable& t = CNamedConstTable::Instance();
    // Pins the size of the whole table, so adding or removing a name means changing this number
    // too.
    EXPECT_EQ(t.Size(), 129u);
    struct {
        const wchar_t* name;
        int value;
    } cases[] = {
        {L"IDC_HAND", 32649},         {L"idc_hand", -1},           {L"DT_TOP", 0},
        {L"DT_BOTTOM", 8},            {L"DT_PREFIXONLY", 0x200000}, {L"IDI_ERROR", 32513},
        {L"IDI_HAND", 32513},         {L"IDI_WARNING", 32515},     {L"UIEVENT_COMMAND", 0x1000000},
        {L"ALIGN_LEFTBOTTOM", 9},     {L"ES_NUMBER", 0x2000},      {L"ES_OEMCONVERT", 0x400},
        {L"TXTBIT_DISABLEDRAG", 0x1000}, {L"PS_INSIDEFRAME", 6},   {L"IDC_HELP", 32651},
        {L"DRAWSTATE_NORMAL", 0x100}, {L"FOO", -1},                {L"ALIGN_MIDDLE", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(t.Lookup(c.name), c.value) << std::wstring(c.name).size();
    // Event names cover every bit up to 0x8000000 but 0x800000.
    std::set<int> events;
    // The set merges names that share a value, so the checks below count distinct event values,
    // not names.
    for (const auto& [name, value] : t.Values())
        if (name.rfind(L"UIEVENT_", 0) == 0) events.insert(value);
    EXPECT_EQ(events.size(), 27u);
    EXPECT_EQ(events.count(0x800000), 0u);
    // Bits 0 to 27 are 28 values, and leaving out bit 23 (0x800000) makes 27. Together with the
    // size check this leaves no room for a zero or a combined mask among the events.
    for (int bit = 0; bit <= 27; ++bit)
        if (bit != 23) {
            EXPECT_EQ(events.count(1 << bit), 1u) << bit;
        }
}

// A comma list is read as alpha, red, green, blue, with missing parts 0 and each part cut to its
// low 8 bits: in "300,-1,0,0" 300 is 0x12C and gives 0x2C, and -1 gives 0xFF. The "#" form needs
// exactly nine characters. Names ignore case but not a leading space. Text that matches no form
// gives 0, which is fully transparent, not opaque black.
TEST(PaneWorksColors, TextsGiveTheirColours) {
    struct {
        const wchar_t* text;
        DWORD argb;
    } cases[] = {
        {L"255,255,0,0", 0xFFFF0000}, {L"255,0,0", 0xFF000000},   {L"128,10", 0x800A0000},
        {L"300,-1,0,0", 0x2CFF0000},  {L"#80FF0000", 0x80FF0000}, {L"#ffff00ff", 0xFFFF00FF},
        {L"#FF0000", 0},              {L"#FF,0,0,0", 0},          {L"red", 0xFFFF0000},
        {L"RED", 0xFFFF0000},         {L"Red", 0xFFFF0000},       {L"gray", 0xFF7F7F7F},
        {L"grey", 0},                 {L" red", 0},               {L"", 0},
        {L"blanchedalmond", 0xFFFFFFCD}, {L"YellowGreen", 0xFF8BCD32}, {L"lightgrey", 0xFFD3D3D3},
        {L"lightgray", 0},            {L"aliceblue", 0xFFF0F8FF}, {L"WHITESMOKE", 0xFFF5F5F5},
        // Nine characters with the "#" not first are no colour (never read past the end).
        {L"12345678#", 0},            {L"FF#000000", 0},          {L"#GG000000", 0x00000000},
        {L"#0x1F2F3F", 0x001F2F3F},
    };
    for (const auto& c : cases) {
        CResColor color;
        color.Parse(7, c.text);
        EXPECT_EQ(color.GetArgb(), c.argb) << "case " << (&c - cases);
        EXPECT_EQ(color.GetID(), 7);
    }
    // Null text ends as opaque black, whereas empty text gives 0 in the table above; the id is
    // stored either way.
    CResColor keeps;
    keeps.Parse(3, nullptr);
    EXPECT_EQ(keeps.GetArgb(), 0xFF000000u);
    EXPECT_EQ(keeps.GetID(), 3);

    CResColor c;
    c.SetArgb(0x80112233);
    EXPECT_EQ(c.GetColorRef(), RGB(0x11, 0x22, 0x33));
    // A COLORREF carries no alpha, so setting one makes the colour opaque: the 0x80 set before
    // becomes 0xFF.
    c.SetColorRef(RGB(1, 2, 3));
    EXPECT_EQ(c.GetArgb(), 0xFF010203u);
    // The arguments are alpha, red, green, blue, each masked to a byte: 0x1FF gives FF, 0x102
    // gives 02, 3 gives 03 and -1 gives FF.
    EXPECT_EQ(MakeArgb(0x1FF, 0x102, 3, -1), 0xFF0203FFu);
}

// Keys are case-sensitive and trimmed of spaces, empty items are skipped, and the last of a
// repeated key wins. A height is stored negated, and one that is no number becomes 0. "bold"
// without a value does not make the font bold, and any non-zero flag is stored as 1, as "s:2"
// shows.
TEST(PaneWorksFonts, KeysSetTheRecordOverTheDefaultGuiFont) {
    struct {
        const wchar_t* text;
        LONG height, weight;
        BYTE italic, underline, strike;
        const wchar_t* face;
    } cases[] = {
        {L"", -12, 400, 0, 0, 0, L"微软雅黑"},
        {L"f:Arial,h:16,b:1,u:1", -16, 700, 0, 1, 0, L"Arial"},
        {L"b:1,h:20", -20, 700, 0, 0, 0, L"微软雅黑"},
        {L"B:1", -12, 400, 0, 0, 0, L"微软雅黑"},
        {L"bold:1", -12, 700, 0, 0, 0, L"微软雅黑"},
        {L"i:0,s:2", -12, 400, 0, 0, 1, L"微软雅黑"},
        {L"h:12,h:20", -20, 400, 0, 0, 0, L"微软雅黑"},
        {L"bold,,i:1,", -12, 400, 1, 0, 0, L"微软雅黑"},
        {L" f : Tahoma , h: x ", 0, 400, 0, 0, 0, L"Tahoma"},
    };
    for (const auto& c : cases) {
        CResFont font;
        font.Parse(5, c.text);
        const LOGFONTW& lf = font.GetLogFont();
        SCOPED_TRACE(std::to_string(&c - cases));
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfUnderline, c.underline);
        EXPECT_EQ(lf.lfStrikeOut, c.strike);
        EXPECT_EQ(std::wstring(lf.lfFaceName), c.face);
        EXPECT_EQ(font.GetID(), 5);
    }
    // A face longer than the record holds is cut to 31 characters.
    CResFont longFace;
    // The face name field has 32 characters, the last one kept for the terminating null.
    const std::wstring face(80, L'x');
    longFace.Parse(1, (L"f:" + face).c_str());
    EXPECT_EQ(std::wstring(longFace.GetLogFont().lfFaceName), face.substr(0, 31));

    // A font that was never parsed differs from one parsed from empty text: height 12 rather than
    // -12, and another face.
    CResFont fresh;
    EXPECT_EQ(fresh.GetLogFont().lfHeight, 12);
    EXPECT_EQ(fresh.GetLogFont().lfCharSet, 1);
    EXPECT_EQ(std::wstring(fresh.GetLogFont().lfFaceName), L"宋体");
}

// The doubled backslashes make the input hold the four characters \r\n as plain text. Only that
// whole sequence is replaced, so in the fourth case the first \r stays as written.
TEST(PaneWorksStrings, OnlyTheCrLfEscapeBecomesALineBreak) {
    struct {
        const wchar_t* text;
        const wchar_t* stored;
    } cases[] = {
        {L"a\\r\\nb", L"a\r\nb"},
        {L"a\\nb", L"a\\nb"},
        {L"\\r\\n\\r\\n", L"\r\n\r\n"},
        {L"a\\r\\r\\nb", L"a\\r\r\nb"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        CResString s;
        s.SetText(9, c.text);
        EXPECT_EQ(s.Text(), c.stored);
        EXPECT_EQ(s.GetID(), 9);
    }
    CResString s;
    s.SetText(1, L"x");
    // Unlike SetText, Assign stores the text without converting the escape. Null empties the text
    // and leaves the id alone.
    s.Assign(L"a\\r\\n");
    EXPECT_EQ(s.Text(), L"a\\r\\n");
    s.Assign(nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetID(), 1);
}

namespace {

// A type of the tests' own, so its pool starts empty in this process.
struct PoolProbe : CUIObjPoolSupport<PoolProbe> {
    int value = 0;
    // PoolReset does not clear this one, so it counts how often the object was given back.
    int resets = 0;
    void PoolReset() {
        value = 0;
        ++resets;
    }
};

struct DirectProbe : CUIObjPoolSupport<DirectProbe> {
    // Shared by all instances, so it can still be read once the object is gone.
    static int destroyed;
    ~DirectProbe() override { ++destroyed; }
};
int DirectProbe::destroyed = 0;

}  // namespace

TEST(PaneWorksPools, GrowInBlocksOf4Then8Then24AndReuseInOrder) {
    using Pool = CUIObjPool<PoolProbe>;
    // Holds only while nothing in the process has created a PoolProbe, because the pool stays
    // after this test.
    EXPECT_FALSE(Pool::HasPool());
    std::vector<std::shared_ptr<PoolProbe>> held;
    held.push_back(Pool::Create());
    EXPECT_EQ(Pool::TotalMade(), 4);
    for (int i = 0; i < 3; ++i) held.push_back(Pool::Create());
    EXPECT_EQ(Pool::BlockCount(), 1);
    held.push_back(Pool::Create());  // the fifth
    EXPECT_EQ(Pool::TotalMade(), 12);
    // 1 + 3 + 1 + 7 objects use up all 12, so the next one needs a third block, twice as large as
    // everything made so far.
    for (int i = 0; i < 7; ++i) held.push_back(Pool::Create());
    EXPECT_EQ(Pool::TotalMade(), 12);
    held.push_back(Pool::Create());  // the thirteenth
    EXPECT_EQ(Pool::TotalMade(), 36);
    EXPECT_EQ(Pool::BlockCount(), 3);
    // Holders include objects waiting in the pool: only 13 of the 36 are handed out here.
    EXPECT_EQ(Pool::HolderCount(), 36);

    // Given back: reset, and handed out again first in first out, before fresh objects.
    PoolProbe* second = held[1].get();
    // Raw pointers, so the objects can be looked at after they are given back; the pool's blocks
    // keep their memory alive.
    PoolProbe* fifth = held[4].get();
    held[1]->value = 42;
    held[4]->value = 43;
    // Given back in the opposite order to their creation, so the checks below can tell the order
    // of return from the order in the block.
    held[4].reset();
    held[1].reset();
    EXPECT_EQ(fifth->value, 0);
    EXPECT_EQ(fifth->resets, 1);
    auto a = Pool::Create();
    auto b = Pool::Create();
    EXPECT_EQ(a.get(), fifth);
    EXPECT_EQ(b.get(), second);
    EXPECT_EQ(b->value, 0);

    // NewObj on a live object takes another from the same pool.
    auto c = a->NewObj();
    EXPECT_NE(c.get(), a.get());
    held.clear();
    a.reset();
    b.reset();
    c.reset();
    // Every object given back, the pool and its blocks stay.
    EXPECT_TRUE(Pool::HasPool());
    EXPECT_EQ(Pool::TotalMade(), 36);
    EXPECT_EQ(Pool::HolderCount(), 36);
}

TEST(PaneWorksPools, DirectObjectsAreDestroyedAndNeverPooled) {
    using Pool = CUIObjPool<DirectProbe>;
    {
        // Made without Create, the object still registers with the pool as a holder, but no block
        // is made for it.
        auto direct = std::make_shared<DirectProbe>();
        EXPECT_TRUE(Pool::HasPool());
        EXPECT_EQ(Pool::HolderCount(), 1);
        EXPECT_EQ(Pool::TotalMade(), 0);
    }
    EXPECT_EQ(DirectProbe::destroyed, 1);
    // A pool that never made a block goes with its last object.
    EXPECT_FALSE(Pool::HasPool());
}

TEST(PaneWorksPools, ResourcesComeBackReset) {
    auto s = NewResString();
    s->SetText(4, L"text");
    // Reading through this pointer after the reset is valid only because the object returns to its
    // pool instead of being freed.
    CResString* raw = s.get();
    s.reset();
    EXPECT_EQ(raw->GetLength(), 0);

    auto font = CUIObjPool<CResFont>::Create();
    font->Parse(2, L"h:30,b:1");
    CResFont* f = font.get();
    font.reset();
    // These are the values of a font never parsed, not the -12 and 400 that parsing empty text
    // gives.
    EXPECT_EQ(f->GetLogFont().lfHeight, 12);
    EXPECT_EQ(f->GetLogFont().lfWeight, 0);
}
