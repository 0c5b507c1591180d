#pragma once
// ThreadChecker: a member of a class that one thread owns (a window's model, a client that
// sends from one thread), which says when another thread calls in.
//
// - A checker belongs to no thread until its first check; that check's thread is its owner
//   from then on (so an object may be made on one thread and handed to the thread that owns
//   it). DetachFromThread lets the next check's thread become the owner again.
// - CalledOnValidThread: true on the owner's thread (and at the first check).
// - VEMO_CHECK_ON_OWNER_THREAD(checker): in a build with the tests (VEMO_BUILD_TESTS, where
//   Platform::System is built with VEMO_THREAD_CHECKS) a call from any other thread prints
//   "thread check failed at FILE:LINE" to standard error and aborts the process; in other
//   builds it checks nothing.
// A checker's own state is atomic: checking it from several threads is not itself a race.

#include <atomic>
#include <thread>

namespace vemo::platform {

class ThreadChecker {
public:
    ThreadChecker() noexcept = default;
    // A copy belongs to no thread yet: the copy is another object.
    ThreadChecker(const ThreadChecker&) noexcept {}
    ThreadChecker& operator=(const ThreadChecker&) noexcept { return *this; }

    bool CalledOnValidThread() const noexcept;
    void DetachFromThread() noexcept { m_owner.store(std::thread::id()); }
    // Checks as VEMO_CHECK_ON_OWNER_THREAD does (where the check stands in the source).
    void Check(const char* file, int line) const noexcept;

    // Whether this build's checks abort (true in a build with the tests).
    static bool Enabled() noexcept;

private:
    mutable std::atomic<std::thread::id> m_owner{};
};

}  // namespace vemo::platform

#define VEMO_CHECK_ON_OWNER_THREAD(checker) (checker).Check(__FILE__, __LINE__)
