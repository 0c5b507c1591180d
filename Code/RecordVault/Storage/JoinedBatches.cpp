// Items of concurrent threads run together in one StorageBatch (JoinedBatches): the threads
// queue their items; whichever finds no batch running takes the queue's first items, runs them
// on its own thread in one transaction, makes the commit durable and wakes their threads, then
// the first thread still queued, which runs the next batch. Each thread waits for a wake of its
// own, so a batch's end wakes only those it concerns. A thread that waits so gives back its
// turn at the database (DatabaseTurn) until the batch has ended.
//
// A batch that starts waits briefly for the threads whose items ended lately and that have not
// queued another yet (an import's connections, each on its way back with its next add), so
// that their items join it instead of forming a batch of their own right after it: every
// batch costs its own lookups, statements, commit, log flush and notices. A thread alone never
// waits, nor a batch that has kEnough items queued already (their batch's costs are shared
// well enough, and the wait would delay every one of them); the wait ends as soon as each of
// those threads has queued, or after kGather.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DatabaseTurn.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

namespace {

struct Waiting {
    const std::function<int()>* item;
    const std::wstring* user;
    const std::wstring* doi;
    JoinedBatches::Result result;
    bool done = false;
    bool taken = false;            // a batch holds its item (and makes it done)
    std::condition_variable wake;  // its item is done, or no batch runs
};

std::mutex g_lock;
std::deque<Waiting*> g_queue;
bool g_running = false;
uint64_t g_batches = 0;  // batches run, under g_lock

using Clock = std::chrono::steady_clock;
// A thread whose item ended within kRecent is expected back; a starting batch waits at most
// kGather for those expected. On a busy machine an import's connections take a few
// milliseconds to come back with their next add (the reply read, the next record sent): with
// a shorter wait their adds split into batches of five or six instead of one of eight.
constexpr auto kRecent = std::chrono::milliseconds(10);
constexpr auto kGather = std::chrono::microseconds(4000);
// As many adds as an import sends at once (its eight connections).
constexpr size_t kEnough = 8;
std::unordered_map<std::thread::id, Clock::time_point> g_recent;  // when each thread's item ended
Waiting* g_gatherer = nullptr;  // the first thread of a batch while it waits for items
size_t g_wanted = 0;            // and the queue's length it waits for

// Waits, as the first thread of a batch, for the items of the threads expected back (g_lock held).
void GatherLocked(std::unique_lock<std::mutex>& lock, Waiting& me) {
    if (g_queue.size() >= kEnough) return;
    const Clock::time_point now = Clock::now();
    size_t expected = 0;
    for (auto it = g_recent.begin(); it != g_recent.end();) {
        if (now - it->second > kRecent) {
            it = g_recent.erase(it);
        } else {
            ++expected;
            ++it;
        }
    }
    // Those expected are queued already, or not: a thread whose item is queued is not in
    // g_recent (it left it when it queued).
    const size_t wanted = std::min(g_queue.size() + expected, JoinedBatches::kMaxItems);
    if (expected == 0 || g_queue.size() >= wanted) return;
    g_gatherer = &me;
    g_wanted = wanted;
    me.wake.wait_until(lock, now + kGather, [&] { return g_queue.size() >= wanted; });
    g_gatherer = nullptr;
}

// Runs the items in one batch on this thread and fills in their results; true when the batch
// committed. An item that throws leaves the batch uncommitted: every item of it is then run
// again by its own thread, where the exception reaches its request as it would have without
// the batch.
bool RunTogether(const std::vector<Waiting*>& items) {
    bool stored = false;
    std::vector<int> results(items.size(), 0);
    {
        StorageBatch batch;
        // One statement for the DOIs of the first item's user (a batch looks up one user's).
        std::vector<std::wstring> dois;
        for (const Waiting* w : items)
            if (!w->doi->empty() && *w->user == *items.front()->user) dois.push_back(*w->doi);
        if (!dois.empty()) batch.LookUpDois(*items.front()->user, dois);
        bool thrown = false;
        for (size_t i = 0; i < items.size() && !thrown; ++i) {
            try {
                results[i] = batch.Item(*items[i]->item);
            } catch (...) {
                thrown = true;
            }
        }
        if (thrown) {
            CXLOG_MSG(L"JoinedBatches: an item of %u failed with an exception; each runs again alone\n",
                      static_cast<unsigned>(items.size()));
        } else {
            stored = batch.Finish() == 0;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->result.stored = stored;
            items[i]->result.result = stored ? batch.Outcome(i, results[i]) : 0;
            items[i]->result.together = items.size();
            items[i]->result.place = i;
        }
    }
    return stored;
}

}  // namespace

JoinedBatches::Result JoinedBatches::Run(const std::function<int()>& item, const std::wstring& user,
                                         const std::wstring& doi) {
    if (storage_detail::BatchConnection()) {
        // Inside a batch of this thread: the item is one of that batch's.
        Result r;
        r.result = item();
        r.stored = true;
        return r;
    }
    Waiting me{&item, &user, &doi, {}, false, false, {}};
    std::unique_lock<std::mutex> lock(g_lock);
    g_queue.push_back(&me);
    g_recent.erase(std::this_thread::get_id());
    if (g_gatherer && g_queue.size() >= g_wanted) g_gatherer->wake.notify_one();
    while (!me.done) {
        if (g_running || me.taken) {
            // Another thread's batch runs, or holds this item while it makes its commit durable:
            // this one does nothing at the database until it ends, so its turn lets a request of
            // another connection in meanwhile (a read need not wait behind adds that only wait).
            const int held = DatabaseTurn::StepAside();
            me.wake.wait(lock, [&] { return me.done || (!g_running && !me.taken); });
            const bool served = me.done && me.result.stored;
            lock.unlock();
            // A stored item's request has only its answer left to do: it does not queue for
            // its turn behind the requests that came meanwhile.
            if (served)
                DatabaseTurn::StepBackAtOnce(held);
            else
                DatabaseTurn::StepBack(held);
            lock.lock();
            continue;
        }
        g_running = true;
        GatherLocked(lock, me);
        const uint64_t number = ++g_batches;
        std::vector<Waiting*> items;
        while (!g_queue.empty() && items.size() < kMaxItems) {
            items.push_back(g_queue.front());
            items.back()->taken = true;
            g_queue.pop_front();
        }
        lock.unlock();
        const bool stored = RunTogether(items);
        lock.lock();
        // Committed: the items queued meanwhile form the next batch, on the thread of the first
        // of them, while this one makes the commit durable. What the callers will answer is on
        // disk before any of them is woken.
        g_running = false;
        if (!g_queue.empty()) g_queue.front()->wake.notify_one();
        if (stored) {
            lock.unlock();
            DBClient::Instance()->MakeCommitsDurable();
            lock.lock();
        }
        for (Waiting* w : items) {
            if (w->result.stored) w->result.batch = number;
            w->done = true;
            if (w != &me) w->wake.notify_one();
        }
    }
    g_recent[std::this_thread::get_id()] = Clock::now();
    return me.result;
}
