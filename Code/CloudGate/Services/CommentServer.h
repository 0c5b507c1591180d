#pragma once
// The comment server: comments, praise, replies, tags and head-image addresses answered at
// once through one shared request object (used by one command at a time), and two queued
// kinds run by a one-thread pool: the comments of several literature records (relayed to
// every client through the data server, notice 10220) and a user's head images (cached, then
// announced with notification 43).

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/HeadImageCache.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Code/CloudGate/Services/TaskServer.h"
#include "Code/CloudGate/Services/Url_Comment.h"

// One request of the comment service, in its fixed field order. Kind 2: the comments of the
// relation ids of the second id set, page and count, into the results. Kind 6: a user's head
// images: the user in the second text, the service's addresses (large, medium, small) in the
// sixth to eighth texts, the cached files in the ninth to eleventh.
struct CommentSearchTask {
    std::wstring sText1, sUserName, sText3, sText4, sText5;
    std::wstring sLargeImageUrl, sMediumImageUrl, sSmallImageUrl;
    std::wstring sLargeImagePath, sMediumImagePath, sSmallImagePath;
    int32_t nNumber = 0;
    std::wstring sText12;
    RecordList<SCommentInfo> vecComment;
    SCommentInfo comment;
    int32_t nKind = 0;
    std::wstring sText13;
    std::set<std::wstring> setCommentId;
    std::set<std::wstring> setRelationId;
    int32_t nPage = 1;
    int32_t nCount = 10;
    int32_t nLast = 0;
};

class CommentServer;

class CommentServerWork {
public:
    typedef CommentSearchTask* RequestType;

    BOOL Initialize(void* pvWorkerParam);
    void Execute(RequestType request, void* pvWorkerParam, OVERLAPPED* pOverlapped);
    void Terminate(void* pvWorkerParam);

private:
    CommentServer* m_server = nullptr;
    Url_Comment m_client;
};

class CommentServer : public ICommentService {
public:
    // Sends notification 43 (user name, large, medium and small path) to every client.
    using HeadImageNotify = std::function<void(const CommentSearchTask&)>;

    explicit CommentServer(HeadImageNotify notify);
    ~CommentServer() override;

    BOOL Start() override;
    BOOL Stop() override;

    int AddComment(const SCommentInfo& comment) override;
    int DelComments(const TextSet& commentIds) override;
    int GetCommentList(const TextSet& relationIds, int page, int count, RecordList<SCommentInfo>& out) override;
    int QueueCommentList(const TextSet& relationIds, int page, int count) override;
    int GetCommentInfo(const std::wstring& commentId, SCommentInfo& out) override;
    int UpPraise(const std::wstring& commentId, const std::wstring& userName, int praise) override;
    int GetPraiseRate(const std::wstring& relationId, std::wstring& rate) override;
    int CheckPraise(const std::wstring& commentId, const std::wstring& userName, int& result) override;
    int AddReply(const SReplyInfo& reply) override;
    int DelReply(const std::wstring& replyId) override;
    int GetReplyList(const std::wstring& commentId, int page, int count, RecordList<SReplyInfo>& out) override;
    int GetRelationComments(const TextSet& relationIds, RecordList<SCommentInfo>& out) override;
    int GetUserImages(const std::wstring& user, std::vector<std::wstring>& out) override;
    int LoadUserHeadImage(const std::wstring& user) override;
    int GetUserComments(const std::wstring& userName, const std::wstring& systemFlag, int type, int page,
                        int count, RecordList<SUserCommentInfo>& out) override;
    int GetKnowledgeTags(const std::wstring& knowledgeId, int count, RecordList<SKnowledgeTag>& out) override;
    int GetTagList(int count, TextSet& tags) override;
    int UpdateComment(const SCommentInfo& comment) override;

    // The worker's steps (its own request object) and the end of a task.
    void RunTask(CommentSearchTask* key, Url_Comment& client);
    int OnTaskDone(const std::shared_ptr<CommentSearchTask>& task);

    size_t PendingTasks();
    // What the worker's transfers watch: the pool's stop.
    const STransferStop* TransferStop() const { return &m_transferStop; }

private:
    int Queue(std::shared_ptr<CommentSearchTask> task);
    // The synchronous commands share one request object, one command at a time.
    template <class F>
    int WithRequest(F&& f) {
        std::lock_guard<std::mutex> lock(m_requestLock);
        return f(m_request);
    }

    HeadImageNotify m_notify;
    CRITICAL_SECTION m_cs;
    std::vector<std::shared_ptr<CommentSearchTask>> m_tasks;
    CTaskServerPool<CommentServerWork> m_pool{1};
    STransferStop m_transferStop{m_pool.StopFlag(), nullptr};
    bool m_started = false;
    std::mutex m_requestLock;
    Url_Comment m_request;
};
