#pragma once
// The date and time picker ("SysDateTimePick32"), included by CommCtrl.h.
//
// One line showing a SYSTEMTIME by a format text of the letters y (yy, yyyy), M (M, MM),
// d (d, dd), H, h, m, s (one or two) with everything else (and 'quoted' texts) shown as it
// stands; without DTM_SETFORMATW, "yyyy-MM-dd". One field at a time has the focus (drawn
// highlighted while the control has the keyboard focus): Left and Right move between the
// fields, Up and Down step the focused one (a day past the month's end goes to the month's
// last day; a date is always a real one), Home and End take the range's ends, digits type the
// field's number (two digits, or four for a four-letter year). A click on a field focuses it.
// Every change sends DTN_DATETIMECHANGE (NMDATETIMECHANGE, GDT_VALID, the new time) to the
// parent.
// The drop-down button at the right (and F4, Alt+Down) drops a month calendar
// (MonthCalendar.h) below the field, its right edge at the field's with DTS_RIGHTALIGN, on the
// picker's day and range: DTN_DROPDOWN first, DTN_CLOSEUP once it is gone. While it is down the
// keys go to it; a day chosen there (a click, Enter, its today line) becomes the picker's day at
// the time of day shown, in the picker's format, and closes it; Esc, the button again, a press
// outside it and the picker losing the focus close it with the day as it was.
// DTM_GETMONTHCAL answers the calendar while it is down, DTM_CLOSEMONTHCAL closes it.
// DTM_SETSYSTEMTIME (GDT_VALID and the time, or GDT_NONE) keeps a time clamped into the range
// (DTM_SETRANGE, GDTR_MIN/GDTR_MAX; 1752-09-14 to 9999-12-31 at first) and answers FALSE for
// a date that is not one; DTM_GETSYSTEMTIME copies it out and answers GDT_VALID (GDT_NONE
// before any time was set with DTS_SHOWNONE; without it the control starts on the local time).

#include "Platform/Controls/CommCtrl.h"

#define DATETIMEPICK_CLASSW L"SysDateTimePick32"
#define DATETIMEPICK_CLASS DATETIMEPICK_CLASSW

#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_CLOSEMONTHCAL (DTM_FIRST + 13)
#define DTM_SETFORMATW (DTM_FIRST + 50)
#define DTM_SETFORMAT DTM_SETFORMATW

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define DTN_FIRST2 (0U - 753U)
#define DTN_DATETIMECHANGE (DTN_FIRST2 - 6)
#define DTN_DROPDOWN (DTN_FIRST2 - 1)
#define DTN_CLOSEUP (DTN_FIRST2)

typedef struct tagNMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
} NMDATETIMECHANGE, *LPNMDATETIMECHANGE;
