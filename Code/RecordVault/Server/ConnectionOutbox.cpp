#include "Code/RecordVault/Server/ConnectionOutbox.h"

#include <system_error>

#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Platform/Net/WinSock2.h"

CConnectionOutbox::~CConnectionOutbox() { Close(); }

bool CConnectionOutbox::Write(const void* bytes, size_t count) {
    vemo::socket::SocketSendLock lock(m_socket);
    return vemo::socket::SendWhole(m_socket, bytes, count, vemo::socket::SendStallTimeout());
}

void CConnectionOutbox::Append(std::vector<char>& out, const CDataSendHelper& frame) {
    const char* data = reinterpret_cast<const char*>(frame.GetData());
    out.insert(out.end(), data, data + frame.GetLength());
}

bool CConnectionOutbox::HoldsReplyLocked() const {
    for (const SItem& item : m_queue)
        if (item.done) return true;
    return false;
}

bool CConnectionOutbox::InFlightLocked(const bool* done) const {
    for (const bool* d : m_inFlight)
        if (d == done) return true;
    return false;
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
    if (!m_sending && m_queuedBytes + frame.GetLength() <= kMaxWriteBytes && !HoldsReplyLocked()) {
        // Notices wait that the writer has not taken yet: the connection's own thread writes
        // them and the reply behind them in one write.
        frame.SealLength();
        std::vector<SItem> items(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        m_queuedBytes = 0;
        m_sending = true;
        g.unlock();
        m_replyJoined.clear();
        for (const SItem& item : items) Append(m_replyJoined, *item.frame);
        Append(m_replyJoined, frame);
        items.clear();
        bool ok = Write(m_replyJoined.data(), m_replyJoined.size());
        if (m_replyJoined.capacity() > kKeptBufferBytes) std::vector<char>().swap(m_replyJoined);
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
    m_changed.wait(g, [&] { return done || ((m_broken || m_closed) && !InFlightLocked(&done)); });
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
        // The frames waiting, up to the bytes of one write (at least one frame).
        std::vector<SItem> items;
        size_t bytes = 0;
        while (!m_queue.empty() &&
               (items.empty() || bytes + m_queue.front().frame->GetLength() <= kMaxWriteBytes)) {
            SItem item = std::move(m_queue.front());
            m_queue.pop_front();
            bytes += item.frame->GetLength();
            if (item.done) {
                m_inFlight.push_back(item.done);
            } else {
                m_queuedBytes -= item.frame->GetLength();
            }
            items.push_back(std::move(item));
        }
        m_sending = true;
        g.unlock();
        bool ok;
        if (items.size() == 1) {
            ok = Write(items[0].frame->GetData(), items[0].frame->GetLength());
        } else {
            m_joined.clear();
            for (const SItem& item : items) Append(m_joined, *item.frame);
            ok = Write(m_joined.data(), m_joined.size());
            if (m_joined.capacity() > kKeptBufferBytes) std::vector<char>().swap(m_joined);
        }
        for (SItem& item : items) item.frame.reset();
        g.lock();
        m_sending = false;
        m_inFlight.clear();
        for (const SItem& item : items)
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
