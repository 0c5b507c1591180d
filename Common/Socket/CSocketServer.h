#pragma once
// CSocketServer: the TCP server of every local server. One listening CSocketWrap, an accept
// thread, and one system-pool work item per connection running that connection's receive
// loop; everything is reported to one ISocketServerHandler.
//
// Accounts: a connection to a server listening on a loopback address, or coming from one, is
// served only when its peer belongs to this process's account or to root (read from the
// kernel, see Platform/Net/SocketExtras.h); other connections are closed at once and logged,
// without any callback.
//
// Stopping: the listening socket is shut down, the accept loop shuts down every open
// connection (each receive loop closes its own socket, after removing it from the list), and
// waits for every receive loop to end before OnAcceptThreadEnd. So once Stop has seen the
// accept thread end, no callback of this server runs any more.

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "Common/Socket/CSocketWrap.h"
#include "Common/Socket/SocketHandlers.h"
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
    void SetWorkQueue(QueueWorkItemFn queue) { m_queue = queue ? queue : &QueueUserWorkItem; }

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

    static DWORD WINAPI ConnectionWorkItem(LPVOID context);
    void AcceptLoop();
    void ServeConnection(SOCKET s);
    bool QueueConnection(SOCKET s);
    bool PeerAllowed(SOCKET s);
    void Register(SOCKET s);
    void Unregister(SOCKET s);
    void WorkItemDone();
    void WaitForWorkItems();
    void WaitAcceptThreadEnded();
    ISocketServerHandler* H() const { return m_handler.load(); }

    std::atomic<ISocketServerHandler*> m_handler{nullptr};
    QueueWorkItemFn m_queue;
    CSocketWrap m_listen;
    std::thread m_acceptThread;
    std::shared_ptr<AcceptState> m_acceptState;
    std::atomic<bool> m_stopping{false};
    bool m_listenerLoopback = false;

    std::mutex m_listLock;
    std::list<SOCKET> m_connections;

    std::mutex m_itemsLock;
    std::condition_variable m_itemsDone;
    int m_items = 0;  // connection work items queued or running
};
