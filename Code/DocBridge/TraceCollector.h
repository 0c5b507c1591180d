#pragma once
// The progress pipe's reader of one progress window.
//
// CTraceCollector::StartReader makes the call's pipe (inbound, byte mode, blocking, up to 255
// instances, time-out 200 ms) on the calling thread, before any worker can look for it, and
// starts one reader thread: it waits for one writer, hands every read (at most 511 bytes, ended
// by a zero byte) to OnData and ends when the writer has closed its end. Stop ends the reader
// before the collector goes: it lets a connected reader read to the writer's end (at most the
// given time), wakes a reader still waiting for a writer or still reading (the blocked call is
// cancelled), joins the thread and closes the pipe, so no reader outlives its window and no
// later worker meets a pipe of an earlier call. The progress callback runs on the reader
// thread under the callback lock.

#include <atomic>
#include <list>
#include <string>

#include "Platform/System/Sync.h"

class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&m_section); }
    virtual ~CCriticalSection() { DeleteCriticalSection(&m_section); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class CAutoCriticalSection {
public:
    explicit CAutoCriticalSection(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CAutoCriticalSection() { m_section.Leave(); }
    CAutoCriticalSection(const CAutoCriticalSection&) = delete;
    CAutoCriticalSection& operator=(const CAutoCriticalSection&) = delete;

private:
    CCriticalSection& m_section;
};

struct PipeReader;

class IPipeDataDest {
public:
    virtual void OnConnected() = 0;
    virtual void OnReaderEnd(PipeReader* reader) = 0;
    virtual void OnData(const char* bytes, int count) = 0;
    virtual ~IPipeDataDest() = default;
};

struct PipeReader {
    DWORD threadId = 0;
    HANDLE thread = nullptr;
    IPipeDataDest* owner = nullptr;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    std::atomic<bool> stopping{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> ended{false};
};

class CTraceCollector : public IPipeDataDest {
public:
    using ProgressCallback = int (*)(const char* bytes, int count);

    CTraceCollector() = default;
    ~CTraceCollector() override;

    void SetCallback(ProgressCallback callback);
    // False when the pipe or the thread cannot be made (no progress is shown then).
    bool StartReader(const std::string& pipeName);
    // Ends every reader (see above); waits at most drainMs for a connected writer's end.
    void Stop(DWORD drainMs);
    // Whether a writer has connected to a reader of this collector.
    bool Connected() const { return m_connected; }

    void OnConnected() override;
    void OnReaderEnd(PipeReader* reader) override;
    void OnData(const char* bytes, int count) override;

private:
    static DWORD WINAPI Run(LPVOID parameter);

    std::list<PipeReader*> m_readers;
    CCriticalSection m_callbackLock;
    CCriticalSection m_listLock;
    ProgressCallback m_callback = nullptr;
    std::atomic<bool> m_connected{false};
};
