// The data-server stand-in as a program: started in RecordVault's place by the library under
// test. It notes its process id in VEMO_ROOT/peer.pid and its events in VEMO_ROOT/peer.log
// ("start <pid>", "held", "registered <pid>" once a client has registered within 20 s of its
// start), then serves until it is killed. VEMO_PEER_START_MS=N makes it take
// N ms before it listens and is ready (a cold start on a loaded machine); VEMO_PEER_EXIT=N makes
// it end with code N at once instead (a start that failed).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Platform/Base/Root.h"

namespace {

void Append(const std::string& file, const std::string& line) {
    std::string path = vemo::platform::RootDir() + "/" + file;
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

}  // namespace

int main() {
    std::string pid = std::to_string(getpid());
    if (const char* code = std::getenv("VEMO_PEER_EXIT")) {
        Append("peer.log", "start " + pid + "\nexit\n");
        return std::atoi(code);
    }
    if (const char* ms = std::getenv("VEMO_PEER_START_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
    switchboardtest::FakeVault vault;
    vault.SetOnHold([](const switchboardtest::FakeRequest&) { Append("peer.log", "held\n"); });
    if (!vault.Start()) return 2;
    std::string pidFile = vemo::platform::RootDir() + "/peer.pid";
    if (FILE* f = std::fopen(pidFile.c_str(), "w")) {
        std::fputs(pid.c_str(), f);
        std::fclose(f);
    }
    Append("peer.log", "start " + pid + "\n");
    if (vault.WaitFor([&] { return !vault.Registered().empty(); })) Append("peer.log", "registered " + pid + "\n");
    for (;;) pause();
}
