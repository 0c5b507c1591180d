// Merges of downloaded records: the version lookup, the conflict rule, the change codes, and
// the merges of literature, reading states, notes, labels and attachments.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mysql.h>
#include <set>
#include <thread>

#include "Code/RecordVault/Storage/WebMergeSupport.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Text/Locale.h"

using namespace web_merge;

namespace {

std::atomic<int> g_notePauseMs{10};






// --- literature -------------------------------------------------------------------------------

struct LiteratureColumn {
    Sql name;
    std::wstring SLiteratureInfo::*field;
};

// The text columns of a literature row in statement order (after literature_id and user_id).
const LiteratureColumn kLiteratureColumns[] = {
    {L"doi", &SLiteratureInfo::sDOI},
    {L"old_doi", &SLiteratureInfo::sInternationalDOI},
    {L"title", &SLiteratureInfo::sTitle},
    {L"author", &SLiteratureInfo::sAuthors},
    {L"source", &SLiteratureInfo::sSource},
    {L"keyword", &SLiteratureInfo::sKeyWord},
    {L"summary", &SLiteratureInfo::sSummary},
    {L"etitle", &SLiteratureInfo::sETitle},
    {L"eauthor", &SLiteratureInfo::sEAuthor},
    {L"pub_year", &SLiteratureInfo::sYear},
    {L"period", &SLiteratureInfo::sPeriod},
    {L"issn", &SLiteratureInfo::sISSN},
    {L"file_name", &SLiteratureInfo::sFileName},
    {L"pub_time", &SLiteratureInfo::sPubTime},
    {L"src_database", &SLiteratureInfo::sType},
    {L"page_count", &SLiteratureInfo::sPageCount},
    {L"publisher", &SLiteratureInfo::sPublisher},
    {L"file_path", &SLiteratureInfo::sPath},
    {L"data_type", &SLiteratureInfo::sStyle},
    {L"link", &SLiteratureInfo::sLink},
    {L"page", &SLiteratureInfo::sPage},
    {L"reference_num", &SLiteratureInfo::sReferenceNum},
    {L"degree", &SLiteratureInfo::sDegree},
    {L"teacher", &SLiteratureInfo::sTeacher},
    {L"importanct_degree", &SLiteratureInfo::sImportant},
    {L"media_en", &SLiteratureInfo::sMediaEn},
    {L"epublocate", &SLiteratureInfo::sEPubLocate},
    {L"epublisher", &SLiteratureInfo::sEPublisher},
    {L"media", &SLiteratureInfo::sMedia},
    {L"country", &SLiteratureInfo::sCountry},
    {L"versions", &SLiteratureInfo::sVersions},
    {L"prints", &SLiteratureInfo::sPrints},
    {L"country_en", &SLiteratureInfo::sCountryEn},
    {L"version_en", &SLiteratureInfo::sVersionEn},
    {L"media_addressen", &SLiteratureInfo::sMediaAddressEn},
    {L"degree_type", &SLiteratureInfo::sDegreeType},
    {L"department", &SLiteratureInfo::sDepartment},
    {L"application_num", &SLiteratureInfo::sApplicationNum},
    {L"publication_date", &SLiteratureInfo::sPublicationDate},
    {L"international_classification", &SLiteratureInfo::sInternationalClassification},
    {L"duty_personen", &SLiteratureInfo::sDutyPersonEn},
    {L"modified_date", &SLiteratureInfo::sModifiedDate},
    {L"lcid", &SLiteratureInfo::sLCID},
    {L"roll", &SLiteratureInfo::sVolume},
    {L"city", &SLiteratureInfo::sCity},
    {L"publocate", &SLiteratureInfo::sPubLocate},
    {L"recent_read_time", &SLiteratureInfo::sAccessedTime},
    {L"table_name", &SLiteratureInfo::sTableName},
    {L"knowledge_id", &SLiteratureInfo::sKnowledgeID},
    {L"OdataCode", &SLiteratureInfo::sOdataCode},
};

void LiteratureValues(const web_merge::Writer& w, CSqlBuilder& b, const SLiteratureInfo& r) {
    for (const auto& c : kLiteratureColumns) w.Text(b, c.name, r.*(c.field));
    w.Number(b, L"download_num", r.nDownloadNum);
    w.Stamp(b, L"local_modify_time", r.sLocalModifyTime);
    w.IfSet(b, L"server_modify_time", r.sServerModifyTime);
    w.Number(b, L"is_modify", 0);
}

void RelateValues(const web_merge::Writer& w, CSqlBuilder& b, const SLiteratureRelate& r) {
    w.Number(b, L"reading_progress", r.nReadingProgress);
    w.Number(b, L"locked", r.nLocked);
    w.Number(b, L"last_read_pos", r.nLastReadPos);
    w.Text(b, L"mark_pos", r.sMarkPos);
    w.Text(b, L"remark", r.sRemark);
    w.Text(b, L"adjunct", r.sAdjunct);
    w.IfSet(b, L"last_read_time", r.sLastReadTime);
    w.Number(b, L"is_read", r.nIsRead);
    w.Number(b, L"file_type", r.nFileType);
    w.IfSet(b, L"create_time", r.sCreateTime);
    w.Stamp(b, L"local_modify_time", r.sLocalModifyTime);
    w.IfSet(b, L"server_modify_time", r.sServerModifyTime);
    w.Number(b, L"is_modify", 0);
    w.Number(b, L"max_read_process", r.nMaxReadProcess);
}

// The merge shared by literature and reading states: insert the new, overwrite unless kept.
template <class R, class Values>
int MergeSimple(const std::vector<std::shared_ptr<R>>& records, SWebChangeMap& changes, const std::wstring& user,
                const Sql& table, const wchar_t* name, Values values) {
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& r : records)
        if (!r || r->sLiterGuid.empty() || !web_merge::TimeOk(r->sServerModifyTime) ||
            !web_merge::TimeOk(r->sLocalModifyTime))
            return web_merge::BadRecords(name, L"a record without its GUID or with a time that does not parse");
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    SVersionMap versions;
    int rc = LookUp(versions, table, L"literature_id", records, &R::sLiterGuid, user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    for (const auto& r : records) {
        bool foreign = false;
        auto found = Found(versions, r->sLiterGuid, foreign);
        int code = eMergeNone;
        if (!foreign) {
            rc = MergeOne(conn, table, L"literature_id", r->sLiterGuid, user, false, found, code,
                          [&](const SVersionData* v, int& c) {
                              if (!v) {
                                  CSqlBuilder b(table, CSqlBuilder::kInsert);
                                  w.Text(b, L"literature_id", r->sLiterGuid);
                                  w.Text(b, L"user_id", user);
                                  values(w, b, *r);
                                  c = eMergeAdded;
                                  return Run(trans, conn, b, false);
                              }
                              if (CompareServerTime(r->sServerModifyTime, v->sServerModifyTime, v->nIsModify) ==
                                  eVersionKeepLocal) {
                                  c = eMergeNone;
                                  return 0;
                              }
                              CSqlBuilder b(table, CSqlBuilder::kUpdate);
                              values(w, b, *r);
                              w.Text(b, L"user_id", user);
                              w.Guard(b, L"literature_id", r->sLiterGuid, *v);
                              c = eMergeUpdated;
                              return Run(trans, conn, b, true);
                          });
            if (rc != 0) break;
        }
        changes[r->sLiterGuid] = code;
    }
    trans.Finish();
    return rc;
}

// --- notes -------------------------------------------------------------------------------------

// The columns of a downloaded note's row (the key only for an insert).
void NoteValues(const web_merge::Writer& w, CSqlBuilder& b, const SNoteInfo& n, bool insert) {
    if (insert) w.Text(b, L"note_id", n.sNoteGuid);
    w.Text(b, L"user_id", w.user);
    w.Text(b, L"vun_id", n.sVunGuid);
    w.Number(b, L"type_id", n.nTypeId);
    // An empty creation time is no datetime: a new note is created now, a stored one keeps its.
    if (insert)
        w.Stamp(b, L"create_time", n.sCreateTime);
    else
        w.IfSet(b, L"create_time", n.sCreateTime);
    w.Text(b, L"title", n.sTitle);
    w.Text(b, L"content", n.sHtmlContent);
    w.Text(b, L"literature_id", n.sLiterGuid);
    w.Text(b, L"pos_id", n.sPosID);
    w.Text(b, L"comments", n.sComments);
    w.Number(b, L"is_public", n.nIsPublic);
    w.Number(b, L"is_compiled", n.nIsCompiled);
    w.Text(b, L"unit_id", n.sUnitId);
    w.Text(b, L"txt_content", n.sTxtContent);
    w.Text(b, L"location", n.sLocation);
    w.Text(b, L"source", n.sNoteSource);
    w.Number(b, L"importance", n.nImportance);
    w.Text(b, L"path", n.sNotePath);
    w.Text(b, L"adjunct", n.sAdjunct);
    w.Text(b, L"knowledge_id", n.sKnowledgeId);
    w.Number(b, L"is_recycled", n.nIsRecycled);
    w.Number(b, L"is_removed", n.nIsRemoved);
    w.Stamp(b, L"local_modify_time", n.sModifyTime);
    w.IfSet(b, L"server_modify_time", n.sServerModifyTime);
    w.Number(b, L"is_modify", 0);
}

bool NoteOk(const std::shared_ptr<SNoteInfo>& n) {
    return n && !n->sNoteGuid.empty() && web_merge::TimeOk(n->sServerModifyTime) &&
           web_merge::TimeOk(n->sModifyTime) && web_merge::TimeOk(n->sCreateTime);
}

constexpr int kCommentType = 10;

}  // namespace

// ----------------------------------------------------------------------------------------------
// Shared machinery

namespace web_merge {

void Writer::Guard(CSqlBuilder& b, const Sql& keyColumn, const std::wstring& guid, const SVersionData& seen) const {
    b.AddCondition(keyColumn, Sql::Text(conn, guid));
    b.AddCondition(L"user_id", Sql::Text(conn, user));
    b.AddCondition(L"ifnull(is_modify,0)", seen.nIsModify);
    b.AddCondition(L"ifnull(cast(server_modify_time as char),'')", Sql::Text(conn, seen.sServerModifyTime));
}

Sql GuidList(MYSQL* conn, const std::vector<std::wstring>& guids) {
    std::vector<Sql> keys;
    for (const std::wstring& g : guids) keys.push_back(Sql::Text(conn, g));
    return Sql::Join(keys, L", ");
}

long long MatchedRows(MYSQL* conn) {
    // "Rows matched: 1  Changed: 0  Warnings: 0"
    if (const char* info = mysql_info(conn)) {
        if (const char* p = std::strstr(info, "matched:")) return std::strtoll(p + 8, nullptr, 10);
    }
    return static_cast<long long>(mysql_affected_rows(conn));
}

std::shared_ptr<SVersionData> LockedVersion(MYSQL* conn, const Sql& table, const Sql& keyColumn,
                                            const std::wstring& guid, const std::wstring& user, bool longForm,
                                            int& failed) {
    failed = 0;
    Sql sql = Sql(L"select server_modify_time, is_modify") + (longForm ? Sql(L", is_removed, is_recycled") : Sql()) +
              L" from " + table + L" where " + keyColumn + L" = " + Sql::Text(conn, guid) + L" and user_id = " +
              Sql::Text(conn, user) + L" for update";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) {
        failed = rs.Code(DB_ERR_QUERY_FAILED);
        return nullptr;
    }
    if (!rs->Next()) return nullptr;
    auto v = std::make_shared<SVersionData>();
    rs->TextIfSet(rs->Column("server_modify_time"), v->sServerModifyTime);
    rs->Int(rs->Column("is_modify"), v->nIsModify);
    if (longForm) {
        rs->Int(rs->Column("is_removed"), v->nIsRemoved);
        rs->Int(rs->Column("is_recycled"), v->nIsRecycled);
    }
    return v;
}

bool TimeOk(const std::wstring& text) {
    long long s = 0;
    return text.empty() || ParseServerTime(text, s);
}

int Run(MysqlTransaction& trans, MYSQL* conn, const CSqlBuilder& b, bool guarded) {
    int rc = trans.ExecuteSql(b.ToSql());
    if (rc != 0) return rc;
    return guarded && MatchedRows(conn) == 0 ? kLostRace : 0;
}

int RunDirect(MYSQL* conn, const CSqlBuilder& b, bool guarded) {
    int rc = DBClient::Instance()->ExecuteAll(conn, b.ToSql());
    if (rc != 0) return rc;
    return guarded && MatchedRows(conn) == 0 ? kLostRace : 0;
}

std::shared_ptr<SVersionData> Found(const SVersionMap& versions, const std::wstring& guid, bool& foreign) {
    auto it = versions.find(guid);
    foreign = it != versions.end() && it->second->bOtherAccount;
    if (foreign) CXLOG_MSG(L"%s belongs to another account: not merged\n", guid.c_str());
    return it == versions.end() || foreign ? nullptr : it->second;
}

int BadRecords(const wchar_t* merge, const wchar_t* why) {
    CXLOG_MSG(L"%s: %s, nothing merged\n", merge, why);
    return DB_ERR_BAD_PARAMETER;
}

}  // namespace web_merge

bool ParseServerTime(const std::wstring& text, long long& seconds) {
    std::wstring t = text;
    for (wchar_t& c : t) {
        if (c == L'T') c = L' ';
        if (c == L'/') c = L'-';
    }
    DATE date = 0;
    if (VarDateFromStr(t.c_str(), LOCALE_USER_DEFAULT, 0, &date) != S_OK) return false;
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st) || st.wYear < 1900) return false;
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_isdst = -1;
    seconds = static_cast<long long>(std::mktime(&tm));
    return true;
}

int CompareServerTime(const std::wstring& webTime, const std::wstring& localTime, int localIsModify) {
    if (webTime.empty() || localTime.empty()) return eVersionTakeWeb;
    long long web = 0, local = 0;
    if (!ParseServerTime(webTime, web)) web = 0;
    if (!ParseServerTime(localTime, local)) local = 0;
    if (web == local) return eVersionKeepLocal;
    if (web < local) return localIsModify ? eVersionKeepLocal : eVersionTakeWeb;
    return localIsModify ? eVersionConflict : eVersionTakeWeb;
}

int GetMergeAction(int webRemoved, int localRemoved, int webRecycled, int localRecycled) {
    // Rows: local removed, recycled, neither; columns: web removed, recycled, neither.
    static const int kTable[3][3] = {
        {eMergeNone, eMergeAddedRecycled, eMergeAdded},
        {eMergeRecycledRemoved, eMergeNone, eMergeRestored},
        {eMergeRemoved, eMergeRecycled, eMergeUpdated},
    };
    int row = localRemoved ? 0 : localRecycled ? 1 : 2;
    int column = webRemoved ? 0 : webRecycled ? 1 : 2;
    return kTable[row][column];
}

void DBClient::SetNoteMergePause(int milliseconds) { g_notePauseMs = milliseconds < 0 ? 0 : milliseconds; }
int DBClient::NoteMergePause() { return g_notePauseMs; }

int DBClient::GetSVersionData(SVersionMap& out, const Sql& table, const Sql& keyColumn, const Sql& guidList,
                              const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    if (guidList.empty()) return web_merge::BadRecords(L"DBClient::GetSVersionData", L"no keys");
    const bool shortForm = table == Sql(L"litera_info") || table == Sql(L"litera_reader_info");
    Sql sql = Sql(L"select server_modify_time, ") + (shortForm ? Sql() : Sql(L"is_removed, is_recycled, ")) +
              L"is_modify, user_id, " + keyColumn + L" as guid from " + table + L" where " + keyColumn + L" in ( " +
              guidList + L" ) ";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) {
        int rc = rs.Code(DB_ERR_QUERY_FAILED);
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    const int cTime = rs->Column("server_modify_time"), cRecycled = rs->Column("is_recycled"),
              cRemoved = rs->Column("is_removed"), cModify = rs->Column("is_modify"), cUser = rs->Column("user_id"),
              cGuid = rs->Column("guid");
    while (rs->Next()) {
        std::wstring guid = rs->Text(cGuid);
        if (guid.empty()) continue;
        auto v = std::make_shared<SVersionData>();
        rs->TextIfSet(cTime, v->sServerModifyTime);
        rs->Int(cRecycled, v->nIsRecycled);
        rs->Int(cRemoved, v->nIsRemoved);
        rs->Int(cModify, v->nIsModify);
        v->bOtherAccount = rs->Text(cUser) != user;
        out.emplace(guid, v);
    }
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Literature and reading states

int DBClient::UpdateLiteraWebData(const std::vector<std::shared_ptr<SLiteratureInfo>>& records,
                                  SWebChangeMap& changes, const std::wstring& user) {
    return MergeSimple(records, changes, user, L"litera_info", L"DBClient::UpdateLiteraWebData",
                       &LiteratureValues);
}

int DBClient::UpdateLiteraReaderInfoWebData(const std::vector<std::shared_ptr<SLiteratureRelate>>& records,
                                            SWebChangeMap& changes, const std::wstring& user) {
    return MergeSimple(records, changes, user, L"litera_reader_info",
                       L"DBClient::UpdateLiteraReaderInfoWebData", &RelateValues);
}

// ----------------------------------------------------------------------------------------------
// Notes

int DBClient::UpdateNoteWebData(const std::vector<std::shared_ptr<SNoteInfo>>& records, SWebChangeMap& changes,
                                const std::wstring& user, std::vector<std::shared_ptr<SNoteInfo>>& conflicts) {
    const wchar_t* name = L"DBClient::UpdateNoteWebData";
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& n : records)
        if (!NoteOk(n)) return web_merge::BadRecords(name, L"a note without its GUID or with a time that does not parse");
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    SVersionMap versions;
    int rc = LookUp(versions, L"note_content", L"note_id", records, &SNoteInfo::sNoteGuid, user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    // The reads and saves of conflict copies run on connections of their own: a saved copy stays.
    int ended = 0;
    std::set<std::wstring> saved;
    for (const auto& n : records) {
        bool foreign = false;
        auto found = Found(versions, n->sNoteGuid, foreign);
        if (!found && !foreign && n->nIsRemoved) continue;
        int code = eMergeNone;
        if (!foreign) {
            rc = MergeOne(conn, L"note_content", L"note_id", n->sNoteGuid, user, true, found, code,
                          [&](const SVersionData* v, int& c) -> int {
                              if (!v) {
                                  c = n->nIsRecycled ? eMergeAddedRecycled : eMergeAdded;
                                  CSqlBuilder b(L"note_content", CSqlBuilder::kInsert);
                                  NoteValues(w, b, *n, true);
                                  return Run(trans, conn, b, false);
                              }
                              int r = CompareServerTime(n->sServerModifyTime, v->sServerModifyTime, v->nIsModify);
                              if (r == eVersionKeepLocal) {
                                  c = eMergeNone;
                                  return 0;
                              }
                              if (n->nTypeId == kCommentType) {
                                  c = eMergeNone;
                              } else if (r == eVersionConflict) {
                                  c = eMergeUpdated;
                                  std::shared_ptr<SNoteInfo> local;
                                  int read = GetNoteInfo(local, L"", user, n->sNoteGuid, 0, -1, 1);
                                  if (read != 0 && read != DB_ERR_ROW_NOT_FOUND) {
                                      ended = read;
                                      return 0;
                                  }
                                  // No local copy to keep (gone since the lookup): nothing is saved.
                                  if (read == 0 && local) {
                                      int add = AddNoteConflict(local);
                                      if (add != 0) {
                                          ended = add;
                                          return 0;
                                      }
                                      if (saved.insert(n->sNoteGuid).second) conflicts.push_back(local);
                                  }
                              } else {
                                  c = GetMergeAction(n->nIsRemoved, v->nIsRemoved, n->nIsRecycled, v->nIsRecycled);
                              }
                              CSqlBuilder b(L"note_content", CSqlBuilder::kUpdate);
                              NoteValues(w, b, *n, false);
                              w.Guard(b, L"note_id", n->sNoteGuid, *v);
                              return Run(trans, conn, b, true);
                          });
            if (rc != 0 || ended != 0) break;
        }
        changes[n->sNoteGuid] = code;
        if (int pause = NoteMergePause()) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    // A failed statement rolls back; a merge ended by a note read or conflict save keeps what it wrote.
    trans.Finish();
    return rc != 0 ? rc : ended;
}

int DBClient::UpdateNoteFromWebData(const std::shared_ptr<SNoteInfo>& note, int& change, int& compare) {
    const wchar_t* name = L"DBClient::UpdateNoteFromWebData";
    if (!NoteOk(note) || note->sUserId.empty())
        return web_merge::BadRecords(name, L"a note without its GUID or user, or with a time that does not parse");
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::shared_ptr<SNoteInfo> local;
        int read = GetNoteInfo(local, L"", note->sUserId, note->sNoteGuid, 0, -1, 1);
        if (read != 0 && read != DB_ERR_ROW_NOT_FOUND) return read;
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        web_merge::Writer w{conn, note->sUserId};
        if (read == DB_ERR_ROW_NOT_FOUND || !local) {
            if (note->nIsRemoved) {
                change = eMergeNone;
                return DB_ERR_ROW_NOT_FOUND;
            }
            CSqlBuilder b(L"note_content", CSqlBuilder::kInsert);
            NoteValues(w, b, *note, true);
            change = note->nIsRecycled ? eMergeAddedRecycled : eMergeAdded;
            return RunDirect(conn, b, false);
        }
        int r = CompareServerTime(note->sServerModifyTime, local->sServerModifyTime, local->nIsModify);
        compare = r;
        if (r == eVersionKeepLocal) {
            change = eMergeNone;
            return 0;
        }
        if (note->nTypeId == kCommentType) {
            change = eMergeNone;
        } else if (r == eVersionConflict) {
            change = eMergeNone;
            int add = AddNoteConflict(local);
            if (add != 0) return add;
        } else {
            change = GetMergeAction(note->nIsRemoved, local->nIsRemoved, note->nIsRecycled, local->nIsRecycled);
        }
        SVersionData seen;
        seen.sServerModifyTime = local->sServerModifyTime;
        seen.nIsModify = local->nIsModify;
        CSqlBuilder b(L"note_content", CSqlBuilder::kUpdate);
        NoteValues(w, b, *note, false);
        w.Guard(b, L"note_id", note->sNoteGuid, seen);
        int rc = RunDirect(conn, b, true);
        if (rc != kLostRace) return rc;
        CXLOG_MSG(L"the local note %s changed during the merge: read again\n", note->sNoteGuid.c_str());
    }
    change = eMergeNone;
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Labels

int DBClient::UpdateLabelWebDate(const std::shared_ptr<SLabelInfo>& label, int& change) {
    const wchar_t* name = L"DBClient::UpdateLabelWebDate";
    if (!label || label->sLabelText.empty() || label->sNoteGuid.empty() || label->sUserId.empty() ||
        !web_merge::TimeOk(label->sServerModifyTime) || !web_merge::TimeOk(label->sLocalModifyTime))
        return web_merge::BadRecords(name, L"a label without its text, note or user, or with a time that does not parse");
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    web_merge::Writer w{conn, label->sUserId};
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto rs = storage_detail::Select(
            conn, L"select server_modify_time, is_removed, is_modify, user_id from label_note where label_text=" +
                      w.Esc(label->sLabelText) + L" and note_id=" + w.Esc(label->sNoteGuid) + L" ");
        if (!rs) {
            int rc = rs.Code(DB_ERR_QUERY_FAILED);
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
        if (rs->Next()) {
            if (rs->Text(rs->Column("user_id")) != label->sUserId) {
                CXLOG_MSG(L"label %s of note %s belongs to another account: not merged\n", label->sLabelText.c_str(),
                          label->sNoteGuid.c_str());
                change = eMergeNone;
                return 0;
            }
            SVersionData v;
            rs->TextIfSet(rs->Column("server_modify_time"), v.sServerModifyTime);
            rs->Int(rs->Column("is_removed"), v.nIsRemoved);
            rs->Int(rs->Column("is_modify"), v.nIsModify);
            if (CompareServerTime(label->sServerModifyTime, v.sServerModifyTime, v.nIsModify) == eVersionKeepLocal) {
                change = eMergeNone;
                return 0;
            }
            change = GetMergeAction(label->nIsRemoved, v.nIsRemoved, label->nIsRecycled, 0);
            CSqlBuilder b(L"label_note", CSqlBuilder::kUpdate);
            w.Text(b, L"user_id", label->sUserId);
            w.Stamp(b, L"local_modify_time", label->sLocalModifyTime);
            w.IfSet(b, L"server_modify_time", label->sServerModifyTime);
            w.Number(b, L"is_removed", label->nIsRemoved);
            w.Number(b, L"is_modify", 0);
            b.AddCondition(L"label_text", w.Esc(label->sLabelText));
            w.Guard(b, L"note_id", label->sNoteGuid, v);
            int rc = RunDirect(conn, b, true);
            if (rc != kLostRace) return rc;
            continue;
        }
        if (label->nIsRemoved) {
            change = eMergeNone;
            return 0;
        }
        change = eMergeAdded;
        CSqlBuilder b(L"label_note", CSqlBuilder::kInsert);
        w.Text(b, L"label_text", label->sLabelText);
        w.Text(b, L"vun_id", label->sVunGuid);
        w.Text(b, L"note_id", label->sNoteGuid);
        w.Text(b, L"user_id", label->sUserId);
        w.Stamp(b, L"local_modify_time", label->sLocalModifyTime);
        w.IfSet(b, L"server_modify_time", label->sServerModifyTime);
        w.Number(b, L"is_removed", label->nIsRemoved);
        w.Number(b, L"is_modify", 0);
        return RunDirect(conn, b, false);
    }
    change = eMergeNone;
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Attachments

int DBClient::UpdateAdjunctWebDate(const std::vector<std::shared_ptr<SAdjunctInfo>>& records,
                                   const std::wstring& user) {
    const wchar_t* name = L"DBClient::UpdateAdjunctWebDate";
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& a : records)
        if (!a || a->sAdjunctGuid.empty() || !web_merge::TimeOk(a->sServerModifyTime))
            return web_merge::BadRecords(name, L"an attachment without its GUID or with a time that does not parse");
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    std::vector<Sql> ids;
    for (const auto& a : records) ids.push_back(Sql::Number(a->nServerId));
    std::set<int> stored;
    {
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        int rc = storage_detail::QueryStore(
            conn, Sql(L"select server_id from adjunct_info where server_id in (") + Sql::Join(ids, L", ") + L")", res,
            storeErr);
        if (rc == -1) {
            // Without the stored ids nothing may be written, and the pass must not count the page as merged.
            std::wstring e = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
            return DB_ERR_QUERY_FAILED;
        }
        if (rc != 0) return rc;
        storage_detail::ResultSet rs(res);
        while (rs.Next()) {
            int id = 0;
            if (!rs.IsNull(0) && rs.Int(0, id)) stored.insert(id);
        }
    }
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    int rc = 0;
    for (const auto& a : records) {
        if (stored.count(a->nServerId)) continue;
        CSqlBuilder b(L"adjunct_info", CSqlBuilder::kInsert);
        w.Text(b, L"adjunct_id", a->sAdjunctGuid);
        w.Text(b, L"adjunct_name", a->sFileName);
        w.Number(b, L"adjunct_type", a->nAdjunctType);
        w.Text(b, L"literature_id", a->sLiteratureGuid);
        w.Text(b, L"note_id", a->sNoteGuid);
        w.Text(b, L"user_id", user);
        w.Text(b, L"md5", a->sMd5);
        w.Number(b, L"server_id", a->nServerId);
        w.Number(b, L"file_size", a->nFileSize);
        w.Stamp(b, L"server_modify_time", a->sServerModifyTime);
        // A second record of the same server id in the page gives the row its attachment GUID.
        b.AddCondition(L"adjunct_id", w.Esc(a->sAdjunctGuid));
        rc = Run(trans, conn, b, false);
        if (rc != 0) break;
    }
    trans.Finish();
    return rc;
}
