#pragma once
// The module's logger: queued entries appended to a log file per period by a writer thread.
// Every module (program or shared library) compiled with this code has its own instance.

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

// Logging with the caller's source file, "Class::Method" and line.
#define CXLOG(level, ...) \
    ::CxLog::Instance().WriteFormatPretty(__FILE__, __PRETTY_FUNCTION__, __LINE__, (level), __VA_ARGS__)
#define CXLOG_MSG(...) CXLOG(CXLOG_LEVEL_MESSAGE, __VA_ARGS__)
#define CXLOG_WARN(...) CXLOG(CXLOG_LEVEL_WARNING, __VA_ARGS__)
#define CXLOG_EXC(...) CXLOG(CXLOG_LEVEL_EXCEPTION, __VA_ARGS__)
#define CXLOG_ERR(...) CXLOG(CXLOG_LEVEL_ERROR, __VA_ARGS__)
