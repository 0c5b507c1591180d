/*
 * Listens on one socket and passes what arrives to the handler that H() returns. Start runs
 * AcceptLoop on a thread of its own. A stream server checks each accepted peer and then serves it
 * either by short turns on pool threads, prompted by EventLoop, or by a ServeConnection loop that
 * holds one work item for the connection's whole life; a datagram server runs ServeConnection on
 * the accept thread itself. m_items counts the stream connections being served in either way. Stop
 * sets m_stopping and shuts the listener down; AcceptLoop then shuts down the connections and
 * waits for that count to reach zero.
 */
#include "Common/Socket/CSocketServer.h"

#include <chrono>
#include <exception>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Error.h"

namespace {

constexpr DWORD kReceiveBlock = 2048;
// What one turn of a connection served by events reads at most before the others get theirs.
constexpr DWORD kTurnBytes = 64 * 1024;
// How soon a turn that could not be queued is queued again.
constexpr DWORD kRequeueMs = 50;

// The server whose connection loop runs on this thread (Stop from inside a loop must not
// wait for that loop).
thread_local const CSocketServer* t_servingServer = nullptr;

// Accept errors that concern one connection only; any other would repeat at once (no
// descriptors or memory left, a broken listening socket), so the loop pauses after it.
bool IsConnectionOnlyError(DWORD e) { return e == WSAECONNABORTED || e == WSAECONNRESET; }

}  // namespace

// A datagram socket has no single peer, so errors about one host or route leave it in use and only
// the first two cases end it. WSAECONNRESET, for example, gives true for a stream and false for a
// datagram socket.
bool IsConnectionEndingError(DWORD error, bool stream) {
    switch (error) {
        case WSAENOTSOCK:
        case WSAENETDOWN:
            return true;
        case WSAENETUNREACH:
        case WSAENETRESET:
        case WSAECONNABORTED:
        case WSAECONNRESET:
        case WSAESHUTDOWN:
        case WSAEHOSTDOWN:
        case WSAEHOSTUNREACH:
            return stream;
        default:
            return false;
    }
}

CSocketServer::CSocketServer() : m_queue(&QueueUserWorkItem) {}

CSocketServer::~CSocketServer() {
    // Stop joins the accept thread, but returns at once when an earlier Stop gave up waiting and
    // detached it; the second wait covers that thread, which still uses this object. This must not
    // run on one of the server's own threads, as it would wait for itself.
    Stop(INFINITE);
    WaitAcceptThreadEnded();
}

bool CSocketServer::IsRunning() const { return m_listen.IsOpen(); }

bool CSocketServer::Start(LPCWSTR host, LPCWSTR port, int family, int type, DWORD flags) {
    vemo::platform::net::RaiseOpenFileLimit();
    if (m_listen.IsOpen() || m_acceptThread.joinable()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (!m_listen.CreateSocket(host, port, family, type, flags)) return false;
    m_listenerLoopback = vemo::platform::net::IsLoopbackBound(m_listen.GetSocket());
    m_stopping.store(false);
    // The thread holds its own reference, so the lock and the condition variable outlive the
    // server even if it is destroyed as soon as done is seen.
    auto state = std::make_shared<AcceptState>();
    m_acceptState = state;
    try {
        m_acceptThread = std::thread([this, state] {
            AcceptLoop();
            std::lock_guard<std::mutex> g(state->lock);
            // Stop sets closeListener under this same lock, and only when it has not seen done, so
            // exactly one side closes the listener.
            if (state->closeListener) m_listen.Close();
            state->done = true;
            // Nothing of this server is touched after this point.
            state->ended.notify_all();
        });
    } catch (const std::exception& e) {
        CXLOG_ERR(L"no accept thread: %hs", e.what());
        m_listen.Close();
        m_acceptState.reset();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

void CSocketServer::Stop(DWORD waitMs) {
    if (!m_acceptThread.joinable()) {
        // Without a state no thread is using the listener. A state that remains belongs to a
        // detached thread, which closes the listener itself.
        if (!m_acceptState) m_listen.Close();
        return;
    }
    m_stopping.store(true);
    // Wakes the blocked accept; the descriptor stays open until the accept thread is done
    // with it, so no other file can take its number meanwhile.
    shutdown(m_listen.GetSocket(), SD_BOTH);

    std::shared_ptr<AcceptState> state = m_acceptState;
    bool ended;
    // A pool thread serving a connection is known by t_servingServer; the thread id covers the
    // accept thread, which runs callbacks without setting it.
    const bool ownThread =
        t_servingServer == this || std::this_thread::get_id() == m_acceptThread.get_id();
    {
        std::unique_lock<std::mutex> g(state->lock);
        if (ownThread) {
            // Called from this server's own callbacks (the accept thread, or a connection loop
            // the accept thread waits for): the thread cannot end before this call returns.
            ended = state->done;
        } else if (waitMs == INFINITE) {
            state->ended.wait(g, [&] { return state->done; });
            ended = true;
        } else {
            ended = state->ended.wait_for(g, std::chrono::milliseconds(waitMs),
                                          [&] { return state->done; });
        }
        if (!ended) state->closeListener = true;
    }
    if (ended) {
        m_acceptThread.join();
        m_listen.Close();
        m_acceptState.reset();
    } else {
        if (!ownThread)
            CXLOG_ERR(L"accept thread of socket %d did not end in time; left to finish on its own",
                      static_cast<int>(m_listen.GetSocket()));
        m_acceptThread.detach();
    }
}

void CSocketServer::WaitAcceptThreadEnded() {
    std::shared_ptr<AcceptState> state = m_acceptState;
    if (!state) return;
    std::unique_lock<std::mutex> g(state->lock);
    state->ended.wait(g, [&] { return state->done; });
}

void CSocketServer::AddConnection(SOCKET s) {
    std::lock_guard<std::mutex> g(m_listLock);
    m_connections.push_back(s);
}

// Takes the lock under which AcceptLoop shuts down the listed sockets once m_stopping is set. A
// socket is therefore either in the list by then, or added later and finds the flag true here.
void CSocketServer::Register(SOCKET s) {
    std::lock_guard<std::mutex> g(m_listLock);
    m_connections.push_back(s);
    // A connection whose loop starts after the stop began is ended at once, like the others.
    if (m_stopping.load()) shutdown(s, SD_BOTH);
}

void CSocketServer::Unregister(SOCKET s) {
    std::lock_guard<std::mutex> g(m_listLock);
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (*it == s) {
            m_connections.erase(it);
            break;
        }
    }
}

// Admits a peer by account: if this process runs under uid 1000, peers of uid 1000 and 0 pass and
// 1001 is refused. A remote peer passes only if the listener is not bound to loopback and the peer
// is not on loopback either. Everything else is logged and refused.
bool CSocketServer::PeerAllowed(SOCKET s) {
    namespace net = vemo::platform::net;
    long uid = net::PeerUid(s);
    if (uid >= 0 && (uid == net::CurrentUid() || uid == 0)) return true;
    if (uid == net::kPeerRemote && !m_listenerLoopback && !net::IsLoopbackPeer(s)) {
        return true;  // a remote peer of a server that listens beyond loopback
    }
    if (uid >= 0) {
        CXLOG_WARN(L"connection %d refused: its peer belongs to uid %ld, not to this account",
                   static_cast<int>(s), uid);
    } else {
        CXLOG_WARN(L"connection %d refused: the account of its peer cannot be told",
                   static_cast<int>(s));
    }
    return false;
}

bool CSocketServer::QueueConnection(SOCKET s) {
    auto* record = new WorkRecord{this, s};
    {
        // Counted before queueing, because the work item may run and call WorkItemDone before
        // queue returns.
        std::lock_guard<std::mutex> g(m_itemsLock);
        ++m_items;
    }
    ULONG flags = WT_EXECUTELONGFUNCTION;
    WT_SET_MAX_THREADPOOL_THREADS(flags, 50);
    const QueueWorkItemFn queue = m_loopStart ? m_loopStart : m_queue;
    if (queue(&CSocketServer::ConnectionWorkItem, record, flags)) return true;
    // The record was not handed over, so it is freed here and the count taken back; the error is
    // saved first because these calls may change it. The caller still owns the socket.
    DWORD e = GetLastError();
    delete record;
    WorkItemDone();
    SetLastError(e);
    return false;
}

void CSocketServer::WorkItemDone() {
    // Notifies under the lock, so a waiter, after which the server may be destroyed, cannot go on
    // before this call is done with the condition variable.
    std::lock_guard<std::mutex> g(m_itemsLock);
    --m_items;
    m_itemsDone.notify_all();
}

void CSocketServer::WaitForWorkItems() {
    std::unique_lock<std::mutex> g(m_itemsLock);
    m_itemsDone.wait(g, [&] { return m_items == 0; });
}

DWORD WINAPI CSocketServer::ConnectionWorkItem(LPVOID context) {
    auto* record = static_cast<WorkRecord*>(context);
    CSocketServer* server = record->server;
    SOCKET s = record->socket;
    delete record;
    const CSocketServer* outer = t_servingServer;
    t_servingServer = server;
    try {
        server->ServeConnection(s);
    } catch (...) {
        CXLOG_ERR(L"the work item of connection %d ended by an exception: %s", static_cast<int>(s),
                  vemo::platform::CaughtExceptionText().c_str());
    }
    t_servingServer = outer;
    // Comes last: once the count is zero, the accept thread can end and the server may be
    // destroyed.
    server->WorkItemDone();
    return 0;
}

void CSocketServer::AcceptLoop() {
    CSocketWrap& server = m_listen;
    SOCKET listening = server.GetSocket();
    int type = server.GetSocketType();
    if (auto* h = H()) h->OnAcceptThreadStart(server);
    if (type == SOCK_STREAM) {
        std::thread events;
        // With m_loopStart set, connections go through QueueConnection. Otherwise they are served
        // by events, unless the poller or its thread cannot be had: then m_poller is reset and
        // QueueConnection is used after all.
        if (!m_loopStart) {
            m_poller = std::make_unique<vemo::platform::net::SocketPoller>();
            m_eventsEnd.store(false);
            try {
                if (m_poller->IsOpen()) events = std::thread([this] { EventLoop(); });
            } catch (const std::exception& e) {
                CXLOG_ERR(L"no event thread (%hs): each connection gets a receive loop of its own", e.what());
            }
            if (!events.joinable()) m_poller.reset();
        }
        while (!m_stopping.load()) {
            SOCKET c = CSocketWrap::AcceptConnection(listening);
            if (m_stopping.load()) {
                if (c != INVALID_SOCKET) CSocketWrap::CloseConnection(c);
                break;
            }
            if (c == INVALID_SOCKET) {
                DWORD e = GetLastError();
                if (auto* h = H()) h->OnConnectionFailure(server, INVALID_SOCKET);
                if (!IsConnectionOnlyError(e))
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                continue;
            }
            if (!PeerAllowed(c)) {
                CSocketWrap::CloseConnection(c);
                continue;
            }
            // Once either call succeeds, the work item or the turns own the socket and close it;
            // only on failure is it closed here.
            if (!(m_poller ? WatchConnection(c) : QueueConnection(c))) {
                if (auto* h = H()) h->OnConnectionFailure(server, c);
                CSocketWrap::CloseConnection(c);
            }
        }
        // Ends every open connection; whoever serves each removes and closes its socket.
        {
            std::lock_guard<std::mutex> g(m_listLock);
            for (SOCKET s : m_connections) shutdown(s, SD_BOTH);
        }
        // The event thread must still run during this wait: a watched connection that was shut
        // down gets its last turn through it, and that turn lowers the count.
        WaitForWorkItems();
        if (events.joinable()) {
            m_eventsEnd.store(true);
            m_poller->Wake();
            events.join();
        }
        // No turn and no event thread is left to use the poller by now.
        m_poller.reset();
        std::lock_guard<std::mutex> g(m_watchedLock);
        m_watched.clear();
        m_unqueued.clear();
    } else {
        ServeConnection(listening);
    }
    if (auto* h = H()) h->OnAcceptThreadEnd(server);
}

void CSocketServer::ServeConnection(SOCKET s) {
    CSocketWrap& server = m_listen;
    std::vector<BYTE> buffer(kReceiveBlock);
    CSocketWrap connection;
    connection.Attach(s);
    int type = connection.GetSocketType();
    bool stream = type != SOCK_DGRAM;
    bool registered = false;
    try {
        if (auto* h = H()) h->OnConnectionLoopStart(server);
        if (stream) {
            Register(s);
            registered = true;
            if (auto* h = H()) h->OnAddConnection(server, s);
        }
        SockAddrStore sender;
        while (connection.IsOpen()) {
            int n = connection.Receive(buffer.data(), kReceiveBlock, stream ? nullptr : &sender,
                                       INFINITE);
            if (n > 0) {
                if (auto* h = H()) h->OnBytesReceived(server, buffer.data(), static_cast<DWORD>(n), s);
                continue;
            }
            DWORD code = GetLastError();
            if (IsConnectionEndingError(code, stream)) {
                if (auto* h = H()) h->OnConnectionClosed(server);
                break;
            }
            // A datagram server's socket was shut down by Stop.
            if (!stream && m_stopping.load()) break;
            if (auto* h = H()) h->OnConnectionError(server, code);
        }
    } catch (...) {
        // A frame that could not be read (the record stream's error) or any other failure of
        // its handler ends the connection.
        CXLOG_ERR(L"exception in the receive loop of connection %d: %s", static_cast<int>(s),
                  vemo::platform::CaughtExceptionText().c_str());
    }
    if (!stream) connection.Detach();  // the listening socket stays open
    // Must come before Close: once the descriptor is free, its number can go to a new connection,
    // which a stale list entry would then name.
    ReportEnd(s, stream && registered);
    connection.Close();
}

// Each callback has its own try block, so a throw in the first does not skip the second, and
// neither keeps the callers from closing the socket.
void CSocketServer::ReportEnd(SOCKET s, bool registered) {
    CSocketWrap& server = m_listen;
    if (registered) {
        Unregister(s);
        try {
            if (auto* h = H()) h->OnRemoveConnection(server, s);
        } catch (...) {
            CXLOG_ERR(L"removing connection %d failed: %s", static_cast<int>(s),
                      vemo::platform::CaughtExceptionText().c_str());
        }
    }
    try {
        if (auto* h = H()) h->OnConnectionLoopEnd(server);
    } catch (...) {
        CXLOG_ERR(L"the end of connection %d failed: %s", static_cast<int>(s),
                  vemo::platform::CaughtExceptionText().c_str());
    }
}

// ---- connections served by events ----------------------------------------------------------

bool CSocketServer::WatchConnection(SOCKET s) {
    // The key, not the socket number, names the connection to the poller: numbers are reused after
    // a close, while each connection takes a new key, so a late event of an ended one finds
    // nothing in m_watched.
    auto c = std::make_shared<Watched>();
    c->socket = s;
    {
        std::lock_guard<std::mutex> g(m_watchedLock);
        c->key = m_nextKey++;
        m_watched.emplace(c->key, c);
    }
    {
        // One count stands for the connection's whole life and is taken back by EndWatched; single
        // turns are not counted.
        std::lock_guard<std::mutex> g(m_itemsLock);
        ++m_items;
    }
    // Its first turn starts it.
    if (QueueTurn(c)) return true;
    const DWORD e = GetLastError();
    {
        std::lock_guard<std::mutex> g(m_watchedLock);
        m_watched.erase(c->key);
    }
    WorkItemDone();
    SetLastError(e);
    return false;
}

bool CSocketServer::QueueTurn(const std::shared_ptr<Watched>& c) {
    auto* record = new EventRecord{this, c};
    ULONG flags = WT_EXECUTELONGFUNCTION;
    WT_SET_MAX_THREADPOOL_THREADS(flags, 50);
    if (m_queue(&CSocketServer::EventWorkItem, record, flags)) return true;
    delete record;
    return false;
}

DWORD WINAPI CSocketServer::EventWorkItem(LPVOID context) {
    auto* record = static_cast<EventRecord*>(context);
    CSocketServer* server = record->server;
    std::shared_ptr<Watched> c = std::move(record->connection);
    delete record;
    const CSocketServer* outer = t_servingServer;
    t_servingServer = server;
    server->Turn(c);
    // After Turn only the thread's own mark is touched, because the turn may have ended the last
    // connection the server was waiting for.
    t_servingServer = outer;
    return 0;
}

void CSocketServer::EventLoop() {
    std::vector<uint64_t> ready;
    bool refusedLogged = false;
    while (!m_eventsEnd.load()) {
        ready.clear();
        bool retry;
        {
            // While refused turns wait to be queued again, the poller's wait is limited to 50 ms;
            // otherwise it lasts until an event or Wake.
            std::lock_guard<std::mutex> g(m_watchedLock);
            retry = !m_unqueued.empty();
        }
        if (m_poller->Wait(ready, retry ? kRequeueMs : INFINITE) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kRequeueMs));
            continue;
        }
        std::vector<std::shared_ptr<Watched>> turns;
        {
            std::lock_guard<std::mutex> g(m_watchedLock);
            turns.swap(m_unqueued);
            for (uint64_t key : ready) {
                auto it = m_watched.find(key);
                if (it != m_watched.end()) turns.push_back(it->second);
            }
        }
        for (const auto& c : turns) {
            if (QueueTurn(c)) continue;
            // Its bytes wait in the socket: the turn is queued again in a moment.
            if (!refusedLogged)
                CXLOG_WARN(L"no work item for connection %d now (error %u): queued again shortly",
                           static_cast<int>(c->socket), static_cast<unsigned>(GetLastError()));
            refusedLogged = true;
            std::lock_guard<std::mutex> g(m_watchedLock);
            m_unqueued.push_back(c);
        }
    }
}

void CSocketServer::Turn(const std::shared_ptr<Watched>& c) {
    CSocketWrap& server = m_listen;
    const SOCKET s = c->socket;
    try {
        // The first turn reads nothing: it announces the connection from a pool thread and then
        // has the socket watched. Bytes already waiting are read in a later turn.
        if (!c->started) {
            c->started = true;
            if (auto* h = H()) h->OnConnectionLoopStart(server);
            Register(s);
            c->registered = true;
            if (auto* h = H()) h->OnAddConnection(server, s);
            return Rearm(c);
        }
        BYTE buffer[kReceiveBlock];
        // With full blocks of 2048 bytes the loop ends after 32 receives (65536 bytes); the rest
        // stays in the socket for the next turn, so other connections can have theirs.
        for (DWORD taken = 0; taken < kTurnBytes;) {
            const long n = vemo::platform::net::ReceiveNoWait(s, buffer, kReceiveBlock);
            if (n > 0) {
                if (auto* h = H()) h->OnBytesReceived(server, buffer, static_cast<DWORD>(n), s);
                taken += static_cast<DWORD>(n);
                continue;
            }
            // A receive of nothing: the peer has closed.
            const DWORD code = n == 0 ? static_cast<DWORD>(WSAECONNRESET) : GetLastError();
            if (code == WSAEWOULDBLOCK) break;
            if (IsConnectionEndingError(code, true)) {
                if (auto* h = H()) h->OnConnectionClosed(server);
                return EndWatched(c);
            }
            if (auto* h = H()) h->OnConnectionError(server, code);
            break;  // read again at its next turn
        }
    } catch (...) {
        // A frame that could not be read (the record stream's error) or any other failure of
        // its handler ends the connection.
        CXLOG_ERR(L"exception while serving connection %d: %s", static_cast<int>(s),
                  vemo::platform::CaughtExceptionText().c_str());
        return EndWatched(c);
    }
    Rearm(c);
}

void CSocketServer::Rearm(const std::shared_ptr<Watched>& c) {
    // The last step of a turn: once watched, the connection can get its next turn on another
    // thread, so nothing of it is touched afterwards. If watching fails, no event would come and
    // WaitForWorkItems would never finish, so the connection is ended.
    if (m_poller->Watch(c->socket, c->key)) return;
    CXLOG_ERR(L"connection %d cannot be watched (error %u): it ends", static_cast<int>(c->socket),
              static_cast<unsigned>(GetLastError()));
    EndWatched(c);
}

// The order matters: the poller and the connection list drop the socket while its number is still
// this connection's, and only then is it closed. WorkItemDone comes last, because at zero
// AcceptLoop goes on to release m_poller.
void CSocketServer::EndWatched(const std::shared_ptr<Watched>& c) {
    const SOCKET s = c->socket;
    m_poller->Forget(s);
    ReportEnd(s, c->registered);
    CSocketWrap::CloseConnection(s);
    {
        std::lock_guard<std::mutex> g(m_watchedLock);
        m_watched.erase(c->key);
    }
    WorkItemDone();
}
