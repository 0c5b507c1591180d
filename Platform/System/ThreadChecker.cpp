/*
 * Ties an object to the first thread that checks it and, where checks are enabled, aborts on a
 * call from another.
 */
#include "Platform/System/ThreadChecker.h"

#include <cstdio>
#include <cstdlib>

namespace vemo::platform {

bool ThreadChecker::CalledOnValidThread() const noexcept {
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id owner = m_owner.load();
    // If another thread claims the checker first, the failed exchange loads that thread's id into
    // owner, so the comparison below is still right.
    if (owner == std::thread::id() && m_owner.compare_exchange_strong(owner, self)) return true;
    return owner == self;
}

void ThreadChecker::Check(const char* file, int line) const noexcept {
    if (!Enabled() || CalledOnValidThread()) return;
    std::fprintf(stderr, "thread check failed at %s:%d\n", file, line);
    std::fflush(stderr);
    std::abort();
}

bool ThreadChecker::Enabled() noexcept {
#ifdef VEMO_THREAD_CHECKS
    return true;
#else
    return false;
#endif
}

}  // namespace vemo::platform
