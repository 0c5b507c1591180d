// The record comparison dialog.

#include "Code/CiteForge/Dialogs/CompareDlg.h"

#include "Code/CiteForge/Compare/FieldLabels.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

constexpr int kLeftUnit = 1024, kRightUnit = 1025, kLeftList = 1031, kRightList = 1032, kSave = 228;
// Both viewers get this same id; their notifications are told apart by the side index captured in
// each callback, not by the id.
constexpr UINT kViewerId = 239;
constexpr wchar_t kCaption[] = L"更新题录";

// Removes just the character U+0020, so a title of three spaces counts as empty in Save while one
// made of other white space does not.
std::wstring WithoutBlanks(std::wstring s) {
    std::erase(s, L' ');
    return s;
}

}  // namespace

CCompareDlg::CCompareDlg(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {
    // Starts both sides without presence bits, so HasChanges is false for a record that SetPair
    // could not replace.
    for (auto& s : m_side) s.record->nMask = s.record->nMask2 = 0;
}

void CCompareDlg::SetPair(const std::wstring& leftVun, const std::wstring& leftGuid, const std::wstring& rightVun,
                          const std::wstring& rightGuid) {
    m_side[0].vun = leftVun;
    m_side[0].guid = leftGuid;
    m_side[1].vun = rightVun;
    m_side[1].guid = rightGuid;
    for (auto& s : m_side) {
        auto record = std::make_shared<SLiteratureInfo>();
        // The record is read into a new object and adopted only on success with a non-null result;
        // otherwise the side keeps the record it has, so `record` is never null.
        if (m_sb.GetLiteratureInfo(record, s.vun, m_user, s.guid, -1, -1) == 0 && record) s.record = record;
    }
}

INT_PTR CCompareDlg::DoModal(HWND owner) {
    // The object travels as the dialog parameter and comes back through DialogObject in
    // DialogProc. The call is modal, so `this` has to live until it returns.
    return DialogBoxParamW(DialogModule(), MAKEINTRESOURCEW(IDD), owner, &CCompareDlg::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void CCompareDlg::OnInitDialog() {
    const int placeholders[2] = {kLeftList, kRightList};
    for (int i = 0; i < 2; ++i) {
        SSide& s = m_side[i];
        HWND holder = GetDlgItem(m_hWnd, placeholders[i]);
        RECT client{}, placed{};
        GetClientRect(holder, &client);
        // The template's placeholder only marks the place. Its screen rectangle is converted to
        // client coordinates of the dialog and must be read before the control is destroyed; the
        // viewer then takes that spot.
        GetWindowRect(holder, &placed);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&placed), 2);
        DestroyWindow(holder);
        s.viewer.Create(m_hWnd, placed, kViewerId);
        // The callback keeps `this` and the side index. The viewers are members of the same
        // object, so the captured pointer stays valid as long as they do.
        s.viewer.SetNotifyCallback([this, i](int row, int kind, const std::wstring& text) {
            return i == 0 ? OnLeftNotify(row, kind, text) : OnRightNotify(row, kind, text);
        });
        s.viewer.InsertColumn(0, L"字段", LVCFMT_LEFT, 100);
        s.viewer.InsertColumn(1, L"内容", LVCFMT_LEFT, 222);
        s.viewer.SetEditable(1);
        s.viewer.SetRecords(s.vun, s.record, 5);
        // SWP_NOMOVE makes the zero position meaningless; only the placeholder's size is applied.
        SetWindowPos(s.viewer.Window(), nullptr, 0, 0, placed.right - placed.left, placed.bottom - placed.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CentreOnDesktop(m_hWnd);
    const int units[2] = {kLeftUnit, kRightUnit};
    for (int i = 0; i < 2; ++i) {
        SSide& s = m_side[i];
        std::shared_ptr<SVunInfo> vun;
        std::wstring name;
        // A unit that cannot be read leaves the name empty, and the label is shown without one.
        if (m_sb.GetVun(vun, s.vun, m_user, 4, 0) == 0 && vun) name = vun->sVunName;
        SetDlgItemTextW(m_hWnd, units[i], vemo::text::FormatW(L"学习单元：%s", name.c_str()).c_str());
        s.viewer.ShowLiterature(m_sb, m_user, s.vun, s.guid);
        // Cleared after the viewer is filled, so bits left by reading or displaying the record do
        // not count as edits.
        s.record->nMask = s.record->nMask2 = 0;
    }
}

int CCompareDlg::OnNotify(int side, int row, int kind, const std::wstring& text) {
    SSide& s = m_side[side];
    return ApplyViewerNotify(s.viewer, s.vun, s.record, row, kind, text);
}

bool CCompareDlg::HasChanges(int side) const {
    const auto& r = *m_side[side].record;
    return r.nMask != 0 || r.nMask2 != 0;
}

bool CCompareDlg::Save() {
    // Ending the running edit comes first, since its text reaches the record through OnNotify; the
    // title check and the masks below would otherwise miss it.
    for (auto& s : m_side) s.viewer.SendMessage(1, 1);
    // Both titles are checked before either record is written, so a refusal on the right side
    // cannot leave the left one already saved. An unchanged side is checked too.
    for (const auto& s : m_side) {
        if (WithoutBlanks(s.record->sTitle).empty()) {
            MessageBoxW(m_hWnd, L"标题不能为空", kCaption, MB_OK | MB_ICONINFORMATION);
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        SSide& s = m_side[i];
        // With an edit on the left only, the right record has both masks 0 and is not sent.
        if (!HasChanges(i)) continue;
        if (m_sb.UpdateLiteratureInfo(s.record, s.vun, m_user, L"") != 0) {
            const std::wstring why = m_sb.GetLastErrorText();
            MessageBoxW(m_hWnd, why.c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
        } else {
            // Only a successful update clears the masks; after a failure they stay set while the
            // loop goes on to the other side.
            s.record->nMask = s.record->nMask2 = 0;
        }
    }
    EndDialog(m_hWnd, IDOK);
    return true;
}

void CCompareDlg::OnCancel() {
    // As in Save, a cell still being edited has to reach the record before the masks are tested.
    for (auto& s : m_side) s.viewer.SendMessage(1, 1);
    if ((HasChanges(0) || HasChanges(1)) &&
        MessageBoxW(m_hWnd, L"是否保存编辑过的题录信息再退出？", L"提示", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A completed Save has already ended the dialog with IDOK, so the IDCANCEL below must not
        // run. A save refused for an empty title falls through and closes without writing.
        if (Save()) return;
    }
    EndDialog(m_hWnd, IDCANCEL);
}

INT_PTR CALLBACK CCompareDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = DialogObject<CCompareDlg>(h, m, l);
    // Without an object yet there is nothing to dispatch to, and the message gets its default
    // handling.
    if (!self) return FALSE;
    if (m == WM_INITDIALOG) {
        self->m_hWnd = h;
        self->OnInitDialog();
        return TRUE;
    }
    if (m == WM_COMMAND) {
        switch (LOWORD(w)) {
            case kSave:
                self->Save();
                return TRUE;
            case IDCANCEL:
                self->OnCancel();
                return TRUE;
            default:
                break;
        }
    }
    return FALSE;
}

}  // namespace citeforge
