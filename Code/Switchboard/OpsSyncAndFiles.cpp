// Recycle-bin, web-sync, download, push, attachment, last-read, registration, file-transfer
// and search requests, and the file-sync error texts.
#include <atomic>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/RequestOps.h"
#include "Common/Log/CxLog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Time.h"
#include "Platform/System/CaughtException.h"
#include "Common/Log/DetailLog.h"

using namespace switchboard;

// ---- Recycle bin of folders and literature ---------------------------------------------------

int CDataRecvMiddle::GetMultiRecycleInfo(RecordList<STrash>& items, const std::wstring& vunGuid,
                                         const std::wstring& user, int fieldMask) {
    return DoRequest(
        VaultRequest::GetMultiRecycleInfo,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteInt32(fieldMask); }, IntoList(items));
}

// The single-item form adds itemId as a third string before the mask and fills one record, where
// GetMultiRecycleInfo fills a list.
int CDataRecvMiddle::GetRecycleInfo(std::shared_ptr<STrash>& item, const std::wstring& vunGuid,
                                    const std::wstring& user, const std::wstring& itemId, int fieldMask) {
    return DoRequest(
        VaultRequest::GetRecycleInfo,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(itemId).WriteInt32(fieldMask); },
        IntoRecord(item));
}

// The item id leads here and in DeleteRecycleItem, while GetRecycleInfo writes it after vunGuid
// and user.
int CDataRecvMiddle::RestoreRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid,
                                        const std::wstring& user) {
    return DoRequest(VaultRequest::RestoreRecycleItem,
                     [&](CMsgBuffer& b) { b.WriteString(itemId).WriteString(vunGuid).WriteString(user); });
}

// The three Reserved methods make no request and need no connection. They answer 0, the same value
// that RegistUser and IsAdjunctExist take from a request that went through.
int CDataRecvMiddle::Reserved61() {
    return 0;
}
int CDataRecvMiddle::Reserved62() {
    return 0;
}
int CDataRecvMiddle::Reserved64() {
    return 0;
}

int CDataRecvMiddle::DeleteRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid,
                                       const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteRecycleItem,
                     [&](CMsgBuffer& b) { b.WriteString(itemId).WriteString(vunGuid).WriteString(user); });
}

int CDataRecvMiddle::GetTrashNum(int& count, const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetTrashNum, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); }, IntoInt(count));
}

int CDataRecvMiddle::GetRecycleVunNum(int& count, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetRecycleVunNum, [&](CMsgBuffer& b) { b.WriteString(user); }, IntoInt(count));
}

int CDataRecvMiddle::GetLiteratureOfCategoryContainRecycle(std::vector<std::wstring>& literGuids,
                                                           const std::wstring& vunGuid, const std::wstring& user,
                                                           const std::wstring& folderGuid, int recursive) {
    return DoRequest(
        VaultRequest::GetLiteratureOfCategoryContainRecycle,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(recursive); },
        IntoStrings(literGuids));
}

// ---- Web-sync tasks -------------------------------------------------------------------------

int CDataRecvMiddle::AddWebSyncTask(const std::wstring& user, const std::wstring& table, const std::wstring& recordGuid,
                                    int operation, const std::wstring& param, const std::wstring& vunGuid) {
    return DoRequest(VaultRequest::AddWebSyncTask, [&](CMsgBuffer& b) {
        // The operation stands in the middle of the message, after the first three strings and
        // before param and vunGuid. The writes are split over two lines only for length; together
        // they form one sequence.
        b.WriteString(user).WriteString(table).WriteString(recordGuid).WriteInt32(operation);
        b.WriteString(param).WriteString(vunGuid);
    });
}

int CDataRecvMiddle::MsgDownloadWebSysTask(std::shared_ptr<TaskDownload> task) {
    // The writer dereferences the task, so null is refused before anything is sent.
    if (!task) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::MsgDownloadWebSysTask, [&](CMsgBuffer& b) { WriteTaskDownload(b, *task); });
}

// ---- Downloads, pushes, attachments, last read -----------------------------------------------

int CDataRecvMiddle::MsgDownloadFileTask(const std::wstring& user, const std::wstring& key, const std::wstring& a,
                                         const std::wstring& b, const std::wstring& c, int fileKind) {
    // The buffer is called m because b is already one of the string parameters. Naming it b would
    // hide that string inside the lambda.
    return DoRequest(VaultRequest::MsgDownloadFileTask, [&](CMsgBuffer& m) {
        m.WriteString(user).WriteString(key).WriteString(a).WriteString(b).WriteString(c).WriteInt32(fileKind);
    });
}

int CDataRecvMiddle::GetDownloadInfo(std::shared_ptr<SDownloadInfo>& entry, const std::wstring& text,
                                     const std::wstring& user, const std::wstring& literGuid, int fieldMask) {
    return DoRequest(
        VaultRequest::GetDownloadInfo,
        [&](CMsgBuffer& b) { b.WriteString(text).WriteString(user).WriteString(literGuid).WriteInt32(fieldMask); },
        IntoRecord(entry));
}

// The user is written before vunGuid here, the reverse of most requests in these files. Both are
// strings, so a swap would compile.
int CDataRecvMiddle::GetAllDownloadInfo(RecordList<SDownloadInfo>& entries, const std::wstring& user,
                                        const std::wstring& vunGuid, int fieldMask) {
    return DoRequest(
        VaultRequest::GetAllDownloadInfo,
        [&](CMsgBuffer& b) { b.WriteString(user).WriteString(vunGuid).WriteInt32(fieldMask); }, IntoList(entries));
}

int CDataRecvMiddle::UpdateDownloadInfo(std::shared_ptr<SDownloadInfo> entry, const std::wstring& text,
                                        const std::wstring& user) {
    if (!entry) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::UpdateDownloadInfo, [&](CMsgBuffer& b) {
        // The two strings precede the record here, while AddAdjunctInfo and AddLastReadInfo write
        // the record first. Each request has its own layout.
        b.WriteString(text).WriteString(user);
        WriteDownloadInfo(b, *entry);
    });
}

int CDataRecvMiddle::AddDownloadInfo(RecordList<SDownloadInfo> entries, const std::wstring& vunGuid,
                                     const std::wstring& user) {
    // An empty list is refused instead of being sent as a request with nothing to add. This covers
    // the list itself only; its entries are not looked at here.
    if (entries.empty()) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::AddDownloadInfo, [&](CMsgBuffer& b) {
        b.WriteString(vunGuid).WriteString(user);
        WriteRecordVector(b, entries);
    });
}

int CDataRecvMiddle::DeleteDownloadInfo(const std::wstring& literGuid, const std::wstring& vunGuid,
                                        const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteDownloadInfo,
                     [&](CMsgBuffer& b) { b.WriteString(literGuid).WriteString(vunGuid).WriteString(user); });
}

// The set holds each id once and in sorted order, so passing A, B and A again sends A and B. It is
// a by-value copy, so the caller's own set stays out of the request. An empty set is not refused.
int CDataRecvMiddle::DeleteMultiDownloadInfo(std::set<std::wstring> literGuids, const std::wstring& vunGuid,
                                             const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteMultiDownloadInfo, [&](CMsgBuffer& b) {
        WriteStringMap(b, literGuids);
        b.WriteString(vunGuid).WriteString(user);
    });
}

// The output parameter comes last here, not first as in most of the queries. needFile is filled
// from the reply, and the return value reports the request.
int CDataRecvMiddle::CheckLiteratureExist(const std::wstring& literGuid, const std::wstring& vunGuid,
                                          const std::wstring& user, int& needFile) {
    return DoRequest(
        VaultRequest::CheckLiteratureExist,
        [&](CMsgBuffer& b) { b.WriteString(literGuid).WriteString(vunGuid).WriteString(user); }, IntoInt(needFile));
}

int CDataRecvMiddle::ResetDownloadStatus(const std::wstring& text, const std::wstring& user, int direction) {
    return DoRequest(VaultRequest::ResetDownloadStatus,
                     [&](CMsgBuffer& b) { b.WriteString(text).WriteString(user).WriteInt32(direction); });
}

int CDataRecvMiddle::GetPushInfo(RecordList<SPushLiterature>& items, const std::wstring& text, const std::wstring& user,
                                 int pushKind, const std::wstring& literGuid) {
    return DoRequest(
        VaultRequest::GetPushInfo,
        [&](CMsgBuffer& b) { b.WriteString(text).WriteString(user).WriteInt32(pushKind).WriteString(literGuid); },
        IntoList(items));
}

// Takes the same four arguments as GetPushInfo, in the same order, but reads back one string in
// place of the list. SavePushInfo starts with these four as well, so an entry must be saved and
// queried with the same values in each.
int CDataRecvMiddle::GetPushInfoUpdateTime(std::wstring& time, const std::wstring& text, const std::wstring& user,
                                           int pushKind, const std::wstring& literGuid) {
    return DoRequest(
        VaultRequest::GetPushInfoUpdateTime,
        [&](CMsgBuffer& b) { b.WriteString(text).WriteString(user).WriteInt32(pushKind).WriteString(literGuid); },
        IntoString(time));
}

int CDataRecvMiddle::DeletePushInfo(const std::wstring& a, const std::wstring& b, const std::wstring& literGuid) {
    return DoRequest(VaultRequest::DeletePushInfo,
                     [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b).WriteString(literGuid); });
}

int CDataRecvMiddle::SavePushInfo(const std::wstring& text, const std::wstring& user, int pushKind,
                                  const std::wstring& literGuid, const RecordList<SPushLiterature>& items) {
    return DoRequest(VaultRequest::SavePushInfo, [&](CMsgBuffer& b) {
        b.WriteString(text).WriteString(user).WriteInt32(pushKind).WriteString(literGuid);
        // The list follows the four leading arguments. An empty one is written too, since there is
        // no test as in AddDownloadInfo.
        WriteRecordVector(b, items);
    });
}

// The adjunct is both the input and the place for the reply, so after the call the pointer may
// refer to other data than was sent.
int CDataRecvMiddle::AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& text) {
    if (!adjunct) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(
        VaultRequest::AddAdjunctInfo,
        [&](CMsgBuffer& b) {
            WriteAdjunctInfo(b, *adjunct);
            b.WriteString(text);
        },
        IntoRecord(adjunct));
}

int CDataRecvMiddle::IsAdjunctExist(const std::wstring& nameOrChecksum, const std::wstring& user,
                                    const std::wstring& noteGuid) {
    // Starts at 0 so that the result is defined even if the reader never writes to it.
    int found = 0;
    int rc = DoRequest(
        VaultRequest::IsAdjunctExist,
        [&](CMsgBuffer& b) { b.WriteString(nameOrChecksum).WriteString(user).WriteString(noteGuid); }, IntoInt(found));
    // The return value carries two things. A non-zero request result wins and is returned as it
    // is; otherwise the value from the reply is returned. With rc 0 and found 1 the caller gets 1,
    // and with rc 0 and found 0 it gets 0. So 0 means that the request worked and nothing was
    // found.
    return rc != 0 ? rc : found;
}

int CDataRecvMiddle::GetAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& literGuid,
                                    const std::wstring& noteGuid) {
    return DoRequest(
        VaultRequest::GetAdjunctInfo, [&](CMsgBuffer& b) { b.WriteString(literGuid).WriteString(noteGuid); },
        IntoRecord(adjunct));
}

// The record is sent first and then filled from the reply through the same pointer, which is why
// it is taken by reference and must not be null.
int CDataRecvMiddle::AddLastReadInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                     const std::wstring& user) {
    if (!record) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(
        VaultRequest::AddLastReadInfo,
        [&](CMsgBuffer& b) {
            WriteLiteratureInfo(b, *record);
            b.WriteString(vunGuid).WriteString(user);
        },
        IntoRecord(record));
}

int CDataRecvMiddle::GetLastReadInfo(RecordList<SLiteratureInfo>& records, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetLastReadInfo, [&](CMsgBuffer& b) { b.WriteString(user); }, IntoList(records));
}

int CDataRecvMiddle::GetAdjunctFileSize(int& size, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetAdjunctFileSize, [&](CMsgBuffer& b) { b.WriteString(user); }, IntoInt(size));
}

// ---- Registration and sync control ------------------------------------------------------------

namespace {

// The tick of the previous timing line of RegistUser, process-wide.
std::atomic<DWORD> g_registUserTick{0};

// Logs the time since the previous timing line. With detail off it returns before touching the
// shared tick, so that tick stays at the last line actually logged.
void RegistUserTiming(bool detailed, const wchar_t* step) {
    if (!detailed) return;
    DWORD now = GetTickCount();
    // The exchange stores the new tick and yields the old one in a single atomic step, so no
    // update is lost between threads. From 1000 to 1250 the result is 250. The unsigned
    // subtraction also holds when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it gives 32. The
    // first line of the process is measured against 0, and registrations running at once measure
    // against each other's lines.
    DWORD elapsed = now - g_registUserTick.exchange(now);
    VEMO_LOG_AS(L"DataRecvMiddle", L"CDataRecvMiddle::RegistUser", CXLOG_LEVEL_MESSAGE, L"%s \tELAPSE: %d", step,
               static_cast<int>(elapsed));
}

}  // namespace

// Does by hand what the other methods leave to DoRequest: it takes a connection, builds the
// message, sends it and gives the connection back, with a timing line between the steps. The
// result is the send error if there was one, otherwise the result field of the reply.
int CDataRecvMiddle::RegistUser(const std::wstring& user, const std::wstring& identity) {
    // Holds a strong reference for the length of the call, so the object cannot be destroyed while
    // the request is running. If no shared_ptr owns the object, lock gives an empty pointer and
    // the call goes on without this hold, where shared_from_this would throw.
    auto keep = weak_from_this().lock();
    // Asked once, so that all timing lines of one registration are either written or left out even
    // if the setting changes meanwhile.
    const bool detailed = ::vemo::log::DetailWanted();
    RegistUserTiming(detailed, L"Lumio Init_RegistUser0");
    // Declared outside the try block so that the handler can see whether a connection is still
    // held.
    std::shared_ptr<SockConnect> connection;
    try {
        CMsgBuffer buffer(2048, true);
        // This int has to be in the buffer before BeginRequest gets it, and the two strings come
        // after. The three steps together make up the message layout.
        buffer.WriteInt32(0);
        connection = getSockConnect();
        // Nothing has been acquired at this point, so returning directly leaves nothing to
        // release.
        if (!connection) return Refuse(SWB_ERR_NO_CONNECTION);
        RequestHeader header;
        BeginRequest(VaultRequest::RegistUser, buffer, header);
        buffer.WriteString(user).WriteString(identity);
        RegistUserTiming(detailed, L"Lumio Init_RegistUser1");
        ReplyRecord reply;
        int rc = SendRequest(header, connection, buffer, reply);
        RegistUserTiming(detailed, L"Lumio Init_RegistUser2");
        // The connection goes back before rc is looked at, so a failed send returns it as well.
        releaseSockConnect(connection);
        // Clearing the pointer marks the connection as returned. Without it, an exception from the
        // lines below would make the handler release the same connection a second time.
        connection.reset();
        if (rc != 0) return rc;
        RegistUserTiming(detailed, L"Lumio Init_RegistUser3");
        // rc only says that the exchange worked; the outcome of the registration itself is in the
        // reply.
        return reply.nResult;
    } catch (...) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"the user registration failed: %s", vemo::platform::CaughtExceptionText().c_str());
        // Still set only when the exception came between getting the connection and clearing the
        // pointer, for example while the strings were written or the request was sent.
        if (connection) releaseSockConnect(connection);
        return Refuse(SWB_ERR_CLIENT_UNKNOWN);
    }
}

int CDataRecvMiddle::SuspendWork(const std::wstring& text) {
    return DoRequest(VaultRequest::SuspendWork, [&](CMsgBuffer& b) { b.WriteString(text); });
}

int CDataRecvMiddle::GetRegistClients(RecordList<SClientInfo>& clients, int kindMask) {
    return DoRequest(
        VaultRequest::GetRegistClients, [&](CMsgBuffer& b) { b.WriteInt32(kindMask); }, IntoList(clients));
}

int CDataRecvMiddle::SendClientNotice(int param, int innerId, const void* bytes, uint32_t length) {
    return DoRequest(VaultRequest::SendClientNotice, [&](CMsgBuffer& b) {
        b.WriteInt32(param).WriteInt32(innerId);
        // The payload is optional. With a null pointer or a length of 0 the message ends after the
        // two ints, and a null pointer is never read even if a length is given with it.
        if (bytes && length > 0) b.WriteBytes(bytes, length);
    });
}

int CDataRecvMiddle::GetUserLoginTime(const std::wstring& user, std::wstring& time) {
    return DoRequest(
        VaultRequest::GetUserLoginTime, [&](CMsgBuffer& b) { b.WriteString(user); }, IntoString(time));
}

// ---- Failed file transfers ------------------------------------------------------------------

int CDataRecvMiddle::GetFileTransferInfo(RecordList<SFileTransferInfo>& items, const std::wstring& user, int value) {
    return DoRequest(
        VaultRequest::GetFileTransferInfo, [&](CMsgBuffer& b) { b.WriteString(user).WriteInt32(value); },
        IntoList(items));
}

// Both filePath and all are sent every time; the method does not drop the path when all is set.
int CDataRecvMiddle::DeleteFileTransferInfo(const std::wstring& user, const std::wstring& filePath, int all) {
    return DoRequest(VaultRequest::DeleteFileTransferInfo,
                     [&](CMsgBuffer& b) { b.WriteString(user).WriteString(filePath).WriteInt32(all); });
}

std::wstring CDataRecvMiddle::GetFileSyncErrorText(int kind) {
    // The position in the table is the value of kind, so entries must not be reordered and new
    // ones belong at the end. Uploads take 0 to 4 and downloads 5 to 8. The two runs do not line
    // up, because only uploads have a text for an empty file: a timeout is 2 for an upload and 6
    // for a download. 9 is the success text and 10 reports full storage.
    static const wchar_t* const kTexts[] = {L"文件上传失败：文件过大。",
                                            L"文件上传失败：文件大小为零。",
                                            L"文件上传失败：超时。",
                                            L"文件上传失败：服务器错误。",
                                            L"文件上传失败：不支持的类型。",
                                            L"文件下载失败：文件过大。",
                                            L"文件下载失败：超时。",
                                            L"文件下载失败：服务器错误。",
                                            L"文件下载失败：不支持的类型。",
                                            L"文件同步成功。",
                                            L"用户存储空间已满，请扩容或删除不需要的资料"};
    // The cast lets one comparison cover both ends of the range. A kind of -1 becomes 4294967295,
    // which is not below the 11 entries, so it gets the general text after the table just as 11
    // does.
    unsigned k = static_cast<unsigned>(kind);
    if (k < sizeof(kTexts) / sizeof(kTexts[0])) return kTexts[k];
    return L"文件同步失败：未知错误";
}

// ---- Searches ---------------------------------------------------------------------------------

namespace {

// User, unit, the conditions, the page strings when `paged`, the include-recycled flag last.
std::function<void(CMsgBuffer&)> SearchArgs(const std::wstring& user, const std::wstring& vunGuid,
                                            const std::vector<std::wstring>& conditions, int includeRecycled,
                                            const std::wstring* offset, const std::wstring* size) {
    // The pointers and the flag are copied because they are by-value parameters that end with
    // SearchArgs; capturing them by reference would leave the lambda with dangling references. The
    // user, vunGuid and conditions are reference parameters, so the default capture binds to the
    // caller's objects. These must outlive the returned function, as must the strings behind
    // offset and size.
    return [&, offset, size, includeRecycled](CMsgBuffer& b) {
        b.WriteString(user).WriteString(vunGuid);
        WriteStrings(b, conditions);
        // The page strings are written only when both pointers are set; if one is null, neither
        // goes out. A paged search sends user, vunGuid, conditions, offset, size, flag, and a
        // count sends user, vunGuid, conditions, flag.
        if (offset && size) b.WriteString(*offset).WriteString(*size);
        b.WriteInt32(includeRecycled);
    };
}

}  // namespace

// The conditions are a by-value copy that lives until this method returns, which covers the time
// DoRequest needs the writer. Offset and size are passed as addresses, so even empty strings count
// as paged and are written.
int CDataRecvMiddle::ResearchLiterature(RecordList<SLiteratureInfoEx>& hits, const std::wstring& user,
                                        const std::wstring& vunGuid, std::vector<std::wstring> conditions,
                                        int includeRecycled, const std::wstring& offset, const std::wstring& size) {
    return DoRequest(VaultRequest::ResearchLiterature,
                     SearchArgs(user, vunGuid, conditions, includeRecycled, &offset, &size), IntoList(hits));
}

// The two null pointers select the form without page strings. To count the same hits that
// ResearchLiterature pages through, the conditions and includeRecycled must be the same in both
// calls.
int CDataRecvMiddle::ResearchLiteratureTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                                                  std::vector<std::wstring> conditions, int includeRecycled) {
    return DoRequest(VaultRequest::ResearchLiteratureTotalCount,
                     SearchArgs(user, vunGuid, conditions, includeRecycled, nullptr, nullptr), IntoInt(count));
}

// Uses the same message layout as ResearchLiterature; only the request code and the record type of
// the hits differ. A change in SearchArgs therefore affects all four search requests at once.
int CDataRecvMiddle::ResearchNote(RecordList<SNoteInfoEx>& hits, const std::wstring& user, const std::wstring& vunGuid,
                                  std::vector<std::wstring> conditions, int includeRecycled, const std::wstring& offset,
                                  const std::wstring& size) {
    return DoRequest(VaultRequest::ResearchNote, SearchArgs(user, vunGuid, conditions, includeRecycled, &offset, &size),
                     IntoList(hits));
}

int CDataRecvMiddle::ResearchNoteTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                                            std::vector<std::wstring> conditions, int includeRecycled) {
    return DoRequest(VaultRequest::ResearchNoteTotalCount,
                     SearchArgs(user, vunGuid, conditions, includeRecycled, nullptr, nullptr), IntoInt(count));
}
