// Note requests: single notes, sort nodes of the note tree, and the note lists and counts.
// Also the maps of the grouped replies and the plugging of every note-side handler.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"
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

int AddNote(CRequestContext& rq) {
    auto note = std::make_shared<SNoteInfo>();
    ReadNoteInfo(rq.request, *note);
    std::vector<std::wstring> labels;
    ReadVector(rq.request, labels);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t announce = rq.I32();
    int rc = DBClient::Instance()->AddNote(note, labels, vun, user);
    if (rc != 0) return rc;
    if (announce != 0) {
        rq.BeginNotice(rc);
        WriteNoteInfo(rq.notice, *note);
        WriteVector(rq.notice, labels);
        rq.notice.WriteString(vun).WriteString(user);
    }
    QueueTask(kTaskAdd, kNoteTable, note->sNoteGuid, L"", user, vun);
    return 0;
}

int DelNote(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t kind = rq.I32();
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
    rq.BeginNotice(rc).WriteString(key).WriteString(vun).WriteString(user);
    rq.notice.WriteInt32(kind);
    QueueTask(kTaskDelete, kNoteTable, noteId, L"", user, vun);
    return 0;
}

int DelMultiNote(CRequestContext& rq) {
    std::vector<std::wstring> keys;
    ReadVector(rq.request, keys);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    DBClient* db = DBClient::Instance();
    for (const std::wstring& key : keys) {
        int rc = db->DelNote(key, vun, user, 0);
        if (rc != 0) return rc;
        QueueTask(kTaskDelete, kNoteTable, key, L"", user, vun);
    }
    rq.BeginNotice(0);
    WriteVector(rq.notice, keys);
    rq.notice.WriteString(vun).WriteString(user);
    return 0;
}

int UpdateNote(CRequestContext& rq) {
    auto note = std::make_shared<SNoteInfo>();
    ReadNoteInfo(rq.request, *note);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t includeRecycled = rq.I32();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateNote(note, vun, user, includeRecycled);
    if (rc != 0) return rc;
    const std::wstring noteId = note->sNoteGuid;
    std::shared_ptr<SNoteInfo> stored;
    int readRc = db->GetNoteInfo(stored, vun, user, noteId, 0, -1, 1);
    if (readRc == 0 && stored) note = stored;
    if (note->nIsRecycled != 1) {
        note->sVunGuid = vun;
        rq.BeginNotice(readRc);
        WriteNoteInfo(rq.notice, *note);
        rq.notice.WriteString(vun);
    }
    QueueTask(kTaskChange, kNoteTable, note->sNoteGuid, L"", user, vun);
    return readRc;
}

int GetNoteInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring key = rq.Ws();
    int32_t kind = rq.I32();
    int32_t mask = rq.I32();
    std::shared_ptr<SNoteInfo> note;
    int rc = DBClient::Instance()->GetNoteInfo(note, vun, user, key, kind, mask, 0);
    if (rc == 0 && note) WriteNoteInfo(rq.reply, *note);
    return rc;
}

// ---- sort nodes ----------------------------------------------------------------------------

int GetNoteSortInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    rq.Ws();  // not used
    int32_t type = rq.I32();
    std::wstring text = rq.Ws();
    auto node = std::make_shared<SNoteSortInfo>();
    int rc = DBClient::Instance()->GetNoteSortInfo(node, vun, type, text, 1);
    if (rc == 0) WriteNoteSortInfo(rq.reply, *node);
    return rc;
}

int UpdateNoteSortInfo(CRequestContext& rq) {
    auto node = std::make_shared<SNoteSortInfo>();
    ReadNoteSortInfo(rq.request, *node);
    std::wstring vun = rq.Ws();
    rq.Ws();  // not used
    int32_t type = rq.I32();
    std::wstring text = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateNoteSortInfo(node, vun, type, text);
    if (rc != 0) return rc;
    rc = db->GetNoteSortInfo(node, vun, type, text, 0);
    WriteNoteSortInfo(rq.reply, *node);
    return rc;
}

int NewNoteSortInfo(CRequestContext& rq) {
    auto node = std::make_shared<SNoteSortInfo>();
    ReadNoteSortInfo(rq.request, *node);
    std::wstring vun = rq.Ws();
    rq.Ws();  // not used
    int rc = DBClient::Instance()->NewNoteSortInfo(node, vun);
    WriteNoteSortInfo(rq.reply, *node);
    return rc;
}

// ---- lists and counts ------------------------------------------------------------------------

int GetNoteInfoByLiterGuid(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int32_t mask = rq.I32();
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLiterGuid(notes, vun, user, literature, mask);
    return NotesReply(rc, notes, rq.reply);
}

int GetNoteInfoByLiterGuidEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int32_t mask = rq.I32();
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLiterGuid(notes, vun, user, literature, mask);
    if (rc != 0) return rc;
    WriteNoteInfoVector(rq.reply, notes);
    WriteUnitNoteMaps(rq.reply, vun, user);
    return 0;
}

int GetSortNoteInfoByLiterGuid(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = DBClient::Instance()->GetSortNoteInfoByLiterGuid(groups, vun, user, literature,
                                                              s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
}

int GetNoteNumByLiterGuid(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByLiterGuid(count, vun, user, literature);
    return CountReply(rc, count, rq.reply);
}

int GetNoteInfoByLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring label = rq.Ws();
    rq.I32();  // not used
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByLabel(notes, vun, user, label);
    return NotesReply(rc, notes, rq.reply);
}

int GetNoteInfoByLabelEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring label = rq.Ws();
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByLabelEx(groups, vun, user, label, s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
}

int GetNoteNumByLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring label = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByLabel(count, vun, user, label);
    return CountReply(rc, count, rq.reply);
}

int GetNoteInfoBySysLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t group = rq.I32();
    rq.I32();  // not used
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoBySysLabel(notes, vun, user, group);
    return NotesReply(rc, notes, rq.reply);
}

int GetNoteInfoBySysLabelEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t group = rq.I32();
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoBySysLabelEx(groups, vun, user, group, s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
}

int GetNoteNumBySysLabel(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t group = rq.I32();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumBySysLabel(count, vun, user, group);
    return CountReply(rc, count, rq.reply);
}

int GetNoteInfoByTime(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring from = rq.Ws();
    std::wstring to = rq.Ws();
    int32_t mask = rq.I32();
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByTime(notes, vun, user, from, to, mask);
    return NotesReply(rc, notes, rq.reply);
}

int GetNoteInfoByTimeEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring from = rq.Ws();
    std::wstring to = rq.Ws();
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByTimeEx(groups, vun, user, s.sort, s.desc, from, to, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
}

int GetNoteNumByTime(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring from = rq.Ws();
    std::wstring to = rq.Ws();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByTime(count, vun, user, from, to);
    return CountReply(rc, count, rq.reply);
}

int GetNoteInfoByImportance(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t importance = rq.I32();
    int32_t mask = rq.I32();
    Notes notes;
    int rc = DBClient::Instance()->GetNoteInfoByImportance(notes, vun, user, importance, mask);
    return NotesReply(rc, notes, rq.reply);
}

int GetNoteInfoByImportanceEx(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t importance = rq.I32();
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = DBClient::Instance()->GetNoteInfoByImportanceEx(groups, vun, user, importance,
                                                             s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
}

int GetNoteNumByImportance(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    int32_t importance = rq.I32();
    int count = 0;
    int rc = DBClient::Instance()->GetNoteNumByImportance(count, vun, user, importance);
    return CountReply(rc, count, rq.reply);
}

int GetNoteItemsOfLiterature(CRequestContext& rq) {
    rq.Ws();
    rq.Ws();
    rq.Ws();
    rq.I32();
    rq.reply.WriteInt32(0);
    return 0;
}

}  // namespace

bool PlugNoteRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::AddNote, AddNote);
    ok &= t.Plug(VaultRequest::DelNote, DelNote);
    ok &= t.Plug(VaultRequest::DelMultiNote, DelMultiNote);
    ok &= t.Plug(VaultRequest::UpdateNote, UpdateNote);
    ok &= t.Plug(VaultRequest::GetNoteInfo, GetNoteInfo);
    ok &= t.Plug(VaultRequest::GetNoteSortInfo, GetNoteSortInfo);
    ok &= t.Plug(VaultRequest::UpdateNoteSortInfo, UpdateNoteSortInfo);
    ok &= t.Plug(VaultRequest::NewNoteSortInfo, NewNoteSortInfo);
    return ok;
}

bool PlugNoteListRequests(CRequestTable& t) {
    bool ok = true;
    ok &= t.Plug(VaultRequest::GetNoteInfoByLiterGuid, GetNoteInfoByLiterGuid);
    ok &= t.Plug(VaultRequest::GetNoteInfoByLiterGuidEx, GetNoteInfoByLiterGuidEx);
    ok &= t.Plug(VaultRequest::GetSortNoteInfoByLiterGuid, GetSortNoteInfoByLiterGuid);
    ok &= t.Plug(VaultRequest::GetNoteNumByLiterGuid, GetNoteNumByLiterGuid);
    ok &= t.Plug(VaultRequest::GetNoteInfoByLabel, GetNoteInfoByLabel);
    ok &= t.Plug(VaultRequest::GetNoteInfoByLabelEx, GetNoteInfoByLabelEx);
    ok &= t.Plug(VaultRequest::GetNoteNumByLabel, GetNoteNumByLabel);
    ok &= t.Plug(VaultRequest::GetNoteInfoBySysLabel, GetNoteInfoBySysLabel);
    ok &= t.Plug(VaultRequest::GetNoteInfoBySysLabelEx, GetNoteInfoBySysLabelEx);
    ok &= t.Plug(VaultRequest::GetNoteNumBySysLabel, GetNoteNumBySysLabel);
    ok &= t.Plug(VaultRequest::GetNoteInfoByTime, GetNoteInfoByTime);
    ok &= t.Plug(VaultRequest::GetNoteInfoByTimeEx, GetNoteInfoByTimeEx);
    ok &= t.Plug(VaultRequest::GetNoteNumByTime, GetNoteNumByTime);
    ok &= t.Plug(VaultRequest::GetNoteInfoByImportance, GetNoteInfoByImportance);
    ok &= t.Plug(VaultRequest::GetNoteInfoByImportanceEx, GetNoteInfoByImportanceEx);
    ok &= t.Plug(VaultRequest::GetNoteNumByImportance, GetNoteNumByImportance);
    ok &= t.Plug(VaultRequest::GetNoteItemsOfLiterature, GetNoteItemsOfLiterature);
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
