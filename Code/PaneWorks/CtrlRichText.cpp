#include "Code/PaneWorks/CtrlRichText.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <string>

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
LONG Width(HDC hdc, const wchar_t* s, size_t len) {
    SIZE size{0, 0};
    if (len) GetTextExtentPoint32W(hdc, s, static_cast<int>(len), &size);
    return size.cx;
}

// Lines may end between any two characters but two ASCII letters, so that a trailing Latin word
// moves whole while every other character breaks alone: these are the lengths that cutting the
// end off a text again and again passes through. The largest such length of s (count
// characters) at or below `at` and below count, 0 when none.
size_t CutAtOrBelow(const wchar_t* s, size_t count, size_t at) {
    size_t c = std::min(at, count ? count - 1 : 0);
    while (c > 0 && IsAsciiLetter(s[c - 1]) && IsAsciiLetter(s[c])) --c;
    return c;
}

// The next such length above c, looked for up to `upTo`; count when there is none.
size_t CutAbove(const wchar_t* s, size_t count, size_t c, size_t upTo) {
    for (++c; c < count && c <= upTo; ++c)
        if (!(IsAsciiLetter(s[c - 1]) && IsAsciiLetter(s[c]))) return c;
    return count;
}

// The most characters one line measures at once: past it a line is cut whatever it holds (no
// character narrower than a pixel fits that many in a box the layer can draw).
constexpr size_t kMaxMeasured = 1 << 16;

// The widths of the starts of a text, measured together (the extent after each character) over
// a stretch that grows until it passes `limit` pixels or the text ends: placing a line costs
// about the line, not the text after it.
struct SStarts {
    std::vector<int> extents;  // extents[i]: the width of the first i + 1 characters
    size_t measured = 0;

    void Measure(HDC hdc, const wchar_t* s, size_t count, LONG limit, size_t first) {
        size_t n = std::min(count, std::max<size_t>(first, 16));
        for (;;) {
            extents.resize(n);
            SIZE size{0, 0};
            if (!GetTextExtentExPointW(hdc, s, static_cast<int>(n), 0, nullptr, extents.data(), &size))
                std::fill(extents.begin(), extents.end(), 0);
            measured = n;
            if (n == count || extents[n - 1] >= limit || n >= kMaxMeasured) return;
            n = std::min({count, n * 4, kMaxMeasured});
        }
    }
    // How many of the first characters keep below (or, with orEqual, at most at) the limit.
    size_t Fitting(LONG limit, bool orEqual) const {
        size_t k = 0;
        while (k < measured && (extents[k] < limit || (orEqual && extents[k] == limit))) ++k;
        return k;
    }
};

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

    // One handle and its metrics per distinct font of the runs, made for the first run that has
    // it and deleted at the end: runs of a long text mostly repeat a few fonts.
    struct SFontUse {
        HFONT font;
        TEXTMETRICW tm;
    };
    std::map<std::string, SFontUse> fonts;
    SStarts starts;

    // Places characters [from, to) of a run's text, which holds no line break.
    auto placeText = [&](const SRichAtom& run, const SFontUse& font, size_t from, size_t to) {
        const std::wstring& text = run.text;
        size_t pos = from;
        while (pos < to) {
            const wchar_t* s = text.c_str() + pos;
            const size_t count = to - pos;
            const LONG limit = box.right - x;
            const LONG average = std::max<LONG>(font.tm.tmAveCharWidth, 1);
            starts.Measure(hdc, s, count, limit, limit > 0 ? static_cast<size_t>(limit / average) * 2 + 16 : 16);
            const size_t fitting = starts.Fitting(limit, false);
            // The line wraps when the whole rest does not end before the right edge.
            const bool wrapped = fitting < count;
            size_t len = count;
            if (wrapped) {
                // The longest cut that ends before the right edge, as the cut alone measures.
                auto fits = [&](size_t c) { return x + Width(hdc, s, c) < box.right; };
                len = CutAtOrBelow(s, count, fitting);
                while (len > 0 && !fits(len)) len = CutAtOrBelow(s, count, len - 1);
                for (size_t up = CutAbove(s, count, len, fitting + 1); up < count && fits(up);
                     up = CutAbove(s, count, len, fitting + 1))
                    len = up;
                if (len == 0 && lineFirst == m_pieces.size()) {
                    // Nothing fits on an empty line: as many characters as fit, at least one.
                    auto fitsOne = [&](size_t c) { return x + Width(hdc, s, c) <= box.right; };
                    len = std::max<size_t>(starts.Fitting(limit, true), 1);
                    while (len > 1 && !fitsOne(len)) --len;
                    while (len < count && len <= starts.measured && fitsOne(len + 1)) ++len;
                }
            }
            if (len > 0) {
                auto atom = CUIObjPool<SRichAtom>::Create();
                atom->text.assign(s, len);
                const SIZE size = Extent(hdc, atom->text);
                atom->fontState.font = run.fontState.font;
                atom->fontState.color = run.fontState.color;
                atom->align = run.align;
                atom->rect = {x, lineTop, x + size.cx, lineTop + size.cy};
                atom->ascent = font.tm.tmAscent;
                atom->line = lineIndex;
                atom->link = run.link;
                m_pieces.push_back(atom);
                if (!atom->link.empty()) m_links.push_back(atom);
                x += size.cx;
                pos += len;
                maxAscent = std::max(maxAscent, static_cast<int>(font.tm.tmAscent));
            }
            if (wrapped) {
                endLine();
                while (pos < to && std::iswspace(text[pos])) ++pos;
            }
        }
    };

    // The DC gets its font back: a font left selected could not be deleted with its piece.
    HGDIOBJ oldFont = GetCurrentObject(hdc, OBJ_FONT);
    for (auto& run : runs) {
        LOGFONTW& lf = run->fontState.font.GetLogFont();
        const std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            SFontUse use{MakeFontHandle(lf), {}};
            SelectObject(hdc, use.font);
            GetTextMetricsW(hdc, &use.tm);
            it = fonts.emplace(key, use).first;
        }
        SelectObject(hdc, it->second.font);
        // Each CR LF ends a line; the text after the last one goes on the next line.
        const std::wstring& text = run->text;
        size_t from = 0;
        for (;;) {
            const size_t crlf = text.find(L"\r\n", from);
            placeText(*run, it->second, from, crlf == std::wstring::npos ? text.size() : crlf);
            if (crlf == std::wstring::npos) break;
            endLine();
            from = crlf + 2;
        }
        // Given back as soon as it is placed, a run's object serves one of the next pieces.
        run.reset();
    }
    settleBaseline();
    SelectObject(hdc, oldFont);
    for (const auto& [key, use] : fonts) DeleteFontHandle(use.font);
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
    // Pieces draw inside their rectangles: those outside the clip box are only moved.
    RECT clip{};
    const bool clipped = GetClipBox(hdc, &clip) != ERROR;
    for (const auto& p : m_pieces) {
        OffsetRect(&p->rect, dx, dy);
        RECT shown{};
        if (clipped && !IntersectRect(&shown, &p->rect, &clip)) continue;
        SelectObject(hdc, p->fontState.font.GetHFont());
        SetTextColor(hdc, p->fontState.color.GetColorRef());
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
