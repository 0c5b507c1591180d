#include "Common/Log/CxLog.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/System/Time.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace vemo::log_detail {

namespace {

// Outside the instance, so that it still answers after the instance is gone.
bool g_alive = false;

constexpr size_t kTextChars = 5119;  // a text or a line in a buffer of 5120 characters
// Lines come in bursts (a request logs several): once woken, the writer lets this long pass
// (less when someone flushes or the log ends) so that one file write takes them all.
constexpr DWORD kGatherMs = 10;

struct Entry {
    wchar_t time[24] = {};
    std::wstring file;
    std::wstring function;
    int line = 0;
    int level = 0;
    std::wstring text;
    std::vector<unsigned char> bytes;
    bool hasBytes = false;
    uint64_t seq = 0;
};

struct Settings {
    std::wstring folder;
    int lowest = -1;
    int periodType = 0;
    bool functionNames = true;
    bool moduleInFileName = true;
};

const wchar_t* LevelName(int level) {
    switch (level) {
    case CXLOG_LEVEL_MESSAGE: return L"Message";
    case CXLOG_LEVEL_WARNING: return L"Warning";
    case CXLOG_LEVEL_EXCEPTION: return L"Exception";
    case CXLOG_LEVEL_ERROR: return L"Error";
    default: return nullptr;
    }
}

// The part after the last separator.
template <class Ch>
const Ch* BaseName(const Ch* path) {
    const Ch* base = path;
    for (const Ch* p = path; *p; ++p) {
        if (*p == Ch('\\') || *p == Ch('/')) base = p + 1;
    }
    return base;
}

// "Class::Method" of a compiler's pretty function name ("virtual bool ns::A::Run(int) const").
std::wstring ReducePrettyName(const char* pretty) {
    std::string s = pretty ? pretty : "";
    int depth = 0;
    size_t paren = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (s.compare(i, 8, "operator") == 0) {
            // The operator's own characters belong to the name.
            size_t j = i + 8;
            while (j < s.size() && s[j] == ' ') ++j;
            if (s.compare(j, 2, "()") == 0) j += 2;
            else
                while (j < s.size() && s[j] != '(') ++j;
            i = j - 1;
            continue;
        }
        if (c == '<') ++depth;
        else if (c == '>' && depth > 0) --depth;
        else if (c == '(' && depth == 0) {
            paren = i;
            break;
        }
    }
    std::string name = s.substr(0, paren);
    depth = 0;
    size_t start = 0;
    for (size_t i = name.size(); i-- > 0;) {
        char c = name[i];
        if (c == '>') ++depth;
        else if (c == '<' && depth > 0) --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = i + 1;
            break;
        }
    }
    name = name.substr(start);
    // Keep the last two components.
    std::vector<size_t> seps;
    depth = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        else if (name[i] == '>' && depth > 0) --depth;
        else if (depth == 0 && name[i] == ':' && name[i + 1] == ':') {
            seps.push_back(i);
            ++i;
        }
    }
    if (seps.size() >= 2) name = name.substr(seps[seps.size() - 2] + 2);
    return vemo::text::Utf8ToWide(name);
}

void TwoDigits(wchar_t* p, int v) {
    p[0] = static_cast<wchar_t>(L'0' + v / 10 % 10);
    p[1] = static_cast<wchar_t>(L'0' + v % 10);
}

// "%04d-%02d-%02d %02d:%02d:%02d.%03d" of the local time now. The calendar part is worked out
// once per second and thread.
void StampNow(wchar_t* out) {
    thread_local int64_t cachedSecond = INT64_MIN;
    thread_local SYSTEMTIME cached{};
    int64_t ms = vemo::platform::UnixTimeMs();
    int64_t second = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    if (second != cachedSecond) {
        cached = vemo::platform::LocalTimeFromUnixMs(second * 1000);
        cachedSecond = second;
    }
    int milli = static_cast<int>(ms - second * 1000);
    int y = cached.wYear;
    out[0] = static_cast<wchar_t>(L'0' + y / 1000 % 10);
    out[1] = static_cast<wchar_t>(L'0' + y / 100 % 10);
    TwoDigits(out + 2, y % 100);
    out[4] = L'-';
    TwoDigits(out + 5, cached.wMonth);
    out[7] = L'-';
    TwoDigits(out + 8, cached.wDay);
    out[10] = L' ';
    TwoDigits(out + 11, cached.wHour);
    out[13] = L':';
    TwoDigits(out + 14, cached.wMinute);
    out[16] = L':';
    TwoDigits(out + 17, cached.wSecond);
    out[19] = L'.';
    out[20] = static_cast<wchar_t>(L'0' + milli / 100);
    TwoDigits(out + 21, milli % 100);
    out[23] = 0;
}

bool StartsWith(const std::string& s, const char* key) { return s.compare(0, std::strlen(key), key) == 0; }

// "log.cfg": the common documents folder's "\Ostar\Vemo Lumio\log.cfg" when it exists there
// and the path is absolute, else the one beside the program when there is one. Nothing is
// written beside the program: its folder is the installation's, not the user's.
void ReadConfig(Settings& s) {
    wchar_t docs[MAX_PATH] = {};
    std::string path;
    if (SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, docs) == S_OK) {
        path = vemo::platform::NativePath(std::wstring(docs) + L"\\Ostar\\Vemo Lumio\\log.cfg");
    }
    std::error_code ec;
    if (path.empty() || path[0] != '/' || !std::filesystem::is_regular_file(path, ec)) {
        path = vemo::platform::NativePath(vemo::platform::ExecutableDir() + L"\\log.cfg");
    }
    std::string content;
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) content.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || content.empty()) return;

    size_t pos = 0;
    while (pos <= content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        auto value = [&](const char* key) { return line.substr(std::strlen(key)); };
        if (StartsWith(line, "path|")) {
            std::string v = value("path|");
            if (v.empty()) continue;
            std::wstring folder = vemo::platform::ExpandEnvironment(vemo::text::AnsiToWide(v));
            if (folder.size() > MAX_PATH - 1) folder.resize(MAX_PATH - 1);
            s.folder = folder;
        } else if (StartsWith(line, "level|")) {
            std::string v = value("level|");
            if (!v.empty()) s.lowest = std::atoi(v.c_str());
        } else if (StartsWith(line, "periodType|")) {
            std::string v = value("periodType|");
            if (!v.empty()) s.periodType = std::atoi(v.c_str());
        } else if (StartsWith(line, "funcName|")) {
            std::string v = value("funcName|");
            if (!v.empty()) s.functionNames = std::atoi(v.c_str()) != 0;
        } else if (StartsWith(line, "moduleLogName|")) {
            std::string v = value("moduleLogName|");
            if (!v.empty()) s.moduleInFileName = std::atoi(v.c_str()) != 0;
        }
    }
}

// Never destroyed: the logger's own destruction at the program's exit writes the last batch
// after the statics made later than the logger (this one among them) are gone, and a folder
// read from a destroyed string sent that batch to a made-up path in the working folder.
const std::wstring& DefaultFolder() {
    static const std::wstring* const folder =
        new std::wstring(vemo::platform::ExpandEnvironment(L"%appdata%\\Ostar\\Vemo Lumio\\Log\\"));
    return *folder;
}

void ModuleOfLogger(std::wstring& name) {
    std::wstring path = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&ModuleOfLogger));
    if (path.empty()) return;
    size_t slash = path.find_last_of(L"\\/");
    name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t so = name.find(L".so");
    if (so != std::wstring::npos && so > 0 && (so + 3 == name.size() || name[so + 3] == L'.')) {
        name.resize(so);
    } else if (size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0) {
        name.resize(dot);
    }
}

}  // namespace

class CxLogImpl {
public:
    Settings settings;  // the writer's copy is taken under settingsLock for each batch
    std::mutex settingsLock;
    std::atomic<int> lowest{-1};
    std::wstring moduleName;

    std::mutex queueLock;
    std::deque<Entry*> queue;
    uint64_t queuedSeq = 0;  // queueLock

    std::mutex poolLock;
    std::deque<Entry*> pool;

    HANDLE dataEvent = nullptr;
    HANDLE flushEvent = nullptr;  // Flush: write what is queued now
    HANDLE stopEvent = nullptr;
    HANDLE writer = nullptr;
    std::wstring lastFile;  // writer thread only

    std::mutex flushLock;
    std::condition_variable flushDone;
    uint64_t writtenSeq = 0;  // flushLock
    bool writerEnded = false;  // flushLock
    std::atomic<uint64_t> progress{0};

    Entry* TakeEntry() {
        {
            std::lock_guard<std::mutex> g(poolLock);
            if (!pool.empty()) {
                Entry* e = pool.front();
                pool.pop_front();
                return e;
            }
        }
        return new Entry();
    }

    void Recycle(std::deque<Entry*>& done) {
        for (Entry* e : done) {
            e->hasBytes = false;
            e->bytes.clear();
        }
        std::lock_guard<std::mutex> g(poolLock);
        pool.insert(pool.end(), done.begin(), done.end());
        done.clear();
    }

    void Queue(Entry* e) {
        bool wasEmpty;
        {
            std::lock_guard<std::mutex> g(queueLock);
            e->seq = ++queuedSeq;
            wasEmpty = queue.empty();
            queue.push_back(e);
        }
        // The writer empties the queue before it waits again, so one signal per empty-to-busy
        // change is enough.
        if (wasEmpty) SetEvent(dataEvent);
    }

    // Everything queued so far, oldest first; the lock is held only for the swap.
    void TakeQueued(std::deque<Entry*>& out) {
        std::lock_guard<std::mutex> g(queueLock);
        out.swap(queue);
    }

    bool QueueEmpty() {
        std::lock_guard<std::mutex> g(queueLock);
        return queue.empty();
    }

    // Folder and file name of the current period.
    std::wstring CurrentFile(const Settings& settings) const {
        std::wstring folder = settings.folder;
        // No folder configured: the user's log folder, the one the shipped "log.cfg" names (a
        // folder beside the module would be the installation's).
        if (folder.empty()) folder = DefaultFolder();
        SYSTEMTIME now;
        GetLocalTime(&now);
        struct tm tm {};
        tm.tm_year = now.wYear - 1900;
        tm.tm_mon = now.wMonth - 1;
        tm.tm_mday = now.wDay;
        tm.tm_hour = now.wHour;
        tm.tm_min = now.wMinute;
        tm.tm_sec = now.wSecond;
        tm.tm_wday = now.wDayOfWeek;
        static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        bool leap = (now.wYear % 4 == 0 && now.wYear % 100 != 0) || now.wYear % 400 == 0;
        tm.tm_yday = kBefore[now.wMonth - 1] + now.wDay - 1 + (leap && now.wMonth > 2 ? 1 : 0);
        const wchar_t* pattern = settings.periodType == 2   ? L"_%Y%W.log"
                                 : settings.periodType == 3 ? L"_%Y%m.log"
                                 : settings.periodType == 4 ? L"_%Y.log"
                                                            : L"_%Y%m%d.log";
        wchar_t date[65] = {};
        std::wcsftime(date, 64, pattern, &tm);
        return folder + (settings.moduleInFileName ? moduleName : std::wstring()) + date;
    }

    void AppendLine(std::wstring& out, const Entry& e, const Settings& settings) const {
        const wchar_t* level = LevelName(e.level);
        std::wstring levelText = level ? level : std::to_wstring(e.level);
        size_t start = out.size();
        out += e.time;
        out += L' ';
        out += levelText;
        out += L' ';
        if (settings.functionNames) {
            out += e.file;
            out += L'(';
            out += e.function;
            out += L", ";
            out += std::to_wstring(e.line);
            out += L"): ";
        }
        out += e.text;
        bool endsWithBreak = e.text.size() >= 2 && e.text.compare(e.text.size() - 2, 2, L"\r\n") == 0;
        if (!endsWithBreak) out += L"\r\n";
        if (out.size() - start > kTextChars) {
            // A cut line still ends with its line break.
            out.resize(start + kTextChars - 2);
            out += L"\r\n";
        }
    }

    static void AppendDump(std::wstring& out, const unsigned char* p, size_t n) {
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        for (size_t off = 0; off < n; off += 16) {
            wchar_t head[16];
            vemo::text::FormatToBufferW(head, 16, L"%08X: ", static_cast<unsigned>(off));
            out += head;
            for (size_t i = 0; i < 16; ++i) {
                if (off + i < n) {
                    out += kHex[p[off + i] >> 4];
                    out += kHex[p[off + i] & 15];
                    out += L' ';
                } else {
                    out += L"   ";
                }
            }
            for (size_t i = 0; i < 16; ++i) {
                unsigned char c = off + i < n ? p[off + i] : 0;
                bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
                out += control ? L' ' : static_cast<wchar_t>(c);
            }
            out += L"\r\n";
        }
    }

    void WriteBatch() {
        if (QueueEmpty()) return;
        Settings now;
        {
            std::lock_guard<std::mutex> g(settingsLock);
            now = settings;
        }
        std::wstring name = CurrentFile(now);
        std::string native = vemo::platform::NativePath(name);
        if (name != lastFile) {
            lastFile = name;
            std::error_code ec;
            std::filesystem::path parent = std::filesystem::path(native).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        }
        // Appending keeps whole lines of several writers of one file (processes sharing a
        // file name) apart.
        FILE* f = std::fopen(native.c_str(), "abe");
        if (f) std::setvbuf(f, nullptr, _IONBF, 0);
        std::wstring text;
        std::string bytes;
        uint64_t last = 0;
        std::deque<Entry*> batch;
        // Entries queued while this batch is written are taken in the same batch.
        for (TakeQueued(batch); !batch.empty(); TakeQueued(batch)) {
            for (Entry* e : batch) {
                if (f) {
                    text.clear();
                    AppendLine(text, *e, now);
                    if (e->hasBytes) AppendDump(text, e->bytes.data(), e->bytes.size());
                    bytes += vemo::text::WideToAnsi(text);
                    if (bytes.size() >= 65536) {
                        std::fwrite(bytes.data(), 1, bytes.size(), f);
                        bytes.clear();
                    }
                }
                last = e->seq;
                progress.fetch_add(1, std::memory_order_relaxed);
            }
            Recycle(batch);
        }
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        {
            std::lock_guard<std::mutex> g(flushLock);
            if (last > writtenSeq) writtenSeq = last;
        }
        flushDone.notify_all();
    }

    static DWORD WINAPI WriterMain(LPVOID arg) {
        auto* self = static_cast<CxLogImpl*>(arg);
        HANDLE events[2] = {self->dataEvent, self->stopEvent};
        for (;;) {
            DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            if (r == WAIT_OBJECT_0) {
                HANDLE now[2] = {self->flushEvent, self->stopEvent};
                if (WaitForMultipleObjects(2, now, FALSE, kGatherMs) == WAIT_OBJECT_0 + 1) r = WAIT_OBJECT_0 + 1;
            }
            self->WriteBatch();
            if (r != WAIT_OBJECT_0) break;  // stop: what was queued is written first
        }
        {
            std::lock_guard<std::mutex> g(self->flushLock);
            self->writerEnded = true;
        }
        self->flushDone.notify_all();
        return 0;
    }

    void FreeEntries() {
        for (Entry* e : queue) delete e;
        for (Entry* e : pool) delete e;
        queue.clear();
        pool.clear();
    }
};

}  // namespace vemo::log_detail

using vemo::log_detail::CxLogImpl;
using vemo::log_detail::Entry;

CxLog& CxLog::Instance() {
    static CxLog instance;
    if (!vemo::log_detail::g_alive) {
        OutputDebugStringW(L"CxLog has destroy!");
        throw std::runtime_error("CxLog has destroy!");
    }
    return instance;
}

CxLog::CxLog() : m_impl(new CxLogImpl()) {
    vemo::log_detail::g_alive = true;
    m_impl->dataEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_impl->flushEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_impl->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    vemo::log_detail::ModuleOfLogger(m_impl->moduleName);
    vemo::log_detail::ReadConfig(m_impl->settings);
    m_impl->lowest.store(m_impl->settings.lowest);
    m_impl->writer = CreateThread(nullptr, 0, &CxLogImpl::WriterMain, m_impl, 0, nullptr);
}

CxLog::~CxLog() {
    vemo::log_detail::g_alive = false;
    CxLogImpl* impl = m_impl;
    SetEvent(impl->stopEvent);
    // A writer that is getting through the queue is given the time it needs; one that made no
    // progress for 500 ms is left behind (its memory too, as it may still touch it).
    bool ended = !impl->writer;
    while (!ended) {
        uint64_t before = impl->progress.load();
        if (WaitForSingleObject(impl->writer, 500) == WAIT_OBJECT_0) {
            ended = true;
        } else if (impl->progress.load() == before) {
            break;
        }
    }
    if (!ended) {
        TerminateThread(impl->writer, 0);
        return;
    }
    CloseHandle(impl->writer);
    CloseHandle(impl->dataEvent);
    CloseHandle(impl->flushEvent);
    CloseHandle(impl->stopEvent);
    impl->FreeEntries();
    delete impl;
}

int CxLog::Level() const { return m_impl->lowest.load(std::memory_order_relaxed); }

void CxLog::SetOutputPrefix(const std::wstring& prefix) {
    std::lock_guard<std::mutex> g(m_impl->settingsLock);
    m_impl->settings.folder = prefix;
}

void CxLog::SetModuleName(const std::wstring& name) {
    std::lock_guard<std::mutex> g(m_impl->settingsLock);
    m_impl->moduleName = name;
}

void CxLog::SetLevel(int lowest, bool functionNames) {
    {
        std::lock_guard<std::mutex> g(m_impl->settingsLock);
        m_impl->settings.lowest = lowest;
        m_impl->settings.functionNames = functionNames;
    }
    m_impl->lowest.store(lowest, std::memory_order_relaxed);
}

void CxLog::Write(const wchar_t* sourceFile, const wchar_t* function, int line, int level, const wchar_t* text,
                  const void* bytes, size_t byteCount) {
    if (level < m_impl->lowest.load(std::memory_order_relaxed)) return;
    Entry* e = m_impl->TakeEntry();
    vemo::log_detail::StampNow(e->time);
    if (sourceFile) {
        e->file = vemo::log_detail::BaseName(sourceFile);
        e->line = line;
    } else {
        e->file.clear();
        e->line = 0;
    }
    e->function = function ? function : L"";
    e->level = level;
    if (text) {
        size_t n = std::wcslen(text);
        e->text.assign(text, n < vemo::log_detail::kTextChars ? n : vemo::log_detail::kTextChars);
    } else {
        e->text.clear();
    }
    e->hasBytes = bytes != nullptr;
    if (bytes) {
        auto* p = static_cast<const unsigned char*>(bytes);
        e->bytes.assign(p, p + byteCount);
    }
    m_impl->Queue(e);
}

void CxLog::WriteFormatV(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                         const wchar_t* format, va_list args) {
    if (level < m_impl->lowest.load(std::memory_order_relaxed)) return;
    std::wstring text = vemo::text::VFormatW(format, args);
    if (text.size() > vemo::log_detail::kTextChars) text.resize(vemo::log_detail::kTextChars);
    Write(sourceFile, function, line, level, text.c_str());
}

void CxLog::WriteFormat(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                        const wchar_t* format, ...) {
    if (level < m_impl->lowest.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    WriteFormatV(sourceFile, function, line, level, format, args);
    va_end(args);
}

void CxLog::WriteFormatPretty(const char* sourceFile, const char* prettyFunction, int line, int level,
                              const wchar_t* format, ...) {
    if (level < m_impl->lowest.load(std::memory_order_relaxed)) return;
    va_list args;
    va_start(args, format);
    WriteFormatPrettyV(sourceFile, prettyFunction, line, level, format, args);
    va_end(args);
}

void CxLog::WriteFormatPrettyV(const char* sourceFile, const char* prettyFunction, int line, int level,
                               const wchar_t* format, va_list args) {
    if (level < m_impl->lowest.load(std::memory_order_relaxed)) return;
    // Call sites pass the same static texts every time: keep their wide forms.
    thread_local std::unordered_map<const char*, std::wstring> names;
    thread_local std::unordered_map<const char*, std::wstring> files;
    auto fn = names.find(prettyFunction);
    if (fn == names.end()) fn = names.emplace(prettyFunction, vemo::log_detail::ReducePrettyName(prettyFunction)).first;
    const wchar_t* file = nullptr;
    if (sourceFile) {
        auto it = files.find(sourceFile);
        if (it == files.end())
            it = files.emplace(sourceFile, vemo::text::Utf8ToWide(vemo::log_detail::BaseName(sourceFile))).first;
        file = it->second.c_str();
    }
    WriteFormatV(file, fn->second.c_str(), line, level, format, args);
}

namespace {

// Runs one write on the module's logger: whatever it throws is dropped (after the module's exit
// there is no logger, and a failing logger has nothing to report to), and the thread's last
// error is as it was.
template <class Write>
void WriteGuarded(Write write) noexcept {
    const DWORD lastError = GetLastError();
    try {
        write(CxLog::Instance());
    } catch (...) {
    }
    SetLastError(lastError);
}

}  // namespace

void CxLog::WritePrettyNoThrow(const char* sourceFile, const char* prettyFunction, int line, int level,
                               const wchar_t* format, ...) noexcept {
    va_list args;
    va_start(args, format);
    WriteGuarded([&](CxLog& log) { log.WriteFormatPrettyV(sourceFile, prettyFunction, line, level, format, args); });
    va_end(args);
}

void CxLog::WriteNoThrow(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                         const wchar_t* format, ...) noexcept {
    va_list args;
    va_start(args, format);
    WriteGuarded([&](CxLog& log) { log.WriteFormatV(sourceFile, function, line, level, format, args); });
    va_end(args);
}

void CxLog::WriteTextNoThrow(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                             const wchar_t* text) noexcept {
    WriteGuarded([&](CxLog& log) { log.Write(sourceFile, function, line, level, text); });
}

void CxLog::Flush() {
    if (!m_impl->writer) return;
    uint64_t target;
    {
        std::lock_guard<std::mutex> g(m_impl->queueLock);
        target = m_impl->queuedSeq;
    }
    SetEvent(m_impl->flushEvent);
    std::unique_lock<std::mutex> lk(m_impl->flushLock);
    m_impl->flushDone.wait(lk, [&] { return m_impl->writtenSeq >= target || m_impl->writerEnded; });
}
