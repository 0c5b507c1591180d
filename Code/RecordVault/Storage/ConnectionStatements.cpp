// Statements prepared once per pooled connection: the statements every add runs (its rows'
// inserts, its DOI and folder lookups) are parsed once per connection instead of once a record.

#include <mysql.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

namespace storage_detail {

namespace {

// More distinct statements than this on one connection are not kept (a batch of many row
// counts): the cache is emptied and fills again with what is in use.
constexpr size_t kMaxStatements = 256;

using Statements = std::unordered_map<std::string, MYSQL_STMT*>;

std::mutex g_lock;
// By connection. An entry is used only by the thread holding its connection; the map itself is
// shared by all threads.
std::unordered_map<MYSQL*, std::unique_ptr<Statements>>& All() {
    static std::unordered_map<MYSQL*, std::unique_ptr<Statements>> all;
    return all;
}

Statements& Of(MYSQL* conn) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto& entry = All()[conn];
    if (!entry) entry = std::make_unique<Statements>();
    return *entry;
}

void CloseAll(Statements& statements) {
    for (auto& [text, st] : statements) mysql_stmt_close(st);
    statements.clear();
}

}  // namespace

MYSQL_STMT* ConnectionStatement(MYSQL* conn, const std::string& text, unsigned params) {
    if (!conn) return nullptr;
    Statements& statements = Of(conn);
    auto found = statements.find(text);
    if (found != statements.end()) return found->second;
    if (statements.size() >= kMaxStatements) CloseAll(statements);
    MYSQL_STMT* st = mysql_stmt_init(conn);
    if (!st) return nullptr;
    if (mysql_stmt_prepare(st, text.data(), text.size()) != 0 || mysql_stmt_param_count(st) != params) {
        CXLOG_MSG(L"a statement cannot be prepared, %hs\n", mysql_stmt_error(st));
        mysql_stmt_close(st);
        return nullptr;
    }
    statements.emplace(text, st);
    return st;
}

void DropConnectionStatement(MYSQL* conn, const std::string& text) {
    Statements& statements = Of(conn);
    auto found = statements.find(text);
    if (found == statements.end()) return;
    mysql_stmt_close(found->second);
    statements.erase(found);
}

void ForgetConnectionStatements(MYSQL* conn) {
    std::unique_ptr<Statements> statements;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = All().find(conn);
        if (found == All().end()) return;
        statements = std::move(found->second);
        All().erase(found);
    }
    if (statements) CloseAll(*statements);
}

}  // namespace storage_detail
