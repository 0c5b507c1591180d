// RecordVault: the data server.
#include "Code/RecordVault/Server/ZyMysqlSrv.h"

int main() { return wmain(); }
