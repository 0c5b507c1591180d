#pragma once
// The service's test trace: with VEMO_FETCHHUB_TRACE=FILE each event is appended to FILE as one
// tab-separated line, flushed at once (several threads may trace; lines never interleave).
// Without the variable nothing is written. No line ever holds a password.
//
// Lines: "start PID", "already-running PID" (the running one's, from its process record),
// "clock SECONDS", "received KIND LENGTH" (KIND regist, exit, task or bad; LENGTH in
// characters, or in bytes for a connection dropped unread), "task USER UNIT GUID,GUID,...",
// "exit ordered|closed|tray", "end NAME PID", "config web|saved|none", "painted" (the frame's
// first paint, once), and from the task list "task-state ID UNIT LITERATURE STATE EXPAND PERCENT
// TEXT" (each state change of a task), "loaded N" and "queue ID" (-1: a general request); the
// window's "row", "list" and "open" lines (DownloadWnd.h) and the error window's "errors ITEM
// URL" per item it adds (DetailErrWnd.h).

#include <initializer_list>
#include <string>
#include <vector>

namespace fetchhub {

// One line of the given fields (UTF-16 texts written as UTF-8).
void Trace(std::initializer_list<std::wstring> fields);
void TraceFields(const std::vector<std::wstring>& fields);
// Whether the trace is written at all.
bool TraceOn();

}  // namespace fetchhub
