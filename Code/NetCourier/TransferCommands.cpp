// Commands of attachments, storage and file transfers; push analysis and brief search; login
// information, tokens, server time and file metadata. Attachment records are sent as they
// are (no mask is forced).
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

// ---- attachments and storage ----

int CDataRecvClient::GetUserAdjunctInfo(List<SAdjunctInfo>& adjunctList, const std::wstring& userId,
                                        const std::wstring& afterModifyTime, int32_t apptype,
                                        const std::wstring& logintime, int32_t page, int32_t count,
                                        ResultPtr& result) {
    auto out = Outputs(adjunctList, result);
    return Send(*this, WebCommand::GetUserAdjunctInfo, &out, userId, afterModifyTime, apptype, logintime, page, count);
}

int CDataRecvClient::GetUserAdjunctInfoCount(int32_t& total, const std::wstring& userId,
                                             const std::wstring& afterModifyTime, int32_t apptype,
                                             const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetUserAdjunctInfoCount, &out, userId, afterModifyTime, apptype, logintime);
}

int CDataRecvClient::AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& userId,
                                    int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(adjunct, result);
    return Send(*this, WebCommand::AddAdjunctInfo, &out, userId, apptype, logintime, adjunct);
}

int CDataRecvClient::GetAccountNumber(int32_t& value, const std::wstring& userId, int32_t apptype,
                                      const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(value, result);
    return Send(*this, WebCommand::GetAccountNumber, &out, userId, apptype, logintime);
}

int CDataRecvClient::GetTotalSize(int32_t& totalSize, const std::wstring& userId, int32_t apptype,
                                  const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(totalSize, result);
    return Send(*this, WebCommand::GetTotalSize, &out, userId, apptype, logintime);
}

// ---- file transfers ----

int CDataRecvClient::UploadFile(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                                const std::wstring& userId, int32_t apptype, const std::wstring& logintime,
                                int32_t flag, ResultPtr& result) {
    auto out = Outputs(adjunct, result);
    int rc = Send(*this, WebCommand::UploadFile, &out, filePath, adjunct, userId, apptype, logintime, flag);
    // The stored file's key goes into the record's third text, its attachment GUID.
    if (rc == 0 && result && adjunct) adjunct->sAdjunctGuid = result->sKey;
    return rc;
}

int CDataRecvClient::DownloadFile(const std::wstring& filePath, const std::wstring& fileCode,
                                  const std::wstring& fileMd5, const std::wstring& userId, int32_t apptype,
                                  const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(result);
    return Send(*this, WebCommand::DownloadFile, &out, filePath, fileCode, fileMd5, userId, apptype, logintime);
}

int CDataRecvClient::UploadFileTask(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                                    const std::wstring& userId, int32_t apptype, int32_t flag) {
    return Send(*this, WebCommand::UploadFileTask, nullptr, filePath, adjunct, userId, apptype, flag);
}

int CDataRecvClient::UploadFileAsyn(const std::wstring& filePath, std::shared_ptr<SAdjunctInfo>& adjunct,
                                    const std::wstring& userId, int32_t apptype, const std::wstring& logintime,
                                    int32_t flag) {
    return Send(*this, WebCommand::UploadFileAsyn, nullptr, filePath, adjunct, userId, apptype, logintime, flag);
}

int CDataRecvClient::DownloadFileTask(const std::wstring& userId, std::shared_ptr<SAdjunctInfo>& adjunct,
                                      int32_t apptype) {
    return Send(*this, WebCommand::DownloadFileTask, nullptr, userId, adjunct, apptype);
}

int CDataRecvClient::DownloadFileAsyn(const std::wstring& userId, std::shared_ptr<SAdjunctInfo>& adjunct,
                                      int32_t apptype, const std::wstring& logintime) {
    return Send(*this, WebCommand::DownloadFileAsyn, nullptr, userId, adjunct, apptype, logintime);
}

// ---- push analysis and brief search (no login fields) ----

int CDataRecvClient::AddAnalyPushTask(const std::wstring& key1, const std::wstring& key2, const std::wstring& key3,
                                      int32_t pushKind) {
    return Send(*this, WebCommand::AddAnalyPushTask, nullptr, key1, key2, key3, pushKind);
}

int CDataRecvClient::AddReferAnalyTask(const std::wstring& key2, const std::wstring& key1,
                                       const std::wstring& key3) {
    return Send(*this, WebCommand::AddReferAnalyTask, nullptr, key1, key2, key3);
}

int CDataRecvClient::AddCitationAnalyTask(const std::wstring& key2, const std::wstring& key1,
                                          const std::wstring& key3) {
    return Send(*this, WebCommand::AddCitationAnalyTask, nullptr, key1, key2, key3);
}

int CDataRecvClient::AddRecommendAnalyTask(const std::wstring& key1, const std::wstring& key2,
                                           const std::wstring& key3) {
    return Send(*this, WebCommand::AddRecommendAnalyTask, nullptr, key1, key2, key3);
}

int CDataRecvClient::AddFlaggedCitationAnalyTask(const std::wstring& key1, const std::wstring& key2,
                                                 const std::wstring& key3) {
    return Send(*this, WebCommand::AddFlaggedCitationAnalyTask, nullptr, key1, key2, key3);
}

int CDataRecvClient::BriefSearch(const std::wstring& keyword, int32_t page, int32_t count,
                                 LiteratureList& literList) {
    auto out = Outputs(literList);
    return Send(*this, WebCommand::BriefSearch, &out, keyword, page, count);
}

int CDataRecvClient::BriefSearchAsyn(const std::wstring& keyword, int32_t page, int32_t count) {
    return Send(*this, WebCommand::BriefSearchAsyn, nullptr, keyword, page, count);
}

// ---- login information, tokens, server time, metadata ----

int CDataRecvClient::GetUserLoginInfo(const std::wstring& userId, int32_t apptype, ResultPtr& result) {
    auto out = Outputs(result);
    return Send(*this, WebCommand::GetUserLoginInfo, &out, userId, apptype);
}

int CDataRecvClient::GetLoginToken(const std::wstring& name, const std::wstring& pass, const std::wstring& orgCode,
                                   const std::wstring& code, int32_t loginKind,
                                   std::shared_ptr<STokenInfo>& tokenInfo) {
    auto out = Outputs(tokenInfo);
    return Send(*this, WebCommand::GetLoginToken, &out, name, pass, orgCode, code, loginKind);
}

int CDataRecvClient::RedirecttoUrl(const std::wstring& token, const std::wstring& url) {
    return Send(*this, WebCommand::RedirecttoUrl, nullptr, token, url);
}

int CDataRecvClient::GetTokenStatus(const std::wstring& token, std::shared_ptr<STokenInfo>& tokenInfo) {
    auto out = Outputs(tokenInfo);
    return Send(*this, WebCommand::GetTokenStatus, &out, token);
}

int CDataRecvClient::RefreshToken(const std::wstring& token, std::shared_ptr<STokenInfo>& tokenInfo) {
    auto out = Outputs(tokenInfo);
    return Send(*this, WebCommand::RefreshToken, &out, token);
}

int CDataRecvClient::GetServerTime(std::wstring& serverTime) {
    auto out = Outputs(serverTime);
    return Send(*this, WebCommand::GetServerTime, &out);
}

int CDataRecvClient::GetLiteratureByFilename(std::shared_ptr<SLiteratureInfo>& liter, const std::wstring& fileName,
                                             const std::wstring& dbCode) {
    auto out = Outputs(liter);
    return Send(*this, WebCommand::GetLiteratureByFilename, &out, fileName, dbCode);
}

int CDataRecvClient::GetOdataUserInfoByLogin(std::shared_ptr<SUserInfo>& userInfo, const std::wstring& userName,
                                             const std::wstring& password, int32_t loginType) {
    auto out = Outputs(userInfo);
    return Send(*this, WebCommand::GetOdataUserInfoByLogin, &out, userName, password, loginType);
}
