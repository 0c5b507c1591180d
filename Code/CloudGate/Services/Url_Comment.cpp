#include "Code/CloudGate/Services/Url_Comment.h"

#include <algorithm>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr int kOk = 0;
constexpr int kEmpty = 2;
constexpr int kFailed = 3;

std::wstring NullToEmpty(std::wstring text) { return text == L"null" ? std::wstring() : text; }

bool IsNullText(const std::string& reply) {
    std::string lower = reply;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "null";
}

// The twelve keys of a comment, read into the record with every presence bit set.
void ReadComment(const Json::Value& o, SCommentInfo& c, bool nullToEmpty) {
    c.nMask = -1;
    c.sCommentId = RequiredText(o, "CommentID");
    c.sContent = RequiredText(o, "Content");
    c.sPostTime = RequiredText(o, "PostTime");
    c.nPraiseCount = LeadingNumber(RequiredText(o, "PraiseCount"));
    c.sRelationId = RequiredText(o, "RelationID");
    c.nReplayCount = LeadingNumber(RequiredText(o, "ReplayCount"));
    c.nScore = LeadingNumber(RequiredText(o, "Score"));
    c.sSystemFlag = RequiredText(o, "SystemFlag");
    c.sTag = RequiredText(o, "Tag");
    c.sTitle = RequiredText(o, "Title");
    c.nType = LeadingNumber(RequiredText(o, "Type"));
    c.sUserName = RequiredText(o, "UserName");
    if (nullToEmpty) {
        c.sCommentId = NullToEmpty(c.sCommentId);
        c.sPostTime = NullToEmpty(c.sPostTime);
        c.sRelationId = NullToEmpty(c.sRelationId);
        c.sSystemFlag = NullToEmpty(c.sSystemFlag);
        c.sTag = NullToEmpty(c.sTag);
        c.sUserName = NullToEmpty(c.sUserName);
    }
}

// "Result" (required, an array) and "Total" of a list answer, each element read by `read`.
template <class T, class Read>
int ReadList(const std::string& reply, std::vector<std::shared_ptr<T>>& out, Read read) {
    if (reply.empty()) return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root)) return kFailed;
    if (!root.isObject() || !root.isMember("Result")) return kOk;
    try {
        const int total = LeadingNumber(RequiredText(root, "Total"));
        for (const auto& element : JsonChildren(root["Result"])) {
            auto record = std::make_shared<T>();
            read(element, *record);
            record->nTotal = total;
            out.push_back(record);
        }
    } catch (const CAnswerError&) {
        return kFailed;
    }
    return kOk;
}

}  // namespace

// ---- requests ----------------------------------------------------------------------------

bool Url_Comment::Send(const wchar_t* key, const std::vector<UrlArg>& args, const std::string* body) {
    const std::wstring url = FillUrlTemplate(CGlobalRes::Instance().GetHostBookValue(key), args);
    if (url.empty()) return false;
    return m_request.Perform(url, body) == 0;
}

int Url_Comment::CheckResult(const std::string& reply) {
    if (reply.empty()) return kEmpty;
    return DeclaredFailure(reply);
}

int Url_Comment::ReadTextResult(const std::string& reply, std::wstring& text) {
    if (int rc = CheckResult(reply)) return rc;
    text = vemo::text::AnsiToWide(reply);
    return kOk;
}

int Url_Comment::AddComment(const std::shared_ptr<SCommentInfo>& comment) {
    if (!comment) return kFailed;
    const std::string body = CJsonBody()
                                 .Add("Title", comment->sTitle)
                                 .Add("UserName", comment->sUserName)
                                 .Add("RelationID", comment->sRelationId)
                                 .Add("Content", comment->sContent)
                                 .Add("Tag", comment->sTag)
                                 .Add("Score", comment->nScore)
                                 .Add("SystemFlag", comment->sSystemFlag)
                                 .Add("Type", comment->nType)
                                 .Text();
    if (!Send(L"AddCommentUrl", {}, &body)) return kFailed;
    return CheckResult(m_request.Reply());
}

int Url_Comment::UpdateComment(const std::shared_ptr<SCommentInfo>& comment) {
    if (!comment) return kFailed;
    const std::string body = CJsonBody()
                                 .Add("CommentId", comment->sCommentId)
                                 .Add("Title", comment->sTitle)
                                 .Add("Score", comment->nScore)
                                 .Add("Content", comment->sContent)
                                 .Add("Tag", comment->sTag)
                                 .Add("RelationID", comment->sRelationId)
                                 .Text();
    if (!Send(L"UpdateCommentUrl", {}, &body)) return kFailed;
    return CheckResult(m_request.Reply());
}

std::string Url_Comment::DeleteBody(const TextSet& commentIds) {
    if (commentIds.empty()) return CJsonBody().AddArray("sCommentId", commentIds).Text();
    return CJsonBody::ArrayText(commentIds);
}

int Url_Comment::DelComment(const TextSet& commentIds) {
    const std::string body = DeleteBody(commentIds);
    if (!Send(L"DelCommentUrl", {}, &body)) return kFailed;
    return CheckResult(m_request.Reply());
}

int Url_Comment::GetCommentInfo(const std::wstring& commentId, SCommentInfo& out) {
    if (!Send(L"CommentInfoUrl", {commentId})) return kFailed;
    return ParseCommentInfo(m_request.Reply(), out);
}

int Url_Comment::GetCommentList(const TextSet& relationIds, int page, int count, List<SCommentInfo>& out) {
    const std::string body =
        CJsonBody().AddArray("ArrRelationId", relationIds).Add("Page", page).Add("Count", count).Text();
    if (!Send(L"CommentListUrl", {}, &body)) return kFailed;
    return ParseCommentList(m_request.Reply(), out);
}

int Url_Comment::GetAllComments(const TextSet& relationIds, List<SCommentInfo>& out) {
    auto body = [&](int count) {
        return CJsonBody().AddArray("arrRelationId", relationIds).Add("Page", 1).Add("Count", count).Text();
    };
    const std::string first = body(10);
    if (!Send(L"CommentListUrl", {}, &first)) return kFailed;
    const size_t before = out.size();
    int rc = ParseCommentList(m_request.Reply(), out);
    if (out.size() > before) {
        const int count = std::max(10, out[before]->nTotal);
        const std::string second = body(count);
        if (Send(L"CommentListUrl", {}, &second)) {
            out.resize(before);
            rc = ParseCommentList(m_request.Reply(), out);
        }
    }
    return rc;
}

int Url_Comment::GetUserComments(const std::shared_ptr<SCommentInfo>& who, int page, int count,
                                 List<SUserCommentInfo>& out) {
    if (!who) return kFailed;
    if (!Send(L"UserCommentsUrl", {who->sUserName, who->sSystemFlag, who->nType, page, count})) return kFailed;
    return ParseUserComments(m_request.Reply(), out);
}

int Url_Comment::UpPraise(const std::wstring& commentId, const std::wstring& userName, int praise) {
    const std::string body = CJsonBody()
                                 .Add("CommentId", commentId)
                                 .Add("Username", userName)
                                 .Add("isPraise", praise ? L"true" : L"false")
                                 .Text();
    if (!Send(L"CommentUpPraiseUrl", {}, &body)) return kFailed;
    return CheckResult(m_request.Reply());
}

int Url_Comment::CheckPraise(const std::wstring& commentId, const std::wstring& userName, int* praised) {
    if (!Send(L"CheckPraiseUrl", {commentId, userName})) return kFailed;
    const std::string& reply = m_request.Reply();
    const int rc = CheckResult(reply);
    if (praised) {
        *praised = 0;
        Json::Value root;
        if (rc == kOk && ReadJsonAnswer(reply, root)) {
            const Json::Value v = root.isObject() ? root.get("IsPraise", Json::Value()) : root;
            if (v.isBool()) *praised = v.asBool() ? 1 : 0;
            else if (v.isNumeric()) *praised = v.asDouble() != 0 ? 1 : 0;
            else if (v.isString()) *praised = (v.asString() == "true" || LeadingNumber(vemo::text::Utf8ToWide(v.asString())) != 0) ? 1 : 0;
        }
    }
    return rc;
}

int Url_Comment::GetPraiseRate(const std::wstring& relationId, std::wstring& rate) {
    if (!Send(L"CommentPraiseRateUrl", {relationId})) return kFailed;
    return ReadTextResult(m_request.Reply(), rate);
}

int Url_Comment::AddReply(const std::shared_ptr<SReplyInfo>& reply) {
    if (!reply) return kFailed;
    const std::string body = CJsonBody()
                                 .Add("commentId", reply->sCommentId)
                                 .Add("Username", reply->sUserName)
                                 .Add("Content", reply->sContent)
                                 .Text();
    if (!Send(L"AddReplyUrl", {}, &body)) return kFailed;
    return CheckResult(m_request.Reply());
}

int Url_Comment::DelReply(const std::wstring& replyId) {
    if (!Send(L"DelReplyUrl", {replyId})) return kFailed;
    return CheckResult(m_request.Reply());
}

int Url_Comment::GetReplyList(const std::wstring& commentId, int page, int count, List<SReplyInfo>& out) {
    if (!Send(L"ReplyListUrl", {commentId, page, count})) return kFailed;
    return ParseReplyList(m_request.Reply(), out);
}

int Url_Comment::GetKnowledgeTags(const std::wstring& knowledgeId, int count, List<SKnowledgeTag>& out) {
    if (!Send(L"KnowledgeTagsUrl", {knowledgeId, count})) return kFailed;
    return ParseKnowledgeTags(m_request.Reply(), out);
}

int Url_Comment::GetTagList(int count, TextSet& tags) {
    if (!Send(L"TagListUrl", {count})) return kFailed;
    return ParseTagList(m_request.Reply(), tags);
}

int Url_Comment::GetUserImageInfo(const std::wstring& userName, std::vector<std::wstring>& out) {
    if (!Send(L"UserImageInfoUrl", {userName})) return kFailed;
    return ParseUserImageInfo(m_request.Reply(), out);
}

// ---- answers -----------------------------------------------------------------------------

int Url_Comment::ParseCommentInfo(const std::string& reply, SCommentInfo& out) {
    if (reply.empty() || IsNullText(reply)) return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root) || !root.isObject()) return kFailed;
    if (root.isMember("Message")) return kFailed;
    try {
        ReadComment(root, out, false);
    } catch (const CAnswerError&) {
        return kFailed;
    }
    return kOk;
}

int Url_Comment::ParseCommentList(const std::string& reply, List<SCommentInfo>& out) {
    return ReadList(reply, out, [](const Json::Value& o, SCommentInfo& c) { ReadComment(o, c, true); });
}

int Url_Comment::ParseUserComments(const std::string& reply, List<SUserCommentInfo>& out) {
    return ReadList(reply, out, [](const Json::Value& o, SUserCommentInfo& c) {
        c.nMask = -1;
        c.sCommentNum = RequiredText(o, "CommentNum");
        c.sLastTime = RequiredText(o, "LastTime");
        c.sPraisePercent = RequiredText(o, "PraisePercent");
        c.sRelationId = RequiredText(o, "RelationID");
    });
}

int Url_Comment::ParseReplyList(const std::string& reply, List<SReplyInfo>& out) {
    return ReadList(reply, out, [](const Json::Value& o, SReplyInfo& r) {
        r.nMask = -1;
        r.sReplyId = RequiredText(o, "ReplyID");
        r.sCommentId = RequiredText(o, "CommentID");
        r.sContent = RequiredText(o, "Content");
        r.sPostTime = RequiredText(o, "PostTime");
        r.sUserName = RequiredText(o, "UserName");
    });
}

int Url_Comment::ParseKnowledgeTags(const std::string& reply, List<SKnowledgeTag>& out) {
    if (reply.empty()) return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root)) return kFailed;
    try {
        for (const auto& element : JsonChildren(root)) {
            auto tag = std::make_shared<SKnowledgeTag>();
            tag->nMask = -1;
            tag->sTagName = RequiredText(element, "TagName");
            tag->nTotalCount = LeadingNumber(RequiredText(element, "TotalCount"));
            out.push_back(tag);
        }
    } catch (const CAnswerError&) {
        return kFailed;
    }
    return kOk;
}

int Url_Comment::ParseTagList(const std::string& reply, TextSet& out) {
    if (reply.empty()) return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root)) return kFailed;
    try {
        for (const auto& element : JsonChildren(root)) {
            std::wstring name = RequiredText(element, "TagName");
            RequiredText(element, "TotalCount");
            out.insert(name);
        }
    } catch (const CAnswerError&) {
        return kFailed;
    }
    return kOk;
}

int Url_Comment::ParseUserImageInfo(const std::string& reply, std::vector<std::wstring>& out) {
    if (reply.empty()) return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root)) return kFailed;
    if (!root.isObject() || !root.isMember("LargeImageUrl")) return kOk;
    try {
        std::wstring large = RequiredText(root, "LargeImageUrl");
        std::wstring medium = RequiredText(root, "MediumImageUrl");
        std::wstring small = RequiredText(root, "SmallImageUrl");
        out.push_back(large);
        out.push_back(medium);
        out.push_back(small);
    } catch (const CAnswerError&) {
        return kFailed;
    }
    return kOk;
}
