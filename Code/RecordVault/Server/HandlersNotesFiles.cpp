// Attachment and last-read requests, note conflicts, download entries and file-transfer errors,
// and pushes.

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/LiteratureInfo.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

using namespace request_rows;

// The attachment of a note (GetAdjunctInfo's other form lists an owner's attachments).
constexpr int (DBClient::*kAdjunctOfNote)(const std::shared_ptr<SAdjunctInfo>&, const std::wstring&,
                                          const std::wstring&) = &DBClient::GetAdjunctInfo;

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

// ---- pushes ----------------------------------------------------------------------------------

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
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::AddAdjunctInfo, AddAdjunctInfo},
        {VaultRequest::IsAdjunctExist, IsAdjunctExist},
        {VaultRequest::GetAdjunctInfo, Shaped<kAdjunctOfNote, WsArg, WsArg>},
        {VaultRequest::GetAdjunctFileSize, Shaped<&D::GetAdjunctFileSize, WsArg>},
        {VaultRequest::AddLastReadInfo, AddLastReadInfo},
        {VaultRequest::GetLastReadInfo, GetLastReadInfo},
    };
    return PlugRows(t, kRows);
}

bool PlugConflictRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetNoteConflict, Shaped<&D::GetNoteConflict, WsArg, I32Arg>},
        {VaultRequest::GetNoteConflictList, Shaped<&D::GetNoteConflictList, WsArg>},
        {VaultRequest::GetNoteConflictListEx, GetNoteConflictListEx},
        {VaultRequest::SolveConflict, SolveConflict},
        {VaultRequest::AddNoteConflict, AddNoteConflict},
        {VaultRequest::GetNoteConflictCount, Shaped<&D::GetNoteConflictCount, WsArg>},
    };
    return PlugRows(t, kRows);
}

bool PlugDownloadRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetFileTransferInfo, Shaped<&D::GetFileTransferInfo, WsArg, I32Arg>},
        {VaultRequest::DeleteFileTransferInfo, Done<&D::DeleteFileTransferInfo, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetDownloadInfo, Shaped<&D::GetDownloadInfo, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetAllDownloadInfo, Shaped<&D::GetAllDownloadInfo, WsArg, WsArg, I32Arg>},
        {VaultRequest::UpdateDownloadInfo, UpdateDownloadInfo},
        {VaultRequest::AddDownloadInfo, AddDownloadInfo},
        {VaultRequest::DeleteDownloadInfo, DeleteDownloadInfo},
        {VaultRequest::DeleteMultiDownloadInfo, DeleteMultiDownloadInfo},
        {VaultRequest::CheckLiteratureExist, Shaped<&D::IsLiteratureFileMissing, WsArg, WsArg, WsArg>},
        {VaultRequest::ResetDownloadStatus, Done<&D::ResetDownloadStatus, Skip<WsArg>, WsArg, I32Arg>},
    };
    return PlugRows(t, kRows);
}

bool PlugPushRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetPushInfo, ShapedAs<&D::GetPushInfo, Order<0, 2, 3, 1>, WsArg, WsArg, I32Arg, WsArg>},
        {VaultRequest::GetPushInfoUpdateTime,
         ShapedAs<&D::GetPushInfoUpdateTime, Order<1, 2, 0>, Skip<WsArg>, WsArg, I32Arg, WsArg>},
        {VaultRequest::DeletePushInfo, DeletePushInfo},
        {VaultRequest::SavePushInfo, SavePushInfo},
    };
    return PlugRows(t, kRows);
}

}  // namespace note_handlers
