// The "SysLink" class: a line of text whose <a href="URL" id="ID">…</a> parts are links,
// drawn blue and underlined (the rest in the window text colour on the parent's
// WM_CTLCOLORSTATIC ground). A click on a link (press and release on it), or Enter or Space
// while the control has the focus (Tab moves between its links, then on), sends NM_CLICK
// with NMLINK (the link's index, id and URL) to the parent. The markup is read as text, never
// interpreted further: other tags stay literal text.
#include <algorithm>
#include <cwctype>
#include <vector>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Splits marked-up text into plain and link parts, draws them left to right on one line and
// reports activated links to the parent. Parse builds the parts and the link list whenever the
// text is set, and a part refers to its link by index. Paint records where each part landed, and
// mouse messages are tested against those rectangles, so links can be hit once they have been
// drawn. Keyboard and mouse share focus_, the index of the current link, and both end in Click.
struct Part {
    std::wstring text;
    int link = -1;  // the link's index, -1 for plain text
    // Empty until the first paint after Parse; PtInRect finds no point in an empty rectangle.
    RECT rect{};    // where it was drawn
};

struct Link {
    std::wstring id, url;
};

// The value of attribute `name` in the tag's text (quoted with " or ', or bare).
std::wstring Attribute(const std::wstring& tag, const wchar_t* name) {
    // The name is searched in a lowered copy of equal length, so positions fit both strings and
    // the value is cut from the original with its case kept. The name passed in must be
    // lower-case.
    std::wstring lower = tag;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    const std::wstring key = name;
    size_t at = 0;
    while ((at = lower.find(key, at)) != std::wstring::npos) {
        // Keeps "id" from matching the end of a longer name such as "grid".
        const bool starts = at == 0 || std::iswspace(lower[at - 1]);
        size_t p = at + key.size();
        while (p < tag.size() && std::iswspace(tag[p])) ++p;
        if (!starts || p >= tag.size() || tag[p] != L'=') {
            at += key.size();
            continue;
        }
        ++p;
        while (p < tag.size() && std::iswspace(tag[p])) ++p;
        if (p < tag.size() && (tag[p] == L'"' || tag[p] == L'\'')) {
            const wchar_t q = tag[p];
            const size_t end = tag.find(q, p + 1);
            // With no closing quote the value runs to the end of the tag.
            return tag.substr(p + 1, end == std::wstring::npos ? std::wstring::npos : end - p - 1);
        }
        size_t end = p;
        while (end < tag.size() && !std::iswspace(tag[end])) ++end;
        return tag.substr(p, end - p);
    }
    return L"";
}

// Lowers the text but not the prefix, so the prefix must be given in lower case. Text that ends
// too early does not match.
bool StartsNoCase(const std::wstring& s, size_t at, const wchar_t* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (at + i >= s.size() || static_cast<wchar_t>(std::towlower(s[at + i])) != prefix[i]) return false;
    return true;
}

class SysLink {
public:
    // A null or ordinal window name gives an empty control.
    SysLink(HWND h, const CREATESTRUCTW& cs) : h_(h) { Parse(cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : L""); }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_SETTEXT:
                r = DefWindowProcW(h_, m, w, l);
                Parse(l ? reinterpret_cast<LPCWSTR>(l) : L"");
                InvalidateRect(h_, nullptr, FALSE);
                return r;
            case WM_GETDLGCODE:
                // Tab is claimed while another link lies in that direction. At the last link the
                // answer leaves it out, so the dialog moves the focus to the next control.
                return DLGC_WANTCHARS | ((l && reinterpret_cast<MSG*>(l)->wParam == VK_TAB && Tabbing(reinterpret_cast<MSG*>(l)))
                                             ? DLGC_WANTTAB
                                             : 0);
            case WM_SETFOCUS:
                // Entering with Shift+Tab starts at the last link, matching the backward
                // direction. A link chosen earlier, for instance by the mouse, stays current.
                if (focus_ < 0 && !links_.empty()) focus_ = GetKeyState(VK_SHIFT) < 0 ? static_cast<int>(links_.size()) - 1 : 0;
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_KILLFOCUS:
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case WM_KEYDOWN:
                if (w == VK_TAB && !links_.empty()) {
                    focus_ += GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
                    InvalidateRect(h_, nullptr, FALSE);
                } else if ((w == VK_RETURN || w == VK_SPACE) && focus_ >= 0) {
                    Click(focus_);
                }
                return 0;
            case WM_SETCURSOR:
                if (LinkAt(Cursor()) >= 0) {
                    SetCursor(LoadCursorW(nullptr, IDC_HAND));
                    return TRUE;
                }
                break;
            case WM_LBUTTONDOWN:
                pressed_ = LinkAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)});
                if (pressed_ >= 0) {
                    focus_ = pressed_;
                    SetFocus(h_);
                    // With capture the button's release arrives here even if the cursor has left
                    // the window.
                    SetCapture(h_);
                }
                return 0;
            case WM_LBUTTONUP: {
                // Saved and cleared first, so no press is left over when the parent handles the
                // click.
                const int was = pressed_;
                pressed_ = -1;
                if (GetCapture() == h_) ReleaseCapture();
                // Releasing over anything but the pressed link cancels the click.
                if (was >= 0 && LinkAt({GET_X_LPARAM(l), GET_Y_LPARAM(l)}) == was) Click(was);
                return 0;
            }
            default:
                break;
        }
        return DefWindowProcW(h_, m, w, l);
    }

private:
    // Tab stays inside while a next (or previous) link is there.
    bool Tabbing(const MSG*) const {
        // With three links and focus_ at 2, Tab gives 3 and the answer is false; from -1 it gives
        // 0, the first link.
        const int next = focus_ + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return next >= 0 && next < static_cast<int>(links_.size());
    }

    POINT Cursor() const {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(h_, &p);
        return p;
    }

    void Parse(const std::wstring& markup) {
        parts_.clear();
        links_.clear();
        // Old indexes would point into the list that was just cleared.
        focus_ = pressed_ = -1;
        std::wstring plain;
        size_t i = 0;
        while (i < markup.size()) {
            // The character after "<a" must end the name, so "<abbr>" stays literal text.
            if (markup[i] == L'<' && StartsNoCase(markup, i, L"<a") && i + 2 < markup.size() &&
                (markup[i + 2] == L'>' || std::iswspace(markup[i + 2]))) {
                const size_t close = markup.find(L'>', i);
                // The search for "</a>" starts at the tag's '>'. If either is missing, the "<"
                // falls through as plain text and scanning goes on after it.
                const size_t end = close == std::wstring::npos ? std::wstring::npos : [&] {
                    for (size_t k = close; k < markup.size(); ++k)
                        if (StartsNoCase(markup, k, L"</a>")) return k;
                    return std::wstring::npos;
                }();
                if (end != std::wstring::npos) {
                    if (!plain.empty()) parts_.push_back({plain, -1, {}});
                    plain.clear();
                    // In "See <a id="x">here</a>." i is 4, close 13 and end 18: the tag text is '
                    // id="x"', the link text "here", and scanning resumes at 22 with the full
                    // stop.
                    const std::wstring tag = markup.substr(i + 2, close - i - 2);
                    links_.push_back({Attribute(tag, L"id"), Attribute(tag, L"href")});
                    parts_.push_back({markup.substr(close + 1, end - close - 1), static_cast<int>(links_.size()) - 1, {}});
                    i = end + 4;
                    continue;
                }
            }
            plain.push_back(markup[i++]);
        }
        if (!plain.empty()) parts_.push_back({plain, -1, {}});
    }

    int LinkAt(POINT p) const {
        for (const Part& part : parts_)
            if (part.link >= 0 && PtInRect(&part.rect, p)) return part.link;
        return -1;
    }

    void Click(int link) {
        // Zeroed, so the strings copied below stay terminated: copy adds no null, and the lengths
        // leave one place free.
        NMLINK n{};
        n.item.mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
        n.item.iLink = link;
        n.item.state = LIS_ENABLED | (link == focus_ ? LIS_FOCUSED : 0);
        const Link& k = links_[static_cast<size_t>(link)];
        k.id.copy(n.item.szID, std::min<size_t>(k.id.size(), MAX_LINKID_TEXT - 1));
        k.url.copy(n.item.szUrl, std::min<size_t>(k.url.size(), L_MAX_URL_LENGTH - 1));
        NotifyParent(h_, &n.hdr, NM_CLICK);
    }

    HFONT LinkFont() {
        LOGFONTW lf{};
        GetObjectW(font_.Get(), sizeof lf, &lf);
        lf.lfUnderline = TRUE;
        // The underlined font is cached and made anew when the base font's handle changes.
        if (linkFont_ && linkBase_ == font_.Get()) return linkFont_;
        if (linkFont_) DeleteObject(linkFont_);
        linkFont_ = CreateFontIndirectW(&lf);
        linkBase_ = font_.Get();
        return linkFont_;
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        HBRUSH ground = ParentBrush(h_, dc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
        FillRect(dc, &c, ground);
        // Read after ParentBrush, as the parent may have set another text colour for the plain
        // parts.
        const COLORREF text = GetTextColor(dc);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, font_.Get());
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        int x = 0;
        for (Part& part : parts_) {
            SelectObject(dc, part.link >= 0 ? LinkFont() : font_.Get());
            SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : part.link >= 0 ? RGB(0, 102, 204) : text);
            SIZE sz{};
            GetTextExtentPoint32W(dc, part.text.c_str(), static_cast<int>(part.text.size()), &sz);
            // The hit area for LinkAt, cut at the bottom of the client area.
            part.rect = {x, 0, x + sz.cx, std::min<LONG>(c.bottom, sz.cy + 1)};
            RECT r = part.rect;
            DrawTextW(dc, part.text.c_str(), static_cast<int>(part.text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
            if (part.link >= 0 && part.link == focus_ && HasFocus(h_)) DrawFocusRect(dc, &part.rect);
            // Parts follow one another without wrapping; whatever passes the right edge is
            // clipped.
            x += sz.cx;
        }
        SelectObject(dc, oldFont);
        SetBkMode(dc, oldMode);
    }

    HWND h_;
    FontHolder font_;
    HFONT linkFont_ = nullptr;
    // The handle that linkFont_ was derived from, kept for comparison and not owned here.
    HFONT linkBase_ = nullptr;
    std::vector<Part> parts_;
    std::vector<Link> links_;
    int focus_ = -1, pressed_ = -1;

public:
    ~SysLink() {
        // The underlined copy is the one font this class creates itself.
        if (linkFont_) DeleteObject(linkFont_);
    }
};

}  // namespace

namespace detail {
void RegisterSysLinkClass() { RegisterControlClass(WC_LINK, ControlProc<SysLink>); }
}  // namespace detail

}  // namespace vemo::platform::controls
