// Label requests (10079 to 10082, 10087 to 10091), comments and the note recycle bin
// (10093 to 10101).

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

constexpr const wchar_t kLabelTable[] = L"label_note";
constexpr const wchar_t kNoteTable[] = L"note_content";

using Labels = std::vector<std::shared_ptr<SLabelInfo>>;
using Notes = std::vector<std::shared_ptr<SNoteInfo>>;

// ---- labels ----------------------------------------------------------------------------------

int GetLabelInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring key = Ws(req);
    std::wstring second = Ws(req);
    std::wstring label = Ws(req);
    // The closing i32 is skipped unread: a request without it is served too.
    auto record = std::make_shared<SLabelInfo>();
    int rc = DBClient::Instance()->GetLabelInfo(record, key, second, label);
    if (rc == 0 && record) WriteLabelInfo(reply, *record);
    return rc;
}

int GetAllLabelInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    Labels labels;
    int rc = DBClient::Instance()->GetAllLabelInfo(labels, vun, user, mask);
    if (rc == 0) WriteVector(reply, labels);
    return rc;
}

template <int (DBClient::*Read)(Labels&, const std::wstring&, const std::wstring&, const std::wstring&)>
int LabelsOfNote(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring note = Ws(req);
    I32(req);  // not used
    Labels labels;
    int rc = (DBClient::Instance()->*Read)(labels, vun, user, note);
    if (rc == 0) WriteVector(reply, labels);
    return rc;
}

int IsHaveSameLabel(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring label = Ws(req);
    int found = 0;
    int rc = DBClient::Instance()->IsHaveSameLabel(found, vun, user, label);
    if (rc == 0) reply.WriteInt32(found);
    return rc;
}

int AddLabel(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring label = Ws(req);
    std::wstring note = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->AddLabel(label, note, vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10184, 0, seq).WriteString(label).WriteString(note).WriteString(vun);
    notice.WriteString(user);
    QueueTask(kTaskAdd, kLabelTable, note, label, user, vun);
    return 0;
}

int AddLabelByPosID(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring label = Ws(req);
    std::wstring pos = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    int rc = db->AddLabelByPosID(label, pos, vun, user);
    if (rc != 0) return rc;
    QueueTask(kTaskAdd, kLabelTable, pos, label, user, vun);
    std::shared_ptr<SNoteInfo> note;
    rc = db->GetNoteInfo(note, vun, user, pos, 1, -1, 1);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10184, 0, seq).WriteString(label).WriteString(note->sNoteGuid).WriteString(vun);
    notice.WriteString(user);
    return 0;
}

int DeleteLabel(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring label = Ws(req);
    std::wstring note = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->DeleteLabel(label, note, vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10186, 0, seq).WriteString(label).WriteString(note).WriteString(vun);
    notice.WriteString(user);
    QueueTask(kTaskDelete, kLabelTable, note, label, user, vun);
    return 0;
}

int DeleteAllLabel(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->DeleteAllLabel(vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10188, 0, seq).WriteString(vun).WriteString(user);
    return 0;
}

// ---- comments --------------------------------------------------------------------------------

int GetLiteraCommentInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring key = Ws(req);
    int32_t kind = I32(req);
    int32_t mask = I32(req);
    std::shared_ptr<SNoteInfo> comment;
    int rc = DBClient::Instance()->GetLiteraCommentInfo(comment, vun, user, key, kind, mask);
    if (rc == 0 && comment) WriteNoteInfo(reply, *comment);
    return rc;
}

int DeleteCommentCompletely(CMsgBuffer& req, CDataSendHelper&, bool&, CDataSendHelper&, int32_t) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring pos = Ws(req);
    DBClient* db = DBClient::Instance();
    std::shared_ptr<SNoteInfo> comment;
    int rc = db->GetLiteraCommentInfo(comment, vun, user, pos, 1, -1);
    if (rc != 0) return rc;
    rc = db->DeleteCommentCompletely(vun, user, comment->sNoteGuid, 0);
    if (rc != 0) return rc;
    QueueTask(kTaskDelete, kNoteTable, comment->sNoteGuid, L"", user, vun);
    return 0;
}

int GetCommentsByLiterGuid(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t mask = I32(req);
    Notes comments;
    int rc = DBClient::Instance()->GetCommentsByLiterGuid(comments, vun, user, literature, mask);
    if (rc == 0) WriteNoteInfoVector(reply, comments);
    return rc;
}

// ---- the note recycle bin ----------------------------------------------------------------------

int GetMultiRecycleNoteInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    Notes notes;
    int rc = DBClient::Instance()->GetMultiRecycleNoteInfo(notes, vun, user, mask);
    if (rc == 0) WriteNoteInfoVector(reply, notes);
    return rc;
}

int GetMultiRecycleNoteInfoEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int32_t sort = I32(req);
    int32_t desc = I32(req);
    int32_t mask = I32(req);
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    int rc = db->GetMultiRecycleNoteInfoEx(groups, user, static_cast<unsigned>(sort), desc, mask);
    if (rc != 0) return rc;
    std::map<std::wstring, std::list<std::wstring>> labels;
    if (db->GetUserAllLabelInfo(labels, user, -1) != 0) labels.clear();
    WriteVector(reply, groups);
    WriteLabelMap(reply, labels);
    reply.WriteInt32(0);  // the title map stays empty
    return 0;
}

int GetRecycleNoteInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring note = Ws(req);
    int32_t mask = I32(req);
    std::shared_ptr<SNoteInfo> found;
    int rc = DBClient::Instance()->GetRecycleNoteInfo(found, vun, user, note, mask);
    if (rc == 0 && found) WriteNoteInfo(reply, *found);
    return rc;
}

int RestoreRecycleNoteInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice,
                           int32_t seq) {
    std::wstring noteId = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    int rc = db->RestoreRecycleNoteInfo(noteId, vun, user);
    if (rc != 0) return rc;
    std::shared_ptr<SNoteInfo> note;
    rc = db->GetNoteInfo(note, vun, user, noteId, 0, -1, 1);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10189, 0, seq);
    WriteNoteInfo(notice, *note);
    QueueTask(kTaskRestore, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int DeleteRecycleNoteInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice,
                          int32_t seq) {
    std::wstring noteId = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->DeleteRecycleNoteInfo(noteId);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10190, 0, seq).WriteString(noteId).WriteString(vun).WriteString(user);
    QueueTask(kTaskDelete, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int GetRecycleNoteNum(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetRecycleNoteNum(count, vun, user);
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

}  // namespace

bool PlugLabelRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10079, RequestHandlerA(GetLabelInfo));
    ok &= t.Plug(10080, RequestHandlerA(GetAllLabelInfo));
    ok &= t.Plug(10081, RequestHandlerA(LabelsOfNote<&DBClient::GetLabelInfoByNote>));
    ok &= t.Plug(10082, RequestHandlerA(LabelsOfNote<&DBClient::GetAllLabelInfoByNote>));
    ok &= t.Plug(10087, RequestHandlerB(AddLabel));
    ok &= t.Plug(10088, RequestHandlerB(AddLabelByPosID));
    ok &= t.Plug(10089, RequestHandlerB(DeleteLabel));
    ok &= t.Plug(10090, RequestHandlerB(DeleteAllLabel));
    ok &= t.Plug(10091, RequestHandlerA(IsHaveSameLabel));
    return ok;
}

bool PlugCommentRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10093, RequestHandlerA(GetLiteraCommentInfo));
    ok &= t.Plug(10094, RequestHandlerB(DeleteCommentCompletely));
    ok &= t.Plug(10095, RequestHandlerA(GetCommentsByLiterGuid));
    ok &= t.Plug(10096, RequestHandlerA(GetMultiRecycleNoteInfo));
    ok &= t.Plug(10097, RequestHandlerA(GetMultiRecycleNoteInfoEx));
    ok &= t.Plug(10098, RequestHandlerA(GetRecycleNoteInfo));
    ok &= t.Plug(10099, RequestHandlerB(RestoreRecycleNoteInfo));
    ok &= t.Plug(10100, RequestHandlerB(DeleteRecycleNoteInfo));
    ok &= t.Plug(10101, RequestHandlerA(GetRecycleNoteNum));
    return ok;
}

}  // namespace note_handlers
