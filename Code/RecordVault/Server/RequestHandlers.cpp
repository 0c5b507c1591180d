#include "Code/RecordVault/Server/RequestHandlers.h"

#include "Code/RecordVault/Server/RequestTable.h"

bool PlugRequestHandlers() {
    CRequestTable& table = CRequestTable::Instance();
    bool ok = PlugLibraryRequestHandlers(table);
    ok &= PlugNoteRequestHandlers(table);
    ok &= PlugSyncRequestHandlers(table);
    return ok;
}
