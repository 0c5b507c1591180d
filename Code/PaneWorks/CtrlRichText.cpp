#include "Code/PaneWorks/CtrlRichText.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"
#include "Platform/System/Process.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

namespace Oru {

namespace {

SIZE Extent(HDC hdc, const std::wstring& s) {
    SIZE size{0, 0};
    if (!s.empty()) GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(s.size()), &size);
    return size;
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Width of the first `len` characters of s.
LONG Width(HDC hdc, const std::wstring& s, size_t len) {
    SIZE size{0, 0};
    if (len) GetTextExtentPoint32W(hdc, s.c_str(), static_cast<int>(len), &size);
    return size.cx;
}

// Where a line may end inside s, ascending, s.size() last: between any two characters but two
// ASCII letters, so that a trailing Latin word moves whole while every other character breaks
// alone. These are the lengths that cutting the end off s again and again passes through.
std::vector<size_t> CutPoints(const std::wstring& s) {
    std::vector<size_t> cuts;
    for (size_t p = 1; p < s.size(); ++p)
        if (!IsAsciiLetter(s[p - 1]) || !IsAsciiLetter(s[p])) cuts.push_back(p);
    cuts.push_back(s.size());
    return cuts;
}

// The last of `count` candidates that passes `fits`, a test that holds for the first ones and
// fails for the rest; -1 when none passes. The search starts at `guess` and doubles its steps
// away from it before it halves, so a good guess costs a few measurements.
template <class Fits>
std::ptrdiff_t LastFitting(size_t count, size_t guess, Fits fits) {
    if (count == 0) return -1;
    size_t lo = 0, hi = count;  // all below lo pass, hi and all above fail
    guess = std::min(guess, count - 1);
    size_t step = 1;
    if (fits(guess)) {
        lo = guess + 1;
        while (lo < hi && hi - lo > step) {
            const size_t p = lo + step - 1;
            if (!fits(p)) {
                hi = p;
                break;
            }
            lo = p + 1;
            step *= 2;
        }
    } else {
        hi = guess;
        while (hi > lo) {
            const size_t p = hi - lo > step ? hi - step : lo;
            if (fits(p)) {
                lo = p + 1;
                break;
            }
            hi = p;
            step *= 2;
        }
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(mid)) lo = mid + 1;
        else hi = mid;
    }
    return static_cast<std::ptrdiff_t>(lo) - 1;
}

void UnionInto(RECT& block, const RECT& r) {
    RECT u{};
    UnionRect(&u, &block, &r);
    block = u;
}

}  // namespace

std::wstring CCtrlRichText::OpenableLink(const std::wstring& link) {
    auto starts = [&](const wchar_t* p) { return link.rfind(p, 0) == 0; };
    size_t scheme = 0;
    if (starts(L"http://")) scheme = 7;
    else if (starts(L"https://")) scheme = 8;
    else if (starts(L"mailto:")) scheme = 7;
    else return {};
    if (link.size() <= scheme) return {};
    // The one URL, as the desktop's opener takes it: no white space, quotes, control
    // characters or back slashes that could make it a second argument or a local path.
    for (wchar_t c : link)
        if (c <= L' ' || c == 0x7F || c == L'"' || c == L'\\' || c == L'<' || c == L'>' || c == L'`') return {};
    return link;
}

void CCtrlRichText::ClearLayout() {
    m_pieces.clear();
    m_links.clear();
    m_block = {0, 0, 0, 0};
}

void CCtrlRichText::SetTextObject(std::shared_ptr<CResString> text) {
    ClearLayout();
    CCtrlUnit::SetTextObject(std::move(text));
}

void CCtrlRichText::SetTextRes(int stringId) {
    if (!m_mgr) return;
    if (auto s = m_mgr->GetStringRes(stringId)) SetTextObject(s);
}

void CCtrlRichText::PoolReset() {
    ClearLayout();
    m_margin = {0, 0, 0, 0};
    m_font.reset();
    CCtrlUnit::PoolReset();
}

BOOL CCtrlRichText::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    CCtrlUnit::InitFromXml(doc, mgr, window);
    ParseAttrRect(&m_margin, L"margin", doc, mgr);
    ParseAttrFont(&m_font, L"font", doc, mgr);
    ClearLayout();
    return TRUE;
}

void CCtrlRichText::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlRichText>::Create();
    if (auto* t = dynamic_cast<CCtrlRichText*>(target.get())) t->m_margin = m_margin;
    CCtrlUnit::CloneBase(target, window);
}

void CCtrlRichText::EnsureLayout(HDC hdc, int left, int top, int right, int bottom) {
    if (!m_text || !m_pieces.empty()) return;
    AtomList runs;
    ParseMarkup(runs);
    if (runs.empty()) return;
    LayoutRuns(hdc, runs, RECT{left, top, right, bottom});
    if (IsRectEmpty(&m_block))
        for (const auto& p : m_pieces) UnionInto(m_block, p->rect);
    Invalidate(FALSE);
}

void CCtrlRichText::LayoutRuns(HDC hdc, AtomList& runs, const RECT& box) {
    int x = box.left, lineTop = box.top, nextTop = box.top;
    size_t lineFirst = m_pieces.size();
    int maxAscent = 0, lineIndex = 0;

    auto settleBaseline = [&] {
        for (size_t i = lineFirst; i < m_pieces.size(); ++i) OffsetRect(&m_pieces[i]->rect, 0, maxAscent - m_pieces[i]->ascent);
    };
    auto endLine = [&] {
        settleBaseline();
        maxAscent = 0;
        if (lineFirst == m_pieces.size()) {
            const SIZE sp = Extent(hdc, L" ");
            auto blank = CUIObjPool<SRichAtom>::Create();
            blank->text = L" ";
            blank->rect = {box.left, lineTop, box.left + sp.cx, lineTop + sp.cy};
            blank->line = lineIndex;
            m_pieces.push_back(blank);
            nextTop = lineTop + sp.cy + 1;
        } else {
            int lowest = lineTop;
            for (size_t i = lineFirst; i < m_pieces.size(); ++i) lowest = std::max(lowest, static_cast<int>(m_pieces[i]->rect.bottom));
            nextTop = lowest + 1;
        }
        lineFirst = m_pieces.size();
        ++lineIndex;
        x = box.left;
        lineTop = nextTop;
    };

    // The DC gets its font back: a font left selected could not be deleted with its piece.
    HGDIOBJ oldFont = GetCurrentObject(hdc, OBJ_FONT);
    for (size_t r = 0; r < runs.size(); ++r) {
        auto run = runs[r];
        bool endsLine = false;
        const size_t crlf = run->text.find(L"\r\n");
        if (crlf != std::wstring::npos) {
            endsLine = true;
            const std::wstring after = run->text.substr(crlf + 2);
            run->text.erase(crlf);
            if (!after.empty()) {
                auto copy = CUIObjPool<SRichAtom>::Create();
                copy->text = after;
                copy->fontState.font = run->fontState.font;
                copy->fontState.color = run->fontState.color;
                copy->align = run->align;
                copy->link = run->link;
                runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, copy);
            }
        }
        SelectObject(hdc, run->fontState.font.GetHFont());
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        std::wstring w = run->text;
        while (!w.empty()) {
            size_t len = w.size();
            const LONG whole = Width(hdc, w, len);
            const bool wrapped = x + whole >= box.right;
            if (wrapped) {
                // The longest cut that ends before the right edge, searched from where the
                // room left on the line says it is.
                const LONG room = std::max<LONG>(box.right - x, 0);
                const size_t guess = whole > 0 ? static_cast<size_t>(static_cast<double>(len) * room / whole) : 0;
                std::vector<size_t> cuts = CutPoints(w);
                cuts.pop_back();  // the whole rest, which does not fit
                const size_t near = static_cast<size_t>(
                    std::max<std::ptrdiff_t>(std::upper_bound(cuts.begin(), cuts.end(), guess) - cuts.begin() - 1, 0));
                const std::ptrdiff_t fit =
                    LastFitting(cuts.size(), near, [&](size_t i) { return x + Width(hdc, w, cuts[i]) < box.right; });
                len = fit < 0 ? 0 : cuts[static_cast<size_t>(fit)];
                if (len == 0 && lineFirst == m_pieces.size()) {
                    // Nothing fits on an empty line: as many characters as fit, at least one.
                    len = 1 + static_cast<size_t>(LastFitting(w.size(), guess, [&](size_t i) {
                              return i == 0 || x + Width(hdc, w, i + 1) <= box.right;
                          }));
                }
            }
            if (len > 0) {
                const std::wstring piece = w.substr(0, len);
                const SIZE size = Extent(hdc, piece);
                auto atom = CUIObjPool<SRichAtom>::Create();
                atom->text = piece;
                atom->fontState.font = run->fontState.font;
                atom->fontState.color = run->fontState.color;
                atom->align = run->align;
                atom->rect = {x, lineTop, x + size.cx, lineTop + size.cy};
                atom->ascent = tm.tmAscent;
                atom->line = lineIndex;
                atom->link = run->link;
                m_pieces.push_back(atom);
                if (!atom->link.empty()) m_links.push_back(atom);
                x += size.cx;
                w.erase(0, len);
                maxAscent = std::max(maxAscent, static_cast<int>(tm.tmAscent));
            }
            if (wrapped) {
                endLine();
                size_t lead = 0;
                while (lead < w.size() && std::iswspace(w[lead])) ++lead;
                w.erase(0, lead);
            }
        }
        if (endsLine) endLine();
    }
    settleBaseline();
    SelectObject(hdc, oldFont);
}

RECT CCtrlRichText::GetContentSize() {
    HDC dc = GetDC(nullptr);
    const int saved = SaveDC(dc);
    EnsureLayout(dc, 0, 0, 9999, 9999);
    if (IsRectEmpty(&m_block))
        for (const auto& p : m_pieces) UnionInto(m_block, p->rect);
    RECT r{m_block.left - m_margin.left, m_block.top - m_margin.top, m_block.right + m_margin.right,
           m_block.bottom + m_margin.bottom};
    if (m_pieces.empty()) r = {-m_margin.left, -m_margin.top, m_margin.right, m_margin.bottom};
    RestoreDC(dc, saved);
    ReleaseDC(nullptr, dc);
    m_layoutDirty = FALSE;
    return r;
}

void CCtrlRichText::DrawContent(HDC hdc, RECT rect, int) {
    if (!m_text) return;
    const RECT inner{rect.left + m_margin.left, rect.top + m_margin.top, rect.right - m_margin.right,
                     rect.bottom - m_margin.bottom};
    EnsureLayout(hdc, inner.left, inner.top, inner.right, inner.bottom);
    const int dx = (inner.left + inner.right) / 2 - (m_block.left + m_block.right) / 2;
    const int dy = (inner.top + inner.bottom) / 2 - (m_block.top + m_block.bottom) / 2;
    SetBkMode(hdc, TRANSPARENT);
    const int saved = SaveDC(hdc);
    for (const auto& p : m_pieces) {
        SelectObject(hdc, p->fontState.font.GetHFont());
        SetTextColor(hdc, p->fontState.color.GetColorRef());
        OffsetRect(&p->rect, dx, dy);
        DrawTextW(hdc, p->text.c_str(), -1, &p->rect, DT_SINGLELINE | DT_NOPREFIX);
    }
    OffsetRect(&m_block, dx, dy);
    RestoreDC(hdc, saved);
}

int CCtrlRichText::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    const POINT pt{static_cast<short>(LOWORD(lParam)) + m_scrollX, static_cast<short>(HIWORD(lParam)) + m_scrollY};
    if (msg == WM_MOUSEMOVE) {
        bool onLink = false;
        for (const auto& p : m_links)
            if (PtInRect(&p->rect, pt)) onLink = true;
        if (onLink) {
            if (!m_cursor) m_cursor = LoadCursorW(nullptr, IDC_HAND);
        } else {
            m_cursor = nullptr;
        }
    } else if (msg == WM_LBUTTONUP) {
        for (const auto& p : m_links) {
            if (!PtInRect(&p->rect, pt)) continue;
            const std::wstring url = OpenableLink(p->link);
            if (!url.empty()) {
                ShellExecuteW(GetActiveWindow(), L"open", url.c_str(), nullptr, nullptr, SW_SHOW);
            } else if (p->link.rfind(L"cmd:", 0) == 0 && m_event) {
                const int number = static_cast<int>(std::wcstol(p->link.c_str() + 4, nullptr, 10));
                if (m_event(UIEVENT_COMMAND, shared_from_this(), static_cast<UINT>(number), 0)) return TRUE;
            }
            if (p->state != 2) {
                p->state = 2;
                p->fontState.color.SetColorRef(RGB(128, 0, 128));
                Invalidate(FALSE);
            }
        }
    }
    return CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled);
}

}  // namespace Oru
