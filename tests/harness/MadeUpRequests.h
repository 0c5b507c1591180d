#pragma once
// A stream of mixed requests for port 7995, the way a fuzzer makes them: every served request
// of the list but those that reach the web service or move files, with made-up arguments
// (texts, numbers, lists, now and then cut short), pings and frames of unknown ids; and the
// resident memory of a process. For the soak test and the long soak of the benchmark.

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Header/RecordVault/VaultRequests.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RequestArgs.h"

namespace recordvault_test {

inline long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// The requests a stream may carry: those the server serves, but for the ones that reach the
// web service or move files (they would wait for a peer the test has not got).
inline std::vector<int32_t> StreamRequests() {
    std::vector<int32_t> ids;
    for (const SVaultRequestRow& row : kVaultRequests) {
        const std::string name = row.name;
        bool outside = false;
        for (const char* word : {"Sync", "Upload", "Download", "Push", "Relay", "Web", "Login", "Logout", "File", "Exit"})
            outside = outside || name.find(word) != std::string::npos;
        if (row.IsServed() && !outside) ids.push_back(row.Id());
    }
    return ids;
}

// One request's arguments: a few texts, numbers and lists in any order, now and then cut.
inline std::string MadeUpArgs(std::mt19937& random) {
    static const std::wstring texts[] = {L"tester", L"", L"{00000000-0000-0000-0000-000000000000}", L"文献",
                                         std::wstring(300, L'x'), L"' or 1=1 --", L"BroswerImport"};
    Args a;
    const int n = static_cast<int>(random() % 6);
    for (int i = 0; i < n; ++i) {
        switch (random() % 3) {
            case 0: a.Ws(texts[random() % (sizeof texts / sizeof texts[0])]); break;
            case 1: a.I32(static_cast<int32_t>(random() % 5) - 1); break;
            default: a.List({texts[random() % 3], texts[random() % 3]}); break;
        }
    }
    std::string bytes = a.Bytes();
    if (!bytes.empty() && random() % 5 == 0) bytes.resize(random() % bytes.size());
    return bytes;
}

// One client's share of the stream: `count` requests; false when the server no longer takes
// connections. Arguments that run out end the connection unanswered: the client connects again.
// One request in 200 carries a text of a few hundred kilobytes to 2 MB, and one in 200 is a
// frame announced as 40 MB that the client gives up after its first megabyte (it connects
// again), as a fuzzer's inputs come in every size.
inline bool Stream(FrameClient& client, int port, const std::vector<int32_t>& ids, std::mt19937& random, int count,
            int* sequence, int* reconnects) {
    for (int i = 0; i < count; ++i) {
        const int s = ++*sequence;
        const unsigned pick = random() % 20;
        const int32_t id = pick == 0 ? 10001 : pick == 1 ? 99999 : ids[random() % ids.size()];
        const unsigned size = random() % 200;
        std::string args = MadeUpArgs(random);
        if (size == 0) args = Args().Ws(std::wstring(100000 + random() % 900000, L'x')).Bytes() + args;
        if (size == 1) {
            client.SendRaw(Int32Bytes(40 << 20) + std::string(1 << 20, '\x01'));
            client.Close();
            if (!client.Connect(port)) return false;
            ++*reconnects;
            continue;
        }
        bool answered = client.Send(id, s, 1, args);
        SFrame reply;
        // Notices may come between the replies; the reply of this request ends the wait.
        while (answered && (answered = client.Read(reply)) && (reply.sequence != s || reply.id != id)) {
        }
        if (!answered) {
            client.Close();
            if (!client.Connect(port)) return false;
            ++*reconnects;
        }
    }
    return true;
}

// Clients that send the stream at once, each on a connection of its own.
class MixedClients {
public:
    MixedClients(int port, int clients, unsigned seed) : m_port(port), m_ids(StreamRequests()) {
        for (int c = 0; c < clients; ++c) {
            m_clients.emplace_back(std::make_unique<FrameClient>());
            m_connected = m_clients.back()->Connect(port) && m_connected;
            m_randoms.emplace_back(seed + static_cast<unsigned>(c));
        }
        m_sequences.assign(m_clients.size(), 0);
        m_reconnects.assign(m_clients.size(), 0);
    }
    bool Connected() const { return m_connected && m_ids.size() > 50; }
    // `count` requests on every client at once; false when the server no longer takes
    // connections.
    bool Round(int count) {
        std::vector<std::thread> threads;
        std::vector<char> ok(m_clients.size(), 0);
        for (size_t c = 0; c < m_clients.size(); ++c)
            threads.emplace_back([&, c] {
                ok[c] = Stream(*m_clients[c], m_port, m_ids, m_randoms[c], count, &m_sequences[c], &m_reconnects[c]);
            });
        for (std::thread& t : threads) t.join();
        return std::count(ok.begin(), ok.end(), 1) == static_cast<std::ptrdiff_t>(ok.size());
    }
    int Reconnects() const { return std::accumulate(m_reconnects.begin(), m_reconnects.end(), 0); }

private:
    int m_port;
    std::vector<int32_t> m_ids;
    std::vector<std::unique_ptr<FrameClient>> m_clients;
    std::vector<std::mt19937> m_randoms;
    std::vector<int> m_sequences, m_reconnects;
    bool m_connected = true;
};

}  // namespace recordvault_test
