// Note requests: single notes (10058 to 10062), sort nodes of the note tree (10083 to 10085),
// and the note lists and counts (10063 to 10078, 10092). Also the maps of the grouped replies
// and the plugging of every note-side handler.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

namespace note_handlers {

CMsgBuffer& WriteLabelMap(CMsgBuffer& out, const std::map<std::wstring, std::list<std::wstring>>& labels) {
    std::map<std::wstring, std::set<std::wstring>> sets;
    for (const auto& [note, texts] : labels) sets[note].insert(texts.begin(), texts.end());
    return WriteMap(out, sets);
}

void WriteUnitNoteMaps(CMsgBuffer& out, const std::wstring& vunId, const std::wstring& user) {
    std::map<std::wstring, std::list<std::wstring>> labels;
    std::map<std::wstring, std::wstring> titles;
    DBClient* db = DBClient::Instance();
    if (db->GetVunAllLabelInfo(labels, vunId, user, -1) != 0) labels.clear();
    if (db->GetVunAllNoteLiterInfo(titles, vunId, user) != 0) titles.clear();
    WriteLabelMap(out, labels);
    WriteMap(out, titles);
}

namespace {

constexpr const wchar_t kNoteTable[] = L"note_content";

using Groups = std::vector<std::shared_ptr<SLiteratureNotes>>;
using Notes = std::vector<std::shared_ptr<SNoteInfo>>;

// Sort kind, descending flag and field mask of a grouped list, in request order.
struct SSortArgs {
    unsigned sort = 0;
    int32_t desc = 0;
    int32_t mask = -1;
};

SSortArgs ReadSortArgs(CMsgBuffer& req) {
    SSortArgs a;
    a.sort = static_cast<unsigned>(I32(req));
    a.desc = I32(req);
    a.mask = I32(req);
    return a;
}

// A grouped reply: the groups and both maps, written only when the main query succeeded.
int GroupedReply(int rc, const Groups& groups, CDataSendHelper& reply, const std::wstring& vunId,
                 const std::wstring& user) {
    if (rc != 0) return rc;
    WriteVector(reply, groups);
    WriteUnitNoteMaps(reply, vunId, user);
    return 0;
}

int NotesReply(int rc, const Notes& notes, CDataSendHelper& reply) {
    if (rc == 0) WriteNoteInfoVector(reply, notes);
    return rc;
}

int CountReply(int rc, int count, CDataSendHelper& reply) {
    if (rc == 0) reply.WriteInt32(count);
    return rc;
}

// ---- single notes -------------------------------------------------------------------------

int AddNote(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto note = std::make_shared<SNoteInfo>();
    ReadNoteInfo(req, *note);
    std::vector<std::wstring> labels;
    ReadVector(req, labels);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t announce = I32(req);
    int rc = DBClient::Instance()->AddNote(note, labels, vun, user);
    if (rc != 0) return rc;
    if (announce != 0) {
        BeginNotice(notice, broadcast, 10175, rc, seq);
        WriteNoteInfo(notice, *note);
        WriteVector(notice, labels);
        notice.WriteString(vun).WriteString(user);
    }
    QueueTask(kTaskAdd, kNoteTable, note->sNoteGuid, L"", user, vun);
    return 0;
}

int DelNote(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::wstring key = Ws(req);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t kind = I32(req);
    DBClient* db = DBClient::Instance();
    std::wstring noteId = key;
    if (kind != 0) {
        std::shared_ptr<SNoteInfo> found;
        int rc = db->GetNoteInfo(found, vun, user, key, kind, -1, 1);
        if (rc != 0) return rc;
        noteId = found->sNoteGuid;
    }
    int rc = db->DelNote(noteId, vun, user, 0);
    if (rc != 0) return rc;
    BeginNotice(notice, broadcast, 10180, rc, seq).WriteString(key).WriteString(vun).WriteString(user);
    notice.WriteInt32(kind);
    QueueTask(kTaskDelete, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int DelMultiNote(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    std::vector<std::wstring> keys;
    ReadVector(req, keys);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    DBClient* db = DBClient::Instance();
    for (const std::wstring& key : keys) {
        int rc = db->DelNote(key, vun, user, 0);
        if (rc != 0) return rc;
        QueueTask(kTaskDelete, kNoteTable, key, L"", user, vun);
    }
    BeginNotice(notice, broadcast, 10179, 0, seq);
    WriteVector(notice, keys);
    notice.WriteString(vun).WriteString(user);
    return 0;
}

int UpdateNote(CMsgBuffer& req, CDataSendHelper&, bool& broadcast, CDataSendHelper& notice, int32_t seq) {
    auto note = std::make_shared<SNoteInfo>();
    ReadNoteInfo(req, *note);
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t includeRecycled = I32(req);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateNote(note, vun, user, includeRecycled);
    if (rc != 0) return rc;
    const std::wstring noteId = note->sNoteGuid;
    std::shared_ptr<SNoteInfo> stored;
    int readRc = db->GetNoteInfo(stored, vun, user, noteId, 0, -1, 1);
    if (readRc == 0 && stored) note = stored;
    if (note->nIsRecycled != 1) {
        note->sVunGuid = vun;
        BeginNotice(notice, broadcast, 10176, readRc, seq);
        WriteNoteInfo(notice, *note);
        notice.WriteString(vun);
    }
    QueueTask(kTaskChange, kNoteTable, note->sNoteGuid, L"", user, vun);
    return readRc;
}

int GetNoteInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring key = Ws(req);
    int32_t kind = I32(req);
    int32_t mask = I32(req);
    std::shared_ptr<SNoteInfo> note;
    int rc = DBClient::Instance()->GetNoteInfo(note, vun, user, key, kind, mask, 0);
    if (rc == 0 && note) WriteNoteInfo(reply, *note);
    return rc;
}

// ---- sort nodes ----------------------------------------------------------------------------

int GetNoteSortInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    Ws(req);  // not used
    int32_t type = I32(req);
    std::wstring text = Ws(req);
    auto node = std::make_shared<SNoteSortInfo>();
    int rc = DBClient::Instance()->GetNoteSortInfo(node, vun, type, text, 1);
    if (rc == 0) WriteNoteSortInfo(reply, *node);
    return rc;
}

int UpdateNoteSortInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    auto node = std::make_shared<SNoteSortInfo>();
    ReadNoteSortInfo(req, *node);
    std::wstring vun = Ws(req);
    Ws(req);  // not used
    int32_t type = I32(req);
    std::wstring text = Ws(req);
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateNoteSortInfo(node, vun, type, text);
    if (rc != 0) return rc;
    rc = db->GetNoteSortInfo(node, vun, type, text, 0);
    WriteNoteSortInfo(reply, *node);
    return rc;
}

int NewNoteSortInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    auto node = std::make_shared<SNoteSortInfo>();
    ReadNoteSortInfo(req, *node);
    std::wstring vun = Ws(req);
    Ws(req);  // not used
    int rc = DBClient::Instance()->NewNoteSortInfo(node, vun);
    WriteNoteSortInfo(reply, *node);
    return rc;
}

// ---- lists and counts ------------------------------------------------------------------------

int GetNoteInfoByLiterGuid(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t mask = I32(req);
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLiterGuid(notes, vun, user, literature, mask);
    return NotesReply(rc, notes, reply);
}

int GetNoteInfoByLiterGuidEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t mask = I32(req);
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLiterGuid(notes, vun, user, literature, mask);
    if (rc != 0) return rc;
    WriteNoteInfoVector(reply, notes);
    WriteUnitNoteMaps(reply, vun, user);
    return 0;
}

int GetSortNoteInfoByLiterGuid(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    SSortArgs s = ReadSortArgs(req);
    Groups groups;
    int rc = DBClient::Instance()->GetSortNoteInfoByLiterGuid(groups, vun, user, literature,
                                                              s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, reply, vun, user);
}

int GetNoteNumByLiterGuid(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByLiterGuid(count, vun, user, literature);
    return CountReply(rc, count, reply);
}

int GetNoteInfoByLabel(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring label = Ws(req);
    I32(req);  // not used
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLabel(notes, vun, user, label);
    return NotesReply(rc, notes, reply);
}

int GetNoteInfoByLabelEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring label = Ws(req);
    SSortArgs s = ReadSortArgs(req);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByLabelEx(groups, vun, user, label, s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, reply, vun, user);
}

int GetNoteNumByLabel(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring label = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByLabel(count, vun, user, label);
    return CountReply(rc, count, reply);
}

int GetNoteInfoBySysLabel(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t group = I32(req);
    I32(req);  // not used
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoBySysLabel(notes, vun, user, group);
    return NotesReply(rc, notes, reply);
}

int GetNoteInfoBySysLabelEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t group = I32(req);
    SSortArgs s = ReadSortArgs(req);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoBySysLabelEx(groups, vun, user, group, s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, reply, vun, user);
}

int GetNoteNumBySysLabel(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t group = I32(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumBySysLabel(count, vun, user, group);
    return CountReply(rc, count, reply);
}

int GetNoteInfoByTime(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring from = Ws(req);
    std::wstring to = Ws(req);
    int32_t mask = I32(req);
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByTime(notes, vun, user, from, to, mask);
    return NotesReply(rc, notes, reply);
}

int GetNoteInfoByTimeEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring from = Ws(req);
    std::wstring to = Ws(req);
    SSortArgs s = ReadSortArgs(req);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByTimeEx(groups, vun, user, s.sort, s.desc, from, to, s.mask);
    return GroupedReply(rc, groups, reply, vun, user);
}

int GetNoteNumByTime(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring from = Ws(req);
    std::wstring to = Ws(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByTime(count, vun, user, from, to);
    return CountReply(rc, count, reply);
}

int GetNoteInfoByImportance(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t importance = I32(req);
    int32_t mask = I32(req);
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByImportance(notes, vun, user, importance, mask);
    return NotesReply(rc, notes, reply);
}

int GetNoteInfoByImportanceEx(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t importance = I32(req);
    SSortArgs s = ReadSortArgs(req);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByImportanceEx(groups, vun, user, importance,
                                                             s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, reply, vun, user);
}

int GetNoteNumByImportance(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    int32_t importance = I32(req);
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByImportance(count, vun, user, importance);
    return CountReply(rc, count, reply);
}

int GetNoteItemsOfLiterature(CMsgBuffer& req, CDataSendHelper& reply) {
    Ws(req);
    Ws(req);
    Ws(req);
    I32(req);
    reply.WriteInt32(0);
    return 0;
}

}  // namespace

bool PlugNoteRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10058, RequestHandlerB(AddNote));
    ok &= t.Plug(10059, RequestHandlerB(DelNote));
    ok &= t.Plug(10060, RequestHandlerB(DelMultiNote));
    ok &= t.Plug(10061, RequestHandlerB(UpdateNote));
    ok &= t.Plug(10062, RequestHandlerA(GetNoteInfo));
    ok &= t.Plug(10083, RequestHandlerA(GetNoteSortInfo));
    ok &= t.Plug(10084, RequestHandlerA(UpdateNoteSortInfo));
    ok &= t.Plug(10085, RequestHandlerA(NewNoteSortInfo));
    return ok;
}

bool PlugNoteListRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(10063, RequestHandlerA(GetNoteInfoByLiterGuid));
    ok &= t.Plug(10064, RequestHandlerA(GetNoteInfoByLiterGuidEx));
    ok &= t.Plug(10065, RequestHandlerA(GetSortNoteInfoByLiterGuid));
    ok &= t.Plug(10066, RequestHandlerA(GetNoteNumByLiterGuid));
    ok &= t.Plug(10067, RequestHandlerA(GetNoteInfoByLabel));
    ok &= t.Plug(10068, RequestHandlerA(GetNoteInfoByLabelEx));
    ok &= t.Plug(10069, RequestHandlerA(GetNoteNumByLabel));
    ok &= t.Plug(10070, RequestHandlerA(GetNoteInfoBySysLabel));
    ok &= t.Plug(10071, RequestHandlerA(GetNoteInfoBySysLabelEx));
    ok &= t.Plug(10072, RequestHandlerA(GetNoteNumBySysLabel));
    ok &= t.Plug(10073, RequestHandlerA(GetNoteInfoByTime));
    ok &= t.Plug(10074, RequestHandlerA(GetNoteInfoByTimeEx));
    ok &= t.Plug(10075, RequestHandlerA(GetNoteNumByTime));
    ok &= t.Plug(10076, RequestHandlerA(GetNoteInfoByImportance));
    ok &= t.Plug(10077, RequestHandlerA(GetNoteInfoByImportanceEx));
    ok &= t.Plug(10078, RequestHandlerA(GetNoteNumByImportance));
    ok &= t.Plug(10092, RequestHandlerA(GetNoteItemsOfLiterature));
    return ok;
}

}  // namespace note_handlers

bool PlugNoteRequestHandlers(CRequestTable& table) {
    using namespace note_handlers;
    bool ok = PlugNoteRequests(table);
    ok &= PlugNoteListRequests(table);
    ok &= PlugLabelRequests(table);
    ok &= PlugCommentRequests(table);
    ok &= PlugAttachmentRequests(table);
    ok &= PlugConflictRequests(table);
    ok &= PlugDownloadRequests(table);
    ok &= PlugPushRequests(table);
    return ok;
}
