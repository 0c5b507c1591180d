#pragma once
// Positions: a control's or window's rectangle from a short text, computed against its
// parent's inner rectangle (p), the previous sibling's rectangle (b), its own content
// rectangle (c) and the union of the siblings laid out before it.
//
// Anchor form, 'key:value' pairs: "L", "T", "R", "B", "W", "H" measure from the parent, "l",
// "t", "r", "b", "w", "h" from the sibling; a value is an offset ("5"), a share of the anchor
// rectangle plus an offset ("%100-17"), or a "?" anchor ('t:?' the sibling's bottom, 'L:?'
// after all earlier siblings, 'w:?' the content width), with ">n" and "<n" clamps.
// Expression form, 'key=expression' pairs (any text holding "="): arithmetic over the
// variables "pl" ... "ch" with + - * / % < (smaller) > (larger), parentheses and
// 'min(a$b)'/'max(a$b)', evaluated by CPosExp, tokenised once.
// Both forms take 'align:NAME' (an "ALIGN_" constant or its number), applied by AlignRect.

#include <memory>
#include <string>
#include <vector>

#include "Code/PaneWorks/ObjPool.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Platform/Base/Geometry.h"
#include "Platform/Base/WinTypes.h"

namespace Oru {

// The value an expression gives for what it cannot use (an unknown name, a division by zero,
// unbalanced parentheses, no operand at all).
constexpr int kPosExpInvalid = -99999;

// Moves `rect` inside `bound` keeping its size: 0 stretch (rect becomes bound), 1 centre, 2
// left, 3 left top, 4 top, 5 right top, 6 right, 7 right bottom, 8 bottom, 9 left bottom;
// any other value leaves it.
PANEWORKS_API void AlignRect(RECT* rect, const RECT* bound, int align);

class PANEWORKS_API CPosExp {
public:
    // The text in the ANSI code page; lower-cased and tokenised here, once.
    explicit CPosExp(const std::string& text);
    int Evaluate(const RECT* p, const RECT* b, const RECT* c) const;

private:
    enum Kind : unsigned char { Number, Variable, Binary, Negate };
    struct Step {
        Kind kind;
        char op;      // Binary: + - * / % < >
        int var;      // Variable: rectangle * 6 + quantity, -1 unknown
        float value;  // Number
    };
    void Compile(const std::string& text);

    std::vector<Step> m_program;  // postfix
    size_t m_depth = 0;
    bool m_valid = true;
};

struct SPosLength {
    int anchor = -1;  // -1 none, 0 parent, 1 sibling, 2 and 3 the "?" anchors
    double ratio = 0;
    int offset = 0;
    int min = 0;
    int max = 2147483647;
};

class PANEWORKS_API CUIPositionEx : public CUIObjPoolSupport<CUIPositionEx> {
public:
    CUIPositionEx() = default;
    // FALSE after one log line when a pair has its separator first or an empty value.
    BOOL InitFromStr(const std::wstring& text);
    RECT CalcRect(RECT parent, RECT sibling, RECT content, RECT siblingsUnion) const;
    void SetHeight(int height);
    BOOL UsesContentSize() const { return m_usesContent; }
    // Whether CalcRect reads the content size: a position that names it, or an expression that
    // leaves an extent open (its default is the content's), or any position in the older form.
    BOOL NeedsContentSize() const {
        if (!m_expMode || m_usesContent) return TRUE;
        return (!m_exp[kRight] && !m_exp[kWidth]) || (!m_exp[kBottom] && !m_exp[kHeight]);
    }
    int GetAlign() const { return m_align; }
    BOOL IsExpression() const { return m_expMode; }
    void PoolReset();

private:
    enum { kLeft, kTop, kRight, kBottom, kWidth, kHeight, kCount };
    SPosLength m_len[kCount];
    std::wstring m_expText[kCount];
    std::shared_ptr<CPosExp> m_exp[kCount];
    int m_align = -1;
    BOOL m_expMode = FALSE;
    BOOL m_usesContent = FALSE;
};

}  // namespace Oru
