// Note requests: single notes, sort nodes of the note tree, and the note lists and counts.
// Also the maps of the grouped replies and the plugging of every note-side handler.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlersNotesSupport.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/RequestRows.h"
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

using namespace request_rows;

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

// A grouped list by a unit, a user and one key (read by `KeyReader`), then the sort arguments.
template <auto Read, class KeyReader>
int GroupedBy(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    auto [key] = KeyReader::Take(rq);
    SSortArgs s = ReadSortArgs(rq.request);
    Groups groups;
    int rc = (DBClient::Instance()->*Read)(groups, vun, user, key, s.sort, s.desc, s.mask);
    return GroupedReply(rc, groups, rq.reply, vun, user);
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

// ---- sort nodes ----------------------------------------------------------------------------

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
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::AddNote, AddNote},
        {VaultRequest::DelNote, DelNote},
        {VaultRequest::DelMultiNote, DelMultiNote},
        {VaultRequest::UpdateNote, UpdateNote},
        {VaultRequest::GetNoteInfo, Shaped<&D::GetNoteInfo, WsArg, WsArg, WsArg, I32Arg, I32Arg, Fixed<0>>},
        {VaultRequest::GetNoteSortInfo, Shaped<&D::GetNoteSortInfo, WsArg, Skip<WsArg>, I32Arg, WsArg, Fixed<1>>},
        {VaultRequest::UpdateNoteSortInfo, UpdateNoteSortInfo},
        {VaultRequest::NewNoteSortInfo, NewNoteSortInfo},
    };
    return PlugRows(t, kRows);
}

bool PlugNoteListRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetNoteInfoByLiterGuid, Shaped<&D::GetNoteInfoByLiterGuid, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetNoteInfoByLiterGuidEx, GetNoteInfoByLiterGuidEx},
        {VaultRequest::GetSortNoteInfoByLiterGuid, GroupedBy<&D::GetSortNoteInfoByLiterGuid, WsArg>},
        {VaultRequest::GetNoteNumByLiterGuid, Shaped<&D::GetNoteNumByLiterGuid, WsArg, WsArg, WsArg>},
        {VaultRequest::GetNoteInfoByLabel, Shaped<&D::GetNoteInfoByLabel, WsArg, WsArg, WsArg, Skip<I32Arg>>},
        {VaultRequest::GetNoteInfoByLabelEx, GroupedBy<&D::GetNoteInfoByLabelEx, WsArg>},
        {VaultRequest::GetNoteNumByLabel, Shaped<&D::GetNoteNumByLabel, WsArg, WsArg, WsArg>},
        {VaultRequest::GetNoteInfoBySysLabel,
         Shaped<&D::GetNoteInfoBySysLabel, WsArg, WsArg, I32Arg, Skip<I32Arg>, Fixed<0>>},
        {VaultRequest::GetNoteInfoBySysLabelEx, GroupedBy<&D::GetNoteInfoBySysLabelEx, I32Arg>},
        {VaultRequest::GetNoteNumBySysLabel, Shaped<&D::GetNoteNumBySysLabel, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetNoteInfoByTime, Shaped<&D::GetNoteInfoByTime, WsArg, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetNoteInfoByTimeEx, GetNoteInfoByTimeEx},
        {VaultRequest::GetNoteNumByTime, Shaped<&D::GetNoteNumByTime, WsArg, WsArg, WsArg, WsArg>},
        {VaultRequest::GetNoteInfoByImportance, Shaped<&D::GetNoteInfoByImportance, WsArg, WsArg, I32Arg, I32Arg>},
        {VaultRequest::GetNoteInfoByImportanceEx, GroupedBy<&D::GetNoteInfoByImportanceEx, I32Arg>},
        {VaultRequest::GetNoteNumByImportance, Shaped<&D::GetNoteNumByImportance, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetNoteItemsOfLiterature, GetNoteItemsOfLiterature},
    };
    return PlugRows(t, kRows);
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
