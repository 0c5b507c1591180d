#include "Code/RecordVault/Server/ConnectionOutbox.h"

#include <system_error>

#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Platform/Net/WinSock2.h"

CConnectionOutbox::~CConnectionOutbox() { Close(); }

bool CConnectionOutbox::Write(const CDataSendHelper& frame) {
    vemo::socket::SocketSendLock lock(m_socket);
    return vemo::socket::SendWhole(m_socket, frame.GetData(), frame.GetLength(),
                                   vemo::socket::SendStallTimeout());
}

void CConnectionOutbox::BreakLocked() {
    m_broken = true;
    m_queue.clear();
    m_queuedBytes = 0;
    shutdown(m_socket, SD_BOTH);
    m_changed.notify_all();
}

bool CConnectionOutbox::SendReply(CDataSendHelper& frame) {
    std::unique_lock<std::mutex> g(m_lock);
    if (m_closed || m_broken) return false;
    if (!m_sending && m_queue.empty()) {
        // Nothing ahead of it: the connection's own thread writes it.
        m_sending = true;
        g.unlock();
        bool ok = frame.SendTo(m_socket);
        g.lock();
        m_sending = false;
        if (!ok && !m_closed) BreakLocked();
        m_changed.notify_all();
        return ok;
    }
    // Behind queued notices: the writer sends it in its turn.
    frame.SealLength();
    bool done = false;
    m_queue.push_back(SItem{std::shared_ptr<const CDataSendHelper>(&frame, [](const CDataSendHelper*) {}), &done});
    m_changed.notify_all();
    // Once the writer holds the frame, only its end of the write releases the caller.
    m_changed.wait(g, [&] { return done || ((m_broken || m_closed) && m_inFlight != &done); });
    if (!done) {
        // Dropped before its turn (BreakLocked empties the queue; this covers the rest).
        for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
            if (it->done == &done) {
                m_queue.erase(it);
                break;
            }
        }
        return false;
    }
    return !m_broken;
}

bool CConnectionOutbox::Post(std::shared_ptr<const CDataSendHelper> frame) {
    if (!frame) return false;
    std::lock_guard<std::mutex> g(m_lock);
    if (m_closed || m_broken) return false;
    size_t bytes = frame->GetLength();
    if (m_queue.size() >= kMaxQueuedFrames || m_queuedBytes + bytes > kMaxQueuedBytes) {
        CXLOG_WARN(L"connection %d takes no notices any more (%u frames, %u bytes waiting); it is closed",
                   static_cast<int>(m_socket), static_cast<unsigned>(m_queue.size()),
                   static_cast<unsigned>(m_queuedBytes));
        BreakLocked();
        return false;
    }
    if (!m_writer.joinable()) {
        try {
            m_writer = std::thread([this] { WriterLoop(); });
        } catch (const std::system_error&) {
            CXLOG_ERR(L"no writer thread for connection %d; it is closed", static_cast<int>(m_socket));
            BreakLocked();
            return false;
        }
    }
    m_queuedBytes += bytes;
    m_queue.push_back(SItem{std::move(frame), nullptr});
    m_changed.notify_all();
    return true;
}

void CConnectionOutbox::WriterLoop() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_changed.wait(g, [&] { return m_closed || (!m_broken && !m_sending && !m_queue.empty()); });
        if (m_closed) return;
        SItem item = std::move(m_queue.front());
        m_queue.pop_front();
        if (!item.done) m_queuedBytes -= item.frame->GetLength();
        m_sending = true;
        m_inFlight = item.done;
        g.unlock();
        bool ok = Write(*item.frame);
        item.frame.reset();
        g.lock();
        m_sending = false;
        m_inFlight = nullptr;
        if (item.done) *item.done = true;
        if (!ok && !m_closed) BreakLocked();
        m_changed.notify_all();
    }
}

void CConnectionOutbox::Close() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_closed) return;
        m_closed = true;
        m_queue.clear();
        m_queuedBytes = 0;
        m_changed.notify_all();
    }
    // A writer blocked in a send returns at once.
    shutdown(m_socket, SD_BOTH);
    if (m_writer.joinable()) {
        if (m_writer.get_id() == std::this_thread::get_id()) {
            m_writer.detach();
        } else {
            m_writer.join();
        }
    }
}
