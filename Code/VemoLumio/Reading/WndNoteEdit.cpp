// The note editor window: its making, change tracking, Save and Close, the editing
// operations of its callers, and its label strip.
#include "Code/VemoLumio/Reading/WndNoteEdit.h"

#include <cwchar>

#include "Code/VemoLumio/Panes/WndAddLabel.h"
#include "Code/VemoLumio/Panes/WndLabelList.h"
#include "Code/VemoLumio/Reading/NoteEditText.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Files.h"

namespace {

// Serves both as the timer's period and as the shortest gap between two unforced updates.
constexpr DWORD kUpdateEveryMs = 200;
constexpr UINT_PTR kTimerId = 0x4E45;  // "NE"
const wchar_t kNoLiterature[] = L"无文献关联笔记";
const wchar_t kSavePrompt[] = L"笔记已经被修改,是否需要保存?";
const wchar_t kOverwritePrompt[] = L"是否需要将本地数据覆盖到服务器?";

// The editor whose window a timer belongs to.
std::map<HWND, CWndNoteEdit*>& TimerOwners() {
    // A timer callback receives the window handle and no object pointer, so the editor is looked
    // up by its window. An entry must go before its editor does.
    static std::map<HWND, CWndNoteEdit*> owners;
    return owners;
}

// The format must take six integers in the order year, month, day, hour, minute, second, and its
// result must fit 32 characters with the terminator; the dated form used here needs 20.
std::wstring NowText(const wchar_t* format) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t out[32];
    std::swprintf(out, 32, format, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return out;
}

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Oru::ICtrlUnit>& c) {
    return std::dynamic_pointer_cast<T>(c);
}

}  // namespace

// ---- The label strip ----

int FillNoteLabels(const std::shared_ptr<Oru::ICtrlContainer>& container, const std::shared_ptr<SNoteInfo>& note,
                   int otherForm) {
    if (!container || !note) return 0;
    // Emptied before the labels are asked for, so a failed query leaves an empty strip and the
    // result 0, not the labels of another note.
    container->RemoveAllChildren();
    RecordList<SLabelInfo> labels;
    if (ISwitchboard::Instance().GetLabelInfoByNote(labels, note->sVunGuid, ZySysUser::Instance().GetUser(),
                                                    note->sNoteGuid, -1) != 0)
        return 0;
    for (const auto& label : labels) {
        if (!label) continue;
        std::shared_ptr<Oru::ICtrlUnit> item;
        container->AddWidget(item, 0,
                             otherForm ? CWndNoteEdit::kOtherStripTemplate : CWndNoteEdit::kStripTemplate);
        if (item) item->SetText(label->sLabelText.c_str());
    }
    return 1;
}

bool FillLabelItems(const std::shared_ptr<Oru::ICtrlContainer>& container, const std::set<std::wstring>& labels,
                    bool otherForm) {
    if (!container) return false;
    // The set gives the labels sorted and without duplicates, whatever order they were added in.
    container->RemoveAllChildren();
    for (const auto& text : labels) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        container->AddWidget(item, 0, otherForm ? CWndNoteEdit::kOtherStripTemplate : CWndNoteEdit::kStripTemplate);
        if (item) item->SetText(text.c_str());
    }
    return true;
}

void LayoutLabelStrip(const std::shared_ptr<Oru::ICtrlContainer>& container, std::set<std::wstring>* overflow) {
    if (!container) return;
    // The items are measured below, so they need their layout first.
    container->LayoutChildren();
    // Cleared ahead of the returns below, so that a strip whose parent has no area yet does not
    // keep an outdated list.
    if (overflow) overflow->clear();
    auto self = std::dynamic_pointer_cast<Oru::ICtrlUnit>(container);
    std::shared_ptr<Oru::ICtrlUnit> parent;
    if (self) self->GetParent(parent);
    if (!parent) return;
    RECT area{};
    parent->GetRect(&area, 0);
    if (area.right <= area.left || area.bottom <= area.top) return;
    const int n = container->GetChildCount(0);
    // With a parent 400 wide and 5 labels, 400 - (2 * 5 + 80) leaves 310. Labels of 100 each then
    // reach 100, 200 and 300, and the fourth would make 400, so three are shown and two go to the
    // overflow.
    const int available = (area.right - area.left) - (2 * n + 80);
    int used = 0;
    bool over = false;
    for (int i = 0; i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        container->GetChildAt(item, i);
        if (!item) continue;
        if (!over) {
            RECT content{};
            item->GetRect(&content, 4);
            const int w = content.right - content.left;
            if (used + w < available) {
                item->Show(TRUE, FALSE, TRUE);
                used += w;
                continue;
            }
            // From the first label that does not fit, the rest are hidden too, even a narrow one
            // that would fit, so the visible labels stay an unbroken run from the start.
            over = true;
        }
        item->Show(FALSE, FALSE, TRUE);
        if (overflow) overflow->insert(item->GetText());
    }
    auto parentBox = std::dynamic_pointer_cast<Oru::ICtrlContainer>(parent);
    if (!parentBox) return;
    std::shared_ptr<Oru::ICtrlUnit> more;
    parentBox->FindChild(more, CWndNoteEdit::kMoreLabels, FALSE);
    // The button for the hidden labels changes the parent's content, hence the second layout, this
    // time of the parent.
    if (more) more->Show(over ? TRUE : FALSE, TRUE, TRUE);
    parentBox->LayoutChildren();
}

// ---- The window ----

CWndNoteEdit::CWndNoteEdit(int windowId)
    : m_windowId(windowId), m_compareForm(windowId != kEditorWindow), m_labelList(std::make_unique<CWndLabelList>()),
      m_addLabel(std::make_unique<CWndAddLabel>()) {
    // The position in the table is the command's offset from kFirstCommand, so entries must not be
    // moved or dropped. "Paste" and "InsertImage" stand twice because two control ids each lead to
    // the same command.
    static const wchar_t* const kNames[] = {
        L"Undo",          L"Redo",          L"Cut",          L"Copy",
        L"Paste",         L"Paste",         L"FontName",     L"FontSize",
        L"ForeColor",     L"BackColor",     L"Bold",         L"Italic",
        L"Underline",     L"StrikeThrough", L"JustifyLeft",  L"JustifyCenter",
        L"JustifyRight",  L"InsertOrderedlist", L"InsertUnorderedlist", L"Indent",
        L"Outdent",       L"InsertHorizontalRule", L"CreateLink", L"InsertImage",
        L"InsertImage"};
    for (int i = 0; i < 25; ++i) m_commands[kFirstCommand + i] = kNames[i];
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) m_window = factory->CreateUIWindow(windowId, this, TRUE);
    // The switchboard is given a plain pointer to this object, which the destructor must take
    // back.
    ISwitchboard::Instance().AttachDataNotice(this);
}

CWndNoteEdit::~CWndNoteEdit() { ISwitchboard::Instance().DetachDataNotice(this); }

// Null without a window or without such a control. As passes a null on, so callers make one test
// after the lookup and the cast, and a form that lacks a control skips its step.
std::shared_ptr<Oru::ICtrlUnit> CWndNoteEdit::Ctrl(int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (m_window) m_window->FindCtrl(c, id);
    return c;
}

std::shared_ptr<Oru::ICtrlContainer> CWndNoteEdit::Strip() { return As<Oru::ICtrlContainer>(Ctrl(kStrip)); }

std::vector<std::wstring> CWndNoteEdit::StripLabels() {
    std::vector<std::wstring> out;
    auto strip = Strip();
    if (!strip) return out;
    for (int i = 0, n = strip->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        strip->GetChildAt(item, i);
        if (item) out.emplace_back(item->GetText());
    }
    return out;
}

void CWndNoteEdit::OnInitWindow(const std::shared_ptr<Oru::IUIWindow>& window) {
    if (window) m_window = window;
    HWND hwnd = m_window ? m_window->GetHWND() : nullptr;
    // EditNote sets m_note before it opens the window; without a note nothing is filled and no
    // timer starts.
    if (!hwnd || !m_note) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    // Puts a browser view into the area of a host control and loads the page built for the note. A
    // missing host, or a page that cannot be built, leaves that side empty and the rest of the
    // window still comes up.
    auto place = [&](CHtmlEditWnd& view, int hostId, bool design, const std::shared_ptr<SNoteInfo>& note, int conflict,
                     std::wstring* page) {
        auto host = Ctrl(hostId);
        auto out = As<Oru::ICtrlOutWnd>(host);
        if (!host || !out) return;
        RECT r{};
        host->GetRect(&r, 0);
        if (!view.CreateIn(hwnd, r)) return;
        view.SetEditMode(design);
        out->SetOutWnd(view.m_hWnd);
        std::wstring path;
        if (note && sb.BuildNoteHtml(path, note, user, 0, conflict) == 0) {
            view.Navigate(path, false);
            if (page) *page = path;
        }
    };
    place(m_editor, kEditorHost, true, m_note, 0, nullptr);
    // The path of the comparison page is kept because ResolveConflict deletes that file once the
    // conflict is settled.
    if (m_compareForm) place(m_compare, kCompareHost, false, m_other, 1, &m_comparePage);
    if (auto c = Ctrl(kTitle)) c->SetText(m_note->sTitle.c_str());
    if (auto c = Ctrl(kCreated)) c->SetText(m_note->sCreateTime.c_str());
    if (auto c = Ctrl(kModified)) c->SetText(m_note->sModifyTime.c_str());
    if (auto c = Ctrl(kLiterature)) {
        if (m_note->sLiterGuid.empty()) {
            c->SetText(kNoLiterature);
        } else {
            std::shared_ptr<SLiteratureInfo> literature;
            if (sb.GetLiteratureInfo(literature, m_note->sVunGuid, user, m_note->sLiterGuid, -1, -1) == 0 && literature) {
                c->SetText(literature->sTitle.c_str());
                c->SetToolTip(literature->sTitle.c_str());
            }
        }
    }
    // Starts the count from the stored text, as the editor's own text can be read only when its
    // document is ready.
    m_currentText = m_note->sTxtContent;
    if (auto c = Ctrl(kCount)) c->SetText(std::to_wstring(m_currentText.size()).c_str());
    if (auto combo = As<Oru::ICtrlComBox>(Ctrl(kPublic))) {
        // The list runs against the stored numbers: 2 is entry 1 and 3 is entry 0. Other values
        // leave the selection alone, and what the list then shows becomes the kept choice.
        if (m_note->nIsPublic == 2) combo->SetCurSel(1);
        else if (m_note->nIsPublic == 3) combo->SetCurSel(0);
        m_keptPublic = combo->GetCurSel();
    }
    if (auto strip = Strip()) {
        // A note without an id has no stored labels to ask for, so the caller's set fills the
        // strip.
        if (m_note->sNoteGuid.empty() && m_callerLabels) FillLabelItems(strip, *m_callerLabels, false);
        else FillNoteLabels(strip, m_note, 0);
        LayoutLabelStrip(strip, &m_overflow);
    }
    // The state update runs at most every 200 ms; the timer wakes the modal loop for it.
    TimerOwners()[hwnd] = this;
    ::SetTimer(hwnd, kTimerId, kUpdateEveryMs, &CWndNoteEdit::TimerProc);
    m_window->PostRelayout(1);
}

void CALLBACK CWndNoteEdit::TimerProc(HWND hwnd, UINT, UINT_PTR, DWORD) {
    // A tick that arrives after the entry was removed finds nothing and does nothing.
    auto found = TimerOwners().find(hwnd);
    if (found != TimerOwners().end()) found->second->StateUpdate(false);
}

BOOL CWndNoteEdit::OnIdle(int) {
    StateUpdate(false);
    return FALSE;  // the timer brings the next update; nothing spins meanwhile
}

// Takes text, HTML and title from the controls into the m_current values and raises m_modified
// when they differ from the kept ones. False means that the HTML could not be read; HTML, title
// and kept values then stay as they were, though the text and its count may already be new.
bool CWndNoteEdit::ReadCurrent(bool* countChanged) {
    if (!m_editor.m_hWnd || !m_editor.m_bDocReady) return false;
    std::wstring text;
    if (m_editor.GetBodyText(text) && text != m_currentText) {
        m_currentText = text;
        if (auto c = Ctrl(kCount)) {
            c->SetText(std::to_wstring(m_currentText.size()).c_str());
            // The skin draws the new count at the window's next paint, which the caller asks for.
            if (countChanged) *countChanged = true;
        }
    }
    std::wstring html;
    if (!m_editor.GetBodyHtml(html)) {
        // An emptied body reads as nothing.
        if (!m_editor.GetBodyText(text) || !text.empty()) return false;
        html.clear();
    }
    m_currentHtml = html;
    if (auto title = Ctrl(kTitle)) m_currentTitle = title->GetText();
    if (!Ctrl(kSave)) return true;
    // The first successful read becomes the baseline. The browser may write the same page
    // differently from the stored HTML, so comparing with the record would report changes nobody
    // made. A prefilled note counts as modified from the start.
    if (m_firstUpdate) {
        m_keptHtml = m_currentHtml;
        m_keptTitle = m_currentTitle;
        m_keptText = m_currentText;
        m_firstUpdate = false;
        m_modified = m_prefilled;
    } else {
        auto combo = As<Oru::ICtrlComBox>(Ctrl(kPublic));
        // The flag is only raised here: typing a letter and deleting it again leaves the note
        // modified until Save.
        if (m_keptHtml != m_currentHtml || m_keptTitle != m_currentTitle || (combo && combo->GetCurSel() != m_keptPublic))
            m_modified = true;
    }
    return true;
}

void CWndNoteEdit::StateUpdate(bool force) {
    const DWORD now = ::GetTickCount();
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 50 it is 66,
    // still under 200. The first update has no earlier time to compare with and always runs.
    if (!force && m_updatedOnce && now - m_lastUpdate < kUpdateEveryMs) return;
    m_updatedOnce = true;
    m_lastUpdate = now;
    bool changed = false;
    RefreshCommandStates(changed);
    if (ReadCurrent(&changed)) {
        if (auto save = Ctrl(kSave)) {
            // The button is touched only when its state is wrong; otherwise the window would be
            // repainted at every tick.
            if ((save->IsEnabled() != FALSE) != m_modified) {
                save->Enable(m_modified ? TRUE : FALSE);
                changed = true;
            }
        }
        RefreshFontCombos(changed);
    }
    if (changed && m_window && m_window->GetHWND()) ::InvalidateRect(m_window->GetHWND(), nullptr, FALSE);
}

// Moves the kept values up to the current ones and writes nothing to the record. EditNote does
// that after the window has closed, which m_savedWhileOpen makes sure of.
void CWndNoteEdit::Save(bool fromButton) {
    // Must come before m_modified is cleared, because reading can raise the flag again.
    ReadCurrent();
    if (auto combo = As<Oru::ICtrlComBox>(Ctrl(kPublic))) m_keptPublic = combo->GetCurSel();
    m_keptHtml = m_currentHtml;
    m_keptTitle = m_currentTitle;
    m_keptText = m_currentText;
    m_modified = false;
    m_savedWhileOpen = true;
    auto save = Ctrl(kSave);
    // Asks whether the button is still enabled, so it has to run before the button is disabled
    // below. A save from elsewhere leaves the shown time alone.
    if (fromButton && save && save->IsEnabled())
        if (auto time = Ctrl(kModified)) time->SetText(NowText(L"%04d-%02d-%02d %02d:%02d:%02d").c_str());
    if (save) save->Enable(FALSE);
    if (m_window && m_window->GetHWND()) ::InvalidateRect(m_window->GetHWND(), nullptr, FALSE);
}

BOOL CWndNoteEdit::OnClose(int* result) {
    ReadCurrent();
    auto combo = As<Oru::ICtrlComBox>(Ctrl(kPublic));
    const int publicChoice = combo ? combo->GetCurSel() : m_keptPublic;
    // The public choice is compared once more, since ReadCurrent gives up early when the editor is
    // not ready.
    if (combo && publicChoice != m_keptPublic) m_modified = true;
    int answer = 0;
    if (m_modified) {
        answer = CGlobalRes::Instance().MessageBox(nullptr, kSavePrompt, L"提示", MB_YESNOCANCEL | MB_ICONINFORMATION);
        if (answer == IDCANCEL) {
            if (result) *result = 2;
            // FALSE keeps the window open, so the timer and its map entry must stay; they are
            // removed further down, when the window really closes.
            return FALSE;
        }
        if (answer == IDYES) {
            std::wstring text, html;
            // The message box let the editor live on, so its content is read again. A read that
            // fails falls back on the values from before the question.
            if (m_editor.GetBodyText(text)) m_currentText = text;
            if (m_editor.GetBodyHtml(html)) m_currentHtml = html;
            m_keptText = m_currentText;
            m_keptHtml = m_currentHtml;
            if (auto title = Ctrl(kTitle)) m_keptTitle = title->GetText();
            m_keptPublic = publicChoice;
            m_result = 6;
        } else {
            // "No" drops what changed since the last keep; a Save made in this window stays.
            m_result = m_savedWhileOpen ? 6 : 7;
        }
    } else {
        // Result 6 makes EditNote write the kept values, 7 and 2 do not. Unchanged since a Save
        // gives 6, never changed gives 2.
        m_result = m_savedWhileOpen ? 6 : 2;
    }
    if (result) *result = m_result;
    if (m_window && m_window->GetHWND()) {
        ::KillTimer(m_window->GetHWND(), kTimerId);
        TimerOwners().erase(m_window->GetHWND());
    }
    return TRUE;
}

// The kept values go into the record on the result 6. Body: see noteedit::StoredBody.
// Title and public choice when they differ; the modification time when anything changed.
// 1 when the caller asked to hear of every save, else 1 only when a field changed.
int CWndNoteEdit::EditNote(HWND parent, std::shared_ptr<SNoteInfo>& note, int reportSaved,
                           std::set<std::wstring>* labels) {
    if (!note || !m_window) return 0;
    // Needed by OnInitWindow, which runs while DoModal is making the window. The label set is kept
    // by pointer and has to live until this call is over.
    m_note = note;
    m_callerLabels = labels;
    // A note without an id cannot have its labels stored yet, so the two label windows report back
    // here and the changes go into the caller's set.
    if (note->sNoteGuid.empty()) {
        m_addLabel->SetLabelCallbacks([this](const std::wstring& l) { return OnLabelAddedLocally(l); },
                                      [this](const std::wstring& l) { return OnLabelRemovedLocally(l); });
        m_labelList->SetDeleteCallback([this](const std::wstring& l) { return OnLabelRemovedLocally(l); });
    }
    m_result = m_window->DoModal(parent, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, nullptr);
    // Catches an entry that OnClose did not remove, searching by editor because the window may be
    // gone. Otherwise a later tick could reach a deleted editor.
    for (auto it = TimerOwners().begin(); it != TimerOwners().end();) {
        if (it->second == this) it = TimerOwners().erase(it);
        else ++it;
    }
    // The record is untouched for other results, but label changes already made in the caller's
    // set remain.
    if (m_result != 6) return 0;
    bool changed = false;
    std::wstring content, text;
    if (noteedit::StoredBody(m_keptHtml, m_keptText, note->sHtmlContent, &content, &text)) {
        note->sHtmlContent = content;
        note->sTxtContent = text;
        changed = true;
    }
    // A form without a title control never reads a title, and its empty kept title must not
    // replace the stored one.
    if (Ctrl(kTitle) && m_keptTitle != note->sTitle) {
        note->sTitle = m_keptTitle;
        changed = true;
    }
    // The reverse of the mapping in OnInitWindow: entry 0 stores 3 and entry 1 stores 2. A note
    // with another value keeps it, whatever the list shows.
    if (note->nIsPublic == 2 && m_keptPublic == 0) {
        note->nIsPublic = 3;
        changed = true;
    } else if (note->nIsPublic == 3 && m_keptPublic == 1) {
        note->nIsPublic = 2;
        changed = true;
    }
    if (changed) note->sModifyTime = NowText(L"%04d-%02d-%02d %02d:%02d:%02d");
    return reportSaved ? 1 : changed ? 1 : 0;
}

int CWndNoteEdit::EditNoteById(HWND parent, const std::wstring& noteId, const std::wstring& unitId) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SNoteInfo> note;
    if (sb.GetNoteInfo(note, unitId, user, noteId, 0, -1) != 0 || !note) return 0;
    // Closing without a change counts as success: 1 is returned and nothing is sent. 0 is left for
    // a note that cannot be read or stored.
    if (EditNote(parent, note, 0, nullptr) == 0) return 1;
    return sb.UpdateNote(note, unitId, user, 0) == 0 ? 1 : 0;
}

int CWndNoteEdit::ResolveConflict(HWND parent, const std::wstring& noteId, const std::wstring& unitId) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SNoteInfo> stored, conflicting;
    if (sb.GetNoteInfo(stored, unitId, user, noteId, 0, -1) != 0 || !stored) return 0;
    if (sb.GetNoteConflict(conflicting, noteId, 0) != 0 || !conflicting) return 0;
    // Set before EditNote, whose window shows this version on the comparison side while the
    // conflicting one is edited.
    m_other = stored;
    // The edited version goes back to the conflict store before the question, so the work is not
    // lost if the overwrite is declined.
    if (EditNote(parent, conflicting, 0, nullptr) != 0) sb.AddNoteConflict(conflicting);
    // Any answer but yes leaves the conflict open and still returns 1.
    if (CGlobalRes::Instance().MessageBox(nullptr, kOverwritePrompt, L"提示", MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
        return 1;
    // The copy takes over the server time of the version it replaces, so both agree on it when the
    // update is sent.
    if (conflicting->sServerModifyTime != stored->sServerModifyTime)
        conflicting->sServerModifyTime = stored->sServerModifyTime;
    if (sb.UpdateNote(conflicting, unitId, user, 0) != 0) {
        CGlobalRes::Instance().MessageBox(nullptr, L"覆盖失败", L"提示", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // Comes only after the update has succeeded; a failed one returns above with the conflict
    // still there to try again.
    sb.SolveConflict(noteId, unitId);
    // The conflict page showed the version just overwritten: it goes with the conflict.
    if (!m_comparePage.empty()) ::DeleteFileW(m_comparePage.c_str());
    return 1;
}

// ---- Labels ----

void CWndNoteEdit::InvalidateOwner() {
    HWND owner = m_popupOwner ? m_popupOwner : m_window ? m_window->GetHWND() : nullptr;
    if (owner) ::InvalidateRect(owner, nullptr, FALSE);
}

void CWndNoteEdit::RelayoutStrip() { LayoutLabelStrip(Strip(), &m_overflow); }

void CWndNoteEdit::OnAddLabelNotice(Text label, Text noteId, Text, Text) {
    // A note not stored yet has an empty id, which the empty id from OnLabelAddedLocally matches.
    if (!m_note || noteId != m_note->sNoteGuid) return;
    auto strip = Strip();
    if (!strip) return;
    std::shared_ptr<Oru::ICtrlUnit> item;
    strip->AddWidget(item, -1, kStripTemplate);
    if (item) item->SetText(label.c_str());
    RelayoutStrip();
    InvalidateOwner();
}

void CWndNoteEdit::OnDeleteLabelNotice(Text label, Text noteId, Text unitId, Text) {
    if (!m_note || unitId != m_note->sVunGuid) return;
    // For a note without an id the unit alone decides; a stored note must match in both.
    if (!m_note->sNoteGuid.empty() && noteId != m_note->sNoteGuid) return;
    auto strip = Strip();
    if (!strip) return;
    for (int i = 0, n = strip->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> item;
        strip->GetChildAt(item, i);
        if (item && label == item->GetText()) {
            strip->RemoveChild(item);
            // The child count was taken before the removal and no longer holds, so the loop ends
            // here.
            break;
        }
    }
    // The removed label frees room, so a hidden label may become visible and leave the overflow
    // list.
    RelayoutStrip();
    if (m_window) m_window->PostRelayout(1);
    InvalidateOwner();
}

int CWndNoteEdit::OnLabelAddedLocally(const std::wstring& label) {
    // Goes through the notice handler so that local and stored labels change the strip in the same
    // way; the caller's set is updated beside it.
    OnAddLabelNotice(label, L"", m_note ? m_note->sVunGuid : L"", ZySysUser::Instance().GetUser());
    if (m_callerLabels) m_callerLabels->insert(label);
    return 1;
}

int CWndNoteEdit::OnLabelRemovedLocally(const std::wstring& label) {
    OnDeleteLabelNotice(label, L"", m_note ? m_note->sVunGuid : L"", ZySysUser::Instance().GetUser());
    if (m_callerLabels) m_callerLabels->erase(label);
    return 1;
}

void CWndNoteEdit::CloseStripLabel(const std::wstring& label) {
    if (!m_note) return;
    // A note not stored yet keeps its labels here only: nothing goes to the data server.
    if (m_note->sNoteGuid.empty()) {
        OnLabelRemovedLocally(label);
        return;
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    const int rc = sb.DeleteLabel(label, m_note->sNoteGuid, m_note->sVunGuid, ZySysUser::Instance().GetUser());
    if (rc != 0) Refuse(L"删除标签失败：" + sb.GetErrorText(static_cast<uint32_t>(rc)));
    // A stored note's item goes with the data server's notice.
}

void CWndNoteEdit::OpenLabelList() {
    auto more = Ctrl(kMoreLabels);
    if (!more || !m_note || !m_window) return;
    // Remembered for InvalidateOwner, which repaints this window after a label change. It can be
    // null, and the editor's own window then takes its place.
    m_popupOwner = ::GetActiveWindow();
    RECT r{};
    more->GetRect(&r, 1);
    POINT p{r.left, r.bottom};
    ::ClientToScreen(m_window->GetHWND(), &p);
    m_labelList->ShowLabels(m_popupOwner ? m_popupOwner : m_window->GetHWND(), p.x, p.y, m_note->sNoteGuid,
                            m_note->sVunGuid, m_overflow);
}

void CWndNoteEdit::OpenAddLabel() {
    auto add = Ctrl(kAddLabel);
    if (!add || !m_note || !m_window) return;
    m_popupOwner = ::GetActiveWindow();
    RECT r{};
    add->GetRect(&r, 1);
    POINT p{r.left, r.bottom + 2};
    ::ClientToScreen(m_popupOwner ? m_popupOwner : m_window->GetHWND(), &p);
    // A stored note passes an empty set along with its id; only an unstored one passes the labels
    // the caller holds.
    const std::set<std::wstring> labels =
        m_note->sNoteGuid.empty() && m_callerLabels ? *m_callerLabels : std::set<std::wstring>();
    m_addLabel->Show(m_popupOwner ? m_popupOwner : m_window->GetHWND(), p.x, p.y, m_note->sNoteGuid, m_note->sVunGuid,
                     labels);
}

void CWndNoteEdit::Refuse(const std::wstring& text) {
    // Kept before the message box, which does not return until it is answered.
    m_lastRefusal = text;
    CGlobalRes::Instance().MessageBox(nullptr, text.c_str(), L"提示", MB_OK | MB_ICONINFORMATION);
}
