// Deleting notes by the list's kind (to the note bin, for good from the bin, the conflicting
// copy), emptying the bin and restoring notes, reopening a closed unit first.

#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {
std::wstring User() { return ZySysUser::Instance().GetUser(); }

// Each kind other than the bin and the conflicts gets the question about moving to the bin, the
// only one of the three that does not warn of a final loss. The kinds must match the branches of
// DeleteNote, or the user would agree to something else than what happens.
const wchar_t* ConfirmText(int kind) {
    if (kind == eItemRecycleNote) return L"确定要彻底删除笔记吗？\r\n彻底删除之后不可恢复。";
    if (kind == eItemNoteConflict) return L"冲突的笔记删除后不可恢复，确定删除？";
    return L"确定要将该笔记放入笔记回收站吗？";
}

// The report of a batch: the total and, when some failed, the failures.
std::wstring BatchText(const wchar_t* done, int total, int failed) {
    if (failed == 0) return vemo::text::FormatW(L"%s，共计：%d条", done, total);
    return vemo::text::FormatW(L"%s，共计：%d条，失败：%d条", done, total, failed);
}
}  // namespace

// Turns the store's result around: the store answers 0 for success, this method 1. The list's
// kind, not the note, decides what deleting means, so an id from the bin may be passed only while
// the list shows the bin.
int CViewNoteList::DeleteNote(const std::wstring& noteId, const std::wstring& unitGuid) {
    if (m_units.empty()) return 0;
    ISwitchboard& sb = ISwitchboard::Instance();
    int r;
    if (m_nKind == eItemRecycleNote) r = sb.DeleteRecycleNoteInfo(noteId, unitGuid, User());
    else if (m_nKind == eItemNoteConflict) r = sb.SolveConflict(noteId, unitGuid);
    else r = sb.DelNote(noteId, unitGuid, User(), 0);
    return r == 0 ? 1 : 0;
}

namespace {
void RefreshFrameNode(int kind, const std::wstring& unit) {
    auto node = std::make_shared<SItemData>();
    node->nType = kind;
    node->sVunGuid = unit;
    CGlobalRes::Instance().SendNotifyToFrame(node, 0, false);
}
}  // namespace

void CViewNoteList::DeleteNoteAsked(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->note) return;
    if (CGlobalRes::Instance().MessageBox(m_hWnd, ConfirmText(m_nKind), L"删除笔记", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    if (!DeleteNote(item->note->sNoteGuid, item->note->sVunGuid)) return;
    // A conflicting copy leaves the frame's tree alone; for other kinds the node of the list's
    // first unit is refreshed.
    if (m_nKind != eItemNoteConflict && !m_units.empty()) RefreshFrameNode(m_nKind, m_units[0]);
    CGlobalRes::Instance().MessageBox(m_hWnd, L"笔记删除成功", L"删除状态提示", MB_ICONINFORMATION);
}

// Asks once, then deletes note by note through DeleteNote. That removes them for good only while
// the list's kind is the bin, which is when the bin menu offers this command.
void CViewNoteList::EmptyNoteBin() {
    if (CGlobalRes::Instance().MessageBox(m_hWnd, ConfirmText(eItemRecycleNote), L"删除笔记",
                                          MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    int total = 0, failed = 0;
    // Works on a copy of the unit list, so the loop does not depend on m_units staying unchanged
    // during the calls it makes.
    const std::vector<std::wstring> units = m_units;
    for (const auto& unit : units) {
        RecordList<SNoteInfo> notes;
        if (ISwitchboard::Instance().GetMultiRecycleNoteInfo(notes, unit, User(), -1) != 0) continue;
        for (const auto& note : notes)
            if (note && !DeleteNote(note->sNoteGuid, unit)) ++failed;
        // The total counts failures too: units with 3 and 2 notes and one failed deletion report 5
        // in total and 1 failed. A unit whose bin cannot be read is skipped and appears in neither
        // number.
        total += static_cast<int>(notes.size());
    }
    // One refresh of the bin's node at the end, not one per note.
    if (total > 0 && !m_units.empty()) RefreshFrameNode(m_nKind, m_units[0]);
    CGlobalRes::Instance().MessageBox(m_hWnd, BatchText(L"笔记删除完毕", total, failed).c_str(), L"删除状态提示",
                                      MB_ICONINFORMATION);
}

void CViewNoteList::RestoreNote(const std::shared_ptr<NoteListItem>& item) {
    if (!item || !item->note) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring unit = item->note->sVunGuid;
    std::shared_ptr<SVunInfo> vun;
    // Only a unit known to be closed brings up the question; if its record cannot be read, the
    // restore is simply tried.
    if (sb.GetVun(vun, unit, User(), -1, 0) == 0 && vun && vun->nIsClosed == 1) {
        const std::wstring ask =
            vemo::text::FormatW(L"该笔记所属学习单元<%s>为关闭状态，是否激活并还原？", vun->sVunName.c_str());
        if (CGlobalRes::Instance().MessageBox(m_hWnd, ask.c_str(), L"还原状态提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The request to reopen the unit goes out before the restore, so the note does not return
        // to a unit that is still closed. Refusing the question leaves both untouched.
        CGlobalRes::Instance().SendTextToFrame(unit, 1);
    }
    if (sb.RestoreRecycleNoteInfo(item->note->sNoteGuid, unit, User()) == 0)
        CGlobalRes::Instance().MessageBox(m_hWnd, L"笔记还原成功", L"还原状态提示", MB_ICONINFORMATION);
}

// Asks once for each closed unit rather than for each note, naming the unit's first note in the
// question. Refusing skips that unit and goes on with the next.
void CViewNoteList::RestoreAllNotes() {
    ISwitchboard& sb = ISwitchboard::Instance();
    int total = 0, failed = 0;
    const std::vector<std::wstring> units = m_units;
    for (const auto& unit : units) {
        RecordList<SNoteInfo> notes;
        if (sb.GetMultiRecycleNoteInfo(notes, unit, User(), -1) != 0) continue;
        if (notes.empty()) continue;
        std::shared_ptr<SVunInfo> vun;
        if (sb.GetVun(vun, unit, User(), -1, 0) == 0 && vun && vun->nIsClosed == 1) {
            const std::wstring ask = vemo::text::FormatW(L"笔记<%s>所属学习单元<%s>为关闭状态，是否激活并还原？",
                                                         notes.front() ? notes.front()->sTitle.c_str() : L"",
                                                         vun->sVunName.c_str());
            if (CGlobalRes::Instance().MessageBox(nullptr, ask.c_str(), L"还原状态提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
            CGlobalRes::Instance().SendTextToFrame(unit, 1);
        }
        for (const auto& note : notes) {
            if (!note) continue;
            // Counted only once the unit is accepted: with 4 notes in an open unit and 2 in a
            // refused one, the total is 4.
            ++total;
            if (sb.RestoreRecycleNoteInfo(note->sNoteGuid, unit, User()) != 0) ++failed;
        }
        // Each unit has its own bin node, so the refresh is sent per unit, after its last note.
        RefreshFrameNode(eItemRecycleNote, unit);
    }
    // With empty bins, or when every closed unit was refused, nothing was tried and no message is
    // shown.
    if (total == 0) return;
    // Failures are told as the emptied bin tells them.
    const std::wstring text = failed == 0 ? std::wstring(L"笔记还原成功") : BatchText(L"笔记还原完毕", total, failed);
    CGlobalRes::Instance().MessageBox(m_hWnd, text.c_str(), L"还原状态提示", MB_ICONINFORMATION);
}

}  // namespace View
