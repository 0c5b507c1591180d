// The frame's plain rules: the layout table, the literature tab texts, the stored exit state and
// the reading of notify texts.
#include <gtest/gtest.h>

#include "Code/VemoLumio/Frame/ExitState.h"
#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Code/VemoLumio/Frame/NotifyDispatch.h"
#include "Code/VemoLumio/Frame/SimpleTab.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

using namespace frame_layout;

// RECT is a plain Win32 struct without an equality operator, so the four edges are compared one by
// one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Each row gives the two settings, a region code and the rectangle expected in a 1280 by 800
// client area. The rows hang together: the tab area starts at 29 or 38 depending on F, 53 lower
// when T is 1, and the band ends 25 below that start, so F 1 with T 1 gives 29 + 53 = 82 and 82 +
// 25 = 107.
TEST(FrameLayout, RegionsFollowTheTitleBarAndToolbarSettings) {
    SCaptionButtons b;
    // The three widths differ so that a mixed-up button shows as a wrong edge. Their sum is the 93
    // in `buttons`; counting from the right with a margin of 3, the close button spans 1245 to
    // 1277, the maximize button 1214 to 1245 and the minimize button 1184 to 1214.
    b.size[0] = {30, 20};
    b.size[1] = {31, 21};
    b.size[2] = {32, 22};
    const int R = 1280, H = 800, buttons = 93;
    struct Case {
        int F, T, code;
        RECT expected;
    } cases[] = {
        {1, 1, kTabArea, {0, 82, R, H}},        {1, 1, kBand, {0, 0, R, 107}},
        {0, 0, kTabArea, {0, 38, R, H}},        {0, 0, kBand, {0, 0, R, 63}},
        {1, 0, kTabArea, {0, 29, R, H}},        {0, 1, kTabArea, {0, 91, R, H}},
        {0, 1, kBand, {0, 0, R, 116}},          {1, 0, kBand, {0, 0, R, 54}},
        {1, 1, kToolbar, {0, 29, R - 280, 82}}, {0, 1, kToolbar, {0, 38, R - 280, 91}},
        {1, 0, kToolbar, {0, 0, 0, 0}},         {0, 1, kSideWindow, {R - 280, 38, R, 91}},
        {0, 0, kSideWindow, {0, 0, 0, 0}},      {1, 1, kMenuBar, {7, 2, 522, 22}},
        {0, 1, kMenuBar, {37, 8, 552, 28}},     {1, 1, kLoginState, {R - buttons - 260, 5, R - buttons - 5, 25}},
        {0, 0, kLoginState, {R - buttons - 260, 9, R - buttons - 5, 29}},
        {0, 0, kMinimizeButton, {R - buttons - 3, 2, R - buttons - 3 + 30, 22}},
        {0, 0, kMaximizeButton, {R - 32 - 31 - 3, 2, R - 32 - 3, 23}},
        {0, 0, kCloseButton, {R - 35, 2, R - 3, 24}},
        {0, 0, kCaptionDrag, {487, 0, R - buttons - 3, 32}},
        {0, 0, kLogo, {3, 3, 35, 35}},          {1, 1, kTabHeader, {0, 82, R, 107}},
        {0, 0, kTabHeader, {0, 38, R, 63}},     {1, 1, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT got = GetLayoutRect(c.code, R, H, c.F, c.T, b);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the message
        // names the row that failed.
        EXPECT_TRUE(Same(got, c.expected)) << "F " << c.F << " T " << c.T << " region " << c.code << ": "
                                           << Text(got) << " expected " << Text(c.expected);
    }
}

TEST(FrameTabs, LiteratureTitlesLongerThanFifteenCharactersAreCut) {
    // Exactly fifteen characters is the longest title kept whole. The sixteen of the next line are
    // cut to their first twelve plus a space and three dots.
    EXPECT_EQ(CSimpleTab::LiteratureTabText(L"一二三四五六七八九十一二三四五"), L"一二三四五六七八九十一二三四五");
    EXPECT_EQ(CSimpleTab::LiteratureTabText(L"一二三四五六七八九十一二三四五六"), L"一二三四五六七八九十一二 ...");
    EXPECT_EQ(CSimpleTab::LiteratureTabText(L""), L"");
}

TEST(FrameExitState, StoredTextReadsBackAndGoesToTheUsersSection) {
    SExitState s;
    s.vunGuid = L"0123456789ABCDEF0123456789ABCDEF";
    s.type = 3;
    s.objGuid = L"FEDCBA9876543210FEDCBA9876543210";
    // The angle brackets, ampersand and quotes are markup characters in XML, so this text survives
    // the round trip only if they are escaped.
    s.text = L"文献夹 <一> & \"二\"";
    const std::wstring stored = EncodeExitState(s);
    EXPECT_EQ(stored.find(L"ExitState"), std::wstring::npos);  // not in the clear
    SExitState back;
    // ASSERT, because the field checks below mean nothing if decoding failed.
    ASSERT_TRUE(DecodeExitState(stored, back));
    EXPECT_EQ(back.vunGuid, s.vunGuid);
    EXPECT_EQ(back.type, 3);
    EXPECT_EQ(back.objGuid, s.objGuid);
    EXPECT_EQ(back.text, s.text);
    // The layer under the shift is base64 of the XML, as any reader of the value expects.
    const std::wstring base64 = vemo::switchboard::ShiftUnscramble(stored);
    for (wchar_t c : base64) EXPECT_TRUE(std::iswalnum(c) || c == L'+' || c == L'/' || c == L'=') << int(c);

    // Decoding must report failure for an empty value, for text outside the base64 alphabet and
    // for a stored value cut to six characters.
    for (const std::wstring& bad : {std::wstring(), std::wstring(L"not base64 at all!"), EncodeExitState(s).substr(0, 6)})
        EXPECT_FALSE(DecodeExitState(bad, back));

    EXPECT_EQ(ExitStateSection(L""), L"LocalExitSet");
    EXPECT_EQ(ExitStateSection(L"locallumio"), L"SyncroSet\\locallumio");
    SetRegistryRoot(L"Ostar", L"Vemo Lumio");
    // Two users get different values, so if both shared a section the second save would overwrite
    // the first and the read for the empty name would give "b".
    SaveExitStateText(L"", L"a");
    SaveExitStateText(L"someone", L"b");
    EXPECT_EQ(ReadExitStateText(L""), L"a");
    EXPECT_EQ(ReadExitStateText(L"someone"), L"b");
    // Reads the value by its section and name, bypassing ReadExitStateText, so a matching change
    // to both save and read cannot hide a moved value.
    EXPECT_EQ(RegReadAppString(L"LocalExitSet", L"ExitState", L""), L"a");
}

TEST(FrameNotifyText, EachTextIsReadAsOneKindOrDropped) {
    SNotifyText t = ReadNotifyText(L"<Param><Type>1</Type><Title>t</Title><Url>http://x</Url></Param>");
    EXPECT_EQ(t.kind, SNotifyText::kParam);
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.title, L"t");
    EXPECT_EQ(t.url, L"http://x");
    // The elements may come in another order, and a missing Type reads as -1.
    t = ReadNotifyText(L"<Param><Url>u</Url><Title>标题</Title></Param>");
    EXPECT_EQ(t.kind, SNotifyText::kParam);
    EXPECT_EQ(t.type, -1);
    EXPECT_EQ(t.title, L"标题");
    t = ReadNotifyText(L"<OpenLiterInfo><VunGuid>V</VunGuid><UserName>u</UserName><LiterGuid>L</LiterGuid></OpenLiterInfo>");
    EXPECT_EQ(t.kind, SNotifyText::kOpenLiterInfo);
    EXPECT_EQ(t.vunGuid, L"V");
    EXPECT_EQ(t.userName, L"u");
    EXPECT_EQ(t.literGuid, L"L");
    t = ReadNotifyText(L"/home/u/论文 1.pdf");
    EXPECT_EQ(t.kind, SNotifyText::kPath);
    EXPECT_EQ(t.path, L"/home/u/论文 1.pdf");
    // Dropped are an empty text, XML that is not well formed, an unknown root element, a control
    // character, replacement characters only, and an OpenLiterInfo without its user and
    // literature.
    for (const std::wstring& bad : {std::wstring(L""), std::wstring(L"<Param><Type>1</Param>"), std::wstring(L"<Other/>"),
                                   std::wstring(L"a\x0001b"), std::wstring(L"\xFFFD\xFFFD"),
                                   std::wstring(L"<OpenLiterInfo><VunGuid>V</VunGuid></OpenLiterInfo>")})
        EXPECT_EQ(ReadNotifyText(bad).kind, SNotifyText::kDropped) << vemo::text::WideToUtf8(bad);
}

}  // namespace
