#pragma once
// Pieces shared by the note-side request handlers (HandlersNotes*.cpp): argument reads in
// request order, notices, upload tasks and the label and title maps of the grouped replies.

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

#include "Code/RecordVault/Server/DataSendHelper.h"
#include "Code/RecordVault/Server/RequestTable.h"

namespace note_handlers {

// One wide string or one int32 of the request (throws 242 past the frame).
std::wstring Ws(CMsgBuffer& request);
int32_t I32(CMsgBuffer& request);

// Writes notice id, result and sequence number behind the notice's length word and raises
// the broadcast flag; the caller appends the payload.
CDataSendHelper& BeginNotice(CDataSendHelper& notice, bool& broadcast, int32_t id, int32_t result, int32_t sequence);

// Queues an upload task (operation 0 added, 1 changed, 2 deleted, 3 restored); its result is
// not looked at.
void QueueTask(int32_t operation, const wchar_t* table, const std::wstring& key, const std::wstring& param,
               const std::wstring& user, const std::wstring& vunId);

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
