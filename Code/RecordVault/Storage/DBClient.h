#pragma once
// DBClient: the data server's access layer over the embedded MariaDB server (or a standalone
// one): settings, connection pool, statements and transactions, the schema, and the
// operations on learning units, folders and folder links.
//
// Every operation registers its thread with the client library, takes its own pooled
// connection for its whole run and gives it back on every path; text values placed in
// statements pass through EscapeString and stand between single quotes.

#include <mysql.h>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SVunInfo;
struct SLiteratureFolder;
struct SCategoryLiteraInfo;
struct SLiteratureInfo;
class MysqlTransaction;

// Result codes of the storage layer.
enum : int {
    DB_ERR_VUN_NAME_EXISTS = 0x20001F3F,
    DB_ERR_FOLDER_NAME_EXISTS = 0x20001F40,
    DB_ERR_FOLDER_NOT_FOUND = 0x20001F41,
    DB_ERR_FOLDER_INCOMPLETE = 0x20001F42,
    DB_ERR_VUN_NOT_FOUND = 0x20001F43,
    DB_ERR_BAD_PARAMETER = 0x20001F77,
    DB_ERR_BAD_STATEMENT = 0x20001F78,
    DB_ERR_NO_CONNECTION = 0x20001F79,
    DB_ERR_QUERY_FAILED = 0x20001F7A,
    DB_ERR_CONNECT_PARAM = 0x20001F7B,
    DB_ERR_CONNECT_FAILED = 0x20001F7C,
    DB_ERR_NOTHING_TO_SET = 0x20001F7D,
    DB_ERR_ROW_NOT_FOUND = 0x20001F7F,
};

// Newest schema version (the one row of db_version).
inline constexpr int kNewestDbVersion = 9;

// Built-in units: their unit id is their folder id too.
inline constexpr const wchar_t* kTempReadVun = L"TempRead";
inline constexpr const wchar_t* kBrowserImportVun = L"BroswerImport";

// Character set and collation of the schema and of every connection. utf8mb4 keeps four-byte
// characters; the 520 collation tells them apart (the general one weighs them all alike).
inline constexpr const char* kDbCharset = "utf8mb4";
inline constexpr const char* kDbCollation = "utf8mb4_unicode_520_ci";

// Registration of the calling thread with the client library (counted per thread).
void MysqlThreadInit();
void MysqlThreadEnd();

// 32 upper-case hexadecimal digits of a new GUID; empty when no random bytes were had.
std::wstring CreateGuidString();
std::wstring NewGuidString();

// Every ' replaced by '' (in place).
std::wstring& DoubleApostrophes(std::wstring& text);
std::wstring& DoubleSingleQuotes(std::wstring& text);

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

class DBClient {
public:
    static DBClient* Instance();
    virtual ~DBClient();

    // --- settings, server, pool -------------------------------------------------------------
    void LoadConnectParam();
    void LoadDbSettings() { LoadConnectParam(); }
    const SConnectParam& ConnectParam() const { return m_param; }
    // True when the pool reaches a standalone server over TCP (the host is not "localhost").
    bool IsRemoteServer() const;

    // Prepares the data, database and support folders and "my.ini", and starts the embedded
    // server (once per process).
    int DBInit();
    int InitConnectPool(int count);
    int ConnectDB(const SConnectParam& param);
    MYSQL* GetConnect();
    void ReleaseConnect(MYSQL* conn);
    int OpenedCount();
    int PoolSize();
    // Closes every free pooled connection (an orderly end of a tool that stops the server).
    void ClosePool();

    // --- statements ---------------------------------------------------------------------------
    // Runs one statement text; result sets stay on the connection for the caller.
    int ZyMysqlQuery(MYSQL* conn, const std::wstring& sql);
    // Runs a text of one or more statements and drains every result; any failing statement
    // fails the call (0x20001F7A).
    int ExecuteAll(MYSQL* conn, const std::wstring& sql);
    // Stores and frees every further result after the first; nonzero when one failed.
    int DrainResults(MYSQL* conn);
    std::wstring EscapeString(MYSQL* conn, const std::wstring& text);
    std::wstring EqualCondition(MYSQL* conn, const std::wstring& column, const std::wstring& value);
    std::wstring EqualConditionInt(const std::wstring& column, int value);
    int IsTableFieldExists(MYSQL* conn, const std::wstring& table, const std::wstring& column);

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
    int GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId);

    // The literature known to have no folder at all is forgotten when it gets a link.
    void ForgetLiteratureWithoutFolders(const std::wstring& literatureId);

    DBClient(const DBClient&) = delete;
    DBClient& operator=(const DBClient&) = delete;

private:
    DBClient();

    int ReadDBVersion(int& version);
    int WriteDBVersion(MYSQL* conn, int version, MysqlTransaction* trans);
    int RunUpdateSteps(int target, bool toVersion);
    bool IsCategoryRemovedKnown(const std::wstring& id);
    void RememberRemovedCategory(const std::wstring& id);
    int CategoryAvailableOnce(int& available, const std::wstring& folderId, const std::wstring& user,
                              int countRecycled, int checkVun, std::set<std::wstring>& seen);
    int ReadSubCategoryLevel(std::vector<std::wstring>& ids, const std::wstring& parentId,
                             const std::wstring& vunId, const std::wstring& user, int countRecycled);
    int IsInFolderSubtree(bool& inside, const std::wstring& folderId, const std::wstring& candidateParent,
                          const std::wstring& vunId);

    std::list<SMysqlConnect> m_pool;
    int m_nOpened = 0;
    std::mutex m_poolLock;
    SConnectParam m_param;

    typedef int (DBClient::*UpdateStep)();
    UpdateStep m_steps[kNewestDbVersion] = {};

    std::mutex m_removedLock;
    std::set<std::wstring> m_removedCategories;
    std::mutex m_noFolderLock;
    std::set<std::wstring> m_literatureWithoutFolders;
};

// Table name -> key column, filled by the first DBClient.
extern std::map<std::wstring, std::wstring> g_mapTableKey;

// A transaction over one borrowed connection: "start transaction;" at construction, then
// "commit;" (every statement succeeded) or "rollback;" at Finish or destruction.
class MysqlTransaction {
public:
    explicit MysqlTransaction(MYSQL* conn);
    ~MysqlTransaction();
    int ExecuteSql(const std::string& utf8Sql);
    int ExecuteSql(const std::wstring& sql);
    // Ends the transaction now; the result of "commit;" (or the failure state).
    int Finish();
    int State() const { return m_nState; }

private:
    int m_nState;
    MYSQL* m_pConn;
    bool m_bFinished = false;
};
