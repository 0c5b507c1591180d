#pragma once
// Inside the System facility: what threads and processes share with the synchronisation code.

#include <cstdint>
#include <string>

#include "Platform/Base/WinTypes.h"

namespace vemo::platform::detail {

// A file name for the name of a kernel object (mutexes, pipes): letters, digits, '-', '_' and
// inner '.' stay, every other byte of the UTF-8 text is written as %XX ("/" and a leading "."
// included, so the name never leaves its folder); long names are cut and completed by a hash.
std::string EscapeObjectName(const std::wstring& bare);
// The 64-bit FNV-1a hash of the bytes.
uint64_t Fnv1a(const std::string& bytes);

// Marks every mutex the calling thread still owns as abandoned and wakes their waiters. Called
// by a thread of the layer just before its handle is signalled; other threads get the same at
// their end through a thread-local destructor.
void AbandonMutexesOfCurrentThread();

}  // namespace vemo::platform::detail

#include "Platform/System/Handle.h"

namespace vemo::platform::detail {

// Handles that stand for a thread (threads of this process, and the main-thread stand-in of a
// started process): what GetExitCodeThread and GetThreadId read.
class ThreadLikeObject : public KernelObject {
public:
    virtual DWORD ExitCodeLocked() const = 0;  // with WaitLock() held
    virtual DWORD ThreadIdOf() const = 0;
};

}  // namespace vemo::platform::detail
