#pragma once
// CDataRecvMiddle: the process's one ISwitchboard. It keeps the pool of loopback connections
// to the data server, starts the data server when it cannot be reached, sends request frames
// and hands each reply to its waiting caller, decodes the data notices that arrive and posts
// them to the hidden window "NoticeWnd", whose thread calls the observers.
//
// Threads and locks: one receive thread per connection (frames, replies, notices); the pool
// lock (connection lists and states), the reply lock (callers waiting for replies), the
// observer lock (a CReadWriteLock over the observers), the registration lock (the process's
// registration with the data server). No lock is held across a send, a wait or an observer
// call, except the observer lock, which the dispatcher holds shared for a whole notice.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Common/Sync/ReadWriteLock.h"
#include "Code/Switchboard/SocketClientImpl.h"
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/CommandNotice.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace switchboard {
class CNoticeWnd;
}

// One loopback connection, always held through shared pointers. Its socket client closes the
// socket and ends the receive thread when the last pointer goes.
struct SockConnect {
    enum State : int32_t { Free = 0, Busy = 1, Broken = 2 };

    SockConnect(IDataRecvNotify* packetHandler) : assembler(packetHandler) {}
    ~SockConnect() { client.Stop(); }

    SocketClientImpl client;
    int32_t state = Free;             // under the pool lock
    bool closed = false;              // the peer closed it (under the reply lock)
    CDataRecvHelper assembler;        // used only by the receive thread
};

// Words 1 to 3 of a request as the caller keeps them.
struct RequestHeader {
    int32_t nRequestId = 0;
    int32_t nZero = 0;
    int32_t nSequence = 0;
};

// One reply received.
struct ReplyRecord {
    int32_t nRequestId = 0;
    int32_t nResult = 0;
    int32_t nSequence = 0;
    int32_t nOutputLength = 0;
    std::shared_ptr<std::vector<BYTE>> outputs;
};

class CDataRecvMiddle : public ISocketClientHandler,
                        public IDataRecvNotify,
                        public ISwitchboard,
                        public std::enable_shared_from_this<CDataRecvMiddle> {
public:
    CDataRecvMiddle();
    ~CDataRecvMiddle() override;

    // The second step of construction, once a shared owner exists: the notice window.
    void CreateNoticeWindow();

    void SetClientKind(int kind) { m_clientKind.store(kind); }
    int GetClientKind() const { return m_clientKind.load(); }
    void SetPoolSize(int size);
    bool IsPoolReady() const { return m_poolReady.load(); }

    // ISwitchboard.
    void AttachDataNotice(IZyDataNotice* observer) override;
    void DetachDataNotice(IZyDataNotice* observer) override;
    std::wstring GetErrorText(uint32_t code) override;
    std::wstring GetLastErrorText() override;
    void OnNoticeMessage(CommandNotice* notice) override;
    int TestConnect() override;
    int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& folderGuid,
                          const std::wstring& literGuid, const std::wstring& user) override;
    int GetNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid, const std::wstring& user,
                    const std::wstring& key, int keyKind, int fieldMask) override;
    int RegistClient(int kind, const std::wstring& text1, const std::wstring& text2, int value) override;
    int RelayNotice10214(const std::wstring& text, const std::vector<std::shared_ptr<SLibraryLabelInfo>>& items) override;
    int RelayNotice10215(const std::wstring& a, const std::wstring& b,
                         const std::vector<std::shared_ptr<SLibraryColumnInfo>>& items) override;
    int RelayNotice10216(const std::wstring& a, const std::wstring& b,
                         const std::vector<std::shared_ptr<SLibraryChildColumnInfo>>& items) override;
    int RelayNotice10217(const std::wstring& a, const std::wstring& b,
                         const std::vector<std::shared_ptr<SLiteratureInfo>>& items) override;
    int RelayNotice10218(const std::wstring& text, const std::vector<std::shared_ptr<SSubjectLibColumnInfo>>& items) override;
    int RelayNotice10219(const std::wstring& a, const std::wstring& b, int n,
                         const std::vector<std::shared_ptr<SLiteratureInfo>>& items) override;
    int RelayCommentResult(const std::set<std::wstring>& texts, int n,
                           const std::vector<std::shared_ptr<SCommentInfo>>& items) override;
    int RelayNotice10221(const std::wstring& text,
                         const std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& items) override;
    int RelayNotice10222(const std::wstring& text, int n,
                         const std::vector<std::shared_ptr<SViewKnowledgeInfo>>& items) override;

    // ISocketClientHandler.
    void OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count, const SockAddrStore* sender) override;
    void OnConnectionClosed(CSocketWrap& client) override;

    // IDataRecvNotify: one complete frame, cursor after its length word.
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;
    void OnNotifyPacket(CMsgBuffer& frame);

    // The pool (every operation under the pool lock).
    std::shared_ptr<SockConnect> getSockConnect();
    int ConnectDataSrv(std::shared_ptr<SockConnect>& connection);
    std::shared_ptr<SockConnect> takeFreeSockConnect();
    void addSockConnect(const std::shared_ptr<SockConnect>& connection);
    void releaseSockConnect(const std::shared_ptr<SockConnect>& connection);
    void clearSockConnects();
    std::shared_ptr<SockConnect> findSockConnect(SOCKET s);

    // The transport.
    void BeginRequest(int32_t requestId, CMsgBuffer& buffer, RequestHeader& header);
    int SendRequest(const RequestHeader& header, std::shared_ptr<SockConnect>& connection, CMsgBuffer& buffer,
                    ReplyRecord& reply);

    // The common steps of a request operation: the arguments are written by `writeArgs`,
    // the outputs read by `readOutputs` only when the result is 0. The record stream's
    // exceptions and a decoding failure become 0x20001F38 (client error).
    int DoRequest(int32_t requestId, const std::function<void(CMsgBuffer&)>& writeArgs,
                  const std::function<void(CMsgBuffer&)>& readOutputs = {});

private:
    struct PendingReply;
    friend class switchboard::CNoticeWnd;

    // Notices (Part of the receive path).
    bool IsNoticeId(int32_t id) const;
    void HandleNotice(CMsgBuffer& frame, int32_t id, int32_t result);
    bool PostNotice(std::unique_ptr<CommandNotice> notice);
    void Dispatch(CommandNotice& notice);
    template <class F>
    void ForEachObserver(F&& call);

    int SendRegistration(bool refresh);
    void RefreshRegistration();
    std::shared_ptr<SockConnect> OpenDataServerConnection(bool mayLaunch);
    void StopConnections(std::vector<std::shared_ptr<SockConnect>>& connections);
    template <class T>
    int Relay(int32_t requestId, bool setLastError, const std::vector<std::shared_ptr<T>>& items,
              const std::function<void(CMsgBuffer&)>& writeLeading);

    // Replies.
    std::mutex m_replyLock;
    std::list<PendingReply*> m_pending;

    // The pool.
    std::mutex m_poolLock;
    std::list<std::shared_ptr<SockConnect>> m_pooled;
    std::list<std::shared_ptr<SockConnect>> m_extra;
    int m_poolSize = 0;
    std::atomic<bool> m_poolReady{false};

    // The registration: the record, the connection that carried it, and whether it must be
    // sent again because that connection was replaced.
    std::mutex m_registerLock;
    SClientInfo m_clientInfo;
    std::atomic<int> m_clientKind{0};
    std::shared_ptr<SockConnect> m_noticeConn;  // under the pool lock
    std::atomic<bool> m_registered{false};
    std::atomic<bool> m_needRegister{false};

    // Observers.
    std::set<IZyDataNotice*> m_observers;
    CReadWriteLock m_observerLock;
    std::atomic<int> m_observerCount{0};

    // The notice window, set once before any connection exists.
    std::shared_ptr<switchboard::CNoticeWnd> m_noticeWnd;

    bool m_wsaStarted = false;
};
