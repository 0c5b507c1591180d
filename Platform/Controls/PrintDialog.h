#pragma once
// The common print dialog (PrintDlgW): which printer, which pages, how many copies.
//
// On a display (GTK) it is GTK's print dialog: the printers GTK finds (CUPS's, and its own
// "Print to File" with the file's place and format), the pages (all, or a range), the copies
// and the paper; VEMO_PRINT_TO, when set, chooses GTK's file printer writing that file. The
// chosen printer's context (PD_RETURNDC) prints on the chosen paper through GTK's print job.
// Headless the platform's settings answer: the default printer, the file printer of
// Gdi/Printing.h (A4, no margins), all pages, one copy. The UI script (VEMO_UI_SCRIPT) answers
// either: IDCANCEL cancels, "print" takes the settings as they are, and "pages=FROM-TO" (or
// "pages=N") and "copies=N", joined by a comma, change them ("pages=2-3,copies=2"; a range
// outside nMinPage..nMaxPage, or one asked with PD_NOPAGENUMS, is refused and the next answer
// awaited); a dialog that opens while the script
// still runs serves the thread's messages until an answer comes, and with none to come the
// settings are taken as they are (on a display too, through GTK's dialog). PD_RETURNDEFAULT
// takes them without a dialog.
//
// After a choice: nFromPage/nToPage and PD_PAGENUMS for a range (else PD_ALLPAGES, the range
// left as given), nCopies (the caller prints the copies: no copies are left to the printer),
// hDC the printer's context with PD_RETURNDC (the caller's to DeleteDC); hDevMode and hDevNames
// are not made. Every dialog leaves one line in VEMO_UI_TRACE: "printdialog", then IDCANCEL,
// or the printer's name, the pages ("all" or "FROM-TO") and the copies. Hooks, templates,
// PD_PRINTSETUP and a structure of another size are refused (FALSE, CommDlgExtendedError
// CDERR_INITIALIZATION or CDERR_STRUCTSIZE); cancelling is FALSE with CommDlgExtendedError 0.

#include "Platform/Controls/FileDialog.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/GlobalMemory.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000
#define PD_ENABLEPRINTTEMPLATE 0x00004000
#define PD_ENABLESETUPTEMPLATE 0x00008000
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_USEDEVMODECOPIESANDCOLLATE 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

#define PDERR_PRINTERCODES 0x1000
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_CREATEICFAILURE 0x100A

typedef UINT_PTR(CALLBACK* LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagPDW {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
} PRINTDLGW, *LPPRINTDLGW;
typedef PRINTDLGW PRINTDLG;

BOOL PrintDlgW(LPPRINTDLGW lppd);
#define PrintDlg PrintDlgW
