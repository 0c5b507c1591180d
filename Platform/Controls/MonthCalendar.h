#pragma once
// The month calendar ("SysMonthCal32"), included by CommCtrl.h; the date and time picker's
// drop-down is one.
//
// One month at a time: a title "YYYY年M月" between the arrows to the month before and after,
// the days of the week from Monday ("一" ... "日"), six rows of days (the days of the months
// around in grey), the chosen day filled with the selection colour, today framed in red and,
// below, "今天: YYYY/M/D". A click on a day chooses it (one of the months around also turns
// to it); a click on the title shows the year's twelve months, whose arrows go a year back or
// on and whose month, clicked, is shown; a click on the today line chooses today. Keys: Left
// and Right a day, Up and Down a week, Page Up and Page Down a month, with Ctrl a year, Home
// and End the month's first and last day; Enter chooses the day the keys reached. The days
// outside the range (MCM_SETRANGE) are grey and cannot be clicked; the keys stop at its ends. A change of the day sends
// MCN_SELCHANGE, a choice (a click or Enter) MCN_SELECT (NMSELCHANGE, start and end the day).
// MCM_SETCURSEL shows the day's month; MCM_SETTODAY sets the day framed (the local date at
// first); MCM_GETMINREQRECT answers the size it draws in, the layout below (fonts up to its
// cells' height).

#include "Platform/Controls/CommCtrl.h"

#define MONTHCAL_CLASSW L"SysMonthCal32"
#define MONTHCAL_CLASS MONTHCAL_CLASSW

#define MCM_FIRST 0x1000
#define MCM_GETCURSEL (MCM_FIRST + 1)
#define MCM_SETCURSEL (MCM_FIRST + 2)
#define MCM_GETMINREQRECT (MCM_FIRST + 9)
#define MCM_SETTODAY (MCM_FIRST + 12)
#define MCM_GETTODAY (MCM_FIRST + 13)
#define MCM_GETRANGE (MCM_FIRST + 17)
#define MCM_SETRANGE (MCM_FIRST + 18)

#define MCN_FIRST (0U - 746U)
#define MCN_SELECT (MCN_FIRST)
#define MCN_SELCHANGE (MCN_FIRST - 3)

typedef struct tagNMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
} NMSELCHANGE, *LPNMSELCHANGE;
typedef NMSELCHANGE NMSELECT, *LPNMSELECT;

namespace vemo::platform::controls::monthcal {

// The calendar's layout in its client pixels: a margin, the title row with the arrows at its
// ends, the week days' row and a line, six rows of seven days, the today line, a margin. The
// year view's months lie in four rows of three over the week days' and the days' rows.
inline constexpr int kMargin = 6, kTitleHeight = 26, kArrowWidth = 22, kCellWidth = 28, kCellHeight = 20,
                     kTodayHeight = 22;
inline constexpr int kWeekDaysTop = kMargin + kTitleHeight;
inline constexpr int kDaysTop = kWeekDaysTop + kCellHeight + 2;
inline constexpr int kDaysBottom = kDaysTop + 6 * kCellHeight;
inline constexpr int kWidth = 2 * kMargin + 7 * kCellWidth;
inline constexpr int kHeight = kDaysBottom + kTodayHeight + kMargin;

inline RECT PrevArrow() { return RECT{kMargin, kMargin, kMargin + kArrowWidth, kMargin + kTitleHeight - 4}; }
inline RECT NextArrow() { return RECT{kWidth - kMargin - kArrowWidth, kMargin, kWidth - kMargin, kMargin + kTitleHeight - 4}; }
inline RECT Title() { return RECT{kMargin + kArrowWidth + 2, kMargin, kWidth - kMargin - kArrowWidth - 2, kMargin + kTitleHeight - 4}; }
inline RECT TodayLine() { return RECT{kMargin, kDaysBottom + 2, kWidth - kMargin, kDaysBottom + kTodayHeight}; }
// Row 0 to 5, column 0 (Monday) to 6.
inline RECT DayCell(int row, int column) {
    return RECT{kMargin + column * kCellWidth, kDaysTop + row * kCellHeight, kMargin + (column + 1) * kCellWidth,
                kDaysTop + (row + 1) * kCellHeight};
}
// Month 0 (January) to 11 of the year view.
inline RECT MonthCell(int month) {
    const int w = (kWidth - 2 * kMargin) / 3, h = (kDaysBottom - kWeekDaysTop) / 4;
    const int x = kMargin + (month % 3) * w, y = kWeekDaysTop + (month / 3) * h;
    return RECT{x, y, x + w, y + h};
}

}  // namespace vemo::platform::controls::monthcal
