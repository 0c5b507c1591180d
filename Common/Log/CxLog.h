#pragma once
// The module's logger: queued entries appended to a log file per period by a writer thread.
// Every module (program or shared library) compiled with this code has its own instance.
//
// Log with VEMO_LOG (below): it may be called from anywhere at any time and never throws.
// Once the module has ended (its static objects destroyed: atexit handlers, a shared library
// being unloaded, threads still running then) there is no logger; the entry is dropped, as is
// an entry the logger fails on. A log line is never a reason to stop, and the thread's last
// error is as it was before the call.

#include <cstdarg>
#include <cstddef>
#include <string>

namespace vemo::log_detail {
class CxLogImpl;
}

enum ECxLogLevel {
    CXLOG_LEVEL_MESSAGE = 0,
    CXLOG_LEVEL_WARNING = 1,
    CXLOG_LEVEL_EXCEPTION = 2,
    CXLOG_LEVEL_ERROR = 3,
};

class CxLog {
public:
    // The module's logger. Throws std::runtime_error("CxLog has destroy!") after module exit.
    static CxLog& Instance();

    // Queues one entry; `bytes` (or null) is copied and written as a hex dump after the line.
    void Write(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
               const wchar_t* text, const void* bytes = nullptr, size_t byteCount = 0);

    // Formats with the platform's wide printf rules ("%s" is a wide string), at most 5119
    // characters, and queues the entry.
    void WriteFormat(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                     const wchar_t* format, ...);
    void WriteFormatV(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                      const wchar_t* format, va_list args);

    // Same, with the function given as the compiler's pretty name (reduced to "Class::Method").
    void WriteFormatPretty(const char* sourceFile, const char* prettyFunction, int line, int level,
                           const wchar_t* format, ...);
    void WriteFormatPrettyV(const char* sourceFile, const char* prettyFunction, int line, int level,
                            const wchar_t* format, va_list args);

    // WriteFormatPretty and WriteFormat on the module's logger, when there is one, dropping
    // whatever fails (what VEMO_LOG, VEMO_LOG_FROM and VEMO_LOG_AS call; a caller that names
    // its own line calls them as they are).
    static void WritePrettyNoThrow(const char* sourceFile, const char* prettyFunction, int line, int level,
                                   const wchar_t* format, ...) noexcept;
    static void WriteNoThrow(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                             const wchar_t* format, ...) noexcept;
    // Write of a text as it is (no format), the same way.
    static void WriteTextNoThrow(const wchar_t* sourceFile, const wchar_t* function, int line, int level,
                                 const wchar_t* text) noexcept;

    // Lowest level written (entries below it are dropped at once); -1 writes everything.
    int Level() const;

    // A program that keeps its own log settings (instead of "log.cfg"): the output prefix is
    // the folder and the start of the file names ("...\\Log\\kqt_"), to which the module name
    // and the period suffix are added; the lowest level and whether lines name the function.
    void SetOutputPrefix(const std::wstring& prefix);
    void SetLevel(int lowest, bool functionNames);
    // The module name the file names carry, in place of the module file's own (a library
    // "libX.so" that logs as "X", as its Windows build does).
    void SetModuleName(const std::wstring& name);

    // Blocks until every entry queued so far is on disk (tests and orderly exits).
    void Flush();

    ~CxLog();
    CxLog(const CxLog&) = delete;
    CxLog& operator=(const CxLog&) = delete;

private:
    CxLog();
    vemo::log_detail::CxLogImpl* m_impl;
};

// VEMO_LOG(level, format, ...): one entry with the caller's source file, "Class::Method" and
// line; never throws (see above). The format follows the platform's wide printf rules.
#define VEMO_LOG(level, ...) \
    ::CxLog::WritePrettyNoThrow(__FILE__, __PRETTY_FUNCTION__, __LINE__, (level), __VA_ARGS__)
// The same under a source name of the caller's choosing ("SyncTask") in place of the file's.
#define VEMO_LOG_FROM(source, level, ...) \
    ::CxLog::WritePrettyNoThrow((source), __PRETTY_FUNCTION__, __LINE__, (level), __VA_ARGS__)
// The same with the source and function names given as wide texts (L"Connect",
// L"CConnect::Insert"), as the older modules name their entries.
#define VEMO_LOG_AS(source, function, level, ...) \
    ::CxLog::WriteNoThrow((source), (function), __LINE__, (level), __VA_ARGS__)

// VEMO_LOG at a given level, and as a level of its own.
#define CXLOG(level, ...) VEMO_LOG((level), __VA_ARGS__)
#define CXLOG_MSG(...) CXLOG(CXLOG_LEVEL_MESSAGE, __VA_ARGS__)
#define CXLOG_WARN(...) CXLOG(CXLOG_LEVEL_WARNING, __VA_ARGS__)
#define CXLOG_EXC(...) CXLOG(CXLOG_LEVEL_EXCEPTION, __VA_ARGS__)
#define CXLOG_ERR(...) CXLOG(CXLOG_LEVEL_ERROR, __VA_ARGS__)
