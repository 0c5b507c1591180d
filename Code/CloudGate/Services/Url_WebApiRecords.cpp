// Web-API commands for learning units, folders, folder-literature links, literature and
// reading states.
#include "Code/CloudGate/Services/Url_WebApiRules.h"

using namespace webapi_rules;
using webapi_log::Line;

int Url_WebApi::BatchWrite(const std::wstring& url, const std::string& listJson, WebRecords<SWebApiResult>& results,
                           const wchar_t* op, const wchar_t* failText) {
    std::string body = BatchArrayText(listJson);
    int rc = Perform(url, &body);
    if (rc != 0) {
        Line(op, failText, rc);
        return 3;
    }
    return m_parser.ParseJsonMultiResult(m_response, results);
}

int Url_WebApi::CountRead(const std::wstring& url, WebApiResultPtr& result, int& count, const wchar_t* op,
                          const wchar_t* failText, const std::wstring* subject) {
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseTreeTotal(m_response, count); }, op, failText, subject);
}

// ---- units ---------------------------------------------------------------------------------

int Url_WebApi::GetAllVun(const std::wstring& userId, int appType, const std::wstring& loginTime,
                          WebRecords<SVunInfo>& out, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::GetAllVun";
    std::wstring url = MakeSignedUrl(L"GetAllVunUrl", {Q(userId)}, userId, appType, loginTime);
    return StatusRead(
        url, nullptr, result,
        [&] {
            VEMO_DETAIL_AT(L"Url_WebApi", op, 0, L"请求解析获取用户：%s的所有学习单元成功，解析数据", userId.c_str());
            return m_parser.ParseJsonVunList(m_response, out);
        },
        [&](int rc, int envelope) {
            ReadFailed(op, L"获取用户：%s的所有学习单元请求失败，失败原因：%s， iCURLcode:%d", &userId, result, rc);
            return envelope;
        });
}

int Url_WebApi::AddVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int appType,
                       const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddVun";
    std::wstring url = MakeSignedUrl(L"AddVunUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(vun, VunToJson), result,
        [&](int rc) { Line(op, L"添加学习单元：%s请求失败，iCURLcode：%d", vun->sVunName.c_str(), rc); },
        [&] {
            Line(op, L"添加学习单元：%s请求成功，错误信息为：%s", vun->sVunName.c_str(), result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddMultiVun(const WebRecords<SVunInfo>& vuns, const std::wstring& userId, int appType,
                            const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    const wchar_t* op = L"Url_WebApi::AddMultiVun";
    std::wstring url = MakeSignedUrl(L"AddMultiVunUrl", {}, userId, appType, loginTime);
    int r = BatchWrite(url, Body(vuns, VunListToJson), results, op, L"批量添加学习单元请求失败，ICURLcode：%d");
    if (r == 0) VEMO_DETAIL_AT(L"Url_WebApi", op, 0, L"批量%d个添加学习单元请求成功", static_cast<int>(vuns.size()));
    return r;
}

int Url_WebApi::UpdateVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& userId, int appType,
                          const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateVun";
    std::wstring url = MakeSignedUrl(L"UpdateVunUrl", {}, userId, appType, loginTime);
    std::string body = Body(vun, VunToJson);
    return SingleWrite(
        url, body, result,
        [&](int rc) {
            std::wstring field = vemo::text::Utf8ToWide(body);
            Line(op, L"iCURLcode: %d\r\nPOST:%s\r\nField:%s", rc, MaskToken(url).c_str(), field.c_str());
        },
        [&] {
            Line(op, L"更新学习单元：%s请求成功，错误信息：%s", vun->sVunName.c_str(), result->sErrorMessage.c_str());
        });
}

// ---- folders -------------------------------------------------------------------------------

int Url_WebApi::GetLiterFolderofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                     WebRecords<SLiteratureFolder>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetFoldersofUserUrl", {Q(userId)}, userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonFolderList(m_response, out); },
        L"Url_WebApi::GetLiterFolderofUser", L"获取用户：%s的所有文件夹请求失败，错误信息：%s， iCURLcode：%d",
        &userId);
}

int Url_WebApi::GetLiterFolderofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                                    const std::wstring& loginTime, WebRecords<SLiteratureFolder>& out,
                                    WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetFoldersofVunUrl", {Q(userId), Q(unitId)}, userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonFolderList(m_response, out); },
        L"Url_WebApi::GetLiterFolderofVun",
        L"获取学习单元sVunGuid:%s下的所有文件夹请求失败，错误信息：%s， iCURLcode：%d", &unitId);
}

int Url_WebApi::AddLiterFolder(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                               int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddLiterFolder";
    std::wstring url = MakeSignedUrl(L"AddFolderUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(folder, LiterFolderToJson), result,
        [&](int rc) { Line(op, L"添加文献夹：%s请求失败，iCURLcode：%d", folder->sCategoryName.c_str(), rc); },
        [&] {
            Line(op, L"添加文献夹：%s请求成功，错误信息：%s", folder->sCategoryName.c_str(),
                 result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddMultiLiterFolder(const WebRecords<SLiteratureFolder>& folders, const std::wstring& userId,
                                    int appType, const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    const wchar_t* op = L"Url_WebApi::AddMultiLiterFolder";
    std::wstring url = MakeSignedUrl(L"AddMultiFolderUrl", {}, userId, appType, loginTime);
    int r =
        BatchWrite(url, Body(folders, LiterFolderListToJson), results, op, L"批量添加文件夹请求失败， iCURLcode ：%d");
    if (r == 0) VEMO_DETAIL_AT(L"Url_WebApi", op, 0, L"批量添加文件夹请求成功");
    return r;
}

int Url_WebApi::UpdateLiterFolder(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& userId,
                                  int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateLiterFolder";
    std::wstring url = MakeSignedUrl(L"UpdateFolderInfoUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(folder, LiterFolderToJson), result,
        [&](int rc) { Line(op, L"更新文件夹：%s请求失败，iCURLcode：%d", folder->sCategoryName.c_str(), rc); },
        [&] {
            Line(op, L"更新文件夹：%s请求成功，错误信息：%s", folder->sCategoryName.c_str(),
                 result->sErrorMessage.c_str());
        });
}

int Url_WebApi::GetLiteratureNumofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                                         const std::wstring& loginTime, int& count, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetByCategoryIdUrl", {Q(folderId), UrlArg(1), UrlArg(0)}, userId, appType, loginTime);
    return CountRead(url, result, count, L"Url_WebApi::GetLiteratureNumofFolder",
                     L"获取文献夹下文献的数量请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

// ---- literature ----------------------------------------------------------------------------

int Url_WebApi::GetLiteratureNumofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                       const std::wstring& afterModifyTime, int& count, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterofUserUrl", {Q(userId), UrlArg(1), UrlArg(0)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return CountRead(url, result, count, L"Url_WebApi::GetLiteratureNumofUser",
                     L"获取用户：%s 的文献数量请求失败，错误信息：%s, iCURLcode:%d", &userId);
}

int Url_WebApi::GetLiteratureofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                                    int count, const std::wstring& afterModifyTime, WebRecords<SLiteratureInfo>& out,
                                    WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(
        L"GetLiterofUserUrl", {Q(userId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
        userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiterature, out),
                    L"Url_WebApi::GetLiteratureofUser",
                    L"获取用户：%s下的文献请求失败，错误信息：%s，iCURLcode返回值：%d", &userId);
}

int Url_WebApi::GetLiteratureofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                                   const std::wstring& loginTime, int page, int count, WebRecords<SLiteratureInfo>& out,
                                   WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterofVunUrl",
                      {Q(userId), Q(unitId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
                      userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiterature, out),
                    L"Url_WebApi::GetLiteratureofVun", L"获取学习单元：%s下的文献失败，错误信息：%s, iCURLcode：%d",
                    &unitId);
}

int Url_WebApi::GetLiteratureofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                                      const std::wstring& loginTime, int page, int count,
                                      WebRecords<SLiteratureInfo>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterofFolderUrl",
                      {Q(userId), Q(folderId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
                      userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiterature, out),
                    L"Url_WebApi::GetLiteratureofFolder", L"获取文献夹：%s下的文献失败，错误信息：%s, iCURLcode:%d",
                    &folderId);
}

int Url_WebApi::AddLiterature(const std::shared_ptr<SLiteratureInfo>& literature, const std::wstring& userId,
                              int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddLiterature";
    std::wstring url = MakeSignedUrl(L"AddLiterUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(literature, LiteratureToJson), result,
        [&](int rc) { Line(op, L"添加文献：%s请求失败，iCURLcode：%d", literature->sTitle.c_str(), rc); },
        [&] {
            Line(op, L"添加文献：%s请求成功，错误信息：%s", literature->sTitle.c_str(), result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddMultiLiterature(const WebRecords<SLiteratureInfo>& list, const std::wstring& userId, int appType,
                                   const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    const wchar_t* op = L"Url_WebApi::AddMultiLiterature";
    std::wstring url = MakeSignedUrl(L"AddMultiLiterUrl", {}, userId, appType, loginTime);
    int r = BatchWrite(url, Body(list, LiteratureListToJson), results, op, L"批量添加文献请求失败，iCURLcode：%d");
    if (r == 0) VEMO_DETAIL_AT(L"Url_WebApi", op, 0, L"批量添加文献请求成功");
    return r;
}

int Url_WebApi::UpdateLiterature(const std::shared_ptr<SLiteratureInfo>& literature, const std::wstring& userId,
                                 int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateLiterature";
    std::wstring url = MakeSignedUrl(L"UpdateLiterInfoUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(literature, LiteratureToJson), result,
        [&](int rc) { Line(op, L"更新文献：%s请求失败，iCURLcode：%d", literature->sTitle.c_str(), rc); },
        [&] {
            Line(op, L"更新文献：%s请求成功，错误信息：%s", literature->sTitle.c_str(), result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddLiteratureContext(const std::shared_ptr<SLiteratureInfo>& literature,
                                     const std::shared_ptr<SLiteratureRelate>& relate,
                                     const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                     int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddLiteratureContext";
    std::wstring url = MakeSignedUrl(L"AddLiteratureContextUrl", {}, userId, appType, loginTime);
    WTree tree;
    LiteratureContextToJson(literature, relate, link, tree);
    return SingleWrite(
        url, PtreeToJsonUtf8(tree), result,
        [&](int rc) { Line(op, L"添加文献：%s请求失败，iCURLcode：%d", literature->sTitle.c_str(), rc); },
        [&] {
            Line(op, L"添加文献：%s请求成功，错误信息：%s", literature->sTitle.c_str(), result->sErrorMessage.c_str());
        });
}

// ---- reading states ------------------------------------------------------------------------

int Url_WebApi::GetLiterReadofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                                   int count, const std::wstring& afterModifyTime, WebRecords<SLiteratureRelate>& out,
                                   WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(
        L"GetLiterReadofUserUrl", {Q(userId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
        userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiteraReadList, out),
                    L"Url_WebApi::GetLiterReadofUser", L"获取用户的文献阅读信息失败, 错误信息：%s, iCURLcode:%d",
                    nullptr);
}

int Url_WebApi::GetLiterReadCountofUser(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                        const std::wstring& afterModifyTime, int& count, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterReadofUserUrl", {Q(userId), UrlArg(1), UrlArg(0)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return CountRead(url, result, count, L"Url_WebApi::GetLiterReadCountofUser",
                     L"获取用户：%s 的文献阅读信息数量请求失败，错误信息：%s, iCURLcode:%d", &userId);
}

int Url_WebApi::GetLiterReadofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                                  const std::wstring& loginTime, int page, int count,
                                  WebRecords<SLiteratureRelate>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterReadofVunUrl",
                      {Q(userId), Q(unitId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
                      userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiteraReadList, out),
                    L"Url_WebApi::GetLiterReadofVun",
                    L"获取学习单元：%s下的文献阅读信息失败，错误信息：%s, iCURLcode:%d", &unitId);
}

int Url_WebApi::GetLiterReadofFolder(const std::wstring& folderId, const std::wstring& userId, int appType,
                                     const std::wstring& loginTime, int page, int count,
                                     WebRecords<SLiteratureRelate>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLiterReadofFolderUrl",
                      {Q(userId), Q(folderId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
                      userId, appType, loginTime);
    // The read of a folder always asks for the states changed after this fixed time.
    AppendAfterModify(url, L"2016-6-22 00:12:12");
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonLiteraReadList, out),
                    L"Url_WebApi::GetLiterReadofFolder",
                    L"获取文献夹：%s下的文献阅读信息请求失败，错误信息：%s, iCURLcode:%d", &folderId);
}

int Url_WebApi::AddLiterReadInfo(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId,
                                 int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddLiterReadInfo";
    std::wstring url = MakeSignedUrl(L"AddLiterReadUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(relate, LiteraReadToJson), result,
        [&](int rc) { Line(op, L"添加文献阅读信息:%s请求失败， iCURLcode：%d", relate->sLiterGuid.c_str(), rc); },
        [&] {
            Line(op, L"添加文献阅读信息:%s请求成功， 错误信息：%s", relate->sLiterGuid.c_str(),
                 result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddMultiLiterReadInfo(const WebRecords<SLiteratureRelate>& list, const std::wstring& userId,
                                      int appType, const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"AddMultiLiterReadUrl", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(list, LiteraReadListToJson), results, L"Url_WebApi::AddMultiLiterReadInfo",
                      L"批量添加文献阅读信息请求失败，iCURLcode：%d");
}

int Url_WebApi::UpdateLiteratureReadInfo(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& userId,
                                         int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateLiteratureReadInfo";
    std::wstring url = MakeSignedUrl(L"UpdateLiterReadInfoUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(relate, LiteraReadToJson), result,
        [&](int rc) { Line(op, L"更新文献阅读信息：%s请求失败， iCURLcode：%d", relate->sLiterGuid.c_str(), rc); },
        [&] {
            Line(op, L"更新文献阅读信息：%s请求成功， 错误信息：%s", relate->sLiterGuid.c_str(),
                 result->sErrorMessage.c_str());
        });
}

// ---- folder-literature links ---------------------------------------------------------------

int Url_WebApi::AddCategoryLitera(const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                  int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddCategoryLitera";
    std::wstring url = MakeSignedUrl(L"AddCategoryLiteraUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(link, CategoryLiteraToJson), result,
        [&](int rc) { Line(op, L"添加文献夹和文献关系请求失败，iCURLcode：%d", rc); },
        [&] { Line(op, L"添加文献夹和文献关系请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::AddMultiCategoryLitera(const WebRecords<SCategoryLiteraInfo>& links, const std::wstring& userId,
                                       int appType, const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"AddMultiCategoryLiteraUrl", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(links, CategoryLiteraListToJson), results, L"Url_WebApi::AddMultiCategoryLitera",
                      L"批量添加文献和文献夹关系信息失败，iCURLcode：%d");
}

int Url_WebApi::UpdateCategoryLitera(const std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& userId,
                                     int appType, const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateCategoryLitera";
    std::wstring url = MakeSignedUrl(L"UpdateCategoryLiteraUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(link, CategoryLiteraToJson), result,
        [&](int rc) { Line(op, L"更新文献夹和文献关系请求失败，iCURLcode：%d", rc); },
        [&] { Line(op, L"更新文献夹和文献关系请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::GetCategoryLitera(const std::wstring& folderId, const std::wstring& userId, int appType,
                                  const std::wstring& loginTime, int page, int count,
                                  WebRecords<SCategoryLiteraInfo>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(
        L"GetByCategoryIdUrl", {Q(folderId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))},
        userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonCategoryLiteraList(m_response, out); },
        L"Url_WebApi::GetCategoryLitera", L"获取文献夹和文献关系请求失败，错误信息：%s， iCURLcode：%d", nullptr);
}

int Url_WebApi::GetCategoryLiteraByUserId(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                          int page, int count, const std::wstring& afterModifyTime,
                                          WebRecords<SCategoryLiteraInfo>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetCategoryLiteraByUserIdUrl",
                      {Q(userId), UrlArg(static_cast<int32_t>(page)), UrlArg(static_cast<int32_t>(count))}, userId,
                      appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonCategoryLiteraList(m_response, out); },
        L"Url_WebApi::GetCategoryLiteraByUserId", L"获取用户：%s的文献夹和文献关系请求失败，错误信息：%s, iCURLcode:%d",
        &userId);
}

int Url_WebApi::GetCategoryLiteraCountByUserId(const std::wstring& userId, int appType, const std::wstring& loginTime,
                                               const std::wstring& afterModifyTime, int& count,
                                               WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetCategoryLiteraByUserIdUrl", {Q(userId), UrlArg(1), UrlArg(0)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return CountRead(url, result, count, L"Url_WebApi::GetCategoryLiteraCountByUserId",
                     L"获取用户：%s的文献夹和文献关系的数量请求失败，错误信息：%s, iCURLcode:%d", &userId);
}

int Url_WebApi::UpdateMultiCategoryLitera(const WebRecords<SCategoryLiteraInfo>& links, const std::wstring& userId,
                                          int appType, const std::wstring& loginTime,
                                          WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"UpdateMultiCategoryLiteraUrl", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(links, CategoryLiteraListToJson), results, L"Url_WebApi::UpdateMultiCategoryLitera",
                      L"批量更新文献夹和文献关系信息失败，iCURLcode：%d");
}
