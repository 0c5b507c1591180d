#pragma once
// ISwitchboard: the process's one client of the data server RecordVault (loopback port 7995).
// Each request operation sends one request frame (the request of its own name in
// Header/RecordVault/VaultRequests.inc) on a connection of its own from the pool,
// blocks until the reply has come and returns 0 or an error code (also left as the thread's
// last error); outputs are written only on 0. Data notices of the server reach the attached
// IZyDataNotice observers on the thread of the first Initialize.
//
// Slot order: slot 0 is the virtual destructor, slots 1 to 168 the operations, in declaration
// order. Parameters: outputs first; a list output is emptied before it is filled, a record
// output whose pointer is empty gets a new record, otherwise it is decoded over in place.
// Field-mask arguments become the presence masks of the records answered (-1: all fields).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/Switchboard/SwitchboardExport.h"

struct CommandNotice;

// Grouped note results: note GUID -> its labels, literature GUID -> its title.
using NoteLabelMap = std::map<std::wstring, std::set<std::wstring>>;
using LiteratureTitleMap = std::map<std::wstring, std::wstring>;
using LiteratureRelateMap = std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>;
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;

// Error codes of the library (bit 29 set). GetErrorText gives their texts.
constexpr int SWB_ERR_DATASRV_NOT_STARTED = 0x20001F36;  // "数据服务未启动"
constexpr int SWB_ERR_SERVER_UNKNOWN = 0x20001F37;       // "服务端未知错误"
constexpr int SWB_ERR_CLIENT_UNKNOWN = 0x20001F38;       // "客户端未知错误"
constexpr int SWB_ERR_NOT_IMPLEMENTED = 0x20001F39;      // "服务端功能未实现"
constexpr int SWB_ERR_NO_CONNECTION = 0x20001F3C;        // "获取网络连接失败"
constexpr int SWB_ERR_FOLDER_NOT_EXIST = 0x20001F41;     // "文献夹不存在"
constexpr int SWB_ERR_LITERATURE_EXISTS = 0x20001F4A;    // "文献已经存在"
constexpr int SWB_ERR_COPY_FILE = 0x20001F4B;            // a literature file could not be placed
constexpr int SWB_ERR_TARGET_INSIDE_SOURCE = 0x20001F4C; // "粘贴的目标文献夹是源文献夹的子文献夹"
constexpr int SWB_ERR_LABEL_EMPTY = 0x20001F54;          // "标签不能为空"
constexpr int SWB_ERR_NOTE_ID_EMPTY = 0x20001F55;        // "笔记ID不能为空"
constexpr int SWB_ADJUNCT_EXISTS = 0x20001F56;           // IsAdjunctExist: a matching attachment exists
constexpr int SWB_ERR_OFFLINE = 0x20001F87;              // the data server's web sync is suspended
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
    // The number of requests this process has sent to the data server (what a benchmark
    // reports of a view's work).
    static uint64_t RequestsSent();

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
    // Slot 6: 0 when the data server answered.
    virtual int TestConnect() = 0;

    // ---- Units (slots 7 to 22) ----
    virtual int GetAllVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) = 0;
    virtual int GetAllOpenedVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) = 0;
    virtual int GetAllRecycleVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) = 0;
    virtual int RestoreRecycleVun(const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int DeleteRecycleVun(const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int DeleteOpenedVun(const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int DeleteOpenedVunQuiet(const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int GetVunUserId(std::wstring& user, const std::wstring& vunGuid) = 0;
    // The stored unit (new GUID) comes back into `vun`; its mask is set to -1 first.
    virtual int AddVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& user, int noticeValue, int notify) = 0;
    virtual int UpdateVun(std::shared_ptr<SVunInfo> vun, const std::wstring& user) = 0;
    // The two integers travel second first; observers get them in parameter order.
    virtual int UpdateVunPos(const std::wstring& vunGuid, const std::wstring& afterGuid, const std::wstring& user,
                             int first, int second) = 0;
    virtual int GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& vunGuid, const std::wstring& user,
                       int fieldMask, int includeRecycled) = 0;
    // The data server has no handler and answers 0 without outputs.
    virtual int Reserved10013(const std::wstring& a, const std::wstring& b) = 0;
    // A free default name "新建学习单元N" (local; reads the units).
    virtual int GetNewVunName(std::wstring& name, const std::wstring& user) = 0;
    virtual int GetAllVunByLiterature(RecordList<SVunInfo>& vuns, const std::wstring& user,
                                      const std::wstring& literGuid) = 0;
    virtual int NotifyVunChanged(const std::wstring& vunGuid, const std::wstring& user) = 0;

    // ---- Folders (slots 23 to 37) ----
    virtual int GetLiteratureFolder(RecordList<SLiteratureFolder>& folders, const std::wstring& vunGuid,
                                    const std::wstring& user, const std::wstring& parentGuid, int fieldMask) = 0;
    virtual int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                                const std::wstring& user, const std::wstring& folderGuid, int fieldMask) = 0;
    virtual int GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderGuid) = 0;
    virtual int GetFolderNumFromCategory(int& count, const std::wstring& user, const std::wstring& parentGuid) = 0;
    // The set is sent as it stands and replaced by the answer (its GUIDs plus those found).
    virtual int GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parentGuid,
                                   const std::wstring& vunGuid, const std::wstring& user, int includeRecycled,
                                   int recursive) = 0;
    virtual int AddCategory(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                            const std::wstring& user, int notify) = 0;
    virtual int UpdateCategory(std::shared_ptr<SLiteratureFolder> folder, const std::wstring& vunGuid,
                               const std::wstring& user) = 0;
    // Local: reads the folder for its parent, then DeleteCategory.
    virtual int DeleteCategoryByGuid(const std::wstring& folderGuid, const std::wstring& vunGuid,
                                     const std::wstring& user, int toRecycle) = 0;
    virtual int DeleteCategory(const std::wstring& folderGuid, const std::wstring& parentGuid,
                               const std::wstring& vunGuid, const std::wstring& user, int toRecycle) = 0;
    virtual int GetAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& user,
                                        const std::wstring& literGuid, int includeRecycled) = 0;
    virtual int GetVunAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& literGuid,
                                           int includeRecycled) = 0;
    // Local: `name` (or "新建文献夹") followed by one more than the highest number in use.
    virtual int GetNewCategoryName(std::wstring& name, const std::wstring& vunGuid, const std::wstring& user,
                                   const std::wstring& parentGuid) = 0;
    virtual int GetCategoryFullPath(std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                                    const std::wstring& folderGuid, int includeRecycled, int withVunName,
                                    int withOwnName) = 0;
    // Local: a folder with its literature and sub-folders into another parent (also of another
    // unit). The move removes the source only after the whole tree was copied.
    virtual int MoveCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                             const std::wstring& srcParent, const std::wstring& dstParent,
                             const std::wstring& srcVun, const std::wstring& dstVun, int merge) = 0;
    virtual int CopyCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                             const std::wstring& srcParent, const std::wstring& dstParent,
                             const std::wstring& srcVun, const std::wstring& dstVun, int merge) = 0;

    // ---- Literature (slots 38 to 57) ----
    virtual int GetLiteratureOfCategory(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& folderGuid, int mask1,
                                        int mask2) = 0;
    // The record's unit GUID is set to `vunGuid` after decoding.
    virtual int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& literGuid, int mask1, int mask2) = 0;
    virtual int GetLiteratureInfoByDOI(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& doi, int mask1,
                                       int mask2) = 0;
    virtual int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& literGuid, int fieldMask) = 0;
    virtual int GetMultiLiteratureAppendix(RecordList<SLiteratureRelate>& relates, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& folderGuid,
                                           int fieldMask) = 0;
    // The map is not emptied; entries that come again are decoded over in place.
    virtual int GetMultiLiteratureAppendixMap(LiteratureRelateMap& relates, const std::wstring& vunGuid,
                                              const std::wstring& user, const std::wstring& folderGuid,
                                              int fieldMask) = 0;
    virtual int UpdateLiteratureAppendix(std::shared_ptr<SLiteratureRelate> relate, const std::wstring& vunGuid,
                                         const std::wstring& user, const std::wstring& text, int notify) = 0;
    virtual int UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                                     const std::wstring& user, const std::wstring& param) = 0;
    // On the wire the param travels last.
    virtual int UpdataLiteraturePath(const std::wstring& newPath, const std::wstring& vunGuid,
                                     const std::wstring& param, const std::wstring& user,
                                     const std::wstring& literGuid) = 0;
    virtual int UpdateMultiLiteratureInfo(const RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                          const std::wstring& user, const std::wstring& param) = 0;
    virtual int DeleteLiterature(const std::wstring& literGuid, const std::wstring& vunGuid,
                                 const std::wstring& user, const std::wstring& folderGuid, int toRecycle) = 0;
    virtual int DeleteMultiLiterature(std::vector<std::wstring> literGuids, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& folderGuid,
                                      int toRecycle) = 0;
    // Both masks set to -1 first; on 0 the new literature GUID, on 0x20001F4A the GUID of
    // the literature already in the folder, goes into the record.
    virtual int AddLiterature(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                              const std::wstring& user, const std::wstring& folderGuid, int fileType,
                              int notify) = 0;
    // The list holds afterwards the records that were stored.
    virtual int AddMultiLiterature(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& folderGuid, int fileType) = 0;
    // Local: one literature with its file (and, into another unit, its notes and labels).
    virtual int CopyLiterature(const std::wstring& user, const std::wstring& literGuid,
                               const std::wstring& srcFolder, const std::wstring& dstFolder,
                               const std::wstring& srcVun, const std::wstring& dstVun, int passOn,
                               int copyNotes) = 0;
    virtual int MoveLiterature(const std::wstring& user, const std::wstring& literGuid,
                               const std::wstring& srcFolder, const std::wstring& dstFolder,
                               const std::wstring& srcVun, const std::wstring& dstVun, int passOn,
                               int copyNotes) = 0;
    virtual int IsLiteratureExist(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& filePath, int mask1,
                                  int mask2) = 0;
    // Sends the attachment key as it stands, the attachment name and the user; the key
    // comes back (the found attachment's, or the one sent).
    virtual int CheckLiteratureInServer(std::wstring& adjunctKey, const std::wstring& adjunctName,
                                        const std::wstring& user) = 0;
    // Local: copies a file into the unit's folder of the sync tree ("name_N.ext" on a
    // collision with a different file); `outPath` is the copy's path.
    virtual int CopyFileToSycPath(std::wstring& outPath, const std::wstring& srcPath, const std::wstring& user,
                                  const std::wstring& vunGuid) = 0;

    // Slot 57: the folder link of a literature.
    virtual int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& link, const std::wstring& folderGuid,
                                  const std::wstring& literGuid, const std::wstring& user) = 0;

    // ---- Recycle bin (slots 58 to 67) ----
    virtual int GetMultiRecycleInfo(RecordList<STrash>& items, const std::wstring& vunGuid, const std::wstring& user,
                                    int fieldMask) = 0;
    virtual int GetRecycleInfo(std::shared_ptr<STrash>& item, const std::wstring& vunGuid, const std::wstring& user,
                               const std::wstring& itemId, int fieldMask) = 0;
    virtual int RestoreRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid,
                                   const std::wstring& user) = 0;
    virtual int Reserved61() = 0;
    virtual int Reserved62() = 0;
    virtual int DeleteRecycleItem(const std::wstring& itemId, const std::wstring& vunGuid,
                                  const std::wstring& user) = 0;
    virtual int Reserved64() = 0;
    virtual int GetTrashNum(int& count, const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int GetRecycleVunNum(int& count, const std::wstring& user) = 0;
    virtual int GetLiteratureOfCategoryContainRecycle(std::vector<std::wstring>& literGuids,
                                                      const std::wstring& vunGuid, const std::wstring& user,
                                                      const std::wstring& folderGuid, int recursive) = 0;

    // ---- Note-sort nodes and notes (slots 68 to 92) ----
    virtual int GetNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                const std::wstring& text, int nodeType, const std::wstring& nodeText) = 0;
    virtual int NewNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                const std::wstring& text) = 0;
    virtual int UpdateNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                   const std::wstring& text, int nodeType, const std::wstring& nodeText) = 0;
    // Local: writes the note page "<sync><unit>\Notes\<pos>\note.html" (or note_conflict.html),
    // or with `folderOnly` makes the note's "Note" folder; `path` is what was made.
    virtual int BuildNoteHtml(std::wstring& path, std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid,
                              int folderOnly, int conflict) = 0;
    // The note's presence mask is set to -1 first.
    virtual int AddNote(std::shared_ptr<SNoteInfo> note, const std::vector<std::wstring>& labels,
                        const std::wstring& vunGuid, const std::wstring& user, int value) = 0;
    virtual int DelNote(const std::wstring& key, const std::wstring& vunGuid, const std::wstring& user,
                        int keyKind) = 0;
    virtual int DelMultiNote(const std::vector<std::wstring>& noteGuids, const std::wstring& vunGuid,
                             const std::wstring& user) = 0;
    virtual int UpdateNote(std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid, const std::wstring& user,
                           int value) = 0;

    // Slot 76: one note by note GUID (key kind 0) or position id (key kind 1).
    virtual int GetNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid, const std::wstring& user,
                            const std::wstring& key, int keyKind, int fieldMask) = 0;

    virtual int GetNoteInfoByLiterGuidEx(RecordList<SNoteInfo>& notes, NoteLabelMap& labels,
                                         LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                         const std::wstring& user, const std::wstring& literGuid,
                                         int fieldMask) = 0;
    virtual int GetNoteInfoByLiterGuid(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& literGuid,
                                       int fieldMask) = 0;
    virtual int GetSortNoteInfoByLiterGuid(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                           LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& literGuid, int sortKind,
                                           int descending, int fieldMask) = 0;
    virtual int GetNoteNumByLiterGuid(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                      const std::wstring& literGuid) = 0;
    virtual int GetNoteInfoByLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& label, int value) = 0;
    virtual int GetNoteInfoByLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                     LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                     const std::wstring& user, const std::wstring& label, int sortKind,
                                     int descending, int fieldMask) = 0;
    virtual int GetNoteNumByLabel(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                  const std::wstring& label) = 0;
    virtual int GetNoteInfoBySysLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                      const std::wstring& user, int sysKind, int value) = 0;
    virtual int GetNoteInfoBySysLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                        LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                        const std::wstring& user, int sysKind, int sortKind, int descending,
                                        int fieldMask) = 0;
    virtual int GetNoteNumBySysLabel(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                     int sysKind) = 0;
    virtual int GetNoteInfoByTime(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                  const std::wstring& user, const std::wstring& from, const std::wstring& to,
                                  int fieldMask) = 0;
    // On the wire the two times come before the sort kind.
    virtual int GetNoteInfoByTimeEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                    LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                    const std::wstring& user, int sortKind, int descending,
                                    const std::wstring& from, const std::wstring& to, int fieldMask) = 0;
    virtual int GetNoteNumByTime(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                 const std::wstring& from, const std::wstring& to) = 0;
    virtual int GetNoteInfoByImportance(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                        const std::wstring& user, int importance, int fieldMask) = 0;
    virtual int GetNoteInfoByImportanceEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                          LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                          const std::wstring& user, int importance, int sortKind, int descending,
                                          int fieldMask) = 0;
    virtual int GetNoteNumByImportance(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                       int importance) = 0;

    // ---- Labels and comments (slots 93 to 105) ----
    virtual int GetLabelInfo(std::shared_ptr<SLabelInfo>& label, const std::wstring& noteKey,
                             const std::wstring& text, const std::wstring& labelText, int value) = 0;
    virtual int GetAllLabelInfo(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                const std::wstring& user, int fieldMask) = 0;
    // An empty note GUID is refused with 0x20001F55 before a connection is taken.
    virtual int GetLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& noteGuid, int value) = 0;
    virtual int GetAllLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& noteGuid, int value) = 0;
    // An empty label text is refused with 0x20001F54, then an empty note GUID with 0x20001F55.
    virtual int AddLabel(const std::wstring& labelText, const std::wstring& noteGuid, const std::wstring& vunGuid,
                         const std::wstring& user) = 0;
    virtual int AddLabelByPosID(const std::wstring& labelText, const std::wstring& posId,
                                const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int DeleteLabel(const std::wstring& labelText, const std::wstring& noteGuid,
                            const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int DeleteAllLabel(const std::wstring& vunGuid, const std::wstring& user) = 0;
    virtual int IsHaveSameLabel(int& found, const std::wstring& vunGuid, const std::wstring& user,
                                const std::wstring& labelText) = 0;
    virtual int GetNoteItemsOfLiterature(RecordList<SNoteInfo>& notes, const std::wstring& a,
                                         const std::wstring& b, const std::wstring& c, int value) = 0;
    virtual int GetLiteraCommentInfo(std::shared_ptr<SNoteInfo>& comment, const std::wstring& vunGuid,
                                     const std::wstring& user, const std::wstring& key, int keyKind,
                                     int fieldMask) = 0;
    virtual int GetCommentsByLiterGuid(RecordList<SNoteInfo>& comments, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& literGuid,
                                       int fieldMask) = 0;
    virtual int DeleteCommentCompletely(const std::wstring& vunGuid, const std::wstring& user,
                                        const std::wstring& posId) = 0;

    // ---- Notes in the recycle bin (slots 106 to 111) ----
    virtual int GetMultiRecycleNoteInfo(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                        const std::wstring& user, int fieldMask) = 0;
    virtual int GetMultiRecycleNoteInfoEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                          LiteratureTitleMap& titles, const std::wstring& user, int sortKind,
                                          int descending, int fieldMask) = 0;
    virtual int GetRecycleNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& noteGuid, int fieldMask) = 0;
    virtual int RestoreRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                                       const std::wstring& user) = 0;
    virtual int DeleteRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                                      const std::wstring& user) = 0;
    virtual int GetRecycleNoteNum(int& count, const std::wstring& vunGuid, const std::wstring& user) = 0;

    // ---- Web-sync tasks (slots 112, 113) ----
    virtual int AddWebSyncTask(const std::wstring& user, const std::wstring& table, const std::wstring& recordGuid,
                               int operation, const std::wstring& param, const std::wstring& vunGuid) = 0;
    virtual int MsgDownloadWebSysTask(std::shared_ptr<TaskDownload> task) = 0;

    // ---- Downloads, pushes, attachments, last read (slots 114 to 132) ----
    virtual int MsgDownloadFileTask(const std::wstring& user, const std::wstring& key, const std::wstring& a,
                                    const std::wstring& b, const std::wstring& c, int fileKind) = 0;
    virtual int GetDownloadInfo(std::shared_ptr<SDownloadInfo>& entry, const std::wstring& text,
                                const std::wstring& user, const std::wstring& literGuid, int fieldMask) = 0;
    virtual int GetAllDownloadInfo(RecordList<SDownloadInfo>& entries, const std::wstring& user,
                                   const std::wstring& vunGuid, int fieldMask) = 0;
    // On the wire the two strings come before the entry.
    virtual int UpdateDownloadInfo(std::shared_ptr<SDownloadInfo> entry, const std::wstring& text,
                                   const std::wstring& user) = 0;
    // On the wire the unit GUID and the user come before the entries.
    virtual int AddDownloadInfo(RecordList<SDownloadInfo> entries, const std::wstring& vunGuid,
                                const std::wstring& user) = 0;
    virtual int DeleteDownloadInfo(const std::wstring& literGuid, const std::wstring& vunGuid,
                                   const std::wstring& user) = 0;
    virtual int DeleteMultiDownloadInfo(std::set<std::wstring> literGuids, const std::wstring& vunGuid,
                                        const std::wstring& user) = 0;
    // `needFile` is 1 when the record has no file or its file is missing.
    virtual int CheckLiteratureExist(const std::wstring& literGuid, const std::wstring& vunGuid,
                                     const std::wstring& user, int& needFile) = 0;
    virtual int ResetDownloadStatus(const std::wstring& text, const std::wstring& user, int direction) = 0;
    virtual int GetPushInfo(RecordList<SPushLiterature>& items, const std::wstring& text, const std::wstring& user,
                            int pushKind, const std::wstring& literGuid) = 0;
    virtual int GetPushInfoUpdateTime(std::wstring& time, const std::wstring& text, const std::wstring& user,
                                      int pushKind, const std::wstring& literGuid) = 0;
    virtual int DeletePushInfo(const std::wstring& a, const std::wstring& b, const std::wstring& literGuid) = 0;
    virtual int SavePushInfo(const std::wstring& text, const std::wstring& user, int pushKind,
                             const std::wstring& literGuid, const RecordList<SPushLiterature>& items) = 0;
    virtual int AddAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& text) = 0;
    // 0x20001F56 when a matching attachment exists, 0 when none does, else a failure.
    virtual int IsAdjunctExist(const std::wstring& nameOrChecksum, const std::wstring& user,
                               const std::wstring& noteGuid) = 0;
    virtual int GetAdjunctInfo(std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& literGuid,
                               const std::wstring& noteGuid) = 0;
    virtual int AddLastReadInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                const std::wstring& user) = 0;
    virtual int GetLastReadInfo(RecordList<SLiteratureInfo>& records, const std::wstring& user) = 0;
    virtual int GetAdjunctFileSize(int& size, const std::wstring& user) = 0;

    // Slot 133: stores the kind (from now on the client kind of every request
    // header), the two texts and the value in the process's registration record, then sends
    // it. The registration is kept on a connection of its own and sent again when that
    // connection is replaced.
    virtual int RegistClient(int kind, const std::wstring& text1, const std::wstring& text2, int value) = 0;

    // Makes the user and identity the data server's sync identity.
    virtual int RegistUser(const std::wstring& user, const std::wstring& identity) = 0;
    virtual int SuspendWork(const std::wstring& text) = 0;
    // The other registered clients whose kind shares a bit with the mask.
    virtual int GetRegistClients(RecordList<SClientInfo>& clients, int kindMask) = 0;
    // The two ints, then the bytes as they are; every registered client gets notice 10194.
    virtual int SendClientNotice(int param, int innerId, const void* bytes, uint32_t length) = 0;
    // Local: "<sync root><user>\".
    virtual int GetSyncRootPath(std::wstring& path, const std::wstring& unused, const std::wstring& user) = 0;
    // Local: the unit's folder of literature files in the sync tree.
    virtual int GetLiteratureFileFolder(std::wstring& folder, const std::wstring& vunGuid,
                                        const std::wstring& user) = 0;
    // Local: base + 1 + the position of the flag's highest bit (0 for 0); and back.
    virtual unsigned FlagToSortKind(unsigned flag, unsigned base) = 0;
    virtual unsigned SortKindToFlag(unsigned kind) = 0;
    // Local sorts: low 16 bits of `sort` the kind, high 16 bits the direction (1 descending).
    // Keys collate as simplified Chinese; the process locale and the records' masks stay.
    virtual int SortLiteratureRelate(RecordList<SLiteratureRelate>& items, int sort) = 0;
    virtual int SortVun(RecordList<SVunInfo>& items, int sort) = 0;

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

    // ---- Note conflicts (slots 153 to 158) ----
    virtual int GetNoteConflict(std::shared_ptr<SNoteInfo>& note, const std::wstring& key, int keyKind) = 0;
    virtual int GetNoteConflictList(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid) = 0;
    virtual int GetNoteConflictListEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                      LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                      const std::wstring& user, int sortKind, int descending) = 0;
    virtual int SolveConflict(const std::wstring& noteGuid, const std::wstring& text) = 0;
    virtual int GetNoteConflictCount(int& count, const std::wstring& vunGuid) = 0;
    virtual int AddNoteConflict(std::shared_ptr<SNoteInfo>& note) = 0;

    // ---- Remaining requests and local operations (slots 159 to 167) ----
    virtual int GetUserLoginTime(const std::wstring& user, std::wstring& time) = 0;
    virtual int GetFileTransferInfo(RecordList<SFileTransferInfo>& items, const std::wstring& user,
                                    int value) = 0;
    virtual int DeleteFileTransferInfo(const std::wstring& user, const std::wstring& filePath, int all) = 0;
    // Local: the message of a file-sync error kind.
    virtual std::wstring GetFileSyncErrorText(int kind) = 0;
    virtual int GetLiteratureListInfo(RecordList<SLiteratureListInfo>& rows, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& folderGuid) = 0;
    // Searches: conditions in groups of field name, value, connector; the
    // page strings are decimal texts (paged only when both are given); the flag goes last.
    virtual int ResearchLiterature(RecordList<SLiteratureInfoEx>& hits, const std::wstring& user,
                                   const std::wstring& vunGuid, std::vector<std::wstring> conditions,
                                   int includeRecycled, const std::wstring& offset, const std::wstring& size) = 0;
    virtual int ResearchLiteratureTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                                             std::vector<std::wstring> conditions, int includeRecycled) = 0;
    virtual int ResearchNote(RecordList<SNoteInfoEx>& hits, const std::wstring& user, const std::wstring& vunGuid,
                             std::vector<std::wstring> conditions, int includeRecycled, const std::wstring& offset,
                             const std::wstring& size) = 0;
    virtual int ResearchNoteTotalCount(int& count, const std::wstring& user, const std::wstring& vunGuid,
                                       std::vector<std::wstring> conditions, int includeRecycled) = 0;

    // ---- The folder tree of a unit (after the slots above, so that they keep their places) ----
    // Every folder of the unit outside the recycle bin, by creation time, with the number of
    // the user's records in each (`counts[i]` is that of `folders[i]`, as
    // GetLiteraNumFromCategory counts): the whole tree in one request. A data server without
    // the request answers it with an error; its callers then walk the tree level by level.
    virtual int GetVunCategoryTree(RecordList<SLiteratureFolder>& folders, std::vector<int>& counts,
                                   const std::wstring& vunGuid, const std::wstring& user) = 0;

    // ---- Several records by their keys (after the slots above) ----
    // The records of the keys as GetLiteratureInfo reads each (with the same masks, recycled
    // ones included), in the order of the keys; a key without a record is left out. A data
    // server without the request answers it with an error; its callers then read the records
    // one by one.
    virtual int GetMultiLiteratureInfo(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::vector<std::wstring>& literGuids,
                                       int mask1, int mask2) = 0;

    // ---- Records added with the outcome of each (after the slots above) ----
    // Adds the records into the folder in one request, as AddMultiLiterature does (10042: one
    // transaction, one notice 10168 of the records stored), keeping every record in its place
    // and telling of each what AddLiterature would have answered: `results[i]` is 0 (stored,
    // records[i] carries its GUID), 0x20001F4A (the folder holds it already, records[i]
    // carries the GUID of the record it was merged into) or why it was not stored. Both masks
    // of every record are set to -1 first. The request carries one value more than 10042's
    // (1: tell each), which a data server without it ignores; its reply then lacks the
    // outcomes, which counts as no answer. Returns 0 when the data server answered for every
    // record; otherwise why it did not, which `results` then holds for every record.
    virtual int AddMultiLiteratureEach(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& folderGuid, int fileType,
                                       std::vector<int>& results) = 0;

protected:
    ISwitchboard() = default;
    ISwitchboard(const ISwitchboard&) = delete;
    ISwitchboard& operator=(const ISwitchboard&) = delete;
};
