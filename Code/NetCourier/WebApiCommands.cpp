// Web-API commands of units, folders, literature, reading states and folder links. Records
// sent get their first presence mask set to all ones; queries name their record list (or
// count) first and the result second.
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

// ---- units ----

int CDataRecvClient::GetAllVun(List<SVunInfo>& vunList, const std::wstring& userId, int32_t apptype,
                               const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(vunList, result);
    return Send(*this, WebCommand::GetAllVun, &out, userId, apptype, logintime);
}

int CDataRecvClient::AddVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int32_t apptype,
                            const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddVun, vun, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiVun(List<SVunInfo>& vunList, const std::wstring& userId, int32_t apptype,
                                 const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiVun, vunList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int32_t apptype,
                               const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateVun, vun, userId, apptype, logintime, result);
}

// ---- folders ----

int CDataRecvClient::GetLiterFolderofUser(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(folderList, result);
    return Send(*this, WebCommand::GetLiterFolderofUser, &out, userId, apptype, logintime);
}

int CDataRecvClient::GetLiterFolderofVun(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                         const std::wstring& vunId, int32_t apptype, const std::wstring& logintime,
                                         ResultPtr& result) {
    auto out = Outputs(folderList, result);
    return Send(*this, WebCommand::GetLiterFolderofVun, &out, userId, vunId, apptype, logintime);
}

int CDataRecvClient::AddLiterFolder(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                                    int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddLiterFolder, folder, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterFolder(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                         int32_t apptype, const std::wstring& logintime,
                                         List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiLiterFolder, folderList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateLiterFolder(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                                       int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateLiterFolder, folder, userId, apptype, logintime, result);
}

// ---- literature ----

int CDataRecvClient::GetLiteratureNumofFolder(int32_t& total, const std::wstring& userId,
                                              const std::wstring& categoryId, int32_t apptype,
                                              const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetLiteratureNumofFolder, &out, userId, categoryId, apptype, logintime);
}

int CDataRecvClient::GetLiteratureofUser(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                         const std::wstring& logintime, const std::wstring& afterModifyTime,
                                         int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, WebCommand::GetLiteratureofUser, &out, userId, page, count, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiteratureNumofUser(int32_t& total, const std::wstring& userId, int32_t apptype,
                                            const std::wstring& logintime, const std::wstring& afterModifyTime,
                                            ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetLiteratureNumofUser, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiteratureofVun(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                        const std::wstring& logintime, const std::wstring& vunId, int32_t page,
                                        int32_t count, ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, WebCommand::GetLiteratureofVun, &out, userId, vunId, page, count, apptype, logintime);
}

int CDataRecvClient::GetLiteratureofFolder(LiteratureList& literList, const std::wstring& userId,
                                           const std::wstring& categoryId, int32_t apptype,
                                           const std::wstring& logintime, int32_t page, int32_t count,
                                           ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, WebCommand::GetLiteratureofFolder, &out, userId, categoryId, page, count, apptype, logintime);
}

int CDataRecvClient::AddLiteratureContext(std::shared_ptr<SLiteratureInfo>& liter,
                                          std::shared_ptr<SLiteratureRelate>& relate,
                                          std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    SetFirstMask(liter);
    SetFirstMask(relate);
    SetFirstMask(link);
    auto out = Outputs(result);
    return Send(*this, WebCommand::AddLiteratureContext, &out, liter, relate, link, userId, apptype, logintime);
}

int CDataRecvClient::AddLiterature(std::shared_ptr<SLiteratureInfo>& liter, const std::wstring& userId,
                                   int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddLiterature, liter, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterature(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                        const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiLiterature, literList, userId, apptype, logintime, results);
}

// ---- reading states ----

int CDataRecvClient::GetLiterReadNumofUser(int32_t& total, const std::wstring& userId, int32_t apptype,
                                           const std::wstring& logintime, const std::wstring& afterModifyTime,
                                           ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetLiterReadNumofUser, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiterReadofUser(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                        int32_t apptype, const std::wstring& logintime,
                                        const std::wstring& afterModifyTime, int32_t page, int32_t count,
                                        ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, WebCommand::GetLiterReadofUser, &out, userId, page, count, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiterReadofVun(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                       const std::wstring& vunId, int32_t apptype, const std::wstring& logintime,
                                       int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, WebCommand::GetLiterReadofVun, &out, userId, vunId, page, count, apptype, logintime);
}

int CDataRecvClient::GetLiterReadofFolder(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                          const std::wstring& categoryId, int32_t apptype,
                                          const std::wstring& logintime, int32_t page, int32_t count,
                                          ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, WebCommand::GetLiterReadofFolder, &out, userId, categoryId, page, count, apptype, logintime);
}

int CDataRecvClient::AddLiterReadInfo(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId,
                                      int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddLiterReadInfo, relate, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterReadInfo(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                           int32_t apptype, const std::wstring& logintime,
                                           List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiLiterReadInfo, relateList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateLiteratureReadInfo(std::shared_ptr<SLiteratureRelate>& relate,
                                              const std::wstring& userId, int32_t apptype,
                                              const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateLiteratureReadInfo, relate, userId, apptype, logintime, result);
}

// ---- folder links (page and count after the login fields) ----

int CDataRecvClient::AddCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                       int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::AddCategoryLitera, link, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                            int32_t apptype, const std::wstring& logintime,
                                            List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::AddMultiCategoryLitera, linkList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, WebCommand::UpdateCategoryLitera, link, userId, apptype, logintime, result);
}

int CDataRecvClient::GetCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                       const std::wstring& categoryId, int32_t apptype,
                                       const std::wstring& logintime, int32_t page, int32_t count,
                                       ResultPtr& result) {
    auto out = Outputs(linkList, result);
    return Send(*this, WebCommand::GetCategoryLitera, &out, userId, categoryId, apptype, logintime, page, count);
}

int CDataRecvClient::GetCategoryLiteraNumByUserId(int32_t& total, const std::wstring& userId, int32_t apptype,
                                                  const std::wstring& logintime,
                                                  const std::wstring& afterModifyTime, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, WebCommand::GetCategoryLiteraNumByUserId, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetCategoryLiteraByUserId(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                               int32_t apptype, const std::wstring& logintime,
                                               const std::wstring& afterModifyTime, int32_t page, int32_t count,
                                               ResultPtr& result) {
    auto out = Outputs(linkList, result);
    return Send(*this, WebCommand::GetCategoryLiteraByUserId, &out, userId, apptype, logintime, page, count, afterModifyTime);
}

int CDataRecvClient::UpdateMultiCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                               int32_t apptype, const std::wstring& logintime,
                                               List<SWebApiResult>& results) {
    return SendRecord(*this, WebCommand::UpdateMultiCategoryLitera, linkList, userId, apptype, logintime, results);
}
