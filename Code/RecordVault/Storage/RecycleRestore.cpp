// Putting items of the recycle bin back: units, notes, folders and literature links. Folders
// missing on the way back are made again from the item's folder chain.

#include <mysql.h>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

int RunUpdate(DBClient* db, const DBClient::SqlPart& sql) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = db->ExecuteAll(conn, sql(conn));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// The names of the folders from the top of the unit down to `folderId` (included), read by
// key so that a name holding "\" stays one name. False when the chain does not reach the unit.
bool FolderChainNames(const std::wstring& folderId, const std::wstring& vunId, std::vector<std::wstring>& names) {
    std::vector<std::wstring> upward;
    std::set<std::wstring> seen;
    std::wstring id = folderId;
    while (id != vunId) {
        if (id.empty() || !seen.insert(id).second) return false;
        storage_detail::OperationScope scope;
        if (!scope) return false;
        MYSQL* conn = scope.conn();
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        if (storage_detail::QueryStore(
                conn, L"select category_name, parent_id from category where category_id = " + Sql::Text(conn, id), res,
                storeErr) != 0)
            return false;
        storage_detail::ResultSet rs(res);
        if (!rs.Next()) return false;
        upward.push_back(rs.Text(0));
        id = rs.Text(1);
    }
    names.assign(upward.rbegin(), upward.rend());
    return true;
}

// The components of a stored path after the unit name ("unit\a\b\" gives a, b).
std::vector<std::wstring> PathComponents(const std::wstring& path) {
    std::vector<std::wstring> parts;
    size_t start = path.find(L'\\');
    if (start == std::wstring::npos) return parts;
    ++start;
    for (size_t end; (end = path.find(L'\\', start)) != std::wstring::npos; start = end + 1)
        parts.push_back(path.substr(start, end - start));
    return parts;
}

}  // namespace

int DBClient::RestoreRecycleVun(const std::wstring& vunId, const std::wstring& user) {
    storage_detail::OperationScope scope;
    if (!scope) {
        CXLOG_MSG(L"RestoreRecycleVun获取mysql连接失败！");
        return DB_ERR_NO_CONNECTION;
    }
    MYSQL* conn = scope.conn();
    int rc =
        ExecuteAll(conn, L"update vun_info set is_recycled = '0' ,local_modify_time = now() ,is_modify = '1' where" +
                             Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::RestoreRecycleNoteInfo(const std::wstring& noteId, const std::wstring& vunId, const std::wstring& user) {
    return RunUpdate(this, [&](MYSQL* conn) {
        return L"update note_content set is_recycled = '0', is_modify = '1', local_modify_time = now() where" +
               Sql::Equal(conn, L"note_id", noteId) + L"and" + Sql::Equal(conn, L"user_id", user) + L"and" +
               Sql::Equal(conn, L"vun_id", vunId);
    });
}

int DBClient::RestoreAllInRecycleBin(const std::vector<int>& /*ids*/, const std::wstring& /*a*/,
                                     const std::wstring& /*b*/) {
    return 0;
}

int DBClient::IsRecycleLiteraExist(int& count, const std::wstring& folderId, const std::wstring& literatureId,
                                   const std::wstring& vunId, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select count(*) from category_litera where" + Sql::Equal(conn, L"category_id", folderId) + L"and" +
                  Sql::Equal(conn, L"literature_id", literatureId) + L"and" + Sql::Equal(conn, L"vun_id", vunId) +
                  L"and" + Sql::Equal(conn, L"user_id", user) + L"and is_recycled = 0 and is_removed = 0");
    if (!rs) return rs.Code();
    count = 0;
    if (rs->Next()) rs->Int(0, count);
    return 0;
}

int DBClient::RestoreRecycleItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const std::wstring& itemId,
                                 const std::wstring& vunId, const std::wstring& user) {
    auto item = std::make_shared<STrash>();
    int rc = GetRecycleInfoFromCategory(item, vunId, user, itemId, -1);
    if (rc != 0) return rc;
    if (item->sCategoryGuid.empty()) {
        rc = GetRecycleInfoFromLitera(item, vunId, user, itemId, -1);
        if (rc != 0) return rc;
    }
    if (item->sCategoryGuid.empty()) return -1;
    return item->nType == 0 ? RestoreRecycleFolderItem(made, itemId, vunId, user)
                            : RestoreRecycleLiteraItem(made, itemId, vunId, user);
}

int DBClient::RestoreWalk(std::vector<std::shared_ptr<SLiteratureFolder>>& made, const STrash& item,
                          const std::wstring& vunId, const std::wstring& user, std::wstring& parent) {
    std::vector<std::wstring> names;
    bool byKeys = false;
    if (item.nType == 0) {
        std::shared_ptr<SLiteratureFolder> own;
        if (GetCategoryInfo(own, user, item.sCategoryGuid, -1, 0) == 0 && own)
            byKeys = FolderChainNames(own->sParentGuid, vunId, names);
    } else {
        byKeys = FolderChainNames(item.sCategoryGuid, vunId, names);
    }
    if (!byKeys) names = PathComponents(item.sPath);

    parent = vunId;
    for (const std::wstring& name : names) {
        int rc = IsCategoryNameExist(name, vunId, user, parent);
        if (rc == DB_ERR_FOLDER_NAME_EXISTS) {
            std::shared_ptr<SLiteratureFolder> found;
            if (GetCategoryInfoByFolderName(found, parent, name, user, -1) == 0 && found) parent = found->sCategoryGuid;
        } else if (rc == 0) {
            auto folder = std::make_shared<SLiteratureFolder>();
            folder->nMask = -1;
            folder->sCategoryName = name;
            folder->sParentGuid = parent;
            folder->sVunGuid = vunId;
            if (AddCategory(folder, vunId, user) != 0) continue;
            auto task = std::make_shared<TaskUpload>();
            task->nOperationType = 0;
            task->sTableName = L"category";
            task->sGuid = folder->sCategoryGuid;
            task->sUserId = user;
            task->sVunGuid = vunId;
            AddWebSyncTask(task);
            std::shared_ptr<SLiteratureFolder> back;
            if (GetCategoryInfo(back, user, folder->sCategoryGuid, -1, 1) == 0 && back) made.push_back(back);
            parent = folder->sCategoryGuid;
        }
    }
    return 0;
}

int DBClient::RestoreRecycleFolderItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made,
                                       const std::wstring& itemId, const std::wstring& vunId,
                                       const std::wstring& user) {
    auto item = std::make_shared<STrash>();
    GetRecycleInfoFromCategory(item, vunId, user, itemId, -1);
    if (item->sCategoryGuid.empty() || item->sPath.empty()) return -1;
    std::wstring parent;
    RestoreWalk(made, *item, vunId, user, parent);

    std::shared_ptr<SLiteratureFolder> own;
    int rc = GetCategoryInfo(own, user, itemId, -1, 0);
    if (rc != 0) return rc;
    if (!own) return DB_ERR_FOLDER_NOT_FOUND;
    rc = IsCategoryNameExist(own->sCategoryName, vunId, user, parent);
    std::wstring newName;
    if (rc == DB_ERR_FOLDER_NAME_EXISTS) {
        // Numbered among the folders of the place it goes back to, so the name is free there.
        newName = own->sCategoryName;
        rc = MakeRestoreFolderName(newName, vunId, user, parent);
        if (rc != 0) return rc;
    } else if (rc != 0) {
        return rc;
    }
    return RunUpdate(this, [&](MYSQL* conn) {
        Sql sql = L"update category set is_recycled = '0' ,local_modify_time = now() ,is_modify = '1'," +
                  Sql::Equal(conn, L"parent_id", parent);
        if (!newName.empty()) sql += L"," + Sql::Equal(conn, L"category_name", newName);
        return sql + L"where" + Sql::Equal(conn, L"category_id", itemId) + L"and" + Sql::Equal(conn, L"user_id", user);
    });
}

int DBClient::RestoreRecycleLiteraItem(std::vector<std::shared_ptr<SLiteratureFolder>>& made,
                                       const std::wstring& itemId, const std::wstring& vunId,
                                       const std::wstring& user) {
    auto item = std::make_shared<STrash>();
    GetRecycleInfoFromLitera(item, vunId, user, itemId, -1);
    if (item->sCategoryGuid.empty() || item->sPath.empty()) return -1;
    std::wstring parent;
    RestoreWalk(made, *item, vunId, user, parent);

    int count = 0;
    int rc = IsRecycleLiteraExist(count, parent, item->sLiterGuid, vunId, user);
    if (rc != 0) return rc;
    if (count > 0) {
        rc = RunUpdate(this, [&](MYSQL* conn) {
            return L"update category_litera set is_removed = '1' ,recycle_id = '-1' ,local_modify_time = now() "
                   L",is_modify = '1' where" +
                   Sql::Equal(conn, L"category_litera_id", itemId) + L"and" + Sql::Equal(conn, L"user_id", user);
        });
        return rc != 0 ? rc : DB_ERR_LITERATURE_EXISTS;
    }
    return RunUpdate(this, [&](MYSQL* conn) {
        Sql sql =
            L"update category_litera set is_recycled = '0' ,recycle_id = NULL ,local_modify_time = now() "
            L",is_modify = '1'";
        if (parent != item->sCategoryGuid) sql += L"," + Sql::Equal(conn, L"category_id", parent);
        return sql + L"where" + Sql::Equal(conn, L"category_litera_id", itemId) + L"and" +
               Sql::Equal(conn, L"user_id", user);
    });
}
