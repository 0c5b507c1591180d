#include "Code/RecordVault/Server/ConnectionOutbox.h"

#include <system_error>

#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Platform/Net/SocketExtras.h"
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

void CConnectionOutbox::KeepReplyPlace() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_closed || m_broken) return;
    for (const SItem& item : m_queue)
        if (item.Unfilled()) return;
    m_queue.push_back(SItem{nullptr, nullptr, true});
}

// With no write on the way and no other reply waiting: takes the frames queued before the
// reply (its place, or the queue's end), the reply and the frames queued behind its place, up
// to the bytes of one write, and writes them on the calling thread. False (nothing taken) when
// the frames before the reply do not fit into one write.
bool CConnectionOutbox::WriteAroundReplyLocked(std::unique_lock<std::mutex>& g, CDataSendHelper& frame, bool& ok) {
    size_t ahead = 0, bytes = frame.GetLength();
    for (const SItem& item : m_queue) {
        if (item.Unfilled()) break;
        bytes += item.frame->GetLength();
        ++ahead;
    }
    if (bytes > kMaxWriteBytes) return false;
    std::vector<SItem> before, after;
    for (; ahead > 0; --ahead) {
        before.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
        m_queuedBytes -= before.back().frame->GetLength();
    }
    if (!m_queue.empty() && m_queue.front().Unfilled()) {
        m_queue.pop_front();
        while (!m_queue.empty() && !m_queue.front().done &&
               bytes + m_queue.front().frame->GetLength() <= kMaxWriteBytes) {
            bytes += m_queue.front().frame->GetLength();
            m_queuedBytes -= m_queue.front().frame->GetLength();
            after.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
    }
    m_sending = true;
    g.unlock();
    m_replyJoined.clear();
    for (const SItem& item : before) Append(m_replyJoined, *item.frame);
    Append(m_replyJoined, frame);
    for (const SItem& item : after) Append(m_replyJoined, *item.frame);
    before.clear();
    after.clear();
    ok = Write(m_replyJoined.data(), m_replyJoined.size());
    if (m_replyJoined.capacity() > kKeptBufferBytes) std::vector<char>().swap(m_replyJoined);
    g.lock();
    m_sending = false;
    if (!ok && !m_closed) BreakLocked();
    m_changed.notify_all();
    return true;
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
    frame.SealLength();
    bool ok = false;
    // Frames wait that the writer has not taken yet: the connection's own thread writes them
    // and the reply in one write.
    if (!m_sending && !HoldsReplyLocked() && WriteAroundReplyLocked(g, frame, ok)) return ok;
    // Behind queued frames: the writer sends it in its turn, in its place if one was kept.
    bool done = false;
    const std::shared_ptr<const CDataSendHelper> held(&frame, [](const CDataSendHelper*) {});
    auto place = m_queue.begin();
    while (place != m_queue.end() && !place->Unfilled()) ++place;
    if (place != m_queue.end()) {
        place->frame = held;
        place->done = &done;
    } else {
        m_queue.push_back(SItem{held, &done});
    }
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

void CConnectionOutbox::WakeWriterLocked() {
    // Frames behind a reply's empty place wait for that reply, whose thread writes them.
    if (!m_sending && FrontReadyLocked()) m_changed.notify_all();
}

bool CConnectionOutbox::QueueLocked(const std::shared_ptr<const CDataSendHelper>& frame) {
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
    m_queue.push_back(SItem{frame, nullptr});
    return true;
}

bool CConnectionOutbox::Post(std::shared_ptr<const CDataSendHelper> frame) {
    if (!frame) return false;
    std::lock_guard<std::mutex> g(m_lock);
    if (!QueueLocked(frame)) return false;
    WakeWriterLocked();
    return true;
}

bool CConnectionOutbox::PostAll(const std::vector<std::shared_ptr<const CDataSendHelper>>& frames) {
    std::unique_lock<std::mutex> g(m_lock);
    const bool idle = !m_sending && m_queue.empty();
    bool queued = false;
    for (const auto& frame : frames) {
        if (!frame) continue;
        if (!QueueLocked(frame)) return false;
        queued = true;
    }
    if (!queued) return true;
    if (idle) {
        WriteWithoutWaitLocked(g);
    } else {
        WakeWriterLocked();
    }
    return !m_broken;
}

void CConnectionOutbox::WriteWithoutWaitLocked(std::unique_lock<std::mutex>& g) {
    // The frames, up to the bytes of one write (all of them notices: nothing else was queued).
    std::vector<std::shared_ptr<const CDataSendHelper>> items;
    size_t bytes = 0;
    while (!m_queue.empty() && !m_queue.front().done && !m_queue.front().place &&
           (items.empty() || bytes + m_queue.front().frame->GetLength() <= kMaxWriteBytes)) {
        items.push_back(std::move(m_queue.front().frame));
        m_queue.pop_front();
        bytes += items.back()->GetLength();
        m_queuedBytes -= items.back()->GetLength();
    }
    m_sending = true;
    g.unlock();
    std::vector<char> joined;
    const char* data = reinterpret_cast<const char*>(items.front()->GetData());
    if (items.size() > 1) {
        joined.reserve(bytes);
        for (const auto& item : items) Append(joined, *item);
        data = joined.data();
    }
    long sent;
    {
        vemo::socket::SocketSendLock lock(m_socket);
        sent = vemo::platform::net::SendNoWait(m_socket, data, bytes);
    }
    std::shared_ptr<CDataSendHelper> rest;
    if (sent >= 0 && static_cast<size_t>(sent) < bytes) {
        // The socket took part of it: the writer sends the rest first.
        const DWORD left = static_cast<DWORD>(bytes - static_cast<size_t>(sent));
        rest = std::make_shared<CDataSendHelper>(left);
        rest->WriteBytes(data + sent, left);
        if (rest->GetLength() != left) {
            rest.reset();
            sent = -1;
        }
    }
    items.clear();
    g.lock();
    m_sending = false;
    if (sent < 0) {
        if (!m_closed) BreakLocked();
    } else if (rest) {
        m_queuedBytes += rest->GetLength();
        m_queue.push_front(SItem{std::move(rest), nullptr});
    }
    // The writer, for the rest or for what was queued meanwhile (a reply among it waits too).
    if (!m_queue.empty()) m_changed.notify_all();
}

void CConnectionOutbox::WriterLoop() {
    std::unique_lock<std::mutex> g(m_lock);
    for (;;) {
        m_changed.wait(g, [&] { return m_closed || (!m_broken && !m_sending && FrontReadyLocked()); });
        if (m_closed) return;
        // The frames waiting before any reply's place still empty, up to the bytes of one
        // write (at least one frame).
        std::vector<SItem> items;
        size_t bytes = 0;
        while (FrontReadyLocked() &&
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
