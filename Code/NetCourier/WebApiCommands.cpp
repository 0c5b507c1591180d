// Web-API commands of units, folders, literature, reading states and folder links. Records
// sent get their first presence mask set to all ones; queries name their record list (or
// count) first and the result second.
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

// ---- units ----

int CDataRecvClient::GetAllVun(List<SVunInfo>& vunList, const std::wstring& userId, int32_t apptype,
                               const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(vunList, result);
    return Send(*this, 74, &out, userId, apptype, logintime);
}

int CDataRecvClient::AddVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int32_t apptype,
                            const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 75, vun, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiVun(List<SVunInfo>& vunList, const std::wstring& userId, int32_t apptype,
                                 const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendRecord(*this, 76, vunList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int32_t apptype,
                               const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 77, vun, userId, apptype, logintime, result);
}

// ---- folders ----

int CDataRecvClient::GetLiterFolderofUser(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(folderList, result);
    return Send(*this, 78, &out, userId, apptype, logintime);
}

int CDataRecvClient::GetLiterFolderofVun(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                         const std::wstring& vunId, int32_t apptype, const std::wstring& logintime,
                                         ResultPtr& result) {
    auto out = Outputs(folderList, result);
    return Send(*this, 79, &out, userId, vunId, apptype, logintime);
}

int CDataRecvClient::AddLiterFolder(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                                    int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 80, folder, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterFolder(List<SLiteratureFolder>& folderList, const std::wstring& userId,
                                         int32_t apptype, const std::wstring& logintime,
                                         List<SWebApiResult>& results) {
    return SendRecord(*this, 81, folderList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateLiterFolder(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                                       int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 82, folder, userId, apptype, logintime, result);
}

// ---- literature ----

int CDataRecvClient::GetLiteratureNumofFolder(int32_t& total, const std::wstring& userId,
                                              const std::wstring& categoryId, int32_t apptype,
                                              const std::wstring& logintime, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, 83, &out, userId, categoryId, apptype, logintime);
}

int CDataRecvClient::GetLiteratureofUser(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                         const std::wstring& logintime, const std::wstring& afterModifyTime,
                                         int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, 85, &out, userId, page, count, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiteratureNumofUser(int32_t& total, const std::wstring& userId, int32_t apptype,
                                            const std::wstring& logintime, const std::wstring& afterModifyTime,
                                            ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, 84, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiteratureofVun(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                        const std::wstring& logintime, const std::wstring& vunId, int32_t page,
                                        int32_t count, ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, 86, &out, userId, vunId, page, count, apptype, logintime);
}

int CDataRecvClient::GetLiteratureofFolder(LiteratureList& literList, const std::wstring& userId,
                                           const std::wstring& categoryId, int32_t apptype,
                                           const std::wstring& logintime, int32_t page, int32_t count,
                                           ResultPtr& result) {
    auto out = Outputs(literList, result);
    return Send(*this, 87, &out, userId, categoryId, page, count, apptype, logintime);
}

int CDataRecvClient::AddLiteratureContext(std::shared_ptr<SLiteratureInfo>& liter,
                                          std::shared_ptr<SLiteratureRelate>& relate,
                                          std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    SetFirstMask(liter);
    SetFirstMask(relate);
    SetFirstMask(link);
    auto out = Outputs(result);
    return Send(*this, 91, &out, liter, relate, link, userId, apptype, logintime);
}

int CDataRecvClient::AddLiterature(std::shared_ptr<SLiteratureInfo>& liter, const std::wstring& userId,
                                   int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 88, liter, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterature(LiteratureList& literList, const std::wstring& userId, int32_t apptype,
                                        const std::wstring& logintime, List<SWebApiResult>& results) {
    return SendRecord(*this, 89, literList, userId, apptype, logintime, results);
}

// ---- reading states ----

int CDataRecvClient::GetLiterReadNumofUser(int32_t& total, const std::wstring& userId, int32_t apptype,
                                           const std::wstring& logintime, const std::wstring& afterModifyTime,
                                           ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, 93, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiterReadofUser(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                        int32_t apptype, const std::wstring& logintime,
                                        const std::wstring& afterModifyTime, int32_t page, int32_t count,
                                        ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, 92, &out, userId, page, count, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetLiterReadofVun(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                       const std::wstring& vunId, int32_t apptype, const std::wstring& logintime,
                                       int32_t page, int32_t count, ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, 94, &out, userId, vunId, page, count, apptype, logintime);
}

int CDataRecvClient::GetLiterReadofFolder(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                          const std::wstring& categoryId, int32_t apptype,
                                          const std::wstring& logintime, int32_t page, int32_t count,
                                          ResultPtr& result) {
    auto out = Outputs(relateList, result);
    return Send(*this, 95, &out, userId, categoryId, page, count, apptype, logintime);
}

int CDataRecvClient::AddLiterReadInfo(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId,
                                      int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 96, relate, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiLiterReadInfo(List<SLiteratureRelate>& relateList, const std::wstring& userId,
                                           int32_t apptype, const std::wstring& logintime,
                                           List<SWebApiResult>& results) {
    return SendRecord(*this, 97, relateList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateLiteratureReadInfo(std::shared_ptr<SLiteratureRelate>& relate,
                                              const std::wstring& userId, int32_t apptype,
                                              const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 98, relate, userId, apptype, logintime, result);
}

// ---- folder links (page and count after the login fields) ----

int CDataRecvClient::AddCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                       int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 143, link, userId, apptype, logintime, result);
}

int CDataRecvClient::AddMultiCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                            int32_t apptype, const std::wstring& logintime,
                                            List<SWebApiResult>& results) {
    return SendRecord(*this, 144, linkList, userId, apptype, logintime, results);
}

int CDataRecvClient::UpdateCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                          int32_t apptype, const std::wstring& logintime, ResultPtr& result) {
    return SendRecord(*this, 145, link, userId, apptype, logintime, result);
}

int CDataRecvClient::GetCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                       const std::wstring& categoryId, int32_t apptype,
                                       const std::wstring& logintime, int32_t page, int32_t count,
                                       ResultPtr& result) {
    auto out = Outputs(linkList, result);
    return Send(*this, 146, &out, userId, categoryId, apptype, logintime, page, count);
}

int CDataRecvClient::GetCategoryLiteraNumByUserId(int32_t& total, const std::wstring& userId, int32_t apptype,
                                                  const std::wstring& logintime,
                                                  const std::wstring& afterModifyTime, ResultPtr& result) {
    auto out = Outputs(total, result);
    return Send(*this, 148, &out, userId, apptype, logintime, afterModifyTime);
}

int CDataRecvClient::GetCategoryLiteraByUserId(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                               int32_t apptype, const std::wstring& logintime,
                                               const std::wstring& afterModifyTime, int32_t page, int32_t count,
                                               ResultPtr& result) {
    auto out = Outputs(linkList, result);
    return Send(*this, 147, &out, userId, apptype, logintime, page, count, afterModifyTime);
}

int CDataRecvClient::UpdateMultiCategoryLitera(List<SCategoryLiteraInfo>& linkList, const std::wstring& userId,
                                               int32_t apptype, const std::wstring& logintime,
                                               List<SWebApiResult>& results) {
    return SendRecord(*this, 149, linkList, userId, apptype, logintime, results);
}
