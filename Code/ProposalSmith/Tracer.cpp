/*
 * Writes progress texts to a named pipe that its reader must have created already, since
 * OPEN_EXISTING makes none. Each tracer owns its handle, while the pipe name is one static string
 * that all tracers share and a nonempty name given to Open replaces. Until Open succeeds, Trace
 * returns false and writes nothing, so callers may ignore its result.
 */
#include "Code/ProposalSmith/Tracer.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/System/Files.h"
#include "Platform/System/Pipe.h"

namespace {

std::string& ClassPipeName() {
    static std::string name = "\\\\.\\pipe\\InsertReferencePipe";
    return name;
}

}  // namespace

const std::string& CTracer::PipeName() { return ClassPipeName(); }

CTracer::~CTracer() {
    if (m_pipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe);
}

bool CTracer::Open(const std::string& pipeName) {
    if (!pipeName.empty()) ClassPipeName() = pipeName;
    if (m_pipe != INVALID_HANDLE_VALUE) CloseHandle(m_pipe);
    m_pipe = CreateFileA(ClassPipeName().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    return m_pipe != INVALID_HANDLE_VALUE;
}

bool CTracer::Trace(const char* format, ...) {
    if (m_pipe == INVALID_HANDLE_VALUE || !format) return false;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer - 1, format, args);
    va_end(args);
    // vsnprintf returns the full length needed, so at most 1022 characters pass and the newline
    // still fits: "20" gives n = 2 and 3 bytes written.
    if (n <= 0 || n >= static_cast<int>(sizeof buffer) - 1) return false;
    buffer[n] = '\n';
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(n + 1);
    return WriteFile(m_pipe, buffer, size, &written, nullptr) && written == size;
}
