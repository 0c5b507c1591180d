// RecordVault: the data server.
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/ZyMysqlSrv.h"
#include "Platform/System/Process.h"

int main() {
    // A request's frame can be megabytes (up to 64 MB): its blocks go back to the system once
    // it is served.
    vemo::platform::GiveLargeBlocksBackWhenFreed();
    PlugRequestHandlers();
    return wmain();
}
