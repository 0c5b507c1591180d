#pragma once
// CTracer: the worker's progress channel, the write end of the pipe its starter made.
//
// Open takes the pipe name (narrow, the ANSI code page; empty: the class-wide name, at first
// "\\.\pipe\InsertReferencePipe") and opens it once for writing, without waiting. Trace
// formats one text of at most 1023 bytes (a longer one is refused, never cut) and writes it
// with one write, ended by "\n" so that numbers that arrive in one read of the starter stay
// apart; true only when every byte was written.

#include <string>

#include "Platform/System/Handle.h"

class CTracer {
public:
    CTracer() = default;
    virtual ~CTracer();
    CTracer(const CTracer&) = delete;
    CTracer& operator=(const CTracer&) = delete;

    bool Open(const std::string& pipeName);
    bool Trace(const char* format, ...);
    bool IsOpen() const { return m_pipe != INVALID_HANDLE_VALUE; }
    static const std::string& PipeName();

private:
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
};
