/*
 * Runs the local command server: it builds the services, keeps the map of connections and answers
 * their requests. Received bytes go to the connection's receive helper; each whole frame goes
 * through OnFullDataReceived to RunCommand, and the reply repeats the request's sequence number.
 * Work that finishes later is told by notification, sent from the reporting thread or posted to
 * the hidden window first. Replies and notifications are sent under the connection-map lock, which
 * slow commands leave while they wait. Where the observers' lock is needed too, it is taken before
 * the map's.
 */
#include "Code/CloudGate/Server/WebServiceMgrSrv.h"

#include "Code/CloudGate/Services/AnalyPushDataServer.h"
#include "Code/CloudGate/Services/BaiduServer.h"
#include "Code/CloudGate/Services/CommentServer.h"
#include "Code/CloudGate/Services/FileTransferServer.h"
#include "Code/CloudGate/Services/LiteratureServer.h"
#include "Code/CloudGate/Services/LoginServer.h"
#include "Code/CloudGate/Services/OperationCollect.h"
#include "Code/CloudGate/Services/OrgKnowledgeServer.h"
#include "Code/CloudGate/Services/TrelOdataServer.h"
#include "Code/CloudGate/Services/Url_IssueOpenStatus.h"
#include "Code/CloudGate/Services/VemoServer.h"
#include "Code/CloudGate/Services/WebApiServer.h"

#include <exception>
#include <optional>

#include "Code/CloudGate/Resources/DLiteratureServer.h"
#include "Code/CloudGate/Resources/FeedBackClient.h"
#include "Code/CloudGate/Resources/TimeServer.h"
#include "Code/CloudGate/Server/WebCommands.h"
#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/WebRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Error.h"
#include "Platform/System/Process.h"
#include "Platform/System/Thread.h"

// Atomic because different threads set and read them: s_started is set by the caller of Start,
// s_listening by the accept thread.
std::atomic<bool> CWebServiceMgrSrv::s_started{false};
std::atomic<bool> CWebServiceMgrSrv::s_listening{false};

// The services built here need nothing from the server. The others take callbacks into
// CWebServiceMgrSrv and are built in its constructor, so they are not available before that has
// run.
CWebServices::CWebServices()
    : login(std::make_unique<LoginServer>()),
      webApi(std::make_unique<WebApiServer>()),
      orgKnowledge(std::make_unique<OrgKnowledgeServer>()),
      operations(std::make_unique<OperationCollect>()),
      journal(std::make_unique<Url_IssueOpenStatus>()) {}

// Defined here, where the service headers are included: destroying a unique_ptr needs the complete
// type of the object it owns.
CWebServices::~CWebServices() = default;

// The connection-map lock for one scope.
class CWebServiceMgrSrv::CMapLock {
public:
    // A critical section is recursive: a thread that holds it may enter again, as
    // OnFullDataReceived does inside OnBytesReceived. Each enter needs its own leave, which the
    // destructor supplies on early returns and exceptions too.
    explicit CMapLock(CWebServiceMgrSrv* server) : m_cs(&server->m_csConnections) {
        EnterCriticalSection(m_cs);
    }
    ~CMapLock() { LeaveCriticalSection(m_cs); }
    CMapLock(const CMapLock&) = delete;
    CMapLock& operator=(const CMapLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};

namespace {

// Leaves every level of a critical section this thread holds for one scope, and takes them
// again at its end.
class CLockReleased {
public:
    // Leaving a single level would still keep other threads out if this thread had entered twice.
    // With OnBytesReceived and OnFullDataReceived nested the depth is 2, and both levels are left
    // here and taken again at the end.
    explicit CLockReleased(CRITICAL_SECTION* cs) : m_cs(cs) {
        // RecursionCount concerns this thread only while it is the owner. The comparison holds
        // without a lock, since no other thread stores this thread's id there. For a thread that
        // is not the owner, m_depth stays 0 and both loops do nothing.
        if (cs->OwningThread == GetCurrentThreadId()) m_depth = cs->RecursionCount;
        for (LONG i = 0; i < m_depth; ++i) LeaveCriticalSection(m_cs);
    }
    ~CLockReleased() {
        // Entering the section can change the last error, and OnFullDataReceived reads it only
        // after this destructor has run.
        DWORD error = GetLastError();  // the command's failure code
        for (LONG i = 0; i < m_depth; ++i) EnterCriticalSection(m_cs);
        SetLastError(error);
    }
    CLockReleased(const CLockReleased&) = delete;
    CLockReleased& operator=(const CLockReleased&) = delete;

private:
    CRITICAL_SECTION* m_cs;
    LONG m_depth = 0;
};

// Commands that wait for a log-in, a token, a journal, a file transfer, the comment service
// or the organisation-knowledge service. They run without the connection-map lock (their
// services keep their own locks), so one stalled service holds back only its own connection.
bool WaitsOnTheNetwork(WebCommand command) {
    switch (command) {
        case WebCommand::GetUid:
        case WebCommand::GetDownloadUrl:
        case WebCommand::GetJournalPicture:
        case WebCommand::JournalLogin:
        case WebCommand::GetOdataUserInfoByUid:
        case WebCommand::GetDownloadPrice:
        case WebCommand::GetOdataSID:
        case WebCommand::UploadFile:
        case WebCommand::DownloadFile:
        case WebCommand::GetLoginToken:
        case WebCommand::RedirecttoUrl:
        case WebCommand::GetTokenStatus:
        case WebCommand::RefreshToken:
        case WebCommand::GetLiteratureByFilename:
        case WebCommand::GetOdataUserInfoByLogin:
        case WebCommand::GetOdataUserInfo:
            return true;
        case WebCommand::BriefSearch: // the title search waits on the literature site
            return true;
        case WebCommand::AddComment:
        case WebCommand::DelComment:
        case WebCommand::GetCommentList:
        case WebCommand::GetCommentInfo:
        case WebCommand::CommentUpPraise:
        case WebCommand::GetCommentPraiseRate:
        case WebCommand::CheckPraise:
        case WebCommand::AddReply:
        case WebCommand::DelReply:
        case WebCommand::GetReplyList:
        case WebCommand::GetMultiCommentList:
        case WebCommand::GetUserImageInfo:
        case WebCommand::GetUserComments:
        case WebCommand::GetKnowledgeTags:
        case WebCommand::GetTagList:
        case WebCommand::UpdateComment:
            return true;
        case WebCommand::GetKnowledgeInfo:
        case WebCommand::GetOrgUserInfo:
        case WebCommand::GetKnowledgeCategoryId:
        case WebCommand::OrderCatagoryInfos:
        case WebCommand::GetKnowledgeUseLastTime:
        case WebCommand::GetViewKnowledgeInfo:
        case WebCommand::AddNoteStatistic:
        case WebCommand::ReduceNoteStatistic:
        case WebCommand::GetDepartmentInfo:
        case WebCommand::GetAssemblyInfo:
        case WebCommand::GetAllContributorInfo:
        case WebCommand::GetContributorInfo:
            return true;
        default:
            // Whatever is not listed runs under the lock, including plain web-API commands such as
            // GetAllVun. A new command that may wait long has to be listed above, or its wait
            // stops the dispatch on every connection.
            return false;
    }
}

class CObserverLock {
public:
    explicit CObserverLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~CObserverLock() { LeaveCriticalSection(m_cs); }
    CObserverLock(const CObserverLock&) = delete;
    CObserverLock& operator=(const CObserverLock&) = delete;

private:
    CRITICAL_SECTION* m_cs;
};

// Reply and notification buffers start at this size and grow by half again.
constexpr DWORD kFrameBuffer = 2048;
// The words a request must hold behind its length: 1, the sequence number, the command id.
constexpr DWORD kRequestHeader = 12;

// Four words: room for the length, 1, then the request's own sequence number and command id.
// Sequence 7 and command 42 give 0, 1, 7, 42, and the status word the caller adds follows at
// offset 16.
void WriteReplyHeader(CMsgBuffer& reply, int32_t sequence, int32_t command) {
    reply.WriteInt32(0).WriteInt32(1).WriteInt32(sequence).WriteInt32(command);
}

}  // namespace

CWebServiceMgrSrv& CWebServiceMgrSrv::Instance() {
    // Built by the first call, on the calling thread, and the notify window with it. Windows
    // delivers posted messages to the thread that created the window, so the first call has to
    // come from a thread that runs a message loop.
    static CWebServiceMgrSrv server;
    return server;
}

CWebServiceMgrSrv::CWebServiceMgrSrv() : m_notifyWnd(this) {
    // The logger is made first, so that it is still there when this object goes at exit.
    CxLog::Instance();
    InitializeCriticalSection(&m_csConnections);
    InitializeCriticalSection(&m_csObservers);
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    // The outcome is remembered so that the destructor calls WSACleanup only to balance a start-up
    // that succeeded.
    if (rc != 0) {
        CXLOG_ERR(L"WSAStartup 失败,返回值为%d", rc);
    } else {
        m_winsock = true;
    }
    m_notifyWnd.CreateHidden();
    m_services.literature = std::make_unique<LiteratureServer>(
        SwitchboardRecordStore(), [this] { return m_services.login.get(); },
        [this](const std::shared_ptr<LiteratureSearchTask>& task) { NotifyTaskFinished(task); });
    m_services.scholar = std::make_unique<BaiduServer>(
        [this](const PushLiteratureTask& t) {
            BroadcastScholarSearch(WebCommandId(WebCommand::NotifyScholarSearchPaged), t.sQuery, t.nType, t.nTotal,
                                   t.vecResults);
        },
        [this](const LiteratureSearchTask& t) {
            BroadcastScholarSearch(WebCommandId(WebCommand::NotifyScholarSearchSingle), t.sKeyword, t.nSearchType, 0,
                                   t.vecResults);
        });
    m_services.titleSearch = std::make_unique<VemoServer>(
        [this] { return m_services.login.get(); },
        [this](const VemoSearchTask& t) { BroadcastTitleSearch(t.sTitle, t.nFirst, t.nSecond, t.vecResults, t.nState); });
    m_dliterature = std::make_unique<DLiteratureServer>();
    m_dliterature->SetFinishNotify(
        [this](const std::shared_ptr<LiteratureSearchTask>& task) { NotifyTaskFinished(task); });
    m_feedBack = std::make_unique<CFeedBackClient>();
    // Queued transfers report their end to every client and their outcome to the statistics.
    m_services.fileTransfer = std::make_unique<FileTransferServer>(
        [this](int kind, const SUploadTask& task) {
            // The payload gets copies of both records, so it does not depend on the task once the
            // window's thread reads it. Both task pointers are dereferenced and must be set.
            // PostToSelf takes over `data` whether or not posting works, so it is not deleted
            // here.
            auto* data = new SFileTransferNotify;
            data->sText = task.sFilePath;
            data->vecResults.push_back(std::make_shared<SWebApiResult>(*task.pResult));
            data->vecAdjuncts.push_back(std::make_shared<SAdjunctInfo>(*task.pAdjunctInfo));
            PostToSelf(kind, data);
        },
        [this](int operation, const std::wstring& text) { m_services.operations->AddOperation(operation, text); });
    m_services.pushData = std::make_unique<TrelOdataServer>([this](const PushTask& task) {
        auto* data = new SOdataPushNotify;
        data->sText1 = task.sVunGuid;
        data->sText2 = task.sLiterGuid;
        data->nValue = task.uType;
        PostToSelf(WebCommandId(WebCommand::NotifyOdataLoadPushData), data);
    });
    m_services.pushAnalysis = std::make_unique<AnalyPushDataServer>([this](const AnanlyPushTask& task) {
        BroadcastAnalyPushDataPage(task.vecItems, task.sFolderGuid, task.nType);
    });
    m_services.comment = std::make_unique<CommentServer>([this](const CommentSearchTask& task) {
        BroadcastUserHeadImages(task.sUserName, task.sLargeImagePath, task.sMediumImagePath, task.sSmallImagePath);
    });
    m_server.SetHandler(this);
}

CWebServiceMgrSrv::~CWebServiceMgrSrv() {
    m_server.Stop(INFINITE);
    m_server.SetHandler(nullptr);
    if (m_winsock) WSACleanup();
    if (m_notifyWnd.m_hWnd && ::IsWindow(m_notifyWnd.m_hWnd)) m_notifyWnd.DestroyWindow();
    // The look-up pools report to this object: they end before it goes.
    m_services.literature->Stop();
    m_services.scholar->Stop();
    m_services.titleSearch->Stop();
    m_dliterature->Stop();
    m_dliterature.reset();
    m_feedBack.reset();
    {
        // The block ends the guard before the section is deleted below; a guard still alive then
        // would leave a section that no longer exists.
        CObserverLock lock(&m_csObservers);
        m_observers.clear();
    }
    {
        CMapLock lock(this);
        m_connections.clear();
    }
    DeleteCriticalSection(&m_csObservers);
    DeleteCriticalSection(&m_csConnections);
}

// ---- Start and stop ----------------------------------------------------------------------

void CWebServiceMgrSrv::StartPools() {
    m_services.literature->Start();
    m_services.operations->Start();
    m_services.scholar->Start();
    if (!m_commentStarted) {
        m_services.comment->Start();
        m_commentStarted = true;
    }
    if (!m_orgKnowledgeStarted) {
        m_services.orgKnowledge->Start();
        m_orgKnowledgeStarted = true;
    }
    m_dliterature->Start();
    m_services.pushData->Start();
    m_services.pushAnalysis->Start();
    m_services.fileTransfer->Start();
    m_services.titleSearch->Start();
}

// An empty date is the sign of a failed query: the clock concerned is not set and start-up goes
// on. The two queries are independent, so one failing does not stop the other.
void CWebServiceMgrSrv::SetServerClocks() {
    // One request object for both services.
    TimeServer time;
    std::wstring date;
    time.GetServerTime(SERVER_KIND_ODATA, date);
    if (!date.empty()) {
        CXLOG_MSG(L"获取vemo服务器时间：%s成功", date.c_str());
        CServerClock::OData().SetBase(ServerTimeToSeconds(date));
        CXLOG_MSG(L"服务器时间转换完成");
    } else {
        CXLOG_MSG(L"获取vemo服务器时间失败");
    }
    // Without this, a failed second query could leave the first server's time in `date`, and the
    // web-API clock would be set from it.
    date.clear();
    time.GetServerTime(SERVER_KIND_WEBAPI, date);
    if (!date.empty()) {
        CXLOG_MSG(L"获取webapi服务器时间：%s成功", date.c_str());
        CServerClock::WebApi().SetBase(ServerTimeToSeconds(date));
        CXLOG_MSG(L"服务器时间转换完成");
    } else {
        CXLOG_MSG(L"获取webapi服务器时间失败");
    }
}

// Pools and clocks come before the socket, so that the first command to arrive finds the services
// started and the clocks already dealt with.
bool CWebServiceMgrSrv::Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags) {
    StartPools();
    SetServerClocks();
    // The server is its own observer: this is what brings a finished search to OnSearchFinish and
    // so to the clients waiting for it.
    AttachNotify(this);
    CXLOG_MSG(L"启动SocketServer");
    bool ok = m_server.Start(host, port, family, type, flags);
    if (!ok) CXLOG_MSG(L"SocketServer启动失败：%d", static_cast<int>(GetLastError()));
    CXLOG_MSG(L"SocketServer启动完成");
    s_started.store(true);
    return ok;
}

void CWebServiceMgrSrv::Stop() {
    DetachNotify(this);
    m_services.literature->Stop();
    m_services.scholar->Stop();
    m_services.comment->Stop();
    m_services.orgKnowledge->Stop();
    m_dliterature->Stop();
    m_services.pushData->Stop();
    m_services.pushAnalysis->Stop();
    m_services.fileTransfer->Stop();
    m_services.titleSearch->Stop();
}

void CWebServiceMgrSrv::AttachDataNotices() {
    if (auto* literature = dynamic_cast<LiteratureServer*>(m_services.literature.get()))
        ISwitchboard::Instance().AttachDataNotice(literature);
}

// Asked of the socket itself, so the answer is the port actually bound. 0 means that the socket's
// name could not be read.
int CWebServiceMgrSrv::ListeningPort() {
    SockAddrStore address;
    if (!m_server.GetListeningSocket().GetSockName(address)) return 0;
    return address.Port();
}

size_t CWebServiceMgrSrv::ConnectionCount() {
    CMapLock lock(this);
    return m_connections.size();
}

// ---- Observers ---------------------------------------------------------------------------

void CWebServiceMgrSrv::AttachNotify(IServerNotify* observer) {
    if (!observer) return;
    CObserverLock lock(&m_csObservers);
    // A set, so an observer attached twice is told once and is gone after one detach.
    m_observers.insert(observer);
}

// An unknown observer is no error. NotifyTaskFinished keeps this lock for its whole round, so a
// detach from another thread waits for the round to end. On the notifying thread itself the
// recursive lock lets it through at once.
void CWebServiceMgrSrv::DetachNotify(IServerNotify* observer) {
    CObserverLock lock(&m_csObservers);
    m_observers.erase(observer);
}

void CWebServiceMgrSrv::NotifyTaskFinished(const std::shared_ptr<LiteratureSearchTask>& task) {
    CObserverLock lock(&m_csObservers);
    // A copy: an observer may detach itself while it is told.
    std::set<IServerNotify*> observers = m_observers;
    for (IServerNotify* observer : observers) {
        try {
            // Called with the observers' lock held, and OnSearchFinish then takes the map lock.
            // Code that holds the map lock must therefore not ask for the observers' lock, or two
            // threads could wait for each other.
            observer->OnSearchFinish(task);
        } catch (...) {
            CXLOG_ERR(L"an observer failed on a finished task: %s", vemo::platform::CaughtExceptionText().c_str());
        }
    }
}

int CWebServiceMgrSrv::OnSearchFinish(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) return 1;
    // Under the connections' lock, which a command's dispatch holds until its reply is sent: a
    // search that finishes before the reply saying it is under way is told after that reply,
    // never before it; its askers are read while no search adds to them; and a connection
    // that has gone (its socket number perhaps another's now) is not written to.
    CMapLock lock(this);
    if (task->mapSearchClients.empty()) return 1;
    CMsgBuffer frame(kFrameBuffer, true);
    if (task->nMode == 2) {
        BeginNotification(frame, WebCommand::NotifyDownloadedFileMetadata);
        frame.WriteString(task->sUser);
    } else {
        BeginNotification(frame, WebCommand::NotifySearchLiterature);
        frame.WriteString(task->sVunGuid);
        frame.WriteString(task->sLiterGuid);
    }
    frame.WriteInt32(0);
    WriteRecordVectorWeb(frame, task->vecResults);
    for (const auto& requester : task->mapSearchClients) {
        const SOCKET s = static_cast<SOCKET>(requester.first);
        if (m_connections.count(s)) frame.SendFrame(static_cast<UINT_PTR>(s));
    }
    // The task is shared and could be reported again; with its askers removed, nobody is sent the
    // same answer twice.
    task->mapSearchClients.clear();
    return 1;
}

// ---- Notifications -----------------------------------------------------------------------

void CWebServiceMgrSrv::BeginNotification(CMsgBuffer& frame, int32_t kind) {
    // The layout of a reply with status 1: length, 1, then 100 where a reply has the request's
    // sequence number, the kind where it has the command id, and 1. A client can therefore take
    // both apart with the same code.
    frame.WriteInt32(0).WriteInt32(1).WriteInt32(kNotifySequence).WriteInt32(kind).WriteInt32(1);
}

void CWebServiceMgrSrv::Broadcast(CMsgBuffer& frame) {
    // The length word counts what follows it and not itself: a frame of 20 bytes, the header
    // alone, gets 16.
    const DWORD length = frame.GetLength();
    frame.SetCursor(0);
    frame.WriteInt32(static_cast<int32_t>(length - 4));
    // Held for the whole loop, so that no connection is removed while the map is walked. In return
    // the dispatch on other threads waits, and a client that does not read can prolong that by the
    // stall time-out.
    CMapLock lock(this);
    for (const auto& connection : m_connections) {
        SOCKET s = connection.first;
        vemo::socket::SocketSendLock sendLock(s);
        // A client that stops reading is given up after the stall time-out (its connection is
        // then shut down); the others still get the frame.
        vemo::socket::SendWhole(s, frame.GetData(), length, vemo::socket::SendStallTimeout());
    }
}

void CWebServiceMgrSrv::BroadcastScholarSearch(int kind, const std::wstring& query, int32_t value1,
                                               int32_t value2, const RecordList<SLiteratureInfo>& results) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, kind);
    frame.WriteString(query);
    frame.WriteInt32(value1).WriteInt32(0).WriteInt32(value2);
    WriteRecordVectorWeb(frame, results);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastUserHeadImages(const std::wstring& userKey, const std::wstring& image1,
                                                const std::wstring& image2, const std::wstring& image3) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyUserHeadImages);
    frame.WriteString(userKey).WriteString(image1).WriteString(image2).WriteString(image3);
    frame.WriteInt32(0);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastOdataPushData(const SOdataPushNotify& data) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyOdataLoadPushData);
    frame.WriteString(data.sText1).WriteString(data.sText2);
    frame.WriteInt32(data.nValue).WriteInt32(0);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastAnalyPushDataPage(const RecordList<SAnalyPushData>& data,
                                                   const std::wstring& text, int32_t value) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyAnalyPushDataPage);
    WriteRecordVectorWeb(frame, data);
    frame.WriteString(text);
    frame.WriteInt32(value).WriteInt32(0);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastAnalyPushData(const RecordList<SAnalyPushData>& data,
                                               const std::wstring& text) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyAnalyPushData);
    WriteRecordVectorWeb(frame, data);
    frame.WriteString(text);
    frame.WriteInt32(0);
    Broadcast(frame);
}

namespace {

void WriteFileTransfer(CMsgBuffer& frame, const SFileTransferNotify& data) {
    frame.WriteString(data.sText);
    WriteRecordVectorWeb(frame, data.vecResults);
    WriteRecordVectorWeb(frame, data.vecAdjuncts);
    frame.WriteInt32(0);
}

}  // namespace

void CWebServiceMgrSrv::BroadcastFileUploaded(const SFileTransferNotify& data) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyUploadFinished);
    WriteFileTransfer(frame, data);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastFileDownloaded(const SFileTransferNotify& data) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyDownloadFinished);
    WriteFileTransfer(frame, data);
    Broadcast(frame);
}

void CWebServiceMgrSrv::BroadcastTitleSearch(const std::wstring& title, int32_t value1, int32_t value2,
                                             const RecordList<SLiteratureInfo>& results, int32_t value3) {
    CMsgBuffer frame(kFrameBuffer, true);
    BeginNotification(frame, WebCommand::NotifyTitleSearch);
    frame.WriteString(title);
    frame.WriteInt32(value1).WriteInt32(value2);
    WriteRecordVectorWeb(frame, results);
    frame.WriteInt32(value3).WriteInt32(0);
    Broadcast(frame);
}

// Takes ownership of `payload` in every outcome: once posted it belongs to the message until
// OnPostedNotify takes it, otherwise it is deleted here. The caller must not touch it after the
// call.
BOOL CWebServiceMgrSrv::PostToSelf(int kind, SPostedNotify* payload) {
    if (!payload) return FALSE;
    if (!::PostMessageW(m_notifyWnd.m_hWnd, WM_WEBSERVICE_NOTIFY, static_cast<WPARAM>(kind),
                        reinterpret_cast<LPARAM>(payload))) {
        CXLOG_ERR(L"notification of kind %d not posted: %d", kind, static_cast<int>(GetLastError()));
        delete payload;
        return FALSE;
    }
    return TRUE;
}

void CWebServiceMgrSrv::OnPostedNotify(int kind, SPostedNotify* payload) {
    // From here on the payload is freed on every path, also for a kind without a case and for a
    // payload whose type does not match its kind: the dynamic_cast then gives null and nothing is
    // sent.
    std::unique_ptr<SPostedNotify> owned(payload);
    if (!owned) return;
    switch (static_cast<WebCommand>(kind)) {
        case WebCommand::NotifyOdataLoadPushData:
            if (auto* data = dynamic_cast<SOdataPushNotify*>(owned.get())) BroadcastOdataPushData(*data);
            break;
        case WebCommand::NotifyUploadFinished:
            if (auto* data = dynamic_cast<SFileTransferNotify*>(owned.get())) BroadcastFileUploaded(*data);
            break;
        case WebCommand::NotifyDownloadFinished:
            if (auto* data = dynamic_cast<SFileTransferNotify*>(owned.get())) BroadcastFileDownloaded(*data);
            break;
        default:
            break;
    }
}

LRESULT CNotifyWnd::OnWebServiceNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&) {
    m_owner->OnPostedNotify(static_cast<int>(wParam), reinterpret_cast<SPostedNotify*>(lParam));
    return 1;
}

// ---- Connections -------------------------------------------------------------------------

void CWebServiceMgrSrv::OnAcceptThreadStart(CSocketWrap&) {
    s_listening.store(true);
}

void CWebServiceMgrSrv::OnAddConnection(CSocketWrap&, SOCKET connection) {
    CMapLock lock(this);
    // An existing entry keeps its helper, and with it any bytes of a frame not yet complete.
    if (m_connections.count(connection)) return;
    CXLOG_MSG(L"收到连接%d", static_cast<int>(connection));
    m_connections.emplace(connection, std::make_shared<CDataRecvHelper>(this, kFrameBuffer));
}

void CWebServiceMgrSrv::OnRemoveConnection(CSocketWrap&, SOCKET connection) {
    CMapLock lock(this);
    CXLOG_MSG(L"OnRemoveConnection %d", static_cast<int>(connection));
    m_connections.erase(connection);
}

void CWebServiceMgrSrv::OnConnectionFailure(CSocketWrap&, SOCKET connection) {
    CMapLock lock(this);
    CXLOG_MSG(L"连接失败%d", static_cast<int>(connection));
    m_connections.erase(connection);
}

void CWebServiceMgrSrv::OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET connection) {
    CMapLock lock(this);
    auto it = m_connections.find(connection);
    if (it == m_connections.end()) return;
    // Held here: the dispatcher may drop the connection's entry while its frames are cut.
    std::shared_ptr<CDataRecvHelper> helper = it->second;
    helper->Append(bytes, count, connection);
}

// ---- Dispatch ----------------------------------------------------------------------------

void CWebServiceMgrSrv::ExitProcessNow() {
    CXLOG_MSG(L"结束进程");
    // TerminateProcess runs no destructors, so log lines still in memory would be lost without
    // this.
    CxLog::Instance().Flush();
    // At once: no reply, and no other thread (this one holds the connection-map lock) is
    // waited for.
    ::TerminateProcess(::GetCurrentProcess(), 0);
}

void CWebServiceMgrSrv::OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) {
    CMapLock lock(this);
    // A connection dropped by an earlier frame of the same bytes.
    if (!m_connections.count(connection)) return;
    // Three words of four bytes: a request of exactly 12 passes and has no arguments, one of 11 is
    // refused.
    if (frame.GetRemaining() < kRequestHeader) {
        // No reply can be matched to it: the connection is closed without one. Its receive
        // loop ends and removes it from the socket server.
        CXLOG_WARN(L"frame of %u bytes on connection %d is too short; connection closed",
                   static_cast<unsigned>(frame.GetLength()), static_cast<int>(connection));
        m_connections.erase(connection);
        shutdown(connection, SD_BOTH);
        return;
    }
    frame.ReadInt32();  // 1, not checked
    const int32_t sequence = frame.ReadInt32();
    const int32_t command = frame.ReadInt32();
    if (command == WebCommandId(WebCommand::TerminateServer)) ExitProcessNow();

    CMsgBuffer reply(kFrameBuffer, true);
    WriteReplyHeader(reply, sequence, command);
    // The place of the status word is kept so that it can be overwritten once the outcome is
    // known. The 1 reserves the word, and the command writes its body behind it.
    const DWORD statusAt = reply.GetCursor();
    reply.WriteInt32(1);

    // Clears what an earlier call left on this thread; otherwise a command that fails without
    // giving a code would report a stale one and not 0x20001F37.
    SetLastError(ERROR_SUCCESS);
    bool ok = false;
    const bool unlocked = WaitsOnTheNetwork(static_cast<WebCommand>(command));
    // The entry was found above and the lock has been held since, so [] adds none. Holding the
    // pointer keeps this helper alive while the lock is left, so no later helper can have the same
    // address and the comparison below stays reliable.
    const std::shared_ptr<CDataRecvHelper> asker = m_connections[connection];
    try {
        // Lives inside the try block: when that ends, normally or by an exception, the lock is
        // taken back before a handler runs and before the map is looked at again.
        std::optional<CLockReleased> released;
        if (unlocked) released.emplace(&m_csConnections);
        ok = RunCommand(static_cast<WebCommand>(command), frame, reply, connection);
    } catch (const CMsgBufferError& e) {
        // 242: the request ended early; 241: the reply could not grow.
        CXLOG_WARN(L"command %d on connection %d failed: %hs", command, static_cast<int>(connection), e.what());
    } catch (...) {
        CXLOG_ERR(L"command %d on connection %d failed: %s", command, static_cast<int>(connection),
                  vemo::platform::CaughtExceptionText().c_str());
    }
    DWORD error = ok ? 0 : GetLastError();
    // The asker went while the lock was left: its socket number may name another connection now.
    if (unlocked) {
        // Suppose socket 300 closes during a download and is accepted again: the entry exists, but
        // its helper is another one, and the reply is dropped so that the newcomer does not
        // receive it.
        auto it = m_connections.find(connection);
        if (it == m_connections.end() || it->second != asker) return;
    }
    // On success the body stays behind the status word. On failure the code takes the word right
    // after it: an id without a case is answered with 0 and then 0x20001F39.
    reply.SetCursor(statusAt);
    reply.WriteInt32(ok ? 1 : 0);
    if (!ok) reply.WriteInt32(static_cast<int32_t>(error != 0 ? error : WEB_ERR_UNKNOWN));
    reply.SendFrame(static_cast<UINT_PTR>(connection));
}
