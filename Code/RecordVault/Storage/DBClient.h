#pragma once
// DBClient: the data server's access layer over the embedded MariaDB server (or a standalone
// one): settings, connection pool, statements and transactions, the schema, and the
// operations on learning units, folders and folder links.
//
// Every operation registers its thread with the client library, takes its own pooled
// connection for its whole run and gives it back on every path. Statements are Sql (Sql.h):
// the program's literals and values the driver escaped for the operation's connection.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Code/RecordVault/Storage/Sql.h"
#include "Common/Markup/HtmlText.h"

// The driver's handles, declared as the driver declares them: its header stays in the
// storage sources.
typedef struct st_mysql MYSQL;
typedef struct st_mysql_res MYSQL_RES;

struct SVunInfo;
struct SLiteratureFolder;
struct SCategoryLiteraInfo;
struct SLiteratureInfo;
struct SLiteratureInfoEx;
struct SLiteratureListInfo;
struct SLiteratureRelate;
struct SNoteInfo;
struct SNoteInfoEx;
struct SLiteratureNotes;
struct SNoteSortInfo;
struct SLabelInfo;
struct TaskUpload;
struct STrash;
struct SAdjunctInfo;
struct SDataAjunct;
struct SDownloadInfo;
struct SFileTransferInfo;
struct SPushLiterature;
class MysqlTransaction;

// Result codes of the storage layer.
enum : int {
    DB_ERR_VUN_NAME_EXISTS = 0x20001F3F,
    DB_ERR_FOLDER_NAME_EXISTS = 0x20001F40,
    DB_ERR_FOLDER_NOT_FOUND = 0x20001F41,
    DB_ERR_FOLDER_INCOMPLETE = 0x20001F42,
    DB_ERR_VUN_NOT_FOUND = 0x20001F43,
    DB_ERR_LITERATURE_NOT_FOUND = 0x20001F49,
    DB_ERR_NO_NOTE_AT_POSITION = 0x20001F52,
    DB_ERR_NOT_RECORDED = 0x20001F53,
    DB_ERR_EMPTY_USER = 0x20001F3A,
    DB_ERR_BAD_PARAMETER = 0x20001F77,
    DB_ERR_BAD_STATEMENT = 0x20001F78,
    DB_ERR_NO_CONNECTION = 0x20001F79,
    DB_ERR_QUERY_FAILED = 0x20001F7A,
    DB_ERR_CONNECT_PARAM = 0x20001F7B,
    DB_ERR_CONNECT_FAILED = 0x20001F7C,
    DB_ERR_NOTHING_TO_SET = 0x20001F7D,
    DB_ERR_ROW_NOT_FOUND = 0x20001F7F,
    DB_ERR_LITERATURE_EXISTS = 0x20001F4A,
    DB_ERR_NO_ADJUNCT = 0x20001F59,
    DB_ERR_ADJUNCT_EXISTS = 0x20001F56,
    DB_ERR_DOWNLOAD_EXISTS = 0x20001F58,
    DB_ERR_NO_TRANSFER = 0x20001F7E,
    DB_ERR_NO_PUSH_KEY = 0x20001F82,
    DB_ERR_NO_TASK = 0x20001F83,
    // ERROR_DISK_FULL: the disk of the data folder has not the room a change needs (clients
    // show the system's text of the code).
    DB_ERR_DISK_FULL = 112,
};

// Accounts whose changes never go to the web service.
inline constexpr const wchar_t* kLocalAccount1 = L"vemolumio";
inline constexpr const wchar_t* kLocalAccount2 = L"locallumio";

// The three fixed label texts of the system labels.
inline constexpr const wchar_t* kSystemLabels[3] = {L"背景及意义", L"国内发展现状", L"国外发展现状"};

// Newest schema version (the one row of db_version).
inline constexpr int kNewestDbVersion = 9;

// Built-in units: their unit id is their folder id too.
inline constexpr const wchar_t* kTempReadVun = L"TempRead";
inline constexpr const wchar_t* kBrowserImportVun = L"BroswerImport";
// "TempRead" and "BroswerImport", compared exactly.
inline bool IsBuiltInVun(const std::wstring& vunId) { return vunId == kTempReadVun || vunId == kBrowserImportVun; }

// Character set and collation of the schema and of every connection. utf8mb4 keeps four-byte
// characters; the 520 collation tells them apart (the general one weighs them all alike).
inline constexpr const char* kDbCharset = "utf8mb4";
inline constexpr const char* kDbCollation = "utf8mb4_unicode_520_ci";

// Registration of the calling thread with the client library (counted per thread; the thread
// stays registered until it ends).
void MysqlThreadInit();
void MysqlThreadEnd();

// 32 upper-case hexadecimal digits of a new GUID; empty when no random bytes were had.
std::wstring CreateGuidString();
std::wstring NewGuidString();

// Every ' replaced by '' (in place).
std::wstring& DoubleApostrophes(std::wstring& text);
std::wstring& DoubleSingleQuotes(std::wstring& text);

// HtmlToPlainText: the plain text of a note's HTML body (Common/Markup/HtmlText.h).

// The DOI a document file carries (the document reader's metadata), or empty.
std::wstring GetDocumentDoi(const std::wstring& path);

std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& s);

// The connection parameters of the pool.
struct SConnectParam {
    std::string sHost;
    std::string sUser;
    std::string sPassword;
    std::string sDbName;
    unsigned int nPort = 0;
};

struct SMysqlConnect {
    MYSQL* pConn = nullptr;
    int nInUse = 0;
};

// --- merges of downloaded records (DBDataFromWeb.cpp, DBDataFromWebTree.cpp) -----------------

// The version of a local row that a merge decides on. A column the lookup does not return, or
// a NULL, leaves the default.
struct SVersionData {
    std::wstring sServerModifyTime;  // server_modify_time as the database writes it
    int nIsModify = 0;               // 1 while a local change waits for upload
    int nIsRecycled = 0;
    int nIsRemoved = 0;
    // The row with this key belongs to another local account: no merge touches it.
    bool bOtherAccount = false;
};
typedef std::map<std::wstring, std::shared_ptr<SVersionData>> SVersionMap;
// GUID -> change code (EWebMergeAction) of one merge call.
typedef std::map<std::wstring, int> SWebChangeMap;

// The change code of one merged record, for the data notices of the clients.
enum EWebMergeAction : int {
    eMergeAdded = 0,            // a new row (or a removed row came back), not in the recycle bin
    eMergeAddedRecycled = 1,    // a new row (or a removed row came back) in the recycle bin
    eMergeUpdated = 2,          // overwritten, recycle-bin state unchanged
    eMergeRecycled = 3,         // moved into the recycle bin
    eMergeRecycledRemoved = 4,  // was in the recycle bin, now removed
    eMergeRemoved = 5,          // was not in the recycle bin, now removed
    eMergeRestored = 6,         // came out of the recycle bin
    eMergeNone = 7,             // nothing to announce
};

// What the server times say of a downloaded copy against the local row.
enum EVersionCompare : int {
    eVersionTakeWeb = 0,    // write the downloaded copy
    eVersionKeepLocal = 1,  // keep the local row
    eVersionConflict = 2,   // the copy is newer and the local row holds a change not yet uploaded
};

// Equal times keep the local row; otherwise the web copy wins unless the row holds a pending
// change (is_modify) and the copy is older (kept) or newer (a conflict). An empty time on
// either side takes the web copy; a time that does not parse counts as time 0.
int CompareServerTime(const std::wstring& webTime, const std::wstring& localTime, int localIsModify);
// The change code of a copy written over an existing row, from the removed and recycled flags
// of both (any non-zero value is set; removed is tested before recycled).
int GetMergeAction(int webRemoved, int localRemoved, int webRecycled, int localRecycled);
// Seconds (local time) of a server time text ("T" taken as a blank, "/" as "-"); false when the
// text is not a date and time of the years 1900 on.
bool ParseServerTime(const std::wstring& text, long long& seconds);

class DBClient {
public:
    static DBClient* Instance();
    virtual ~DBClient();

    // A part of a statement, made on the connection of the operation that runs it (values are
    // escaped for that connection).
    typedef std::function<Sql(MYSQL*)> SqlPart;

    // --- settings, server, pool -------------------------------------------------------------
    void LoadConnectParam();
    void LoadDbSettings() { LoadConnectParam(); }
    const SConnectParam& ConnectParam() const { return m_param; }
    // True when the pool reaches a standalone server over TCP (the host is not "localhost").
    bool IsRemoteServer() const;

    // Prepares the data, database and support folders and "my.ini", and starts the embedded
    // server (once per process). With a database server, the library's server starts on a folder
    // of its own without InnoDB, and the data folder is neither opened nor locked.
    int DBInit();
    int InitConnectPool(int count);
    int ConnectDB(const SConnectParam& param);
    // With a database server, a free connection that the server has ended (stopped, restarted,
    // or its idle time out) is made again before it is handed out; when that fails, no
    // connection (the operation answers DB_ERR_NO_CONNECTION).
    MYSQL* GetConnect();
    void ReleaseConnect(MYSQL* conn);
    int OpenedCount();
    int PoolSize();
    // Closes every free pooled connection (an orderly end of a tool that stops the server).
    void ClosePool();
    // The end of the process's database: from now on no connection is handed out (operations
    // answer DB_ERR_NO_CONNECTION); the connections in use are waited for up to `waitMs`; then
    // every connection is closed and the embedded server shut down cleanly, its log checkpointed,
    // so that the data folder opens again without recovery wherever it has been moved or copied
    // to (the log names the table files by their absolute paths). False, with the server left as
    // it is, when a connection was still in use at the end of the wait or no embedded server ran.
    // For the last moments of the process: the database cannot be used again.
    bool EndEmbeddedServer(unsigned waitMs);

    // --- statements ---------------------------------------------------------------------------
    // Runs one statement text; result sets stay on the connection for the caller.
    int ZyMysqlQuery(MYSQL* conn, const Sql& sql);
    // Runs a text of one or more statements and drains every result; any failing statement
    // fails the call (0x20001F7A).
    int ExecuteAll(MYSQL* conn, const Sql& sql);
    // Stores and frees every further result after the first; nonzero when one failed.
    int DrainResults(MYSQL* conn);
    int IsTableFieldExists(MYSQL* conn, const Sql& table, const Sql& column);
    // The embedded server answers a commit before its log is written (it leaves the write to
    // whoever writes the log next, up to a second later), so a crash right after a reply can
    // lose what the reply confirmed. Writes the log of every commit this thread made since its
    // last call (flushed to disk as innodb_flush_log_at_trx_commit says); nothing when it made
    // none. Called before a request that may have written is answered. Nothing with a database
    // server, whose answer to a commit follows its own log write.
    int MakeCommitsDurable();
    // Whether a change of this thread was refused, or failed in the engine, for want of room on
    // the disk of the data folder since the last call; forgets it. A request whose statement
    // failed (0x20001F7A) answers DB_ERR_DISK_FULL when this is true.
    static bool TakeDiskFull();

    // --- schema and versions ------------------------------------------------------------------
    int CreateTable();
    int GetDBVersion();
    int UpdateDBVersion();
    int UpdateDBToVersion(int target);
    int UpdateDBVersion1();
    int UpdateDBVersion2();
    int UpdateDBVersion3();
    int UpdateDBVersion4();
    int UpdateDBVersion5();
    int UpdateDBVersion6();
    int UpdateDBVersion7();
    int UpdateDBVersion8();
    int UpdateDBVersion9();

    // --- existence checks ---------------------------------------------------------------------
    int IsVunNameExist(const std::wstring& name, const std::wstring& user);
    int IsCategoryNameExist(const std::wstring& name, const std::wstring& vunId,
                            const std::wstring& user, const std::wstring& parentId);
    // The stored record of the user that `record` is (by key, DOI, the digest of the prefix and
    // its file name, or title, authors, source, year and type); `foundId` empty when none. May
    // give the record a DOI.
    int IsLiteratureExist(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& user,
                          std::wstring& foundId, const std::wstring& prefix);
    // The number of live links of the literature in units other than the built-in ones.
    int IsliteratureInVun(const std::wstring& literatureId, int& count);

    // --- learning units -----------------------------------------------------------------------
    int AddVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& user, std::wstring& vunId);
    int GetAllVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask,
                  int includeRecycled);
    int CheckVunUnit(const std::wstring& user);
    int FixVunPos(const std::wstring& user);
    int PlaceUnlinkedVuns(const std::wstring& user) { return FixVunPos(user); }
    int PreDealVunInfo(const std::wstring& user);
    int GetAllVunByTime(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask);
    int GetAllOpenedVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask);
    int GetAllRecycleVun(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user, int mask);
    int GetVun(std::shared_ptr<SVunInfo>& out, const std::wstring& vunId, const std::wstring& user,
               int mask, int includeRecycled);
    int GetVunName(const std::wstring& vunId, std::wstring& name);
    int GetVunUserId(std::wstring& user, const std::wstring& vunId);
    int DeleteOpenedVun(const std::wstring& vunId, const std::wstring& user, int toRecycleBin);
    int DeleteRecycleVun(const std::wstring& vunId, const std::wstring& user);
    int GetRecycleVunNum(int& count, const std::wstring& user);
    int GetTrashNum(int& count, const std::wstring& vunId, const std::wstring& user);
    int UpdateVun(const std::shared_ptr<SVunInfo>& vun, const std::wstring& user);
    int UpdateVunPos(const std::wstring& vunId, const std::wstring& afterVunId, const std::wstring& user);

    // --- recycle ids --------------------------------------------------------------------------
    int GetMaxRecycleId(int& recycleId);

    // --- folders ------------------------------------------------------------------------------
    int AddCategory(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunId,
                    const std::wstring& user);
    int GetCategoryFullPath(std::wstring& path, const std::wstring& vunId, const std::wstring& user,
                            const std::wstring& folderId, int countRecycled, int withVunName,
                            int withOwnName);
    int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& out, const std::wstring& user,
                        const std::wstring& folderId, int mask, int withPath);
    int GetCategoryInfoByFolderName(std::shared_ptr<SLiteratureFolder>& out, const std::wstring& parentId,
                                    const std::wstring& name, const std::wstring& user, int mask);
    int GetAllSubCategorys(std::set<std::wstring>& out, const std::wstring& parentId,
                           const std::wstring& vunId, const std::wstring& user, int countRecycled,
                           int recursive);
    int IsCategoryAvailable(int& available, const std::wstring& folderId, const std::wstring& user,
                            int countRecycled, int checkVun);
    int DeleteCategory(const std::wstring& folderId, const std::wstring& text, const std::wstring& vunId,
                       const std::wstring& user, int toRecycleBin);
    int GetFolderNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId);
    int UpdateCategory(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& user);

    // --- folder links -------------------------------------------------------------------------
    int AddCategoryLitera(std::wstring& linkId, const std::wstring& vunId, const std::wstring& folderId,
                          const std::wstring& user, const std::wstring& literatureId);
    int CategoryLiteraExist(const std::wstring& literatureId, const std::wstring& folderId,
                            std::wstring& linkId, int countRecycled);
    int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                          const std::wstring& literatureId, const std::wstring& folderId);
    int GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                          const std::wstring& linkId);
    int GetAllContainedCategory(std::vector<std::wstring>& out, const std::wstring& user,
                                const std::wstring& literatureId, int countRecycled);
    int GetVunAllContainedCategory(std::vector<std::wstring>& out, const std::wstring& vunId,
                                   const std::wstring& user, const std::wstring& literatureId,
                                   int countRecycled);
    int GetUserAllContainedCategory(std::vector<std::pair<std::wstring, std::wstring>>& out,
                                    const std::wstring& user, const std::wstring& literatureId,
                                    int countRecycled);
    int GetLiteratureOfCategory(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& vunId,
                                const std::wstring& user, const std::wstring& folderId, int mask1,
                                int mask2);
    // The same records handed to `each` as their rows come, none kept: one record is refilled
    // for every row, so `each` copies what it keeps. Nothing is handed over when the answer is
    // not 0.
    int ForEachLiteratureOfCategory(const std::function<void(SLiteratureInfo&)>& each, const std::wstring& vunId,
                                    const std::wstring& user, const std::wstring& folderId, int mask1, int mask2);
    int GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId);
    // Every folder of the unit that the walk down from the unit through folders outside the
    // recycle bin reaches (by creation time, then key), with the number of the user's records
    // linked into each, counted as GetLiteraNumFromCategory counts them: two statements for
    // the whole unit. `counts` runs parallel to `out`.
    int GetVunCategoryTree(std::vector<std::shared_ptr<SLiteratureFolder>>& out, std::vector<int>& counts,
                           const std::wstring& vunId, const std::wstring& user);

    // The literature known to have no folder at all is forgotten when it gets a link.
    void ForgetLiteratureWithoutFolders(const std::wstring& literatureId);

    // --- sync tasks, sync state, versions and user times --------------------------------------
    // Queues a task; a newer task of the same identity replaces the unpicked ones. Tasks of the
    // local accounts and of the built-in units are not stored.
    int AddWebSyncTask(const std::shared_ptr<TaskUpload>& task);
    // Ends an uploaded task; with a server time the uploaded row stops counting as changed.
    int DeleteWebSyncTask(const std::shared_ptr<TaskUpload>& task);
    // Appends at most `limit` pending tasks of the user (units with sync on), oldest first, and
    // marks exactly those picked.
    int PickWebSyncTask(std::vector<std::shared_ptr<TaskUpload>>& tasks, const std::wstring& user, int limit);
    int SetWebSyncTaskFailed(const std::shared_ptr<TaskUpload>& task);
    // A picked row back to pending (a task the upload side took but never ran).
    int ReturnWebSyncTask(const std::shared_ptr<TaskUpload>& task);
    int ResetUploadTaskStatus(const std::wstring& user, int status);
    int GetLastSyncTime(std::wstring& time, const std::wstring& user);
    int GetUserLoginTime(const std::wstring& user, std::wstring& time);
    int SetSyncStatus(const std::wstring& user, int commit, int success);
    int UpdateSyncTime(const std::wstring& beginTime, const std::wstring& user);
    int UpdateUserLogin(const std::wstring& user, const std::wstring& loginTime);

    // --- literature records -------------------------------------------------------------------
    // Link, record and reading state in one transaction. A folder of an ordinary unit that is
    // missing or in the recycle bin fails the add with 0x20001F41 and leaves no row.
    int AddLiterature(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId, const std::wstring& user,
                      const std::wstring& folderId, std::wstring& linkId, int fileType);
    int GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& out, const std::wstring& user,
                          const std::wstring& literatureId, const std::wstring& vunId, int mask1, int mask2);
    int GetLiteratureInfoByDOI(std::shared_ptr<SLiteratureInfo>& out, const std::wstring& user, const std::wstring& doi,
                               const std::wstring& vunId, int mask1, int mask2);
    int GetLiteratureListInfo(std::vector<std::shared_ptr<SLiteratureListInfo>>& out, const std::wstring& vunId,
                              const std::wstring& user, const std::wstring& folderId);
    int GetLiteratureOfCategoryContainRecycle(std::vector<std::shared_ptr<SLiteratureInfo>>& out,
                                              const std::wstring& vunId, const std::wstring& user,
                                              const std::wstring& folderId, int mask1, int mask2);
    int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& out, const std::wstring& user,
                              const std::wstring& literatureId, int mask);
    int GetMultiLiteratureAppendix(std::vector<std::shared_ptr<SLiteratureRelate>>& out, const std::wstring& user,
                                   const std::wstring& vunId, const std::wstring& folderId, int mask);
    int GetMultiLiteratureAppendixMap(std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>& out,
                                      const std::wstring& user, const std::wstring& vunId,
                                      const std::wstring& folderId, int mask);
    // Mode 1: the link into the recycle bin; any other mode: removed for good.
    int DeleteLiterature(const std::wstring& literatureId, const std::wstring& vunId, const std::wstring& user,
                         const std::wstring& folderId, int mode);
    int CheckLiteratureInServer(std::wstring& adjunctId, const std::wstring& fileName, const std::wstring& user);
    int GetAllVunByLiterature(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user,
                              const std::wstring& literatureId);
    // A record read again gets a new time; a new one pushes the user's oldest entries out
    // when ten are listed.
    int AddLastReadInfo(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId,
                        const std::wstring& user);
    int GetLastReadInfo(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user);
    int GetLastReadInfoNum(const std::wstring& user);
    // The number of last-read rows of the user, unit and record (nonzero: it exists).
    int IsLastReadInfoExists(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId,
                             const std::wstring& user);

    // --- literature updates and DOIs ----------------------------------------------------------
    int UpdateLiteratureInfo(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& user,
                             const std::wstring& vunId);
    int UpdateLiteratureAppendix(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& unused1 = L"",
                                 const std::wstring& unused2 = L"");
    int UpdateLiteratureDoi(const std::wstring& doi, const std::wstring& user, const std::wstring& literatureId);
    int UpdataLiteraturePath(const std::wstring& path, const std::wstring& user, const std::wstring& literatureId);
    // Gives a record without DOI the document's own DOI, else an MD5 made from its file path or
    // from its title, the fields that tell editions apart (authors, source, year, date,
    // volume, issue, pages, type) and the time, so that records of one title stored in one
    // second (an original and its reprint) get keys of their own; 1 when the record has a DOI
    // afterwards, else 0.
    int MakeLiteratureDoi(const std::shared_ptr<SLiteratureInfo>& record);
    int EnsureLiteratureDoi(const std::shared_ptr<SLiteratureInfo>& record) { return MakeLiteratureDoi(record); }
    // The DOI a document file carries, or empty.
    static std::wstring GetDocumentDoi(const std::wstring& path);

    // --- searches -----------------------------------------------------------------------------
    // The literature conditions (triples of key, value and AND, OR or NOT); any other logic word
    // drops its triple. " Where (...)" or empty. The triples are reordered in place.
    Sql& BuildResearchCondition(Sql& condition, std::vector<std::wstring>& criteria, MYSQL* conn = nullptr);
    Sql& BuildLiteratureSearchWhere(Sql& condition, std::vector<std::wstring>& criteria) {
        return BuildResearchCondition(condition, criteria);
    }
    // Appends the user, unit, folder and recycle restrictions to the condition.
    void BuildResearchScope(const std::wstring& vunId, const std::wstring& vunIdUpper, Sql& condition,
                            const std::wstring& user, const int* recycle, MYSQL* conn = nullptr);
    void BuildSearchScope(const std::wstring& vunId, const std::wstring& vunIdUpper, Sql& condition,
                          const std::wstring& user, const int* recycle) {
        BuildResearchScope(vunId, vunIdUpper, condition, user, recycle);
    }
    int ResearchLiterature(std::vector<std::shared_ptr<SLiteratureInfoEx>>& out, const std::wstring& user,
                           const std::wstring& vunId, std::vector<std::wstring> conditions, int recycle,
                           const std::wstring& start, const std::wstring& count);
    int ResearchLiteratureTotalCount(int& count, const std::wstring& user, const std::wstring& vunId,
                                     std::vector<std::wstring> conditions, int recycle);
    int ResearchNote(std::vector<std::shared_ptr<SNoteInfoEx>>& out, const std::wstring& user,
                     const std::wstring& vunId, std::vector<std::wstring> conditions, int recycle,
                     const std::wstring& start, const std::wstring& count);
    int ResearchNoteTotalCount(int& count, const std::wstring& user, const std::wstring& vunId,
                               std::vector<std::wstring> conditions, int recycle);
    // Runs a statement text as given; its rows are read and dropped.
    int Querry(const std::wstring& sql);
    // The same inside a read-only transaction: a statement that would change data fails.
    int QuerryReadOnly(const std::wstring& sql);
    // The note conditions over the alias nc; same rules as the literature conditions.
    Sql& BuildNoteSearchCondition(Sql& condition, std::vector<std::wstring>& terms, MYSQL* conn = nullptr);
    Sql& BuildNoteSearchWhere(Sql& condition, std::vector<std::wstring>& terms) {
        return BuildNoteSearchCondition(condition, terms);
    }
    // Fills the plain text of the notes that have only HTML.
    int CheckAndUpdateNoteEmptyTxtContent();

    // --- notes --------------------------------------------------------------------------------
    int AddNote(const std::shared_ptr<SNoteInfo>& note, const std::vector<std::wstring>& labels,
                const std::wstring& vunId, const std::wstring& user);
    // Key kind 0: the note GUID; 1: the position.
    int DelNote(const std::wstring& key, const std::wstring& vunId, const std::wstring& user, int keyKind);
    int GetNoteInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId, const std::wstring& user,
                    const std::wstring& key, int keyKind, int mask, int withComments);
    int GetNoteInfoByLiterGuid(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                               const std::wstring& user, const std::wstring& literatureId, int mask);
    int GetNoteNumByLiterGuid(int& count, const std::wstring& vunId, const std::wstring& user,
                              const std::wstring& literatureId);
    int GetNoteInfoByImportance(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                const std::wstring& user, int importance, int mask);
    int GetNoteNumByImportance(int& count, const std::wstring& vunId, const std::wstring& user, int importance);
    int GetNoteInfoByTime(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                          const std::wstring& user, const std::wstring& from, const std::wstring& to, int mask);
    int GetNoteNumByTime(int& count, const std::wstring& vunId, const std::wstring& user, const std::wstring& from,
                         const std::wstring& to);
    int GetSortNoteInfoByLiterGuid(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                   const std::wstring& user, const std::wstring& literatureId, unsigned sortKind,
                                   int descending, int mask);
    int GetNoteInfoByImportanceEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                  const std::wstring& user, int importance, unsigned sortKind, int descending,
                                  int mask);
    int GetNoteInfoByTimeEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                            const std::wstring& user, unsigned sortKind, int descending, const std::wstring& from,
                            const std::wstring& to, int mask);
    // Groups the sorted rows of the statement just run on `conn`.
    int GetSortLiteraNotes(MYSQL* conn, int mask, unsigned sortKind,
                           std::vector<std::shared_ptr<SLiteratureNotes>>& out);
    int GetVunAllNoteLiterInfo(std::map<std::wstring, std::wstring>& out, const std::wstring& vunId,
                               const std::wstring& user);
    int GetNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                        const std::wstring& nodeText, int create);
    int NewNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId);
    int UpdateNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                           const std::wstring& nodeText);
    int GetNoteItemsOfLiterature(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& a,
                                 const std::wstring& b, const std::wstring& c, int d);
    int UpdateNote(const std::shared_ptr<SNoteInfo>& note, const std::wstring& vunId, const std::wstring& user,
                   int includeRecycled);
    int SolveConflict(const std::wstring& noteId);

    // --- recycle bin ----------------------------------------------------------------------------
    // Folders first, then literature links, each with the current full path of its folder.
    int GetMultiRecycleInfo(std::vector<std::shared_ptr<STrash>>& out, const std::wstring& vunId,
                            const std::wstring& user, int mask);
    // A recycled folder, else a recycled link; 0 with the record unchanged when neither.
    int GetRecycleInfo(std::shared_ptr<STrash>& out, const std::wstring& unused, const std::wstring& user,
                       const std::wstring& itemId, int mask);
    int GetRecycleInfoFromCategory(std::shared_ptr<STrash>& out, const std::wstring& unused,
                                   const std::wstring& user, const std::wstring& itemId, int mask);
    int GetRecycleInfoFromLitera(std::shared_ptr<STrash>& out, const std::wstring& unused, const std::wstring& user,
                                 const std::wstring& itemId, int mask);
    // Marks a folder or link of the bin removed for good (live rows are never touched).
    int DeleteRecycleItem(const std::wstring& itemId, const std::wstring& vunId, const std::wstring& user);
    int DeleteMultiRecycleItem(const std::vector<std::wstring>& itemIds, const std::wstring& vunId,
                               const std::wstring& user);
    // Removes for good the folders and links of the user that are in the bin.
    int DeleteAllInRecycleBin(const std::wstring& user);
    int GetMultiRecycleNoteInfo(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                const std::wstring& user, int mask);
    int GetMultiRecycleNoteInfoEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& user,
                                  unsigned sortKind, int descending, int mask);
    int GetRecycleNoteInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId, const std::wstring& user,
                           const std::wstring& noteId, int mask);
    int GetRecycleNoteNum(int& count, const std::wstring& vunId, const std::wstring& user);
    int DeleteRecycleNoteInfo(const std::wstring& noteId, const std::wstring& unused1 = L"",
                              const std::wstring& unused2 = L"");
    int GetLiteratureFolder(std::vector<std::shared_ptr<SLiteratureFolder>>& out, const std::wstring& unused,
                            const std::wstring& vunId, const std::wstring& parentId, int mask);
    int GetChildFolderInfosContainRecycle(std::vector<std::shared_ptr<SLiteratureFolder>>& out,
                                          const std::wstring& vunId, const std::wstring& parentId);
    int CollectLiteratureIdsContainRecycle(std::vector<std::wstring>& out, const std::wstring& vunId,
                                           const std::wstring& user, const std::wstring& folderId, int recursive);
    // The name "<name>-还原N" with N one above the highest such sibling.
    int MakeRestoreFolderName(std::wstring& name, const std::wstring& vunId, const std::wstring& unused,
                              const std::wstring& parentId);

    // --- recycle-bin restore -----------------------------------------------------------------
    int RestoreRecycleVun(const std::wstring& vunId, const std::wstring& user);
    // Puts a folder or link of the bin back where it was; folders missing on the way are made
    // again (appended to `made`, their add tasks queued). 0x20001F4A when the literature is
    // already in the target folder (the recycled link is removed), -1 when the item is not in
    // the bin.
    int RestoreRecycleItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const std::wstring& itemId,
                           const std::wstring& vunId, const std::wstring& user);
    int RestoreRecycleFolderItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const std::wstring& itemId,
                                 const std::wstring& vunId, const std::wstring& user);
    int RestoreRecycleLiteraItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const std::wstring& itemId,
                                 const std::wstring& vunId, const std::wstring& user);
    int RestoreRecycleNoteInfo(const std::wstring& noteId, const std::wstring& vunId, const std::wstring& user);
    int RestoreAllInRecycleBin(const std::vector<int>& ids, const std::wstring& a, const std::wstring& b);
    // The number of live links of the literature in the folder.
    int IsRecycleLiteraExist(int& count, const std::wstring& folderId, const std::wstring& literatureId,
                             const std::wstring& vunId, const std::wstring& user);

    // --- attachments -----------------------------------------------------------------------
    // A server id already stored keeps its row.
    int AddAdjunctInfo(const std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& user);
    // The newest attachment (highest server id) of the literature and note.
    int GetAdjunctInfo(const std::shared_ptr<SAdjunctInfo>& out, const std::wstring& literatureId,
                       const std::wstring& noteId);
    // Types 0 and 3 by literature, type 1 by note; newest first.
    int GetAdjunctInfo(std::vector<std::shared_ptr<SAdjunctInfo>>& out, const std::wstring& user,
                       const std::wstring& ownerId, int type);
    // The user's attachments with that digest, newest first.
    int GetAdjunctInfoByMD5(std::vector<std::shared_ptr<SAdjunctInfo>>& out, const std::wstring& md5,
                            const std::wstring& user);
    // Each literature with a file, with its newest attachment, once per unit it is filed in.
    int GetAllLiterAdjunctByUserId(std::vector<std::shared_ptr<SDataAjunct>>& out, const std::wstring& user);
    int GetNoteAdjunctInfo(std::vector<std::shared_ptr<SDataAjunct>>& out, const std::wstring& user,
                           const std::wstring& vunId);
    int GetLiteraFileSize(int& total, const std::wstring& user);
    int GetNoteFileSize(int& total, const std::wstring& user);
    int GetAdjunctFileSize(unsigned& total, const std::wstring& user);
    // The full local path of a stored file name for the user and unit; 3 for a saved web page,
    // else 0. User ids and unit names are single path components here.
    int GetLocalFilePath(const std::wstring& stored, const std::wstring& user, const std::wstring& vunId,
                         std::wstring& fullPath);

    // --- download entries and failed file transfers ------------------------------------------
    // Entries are keyed by literature and user; the mask chooses the columns read.
    int GetDownloadInfo(std::shared_ptr<SDownloadInfo>& out, const std::wstring& vunId, const std::wstring& user,
                        const std::wstring& literatureId, int mask);
    int GetAllDownloadInfo(std::vector<std::shared_ptr<SDownloadInfo>>& out, const std::wstring& vunId,
                           const std::wstring& user, int mask);
    // Stops with 0x20001F58 at the first entry the user has already.
    int AddDownloadInfo(const std::vector<std::shared_ptr<SDownloadInfo>>& entries, const std::wstring& vunId,
                        const std::wstring& user);
    int DeleteDownloadInfo(const std::wstring& literatureId, const std::wstring& vunId, const std::wstring& user);
    int UpdateDownloadInfo(const std::shared_ptr<SDownloadInfo>& entry, const std::wstring& unused,
                           const std::wstring& user);
    // Resume: status 3 becomes 0; otherwise 0 becomes 3.
    int ResetDownloadStatus(const std::wstring& user, int resume);
    // A newer failure of the same user, type and file replaces the older one.
    int AddFileTransferInfo(const std::shared_ptr<SFileTransferInfo>& info);
    int GetFileTransferInfo(std::vector<std::shared_ptr<SFileTransferInfo>>& out, const std::wstring& user,
                            int unused = 0);
    int DeleteFileTransferInfo(const std::wstring& user, const std::wstring& filePath, int all);

    // --- pushes --------------------------------------------------------------------------------
    // Push lists belong to a user: items, relations and pushed literature are found per user.
    // Texts are stored as given (escaped once).
    int GetPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user, std::wstring& itemId);
    int AddPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user, std::wstring& itemId);
    int DelPushItem(int pushType, const std::wstring& literatureId, const std::wstring& user);
    int DelFreeRelationship();
    int DelFreePushLiteratures();
    int GetPushInfoID(const std::wstring& fileName, const std::wstring& user, std::wstring& pushInfoId);
    int InsertSinglePushInfo(const std::shared_ptr<SPushLiterature>& push, const std::wstring& user);
    int UpdateSinglePushInfo(const std::shared_ptr<SPushLiterature>& push);
    // The pushed literature of the list, in the order of the positions.
    int GetPushInfo(std::vector<std::shared_ptr<SPushLiterature>>& out, const std::wstring& vunId, int pushType,
                    const std::wstring& literatureId, const std::wstring& user);
    int GetPushInfoUpdateTime(std::wstring& time, int pushType, const std::wstring& literatureId,
                              const std::wstring& user);
    // Removes the user's lists of the literature; pushed literature other lists use stays.
    int DeletePushInfo(const std::wstring& literatureId, const std::wstring& user);
    int SavePushList(const std::vector<std::shared_ptr<SPushLiterature>>& pushes, const std::wstring& unused,
                     int pushType, const std::wstring& literatureId, const std::wstring& user);
    int SavePushInfo(const std::shared_ptr<SPushLiterature>& push, int pushType, const std::wstring& literatureId,
                     const std::wstring& user);

    // --- label, note, attachment and file checks (NoteChecks.cpp) ----------------------------
    // found = 1 when a live note of the unit (not a comment) carries the live label, else 0.
    int IsHaveSameLabel(int& found, const std::wstring& vunId, const std::wstring& user, const std::wstring& label);
    // found = 1 when neither the note nor its unit is removed, else 0 (the user is not used).
    int IsNoteExist(int& found, const std::wstring& noteId, const std::wstring& user = L"");
    // 0x20001F56 when the user has the attachment (by name and note, or by MD5 without a note), else 0.
    int IsAdjunctExist(const std::wstring& nameOrMd5, const std::wstring& user, const std::wstring& noteId);
    // missing = 1 when the record's file path is empty or names no file; a failed read keeps it.
    int IsLiteratureFileMissing(int& missing, const std::wstring& literatureId, const std::wstring& vunId,
                                const std::wstring& user);

    // --- note conflicts and comments -----------------------------------------------------------
    // One copy per note: stored again, it replaces (and reopens) the earlier one.
    int AddNoteConflict(const std::shared_ptr<SNoteInfo>& note);
    // Key kind 0: the note GUID; 1: the position. Open copies only.
    int GetNoteConflict(std::shared_ptr<SNoteInfo>& out, const std::wstring& key, int keyKind);
    int GetNoteConflictCount(int& count, const std::wstring& vunId);
    int GetNoteConflictList(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId);
    int GetNoteConflictListEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                              unsigned sortKind, int descending);
    int GetLiteraCommentInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId, const std::wstring& user,
                             const std::wstring& key, int keyKind, int mask);
    int GetCommentsByLiterGuid(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                               const std::wstring& user, const std::wstring& literatureId, int mask);
    int DeleteCommentCompletely(const std::wstring& vunId, const std::wstring& user, const std::wstring& key,
                                int keyKind);

    // --- literature file moves -----------------------------------------------------------------
    // Moves the full texts of the unit's literature (every unit's when empty) from the user's
    // literature folder into `targetFolder` (ending in "\"). A name taken there gets a
    // number, and the record is given the new name.
    int UpdateLiteraturesPathOfVun(const std::wstring& vunId, const std::wstring& user,
                                   const std::wstring& targetFolder);

    // --- resources -----------------------------------------------------------------------------
    // Writes the program's zip resource `resourceId` as `targetFolder` + `fileName` (ending
    // in "\"), unpacks it into that folder and deletes the zip file. 0 on success; 5 when the
    // resource is missing, the file cannot be written or an entry could not be unpacked
    // (entries that would leave the folder are refused).
    int UnzipResourceToConfig(unsigned resourceId, const std::wstring& fileName, const std::wstring& targetFolder);

    // --- labels -------------------------------------------------------------------------------
    int AddLabel(const std::wstring& label, const std::wstring& noteId, const std::wstring& vunId,
                 const std::wstring& user);
    int AddLabelByPosID(const std::wstring& label, const std::wstring& posId, const std::wstring& vunId,
                        const std::wstring& user);
    int DeleteLabel(const std::wstring& label, const std::wstring& noteId, const std::wstring& vunId,
                    const std::wstring& user);
    int DeleteAllLabel(const std::wstring& vunId, const std::wstring& user);
    int GetLabelInfo(std::shared_ptr<SLabelInfo>& label, const std::wstring& key, const std::wstring& unused,
                     const std::wstring& labelText);
    int GetAllLabelInfo(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                        const std::wstring& user, int mask);
    int GetLabelInfoByNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                           const std::wstring& user, const std::wstring& noteId);
    int GetAllLabelInfoByNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                              const std::wstring& user, const std::wstring& noteId);
    int GetLabelCountByNoteGuid(int& count, const std::wstring& label, const std::wstring& vunId,
                                const std::wstring& user);
    int GetVunAllLabelInfo(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& vunId,
                           const std::wstring& user, int mask);
    int GetUserAllLabelInfo(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& user, int mask);
    int GetNoteInfoByLabel(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                           const std::wstring& user, const std::wstring& label);
    int GetNoteNumByLabel(int& count, const std::wstring& vunId, const std::wstring& user, const std::wstring& label);
    int GetNoteInfoByLabelEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                             const std::wstring& user, const std::wstring& label, unsigned sortKind, int descending,
                             int mask);
    // Kind 1: notes with a live system label; any other kind: with a live label of another text.
    int GetNoteInfoBySysLabel(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                              const std::wstring& user, int kind, int unused = 0);
    int GetNoteNumBySysLabel(int& count, const std::wstring& vunId, const std::wstring& user, int kind);
    int GetNoteInfoBySysLabelEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                const std::wstring& user, int kind, unsigned sortKind, int descending, int mask);

    // --- merges of downloaded records ---------------------------------------------------------
    // Every merge works on the rows of `user` (the signed-in user) alone: a key that another
    // local account holds is reported eMergeNone and left alone. A row is overwritten only in
    // the state the decision saw (is_modify and server_modify_time unchanged); a row changed
    // locally in between is looked at again under lock. An empty time of a record is stored as
    // the database's current time without changing the record. Records without their GUID,
    // times that do not parse and empty lists give 0x20001F77 with nothing written.
    //
    // The versions of the rows with the listed keys (", '<escaped>'" per key, leading comma
    // trimmed); rows of other accounts are marked bOtherAccount.
    int GetSVersionData(SVersionMap& out, const Sql& table, const Sql& keyColumn, const Sql& guidList,
                        const std::wstring& user);
    int UpdateLiteraWebData(const std::vector<std::shared_ptr<SLiteratureInfo>>& records, SWebChangeMap& changes,
                            const std::wstring& user);
    int UpdateLiteraReaderInfoWebData(const std::vector<std::shared_ptr<SLiteratureRelate>>& records,
                                      SWebChangeMap& changes, const std::wstring& user);
    // Local copies of notes in conflict go to note_conflicts and to `conflicts`. Pauses
    // NoteMergePause() milliseconds after every written or kept note.
    int UpdateNoteWebData(const std::vector<std::shared_ptr<SNoteInfo>>& records, SWebChangeMap& changes,
                          const std::wstring& user, std::vector<std::shared_ptr<SNoteInfo>>& conflicts);
    // One note of the note's own user; `compare` is untouched when there is no local note.
    int UpdateNoteFromWebData(const std::shared_ptr<SNoteInfo>& note, int& change, int& compare);
    int UpdateLabelWebDate(const std::shared_ptr<SLabelInfo>& label, int& change);
    int UpdateAdjunctWebDate(const std::vector<std::shared_ptr<SAdjunctInfo>>& records, const std::wstring& user);
    // Units keep their order chain (parent_id "Unit" for the first, "Remove" for removed ones).
    int UpdateVunFromWebData(const std::vector<std::shared_ptr<SVunInfo>>& records, SWebChangeMap& changes,
                             const std::wstring& user);
    // A folder keeps its unit, a link its folder, unit, literature and user.
    int UpdateCategoryWebData(const std::vector<std::shared_ptr<SLiteratureFolder>>& records,
                              SWebChangeMap& changes, const std::wstring& user);
    int UpdateCategoryLiteraWebData(const std::vector<std::shared_ptr<SCategoryLiteraInfo>>& records,
                                    SWebChangeMap& changes, const std::wstring& user);
    // The pause after every merged note (10 ms unless set).
    static void SetNoteMergePause(int milliseconds);
    static int NoteMergePause();

    DBClient(const DBClient&) = delete;
    DBClient& operator=(const DBClient&) = delete;

private:
    DBClient();

    int ReadDBVersion(int& version);
    int WriteDBVersion(MYSQL* conn, int version, MysqlTransaction* trans);
    int RunUpdateSteps(int target, bool toVersion);
    // One upgrade step on one pooled connection. `prepare` makes the step's schema changes,
    // each checked first so that a step that failed half way can run again (a change of the
    // schema commits itself; its statements go through a transaction of their own for the
    // transaction's checks and codes). Then one transaction holds what `data` changes (when
    // given) and the row of `version`, committed together. The first nonzero code ends the step:
    // what `data` changed is rolled back, and the code is the step's result.
    using UpgradePart = std::function<int(MYSQL* conn, MysqlTransaction& t)>;
    int RunUpgradeStep(int version, const UpgradePart& prepare, const UpgradePart& data = nullptr);
    // Makes the secondary indexes the database lacks (at the newest version, whichever way it
    // got there).
    int EnsureSecondaryIndexes();
    bool IsCategoryRemovedKnown(const std::wstring& id);
    void RememberRemovedCategory(const std::wstring& id);
    int CategoryAvailableOnce(int& available, const std::wstring& folderId, const std::wstring& user,
                              int countRecycled, int checkVun, std::set<std::wstring>& seen);
    int ReadSubCategoryLevel(std::vector<std::wstring>& ids, const std::wstring& parentId,
                             const std::wstring& vunId, const std::wstring& user, int countRecycled);
    int IsInFolderSubtree(bool& inside, const std::wstring& folderId, const std::wstring& candidateParent,
                          const std::wstring& vunId);
    int ReadLiteratureList(std::vector<std::shared_ptr<SLiteratureListInfo>>* list,
                           const std::function<void(SLiteratureInfo&)>* records, const std::wstring& vunId,
                           const std::wstring& user, const std::wstring& folderId, bool withRecycled, int mask1,
                           int mask2);
    int ReadNoteList(std::vector<std::shared_ptr<SNoteInfo>>* out, int* count, const SqlPart& where, int mask);
    int ReadGroupedNotes(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const Sql& from, const SqlPart& where,
                         unsigned sortKind, int descending, int mask);
    int ReadSortNode(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                     const std::wstring& nodeText);
    int ReadLabelsOfNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                         const std::wstring& user, const std::wstring& noteId, bool withRemoved);
    int ReadLabelMap(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& vunId,
                     const std::wstring& user, bool allUnits);
    int ReadNotesById(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                      const std::wstring& user, const SqlPart& idsSql, int* count);
    int SearchLiterature(std::vector<std::shared_ptr<SLiteratureInfoEx>>* out, int* total, const std::wstring& user,
                         const std::wstring& vunId, std::vector<std::wstring>& conditions, int recycle,
                         const std::wstring& start, const std::wstring& count);
    int SearchNotes(std::vector<std::shared_ptr<SNoteInfoEx>>* out, int* total, const std::wstring& user,
                    const std::wstring& vunId, std::vector<std::wstring>& conditions, int recycle,
                    const std::wstring& start, const std::wstring& count);

    std::list<SMysqlConnect> m_pool;
    int m_nOpened = 0;
    std::mutex m_poolLock;
    bool m_closing = false;                   // EndEmbeddedServer has begun
    std::condition_variable m_connectionFree;  // a connection went back to the pool
    SConnectParam m_param;

    typedef int (DBClient::*UpdateStep)();
    UpdateStep m_steps[kNewestDbVersion] = {};

    // The folder the restored item goes into: the item's folder chain walked from the top,
    // each missing folder made again.
    int RestoreWalk(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const STrash& item,
                    const std::wstring& vunId, const std::wstring& user, std::wstring& parent);

    std::mutex m_removedLock;
    std::set<std::wstring> m_removedCategories;
    std::mutex m_noFolderLock;
    std::set<std::wstring> m_literatureWithoutFolders;
};

// A transaction over one borrowed connection: "start transaction;" at construction, then
// "commit;" (every statement succeeded) or "rollback;" at Finish or destruction.
class MysqlTransaction {
public:
    explicit MysqlTransaction(MYSQL* conn);
    ~MysqlTransaction();
    int ExecuteSql(const Sql& sql);
    // Ends the transaction now; the result of "commit;" (or the failure state).
    int Finish();
    int State() const { return m_nState; }
    // Marks the transaction failed (it rolls back), unless a statement failed before.
    void Abort(int code) {
        if (m_nState == 0) m_nState = code;
    }

private:
    int m_nState;
    MYSQL* m_pConn;
    bool m_bFinished = false;
    // Inside a batch the transaction is a savepoint of the batch's transaction (its depth names it).
    int m_nSavepoint = 0;
};

// Many storage operations of one request as one transaction: while the batch is open, every
// operation of this thread runs on the batch's connection, a MysqlTransaction becomes a
// savepoint, and each Item is a savepoint of its own, so an item that fails is rolled back
// alone while the others stay. Nothing is stored before Finish commits; a failed commit (or a
// batch that could not keep its transaction) stores nothing, and the caller runs the items
// again one by one.
class StorageBatch {
public:
    StorageBatch();
    ~StorageBatch();
    // The item's own result. Items of a batch that holds no transaction run unbatched. Rows an
    // item defers are written later: see Outcome.
    int Item(const std::function<int()>& item);
    // Commits; 0 when everything the items did is stored.
    int Finish();
    // After Finish: the result of the item-th Item call (0 for the first), given what it
    // answered; an item whose deferred rows could not be stored failed after all.
    int Outcome(size_t item, int answered) const;
    bool Open() const { return m_pConn != nullptr && !m_bFinished; }
    // The DOIs the items will look up for the user, asked in a few statements at once: a DOI
    // that no stored record of the user has then needs no statement of its own.
    void LookUpDois(const std::wstring& user, const std::vector<std::wstring>& dois);

    StorageBatch(const StorageBatch&) = delete;
    StorageBatch& operator=(const StorageBatch&) = delete;

private:
    MYSQL* m_pConn = nullptr;
    int m_nState = 0;
    bool m_bFinished = false;
    size_t m_nItems = 0;
};

// One item of each of many threads at once in one StorageBatch: a thread's item joins the batch
// that starts next, and the first thread of that batch runs every item of it on its own
// thread, commits and makes the commit durable (DBClient::MakeCommitsDurable) before any of
// them learns its result, so a request answered after Run is on disk. Items handed in while a
// batch runs wait for it and form the next one. Concurrent adds thus share one transaction,
// one folder lookup, one DOI lookup, multi-row inserts and one log flush. A thread that waits
// for another's batch gives back its turn at the database (DatabaseTurn) meanwhile.
class JoinedBatches {
public:
    struct Result {
        int result = 0;       // the item's result (as StorageBatch::Outcome gives it)
        bool stored = false;  // false: the batch could not commit and nothing of the item is
                              // stored; the caller runs its item again unbatched
        // Of a stored item: its batch's number (from 1, 0 for an item run inside a batch of its
        // own thread), how many items that batch held and the item's place among them, so that
        // what the items announce can go out together once each of them has answered.
        uint64_t batch = 0;
        size_t together = 1;
        size_t place = 0;
    };
    // `doi`: looked up for `user` at the batch's start with the others' (empty: none). A thread
    // inside a StorageBatch of its own runs the item there.
    static Result Run(const std::function<int()>& item, const std::wstring& user, const std::wstring& doi);
    // The most items one batch takes.
    static constexpr size_t kMaxItems = 64;
};
