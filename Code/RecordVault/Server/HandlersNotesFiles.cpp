// Attachment and last-read requests, note conflicts, download entries and file-transfer errors,
// and pushes.

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/LiteratureInfo.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

// ---- attachments and the last-read list ------------------------------------------------------

int AddAdjunctInfo(CRequestContext& rq) {
    auto adjunct = std::make_shared<SAdjunctInfo>();
    ReadAdjunctInfo(rq.request, *adjunct);
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->AddAdjunctInfo(adjunct, user);
    if (rc == 0) WriteAdjunctInfo(rq.reply, *adjunct);
    return rc;
}

int IsAdjunctExist(CRequestContext& rq) {
    std::wstring file = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring note = rq.Ws();
    int rc = DBClient::Instance()->IsAdjunctExist(file, user, note);
    if (rc != 0 && rc != DB_ERR_ADJUNCT_EXISTS) return rc;
    rq.reply.WriteInt32(rc);
    return 0;
}

int GetAdjunctInfo(CRequestContext& rq) {
    std::wstring literature = rq.Ws();
    std::wstring note = rq.Ws();
    auto adjunct = std::make_shared<SAdjunctInfo>();
    int rc = DBClient::Instance()->GetAdjunctInfo(adjunct, literature, note);
    if (rc == 0) WriteAdjunctInfo(rq.reply, *adjunct);
    return rc;
}

int GetAdjunctFileSize(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    unsigned size = 0;
    int rc = DBClient::Instance()->GetAdjunctFileSize(size, user);
    if (rc == 0) rq.reply.WriteInt32(static_cast<int32_t>(size));
    return rc;
}

int AddLastReadInfo(CRequestContext& rq) {
    auto record = std::make_shared<SLiteratureInfo>();
    ReadLiteratureInfo(rq.request, *record);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->AddLastReadInfo(record, vun, user);
    if (rc == 0) WriteLiteratureInfo(rq.reply, *record);
    return rc;
}

int GetLastReadInfo(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SLiteratureInfo>> read;
    int rc = db->GetLastReadInfo(read, user);
    if (rc != 0) return rc;
    // Records that no folder of their unit holds any more are left out.
    std::vector<std::shared_ptr<SLiteratureInfo>> kept;
    for (const auto& record : read) {
        if (!record) continue;
        std::vector<std::wstring> folders;
        db->GetVunAllContainedCategory(folders, record->sVunGuid, user, record->sLiterGuid, 0);
        if (!folders.empty()) kept.push_back(record);
    }
    WriteVector(rq.reply, kept);
    return 0;
}

// ---- note conflicts ----------------------------------------------------------------------------

int GetNoteConflict(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    int32_t kind = rq.I32();
    std::shared_ptr<SNoteInfo> copy;
    int rc = DBClient::Instance()->GetNoteConflict(copy, key, kind);
    if (rc == 0 && copy) WriteNoteInfo(rq.reply, *copy);
    return rc;
}

int GetNoteConflictList(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::vector<std::shared_ptr<SNoteInfo>> copies;
    int rc = DBClient::Instance()->GetNoteConflictList(copies, vun);
    if (rc == 0) WriteNoteInfoVector(rq.reply, copies);
    return rc;
}

int GetNoteConflictListEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t sort = rq.I32();
    int32_t desc = rq.I32();
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    int rc = DBClient::Instance()->GetNoteConflictListEx(groups, vun, static_cast<unsigned>(sort), desc);
    if (rc != 0) return rc;
    WriteVector(rq.reply, groups);
    WriteUnitNoteMaps(rq.reply, vun, user);
    return 0;
}

int GetNoteConflictCount(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteConflictCount(count, vun);
    if (rc == 0) rq.reply.WriteInt32(count);
    return rc;
}

int SolveConflict(CRequestContext& rq) {
    std::wstring noteId = rq.Ws();
    std::wstring second = rq.Ws();
    int rc = DBClient::Instance()->SolveConflict(noteId);
    rq.BeginNotice(rc).WriteString(noteId).WriteString(second);
    return rc;
}

int AddNoteConflict(CRequestContext& rq) {
    auto copy = std::make_shared<SNoteInfo>();
    ReadNoteInfo(rq.request, *copy);
    const SNoteInfo received = *copy;
    int rc = DBClient::Instance()->AddNoteConflict(copy);
    rq.BeginNotice(rc);
    WriteNoteInfo(rq.notice, received);
    return rc;
}

// ---- download entries and file-transfer errors ------------------------------------------------

int GetFileTransferInfo(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    int32_t unused = rq.I32();
    std::vector<std::shared_ptr<SFileTransferInfo>> rows;
    int rc = DBClient::Instance()->GetFileTransferInfo(rows, user, unused);
    if (rc == 0) WriteVector(rq.reply, rows);
    return rc;
}

int DeleteFileTransferInfo(CRequestContext& rq) {
    std::wstring user = rq.Ws();
    std::wstring path = rq.Ws();
    int32_t all = rq.I32();
    return DBClient::Instance()->DeleteFileTransferInfo(user, path, all);
}

int GetDownloadInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int32_t mask = rq.I32();
    auto entry = std::make_shared<SDownloadInfo>();
    int rc = DBClient::Instance()->GetDownloadInfo(entry, text, user, literature, mask);
    if (rc == 0 && entry) WriteDownloadInfo(rq.reply, *entry);
    return rc;
}

int GetAllDownloadInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t mask = rq.I32();
    std::vector<std::shared_ptr<SDownloadInfo>> entries;
    int rc = DBClient::Instance()->GetAllDownloadInfo(entries, vun, user, mask);
    if (rc == 0) WriteVector(rq.reply, entries);
    return rc;
}

int UpdateDownloadInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    auto entry = std::make_shared<SDownloadInfo>();
    ReadDownloadInfo(rq.request, *entry);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateDownloadInfo(entry, text, user);
    if (rc != 0) return rc;
    const std::wstring literature = entry->sLiterGuid;
    rc = db->GetDownloadInfo(entry, text, user, literature, -1);
    rq.BeginNotice(rc).WriteString(text).WriteString(user);
    WriteDownloadInfo(rq.notice, entry ? *entry : SDownloadInfo{});
    return rc;
}

int AddDownloadInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    std::vector<std::shared_ptr<SDownloadInfo>> entries;
    ReadVector(rq.request, entries);
    int rc = DBClient::Instance()->AddDownloadInfo(entries, text, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(text).WriteString(user);
    WriteVector(rq.notice, entries);
    return 0;
}

int DeleteDownloadInfo(CRequestContext& rq) {
    std::wstring literature = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int rc = DBClient::Instance()->DeleteDownloadInfo(literature, vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(literature).WriteString(vun).WriteString(user);
    return 0;
}

int DeleteMultiDownloadInfo(CRequestContext& rq) {
    std::set<std::wstring> keys = rq.WsSet();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    // Every key is tried; the last deletion decides.
    int rc = 0;
    for (const std::wstring& key : keys) rc = db->DeleteDownloadInfo(key, vun, user);
    if (rc != 0) return rc;
    rq.BeginNotice(0);
    WriteStringMap(rq.notice, keys);
    rq.notice.WriteString(vun).WriteString(user);
    return 0;
}

int CheckLiteratureExist(CRequestContext& rq) {
    std::wstring literature = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int missing = 0;
    int rc = DBClient::Instance()->IsLiteratureFileMissing(missing, literature, vun, user);
    if (rc == 0) rq.reply.WriteInt32(missing);
    return rc;
}

int ResetDownloadStatus(CRequestContext& rq) {
    rq.Ws();  // not used
    std::wstring user = rq.Ws();
    int32_t resume = rq.I32();
    return DBClient::Instance()->ResetDownloadStatus(user, resume);
}

// ---- pushes ----------------------------------------------------------------------------------

int GetPushInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t type = rq.I32();
    std::wstring literature = rq.Ws();
    std::vector<std::shared_ptr<SPushLiterature>> pushes;
    int rc = DBClient::Instance()->GetPushInfo(pushes, text, type, literature, user);
    if (rc == 0) WriteVector(rq.reply, pushes);
    return rc;
}

int GetPushInfoUpdateTime(CRequestContext& rq) {
    rq.Ws();  // not passed on
    std::wstring user = rq.Ws();
    int32_t type = rq.I32();
    std::wstring literature = rq.Ws();
    std::wstring time;
    int rc = DBClient::Instance()->GetPushInfoUpdateTime(time, type, literature, user);
    if (rc == 0) rq.reply.WriteString(time);
    return rc;
}

int DeletePushInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int rc = DBClient::Instance()->DeletePushInfo(literature, user);
    rq.BeginNotice(rc).WriteString(text).WriteString(user).WriteString(literature);
    return rc;
}

int SavePushInfo(CRequestContext& rq) {
    std::wstring text = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t type = rq.I32();
    std::wstring literature = rq.Ws();
    std::vector<std::shared_ptr<SPushLiterature>> pushes;
    ReadVector(rq.request, pushes);
    // The notice carries the recommendations as received (the storage fills in their keys).
    std::vector<std::shared_ptr<SPushLiterature>> received;
    for (const auto& p : pushes) received.push_back(std::make_shared<SPushLiterature>(p ? *p : SPushLiterature{}));
    int rc = DBClient::Instance()->SavePushList(pushes, text, type, literature, user);
    rq.BeginNotice(rc).WriteString(text).WriteString(user);
    rq.notice.WriteInt32(type).WriteString(literature);
    WriteVector(rq.notice, received);
    return rc;
}

}  // namespace

bool PlugAttachmentRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::AddAdjunctInfo, AddAdjunctInfo);
    ok &= t.Plug(VaultRequest::IsAdjunctExist, IsAdjunctExist);
    ok &= t.Plug(VaultRequest::GetAdjunctInfo, GetAdjunctInfo);
    ok &= t.Plug(VaultRequest::GetAdjunctFileSize, GetAdjunctFileSize);
    ok &= t.Plug(VaultRequest::AddLastReadInfo, AddLastReadInfo);
    ok &= t.Plug(VaultRequest::GetLastReadInfo, GetLastReadInfo);
    return ok;
}

bool PlugConflictRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetNoteConflict, GetNoteConflict);
    ok &= t.Plug(VaultRequest::GetNoteConflictList, GetNoteConflictList);
    ok &= t.Plug(VaultRequest::GetNoteConflictListEx, GetNoteConflictListEx);
    ok &= t.Plug(VaultRequest::SolveConflict, SolveConflict);
    ok &= t.Plug(VaultRequest::AddNoteConflict, AddNoteConflict);
    ok &= t.Plug(VaultRequest::GetNoteConflictCount, GetNoteConflictCount);
    return ok;
}

bool PlugDownloadRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetFileTransferInfo, GetFileTransferInfo);
    ok &= t.Plug(VaultRequest::DeleteFileTransferInfo, DeleteFileTransferInfo);
    ok &= t.Plug(VaultRequest::GetDownloadInfo, GetDownloadInfo);
    ok &= t.Plug(VaultRequest::GetAllDownloadInfo, GetAllDownloadInfo);
    ok &= t.Plug(VaultRequest::UpdateDownloadInfo, UpdateDownloadInfo);
    ok &= t.Plug(VaultRequest::AddDownloadInfo, AddDownloadInfo);
    ok &= t.Plug(VaultRequest::DeleteDownloadInfo, DeleteDownloadInfo);
    ok &= t.Plug(VaultRequest::DeleteMultiDownloadInfo, DeleteMultiDownloadInfo);
    ok &= t.Plug(VaultRequest::CheckLiteratureExist, CheckLiteratureExist);
    ok &= t.Plug(VaultRequest::ResetDownloadStatus, ResetDownloadStatus);
    return ok;
}

bool PlugPushRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetPushInfo, GetPushInfo);
    ok &= t.Plug(VaultRequest::GetPushInfoUpdateTime, GetPushInfoUpdateTime);
    ok &= t.Plug(VaultRequest::DeletePushInfo, DeletePushInfo);
    ok &= t.Plug(VaultRequest::SavePushInfo, SavePushInfo);
    return ok;
}

}  // namespace note_handlers
