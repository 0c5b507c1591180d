/*
 * Creates a named pipe and a thread that reads it, passes what arrives to a callback, and takes
 * both down again. StartReader lists a PipeReader record; Run works on that record on the new
 * thread and reports through the owner's OnConnected, OnData and OnReaderEnd. Stop, which the
 * destructor also calls, takes the records off the list, joins their threads and only then frees
 * them. One lock guards the list, another the callback.
 */
#include "Code/DocBridge/TraceCollector.h"

#include <vector>

#include "Platform/System/Error.h"
#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"
#include "Platform/System/Thread.h"

namespace {

constexpr DWORD kReadSize = 511;
constexpr DWORD kCancelRoundMs = 20;

}  // namespace

CTraceCollector::~CTraceCollector() { Stop(0); }

// Called from another thread, this waits for a callback in progress, since OnData holds the same
// lock for the whole call; once it returns, the previous callback is no longer running.
void CTraceCollector::SetCallback(ProgressCallback callback) {
    CAutoCriticalSection lock(m_callbackLock);
    m_callback = callback;
}

bool CTraceCollector::StartReader(const std::string& pipeName) {
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                   PIPE_UNLIMITED_INSTANCES, 0, 0, 200, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return false;
    auto* reader = new PipeReader;
    reader->owner = this;
    reader->pipe = pipe;
    {
        CAutoCriticalSection lock(m_listLock);
        m_readers.push_back(reader);
    }
    reader->thread = CreateThread(nullptr, 0, &CTraceCollector::Run, reader, 0, &reader->threadId);
    if (!reader->thread) {
        CAutoCriticalSection lock(m_listLock);
        m_readers.remove(reader);
        CloseHandle(pipe);
        delete reader;
        return false;
    }
    return true;
}

DWORD WINAPI CTraceCollector::Run(LPVOID parameter) {
    auto* reader = static_cast<PipeReader*>(parameter);
    if (!reader->stopping) {
        // A writer may open the pipe between its creation and this call; ConnectNamedPipe then
        // returns zero with ERROR_PIPE_CONNECTED, which still counts as joined.
        const bool joined = ConnectNamedPipe(reader->pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        if (joined && !reader->stopping) {
            reader->connected = true;
            reader->owner->OnConnected();
            char buffer[kReadSize + 1];
            for (;;) {
                DWORD count = 0;
                if (!ReadFile(reader->pipe, buffer, kReadSize, &count, nullptr) || count == 0) break;
                buffer[count] = 0;
                reader->owner->OnData(buffer, static_cast<int>(count));
                if (reader->stopping) break;
            }
        }
    }
    reader->owner->OnReaderEnd(reader);
    return 0;
}

void CTraceCollector::Stop(DWORD drainMs) {
    std::vector<PipeReader*> readers;
    {
        // The records leave the list under the lock, but the waits below run without it. A second
        // Stop, such as the destructor's, finds the list empty.
        CAutoCriticalSection lock(m_listLock);
        readers.assign(m_readers.begin(), m_readers.end());
        m_readers.clear();
    }
    for (PipeReader* reader : readers) {
        // A writer that joined the pipe (the reader may not have seen it yet) has ended or ends
        // now: its last numbers are read first. A pipe still listening has no writer to wait for.
        DWORD available = 0;
        const bool joined = reader->connected || PeekNamedPipe(reader->pipe, nullptr, 0, nullptr, &available, nullptr) ||
                            GetLastError() == ERROR_BROKEN_PIPE;
        if (joined && drainMs) WaitForSingleObject(reader->thread, drainMs);
        // The flag alone cannot wake a blocked call, and CancelSynchronousIo reaches only a call
        // already in progress. A thread just short of its blocking call would miss a single
        // cancel, so the cancel is repeated after each 20 ms wait until the thread ends.
        reader->stopping = true;
        while (WaitForSingleObject(reader->thread, kCancelRoundMs) == WAIT_TIMEOUT) CancelSynchronousIo(reader->thread);
        CloseHandle(reader->thread);
        CloseHandle(reader->pipe);
        delete reader;
    }
}

void CTraceCollector::OnConnected() { m_connected = true; }

// The record stays in the hands of Stop, which joins the thread before it frees it.
void CTraceCollector::OnReaderEnd(PipeReader* reader) { reader->ended = true; }

void CTraceCollector::OnData(const char* bytes, int count) {
    CAutoCriticalSection lock(m_callbackLock);
    if (m_callback) m_callback(bytes, count);
}
