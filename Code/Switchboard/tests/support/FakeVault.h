#pragma once
// FakeVault: a stand-in for the data server written from its frames, for the tests and the
// benchmark. It listens on the data server's port, holds the data server's two named mutexes
// while it runs, records every request, and answers:
//   10001                reply 0
//   10131                registers the connection, reply 0, notice 10212 to every registered
//                        connection, then the notices set with SetNoticesOnRegistration
//   10044 (folder, ...)  folder "err41": result 0x20001F41; "missing": 0x20001F49; else the
//                        link { GUID "L-<literature>", unit "U-<folder>", folder, literature }
//   10062 (unit, user, key, ...)  key "hold": never answered; "short": a cut record; "gate":
//                        held until the gate count of such requests waits, then all answered;
//                        else the note { unit, user, note GUID = key }
//   10136                notice 10194 (the two words and the bytes) to every registered
//                        connection, then the reply with the two words
//   10138 to 10146       reply 0, then notice 10214 to 10222 with the same inputs
//   other ids            reply with the request's third word as the result
// A canned reply set for an id (SetCannedReply) takes precedence over all of the above.
// With out-of-order answering, replies to 10001 and 10062 are held back and sent in reverse
// order in small batches.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/CSocketServer.h"
#include "Common/Stream/CMsgBuffer.h"

namespace switchboardtest {

struct FakeRequest {
    int32_t id = 0;
    int32_t zero = 0;
    int32_t seq = 0;
    int32_t kind = 0;
    SOCKET connection = INVALID_SOCKET;
    std::vector<BYTE> args;
};

// Builds frames: the length word is filled in by Bytes().
class FrameWriter {
public:
    FrameWriter() : m_buf(2048, true) { m_buf.WriteInt32(0); }
    FrameWriter& Int(int32_t v) { m_buf.WriteInt32(v); return *this; }
    FrameWriter& Str(const std::wstring& s) { m_buf.WriteString(s); return *this; }
    FrameWriter& Raw(const std::vector<BYTE>& b) {
        if (!b.empty()) m_buf.WriteBytes(b.data(), static_cast<DWORD>(b.size()));
        return *this;
    }
    CMsgBuffer& Buffer() { return m_buf; }
    std::vector<BYTE> Bytes();

private:
    CMsgBuffer m_buf;
};

class FakeVault : public ISocketServerHandler, public IDataRecvNotify {
public:
    FakeVault();
    ~FakeVault();

    // Listens, then takes the single-instance mutex and creates "DataSrvDBStart".
    bool Start();
    // Drops the mutexes, then closes every connection and the listener.
    void Stop();

    void SetOutOfOrder(bool on) { m_outOfOrder = on; }
    // Every later request `id` is answered with `result` and `outputs`.
    void SetCannedReply(int32_t id, int32_t result, std::vector<BYTE> outputs);
    void ClearCannedReplies();
    void SetGateCount(int n) { m_gateCount = n; }
    // Sends every frame one byte per write.
    void SetByteByByte(bool on) { m_byteByByte = on; }
    // Frames sent to a connection right after its registration, all in one write.
    void SetNoticesOnRegistration(std::vector<std::vector<BYTE>> frames);
    // Sends the registration's notices (10212 and the frames above) to the registering
    // connection before its reply, so they have been read when the registration returns.
    void SetNoticesBeforeRegistrationReply(bool on) { m_noticesFirst = on; }
    // Called (on a connection's thread) for every request held without an answer.
    void SetOnHold(std::function<void(const FakeRequest&)> f) { m_onHold = std::move(f); }

    // Sends raw bytes (one or more frames) to every registered connection, in one write each.
    void SendToRegistered(const std::vector<BYTE>& bytes);
    void SendTo(SOCKET s, const std::vector<BYTE>& bytes);

    std::vector<FakeRequest> Requests();
    std::vector<std::string> Events();  // "accept <socket>", "close <socket>", "req <id> <socket>"
    std::set<SOCKET> Registered();
    size_t Accepted();
    size_t Open();

    // Waits (up to 20 s) until pred holds, looking again at every change; pred runs without
    // the vault's lock, so it may use the accessors above.
    bool WaitFor(const std::function<bool()>& pred);

    // ISocketServerHandler, IDataRecvNotify.
    void OnAddConnection(CSocketWrap& server, SOCKET connection) override;
    void OnRemoveConnection(CSocketWrap& server, SOCKET connection) override;
    void OnBytesReceived(CSocketWrap& server, const BYTE* bytes, DWORD count, SOCKET connection) override;
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;

    // Public for the helpers: locked state.
    std::mutex m;
    std::condition_variable cv;

private:
    struct Reply {
        SOCKET connection;
        std::vector<BYTE> bytes;
    };
    void Handle(const FakeRequest& r);
    void Answer(SOCKET s, std::vector<BYTE> bytes, bool mayReorder);
    void Write(SOCKET s, const std::vector<BYTE>& bytes);
    void FlushLoop();

    CSocketServer m_server;
    HANDLE m_instanceMutex = nullptr;
    HANDLE m_readyMutex = nullptr;
    std::map<SOCKET, std::shared_ptr<CDataRecvHelper>> m_helpers;
    std::vector<FakeRequest> m_requests;
    std::vector<std::string> m_events;
    std::set<SOCKET> m_registered;
    std::vector<std::vector<BYTE>> m_onRegistration;
    std::vector<FakeRequest> m_gate;
    std::map<int32_t, std::pair<int32_t, std::vector<BYTE>>> m_canned;
    size_t m_accepted = 0;
    size_t m_open = 0;
    std::function<void(const FakeRequest&)> m_onHold;
    std::atomic<bool> m_outOfOrder{false};
    std::atomic<bool> m_byteByByte{false};
    std::atomic<bool> m_noticesFirst{false};
    std::atomic<int> m_gateCount{3};

    // Held-back replies of the out-of-order mode.
    std::mutex m_queueLock;
    std::condition_variable m_queueWake;
    std::vector<Reply> m_queue;
    bool m_stopFlusher = false;
    std::thread m_flusher;
};

// A reply frame: length, id, result, seq, outputs.
std::vector<BYTE> ReplyFrame(int32_t id, int32_t result, int32_t seq, const std::vector<BYTE>& outputs = {});
// A notice frame: length, notice id, result, client kind, payload.
std::vector<BYTE> NoticeFrame(int32_t id, const std::vector<BYTE>& payload, int32_t result = 0, int32_t kind = 0);
// The payload bytes written by `write`.
std::vector<BYTE> Payload(const std::function<void(CMsgBuffer&)>& write);

}  // namespace switchboardtest
