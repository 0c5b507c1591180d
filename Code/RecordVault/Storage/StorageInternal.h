#pragma once
// Pieces shared by the operation files: the scope of one operation, result sets read by
// column name, and the order lock of the unit chain.

#include <mysql.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"

namespace storage_detail {

// Registers the thread, takes a pooled connection, and undoes both on every path.
class OperationScope {
public:
    OperationScope() {
        MysqlThreadInit();
        m_conn = DBClient::Instance()->GetConnect();
    }
    ~OperationScope() {
        MysqlThreadEnd();
        DBClient::Instance()->ReleaseConnect(m_conn);
    }
    MYSQL* conn() const { return m_conn; }
    explicit operator bool() const { return m_conn != nullptr; }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    MYSQL* m_conn = nullptr;
};

// A stored result set, read row by row with cells found by column name.
class ResultSet {
public:
    explicit ResultSet(MYSQL_RES* res);
    ~ResultSet();
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    MYSQL_RES* get() const { return m_res; }
    unsigned Fields() const { return m_fields; }
    const std::string& FieldName(unsigned i) const { return m_names[i]; }
    int Column(const char* name) const;  // -1 when absent (the last column of that name)
    unsigned long long Rows() const { return m_res ? mysql_num_rows(m_res) : 0; }

    bool Next();
    bool IsNull(int col) const;
    std::string Bytes(int col) const;
    std::wstring Text(int col) const;        // empty for NULL or a missing column
    bool Int(int col, int& out) const;       // strict decimal; false leaves out as it was
    bool TextIfSet(int col, std::wstring& out) const;  // false (out unchanged) for NULL

private:
    MYSQL_RES* m_res;
    unsigned m_fields = 0;
    std::vector<std::string> m_names;
    MYSQL_ROW m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};

// Strict conversion of a whole cell text to int.
bool ParseInt(const char* p, size_t n, int& out);

// The lock held by every change of a user's unit chain (re-entrant: the changes call each
// other).
std::recursive_mutex& VunOrderLock();

// The MySQL error text as wide text.
std::wstring MysqlError(MYSQL* conn);

// Runs a statement and stores its result set. Returns 0 and sets `res`; a failed statement
// returns its code (logged by the caller's name); a result that cannot be stored returns -1
// with the library's error number in `storeErrno` (0 when the library gave none).
int QueryStore(MYSQL* conn, const std::wstring& sql, MYSQL_RES*& res, unsigned& storeErrno);

// Quoted escaped text value: 'escaped'.
std::wstring Quote(MYSQL* conn, const std::wstring& value);

}  // namespace storage_detail

// The opening of an operation: thread registration and a pooled connection `conn`, both given
// back at the end of the enclosing scope.
#define STORAGE_OPERATION()                              \
    storage_detail::OperationScope operationScope_;     \
    if (!operationScope_) {                              \
        CXLOG_MSG(L"获取mysql连接失败！");               \
        return DB_ERR_NO_CONNECTION;                     \
    }                                                    \
    MYSQL* conn = operationScope_.conn()

// Runs a select into the new ResultSet `rs`. A failed statement is logged and its code
// returned; a result set that cannot be stored is logged and `onStoreFail` returned (it may
// use `storeErr`, the library's error number).
#define STORAGE_SELECT(conn, sql, rs, onStoreFail)                                          \
    std::unique_ptr<storage_detail::ResultSet> rs;                                          \
    {                                                                                       \
        MYSQL_RES* res_ = nullptr;                                                          \
        unsigned storeErr = 0;                                                              \
        int rc_ = storage_detail::QueryStore((conn), (sql), res_, storeErr);                \
        if (rc_ == -1) {                                                                    \
            std::wstring e_ = storage_detail::MysqlError(conn);                             \
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", e_.c_str());                     \
            (void)storeErr;                                                                 \
            return (onStoreFail);                                                           \
        }                                                                                   \
        if (rc_ != 0) {                                                                     \
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc_);                              \
            return rc_;                                                                     \
        }                                                                                   \
        rs = std::make_unique<storage_detail::ResultSet>(res_);                             \
    }
