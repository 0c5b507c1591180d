#pragma once
// CSocketServer: the TCP server of every local server. One listening CSocketWrap, an accept
// thread, and the connections' receiving; everything is reported to one ISocketServerHandler.
//
// Serving: one event thread watches every open connection (Platform/Net's SocketPoller); a
// connection with bytes to read is handed to a work item (QueueUserWorkItem unless
// SetWorkQueue replaces it), which reads what is there, reports it and gives the connection
// back. A silent connection, or one that sends a byte now and then, holds no thread, so
// connections that never finish a frame cannot take the threads the others need. A
// connection is served by one work item at a time, so its bytes are reported in order; its
// start (OnConnectionLoopStart, OnAddConnection) and its end (OnConnectionClosed,
// OnRemoveConnection, OnConnectionLoopEnd) run on work items too. A work item that cannot be
// queued for a new connection fails it (OnConnectionFailure, then the server closes it); one
// for bytes is queued again a little later. With SetLoopPerConnection each connection runs its
// own receive loop instead, with blocking receives, on one work item of the given function
// for its whole life (the request port, whose connections run their requests side by side).
//
// Descriptors: Start raises the process's limit of open files to what the account allows, so
// that many connections do not run the server out of them.
//
// Accounts: a connection to a server listening on a loopback address, or coming from one, is
// served only when its peer belongs to this process's account or to root (read from the
// kernel, see Platform/Net/SocketExtras.h); other connections are closed at once and logged,
// without any callback.
//
// Stopping: the listening socket is shut down, the accept loop shuts down every open
// connection (each is then closed by whoever serves it, after removing it from the list), and
// waits for every connection to end before OnAcceptThreadEnd. So once Stop has seen the
// accept thread end, no callback of this server runs any more.

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Common/Socket/CSocketWrap.h"
#include "Common/Socket/SocketHandlers.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/System/ThreadPool.h"

class CSocketServer {
public:
    // How connections are handed to workers (QueueUserWorkItem unless replaced).
    typedef BOOL (*QueueWorkItemFn)(LPTHREAD_START_ROUTINE function, PVOID context, ULONG flags);

    CSocketServer();
    // Stops without a time limit when still running.
    ~CSocketServer();
    CSocketServer(const CSocketServer&) = delete;
    CSocketServer& operator=(const CSocketServer&) = delete;

    // Published by an atomic exchange once the owner is fully constructed; null: no callbacks.
    void SetHandler(ISocketServerHandler* handler) { m_handler.exchange(handler); }
    ISocketServerHandler* GetHandler() const { return m_handler.load(); }
    // Before Start: where the work items go (QueueUserWorkItem unless replaced).
    void SetWorkQueue(QueueWorkItemFn queue) { m_queue = queue ? queue : &QueueUserWorkItem; }
    // Before Start: each connection's receive loop on one work item of `start` (null: served
    // by events again).
    void SetLoopPerConnection(QueueWorkItemFn start) { m_loopStart = start; }

    // Creates, binds and (stream) listens through CSocketWrap::CreateSocket, then starts the
    // accept thread. False at once (ERROR_ACCESS_DENIED) when the listening socket is open.
    bool Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags);
    // Ends the accept loop and waits up to waitMs (INFINITE: no limit) for the accept thread.
    // A thread that has not ended by then cannot be killed here: it is left to finish on its
    // own (it then closes the listening socket itself), and the destructor waits for it.
    void Stop(DWORD waitMs);

    // Appends a socket to the connection list under the list lock.
    void AddConnection(SOCKET s);

    CSocketWrap& GetListeningSocket() { return m_listen; }
    bool IsRunning() const;

private:
    struct AcceptState {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        bool closeListener = false;  // set by a Stop that gave up waiting
    };
    struct WorkRecord {
        CSocketServer* server;
        SOCKET socket;
    };
    // A connection served by events; its key names it to the poller.
    struct Watched {
        SOCKET socket;
        uint64_t key;
        bool started = false;     // its start has run
        bool registered = false;  // it is in the connection list
    };
    struct EventRecord {
        CSocketServer* server;
        std::shared_ptr<Watched> connection;
    };

    static DWORD WINAPI ConnectionWorkItem(LPVOID context);
    static DWORD WINAPI EventWorkItem(LPVOID context);
    void AcceptLoop();
    void ServeConnection(SOCKET s);
    bool QueueConnection(SOCKET s);
    // Events: the watch of a new connection, the event thread, one turn of a connection.
    bool WatchConnection(SOCKET s);
    bool QueueTurn(const std::shared_ptr<Watched>& c);
    void EventLoop();
    void Turn(const std::shared_ptr<Watched>& c);
    void Rearm(const std::shared_ptr<Watched>& c);
    void EndWatched(const std::shared_ptr<Watched>& c);
    bool PeerAllowed(SOCKET s);
    void Register(SOCKET s);
    void Unregister(SOCKET s);
    // The end of a connection's serving: its removal (when registered), then its loop's end.
    void ReportEnd(SOCKET s, bool registered);
    void WorkItemDone();
    void WaitForWorkItems();
    void WaitAcceptThreadEnded();
    ISocketServerHandler* H() const { return m_handler.load(); }

    std::atomic<ISocketServerHandler*> m_handler{nullptr};
    QueueWorkItemFn m_queue;
    QueueWorkItemFn m_loopStart = nullptr;
    CSocketWrap m_listen;
    std::thread m_acceptThread;
    std::shared_ptr<AcceptState> m_acceptState;
    std::atomic<bool> m_stopping{false};
    bool m_listenerLoopback = false;

    std::mutex m_listLock;
    std::list<SOCKET> m_connections;

    std::mutex m_itemsLock;
    std::condition_variable m_itemsDone;
    int m_items = 0;  // connections whose serving has not ended

    // Events (while the accept loop runs): the poller, the connections it watches by key, the
    // turns that could not be queued yet.
    std::unique_ptr<vemo::platform::net::SocketPoller> m_poller;
    std::mutex m_watchedLock;
    std::unordered_map<uint64_t, std::shared_ptr<Watched>> m_watched;
    std::vector<std::shared_ptr<Watched>> m_unqueued;
    uint64_t m_nextKey = 1;
    std::atomic<bool> m_eventsEnd{false};
};
