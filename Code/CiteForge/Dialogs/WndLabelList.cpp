// The label list popup.

#include "Code/CiteForge/Dialogs/WndLabelList.h"

#include <algorithm>

#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"

namespace citeforge {
namespace {

constexpr size_t kShownLines = 5;

}  // namespace

CWndLabelList::CWndLabelList(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (CUIFactoryHolder::Instance().GetUIFactory(factory) && factory)
        m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
}

int CWndLabelList::Show(HWND parent, int x, int y, const std::wstring& noteId, const std::wstring& unitId,
                        const std::vector<std::wstring>& labels) {
    if (!m_window) return 0;
    std::shared_ptr<Oru::ICtrlUnit> listUnit;
    m_window->FindCtrl(listUnit, kList);
    auto list = std::dynamic_pointer_cast<Oru::ICtrlContainer>(listUnit);
    if (!list) return 0;
    list->RemoveAllChildren();
    if (unitId != m_unitId) {
        m_unitId = unitId;
        m_noteId.clear();
    }
    if (noteId.empty()) {
        m_noteId.clear();
        m_notePosId.clear();  // a note being written: its removals go to the owner
    } else if (noteId != m_noteId) {
        std::shared_ptr<SNoteInfo> note;
        if (m_sb.GetNoteInfo(note, unitId, m_user, noteId, 0, -1) != 0 || !note) return 0;
        m_noteId = noteId;
        m_notePosId = note->sPosID;
    }
    m_labels = labels;
    m_itemIds.clear();
    int widest = 0, height = 0, number = 0;
    for (const auto& label : m_labels) {
        if (m_itemIds.count(label)) continue;  // one line per label
        std::shared_ptr<Oru::ICtrlUnit> item;
        list->AddWidget(item, ++number, kLine);
        if (!item) continue;
        item->SetText(label.c_str());
        m_itemIds[label] = number;
        RECT size{};
        item->GetRect(&size, 4);
        widest = std::max(widest, static_cast<int>(size.right - size.left));
        if (static_cast<size_t>(number) <= kShownLines) height += (size.bottom - size.top) + 5;
    }
    list->LayoutChildren();
    RECT at{0, 0, widest + 24, height + 5};
    OffsetRect(&at, x, y);
    m_window->DoModalPopup(parent, WS_POPUP | WS_VISIBLE, 0, &at);
    return 1;
}

int CWndLabelList::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                                 LPARAM) {
    if (event == Oru::UIEVENT_MOUSELEAVE) {
        // The pointer left the list (not just for one of its lines): the popup closes.
        HWND h = m_window ? m_window->GetHWND() : nullptr;
        POINT p{};
        RECT r{};
        if (h && GetCursorPos(&p) && GetWindowRect(h, &r) && !PtInRect(&r, p)) PostMessageW(h, WM_CLOSE, 0, 0);
        return 1;
    }
    if (event != Oru::UIEVENT_COMMAND || wParam != kRemove || !ctrl) return 1;
    std::shared_ptr<Oru::ICtrlUnit> item;
    ctrl->GetParent(item);
    if (!item) return 1;
    RECT size{};
    item->GetRect(&size, 4);
    const std::wstring label = item->GetText();
    if (!m_noteId.empty() && !m_notePosId.empty()) m_sb.DeleteLabel(label, m_noteId, m_unitId, m_user);
    else if (m_onRemove) m_onRemove(label);
    auto found = m_itemIds.find(label);
    if (found != m_itemIds.end()) {
        std::shared_ptr<Oru::ICtrlUnit> listUnit;
        m_window->FindCtrl(listUnit, kList);
        if (auto list = std::dynamic_pointer_cast<Oru::ICtrlContainer>(listUnit)) {
            list->RemoveChildById(found->second);
            list->LayoutChildren();
        }
        m_itemIds.erase(found);
        m_window->PostRelayout(1);
        if (HWND h = m_window->GetHWND()) {
            RECT client{};
            GetClientRect(h, &client);
            int height = client.bottom - client.top;
            if (m_itemIds.size() < kShownLines) height -= size.bottom - size.top;
            SetWindowPos(h, nullptr, 0, 0, client.right - client.left, std::max(height, 5), SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    if (m_itemIds.empty())
        if (HWND h = m_window->GetHWND()) PostMessageW(h, WM_CLOSE, 0, 0);
    return 1;
}

}  // namespace citeforge
