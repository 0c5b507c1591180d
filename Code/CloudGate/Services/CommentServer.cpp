/*
 * Carries out comment commands along two routes. Synchronous commands go through WithRequest,
 * which lends the one shared request object to one caller at a time. Queued ones become a task
 * that m_tasks owns while its raw pointer travels through the pool as the key. The worker hands
 * that key to RunTask, which looks the task up, makes the web calls with the worker's own client
 * and passes it to OnTaskDone to be removed and announced. m_cs guards the list and the started
 * flag and is not held during web calls, relays or notifications.
 */
#include "Code/CloudGate/Services/CommentServer.h"

#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"

// ---- worker ------------------------------------------------------------------------------

BOOL CommentServerWork::Initialize(void* pvWorkerParam) {
    m_server = static_cast<CommentServer*>(pvWorkerParam);
    // The client is built together with the work object, before the server is known, so the stop
    // its transfers watch is attached here.
    if (m_server) m_client.SetStop(m_server->TransferStop());
    return TRUE;
}

void CommentServerWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (!m_server) return;
    m_server->RunTask(request, m_client);
}

void CommentServerWork::Terminate(void*) {}

// ---- server ------------------------------------------------------------------------------

CommentServer::CommentServer(HeadImageNotify notify) : m_notify(std::move(notify)) {
    InitializeCriticalSection(&m_cs);
}

CommentServer::~CommentServer() {
    // The pool stops first because its worker enters m_cs in RunTask and OnTaskDone, and the
    // section must still exist then.
    m_pool.Stop();
    DeleteCriticalSection(&m_cs);
}

BOOL CommentServer::Start() {
    CTaskLock lock(m_cs);
    if (!m_started) {
        m_pool.Start(this);
        m_started = true;
    }
    return TRUE;
}

BOOL CommentServer::Stop() {
    // Stopped without holding m_cs: a worker finishing a task needs that lock in OnTaskDone, and
    // waiting for it with the lock held could deadlock. Tasks still listed afterwards are dropped
    // without a relay or notification.
    m_pool.Stop();
    CTaskLock lock(m_cs);
    m_tasks.clear();
    return TRUE;
}

size_t CommentServer::PendingTasks() {
    CTaskLock lock(m_cs);
    return m_tasks.size();
}

int CommentServer::Queue(std::shared_ptr<CommentSearchTask> task) {
    // Brings the pool up on the first queued task; later calls find m_started set and do nothing.
    Start();
    CTaskLock lock(m_cs);
    // The task is listed before the pool gets its key, since RunTask ignores a key it cannot find.
    // Holding the lock from here on also makes pop_back remove exactly this task when the pool
    // refuses it.
    m_tasks.push_back(task);
    if (!m_pool.Queue(task.get())) m_tasks.pop_back();
    return 0;
}

int CommentServer::QueueCommentList(const TextSet& relationIds, int page, int count) {
    auto task = std::make_shared<CommentSearchTask>();
    task->nKind = 2;
    task->setRelationId = relationIds;
    task->nPage = page;
    task->nCount = count;
    return Queue(task);
}

int CommentServer::LoadUserHeadImage(const std::wstring& user) {
    auto task = std::make_shared<CommentSearchTask>();
    task->nKind = 6;
    task->sUserName = user;
    return Queue(task);
}

// The key serves for comparison only, so one whose task Stop has already dropped is never
// dereferenced. The shared pointer then keeps the task alive through the web calls even if Stop
// clears the list meanwhile.
void CommentServer::RunTask(CommentSearchTask* key, Url_Comment& client) {
    if (!m_pool.Running() || !key) return;
    std::shared_ptr<CommentSearchTask> task;
    {
        CTaskLock lock(m_cs);
        for (const auto& t : m_tasks) {
            if (t.get() == key) {
                task = t;
                break;
            }
        }
    }
    if (!task) return;
    if (task->nKind == 2) {
        client.GetCommentList(task->setRelationId, task->nPage, task->nCount, task->vecComment);
    } else if (task->nKind == 6) {
        std::vector<std::wstring> addresses;
        client.GetUserImageInfo(task->sUserName, addresses);
        // Exactly three addresses are needed, in the order large, medium, small. With two, for
        // example, the paths stay empty and OnTaskDone announces nothing.
        if (addresses.size() == 3) {
            SHeadImages images;
            images.sLargeImageUrl = task->sLargeImageUrl = addresses[0];
            images.sMediumImageUrl = task->sMediumImageUrl = addresses[1];
            images.sSmallImageUrl = task->sSmallImageUrl = addresses[2];
            // Runs between the two groups of assignments: the addresses go in through images, and
            // the file paths are read back from it afterwards.
            FillHeadImageCache(task->sUserName, images);
            task->sLargeImagePath = images.sLargeImagePath;
            task->sMediumImagePath = images.sMediumImagePath;
            task->sSmallImagePath = images.sSmallImagePath;
        }
    }
    // Reached after a failed request too, so that such a task also leaves the list.
    OnTaskDone(task);
}

int CommentServer::OnTaskDone(const std::shared_ptr<CommentSearchTask>& task) {
    {
        // A finished task is not read again.
        CTaskLock lock(m_cs);
        // Matches by pointer identity; if Stop has already emptied the list, this does nothing.
        std::erase(m_tasks, task);
    }
    // Relay and broadcast without the server's lock: the command server dispatches with its
    // connection lock held and may be waiting for this lock to queue a task.
    if (task->nKind == 2) {
        if (!task->vecComment.empty()) {
            // The total is read from the first record, which is why an empty result is not
            // relayed.
            const int total = task->vecComment.front()->nTotal;
            int rc = ISwitchboard::Instance().RelayCommentResult(task->setRelationId, total, task->vecComment);
            if (rc != 0) CXLOG_WARN(L"comment relay failed: 0x%08X", static_cast<unsigned>(rc));
        }
    } else if (task->nKind == 6) {
        if (!task->sLargeImagePath.empty() && m_notify) m_notify(*task);
    }
    return 0;
}

// ---- synchronous commands ----------------------------------------------------------------

int CommentServer::AddComment(const SCommentInfo& comment) {
    // The request object takes a shared record, so it gets a copy and the caller's own record is
    // left alone.
    auto c = std::make_shared<SCommentInfo>(comment);
    return WithRequest([&](Url_Comment& r) { return r.AddComment(c); });
}

int CommentServer::UpdateComment(const SCommentInfo& comment) {
    auto c = std::make_shared<SCommentInfo>(comment);
    return WithRequest([&](Url_Comment& r) { return r.UpdateComment(c); });
}

int CommentServer::DelComments(const TextSet& commentIds) {
    return WithRequest([&](Url_Comment& r) { return r.DelComment(commentIds); });
}

int CommentServer::GetCommentList(const TextSet& relationIds, int page, int count, RecordList<SCommentInfo>& out) {
    return WithRequest([&](Url_Comment& r) { return r.GetCommentList(relationIds, page, count, out); });
}

int CommentServer::GetCommentInfo(const std::wstring& commentId, SCommentInfo& out) {
    // Sets every bit of the mask before the request gets the record, whatever mask the caller left
    // in it.
    out.nMask = -1;
    return WithRequest([&](Url_Comment& r) { return r.GetCommentInfo(commentId, out); });
}

int CommentServer::UpPraise(const std::wstring& commentId, const std::wstring& userName, int praise) {
    return WithRequest([&](Url_Comment& r) { return r.UpPraise(commentId, userName, praise); });
}

int CommentServer::GetPraiseRate(const std::wstring& relationId, std::wstring& rate) {
    return WithRequest([&](Url_Comment& r) { return r.GetPraiseRate(relationId, rate); });
}

int CommentServer::CheckPraise(const std::wstring& commentId, const std::wstring& userName, int& result) {
    return WithRequest([&](Url_Comment& r) { return r.CheckPraise(commentId, userName, &result); });
}

int CommentServer::AddReply(const SReplyInfo& reply) {
    auto r0 = std::make_shared<SReplyInfo>(reply);
    return WithRequest([&](Url_Comment& r) { return r.AddReply(r0); });
}

int CommentServer::DelReply(const std::wstring& replyId) {
    return WithRequest([&](Url_Comment& r) { return r.DelReply(replyId); });
}

int CommentServer::GetReplyList(const std::wstring& commentId, int page, int count, RecordList<SReplyInfo>& out) {
    return WithRequest([&](Url_Comment& r) { return r.GetReplyList(commentId, page, count, out); });
}

int CommentServer::GetRelationComments(const TextSet& relationIds, RecordList<SCommentInfo>& out) {
    return WithRequest([&](Url_Comment& r) { return r.GetAllComments(relationIds, out); });
}

int CommentServer::GetUserImages(const std::wstring& user, std::vector<std::wstring>& out) {
    return WithRequest([&](Url_Comment& r) { return r.GetUserImageInfo(user, out); });
}

int CommentServer::GetUserComments(const std::wstring& userName, const std::wstring& systemFlag, int type,
                                   int page, int count, RecordList<SUserCommentInfo>& out) {
    // The filter travels as a comment record: these three fields are filled and the others keep
    // their defaults.
    auto who = std::make_shared<SCommentInfo>();
    who->sUserName = userName;
    who->sSystemFlag = systemFlag;
    who->nType = type;
    return WithRequest([&](Url_Comment& r) { return r.GetUserComments(who, page, count, out); });
}

int CommentServer::GetKnowledgeTags(const std::wstring& knowledgeId, int count, RecordList<SKnowledgeTag>& out) {
    return WithRequest([&](Url_Comment& r) { return r.GetKnowledgeTags(knowledgeId, count, out); });
}

int CommentServer::GetTagList(int count, TextSet& tags) {
    return WithRequest([&](Url_Comment& r) { return r.GetTagList(count, tags); });
}
