// Folders (category): creation, paths of names, reads, the sub-folder walk, availability,
// the recycle bin, counts and updates; and the next recycle id.

#include <mysql.h>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

using storage_detail::MapCategoryRows;

using storage_detail::kMaxFolderDepth;

// Keeps the folder tree in the rows of category, where parent_id names the folder above and a top
// folder's parent is empty or the unit's GUID. GetCategoryFullPath, CategoryAvailableOnce and
// IsInFolderSubtree climb that chain, and GetAllSubCategorys descends it; each keeps a set of the
// ids it has met, so a chain that loops still ends. AddCategory and UpdateCategory ask
// IsCategoryNameExist before they write. DeleteCategory only marks a row, with a number from
// GetMaxRecycleId and the path the folder had. Ids found removed are kept in m_removedCategories
// under m_removedLock, which spares later availability checks a query.
int DBClient::IsCategoryNameExist(const std::wstring& name, const std::wstring& vunId, const std::wstring& user,
                                  const std::wstring& parentId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // A name is taken only among folders of the same parent, unit and user. Recycled folders do
    // not hold on to theirs, so a new folder may reuse the name of one in the recycle bin.
    Sql sql = L"select count(*) from category where" + Sql::Equal(conn, L"category_name", name) + L"and" +
              Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"parent_id", parentId) + L"and" +
              Sql::Equal(conn, L"user_id", user) + L"and is_recycled = 0";
    int rc = ZyMysqlQuery(conn, sql);
    if (rc != 0) {
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"ZyMysqlQuery() Error, %s\n", err.c_str());
        return rc;
    }
    MYSQL_RES* res = mysql_store_result(conn);
    if (!res) {
        std::wstring err = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", err.c_str());
        return 0;
    }
    int count = 0;
    {
        // The inner block ends the ResultSet before DrainResults goes on with the same connection.
        storage_detail::ResultSet rs(res);
        if (rs.Next()) rs.Int(0, count);
    }
    DrainResults(conn);
    // A free name gives 0 and a taken one an error code, so callers can hand any nonzero result
    // straight on.
    return count >= 1 ? DB_ERR_FOLDER_NAME_EXISTS : 0;
}

// Folders and links draw their recycle numbers from one series, so the next number must exceed the
// highest in both tables. With 7 in category and 4 in category_litera, a is 8, b is 5 and the
// result is 8.
int DBClient::GetMaxRecycleId(int& recycleId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // max() over no rows is NULL, and so is NULL+1. The starting value 1 is what counts for a
    // table with nothing recycled.
    int a = 1, b = 1;
    {
        auto rs = storage_detail::Select(conn, L"SELECT max(recycle_id)+1  FROM category where is_recycled = '1'");
        if (!rs) return rs.Code();
        if (rs->Next()) rs->Int(0, a);
    }
    {
        auto rs =
            storage_detail::Select(conn, L"SELECT max(recycle_id)+1 FROM category_litera where is_recycled = '1'");
        if (!rs) return rs.Code();
        if (rs->Next()) rs->Int(0, b);
    }
    recycleId = a > b ? a : b;
    return 0;
}

// The unit comes from vunId and not from the folder object, whose sVunGuid is neither read nor set
// here.
int DBClient::AddCategory(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunId,
                          const std::wstring& user) {
    if (!folder) return DB_ERR_BAD_PARAMETER;
    int rc = IsCategoryNameExist(folder->sCategoryName, vunId, user, folder->sParentGuid);
    if (rc != 0) return rc;
    // Replaces any GUID the object came with, and the new one stays in it even when the insert
    // fails.
    folder->sCategoryGuid = CreateGuidString();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"category", CSqlBuilder::kInsert);
    b.AddColumn(L"category_id", Sql::Text(conn, folder->sCategoryGuid));
    b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
    b.AddColumn(L"user_id", Sql::Text(conn, user));
    b.AddColumn(L"category_name", Sql::Text(conn, folder->sCategoryName));
    b.AddColumn(L"parent_id", Sql::Text(conn, folder->sParentGuid));
    b.AddColumn(L"local_modify_time", Sql(L"now()"));
    b.AddColumn(L"is_modify", 1);
    b.AddColumn(L"is_recycled", 0);
    b.AddColumn(L"is_removed", 0);
    // A time given by the caller is kept, which matters for display order: GetVunCategoryTree
    // sorts by create_time.
    if (folder->sCreateTime.empty())
        b.AddColumn(L"create_time", Sql(L"now()"));
    else
        b.AddColumn(L"create_time", Sql::Text(conn, folder->sCreateTime));
    rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::GetCategoryFullPath(std::wstring& path, const std::wstring& vunId, const std::wstring& user,
                                  const std::wstring& folderId, int countRecycled, int withVunName, int withOwnName) {
    (void)user;
    if (folderId.empty()) return DB_ERR_FOLDER_NOT_FOUND;
    int result = 0;
    bool walked = true;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        std::wstring current = folderId;
        std::set<std::wstring> seen;  // a parent chain that comes back ends the walk
        // Ends at a top folder, whose parent is empty or the unit, or at an id met before. The
        // insert stands last in the condition, so the unit's GUID never enters seen.
        while (!current.empty() && current != vunId && seen.insert(current).second) {
            Sql sql = L"select parent_id, category_name from category where category_id = " + Sql::Text(conn, current) +
                      L" and vun_id = " + Sql::Text(conn, vunId);
            // With countRecycled 0 a recycled folder gives no row, and the walk stops below it.
            // That counts as a normal end: the names found so far are kept and the unit's name may
            // still go in front.
            if (!countRecycled) sql += L" and is_recycled = 0";
            MYSQL_RES* res = nullptr;
            unsigned storeErr = 0;
            int rc = storage_detail::QueryStore(conn, sql, res, storeErr);
            if (rc == -1) {
                std::wstring err = storage_detail::MysqlError(conn);
                CXLOG_MSG(L"mysql_store_result() Error, %s\n", err.c_str());
                walked = false;
                break;
            }
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                result = rc;
                walked = false;
                break;
            }
            storage_detail::ResultSet rs(res);
            if (!rs.Next()) break;
            if (current != folderId || withOwnName) path = rs.Text(1) + L"\\" + path;
            current = rs.Text(0);
        }
    }
    // The unit's name is put in front only after a walk that met no database error; otherwise it
    // would stand directly before a folder that may lie deeper.
    if (walked && withVunName) {
        std::wstring name;
        GetVunName(vunId, name);
        path = name + L"\\" + path;
    }
    return result;
}

// Finds recycled and removed folders too, so callers must look at nIsRecycled and nIsRemoved
// themselves, as CategoryAvailableOnce does. On success out points to a new object; the one it
// held before is not written to.
int DBClient::GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& out, const std::wstring& user,
                              const std::wstring& folderId, int mask, int withPath) {
    (void)mask;
    std::vector<std::shared_ptr<SLiteratureFolder>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs =
            storage_detail::Select(conn, L"select * from category where category_id = " + Sql::Text(conn, folderId));
        if (!rs) return rs.Code();
        MapCategoryRows(*rs, rows);
    }
    if (rows.empty()) return DB_ERR_FOLDER_NOT_FOUND;
    out = rows.front();
    out->sCategoryPath.clear();
    // The path asked for leaves out the folder's own name: C below B in unit U gets U\B\. Folders
    // above it count even when recycled.
    if (withPath) GetCategoryFullPath(out->sCategoryPath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 0);
    return 0;
}

// For a top folder parentId is the value stored as its parent, such as the unit's GUID. Recycled
// folders are passed over, and if several rows match, the first one returned is taken.
int DBClient::GetCategoryInfoByFolderName(std::shared_ptr<SLiteratureFolder>& out, const std::wstring& parentId,
                                          const std::wstring& name, const std::wstring& user, int mask) {
    (void)mask;
    std::vector<std::shared_ptr<SLiteratureFolder>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, L"select * from category where category_name = " +
                                                   Sql::Text(conn, name) + L" and parent_id = " +
                                                   Sql::Text(conn, parentId) + L" and is_recycled = 0");
        if (!rs) return rs.Code();
        MapCategoryRows(*rs, rows);
    }
    if (rows.empty()) return DB_ERR_FOLDER_NOT_FOUND;
    out = rows.front();
    out->sCategoryPath.clear();
    GetCategoryFullPath(out->sCategoryPath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 0);
    return 0;
}

// One level of sub-folders, read completely and its connection given back before the caller
// descends (a deep tree never holds more than one connection).
int DBClient::ReadSubCategoryLevel(std::vector<std::wstring>& ids, const std::wstring& parentId,
                                   const std::wstring& vunId, const std::wstring& user, int countRecycled) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // countRecycled picks which flag is tested, not whether one is. Testing is_recycled alone also
    // shuts out removed folders, because DeleteCategory sets is_recycled whenever it sets
    // is_removed.
    Sql sql = L"select category_id from category where vun_id = " + Sql::Text(conn, vunId) + L" and user_id = " +
              Sql::Text(conn, user) + L" and parent_id = " + Sql::Text(conn, parentId) +
              (countRecycled ? Sql(L" and is_removed = 0") : Sql(L" and is_recycled = 0"));
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    while (rs->Next()) ids.push_back(rs->Text(0));
    return 0;
}

// Adds to out without clearing it, and parentId itself is not added as long as the tree has no
// loop. With recursive 0 no id is entered and only the direct sub-folders are listed.
int DBClient::GetAllSubCategorys(std::set<std::wstring>& out, const std::wstring& parentId, const std::wstring& vunId,
                                 const std::wstring& user, int countRecycled, int recursive) {
    std::vector<std::wstring> first;
    int rc = ReadSubCategoryLevel(first, parentId, vunId, user, countRecycled);
    if (rc != 0) return rc;
    // Depth first, each id once: an id met before (a parent chain that loops) is not entered
    // again, and a tree deeper than kMaxFolderDepth is cut there.
    struct Frame {
        std::vector<std::wstring> ids;
        size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({first, 0});
    std::set<std::wstring> entered;
    // The starting folder counts as entered, so a chain that leads back to it is not walked a
    // second time.
    entered.insert(parentId);
    while (!stack.empty()) {
        // f refers into stack, and the push_back below may move the frames. That is why the loop
        // starts over after a push and takes back() anew.
        Frame& f = stack.back();
        if (f.next >= f.ids.size()) {
            stack.pop_back();
            // An exhausted level belongs to the folder at which the frame beneath still points,
            // and next moves on only now. With A holding A1, the frame of A1's children empties
            // first and A1 goes into out; then A1's own frame empties and A follows.
            if (!stack.empty()) out.insert(stack.back().ids[stack.back().next++]);
            continue;
        }
        const std::wstring id = f.ids[f.next];
        // The depth test stands before the insert, so an id met at the depth limit is listed but
        // not marked as entered, and can still be opened when met again higher up.
        if (recursive && static_cast<int>(stack.size()) < kMaxFolderDepth && entered.insert(id).second) {
            std::vector<std::wstring> children;
            ReadSubCategoryLevel(children, id, vunId, user, countRecycled);
            stack.push_back({std::move(children), 0});
            continue;
        }
        out.insert(id);
        ++f.next;
    }
    return 0;
}

bool DBClient::IsCategoryRemovedKnown(const std::wstring& id) {
    std::lock_guard<std::mutex> lock(m_removedLock);
    return m_removedCategories.count(id) != 0;
}

// Put only removed folders or folders of removed units here, never merely recycled ones.
// CategoryAvailableOnce asks this set before it looks at countRecycled, so a recycled folder in it
// would be refused even to callers that count those.
void DBClient::RememberRemovedCategory(const std::wstring& id) {
    std::lock_guard<std::mutex> lock(m_removedLock);
    m_removedCategories.insert(id);
}

// Starts each check with an empty set of ids met. An unavailable folder is a normal answer, with
// return code 0 and available 0; a nonzero code means the question could not be settled.
int DBClient::IsCategoryAvailable(int& available, const std::wstring& folderId, const std::wstring& user,
                                  int countRecycled, int checkVun) {
    std::set<std::wstring> seen;
    return CategoryAvailableOnce(available, folderId, user, countRecycled, checkVun, seen);
}

// The ids already in seen count both as met and towards kMaxFolderDepth, so a set may not be
// carried over from one check to the next.
int DBClient::CategoryAvailableOnce(int& available, const std::wstring& startId, const std::wstring& user,
                                    int countRecycled, int checkVun, std::set<std::wstring>& seen) {
    // The walk up the tree as a loop: each level decides or hands over to its parent.
    std::wstring folderId = startId;
    bool firstLevel = true;
    for (;;) {
        available = 1;
        if (!seen.insert(folderId).second || static_cast<int>(seen.size()) > kMaxFolderDepth) {
            available = 0;  // a parent chain that comes back to itself leads nowhere
            return 0;
        }
        if (IsCategoryRemovedKnown(folderId)) {
            available = 0;
            return 0;
        }
        std::shared_ptr<SLiteratureFolder> folder;
        int rc = GetCategoryInfo(folder, user, folderId, -1, 0);
        if (rc == DB_ERR_FOLDER_NOT_FOUND && firstLevel) {
            // The GUID of one of the user's units: the folder of the records at its top, there
            // while the unit is.
            std::shared_ptr<SVunInfo> vun;
            rc = GetVun(vun, folderId, user, -1, 1);
            if (rc == DB_ERR_VUN_NOT_FOUND || (rc == 0 && !vun)) {
                available = 0;
                return 0;
            }
            if (rc != 0) return rc;
            if (vun->nIsRemoved != 0 || (!countRecycled && vun->nIsRecycled != 0)) available = 0;
            return 0;
        }
        // Above the first level a missing row means that the chain of parents is broken, so the
        // folder cannot be reached from its unit. At the first level this case has already been
        // settled as a unit's GUID.
        if (rc == DB_ERR_FOLDER_NOT_FOUND) {
            available = 0;
            return 0;
        }
        if (rc != 0) return rc;
        if (folder->nIsRemoved != 0) {
            // Remembers the folder of this level, which may be an ancestor of startId. A later
            // check from another folder below it stops here without reading its row again.
            RememberRemovedCategory(folderId);
            available = 0;
            return 0;
        }
        if (!countRecycled && folder->nIsRecycled != 0) {
            available = 0;
            return 0;
        }
        // The unit is looked up once, for the starting folder, and not again for its ancestors.
        // This catches folders whose own rows are in order while their whole unit is recycled or
        // removed.
        if (firstLevel && checkVun) {
            std::shared_ptr<SVunInfo> vun;
            rc = GetVun(vun, folder->sVunGuid, user, -1, 1);
            if (rc == DB_ERR_VUN_NOT_FOUND) {
                available = 0;
                return 0;
            }
            if (rc != 0) return rc;
            if (vun->nIsRemoved != 0) {
                RememberRemovedCategory(folderId);
                available = 0;
                return 0;
            }
            if (!countRecycled && vun->nIsRecycled != 0) {
                available = 0;
                return 0;
            }
        }
        // The top is reached with no level having objected, so available is still the 1 set at the
        // start of this round.
        if (folder->sParentGuid.empty() || folder->sParentGuid == folder->sVunGuid) return 0;
        folderId = folder->sParentGuid;
        firstLevel = false;
    }
}

// Marks this one row and leaves sub-folders and links as they are. They drop out of sight through
// the folder: CategoryAvailableOnce meets it on the way up, and the walk in GetVunCategoryTree
// never gets past it.
int DBClient::DeleteCategory(const std::wstring& folderId, const std::wstring& text, const std::wstring& vunId,
                             const std::wstring& user, int toRecycleBin) {
    (void)text;
    int recycleId = 0;
    int rc = GetMaxRecycleId(recycleId);
    if (rc != 0) return rc;
    std::wstring place;
    // Taken before the update and stored with the row, so it records where the folder lay when it
    // was deleted. The folder's own name is left out.
    rc = GetCategoryFullPath(place, vunId, user, folderId, 1, 1, 0);
    if (rc != 0) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"update category set is_recycled = 1, local_modify_time = now(), category_path = " +
              Sql::Text(conn, place) + L", recycle_id = " + Sql::Number(recycleId);
    if (!toRecycleBin) sql += L", is_removed = 1";
    // A folder already in the recycle bin matches no row, so a second call keeps its first recycle
    // number and path and does not turn it into a removed one.
    sql += L" where category_id = " + Sql::Text(conn, folderId) + L" and is_recycled = 0";
    rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Counts direct sub-folders only. Given a unit's GUID as folderId it counts the folders whose
// parent is that unit.
int DBClient::GetFolderNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId) {
    count = 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs =
        storage_detail::Select(conn, L"select count(*) from category where user_id = " + Sql::Text(conn, user) +
                                         L" and parent_id = " + Sql::Text(conn, folderId) + L" and is_recycled = 0");
    if (!rs) return rs.Code();
    if (rs->Next()) rs->Int(0, count);
    return 0;
}

// Whether candidateParent lies in the subtree of folderId (or is the folder itself).
int DBClient::IsInFolderSubtree(bool& inside, const std::wstring& folderId, const std::wstring& candidateParent,
                                const std::wstring& vunId) {
    inside = false;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    std::wstring current = candidateParent;
    std::set<std::wstring> seen;
    // Climbs from the candidate instead of searching below the folder, which takes one query per
    // level. To move A under C when B lies in A and C in B, current goes C, B, A, and A equals
    // folderId, so inside becomes true.
    while (!current.empty() && current != vunId && seen.insert(current).second) {
        if (current == folderId) {
            inside = true;
            return 0;
        }
        if (static_cast<int>(seen.size()) > kMaxFolderDepth) {
            inside = true;  // a chain this long is broken already: take no part in it
            return 0;
        }
        auto rs = storage_detail::Select(
            conn, L"select parent_id from category where category_id = " + Sql::Text(conn, current));
        if (!rs) return rs.Code();
        // A chain that ends at a missing row has not met the folder, so the answer stays false.
        if (!rs->Next()) return 0;
        current = rs->Text(0);
    }
    // The loop ends at an empty parent, at the unit or at a repeated id. Only the last leaves
    // current filled and different from vunId.
    if (!current.empty() && current != vunId) inside = true;  // came back to a folder met before
    return 0;
}

int DBClient::UpdateCategory(const std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& user) {
    if (!folder) return DB_ERR_BAD_PARAMETER;
    // An empty parent is refused here although the walks accept it as the top. A top folder has to
    // arrive with its unit's GUID as parent.
    if (folder->sParentGuid.empty()) {
        CXLOG_MSG(L"ParentGuid 不能为空");
        return DB_ERR_FOLDER_INCOMPLETE;
    }
    if (folder->sVunGuid.empty()) {
        CXLOG_MSG(L"Vun_id 不能为空");
        return DB_ERR_FOLDER_INCOMPLETE;
    }
    // A parent inside the folder's own subtree would make a cycle that no walk leaves.
    bool inside = false;
    int rc = IsInFolderSubtree(inside, folder->sCategoryGuid, folder->sParentGuid, folder->sVunGuid);
    if (rc != 0) return rc;
    // inside is also true when the new parent's own chain loops or exceeds kMaxFolderDepth, so
    // such a parent is refused too.
    if (inside) {
        CXLOG_MSG(L"ParentGuid lies inside the folder %s", folder->sCategoryGuid.c_str());
        return DB_ERR_BAD_PARAMETER;
    }
    rc = IsCategoryNameExist(folder->sCategoryName, folder->sVunGuid, user, folder->sParentGuid);
    if (rc != 0) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"category", CSqlBuilder::kUpdate, folder->nMask);
    b.AddColumn(L"category_name", Sql::Text(conn, folder->sCategoryName));
    b.AddColumn(L"parent_id", Sql::Text(conn, folder->sParentGuid));
    b.AddColumn(L"vun_id", Sql::Text(conn, folder->sVunGuid));
    b.AddColumn(L"is_modify", 1);
    b.AddColumn(L"local_modify_time", Sql(L"now()"));
    b.AddCondition(L"category_id", Sql::Text(conn, folder->sCategoryGuid));
    // A recycled folder matches no row and stays unchanged. An update that matches nothing is no
    // error in MySQL, so a return of 0 does not prove that a row was changed.
    b.AddCondition(L"is_recycled", 0);
    rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
