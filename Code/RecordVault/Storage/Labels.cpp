// Labels on notes (label_note): added, revived and removed (rows are kept so that removals
// can be uploaded), read, listed with their note counts, mapped to notes, and the notes that
// carry a label or one of the system labels.

#include <mysql.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// Joined directly after "and" in the label queries, so it begins with a space, and it works only
// where note_content has the alias n. A note whose type_id is null does not pass either: SQL
// yields unknown for null <> 10, and a row needs a true condition.
constexpr wchar_t kListableN[] = L" n.is_recycled = 0 and n.type_id <> 10 and n.type_id <> 2 ";

// label_text among the system labels (kind 1) or none of them (other kinds).
Sql SystemLabelTest(MYSQL* conn, int kind) {
    // With two system labels x and y, kind 1 gives " ln.label_text in ('x','y') " and another kind
    // gives the same with "not in". The statement around it must name label_note as ln. The spaces
    // at both ends are needed, since a caller sets "where" and "and" directly against the text.
    std::vector<Sql> list;
    for (const wchar_t* l : kSystemLabels) list.push_back(Sql::Text(conn, l));
    return Sql(L" ln.label_text ") + (kind == 1 ? Sql(L"in") : Sql(L"not in")) + L" (" + Sql::Join(list, L",") + L") ";
}

}  // namespace

// Label, note, unit and user together identify a row. The lookup leaves is_removed out of its
// condition, so a label taken off earlier is found and switched on again instead of getting a
// second row. Adding x, deleting it and adding it once more therefore ends with one row whose
// is_removed is back at 0.
int DBClient::AddLabel(const std::wstring& label, const std::wstring& noteId, const std::wstring& vunId,
                       const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // Sql::Equal brings its own spaces, so the bare "and" pieces can be joined without any. Lookup
    // and update share this key and so address the same row.
    const Sql key = Sql::Equal(conn, L"label_text", label) + L"and" + Sql::Equal(conn, L"note_id", noteId) + L"and" +
                    Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user);
    // Only this flag leaves the block below. The braces end the life of the result set before the
    // write goes out on the same connection.
    bool exists = false;
    {
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        int rc = storage_detail::QueryStore(conn, Sql(L"select note_id from label_note where") + key, res, storeErr);
        // A return of -1 means the result could not be stored. The caller then gets the error
        // number from storeErr instead of -1, and nothing is written.
        if (rc == -1) {
            std::wstring e = storage_detail::MysqlError(conn);
            CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
            return static_cast<int>(storeErr);
        }
        if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        storage_detail::ResultSet rs(res);
        exists = rs.Rows() > 0;
    }
    Sql sql;
    if (exists) {
        // Setting is_modify marks the revived row as a local change, just as the insert branch
        // does, so that it can be uploaded.
        sql = Sql(L"update label_note set is_removed = 0, is_modify = 1, local_modify_time = now() where") + key;
    } else {
        CSqlBuilder b(L"label_note", CSqlBuilder::kInsert);
        b.AddColumn(L"label_text", Sql::Text(conn, label));
        b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
        b.AddColumn(L"note_id", Sql::Text(conn, noteId));
        b.AddColumn(L"user_id", Sql::Text(conn, user));
        b.AddColumn(L"local_modify_time", Sql(L"now()"));
        b.AddColumn(L"is_modify", 1);
        sql = b.ToSql();
    }
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        CXLOG_MSG(L"insert false\n");
    }
    return rc;
}

// Turns a position id into a note id through note_content and leaves the rest to AddLabel, so
// reviving and inserting work the same for both ways in.
int DBClient::AddLabelByPosID(const std::wstring& label, const std::wstring& posId, const std::wstring& vunId,
                              const std::wstring& user) {
    std::wstring noteId;
    {
        // This scope ends with the braces, before AddLabel opens its own.
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(
            conn, L"select note_id from note_content where" + Sql::Equal(conn, L"pos_id", posId));
        if (!rs) return rs.Code();
        if (rs->Next()) noteId = rs->Text(0);
    }
    // A position without a note leaves noteId empty. Stopping here keeps a label row from being
    // filed under an empty note id.
    if (noteId.empty()) return DB_ERR_NO_NOTE_AT_POSITION;
    return AddLabel(label, noteId, vunId, user);
}

namespace {
// The condition comes as a callback because escaping a value needs the connection, which is known
// only after the scope has opened. The callback runs before this function returns, so the lambdas
// of the callers may capture their parameters by reference.
int RemoveLabels(DBClient* db, const Sql& set, const DBClient::SqlPart& where) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = db->ExecuteAll(conn, Sql(L"update label_note set ") + set + L" where" + where(conn));
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        CXLOG_MSG(L"insert false\n");
    }
    return rc;
}
}  // namespace

// Uses the same four-part key as AddLabel, which can therefore bring the row back later. The row
// only gets is_removed = 1; the label queries that ask for is_removed = 0 stop seeing it. If no
// row has the key, the update changes nothing, which MySQL does not treat as an error.
int DBClient::DeleteLabel(const std::wstring& label, const std::wstring& noteId, const std::wstring& vunId,
                          const std::wstring& user) {
    return RemoveLabels(this, L"is_removed = 1, is_modify = 1, local_modify_time = now()", [&](MYSQL* conn) {
        return Sql::Equal(conn, L"label_text", label) + L"and" + Sql::Equal(conn, L"note_id", noteId) + L"and" +
               Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user);
    });
}

// Takes the labels off the notes of one unit for one user. Rows that were removed before match
// too, so their local_modify_time is renewed as well.
int DBClient::DeleteAllLabel(const std::wstring& vunId, const std::wstring& user) {
    return RemoveLabels(this, L"is_removed = 1, local_modify_time = now()", [&](MYSQL* conn) {
        return Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user);
    });
}

// The key may be a note id or a position id; one query tries both. Removed labels are found too,
// so the caller has to look at nIsRemoved. No match also returns 0 and leaves the pointer as it
// was, which means that a null pointer passed in stays null.
int DBClient::GetLabelInfo(std::shared_ptr<SLabelInfo>& label, const std::wstring& key, const std::wstring& /*unused*/,
                           const std::wstring& labelText) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qKey = Sql::Text(conn, key);
    auto rs = storage_detail::Select(
        conn,
        L"select ln.label_text, ln.note_id, ln.vun_id, ln.user_id, ln.local_modify_time, "
        L"ln.server_modify_time, ln.is_removed from label_note ln join note_content n on ln.note_id = "
        L"n.note_id where ln.label_text = " +
            Sql::Text(conn, labelText) + L" and (n.note_id = " + qKey + L" or n.pos_id = " + qKey + L")");
    if (!rs) return rs.Code();
    if (!rs->Next()) return 0;
    // An object supplied by the caller is filled in place; a new one is made only when there is
    // none.
    if (!label) label = std::make_shared<SLabelInfo>();
    rs->TextIfSet(0, label->sLabelText);
    rs->TextIfSet(1, label->sNoteGuid);
    rs->TextIfSet(2, label->sVunGuid);
    rs->TextIfSet(3, label->sUserId);
    rs->TextIfSet(4, label->sLocalModifyTime);
    rs->TextIfSet(5, label->sServerModifyTime);
    rs->Int(6, label->nIsRemoved);
    return 0;
}

// Lists the label texts in use in a unit. A label on three notes has three rows, and distinct
// reduces them to one entry. Labels that sit only on notes failing the listable test do not
// appear. Entries are appended, so a vector that already has content keeps it.
int DBClient::GetAllLabelInfo(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                              const std::wstring& user, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn,
        L"select distinct ln.label_text from label_note ln join note_content n on ln.note_id = n.note_id "
        L"where ln.vun_id = " +
            Sql::Text(conn, vunId) + L" and ln.user_id = " + Sql::Text(conn, user) + L" and ln.is_removed = 0 and" +
            kListableN);
    if (!rs) return rs.Code();
    while (rs->Next()) {
        auto l = std::make_shared<SLabelInfo>();
        l->nMask = mask;
        l->sLabelText = rs->Text(0);
        l->nIsRemoved = 0;
        out.push_back(std::move(l));
    }
    return 0;
}

int DBClient::GetLabelCountByNoteGuid(int& count, const std::wstring& label, const std::wstring& vunId,
                                      const std::wstring& user) {
    // Zeroed before the first step that can fail, so the caller gets 0 along with an error code.
    count = 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn,
        L"select ln.note_id from label_note ln join note_content n on ln.note_id = n.note_id where "
        L"ln.label_text = " +
            Sql::Text(conn, label) + L" and ln.vun_id = " + Sql::Text(conn, vunId) + L" and ln.user_id = " +
            Sql::Text(conn, user) + L" and ln.is_removed = 0 and" + kListableN);
    if (!rs) return rs.Code();
    // The number of rows is the number of notes, because AddLabel keeps one row per label, note,
    // unit and user.
    count = static_cast<int>(rs->Rows());
    return 0;
}

// The labels of a note with the number of listable notes of the unit that carry each. A
// removed label is reported as removed (the upload of the note relies on these flags).
int DBClient::ReadLabelsOfNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                               const std::wstring& user, const std::wstring& noteId, bool withRemoved) {
    // The label rows are copied out first and the scope is closed, because the count of each label
    // below opens an operation of its own.
    std::vector<std::pair<std::wstring, int>> labels;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql = L"select label_text, is_removed from label_note where" + Sql::Equal(conn, L"vun_id", vunId) + L"and" +
                  Sql::Equal(conn, L"user_id", user) + L"and" + Sql::Equal(conn, L"note_id", noteId);
        // The Equal before this ends in a space, so the text may begin with "and".
        if (!withRemoved) sql += L"and is_removed = 0";
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        while (rs->Next()) {
            int removed = 0;
            rs->Int(1, removed);
            labels.emplace_back(rs->Text(0), removed != 0 ? 1 : 0);
        }
    }
    int rc = 0;
    for (const auto& [text, removed] : labels) {
        int count = 0;
        rc = GetLabelCountByNoteGuid(count, text, vunId, user);
        // A label whose count fails is left out and the loop goes on. The returned code is
        // therefore that of the last label: with three labels and a failure on the second, two
        // entries come back with 0.
        if (rc != 0) continue;
        auto l = std::make_shared<SLabelInfo>();
        l->nMask = -1;
        l->sLabelText = text;
        // The note count travels in nIsModify; in entries from this method the field is a number,
        // not a flag.
        l->nIsModify = count;
        l->nIsRemoved = removed;
        // Only the variant that includes removed labels copies the flag into nIsRecycled as well.
        if (withRemoved) l->nIsRecycled = removed;
        out.push_back(std::move(l));
    }
    return rc;
}

int DBClient::GetLabelInfoByNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                                 const std::wstring& user, const std::wstring& noteId) {
    return ReadLabelsOfNote(out, vunId, user, noteId, false);
}

int DBClient::GetAllLabelInfoByNote(std::vector<std::shared_ptr<SLabelInfo>>& out, const std::wstring& vunId,
                                    const std::wstring& user, const std::wstring& noteId) {
    return ReadLabelsOfNote(out, vunId, user, noteId, true);
}

// Builds a map from note id to label texts. The rows (x, n1), (y, n1) and (x, n2) give n1 the list
// x, y and n2 the list x. There is no join with note_content, so labels of recycled notes are
// included, unlike in GetAllLabelInfo.
int DBClient::ReadLabelMap(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& vunId,
                           const std::wstring& user, bool allUnits) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"select label_text, note_id from label_note where" + Sql::Equal(conn, L"user_id", user) +
              L"and is_removed = 0";
    // The leading space is needed here because the text before it ends in "= 0" and not in the
    // space of an Equal.
    if (!allUnits) sql += L" and" + Sql::Equal(conn, L"vun_id", vunId);
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    while (rs->Next()) out[rs->Text(1)].push_back(rs->Text(0));
    return 0;
}

int DBClient::GetVunAllLabelInfo(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& vunId,
                                 const std::wstring& user, int /*mask*/) {
    return ReadLabelMap(out, vunId, user, false);
}

int DBClient::GetUserAllLabelInfo(std::map<std::wstring, std::list<std::wstring>>& out, const std::wstring& user,
                                  int /*mask*/) {
    // With allUnits set, the unit argument is not read.
    return ReadLabelMap(out, L"", user, true);
}

// The notes whose GUIDs a statement selects (note_id), each read with GetNoteInfo; or their
// number. The result is that of the last read.
int DBClient::ReadNotesById(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                            const std::wstring& user, const SqlPart& idsSql, int* count) {
    // Ids are gathered first so that the scope is closed before GetNoteInfo runs for each of them.
    std::vector<std::wstring> ids;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, idsSql(conn));
        if (!rs) return rs.Code();
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    // Counting stops before any note is read. A note that GetNoteInfo cannot read is thus still
    // counted, though it would be missing from the list.
    if (count) {
        *count = static_cast<int>(ids.size());
        return 0;
    }
    int rc = 0;
    for (const std::wstring& id : ids) {
        std::shared_ptr<SNoteInfo> note;
        rc = GetNoteInfo(note, vunId, user, id, 0, -1, 0);
        if (rc == 0) out.push_back(note);
    }
    return rc;
}

namespace {
// The note ids of live labels of the unit and user on listable notes, for a label test.
Sql LabelNoteIds(MYSQL* conn, const std::wstring& vunId, const std::wstring& user, const Sql& test, bool distinct) {
    // The test must refer to label_note as ln. Distinct matters when the test can match several
    // labels: a note carrying two of them has two rows and would otherwise be read or counted
    // twice.
    return Sql(L"select ") + (distinct ? Sql(L"distinct ") : Sql()) +
           L"ln.note_id from label_note ln join note_content n on ln.note_id = n.note_id where ln.vun_id = " +
           Sql::Text(conn, vunId) + L" and ln.user_id = " + Sql::Text(conn, user) + L" and ln.is_removed = 0 and " +
           test + L" and" + kListableN;
}
}  // namespace

int DBClient::GetNoteInfoByLabel(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                 const std::wstring& user, const std::wstring& label) {
    return ReadNotesById(
        out, vunId, user,
        [&](MYSQL* conn) {
            // One label gives one row per note, so distinct is not asked for.
            return LabelNoteIds(conn, vunId, user, L"ln.label_text = " + Sql::Text(conn, label), false);
        },
        nullptr);
}

int DBClient::GetNoteNumByLabel(int& count, const std::wstring& vunId, const std::wstring& user,
                                const std::wstring& label) {
    count = 0;
    // Only fills the list parameter; it stays empty, because a count pointer makes ReadNotesById
    // return early.
    std::vector<std::shared_ptr<SNoteInfo>> none;
    return ReadNotesById(
        none, vunId, user,
        [&](MYSQL* conn) {
            return LabelNoteIds(conn, vunId, user, L"ln.label_text = " + Sql::Text(conn, label), false);
        },
        &count);
}

// Kind 1 selects notes with at least one system label, any other kind those with at least one
// label outside that set. The two overlap: a note with one label of each sort turns up for both.
int DBClient::GetNoteInfoBySysLabel(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                    const std::wstring& user, int kind, int /*unused*/) {
    return ReadNotesById(
        out, vunId, user,
        [&](MYSQL* conn) { return LabelNoteIds(conn, vunId, user, SystemLabelTest(conn, kind), true); }, nullptr);
}

int DBClient::GetNoteNumBySysLabel(int& count, const std::wstring& vunId, const std::wstring& user, int kind) {
    count = 0;
    std::vector<std::shared_ptr<SNoteInfo>> none;
    return ReadNotesById(
        none, vunId, user,
        [&](MYSQL* conn) { return LabelNoteIds(conn, vunId, user, SystemLabelTest(conn, kind), true); }, &count);
}

namespace {
// The left join keeps notes that have no matching literature record; an inner join would drop
// them. The conditions built below rely on the alias n.
constexpr wchar_t kGroupedFrom[] = L"from note_content n left join litera_info l on n.literature_id = l.literature_id";
}  // namespace

int DBClient::GetNoteInfoByLabelEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                   const std::wstring& user, const std::wstring& label, unsigned sortKind,
                                   int descending, int mask) {
    return ReadGroupedNotes(
        out, kGroupedFrom,
        [&](MYSQL* conn) {
            // The subquery only tests membership, so a note is not repeated however many label
            // rows it has.
            return L" n.note_id in (select ln.note_id from label_note ln where ln.label_text = " +
                   Sql::Text(conn, label) + L" and ln.is_removed = 0 and ln.vun_id = " + Sql::Text(conn, vunId) +
                   L" and ln.user_id = " + Sql::Text(conn, user) + L") and" + kListableN;
        },
        sortKind, descending, mask);
}

int DBClient::GetNoteInfoBySysLabelEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                      const std::wstring& user, int kind, unsigned sortKind, int descending,
                                      int mask) {
    return ReadGroupedNotes(
        out, kGroupedFrom,
        [&](MYSQL* conn) {
            // No spaces are written around SystemLabelTest because it brings its own. Several
            // matching system labels on a note need no distinct here, since "in" yields the note
            // once.
            return L" n.note_id in (select ln.note_id from label_note ln where" + SystemLabelTest(conn, kind) +
                   L"and ln.is_removed = 0 and ln.vun_id = " + Sql::Text(conn, vunId) + L" and ln.user_id = " +
                   Sql::Text(conn, user) + L") and" + kListableN;
        },
        sortKind, descending, mask);
}
