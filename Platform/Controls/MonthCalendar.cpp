// The "SysMonthCal32" class: one month's days to choose from, or a year's months
// (MonthCalendar.h). The date and time picker shows one as its drop-down.
#include <algorithm>
#include <string>

#include "Platform/Controls/CalendarDates.h"
#include "Platform/Controls/ControlBase.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

constexpr COLORREF kTodayFrame = RGB(255, 0, 0);
const wchar_t* const kWeekDayNames[] = {L"一", L"二", L"三", L"四", L"五", L"六", L"日"};

class MonthCalendar {
public:
    MonthCalendar(HWND h, const CREATESTRUCTW&) : h_(h), notify_(GetParent(h)) {
        GetLocalTime(&today_);
        today_ = MakeDate(today_.wYear, today_.wMonth, today_.wDay);
        today_.wDayOfWeek = WeekDay(today_);
        sel_ = today_;
        shown_ = sel_;
        min_ = MakeDate(1752, 9, 14);
        max_ = MakeDate(9999, 12, 31);
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        if (font_.Handle(h_, m, w, l, &r)) return r;
        if (PaintMessage(h_, m, &r, [this](HDC dc) { Paint(dc); })) return r;
        switch (m) {
            case kCalendarNotifyTo:
                notify_ = reinterpret_cast<HWND>(w);
                return 0;
            case kCalendarTrack:
                tracking_ = w != 0;
                if (tracking_) SetCapture(h_);
                else if (GetCapture() == h_) ReleaseCapture();
                return 0;
            case WM_CAPTURECHANGED:
                if (tracking_) {
                    tracking_ = false;
                    if (notify_) SendMessageW(notify_, kCalendarDismiss, 0, 0);
                }
                return 0;
            case MCM_GETCURSEL:
                if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) *t = sel_;
                return l ? TRUE : FALSE;
            case MCM_SETCURSEL: {
                const auto* t = reinterpret_cast<const SYSTEMTIME*>(l);
                if (!t || !RealDate(*t) || DayKey(*t) < DayKey(min_) || DayKey(*t) > DayKey(max_)) return FALSE;
                sel_ = Day(*t);
                shown_ = sel_;
                years_ = false;
                InvalidateRect(h_, nullptr, FALSE);
                return TRUE;
            }
            case MCM_GETTODAY:
                if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) *t = today_;
                return l ? TRUE : FALSE;
            case MCM_SETTODAY:
                if (const auto* t = reinterpret_cast<const SYSTEMTIME*>(l); t && RealDate(*t)) today_ = Day(*t);
                InvalidateRect(h_, nullptr, FALSE);
                return 0;
            case MCM_SETRANGE: {
                const auto* t = reinterpret_cast<const SYSTEMTIME*>(l);
                if (!t) return FALSE;
                if ((w & GDTR_MIN) && RealDate(t[0])) min_ = Day(t[0]);
                if ((w & GDTR_MAX) && RealDate(t[1])) max_ = Day(t[1]);
                sel_ = Clamped(sel_);
                return TRUE;
            }
            case MCM_GETRANGE:
                if (auto* t = reinterpret_cast<SYSTEMTIME*>(l)) t[0] = min_, t[1] = max_;
                return GDTR_MIN | GDTR_MAX;
            case MCM_GETMINREQRECT: {
                auto* rc = reinterpret_cast<RECT*>(l);
                if (!rc) return FALSE;
                *rc = RECT{0, 0, monthcal::kWidth, monthcal::kHeight};
                return TRUE;
            }
            case WM_GETDLGCODE: return DLGC_WANTARROWS;
            case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK: {
                const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
                RECT c;
                GetClientRect(h_, &c);
                if (tracking_ && !PtInRect(&c, p)) {
                    if (notify_) SendMessageW(notify_, kCalendarDismiss, 0, 0);
                    return 0;
                }
                Click(p);
                return 0;
            }
            case WM_KEYDOWN: Key(static_cast<UINT>(w)); return 0;
            default: return DefWindowProcW(h_, m, w, l);
        }
    }

private:
    static SYSTEMTIME Day(const SYSTEMTIME& t) {
        SYSTEMTIME d = MakeDate(t.wYear, t.wMonth, t.wDay);
        d.wDayOfWeek = WeekDay(d);
        return d;
    }
    SYSTEMTIME Clamped(const SYSTEMTIME& t) const {
        return DayKey(t) < DayKey(min_) ? min_ : DayKey(t) > DayKey(max_) ? max_ : t;
    }
    // The first day the grid shows: the Monday on or before the month's first day.
    SYSTEMTIME FirstShown() const {
        const SYSTEMTIME first = MakeDate(shown_.wYear, shown_.wMonth, 1);
        return AddDays(first, -((WeekDay(first) + 6) % 7));
    }

    void Notify(UINT code) {
        NMSELCHANGE n{};
        n.stSelStart = n.stSelEnd = sel_;
        n.nmhdr.hwndFrom = h_;
        n.nmhdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(h_, GWLP_ID));
        n.nmhdr.code = code;
        if (notify_) SendMessageW(notify_, WM_NOTIFY, n.nmhdr.idFrom, reinterpret_cast<LPARAM>(&n));
    }
    // Reaches a day (shown in its month); chosen, it is also taken.
    void Reach(const SYSTEMTIME& t, bool chosen) {
        const SYSTEMTIME d = Clamped(Day(t));
        const bool changed = DayKey(d) != DayKey(sel_);
        sel_ = d;
        shown_ = d;
        years_ = false;
        InvalidateRect(h_, nullptr, FALSE);
        if (changed) Notify(MCN_SELCHANGE);
        if (chosen) Notify(MCN_SELECT);
    }
    // Shows another month (or year), the chosen day kept.
    void Turn(int months) {
        const SYSTEMTIME to = AddMonths(MakeDate(shown_.wYear, shown_.wMonth, 1), months);
        if (DayKey(MakeDate(to.wYear, to.wMonth, DaysInMonth(to.wYear, to.wMonth))) < DayKey(min_) ||
            DayKey(to) > DayKey(max_))
            return;
        shown_ = to;
        InvalidateRect(h_, nullptr, FALSE);
    }

    void Click(POINT p) {
        RECT r = monthcal::PrevArrow();
        if (PtInRect(&r, p)) return Turn(years_ ? -12 : -1);
        r = monthcal::NextArrow();
        if (PtInRect(&r, p)) return Turn(years_ ? 12 : 1);
        r = monthcal::Title();
        if (PtInRect(&r, p)) {
            years_ = !years_;
            InvalidateRect(h_, nullptr, FALSE);
            return;
        }
        r = monthcal::TodayLine();
        if (PtInRect(&r, p)) return Reach(today_, true);
        if (years_) {
            for (int month = 0; month < 12; ++month) {
                r = monthcal::MonthCell(month);
                if (!PtInRect(&r, p)) continue;
                shown_ = MakeDate(shown_.wYear, month + 1, 1);
                years_ = false;
                InvalidateRect(h_, nullptr, FALSE);
                return;
            }
            return;
        }
        const SYSTEMTIME first = FirstShown();
        for (int i = 0; i < 42; ++i) {
            r = monthcal::DayCell(i / 7, i % 7);
            if (!PtInRect(&r, p)) continue;
            const SYSTEMTIME d = AddDays(first, i);
            // A day outside the range is shown in grey and cannot be chosen.
            if (DayKey(d) >= DayKey(min_) && DayKey(d) <= DayKey(max_)) Reach(d, true);
            return;
        }
    }

    void Key(UINT vk) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0;
        switch (vk) {
            case VK_LEFT: Reach(AddDays(sel_, -1), false); break;
            case VK_RIGHT: Reach(AddDays(sel_, 1), false); break;
            case VK_UP: Reach(AddDays(sel_, -7), false); break;
            case VK_DOWN: Reach(AddDays(sel_, 7), false); break;
            case VK_PRIOR: Reach(AddMonths(sel_, ctrl ? -12 : -1), false); break;
            case VK_NEXT: Reach(AddMonths(sel_, ctrl ? 12 : 1), false); break;
            case VK_HOME: Reach(MakeDate(sel_.wYear, sel_.wMonth, 1), false); break;
            case VK_END: Reach(MakeDate(sel_.wYear, sel_.wMonth, DaysInMonth(sel_.wYear, sel_.wMonth)), false); break;
            case VK_RETURN: Reach(sel_, true); break;
            default: break;
        }
    }

    static void Arrow(HDC dc, const RECT& r, bool left) {
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        POINT pts[3] = {{cx + (left ? 3 : -3), cy - 5}, {cx + (left ? -3 : 3), cy}, {cx + (left ? 3 : -3), cy + 5}};
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, pts, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    static void Centred(HDC dc, RECT r, const std::wstring& text, COLORREF colour) {
        SetTextColor(dc, colour);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }

    void Paint(HDC dc) {
        RECT c;
        GetClientRect(h_, &c);
        Fill(dc, c, GetSysColor(COLOR_WINDOW));
        HGDIOBJ old = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        const COLORREF text = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
        Arrow(dc, monthcal::PrevArrow(), true);
        Arrow(dc, monthcal::NextArrow(), false);
        Centred(dc, monthcal::Title(),
                years_ ? vemo::text::FormatW(L"%d年", shown_.wYear) : vemo::text::FormatW(L"%d年%d月", shown_.wYear, shown_.wMonth),
                text);
        if (years_) {
            for (int month = 0; month < 12; ++month) {
                RECT r = monthcal::MonthCell(month);
                const bool chosen = sel_.wYear == shown_.wYear && sel_.wMonth == month + 1;
                if (chosen) {
                    RECT f = r;
                    InflateRect(&f, -4, -4);
                    Fill(dc, f, GetSysColor(COLOR_HIGHLIGHT));
                }
                Centred(dc, r, vemo::text::FormatW(L"%d月", month + 1), chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            }
        } else {
            for (int column = 0; column < 7; ++column) {
                RECT r = monthcal::DayCell(0, column);
                OffsetRect(&r, 0, monthcal::kWeekDaysTop - monthcal::kDaysTop);
                Centred(dc, r, kWeekDayNames[column], text);
            }
            Fill(dc, RECT{monthcal::kMargin, monthcal::kDaysTop - 2, monthcal::kWidth - monthcal::kMargin, monthcal::kDaysTop - 1},
                 GetSysColor(COLOR_BTNSHADOW));
            const SYSTEMTIME first = FirstShown();
            for (int i = 0; i < 42; ++i) {
                const SYSTEMTIME d = AddDays(first, i);
                RECT r = monthcal::DayCell(i / 7, i % 7);
                const bool chosen = DayKey(d) == DayKey(sel_);
                if (chosen) {
                    RECT f = r;
                    InflateRect(&f, -2, -1);
                    Fill(dc, f, GetSysColor(COLOR_HIGHLIGHT));
                }
                if (DayKey(d) == DayKey(today_)) {
                    RECT f = r;
                    InflateRect(&f, -1, 0);
                    Frame(dc, f, kTodayFrame);
                }
                const bool outside = d.wMonth != shown_.wMonth || DayKey(d) < DayKey(min_) || DayKey(d) > DayKey(max_);
                Centred(dc, r, std::to_wstring(d.wDay), chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : outside ? grey : text);
            }
        }
        RECT foot = monthcal::TodayLine();
        Fill(dc, RECT{foot.left, foot.top - 1, foot.right, foot.top}, GetSysColor(COLOR_BTNSHADOW));
        const std::wstring todayText = vemo::text::FormatW(L"今天: %d/%d/%d", today_.wYear, today_.wMonth, today_.wDay);
        SetTextColor(dc, text);
        foot.left += 4;
        DrawTextW(dc, todayText.c_str(), static_cast<int>(todayText.size()), &foot, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
        if (!(GetWindowLongW(h_, GWL_STYLE) & WS_CHILD)) Frame(dc, c, GetSysColor(COLOR_WINDOWFRAME));
    }

    HWND h_;
    HWND notify_;
    FontHolder font_;
    SYSTEMTIME today_{}, sel_{}, shown_{}, min_{}, max_{};
    bool years_ = false;
    bool tracking_ = false;  // dropped from a picker, the mouse captured
};

}  // namespace

namespace detail {
void RegisterMonthCalendarClass() { RegisterControlClass(MONTHCAL_CLASSW, ControlProc<MonthCalendar>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
