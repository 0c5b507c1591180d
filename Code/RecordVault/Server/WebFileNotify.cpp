// The ends of the web sync's file transfers, as the web-service client reports them on the
// main thread: `file_transfer` rows, uploaded attachments registered, downloaded packages
// unpacked, the sync suspended when the web service no longer takes the user's login, and
// the clients told.
#include <string>
#include <utility>

#include "Code/RecordVault/Server/MsgSyncHelperLog.h"
#include "Code/RecordVault/Server/MysqlLocalSrv.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Header/RecordVault/VaultNotices.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace {

constexpr int kNoticeDownloadDone = VaultNoticeId(VaultNotice::UpdateLiteratureInfoList);
constexpr int kNoticeDownloadFailed = VaultNoticeId(VaultNotice::LiteratureFileList);
constexpr int kNoticeTransfer = VaultNoticeId(VaultNotice::UploadFailed);
// The web service no longer accepts the user's login.
constexpr int kErrorLoggedOut = 302;
// Code of notice 10211 for a transfer row that was forgotten.
constexpr int kTransferRowDeleted = 1004;
constexpr int kDownloadFailedErrorId = 7;

enum AdjunctType { kLiteratureFile = 0, kPackage = 3 };

std::wstring TransferTime() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return vemo::text::FormatW(L"%d-%d-%d %d:%d:%d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

// The `file_transfer` row of a failed transfer, timed now.
std::shared_ptr<SFileTransferInfo> TransferRow(int errorId, const std::wstring& user, const std::wstring& filePath,
                                               int adjunctType, const std::wstring& literatureGuid,
                                               const std::wstring& adjunctGuid, const std::wstring& noteGuid,
                                               const std::wstring& message) {
    auto info = std::make_shared<SFileTransferInfo>();
    info->nAdjunctType = adjunctType;
    info->nErrorId = errorId;
    info->sUserId = user;
    info->sFilePath = filePath;
    info->sLiteratureGuid = literatureGuid;
    info->sNoteGuid = noteGuid;
    info->sTransferTime = TransferTime();
    info->sErrorMsg = message;
    info->sAdjunctGuid = adjunctGuid;
    return info;
}

int UploadErrorId(int errorCode) {
    switch (errorCode) {
        case 1000: return 4;
        case 1001: return 1;
        case 1002: return 0;
        default: return 3;
    }
}

std::shared_ptr<CDataSendHelper> NoticeStart(int noticeId) {
    auto notice = std::make_shared<CDataSendHelper>();
    notice->WriteInt32(0).WriteInt32(noticeId).WriteInt32(0).WriteInt32(0);
    return notice;
}

bool IsSyncUser(const std::wstring& user) { return user == GetSyncUserName(); }

// A downloaded package: copied to "<file>.zip", the download deleted, the entries unpacked
// into the file's folder (never outside it), the copy deleted.
void UnpackPackage(const std::wstring& filePath) {
    const std::wstring zipPath = filePath + L".zip";
    // A ".zip" left beside it by an earlier unpack is replaced; without a copy the download
    // stays as it is.
    if (!CopyFileW(filePath.c_str(), zipPath.c_str(), FALSE)) {
        VEMO_LOG_FROM("MysqlLocalSrv", CXLOG_LEVEL_MESSAGE, L"package %s could not be copied to %s (%u)\r\n",
                      filePath.c_str(), zipPath.c_str(), static_cast<unsigned>(GetLastError()));
        return;
    }
    DeleteFileW(filePath.c_str());
    const size_t cut = filePath.find_last_of(L"\\/");
    const std::wstring folder = cut == std::wstring::npos ? std::wstring(L".") : filePath.substr(0, cut);
    CZipHelper zip;
    zip.SetZipFilePath(NativeFilePath(zipPath), NativeFilePath(folder));
    if (!zip.UnZip())
        VEMO_LOG_FROM("MysqlLocalSrv", CXLOG_LEVEL_MESSAGE, L"package %s was not unpacked completely\r\n",
                      zipPath.c_str());
    DeleteFileW(zipPath.c_str());
}

}  // namespace

void CMysqlLocalSrv::OnUploadFileNotify(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                                        std::shared_ptr<SWebApiResult>& result) {
    MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksStopped);
    if (!adjunct || !result) {
        VEMO_LOG_FROM("MysqlLocalSrv", CXLOG_LEVEL_MESSAGE,
                      L"upload notification of %s without its attachment or result\r\n", filePath.c_str());
        return;
    }
    if (result->nIsSuccess == 1) {
        if (!adjunct->sAdjunctGuid.empty() && DBClient::Instance()->AddAdjunctInfo(adjunct, adjunct->sUserId) != 0) {
            VEMO_LOG_FROM("MysqlLocalSrv", CXLOG_LEVEL_MESSAGE,
                          L"DBClient::Instance()->AddAdjunctInfo sAdjunctGuid:%s, sLiteratureGuid:%s\r\n",
                          adjunct->sAdjunctGuid.c_str(), adjunct->sLiteratureGuid.c_str());
            return;
        }
        VEMO_DETAIL("MysqlLocalSrv", __PRETTY_FUNCTION__, L"上传成功:%s, %s", filePath.c_str(),
                    adjunct->sAdjunctGuid.c_str());
        NotifyTransferInfoDeleted(adjunct->sUserId, filePath);
        return;
    }
    if (result->nErrorCode == kErrorLoggedOut && IsSyncUser(adjunct->sUserId)) m_sync.SuspendWork(1);
    NotifyUploadFailed(adjunct->sUserId, filePath, adjunct->nAdjunctType, adjunct->sLiteratureGuid,
                       adjunct->sAdjunctGuid, adjunct->sNoteGuid, result->nErrorCode, result->sErrorMessage);
}

void CMysqlLocalSrv::NotifyUploadFailed(const std::wstring& user, const std::wstring& filePath, int adjunctType,
                                        const std::wstring& literatureGuid, const std::wstring& adjunctGuid,
                                        const std::wstring& noteGuid, int errorCode, const std::wstring& message) {
    VEMO_DETAIL("MysqlLocalSrv", __PRETTY_FUNCTION__, L"上传失败！code:%d msg:%s file:%s\r\n", errorCode,
                message.c_str(), filePath.c_str());
    DBClient::Instance()->AddFileTransferInfo(TransferRow(UploadErrorId(errorCode), user, filePath, adjunctType,
                                                          literatureGuid, adjunctGuid, noteGuid, message));

    if (errorCode < 1000 || errorCode > 1002 || !IsSyncUser(user)) return;
    auto notice = NoticeStart(kNoticeTransfer);
    notice->WriteInt32(errorCode).WriteString(filePath);
    SendNoticeToKind(1, std::move(notice));
}

void CMysqlLocalSrv::NotifyTransferInfoDeleted(const std::wstring& user, const std::wstring& filePath) {
    DBClient::Instance()->DeleteFileTransferInfo(user, filePath, 0);
    if (!IsSyncUser(user)) return;
    auto notice = NoticeStart(kNoticeTransfer);
    notice->WriteInt32(kTransferRowDeleted).WriteString(filePath);
    SendNoticeToKind(1, std::move(notice));
}

void CMysqlLocalSrv::OnDownloadFileNotify(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                                          std::shared_ptr<SWebApiResult>& result) {
    MsgSyncHelper::SendTaskExcuteNotice(kNoticeSyncTasksStopped);
    if (!adjunct || !result) {
        VEMO_LOG_FROM("MysqlLocalSrv", CXLOG_LEVEL_MESSAGE,
                      L"download notification of %s without its attachment or result\r\n", filePath.c_str());
        return;
    }
    const std::wstring& user = adjunct->sUserId;
    const bool success = result->nIsSuccess != 0;
    auto notice = NoticeStart(success ? kNoticeDownloadDone : kNoticeDownloadFailed);

    if (success) {
        VEMO_DETAIL("MysqlLocalSrv", __PRETTY_FUNCTION__, L"文献《%s》下载成功：%s,%s", filePath.c_str(),
                    result->sErrorMessage.c_str(), adjunct->sAdjunctGuid.c_str());
        DBClient::Instance()->DeleteFileTransferInfo(user, filePath, 0);
        if (adjunct->nAdjunctType == kPackage)
            UnpackPackage(filePath);
        else if (adjunct->nAdjunctType != kLiteratureFile)
            return;
        std::vector<std::shared_ptr<SLiteratureInfo>> copies;
        CollectLiteratureUnits(copies, user, adjunct->sLiteratureGuid);
        WriteVector(*notice, copies);
        if (IsSyncUser(user)) BroadcastNotice(std::move(notice));
        return;
    }

    VEMO_DETAIL("MysqlLocalSrv", __PRETTY_FUNCTION__, L"文献《%s》下载失败：%s,%s", filePath.c_str(),
                result->sErrorMessage.c_str(), adjunct->sAdjunctGuid.c_str());
    if (!IsSyncUser(user)) return;
    if (result->nErrorCode == kErrorLoggedOut) m_sync.SuspendWork(1);
    if (adjunct->nAdjunctType == kLiteratureFile || adjunct->nAdjunctType == kPackage) {
        std::vector<std::shared_ptr<SLiteratureInfo>> copies;
        CollectLiteratureUnits(copies, user, adjunct->sLiteratureGuid);
        notice->WriteString(result->sErrorMessage);
        WriteVector(*notice, copies);
        BroadcastNotice(std::move(notice));
    }
    DBClient::Instance()->AddFileTransferInfo(TransferRow(kDownloadFailedErrorId, user, filePath, adjunct->nAdjunctType,
                                                          adjunct->sLiteratureGuid, adjunct->sAdjunctGuid,
                                                          adjunct->sNoteGuid, result->sErrorMessage));
}

int CMysqlLocalSrv::CollectLiteratureUnits(std::vector<std::shared_ptr<SLiteratureInfo>>& out,
                                           const std::wstring& user, const std::wstring& literatureGuid) {
    DBClient* db = DBClient::Instance();
    std::shared_ptr<SLiteratureInfo> record;
    if (db->GetLiteratureInfo(record, user, literatureGuid, L"", -1, -1) != 0 || !record) return 0;
    std::vector<std::shared_ptr<SVunInfo>> units;
    if (db->GetAllVunByLiterature(units, user, literatureGuid) != 0 || units.empty()) return 0;
    for (const auto& unit : units) {
        if (!unit || IsBuiltInVun(unit->sVunGuid)) continue;
        auto copy = std::make_shared<SLiteratureInfo>(*record);
        copy->sVunGuid = unit->sVunGuid;
        db->GetLocalFilePath(record->sPath, user, unit->sVunGuid, copy->sPath);
        out.push_back(std::move(copy));
    }
    return static_cast<int>(out.size());
}
