/*
 * Loads one record's summary into the text control and writes it back through the switchboard when
 * editing ends. SetLiterature keeps the record it read in m_pLiterature, and SaveSummary compares
 * the control's text with it to avoid a needless request. m_bEditing ties the parts together: it
 * picks the text's ground, decides whether a change of record saves, and lets change notices
 * through. Both ways out of editing call SetEditing(false) first, then SaveSummary with the keys
 * of the record still shown.
 */
#include "Code/GridView/SummaryEditDlg.h"

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/PageText.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/RichEdit.h"

namespace GridView {

namespace {
constexpr int32_t kSummaryBit = 0x100;
constexpr COLORREF kReadOnlyGround = RGB(245, 245, 245);
constexpr COLORREF kEditGround = RGB(251, 251, 251);
}  // namespace

// The brushes live as long as the page, because the WM_CTLCOLOR replies lend them to the system
// without giving up ownership.
CSummaryEditDlg::CSummaryEditDlg()
    : CDialog(IDD), m_hReadOnlyBrush(::CreateSolidBrush(kReadOnlyGround)), m_hEditBrush(::CreateSolidBrush(kEditGround)) {}

CSummaryEditDlg::~CSummaryEditDlg() {
    ::DeleteObject(m_hReadOnlyBrush);
    ::DeleteObject(m_hEditBrush);
    // m_attached is set only in OnInitDialog, so a page that was never created has nothing to
    // detach.
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CSummaryEditDlg::CreatePage(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL CSummaryEditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::GetUIFactory(factory) && factory)
        if (HFONT font = factory->GetFont(30000, 0))
            for (int id : {int(IDC_READONLY), int(IDC_SAVE), int(IDC_TEXT)})
                ::SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::SendDlgItemMessageW(m_hWnd, IDC_TEXT, EM_SETBKGNDCOLOR, 0, kReadOnlyGround);
    ::SendDlgItemMessageW(m_hWnd, IDC_READONLY, BM_SETCHECK, BST_CHECKED, 0);
    // Places the controls and records the size WM_PAINT uses, without waiting for a later WM_SIZE.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    Layout(client.right, client.bottom);
    return TRUE;
}

std::wstring CSummaryEditDlg::Text() const { return WindowText(::GetDlgItem(m_hWnd, IDC_TEXT)); }

// Changes the look and the flag only. Callers that leave editing save afterwards, which works
// because Text() reads the control whether or not it is read-only.
void CSummaryEditDlg::SetEditing(bool on) {
    ::SendDlgItemMessageW(m_hWnd, IDC_READONLY, BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
    ::SendDlgItemMessageW(m_hWnd, IDC_TEXT, EM_SETREADONLY, on ? FALSE : TRUE, 0);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDC_SAVE), on ? SW_SHOW : SW_HIDE);
    m_bEditing = on ? 1 : 0;
    ::SendDlgItemMessageW(m_hWnd, IDC_TEXT, EM_SETBKGNDCOLOR, 0, on ? kEditGround : kReadOnlyGround);
    ::InvalidateRect(::GetDlgItem(m_hWnd, IDC_TEXT), nullptr, TRUE);
}

void CSummaryEditDlg::SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey) {
    // The keys still name the previous record here, so its edit has to be saved before they are
    // replaced.
    if (m_bEditing) {
        SetEditing(false);
        SaveSummary(m_sVunGuid, m_sLiterGuid);
    }
    std::shared_ptr<SLiteratureInfo> record;
    const int r = ISwitchboard::Instance().GetLiteratureInfo(record, unitKey, CurrentUser(), literatureKey, -1, -1);
    m_sVunGuid = unitKey;
    if (r != 0 || !record) {
        // Nothing of the record shown before stays under the new key.
        m_pLiterature.reset();
        // With an empty key SaveSummary returns at once and the notice handler ignores changes.
        m_sLiterGuid.clear();
        ::SetDlgItemTextW(m_hWnd, IDC_TEXT, L"");
        return;
    }
    m_pLiterature = record;
    ::SetDlgItemTextW(m_hWnd, IDC_TEXT, record->sSummary.c_str());
    m_sLiterGuid = literatureKey;
}

int CSummaryEditDlg::SaveSummary(const std::wstring& unitKey, const std::wstring& literatureKey) {
    if (literatureKey.empty()) return 0;
    const std::wstring text = Text();
    // The shortcut applies only if the loaded record is the one being saved; under another key the
    // text is sent without comparison.
    if (m_pLiterature && SameKey(m_pLiterature->sLiterGuid, literatureKey) && m_pLiterature->sSummary == text) return 0;
    auto change = std::make_shared<SLiteratureInfo>();
    change->sLiterGuid = literatureKey;
    change->sSummary = text;
    change->nMask = kSummaryBit;
    change->nMask2 = 0;
    ISwitchboard& sb = ISwitchboard::Instance();
    const int r = sb.UpdateLiteratureInfo(change, unitKey, CurrentUser(), literatureKey);
    if (r != 0) {
        const std::wstring why = sb.GetLastErrorText();
        ::MessageBoxW(m_hWnd, why.c_str(), L"保存摘要", MB_ICONINFORMATION);
        return r;
    }
    // The written text becomes the new value to compare with, so saving it again sends no second
    // request.
    if (m_pLiterature && SameKey(m_pLiterature->sLiterGuid, literatureKey)) m_pLiterature->sSummary = text;
    return 0;
}

// The direction comes from m_bEditing, not from the box's tick; SetEditing then sets the tick to
// match.
void CSummaryEditDlg::OnReadOnlyClicked() {
    if (m_bEditing) {
        SetEditing(false);
        SaveSummary(m_sVunGuid, m_sLiterGuid);
    } else {
        SetEditing(true);
    }
}

void CSummaryEditDlg::OnSaveClicked() {
    // Without this test a click outside editing would start it, since OnReadOnlyClicked toggles.
    if (!m_bEditing) return;
    ::SendDlgItemMessageW(m_hWnd, IDC_READONLY, BM_SETCHECK, BST_CHECKED, 0);
    OnReadOnlyClicked();
}

void CSummaryEditDlg::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter || !m_hWnd || !m_bEditing || m_sLiterGuid.empty() || !SameKey(liter->sLiterGuid, m_sLiterGuid)) return;
    // A notice about other fields lacks this bit, and taking its sSummary would overwrite what is
    // being typed.
    if (!(liter->nMask & kSummaryBit)) return;
    ::SetDlgItemTextW(m_hWnd, IDC_TEXT, liter->sSummary.c_str());
}

void CSummaryEditDlg::Layout(int w, int h) {
    m_nClientWidth = w;
    m_nClientHeight = h;
    // The size is recorded even when minimised, but the controls stay where they were.
    if (::IsIconic(m_hWnd)) return;
    ::MoveWindow(::GetDlgItem(m_hWnd, IDC_TEXT), 1, 28, std::max(0, w - 2), std::max(0, h - 29), TRUE);
    // The frame runs one pixel outside the text. At 300 by 200 the text covers x 1 to 298 and y 28
    // to 198, while the frame's lines fall on x 0 and 299, y 27 and 199.
    m_rcFrame = RECT{0, 27, w, h};
    const RECT box = ChildRect(m_hWnd, ::GetDlgItem(m_hWnd, IDC_READONLY));
    ::MoveWindow(::GetDlgItem(m_hWnd, IDC_SAVE), box.right + 20, 0, 80, 27, TRUE);
}

LRESULT CSummaryEditDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            Layout(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        // WM_PAINT fills the whole client area, so erasing first would only add flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            RECT all{0, 0, m_nClientWidth, m_nClientHeight};
            ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(160, 160, 160));
            HGDIOBJ oldPen = ::SelectObject(dc, pen);
            HGDIOBJ oldBrush = ::SelectObject(dc, GetStockObject(NULL_BRUSH));
            ::Rectangle(dc, m_rcFrame.left, m_rcFrame.top, m_rcFrame.right, m_rcFrame.bottom);
            ::SelectObject(dc, oldBrush);
            ::SelectObject(dc, oldPen);
            ::DeleteObject(pen);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        case WM_COMMAND:
            if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_READONLY) {
                OnReadOnlyClicked();
                return 0;
            }
            if (HIWORD(w) == BN_CLICKED && LOWORD(w) == IDC_SAVE) {
                OnSaveClicked();
                return 0;
            }
            break;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            // The text keeps the ground it was given (read-only grey or the editing one).
            if (reinterpret_cast<HWND>(l) == ::GetDlgItem(m_hWnd, IDC_TEXT)) {
                ::SetBkColor(reinterpret_cast<HDC>(w), m_bEditing ? kEditGround : kReadOnlyGround);
                return reinterpret_cast<LRESULT>(m_bEditing ? m_hEditBrush : m_hReadOnlyBrush);
            }
            (void)r;
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
