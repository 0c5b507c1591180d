#pragma once
// For targets whose input changes a database before the reader opens it: the statements of a
// script run one by one on a file (a statement that fails is passed over), the run itself
// bounded (lengths, work) so that only the reader is tried. `key` (a PRAGMA key statement, or
// empty) comes first for a keyed file; `create` opens the file even when it is missing.
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace vemo::fuzz {

inline void RunSqlScript(const std::string& path, const std::string& script, const std::string& key = "",
                         bool create = false) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    if (!key.empty()) sqlite3_exec(db, key.c_str(), nullptr, nullptr, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 4 << 20);
    sqlite3_exec(db, "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY;", nullptr, nullptr, nullptr);
    static int work;
    work = 0;
    sqlite3_progress_handler(db, 1000, [](void*) { return ++work > 2000 ? 1 : 0; }, nullptr);
    const char* at = script.c_str();
    const char* end = at + script.size();
    while (at < end && *at) {
        // Empty statements are passed over here: prepared one by one, a run of thousands of
        // ";" took the script minutes.
        while (at < end && (*at == ';' || *at == ' ' || *at == '\n' || *at == '\t' || *at == '\r')) ++at;
        if (at == end || !*at) break;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, at, static_cast<int>(end - at), &stmt, &tail) != SQLITE_OK || !tail) {
            sqlite3_finalize(stmt);
            const char* semi = static_cast<const char*>(memchr(at, ';', static_cast<size_t>(end - at)));
            if (!semi) break;
            at = semi + 1;
            continue;
        }
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
        if (tail <= at) break;
        at = tail;
    }
    sqlite3_close(db);
}

}  // namespace vemo::fuzz
