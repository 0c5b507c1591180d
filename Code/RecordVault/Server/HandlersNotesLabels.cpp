// Label requests, comments and the note recycle bin.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

using namespace request_rows;

constexpr const wchar_t kLabelTable[] = L"label_note";
constexpr const wchar_t kNoteTable[] = L"note_content";

// ---- labels ----------------------------------------------------------------------------------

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

// ---- the note recycle bin ----------------------------------------------------------------------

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

}  // namespace

bool PlugLabelRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        // The closing i32 of GetLabelInfo is left unread: a request without it is served too.
        {VaultRequest::GetLabelInfo, Shaped<&D::GetLabelInfo, WsArg, WsArg, WsArg>},
        {VaultRequest::GetAllLabelInfo, Shaped<&D::GetAllLabelInfo, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetLabelInfoByNote, Shaped<&D::GetLabelInfoByNote, WsArg, WsArg, WsArg, Skip<I32Arg>>},
        {VaultRequest::GetAllLabelInfoByNote, Shaped<&D::GetAllLabelInfoByNote, WsArg, WsArg, WsArg, Skip<I32Arg>>},
        {VaultRequest::AddLabel, AddLabel},
        {VaultRequest::AddLabelByPosID, AddLabelByPosID},
        {VaultRequest::DeleteLabel, DeleteLabel},
        {VaultRequest::DeleteAllLabel, DeleteAllLabel},
        {VaultRequest::IsHaveSameLabel, Shaped<&D::IsHaveSameLabel, WsArg, WsArg, WsArg>},
    };
    return PlugRows(t, kRows);
}

bool PlugCommentRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetLiteraCommentInfo, Shaped<&D::GetLiteraCommentInfo, WsArg, WsArg, WsArg, I32Arg, I32Arg>},
        {VaultRequest::DeleteCommentCompletely, DeleteCommentCompletely},
        {VaultRequest::GetCommentsByLiterGuid, Shaped<&D::GetCommentsByLiterGuid, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetMultiRecycleNoteInfo, Shaped<&D::GetMultiRecycleNoteInfo, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetMultiRecycleNoteInfoEx, GetMultiRecycleNoteInfoEx},
        {VaultRequest::GetRecycleNoteInfo, Shaped<&D::GetRecycleNoteInfo, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::RestoreRecycleNoteInfo, RestoreRecycleNoteInfo},
        {VaultRequest::DeleteRecycleNoteInfo, DeleteRecycleNoteInfo},
        {VaultRequest::GetRecycleNoteNum, Shaped<&D::GetRecycleNoteNum, WsArg, WsArg>},
    };
    return PlugRows(t, kRows);
}

}  // namespace note_handlers
