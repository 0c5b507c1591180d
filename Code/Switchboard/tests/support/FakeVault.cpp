/*
 * Scripted data server for tests: it splits incoming bytes into request frames, records each
 * request, and answers by request id. Received bytes pass from a per-connection helper to
 * OnFullDataReceived and on to Handle, which replies through Answer and sends notices through
 * SendToRegistered; both end in Write. The mutex m guards connections, registrations, canned
 * replies, the gate and the recorded history, while m_queueLock guards the replies held back for
 * reordering. Neither lock is held while sending, so a slow peer does not block the recorders or
 * the queue. FlushLoop runs on its own thread from construction to destruction, independent of
 * Start and Stop.
 */
#include "Code/Switchboard/tests/support/FakeVault.h"

#include <algorithm>
#include <chrono>

#include "Common/Socket/SocketSend.h"
#include "Common/Stream/RecordCodec.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Sync.h"

namespace switchboardtest {

// Overwrites the first four bytes with the length of what follows them, so a 16-byte buffer gets
// the prefix 12. The cursor then goes back to the end, where further writes belong.
std::vector<BYTE> FrameWriter::Bytes() {
    DWORD len = m_buf.GetLength();
    m_buf.SetCursor(0);
    m_buf.WriteInt32(static_cast<int32_t>(len - 4));
    m_buf.SetCursor(len);
    return std::vector<BYTE>(m_buf.GetData(), m_buf.GetData() + len);
}

// Yields bare field bytes without a length prefix, ready to be the tail of a reply or notice
// frame.
std::vector<BYTE> Payload(const std::function<void(CMsgBuffer&)>& write) {
    CMsgBuffer b(256, true);
    write(b);
    return std::vector<BYTE>(b.GetData(), b.GetData() + b.GetLength());
}

std::vector<BYTE> ReplyFrame(int32_t id, int32_t result, int32_t seq, const std::vector<BYTE>& outputs) {
    return FrameWriter().Int(id).Int(result).Int(seq).Raw(outputs).Bytes();
}

// Same layout as a reply, except that the third integer holds a client kind where a reply holds
// the sequence number.
std::vector<BYTE> NoticeFrame(int32_t id, const std::vector<BYTE>& payload, int32_t result, int32_t kind) {
    return FrameWriter().Int(id).Int(result).Int(kind).Raw(payload).Bytes();
}

FakeVault::FakeVault() {
    m_server.SetHandler(this);
    m_flusher = std::thread([this] { FlushLoop(); });
}

FakeVault::~FakeVault() {
    // Stop comes first, while the flusher is still there to drain replies. The flag is set under
    // m_queueLock so that the flusher cannot check it, miss the wake-up and then sleep forever in
    // front of the join.
    Stop();
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        m_stopFlusher = true;
    }
    m_queueWake.notify_all();
    m_flusher.join();
}

bool FakeVault::Start() {
    std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(7995));
    m_instanceMutex = CreateMutexW(nullptr, FALSE, L"Global\\RecordVault.exe");
    if (!m_server.Start(L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, SOCKWRAP_REUSEADDR)) return false;
    // Created only after the server has started, so this name appears no earlier than the
    // listening port.
    m_readyMutex = CreateMutexW(nullptr, FALSE, L"Global\\DataSrvDBStart");
    return true;
}

void FakeVault::Stop() {
    if (m_readyMutex) CloseHandle(m_readyMutex);
    if (m_instanceMutex) CloseHandle(m_instanceMutex);
    // Cleared so that the destructor's Stop, following an explicit one, does not close the same
    // handles twice.
    m_readyMutex = m_instanceMutex = nullptr;
    m_server.Stop(INFINITE);
    // Taken only after the server has stopped, because the connection callbacks lock m too.
    // Requests and events are kept and can still be read afterwards.
    std::lock_guard<std::mutex> g(m);
    m_registered.clear();
}

// The frames are later sent as they are, joined end to end, so each needs its own length prefix,
// as NoticeFrame gives it.
void FakeVault::SetNoticesOnRegistration(std::vector<std::vector<BYTE>> frames) {
    std::lock_guard<std::mutex> g(m);
    m_onRegistration = std::move(frames);
}

void FakeVault::OnAddConnection(CSocketWrap&, SOCKET s) {
    std::lock_guard<std::mutex> g(m);
    m_helpers[s] = std::make_shared<CDataRecvHelper>(this);
    ++m_accepted;
    ++m_open;
    m_events.push_back("accept " + std::to_string(s));
    cv.notify_all();
}

void FakeVault::OnRemoveConnection(CSocketWrap&, SOCKET s) {
    std::lock_guard<std::mutex> g(m);
    m_helpers.erase(s);
    m_registered.erase(s);
    --m_open;
    m_events.push_back("close " + std::to_string(s));
    cv.notify_all();
}

void FakeVault::OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET s) {
    std::shared_ptr<CDataRecvHelper> h;
    {
        std::lock_guard<std::mutex> g(m);
        auto it = m_helpers.find(s);
        if (it == m_helpers.end()) return;
        // The shared pointer keeps the helper alive if OnRemoveConnection erases it meanwhile.
        // Append must run without m, since a completed frame leads to OnFullDataReceived, which
        // locks m again.
        h = it->second;
    }
    h->Append(bytes, count, s);
}

void FakeVault::OnFullDataReceived(CMsgBuffer& frame, SOCKET s) {
    FakeRequest r;
    r.connection = s;
    r.id = frame.ReadInt32();
    r.zero = frame.ReadInt32();
    r.seq = frame.ReadInt32();
    r.kind = frame.ReadInt32();
    DWORD rest = frame.GetRemaining();
    if (rest) {
        const BYTE* p = frame.ReadBytes(rest);
        r.args.assign(p, p + rest);
    }
    {
        // Recorded before it is handled, so a test that has its reply also finds the request in
        // Requests().
        std::lock_guard<std::mutex> g(m);
        m_requests.push_back(r);
        m_events.push_back("req " + std::to_string(r.id) + " " + std::to_string(s));
        cv.notify_all();
    }
    Handle(r);
}

// A canned reply stays in force until cleared and replaces all built-in handling of that id.
// Canning 10131, for example, means the connection is never added to the registered set and no
// notices go out.
void FakeVault::SetCannedReply(int32_t id, int32_t result, std::vector<BYTE> outputs) {
    std::lock_guard<std::mutex> g(m);
    m_canned[id] = {result, std::move(outputs)};
}

void FakeVault::ClearCannedReplies() {
    std::lock_guard<std::mutex> g(m);
    m_canned.clear();
}

void FakeVault::Handle(const FakeRequest& r) {
    {
        std::unique_lock<std::mutex> g(m);
        auto it = m_canned.find(r.id);
        if (it != m_canned.end()) {
            auto reply = ReplyFrame(r.id, it->second.first, r.seq, it->second.second);
            g.unlock();
            Answer(r.connection, std::move(reply), false);
            return;
        }
    }
    CMsgBuffer args(0, true);
    if (!r.args.empty()) {
        args.WriteBytes(r.args.data(), static_cast<DWORD>(r.args.size()));
        args.SetCursor(0);
    }
    switch (r.id) {
        case 10001:
            Answer(r.connection, ReplyFrame(r.id, 0, r.seq), true);
            return;
        case 10131: {
            SClientInfo info;
            ReadClientInfo(args, info);
            info.nSocket = static_cast<int32_t>(r.connection);
            std::vector<std::vector<BYTE>> scripted;
            {
                std::lock_guard<std::mutex> g(m);
                // From here on, notices triggered by other connections can reach this one, even
                // before its own reply is written.
                m_registered.insert(r.connection);
                scripted = m_onRegistration;
                cv.notify_all();
            }
            const std::vector<BYTE> registered =
                NoticeFrame(10212, Payload([&](CMsgBuffer& b) { WriteClientInfo(b, info); }), 0, r.kind);
            std::vector<BYTE> all;
            for (auto& f : scripted) all.insert(all.end(), f.begin(), f.end());
            // In this mode the new connection gets the registration notice, then the scripted
            // frames, in one write, and its reply last. Otherwise the reply leads, the
            // registration notice goes to all registered connections, and the scripted frames go
            // to the new one alone.
            if (m_noticesFirst) {
                all.insert(all.begin(), registered.begin(), registered.end());
                Write(r.connection, all);
                Answer(r.connection, ReplyFrame(r.id, 0, r.seq), false);
                return;
            }
            Answer(r.connection, ReplyFrame(r.id, 0, r.seq), false);
            SendToRegistered(registered);
            if (!all.empty()) Write(r.connection, all);
            return;
        }
        case 10044: {
            std::wstring folder, liter, user;
            args.ReadString(folder).ReadString(liter).ReadString(user);
            if (folder == L"err41") return Answer(r.connection, ReplyFrame(r.id, 0x20001F41, r.seq), false);
            if (folder == L"missing") return Answer(r.connection, ReplyFrame(r.id, 0x20001F49, r.seq), false);
            SCategoryLiteraInfo link;
            link.nMask = -1;
            link.sCategoryLiteraGuid = L"L-" + liter;
            link.sVunGuid = L"U-" + folder;
            link.sCategoryGuid = folder;
            link.sLiterGuid = liter;
            link.sUserId = user;
            Answer(r.connection,
                   ReplyFrame(r.id, 0, r.seq, Payload([&](CMsgBuffer& b) { WriteCategoryLiteraInfo(b, link); })), false);
            return;
        }
        case 10062: {
            std::wstring unit, user, key;
            args.ReadString(unit).ReadString(user).ReadString(key);
            // No reply is ever sent for this key, so the caller stays waiting until its connection
            // goes away.
            if (key == L"hold") {
                if (m_onHold) m_onHold(r);
                return;
            }
            SNoteInfo note;
            note.nMask = -1;
            note.sVunGuid = unit;
            note.sUserId = user;
            note.sNoteGuid = key;
            note.sTitle = L"title of " + key;
            auto out = Payload([&](CMsgBuffer& b) { WriteNoteInfo(b, note); });
            // Cut before framing: the length prefix matches the shortened data, so the frame
            // arrives complete but its outputs end early.
            if (key == L"short") out.resize(out.size() / 2);
            if (key == L"gate") {
                std::vector<FakeRequest> release;
                {
                    std::lock_guard<std::mutex> g(m);
                    m_gate.push_back(r);
                    // Requests pile up until the count is reached, and the last arrival answers
                    // them all. With a count of 3, the first two return without a reply and the
                    // third releases three. Each reply has its own sequence number but carries the
                    // outputs built for that last request.
                    if (static_cast<int>(m_gate.size()) >= m_gateCount.load()) release.swap(m_gate);
                }
                for (auto& q : release) Answer(q.connection, ReplyFrame(q.id, 0, q.seq, out), false);
                return;
            }
            Answer(r.connection, ReplyFrame(r.id, 0, r.seq, out), true);
            return;
        }
        case 10136: {
            int32_t x = args.ReadInt32();
            int32_t i = args.ReadInt32();
            // Skips the two 4-byte integers just read; whatever follows is passed on in the notice
            // untouched. Here the notice goes out before the reply.
            std::vector<BYTE> rest(r.args.begin() + 8, r.args.end());
            SendToRegistered(NoticeFrame(10194, Payload([&](CMsgBuffer& b) {
                b.WriteInt32(x).WriteInt32(i);
                if (!rest.empty()) b.WriteBytes(rest.data(), static_cast<DWORD>(rest.size()));
            }), 0, r.kind));
            Answer(r.connection, ReplyFrame(r.id, 0, r.seq, Payload([&](CMsgBuffer& b) { b.WriteInt32(x).WriteInt32(i); })),
                   false);
            return;
        }
        default:
            break;
    }
    // These ids reply first and then send their arguments back as a notice numbered 76 higher:
    // 10138 gives 10214 and 10146 gives 10222.
    if (r.id >= 10138 && r.id <= 10146) {
        Answer(r.connection, ReplyFrame(r.id, 0, r.seq), false);
        SendToRegistered(NoticeFrame(r.id + 76, r.args, 0, r.kind));
        return;
    }
    // Any other id gets the second header integer back as its result, so a request that sends 0
    // there succeeds.
    Answer(r.connection, ReplyFrame(r.id, r.zero, r.seq), false);
}

void FakeVault::Answer(SOCKET s, std::vector<BYTE> bytes, bool mayReorder) {
    if (!mayReorder || !m_outOfOrder.load()) {
        Write(s, bytes);
        return;
    }
    std::vector<Reply> batch;
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        m_queue.push_back({s, std::move(bytes)});
        // The third queued reply takes the whole batch, which is sent in reverse: A, B, C leave as
        // C, B, A. Smaller batches are left to FlushLoop, so a lone reply is still delivered.
        if (m_queue.size() >= 3) batch.swap(m_queue);
    }
    m_queueWake.notify_all();
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) Write(it->connection, it->bytes);
}

void FakeVault::FlushLoop() {
    std::unique_lock<std::mutex> g(m_queueLock);
    while (!m_stopFlusher) {
        if (m_queue.empty()) {
            m_queueWake.wait(g);
            continue;
        }
        // Replies wait a little for company, then go out newest first.
        m_queueWake.wait_for(g, std::chrono::milliseconds(2));
        std::vector<Reply> batch;
        // The wait released the lock, so Answer may have emptied the queue by now; the batch is
        // then empty and nothing is sent.
        batch.swap(m_queue);
        g.unlock();
        for (auto it = batch.rbegin(); it != batch.rend(); ++it) Write(it->connection, it->bytes);
        g.lock();
    }
}

void FakeVault::Write(SOCKET s, const std::vector<BYTE>& bytes) {
    // Held for the whole buffer, also when sending byte by byte, so frames from different threads
    // do not mix on one socket.
    vemo::socket::SocketSendLock lock(s);
    if (!m_byteByByte.load()) {
        vemo::socket::SendWhole(s, bytes.data(), bytes.size(), 10000);
        return;
    }
    for (BYTE b : bytes) {
        if (!vemo::socket::SendWhole(s, &b, 1, 10000)) return;
    }
}

void FakeVault::SendToRegistered(const std::vector<BYTE>& bytes) {
    std::set<SOCKET> targets;
    {
        std::lock_guard<std::mutex> g(m);
        targets = m_registered;
    }
    for (SOCKET s : targets) Write(s, bytes);
}

void FakeVault::SendTo(SOCKET s, const std::vector<BYTE>& bytes) { Write(s, bytes); }

std::vector<FakeRequest> FakeVault::Requests() {
    std::lock_guard<std::mutex> g(m);
    return m_requests;
}

std::vector<std::string> FakeVault::Events() {
    std::lock_guard<std::mutex> g(m);
    return m_events;
}

std::set<SOCKET> FakeVault::Registered() {
    std::lock_guard<std::mutex> g(m);
    return m_registered;
}

size_t FakeVault::Accepted() {
    std::lock_guard<std::mutex> g(m);
    return m_accepted;
}

size_t FakeVault::Open() {
    std::lock_guard<std::mutex> g(m);
    return m_open;
}

bool FakeVault::WaitFor(const std::function<bool()>& pred) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::unique_lock<std::mutex> g(m);
    for (;;) {
        // The predicate runs without m because it usually calls Registered() or Open(), which lock
        // it themselves. A change made before the relock can miss its notification, and a test's
        // own flags send none, so the wait is cut into 20 ms steps. The predicate is checked at
        // least once before the 20 s limit counts.
        g.unlock();
        if (pred()) return true;
        g.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        cv.wait_for(g, std::chrono::milliseconds(20));
    }
}

}  // namespace switchboardtest
