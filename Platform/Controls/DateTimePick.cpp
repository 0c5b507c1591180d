// The "SysDateTimePick32" class: a date (and time) shown by a format, edited field by field
// (DateTimePick.h).
#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Controls/CalendarDates.h"
#include "Platform/Controls/ControlBase.h"
#include "Platform/Controls/MonthCalendar.h"
#include "Platform/System/Time.h"

namespace vemo::platform::controls {
namespace {

using namespace detail;

// Shows one date and time as a row of fields cut from a format string, and changes it by arrow
// keys, typed digits or a drop-down month calendar. ParseFormat splits the format once; showing,
// clicking and painting then walk the same pieces in the same order. Once the picker exists, new
// values go through Set, which clamps them to the range, repaints and, if asked, tells the parent
// of a real change. The calendar is a separate top-level window that answers through messages to
// Proc. The picker keeps the keyboard focus while it is open and passes keys on to it.
constexpr int kButtonWidth = 18;

// A piece of the format: a field (its letter and width) or a text shown as it stands.
struct Piece {
    wchar_t letter = 0;  // 0: literal
    int width = 0;
    std::wstring text;
};

// Splits a format into runs of one field letter and literal texts. "yyyy-MM-dd" gives five pieces:
// y of width 4, "-", M of width 2, "-", d of width 2. Letters are case-sensitive, so M is the
// month and m the minute, and a character that is neither a field letter nor a quote is literal.
std::vector<Piece> ParseFormat(const std::wstring& f) {
    std::vector<Piece> out;
    for (size_t i = 0; i < f.size();) {
        const wchar_t c = f[i];
        if (c == L'\'') {
            // Quoted text is taken literally even if it holds field letters. Without a closing
            // quote the rest of the format belongs to it.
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
        // Starts a new literal only after a field or at the beginning; otherwise the character
        // joins the literal before it, a quoted one included.
        if (out.empty() || out.back().letter) out.push_back(Piece{});
        out.back().text += c;
        ++i;
    }
    return out;
}

class DateTimePick {
public:
    DateTimePick(HWND h, const CREATESTRUCTW&) : h_(h) {
        min_ = MakeDate(1752, 9, 14);
        max_ = MakeDate(9999, 12, 31);
        // The upper end is the last second of its day, so that a time of day on that date still
        // lies within the range.
        max_.wHour = 23, max_.wMinute = 59, max_.wSecond = 59;
        GetLocalTime(&time_);
        // Milliseconds are dropped here and in Set, so the value is held in whole seconds.
        time_.wMilliseconds = 0;
        SetFormat(L"yyyy-MM-dd");
    }

    LRESULT Proc(UINT m, WPARAM w, LPARAM l) {
        LRESULT r = 0;
        // The font and paint messages are answered first and do not reach the switch; r carries
        // their results.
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
                // A date that does not exist is refused and changes nothing. A real one outside
                // the range is accepted, clamped by Set, and still answered with TRUE.
                if (w != GDT_VALID || !t || !RealDate(*t)) return FALSE;
                none_ = false;
                // Values set by the program pass false, so the parent gets no DTN_DATETIMECHANGE
                // for its own doing.
                Set(*t, false);
                return TRUE;
            }
            case DTM_GETSYSTEMTIME: {
                auto* t = reinterpret_cast<SYSTEMTIME*>(l);
                if (!t) return GDT_ERROR;
                // The caller's structure is left untouched when there is no date.
                if (none_) return GDT_NONE;
                *t = time_;
                t->wDayOfWeek = WeekDay(time_);
                return GDT_VALID;
            }
            case DTM_SETRANGE: {
                const auto* t = reinterpret_cast<const SYSTEMTIME*>(l);
                if (!t) return FALSE;
                // An end whose flag is missing, or whose date is not real, keeps its old value.
                // The present time is then put through Set so that it obeys the new range, without
                // a notice.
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
            case DTM_GETMONTHCAL: return dropped_ ? reinterpret_cast<LRESULT>(cal_) : 0;
            case DTM_CLOSEMONTHCAL:
                CloseUp();
                return 0;
            case kCalendarDismiss:
                CloseUp();
                return 0;
            case WM_NOTIFY: {
                const auto* n = reinterpret_cast<const NMHDR*>(l);
                // Only a choice made in the picker's own open calendar counts. Set comes before
                // CloseUp, so the parent hears of the new date before DTN_CLOSEUP; picking the day
                // already shown sends only the latter.
                if (dropped_ && n && n->hwndFrom == cal_ && n->code == MCN_SELECT) {
                    // The day chosen, at the time of day shown.
                    const SYSTEMTIME& day = reinterpret_cast<const NMSELCHANGE*>(l)->stSelStart;
                    SYSTEMTIME t = time_;
                    t.wYear = day.wYear, t.wMonth = day.wMonth, t.wDay = day.wDay;
                    none_ = false;
                    Set(t, true);
                    CloseUp();
                }
                return 0;
            }
            // Inside a dialog, Enter and Esc would go to the dialog's buttons. While the calendar
            // is open all keys are claimed so that these two arrive here.
            case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
            case WM_SETFOCUS:
            case WM_KILLFOCUS:
                // The calendar gets its keys through the picker, so it cannot stay open once the
                // focus is gone. A half-typed number is dropped on either change of focus.
                if (m == WM_KILLFOCUS) CloseUp();
                typed_.clear();
                InvalidateRect(h_, nullptr, TRUE);
                return 0;
            case WM_LBUTTONDOWN:
                SetFocus(h_);
                Click(static_cast<short>(LOWORD(l)));
                return 0;
            case WM_SYSKEYDOWN:
                if (w == VK_DOWN) {
                    Toggle();
                    return 0;
                }
                return DefWindowProcW(h_, m, w, l);
            case WM_DESTROY:
                // The calendar was created without a parent or owner, so Windows does not destroy
                // it along with the picker.
                if (cal_) DestroyWindow(cal_);
                cal_ = nullptr;
                dropped_ = false;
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
        // Rebuilds the field index with the pieces, since old indexes mean nothing in a new
        // format. The focused field is then pulled back to the last one if the new format has
        // fewer, or to 0 if it has none.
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
            // Twelve-hour display: hours 0 and 12 both show as 12, and 15 shows as 3.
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
        // Years are padded to 2 or 4 digits and other fields to 2 or none. The year 2005 is "05"
        // for "yy" and "2005" for "yyyy"; March is "3" for "M" and "03" for "MM".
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
        // The day is cut first because changing the month or year can leave one that does not
        // exist: 31 January stepped to February becomes the 28th or 29th. The range check after it
        // then compares real dates.
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysInMonth(t.wYear, t.wMonth)));
        if (TimeKey(t) < TimeKey(min_)) t = min_;
        if (TimeKey(t) > TimeKey(max_)) t = max_;
        t.wMilliseconds = 0;
        t.wDayOfWeek = WeekDay(t);
        // Compared before time_ is overwritten. A step that the range clamps back to the old value
        // is therefore no change and sends no notice.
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
        // fields_ may be empty for a format of literals only; the index below would then be out of
        // bounds.
        if (fields_.empty()) return;
        SYSTEMTIME t = time_;
        switch (pieces_[fields_[focus_]].letter) {
            case L'y': t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999)); break;
            // Fields other than the year wrap within themselves and carry nothing over: December
            // plus one is (11 + 12 + 1) % 12 + 1 = 1, and the year stays. Adding a full turn
            // before the remainder keeps it from going negative when stepping down from the first
            // value.
            case L'M': t.wMonth = static_cast<WORD>((t.wMonth - 1 + 12 + delta % 12) % 12 + 1); break;
            case L'd': {
                const int n = DaysInMonth(t.wYear, t.wMonth);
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

    // The drop-down calendar: made at its first drop, below the field (its right edge at the
    // field's with DTS_RIGHTALIGN; above it where the work area ends first), on the picker's
    // day within its range.
    void DropDown() {
        // A second drop while open would repeat the notice and the placing, and a disabled picker
        // does not open.
        if (dropped_ || !IsWindowEnabled(h_)) return;
        // Sent before the calendar is filled, so range or date changes the parent makes in answer
        // are picked up below.
        NotifyParent(h_, DTN_DROPDOWN);
        if (!IsWindow(h_)) return;
        if (!cal_) {
            // (Its title, which no caption shows, names it to the UI script's snap.)
            cal_ = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, MONTHCAL_CLASSW, L"日历", WS_POPUP, 0, 0,
                                   10, 10, nullptr, nullptr, nullptr, nullptr);
            if (!cal_) return;
            // Having no parent, the calendar must be told which window its notices go to.
            SendMessageW(cal_, kCalendarNotifyTo, reinterpret_cast<WPARAM>(h_), 0);
        }
        // The font is set before the size is asked for, as the needed size depends on it. The
        // range likewise goes before the selection, which must fall inside it.
        SendMessageW(cal_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), 0);
        SYSTEMTIME range[2] = {min_, max_};
        SendMessageW(cal_, MCM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
        SendMessageW(cal_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&time_));
        RECT size{}, field{};
        SendMessageW(cal_, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&size));
        GetWindowRect(h_, &field);
        const int w = size.right, ht = size.bottom;
        const RECT work = WorkAreaAt(POINT{field.left, field.bottom});
        POINT at{(GetWindowLongW(h_, GWL_STYLE) & DTS_RIGHTALIGN) ? field.right - w : field.left, field.bottom};
        // With the field from 976 to 1000, a work area of 0 to 1040 and a calendar 160 high, 1160
        // passes the bottom, so it goes above at 816. If neither side has room it stays below and
        // Inside pushes it into the work area, over the field if need be.
        if (at.y + ht > work.bottom && field.top - ht >= work.top) at.y = field.top - ht;
        at = Inside(at, w, ht, work);
        SetWindowPos(cal_, HWND_TOPMOST, at.x, at.y, w, ht, SWP_NOACTIVATE | SWP_SHOWWINDOW);
        dropped_ = true;
        InvalidateRect(h_, nullptr, TRUE);
        // Comes last because the calendar takes the mouse capture here, which needs it to be on
        // screen.
        SendMessageW(cal_, kCalendarTrack, TRUE, 0);
    }
    void CloseUp() {
        if (!dropped_) return;
        // Cleared before the calendar is told to stop tracking: giving up the capture may bring a
        // kCalendarDismiss back, and that nested CloseUp then returns at once instead of sending
        // DTN_CLOSEUP twice.
        dropped_ = false;
        SendMessageW(cal_, kCalendarTrack, FALSE, 0);
        ShowWindow(cal_, SW_HIDE);
        InvalidateRect(h_, nullptr, TRUE);
        NotifyParent(h_, DTN_CLOSEUP);
    }
    void Toggle() {
        if (dropped_) CloseUp();
        else DropDown();
    }

    void OnKey(UINT vk) {
        if (!IsWindowEnabled(h_)) return;
        // Tested ahead of the calendar's keys, so that F4 closes as well as opens.
        if (vk == VK_F4) return Toggle();
        if (dropped_) {
            // The calendar's keys while it is down; Esc closes it as it was.
            if (vk == VK_ESCAPE) return CloseUp();
            SendMessageW(cal_, WM_KEYDOWN, vk, 0);
            return;
        }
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
            // Digit keys come through here too, before their WM_CHAR. Returning early keeps typed_
            // alive between two digits; clearing it would make "12" two separate entries.
            default: return;
        }
        typed_.clear();
        InvalidateRect(h_, nullptr, TRUE);
    }

    // Adds a digit to the number being typed into the focused field. In a day field "3" sets the
    // 3rd at once and a following "1" makes it the 31st, or the month's last day if that is
    // earlier. Once the field has all its digits the focus moves on to the next one.
    void Digit(int d) {
        if (fields_.empty() || !IsWindowEnabled(h_)) return;
        const Piece& p = pieces_[fields_[focus_]];
        typed_ += static_cast<wchar_t>(L'0' + d);
        const size_t full = p.letter == L'y' && p.width > 2 ? 4 : 2;
        // typed_ has at least the digit just added and only holds digits, so the conversion cannot
        // fail.
        const int v = std::stoi(typed_);
        SYSTEMTIME t = time_;
        switch (p.letter) {
            case L'y': t.wYear = static_cast<WORD>(full == 4 ? std::max(v, 1) : 2000 + v); break;
            case L'M': t.wMonth = static_cast<WORD>(std::clamp(v, 1, 12)); break;
            case L'd': t.wDay = static_cast<WORD>(std::clamp(v, 1, DaysInMonth(t.wYear, t.wMonth))); break;
            case L'H':
            case L'h': t.wHour = static_cast<WORD>(std::min(v, 23)); break;
            case L'm': t.wMinute = static_cast<WORD>(std::min(v, 59)); break;
            default: t.wSecond = static_cast<WORD>(std::min(v, 59)); break;
        }
        if (typed_.size() >= full) {
            typed_.clear();
            // p still refers to the piece typed into, not the newly focused one, which the year
            // test below relies on.
            if (focus_ + 1 < fields_.size()) ++focus_;
        }
        // A four-digit year takes effect once complete.
        if (p.letter == L'y' && full == 4 && !typed_.empty()) {
            // Repaints but keeps the old year, because 2, 20 and 202 on the way to 2024 would be
            // clamped to the range and reported to the parent. Leaving the field early drops the
            // digits.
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
        if (x >= b.left) return Toggle();
        HDC dc = GetDC(h_);
        HGDIOBJ old = SelectObject(dc, font_.Get());
        // Must match the x at which Paint starts, as the pieces are measured again here to find
        // the one under the mouse.
        int at = 3;
        size_t field = 0;
        for (size_t i = 0; i < pieces_.size(); ++i) {
            const std::wstring s = Show(pieces_[i]);
            SIZE sz{};
            GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
            if (pieces_[i].letter) {
                // A literal is passed over by adding its width, so a click on the "-" before the
                // month selects the month. Anything right of the last field selects that field.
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
        // The whole client area is filled each time, since WM_ERASEBKGND is answered without
        // erasing.
        Fill(dc, c, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        Frame(dc, c, GetSysColor(COLOR_BTNSHADOW));
        RECT b = Button();
        InflateRect(&b, -1, -1);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (enabled ? 0 : DFCS_INACTIVE) | (dropped_ ? DFCS_PUSHED : 0));
        HGDIOBJ old = SelectObject(dc, font_.Get());
        SetBkMode(dc, TRANSPARENT);
        const TEXTMETRICW tm = FontMetrics(h_, font_.Get());
        const int y = (c.bottom - c.top - tm.tmHeight) / 2;
        const bool focused = HasFocus(h_);
        int x = 3;
        size_t field = 0;
        const bool blank = none_;
        // field counts only the pieces with a letter, which makes it comparable with focus_.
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
    // Between messages time_ lies within min_ and max_ once Set has run, and its weekday agrees
    // with its date.
    SYSTEMTIME time_{}, min_{}, max_{};
    std::vector<Piece> pieces_;
    // Indexes into pieces_ of those that are fields, while focus_ indexes this list. For
    // "yyyy-MM-dd" it is 0, 2, 4, so focus_ 1 means pieces_[2], the month.
    std::vector<size_t> fields_;
    size_t focus_ = 0;
    // The digits entered so far in the focused field; empty when no entry is under way.
    std::wstring typed_;
    // While set, no text is painted and the picker answers GDT_NONE, but time_ keeps its value
    // underneath.
    bool none_ = false;
    HWND cal_ = nullptr;  // the drop-down calendar, once made
    bool dropped_ = false;
};

}  // namespace

namespace detail {
// ControlProc makes one DateTimePick for each window of the class, which is why the constructor
// takes the window and its creation data.
void RegisterDateTimePickClass() { RegisterControlClass(DATETIMEPICK_CLASSW, ControlProc<DateTimePick>, CS_DBLCLKS); }
}  // namespace detail

}  // namespace vemo::platform::controls
