#include "Code/PaneWorks/Position.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/NamedConst.h"
#include "Code/PaneWorks/ValueText.h"
#include "Platform/Text/CodePage.h"

namespace Oru {

void AlignRect(RECT* rect, const RECT* bound, int align) {
    if (!rect || !bound) return;
    const LONG w = rect->right - rect->left, h = rect->bottom - rect->top;
    const LONG cx = bound->left + (bound->right - bound->left - w) / 2;
    const LONG cy = bound->top + (bound->bottom - bound->top - h) / 2;
    LONG x, y;
    switch (align) {
    case 0: *rect = *bound; return;
    case 1: x = cx, y = cy; break;
    case 2: x = bound->left, y = cy; break;
    case 3: x = bound->left, y = bound->top; break;
    case 4: x = cx, y = bound->top; break;
    case 5: x = bound->right - w, y = bound->top; break;
    case 6: x = bound->right - w, y = cy; break;
    case 7: x = bound->right - w, y = bound->bottom - h; break;
    case 8: x = cx, y = bound->bottom - h; break;
    case 9: x = bound->left, y = bound->bottom - h; break;
    default: return;
    }
    *rect = {x, y, x + w, y + h};
}

// ---- CPosExp -----------------------------------------------------------------------------

namespace {

int Priority(char op) {
    switch (op) {
    case '<':
    case '>': return 1;
    case '+':
    case '-': return 2;
    default: return 3;  // * / %
    }
}

int VariableIndex(const std::string& name) {
    if (name.size() < 2) return -1;
    static const char kRects[] = "pbc";
    static const char kQuantities[] = "ltrbwh";
    const char* r = std::strchr(kRects, name[0]);
    const char* q = std::strchr(kQuantities, name[1]);
    if (!r || !q || !*r || !*q) return -1;
    return static_cast<int>(r - kRects) * 6 + static_cast<int>(q - kQuantities);
}

float VariableValue(int index, const RECT* p, const RECT* b, const RECT* c) {
    if (index < 0) return static_cast<float>(kPosExpInvalid);
    const RECT* r = index < 6 ? p : index < 12 ? b : c;
    if (!r) return 0;
    switch (index % 6) {
    case 0: return static_cast<float>(r->left);
    case 1: return static_cast<float>(r->top);
    case 2: return static_cast<float>(r->right);
    case 3: return static_cast<float>(r->bottom);
    case 4: return static_cast<float>(r->right - r->left);
    default: return static_cast<float>(r->bottom - r->top);
    }
}

}  // namespace

CPosExp::CPosExp(const std::string& text) { Compile(text); }

// Postfix by operator precedence, with the skin syntax's own rules: a "-" before the first
// operand of the expression or of a group negates it ("+" there is ignored); of two operators
// in a row the later one counts; a trailing operator is dropped. Two operands without an
// operator and unbalanced parentheses make the whole expression invalid.
void CPosExp::Compile(const std::string& source) {
    std::string text;
    for (char ch : source) {
        if (std::isspace(static_cast<unsigned char>(ch))) continue;
        text += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    for (const char* word : {"min", "max"}) {
        size_t at = text.find(word);
        if (at == std::string::npos) continue;
        text = text.substr(at + 3);
        for (char& ch : text)
            if (ch == ',') ch = word[1] == 'i' ? '<' : '>';
        break;
    }

    struct Frame {
        size_t opBase;
        bool hadOperand = false;
        bool negateFirst = false;       // a leading "-" in this group
        bool negateWhenClosed = false;  // this group is its parent's negated first operand
    };
    std::vector<char> ops;  // '(' marks a group
    std::vector<Frame> frames{{0}};
    char pending = 0;
    size_t depth = 0, maxDepth = 0;
    auto emit = [&](const Step& s) {
        m_program.push_back(s);
        if (s.kind == Number || s.kind == Variable) {
            if (++depth > maxDepth) maxDepth = depth;
        } else if (s.kind == Binary) {
            --depth;
        }
    };
    auto popOp = [&]() {
        emit({Binary, ops.back(), 0, 0});
        ops.pop_back();
    };
    // Before an operand: the pending operator goes on the stack; false when two operands meet.
    auto beforeOperand = [&]() -> bool {
        Frame& f = frames.back();
        if (f.hadOperand) {
            if (!pending) return false;
            while (ops.size() > f.opBase && ops.back() != '(' && Priority(ops.back()) >= Priority(pending)) popOp();
            ops.push_back(pending);
            pending = 0;
        }
        return true;
    };
    auto afterOperand = [&]() {
        Frame& f = frames.back();
        if (!f.hadOperand && f.negateFirst) emit({Negate, 0, 0, 0});
        f.hadOperand = true;
    };

    for (size_t i = 0; i < text.size() && m_valid;) {
        const char ch = text[i];
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            size_t j = i;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
            if (!beforeOperand()) m_valid = false;
            emit({Variable, 0, VariableIndex(text.substr(i, j - i)), 0});
            afterOperand();
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.') {
            size_t j = i;
            while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
            if (!beforeOperand()) m_valid = false;
            emit({Number, 0, 0, std::strtof(text.substr(i, j - i).c_str(), nullptr)});
            afterOperand();
            i = j;
        } else if (ch == '(') {
            if (!beforeOperand()) m_valid = false;
            Frame& parent = frames.back();
            const bool negate = !parent.hadOperand && parent.negateFirst;
            parent.hadOperand = true;
            ops.push_back('(');
            Frame f{ops.size()};
            f.negateWhenClosed = negate;
            frames.push_back(f);
            ++i;
        } else if (ch == ')') {
            if (frames.size() < 2) {
                m_valid = false;
                break;
            }
            pending = 0;  // a trailing operator inside the group
            if (!frames.back().hadOperand) emit({Number, 0, 0, static_cast<float>(kPosExpInvalid)});
            while (ops.size() > frames.back().opBase) popOp();
            ops.pop_back();  // '('
            const bool negate = frames.back().negateWhenClosed;
            frames.pop_back();
            if (negate) emit({Negate, 0, 0, 0});
            ++i;
        } else if (std::strchr("+-*/%<>", ch)) {
            Frame& f = frames.back();
            if (!f.hadOperand) {
                if (ch == '-') f.negateFirst = !f.negateFirst;
            } else {
                pending = ch;
            }
            ++i;
        } else {
            ++i;  // any other character means nothing
        }
    }
    if (frames.size() != 1) m_valid = false;
    if (!frames.front().hadOperand) m_valid = false;
    while (m_valid && ops.size() > 0) popOp();
    m_depth = maxDepth;
    if (!m_valid) m_program.clear();
}

int CPosExp::Evaluate(const RECT* p, const RECT* b, const RECT* c) const {
    if (!m_valid) return kPosExpInvalid;
    float small[32];
    std::vector<float> large;
    float* stack = small;
    if (m_depth > 32) {
        large.resize(m_depth);
        stack = large.data();
    }
    size_t top = 0;
    for (const Step& s : m_program) {
        switch (s.kind) {
        case Number: stack[top++] = s.value; break;
        case Variable: stack[top++] = VariableValue(s.var, p, b, c); break;
        case Negate: stack[top - 1] = -stack[top - 1]; break;
        case Binary: {
            const float r = stack[--top];
            float& l = stack[top - 1];
            switch (s.op) {
            case '+': l = l + r; break;
            case '-': l = l - r; break;
            case '*': l = l * r; break;
            case '/': l = l / r; break;
            case '<': l = l < r ? l : r; break;
            case '>': l = l > r ? l : r; break;
            default: {  // %: of the operands truncated to integers, sign of the dividend
                if (!std::isfinite(l) || !std::isfinite(r) || std::fabs(l) >= 2147483648.0f ||
                    std::fabs(r) >= 2147483648.0f || static_cast<long long>(r) == 0) {
                    l = NAN;
                } else {
                    l = static_cast<float>(static_cast<long long>(l) % static_cast<long long>(r));
                }
            }
            }
            break;
        }
        }
    }
    if (top != 1) return kPosExpInvalid;
    const float v = stack[0];
    if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f) return kPosExpInvalid;
    return static_cast<int>(v);
}

// ---- CUIPositionEx -------------------------------------------------------------------------

namespace {

int AlignValue(const std::wstring& value) {
    const std::wstring up = UpperText(value);
    if (!up.empty() && up[0] >= L'A' && up[0] <= L'Z') return CNamedConstTable::Instance().Lookup(up);
    return ReadDecimal(up);
}

void ReadAnchorValue(SPosLength& len, const std::wstring& v) {
    const wchar_t first = v[0];
    if (first == L'?') {
        len.anchor += 2;
        len.offset = ReadDecimal(v.c_str() + 1);
    } else if (first == L'%') {
        len.ratio = ReadDecimal(v.c_str() + 1) * 0.01;
        size_t sign = v.find(L'+');
        if (sign == std::wstring::npos) sign = v.find(L'-');
        if (sign != std::wstring::npos) len.offset = ReadDecimal(v.c_str() + sign);
    } else if (first >= L'0' && first <= L'9') {
        len.ratio = 0;
        len.offset = ReadDecimal(v);
    }
    if (size_t gt = v.find(L'>'); gt != std::wstring::npos) len.min = ReadDecimal(v.c_str() + gt + 1);
    if (size_t lt = v.find(L'<'); lt != std::wstring::npos) len.max = ReadDecimal(v.c_str() + lt + 1);
}

int Trunc(double x) { return static_cast<int>(x); }

LONG Clamp(LONG v, const SPosLength& len) {
    if (v < len.min) v = len.min;
    if (v > len.max) v = len.max;
    return v;
}

}  // namespace

void CUIPositionEx::PoolReset() {
    for (int i = 0; i < kCount; ++i) {
        m_len[i] = SPosLength();
        m_expText[i].clear();
        m_exp[i].reset();
    }
    m_align = -1;
    m_expMode = FALSE;
    m_usesContent = FALSE;
}

BOOL CUIPositionEx::InitFromStr(const std::wstring& text) {
    const bool expression = text.find(L'=') != std::wstring::npos;
    std::wstring source = text;
    std::wstring texts[kCount];
    if (expression) {
        m_expMode = TRUE;
        m_usesContent = text.find(L"cw") != std::wstring::npos || text.find(L"ch") != std::wstring::npos;
        source = LowerText(source);
    } else {
        m_expMode = FALSE;
        for (SPosLength& len : m_len) len = SPosLength();
    }
    for (const std::wstring& piece : SplitText(source, L',')) {
        const std::wstring pair = TrimText(piece);
        const size_t sep = pair.find_first_of(L":=");
        if (sep == std::wstring::npos) continue;
        std::wstring value = pair.substr(sep + 1);
        for (wchar_t& ch : value)
            if (ch == L'$') ch = L',';
        value = TrimText(value);
        if (sep == 0 || value.empty()) {
            EngineLog(L"DUIPosition", L"Oru::CUIPositionEx::InitFromStr", __LINE__, 3, L"位置 %s 解析错误",
                      text.c_str());
            return FALSE;
        }
        const std::wstring key = pair.substr(0, sep);
        if (key == L"align") {
            m_align = AlignValue(value);
            continue;
        }
        if (key.size() != 1) continue;
        if (expression) {
            static const wchar_t kKeys[] = L"ltrbwh";
            if (const wchar_t* k = std::wcschr(kKeys, key[0]); k && *k) texts[k - kKeys] = value;
        } else {
            static const wchar_t kKeys[] = L"LTRBWHltrbwh";
            const wchar_t* k = std::wcschr(kKeys, key[0]);
            if (!k || !*k) continue;
            const int index = static_cast<int>(k - kKeys);
            SPosLength& len = m_len[index % kCount];
            len.anchor = index < kCount ? 0 : 1;
            ReadAnchorValue(len, value);
        }
    }
    if (expression) {
        for (int i = 0; i < kCount; ++i) {
            m_expText[i] = texts[i];
            m_exp[i] = texts[i].empty() ? nullptr : std::make_shared<CPosExp>(vemo::text::WideToAnsi(texts[i]));
        }
    }
    return TRUE;
}

RECT CUIPositionEx::CalcRect(RECT P, RECT S, RECT C, RECT U) const {
    const LONG cw = C.right - C.left, ch = C.bottom - C.top;
    RECT R = {S.right, S.top, S.right + cw, S.top + ch};
    if (m_expMode) {
        for (int i = 0; i < kCount; ++i) {
            if (!m_exp[i]) continue;
            const int v = m_exp[i]->Evaluate(&P, &S, &C);
            switch (i) {
            case kLeft: R.left = v; break;
            case kTop: R.top = v; break;
            case kRight: R.right = v; break;
            case kBottom: R.bottom = v; break;
            case kWidth: R.right = R.left + v; break;
            default: R.bottom = R.top + v; break;
            }
        }
    } else {
        // One axis at a time: x for left, right and width, y for top, bottom and height.
        struct Axis {
            LONG pNear, pFar, sNear, sFar, uFar, content;
            LONG *near, *far;
        };
        const Axis x = {P.left, P.right, S.left, S.right, U.right, cw, &R.left, &R.right};
        const Axis y = {P.top, P.bottom, S.top, S.bottom, U.bottom, ch, &R.top, &R.bottom};
        for (int i = 0; i < kCount; ++i) {
            const SPosLength& L = m_len[i];
            if (L.anchor == -1) continue;
            const Axis& a = (i == kLeft || i == kRight || i == kWidth) ? x : y;
            const int o = L.offset;
            const double k = L.ratio;
            if (i == kWidth || i == kHeight) {
                const LONG from = *a.near;
                const LONG end = L.anchor == 0   ? from + Trunc((a.pFar - a.pNear) * k) + o
                                 : L.anchor == 1 ? from + Trunc((a.sFar - a.sNear) * k) + o
                                 : L.anchor == 2 ? a.pFar + o
                                                 : from + a.content + o;
                *a.far = from + Clamp(end - from, L);
                continue;
            }
            // "?" anchors: the near edge follows the union (2) or the sibling (3), the far
            // edge the sibling (2) or the union (3).
            const bool nearEdge = i == kLeft || i == kTop;
            const LONG v = L.anchor == 0   ? a.pNear + Trunc((a.pFar - a.pNear) * k) + o
                           : L.anchor == 1 ? a.sNear + Trunc((a.sFar - a.sNear) * k) + o
                           : L.anchor == 2 ? (nearEdge ? a.uFar : a.sFar) + o
                                           : (nearEdge ? a.sFar : a.uFar) + o;
            *(nearEdge ? a.near : a.far) = Clamp(v, L);
        }
    }
    AlignRect(&R, &P, m_align);
    return R;
}

void CUIPositionEx::SetHeight(int height) {
    m_len[kHeight].anchor = 0;
    m_len[kHeight].offset = height;
}

}  // namespace Oru
