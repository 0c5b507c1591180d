// The "SysDateTimePick32" class: a date (and time) shown by a format, edited field by field
// (DateTimePick.h).
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Time.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr int kButtonWidth = 18;

bool Leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[(m - 1) % 12];
}
bool RealDate(const SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}
// Orders two times by their fields (day of week and milliseconds aside).
long long TimeKey(const SYSTEMTIME& t) {
    return ((((static_cast<long long>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 +
           t.wSecond;
}
SYSTEMTIME Make(int y, int mo, int d) {
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    return t;
}
// The day of the week (0 Sunday) of a real date.
WORD WeekDay(const SYSTEMTIME& t) {
    int y = t.wYear, m = t.wMonth;
    if (m < 3) m += 12, --y;
    const int k = y % 100, j = y / 100;
    const int h = (t.wDay + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
    return static_cast<WORD>((h + 6) % 7);
}

// A piece of the format: a field (its letter and width) or a text shown as it stands.
struct Piece {
    wchar_t letter = 0;  // 0: literal
    int width = 0;
    std::wstring text;
};

std::vector<Piece> ParseFormat(const std::wstring& f) {
    std::vector<Piece> out;
    for (size_t i = 0; i < f.size();) {
        const wchar_t c = f[i];
        if (c == L'\'') {
            const size_t end = f.find(L'\'', i + 1);
            Piece p;
            p.text = f.substr(i + 1, end == std::wstring::npos ? std::wstring::npos : end - i - 1);
            out.push_back(p);
            i = end == std::wstring::npos ? f.size() : end + 1;
            continue;
        }
        if (std::wstring(L"yMdHhms").find(c) != std::wstring::npos) {
            size_t j = i;
            while (j < f.size() && f[j] == c) ++j;
            Piece p;
            p.letter = c;
            p.width = static_cast<int>(j - i);
            out.push_back(p);
            i = j;
            continue;
        }
        if (out.empty() || out.back().letter) out.push_back(Piece{});
        out.back().text += c;
        ++i;
    }
    return out;
}

class DateTimePick {
public:
    DateTimePick(HWND h, const CREATESTRUCTW&) : h_(h) {
        min_ = Make(1752, 9, 14);
        max_ = Make(9999, 12, 31);
        max_.wHour = 23, max_.wMinute = 59, max_.wSecond = 59;
        GetLocalTime(&time_);
        time_.wMilliseconds = 0;
        SetFormat(L"yyyy-MM-dd");
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case WM_CREATE:
                if (GetWindowLongW(h_, GWL_STYLE) & DTS_SHOWNONE) none_ = true;
                return 0;
            case DTM_SETFORMATW:
                SetFormat(l ? reinterpret_cast<const wchar_t*>(l) : L"yyyy-MM-dd");
                InvalidateRect(h_, nullptr, TRUE);
                return TRUE;
            case DTM_SETSYSTEMTIME: {
                if (w == GDT_NONE) {
                    none_ = true;
                    InvalidateRect(h_, nullptr, TRUE);
                    return TRUE;
                }
                const auto* t = reinterpret_cast<const SYSTEMTIME*>(l);
                if (w != GDT_VALID || !t || !RealDate(*t)) return FALSE;
                none_ = false;
                Set(*t, false);
                return TRUE;
            }
            case DTM_GETSYSTEMTIME: {
                auto* t = reinterpret_cast<SYSTEMTIME*>(l);
                if (!t) return GDT_ERROR;
                if (none_) return GDT_NONE;
                *t = time_;
                t->wDayOfWeek = WeekDay(time_);
                return GDT_VALID;
            }
            case DTM_SETRANGE: {
                const auto* t = reinterpret_cast<const SYSTEMTIME*>(l);
                if (!t) return FALSE;
                if ((w & GDTR_MIN) && RealDate(t[0])) min_ = t[0];
                if ((w & GDTR_MAX) && RealDate(t[1])) max_ = t[1];
                Set(time_, false);
                return TRUE;
            }
            case DTM_GETRANGE: {
                auto* t = reinterpret_cast<SYSTEMTIME*>(l);
                if (t) t[0] = min_, t[1] = max_;
                return GDTR_MIN | GDTR_MAX;
            }
            case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                typed_.clear();
                InvalidateRect(h_, nullptr, TRUE);
                return 0;
            case WM_LBUTTONDOWN:
                SetFocus(h_);
                Click(static_cast<short>(LOWORD(l)));
                return 0;
            case WM_KEYDOWN: OnKey(static_cast<UINT>(w)); return 0;
            case WM_CHAR:
                if (w >= L'0' && w <= L'9') Digit(static_cast<int>(w - L'0'));
                return 0;
            case WM_ENABLE: InvalidateRect(h_, nullptr, TRUE); return 0;
            default: return DefWindowProcW(h_, m, w, l);
        }
    }

private:
    void SetFormat(const std::wstring& f) {
        pieces_ = ParseFormat(f);
        fields_.clear();
        for (size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i].letter) fields_.push_back(i);
        focus_ = std::min<size_t>(focus_, fields_.empty() ? 0 : fields_.size() - 1);
    }

    int Value(wchar_t letter) const {
        switch (letter) {
            case L'y': return time_.wYear;
            case L'M': return time_.wMonth;
            case L'd': return time_.wDay;
            case L'H': return time_.wHour;
            case L'h': return time_.wHour % 12 == 0 ? 12 : time_.wHour % 12;
            case L'm': return time_.wMinute;
            default: return time_.wSecond;
        }
    }
    std::wstring Show(const Piece& p) const {
        if (!p.letter) return p.text;
        int v = Value(p.letter);
        if (p.letter == L'y' && p.width <= 2) v %= 100;
        std::wstring s = std::to_wstring(v);
        const size_t want = p.letter == L'y' ? (p.width <= 2 ? 2 : 4) : (p.width >= 2 ? 2 : 1);
        while (s.size() < want) s.insert(s.begin(), L'0');
        return s;
    }
    std::wstring Text() const {
        std::wstring s;
        for (const Piece& p : pieces_) s += Show(p);
        return s;
    }

    // A time clamped into the range (days beyond the month's end to its last day).
    void Set(SYSTEMTIME t, bool notify) {
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
        if (TimeKey(t) < TimeKey(min_)) t = min_;
        if (TimeKey(t) > TimeKey(max_)) t = max_;
        t.wMilliseconds = 0;
        t.wDayOfWeek = WeekDay(t);
        const bool changed = TimeKey(t) != TimeKey(time_);
        time_ = t;
        InvalidateRect(h_, nullptr, TRUE);
        if (notify && changed) {
            NMDATETIMECHANGE n{};
            n.dwFlags = GDT_VALID;
            n.st = time_;
            NotifyParent(h_, &n.nmhdr, DTN_DATETIMECHANGE);
        }
    }

    void Step(int delta) {
        if (fields_.empty()) return;
        SYSTEMTIME t = time_;
        switch (pieces_[fields_[focus_]].letter) {
            case L'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999)); break;
            case L'M': t.wMonth = static_cast<WORD>((t.wMonth - 1 + 12 + delta % 12) % 12 + 1); break;
            case L'd': {
                const int n = DaysIn(t.wYear, t.wMonth);
                t.wDay = static_cast<WORD>((t.wDay - 1 + n + delta % n) % n + 1);
                break;
            }
            case L'H':
            case L'h': t.wHour = static_cast<WORD>((t.wHour + 24 + delta % 24) % 24); break;
            case L'm': t.wMinute = static_cast<WORD>((t.wMinute + 60 + delta % 60) % 60); break;
            default: t.wSecond = static_cast<WORD>((t.wSecond + 60 + delta % 60) % 60); break;
        }
        Set(t, true);
    }

    void OnKey(UINT vk) {
        if (!IsWindowEnabled(h_)) return;
        switch (vk) {
            case VK_LEFT:
                if (focus_ > 0) --focus_;
                break;
            case VK_RIGHT:
                if (focus_ + 1 < fields_.size()) ++focus_;
                break;
            case VK_UP: Step(+1); break;
            case VK_DOWN: Step(-1); break;
            case VK_HOME: Set(min_, true); break;
            case VK_END: Set(max_, true); break;
            default: return;
        }
        typed_.clear();
        InvalidateRect(h_, nullptr, TRUE);
    }

    void Digit(int d) {
        if (fields_.empty() || !IsWindowEnabled(h_)) return;
        const Piece& p = pieces_[fields_[focus_]];
        typed_ += static_cast<wchar_t>(L'0' + d);
        const size_t full = p.letter == L'y' && p.width > 2 ? 4 : 2;
        const int v = std::stoi(typed_);
        SYSTEMTIME t = time_;
        switch (p.letter) {
            case L'y': t.wYear = static_cast<WORD>(full == 4 ? std::max(v, 1) : 2000 + v); break;
            case L'M': t.wMonth = static_cast<WORD>(std::clamp(v, 1, 12)); break;
            case L'd': t.wDay = static_cast<WORD>(std::clamp(v, 1, DaysIn(t.wYear, t.wMonth))); break;
            case L'H':
            case L'h': t.wHour = static_cast<WORD>(std::min(v, 23)); break;
            case L'm': t.wMinute = static_cast<WORD>(std::min(v, 59)); break;
            default: t.wSecond = static_cast<WORD>(std::min(v, 59)); break;
        }
        if (typed_.size() >= full) {
            typed_.clear();
            if (focus_ + 1 < fields_.size()) ++focus_;
        }
        // A four-digit year takes effect once complete.
        if (p.letter == L'y' && full == 4 && !typed_.empty()) {
            InvalidateRect(h_, nullptr, TRUE);
            return;
        }
        Set(t, true);
    }

    RECT Button() const {
        RECT c;
        GetClientRect(h_, &c);
        RECT b = c;
        b.left = b.right - kButtonWidth;
        return b;
    }

    void Click(int x) {
        const RECT b = Button();
        if (x >= b.left) {
            for (size_t i = 0; i < fields_.size(); ++i)
                if (pieces_[fields_[i]].letter == L'd') focus_ = i;
            InvalidateRect(h_, nullptr, TRUE);
            return;
        }
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, font_.Get());
        int at = 3;
        size_t field = 0;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const std::wstring s = Show(pieces_[i]);
            SIZE sz{};
            GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
            if (pieces_[i].letter) {
                if (x < at + sz.cx || field + 1 == fields_.size()) {
                    focus_ = field;
                    break;
                }
                ++field;
            }
            at += sz.cx;
        }
        SelectObject(dc, old);
        ReleaseDC(h_, dc);
        typed_.clear();
        InvalidateRect(h_, nullptr, TRUE);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        const bool enabled = IsWindowEnabled(h_) != FALSE;
        Fill(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        Frame(dc, c, GetSysColor(COLOR_BTNSHADOW));
        RECT b = Button();
        InflateRect(&b, -1, -1);
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE));
        HGDIOBJ old = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        const TEXTMETRICW tm = FontMetrics(h_, font_.Get());
        const int y = (c.bottom - c.top - tm.tmHeight) / 2;
        const bool focused = HasFocus(h_);
        int x = 3;
        size_t field = 0;
        const bool blank = none_;
        for (const Piece& p : pieces_) {
            const std::wstring s = blank ? std::wstring() : Show(p);
            SIZE sz{};
            GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
            const bool hot = p.letter && focused && field == focus_;
            if (hot) {
                RECT r{x, y, x + sz.cx, y + tm.tmHeight};
                Fill(dc, r, GetSysColor(COLOR_HIGHLIGHT));
            }
            SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            TextOutW(dc, x, y, s.c_str(), static_cast<int>(s.size()));
            x += sz.cx;
            if (p.letter) ++field;
        }
        SelectObject(dc, old);
    }

    HWND h_;
    FontHolder font_;
    SYSTEMTIME time_{}, min_{}, max_{};
    std::vector<Piece> pieces_;
    std::vector<size_t> fields_;
    size_t focus_ = 0;
    std::wstring typed_;
    bool none_ = false;
};

}  // namespace

namespace detail {
void RegisterDateTimePickClass() { RegisterControlClass(DATETIMEPICK_CLASSW, ControlProc<DateTimePick>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
