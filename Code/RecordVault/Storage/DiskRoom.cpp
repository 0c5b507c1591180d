// Room on the disk of the data folder (StorageInternal.h: RoomForChange).

#include <mysql.h>
#include <mysqld_error.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

namespace storage_detail {

namespace {

constexpr unsigned long long kMb = 1ull << 20;
// Beyond one step of the shared tablespace: a step of a table's file (up to 4 MB), the
// temporary files of sorts and the undo of what a refused change's transaction did before.
constexpr unsigned long long kReserveBeyondStep = 32 * kMb;
// A change takes about this many times its statement's bytes (row, indexes, undo, split pages).
constexpr unsigned long long kBytesPerStatementByte = 4;
// While the disk has this much more than the reserve free, its room is asked again only after
// kCheckEvery; closer to the reserve, before every change.
constexpr unsigned long long kWideMargin = 1024 * kMb;
constexpr std::chrono::milliseconds kCheckEvery{250};
constexpr std::chrono::seconds kLogEvery{10};

std::mutex g_folderLock;
std::wstring g_folder;
std::atomic<unsigned long long> g_reserve{0};
std::atomic<unsigned long long> g_lastFree{0};
std::atomic<long long> g_lastCheck{0};   // steady milliseconds
std::atomic<long long> g_lastLogged{0};  // steady milliseconds, of the last refusal logged

thread_local bool t_diskFull = false;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

unsigned long long FreeNow(long long now) {
    std::wstring folder;
    {
        std::lock_guard<std::mutex> g(g_folderLock);
        folder = g_folder;
    }
    unsigned long long free = 0;
    if (!storage_platform::FreeBytesOnDisk(folder, free)) free = ~0ull;  // cannot be told: not refused
    g_lastFree.store(free);
    g_lastCheck.store(now);
    return free;
}

bool StartsWithWord(const char* text, size_t length, const char* word) {
    const size_t n = std::strlen(word);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return length == n || !std::isalnum(static_cast<unsigned char>(text[n]));
}

}  // namespace

void WatchDiskRoom(const std::wstring& dataFolder, unsigned long long stepBytes) {
    {
        std::lock_guard<std::mutex> g(g_folderLock);
        g_folder = dataFolder;
    }
    g_lastCheck.store(0);
    g_reserve.store(stepBytes + kReserveBeyondStep);
}

unsigned long long DiskReserve() { return g_reserve.load(); }

int RoomForChange(size_t bytes) {
    const unsigned long long reserve = g_reserve.load();
    if (reserve == 0) return 0;
    const long long now = NowMs();
    unsigned long long free = g_lastFree.load();
    if (free < reserve + kWideMargin || now - g_lastCheck.load() >= kCheckEvery.count()) free = FreeNow(now);
    if (free >= reserve + kBytesPerStatementByte * bytes) return 0;
    NoteDiskFull();
    long long logged = g_lastLogged.load();
    if (now - logged >= std::chrono::duration_cast<std::chrono::milliseconds>(kLogEvery).count() &&
        g_lastLogged.compare_exchange_strong(logged, now)) {
        CXLOG_MSG(L"the disk of the data folder has %llu MB free, fewer than the %llu MB the database keeps: "
                  L"changes are refused until there is room\n",
                  free / kMb, reserve / kMb);
    }
    return DB_ERR_DISK_FULL;
}

bool ChangesRows(const char* sql, size_t length) {
    while (length > 0 && std::isspace(static_cast<unsigned char>(*sql))) ++sql, --length;
    for (const char* word : {"insert", "update", "replace", "delete"})
        if (StartsWithWord(sql, length, word)) return true;
    return false;
}

bool IsRoomFailure(unsigned code, const char* text) {
    // The table is full (its file could not grow), the disk is full; a file the engine could
    // not write for want of room (errno 28, ENOSPC).
    if (code == ER_RECORD_FILE_FULL || code == ER_DISK_FULL) return true;
    if (!text) return false;
    return std::strstr(text, "Errcode: 28") || std::strstr(text, "errno: 28") ||
           std::strstr(text, "No space left on device");
}

bool FailedForRoom(MYSQL* conn) {
    if (!conn || !IsRoomFailure(mysql_errno(conn), mysql_error(conn))) return false;
    NoteDiskFull();
    return true;
}

bool FailedForRoom(MYSQL_STMT* statement) {
    if (!statement || !IsRoomFailure(mysql_stmt_errno(statement), mysql_stmt_error(statement))) return false;
    NoteDiskFull();
    return true;
}

void NoteDiskFull() { t_diskFull = true; }

}  // namespace storage_detail

bool DBClient::TakeDiskFull() {
    const bool full = storage_detail::t_diskFull;
    storage_detail::t_diskFull = false;
    return full;
}
