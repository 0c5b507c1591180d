// Attachment and last-read requests (10104 to 10107, 10109, 10110), note conflicts (10111 to
// 10116), download entries and file-transfer errors (10117 to 10126), pushes (10127 to 10130).

#include <memory>
#include <set>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {
namespace {

// ---- attachments and the last-read list ------------------------------------------------------

int AddAdjunctInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    auto adjunct = std::make_shared<SAdjunctInfo>();
    ReadAdjunctInfo(req, *adjunct);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->AddAdjunctInfo(adjunct, user);
    if (rc == 0) WriteAdjunctInfo(reply, *adjunct);
    return rc;
}

int IsAdjunctExist(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring file = Ws(req);
    std::wstring user = Ws(req);
    std::wstring note = Ws(req);
    int rc = DBClient::Instance()->IsAdjunctExist(file, user, note);
    if (rc != 0 && rc != DB_ERR_ADJUNCT_EXISTS) return rc;
    reply.WriteInt32(rc);
    return 0;
}

int GetAdjunctInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring literature = Ws(req);
    std::wstring note = Ws(req);
    auto adjunct = std::make_shared<SAdjunctInfo>();
    int rc = DBClient::Instance()->GetAdjunctInfo(adjunct, literature, note);
    if (rc == 0) WriteAdjunctInfo(reply, *adjunct);
    return rc;
}

int GetAdjunctFileSize(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    unsigned size = 0;
    int rc = DBClient::Instance()->GetAdjunctFileSize(size, user);
    if (rc == 0) reply.WriteInt32(static_cast<int32_t>(size));
    return rc;
}

int AddLastReadInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    auto record = std::make_shared<SLiteratureInfo>();
    ReadLiteratureInfo(req, *record);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->AddLastReadInfo(record, vun, user);
    if (rc == 0) WriteLiteratureInfo(reply, *record);
    return rc;
}

int GetLastReadInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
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
    WriteVector(reply, kept);
    return 0;
}

// ---- note conflicts ----------------------------------------------------------------------------

int GetNoteConflict(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring key = Ws(req);
    int32_t kind = I32(req);
    std::shared_ptr<SNoteInfo> copy;
    int rc = DBClient::Instance()->GetNoteConflict(copy, key, kind);
    if (rc == 0 && copy) WriteNoteInfo(reply, *copy);
    return rc;
}

int GetNoteConflictList(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::vector<std::shared_ptr<SNoteInfo>> copies;
    int rc = DBClient::Instance()->GetNoteConflictList(copies, vun);
    if (rc == 0) WriteNoteInfoVector(reply, copies);
    return rc;
}

int GetNoteConflictListEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t sort = I32(req);
    int32_t desc = I32(req);
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    int rc = DBClient::Instance()->GetNoteConflictListEx(groups, vun, static_cast<unsigned>(sort), desc);
    if (rc != 0) return rc;
    WriteVector(reply, groups);
    WriteUnitNoteMaps(reply, vun, user);
    return 0;
}

int GetNoteConflictCount(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteConflictCount(count, vun);
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

int SolveConflict(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring noteId = Ws(req);
    std::wstring second = Ws(req);
    int rc = DBClient::Instance()->SolveConflict(noteId);
    BeginNotice(notice, broadcast, 10223, rc, seq).WriteString(noteId).WriteString(second);
    return rc;
}

int AddNoteConflict(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto copy = std::make_shared<SNoteInfo>();
    ReadNoteInfo(req, *copy);
    const SNoteInfo received = *copy;
    int rc = DBClient::Instance()->AddNoteConflict(copy);
    BeginNotice(notice, broadcast, 10177, rc, seq);
    WriteNoteInfo(notice, received);
    return rc;
}

// ---- download entries and file-transfer errors ------------------------------------------------

int GetFileTransferInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    int32_t unused = I32(req);
    std::vector<std::shared_ptr<SFileTransferInfo>> rows;
    int rc = DBClient::Instance()->GetFileTransferInfo(rows, user, unused);
    if (rc == 0) WriteVector(reply, rows);
    return rc;
}

int DeleteFileTransferInfo(CMsgBuffer& req, CDataSendHelper&) {
    std::wstring user = Ws(req);
    std::wstring path = Ws(req);
    int32_t all = I32(req);
    return DBClient::Instance()->DeleteFileTransferInfo(user, path, all);
}

int GetDownloadInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t mask = I32(req);
    auto entry = std::make_shared<SDownloadInfo>();
    int rc = DBClient::Instance()->GetDownloadInfo(entry, text, user, literature, mask);
    if (rc == 0 && entry) WriteDownloadInfo(reply, *entry);
    return rc;
}

int GetAllDownloadInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t mask = I32(req);
    std::vector<std::shared_ptr<SDownloadInfo>> entries;
    int rc = DBClient::Instance()->GetAllDownloadInfo(entries, vun, user, mask);
    if (rc == 0) WriteVector(reply, entries);
    return rc;
}

int UpdateDownloadInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    auto entry = std::make_shared<SDownloadInfo>();
    ReadDownloadInfo(req, *entry);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateDownloadInfo(entry, text, user);
    if (rc != 0) return rc;
    const std::wstring literature = entry->sLiterGuid;
    rc = db->GetDownloadInfo(entry, text, user, literature, -1);
    BeginNotice(notice, broadcast, 10202, rc, seq).WriteString(text).WriteString(user);
    WriteDownloadInfo(notice, entry ? *entry : SDownloadInfo{});
    return rc;
}

int AddDownloadInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    std::vector<std::shared_ptr<SDownloadInfo>> entries;
    ReadVector(req, entries);
    int rc = DBClient::Instance()->AddDownloadInfo(entries, text, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10203, 0, seq).WriteString(text).WriteString(user);
    WriteVector(notice, entries);
    return 0;
}

int DeleteDownloadInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring literature = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int rc = DBClient::Instance()->DeleteDownloadInfo(literature, vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10204, 0, seq).WriteString(literature).WriteString(vun).WriteString(user);
    return 0;
}

int DeleteMultiDownloadInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice,
                            int32_t seq) {
    std::set<std::wstring> keys = WsSet(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    // Every key is tried; the last deletion decides.
    int rc = 0;
    for (const std::wstring& key : keys) rc = db->DeleteDownloadInfo(key, vun, user);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10205, 0, seq);
    WriteStringMap(notice, keys);
    notice.WriteString(vun).WriteString(user);
    return 0;
}

int CheckLiteratureExist(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring literature = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int missing = 0;
    int rc = DBClient::Instance()->IsLiteratureFileMissing(missing, literature, vun, user);
    if (rc == 0) reply.WriteInt32(missing);
    return rc;
}

int ResetDownloadStatus(CMsgBuffer& req, CDataSendHelper&) {
    Ws(req);  // not used
    std::wstring user = Ws(req);
    int32_t resume = I32(req);
    return DBClient::Instance()->ResetDownloadStatus(user, resume);
}

// ---- pushes ----------------------------------------------------------------------------------

int GetPushInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    int32_t type = I32(req);
    std::wstring literature = Ws(req);
    std::vector<std::shared_ptr<SPushLiterature>> pushes;
    int rc = DBClient::Instance()->GetPushInfo(pushes, text, type, literature, user);
    if (rc == 0) WriteVector(reply, pushes);
    return rc;
}

int GetPushInfoUpdateTime(CMsgBuffer& req, CDataSendHelper& reply) {
    Ws(req);  // not passed on
    std::wstring user = Ws(req);
    int32_t type = I32(req);
    std::wstring literature = Ws(req);
    std::wstring time;
    int rc = DBClient::Instance()->GetPushInfoUpdateTime(time, type, literature, user);
    if (rc == 0) reply.WriteString(time);
    return rc;
}

int DeletePushInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int rc = DBClient::Instance()->DeletePushInfo(literature, user);
    BeginNotice(notice, broadcast, 10204, rc, seq).WriteString(text).WriteString(user).WriteString(literature);
    return rc;
}

int SavePushInfo(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring text = Ws(req);
    std::wstring user = Ws(req);
    int32_t type = I32(req);
    std::wstring literature = Ws(req);
    std::vector<std::shared_ptr<SPushLiterature>> pushes;
    ReadVector(req, pushes);
    // The notice carries the recommendations as received (the storage fills in their keys).
    std::vector<std::shared_ptr<SPushLiterature>> received;
    for (const auto& p : pushes) received.push_back(std::make_shared<SPushLiterature>(p ? *p : SPushLiterature{}));
    int rc = DBClient::Instance()->SavePushList(pushes, text, type, literature, user);
    BeginNotice(notice, broadcast, 10204, rc, seq).WriteString(text).WriteString(user);
    notice.WriteInt32(type).WriteString(literature);
    WriteVector(notice, received);
    return rc;
}

}  // namespace

bool PlugAttachmentRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10104, RequestHandlerA(AddAdjunctInfo));
    ok &= t.Plug(10105, RequestHandlerA(IsAdjunctExist));
    ok &= t.Plug(10106, RequestHandlerA(GetAdjunctInfo));
    ok &= t.Plug(10107, RequestHandlerA(GetAdjunctFileSize));
    ok &= t.Plug(10109, RequestHandlerA(AddLastReadInfo));
    ok &= t.Plug(10110, RequestHandlerA(GetLastReadInfo));
    return ok;
}

bool PlugConflictRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10111, RequestHandlerA(GetNoteConflict));
    ok &= t.Plug(10112, RequestHandlerA(GetNoteConflictList));
    ok &= t.Plug(10113, RequestHandlerA(GetNoteConflictListEx));
    ok &= t.Plug(10114, RequestHandlerB(SolveConflict));
    ok &= t.Plug(10115, RequestHandlerB(AddNoteConflict));
    ok &= t.Plug(10116, RequestHandlerA(GetNoteConflictCount));
    return ok;
}

bool PlugDownloadRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10117, RequestHandlerA(GetFileTransferInfo));
    ok &= t.Plug(10118, RequestHandlerA(DeleteFileTransferInfo));
    ok &= t.Plug(10119, RequestHandlerA(GetDownloadInfo));
    ok &= t.Plug(10120, RequestHandlerA(GetAllDownloadInfo));
    ok &= t.Plug(10121, RequestHandlerB(UpdateDownloadInfo));
    ok &= t.Plug(10122, RequestHandlerB(AddDownloadInfo));
    ok &= t.Plug(10123, RequestHandlerB(DeleteDownloadInfo));
    ok &= t.Plug(10124, RequestHandlerB(DeleteMultiDownloadInfo));
    ok &= t.Plug(10125, RequestHandlerA(CheckLiteratureExist));
    ok &= t.Plug(10126, RequestHandlerA(ResetDownloadStatus));
    return ok;
}

bool PlugPushRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10127, RequestHandlerA(GetPushInfo));
    ok &= t.Plug(10128, RequestHandlerA(GetPushInfoUpdateTime));
    ok &= t.Plug(10129, RequestHandlerB(DeletePushInfo));
    ok &= t.Plug(10130, RequestHandlerB(SavePushInfo));
    return ok;
}

}  // namespace note_handlers
