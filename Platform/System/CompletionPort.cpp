#include "Platform/System/CompletionPort.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Platform/System/Handle.h"

namespace vemo::platform {
namespace {

struct Packet {
    DWORD bytes;
    ULONG_PTR key;
    LPOVERLAPPED overlapped;
};

class CompletionPortObject : public KernelObject {
public:
    bool Post(const Packet& p) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_closed) return false;
            m_packets.push_back(p);
        }
        m_ready.notify_one();
        return true;
    }

    // 0 with a packet, else the error to report.
    DWORD Take(Packet& out, DWORD ms) {
        std::unique_lock<std::mutex> g(m_lock);
        auto ready = [this] { return m_closed || !m_packets.empty(); };
        if (ms == INFINITE) {
            m_ready.wait(g, ready);
        } else if (!m_ready.wait_for(g, std::chrono::milliseconds(ms), ready)) {
            return WAIT_TIMEOUT;
        }
        if (m_closed) return ERROR_ABANDONED_WAIT_0;
        out = m_packets.front();
        m_packets.pop_front();
        return 0;
    }

    void OnClose() override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_closed = true;
            m_packets.clear();
        }
        m_ready.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<Packet> m_packets;
    bool m_closed = false;
};

}  // namespace
}  // namespace vemo::platform

using namespace vemo::platform;

HANDLE CreateIoCompletionPort(HANDLE FileHandle, HANDLE ExistingCompletionPort, ULONG_PTR,
                              DWORD) {
    if (FileHandle != INVALID_HANDLE_VALUE || ExistingCompletionPort != nullptr) {
        SetLastErrorValue(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE h = MakeHandle(new CompletionPortObject());
    SetLastErrorValue(ERROR_SUCCESS);
    return h;
}

BOOL PostQueuedCompletionStatus(HANDLE CompletionPort, DWORD dwNumberOfBytesTransferred,
                                ULONG_PTR dwCompletionKey, LPOVERLAPPED lpOverlapped) {
    auto* port = AcquireAs<CompletionPortObject>(CompletionPort);
    if (!port) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool ok = port->Post({dwNumberOfBytesTransferred, dwCompletionKey, lpOverlapped});
    port->Release();
    if (!ok) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetQueuedCompletionStatus(HANDLE CompletionPort, LPDWORD lpNumberOfBytesTransferred,
                               PULONG_PTR lpCompletionKey, LPOVERLAPPED* lpOverlapped,
                               DWORD dwMilliseconds) {
    if (lpOverlapped) *lpOverlapped = nullptr;
    auto* port = AcquireAs<CompletionPortObject>(CompletionPort);
    if (!port) {
        SetLastErrorValue(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Packet p{};
    DWORD err = port->Take(p, dwMilliseconds);
    port->Release();
    if (err != 0) {
        SetLastErrorValue(err);
        return FALSE;
    }
    if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = p.bytes;
    if (lpCompletionKey) *lpCompletionKey = p.key;
    if (lpOverlapped) *lpOverlapped = p.overlapped;
    return TRUE;
}
