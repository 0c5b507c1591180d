/*
 * Declares the client end of the link to the data server: typed calls become request frames, and
 * incoming notices reach observers. An operation passes through DoRequest: BeginRequest starts the
 * frame, one callback adds the arguments, SendRequest sends them over a pooled SockConnect and
 * waits, and a second callback decodes the outputs. In the other direction, socket bytes pass
 * through the connection's assembler to OnFullDataReceived, and a notice goes on by HandleNotice,
 * PostNotice and the window to Dispatch. Callers and receive threads meet in m_pending and the
 * connection lists. A shared_ptr must own the object before CreateNoticeWindow, which must come
 * before the first connection.
 */
#pragma once
// CDataRecvMiddle: the process's one ISwitchboard. It keeps the pool of loopback connections
// to the data server, starts the data server when it cannot be reached, sends request frames
// and hands each reply to its waiting caller, decodes the data notices that arrive and posts
// them to the hidden window "NoticeWnd", whose thread calls the observers.
//
// The data server sends each notice on the connection that carried the process's
// registration, or, before the process has registered (and in processes that never do), on
// every connection that has sent a request; the process hands on those of one of them (the
// registration's when it listens, NoticesComeFrom), so that each notice reaches the observers
// once however many connections the pool holds.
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
#include "Common/Socket/CDataRecvHelper.h"
#include "Common/Socket/SocketClientImpl.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/CommandNotice.h"
#include "Header/RecordVault/VaultRequests.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace switchboard {
// Declared ahead because the friend declaration in CDataRecvMiddle names this class with its
// namespace, and a qualified friend must already be known. The full type is not needed here, since
// a shared_ptr member may point to an incomplete type.
class CNoticeWnd;
}

// One loopback connection, always held through shared pointers. Its socket client closes the
// socket and ends the receive thread when the last pointer goes.
struct SockConnect {
    // Busy marks a connection taken by a caller until releaseSockConnect, and Broken keeps it from
    // being taken again. The enum is unscoped, so its values convert without a cast to the int32_t
    // in `state`.
    enum State : int32_t { Free = 0, Busy = 1, Broken = 2 };

    // Replies of the data server can hold a whole library's records.
    SockConnect(IDataRecvNotify* packetHandler)
        : assembler(packetHandler, CDataRecvHelper::kInitialCapacity, CDataRecvHelper::kMaxReplyFrameBytes) {}
    // Stop cannot be left to the members' destructors. Members are destroyed in reverse order of
    // declaration, so `assembler` goes before `client`; without this call the receive thread could
    // still feed bytes to a destroyed assembler.
    ~SockConnect() { Stop(); }

    // Ends the receive thread without further callbacks and closes the socket.
    void Stop() {
        // The handler is removed before the close, so that a deliberate stop does not come back as
        // an OnConnectionClosed call and look like a close by the peer.
        client.SetHandler(nullptr);
        client.Close();
    }

    // Its callbacks pass a CSocketWrap, not the SockConnect around it, so a handler has to get
    // back to the connection by its socket, through findSockConnect.
    SocketClientImpl<> client;
    // Starts as Free, so a new connection can be taken by another thread as soon as it is in a
    // list; one meant for the caller that opened it has to be Busy before that.
    int32_t state = Free;             // under the pool lock
    // NoticesComeFrom needs this before registration: if it chose a connection that had sent no
    // request, no notices would arrive there, and those on the other connections would be dropped.
    bool asked = false;               // a request went out on it (under the pool lock)
    // Under the reply lock, unlike `state`, because a close concerns the callers in m_pending. A
    // caller that tests the flag and starts to wait under that same lock cannot miss a close in
    // between.
    bool closed = false;              // the peer closed it (under the reply lock)
    // Keeps the part of a frame that has arrived so far, so each connection needs its own: bytes
    // of two streams in one assembler would mix their frames.
    CDataRecvHelper assembler;        // used only by the receive thread
};

// Words 1 to 3 of a request as the caller keeps them.
struct RequestHeader {
    int32_t nRequestId = 0;
    // Stands where ReplyRecord has nResult, so the first three fields of request and reply line
    // up.
    int32_t nZero = 0;
    // Tells apart requests with the same nRequestId that wait at the same time on different
    // connections; the id alone could not.
    int32_t nSequence = 0;
};

// One reply received.
struct ReplyRecord {
    int32_t nRequestId = 0;
    // 0 means success, but it is also the value in a record that no reply has filled, so look at
    // it only after SendRequest has reported a reply.
    int32_t nResult = 0;
    int32_t nSequence = 0;
    int32_t nOutputLength = 0;
    // The reply's frame, its cursor at the first byte of the outputs.
    std::shared_ptr<CMsgBuffer> outputs;
};

// The socket client calls this object with raw bytes, the assembler with whole frames, and the
// program through ISwitchboard. enable_shared_from_this must stay a public base, or a shared_ptr
// that takes the object does not set the weak link behind shared_from_this.
class CDataRecvMiddle : public ISocketClientHandler,
                        public IDataRecvNotify,
                        public ISwitchboard,
                        public std::enable_shared_from_this<CDataRecvMiddle> {
public:
    CDataRecvMiddle();
    // Receive threads call back into this object, so they must have ended before its members go.
    // The connection lists and m_noticeConn are destroyed only after the destructor's body, so
    // connections left in them would close their sockets later than anything the body does.
    ~CDataRecvMiddle() override;

    // The second step of construction, once a shared owner exists: the notice window.
    void CreateNoticeWindow();

    // The kind is an atomic of its own, apart from m_clientInfo, so it can be set and read without
    // the registration lock.
    void SetClientKind(int kind) { m_clientKind.store(kind); }
    int GetClientKind() const { return m_clientKind.load(); }
    void SetPoolSize(int size);
    bool IsPoolReady() const { return m_poolReady.load(); }

    // ISwitchboard.
    void AttachDataNotice(IZyDataNotice* observer) override;
    // The set holds raw pointers, so an observer must be detached before it is destroyed. Removal
    // needs the observer lock exclusively and therefore waits for a notice being dispatched; once
    // it is done, no call to that observer is still running.
    void DetachDataNotice(IZyDataNotice* observer) override;
    std::wstring GetErrorText(uint32_t code) override;
    std::wstring GetLastErrorText() override;
    // Gets a raw pointer although PostNotice takes a unique_ptr: a window message carries only
    // integer-sized parameters, so ownership cannot travel in the type.
    void OnNoticeMessage(CommandNotice* notice) override;
    int TestConnect() override;
    // Shows the usual shape of a reading operation: the int is the result code, 0 for success, and
    // the record comes back through the shared_ptr reference, which counts only after a 0.
    int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& folderGuid,
                          const std::wstring& literGuid, const std::wstring& user) override;
    int GetNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid, const std::wstring& user,
                    const std::wstring& key, int keyKind, int fieldMask) override;
    // The registration is kept in m_clientInfo because it may have to be sent again later, without
    // the caller, when the data server has been replaced.
    int RegistClient(int kind, const std::wstring& text1, const std::wstring& text2, int value) override;
    // The Relay operations differ in item type and leading arguments; the Relay template holds
    // what they share, and a callback writes the arguments that precede the items.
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
    // A std::set is walked in sorted order and holds a text once, so the order in which the caller
    // added the texts is lost.
    int RelayCommentResult(const std::set<std::wstring>& texts, int n,
                           const std::vector<std::shared_ptr<SCommentInfo>>& items) override;
    int RelayNotice10221(const std::wstring& text,
                         const std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& items) override;
    int RelayNotice10222(const std::wstring& text, int n,
                         const std::vector<std::shared_ptr<SViewKnowledgeInfo>>& items) override;

    // The request operations and local operations of the interface (one source file per group).
    int GetAllVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) override;
    int GetAllOpenedVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) override;
    int GetAllRecycleVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) override;
    int RestoreRecycleVun(const std::wstring& vunGuid, const std::wstring& user) override;
    int DeleteRecycleVun(const std::wstring& vunGuid, const std::wstring& user) override;
    int DeleteOpenedVun(const std::wstring& vunGuid, const std::wstring& user) override;
    int DeleteOpenedVunQuiet(const std::wstring& vunGuid, const std::wstring& user) override;
    int GetVunUserId(std::wstring& user, const std::wstring& vunGuid) override;
    // The pointer is taken by reference, so the caller's record can be replaced. UpdateVun takes
    // its pointer by value: the caller's pointer stays as it was, though both still share one
    // record.
    int AddVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& user, int noticeValue, int notify) override;
    int UpdateVun(std::shared_ptr<SVunInfo> vun, const std::wstring& user) override;
    int UpdateVunPos(const std::wstring& vunGuid, const std::wstring& afterGuid, const std::wstring& user, int first,
                     int second) override;
    int GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& vunGuid, const std::wstring& user, int fieldMask,
               int includeRecycled) override;
    // This and the other Reserved entries are declared by ISwitchboard, as `override` shows, so
    // they cannot be renamed or given other parameters here alone.
    int Reserved10013(const std::wstring& a, const std::wstring& b) override;
    int GetNewVunName(std::wstring& name, const std::wstring& user) override;
    // The user comes before the guid here, while GetVun and GetLiteratureFolder take vunGuid
    // first. All are plain strings, so swapped arguments compile.
    int GetAllVunByLiterature(RecordList<SVunInfo>& vuns, const std::wstring& user,
                              const std::wstring& literGuid) override;
    int NotifyVunChanged(const std::wstring& vunGuid, const std::wstring& user) override;
    int GetLiteratureFolder(RecordList<SLiteratureFolder>& folders, const std::wstring& vunGuid,
                            const std::wstring& user, const std::wstring& parentGuid, int fieldMask) override;
    int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                        const std::wstring& user, const std::wstring& folderGuid, int fieldMask) override;
    int GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderGuid) override;
    int GetFolderNumFromCategory(int& count, const std::wstring& user, const std::wstring& parentGuid) override;
    // The std::set returns the guids sorted as text, so their order says nothing about how deep a
    // folder lies. parentGuid leads the inputs here, but in GetLiteratureFolder it follows the
    // user.
    int GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parentGuid, const std::wstring& vunGuid,
                           const std::wstring& user, int includeRecycled, int recursive) override;
    int AddCategory(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid, const std::wstring& user,
                    int notify) override;
    int UpdateCategory(std::shared_ptr<SLiteratureFolder> folder, const std::wstring& vunGuid,
                       const std::wstring& user) override;
    int DeleteCategoryByGuid(const std::wstring& folderGuid, const std::wstring& vunGuid, const std::wstring& user,
                             int toRecycle) override;
    int DeleteCategory(const std::wstring& folderGuid, const std::wstring& parentGuid, const std::wstring& vunGuid,
                       const std::wstring& user, int toRecycle) override;
    // No vunGuid narrows this question; GetVunAllContainedCategory takes one and can answer for a
    // single vun.
    int GetAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& user,
                                const std::wstring& literGuid, int includeRecycled) override;
    int GetVunAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& literGuid,
                                   int includeRecycled) override;
    int GetNewCategoryName(std::wstring& name, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& parentGuid) override;
    int GetCategoryFullPath(std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                            const std::wstring& folderGuid, int includeRecycled, int withVunName,
                            int withOwnName) override;
    // Five strings in a row follow the flags, and the compiler cannot notice two of them swapped.
    // In MoveLiterature and CopyLiterature, passOn and copyNotes come after the strings instead.
    int MoveCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                     const std::wstring& srcParent, const std::wstring& dstParent, const std::wstring& srcVun,
                     const std::wstring& dstVun, int merge) override;
    int CopyCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                     const std::wstring& srcParent, const std::wstring& dstParent, const std::wstring& srcVun,
                     const std::wstring& dstVun, int merge) override;
    int GetLiteratureOfCategory(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                const std::wstring& user, const std::wstring& folderGuid, int mask1,
                                int mask2) override;
    int GetMultiLiteratureInfo(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                               const std::wstring& user, const std::vector<std::wstring>& literGuids, int mask1,
                               int mask2) override;
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                          const std::wstring& user, const std::wstring& literGuid, int mask1, int mask2) override;
    int GetLiteratureInfoByDOI(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                               const std::wstring& user, const std::wstring& doi, int mask1, int mask2) override;
    int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& vunGuid,
                              const std::wstring& user, const std::wstring& literGuid, int fieldMask) override;
    int GetMultiLiteratureAppendix(RecordList<SLiteratureRelate>& relates, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& folderGuid, int fieldMask) override;
    // Takes the same inputs as GetMultiLiteratureAppendix and differs in the container it fills,
    // so a change to one usually concerns the other.
    int GetMultiLiteratureAppendixMap(LiteratureRelateMap& relates, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& folderGuid, int fieldMask) override;
    int UpdateLiteratureAppendix(std::shared_ptr<SLiteratureRelate> relate, const std::wstring& vunGuid,
                                 const std::wstring& user, const std::wstring& text, int notify) override;
    int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                             const std::wstring& user, const std::wstring& param) override;
    // The spelling has to match ISwitchboard; with `override`, a corrected name here alone would
    // not compile.
    int UpdataLiteraturePath(const std::wstring& newPath, const std::wstring& vunGuid, const std::wstring& param,
                             const std::wstring& user, const std::wstring& literGuid) override;
    int UpdateMultiLiteratureInfo(const RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& param) override;
    int DeleteLiterature(const std::wstring& literGuid, const std::wstring& vunGuid, const std::wstring& user,
                         const std::wstring& folderGuid, int toRecycle) override;
    // The vector is taken by value, so the operation may reorder or shorten it without touching
    // the caller's list.
    int DeleteMultiLiterature(std::vector<std::wstring> literGuids, const std::wstring& vunGuid,
                              const std::wstring& user, const std::wstring& folderGuid, int toRecycle) override;
    int AddLiterature(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid, const std::wstring& user,
                      const std::wstring& folderGuid, int fileType, int notify) override;
    int AddMultiLiterature(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& folderGuid, int fileType) override;
    // The extra `results` vector has room for a code per record, so a caller can tell which
    // records failed when others went through; AddMultiLiterature has a single code for the whole
    // batch.
    int AddMultiLiteratureEach(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                               const std::wstring& user, const std::wstring& folderGuid, int fileType,
                               std::vector<int>& results) override;
    int CopyLiterature(const std::wstring& user, const std::wstring& literGuid, const std::wstring& srcFolder,
                       const std::wstring& dstFolder, const std::wstring& srcVun, const std::wstring& dstVun,
                       int passOn, int copyNotes) override;
    int MoveLiterature(const std::wstring& user, const std::wstring& literGuid, const std::wstring& srcFolder,
                       const std::wstring& dstFolder, const std::wstring& srcVun, const std::wstring& dstVun,
                       int passOn, int copyNotes) override;
    int IsLiteratureExist(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                          const std::wstring& user, const std::wstring& filePath, int mask1, int mask2) override;
    int CheckLiteratureInServer(std::wstring& adjunctKey, const std::wstring& adjunctName,
                                const std::wstring& user) override;
    int CopyFileToSycPath(std::wstring& outPath, const std::wstring& srcPath, const std::wstring& user,
                          const std::wstring& vunGuid) override;
    int GetMultiRecycleInfo(RecordList<STrash>& items, const std::wstring& vunGuid, const std::wstring& user,
                            int fieldMask) override;
    int GetRecycleInfo(std::shared_ptr<STrash>& item, const std::wstring& vunGuid, const std::wstring& user,
                       const std::wstring& itemId, int fieldMask) override;
    int RestoreRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid, const std::wstring& user) override;
    int Reserved61() override;
    int Reserved62() override;
    int DeleteRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid, const std::wstring& user) override;
    int Reserved64() override;
    int GetTrashNum(int& count, const std::wstring& vunGuid, const std::wstring& user) override;
    int GetRecycleVunNum(int& count, const std::wstring& user) override;
    int GetLiteratureOfCategoryContainRecycle(std::vector<std::wstring>& literGuids, const std::wstring& vunGuid,
                                              const std::wstring& user, const std::wstring& folderGuid,
                                              int recursive) override;
    int GetNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid, const std::wstring& text,
                        int nodeType, const std::wstring& nodeText) override;
    int NewNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                        const std::wstring& text) override;
    int UpdateNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid, const std::wstring& text,
                           int nodeType, const std::wstring& nodeText) override;
    int BuildNoteHtml(std::wstring& path, std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid, int folderOnly,
                      int conflict) override;
    // The note is passed by value, so no other record can be handed back as AddVun can; whatever
    // the call fills in shows only inside the shared record.
    int AddNote(std::shared_ptr<SNoteInfo> note, const std::vector<std::wstring>& labels, const std::wstring& vunGuid,
                const std::wstring& user, int value) override;
    // keyKind qualifies `key` but stands last, after vunGuid and user; in GetNoteInfo it follows
    // the key directly.
    int DelNote(const std::wstring& key, const std::wstring& vunGuid, const std::wstring& user, int keyKind) override;
    int DelMultiNote(const std::vector<std::wstring>& noteGuids, const std::wstring& vunGuid,
                     const std::wstring& user) override;
    int UpdateNote(std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid, const std::wstring& user,
                   int value) override;
    // Fills notes, labels and titles in one call, which spares the caller a label request for each
    // note. The list stays flat, and no sort order can be given.
    int GetNoteInfoByLiterGuidEx(RecordList<SNoteInfo>& notes, NoteLabelMap& labels, LiteratureTitleMap& titles,
                                 const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid,
                                 int fieldMask) override;
    int GetNoteInfoByLiterGuid(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                               const std::wstring& literGuid, int fieldMask) override;
    // The note operations that take sortKind and descending fill SLiteratureNotes groups instead
    // of a flat list of notes; this holds for the Ex forms below as well.
    int GetSortNoteInfoByLiterGuid(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                   LiteratureTitleMap& titles, const std::wstring& vunGuid, const std::wstring& user,
                                   const std::wstring& literGuid, int sortKind, int descending, int fieldMask) override;
    // Returns just the number, so a caller that needs no records does not have them all sent over
    // the connection.
    int GetNoteNumByLiterGuid(int& count, const std::wstring& vunGuid, const std::wstring& user,
                              const std::wstring& literGuid) override;
    int GetNoteInfoByLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& label, int value) override;
    int GetNoteInfoByLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels, LiteratureTitleMap& titles,
                             const std::wstring& vunGuid, const std::wstring& user, const std::wstring& label,
                             int sortKind, int descending, int fieldMask) override;
    int GetNoteNumByLabel(int& count, const std::wstring& vunGuid, const std::wstring& user,
                          const std::wstring& label) override;
    int GetNoteInfoBySysLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                              int sysKind, int value) override;
    int GetNoteInfoBySysLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels, LiteratureTitleMap& titles,
                                const std::wstring& vunGuid, const std::wstring& user, int sysKind, int sortKind,
                                int descending, int fieldMask) override;
    int GetNoteNumBySysLabel(int& count, const std::wstring& vunGuid, const std::wstring& user, int sysKind) override;
    int GetNoteInfoByTime(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                          const std::wstring& from, const std::wstring& to, int fieldMask) override;
    // sortKind and descending stand before the time limits here, while label, sysKind and
    // importance precede them in the sibling operations. `from` and `to` are both strings, so
    // reversed limits compile.
    int GetNoteInfoByTimeEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels, LiteratureTitleMap& titles,
                            const std::wstring& vunGuid, const std::wstring& user, int sortKind, int descending,
                            const std::wstring& from, const std::wstring& to, int fieldMask) override;
    int GetNoteNumByTime(int& count, const std::wstring& vunGuid, const std::wstring& user, const std::wstring& from,
                         const std::wstring& to) override;
    int GetNoteInfoByImportance(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                                int importance, int fieldMask) override;
    int GetNoteInfoByImportanceEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                  LiteratureTitleMap& titles, const std::wstring& vunGuid, const std::wstring& user,
                                  int importance, int sortKind, int descending, int fieldMask) override;
    int GetNoteNumByImportance(int& count, const std::wstring& vunGuid, const std::wstring& user,
                               int importance) override;
    int GetLabelInfo(std::shared_ptr<SLabelInfo>& label, const std::wstring& noteKey, const std::wstring& text,
                     const std::wstring& labelText, int value) override;
    int GetAllLabelInfo(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid, const std::wstring& user,
                        int fieldMask) override;
    int GetLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& noteGuid, int value) override;
    int GetAllLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid, const std::wstring& user,
                              const std::wstring& noteGuid, int value) override;
    int AddLabel(const std::wstring& labelText, const std::wstring& noteGuid, const std::wstring& vunGuid,
                 const std::wstring& user) override;
    // Has the same parameter types as AddLabel and differs only in what the second string means,
    // so a note guid passed here compiles.
    int AddLabelByPosID(const std::wstring& labelText, const std::wstring& posId, const std::wstring& vunGuid,
                        const std::wstring& user) override;
    int DeleteLabel(const std::wstring& labelText, const std::wstring& noteGuid, const std::wstring& vunGuid,
                    const std::wstring& user) override;
    int DeleteAllLabel(const std::wstring& vunGuid, const std::wstring& user) override;
    int IsHaveSameLabel(int& found, const std::wstring& vunGuid, const std::wstring& user,
                        const std::wstring& labelText) override;
    int GetNoteItemsOfLiterature(RecordList<SNoteInfo>& notes, const std::wstring& a, const std::wstring& b,
                                 const std::wstring& c, int value) override;
    // Comments are read into SNoteInfo, the record type of notes, so a change to that type touches
    // both families. RelayCommentResult, in contrast, carries SCommentInfo.
    int GetLiteraCommentInfo(std::shared_ptr<SNoteInfo>& comment, const std::wstring& vunGuid, const std::wstring& user,
                             const std::wstring& key, int keyKind, int fieldMask) override;
    int GetCommentsByLiterGuid(RecordList<SNoteInfo>& comments, const std::wstring& vunGuid, const std::wstring& user,
                               const std::wstring& literGuid, int fieldMask) override;
    int DeleteCommentCompletely(const std::wstring& vunGuid, const std::wstring& user,
                                const std::wstring& posId) override;
    int GetMultiRecycleNoteInfo(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                                int fieldMask) override;
    int GetMultiRecycleNoteInfoEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                  LiteratureTitleMap& titles, const std::wstring& user, int sortKind, int descending,
                                  int fieldMask) override;
    int GetRecycleNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& noteGuid, int fieldMask) override;
    int RestoreRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                               const std::wstring& user) override;
    int DeleteRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                              const std::wstring& user) override;
    int GetRecycleNoteNum(int& count, const std::wstring& vunGuid, const std::wstring& user) override;
    int AddWebSyncTask(const std::wstring& user, const std::wstring& table, const std::wstring& recordGuid,
                       int operation, const std::wstring& param, const std::wstring& vunGuid) override;
    int MsgDownloadWebSysTask(std::shared_ptr<TaskDownload> task) override;
    int MsgDownloadFileTask(const std::wstring& user, const std::wstring& key, const std::wstring& a,
                            const std::wstring& b, const std::wstring& c, int fileKind) override;
    int GetDownloadInfo(std::shared_ptr<SDownloadInfo>& entry, const std::wstring& text, const std::wstring& user,
                        const std::wstring& literGuid, int fieldMask) override;
    int GetAllDownloadInfo(RecordList<SDownloadInfo>& entries, const std::wstring& user, const std::wstring& vunGuid,
                           int fieldMask) override;
    int UpdateDownloadInfo(std::shared_ptr<SDownloadInfo> entry, const std::wstring& text,
                           const std::wstring& user) override;
    int AddDownloadInfo(RecordList<SDownloadInfo> entries, const std::wstring& vunGuid,
                        const std::wstring& user) override;
    int DeleteDownloadInfo(const std::wstring& literGuid, const std::wstring& vunGuid,
                           const std::wstring& user) override;
    // In the set a guid given twice counts once; DeleteMultiLiterature takes a vector, in which
    // duplicates reach the operation.
    int DeleteMultiDownloadInfo(std::set<std::wstring> literGuids, const std::wstring& vunGuid,
                                const std::wstring& user) override;
    // There are two answers here, the returned code and needFile, which stands last, after the
    // inputs.
    int CheckLiteratureExist(const std::wstring& literGuid, const std::wstring& vunGuid, const std::wstring& user,
                             int& needFile) override;
    int ResetDownloadStatus(const std::wstring& text, const std::wstring& user, int direction) override;
    int GetPushInfo(RecordList<SPushLiterature>& items, const std::wstring& text, const std::wstring& user,
                    int pushKind, const std::wstring& literGuid) override;
    int GetPushInfoUpdateTime(std::wstring& time, const std::wstring& text, const std::wstring& user, int pushKind,
                              const std::wstring& literGuid) override;
    int DeletePushInfo(const std::wstring& a, const std::wstring& b, const std::wstring& literGuid) override;
    int SavePushInfo(const std::wstring& text, const std::wstring& user, int pushKind, const std::wstring& literGuid,
                     const RecordList<SPushLiterature>& items) override;
    int AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& text) override;
    // With no output parameter, the returned int is the whole answer, so a caller must tell a
    // failed request from an absent adjunct by its value.
    int IsAdjunctExist(const std::wstring& nameOrChecksum, const std::wstring& user,
                       const std::wstring& noteGuid) override;
    int GetAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& literGuid,
                       const std::wstring& noteGuid) override;
    int AddLastReadInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                        const std::wstring& user) override;
    int GetLastReadInfo(RecordList<SLiteratureInfo>& records, const std::wstring& user) override;
    int GetAdjunctFileSize(int& size, const std::wstring& user) override;
    int RegistUser(const std::wstring& user, const std::wstring& identity) override;
    int SuspendWork(const std::wstring& text) override;
    int GetRegistClients(RecordList<SClientInfo>& clients, int kindMask) override;
    // The block is borrowed: `bytes` must stay readable for `length` bytes while the call runs.
    int SendClientNotice(int param, int innerId, const void* bytes, uint32_t length) override;
    int GetSyncRootPath(std::wstring& path, const std::wstring& unused, const std::wstring& user) override;
    int GetLiteratureFileFolder(std::wstring& folder, const std::wstring& vunGuid, const std::wstring& user) override;
    // Returns the converted value itself, so there is no room for an error code, and a 0 does not
    // mean success as it does for the requests.
    unsigned FlagToSortKind(unsigned flag, unsigned base) override;
    unsigned SortKindToFlag(unsigned kind) override;
    // Gets the caller's own list by reference, not a copy, so a caller that still needs the old
    // order must keep a copy.
    int SortLiteratureRelate(RecordList<SLiteratureRelate>& items, int sort) override;
    int SortVun(RecordList<SVunInfo>& items, int sort) override;
    int GetNoteConflict(std::shared_ptr<SNoteInfo>& note, const std::wstring& key, int keyKind) override;
    int GetNoteConflictList(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid) override;
    int GetNoteConflictListEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels, LiteratureTitleMap& titles,
                              const std::wstring& vunGuid, const std::wstring& user, int sortKind,
                              int descending) override;
    int SolveConflict(const std::wstring& noteGuid, const std::wstring& text) override;
    int GetNoteConflictCount(int& count, const std::wstring& vunGuid) override;
    int AddNoteConflict(std::shared_ptr<SNoteInfo>& note) override;
    // The output comes second here, but first in GetVunUserId. Two non-const strings in the wrong
    // order still compile, and the user would be overwritten.
    int GetUserLoginTime(const std::wstring& user, std::wstring& time) override;
    int GetFileTransferInfo(RecordList<SFileTransferInfo>& items, const std::wstring& user, int value) override;
    int DeleteFileTransferInfo(const std::wstring& user, const std::wstring& filePath, int all) override;
    std::wstring GetFileSyncErrorText(int kind) override;
    int GetLiteratureListInfo(RecordList<SLiteratureListInfo>& rows, const std::wstring& vunGuid,
                              const std::wstring& user, const std::wstring& folderGuid) override;
    // offset and size are strings, so numbers have to be formatted by the caller.
    // ResearchLiteratureTotalCount takes neither; its total belongs to these hits only when user,
    // vunGuid, conditions and includeRecycled are the same in both calls.
    int ResearchLiterature(RecordList<SLiteratureInfoEx>& hits, const std::wstring& user, const std::wstring& vunGuid,
                           std::vector<std::wstring> conditions, int includeRecycled, const std::wstring& offset,
                           const std::wstring& size) override;
    int ResearchLiteratureTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                                     std::vector<std::wstring> conditions, int includeRecycled) override;
    int ResearchNote(RecordList<SNoteInfoEx>& hits, const std::wstring& user, const std::wstring& vunGuid,
                     std::vector<std::wstring> conditions, int includeRecycled, const std::wstring& offset,
                     const std::wstring& size) override;
    int ResearchNoteTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                               std::vector<std::wstring> conditions, int includeRecycled) override;
    int GetVunCategoryTree(RecordList<SLiteratureFolder>& folders, std::vector<int>& counts,
                           const std::wstring& vunGuid, const std::wstring& user) override;

    // ISocketClientHandler.
    void OnBytesReceived(CSocketWrap& client, const BYTE* bytes, DWORD count, const SockAddrStore* sender) override;
    // A caller waiting on this connection can get no reply any more, so the close has to reach the
    // entries in m_pending, or they would wait in vain. Connections ended by Stop do not come
    // here, as their handler is already gone.
    void OnConnectionClosed(CSocketWrap& client) override;

    // IDataRecvNotify: one complete frame, cursor after its length word.
    void OnFullDataReceived(CMsgBuffer& frame, SOCKET connection) override;
    // The socket comes along because a notice and its copy on another connection can be told apart
    // only by where they arrived. Suppose A and B have sent requests, A is first in the pool, and
    // nothing is registered: the notice arrives twice, A's is handed on and B's dropped. Once C
    // carries the registration and is up, only C's count.
    void OnNotifyPacket(CMsgBuffer& frame, SOCKET connection);
    // Whether the notices that arrive on `connection` are handed on: those of the registration's
    // connection while it is up, else of the first pooled connection that has sent a request.
    bool NoticesComeFrom(SOCKET connection);

    // The pool (every operation under the pool lock).
    std::shared_ptr<SockConnect> getSockConnect();
    // Returns a code and passes the connection out by reference, whereas getSockConnect has only
    // its pointer to report with and cannot give the reason for a failure.
    int ConnectDataSrv(std::shared_ptr<SockConnect>& connection);
    // droppedAny may stay null when the caller does not need that answer. Finding a Free
    // connection and marking it Busy must happen under one hold of the pool lock, or two callers
    // could take the same one.
    std::shared_ptr<SockConnect> takeFreeSockConnect(bool* droppedAny = nullptr);
    // Belongs before the first request on the connection, because incoming bytes are traced back
    // to their connection by findSockConnect.
    void addSockConnect(const std::shared_ptr<SockConnect>& connection);
    // Each connection taken needs this call, also after a failed request; otherwise it stays Busy
    // and is lost to the pool.
    void releaseSockConnect(const std::shared_ptr<SockConnect>& connection);
    // Emptying the lists does not destroy a connection that a running request still holds; that
    // one goes with its last pointer.
    void clearSockConnects();
    // Returns a shared pointer so that the connection cannot vanish while the receive thread uses
    // it after the pool lock is released. Windows may reuse a socket handle after a close, so the
    // handle is a valid key only while its connection is open.
    std::shared_ptr<SockConnect> findSockConnect(SOCKET s);

    // The transport.
    void BeginRequest(VaultRequest request, CMsgBuffer& buffer, RequestHeader& header);
    // The header is const, so its sequence number is final by now. The caller has to be in
    // m_pending before the bytes go out, or a quick reply would find nobody waiting. `connection`
    // is a reference, so another connection can take the place of one that failed.
    int SendRequest(const RequestHeader& header, std::shared_ptr<SockConnect>& connection, CMsgBuffer& buffer,
                    ReplyRecord& reply);

    // The common steps of a request operation: the arguments are written by `writeArgs`,
    // the outputs read by `readOutputs` only when the result is 0. The record stream's
    // exceptions and a decoding failure become 0x20001F38 (client error).
    int DoRequest(VaultRequest request, const std::function<void(CMsgBuffer&)>& writeArgs,
                  const std::function<void(CMsgBuffer&)>& readOutputs = {});
    // The same, reading the outputs also when the server's result is `alsoReadOn` (not 0;
    // kReadOnAnyResult: whatever the server answered).
    static constexpr int32_t kReadOnAnyResult = INT32_MIN;
    // The callback gets the result first, to tell 0 from the other accepted value. With alsoReadOn
    // 5, results 0 and 5 have their outputs read and 7 does not; with kReadOnAnyResult, 7 does
    // too. The client error 0x20001F38 is 536878904, a positive int, so callers must compare with
    // 0 and not test for negative values.
    int DoRequestEx(VaultRequest request, const std::function<void(CMsgBuffer&)>& writeArgs,
                    const std::function<void(int32_t, CMsgBuffer&)>& readOutputs, int32_t alsoReadOn);

private:
    // Can stay incomplete because m_pending holds only pointers to it; its layout may change
    // without recompiling the users of this header.
    struct PendingReply;

    // Copy and move helpers. CopyCategoryTree returns what CopyCategory returns and keeps in
    // `firstFailure` the first failure after the target folder existed.
    bool IsInsideFolder(const std::wstring& user, const std::wstring& srcVun, const std::wstring& srcFolder,
                        const std::wstring& dstParent);
    // A return of 0 does not prove that the whole tree was copied: failures after the target
    // folder existed show only in firstFailure, so look at both before relying on the copy.
    int CopyCategoryTree(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                         const std::wstring& srcParent, const std::wstring& dstParent, const std::wstring& srcVun,
                         const std::wstring& dstVun, int merge, int& firstFailure);
    // Returns nothing, so a note that cannot be copied is not reported to the caller. newGuid
    // names the copied literature, which therefore has to exist first.
    void CopyNotesOfLiterature(const std::wstring& user, const std::wstring& literGuid, const std::wstring& newGuid,
                               const std::wstring& srcVun, const std::wstring& dstVun);
    int UnitFileFolder(std::wstring& folder, const std::wstring& vunGuid, const std::wstring& user,
                       const std::wstring& userLevel, int includeRecycled);
    // Opens all private members to the window class, so a change to them has to be checked against
    // CNoticeWnd as well.
    friend class switchboard::CNoticeWnd;

    // Notices (Part of the receive path).
    bool IsNoticeId(int32_t id) const;
    // Runs on a receive thread, so time spent here delays the replies that arrive on the same
    // connection.
    void HandleNotice(CMsgBuffer& frame, int32_t id, int32_t result);
    // Takes the notice over: the caller's unique_ptr is empty afterwards even when false comes
    // back, so the same notice cannot be posted again.
    bool PostNotice(std::unique_ptr<CommandNotice> notice);
    void Dispatch(CommandNotice& notice);
    // Keeps the locking and the walk over the observers in one place, while `call` picks the
    // observer method. As a template, it needs its definition in sight wherever it is used.
    template <class F>
    void ForEachObserver(F&& call);

    // Since no lock may be held across a send, the record has to be copied from m_clientInfo under
    // m_registerLock before it goes out.
    int SendRegistration(bool refresh);
    // The registration is sent again after the next request (RefreshRegistration) when the
    // data server may no longer hold it: it was started again, or it closed the notice
    // connection. SuspectServerChange marks it so for a registered client; CheckNoticeConnection
    // marks it when the notice connection has been closed by the data server, whether or not its
    // receive thread has handled the close yet (a request that meets a new data server may come
    // before that). NoticeConnectionLost: the notice connection's close has been handled.
    void SuspectServerChange();
    void CheckNoticeConnection();
    bool NoticeConnectionLost();
    // Several callers can get here at once after a server change, so m_needRegister must be tested
    // and cleared in one atomic step if only one of them is to send.
    void RefreshRegistration();
    // With mayLaunch false, only a data server that is already running can be reached; with true,
    // one may be started first.
    std::shared_ptr<SockConnect> OpenDataServerConnection(bool mayLaunch);
    // Takes connections already moved out of the lists, so they can be stopped without the pool
    // lock. A receive thread may be waiting for that lock in findSockConnect, and stopping it
    // while holding the lock could block both.
    void StopConnections(std::vector<std::shared_ptr<SockConnect>>& connections);
    template <class T>
    int Relay(VaultRequest request, bool setLastError, const std::vector<std::shared_ptr<T>>& items,
              const std::function<void(CMsgBuffer&)>& writeLeading);

    // Replies.
    std::mutex m_replyLock;
    // Raw pointers that own nothing: an entry must leave the list under m_replyLock before it is
    // destroyed, or a late reply would be written to memory that is gone.
    std::list<PendingReply*> m_pending;

    // The pool.
    std::mutex m_poolLock;
    // The order counts: before registration, the first connection here that has sent a request is
    // the one whose notices are handed on.
    std::list<std::shared_ptr<SockConnect>> m_pooled;
    std::list<std::shared_ptr<SockConnect>> m_extra;
    int m_poolSize = 0;
    // Atomic, so IsPoolReady answers without waiting for the pool lock.
    std::atomic<bool> m_poolReady{false};

    // The registration: the record, the connection that carried it, and whether it must be
    // sent again because that connection was replaced.
    std::mutex m_registerLock;
    SClientInfo m_clientInfo;
    std::atomic<int> m_clientKind{0};
    // The shared pointer keeps the connection object after it has left the lists, so its `closed`
    // flag can still be examined. The pointer is under the pool lock but the flag under the reply
    // lock; take the two one after the other, or always in the same order.
    std::shared_ptr<SockConnect> m_noticeConn;  // under the pool lock
    // Lets SuspectServerChange leave alone a process that has not registered, which has nothing to
    // send again.
    std::atomic<bool> m_registered{false};
    // Parts noticing a loss from acting on it: the flag is set where the loss is seen, and the
    // registration goes out after the next request.
    std::atomic<bool> m_needRegister{false};

    // Observers.
    std::set<IZyDataNotice*> m_observers;
    CReadWriteLock m_observerLock;
    // Can be read without the observer lock, which m_observers.size() cannot, so it has to change
    // together with the set.
    std::atomic<int> m_observerCount{0};

    // The notice window, set once before any connection exists.
    std::shared_ptr<switchboard::CNoticeWnd> m_noticeWnd;

    // WSAStartup and WSACleanup must be paired, so this remembers whether there is a start to
    // undo. Sockets still in the connection lists have to be closed before that cleanup.
    bool m_wsaStarted = false;
};
