// The recycle bin: its folders, literature links and notes, reading and purging them, the
// listings that include recycled items, and the name of a restored folder.

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// is_recycled puts a row in the bin and is_removed marks it as purged, so the bin holds rows with
// the first flag set and the second clear. Both constants here begin and end with a blank, which
// lets the queries join them with a bare "and".
constexpr wchar_t kInBin[] = L" is_recycled = '1' and is_removed = '0' ";
// A note of the notes views: neither a comment (10) nor of kind 2.
constexpr wchar_t kNoteKinds[] = L" type_id <> 10 and type_id <> 2 ";

// The bin rows of one table; folders when `links` is false.
int ReadTrashRows(MYSQL* conn, const Sql& sql, bool links, int mask, std::vector<STrash>& rows) {
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    // Positions are looked up once, before the loop. The folder queries do not select the
    // literature columns, so cLit and cLink are used for links alone. The path column of the
    // queries is not read; callers build sPath themselves.
    int cRecycle = rs->Column("recycle_id"), cVun = rs->Column("vun_id"), cTime = rs->Column("local_modify_time"),
        cFolder = rs->Column("category_id"), cLit = rs->Column("literature_id"),
        cLink = rs->Column("category_litera_id");
    while (rs->Next()) {
        STrash t;
        t.nMask = mask;
        rs->Int(cRecycle, t.nRecycleID);
        t.sVunGuid = rs->Text(cVun);
        t.sModifyTime = rs->Text(cTime);
        t.sCategoryGuid = rs->Text(cFolder);
        t.nType = links ? 1 : 0;
        if (links) {
            t.sLiterGuid = rs->Text(cLit);
            // GetRecycleInfoFromLitera does not select this column and fills the field in
            // afterwards, so a negative position is expected here.
            if (cLink >= 0) t.sCategoryLiteraGuid = rs->Text(cLink);
        }
        rows.push_back(std::move(t));
    }
    return 0;
}

}  // namespace

// Lists the bin of one vun in two passes, folders first and links second, and appends both to out
// in that order. If the second pass fails, the folders are already in out.
int DBClient::GetMultiRecycleInfo(std::vector<std::shared_ptr<STrash>>& out, const std::wstring& vunId,
                                  const std::wstring& user, int mask) {
    for (int pass = 0; pass < 2; ++pass) {
        bool links = pass == 1;
        std::vector<STrash> rows;
        int rc;
        {
            // The rows are copied into a local vector inside this block, so the scope is closed
            // before GetCategoryFullPath is called for each of them.
            storage_detail::OperationScope operation;
            if (!operation) return operation.NoConnection();
            MYSQL* conn = operation.conn();
            Sql sql = links ? Sql(L"select recycle_id, vun_id, literature_path, local_modify_time, category_id, "
                                  L"literature_id, category_litera_id from category_litera where ")
                            : Sql(L"select recycle_id, vun_id, category_path, local_modify_time, category_id from "
                                  L"category where ");
            sql +=
                L"vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " + Sql::Text(conn, user) + L" and" + kInBin;
            rc = ReadTrashRows(conn, sql, links, mask, rows);
        }
        for (STrash& t : rows) {
            GetCategoryFullPath(t.sPath, vunId, user, t.sCategoryGuid, 1, 1, links ? 1 : 0);
            out.push_back(std::make_shared<STrash>(std::move(t)));
        }
        // Checked after the loop without harm: ReadTrashRows adds no row when its query fails, so
        // the loop had nothing to do.
        if (rc != 0) return rc;
    }
    return 0;
}

// Finds an item whose kind the caller does not know, trying folders before links. An empty
// sCategoryGuid after the first step means that no folder matched, so an object passed in must
// arrive with that field empty. A result of 0 does not prove a match; the caller has to look at
// the fields.
int DBClient::GetRecycleInfo(std::shared_ptr<STrash>& out, const std::wstring& unused, const std::wstring& user,
                             const std::wstring& itemId, int mask) {
    if (!out) out = std::make_shared<STrash>();
    int rc = GetRecycleInfoFromCategory(out, unused, user, itemId, mask);
    if (rc == 0 && out->sCategoryGuid.empty()) return GetRecycleInfoFromLitera(out, unused, user, itemId, mask);
    return rc;
}

// Reads one recycled folder by id. No match returns 0 and leaves out as it was, which
// GetRecycleInfo relies on to go on to the links. The query asks for is_recycled alone, so a
// folder already marked is_removed is found too.
int DBClient::GetRecycleInfoFromCategory(std::shared_ptr<STrash>& out, const std::wstring& /*unused*/,
                                         const std::wstring& user, const std::wstring& itemId, int mask) {
    std::vector<STrash> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql =
            L"select recycle_id, vun_id, category_path, local_modify_time, category_id from category "
            L"where category_id = " +
            Sql::Text(conn, itemId) + L" and user_id = " + Sql::Text(conn, user) + L" and is_recycled = '1'";
        int rc = ReadTrashRows(conn, sql, false, mask, rows);
        if (rc != 0) return rc;
    }
    if (rows.empty()) return 0;
    // An existing object is overwritten in place, so other holders of the same pointer see the new
    // values. With several rows, the last one is used.
    if (!out) out = std::make_shared<STrash>();
    *out = rows.back();
    GetCategoryFullPath(out->sPath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 0);
    return 0;
}

// Works like the folder variant, but itemId is the id of the link between folder and literature,
// not the id of the literature.
int DBClient::GetRecycleInfoFromLitera(std::shared_ptr<STrash>& out, const std::wstring& /*unused*/,
                                       const std::wstring& user, const std::wstring& itemId, int mask) {
    std::vector<STrash> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql =
            L"select recycle_id, vun_id, literature_path, local_modify_time, category_id, literature_id "
            L"from category_litera where category_litera_id = " +
            Sql::Text(conn, itemId) + L" and user_id = " + Sql::Text(conn, user) + L" and is_recycled = '1'";
        int rc = ReadTrashRows(conn, sql, true, mask, rows);
        if (rc != 0) return rc;
    }
    if (rows.empty()) return 0;
    if (!out) out = std::make_shared<STrash>();
    *out = rows.back();
    // The query matched on this id without selecting it, and the assignment above replaced the
    // whole object, so the id is set after it.
    out->sCategoryLiteraGuid = itemId;
    GetCategoryFullPath(out->sPath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 1);
    return 0;
}

// Purges one item by setting is_removed; the row itself stays in the table. The id may belong to a
// folder or a link, so both tables are updated, and the one without that id changes no row and
// reports no error. An id found in neither therefore also returns 0. Folders and links below a
// purged folder are not touched here.
int DBClient::DeleteRecycleItem(const std::wstring& itemId, const std::wstring& vunId, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // Only an item of the bin is removed: a live folder or link with that id stays as it is.
    Sql scope = L" and user_id = " + Sql::Text(conn, user) + L" and vun_id = " + Sql::Text(conn, vunId) +
                L" and is_recycled = '1'";
    int rc = ExecuteAll(conn, L"update category set is_removed = '1', local_modify_time = now() where category_id = " +
                                  Sql::Text(conn, itemId) + scope);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    rc = ExecuteAll(conn,
                    L"update category_litera set is_removed = '1', local_modify_time = now() where "
                    L"category_litera_id = " +
                        Sql::Text(conn, itemId) + scope);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Handles each id by itself, so one failure does not stop the rest. The code returned is that of
// the last id, and an empty list gives 0.
int DBClient::DeleteMultiRecycleItem(const std::vector<std::wstring>& itemIds, const std::wstring& vunId,
                                     const std::wstring& user) {
    int rc = 0;
    for (const std::wstring& id : itemIds) rc = DeleteRecycleItem(id, vunId, user);
    return rc;
}

// Purges recycled folders and links of the user across every vun, since there is no vun_id
// condition. Notes carry their own flags in note_content and are left alone. A failure on the
// folders returns before the links are updated.
int DBClient::DeleteAllInRecycleBin(const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    for (const Sql& table : {Sql(L"category"), Sql(L"category_litera")}) {
        int rc = ExecuteAll(conn, Sql(L"update ") + table +
                                      L" set is_removed = '1', local_modify_time = now() where user_id = " +
                                      Sql::Text(conn, user) + L" and is_recycled = '1'");
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }
    return 0;
}

// Unlike the listing of folders and links, an empty result is reported as DB_ERR_ROW_NOT_FOUND. A
// caller that only wants to show the bin has to accept that code as "no notes".
int DBClient::GetMultiRecycleNoteInfo(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                      const std::wstring& user, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select * from note_content where vun_id = " + Sql::Text(conn, vunId) +
                                               L" and user_id = " + Sql::Text(conn, user) + L" and" + kInBin + L"and" +
                                               kNoteKinds);
    if (!rs) return rs.Code();
    if (rs->Rows() == 0) {
        CXLOG_MSG(L"没有查询到结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return DB_ERR_ROW_NOT_FOUND;
    }
    storage_detail::MapNoteRows(*rs, out, mask);
    return 0;
}

// Lists recycled notes across the vuns of a user. The conditions on c drop notes whose vun is
// recycled, removed or absent, because a null never equals 0, in spite of the left join. A note
// without a literature row stays in.
int DBClient::GetMultiRecycleNoteInfoEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& user,
                                        unsigned sortKind, int descending, int mask) {
    // The condition is passed as a function of the connection because Sql::Text needs one and this
    // method opens none itself.
    auto where = [&](MYSQL* conn) {
        return L" n.user_id = " + Sql::Text(conn, user) +
               L" and n.is_removed = '0' and n.is_recycled = 1 and n.type_id <> 10 and n.type_id <> 2 "
               L"and c.is_recycled = 0 and c.is_removed = 0 ";
    };
    return ReadGroupedNotes(out,
                            L"from note_content n left join litera_info l on n.literature_id = l.literature_id "
                            L"left join vun_info c on n.vun_id = c.vun_id",
                            where, sortKind, descending, mask);
}

// Reads one recycled note and demands exactly one match: zero rows and two rows both end in
// DB_ERR_ROW_NOT_FOUND. out is assigned on success only.
int DBClient::GetRecycleNoteInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId, const std::wstring& user,
                                 const std::wstring& noteId, int mask) {
    std::vector<std::shared_ptr<SNoteInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs =
            storage_detail::Select(conn, L"select * from note_content where note_id = " + Sql::Text(conn, noteId) +
                                             L" and vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " +
                                             Sql::Text(conn, user) + L" and is_recycled = '1' and" + kNoteKinds);
        if (!rs) return rs.Code();
        if (rs->Rows() == 1) storage_detail::MapNoteRows(*rs, rows, mask);
    }
    if (rows.size() != 1) {
        CXLOG_MSG(L"没有查询到结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return DB_ERR_ROW_NOT_FOUND;
    }
    out = rows.front();
    return 0;
}

// Counts recycled notes, in one vun or, with an empty vunId, in all vuns of the user that are
// neither recycled nor removed. The filters follow those of the two note listings, so the numbers
// agree with them. No notes gives a count of 0, not an error.
int DBClient::GetRecycleNoteNum(int& count, const std::wstring& vunId, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql;
    if (vunId.empty()) {
        sql = L"select n.note_id from note_content n join vun_info c on n.vun_id = c.vun_id where n.user_id = " +
              Sql::Text(conn, user) +
              L" and n.is_recycled = '1' and n.is_removed = '0' and n.type_id <> 10 and n.type_id <> 2 "
              L"and c.is_recycled = 0 and c.is_removed = 0";
    } else {
        sql = L"select note_id from note_content where vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " +
              Sql::Text(conn, user) + L" and" + kInBin + L"and" + kNoteKinds;
    }
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    count = static_cast<int>(rs->Rows());
    return 0;
}

// Purges a note by its id alone; the other two arguments play no part. A note outside the bin does
// not match and stays as it is. is_modify is set as well, which the purge of folders and links
// does not do.
int DBClient::DeleteRecycleNoteInfo(const std::wstring& noteId, const std::wstring& /*unused1*/,
                                    const std::wstring& /*unused2*/) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = ExecuteAll(conn,
                        L"update note_content set is_removed = '1', local_modify_time = now(), is_modify = 1 "
                        L"where note_id = " +
                            Sql::Text(conn, noteId) + L" and is_recycled = '1'");
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

namespace {
// Reads the direct children of one folder; state is the complete condition on the bin flags.
// Sorting by category_id after create_time keeps the order fixed for folders created at the same
// moment.
int ReadFolders(std::vector<std::shared_ptr<SLiteratureFolder>>& out, const std::wstring& vunId,
                const std::wstring& parentId, const Sql& state, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, Sql(L"select * from category where ") + state + L" and parent_id = " +
                                               Sql::Text(conn, parentId) + L" and vun_id = " + Sql::Text(conn, vunId) +
                                               L" order by create_time, category_id");
    if (!rs) return rs.Code();
    // out may already hold folders of an earlier call, so the mask is set from this index on and
    // theirs is kept.
    size_t before = out.size();
    storage_detail::MapCategoryRows(*rs, out);
    for (size_t i = before; i < out.size(); ++i) out[i]->nMask = mask;
    return 0;
}
}  // namespace

// Leaves out the bin. Checking is_recycled is enough for folders purged by the methods above, as
// they set is_removed on recycled rows only.
int DBClient::GetLiteratureFolder(std::vector<std::shared_ptr<SLiteratureFolder>>& out, const std::wstring& /*unused*/,
                                  const std::wstring& vunId, const std::wstring& parentId, int mask) {
    return ReadFolders(out, vunId, parentId, L"is_recycled = 0", mask);
}

// Includes live and recycled folders and leaves out purged ones.
int DBClient::GetChildFolderInfosContainRecycle(std::vector<std::shared_ptr<SLiteratureFolder>>& out,
                                                const std::wstring& vunId, const std::wstring& parentId) {
    return ReadFolders(out, vunId, parentId, L"is_removed = 0", -1);
}

// Collects the ids of a folder and, if asked, of everything below it, the bin included. The
// folder's own ids come first, then each child with its whole subtree. Nothing here drops
// duplicates, so an id found in two folders is added twice. Failures of the reads are not passed
// on; the result is 0.
int DBClient::CollectLiteratureIdsContainRecycle(std::vector<std::wstring>& out, const std::wstring& vunId,
                                                 const std::wstring& user, const std::wstring& folderId,
                                                 int recursive) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    GetLiteratureOfCategoryContainRecycle(records, vunId, user, folderId, -1, -1);
    for (const auto& r : records) out.push_back(r->sLiterGuid);
    if (!recursive) return 0;
    std::vector<std::shared_ptr<SLiteratureFolder>> children;
    GetChildFolderInfosContainRecycle(children, vunId, folderId);
    for (const auto& child : children) {
        // A folder listed as its own child would make the recursion endless, so it is skipped, as
        // is a child without an id.
        if (child->sCategoryGuid.empty() || child->sCategoryGuid == folderId) continue;
        CollectLiteratureIdsContainRecycle(out, vunId, user, child->sCategoryGuid, 1);
    }
    return 0;
}

// Turns name into a free name among the live siblings by adding a number one above the highest in
// use. With "A" and the siblings "A-还原1" and "A-还原3" the result is "A-还原4"; the gap at 2 is not
// filled. Without numbered siblings it is "A-还原1". If the siblings cannot be read, name is
// unchanged.
int DBClient::MakeRestoreFolderName(std::wstring& name, const std::wstring& vunId, const std::wstring& unused,
                                    const std::wstring& parentId) {
    std::wstring base = (name.empty() ? std::wstring(L"新建文献夹") : name + L"-还原");
    std::vector<std::shared_ptr<SLiteratureFolder>> siblings;
    int rc = GetLiteratureFolder(siblings, unused, vunId, parentId, 1);
    if (rc != 0) return rc;
    unsigned long long highest = 0;
    for (const auto& f : siblings) {
        const std::wstring& n = f->sCategoryName;
        // Only names that go on after base can carry a number, so a sibling named exactly like
        // base does not count.
        if (n.size() <= base.size() || n.compare(0, base.size(), base) != 0) continue;
        unsigned long long v = 0;
        bool number = true;
        for (size_t i = base.size(); i < n.size() && number; ++i) {
            // Testing v before the multiplication keeps it from overflowing: at most 4294967295 is
            // multiplied, which gives 42949672959 at the highest. One character that is not a
            // digit, as in "A-还原1b", disqualifies the whole name.
            if (n[i] < L'0' || n[i] > L'9' || v > 0xFFFFFFFFull) number = false;
            else v = v * 10 + static_cast<unsigned>(n[i] - L'0');
        }
        // The limit is needed again here because the last digit can pass it: "4294967296" gets
        // through the loop, as v was 429496729 before that digit, and is rejected now. So highest
        // + 1 always fits.
        if (number && v > highest && v <= 0xFFFFFFFFull) highest = v;
    }
    name = base + std::to_wstring(highest + 1);
    return 0;
}
