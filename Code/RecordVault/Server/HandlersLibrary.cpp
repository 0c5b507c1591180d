/*
 * Plugs the seven library groups into one request table and reports success only when each of them
 * succeeded.
 */
#include "Code/RecordVault/Server/HandlersLibrary.h"

#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/RequestTable.h"

bool PlugLibraryRequestHandlers(CRequestTable& table) {
    using namespace library_handlers;
    bool ok = PlugUnitRequests(table);
    // The compound assignment does not short-circuit: after a failed group the later ones are
    // still plugged, while ok stays false.
    ok &= PlugFolderRequests(table);
    ok &= PlugLiteratureReadRequests(table);
    ok &= PlugLiteratureWriteRequests(table);
    ok &= PlugRecycleRequests(table);
    ok &= PlugClientRequests(table);
    ok &= PlugSearchRequests(table);
    return ok;
}
