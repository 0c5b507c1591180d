// Commands of accounts, login and CloudGate's services; literature search, update and push.
#include "Code/NetCourier/CommandArgs.h"
#include "Platform/Text/CodePage.h"

using namespace netcourier;

// ---- literature search, update and push ----

int CDataRecvClient::SearchLiterature(const std::wstring& vunGuid, const std::wstring& user,
                                      const std::wstring& literGuid, LiteratureList& found) {
    // The records follow only under the flag 0; under 1001 they come as notification 2.
    auto out = MakeCmdOutput([&found](CMsgBuffer& b) {
        std::wstring echo;
        b.ReadString(echo).ReadString(echo);
        if (b.ReadInt32() == 0) ReadRecordVectorWeb(b, found);
    });
    return Send(*this, WebCommand::SearchLiterature, &out, vunGuid, literGuid, user);
}

int CDataRecvClient::ScholarSearch(const std::wstring& query, int32_t searchType, int32_t firstHit,
                                   int32_t hitCount, LiteratureList& found) {
    auto out = MakeCmdOutput([&found](CMsgBuffer& b) {
        std::wstring echo;
        b.ReadString(echo);
        b.ReadInt32();
        if (b.ReadInt32() == 0) ReadRecordVectorWeb(b, found);
    });
    return Send(*this, WebCommand::ScholarSearch, &out, query, searchType, firstHit, hitCount);
}

int CDataRecvClient::UpdateLiterature(std::shared_ptr<SLiteratureInfo>& liter, const std::wstring& userId,
                                      int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateLiterature, liter, userId, apptype, logintime, result);
}

int CDataRecvClient::UpdateLiteratureTask(const std::wstring& vunGuid, const std::wstring& user,
                                          const TextSet& literGuids, int32_t option) {
    return Send(*this, WebCommand::UpdateLiteratureTask, nullptr, vunGuid, literGuids, option, user);
}

int CDataRecvClient::LoadPushData(const std::wstring& vunGuid, const std::wstring& user,
                                  const std::wstring& literGuid, int32_t& pushType) {
    return Send(*this, WebCommand::LoadPushData, nullptr, vunGuid, literGuid, pushType, user);
}

int CDataRecvClient::GetLiteratureByFilename(TextSet fileNames, const std::wstring& text, int32_t number) {
    return Send(*this, WebCommand::DownloadedFileMetadata, nullptr, fileNames, text, number);
}

// ---- accounts, login and services ----

int CDataRecvClient::GetOdataUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& account,
                                      const std::wstring& password, ResultPtr& result, int32_t flag) {
    auto out = Outputs(Made(user), Made(result));
    return Send(*this, WebCommand::GetOdataUserInfo, &out, account, password, flag);
}

int CDataRecvClient::GetOdataUserInfoByUid(std::shared_ptr<SUserInfo>& user, const std::wstring& uid,
                                           int32_t flag) {
    auto out = Outputs(Made(user));
    return Send(*this, WebCommand::GetOdataUserInfoByUid, &out, uid, flag);
}

int CDataRecvClient::GetOdataSID(std::wstring& sid, const std::wstring& account, const std::wstring& password) {
    auto out = Outputs(sid);
    return Send(*this, WebCommand::GetOdataSID, &out, account, password);
}

int CDataRecvClient::GetDownloadUrl(std::wstring& firstUrl, std::wstring& secondUrl, const std::wstring& sid,
                                    const std::wstring& fileName, const std::wstring& text, int32_t viewOrDownload,
                                    int32_t fileFormat) {
    // Into temporaries: the outputs change only together, on success.
    std::wstring echo, first, second;
    auto out = Outputs(echo, first, second);
    int rc = Send(*this, WebCommand::GetDownloadUrl, &out, sid, fileName, text, viewOrDownload, fileFormat);
    if (rc == 0) {
        firstUrl = std::move(first);
        secondUrl = std::move(second);
    }
    return rc;
}

int CDataRecvClient::GetDownloadPrice(std::shared_ptr<SDownLoadPriceInfo>& price, const std::wstring& text1,
                                      const std::wstring& text2, const std::wstring& text3) {
    auto out = Outputs(price);
    return Send(*this, WebCommand::GetDownloadPrice, &out, text1, text2, text3);
}

int CDataRecvClient::GetUid(const std::wstring& account, const std::wstring& password, std::wstring& uid) {
    std::string ansiUid;
    int rc = static_cast<INetCourier*>(this)->GetUid(vemo::text::WideToAnsi(account),
                                                     vemo::text::WideToAnsi(password), ansiUid);
    uid = rc == 0 ? vemo::text::AnsiToWide(ansiUid) : std::wstring();
    return rc;
}

int CDataRecvClient::GetUid(const std::string& account, const std::string& password, std::string& uid) {
    auto out = Outputs(uid);
    return Send(*this, WebCommand::GetUid, &out, account, password);
}

int CDataRecvClient::OperationCollect(int32_t code, const std::wstring& text) {
    SOperationTask record;
    record.opr = code;
    record.obj = text;
    return static_cast<INetCourier*>(this)->OperationCollect(record);
}

int CDataRecvClient::OperationCollect(const SOperationTask& record) {
    return Send(*this, WebCommand::OperationCollect, nullptr, record.opr, record.obj);
}

int CDataRecvClient::FeedBack(SFeedBackInfo& feedback) {
    auto out = Outputs(feedback.nResult, feedback.sMessage);
    return Send(*this, WebCommand::FeedBack, &out, feedback.sName, feedback.sUnitName, feedback.sEmail, feedback.sMobilePhone,
                feedback.sTitle, feedback.sContent);
}

int CDataRecvClient::GetJournalPicture(std::wstring& picture, const std::wstring& journalCode) {
    auto out = Outputs(picture);
    return Send(*this, WebCommand::GetJournalPicture, &out, journalCode);
}

int CDataRecvClient::JournalLogin(std::wstring& answer, const std::wstring& journalCode,
                                  const std::wstring& account, const std::wstring& password) {
    auto out = Outputs(answer);
    return Send(*this, WebCommand::JournalLogin, &out, journalCode, account, password);
}

int CDataRecvClient::TerminateServer() { return Command(WebCommandId(WebCommand::TerminateServer)); }
