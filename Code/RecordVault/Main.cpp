// RecordVault: the data server.
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/ZyMysqlSrv.h"

int main() {
    PlugRequestHandlers();
    return wmain();
}
