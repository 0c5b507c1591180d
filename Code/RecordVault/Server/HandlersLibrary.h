#pragma once
// The parts of the library side of the request table (units, folders, literature, the
// recycle bin, clients and relays, search), plugged by PlugLibraryRequestHandlers.

class CRequestTable;

namespace library_handlers {

bool PlugUnitRequests(CRequestTable& table);
bool PlugFolderRequests(CRequestTable& table);
bool PlugLiteratureReadRequests(CRequestTable& table);
bool PlugLiteratureWriteRequests(CRequestTable& table);
bool PlugRecycleRequests(CRequestTable& table);
bool PlugClientRequests(CRequestTable& table);
bool PlugSearchRequests(CRequestTable& table);

}  // namespace library_handlers
