// vemo_ready_database: the first session of the data server in the root it runs under
// (VEMO_ROOT, empty but for an option file), as the tests' servers run: CloudGate's mutexes held
// (so the server starts none), RecordVault started on a port offset of its own (no program of
// the test that asked for it can reach it), awaited until it is ready and ended with SIGTERM
// (the backup program the server starts as it ends is ended too). Its output goes to
// <root>/vault-output.txt. 0 when the server became ready and ended cleanly. What it leaves is the ready database of tests/harness/ReadyDatabase.h.

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "tests/harness/RecordVaultProcess.h"
#include "tests/support/TestSupport.h"

using namespace recordvault_test;

int main() {
    const char* root = getenv("VEMO_ROOT");
    if (!root || !*root) {
        std::fprintf(stderr, "vemo_ready_database: VEMO_ROOT is not set\n");
        return 2;
    }
    const int offset = vemo::test::ReservePortOffset();
    if (offset == 0) {
        std::fprintf(stderr, "vemo_ready_database: no free port offset\n");
        return 7;
    }
    setenv("VEMO_PORT_OFFSET", std::to_string(offset).c_str(), 1);
    CloudGateStandIn cloudGate;
    ChildProcess server;
    if (!server.Start(Program("RecordVault"), {}, std::string(root) + "/vault-output.txt")) return 3;
    if (!WaitForMutex(L"Global\\DataSrvDBStart", kStartDeadline, &server)) {
        server.Kill();
        return 4;
    }
    server.Signal(SIGTERM);
    const int code = server.Wait(kDeadline);
    if (code == -1) server.Kill();
    vemo::test::EndProcessesOfRoot(root);
    if (code == -1) return 5;
    // The server ends a session ended by SIGTERM with 128 + SIGTERM once its database is closed.
    if (code != 128 + SIGTERM) {
        std::fprintf(stderr, "vemo_ready_database: the data server ended with %d\n", code);
        return 6;
    }
    return 0;
}
