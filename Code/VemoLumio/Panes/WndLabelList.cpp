/*
 * Fills a skin container with one row per label, runs it as a modal pop-up and removes labels
 * while it is up. ShowLabels rebuilds the rows and records each row's id in m_rows; the skin
 * window reports clicks to OnNotifyEvent, which reads the label from the clicked row and deletes
 * it. The note's GUID, unit and position id are kept between showings and decide how a deletion is
 * carried out, so ShowLabels must have set them before a click is handled.
 */
#include "Code/VemoLumio/Panes/WndLabelList.h"

#include <algorithm>

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

constexpr size_t kShownRows = 5;

}  // namespace

// Without a factory m_window stays null, and ShowLabels then returns 1 without showing anything.
CWndLabelList::CWndLabelList() {
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
}

CWndLabelList::~CWndLabelList() = default;

// A failed lookup leaves unit null and the cast passes that on, so callers test the result.
std::shared_ptr<Oru::ICtrlContainer> CWndLabelList::RowContainer() {
    std::shared_ptr<Oru::ICtrlUnit> unit;
    if (m_window) m_window->FindCtrl(unit, kRows);
    return std::dynamic_pointer_cast<Oru::ICtrlContainer>(unit);
}

int CWndLabelList::ShowLabels(HWND parent, int x, int y, const std::wstring& noteGuid, const std::wstring& unitGuid,
                              const std::set<std::wstring>& labels) {
    if (!m_window) return 1;
    auto rows = RowContainer();
    if (rows) rows->RemoveAllChildren();
    // A new unit forgets the kept note, so the comparison below fails and the note is read again
    // even under the same GUID.
    if (unitGuid != m_unitGuid) {
        m_unitGuid = unitGuid;
        m_noteGuid.clear();
        m_posId.clear();
    }
    if (noteGuid != m_noteGuid) {
        std::shared_ptr<SNoteInfo> note;
        if (ISwitchboard::Instance().GetNoteInfo(note, m_unitGuid, ZySysUser::Instance().GetUser(), noteGuid, 0, -1) != 0 ||
            !note)
            return 0;
        m_noteGuid = noteGuid;
        m_posId = note->sPosID;
    }
    m_labels = labels;
    m_rows.clear();
    int width = 0, height = 0, id = 0;
    for (const auto& label : m_labels) {
        std::shared_ptr<Oru::ICtrlUnit> row;
        if (rows) rows->AddWidget(row, ++id, kRowTemplate);
        if (!row) continue;
        row->SetText(label.c_str());
        m_rows[label] = id;
        RECT size{};
        row->GetRect(&size, 4);
        width = std::max(width, static_cast<int>(size.right - size.left));
        // Counted by id: six rows of height 20 give 5 * 25 = 125 here, and the pop-up becomes 130
        // high.
        if (static_cast<size_t>(id) <= kShownRows) height += (size.bottom - size.top) + 5;
    }
    if (rows) rows->LayoutChildren();
    const RECT at{x, y, x + width + 24, y + height + 5};
    m_window->DoModalPopup(parent, WS_POPUP | WS_VISIBLE, 0, &at);
    return 1;
}

std::shared_ptr<Oru::ICtrlUnit> CWndLabelList::DeleteControlOf(const std::wstring& label) {
    auto found = m_rows.find(label);
    auto rows = RowContainer();
    if (found == m_rows.end() || !rows) return nullptr;
    std::shared_ptr<Oru::ICtrlUnit> row, control;
    rows->FindChild(row, found->second, TRUE);
    if (auto inner = std::dynamic_pointer_cast<Oru::ICtrlContainer>(row)) inner->FindChild(control, kDelete, TRUE);
    return control;
}

int CWndLabelList::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT, LPARAM) {
    if (event != Oru::UIEVENT_COMMAND || !ctrl || ctrl->GetID() != kDelete || !m_window) return 1;
    std::shared_ptr<Oru::ICtrlUnit> row;
    ctrl->GetParent(row);
    if (!row) return 1;
    RECT size{};
    // Measured now, because the row is gone by the time the pop-up is shrunk further down.
    row->GetRect(&size, 4);
    const std::wstring label = row->GetText();
    // The row goes only when the label really went: a refusal is told and the row stays.
    if (!m_posId.empty()) {
        ISwitchboard& sb = ISwitchboard::Instance();
        const int rc = sb.DeleteLabel(label, m_noteGuid, m_unitGuid, ZySysUser::Instance().GetUser());
        if (rc != 0) {
            CGlobalRes::Instance().MessageBox(m_window->GetHWND(), (L"删除标签失败：" + sb.GetErrorText(rc)).c_str(),
                                              L"提示", MB_OK | MB_ICONINFORMATION);
            return 1;
        }
    } else if (m_onDelete && m_onDelete(label) == 0) {
        CGlobalRes::Instance().MessageBox(m_window->GetHWND(), L"删除标签失败", L"提示", MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    auto found = m_rows.find(label);
    if (found != m_rows.end()) {
        if (auto rows = RowContainer()) {
            // The other rows keep their ids, so m_rows needs no renumbering.
            rows->RemoveChildById(found->second);
            rows->LayoutChildren();
        }
        m_rows.erase(found);
        m_window->PostRelayout(1);
        if (HWND h = m_window->GetHWND()) {
            RECT r{};
            ::GetWindowRect(h, &r);
            int height = r.bottom - r.top;
            // Tested after the erase: going from six rows to five keeps the height, as the sixth
            // was never counted in it; going from five to four takes off one row and its 5.
            if (m_rows.size() < kShownRows) height -= size.bottom - size.top + 5;
            ::SetWindowPos(h, nullptr, 0, 0, r.right - r.left, std::max(height, 10), SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    // The close is posted, not sent, so this handler finishes before the window acts on it.
    if (m_rows.empty())
        if (HWND h = m_window->GetHWND()) ::PostMessageW(h, WM_CLOSE, 0, 0);
    return 1;
}
