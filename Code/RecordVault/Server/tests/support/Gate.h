#pragma once
// A one-way gate a test opens for the sync's task runners (and they wait on).

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace recordvault_test {

class Gate {
public:
    void Open() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }
    bool Wait(std::chrono::milliseconds deadline = std::chrono::milliseconds(30000)) {
        std::unique_lock<std::mutex> l(m_lock);
        return m_changed.wait_for(l, deadline, [&] { return m_open; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

}  // namespace recordvault_test
