// The add-label popup.

#include "Code/CiteForge/Dialogs/WndAddLabel.h"

#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Windows.h"

namespace citeforge {
namespace {

constexpr int kCollectLabel = 604;
const wchar_t kMeasureDraws[] = L"@50205|@50206";
// String ids rather than texts: OnInitWindow looks each one up through the skin factory, and an id
// whose text is null or empty gives no button. Their order here is the order of the first buttons
// in the popup.
const int kSystemLabels[] = {40094, 40092, 40093};

// A null control and a control of another kind both give null, so callers test just the result.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    return std::dynamic_pointer_cast<T>(c);
}

}  // namespace

// When every character is in the set, the text is cleared at once; past that point a character to
// keep surely exists, so both erase positions are valid. With blanks as the set, "  ab " has its
// last kept character at 3, becomes "  ab", and then loses 2 characters from the front.
void TrimChars(std::wstring& text, const std::wstring& chars) {
    const size_t last = text.find_last_not_of(chars);
    if (last == std::wstring::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(chars));
}

// Without a skin factory m_window stays null, and Show then returns before it touches a control.
CWndAddLabel::CWndAddLabel(ISwitchboard& sb, std::wstring user) : m_sb(sb), m_user(std::move(user)) {
    if (CUIFactoryHolder::Instance().GetUIFactory(m_factory) && m_factory)
        m_window = m_factory->CreateUIWindow(kWindowId, this, TRUE);
}

void CWndAddLabel::SetCallbacks(std::function<int(const std::wstring&)> onAdd,
                                std::function<void(const std::wstring&)> onRemove) {
    m_onAdd = std::move(onAdd);
    m_onRemove = std::move(onRemove);
}

void CWndAddLabel::Show(HWND parent, int x, int y, const std::wstring& noteId, const std::wstring& unitId,
                        const std::set<std::wstring>& pending) {
    if (!m_window) return;
    std::shared_ptr<Oru::ICtrlUnit> edit, box;
    m_window->FindCtrl(edit, kEdit);
    if (edit) edit->SetText(L"");
    m_window->FindCtrl(box, kButtons);
    if (auto c = As<Oru::ICtrlContainer>(box)) c->RemoveAllChildren();
    // The empty map is what tells OnInitWindow to build the buttons again, so it has to be cleared
    // together with the container's children.
    m_labelButtons.clear();
    // The remembered note belongs to the former unit; forgetting it forces a fresh read even when
    // the next note id is equal.
    if (unitId != m_unitId) {
        m_unitId = unitId;
        m_lastNoteId.clear();
    }
    if (noteId.empty()) {
        m_lastNoteId.clear();
        m_noteId.clear();  // a note being written: nothing to read
    } else if (noteId != m_lastNoteId) {
        m_lastNoteId = noteId;
        std::shared_ptr<SNoteInfo> note;
        if (m_sb.GetNoteInfo(note, unitId, m_user, noteId, 0, -1) != 0 || !note) {
            m_lastNoteId.clear();  // read again at the next opening
            return;
        }
        // The id taken from the record just read is the one used later to look up, attach and
        // detach labels.
        m_noteId = note->sNoteGuid;
    }
    // Stored before the popup runs, because OnInitWindow takes both the extra buttons and the
    // first ticks from it.
    m_pendingLabels = pending;
    const RECT at{x, y, x, y};
    m_window->DoModalPopup(parent, WS_POPUP | WS_VISIBLE, 0, &at);
}

// The skin measures the text into the rectangle, whose width is returned; without a factory the
// width is 0. The device context goes back to the same window it was taken from.
int CWndAddLabel::MeasureLabel(const std::wstring& text) const {
    if (!m_factory) return 0;
    HWND active = GetActiveWindow();
    HDC dc = GetDC(active);
    RECT r{0, 0, 0, 0};
    m_factory->MeasureSkinItem(kMeasureDraws, dc, &r, 0, text.c_str(), 0, 0);
    ReleaseDC(active, dc);
    return r.right - r.left;
}

// The button is recorded under its text, which is how LayOut and OnAddClicked recognise a label
// that is already shown. A missing container or a failed creation adds nothing to the map.
void CWndAddLabel::AddButton(const std::wstring& text, int widgetId, int newId) {
    std::shared_ptr<Oru::ICtrlUnit> box, button;
    m_window->FindCtrl(box, kButtons);
    auto container = As<Oru::ICtrlContainer>(box);
    if (!container) return;
    container->AddWidget(button, newId, widgetId);
    if (!button) return;
    button->SetText(text.c_str());
    m_labelButtons[text] = button;
}

// In a container 216 wide, 200 is usable. The position starts at 216, so the first button cannot
// fit and opens a row. Widths 80, 90 and 50 then give 80, 170 and, as 220 is over 200, a new row
// with the position at 50.
void CWndAddLabel::LayOut(const std::vector<std::wstring>& labels) {
    std::shared_ptr<Oru::ICtrlUnit> box;
    m_window->FindCtrl(box, kButtons);
    if (!box) return;
    RECT r{};
    box->GetRect(&r, 0);
    const int usable = (r.right - r.left) - 16;
    int position = r.right - r.left;  // the first button starts a row
    for (const auto& text : labels) {
        // The system, unit and pending labels may overlap; since AddButton records each text, a
        // repeat later in the same list is skipped too.
        if (text.empty() || m_labelButtons.count(text)) continue;
        const int w = MeasureLabel(text);
        if (position + w <= usable) {
            AddButton(text, kRowNext, 0);
            position += w;
        } else {
            AddButton(text, kRowStart, 0);
            position = w;
        }
    }
}

void CWndAddLabel::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    if (!window) return;
    if (m_labelButtons.empty()) {
        std::shared_ptr<Oru::ICtrlUnit> edit;
        window->FindCtrl(edit, kEdit);
        if (edit) edit->SetText(L"");
        std::vector<std::wstring> texts;
        for (int id : kSystemLabels) {
            const wchar_t* t = m_factory ? m_factory->GetStringText(id, 0) : nullptr;
            if (t && *t) texts.emplace_back(t);
        }
        RecordList<SLabelInfo> unitLabels;
        if (m_sb.GetAllLabelInfo(unitLabels, m_unitId, m_user, -1) == 0)
            for (const auto& l : unitLabels)
                if (l) texts.push_back(l->sLabelText);
        texts.insert(texts.end(), m_pendingLabels.begin(), m_pendingLabels.end());
        LayOut(texts);
    }
    // Pending labels count as attached from the start; those stored for the note are added, and a
    // note without an id has none to look up.
    m_checkedLabels = m_pendingLabels;
    RecordList<SLabelInfo> noteLabels;
    if (!m_noteId.empty() && m_sb.GetLabelInfoByNote(noteLabels, m_unitId, m_user, m_noteId, -1) == 0)
        for (const auto& l : noteLabels)
            if (l) m_checkedLabels.insert(l->sLabelText);
    // Buttons are set both ways, so a tick left from before does not survive on a label that is
    // not attached.
    for (const auto& [text, button] : m_labelButtons)
        if (auto check = As<Oru::ICtrlCheckItem>(button)) check->SetCheck(m_checkedLabels.count(text) ? 1 : 0);
    window->PostRelayout(1);
}

// The two routes report success differently: the owner's handler by a value other than 0, the data
// layer by 0.
void CWndAddLabel::AttachLabel(const std::wstring& label) {
    const bool ok = m_onAdd ? m_onAdd(label) != 0 : m_sb.AddLabel(label, m_noteId, m_unitId, m_user) == 0;
    CollectOperation(kCollectLabel, label);
    if (ok) m_checkedLabels.insert(label);
}

void CWndAddLabel::OnAddClicked() {
    std::shared_ptr<Oru::ICtrlUnit> edit;
    m_window->FindCtrl(edit, kEdit);
    if (!edit) return;
    const std::wstring kBlanks = L" \n\r\t";
    std::wstring text = edit->GetText();
    TrimChars(text, kBlanks);
    if (text.size() > kMaxLabel) text.resize(kMaxLabel);
    // The cut can leave a blank at the new end: "abcdefghi jk" is cut to "abcdefghi " and trimmed
    // to "abcdefghi".
    TrimChars(text, kBlanks);
    if (text.empty()) return;
    auto found = m_labelButtons.find(text);
    if (found == m_labelButtons.end()) {
        const int w = MeasureLabel(text);
        std::shared_ptr<Oru::ICtrlUnit> box, last;
        m_window->FindCtrl(box, kButtons);
        auto container = As<Oru::ICtrlContainer>(box);
        if (!container) return;
        // LayOut's running position is not kept, so the row decision here goes by where the last
        // child really ends on the screen.
        RECT boxRect{}, lastRect{};
        box->GetRect(&boxRect, 0);
        const int count = container->GetChildCount(0);
        if (count > 0) container->GetChildAt(last, count - 1);
        if (last) last->GetRect(&lastRect, 0);
        const bool newRow = last && boxRect.right <= lastRect.right + w;
        AddButton(text, newRow ? kRowStart : kRowNext, -1);
        if (auto check = As<Oru::ICtrlCheckItem>(m_labelButtons[text])) check->SetCheck(1);
        m_window->PostRelayout(1);
        AttachLabel(text);
    } else if (!m_checkedLabels.count(text)) {
        if (auto check = As<Oru::ICtrlCheckItem>(found->second)) check->SetCheck(1);
        AttachLabel(text);
    }
    edit->SetText(L"");
}

// The add button arrives as a command and is handled first; label buttons are handled on the mouse
// button's release, and controls that are not check items are ignored.
int CWndAddLabel::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                                LPARAM) {
    if (event == Oru::UIEVENT_COMMAND && wParam == kAdd) {
        OnAddClicked();
        return 1;
    }
    if (event != Oru::UIEVENT_LBUTTONUP) return 1;
    auto check = As<Oru::ICtrlCheckItem>(ctrl);
    if (!check) return 1;
    const std::wstring text = ctrl->GetText();
    if (check->GetCheck() == 1) {
        AttachLabel(text);
    } else {
        if (m_onRemove) m_onRemove(text);
        else m_sb.DeleteLabel(text, m_noteId, m_unitId, m_user);
        m_checkedLabels.erase(text);
    }
    return 1;
}

}  // namespace citeforge
