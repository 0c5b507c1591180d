#pragma once
// Windowless text services: one text engine behind ITextServices, hosted by an ITextHost.
//
// CreateTextServices(NULL, host, &unknown) makes an engine for the host; QueryInterface of
// IID_ITextServices gives the interface (IID_IUnknown the same object, E_NOINTERFACE for
// anything else). The engine keeps a pointer to the host (not a reference) and calls it only
// on the thread that calls the engine.
//
// The contract with the host, beyond the interface lists below:
// - Messages: the host forwards its keyboard (0x100-0x109), mouse, WM_SETFOCUS/WM_KILLFOCUS,
//   WM_TIMER and WM_SIZE messages with TxSendMessage, and the EM_ messages of RichEdit.h.
//   The answer is S_OK when the engine handled the message (plresult holds its result),
//   S_FALSE when it did not.
// - Timers: the engine asks for timers with TxSetTimer and expects each tick back as WM_TIMER
//   with the same id: kCaretBlinkTimer toggles the caret while the engine has the focus and
//   an empty selection (a host whose caret blinks by itself answers FALSE and the engine
//   leaves blinking to it); kDragScrollTimer extends the selection and scrolls while the
//   mouse is held outside the text during a drag.
// - Geometry: the client rectangle, the view inset (HIMETRIC) and the extent are asked of the
//   host when the engine is activated, after WM_SIZE and after OnTxPropertyBitsChange with
//   TXTBIT_CLIENTRECTCHANGE, TXTBIT_EXTENTCHANGE or TXTBIT_VIEWINSETCHANGE; the rectangle
//   given to TxDraw or OnTxInPlaceActivate is used as it comes.
// - Formats: the host's character and paragraph formats are the defaults of the whole text;
//   they are read when the engine is made and again on OnTxPropertyBitsChange with
//   TXTBIT_CHARFORMATCHANGE / TXTBIT_PARAFORMATCHANGE (ranges formatted by EM_SETCHARFORMAT
//   keep what was set on them).
// - Notices: TxNotify(EN_CHANGE) once per user edit (typing, deleting, cutting, pasting,
//   undo, EM_REPLACESEL, EM_STREAMIN, WM_SETTEXT) while the event mask has ENM_CHANGE;
//   TxSetText replaces the text without EN_CHANGE; both empty the undo buffer. To load text
//   without notices, clear ENM_CHANGE with EM_SETEVENTMASK around the load.
//   EN_REQUESTRESIZE (with a REQRESIZE) when the content's height changes and the mask has
//   ENM_REQUESTRESIZE; EN_SELCHANGE (SELCHANGE) with ENM_SELCHANGE; EN_MAXTEXT when typing,
//   a paste or an RTF stream was cut at the maximum length (plain-text streams are not held
//   to it).
// - Drawing: TxDraw draws into the given context within lprcBounds (or the client rectangle),
//   with the fonts of the formats through GDI; with TXTBACK_TRANSPARENT nothing is painted
//   under the text, with TXTBACK_OPAQUE the rectangle is filled with the background colour
//   (EM_SETBKGNDCOLOR, else TxGetSysColor(COLOR_WINDOW)).

#include <vector>

#include "Platform/Com/Bstr.h"
#include "Platform/Com/Unknown.h"
#include "Platform/Controls/RichEdit.h"

struct IDropTarget;
typedef struct tagDVTARGETDEVICE DVTARGETDEVICE;

typedef struct _RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECTL, *LPRECTL;
typedef const RECTL* LPCRECTL;
typedef SIZE SIZEL;
typedef SIZE* LPSIZEL;

#define DVASPECT_CONTENT 1

// Property bits (TxGetPropertyBits, OnTxPropertyBitsChange).
#define TXTBIT_RICHTEXT 0x00000001
#define TXTBIT_MULTILINE 0x00000002
#define TXTBIT_READONLY 0x00000004
#define TXTBIT_SHOWACCELERATOR 0x00000008
#define TXTBIT_USEPASSWORD 0x00000010
#define TXTBIT_HIDESELECTION 0x00000020
#define TXTBIT_SAVESELECTION 0x00000040
#define TXTBIT_AUTOWORDSEL 0x00000080
#define TXTBIT_VERTICAL 0x00000100
#define TXTBIT_SELBARCHANGE 0x00000200
#define TXTBIT_WORDWRAP 0x00000400
#define TXTBIT_ALLOWBEEP 0x00000800
#define TXTBIT_DISABLEDRAG 0x00001000
#define TXTBIT_VIEWINSETCHANGE 0x00002000
#define TXTBIT_BACKSTYLECHANGE 0x00004000
#define TXTBIT_MAXLENGTHCHANGE 0x00008000
#define TXTBIT_SCROLLBARCHANGE 0x00010000
#define TXTBIT_CHARFORMATCHANGE 0x00020000
#define TXTBIT_PARAFORMATCHANGE 0x00040000
#define TXTBIT_EXTENTCHANGE 0x00080000
#define TXTBIT_CLIENTRECTCHANGE 0x00100000
#define TXTBIT_USECURRENTBKG 0x00200000

typedef enum _TXTBACKSTYLE { TXTBACK_TRANSPARENT = 0, TXTBACK_OPAQUE = 1 } TXTBACKSTYLE;

#define TXTVIEW_ACTIVE 0
#define TXTVIEW_INACTIVE (-1)

// TxGetNaturalSize modes.
#define TXTNS_FITTOCONTENT 1
#define TXTNS_ROUNDTOLINE 2

// EN_SELCHANGE's data.
typedef struct _selchange {
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp;
} SELCHANGE;

extern const IID IID_ITextServices;  // {8D33F740-CF58-11CE-A89D-00AA006CADC5}
extern const IID IID_ITextHost;      // {C5BDD8D0-D26E-11CE-A89E-00AA006CADC5}

struct ITextHost {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    virtual HDC TxGetDC() = 0;
    virtual INT TxReleaseDC(HDC hdc) = 0;
    virtual BOOL TxShowScrollBar(INT fnBar, BOOL fShow) = 0;
    virtual BOOL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) = 0;
    virtual BOOL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, BOOL fRedraw) = 0;
    virtual BOOL TxSetScrollPos(INT fnBar, INT nPos, BOOL fRedraw) = 0;
    virtual void TxInvalidateRect(LPCRECT prc, BOOL fMode) = 0;
    virtual void TxViewChange(BOOL fUpdate) = 0;
    virtual BOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) = 0;
    virtual BOOL TxShowCaret(BOOL fShow) = 0;
    virtual BOOL TxSetCaretPos(INT x, INT y) = 0;
    virtual BOOL TxSetTimer(UINT idTimer, UINT uTimeout) = 0;
    virtual void TxKillTimer(UINT idTimer) = 0;
    virtual void TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                                  LPRECT lprcUpdate, UINT fuScroll) = 0;
    virtual void TxSetCapture(BOOL fCapture) = 0;
    virtual void TxSetFocus() = 0;
    virtual void TxSetCursor(HCURSOR hcur, BOOL fText) = 0;
    virtual BOOL TxScreenToClient(LPPOINT lppt) = 0;
    virtual BOOL TxClientToScreen(LPPOINT lppt) = 0;
    virtual HRESULT TxActivate(LONG* plOldState) = 0;
    virtual HRESULT TxDeactivate(LONG lNewState) = 0;
    virtual HRESULT TxGetClientRect(LPRECT prc) = 0;
    virtual HRESULT TxGetViewInset(LPRECT prc) = 0;
    virtual HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) = 0;
    virtual HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) = 0;
    virtual COLORREF TxGetSysColor(int nIndex) = 0;
    virtual HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) = 0;
    virtual HRESULT TxGetMaxLength(DWORD* plength) = 0;
    virtual HRESULT TxGetScrollBars(DWORD* pdwScrollBar) = 0;
    virtual HRESULT TxGetPasswordChar(TCHAR* pch) = 0;
    virtual HRESULT TxGetAcceleratorPos(LONG* pcp) = 0;
    virtual HRESULT TxGetExtent(LPSIZEL lpExtent) = 0;
    virtual HRESULT OnTxCharFormatChange(const CHARFORMATW* pCF) = 0;
    virtual HRESULT OnTxParaFormatChange(const PARAFORMAT* pPF) = 0;
    virtual HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) = 0;
    virtual HRESULT TxNotify(DWORD iNotify, void* pv) = 0;
    virtual HIMC TxImmGetContext() = 0;
    virtual void TxImmReleaseContext(HIMC himc) = 0;
    virtual HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) = 0;

protected:
    virtual ~ITextHost() = default;
};

struct ITextServices : IUnknown {
    virtual HRESULT TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) = 0;
    virtual HRESULT TxDraw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                           HDC hicTargetDev, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, LPRECT lprcUpdate,
                           BOOL(CALLBACK* pfnContinue)(DWORD), DWORD dwContinue, LONG lViewId) = 0;
    virtual HRESULT TxGetHScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) = 0;
    virtual HRESULT TxGetVScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) = 0;
    // Asks the host to show the I-beam (TxSetCursor(IDC_IBEAM, TRUE)) over the text and the
    // arrow elsewhere.
    virtual HRESULT OnTxSetCursor(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                                  HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y) = 0;
    virtual HRESULT TxQueryHitPoint(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                    HDC hdcDraw, HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y,
                                    DWORD* pHitResult) = 0;
    virtual HRESULT OnTxInPlaceActivate(LPCRECT prcClient) = 0;
    virtual HRESULT OnTxInPlaceDeactivate() = 0;
    virtual HRESULT OnTxUIActivate() = 0;
    virtual HRESULT OnTxUIDeactivate() = 0;
    // The text with "\r\n" paragraph ends, a new BSTR the caller frees (an empty one for no
    // text, so that a host taking "no string" as "keep the old copy" sees the text emptied).
    virtual HRESULT TxGetText(BSTR* pbstrText) = 0;
    // Replaces the whole text ("\r\n", "\n" and "\r" end paragraphs): no EN_CHANGE, the undo
    // buffer emptied, the caret at the start.
    virtual HRESULT TxSetText(LPCWSTR pszText) = 0;
    virtual HRESULT TxGetCurTargetX(LONG* px) = 0;
    virtual HRESULT TxGetBaseLinePos(LONG* pBaseLinePos) = 0;
    // The size the text needs in pixels: *pwidth is the width to wrap at (in) and the widest
    // line (out), *pheight the height of all lines.
    virtual HRESULT TxGetNaturalSize(DWORD dwAspect, HDC hdcDraw, HDC hicTargetDev, DVTARGETDEVICE* ptd,
                                     DWORD dwMode, const SIZEL* psizelExtent, LONG* pwidth, LONG* pheight) = 0;
    virtual HRESULT TxGetDropTarget(IDropTarget** ppDropTarget) = 0;
    virtual HRESULT OnTxPropertyBitsChange(DWORD dwMask, DWORD dwBits) = 0;
    virtual HRESULT TxGetCachedSize(DWORD* pdwWidth, DWORD* pdwHeight) = 0;
};

// punkOuter must be NULL (aggregation is not offered: CLASS_E_NOAGGREGATION).
HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk);

#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#endif

namespace vemo::platform::controls {

// The timers the engine asks of its host (TxSetTimer ids).
constexpr UINT kCaretBlinkTimer = 0x7E01;
constexpr UINT kDragScrollTimer = 0x7E02;
// The most bytes one EM_STREAMIN reads (more ends it with VEMO_STREAM_E_TOOBIG).
constexpr size_t kMaxStreamBytes = 16u << 20;

}  // namespace vemo::platform::controls

namespace vemo::platform::controls {

// The text of an engine as runs of one colour and bold/underline look, in order (for the
// layer's test hosts and dumps). Empty for services not made by CreateTextServices.
struct TextRun {
    LONG start, length;
    COLORREF color;
    bool bold, underline;
};
std::vector<TextRun> TextRunsOf(ITextServices* services);
// The same for an "Edit", "RichEdit20W" or "RICHEDIT50W" window (empty for other windows).
std::vector<TextRun> TextRunsOfWindow(HWND hwnd);

}  // namespace vemo::platform::controls
