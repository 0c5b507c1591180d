// The save-to-note window.

#include "Code/CiteForge/Dialogs/WndSaveToNote.h"

#include <algorithm>
#include <set>

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Windows.h"

namespace citeforge {
namespace {

constexpr int kCollectNote = 611;
// Set only while a DoModal runs; null otherwise.
CWndSaveToNote* g_shown = nullptr;

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    // Gives null both for a missing control and for one of another type, so callers need a single
    // check.
    return std::dynamic_pointer_cast<T>(c);
}

// Units oldest first (by their creation-time text).
bool UnitCreateTimeLess(const std::shared_ptr<SVunInfo>& a, const std::shared_ptr<SVunInfo>& b) {
    // Compares the times as text, so the order is by age only where the text sorts that way. Both
    // pointers are dereferenced: null entries must be gone before sorting.
    return a->sCreateTime < b->sCreateTime;
}

}  // namespace

// The popups are built from m_user, not from the moved-from parameter, so m_user has to stay
// declared before them in the class.
CWndSaveToNote::CWndSaveToNote(ISwitchboard& sb, std::wstring user)
    : m_sb(sb), m_user(std::move(user)), m_addLabel(sb, m_user), m_labelList(sb, m_user) {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::Instance().GetUIFactory(factory) && factory)
        m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
    // From here on notices can arrive before DoModal has set a note, which is why the notice
    // handlers test m_note first.
    m_sb.AttachDataNotice(this);
}

CWndSaveToNote::~CWndSaveToNote() { m_sb.DetachDataNotice(this); }

CWndSaveToNote* CWndSaveToNote::Shown() { return g_shown; }

std::shared_ptr<Oru::ICtrlUnit> CWndSaveToNote::Ctrl(int id) const {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_window) m_window->FindCtrl(c, id);
    return c;
}

// The map's keys are list positions from 0 up; a selection that is not among them, or a missing
// combo box, yields keep unchanged.
std::wstring CWndSaveToNote::UnitOfSelection(const std::wstring& keep) const {
    auto combo = As<Oru::ICtrlComBox>(Ctrl(kUnits));
    if (!combo) return keep;
    const auto found = m_unitMap.find(combo->GetCurSel());
    return found == m_unitMap.end() ? keep : found->second;
}

// The caller's pending list is borrowed, not copied, and must outlive the modal run. Every path
// returns 0, so the message box alone tells the user whether the note was stored; without a
// window, note or list nothing is shown at all.
int CWndSaveToNote::DoModal(HWND parent, std::shared_ptr<SNoteInfo> note, std::vector<std::wstring>* pendingLabels) {
    m_note = std::move(note);
    m_pendingLabels = pendingLabels;
    if (!m_window || !m_note || !m_pendingLabels) return 0;
    if (IsNew()) {
        m_addLabel.SetCallbacks([this](const std::wstring& l) { return AddPendingLabel(l); },
                                [this](const std::wstring& l) { RemovePendingLabel(l); });
        m_labelList.m_onRemove = [this](const std::wstring& l) { RemovePendingLabel(l); };
    }
    // The previous value is put back afterwards, so a window opened while another one is running
    // hands Shown back to the outer one.
    CWndSaveToNote* const outer = g_shown;
    g_shown = this;
    const int result = m_window->DoModal(parent, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, WS_EX_TOPMOST,
                                         nullptr);
    g_shown = outer;
    if (result != 1) return 0;
    if (auto title = Ctrl(kTitle)) m_note->sTitle = title->GetText();
    m_note->sVunGuid = UnitOfSelection(m_note->sVunGuid);
    // A copy, so that changes to the pending list while AddNote runs cannot alter the vector it
    // was given.
    const std::vector<std::wstring> labels = *m_pendingLabels;
    HWND owner = GetActiveWindow();
    // Without a unit the data layer is not called and rc is set to -1. The branch below then
    // leaves the reason out, as the last error text would belong to some other call.
    const int rc = m_note->sVunGuid.empty() ? -1 : m_sb.AddNote(m_note, labels, m_note->sVunGuid, m_user, 1);
    if (rc == 0) {
        MessageBoxW(owner, L"添加笔记到学习单元成功", L"提示", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
        CollectTextOperation(kCollectNote, m_note->sTxtContent);
    } else {
        const std::wstring why = rc == -1 ? std::wstring() : m_sb.GetLastErrorText();
        MessageBoxW(owner, (L"添加笔记到学习单元失败" + (why.empty() ? std::wstring() : L"：" + why)).c_str(), L"提示",
                    MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
    }
    return 0;
}

void CWndSaveToNote::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    if (!window) return;
    if (HWND h = window->GetHWND()) {
        SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    if (auto title = Ctrl(kTitle)) title->SetText(m_note->sTitle.c_str());
    if (auto source = Ctrl(kSource)) source->SetText(m_note->sNoteSource.c_str());
    // The unit is settled before any label is loaded: LoadNoteLabels queries by it, and
    // OnAddLabelNotice drops labels whose unit differs from the note's.
    if (auto combo = As<Oru::ICtrlComBox>(Ctrl(kUnits))) {
        m_unitMap.clear();
        RecordList<SVunInfo> units;
        if (m_sb.GetAllVun(units, m_user, -1) == 0) {
            units.erase(std::remove(units.begin(), units.end(), nullptr), units.end());
            std::sort(units.begin(), units.end(), UnitCreateTimeLess);
            std::wstring items;
            // Stays 0 when no unit matches. With units A, B, C and a note in C it becomes 2; with
            // a note in an unlisted unit the list opens on A.
            int selected = 0;
            for (size_t i = 0; i < units.size(); ++i) {
                // A name is one item of the list: its separator cannot be part of it.
                std::wstring name = units[i]->sVunName;
                std::replace(name.begin(), name.end(), L'|', L'¦');
                items += name + L"|";
                // The key must equal the item's position in the combo box. A name "a|b" left as it
                // is would make two items and shift the units after it by one against this map.
                m_unitMap[static_cast<int>(i)] = units[i]->sVunGuid;
                if (units[i]->sVunGuid == m_note->sVunGuid) selected = static_cast<int>(i);
            }
            if (!units.empty() && combo->SetItems(items.c_str())) {
                // Opens on the caller's unit, else the first, which the note then goes to.
                combo->SetCurSel(selected);
                m_note->sVunGuid = m_unitMap[selected];
            }
        }
    }
    LoadNoteLabels();
    // A note being written shows the labels chosen for it so far.
    if (IsNew())
        for (const auto& label : *m_pendingLabels) OnAddLabelNotice(label, m_note->sNoteGuid, m_note->sVunGuid, L"");
    // Needed even though each added label lays out the row: a stored note, or a new one without
    // pending labels, has had no such pass yet.
    LayoutLabelRow();
    window->PostRelayout(1);
}

// Empties the row before filling it, so a repeated call does not double the labels. A note without
// GUID, or a failed query, leaves the row empty.
void CWndSaveToNote::LoadNoteLabels() {
    auto row = As<Oru::ICtrlContainer>(Ctrl(kLabelRow));
    if (!row) return;
    row->RemoveAllChildren();
    RecordList<SLabelInfo> labels;
    if (m_note->sNoteGuid.empty() ||
        m_sb.GetLabelInfoByNote(labels, m_note->sVunGuid, m_user, m_note->sNoteGuid, -1) != 0)
        return;
    for (const auto& l : labels) {
        if (!l) continue;
        std::shared_ptr<Oru::ICtrlUnit> item;
        row->AddWidget(item, -1, kLabelItem);
        if (item) item->SetText(l->sLabelText.c_str());
    }
    row->LayoutChildren();
}

// Decides which labels fit by adding up their widths against the width of the row's parent. With a
// parent 400 wide and three labels the limit is 400 - 6 - 50 = 344; widths 150, 150 and 100 sum to
// 150, 300 and 400, so the third is hidden and listed for the popup.
void CWndSaveToNote::LayoutLabelRow() {
    auto rowUnit = Ctrl(kLabelRow);
    auto row = As<Oru::ICtrlContainer>(rowUnit);
    if (!row) return;
    row->LayoutChildren();
    m_hiddenLabels.clear();
    std::shared_ptr<Oru::ICtrlUnit> parentUnit;
    rowUnit->GetParent(parentUnit);
    if (!parentUnit) return;
    RECT box{};
    parentUnit->GetRect(&box, 0);
    // Without a size there is nothing to measure against; the labels keep their visibility and the
    // hidden list stays empty.
    if (IsRectEmpty(&box)) return;
    const int n = row->GetChildCount(0);
    const int limit = (box.right - box.left) - 2 * n - 50;
    int sum = 0;
    bool hiding = false;
    for (int i = 0; i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        row->GetChildAt(item, i);
        if (!item) continue;
        RECT size{};
        item->GetRect(&size, 4);
        sum += size.right - size.left;
        // A sum equal to the limit already hides. The flag is never taken back within a pass, so a
        // narrow label after a hidden one is hidden too and the visible ones are an unbroken run
        // from the start.
        if (sum >= limit) hiding = true;
        item->Show(hiding ? FALSE : TRUE, FALSE, FALSE);
        if (hiding) m_hiddenLabels.push_back(item->GetText());
    }
    auto parent = As<Oru::ICtrlContainer>(parentUnit);
    std::shared_ptr<Oru::ICtrlUnit> more;
    if (parent) parent->FindChild(more, kMoreLabels, FALSE);
    if (more) more->Show(m_hiddenLabels.empty() ? FALSE : TRUE, FALSE, FALSE);
    // Comes last, because showing or hiding the more-labels control changes what the parent has to
    // arrange.
    if (parent) parent->LayoutChildren();
}

void CWndSaveToNote::Reactivate() {
    // The popup is gone: the window it was opened from takes the keyboard again.
    if (m_popupOwner && IsWindow(m_popupOwner)) SetActiveWindow(m_popupOwner);
}

// Repaints the window the popup was opened from as well as this one. The stored handle outlives
// the popup, so it is checked with IsWindow before use.
void CWndSaveToNote::InvalidatePopupOwner() {
    if (m_popupOwner && IsWindow(m_popupOwner)) InvalidateRect(m_popupOwner, nullptr, FALSE);
    if (HWND h = m_window ? m_window->GetHWND() : nullptr) InvalidateRect(h, nullptr, FALSE);
}

int CWndSaveToNote::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                                  LPARAM) {
    if (!m_note) return 0;
    if (event == Oru::UIEVENT_RECT_CHANGED) {
        LayoutLabelRow();
        return 1;
    }
    if (event == Oru::UIEVENT_COMBO_SEL_CHANGE && ctrl && ctrl->GetID() == kUnits) {
        // From now on label notices are matched against the newly chosen unit.
        m_note->sVunGuid = UnitOfSelection(m_note->sVunGuid);
        return 0;
    }
    if (event != Oru::UIEVENT_COMMAND || !ctrl) return 0;
    if (wParam == kRemoveLabel) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        ctrl->GetParent(item);
        if (!item) return 1;
        // The button carries no label itself; its parent item's text identifies the label. The
        // text is copied because the item is removed from the row further down.
        const std::wstring label = item->GetText();
        // A note being written has only its pending list: nothing is stored to take back.
        if (IsNew()) RemovePendingLabel(label);
        else if (m_sb.DeleteLabel(label, m_note->sNoteGuid, m_note->sVunGuid, m_user) == 0)
            OnDeleteLabelNotice(label, m_note->sNoteGuid, m_note->sVunGuid, L"");
        return 1;
    }
    HWND window = m_window->GetHWND();
    if (wParam == kMoreLabels) {
        // Taken before the popup opens, since Reactivate needs the window that was active until
        // then.
        m_popupOwner = GetActiveWindow();
        RECT r{};
        ctrl->GetRect(&r, 1);
        // The popup hangs from the control's lower left corner. A control with left 40 and bottom
        // 120, in a window whose client area starts at (300, 200), puts it at (340, 320); the
        // add-label popup below opens 2 lower.
        POINT p{r.left, r.bottom};
        ClientToScreen(window, &p);
        m_labelList.Show(m_popupOwner, p.x, p.y, m_note->sNoteGuid, m_note->sVunGuid, m_hiddenLabels);
        Reactivate();
        return 0;
    }
    if (wParam == kAddLabel) {
        m_popupOwner = GetActiveWindow();
        RECT r{};
        ctrl->GetRect(&r, 1);
        POINT p{r.left, r.bottom + 2};
        ClientToScreen(window, &p);
        // Stays empty for a stored note; only a new note has pending labels to hand to the popup.
        std::set<std::wstring> pending;
        if (IsNew()) pending.insert(m_pendingLabels->begin(), m_pendingLabels->end());
        m_addLabel.Show(m_popupOwner, p.x, p.y, m_note->sNoteGuid, m_note->sVunGuid, pending);
        Reactivate();
        return 1;
    }
    return 0;
}

// Relies on the note and list set by DoModal. A label already pending is ignored, so it gets no
// second item in the row, and the answer is 1 either way.
int CWndSaveToNote::AddPendingLabel(const std::wstring& label) {
    if (std::find(m_pendingLabels->begin(), m_pendingLabels->end(), label) == m_pendingLabels->end()) {
        OnAddLabelNotice(label, m_note->sNoteGuid, m_note->sVunGuid, L"");
        m_pendingLabels->push_back(label);
    }
    return 1;
}

int CWndSaveToNote::RemovePendingLabel(const std::wstring& label) {
    // The row is updated before the erase, so a label that refers to an element of the pending
    // list is still valid while it is used.
    OnDeleteLabelNotice(label, m_note->sNoteGuid, m_note->sVunGuid, L"");
    const auto found = std::find(m_pendingLabels->begin(), m_pendingLabels->end(), label);
    if (found != m_pendingLabels->end()) m_pendingLabels->erase(found);
    return 1;
}

void CWndSaveToNote::OnAddLabelNotice(Text label, Text noteGuid, Text vunGuid, Text) {
    // A new note passes this test with its empty GUID, which is how the pending-label methods use
    // this handler for the row as well.
    if (!m_note || vunGuid != m_note->sVunGuid || noteGuid != m_note->sNoteGuid) return;
    auto row = As<Oru::ICtrlContainer>(Ctrl(kLabelRow));
    if (!row) return;
    std::shared_ptr<Oru::ICtrlUnit> item;
    row->AddWidget(item, -1, kLabelItem);
    if (item) item->SetText(label.c_str());
    LayoutLabelRow();
    InvalidatePopupOwner();
}

void CWndSaveToNote::OnDeleteLabelNotice(Text label, Text noteGuid, Text vunGuid, Text) {
    if (!m_note || vunGuid != m_note->sVunGuid || noteGuid != m_note->sNoteGuid) return;
    auto row = As<Oru::ICtrlContainer>(Ctrl(kLabelRow));
    if (!row) return;
    for (int i = 0, n = row->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        row->GetChildAt(item, i);
        if (item && label == item->GetText()) {
            row->RemoveChild(item);
            // Stops at the first match: after the removal the later positions have moved and n no
            // longer fits the row.
            break;
        }
    }
    // The freed width may let a hidden label appear, so the fit is worked out again.
    LayoutLabelRow();
    InvalidatePopupOwner();
}

}  // namespace citeforge
