/*
 * Keeps the callback pointer and a list of the threads now inside it under one mutex. A call lists
 * its thread before it runs and removes it afterwards; detaching clears the pointer first, then
 * sleeps until no other thread is listed.
 */
#include "Code/WebPane/HostCallback.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace webpane {
namespace {

struct State {
    std::mutex lock;
    std::condition_variable left;
    webpane_dll::ICallback* callback = nullptr;
    std::vector<std::thread::id> users;  // one entry per call under way
};

State& S() {
    static State* s = new State;  // calls may still come at exit
    return *s;
}

}  // namespace

void SetHostCallback(webpane_dll::ICallback* callback) {
    std::lock_guard<std::mutex> g(S().lock);
    S().callback = callback;
}

webpane_dll::ICallback* DetachHostCallback() {
    State& s = S();
    std::unique_lock<std::mutex> g(s.lock);
    webpane_dll::ICallback* was = s.callback;
    s.callback = nullptr;
    const auto me = std::this_thread::get_id();
    s.left.wait(g, [&] { return std::all_of(s.users.begin(), s.users.end(), [&](auto id) { return id == me; }); });
    return was;
}

bool UseHostCallback(const std::function<void(webpane_dll::ICallback&)>& call) {
    State& s = S();
    webpane_dll::ICallback* callback = nullptr;
    const auto me = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> g(s.lock);
        callback = s.callback;
        if (!callback) return false;
        // Listed under the same lock that read the pointer, so a detach either waits for this call
        // or leaves it no callback.
        s.users.push_back(me);
    }
    struct Leave {
        State& s;
        std::thread::id me;
        // Runs also when the call throws. Only one entry goes, so nested calls on a thread keep
        // theirs.
        ~Leave() {
            std::lock_guard<std::mutex> g(s.lock);
            s.users.erase(std::find(s.users.begin(), s.users.end(), me));
            s.left.notify_all();
        }
    } leave{s, me};
    call(*callback);
    return true;
}

}  // namespace webpane
