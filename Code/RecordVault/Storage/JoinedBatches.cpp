// Items of concurrent threads run together in one StorageBatch (JoinedBatches): the threads
// queue their items; whichever finds no batch running takes the queue's first items, runs them
// on its own thread in one transaction, makes the commit durable and wakes their threads, then
// the first thread still queued, which runs the next batch. Each thread waits for a wake of its
// own, so a batch's end wakes only those it concerns.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

namespace {

struct Waiting {
    const std::function<int()>* item;
    const std::wstring* user;
    const std::wstring* doi;
    JoinedBatches::Result result;
    bool done = false;
    std::condition_variable wake;  // its item is done, or no batch runs
};

std::mutex g_lock;
std::deque<Waiting*> g_queue;
bool g_running = false;
uint64_t g_batches = 0;  // batches run, under g_lock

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
    Waiting me{&item, &user, &doi, {}};
    std::unique_lock<std::mutex> lock(g_lock);
    g_queue.push_back(&me);
    while (!me.done) {
        if (g_running) {
            me.wake.wait(lock, [&] { return me.done || !g_running; });
            continue;
        }
        g_running = true;
        const uint64_t number = ++g_batches;
        std::vector<Waiting*> items;
        while (!g_queue.empty() && items.size() < kMaxItems) {
            items.push_back(g_queue.front());
            g_queue.pop_front();
        }
        lock.unlock();
        // What the callers will answer is on disk before any of them is woken; the batch
        // that follows forms meanwhile, and is larger for it.
        if (RunTogether(items)) DBClient::Instance()->MakeCommitsDurable();
        lock.lock();
        g_running = false;
        for (Waiting* w : items) {
            if (w->result.stored) w->result.batch = number;
            w->done = true;
            if (w != &me) w->wake.notify_one();
        }
        // The items queued meanwhile form the next batch, on the thread of the first of them.
        if (!g_queue.empty() && g_queue.front() != &me) g_queue.front()->wake.notify_one();
    }
    return me.result;
}
