#pragma once
// Pieces shared by the request handlers of port 7995: argument reads in request order,
// notices, upload tasks and the built-in units.
//
// A handler reads all its arguments before it changes anything (a short request throws 242
// from the record stream and changes nothing), calls the storage operations, writes its
// outputs only where its request has them, and for a change writes its notice with the
// request context's BeginNotice and queues its upload task with QueueTask. BeginNotice here
// serves the context and the notices a handler sends beside its request's own.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Code/RecordVault/Server/DataSendHelper.h"

namespace handler_support {

// Operations of the upload tasks.
enum : int32_t { kTaskAdd = 0, kTaskChange = 1, kTaskDelete = 2, kTaskRestore = 3 };

// One wide string or one int32 of the request (throws 242 past the frame).
std::wstring Ws(CMsgBuffer& request);
int32_t I32(CMsgBuffer& request);
// A list of ws (count, then the texts; a count beyond the frame throws 242).
std::vector<std::wstring> WsList(CMsgBuffer& request);
// A set of ws as it travels (a list); duplicates merge.
std::set<std::wstring> WsSet(CMsgBuffer& request);

// Writes notice id, result and sequence number behind the notice's length word and raises
// the broadcast flag; the caller appends the payload.
CDataSendHelper& BeginNotice(CDataSendHelper& notice, bool& broadcast, int32_t id, int32_t result, int32_t sequence);

// Queues an upload task; its result is not looked at and never changes the request's result.
void QueueTask(int32_t operation, const wchar_t* table, const std::wstring& key, const std::wstring& param,
               const std::wstring& user, const std::wstring& vunId);

}  // namespace handler_support
