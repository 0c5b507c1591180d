#pragma once
// CCtrlRichEdit ("CtrlRichEdit"): the engine's text entry. It owns no window: it hosts the
// platform's windowless text services as their ITextHost inside its skin window, forwards the
// window's keyboard, mouse, focus and timer messages to them and lets them paint.
//
// Contract:
// - Skin attributes after the common ones: "font", "style" (ES_ flags), "property" (TXTBIT_
//   flags, the style's bits always added), "dimtext" (the placeholder, drawn through the draw
//   set while the control is empty and unfocused), "linespace" (a factor of lines),
//   "passwordchar" (the character shown for each one of an ES_PASSWORD text; default '*').
// - GetText reads the text services (one trailing CR dropped); SetText and SetTextObject load
//   them without raising UIEVENT_TEXTCHANGED; every change the user makes raises one
//   (through the control's event function, when its "event" mask asks for it).
// - The text rectangle is the control less 4 pixels left and right and 2 at top and bottom;
//   without ES_MULTILINE it is one line high, centred.
// - The text services' timers come back to them as WM_TIMER; the extent follows the text
//   rectangle when the control is laid out again.
// - Without text services (creation failed) the control paints its draw set, ignores
//   messages and tries again at every paint.
// - HighlightKeyword rebuilds the current text as an RTF document of code page 936 with each
//   occurrence of the keyword in colour 1 and streams it in without a change report; an empty
//   or missing keyword shows the plain text again. Highlighting only colours: characters the
//   code page lacks are written as \u with a "?" fallback, so the text comes back whole.
// - Typing and pasting stop at 32,767 characters, or at the length of a longer text the
//   program set itself (SetText, SetTextObject, HighlightKeyword), which is kept whole.

#include <memory>
#include <string>

#include "Code/PaneWorks/CtrlUnit.h"
#include "Code/PaneWorks/ResValues.h"
#include "Platform/Controls/TextServ.h"

namespace Oru {

// The highlighting document of a text: face, bold/underline effects and the font's LOGFONT
// height decide its header; occurrences (letters A-Z folded when caseInsensitive) are wrapped
// in \cf1 ... \cf0, line breaks become \par and every byte of a double-byte character is
// written as \'xx, every character code page 936 lacks as \uN? (UTF-16 units). Empty when the
// keyword does not occur.
PANEWORKS_API std::string BuildHighlightRtf(const std::wstring& text, const std::wstring& keyword, COLORREF colour,
                                            BOOL caseInsensitive, const std::wstring& face, BOOL bold,
                                            BOOL underline, LONG fontHeight);

// What makes a rich edit's text services: the platform's CreateTextServices unless replaced
// (a test makes creation fail with it). Answers the maker it replaced; null restores the
// platform's. Set on the UI thread while no rich edit is being created.
using TextServicesMaker = HRESULT (*)(IUnknown* outer, ITextHost* host, IUnknown** made);
PANEWORKS_API TextServicesMaker SetTextServicesMaker(TextServicesMaker maker);

class PANEWORKS_API CCtrlRichEdit : public CCtrlUnit,
                                    public ITextHost,
                                    public ICtrlRichEdit,
                                    public CUIObjPoolSupport<CCtrlRichEdit> {
public:
    CCtrlRichEdit();
    ~CCtrlRichEdit() override;

    std::wstring TypeName() const override { return L"CtrlRichEdit"; }

    // ICtrlRichEdit
    void SelectAll() override;
    int HighlightKeyword(const wchar_t* keyword, COLORREF colour, BOOL caseInsensitive) override;
    int SetLineSpace(float factor) override;

    // CCtrlUnit
    const wchar_t* GetText() override;
    BOOL SetState(int state) override;
    void SetText(const wchar_t* text) override;
    BOOL SetFocus() override;
    void DrawContent(HDC hdc, RECT rect, int drawState) override;
    int ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) override;
    void KillFocus() override;
    void OnTimer(UINT controlTimerId) override;
    BOOL InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) override;
    void SetScrollOffset(int x, int y) override;
    RECT Layout(RECT parent, RECT previous, RECT bounds) override;
    const wchar_t* GetDrawText() override;
    void Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) override;
    void SetTextObject(std::shared_ptr<CResString> text) override;
    void PoolReset() override;

    RECT GetTextRect();
    BOOL InitTextServices();
    ITextServices* Services() const { return m_services; }
    DWORD GetStyle() const { return m_style; }
    DWORD GetPropertyBits() const { return m_propertyBits; }
    // The last document HighlightKeyword streamed in (empty when none).
    const std::string& LastRtf() const { return m_lastRtf; }

    // ITextHost
    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HDC TxGetDC() override;
    INT TxReleaseDC(HDC hdc) override;
    BOOL TxShowScrollBar(INT, BOOL) override { return TRUE; }
    BOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    void TxInvalidateRect(LPCRECT prc, BOOL fMode) override;
    void TxViewChange(BOOL fUpdate) override;
    BOOL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    BOOL TxShowCaret(BOOL fShow) override;
    BOOL TxSetCaretPos(INT x, INT y) override;
    BOOL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TxKillTimer(UINT idTimer) override;
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    void TxSetCapture(BOOL fCapture) override;
    void TxSetFocus() override;
    void TxSetCursor(HCURSOR hcur, BOOL fText) override;
    BOOL TxScreenToClient(LPPOINT lppt) override;
    BOOL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(LPRECT prc) override;
    HRESULT TxGetViewInset(LPRECT prc) override;
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TxGetSysColor(int nIndex) override;
    HRESULT TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TxGetMaxLength(DWORD* plength) override;
    HRESULT TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TxNotify(DWORD iNotify, void* pv) override;
    HIMC TxImmGetContext() override;
    void TxImmReleaseContext(HIMC himc) override;
    HRESULT TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

private:
    HWND Window() const;
    void InitCharFormat();
    void InitParaFormat();
    void UpdatePropertyBits();
    void UpdateExtent();
    void ApplyLineSpacing();
    LRESULT Send(UINT msg, WPARAM w, LPARAM l, HRESULT* hr = nullptr);
    void ReleaseServices();
    void StreamInRtf(const std::string& rtf);
    LONG FontHeight();
    void ResetFields();
    // The program set a text of this length: typing stops at it when it passes the default
    // maximum, so that the text is kept whole.
    void KeepWhole(size_t length);

    CHARFORMAT2W m_cf{};
    PARAFORMAT2 m_pf{};
    wchar_t m_password = L'*';
    SIZEL m_extent{0, 0};
    DWORD m_style = 0x80;
    DWORD m_propertyBits = 0x80;
    BOOL m_selectAllPending = FALSE;
    int m_lineHeight = 12;
    ITextServices* m_services = nullptr;
    std::shared_ptr<CResFont> m_font;
    std::shared_ptr<CResString> m_dimText;
    BOOL m_suppress = FALSE;
    std::wstring m_keyword;
    COLORREF m_keywordColour = 0;
    BOOL m_hasKeyword = FALSE;
    double m_lineSpace = 1.0;
    BOOL m_creating = FALSE;
    int m_resX = 96;
    int m_resY = 96;
    BOOL m_caseInsensitive = TRUE;
    std::wstring m_textCopy;
    std::string m_lastRtf;
    RECT m_extentRect{0, 0, 0, 0};
    DWORD m_maxLength = kDefaultMaxLength;

    static constexpr DWORD kDefaultMaxLength = 32767;
};

}  // namespace Oru
