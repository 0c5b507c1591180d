#pragma once
// CWebServiceMgrSrv: the command server of the web-access program. It owns the web-access
// services, listens on the command port, answers every request frame on its connection and
// sends the unasked notification frames.
//
// Frames (32-bit little-endian words; strings and records in the record stream):
//   request       length, 1, sequence, command id, arguments...
//   reply         length, 1, sequence, command id, status (1/0), results... | error code
//   notification  length, 1, 100, kind, 1, payload...
//
// Locks: the connection-map lock (re-entrant) is held while a connection's bytes are cut
// into frames and each frame is dispatched and answered, and for every broadcast; so frames
// of all connections are served one at a time, except the commands that wait on a log-in,
// token, journal or file-transfer service: they run with the lock left (their services lock
// themselves), so a stalled service holds back only the connection that asked. The observer
// lock is held while the observers hear of a finished task; the command server then writes
// to the requesting sockets under that lock only. Whole frames are written under the socket's send lock
// (Common/Socket/SocketSend.h), so frames on one socket never interleave.
//
// The dispatcher calls the services with the connection-map lock held, so a service must not
// hold a lock of its own while it broadcasts (or the two would wait for each other).

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Code/CloudGate/Resources/ServerNotify.h"
#include "Code/CloudGate/Server/NotifyWnd.h"
#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Header/NetCourier/WebCommands.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"
#include "Platform/System/Sync.h"

class CFeedBackClient;
class CMsgBuffer;
class DLiteratureServer;

// A notification posted by a worker thread (CWebServiceMgrSrv::PostToSelf); freed by the
// command server after it was broadcast.
struct SPostedNotify {
    virtual ~SPostedNotify() = default;
};

// Kind 64: pushed literature of a unit was loaded.
struct SOdataPushNotify : SPostedNotify {
    std::wstring sText1;
    std::wstring sText2;
    int32_t nValue = 0;
};

// NotifyUploadFinished and NotifyDownloadFinished: a queued upload or download finished.
struct SFileTransferNotify : SPostedNotify {
    std::wstring sText;
    RecordList<SWebApiResult> vecResults;
    RecordList<SAdjunctInfo> vecAdjuncts;
};

// The services the command table calls: those that need nothing of the command server are
// made here, the others by the command server's constructor, which hands them its notices.
struct CWebServices {
    CWebServices();
    ~CWebServices();

    std::unique_ptr<ILiteratureService> literature;        // LiteratureServer
    std::unique_ptr<ILoginService> login;                  // LoginServer
    std::unique_ptr<IWebApiService> webApi;                // WebApiServer, Url_WebApi
    std::unique_ptr<ICommentService> comment;              // CommentServer
    std::unique_ptr<IOrgKnowledgeService> orgKnowledge;    // OrgKnowledgeServer
    std::unique_ptr<IScholarSearchService> scholar;        // BaiduServer
    std::unique_ptr<IOperationCollectService> operations;  // OperationCollect
    std::unique_ptr<IPushDataService> pushData;            // TrelOdataServer
    std::unique_ptr<IPushAnalysisService> pushAnalysis;    // AnalyPushDataServer
    std::unique_ptr<IFileTransferService> fileTransfer;    // FileTransferServer
    std::unique_ptr<ITitleSearchService> titleSearch;      // VemoServer
    std::unique_ptr<IJournalService> journal;              // journal SOAP service
};

class CWebServiceMgrSrv : public ISocketServerHandler, public IDataRecvNotify, public IServerNotify {
public:
    // The process's command server, made on the first call on the calling thread (whose
    // message loop then serves the notify window).
    static CWebServiceMgrSrv& Instance();

    // A command server of its own (tests); Instance() is the process's.
    CWebServiceMgrSrv();
    ~CWebServiceMgrSrv() override;
    CWebServiceMgrSrv(const CWebServiceMgrSrv&) = delete;
    CWebServiceMgrSrv& operator=(const CWebServiceMgrSrv&) = delete;

    // Starts the worker pools, sets the two server clocks, attaches itself as observer and
    // starts the socket server; the result of the socket server's start. Sets the started
    // flag in every case.
    bool Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags);
    // Detaches its own observer and stops nine worker pools; the usage-statistics pool and the
    // socket server keep running.
    void Stop();

    void AttachNotify(IServerNotify* observer);
    void DetachNotify(IServerNotify* observer);
    // Calls OnSearchFinish of every attached observer under the observer lock (the finishing
    // step of the literature services).
    void NotifyTaskFinished(const std::shared_ptr<LiteratureSearchTask>& task);

    ILiteratureService* GetLiteratureServer() { return m_services.literature.get(); }
    // Lets the literature server hear of changed and deleted records (Switchboard must be
    // initialised).
    void AttachDataNotices();
    CWebServices& Services() { return m_services; }
    DLiteratureServer& GetDLiteratureServer() { return *m_dliterature; }

    // From a worker thread: hands a heap payload to the notify window's thread, which
    // broadcasts it and frees it (NotifyOdataLoadPushData, NotifyUploadFinished,
    // NotifyDownloadFinished). False (payload freed) when the message cannot be posted.
    BOOL PostToSelf(int kind, SPostedNotify* payload);
    // On the notify window's thread: takes ownership of the payload and broadcasts it.
    void OnPostedNotify(int kind, SPostedNotify* payload);

    // Broadcasts to every connection (one per notification kind sent to all).
    void BroadcastScholarSearch(int kind, const std::wstring& query, int32_t value1, int32_t value2,
                                const RecordList<SLiteratureInfo>& results);  // NotifyScholarSearchPaged, ...Single
    void BroadcastUserHeadImages(const std::wstring& userKey, const std::wstring& image1,
                                 const std::wstring& image2, const std::wstring& image3);  // NotifyUserHeadImages
    void BroadcastOdataPushData(const SOdataPushNotify& data);  // NotifyOdataLoadPushData
    void BroadcastAnalyPushDataPage(const RecordList<SAnalyPushData>& data, const std::wstring& text,
                                    int32_t value);  // NotifyAnalyPushDataPage
    void BroadcastAnalyPushData(const RecordList<SAnalyPushData>& data,
                                const std::wstring& text);          // NotifyAnalyPushData
    void BroadcastFileUploaded(const SFileTransferNotify& data);    // NotifyUploadFinished
    void BroadcastFileDownloaded(const SFileTransferNotify& data);  // NotifyDownloadFinished
    void BroadcastTitleSearch(const std::wstring& title, int32_t value1, int32_t value2,
                              const RecordList<SLiteratureInfo>& results, int32_t value3);  // NotifyTitleSearch

    // IServerNotify: kind 57 (mark 2) or kind 2 to the task's requesting connections.
    int OnSearchFinish(const std::shared_ptr<LiteratureSearchTask>& task) override;

    // ISocketServerHandler
    void OnAcceptThreadStart(CSocketWrap& server) override;
    void OnAddConnection(CSocketWrap& server, SOCKET connection) override;
    void OnRemoveConnection(CSocketWrap& server, SOCKET connection) override;
    void OnConnectionFailure(CSocketWrap& server, SOCKET connection) override;
    void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count, SOCKET connection) override;

    // IDataRecvNotify: the dispatcher.
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;

    // The readiness flags of the process: Start has run to its end / the accept thread runs.
    static bool IsStarted() { return s_started.load(); }
    static bool IsListening() { return s_listening.load(); }

    // For tests: the port the socket server listens on (0 when none), connections registered.
    int ListeningPort();
    size_t ConnectionCount();
    HWND NotifyWindow() const { return m_notifyWnd.m_hWnd; }

private:
    class CMapLock;

    // The command table: runs one case, reading the request behind the header and writing
    // the results behind the status word. False marks failure (the code is the last error).
    bool RunCommand(WebCommand command, CMsgBuffer& request, CMsgBuffer& reply, SOCKET connection);
    bool RunWebApiCommand(WebCommand command, CMsgBuffer& request, CMsgBuffer& reply);
    void ExitProcessNow();

    // A notification frame with its header written (length left for the send).
    static void BeginNotification(CMsgBuffer& frame, int32_t kind);
    static void BeginNotification(CMsgBuffer& frame, WebCommand kind) { BeginNotification(frame, WebCommandId(kind)); }
    void Broadcast(CMsgBuffer& frame);
    void SetServerClocks();
    void StartPools();

    CSocketServer m_server;
    std::map<SOCKET, std::shared_ptr<CDataRecvHelper>> m_connections;
    CRITICAL_SECTION m_csConnections;
    std::set<IServerNotify*> m_observers;
    CRITICAL_SECTION m_csObservers;
    CNotifyWnd m_notifyWnd;

    CWebServices m_services;
    std::unique_ptr<DLiteratureServer> m_dliterature;
    std::unique_ptr<CFeedBackClient> m_feedBack;
    bool m_commentStarted = false;
    bool m_orgKnowledgeStarted = false;
    bool m_winsock = false;

    static std::atomic<bool> s_started;
    static std::atomic<bool> s_listening;
};
