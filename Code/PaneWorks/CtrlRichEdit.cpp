/*
 * Runs a windowless rich edit inside a skin control and builds the RTF that colours keywords in
 * it. The services are made on demand, from InitFromXml or the first paint, and state set earlier
 * (text, keyword, pending selection, focus) is replayed into them then. Afterwards input flows
 * through ProcessUIMessage and Send into the services, which call back through the Tx methods for
 * geometry, formats, timers and the caret. Those answers come from cached members, so a changed
 * member has to be followed by OnTxPropertyBitsChange. The services work in unscrolled
 * coordinates: m_scrollX and m_scrollY are added on the way in and subtracted on the way out.
 */
#include "Code/PaneWorks/CtrlRichEdit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiText.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowMessages.h"
#include "Platform/Window/WindowStyles.h"

namespace Oru {

namespace {

// The part of m_style that TxGetScrollBars passes on to the text services.
constexpr DWORD kScrollStyleMask = 0x3020C0;
constexpr UINT kCodePage = 936;

// Folds one character to one character, so positions found in the folded copy are valid in the
// original; BuildHighlightRtf depends on that.
std::wstring FoldAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

// RTF text of a code-page 936 string: both bytes of a double-byte character (lead byte
// 0x81-0xFE) and every byte above 0x7F as \'xx, the three specials with a backslash, line
// breaks as \par. `afterCr` tells that the text written before ended in a CR (whose LF, if
// it comes first here, is part of the same break) and is set for the next piece.
std::string EscapeRtf(const std::string& bytes, bool& afterCr) {
    std::string out;
    char hex[8];
    size_t i = 0;
    // The CR that ended the previous piece already wrote its \par, so the LF belonging to it is
    // skipped.
    if (afterCr && !bytes.empty() && bytes[0] == '\n') i = 1;
    // An empty piece leaves the flag alone, so a CR before it still pairs with an LF after it.
    if (!bytes.empty()) afterCr = bytes.back() == '\r';
    for (; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        // The trail byte is consumed together with its lead because it can have the value of a
        // backslash or a brace; taken alone it would be escaped as an RTF special and the
        // character would be torn apart. A lead byte at the very end has no partner and falls to
        // the next branch.
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            std::snprintf(hex, sizeof hex, "\\'%2.2x", b);
            out += hex;
            std::snprintf(hex, sizeof hex, "\\'%2.2x", static_cast<unsigned char>(bytes[++i]));
            out += hex;
        } else if (b >= 0x80) {
            std::snprintf(hex, sizeof hex, "\\'%2.2x", b);
            out += hex;
        } else if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += "\\par\n";
        } else if (b == '\n') {
            out += "\\par\n";
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

// RTF text of a wide string: characters of code page 936 as its bytes (EscapeRtf), every
// other character as \uN (N the UTF-16 unit as a signed 16-bit number, two units beyond
// U+FFFF) followed by "?" for readers that do not know \u (the document declares \uc1).
std::string RtfText(const std::wstring& s, bool& afterCr) {
    bool lossless = false;
    const std::string whole = vemo::text::ConvertToCodePage(s, kCodePage, &lossless);
    // The fast path needs the round trip as well as the flag: the text must come back from the
    // code page exactly as it was before the bytes are used for all of it.
    if (lossless && vemo::text::ConvertCodePage(whole, kCodePage) == s) return EscapeRtf(whole, afterCr);
    // Caches the conversion of each distinct non-ASCII character, so a long text converts every
    // such character once.
    std::unordered_map<wchar_t, std::string> known;  // a character's bytes, empty: not in 936
    std::string out, bytes;
    auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(u < 0x8000 ? static_cast<int>(u) : static_cast<int>(u) - 0x10000) + "?"; };
    for (wchar_t c : s) {
        if (static_cast<uint32_t>(c) < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        auto it = known.find(c);
        if (it == known.end()) {
            const std::wstring one(1, c);
            bool kept = false;
            std::string b = vemo::text::ConvertToCodePage(one, kCodePage, &kept);
            if (!kept || vemo::text::ConvertCodePage(b, kCodePage) != one) b.clear();
            it = known.emplace(c, std::move(b)).first;
        }
        if (!it->second.empty()) {
            bytes += it->second;
            continue;
        }
        out += EscapeRtf(bytes, afterCr);
        afterCr = false;
        bytes.clear();
        const uint32_t cp = static_cast<uint32_t>(c);
        // Splits a character beyond U+FFFF into surrogates. U+1F600 less 0x10000 is 0xF600; its
        // upper bits give 0xD800 + 0x3D = 0xD83D and its low ten bits 0xDC00 + 0x200 = 0xDE00.
        if (cp > 0xFFFF && cp <= 0x10FFFF) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp & 0xFFFF);
        }
    }
    return out + EscapeRtf(bytes, afterCr);
}

// Shared by all rich edits; InitTextServices reads it whenever it makes services.
TextServicesMaker g_maker = &CreateTextServices;

// value * num / den rounded half away from zero (pixels to HIMETRIC).
LONG ScaleRounded(LONG value, LONG num, LONG den) {
    // The product is formed in 64 bits so that it cannot overflow a LONG. For 100 pixels at 96
    // dpi, (254000 + 48) / 96 gives 2646; a negative value subtracts the half, so -100 gives
    // -2646.
    const long long p = static_cast<long long>(value) * num;
    const long long half = den / 2;
    return static_cast<LONG>(p >= 0 ? (p + half) / den : (p - half) / den);
}

// Answers 0 for a null font, because the LOGFONT stays zeroed.
LONG LogFontHeightOf(HFONT font) {
    LOGFONTW lf{};
    if (font) GetObjectW(font, sizeof lf, &lf);
    return lf.lfHeight;
}

}  // namespace

// Searches a folded copy but cuts the pieces from the original text, so the document keeps its
// letter case. Occurrences do not overlap, as the search resumes behind each hit. With "aXbx",
// keyword "x" and folding on, the hits are at 1 and 3 and the body becomes a\cf1 X\cf0 b\cf1 x\cf0
// followed by a space.
std::string BuildHighlightRtf(const std::wstring& text, const std::wstring& keyword, COLORREF colour,
                              BOOL caseInsensitive, const std::wstring& face, BOOL bold, BOOL underline,
                              LONG fontHeight) {
    // An empty needle matches everywhere without moving `at` forward, so the loop below would not
    // end.
    if (keyword.empty()) return {};
    const std::wstring hay = caseInsensitive ? FoldAscii(text) : text;
    const std::wstring needle = caseInsensitive ? FoldAscii(keyword) : keyword;
    std::string body;
    size_t at = 0;
    bool found = false;
    bool afterCr = false;  // a CR LF split by an occurrence's edge is still one break
    for (;;) {
        const size_t hit = hay.find(needle, at);
        if (hit == std::wstring::npos) break;
        found = true;
        body += RtfText(text.substr(at, hit - at), afterCr);
        // The space after each control word is its delimiter and is swallowed by the RTF reader;
        // without it, text starting with a digit would be read as part of the colour number.
        body += "\\cf1 " + RtfText(text.substr(hit, needle.size()), afterCr) + "\\cf0 ";
        at = hit + needle.size();
    }
    if (!found) return {};
    body += RtfText(text.substr(at), afterCr);
    std::string doc = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 ";
    bool faceCr = false;
    doc += RtfText(face, faceCr) + ";}}\n";
    char buf[96];
    // The empty entry before the first semicolon is colour 0, the automatic colour, which makes
    // the keyword colour number 1 as \cf1 expects.
    std::snprintf(buf, sizeof buf, "{\\colortbl ;\\red%d\\green%d\\blue%d;}\n", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    doc += buf;
    doc += "\\viewkind4\\uc1\\pard\\tx720\\lang2052\\f0";
    if (bold) doc += "\\b";
    if (underline) doc += "\\ul";
    const long h = fontHeight < 0 ? -static_cast<long>(fontHeight) : fontHeight;
    // \fs counts half points. A 12-pixel font gives (12 / 2) * 3 = 18, which is 9 points at 96
    // dpi; the division comes first, so 13 pixels gives 18 too.
    std::snprintf(buf, sizeof buf, "\\fs%ld", (h / 2) * 3);
    doc += buf;
    doc += " " + body + "\\par\n}";
    return doc;
}

TextServicesMaker SetTextServicesMaker(TextServicesMaker maker) {
    const TextServicesMaker old = g_maker;
    g_maker = maker ? maker : &CreateTextServices;
    return old;
}

CCtrlRichEdit::CCtrlRichEdit() { ResetFields(); }

// The window reference goes first: callbacks the services make while being released then get null
// from Window() and leave the window alone. The services must be released here because they hold
// this object as their host, and its AddRef and Release keep no count.
CCtrlRichEdit::~CCtrlRichEdit() {
    m_wnd.reset();
    ReleaseServices();
}

// Puts the control back to its defaults for both the constructor and the pool. The font and style
// are reset before the formats are built, since InitCharFormat reads m_font and InitParaFormat
// reads m_style.
void CCtrlRichEdit::ResetFields() {
    m_password = L'*';
    m_extent = {0, 0};
    m_style = 0x80;
    m_propertyBits = 0x80;
    m_selectAllPending = FALSE;
    m_lineHeight = 12;
    m_font.reset();
    m_dimText.reset();
    m_suppress = FALSE;
    m_keyword.clear();
    m_hasKeyword = FALSE;
    m_lineSpace = 1.0;
    m_creating = FALSE;
    m_caseInsensitive = TRUE;
    m_lastRtf.clear();
    m_extentRect = {0, 0, 0, 0};
    m_maxLength = kDefaultMaxLength;
    HDC screen = GetDC(nullptr);
    if (screen) {
        m_resX = GetDeviceCaps(screen, LOGPIXELSX);
        m_resY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // The resolution is a divisor in UpdateExtent, so it must not be zero or negative.
    if (m_resX <= 0) m_resX = 96;
    if (m_resY <= 0) m_resY = 96;
    UpdatePropertyBits();
    InitCharFormat();
    InitParaFormat();
}

void CCtrlRichEdit::PoolReset() {
    CCtrlUnit::PoolReset();
    // Released before the fields are reset, so that UpdatePropertyBits in ResetFields has no old
    // services to notify and the next user of the pooled object starts with new ones.
    ReleaseServices();
    ResetFields();
}

void CCtrlRichEdit::ReleaseServices() {
    if (m_services) {
        ITextServices* s = m_services;
        // The member is cleared before Release, so a callback during the release finds no services
        // to call.
        m_services = nullptr;
        s->Release();
    }
}

// Checks the handle each time, as the window can be destroyed before the control. Callers take
// null as "no window" and skip their work.
HWND CCtrlRichEdit::Window() const {
    if (!m_wnd || !m_wnd->hwnd || !IsWindow(m_wnd->hwnd)) return nullptr;
    return m_wnd->hwnd;
}

// Without services the result is 0 and hr is E_FAIL. Callers that must tell an unhandled message
// from a result of 0 pass hr.
LRESULT CCtrlRichEdit::Send(UINT msg, WPARAM w, LPARAM l, HRESULT* hr) {
    LRESULT result = 0;
    const HRESULT r = m_services ? m_services->TxSendMessage(msg, w, l, &result) : E_FAIL;
    if (hr) *hr = r;
    return result;
}

LONG CCtrlRichEdit::FontHeight() {
    if (m_font) return m_font->GetLogFont().lfHeight;
    return LogFontHeightOf(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// Rebuilds the default character format from the control's font or the stock GUI font. The
// services do not see the change until they get TXTBIT_CHARFORMATCHANGE. If no screen DC is
// available, the previous format and line height stay.
void CCtrlRichEdit::InitCharFormat() {
    HFONT font = m_font ? m_font->GetHFont() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    if (font) GetObjectW(font, sizeof lf, &lf);
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY) > 0 ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    const COLORREF textColour = GetTextColor(screen);
    ReleaseDC(nullptr, screen);
    const LONG h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // A provisional height; GetTextRect replaces it with a measured one when the control has its
    // own font.
    m_lineHeight = static_cast<int>(h) + (std::wstring(lf.lfFaceName) == L"微软雅黑" ? 6 : 0);
    std::memset(&m_cf, 0, sizeof m_cf);
    m_cf.cbSize = sizeof(CHARFORMAT2W);
    m_cf.dwMask = 0xF8000007;
    if (lf.lfWeight >= 700) m_cf.dwEffects |= CFE_BOLD;
    if (lf.lfItalic) m_cf.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline) m_cf.dwEffects |= CFE_UNDERLINE;
    // Pixels to twips, 1440 to the inch: 12 pixels at 96 dpi is 180 twips, or 9 points.
    m_cf.yHeight = h * 1440 / dpiY;
    m_cf.crTextColor = textColour;
    m_cf.bCharSet = lf.lfCharSet;
    m_cf.bPitchAndFamily = lf.lfPitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters; the terminator comes from the memset above.
    std::wcsncpy(m_cf.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
}

void CCtrlRichEdit::InitParaFormat() {
    std::memset(&m_pf, 0, sizeof m_pf);
    m_pf.cbSize = sizeof(PARAFORMAT2);
    m_pf.dwMask = 0x8001003F;
    // Centre wins when a style carries both the centre and the right flag.
    m_pf.wAlignment = (m_style & ES_CENTER) ? PFA_CENTER : (m_style & ES_RIGHT) ? PFA_RIGHT : PFA_LEFT;
    m_pf.cTabCount = 1;
    m_pf.rgxTabs[0] = 720;
}

// Adds the bits the style implies and removes none, so bits from the "property" attribute survive.
// Existing services are told at once.
void CCtrlRichEdit::UpdatePropertyBits() {
    if (m_style & ES_MULTILINE) m_propertyBits |= TXTBIT_MULTILINE;
    if (m_style & ES_READONLY) m_propertyBits |= TXTBIT_READONLY;
    if (m_style & ES_PASSWORD) m_propertyBits |= TXTBIT_USEPASSWORD;
    if (!(m_style & ES_NOHIDESEL)) m_propertyBits |= TXTBIT_HIDESELECTION;
    if (m_services) m_services->OnTxPropertyBitsChange(m_propertyBits, m_propertyBits);
}

// Also refreshes m_lineHeight as a side effect, from the measured height of "A". For a single line
// in a control 30 pixels high at top 0 with a 12-pixel line, the inset leaves 2 to 28, and
// centring moves it to 9 to 21.
RECT CCtrlRichEdit::GetTextRect() {
    RECT r{};
    GetRect(&r, 0);
    r.left += 4;
    r.right -= 4;
    r.top += 2;
    r.bottom -= 2;
    if (m_font) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            HGDIOBJ old = SelectObject(screen, m_font->GetHFont());
            RECT a{0, 0, 0, 0};
            DrawTextW(screen, L"A", 1, &a, DT_CALCRECT);
            SelectObject(screen, old);
            ReleaseDC(nullptr, screen);
            m_lineHeight = a.bottom - a.top;
        }
    }
    if (!(m_style & ES_MULTILINE)) {
        r.top += (r.bottom - r.top - m_lineHeight) / 2;
        r.bottom = r.top + m_lineHeight;
    }
    return r;
}

// Remembers the rectangle in pixels, which Layout compares against, and its size in HIMETRIC (2540
// to the inch), which TxGetExtent hands out.
void CCtrlRichEdit::UpdateExtent() {
    const RECT r = GetTextRect();
    m_extentRect = r;
    m_extent.cx = ScaleRounded(r.right - r.left, 2540, m_resX);
    m_extent.cy = ScaleRounded(r.bottom - r.top, 2540, m_resY);
}

// Makes the services and replays the control's state into them; TRUE at once when they exist.
// m_creating refuses a nested call and is also read by TxViewChange, and the local guard clears it
// on every way out.
BOOL CCtrlRichEdit::InitTextServices() {
    if (m_creating) return FALSE;
    m_creating = TRUE;
    struct Clear {
        BOOL& flag;
        ~Clear() { flag = FALSE; }
    } clear{m_creating};
    if (m_services) return TRUE;
    IUnknown* unknown = nullptr;
    if (FAILED(g_maker(nullptr, this, &unknown)) || !unknown) return FALSE;
    // Done before activation because the services ask the host for their extent through
    // TxGetExtent.
    UpdateExtent();
    void* services = nullptr;
    const HRESULT q = unknown->QueryInterface(IID_ITextServices, &services);
    if (FAILED(q) || !services) {
        unknown->Release();
        return FALSE;
    }
    // Keeps the reference QueryInterface gave, which ReleaseServices gives back; the separate one
    // in `unknown` is released before returning.
    m_services = static_cast<ITextServices*>(services);
    const RECT rc = GetTextRect();
    if (FAILED(m_services->OnTxInPlaceActivate(&rc))) {
        unknown->Release();
        return FALSE;
    }
    UpdatePropertyBits();
    if (m_text) m_services->TxSetText(m_text->GetText());
    // EN_CHANGE reaches TxNotify only when this mask asks for it. It is set after the text was
    // loaded, so the loading is not reported as an edit.
    Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    InitCharFormat();
    m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    ApplyLineSpacing();
    // A keyword set before the services existed was just recorded; this run streams the coloured
    // document in.
    if (m_hasKeyword) HighlightKeyword(m_keyword.c_str(), m_keywordColour, m_caseInsensitive);
    // The selection comes after the line spacing and highlighting, which change the selection or
    // the content themselves.
    if (m_selectAllPending) SelectAll();
    if (m_focused) SetFocus();
    unknown->Release();
    return TRUE;
}

BOOL CCtrlRichEdit::InitFromXml(CMarkup& doc, CUIResMgr* mgr, const std::shared_ptr<CUIWndInfo>& window) {
    if (mgr) m_drawSet = mgr->GetDefaultDrawSet(6);
    CCtrlUnit::InitFromXml(doc, mgr, window);
    ParseAttrFont(&m_font, L"font", doc, mgr);
    // The locals start from the current values and are stored only on success, so a missing
    // attribute keeps the default.
    UINT style = m_style, bits = m_propertyBits;
    if (ParseAttrFlags(&style, L"style", doc, mgr)) m_style = style;
    if (ParseAttrFlags(&bits, L"property", doc, mgr)) m_propertyBits = bits;
    ParseAttrString(&m_dimText, L"dimtext", doc, mgr);
    UINT passwordChar = 0;
    // A zero character is ignored and the present mask character stays.
    if (ParseAttrFlags(&passwordChar, L"passwordchar", doc, mgr) && passwordChar) {
        m_password = static_cast<wchar_t>(passwordChar);
        if (m_services) m_services->OnTxPropertyBitsChange(TXTBIT_USEPASSWORD, m_propertyBits & TXTBIT_USEPASSWORD);
    }
    double space = m_lineSpace;
    if (ParseAttrReal(&space, L"linespace", doc, mgr)) m_lineSpace = space;
    InitCharFormat();
    InitParaFormat();
    // The style, font and formats must be in place by now, since the services read them while they
    // start. A failure here is not reported; DrawContent tries again.
    InitTextServices();
    return TRUE;
}

RECT CCtrlRichEdit::Layout(RECT parent, RECT previous, RECT bounds) {
    const RECT r = CCtrlUnit::Layout(parent, previous, bounds);
    // The text services learn the new rectangle and extent when the control moved or grew.
    if (m_services) {
        const RECT text = GetTextRect();
        if (!EqualRect(&text, &m_extentRect)) {
            // Updated before the notification, because the services answer it by asking for the
            // client rectangle and extent again.
            UpdateExtent();
            m_services->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE | TXTBIT_EXTENTCHANGE,
                                               TXTBIT_CLIENTRECTCHANGE | TXTBIT_EXTENTCHANGE);
        }
    }
    return r;
}

// Copies the services' content into m_text, so typed text becomes visible to code that reads
// m_text. The pointer returned belongs to m_text and should not be kept across a later text
// change.
const wchar_t* CCtrlRichEdit::GetText() {
    if (m_services) {
        BSTR text = nullptr;
        if (SUCCEEDED(m_services->TxGetText(&text)) && text) {
            std::wstring s(text);
            SysFreeString(text);
            // Rich edit text ends in a paragraph mark that nobody typed.
            if (!s.empty() && s.back() == L'\r') s.pop_back();
            if (!m_text) m_text = NewResString();
            m_text->Assign(s.c_str());
            return m_text->GetText();
        }
        return L"";
    }
    return m_text ? m_text->GetText() : L"";
}

void CCtrlRichEdit::SetText(const wchar_t* text) {
    m_suppress = TRUE;
    CCtrlUnit::SetText(text);
    m_suppress = FALSE;
}

void CCtrlRichEdit::SetTextObject(std::shared_ptr<CResString> text) {
    m_suppress = TRUE;
    m_text = std::move(text);
    // The limit is raised before the text is loaded, so a text longer than the default maximum
    // fits.
    KeepWhole(m_text ? static_cast<size_t>(m_text->GetLength()) : 0);
    if (m_services && m_text) m_services->TxSetText(m_text->GetText());
    m_suppress = FALSE;
    MarkLayoutDirty(TRUE);
    Invalidate(FALSE);
}

BOOL CCtrlRichEdit::SetState(int state) {
    const BOOL r = CCtrlUnit::SetState(state);
    Invalidate(FALSE);
    return r;
}

BOOL CCtrlRichEdit::SetFocus() {
    CCtrlUnit::SetFocus();
    Invalidate(FALSE);
    if (!m_services) return FALSE;
    // Starts as a failure; TRUE is answered only for S_OK from the services.
    HRESULT hr = E_FAIL;
    Send(WM_SETFOCUS, 0, 0, &hr);
    return hr == S_OK;
}

void CCtrlRichEdit::KillFocus() {
    if (!m_services) return;
    m_focused = FALSE;
    Invalidate(FALSE);
    Send(WM_KILLFOCUS, 0, 0);
}

void CCtrlRichEdit::OnTimer(UINT controlTimerId) {
    // The text services' own timers (caret blink, drag scrolling) go back to them.
    if (m_services && static_cast<int>(controlTimerId) != kGifTimerId) {
        Send(WM_TIMER, controlTimerId, 0);
        return;
    }
    CCtrlUnit::OnTimer(controlTimerId);
}

// Keeps the caret at the same place in the text. The position is turned into unscrolled
// coordinates with the old offsets before the base class changes them. A caret at window y 40 with
// offset 10 is at 50; once the offset is 30, TxSetCaretPos puts it at 20.
void CCtrlRichEdit::SetScrollOffset(int x, int y) {
    POINT caret{0, 0};
    GetCaretPos(&caret);
    caret.x += m_scrollX;
    caret.y += m_scrollY;
    CCtrlUnit::SetScrollOffset(x, y);
    if (GetVisibility() == 1) {
        TxShowCaret(TRUE);
        TxSetCaretPos(caret.x, caret.y);
    } else {
        TxShowCaret(FALSE);
    }
}

// Null means no placeholder. The services are asked directly instead of through GetText, so
// painting does not rewrite m_text.
const wchar_t* CCtrlRichEdit::GetDrawText() {
    if (!m_dimText || m_focused) return nullptr;
    bool hasText = false;
    if (m_services) {
        BSTR text = nullptr;
        if (SUCCEEDED(m_services->TxGetText(&text)) && text) {
            hasText = text[0] != 0;
            SysFreeString(text);
        }
    } else {
        hasText = m_text && m_text->GetLength() > 0;
    }
    return hasText ? nullptr : m_dimText->GetText();
}

void CCtrlRichEdit::DrawContent(HDC hdc, RECT, int) {
    if (!m_services && !InitTextServices()) return;
    const RECT text = GetTextRect();
    const RECTL bounds{text.left, text.top, text.right, text.bottom};
    RECT update = text;
    // Drawing may change the DC's clip, font and colours; the caller gets them back as they were.
    const int saved = SaveDC(hdc);
    m_services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, hdc, nullptr, &bounds, nullptr, &update, nullptr, 0,
                       TXTVIEW_ACTIVE);
    RestoreDC(hdc, saved);
}

int CCtrlRichEdit::ProcessUIMessage(UINT msg, WPARAM wParam, LPARAM lParam, BOOL* handled) {
    HWND hwnd = Window();
    if (!m_services || !hwnd) return FALSE;
    // The base class goes first, and a message it consumes does not reach the services.
    if (CCtrlUnit::ProcessUIMessage(msg, wParam, lParam, handled)) return TRUE;
    if (msg == WM_SETCURSOR) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        // Window coordinates to unscrolled ones, in which GetTextRect and the services work.
        pt.x += m_scrollX;
        pt.y += m_scrollY;
        const RECT text = GetTextRect();
        if (PtInRect(&text, pt)) {
            HDC dc = TxGetDC();
            m_services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, dc, nullptr, &text, pt.x, pt.y);
            TxReleaseDC(dc);
            if (handled) *handled = TRUE;
            return TRUE;
        }
        if (handled) *handled = FALSE;
        return FALSE;
    }
    if (msg == WM_KEYDOWN) {
        POINT caret{};
        GetCaretPos(&caret);
        // Moves the input method's composition window to the caret before the key is handled, so
        // composed text appears where it will be inserted.
        if (HIMC imc = ImmGetContext(hwnd)) {
            COMPOSITIONFORM form{};
            form.dwStyle = CFS_POINT;
            form.ptCurrentPos = caret;
            ImmSetCompositionWindow(imc, &form);
            ImmReleaseContext(hwnd, imc);
        }
    }
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
        // The words are read as signed because a captured mouse reports negative positions left of
        // or above the window: 0xFFFB is -5, and with an offset of 20 becomes 15.
        const int x = static_cast<short>(LOWORD(lParam)) + m_scrollX;
        const int y = static_cast<short>(HIWORD(lParam)) + m_scrollY;
        lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        if (msg == WM_LBUTTONDOWN) m_wnd->captured = TRUE;
        if (msg == WM_LBUTTONUP) m_wnd->captured = FALSE;
    }
    HRESULT hr = E_FAIL;
    Send(msg, wParam, lParam, &hr);
    if ((m_style & ES_WANTRETURN) && wParam == 13) return TRUE;
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

void CCtrlRichEdit::SelectAll() {
    // Stays set while there are no services, and InitTextServices then carries the selection out.
    m_selectAllPending = TRUE;
    if (!m_services) return;
    Send(EM_SETSEL, 0, -1);
    m_selectAllPending = FALSE;
}

int CCtrlRichEdit::SetLineSpace(float factor) {
    // A factor of 1 leaves the present spacing untouched; it does not set single spacing.
    if (factor == 1.0f || !m_services) return 0;
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof(PARAFORMAT2);
    pf.dwMask = PFM_SPACEAFTER | PFM_LINESPACING;
    pf.bLineSpacingRule = 5;
    // Under rule 5 the spacing counts twentieths of a line, so 20 is single and a factor of 1.5
    // gives 30.
    pf.dyLineSpacing = static_cast<LONG>(factor * 20);
    pf.dySpaceAfter = 20;
    // EM_SETPARAFORMAT acts on the selected paragraphs, so the whole text is selected first.
    CHARRANGE all{0, -1};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    return static_cast<int>(Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)));
}

void CCtrlRichEdit::ApplyLineSpacing() { SetLineSpace(static_cast<float>(m_lineSpace)); }

void CCtrlRichEdit::StreamInRtf(const std::string& rtf) {
    // Recorded even without services, so LastRtf answers before they are made.
    m_lastRtf = rtf;
    if (!m_services) return;
    struct Source {
        const std::string* bytes;
        size_t at;
    } src{&rtf, 0};
    // The services pull the document through the callback while EM_STREAMIN runs, so the source
    // can live on the stack. Each call copies what fits and advances; a count of 0 at the end
    // stops the stream.
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
        auto* s = reinterpret_cast<Source*>(cookie);
        const size_t n = std::min(static_cast<size_t>(cb < 0 ? 0 : cb), s->bytes->size() - s->at);
        std::memcpy(buf, s->bytes->data() + s->at, n);
        s->at += n;
        *pcb = static_cast<LONG>(n);
        return 0;
    };
    // The document holds the text as it is: nobody typed it, nothing is reported.
    Send(EM_SETEVENTMASK, 0, 0);
    Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    Invalidate(FALSE);
}

// Answers 1 when the keyword was coloured or is empty, 0 when there is no text or no occurrence.
// The request is remembered once there is text, so that InitTextServices can repeat it. m_text
// keeps the plain text; the colours exist in the streamed document alone.
int CCtrlRichEdit::HighlightKeyword(const wchar_t* keyword, COLORREF colour, BOOL caseInsensitive) {
    if (!m_text && !m_services) return 0;
    // The current content, typed text included.
    const std::wstring text = GetText();
    if (!m_text) return 0;
    m_caseInsensitive = caseInsensitive;
    m_keyword = keyword ? keyword : L"";
    m_keywordColour = colour;
    m_hasKeyword = TRUE;
    auto plain = [&] {
        m_lastRtf.clear();
        // Loading the plain text again is what removes the colours of an earlier keyword.
        SetTextObject(m_text);
        SetLineSpace(1.4f);
    };
    if (m_keyword.empty()) {
        plain();
        return 1;
    }
    const std::string rtf = BuildHighlightRtf(text, m_keyword, colour, caseInsensitive, m_cf.szFaceName,
                                              (m_cf.dwEffects & CFE_BOLD) != 0, (m_cf.dwEffects & CFE_UNDERLINE) != 0,
                                              FontHeight());
    if (rtf.empty()) {
        plain();
        return 0;
    }
    // As in SetTextObject, the limit has to admit the whole text before it is streamed in.
    KeepWhole(text.size());
    StreamInRtf(rtf);
    ApplyLineSpacing();
    return 1;
}

void CCtrlRichEdit::Clone(std::shared_ptr<CCtrlUnit>& target, const std::shared_ptr<CUIWndInfo>& window) {
    if (!target) target = CUIObjPool<CCtrlRichEdit>::Create();
    if (auto* t = dynamic_cast<CCtrlRichEdit*>(target.get())) {
        t->m_font = m_font;
        t->m_style = m_style;
        t->m_propertyBits = m_propertyBits;
        t->m_password = m_password;
        t->UpdatePropertyBits();
        t->m_dimText = m_dimText;
        t->m_lineSpace = m_lineSpace;
        CCtrlUnit::CloneBase(target, window);
        // The formats are derived from the font and style, so they are rebuilt on the target after
        // those were copied, and services it already has are told to read them again.
        t->InitCharFormat();
        t->InitParaFormat();
        if (t->m_services) t->m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
        return;
    }
    CCtrlUnit::CloneBase(target, window);
}

// ---- The text host ------------------------------------------------------------------------

HRESULT CCtrlRichEdit::QueryInterface(REFIID, void** ppvObject) {
    if (ppvObject) *ppvObject = nullptr;
    return E_NOINTERFACE;
}

HDC CCtrlRichEdit::TxGetDC() {
    HWND h = Window();
    return h ? GetDC(h) : nullptr;
}

INT CCtrlRichEdit::TxReleaseDC(HDC hdc) {
    HWND h = Window();
    return h ? ReleaseDC(h, hdc) : 1;
}

void CCtrlRichEdit::TxInvalidateRect(LPCRECT prc, BOOL fMode) {
    HWND h = Window();
    if (!h) return;
    Invalidate(FALSE);
    // A null rectangle stands for the whole text area. The result is shifted by the scroll offsets
    // because InvalidateRect expects window coordinates.
    RECT r = prc ? *prc : GetTextRect();
    OffsetRect(&r, -m_scrollX, -m_scrollY);
    InvalidateRect(h, &r, fMode);
}

void CCtrlRichEdit::TxViewChange(BOOL) {
    HWND h = Window();
    if (!h) return;
    Invalidate(FALSE);
    // Text services made at the first paint report their loaded text from inside that paint:
    // updating the window then would paint it again within its own paint, and the paint going
    // on would draw the text a second time over the first.
    if (!m_creating) UpdateWindow(h);
}

BOOL CCtrlRichEdit::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) {
    HWND h = Window();
    return h ? CreateCaret(h, hbmp, xWidth, yHeight) : FALSE;
}

BOOL CCtrlRichEdit::TxShowCaret(BOOL fShow) {
    HWND h = Window();
    if (!h) return FALSE;
    return fShow ? ShowCaret(h) : HideCaret(h);
}

BOOL CCtrlRichEdit::TxSetCaretPos(INT x, INT y) { return SetCaretPos(x - m_scrollX, y - m_scrollY); }

// Runs the services' timer as one of the control's own; OnTimer hands it back as WM_TIMER under
// the same id.
BOOL CCtrlRichEdit::TxSetTimer(UINT idTimer, UINT uTimeout) {
    SetTimer(static_cast<int>(idTimer), uTimeout);
    return TRUE;
}

void CCtrlRichEdit::TxKillTimer(UINT idTimer) { KillTimer(static_cast<int>(idTimer)); }

void CCtrlRichEdit::TxSetCapture(BOOL fCapture) {
    if (fCapture) {
        if (HWND h = Window()) ::SetCapture(h);
    } else {
        ReleaseCapture();
    }
}

void CCtrlRichEdit::TxSetFocus() {
    if (HWND h = Window()) ::SetFocus(h);
}

void CCtrlRichEdit::TxSetCursor(HCURSOR hcur, BOOL) { ::SetCursor(hcur); }

BOOL CCtrlRichEdit::TxScreenToClient(LPPOINT lppt) {
    HWND h = Window();
    return h ? ScreenToClient(h, lppt) : TRUE;
}

BOOL CCtrlRichEdit::TxClientToScreen(LPPOINT lppt) {
    HWND h = Window();
    return h ? ClientToScreen(h, lppt) : TRUE;
}

HRESULT CCtrlRichEdit::TxGetClientRect(LPRECT prc) {
    *prc = GetTextRect();
    return S_OK;
}

// The unit is HIMETRIC, so 2 is 0.02 mm, less than a pixel at usual resolutions; the visible
// margin comes from GetTextRect.
HRESULT CCtrlRichEdit::TxGetViewInset(LPRECT prc) {
    *prc = {2, 2, 2, 2};
    return S_OK;
}

// Hands out the member itself, so it must stay alive and in place while the services exist. cbSize
// tells them that it is the larger CHARFORMAT2W.
HRESULT CCtrlRichEdit::TxGetCharFormat(const CHARFORMATW** ppCF) {
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_cf);
    return S_OK;
}

HRESULT CCtrlRichEdit::TxGetParaFormat(const PARAFORMAT** ppPF) {
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_pf);
    return S_OK;
}

COLORREF CCtrlRichEdit::TxGetSysColor(int nIndex) { return GetSysColor(nIndex); }

// Transparent, so the services leave the control's own background visible behind the text.
HRESULT CCtrlRichEdit::TxGetBackStyle(TXTBACKSTYLE* pstyle) {
    *pstyle = TXTBACK_TRANSPARENT;
    return S_OK;
}

HRESULT CCtrlRichEdit::TxGetMaxLength(DWORD* plength) {
    *plength = m_maxLength;
    return S_OK;
}

// Keeps the limit between the default and 0x7FFFFFFE: a text of 40000 sets 40000, and a later one
// of 10 brings it back to 32767. An unchanged limit causes no notification.
void CCtrlRichEdit::KeepWhole(size_t length) {
    const DWORD wanted = static_cast<DWORD>(std::clamp<size_t>(length, kDefaultMaxLength, 0x7FFFFFFE));
    if (wanted == m_maxLength) return;
    m_maxLength = wanted;
    if (m_services) m_services->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
}

HRESULT CCtrlRichEdit::TxGetScrollBars(DWORD* pdwScrollBar) {
    *pdwScrollBar = m_style & kScrollStyleMask;
    return S_OK;
}

HRESULT CCtrlRichEdit::TxGetPasswordChar(TCHAR* pch) {
    *pch = m_password;
    return S_OK;
}

// -1 tells the services that the text has no accelerator character.
HRESULT CCtrlRichEdit::TxGetAcceleratorPos(LONG* pcp) {
    *pcp = -1;
    return S_OK;
}

HRESULT CCtrlRichEdit::TxGetExtent(LPSIZEL lpExtent) {
    *lpExtent = m_extent;
    return S_OK;
}

HRESULT CCtrlRichEdit::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) {
    *pdwBits = m_propertyBits & dwMask;
    return S_OK;
}

HRESULT CCtrlRichEdit::TxNotify(DWORD iNotify, void*) {
    if (iNotify == EN_CHANGE) {
        // A report caused by the program's own loading is swallowed and clears the flag, which
        // SetText and SetTextObject also clear when they finish.
        if (m_suppress) {
            m_suppress = FALSE;
            return S_OK;
        }
        if (m_event && (m_eventMask & UIEVENT_TEXTCHANGED)) {
            // Brings m_text up to date before the handler runs, so the handler sees the text after
            // the change.
            GetText();
            // shared_from_this needs the control to be owned by a shared_ptr, as pooled controls
            // are handed out.
            m_event(UIEVENT_TEXTCHANGED, shared_from_this(), 0, 0);
        }
    }
    return S_OK;
}

HIMC CCtrlRichEdit::TxImmGetContext() {
    HWND h = Window();
    return h ? ImmGetContext(h) : HIMC{};
}

void CCtrlRichEdit::TxImmReleaseContext(HIMC himc) {
    if (HWND h = Window()) ImmReleaseContext(h, himc);
}

HRESULT CCtrlRichEdit::TxGetSelectionBarWidth(LONG* lSelBarWidth) {
    *lSelBarWidth = 0;
    return S_OK;
}

}  // namespace Oru
