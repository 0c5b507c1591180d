// The account balance window (AccountInfoDlg.h).
#include "Code/FetchHub/AccountInfoDlg.h"

#include "Code/FetchHub/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Window/Window.h"

namespace fetchhub {

namespace {

// These three ids serve both as control ids in WM_COMMAND and as the dialog's result codes. kClose
// has the value of IDCANCEL, so Escape, which the dialog manager turns into that command, takes
// the same path as closing the window.
constexpr int kBuy = 1000, kRecharge = 1001, kClose = 2;
constexpr int kClientW = 645, kClientH = 413;
constexpr int kButtonX = 525, kButtonY = 250, kButtonW = 100, kButtonH = 36;
constexpr COLORREF kBlack = RGB(0, 0, 0), kRed = RGB(0xFF, 0, 0), kItemBlue = RGB(0x00, 0x47, 0xBE),
                   kHotBlue = RGB(0xAD, 0xD8, 0xE6), kDarkRed = RGB(0x8B, 0, 0);

// An empty value counts as not set, so a key that is present but blank also yields the fallback.
std::wstring Config(const wchar_t* key, const wchar_t* fallback) {
    std::wstring value = IHostBook::NewObj()->GetValue(key);
    return value.empty() ? std::wstring(fallback) : value;
}

// Holds the GDI fonts of one painting and deletes them when it goes. It has no copy handling, so a
// copy would delete the same handles twice; keep it a local passed by member.
struct Fonts {
    HFONT value, label, bold, underlined, hint;
    explicit Fonts(HDC dc) {
        const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
        auto make = [&](int points, int weight, BOOL underline) {
            // The negative height asks for the character height without the internal leading.
            // Adding 36, half of 72, rounds to the nearest pixel: 13 points at 96 dpi give (1248 +
            // 36) / 72 = 17.
            return CreateFontW(-(points * dpi + 36) / 72, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"宋体");
        };
        value = make(13, FW_NORMAL, FALSE);
        label = make(10, FW_NORMAL, FALSE);
        bold = make(10, FW_BOLD, FALSE);
        underlined = make(10, FW_NORMAL, TRUE);
        hint = make(9, FW_NORMAL, FALSE);
    }
    ~Fonts() {
        for (HFONT f : {value, label, bold, underlined, hint})
            if (f) DeleteObject(f);
    }
};

// One text in a rectangle of height 20, near-aligned, one line.
void Text(HDC dc, HFONT font, COLORREF colour, const std::wstring& text, int x, int y, int width,
          UINT align = DT_LEFT) {
    // The former font goes back at the end because ~Fonts deletes these fonts, and a font must not
    // be deleted while a device context still holds it. The text colour is not put back, so each
    // call sets its own. Text past the rectangle is cut off, and DT_NOPREFIX shows an ampersand as
    // it is.
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    RECT r{x, y, x + width, y + 20};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

void DashDot(HDC dc, int x1, int y, int x2) {
    // The pen must stay 1 wide: a pen from CreatePen draws dash styles only at that width, a wider
    // one draws a solid line.
    HPEN pen = CreatePen(PS_DASHDOT, 1, RGB(0xC0, 0xC0, 0xC0));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y, nullptr);
    LineTo(dc, x2, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

CAccountInfoDlg::CAccountInfoDlg() {
    // The rectangles are client pixels and serve both the drawing and the hit test, so moving a
    // row here moves its link too. The array is kItems long: more rows than that do not compile,
    // and fewer leave empty entries at the end.
    static const struct {
        const wchar_t* label;
        RECT rc;
    } items[kItems] = {
        {L"银行卡", {40, 140, 88, 158}},       {L"神州行卡", {120, 140, 184, 158}}, {L"支付宝", {40, 160, 88, 178}},
        {L"手机充值", {120, 160, 184, 178}},   {L"Vemo卡", {40, 180, 88, 198}},     {L"送卡上门", {120, 180, 184, 198}},
        {L"邮局汇款", {40, 200, 104, 218}},    {L"银行电汇", {120, 200, 184, 218}},
        {L">>更多充值方式", {40, 220, 152, 238}},
    };
    // Read once for the dialog's life; each item gets this same page as its address.
    const std::wstring page = Config(L"RechargeCenterUrl", L"http://my.vemolumio.example/recharge/center.aspx");
    for (int i = 0; i < kItems; ++i) m_items[i] = {items[i].rc, page, items[i].label};
    m_factory = CGlobalRes::Instance().GetUIFactory();
}

// PtInRect leaves out the right and bottom edges, so y = 157 is still in the first row, 158 and
// 159 hit nothing, and 160 starts the second. The -1 for no item is also what m_hot holds when
// nothing is under the mouse.
int CAccountInfoDlg::HitTest(POINT p) const {
    for (int i = 0; i < kItems; ++i)
        if (PtInRect(&m_items[i].rc, p)) return i;
    return -1;
}

// Covers the whole area, ground included, since the window's own erasing is turned off in
// DialogProc. It changes no member, so it can run any number of times.
void CAccountInfoDlg::Paint(HDC dc, int width, int height) const {
    Fonts fonts(dc);
    SetBkMode(dc, TRANSPARENT);
    {
        // The Graphics lives in a block of its own so that it is finished with the device context
        // before the GDI text calls below use it again.
        Gdiplus::Graphics g(dc);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::SolidBrush ground(Gdiplus::Color(0xFFF0F0F0));
        g.FillRectangle(&ground, 0, 0, width, height);
        // The left panel: a rectangle with corners of radius 4.
        Gdiplus::GraphicsPath panel;
        const int x = 20, y = 20, w = 180, h = 280, d = 8;
        // Angles run clockwise from the right, so the arc from 180 by 90 degrees goes from the
        // left side to the top. The pieces must follow one another round the panel: the path joins
        // each to the end of the one before, and another order would draw lines across it.
        panel.AddArc(x, y, d, d, 180.0f, 90.0f);
        panel.AddLine(x + d / 2, y, x + w - d / 2, y);
        panel.AddArc(x + w - d, y, d, d, 270.0f, 90.0f);
        panel.AddLine(x + w, y + d / 2, x + w, y + h - d / 2);
        panel.AddArc(x + w - d, y + h - d, d, d, 0.0f, 90.0f);
        panel.AddLine(x + w - d / 2, y + h, x + d / 2, y + h);
        panel.AddArc(x, y + h - d, d, d, 90.0f, 90.0f);
        panel.CloseFigure();
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        g.FillPath(&white, &panel);
        // Drawn before the grey line: the white stroke reaches about 0.9 pixel past the edge, so
        // the outline has white on both its sides.
        Gdiplus::Pen thick(Gdiplus::Color(0xFFFFFFFF), 1.8f);
        g.DrawPath(&thick, &panel);
        Gdiplus::Pen outline(Gdiplus::Color(0xFFC0C0C0), 1.0f);
        g.DrawPath(&outline, &panel);
    }
    const int wide = width - 40;
    Text(dc, fonts.value, kBlack, L"账户余额", 30, 30, wide);
    Text(dc, fonts.label, kBlack, L"现余额：", 40, 55, wide);
    Text(dc, fonts.value, kRed, m_info.sBalance, 90, 50, wide);
    Text(dc, fonts.label, kBlack, L"券余额：", 40, 75, wide);
    Text(dc, fonts.value, kRed, m_info.sTicketBalance, 90, 70, wide);
    DashDot(dc, 20, 100, 200);
    Text(dc, fonts.bold, kBlack, L"充值方式", 30, 115, wide);
    for (int i = 0; i < kItems; ++i) {
        const SRechargeItem& item = m_items[i];
        const bool hot = i == m_hot;
        Text(dc, hot ? fonts.underlined : fonts.label, hot ? kHotBlue : kItemBlue, item.label, item.rc.left,
             item.rc.top, item.rc.right - item.rc.left);
    }
    const int right = width - 240;
    Text(dc, fonts.value, kDarkRed, m_info.sTitle, 220, 40, right);
    Text(dc, fonts.label, kBlack, vemo::text::FormatW(L"文献来源：%s", m_info.sSource.c_str()), 220, 85, right);
    Text(dc, fonts.label, kBlack, vemo::text::FormatW(L"计费：%s", m_info.sBilling.c_str()), 220, 110, right);
    Text(dc, fonts.label, kBlack, vemo::text::FormatW(L"页数：%s", m_info.sPages.c_str()), 220, 135, right);
    Text(dc, fonts.label, kBlack, L"价格：", 220, 160, right);
    Text(dc, fonts.value, kRed, m_info.sPrice, 270, 155, right);
    // Any value but 1 counts as too little money. OnInitDialog picks the button by the same test,
    // and the two must agree or the text would not fit the button.
    if (m_info.bEnough == 1) {
        Text(dc, fonts.label, kBlack, L"您需支付：", 370, 265, wide);
        // Right-aligned against the button: at a client width of 645 the rectangle is 95 wide and
        // ends at 515, ten pixels before kButtonX.
        Text(dc, fonts.value, kRed, m_info.sPrice, 420, 260, width - 550, DT_RIGHT);
    } else {
        Text(dc, fonts.label, kBlack, L"您的帐户余额不足，请您先充值后下载。", 280, 265, wide);
    }
    DashDot(dc, 20, 320, width - 20);
    Text(dc, fonts.bold, kBlack, L"提示：", 20, 340, wide);
    Text(dc, fonts.hint, kBlack, L"◆ 当日 0 点——24 点时间段内，重复下载同一篇文章，系统只收取一次下载费用。", 70, 340, wide);
    Text(dc, fonts.hint, kBlack, vemo::text::FormatW(L"◆ 预计下载时间：%s", m_info.sDownloadTime.c_str()), 70, 360, wide);
    const std::wstring hotline =
        m_info.sHotline.empty() ? Config(L"DefaultHotline", L"400-810-9888 010-62791813") : m_info.sHotline;
    Text(dc, fonts.hint, kBlack, vemo::text::FormatW(L"◆ 咨询热线：%s", hotline.c_str()), 70, 380, wide);
}

INT_PTR CAccountInfoDlg::DoModal(HWND owner) {
    // Runs its own message loop and returns only after EndDialog, or at once on failure. The
    // pointer reaches DialogProc as the lParam of WM_INITDIALOG, so this object must live until
    // the call returns.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), owner, &CAccountInfoDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CAccountInfoDlg::OnInitDialog() {
    // The template's 430 x 254 dialog units in the pixels of its font at 96 dots an inch.
    RECT frame{0, 0, kClientW, kClientH};
    // Grows the client size by the border and caption of the window's actual styles. The left and
    // top come out negative, hence the differences below rather than right and bottom alone.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT mine{}, over{};
    // Measured after the resize above, because the centring needs the final size.
    GetWindowRect(m_hWnd, &mine);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // Without a usable owner the window is centred in the primary monitor's work area.
    if (!owner || !GetWindowRect(owner, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    SetWindowPos(m_hWnd, nullptr, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128))) {
        SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    const bool enough = m_info.bEnough == 1;
    // A static control stands in for a button: SS_NOTIFY makes it send WM_COMMAND with its id when
    // clicked, and for a child window the menu argument is that id. Only one of the two is
    // created, by whether the balance is enough.
    HWND button = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_BITMAP | SS_NOTIFY | SS_CENTERIMAGE,
                                  kButtonX, kButtonY, kButtonW, kButtonH, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(enough ? kBuy : kRecharge)),
                                  GetModuleHandleW(nullptr), nullptr);
    (enough ? m_buy : m_recharge) = button;
    HBITMAP picture = m_factory ? m_factory->GetImageBitmap(enough ? 20100 : 20101, 0) : nullptr;
    if (button && picture) SendMessageW(button, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    else CXLOG_MSG(L"the account window's button has no picture");
}

void CAccountInfoDlg::Invalidate(int item) {
    // Accepts -1, so callers can pass m_hot unchecked. No erasing is asked for, as WM_PAINT
    // redraws the ground itself.
    if (item >= 0 && item < kItems) InvalidateRect(m_hWnd, &m_items[item].rc, FALSE);
}

void CAccountInfoDlg::OnMouseMove(POINT p) {
    const int hit = HitTest(p);
    const int before = m_hot;
    if (hit >= 0) {
        // Set at each move, because the WM_SETCURSOR that comes before it restores the window
        // class's cursor. That is also why leaving an item needs no call here.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        m_hot = hit;
        Invalidate(hit);
        // The item left is redrawn as well, or it would keep its underline. Painting happens later
        // and reads the new m_hot.
        Invalidate(before);
    } else {
        m_hot = -1;
        Invalidate(before);
    }
}

void CAccountInfoDlg::Open(const std::wstring& url) {
    // Noted before the launch and whatever its outcome, so the list holds the addresses asked for,
    // not those that opened.
    m_opened.push_back(url);
    ShellExecuteW(m_hWnd, nullptr, url.c_str(), url.c_str(), nullptr, SW_SHOWDEFAULT);
}

void CAccountInfoDlg::OnLButtonDown(POINT p) {
    const int hit = HitTest(p);
    if (hit >= 0) Open(m_items[hit].url);
}

void CAccountInfoDlg::End(int result) {
    // The picture is taken before EndDialog, while the window is still there to be read.
    if (!m_pngAtEnd.empty()) vemo::platform::gdi::SaveWindowSurfacePng(m_hWnd, m_pngAtEnd);
    EndDialog(m_hWnd, result);
}

INT_PTR CALLBACK CAccountInfoDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CAccountInfoDlg*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        // Must be set before OnInitDialog, which works on m_hWnd throughout.
        self->m_hWnd = window;
        self->OnInitDialog();
        return TRUE;
    }
    auto* self = reinterpret_cast<CAccountInfoDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG has stored the pointer; they are
    // left to the default handling.
    if (!self) return FALSE;
    switch (message) {
        case WM_ERASEBKGND:
            // A dialog procedure's TRUE only says the message was handled; the answer itself goes
            // through DWLP_MSGRESULT. The 1 reports the ground as erased, which avoids a flash
            // before WM_PAINT.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client{};
            GetClientRect(window, &client);
            const int w = client.right, h = client.bottom;
            // Drawn whole off screen, then put on the window at once.
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            void* bits = nullptr;
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP picture = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            HGDIOBJ old = SelectObject(memory, picture);
            self->Paint(memory, w, h);
            BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
            // The bitmap has to leave the memory context before it can be deleted.
            SelectObject(memory, old);
            DeleteObject(picture);
            DeleteDC(memory);
            EndPaint(window, &ps);
            return TRUE;
        }
        case WM_MOUSEMOVE:
            self->OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return TRUE;
        case WM_LBUTTONDOWN:
            self->OnLButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kBuy: self->End(kBuy); break;
                case kRecharge:
                    // The page is opened first because the launch is given this window as its
                    // parent, and End closes it.
                    self->Open(Config(L"AccountSiteUrl", L"http://my.vemolumio.example/"));
                    self->End(kRecharge);
                    break;
                case kClose: self->End(kClose); break;
                default: break;  // Enter (IDOK) and the rest
            }
            return TRUE;
        case WM_CLOSE:
            self->End(kClose);
            return TRUE;
        default:
            return FALSE;
    }
}

int ShowAccountInfo(HWND owner, const SAccountInfo& info) {
    CAccountInfoDlg dialog;
    dialog.m_info = info;
    const INT_PTR result = dialog.DoModal(owner);
    // Anything but the two button results, including the -1 of a dialog that could not be created,
    // is reported as closed, so a failure never reads as consent to buy.
    return result == kBuy || result == kRecharge ? static_cast<int>(result) : kClose;
}

}  // namespace fetchhub
