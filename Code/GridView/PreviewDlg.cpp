#include "Code/GridView/PreviewDlg.h"

#include <cwctype>

#include "Code/GridView/FieldTables.h"
#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/HeaderCtrlEx.h"
#include "Code/GridView/RecordFieldIds.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace GridView {

namespace {

constexpr int kLinkField = 0;
constexpr int kTitleField = 6;
constexpr int32_t kLockedBit = 0x80;

std::wstring User() { return ZySysUser::Instance().GetUser(); }

bool SameKey(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

}  // namespace

CPreviewDlg::CPreviewDlg() : CDialog(IDD) {}

CPreviewDlg::~CPreviewDlg() {
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CPreviewDlg::CreatePage(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL CPreviewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT rect{};
    if (HWND placeholder = ::GetDlgItem(m_hWnd, IDC_PLACEHOLDER)) {
        ::GetWindowRect(placeholder, &rect);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rect) + 1);
        ::DestroyWindow(placeholder);
    }
    m_view.Create(m_hWnd, &rect, IDC_PLACEHOLDER);
    m_view.InsertColumn(0, L"字段", 0, 100);
    m_view.AddLinkToolTip();
    m_view.SetEditable(1);
    m_view.InsertColumn(1, L"内容", 0, 1000);
    m_view.List().InsertItem(0, L"文献类型", -1, 0, MLF_DROPLIST);
    m_view.SetNotifyCallback([this](unsigned row, EMulLineListCtrlNotify code, std::wstring text) {
        const int r = OnListNotify(row, code, text);
        if (m_observer) m_observer(row, code, text);
        return r;
    });
    HWND lock = ::GetDlgItem(m_hWnd, IDC_LOCK);
    ::SendMessageW(lock, BM_SETCHECK, m_nInitialLock ? BST_CHECKED : BST_UNCHECKED, 0);
    RECT box{};
    ::GetWindowRect(lock, &box);
    POINT bottom{box.left, box.bottom};
    ::ScreenToClient(m_hWnd, &bottom);
    m_nListTop = bottom.y + 5;
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::GetUIFactory(factory) && factory)
        if (HFONT font = factory->GetFont(30000, 0)) ::SendMessageW(lock, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
    return TRUE;
}

bool CPreviewDlg::LockChecked() const {
    return m_hWnd && ::SendDlgItemMessageW(m_hWnd, IDC_LOCK, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CPreviewDlg::SetLiterature(const std::wstring& unitKey, const std::wstring& literatureKey, int endEdit) {
    if (endEdit && m_view.m_hWnd) ::SendMessageW(m_view.m_hWnd, kEndInPlaceEdit, 1, 1);
    m_sVunGuid = unitKey;
    m_sLiterGuid = literatureKey;
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureInfo> record;
    if (const int r = sb.GetLiteratureInfo(record, m_sVunGuid, User(), m_sLiterGuid, -1, -1); r != 0 || !record)
        return r ? r : -1;
    NormalizeRecordType(record->sStyle);
    const int type = static_cast<int>(std::wcstol(record->sStyle.c_str(), nullptr, 10));
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureAppendix(relate, m_sVunGuid, User(), record->sLiterGuid, -1) == 0 && relate && m_hWnd)
        ::SendDlgItemMessageW(m_hWnd, IDC_LOCK, BM_SETCHECK, relate->nLocked ? BST_CHECKED : BST_UNCHECKED, 0);
    m_view.FillFields(record, type);
    m_view.List().Relayout();
    m_view.List().RevertEditor(record);
    return 0;
}

int CPreviewDlg::OnListNotify(unsigned int row, EMulLineListCtrlNotify code, std::wstring text) {
    if (code == MLN_VALUECHANGED) CommitFieldEdit(text, row);
    return 1;
}

void CPreviewDlg::CommitFieldEdit(const std::wstring& text, unsigned int row) {
    if (m_sLiterGuid.empty()) return;
    const int r = static_cast<int>(row);
    const std::wstring label = m_view.GetCellText(r, 0);
    const auto& table = GetFieldKeyTable();
    auto key = table.find(label);
    if (key == table.end()) return;
    const int field = key->second.number;
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, m_sVunGuid, User(), m_sLiterGuid, -1, -1) != 0 || !record) return;
    // An unchanged value (a click into the cell and away) writes nothing and keeps the lock.
    std::wstring stored = ReadRecordField(*record, field);
    if (m_view.List().GetCellFlags(r, 1) & MLF_MULTIVALUE) {
        std::vector<std::wstring> values;
        stored = SplitMultiValue(stored, L";", values);
    }
    if (stored == text) return;
    record->nMask = 0;
    record->nMask2 = 0;
    WriteRecordField(*record, field, text);
    std::wstring title = record->sTitle;
    std::erase(title, L' ');
    if (title.empty()) {
        ::MessageBoxW(m_hWnd, L"标题不能为空", L"更新题录", MB_ICONINFORMATION);
        SetLiterature(m_sVunGuid, m_sLiterGuid, 0);
        return;
    }
    if (sb.UpdateLiteratureInfo(record, m_sVunGuid, User(), L"") != 0) {
        const std::wstring why = sb.GetLastErrorText();
        ::MessageBoxW(m_hWnd, why.c_str(), nullptr, MB_ICONINFORMATION);
        ReloadRow(row);
        return;
    }
    SetLocked(0);
    if (field == kLinkField) sb.DeletePushInfo(m_sVunGuid, User(), record->sLiterGuid);
    (void)kTitleField;
}

void CPreviewDlg::ReloadRow(unsigned int) {
    // The rows are refreshed from the stored record, the failed one with them.
    SetLiterature(m_sVunGuid, m_sLiterGuid, 0);
}

void CPreviewDlg::SetLocked(int locked) {
    auto relate = std::make_shared<SLiteratureRelate>();
    relate->sLiterGuid = m_sLiterGuid;
    relate->nLocked = locked;
    relate->nMask = kLockedBit;
    ISwitchboard& sb = ISwitchboard::Instance();
    const bool ok = sb.UpdateLiteratureAppendix(relate, m_sVunGuid, User(), L"", 1) == 0;
    if (!ok) {
        const std::wstring why = sb.GetLastErrorText();
        ::MessageBoxW(m_hWnd, why.c_str(), nullptr, MB_ICONINFORMATION);
    }
    const bool checked = ok ? locked != 0 : locked == 0;
    if (m_hWnd) ::SendDlgItemMessageW(m_hWnd, IDC_LOCK, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CPreviewDlg::OnLockClicked() { SetLocked(LockChecked() ? 1 : 0); }

void CPreviewDlg::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter || m_sLiterGuid.empty() || !SameKey(liter->sLiterGuid, m_sLiterGuid)) return;
    SetLiterature(m_sVunGuid, m_sLiterGuid, 0);
}

void CPreviewDlg::OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> relate) {
    if (!relate || !m_hWnd || m_sLiterGuid.empty() || !SameKey(relate->sLiterGuid, m_sLiterGuid)) return;
    const bool checked = LockChecked();
    if (checked && relate->nLocked == 0)
        ::SendDlgItemMessageW(m_hWnd, IDC_LOCK, BM_SETCHECK, BST_UNCHECKED, 0);
    else if (!checked && relate->nLocked != 0)
        ::SendDlgItemMessageW(m_hWnd, IDC_LOCK, BM_SETCHECK, BST_CHECKED, 0);
}

void CPreviewDlg::Layout(int cx, int cy) {
    if (!m_view.m_hWnd) return;
    HWND header = m_view.GetHeaderHwnd();
    HDITEMW item{};
    item.mask = HDI_WIDTH;
    ::SendMessageW(header, HDM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    HDITEMW second{};
    second.mask = HDI_WIDTH;
    second.cxy = std::max(0, cx - item.cxy - 25);
    ::SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&second));
    ::SetWindowPos(m_view.m_hWnd, nullptr, 5, m_nListTop, cx - 5, cy - m_nListTop, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_view.m_hWnd, nullptr, FALSE);
}

LRESULT CPreviewDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            Layout(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        case WM_COMMAND:
            if (LOWORD(w) == IDC_LOCK && HIWORD(w) == BN_CLICKED) {
                OnLockClicked();
                return 0;
            }
            break;
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG: {
            CDialog::WindowProc(m, w, l);
            SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
