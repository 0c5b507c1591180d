// The owner thread of a checker: bound at the first check, detached on request, and a check
// from another thread ending the process in a build with the tests.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "Platform/System/ThreadChecker.h"

using vemo::platform::ThreadChecker;

namespace {

bool CheckOn(const ThreadChecker& checker) {
    bool valid = false;
    std::thread([&] { valid = checker.CalledOnValidThread(); }).join();
    return valid;
}

TEST(ThreadChecker, TheFirstCheckingThreadOwnsIt) {
    ThreadChecker checker;
    // A worker checks first and owns it; it stays alive meanwhile, so that no later thread
    // takes its id.
    std::promise<bool> first;
    std::promise<void> done;
    std::thread worker([&] {
        first.set_value(checker.CalledOnValidThread());
        done.get_future().wait();
    });
    EXPECT_TRUE(first.get_future().get());
    EXPECT_FALSE(checker.CalledOnValidThread());
    EXPECT_FALSE(CheckOn(checker));
    done.set_value();
    worker.join();
}

TEST(ThreadChecker, DetachingLetsTheNextThreadOwnIt) {
    ThreadChecker checker;
    EXPECT_TRUE(checker.CalledOnValidThread());
    EXPECT_FALSE(CheckOn(checker));
    checker.DetachFromThread();
    EXPECT_TRUE(CheckOn(checker));
    EXPECT_FALSE(checker.CalledOnValidThread());
}

TEST(ThreadChecker, ACopyBelongsToNoThreadYet) {
    ThreadChecker checker;
    EXPECT_TRUE(checker.CalledOnValidThread());
    const ThreadChecker copy = checker;
    EXPECT_TRUE(CheckOn(copy));
}

TEST(ThreadChecker, ChecksAreOnInABuildWithTheTests) { EXPECT_TRUE(ThreadChecker::Enabled()); }

TEST(ThreadCheckerDeathTest, ACallFromAnotherThreadEndsTheProcess) {
    ThreadChecker checker;
    VEMO_CHECK_ON_OWNER_THREAD(checker);
    EXPECT_DEATH(std::thread([&] { VEMO_CHECK_ON_OWNER_THREAD(checker); }).join(), "thread check failed at .*ThreadCheckerTest.cpp");
}

}  // namespace
