// Web-API commands for notes, labels, replies, attachment records and the login record.
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Code/CloudGate/Services/Url_WebApiRules.h"

using namespace webapi_rules;
using webapi_log::Line;

namespace {

UrlArg N(int value) {
    return UrlArg(static_cast<int32_t>(value));
}

// The literature id of the unit-and-literature queries: "null" for none.
std::wstring LiteratureOrNull(const std::wstring& id) {
    return id.empty() ? std::wstring(L"null") : id;
}

}  // namespace

// ---- notes ---------------------------------------------------------------------------------

int Url_WebApi::GetNotesofUser(const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                               int count, WebRecords<SNoteInfo>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesofUserUrl", {Q(userId), N(page), N(count)}, userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesofUser",
                    L"获取用户：%s的所有笔记请求失败，错误信息：%s, iCURLcode:%d", &userId);
}

int Url_WebApi::GetNotesofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                              const std::wstring& loginTime, int page, int count, const std::wstring& afterModifyTime,
                              WebRecords<SNoteInfo>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNotesofVunUrl", {Q(userId), Q(unitId), N(page), N(count)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesofVun",
                    L"获取学习单元：%s下的所有笔记请求失败，错误信息：%s, iCURLcode:%d", &unitId);
}

int Url_WebApi::GetNotesofLiter(const std::wstring& literatureId, const std::wstring& userId, int appType,
                                const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                                WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesofLiterUrl", {Q(userId), Q(literatureId), N(page), N(count)}, userId,
                                     appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesofLiter",
                    L"获取文献：%s下的笔记请求失败，错误信息：%s, iCURLcode:%d", &literatureId);
}

int Url_WebApi::GetNotesNumofLiter(const std::wstring& literatureId, const std::wstring& userId, int appType,
                                   const std::wstring& loginTime, int& count, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNotesofLiterUrl", {Q(userId), Q(literatureId), N(1), N(0)}, userId, appType, loginTime);
    return CountRead(url, result, count, L"Url_WebApi::GetNotesNumofLiter",
                     L"获取文献：%s下笔记数量请求失败，错误信息：%s, iCURLcode:%d", &literatureId);
}

int Url_WebApi::AddNoteInfo(const std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int appType,
                            const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddNoteInfo";
    std::wstring url = MakeSignedUrl(L"AddNoteUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(note, NoteToJson), result, [&](int rc) { Line(op, L"添加笔记请求失败，iCURLcode：%d", rc); },
        [&] { Line(op, L"添加笔记请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::AddMultiNoteInfo(const WebRecords<SNoteInfo>& notes, const std::wstring& userId, int appType,
                                 const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"AddMultiNoteUrl", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(notes, NoteListToJson), results, L"Url_WebApi::AddMultiNoteInfo",
                      L"批量添加笔记请求失败，IiCURLcode：%d");
}

int Url_WebApi::UpdateNoteInfo(const std::shared_ptr<SNoteInfo>& note, const std::wstring& userId, int appType,
                               const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateNoteInfo";
    std::wstring url = MakeSignedUrl(L"UpdateNoteInfoUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(note, NoteToJson), result, [&](int rc) { Line(op, L"更新笔记信息请求失败， iCURLcode：%d", rc); },
        [&] { Line(op, L"更新笔记信息请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::GetNotesNumofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                                 const std::wstring& loginTime, std::wstring afterModifyTime, int& count,
                                 WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNotesofVunUrl", {Q(userId), Q(unitId), N(1), N(-1)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return CountRead(url, result, count, L"Url_WebApi::GetNotesNumofVun",
                     L"获取学习单元：%s下笔记数量请求失败，错误信息：%s, iCURLcode:%d", &unitId);
}

int Url_WebApi::GetNotesByVunandLiter(const std::wstring& unitId, const std::wstring& literatureId,
                                      const std::wstring& userId, int appType, const std::wstring& loginTime, int page,
                                      int count, WebRecords<SNoteInfo>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesByVunAndLiterUrl",
                                     {Q(userId), N(page), N(count), Q(unitId), Q(LiteratureOrNull(literatureId))},
                                     userId, appType, loginTime);
    return StatusRead(
        url, nullptr, result,
        [&] {
            int total = 0;
            return m_parser.ParseJsonNoteList(m_response, out, total);
        },
        [&](int rc, int envelope) {
            Line(L"Url_WebApi::GetNotesByVunandLiter",
                 L"根据学习单元：%s和文献：%s获取笔记信息失败，错误信息：%s, iCURLcode:%d", unitId.c_str(),
                 literatureId.c_str(), result->sErrorMessage.c_str(), rc);
            return envelope;
        });
}

int Url_WebApi::GetNotesNumByVunandLiter(const std::wstring& unitId, const std::wstring& literatureId,
                                         const std::wstring& userId, int appType, const std::wstring& loginTime,
                                         int& count, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesByVunAndLiterUrl",
                                     {Q(userId), N(1), N(0), Q(unitId), Q(LiteratureOrNull(literatureId))}, userId,
                                     appType, loginTime);
    int rc = Perform(url, nullptr);
    if (rc != 0 || m_iHttpCode != 200) {
        // This count reads its failure answer as a write envelope; a failure without any answer
        // is still a failure.
        int envelope = m_response.empty() ? 2 : m_parser.ParseJsonComResult(m_response, result);
        Line(L"Url_WebApi::GetNotesNumByVunandLiter",
             L"根据学习单元：%s和文献：%s获取笔记数量请求失败，错误信息：%s, iCURLcode:%d", unitId.c_str(),
             literatureId.c_str(), result ? result->sErrorMessage.c_str() : L"", rc);
        return envelope;
    }
    return m_parser.ParseTreeTotal(m_response, count);
}

int Url_WebApi::GetNotesbyState(const std::wstring& knowledgeId, int noteState, const std::wstring& userId, int appType,
                                const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                                WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNotesbyStateUrl", {Q(knowledgeId), N(noteState), Q(userId), N(page), N(count)}, userId,
                      appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesbyState",
                    L"根据笔记的状态获取笔记请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetNoteCountbyState(const std::wstring& knowledgeId, int noteState, const std::wstring& userId,
                                    int appType, const std::wstring& loginTime, int, int, int& total,
                                    WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNoteCountbyStateUrl", {Q(knowledgeId), N(noteState), Q(userId)}, userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseCountText(m_response, total); },
        L"Url_WebApi::GetNoteCountbyState", L"根据笔记的状态获取笔记的数量请求失败，错误信息：%s, iCURLcode:%d",
        nullptr);
}

int Url_WebApi::GetNotesbyKids(WebApiTextSet knowledgeIds, const std::wstring& createTime, const std::wstring& userId,
                               int appType, const std::wstring& loginTime, WebRecords<SNoteInfo>& out,
                               WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesbyKidsUrl", {}, userId, appType, loginTime);
    WTree tree, kids;
    for (const auto& kid : knowledgeIds) kids.push_back(WTree::value_type(std::wstring(), WTree(kid)));
    tree.push_back(WTree::value_type(L"KIds", std::move(kids)));
    tree.push_back(WTree::value_type(L"CreateTime", WTree(createTime)));
    std::string body = PtreeToJsonUtf8(tree);
    return ListRead(url, &body, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesbyKids",
                    L"根据kid获取笔记请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetNotebyPosId(WebApiTextSet positionIds, const std::wstring& userId, int appType,
                               const std::wstring& loginTime, int page, int count, WebRecords<SNoteInfo>& out,
                               WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetNotebyPosIdUrl", {Q(JoinIds(positionIds)), N(page), N(count)}, userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotebyPosId",
                    L"根据poseid获取笔记信息请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetNotesbyTime(const std::wstring& knowledgeId, const std::wstring& time, const std::wstring& userId,
                               int appType, const std::wstring& loginTime, int page, int count,
                               WebRecords<SNoteInfo>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotesbyTimeUrl", {Q(userId), Q(knowledgeId), Q(time), N(page), N(count)},
                                     userId, appType, loginTime);
    return ListRead(url, nullptr, result, Paged(&ParseWebApi::ParseJsonNoteList, out), L"Url_WebApi::GetNotesbyTime",
                    L"根据时间获取笔记信息请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetNotebyNoteId(const std::wstring& noteId, const std::wstring& userId, int appType,
                                const std::wstring& loginTime, std::shared_ptr<SNoteInfo>& note,
                                WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetNotebyNoteIdUrl", {Q(noteId)}, userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonNote(m_response, note); }, L"Url_WebApi::GetNotebyNoteId",
        L"根据sNoteGuid:%s获取笔记信息请求失败，错误信息：%s, iCURLcode:%d", &noteId);
}

// ---- labels --------------------------------------------------------------------------------

int Url_WebApi::AddNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                             const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddNoteLable";
    std::wstring url = MakeSignedUrl(L"AddLableNoteUrl", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(label, NoteLableToJson), result,
        [&](int rc) { Line(op, L"添加笔记标签：%s请求失败，iCURLcode：%d", label->sLabelText.c_str(), rc); },
        [&] {
            Line(op, L"添加笔记标签：%s请求成功，错误信息：%s", label->sLabelText.c_str(),
                 result->sErrorMessage.c_str());
        });
}

int Url_WebApi::AddMultiNoteLable(const WebRecords<SLabelInfo>& labels, const std::wstring& userId, int appType,
                                  const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"AddMultiLableNoteUrl", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(labels, NoteLableListToJson), results, L"Url_WebApi::AddMultiNoteLable",
                      L"批量添加笔记标签请求失败，iCURLcode：%d");
}

int Url_WebApi::DelNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                             const std::wstring& loginTime, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"DelLableNoteUrl", {}, userId, appType, loginTime);
    std::string body = Body(label, NoteLableToJson);
    return ListRead(
        url, &body, result, [&] { return m_parser.ParseTrueResult(m_response); }, L"Url_WebApi::DelNoteLable",
        L"删除笔记标签：%s请求失败，错误信息：%s, iCURLcode:%d", &label->sLabelText);
}

int Url_WebApi::UpdateMultiNoteLable(const WebRecords<SLabelInfo>& labels, const std::wstring& userId, int appType,
                                     const std::wstring& loginTime, WebRecords<SWebApiResult>& results) {
    std::wstring url = MakeSignedUrl(L"UpdateMultiLabel", {}, userId, appType, loginTime);
    return BatchWrite(url, Body(labels, NoteLableListToJson), results, L"Url_WebApi::UpdateMultiNoteLable",
                      L"批量更新笔记标签请求失败，iCURLcode：%d");
}

int Url_WebApi::UpdateNoteLable(const std::shared_ptr<SLabelInfo>& label, const std::wstring& userId, int appType,
                                const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::UpdateNoteLable";
    std::wstring url = MakeSignedUrl(L"UpdateLabel", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(label, NoteLableToJson), result,
        [&](int rc) { Line(op, L"更新笔记标签请求失败，iCURLcode：%d", rc); },
        [&] { Line(op, L"更新笔记标签请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::GetLabelsofNote(const std::wstring& noteId, const std::wstring& userId, int appType,
                                const std::wstring& loginTime, WebRecords<SLabelInfo>& out, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetLabelByNoteId", {Q(noteId)}, userId, appType, loginTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonLabelList(m_response, out); },
        L"Url_WebApi::GetLabelsofNote", L"获取笔记sNoteGuid:%s的所有标签信息请求失败，错误信息：%s, iCURLcode:%d",
        &noteId);
}

int Url_WebApi::GetLabelsofVun(const std::wstring& unitId, const std::wstring& userId, int appType,
                               const std::wstring& loginTime, const std::wstring& afterModifyTime,
                               WebRecords<SLabelInfo>& out, WebApiResultPtr& result) {
    std::wstring url =
        MakeSignedUrl(L"GetLabelByVunId", {Q(userId), Q(unitId), N(1), N(-1)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonLabelList(m_response, out); },
        L"Url_WebApi::GetLabelsofVun", L"获取学习单元：%s下的标签请求失败，错误信息：%s, iCURLcode:%d", &unitId);
}

// ---- replies -------------------------------------------------------------------------------

int Url_WebApi::AddNoteReply(const std::shared_ptr<SNoteReply>& reply, const std::wstring& userId, int appType,
                             const std::wstring& loginTime, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::AddNoteReply";
    std::wstring url = MakeSignedUrl(L"AddNoteReply", {}, userId, appType, loginTime);
    return SingleWrite(
        url, Body(reply, NoteReplyToJson), result,
        [&](int rc) { Line(op, L"添加笔记回复请求失败，iCURLcode：%d", rc); },
        [&] { Line(op, L"添加笔记回复请求成功，错误信息：%s", result->sErrorMessage.c_str()); });
}

int Url_WebApi::DelNoteReply(const std::wstring& replyId, const std::wstring& userId, int appType,
                             const std::wstring& loginTime) {
    std::wstring url = MakeSignedUrl(L"DelNoteReply", {Q(replyId)}, userId, appType, loginTime);
    int rc = Perform(url, nullptr);
    if (rc != 0) {
        Line(L"Url_WebApi::DelNoteReply", L"删除笔记回复请求失败，iCURLcode：%d", rc);
        return 3;
    }
    return m_parser.ParseTrueResult(m_response);
}

int Url_WebApi::DelMultiNoteReply(WebApiTextSet replyIds, const std::wstring& userId, int appType,
                                  const std::wstring& loginTime) {
    std::wstring url = MakeSignedUrl(L"DelMultiNoteReply", {Q(JoinIds(replyIds))}, userId, appType, loginTime);
    int rc = Perform(url, nullptr);
    if (rc != 0) {
        Line(L"Url_WebApi::DelMultiNoteReply", L"批量删除笔记回复请求失败，iCURLcode：%d", rc);
        return 3;
    }
    return m_parser.ParseTrueResult(m_response);
}

int Url_WebApi::GetNoteReplyInfo(const std::wstring& replyId, const std::wstring& userId, int appType,
                                 const std::wstring& loginTime, std::shared_ptr<SNoteReply>& reply) {
    std::wstring url = MakeSignedUrl(L"GetNoteReplyInfo", {Q(replyId)}, userId, appType, loginTime);
    return OwnRead(
        url, [&] { return m_parser.ParseJsonNoteReply(m_response, reply); }, L"Url_WebApi::GetNoteReplyInfo",
        L"获取笔记回复请求失败，错误信息：%s, iCURLcode:%d");
}

int Url_WebApi::GetNoteReplyList(const std::wstring& noteId, const std::wstring& userId, int appType,
                                 const std::wstring& loginTime, int page, int count, WebRecords<SNoteReply>& out) {
    std::wstring url = MakeSignedUrl(L"GetNoteReplyList", {Q(noteId), N(page), N(count)}, userId, appType, loginTime);
    return OwnRead(url, Paged(&ParseWebApi::ParseJsonNoteReplyList, out), L"Url_WebApi::GetNoteReplyList",
                   L"获取笔记回复列表请求失败，错误信息：%s, iCURLcode:%d");
}

int Url_WebApi::GetMultiNoteReplyList(WebApiTextSet noteIds, const std::wstring& userId, int appType,
                                      const std::wstring& loginTime, int page, int count, WebRecords<SNoteReply>& out) {
    std::wstring url =
        MakeSignedUrl(L"GetMultiNoteReplyList", {Q(JoinIds(noteIds)), N(page), N(count)}, userId, appType, loginTime);
    return OwnRead(url, Paged(&ParseWebApi::ParseJsonNoteReplyList, out), L"Url_WebApi::GetMultiNoteReplyList",
                   L"获取多条笔记的回复列表请求失败，错误信息：%s, iCURLcode:%d");
}

int Url_WebApi::GetNoteReplyCount(const std::wstring& noteId, const std::wstring& userId, int appType,
                                  const std::wstring& loginTime, int& count) {
    std::wstring url = MakeSignedUrl(L"GetNoteReplyCount", {Q(noteId)}, userId, appType, loginTime);
    return OwnRead(
        url, [&] { return m_parser.ParseCountText(m_response, count); }, L"Url_WebApi::GetNoteReplyCount",
        L"获取笔记回复数请求失败， 错误信息：%s, iCURLcode:%d");
}

// ---- attachment records and the login record ---------------------------------------------

int Url_WebApi::GetUserAdjunctInfo(const std::wstring& userId, const std::wstring& afterModifyTime, int appType,
                                   const std::wstring& loginTime, int page, int count, WebRecords<SAdjunctInfo>& out,
                                   WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetAdjunctInfoUrl", {Q(userId), N(page), N(count)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return ListRead(
        url, nullptr, result, [&] { return m_parser.ParseJsonAdjunctList(m_response, out); },
        L"Url_WebApi::GetUserAdjunctInfo", L"获取用户附件信息请求失败，错误信息:%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetUserAdjunctInfoCount(const std::wstring& userId, const std::wstring& afterModifyTime, int appType,
                                        const std::wstring& loginTime, int& count, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"GetAdjunctInfoUrl", {Q(userId), N(1), N(0)}, userId, appType, loginTime);
    AppendAfterModify(url, afterModifyTime);
    return CountRead(url, result, count, L"Url_WebApi::GetUserAdjunctInfoCount",
                     L"获取用户附件信息失败， 错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& userId, int appType,
                               const std::wstring& loginTime, WebApiResultPtr& result) {
    std::wstring url = MakeSignedUrl(L"AddAdjunctInfoUrl", {}, userId, appType, loginTime);
    std::string body = Body(adjunct, AdjunctInfoToJson);
    return ListRead(
        url, &body, result, [&] { return m_parser.ParseJsonAdjunctInfo(m_response, result, adjunct); },
        L"Url_WebApi::AddAdjunctInfo", L"添加附件信息请求失败，错误信息：%s, iCURLcode:%d", nullptr);
}

int Url_WebApi::GetUserLoginInfo(const std::wstring& userId, int appType, WebApiResultPtr& result) {
    const wchar_t* op = L"Url_WebApi::GetUserLoginInfo";
    const bool detailed = ::vemo::log::DetailWanted();
    if (detailed) Line(op, L"GetUserLoginInfo() 1");
    std::wstring token, timestamp;
    GetTokenandTimestamp(token, timestamp);
    if (detailed) Line(op, L"GetUserLoginInfo() 2");
    std::wstring base = CGlobalRes::Instance().GetHostBookValue(L"WebApiIp");
    std::wstring tmpl = CGlobalRes::Instance().GetHostBookValue(L"UserLoginUrl");
    std::optional<std::wstring> url;
    if (!tmpl.empty()) {
        url = TryFillUrlTemplate(tmpl, {UrlArg::Raw(base), Q(userId), UrlArg(static_cast<int32_t>(appType)),
                                        UrlArg::Raw(timestamp), UrlArg::Raw(token)});
    }
    if (!url) Line(op, L"URL模板%s无效或与参数不符", L"UserLoginUrl");
    if (detailed) Line(op, L"GetUserLoginInfo() 3");
    int rc = Perform(url ? *url : std::wstring(), nullptr);
    if (detailed) Line(op, L"GetUserLoginInfo() 4");
    if (detailed) Line(op, L"GetUserLoginInfo() 5");
    if (rc != 0) {
        Line(op, L"获取用户登录信息请求失败，iCURLcode：%d", rc);
        return 3;
    }
    int r = m_parser.ParseJsonComResult(m_response, result);
    if (detailed && result) {
        Line(op, L"获取用户：%s登录信息请求成功,登录成功时间：%s, 错误信息：%s", userId.c_str(),
             result->sServerModifyTime.c_str(), result->sErrorMessage.c_str());
    }
    if (detailed) Line(op, L"GetUserLoginInfo() 6");
    return r;
}
