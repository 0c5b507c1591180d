// Folder links (category_litera): literature put into folders, the folders of a literature and
// the literature of a folder or a whole unit.

#include <cwctype>
#include <set>
#include <unordered_map>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

// Ties literature to folders through the rows of category_litera and reads those ties in both
// directions. A method that needs more than its own query collects the rows first and leaves the
// block of its OperationScope. Only then does it call GetCategoryFullPath or IsCategoryAvailable,
// which open scopes of their own. The lists of folders pass through IsCategoryAvailable because a
// link row says nothing about the state of the folders above it. The set
// m_literatureWithoutFolders, guarded by m_noFolderLock, remembers literature found to have no
// folder. GetUserAllContainedCategory fills and asks it, and AddCategoryLitera takes an id out
// once its link is stored.
int DBClient::AddCategoryLitera(std::wstring& linkId, const std::wstring& vunId, const std::wstring& folderId,
                                const std::wstring& user, const std::wstring& literatureId) {
    // The key is made before the connection is taken, so linkId holds a new GUID even when the
    // insert fails. Only the return code tells whether the row exists.
    linkId = CreateGuidString();
    storage_detail::RememberNewKey(linkId);
    int rc;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        CSqlBuilder b(L"category_litera", CSqlBuilder::kInsert);
        b.AddColumn(L"category_litera_id", Sql::Text(conn, linkId));
        b.AddColumn(L"category_id", Sql::Text(conn, folderId));
        b.AddColumn(L"literature_id", Sql::Text(conn, literatureId));
        b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
        b.AddColumn(L"user_id", Sql::Text(conn, user));
        b.AddColumn(L"local_modify_time", Sql(L"now()"));
        b.AddColumn(L"is_recycled", 0);
        b.AddColumn(L"is_removed", 0);
        b.AddColumn(L"is_modify", 1);
        rc = ExecuteAll(conn, b.ToSql());
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }
    // Without this, GetUserAllContainedCategory would go on answering with no folders for a
    // literature it had remembered as having none.
    ForgetLiteratureWithoutFolders(literatureId);
    return 0;
}

// Returns 0 whether or not a link exists; the answer is in linkId, which is left as it came in
// when no row matches. A caller has to pass it in empty to tell the two apart.
int DBClient::CategoryLiteraExist(const std::wstring& literatureId, const std::wstring& folderId, std::wstring& linkId,
                                  int countRecycled) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"select category_litera_id from category_litera where category_id = " + Sql::Text(conn, folderId) +
              L" and literature_id = " + Sql::Text(conn, literatureId);
    // A nonzero countRecycled drops both conditions, so removed links match too.
    // GetAllContainedCategory differs here: it leaves removed links out in either case.
    if (!countRecycled) sql += L" and is_recycled = 0 and is_removed = 0";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code();
    if (rs->Next()) rs->TextIfSet(0, linkId);
    return 0;
}

// Takes the most recently modified link of this literature and folder, recycled and removed ones
// included, since the query tests neither flag.
int DBClient::GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                                const std::wstring& literatureId, const std::wstring& folderId) {
    std::vector<std::shared_ptr<SCategoryLiteraInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, L"select * from category_litera where category_id = " +
                                                   Sql::Text(conn, folderId) + L" and literature_id = " +
                                                   Sql::Text(conn, literatureId) +
                                                   L" order by local_modify_time desc limit 1");
        if (!rs) return rs.Code();
        storage_detail::MapCategoryLiteraRows(*rs, rows, false);
    }
    if (rows.empty()) return DB_ERR_ROW_NOT_FOUND;
    // An object the caller passed in is overwritten in place, so other holders of the same pointer
    // see the new values. When no row is found, out is left untouched.
    if (!out) out = std::make_shared<SCategoryLiteraInfo>();
    *out = *rows.front();
    // GetCategoryFullPath puts its names in front of whatever the string holds, so it must start
    // empty. For folder B below A in unit U the three flags give U\A\B\. A failure there does not
    // change the return code 0.
    out->sLiteraturePath.clear();
    GetCategoryFullPath(out->sLiteraturePath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 1);
    return 0;
}

// Finds the link by its own key, so the folder and unit used for the path come from the row and
// not from the caller. Recycled and removed links are found here as well.
int DBClient::GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                                const std::wstring& linkId) {
    std::vector<std::shared_ptr<SCategoryLiteraInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs =
            storage_detail::Select(conn, L"select * from category_litera where category_litera_id = " +
                                             Sql::Text(conn, linkId) + L" order by local_modify_time desc limit 1");
        if (!rs) return rs.Code();
        storage_detail::MapCategoryLiteraRows(*rs, rows, true);
    }
    if (rows.empty()) return DB_ERR_ROW_NOT_FOUND;
    if (!out) out = std::make_shared<SCategoryLiteraInfo>();
    *out = *rows.front();
    out->sLiteraturePath.clear();
    GetCategoryFullPath(out->sLiteraturePath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 1);
    return 0;
}

// Appends to out without clearing it. The query has no distinct, so a folder linked twice to the
// literature appears twice.
int DBClient::GetAllContainedCategory(std::vector<std::wstring>& out, const std::wstring& user,
                                      const std::wstring& literatureId, int countRecycled) {
    std::vector<std::wstring> ids;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql = L"select category_id from category_litera where is_removed = 0";
        if (!countRecycled) sql += L" and is_recycled = 0";
        sql += L" and literature_id = " + Sql::Text(conn, literatureId) + L" and user_id = " + Sql::Text(conn, user);
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    for (const std::wstring& id : ids) {
        int available = 1;
        // The link can be in order while its folder, a folder above it or the unit is not, hence
        // the check per id. A check that fails with an error leaves available at 1, and the folder
        // stays in the list.
        IsCategoryAvailable(available, id, user, countRecycled, 1);
        if (available) out.push_back(id);
    }
    return 0;
}

int DBClient::GetVunAllContainedCategory(std::vector<std::wstring>& out, const std::wstring& vunId,
                                         const std::wstring& user, const std::wstring& literatureId,
                                         int countRecycled) {
    std::vector<std::wstring> ids;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        // A record at the unit's top is filed under the unit's GUID, which has no folder row.
        Sql sql =
            L"select cl.category_id from category_litera cl left join category c on cl.category_id = c.category_id "
            L"where cl.is_removed = 0 and (cl.category_id = cl.vun_id or (c.category_id is not null and "
            L"c.is_removed = 0";
        // Closes the two parentheses left open above. With countRecycled 0 the folder's own
        // recycled test goes inside them, so links filed under the unit itself are not measured by
        // it, while the link's test goes outside and applies to both kinds.
        sql += countRecycled ? Sql(L"))") : Sql(L" and c.is_recycled = 0)) and cl.is_recycled = 0");
        sql += L" and cl.literature_id = " + Sql::Text(conn, literatureId) + L" and cl.vun_id = " +
               Sql::Text(conn, vunId) + L" and cl.user_id = " + Sql::Text(conn, user);
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    // The join has judged only the folder itself. This check climbs further, so with countRecycled
    // 0 a folder below a recycled parent drops out here.
    for (const std::wstring& id : ids) {
        int available = 1;
        IsCategoryAvailable(available, id, user, countRecycled, 1);
        if (available) out.push_back(id);
    }
    return 0;
}

// Takes m_noFolderLock itself, so a caller must not hold it: std::mutex is not recursive. Erasing
// an id that is not in the set does nothing.
void DBClient::ForgetLiteratureWithoutFolders(const std::wstring& literatureId) {
    std::lock_guard<std::mutex> lock(m_noFolderLock);
    m_literatureWithoutFolders.erase(literatureId);
}

int DBClient::GetUserAllContainedCategory(std::vector<std::pair<std::wstring, std::wstring>>& out,
                                          const std::wstring& user, const std::wstring& literatureId,
                                          int countRecycled) {
    {
        std::lock_guard<std::mutex> lock(m_noFolderLock);
        // The set is filled by searches that count recycled rows. A search with countRecycled 0
        // only adds conditions, so it could not find more, and one set serves both kinds.
        if (m_literatureWithoutFolders.count(literatureId)) return 0;
    }
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql =
            L"select cl.category_id, cl.vun_id from category_litera cl join vun_info v on cl.vun_id = v.vun_id "
            L"where cl.is_removed = 0 and v.is_removed = 0";
        if (!countRecycled) sql += L" and cl.is_recycled = 0 and v.is_recycled = 0";
        sql +=
            L" and cl.literature_id = " + Sql::Text(conn, literatureId) + L" and cl.user_id = " + Sql::Text(conn, user);
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        while (rs->Next()) rows.emplace_back(rs->Text(0), rs->Text(1));
    }
    size_t before = out.size();
    for (const auto& row : rows) {
        int available = 1;
        int rc = IsCategoryAvailable(available, row.first, user, countRecycled, 1);
        // An error ends the call before the literature can be remembered as having no folder.
        // Pairs appended earlier stay in out.
        if (rc != 0) return rc;
        if (available) out.push_back(row);
    }
    // out may come in with entries, so growth is tested, not emptiness: 2 pairs before and 2 after
    // mean nothing was found. The result is remembered only when recycled rows were counted, since
    // a literature whose links are merely recycled still has folders for such a search.
    if (countRecycled && out.size() == before) {
        std::lock_guard<std::mutex> lock(m_noFolderLock);
        m_literatureWithoutFolders.insert(literatureId);
    }
    return 0;
}

// A literature linked twice to the folder counts once, and links in sub-folders are not counted.
// count is 0 on an error return.
int DBClient::GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId) {
    count = 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select count(distinct literature_id) from category_litera where user_id = " + Sql::Text(conn, user) +
                  L" and category_id = " + Sql::Text(conn, folderId) + L" and is_recycled = 0");
    if (!rs) return rs.Code();
    if (rs->Next()) rs->Int(0, count);
    return 0;
}

// out and counts run in parallel: counts[i] belongs to out[i]. Both are cleared at the start and
// filled only after the last query, so an error return leaves them empty.
int DBClient::GetVunCategoryTree(std::vector<std::shared_ptr<SLiteratureFolder>>& out, std::vector<int>& counts,
                                 const std::wstring& vunId, const std::wstring& user) {
    out.clear();
    counts.clear();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qVun = Sql::Text(conn, vunId);
    std::vector<std::shared_ptr<SLiteratureFolder>> folders;
    {
        auto rs = storage_detail::Select(
            conn, L"select * from category where is_recycled = 0 and vun_id = " + qVun + L" order by create_time, category_id");
        if (!rs) return rs.Code();
        storage_detail::MapCategoryRows(*rs, folders);
    }
    // Counted per folder row, so each count goes to the folder's own key whatever the case of
    // the key its links hold; the unit's folders first, then their links through the folder
    // index (never a scan of every link).
    std::unordered_map<std::wstring, int> linked;
    {
        auto rs = storage_detail::Select(
            conn, L"select c.category_id, count(distinct l.literature_id) from category c straight_join category_litera l "
                  L"on l.category_id = c.category_id where c.vun_id = " +
                      qVun + L" and c.is_recycled = 0 and l.user_id = " + Sql::Text(conn, user) +
                      L" and l.is_recycled = 0 group by c.category_id");
        if (!rs) return rs.Code();
        while (rs->Next()) {
            int n = 0;
            if (rs->Int(1, n)) linked[rs->Text(0)] = n;
        }
    }
    // Only the folders a walk down from the unit reaches: a folder below a recycled one is left
    // out with it (keys compare without case, as the statements compare them).
    auto key = [](const std::wstring& guid) {
        std::wstring k = guid;
        for (wchar_t& ch : k) ch = static_cast<wchar_t>(std::towupper(ch));
        return k;
    };
    std::unordered_map<std::wstring, std::vector<size_t>> children;
    // Indexes are stored, not pointers, so that the same number leads to the folder, to its
    // reached flag and back to the query's order.
    for (size_t i = 0; i < folders.size(); ++i) children[key(folders[i]->sParentGuid)].push_back(i);
    std::vector<bool> reached(folders.size(), false);
    // With A below the unit, B below A, and C below a recycled R, children maps the unit to A, A
    // to B and R to C. The walk opens the unit, A and B; R was never read, so nothing opens its
    // entry and C stays unreached.
    std::vector<std::wstring> open{key(vunId)};
    while (!open.empty()) {
        auto found = children.find(open.back());
        open.pop_back();
        if (found == children.end()) continue;
        for (size_t i : found->second) {
            if (reached[i]) continue;
            reached[i] = true;
            open.push_back(key(folders[i]->sCategoryGuid));
        }
    }
    // Goes by the order of the query, create_time and then key, not by that of the walk, so a
    // folder can stand before its parent in out.
    for (size_t i = 0; i < folders.size(); ++i) {
        if (!reached[i]) continue;
        folders[i]->nMask = -1;
        auto found = linked.find(folders[i]->sCategoryGuid);
        counts.push_back(found == linked.end() ? 0 : found->second);
        // The move comes last because it leaves folders[i] null, and the count lookup still needs
        // its GUID. A folder without links has no row in linked and gets 0.
        out.push_back(std::move(folders[i]));
    }
    return 0;
}
