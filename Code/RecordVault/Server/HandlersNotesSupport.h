#pragma once
// Pieces shared by the note-side request handlers (HandlersNotes*.cpp): the label and title
// maps of the grouped replies and the parts of the table they plug.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "Code/RecordVault/Server/DataSendHelper.h"
#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/RequestTable.h"

namespace note_handlers {

using handler_support::BeginNotice;
using handler_support::I32;
using handler_support::kTaskAdd;
using handler_support::kTaskChange;
using handler_support::kTaskDelete;
using handler_support::kTaskRestore;
using handler_support::QueueTask;
using handler_support::Ws;
using handler_support::WsSet;

// A label map of the storage as the wire's map of ws to set of ws.
CMsgBuffer& WriteLabelMap(CMsgBuffer& out, const std::map<std::wstring, std::list<std::wstring>>& labels);

// The label map and the title map of the unit's stored notes (items 2 and 3 of a grouped
// reply); a failed query writes its map empty.
void WriteUnitNoteMaps(CMsgBuffer& out, const std::wstring& vunId, const std::wstring& user);

// The parts of the note-side table, plugged by PlugNoteRequestHandlers.
bool PlugNoteRequests(CRequestTable& table);
bool PlugNoteListRequests(CRequestTable& table);
bool PlugLabelRequests(CRequestTable& table);
bool PlugCommentRequests(CRequestTable& table);
bool PlugAttachmentRequests(CRequestTable& table);
bool PlugConflictRequests(CRequestTable& table);
bool PlugDownloadRequests(CRequestTable& table);
bool PlugPushRequests(CRequestTable& table);

}  // namespace note_handlers
