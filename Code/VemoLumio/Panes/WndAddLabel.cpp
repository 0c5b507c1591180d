#include "Code/VemoLumio/Panes/WndAddLabel.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"

namespace {

const wchar_t kMeasureDraws[] = L"@50205|@50206";
const int kBuiltInLabels[] = {40094, 40092, 40093};
const wchar_t kBlanks[] = L" \t\r\n";

std::wstring Trim(const std::wstring& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

CWndAddLabel::CWndAddLabel() {
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(kWindowId, this, TRUE);
}

CWndAddLabel::~CWndAddLabel() = default;

void CWndAddLabel::SetLabelCallbacks(LabelCallback onAdd, LabelCallback onRemove) {
    m_onAdd = std::move(onAdd);
    m_onRemove = std::move(onRemove);
}

std::shared_ptr<Oru::ICtrlContainer> CWndAddLabel::ItemContainer() {
    std::shared_ptr<Oru::ICtrlUnit> unit;
    if (m_window) m_window->FindCtrl(unit, kItems);
    return std::dynamic_pointer_cast<Oru::ICtrlContainer>(unit);
}

int CWndAddLabel::Show(HWND parent, int x, int y, const std::wstring& noteKey, const std::wstring& unitGuid,
                       const std::set<std::wstring>& callerLabels) {
    if (!m_window) return 1;
    std::shared_ptr<Oru::ICtrlUnit> edit;
    m_window->FindCtrl(edit, kEdit);
    if (edit) edit->SetText(L"");
    if (auto items = ItemContainer()) items->RemoveAllChildren();
    m_items.clear();
    if (unitGuid != m_unitGuid) {
        m_unitGuid = unitGuid;
        m_noteKey.clear();
        m_noteGuid.clear();
    }
    if (noteKey != m_noteKey) {
        std::shared_ptr<SNoteInfo> note;
        if (ISwitchboard::Instance().GetNoteInfo(note, m_unitGuid, ZySysUser::Instance().GetUser(), noteKey, 0, -1) != 0 ||
            !note)
            return 0;
        m_noteKey = noteKey;
        m_noteGuid = note->sNoteGuid;
    }
    m_callerLabels = callerLabels;
    const RECT at{x, y, x, y};
    m_window->DoModalPopup(parent, WS_POPUP | WS_VISIBLE, 0, &at);
    return 1;
}

int CWndAddLabel::Measure(const std::wstring& text) {
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!factory) return 0;
    HWND active = ::GetActiveWindow();
    HDC dc = ::GetDC(active);
    RECT r{0, 0, 0, 0};
    factory->MeasureSkinItem(kMeasureDraws, dc, &r, -1, text.c_str(), 0, 0);
    ::ReleaseDC(active, dc);
    return r.right - r.left;
}

void CWndAddLabel::AddItem(const std::wstring& text, int templateId) {
    auto items = ItemContainer();
    if (!items) return;
    std::shared_ptr<Oru::ICtrlUnit> item;
    items->AddWidget(item, 0, templateId);
    if (!item) return;
    item->SetText(text.c_str());
    m_items[text] = item;
}

void CWndAddLabel::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    if (window) m_window = window;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (m_items.empty()) {
        std::shared_ptr<Oru::ICtrlUnit> edit;
        m_window->FindCtrl(edit, kEdit);
        if (edit) edit->SetText(L"");
        auto items = ItemContainer();
        if (items) items->RemoveAllChildren();
        std::vector<std::wstring> texts;
        if (auto factory = CGlobalRes::Instance().GetUIFactory())
            for (int id : kBuiltInLabels)
                if (const wchar_t* t = factory->GetStringText(id, 0); t && *t) texts.emplace_back(t);
        RecordList<SLabelInfo> unitLabels;
        if (sb.GetAllLabelInfo(unitLabels, m_unitGuid, user, -1) == 0)
            for (const auto& l : unitLabels)
                if (l) texts.push_back(l->sLabelText);
        texts.insert(texts.end(), m_callerLabels.begin(), m_callerLabels.end());
        RECT box{};
        std::shared_ptr<Oru::ICtrlUnit> boxUnit;
        m_window->FindCtrl(boxUnit, kItems);
        if (boxUnit) boxUnit->GetRect(&box, 0);
        const int width = box.right - box.left;
        int used = width;  // the first item starts a row
        for (const auto& text : texts) {
            if (text.empty() || m_items.count(text)) continue;
            const int w = Measure(text);
            if (used + w > width - 16) {
                AddItem(text, kRowStart);
                used = w;
            } else {
                AddItem(text, kRowNext);
                used += w;
            }
        }
    }
    m_attached.clear();
    RecordList<SLabelInfo> noteLabels;
    if (!m_noteGuid.empty() && sb.GetLabelInfoByNote(noteLabels, m_unitGuid, user, m_noteGuid, -1) == 0)
        for (const auto& l : noteLabels)
            if (l) m_attached.insert(l->sLabelText);
    m_attached.insert(m_callerLabels.begin(), m_callerLabels.end());
    for (const auto& [text, item] : m_items)
        if (auto check = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(item)) check->SetCheck(m_attached.count(text) ? 1 : 0);
    m_window->PostRelayout(1);
}

void CWndAddLabel::TellFailure(const std::wstring& what, int code) {
    std::wstring text = what;
    if (code != 0) text += L"：" + ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(code));
    CGlobalRes::Instance().MessageBox(m_window ? m_window->GetHWND() : nullptr, text.c_str(), L"提示",
                                      MB_OK | MB_ICONINFORMATION);
}

bool CWndAddLabel::AttachLabel(const std::wstring& text) {
    int code = 0;
    bool ok;
    if (m_onAdd) {
        ok = m_onAdd(text) != 0;
    } else {
        code = ISwitchboard::Instance().AddLabel(text, m_noteGuid, m_unitGuid, ZySysUser::Instance().GetUser());
        ok = code == 0;
    }
    INetCourier::Instance().OperationCollect(kUsageLabel, text);
    if (ok) m_attached.insert(text);
    else TellFailure(L"添加标签失败", code);
    return ok;
}

bool CWndAddLabel::DetachLabel(const std::wstring& text) {
    int code = 0;
    bool ok;
    if (m_onRemove) {
        ok = m_onRemove(text) != 0;
    } else {
        code = ISwitchboard::Instance().DeleteLabel(text, m_noteGuid, m_unitGuid, ZySysUser::Instance().GetUser());
        ok = code == 0;
    }
    if (ok) m_attached.erase(text);
    else TellFailure(L"删除标签失败", code);
    return ok;
}

std::wstring CWndAddLabel::TypedLabel(const std::wstring& text) {
    std::wstring label = Trim(text);
    if (label.size() > kMaxLabel) label = Trim(label.substr(0, kMaxLabel));
    return label;
}

void CWndAddLabel::ConfirmTyped() {
    if (!m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> edit;
    m_window->FindCtrl(edit, kEdit);
    if (!edit) return;
    const std::wstring label = TypedLabel(edit->GetText());
    if (label.empty()) return;
    auto found = m_items.find(label);
    if (found == m_items.end()) {
        auto items = ItemContainer();
        if (!items) return;
        const int w = Measure(label);
        RECT boxRect{}, lastRect{};
        std::shared_ptr<Oru::ICtrlUnit> boxUnit, last;
        m_window->FindCtrl(boxUnit, kItems);
        if (boxUnit) boxUnit->GetRect(&boxRect, 0);
        const int count = items->GetChildCount(0);
        if (count > 0) items->GetChildAt(last, count - 1);
        if (last) last->GetRect(&lastRect, 0);
        AddItem(label, last && lastRect.right + w >= boxRect.right ? kRowStart : kRowNext);
        m_window->PostRelayout(1);
        found = m_items.find(label);
        if (found == m_items.end()) return;
    } else if (m_attached.count(label)) {
        edit->SetText(L"");
        return;
    }
    auto check = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(found->second);
    if (check) check->SetCheck(1);
    if (!AttachLabel(label) && check) check->SetCheck(0);
    edit->SetText(L"");
}

void CWndAddLabel::ItemClicked(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    auto check = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(ctrl);
    if (!check) return;
    const std::wstring text = ctrl->GetText();
    if (check->GetCheck() == 1) {
        if (!AttachLabel(text)) check->SetCheck(0);
    } else if (!DetachLabel(text)) {
        check->SetCheck(1);
    }
}

void CWndAddLabel::ToggleItem(const std::wstring& label) {
    auto found = m_items.find(label);
    if (found == m_items.end()) return;
    if (auto check = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(found->second)) check->SetCheck(check->GetCheck() == 1 ? 0 : 1);
    ItemClicked(found->second);
}

int CWndAddLabel::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM) {
    if (event == Oru::UIEVENT_COMMAND && wParam == kAdd) {
        ConfirmTyped();
        return 1;
    }
    if (event != Oru::UIEVENT_LBUTTONUP || !ctrl) return 1;
    if (!std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(ctrl) || !m_items.count(ctrl->GetText())) return 0;
    ItemClicked(ctrl);
    return 1;
}
