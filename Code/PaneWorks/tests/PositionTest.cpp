// Positions: the anchor and expression forms against fixed layout rectangles, the expression
// evaluator, the alignment of a rectangle inside another.

#include <gtest/gtest.h>

#include <string>

#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/Position.h"
#include "Platform/Text/CodePage.h"

using namespace Oru;

namespace {

// The parent is 300 by 200 with its corner away from the origin, so a result that leaves the
// parent's offset out shows. The union equals the sibling, so only a call that passes another
// sibling tells the two apart.
const RECT kParent = {10, 20, 310, 220};
const RECT kSibling = {10, 20, 110, 50};
const RECT kUnion = {10, 20, 110, 50};
const RECT kContent = {0, 0, 40, 16};

std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// A new position for each text keeps a case from seeing what an earlier one left behind, such as
// an alignment, which later texts do not clear.
std::string Calc(const std::wstring& text, RECT sibling = kSibling) {
    CUIPositionEx pos;
    if (!pos.InitFromStr(text)) return "failed";
    return Show(pos.CalcRect(kParent, sibling, kContent, kUnion));
}

int Eval(const char* text) {
    CPosExp e(text);
    return e.Evaluate(&kParent, &kSibling, &kContent);
}

std::wstring g_lastLog;
void KeepLog(int, const wchar_t*, const wchar_t* text) { g_lastLog = text; }

}  // namespace

TEST(PaneWorksPositions, AnchorAndExpressionTexts) {
    // '>' and '<' bound a value: w:?>50<200 raises the content's 40 to 50, w:?+300<200 cuts 340 to
    // 200. Without '>' it stops at 0: l:%0-30 is 10-30=-20 and gives 0, while >-50 lets -20 stand.
    // In the '=' form names stand for edges, so l=br+90 is 110+90=200. '$' takes the place of the
    // comma inside min, since a comma separates the fields.
    struct {
        const wchar_t* text;
        const char* rect;
    } cases[] = {
        {L"", "110,20,150,36"},
        {L"l:0,t:?,W:%100,h:20", "10,50,310,70"},
        {L"W:16,H:%100,T:0,L:%100-16", "294,20,310,220"},
        {L"t=pt,h=20,l=br+90,w=60", "200,20,260,40"},
        {L"l=pl,t=bb+2,w=pw,b=pb-35", "10,52,310,185"},
        {L"l:%0-30", "0,20,150,36"},
        {L"l:%0-30>-50", "-20,20,150,36"},
        {L"L:-5", "10,20,150,36"},
        {L"L:0", "10,20,150,36"},
        {L"L:%0-5", "5,20,150,36"},
        {L"L:5", "15,20,150,36"},
        {L"l:5", "15,20,150,36"},
        {L"w:?>50<200", "110,20,160,36"},
        {L"w:?+300<200", "110,20,310,36"},
        {L"L:?3", "113,20,150,36"},
        {L"R:?,B:?", "110,20,110,50"},
        {L"W:?,H:?-10", "110,20,310,210"},
        {L"x:5", "110,20,150,36"},
        {L"l5", "110,20,150,36"},
        {L"l :5", "110,20,150,36"},
        {L",,l:5,,", "15,20,150,36"},
        {L"l:5,l:7", "17,20,150,36"},
        {L"=5", "failed"},
        {L"l:", "failed"},
        {L"l: ", "failed"},
        {L"align:ALIGN_CENTER", "140,112,180,128"},
        {L"align:align_center", "140,112,180,128"},
        {L"align:1", "140,112,180,128"},
        {L"align:ALIGN_MIDDLE", "110,20,150,36"},
        {L"Align:1", "110,20,150,36"},
        {L"w=cw,h=ch,ALIGN=1", "140,112,180,128"},
        {L"l=pl+min(pw$100)", "100,20,150,36"},
        {L"l=5,t=", "failed"},
    };
    for (const auto& c : cases) EXPECT_EQ(Calc(c.text), c.rect) << vemo::text::WideToAnsi(c.text);
    // 'l:5' follows the previous sibling wherever it is (only the left edge moves).
    EXPECT_EQ(Calc(L"l:5", RECT{200, 20, 260, 50}), "205,20,300,36");
}

TEST(PaneWorksPositions, ExpressionValues) {
    // Fractions are kept until the end and then cut: 7/2*2 is 7 and 0.5*9 is 4. '<' gives the
    // smaller side and '>' the larger, after the arithmetic, so 1+2<3*4 is the smaller of 3 and
    // 12. Of two operators in a row the later counts: 2*-3 is 2-3=-1.
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"2+3*4", 14},     {"10-2-3", 5},      {"(2+3)*4", 20},     {"pw*50/100", 150},
        {"3/2", 1},        {"7/2*2", 7},       {"-5+3", -2},        {"5+-3", 2},
        {"2*-3", -1},      {"5+", 5},          {"xx", -99999},      {"pl+(pw-cw)/2", 140},
        {"ph/2-ch/2", 92}, {"min(pw,100)", 100}, {"max(pw,100)", 300}, {"pl+min(pw,100)", 100},
        {"p w", 300},      {"pwidth", 300},    {"PW", 300},         {"7%3", 1},
        {"-7%3", -1},      {"2<5", 2},         {"2>5", 5},          {"1+2<3*4", 3},
        {"max(1,9,4)", 9}, {"-(2+3)", -5},     {"(-2+3)", 1},       {"0.5*9", 4},
        {"", -99999},      {"+", -99999},      {"p", -99999},       {"qw", -99999},
        // What the evaluator cannot use gives -99999, never undefined behaviour.
        {"1/0", -99999},   {"5%0", -99999},    {"(1+2", -99999},    {"1+2)", -99999},
        {"pw5", -99999},   {"()", -99999},     {"99999999999*99999999999", -99999},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.text), c.value) << c.text;
}

TEST(PaneWorksPositions, ContentFlagAndExpressionReplacement) {
    CUIPositionEx pos;
    ASSERT_TRUE(pos.InitFromStr(L"w=cw+4"));
    EXPECT_TRUE(pos.UsesContentSize());
    ASSERT_TRUE(pos.InitFromStr(L"W=CW+4"));
    // The flag is set for the lower-case name only, though CW still evaluates: 40+4=44 gives 110
    // to 154.
    EXPECT_FALSE(pos.UsesContentSize());
    EXPECT_EQ(Show(pos.CalcRect(kParent, kSibling, kContent, kUnion)), "110,20,154,36");

    // A second expression text naming only "l" leaves "t" without an expression.
    ASSERT_TRUE(pos.InitFromStr(L"l=5,t=7"));
    ASSERT_TRUE(pos.InitFromStr(L"l=6"));
    EXPECT_EQ(Show(pos.CalcRect(kParent, kSibling, kContent, kUnion)), "6,20,150,36");
    // A failing expression text keeps the compiled expressions.
    EXPECT_FALSE(pos.InitFromStr(L"l=9,t="));
    EXPECT_EQ(Show(pos.CalcRect(kParent, kSibling, kContent, kUnion)), "6,20,150,36");

    // The alignment survives a text that does not name it; the anchor form resets lengths.
    ASSERT_TRUE(pos.InitFromStr(L"align:3,L:0"));
    ASSERT_TRUE(pos.InitFromStr(L"T:5"));
    EXPECT_EQ(pos.GetAlign(), 3);
    // T:5 moves top to 25 and leaves bottom at 36, a height of 11. Left is back at its default,
    // and alignment 3 then puts the 40 by 11 rectangle in the parent's top left corner.
    EXPECT_EQ(Show(pos.CalcRect(kParent, kSibling, kContent, kUnion)), "10,20,50,31");

    pos.SetHeight(30);
    // The set height replaces that 11, and the alignment still applies: 20+30=50.
    EXPECT_EQ(Show(pos.CalcRect(kParent, kSibling, kContent, kUnion)), "10,20,50,50");
}

TEST(PaneWorksPositions, AFailedTextIsLoggedWithTheWholeText) {
    SetEngineLogObserver(&KeepLog);
    CUIPositionEx pos;
    EXPECT_FALSE(pos.InitFromStr(L"l:5,t:"));
    // Clearing the observer before the check keeps messages of later tests out of g_lastLog.
    SetEngineLogObserver(nullptr);
    EXPECT_EQ(g_lastLog, L"位置 l:5,t: 解析错误");
}

TEST(PaneWorksPositions, AlignRectPlacesInsideTheBound) {
    // The odd sizes leave halves to cut: (101-20)/2 gives 40 and (51-10)/2 gives 20. From 2 on,
    // the places run clockwise, starting at the middle of the left side.
    const RECT bound = {0, 0, 101, 51};
    const char* expected[] = {
        "0,0,101,51",   // 0 stretch
        "40,20,60,30",  // 1 centre (truncated halves)
        "0,20,20,30",   "0,0,20,10",   "40,0,60,10",  "81,0,101,10", "81,20,101,30",
        "81,41,101,51", "40,41,60,51", "0,41,20,51",
    };
    for (int align = 0; align <= 9; ++align) {
        RECT r = {5, 5, 25, 15};
        AlignRect(&r, &bound, align);
        EXPECT_EQ(Show(r), expected[align]) << align;
    }
    // Values just outside 0 to 9 leave the rectangle as it was.
    for (int align : {-1, 10}) {
        RECT r = {5, 5, 25, 15};
        AlignRect(&r, &bound, align);
        EXPECT_EQ(Show(r), "5,5,25,15");
    }
}
