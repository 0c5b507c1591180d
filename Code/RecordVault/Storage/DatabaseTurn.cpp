// Turns at the database (DatabaseTurn.h): a gate that lets threads in a few at a time, in the
// order they came.

#include "Code/RecordVault/Storage/DatabaseTurn.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// At most twice as many threads use the database at once as the machine has processors (at
// least four each), let in in the order they came: fifty clients at once otherwise spend their
// processor time contending for the same index pages and locks, and some wait far longer than
// others. A thread that holds a turn or a connection already never waits (an operation inside a
// request or inside another operation), and a caller that has waited kGateWait goes in anyway,
// so nothing waits on itself.
class ConnectionGate {
public:
    void Enter() {
        std::unique_lock<std::mutex> lock(m_lock);
        if (t_held++ > 0 || (m_inside < Limit() && m_waiting.empty())) {
            ++m_inside;
            return;
        }
        Waiter w;
        m_waiting.push_back(&w);
        if (!w.cv.wait_for(lock, kGateWait, [&] { return w.admitted; })) {
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &w));
            ++m_inside;
        }
    }
    void Leave() {
        std::lock_guard<std::mutex> lock(m_lock);
        if (t_held > 0) --t_held;
        if (m_inside > 0) --m_inside;
        AdmitLocked();
    }
    // Gives back every turn this thread holds, without waiting; how many, for StepBack.
    int StepAside() {
        std::lock_guard<std::mutex> lock(m_lock);
        const int held = t_held;
        t_held = 0;
        m_inside = std::max(0, m_inside - held);
        AdmitLocked();
        return held;
    }
    // Takes them back, waiting as Enter does.
    void StepBack(int held) {
        if (held <= 0) return;
        Enter();
        std::lock_guard<std::mutex> lock(m_lock);
        t_held += held - 1;
        m_inside += held - 1;
    }
    // Takes them back at once, whatever the limit.
    void StepBackAtOnce(int held) {
        if (held <= 0) return;
        std::lock_guard<std::mutex> lock(m_lock);
        t_held += held;
        m_inside += held;
    }
    int Inside() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_inside;
    }

private:
    static constexpr std::chrono::milliseconds kGateWait{100};
    struct Waiter {
        std::condition_variable cv;
        bool admitted = false;
    };
    static int Limit() {
        static const int limit = 2 * std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
        return limit;
    }
    void AdmitLocked() {
        while (!m_waiting.empty() && m_inside < Limit()) {
            Waiter* next = m_waiting.front();
            m_waiting.pop_front();
            next->admitted = true;
            ++m_inside;
            next->cv.notify_one();
        }
    }
    static thread_local int t_held;
    std::mutex m_lock;
    int m_inside = 0;
    std::deque<Waiter*> m_waiting;
};

thread_local int ConnectionGate::t_held = 0;

ConnectionGate& Gate() {
    static ConnectionGate gate;
    return gate;
}

}  // namespace

DatabaseTurn::DatabaseTurn() { Gate().Enter(); }

DatabaseTurn::~DatabaseTurn() { Gate().Leave(); }

int DatabaseTurn::StepAside() { return Gate().StepAside(); }

void DatabaseTurn::StepBack(int held) { Gate().StepBack(held); }

void DatabaseTurn::StepBackAtOnce(int held) { Gate().StepBackAtOnce(held); }

int DatabaseTurn::Held() { return Gate().Inside(); }

void DatabaseTurn::Take() { Gate().Enter(); }

void DatabaseTurn::GiveBack() { Gate().Leave(); }
