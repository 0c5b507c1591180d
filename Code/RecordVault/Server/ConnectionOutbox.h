#pragma once
// CConnectionOutbox: everything the request server writes to one connection, in order.
//
// Replies are sent by the connection's own thread, after whatever was queued before them; a
// client that does not read its replies holds up only its own connection. Notices are queued
// by any thread without blocking and written by the outbox's writer thread (started on the
// first notice). The queue is bounded: a connection whose queue would pass the bound, or whose
// peer stops taking bytes for the send stall time-out, is shut down (its receive loop then ends
// it), so a stalled client never delays the others and never makes the server hoard memory.
// Frames never interleave: one write is on the way at a time, under the socket's send lock. The
// writer sends the frames that are waiting together, whole and in order, in one write of up to
// kMaxWriteBytes (notices of a burst of adds reach a connection in a few writes, not one each),
// and a reply whose notices the writer has not taken yet writes them itself, before it, in its
// own write.
//
// Frames posted together to a connection with nothing on the way are written at once by the
// posting thread, as far as the socket takes them without waiting; the writer is woken only
// for the rest.
//
// The connection's own thread may keep the place of its next reply in the queue
// (KeepReplyPlace): frames queued afterwards wait behind that place and go out after the reply,
// so a notice that is posted before its request is answered still reaches the requester after
// the reply.
//
// Close (before the socket is closed) ends the writer; nothing is written afterwards, so a
// socket number that the system hands out again is never written by a stale outbox.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Code/RecordVault/Server/DataSendHelper.h"

class CConnectionOutbox {
public:
    static constexpr size_t kMaxQueuedBytes = 32u << 20;
    static constexpr size_t kMaxQueuedFrames = 65536;
    static constexpr size_t kMaxWriteBytes = 256u << 10;
    // The joined writes' buffers are kept up to this size.
    static constexpr size_t kKeptBufferBytes = 64u << 10;

    explicit CConnectionOutbox(SOCKET s) : m_socket(s) {}
    ~CConnectionOutbox();
    CConnectionOutbox(const CConnectionOutbox&) = delete;
    CConnectionOutbox& operator=(const CConnectionOutbox&) = delete;

    // Sets the frame's length word and sends it after every frame queued before. False when
    // the connection is closing or the send failed.
    bool SendReply(CDataSendHelper& frame);

    // Keeps the place of the next reply behind what is queued now; SendReply fills it. Only the
    // connection's own thread calls it, at most once before each reply; a place the reply never
    // fills holds every later frame back until Close.
    void KeepReplyPlace();

    // Queues a frame whose length word is set (CDataSendHelper::SealLength); the frame must not
    // change afterwards. Never blocks. False when the connection is closing, or when the queue
    // is full (the connection is then shut down).
    bool Post(std::shared_ptr<const CDataSendHelper> frame);
    // Queues the frames in order as Post does, with one wake of the writer for all of them.
    bool PostAll(const std::vector<std::shared_ptr<const CDataSendHelper>>& frames);

    // Drops what is queued, ends the writer and leaves the socket shut down.
    void Close();

private:
    struct SItem {
        std::shared_ptr<const CDataSendHelper> frame;
        bool* done = nullptr;  // a reply waiting for its turn
        bool place = false;    // the place of the next reply (no frame until SendReply fills it)

        bool Unfilled() const { return place && !frame; }
    };

    void WriterLoop();
    bool Write(const void* bytes, size_t count);
    bool InFlightLocked(const bool* done) const;
    bool HoldsReplyLocked() const;
    bool FrontReadyLocked() const { return !m_queue.empty() && !m_queue.front().Unfilled(); }
    bool WriteAroundReplyLocked(std::unique_lock<std::mutex>& g, CDataSendHelper& frame, bool& ok);
    bool QueueLocked(const std::shared_ptr<const CDataSendHelper>& frame);
    void WakeWriterLocked();
    void WriteWithoutWaitLocked(std::unique_lock<std::mutex>& g);
    static void Append(std::vector<char>& out, const CDataSendHelper& frame);
    void BreakLocked();

    const SOCKET m_socket;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<SItem> m_queue;
    size_t m_queuedBytes = 0;
    bool m_sending = false;  // a frame is being written
    std::vector<bool*> m_inFlight;  // the replies the writer is writing
    std::vector<char> m_joined;       // the writer's frames of one write
    std::vector<char> m_replyJoined;  // the reply thread's
    bool m_closed = false;
    bool m_broken = false;   // a send failed or the queue overflowed
    std::thread m_writer;
};
