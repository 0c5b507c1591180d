#pragma once
// The client of the comment service (comments, praise, replies, tags) and of the avatar
// service (head-image addresses). One request at a time per object. Result codes: 0 success,
// 1 the answer declares an error, 2 the answer is empty, 3 the transfer failed, the answer
// declares a message or its JSON is unreadable or lacks a key.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Header/Records/SharedRecords.h"

class Url_Comment {
public:
    using TextSet = std::set<std::wstring>;
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    void SetStop(const STransferStop* stop) { m_request.SetStop(stop); }

    int AddComment(const std::shared_ptr<SCommentInfo>& comment);
    int UpdateComment(const std::shared_ptr<SCommentInfo>& comment);
    int DelComment(const TextSet& commentIds);
    int GetCommentInfo(const std::wstring& commentId, SCommentInfo& out);
    int GetCommentList(const TextSet& relationIds, int page, int count, List<SCommentInfo>& out);
    int GetAllComments(const TextSet& relationIds, List<SCommentInfo>& out);
    int GetUserComments(const std::shared_ptr<SCommentInfo>& who, int page, int count,
                        List<SUserCommentInfo>& out);

    int UpPraise(const std::wstring& commentId, const std::wstring& userName, int praise);
    // `praised` becomes 1 when the answer says the user praised the comment ("true" or a
    // non-zero number, bare or as the member "IsPraise"), else 0.
    int CheckPraise(const std::wstring& commentId, const std::wstring& userName, int* praised = nullptr);
    int GetPraiseRate(const std::wstring& relationId, std::wstring& rate);
    int AddReply(const std::shared_ptr<SReplyInfo>& reply);
    int DelReply(const std::wstring& replyId);
    int GetReplyList(const std::wstring& commentId, int page, int count, List<SReplyInfo>& out);
    int GetKnowledgeTags(const std::wstring& knowledgeId, int count, List<SKnowledgeTag>& out);
    int GetTagList(int count, TextSet& tags);
    int GetUserImageInfo(const std::wstring& userName, std::vector<std::wstring>& out);

    // The readers of the answers (public for the tests of the answer forms).
    static int CheckResult(const std::string& reply);
    static int ReadTextResult(const std::string& reply, std::wstring& text);
    static int ParseCommentInfo(const std::string& reply, SCommentInfo& out);
    static int ParseCommentList(const std::string& reply, List<SCommentInfo>& out);
    static int ParseUserComments(const std::string& reply, List<SUserCommentInfo>& out);
    static int ParseReplyList(const std::string& reply, List<SReplyInfo>& out);
    static int ParseKnowledgeTags(const std::string& reply, List<SKnowledgeTag>& out);
    static int ParseTagList(const std::string& reply, TextSet& out);
    static int ParseUserImageInfo(const std::string& reply, std::vector<std::wstring>& out);

    // The body of a deletion: a bare array of the ids, or the object {"sCommentId": ""}.
    static std::string DeleteBody(const TextSet& commentIds);

private:
    // One request: false when the transfer failed. The URL is the key's template filled with
    // the values (each percent-encoded).
    bool Send(const wchar_t* key, const std::vector<UrlArg>& args, const std::string* body = nullptr);

    CServiceRequest m_request;
};
