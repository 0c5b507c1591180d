// What the user does with the note list's cards: events, menus, frame commands, the source,
// new and edited notes, the title edited in place, stars, labels, Word, export and print.

#include <cwctype>

#include "Code/VemoLumio/Panes/WndAddLabel.h"
#include "Code/VemoLumio/Panes/WndLabelList.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Controls/Menus.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/XmlDom.h"

namespace View {

namespace {

std::wstring User() { return ZySysUser::Instance().GetUser(); }

// Local time, zero padded to a fixed width, so two such texts compare in the same order as the
// times they name.
std::wstring NowText() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return vemo::text::FormatW(L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// Builds an id from a new GUID as 32 hex digits without braces or dashes: 8 + 4 + 4 digits for the
// first three fields and 2 for each of the last eight bytes. PrintNote accepts only position ids
// of this form, so a change of format here must be made there too.
std::wstring NewPosId() {
    GUID g{};
    CoCreateGuid(&g);
    return vemo::text::FormatW(L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2, g.Data3, g.Data4[0],
                               g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

bool IsWebAddress(const std::wstring& s) {
    auto starts = [&](const wchar_t* p) {
        const size_t n = std::wcslen(p);
        if (s.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<wchar_t>(std::towlower(s[i])) != p[i]) return false;
        return true;
    };
    return starts(L"http://") || starts(L"https://");
}

// Resolves "." and ".." and relative parts to a full path with backslashes, so that two paths can
// be compared as text. Returns an empty string on failure, which OpenableSource treats as a
// refusal.
std::wstring Canonical(const std::wstring& path) {
    wchar_t buffer[4096] = {};
    const DWORD n = GetFullPathNameW(path.c_str(), 4096, buffer, nullptr);
    // When the buffer is too small, GetFullPathNameW returns the size it needs rather than the
    // length written, so a result of 4096 or more must not be used as a length.
    std::wstring out = n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return out;
}

// A source path the shell may open: an http(s) address, or a file that exists inside the
// user's sync root (a synced path names nothing outside it).
bool OpenableSource(const std::wstring& path) {
    // A web address is judged by its characters alone: a blank, line break or quote anywhere in it
    // refuses it. It never reaches the folder test below.
    if (IsWebAddress(path)) return path.find_first_of(L" \t\r\n\"") == std::wstring::npos;
    std::wstring root;
    if (ISwitchboard::Instance().GetSyncRootPath(root, L"", User()) != 0 || root.empty()) return false;
    // Both sides are resolved before the comparison. With the root C:\Sync, the path C:\Sync\..\x
    // becomes C:\x and fails the prefix test, though its raw text begins with the root.
    const std::wstring full = Canonical(path), base = Canonical(root);
    if (full.empty() || base.empty()) return false;
    std::wstring prefix = base;
    // The closing backslash makes the prefix end at a folder boundary; without it C:\Sync2\a would
    // count as being inside C:\Sync.
    if (prefix.back() != L'\\') prefix += L'\\';
    // The root folder itself is refused as well: the path must name something below it. This test
    // also keeps the loop's index within the path.
    if (full.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(full[i]) != std::towlower(prefix[i])) return false;
    return PathFileExistsW(full.c_str()) != FALSE;
}

}  // namespace

// Climbs from the control through at most six levels, counting the control itself, and returns
// null when none of them is a card's widget. Callers get null for controls outside the cards and
// must test for it.
std::shared_ptr<NoteListItem> CViewNoteList::ItemOfControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) const {
    // The card is the first ancestor (or the control itself) whose id names a card.
    std::shared_ptr<Oru::ICtrlUnit> at = ctrl;
    for (int depth = 0; at && depth < 6; ++depth) {
        // The id alone is not enough: a child's own id may equal some card's index, so the card
        // found must also own this very control.
        if (auto item = ItemOfIndex(at->GetID()); item && item->widget == at) return item;
        // A fresh pointer for each level means that a control without a parent leaves it null,
        // which ends the loop.
        std::shared_ptr<Oru::ICtrlUnit> parent;
        at->GetParent(parent);
        at = parent;
    }
    return nullptr;
}

std::shared_ptr<SNoteGroup> CViewNoteList::GroupOfControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) const {
    if (!ctrl) return nullptr;
    const int param = ctrl->GetDrawParam();
    for (const auto& g : m_groups)
        if (static_cast<int>(reinterpret_cast<intptr_t>(g.get())) == param) return g;
    return nullptr;
}

// Gives the screen position of the control's lower left corner, where the label popups are opened.
// Without a control the rectangle stays zero, and the result is the window's client origin.
POINT CViewNoteList::BelowControl(const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    RECT rc{};
    if (ctrl) ctrl->GetRect(&rc, 1);
    POINT pt{rc.left, rc.bottom};
    if (m_hWnd) ClientToScreen(m_hWnd, &pt);
    return pt;
}

// Takes the events of the window's controls and returns 1 when an event is handled, 0 when it is
// left to others. Mouse, key, text and check events finish inside the first switch; only
// UIEVENT_COMMAND leaves it, to be told apart below by its control or, without one, by the frame's
// command number.
int CViewNoteList::OnUIEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                             LPARAM lParam) {
    const int id = ctrl ? ctrl->GetID() : 0;
    using namespace Oru;
    switch (event) {
        case UIEVENT_LBUTTONDOWN:
            if (id == kSortLabel) ShowSortMenu();
            return 1;
        case UIEVENT_KEYDOWN:
            // Enter (13) searches with the text of the search box, whichever control sent the key.
            if (wParam == 13) {
                auto edit = Ctrl(kSearchEdit);
                SearchNotes(edit ? edit->GetText() : L"");
                return 1;
            }
            return 0;
        case UIEVENT_TEXTCHANGED:
            if (id == kSearchEdit && ctrl) {
                const std::wstring text = ctrl->GetText();
                if (auto clear = Ctrl(kClearButton)) clear->Show(text.empty() ? FALSE : TRUE, TRUE, TRUE);
                // Emptying the box brings the whole list back at once; other text waits for Enter
                // or the search button, so the list is not searched at each keystroke.
                if (text.empty()) SearchNotes(L"");
            }
            return 1;
        case UIEVENT_RECT_CHANGED:
            // Labels are fitted only in a layout other than 0, and only when the card itself
            // changed size. Events from the controls inside a card fail the widget comparison and
            // are ignored.
            if (m_nLayout == 0) return 1;
            if (auto item = ItemOfControl(ctrl); item && item->widget == ctrl) FitLabels(item);
            return 1;
        case UIEVENT_LBUTTONUP:
            if (id == kGroupTitle) {
                // A group's title opens the source of its first note, which stands for the whole
                // group here.
                if (auto g = GroupOfControl(ctrl); g && !g->items.empty() && g->items.front()->note)
                    OpenNoteSource(g->items.front()->note->sNoteGuid, g->items.front()->note->sVunGuid);
                return 1;
            }
            // A left click elsewhere goes on to share the star test with the right button. The
            // menus below check the event again, so that a left click does not open them.
            [[fallthrough]];
        case UIEVENT_RBUTTONUP:
            if (id == kStar) {
                ToggleStar(ItemOfControl(ctrl));
                return 1;
            }
            if (event == UIEVENT_RBUTTONUP)
                if (auto item = ItemOfControl(ctrl); item && item->widget == ctrl) {
                    // The list's kind picks the menu: the bin has its own, conflicting notes have
                    // none, and other lists get the full one. The lambdas capture the card by
                    // reference, which holds because ShowMenuAt calls them before it returns; they
                    // must not be stored for later.
                    if (m_nKind == eItemRecycleNote)
                        ShowMenuAt(BuildBinMenu(), lParam, [&](int c) { RunBinMenuCommand(c, item); });
                    else if (m_nKind != eItemNoteConflict)
                        ShowMenuAt(BuildNoteMenu(item), lParam, [&](int c) { RunNoteMenuCommand(c, item); });
                }
            return 1;
        case UIEVENT_DBLCLICK:
            if (id == kStar) {
                ToggleStar(ItemOfControl(ctrl));
                return 1;
            }
            if (auto item = ItemOfControl(ctrl)) OnDoubleClick(item);
            return 1;
        case UIEVENT_CHECK_ITEM_CHANGE: {
            std::shared_ptr<ICtrlUnit> checked;
            // The event's own control is not used: the list is asked which card of the group is
            // now checked, and no checked card becomes the index -1, which clears the selection.
            if (auto ex = std::dynamic_pointer_cast<ICtrlContainerEx>(Ctrl(kList))) ex->GetGroupChecked(checked, kItemGroup);
            SelectItem(checked ? checked->GetID() : -1);
            return 1;
        }
        case UIEVENT_COMMAND:
            break;
        default:
            return 0;
    }
    // Commands: the buttons of the window and the cards, or the frame's (no control).
    if (!ctrl) {
        // The command number is in the low word; in a WM_COMMAND style parameter the high word
        // carries the notification code and has to be cut off.
        RunFrameCommand(LOWORD(wParam));
        return 1;
    }
    // The card is looked up once for all the buttons. It is null for those outside the cards, such
    // as search and collapse, so the cases that read the note test it first.
    auto item = ItemOfControl(ctrl);
    switch (id) {
        case kSearchButton:
            if (auto edit = Ctrl(kSearchEdit)) SearchNotes(edit->GetText());
            return 1;
        case kClearButton: SearchNotes(L""); return 1;
        case kCollapse: SetGroupCollapsed(GroupOfControl(ctrl), true); return 1;
        case kExpand: SetGroupCollapsed(GroupOfControl(ctrl), false); return 1;
        case kNewPrompt: NewNote(); return 1;
        case kDelete: DeleteNoteAsked(item); return 1;
        case kRestore: RestoreNote(item); return 1;
        case kSource:
            if (item) OpenNoteSource(item->note->sNoteGuid, item->note->sVunGuid);
            return 1;
        case kLabelRemove: {
            std::shared_ptr<ICtrlUnit> label;
            // The remove button sits inside the label, so its parent's text is the name of the
            // label to delete.
            ctrl->GetParent(label);
            if (item && label && !m_units.empty())
                ISwitchboard::Instance().DeleteLabel(label->GetText(), item->note->sNoteGuid, m_units[0], User());
            return 1;
        }
        case kAddLabel:
            if (item) {
                const POINT pt = BelowControl(ctrl);
                m_addLabel->Show(m_hWnd, pt.x, pt.y, item->note->sNoteGuid, item->note->sVunGuid, {});
            }
            return 1;
        case kMoreLabels:
            if (item) {
                const POINT pt = BelowControl(ctrl);
                // The popup gets the labels that FitLabels last put into the card's overflow list.
                m_labelList->ShowLabels(m_hWnd, pt.x, pt.y, item->note->sNoteGuid, item->note->sVunGuid, item->overflow);
            }
            return 1;
        default: return 0;
    }
}

// Takes ownership of the menu and destroys it on every path that receives one. A null menu is
// accepted and shows nothing, which lets BuildNoteMenu refuse by returning null.
void CViewNoteList::ShowMenuAt(HMENU menu, LPARAM lParam, const std::function<void(int)>& run) {
    if (!menu) return;
    // The coordinates are signed 16-bit values: a low word of 0xFFF6 means -10, not 65526. The
    // casts to short keep a point left of or above the client area correct.
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (m_hWnd) ClientToScreen(m_hWnd, &pt);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, so the
    // choice never passes through OnUIEvent. Zero means that the menu was dismissed.
    const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
    if (chosen) run(chosen);
}

// Reads the note afresh rather than trusting the card's copy, and returns null when it cannot be
// read, so no menu appears for such a note. The ids used here are the ones RunNoteMenuCommand
// handles.
HMENU CViewNoteList::BuildNoteMenu(const std::shared_ptr<NoteListItem>& item) {
    if (!item || m_units.empty()) return nullptr;
    std::shared_ptr<SNoteInfo> note;
    if (ISwitchboard::Instance().GetNoteInfo(note, m_units[0], User(), item->note->sNoteGuid, 0, -1) != 0 || !note)
        return nullptr;
    // Either a literature id or a source path is enough for the item that opens the source;
    // inserting a citation needs the literature id and a successful read of that literature.
    const bool hasSource = !note->sLiterGuid.empty() || !note->sNoteSource.empty();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 201, L"插入笔记素材到Word");
    std::shared_ptr<SLiteratureInfo> liter;
    if (hasSource && !note->sLiterGuid.empty() &&
        ISwitchboard::Instance().GetLiteratureInfo(liter, m_units[0], User(), note->sLiterGuid, -1, -1) == 0)
        AppendMenuW(menu, MF_STRING, 208, L"插入题录到Word");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 202, L"新建笔记");
    AppendMenuW(menu, MF_STRING, 203, L"编辑笔记");
    AppendMenuW(menu, MF_STRING, 204, L"删除笔记");
    if (hasSource) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, 205, L"查看原文");
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 206, L"导出笔记");
    AppendMenuW(menu, MF_STRING, 207, L"打印笔记");
    return menu;
}

// These numbers belong to this menu alone. 206 restores a note here but exports it in the note
// menu, and 208 empties the bin here but inserts a citation there, so each menu must be paired
// with its own Run method.
HMENU CViewNoteList::BuildBinMenu() {
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 206, L"还原笔记");
    AppendMenuW(menu, MF_STRING, 204, L"彻底删除笔记");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, 207, L"还原所有笔记");
    AppendMenuW(menu, MF_STRING, 208, L"清空笔记回收站");
    return menu;
}

void CViewNoteList::RunNoteMenuCommand(int command, const std::shared_ptr<NoteListItem>& item) {
    if (!item || m_units.empty()) return;
    const std::wstring id = item->note->sNoteGuid;
    switch (command) {
        case 201: InsertNoteToWord(id, m_units[0]); break;
        case 208: InsertCitationToWord(item->note->sLiterGuid, m_units[0]); break;
        case 202: NewNote(); break;
        case 203:
            EditNote(id, item->note->sVunGuid);
            // The editor is a window of its own, so the keyboard focus is brought back to the list
            // once it closes.
            if (m_hWnd) ::SetFocus(m_hWnd);
            break;
        case 204: DeleteNoteAsked(item); break;
        case 205: OpenNoteSource(id, item->note->sVunGuid); break;
        case 206: ExportNote(item); break;
        case 207: PrintNote(item); break;
        default: break;
    }
}

void CViewNoteList::RunBinMenuCommand(int command, const std::shared_ptr<NoteListItem>& item) {
    switch (command) {
        case 206: RestoreNote(item); break;
        case 204: DeleteNoteAsked(item); break;
        case 207: RestoreAllNotes(); break;
        case 208: EmptyNoteBin(); break;
        default: break;
    }
}

// Commands from the frame carry no card, so they act on the one checked in the list, and do
// nothing when none is checked. A new note needs no card and is therefore handled before the
// lookup.
void CViewNoteList::RunFrameCommand(int command) {
    if (command == kCmdNewNote) {
        NewNote();
        return;
    }
    std::shared_ptr<Oru::ICtrlUnit> checked;
    if (auto ex = std::dynamic_pointer_cast<Oru::ICtrlContainerEx>(Ctrl(kList))) ex->GetGroupChecked(checked, kItemGroup);
    auto item = checked ? ItemOfIndex(checked->GetID()) : nullptr;
    if (!item) return;
    switch (command) {
        case kCmdInsertWord: InsertNoteToWord(item->note->sNoteGuid, item->note->sVunGuid); break;
        case kCmdRestore: RestoreNote(item); break;
        case kCmdDelete: DeleteNoteAsked(item); break;
        case kCmdExport: ExportNote(item); break;
        case kCmdPrint: PrintNote(item); break;
        default: break;
    }
}

// Makes the card the selected one, commits the title typed into the previous one and tells the
// frame which commands now apply. An index that names no card is stored as -1.
void CViewNoteList::SelectItem(int index) {
    // Must come before m_nSelected changes: CommitTitleEdit finds the edited card through that
    // index, and afterwards it would look at the new card and lose the typed title.
    CommitTitleEdit();
    m_nSelected = ItemOfIndex(index) ? index : -1;
    if (auto item = ItemOfIndex(index))
        if (auto check = dynamic_cast<Oru::ICtrlCheckItem*>(item->widget.get()); check && check->GetCheck() != 1)
            check->SetCheck(1);
    auto& res = CGlobalRes::Instance();
    if (m_nKind == eItemRecycleNote) {
        res.NotifyFrameCommand(kCmdRestore, 1, false);
        res.NotifyFrameCommand(kCmdDelete, 1, false);
    } else {
        res.NotifyFrameCommand(kCmdInsertWord, 1, false);
        res.NotifyFrameCommand(kCmdExport, 1, false);
        res.NotifyFrameCommand(kCmdPrint, 1, false);
    }
}

// Stores the title edited in place on the selected card. It returns quietly when there is no unit,
// no selected card or no change, so callers may run it before any step that leaves the card.
void CViewNoteList::CommitTitleEdit() {
    if (m_units.empty()) return;
    auto item = ItemOfIndex(m_nSelected);
    if (!item || !item->title || !item->note) return;
    const std::wstring shown = item->title->GetText();
    SNoteInfo& note = *item->note;
    // The card may show a shortened title. If the text still equals that short form, the user
    // typed nothing, and storing it would replace the full title with its abbreviation.
    if (shown == note.sTitle || shown == ShortNoteTitle(note.sTitle)) return;
    // The old title and time are kept because the card's note is changed before the store answers;
    // on failure both go back, so that memory does not differ from what is stored. The typed text
    // stays in the control and is tried again at the next commit.
    const std::wstring before = note.sTitle, beforeTime = note.sModifyTime;
    note.sTitle = shown;
    note.sModifyTime = NowText();
    auto stored = std::make_shared<SNoteInfo>(note);
    const int r = m_nKind == eItemNoteConflict ? ISwitchboard::Instance().AddNoteConflict(stored)
                                               : ISwitchboard::Instance().UpdateNote(stored, m_units[0], User(), 0);
    if (r != 0) {
        note.sTitle = before;
        note.sModifyTime = beforeTime;
        return;
    }
    item->title->SetToolTip(note.sTitle.c_str());
    if (m_nSortMode == 1) SetDateText(item);
}

// Any importance other than 0 counts as starred, so 0 becomes 1 and both 1 and 3 become 0. The
// card, its tooltip and the note in memory change first, then a copy of the note is stored.
void CViewNoteList::ToggleStar(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->note || !item->star) return;
    auto check = dynamic_cast<Oru::ICtrlCheckItem*>(item->star.get());
    SNoteInfo& note = *item->note;
    const bool starring = note.nImportance == 0;
    const wchar_t* tip = m_factory ? m_factory->GetStringText(starring ? 40104 : 40103, 0) : nullptr;
    if (check) check->SetCheck(starring ? 1 : 0);
    item->star->SetToolTip(tip ? tip : L"");
    note.nImportance = starring ? 1 : 0;
    auto stored = std::make_shared<SNoteInfo>(note);
    // A conflicting copy is written back through the conflict store; sending it to UpdateNote
    // would address the ordinary note instead.
    if (m_nKind == eItemNoteConflict) ISwitchboard::Instance().AddNoteConflict(stored);
    else ISwitchboard::Instance().UpdateNote(stored, note.sVunGuid, User(), 0);
    if (starring) INetCourier::Instance().OperationCollect(602, note.sNoteGuid);
}

// Prefers the literature inside the program and falls back to the note's own source path. True
// means that the request was handed to the frame or the shell; each false result has already told
// the user why.
bool CViewNoteList::OpenNoteSource(const std::wstring& noteId, const std::wstring& unitGuid) {
    ISwitchboard& sb = ISwitchboard::Instance();
    std::shared_ptr<SNoteInfo> note;
    if (sb.GetNoteInfo(note, unitGuid, User(), noteId, 0, -1) != 0 || !note) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"获取笔记详细信息失败或笔记来源不存在", L"提示", MB_OK);
        return false;
    }
    std::vector<std::wstring> folders;
    // A failed lookup ends here without trying the source path. An empty folder list is not a
    // failure: it means the literature is in no folder of this unit, and the path below gets its
    // turn.
    if (sb.GetVunAllContainedCategory(folders, unitGuid, User(), note->sLiterGuid, 0) != 0) {
        CGlobalRes::Instance().MessageBox(m_hWnd, L"获取笔记来源详细信息失败或笔记来源不存在", L"提示", MB_OK);
        return false;
    }
    if (!folders.empty() && !note->sLiterGuid.empty()) {
        INetCourier::Instance().OperationCollect(58, L"");
        CGlobalRes::Instance().SendNotifyToFrame(LiteratureAtNoteItem(unitGuid, note->sLiterGuid, noteId), 0, true);
        return true;
    }
    if (!note->sNoteSource.empty() && OpenableSource(note->sNoteSource)) {
        // The path alone, as a document: nothing of the synced text becomes parameters.
        ShellExecuteW(nullptr, L"Open", note->sNoteSource.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
        INetCourier::Instance().OperationCollect(58, L"");
        return true;
    }
    CGlobalRes::Instance().MessageBox(m_hWnd, L"笔记来源不存在", L"提示", MB_OK);
    return false;
}

// Returns 1 only when the note was stored. Having no unit, a cancelled editor and a failed store
// all give 0, and in those cases the frame is not told of any note.
int CViewNoteList::NewNote() {
    if (m_units.empty()) return 0;
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = m_units[0];
    note->sPosID = NewPosId();
    note->sCreateTime = note->sModifyTime = NowText();
    // The set drops repeated labels; it is turned into a vector when the note is stored.
    std::set<std::wstring> labels;
    CWndNoteEdit editor(CWndNoteEdit::kEditorWindow);
    if (editor.EditNote(m_hWnd, note, 1, &labels) != 1) return 0;
    if (m_hWnd) ::SetFocus(m_hWnd);
    note->nMask = -1;
    // The data server keeps the id its writer gives a note: the list and the frame need it.
    note->sNoteGuid = NewPosId();
    if (ISwitchboard::Instance().AddNote(note, std::vector<std::wstring>(labels.begin(), labels.end()), m_units[0],
                                         User(), 1) != 0)
        return 0;
    INetCourier::Instance().OperationCollect(600, L"");
    // The frame is sent a node naming the unit and the new note's id, so it can go to that note.
    // This comes after the store has succeeded, since before that the id names nothing.
    auto show = std::make_shared<SItemData>();
    show->nType = eItemNoteRoot;
    show->sVunGuid = m_units[0];
    show->sObjGuid = note->sNoteGuid;
    CGlobalRes::Instance().SendNotifyToFrame(show, 0, true);
    return 1;
}

void CViewNoteList::EditNote(const std::wstring& noteId, const std::wstring& unitGuid) {
    // The editor is given only ids, not the card's note, so a title still being typed on the card
    // has to be stored before it opens.
    CommitTitleEdit();
    CWndNoteEdit editor(CWndNoteEdit::kEditorWindow);
    editor.EditNoteById(m_hWnd, noteId, unitGuid);
    if (m_hWnd) ::SetFocus(m_hWnd);
    INetCourier::Instance().OperationCollect(601, L"");
}

void CViewNoteList::ResolveConflictNote(const std::wstring& noteId, const std::wstring& unitGuid) {
    CWndNoteEdit editor(CWndNoteEdit::kConflictWindow);
    editor.ResolveConflict(m_hWnd, noteId, unitGuid);
    if (m_hWnd) ::SetFocus(m_hWnd);
    INetCourier::Instance().OperationCollect(601, L"");
}

// Opens the editor, or the conflict window for a conflicting copy, unless the double click fell on
// the star or the source button, which have actions of their own. Notes in the bin are not opened.
void CViewNoteList::OnDoubleClick(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !m_hWnd) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    // The cursor is converted to client coordinates to match the rectangles it is compared with.
    // Both edges of a rectangle count as inside.
    ScreenToClient(m_hWnd, &cursor);
    for (const auto& c : {item->star, item->source}) {
        RECT rc{};
        if (c && c->GetRect(&rc, 1) && cursor.x >= rc.left && cursor.x <= rc.right && cursor.y >= rc.top &&
            cursor.y <= rc.bottom)
            return;
    }
    if (m_nKind == eItemRecycleNote) return;
    if (m_nKind == eItemNoteConflict) ResolveConflictNote(item->note->sNoteGuid, item->note->sVunGuid);
    else EditNote(item->note->sNoteGuid, item->note->sVunGuid);
    RECT rc{};
    if (item->widget) item->widget->GetRect(&rc, 1);
    // The simulated click falls 10 units left of the card and 10 below its top: a card at left 20,
    // top 100 gives the point (10, 110). SendMessageW delivers press and release, in that order,
    // before the method returns.
    const LPARAM at = MAKELPARAM(rc.left - 10, rc.top + 10);
    SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(m_hWnd, WM_LBUTTONUP, 0, at);
}

namespace {
// The insertion document: VunUuids / VunUuid id=UNIT / CHILD (when `child` is not empty).
std::wstring WordDocument(const std::wstring& unit, const wchar_t* child, const std::wstring& value) {
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    IXMLDOMElementPtr root = doc->createElement(L"VunUuids");
    doc->appendChild(root);
    IXMLDOMElementPtr vun = doc->createElement(L"VunUuid");
    vun->setAttribute(L"id", unit);
    root->appendChild(vun);
    if (child) {
        IXMLDOMElementPtr c = doc->createElement(child);
        // Setting the text through the DOM escapes it, so a DOI containing "<" or "&" still gives
        // a well-formed document. Joining strings would not.
        c->put_text(value);
        vun->appendChild(c);
    }
    return doc->xml();
}
}  // namespace

void CViewNoteList::InsertNoteToWord(const std::wstring& noteId, const std::wstring& unitGuid) {
    const std::wstring xml = WordDocument(unitGuid, L"NoteId", noteId);
    CGlobalRes::Instance().PostInsertRefsToWord(SysAllocString(unitGuid.c_str()), SysAllocString(xml.c_str()));
}

// If the literature cannot be read, the document still goes out, naming the unit but with no DOI
// element. The record is touched only after a successful read, because it may be null otherwise.
void CViewNoteList::InsertCitationToWord(const std::wstring& literGuid, const std::wstring& unitGuid) {
    std::shared_ptr<SLiteratureInfo> liter;
    const bool read = ISwitchboard::Instance().GetLiteratureInfo(liter, unitGuid, User(), literGuid, 1, 0) == 0 && liter;
    const std::wstring xml = WordDocument(unitGuid, read ? L"DOI" : nullptr, read ? liter->sDOI : L"");
    CGlobalRes::Instance().PostInsertRefsToWord(SysAllocString(unitGuid.c_str()), SysAllocString(xml.c_str()));
}

void CViewNoteList::ExportNote(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->note) return;
    if (auto bibliography = IBibliography::NewObj())
        bibliography->ExportNotes(m_hWnd, item->note->sVunGuid, {item->note->sNoteGuid});
}

void CViewNoteList::PrintNote(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->note) return;
    // The page is written into the folder named by the note's position id: only a real id.
    const std::wstring& pos = item->note->sPosID;
    // Exactly 32 hex digits, as NewPosId makes them, can hold no separator, dot or drive letter,
    // so the id cannot lead the written page to another folder. Any other id ends the print
    // without a page.
    if (pos.size() != 32 || pos.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) return;
    std::wstring path;
    if (ISwitchboard::Instance().BuildNoteHtml(path, item->note, item->note->sVunGuid, 0, 0) != 0) return;
    m_printedPage = path;
    // Without a browser window the page is still built and its path kept, but nothing is shown.
    if (m_browser.m_hWnd) m_browser.Navigate(path, true);
    INetCourier::Instance().OperationCollect(614, item->note->sTxtContent);
}

void CViewNoteList::FitLabels(const std::shared_ptr<NoteListItem>& item) {
    if (!item) return;
    // A card tells of its new rectangle before its children follow it: they are placed first,
    // so that the label row is fitted to the card's width.
    if (auto card = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->widget)) card->LayoutChildren();
    // Labels that do not fit the row are collected in the card's overflow list, which the
    // kMoreLabels button hands to the popup. The fit depends on the card's width, so it is
    // repeated when the card's rectangle changes.
    LayoutLabelStrip(std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->labels), &item->overflow);
}

}  // namespace View
