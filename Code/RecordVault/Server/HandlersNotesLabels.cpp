// Label requests, comments and the note recycle bin.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

constexpr const wchar_t kLabelTable[] = L"label_note";
constexpr const wchar_t kNoteTable[] = L"note_content";

using Labels = std::vector<std::shared_ptr<SLabelInfo>>;
using Notes = std::vector<std::shared_ptr<SNoteInfo>>;

// ---- labels ----------------------------------------------------------------------------------

int GetLabelInfo(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    std::wstring second = rq.Ws();
    std::wstring label = rq.Ws();
    // The closing i32 is skipped unread: a request without it is served too.
    auto record = std::make_shared<SLabelInfo>();
    int rc = DBClient::Instance()->GetLabelInfo(record, key, second, label);
    if (rc == 0 && record) WriteLabelInfo(rq.reply, *record);
    return rc;
}

int GetAllLabelInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    Labels labels;
    int rc = DBClient::Instance()->GetAllLabelInfo(labels, vun, user, mask);
    if (rc == 0) WriteVector(rq.reply, labels);
    return rc;
}

template <int (DBClient::*Read)(Labels&, const std::wstring&, const std::wstring&, const std::wstring&)>
int LabelsOfNote(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring note = rq.Ws();
    rq.I32();  // not used
    Labels labels;
    int rc = (DBClient::Instance()->*Read)(labels, vun, user, note);
    if (rc == 0) WriteVector(rq.reply, labels);
    return rc;
}

int IsHaveSameLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring label = rq.Ws();
    int found = 0;
    int rc = DBClient::Instance()->IsHaveSameLabel(found, vun, user, label);
    if (rc == 0) rq.reply.WriteInt32(found);
    return rc;
}

int AddLabel(CRequestContext& rq) {
    std::wstring label = rq.Ws();
    std::wstring note = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->AddLabel(label, note, vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(label).WriteString(note).WriteString(vun);
    rq.notice.WriteString(user);
    QueueTask(kTaskAdd, kLabelTable, note, label, user, vun);
    return 0;
}

int AddLabelByPosID(CRequestContext& rq) {
    std::wstring label = rq.Ws();
    std::wstring pos = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->AddLabelByPosID(label, pos, vun, user);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kLabelTable, pos, label, user, vun);
    std::shared_ptr<SNoteInfo> note;
    rc = db->GetNoteInfo(note, vun, user, pos, 1, -1, 1);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(label).WriteString(note->sNoteGuid).WriteString(vun);
    rq.notice.WriteString(user);
    return 0;
}

int DeleteLabel(CRequestContext& rq) {
    std::wstring label = rq.Ws();
    std::wstring note = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->DeleteLabel(label, note, vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(label).WriteString(note).WriteString(vun);
    rq.notice.WriteString(user);
    QueueTask(kTaskDelete, kLabelTable, note, label, user, vun);
    return 0;
}

int DeleteAllLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->DeleteAllLabel(vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(vun).WriteString(user);
    return 0;
}

// ---- comments --------------------------------------------------------------------------------

int GetLiteraCommentInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring key = rq.Ws();
    int32_t kind = rq.I32();
    int32_t mask = rq.I32();
    std::shared_ptr<SNoteInfo> comment;
    int rc = DBClient::Instance()->GetLiteraCommentInfo(comment, vun, user, key, kind, mask);
    if (rc == 0 && comment) WriteNoteInfo(rq.reply, *comment);
    return rc;
}

int DeleteCommentCompletely(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring pos = rq.Ws();
    DBClient* db = DBClient::Instance();
    std::shared_ptr<SNoteInfo> comment;
    int rc = db->GetLiteraCommentInfo(comment, vun, user, pos, 1, -1);
    if (rc != 0) return rc;
    rc = db->DeleteCommentCompletely(vun, user, comment->sNoteGuid, 0);
    if (rc != 0) return rc;
    QueueTask(kTaskDelete, kNoteTable, comment->sNoteGuid, L"", user, vun);
    return 0;
}

int GetCommentsByLiterGuid(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int32_t mask = rq.I32();
    Notes comments;
    int rc = DBClient::Instance()->GetCommentsByLiterGuid(comments, vun, user, literature, mask);
    if (rc == 0) WriteNoteInfoVector(rq.reply, comments);
    return rc;
}

// ---- the note recycle bin ----------------------------------------------------------------------

int GetMultiRecycleNoteInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    Notes notes;
    int rc = DBClient::Instance()->GetMultiRecycleNoteInfo(notes, vun, user, mask);
    if (rc == 0) WriteNoteInfoVector(rq.reply, notes);
    return rc;
}

int GetMultiRecycleNoteInfoEx(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    int32_t sort = rq.I32();
    int32_t desc = rq.I32();
    int32_t mask = rq.I32();
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    int rc = db->GetMultiRecycleNoteInfoEx(groups, user, static_cast<unsigned>(sort), desc, mask);
    if (rc != 0) return rc;
    std::map<std::wstring, std::list<std::wstring>> labels;
    if (db->GetUserAllLabelInfo(labels, user, -1) != 0) labels.clear();
    WriteVector(rq.reply, groups);
    WriteLabelMap(rq.reply, labels);
    rq.reply.WriteInt32(0);  // the title map stays empty
    return 0;
}

int GetRecycleNoteInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring note = rq.Ws();
    int32_t mask = rq.I32();
    std::shared_ptr<SNoteInfo> found;
    int rc = DBClient::Instance()->GetRecycleNoteInfo(found, vun, user, note, mask);
    if (rc == 0 && found) WriteNoteInfo(rq.reply, *found);
    return rc;
}

int RestoreRecycleNoteInfo(CRequestContext& rq) {
    std::wstring noteId = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->RestoreRecycleNoteInfo(noteId, vun, user);
    if (rc != 0) return rc;
    std::shared_ptr<SNoteInfo> note;
    rc = db->GetNoteInfo(note, vun, user, noteId, 0, -1, 1);
    if (rc != 0) return rc;
    rq.BeginNotice(0);
    WriteNoteInfo(rq.notice, *note);
    QueueTask(kTaskRestore, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int DeleteRecycleNoteInfo(CRequestContext& rq) {
    std::wstring noteId = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->DeleteRecycleNoteInfo(noteId);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(noteId).WriteString(vun).WriteString(user);
    QueueTask(kTaskDelete, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int GetRecycleNoteNum(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetRecycleNoteNum(count, vun, user);
    if (rc == 0) rq.reply.WriteInt32(count);
    return rc;
}

}  // namespace

bool PlugLabelRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetLabelInfo, GetLabelInfo);
    ok &= t.Plug(VaultRequest::GetAllLabelInfo, GetAllLabelInfo);
    ok &= t.Plug(VaultRequest::GetLabelInfoByNote, LabelsOfNote<&DBClient::GetLabelInfoByNote>);
    ok &= t.Plug(VaultRequest::GetAllLabelInfoByNote, LabelsOfNote<&DBClient::GetAllLabelInfoByNote>);
    ok &= t.Plug(VaultRequest::AddLabel, AddLabel);
    ok &= t.Plug(VaultRequest::AddLabelByPosID, AddLabelByPosID);
    ok &= t.Plug(VaultRequest::DeleteLabel, DeleteLabel);
    ok &= t.Plug(VaultRequest::DeleteAllLabel, DeleteAllLabel);
    ok &= t.Plug(VaultRequest::IsHaveSameLabel, IsHaveSameLabel);
    return ok;
}

bool PlugCommentRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetLiteraCommentInfo, GetLiteraCommentInfo);
    ok &= t.Plug(VaultRequest::DeleteCommentCompletely, DeleteCommentCompletely);
    ok &= t.Plug(VaultRequest::GetCommentsByLiterGuid, GetCommentsByLiterGuid);
    ok &= t.Plug(VaultRequest::GetMultiRecycleNoteInfo, GetMultiRecycleNoteInfo);
    ok &= t.Plug(VaultRequest::GetMultiRecycleNoteInfoEx, GetMultiRecycleNoteInfoEx);
    ok &= t.Plug(VaultRequest::GetRecycleNoteInfo, GetRecycleNoteInfo);
    ok &= t.Plug(VaultRequest::RestoreRecycleNoteInfo, RestoreRecycleNoteInfo);
    ok &= t.Plug(VaultRequest::DeleteRecycleNoteInfo, DeleteRecycleNoteInfo);
    ok &= t.Plug(VaultRequest::GetRecycleNoteNum, GetRecycleNoteNum);
    return ok;
}

}  // namespace note_handlers
