// The data server's notices to the note list: cards and labels change in place; the
// regrouping they ask for runs once for the notices already queued.

#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Format.h"

namespace View {

namespace {
std::wstring User() { return ZySysUser::Instance().GetUser(); }
}  // namespace

// Folds a run of notices into one regrouping: the first call posts WM_APP + 1 to m_hNotify, and
// calls made while the flag is up return at once. A successful post leaves the flag up, so the
// receiver of the message has to lower it, or later notices would ask in vain.
void CViewNoteList::AskRegroup() {
    if (m_bRegroupPending) return;
    m_bRegroupPending = true;
    // With no window to post to, or when the post fails, no message will come to lower the flag,
    // so it drops here and the regrouping runs at once.
    if (!m_hNotify || !PostMessageW(m_hNotify, WM_APP + 1, 0, 0)) {
        m_bRegroupPending = false;
        SortAndGroup();
    }
}

void CViewNoteList::RefreshOrAddItem(const std::shared_ptr<SNoteInfo>& note) {
    if (!note) return;
    if (auto item = ItemOfNote(note->sNoteGuid)) {
        if (note->sTxtContent.empty()) note->sTxtContent = NoteHtmlToText(note->sHtmlContent);
        if (item->content) item->content->SetText(note->sTxtContent.c_str());
        SetDateText(item);
    } else if (auto made = BuildItem(note, L"", nullptr, kItemTemplate)) {
        if (made->widget) made->widget->Show(TRUE, FALSE, FALSE);
    }
    if (auto prompt = Ctrl(kNewPrompt)) prompt->Show(FALSE, TRUE, FALSE);
    // The regrouping lays the window out once for the whole batch.
    AskRegroup();
}

void CViewNoteList::OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts, Text, Text) {
    if (!note || m_nKind == eItemRecycleNote || !m_hWnd || !IsWindowVisible(m_hWnd) || !UnitListed(note->sVunGuid))
        return;
    RefreshOrAddItem(note);
}

// Copies the changed fields into the card's own record and asks for no regrouping: the card keeps
// its place until the next SortAndGroup, even when its title or modify time is the sort key.
void CViewNoteList::OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) {
    if (!note || m_nKind == eItemRecycleNote || m_nKind == eItemNoteConflict || !UnitListed(note->sVunGuid)) return;
    auto item = ItemOfNote(note->sNoteGuid);
    if (!item) return;
    if (note->sTxtContent.empty()) note->sTxtContent = NoteHtmlToText(note->sHtmlContent);
    SNoteInfo& mine = *item->note;
    mine.sCreateTime = note->sCreateTime;
    mine.sModifyTime = note->sModifyTime;
    mine.sTitle = note->sTitle;
    mine.sTxtContent = note->sTxtContent;
    mine.nImportance = note->nImportance;
    if (item->content) {
        item->content->SetText(mine.sTxtContent.c_str());
        if (auto edit = dynamic_cast<Oru::ICtrlRichEdit*>(item->content.get())) edit->SetLineSpace(1.4f);
    }
    if (item->title) {
        item->title->SetText(mine.sTitle.c_str());
        item->title->SetToolTip(mine.sTitle.c_str());
    }
    // An importance above zero ticks the star: 2 gives 1, 0 gives 0.
    if (item->star)
        if (auto check = dynamic_cast<Oru::ICtrlCheckItem*>(item->star.get())) check->SetCheck(mine.nImportance > 0 ? 1 : 0);
    SetDateText(item);
}

void CViewNoteList::OnAddNoteConflictNotice(std::shared_ptr<SNoteInfo> note) {
    if (m_nKind != eItemNoteConflict || !note || !UnitListed(note->sVunGuid)) return;
    auto item = ItemOfNote(note->sNoteGuid);
    if (!item) return;
    item->note->sTitle = note->sTitle;
    item->note->sModifyTime = note->sModifyTime;
    item->note->sTxtContent = note->sTxtContent.empty() ? NoteHtmlToText(note->sHtmlContent) : note->sTxtContent;
    if (item->content) item->content->SetText(item->note->sTxtContent.c_str());
    if (item->title) item->title->SetText(item->note->sTitle.c_str());
    SetDateText(item);
}

void CViewNoteList::OnNotice10197(std::shared_ptr<SNoteInfo> note) {
    if (!note || m_nKind == eItemRecycleNote || !UnitListed(note->sVunGuid)) return;
    std::shared_ptr<SNoteInfo> read = note;
    // The conflict list shows the record as the notice brought it. The other lists read the note
    // again from the data server, and a non-zero result or an empty record leaves the list as it
    // is.
    if (m_nKind != eItemNoteConflict) {
        read.reset();
        if (ISwitchboard::Instance().GetNoteInfo(read, note->sVunGuid, User(), note->sNoteGuid, 0, -1) != 0 || !read)
            return;
    }
    RefreshOrAddItem(read);
}

void CViewNoteList::OnRecycleNoteNotice(std::shared_ptr<SNoteInfo> note, Text, Text) {
    // A note that already has a card is dropped here, so a repeated notice adds no second one.
    if (m_nKind != eItemRecycleNote || !note || !UnitListed(note->sVunGuid) || ItemOfNote(note->sNoteGuid)) return;
    if (auto made = BuildItem(note, L"", nullptr, kBinItemTemplate))
        if (made->widget) made->widget->Show(TRUE, FALSE, FALSE);
    AskRegroup();
}

// Takes a card out step by step: from its group, whose count or header follows, then its widget,
// the selection and last the entry in m_items, whose key is the item's index. A hidden window, an
// unlisted unit or an unknown note changes nothing.
void CViewNoteList::RemoveNoteItem(const std::wstring& unit, const std::wstring& noteId) {
    if (!m_hWnd || !IsWindowVisible(m_hWnd) || !UnitListed(unit)) return;
    auto item = ItemOfNote(noteId);
    if (!item) return;
    auto list = List();
    if (auto group = item->group.lock()) {
        group->RemoveItem(item->index);
        // A group going from 3 items to 2 reads 共2个. One with none left loses its header, while
        // its entry in m_groups waits for the next SortAndGroup to clear it.
        if (!group->items.empty()) {
            std::shared_ptr<Oru::ICtrlUnit> count;
            if (auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(group->header)) box->FindChild(count, kGroupCount, FALSE);
            if (count) count->SetText(vemo::text::FormatW(L"共%d个", static_cast<int>(group->items.size())).c_str());
        } else if (list && group->header) {
            list->RemoveChild(group->header);
        }
    }
    if (list && item->widget) list->RemoveChild(item->widget);
    // The selection is kept by index, so it has to be dropped with the item it names.
    if (m_nSelected == item->index) m_nSelected = -1;
    m_items.erase(item->index);
}

// The regrouping is asked for even when RemoveNoteItem found nothing to remove; the three notices
// below work the same way.
void CViewNoteList::OnDeleteNoteNotice(Text noteId, Text unitGuid, Text, int) {
    RemoveNoteItem(unitGuid, noteId);
    AskRegroup();
}

void CViewNoteList::OnDeleteRecycleNoteNotice(Text noteId, Text unitGuid, Text) {
    RemoveNoteItem(unitGuid, noteId);
    AskRegroup();
}

void CViewNoteList::OnRestoreRecycleNoteNotice(Text noteId, Text unitGuid) {
    RemoveNoteItem(unitGuid, noteId);
    AskRegroup();
}

void CViewNoteList::OnSolveConflictNotice(Text noteId, Text unitGuid) {
    RemoveNoteItem(unitGuid, noteId);
    AskRegroup();
}

void CViewNoteList::OnAddLabelNotice(Text label, Text noteId, Text unitGuid, Text) {
    std::shared_ptr<SNoteInfo> note;
    // The record is read for nIsRecycled: it picks the label's template and lets a recycled note
    // through without the check of listed units.
    if (ISwitchboard::Instance().GetNoteInfo(note, unitGuid, User(), noteId, 0, -1) != 0 || !note) return;
    if (!note->nIsRecycled && !UnitListed(unitGuid)) return;
    auto item = ItemOfNote(noteId);
    auto strip = item ? std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->labels) : nullptr;
    if (!strip) return;
    for (int i = 0, n = strip->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        strip->GetChildAt(c, i);
        // A label already on the strip ends the work, so the same notice told twice shows one
        // label.
        if (c && label == c->GetText()) return;
    }
    std::shared_ptr<Oru::ICtrlUnit> made;
    strip->AddWidget(made, -1, note->nIsRecycled ? kBinLabelTemplate : kLabelTemplate);
    if (made) made->SetText(label.c_str());
    FitLabels(item);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CViewNoteList::OnDeleteLabelNotice(Text label, Text noteId, Text unitGuid, Text) {
    if (!UnitListed(unitGuid)) return;
    auto item = ItemOfNote(noteId);
    auto strip = item ? std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->labels) : nullptr;
    if (!strip) return;
    for (int i = 0, n = strip->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        strip->GetChildAt(c, i);
        if (c && label == c->GetText()) {
            // The loop has to stop after the removal, because n was counted while the label was
            // still on the strip.
            strip->RemoveChild(c);
            break;
        }
    }
    FitLabels(item);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
}

}  // namespace View
