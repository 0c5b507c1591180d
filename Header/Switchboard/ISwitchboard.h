#pragma once
// ISwitchboard: the process's one client of the data server RecordVault (loopback port 7995).
// Each request operation sends one request frame on a connection of its own from the pool,
// blocks until the reply has come and returns 0 or an error code (also left as the thread's
// last error); outputs are written only on 0. Data notices of the server reach the attached
// IZyDataNotice observers on the thread of the first Initialize.
//
// Slot order: slot 0 is the virtual destructor, slots 1 to 167 the operations, in declaration
// order. Operations not built yet are marked by comments at their places; they are inserted
// there, in slot order.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/SwitchboardExport.h"

struct CommandNotice;

// Error codes of the library (bit 29 set). GetErrorText gives their texts.
constexpr int SWB_ERR_DATASRV_NOT_STARTED = 0x20001F36;  // "数据服务未启动"
constexpr int SWB_ERR_SERVER_UNKNOWN = 0x20001F37;       // "服务端未知错误"
constexpr int SWB_ERR_CLIENT_UNKNOWN = 0x20001F38;       // "客户端未知错误"
constexpr int SWB_ERR_NOT_IMPLEMENTED = 0x20001F39;      // "服务端功能未实现"
constexpr int SWB_ERR_NO_CONNECTION = 0x20001F3C;        // "获取网络连接失败"
constexpr int SWB_ERR_FOLDER_NOT_EXIST = 0x20001F41;     // "文献夹不存在"
constexpr int SWB_ERR_LITERATURE_EXISTS = 0x20001F4A;    // "文献已经存在"
constexpr int SWB_ERR_WAIT_FAILED = 0x20001F50;          // no reply in time, or the server went
constexpr int SWB_ERR_PARAMETER = 0x20001F77;            // "参数错误"

class SWITCHBOARD_API ISwitchboard {
public:
    // Called once by each user of the library in a process (hosts pass -1, the Word add-in 2);
    // the first call makes the process's object. Always 0.
    static int Initialize(int kind);
    // Valid between Initialize and the last Uninitialize.
    static ISwitchboard& Instance();
    // Ends one use; the last one destroys the object.
    static void Uninitialize();

    virtual ~ISwitchboard();  // slot 0

    // Slots 1, 2: the data-notice observers (a set ordered by address, without duplicates).
    virtual void AttachDataNotice(IZyDataNotice* observer) = 0;
    virtual void DetachDataNotice(IZyDataNotice* observer) = 0;
    // Slot 3: the text of a code: the library's own table for codes with bit 29 set
    // ("未知错误" when not listed), else the system's message text.
    virtual std::wstring GetErrorText(uint32_t code) = 0;
    // Slot 4: GetErrorText of the calling thread's last error.
    virtual std::wstring GetLastErrorText() = 0;
    // Slot 5: dispatches one posted notice to the observers; takes ownership of it.
    virtual void OnNoticeMessage(CommandNotice* notice) = 0;
    // Slot 6: request 10001; 0 when the data server answered.
    virtual int TestConnect() = 0;

    // Slots 7 to 56: unit, folder and literature requests.

    // Slot 57: request 10044, the folder link of a literature.
    virtual int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& folderGuid,
                                  const std::wstring& literGuid, const std::wstring& user) = 0;

    // Slots 58 to 75: recycle-bin, note-sort and note requests.

    // Slot 76: request 10062, one note by note GUID (key kind 0) or position id (key kind 1).
    virtual int GetNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid, const std::wstring& user,
                            const std::wstring& key, int keyKind, int fieldMask) = 0;

    // Slots 77 to 132: note, label, comment, conflict, download, push and attachment requests.

    // Slot 133: request 10131. Stores the kind (from now on the client kind of every request
    // header), the two texts and the value in the process's registration record, then sends
    // it. The registration is kept on a connection of its own and sent again when that
    // connection is replaced.
    virtual int RegistClient(int kind, const std::wstring& text1, const std::wstring& text2, int value) = 0;

    // Slots 134 to 143: sync control, the client list, client notices, the sync root and the
    // local sort helpers.

    // Slots 144 to 152: relays. The data server answers 0 and passes the inputs unchanged to
    // every registered client as notice 10214 to 10222. An empty list is refused with
    // 0x20001F77 before a connection is taken.
    virtual int RelayNotice10214(const std::wstring& text, const std::vector<std::shared_ptr<SLibraryLabelInfo>>& items) = 0;
    virtual int RelayNotice10215(const std::wstring& a, const std::wstring& b,
                                 const std::vector<std::shared_ptr<SLibraryColumnInfo>>& items) = 0;
    // Also delivers 10216 to this process's own observers when the reply is 0.
    virtual int RelayNotice10216(const std::wstring& a, const std::wstring& b,
                                 const std::vector<std::shared_ptr<SLibraryChildColumnInfo>>& items) = 0;
    virtual int RelayNotice10217(const std::wstring& a, const std::wstring& b,
                                 const std::vector<std::shared_ptr<SLiteratureInfo>>& items) = 0;
    virtual int RelayNotice10218(const std::wstring& text,
                                 const std::vector<std::shared_ptr<SSubjectLibColumnInfo>>& items) = 0;
    virtual int RelayNotice10219(const std::wstring& a, const std::wstring& b, int n,
                                 const std::vector<std::shared_ptr<SLiteratureInfo>>& items) = 0;
    virtual int RelayCommentResult(const std::set<std::wstring>& texts, int n,
                                   const std::vector<std::shared_ptr<SCommentInfo>>& items) = 0;
    // Slots 151 and 152 leave the last error as it was when they refuse an empty list.
    virtual int RelayNotice10221(const std::wstring& text,
                                 const std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& items) = 0;
    virtual int RelayNotice10222(const std::wstring& text, int n,
                                 const std::vector<std::shared_ptr<SViewKnowledgeInfo>>& items) = 0;

    // Slots 153 to 167: remaining requests and local operations.

protected:
    ISwitchboard() = default;
    ISwitchboard(const ISwitchboard&) = delete;
    ISwitchboard& operator=(const ISwitchboard&) = delete;
};
