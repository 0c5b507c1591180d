#pragma once
// Printer device contexts and the documents printed on them, included by Gdi.h.
//
// A printer context is one sheet of the printer's paper at 600 dots per inch: its device units
// are dots from the top-left corner of the printable area. GetDeviceCaps answers HORZRES and
// VERTRES (the printable area), PHYSICALWIDTH and PHYSICALHEIGHT (the sheet),
// PHYSICALOFFSETX and PHYSICALOFFSETY (the margin the printer cannot print on), LOGPIXELSX and
// LOGPIXELSY (600), HORZSIZE and VERTSIZE (the printable area in millimetres) and TECHNOLOGY
// (DT_RASPRINTER). Contexts come from CreateDCW (the printers below by name) or from the print
// dialog (PrintDlgW with PD_RETURNDC, Controls/PrintDialog.h); DeleteDC ends them.
//
// A document: StartDocW (the job's number, above 0), then for each page StartPage, the page's
// drawing and EndPage; EndDoc hands the pages to the printer. StartDocW is SP_ERROR while a
// document is open on the context or when its output cannot be started, StartPage outside a
// document or inside a page, EndPage outside a page, EndDoc outside a document or inside a page
// (the document is then dropped) and when the printer cannot take it. AbortDoc, and DeleteDC
// of a context with a document open, drop it: nothing is printed.
//
// Pages are drawn as vectors by the facilities that draw on paper (the reader draws a
// document's pages, Reader/Document.h, text staying text); the raster drawing calls of this
// facility reach no paper on a printer context (they draw on a sheet nobody sees), while
// fonts, text measuring and the other context state work as on any context.
//
// Printers: "Print to File", the file printer, is always there: it writes the document as a
// PDF file, DOCINFOW's lpszOutput when given, else the file VEMO_PRINT_TO names (a document
// with neither fails at StartDocW), its sheet A4 without margins; the file is written beside
// its place and renamed into it at EndDoc, so it is whole or as it was. On a display the print
// dialog also offers GTK's printers (CUPS's, and GTK's own file printer) and their papers.

#include "Platform/Base/WinTypes.h"

struct HDC__;
typedef HDC__* HDC;
struct _devicemodeW;

#define TECHNOLOGY 2
#define DT_RASPRINTER 2
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

#define SP_ERROR (-1)
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

// The file printer's name.
#define VEMO_FILE_PRINTER_NAME L"Print to File"

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;  // a file to print into, or NULL for the printer's own place
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOW DOCINFO;

// A printer's context: driver L"WINSPOOL" (or NULL) and a printer's name (NULL: the default
// printer, the file printer here); NULL for any other driver or name. The mode is not read.
HDC CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const _devicemodeW* pdm);
#define CreateDC CreateDCW
int StartDocW(HDC hdc, const DOCINFOW* lpdi);
#define StartDoc StartDocW
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
