#include "Code/RecordVault/Server/RequestHandlers.h"

#include "Code/RecordVault/Server/RequestTable.h"

bool PlugNoteRequestHandlers(CRequestTable&) { return true; }
