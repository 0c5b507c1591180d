// The reading view without its document: the state text in its box with the buttons below it,
// the strip above a web page, picture or text that shows where it comes from (a web page's
// address opens in the browser), and the view's painting with the skin's items or without a
// skin.

#include <algorithm>

#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewLiteratureInternal.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/PaneWorks/UIFactory.h"

namespace View {

namespace {

constexpr int kButtonGap = 22, kButtonsBelowText = 28;
constexpr int kStateBoxW = 330, kStateBoxH = 200, kStateBoxShortH = 150;
constexpr int kSourceLinkX = 80, kSourceLinkY = 10;
constexpr RECT kSourceLabelRect{10, 10, 80, 50};
// The skin's draw items of the view without a document besides its ground: the state text (and
// the address labels), the state icon, the address.
constexpr wchar_t kSkinStateText[] = L"@50038", kSkinStateIcon[] = L"@50039", kSkinAddress[] = L"@50086";
constexpr COLORREF kGround = RGB(0xFB, 0xFB, 0xFB);

}  // namespace

namespace reading_view {

// The window's client area in the view's ground colour.
RECT PaintGround(HWND h, HDC dc) {
    RECT rc{};
    GetClientRect(h, &rc);
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &rc, ground);
    DeleteObject(ground);
    return rc;
}

}  // namespace reading_view

void CViewLiterature::ShowButtons(bool open, bool download, bool add) {
    const bool shown[3] = {open, download, add};
    for (int i = 0; i < 3; ++i)
        if (m_hButtons[i]) ShowWindow(m_hButtons[i], shown[i] ? SW_SHOWNA : SW_HIDE);
    PlaceStateButtons();
}

std::vector<int> CViewLiterature::ShownButtons() const {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
        if (m_hButtons[i] && IsWindowVisible(m_hButtons[i])) out.push_back(kBtnOpenWith + i);
    return out;
}

// The shown buttons of one size side by side, 22 pixels apart ("添加全文" left of "下载全文"),
// centred 28 pixels below the state text's box.
void CViewLiterature::PlaceStateButtons() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    std::vector<HWND> shown;
    for (int i : {0, 2, 1})
        if (HWND b = m_hButtons[i]; b && (GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE)) shown.push_back(b);
    if (shown.empty()) return;
    HDC dc = GetDC(m_hWnd);
    const RECT text = StateTextRect(dc);
    ReleaseDC(m_hWnd, dc);
    const int total = static_cast<int>(shown.size()) * reading_view::kButtonW + static_cast<int>(shown.size() - 1) * kButtonGap;
    int x = (rc.right - total) / 2;
    const int y = text.bottom + kButtonsBelowText;
    for (HWND b : shown) {
        MoveWindow(b, x, y, reading_view::kButtonW, reading_view::kButtonH, TRUE);
        x += reading_view::kButtonW + kButtonGap;
    }
}

// Where the state text goes: its lines measured in a box 330 pixels wide and 200 high (150
// for open state 2), that box centred in the view.
RECT CViewLiterature::StateTextRect(HDC dc) const {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    const int boxH = m_nOpenState == 2 ? kStateBoxShortH : kStateBoxH;
    RECT measure{0, 0, kStateBoxW, boxH};
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        factory->MeasureSkinItem(kSkinStateText, dc, &measure, -1, m_strState.c_str(), 0, 0);
    } else {
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        DrawTextW(dc, m_strState.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    const int w = std::min<int>(kStateBoxW, std::max<int>(measure.right - measure.left, 1));
    const int h = std::min<int>(boxH, std::max<int>(measure.bottom - measure.top, 1));
    const int left = (rc.right - w) / 2, top = (rc.bottom - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void CViewLiterature::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    const RECT client = reading_view::PaintGround(m_hWnd, dc);
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!m_bOpened && factory && SourceShown()) {
        // The skin's: the label, then the address in its place.
        factory->DrawSkinItem(kSkinStateText, dc, kSourceLabelRect, -1, m_bWebPage ? L"来源网址：" : L"来源地址：", 0, 0);
        factory->DrawSkinItem(kSkinAddress, dc, SourceLinkRect(dc), -1, SourceText().c_str(), 0, 0);
    } else if (!m_bOpened && factory) {
        // The skin's ground, the state text in its box and, but while a file is fetched, the
        // state icon left of the box.
        const RECT text = StateTextRect(dc);
        factory->DrawSkinItem(reading_view::kSkinGround, dc, client, -1, nullptr, 0, 0);
        factory->DrawSkinItem(kSkinStateText, dc, text, -1, m_strState.c_str(), 0, 0);
        if (m_nOpenState != 2)
            factory->DrawSkinItem(kSkinStateIcon, dc, RECT{text.left - 34, text.top, text.left, text.top + 32}, -1, nullptr,
                                  0, 0);
    } else if (!m_bOpened && SourceShown()) {
        // Above a web page: its address; above a picture or a text: its file.
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        SetTextColor(dc, RGB(60, 60, 60));
        RECT label = kSourceLabelRect;
        DrawTextW(dc, m_bWebPage ? L"来源网址：" : L"来源地址：", -1, &label, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        RECT link = SourceLinkRect(dc);
        SetTextColor(dc, m_bWebPage ? RGB(0, 102, 204) : RGB(60, 60, 60));
        DrawTextW(dc, SourceText().c_str(), -1, &link, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (old) SelectObject(dc, old);
    } else if (!m_bOpened) {
        // The text as it stands (titles come from outside: never a format).
        RECT text = StateTextRect(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(60, 60, 60));
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        DrawTextW(dc, m_strState.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    EndPaint(m_hWnd, &ps);
}

bool CViewLiterature::SourceShown() const {
    const EShown shown = Shown();
    return m_spLiterature && ((m_bWebPage && shown == eShownWeb) || (m_bWebLink && shown == eShownWeb) ||
                              (m_bTextDoc && shown == eShownText));
}

std::wstring CViewLiterature::SourceText() const {
    return m_bWebPage ? (m_spLiterature ? m_spLiterature->sLink : L"") : m_sFilePath;
}

// The address's place: its text's size, 80 pixels in and 10 down, within the view's width.
RECT CViewLiterature::SourceLinkRect(HDC dc) const {
    RECT rc{0, 0, 10, 10};
    const std::wstring text = SourceText();
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        if (!text.empty()) factory->MeasureSkinItem(kSkinAddress, dc, &rc, -1, text.c_str(), 0, 0);
    } else {
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        if (!text.empty()) DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        if (old) SelectObject(dc, old);
    }
    OffsetRect(&rc, kSourceLinkX, kSourceLinkY);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    rc.right = std::min(rc.right, client.right);
    return rc;
}

// A click on a web page's address opens it in the browser: only an http or https address,
// handed to the shell as the one thing to open.
void CViewLiterature::OnSourceClick(POINT at) {
    if (!m_bWebPage || !SourceShown()) return;
    HDC dc = GetDC(m_hWnd);
    const RECT link = SourceLinkRect(dc);
    ReleaseDC(m_hWnd, dc);
    if (!PtInRect(&link, at)) return;
    const std::wstring address = SourceText();
    if (!::IsWebAddress(address)) return;
    ShellExecuteW(m_hWnd, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace View
