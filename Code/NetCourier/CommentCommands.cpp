// Commands of the comment service and of organisation knowledge.
#include "Code/NetCourier/CommandArgs.h"

using namespace netcourier;

// ---- comments ----

int CDataRecvClient::AddComment(std::shared_ptr<SCommentInfo>& comment, int32_t mask) {
    SCommentInfo& c = *Made(comment);
    c.nMask = mask;
    return Send(*this, WebCommand::AddComment, nullptr, c.sTitle, c.sUserName, c.sRelationId, c.sContent, c.sTag, c.nScore,
                c.sSystemFlag, c.nType);
}

int CDataRecvClient::DelComment(const TextSet& commentIds) { return Send(*this, WebCommand::DelComment, nullptr, commentIds); }

int CDataRecvClient::GetCommentList(const TextSet& relationIds, int32_t page, int32_t count,
                                    List<SCommentInfo>& comments, int32_t& total) {
    auto out = Outputs(comments);
    int rc = Send(*this, WebCommand::GetCommentList, &out, relationIds, page, count);
    if (rc == 0 && !comments.empty() && comments.front()) total = comments.front()->nTotal;
    return rc;
}

int CDataRecvClient::GetCommentListAsyn(const TextSet& relationIds, int32_t page, int32_t count) {
    return Send(*this, WebCommand::GetCommentListAsyn, nullptr, relationIds, page, count);
}

int CDataRecvClient::GetCommentInfo(const std::wstring& commentId, SCommentInfo& comment) {
    auto out = Outputs(comment);
    return Send(*this, WebCommand::GetCommentInfo, &out, commentId);
}

int CDataRecvClient::CommentUpPraise(const std::wstring& commentId, const std::wstring& user, int32_t praise) {
    return Send(*this, WebCommand::CommentUpPraise, nullptr, commentId, user, praise);
}

int CDataRecvClient::GetCommentPraiseRate(const std::wstring& key, std::wstring& rate) {
    auto out = Outputs(rate);
    return Send(*this, WebCommand::GetCommentPraiseRate, &out, key);
}

int CDataRecvClient::AddReply(std::shared_ptr<SReplyInfo>& reply, int32_t mask) {
    SReplyInfo& r = *Made(reply);
    r.nMask = mask;
    return Send(*this, WebCommand::AddReply, nullptr, r.sCommentId, r.sUserName, r.sContent);
}

int CDataRecvClient::GetReplyList(const std::wstring& commentId, int32_t page, int32_t count,
                                  List<SReplyInfo>& replies) {
    auto out = Outputs(replies);
    return Send(*this, WebCommand::GetReplyList, &out, commentId, page, count);
}

int CDataRecvClient::DelReply(const std::wstring& replyId) { return Send(*this, WebCommand::DelReply, nullptr, replyId); }

int CDataRecvClient::GetMultiCommentList(const TextSet& relationIds, List<SCommentInfo>& comments) {
    auto out = Outputs(comments);
    return Send(*this, WebCommand::GetMultiCommentList, &out, relationIds);
}

int CDataRecvClient::GetUserImageInfo(const std::wstring& account, std::wstring& large, std::wstring& medium,
                                      std::wstring& small) {
    TextList pictures;
    auto out = Outputs(pictures);
    int rc = Send(*this, WebCommand::GetUserImageInfo, &out, account);
    if (rc == 0 && pictures.size() == 3) {
        large = pictures[0];
        medium = pictures[1];
        small = pictures[2];
    }
    return rc;
}

int CDataRecvClient::GetUserImageInfoAsyn(const std::wstring& account) { return Send(*this, WebCommand::GetUserImageInfoAsyn, nullptr, account); }

int CDataRecvClient::GetUserComments(std::shared_ptr<SCommentInfo> comment, int32_t& page, int32_t& count,
                                     List<SUserCommentInfo>& comments) {
    const SCommentInfo c = comment ? *comment : SCommentInfo{};
    auto out = Outputs(comments);
    return Send(*this, WebCommand::GetUserComments, &out, c.sUserName, c.sSystemFlag, c.nType, page, count);
}

int CDataRecvClient::CheckPraise(const std::wstring& firstKey, const std::wstring& secondKey, int32_t& answer) {
    auto out = Outputs(answer);
    return Send(*this, WebCommand::CheckPraise, &out, firstKey, secondKey);
}

int CDataRecvClient::UpdateComment(std::shared_ptr<SCommentInfo>& comment) {
    SetFirstMask(comment);  // the whole record
    return Send(*this, WebCommand::UpdateComment, nullptr, comment);
}

int CDataRecvClient::GetKnowledgeTags(const std::wstring& text, int32_t number, List<SKnowledgeTag>& tags) {
    auto out = Outputs(tags);
    return Send(*this, WebCommand::GetKnowledgeTags, &out, text, number);
}

int CDataRecvClient::GetTagList(int32_t number, TextSet& tags) {
    auto out = Outputs(tags);
    return Send(*this, WebCommand::GetTagList, &out, number);
}

// ---- organisation knowledge ----

int CDataRecvClient::GetKnowledgeInfo(List<SViewKnowledgeInfo>& items, const std::wstring& text,
                                      const TextSet& keys, int32_t number1, int32_t number2, int32_t& total) {
    int32_t received = 0;
    List<SViewKnowledgeInfo> found;
    auto out = Outputs(received, found);
    int rc = Send(*this, WebCommand::GetKnowledgeInfo, &out, keys, text, number1, number2);
    if (rc == 0) {
        items.insert(items.end(), found.begin(), found.end());
        total = received;
    }
    return rc;
}

int CDataRecvClient::GetKnowledgeInfoAsyn(const std::wstring& text, const TextSet& keys, int32_t number1,
                                          int32_t number2) {
    return Send(*this, WebCommand::GetKnowledgeInfoAsyn, nullptr, keys, text, number1, number2);
}

int CDataRecvClient::GetOrgUserInfo(std::shared_ptr<SUserInfo>& user, const std::wstring& text, int32_t number) {
    auto out = Outputs(Made(user));
    return Send(*this, WebCommand::GetOrgUserInfo, &out, text, number);
}

int CDataRecvClient::GetKnowledgeCategoryId(const std::wstring& text1, const std::wstring& text2,
                                            const std::wstring& text3, TextSet& categoryIds) {
    auto out = Outputs(categoryIds);
    return Send(*this, WebCommand::GetKnowledgeCategoryId, &out, text1, text2, text3);
}

int CDataRecvClient::OrderCatagoryInfos(List<SKnowledgeCategoryInfo>& categories, const std::wstring& text,
                                        const TextSet& keys, const std::wstring& secondText) {
    auto out = Outputs(categories);
    return Send(*this, WebCommand::OrderCatagoryInfos, &out, text, keys, secondText);
}

int CDataRecvClient::OrderCatagoryInfosAsyn(const std::wstring& text, const TextSet& keys,
                                            const std::wstring& secondText) {
    return Send(*this, WebCommand::OrderCatagoryInfosAsyn, nullptr, text, keys, secondText);
}

int CDataRecvClient::GetKnowledgeUseLastTime(const std::wstring& text1, const std::wstring& text2,
                                             std::wstring& time) {
    auto out = Outputs(time);
    return Send(*this, WebCommand::GetKnowledgeUseLastTime, &out, text1, text2);
}

int CDataRecvClient::GetViewKnowledgeInfo(List<SViewKnowledgeInfo>& items, int32_t& total, const std::wstring& text,
                                          const SQueryMaskAndOrder& block,
                                          const std::vector<SViewKnowledgeQuery>& conditions, int32_t number1,
                                          int32_t number2) {
    List<SViewKnowledgeInfo> found;
    int32_t received = 0;
    auto out = Outputs(found, received);
    int rc = Command(WebCommandId(WebCommand::GetViewKnowledgeInfo), &out, [&](CMsgBuffer& b) {
        b.WriteString(text);
        WriteRecord(b, block);
        b.WriteInt32(static_cast<int32_t>(conditions.size()));
        for (const auto& c : conditions) WriteRecord(b, c);
        b.WriteInt32(number1).WriteInt32(number2);
    });
    if (rc != 0) return rc;
    for (const auto& r : found) {
        if (!r) continue;
        // Every field but 8, 16, 22 and 23 (the new record keeps its version and mask).
        auto copy = std::make_shared<SViewKnowledgeInfo>(*r);
        const SViewKnowledgeInfo defaults;
        copy->nVersion = defaults.nVersion;
        copy->nMask = defaults.nMask;
        copy->sAuthorsOrganization = defaults.sAuthorsOrganization;
        copy->nSourceType = defaults.nSourceType;
        copy->sKid = defaults.sKid;
        copy->sId = defaults.sId;
        items.push_back(std::move(copy));
    }
    total = received;
    return 0;
}

int CDataRecvClient::AddNoteStatistic(const std::wstring& text) { return Send(*this, WebCommand::AddNoteStatistic, nullptr, text); }

int CDataRecvClient::ReduceNoteStatistic(const std::wstring& text1, const std::wstring& text2) {
    return Send(*this, WebCommand::ReduceNoteStatistic, nullptr, text1, text2);
}

int CDataRecvClient::GetDepartmentInfo(List<SDepartmentInfo>& departments, const std::wstring& text,
                                       int32_t number1, int32_t number2) {
    auto out = Outputs(departments);
    return Send(*this, WebCommand::GetDepartmentInfo, &out, text, number1, number2);
}

int CDataRecvClient::GetContributorInfo(const std::wstring& text, int32_t number1, int32_t number2,
                                        List<SContributorInfo>& contributors) {
    auto out = Outputs(contributors);
    return Send(*this, WebCommand::GetContributorInfo, &out, text, number1, number2);
}

int CDataRecvClient::GetAssemblyInfo(const std::wstring& text, std::shared_ptr<SAssemblyInfo>& assembly) {
    auto out = Outputs(Made(assembly));
    return Send(*this, WebCommand::GetAssemblyInfo, &out, text);
}

int CDataRecvClient::GetAllContributorInfo(const std::wstring& text, List<SContributorInfo>& contributors) {
    auto out = Outputs(contributors);
    return Send(*this, WebCommand::GetAllContributorInfo, &out, text);
}
