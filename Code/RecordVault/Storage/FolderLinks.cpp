// Folder links (category_litera): literature put into folders, the folders of a literature and
// the literature of a folder or a whole unit.

#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"

using storage_detail::Quote;

namespace {
bool IsBuiltIn(const std::wstring& vunId) { return vunId == kTempReadVun || vunId == kBrowserImportVun; }
}  // namespace

int DBClient::AddCategoryLitera(std::wstring& linkId, const std::wstring& vunId, const std::wstring& folderId,
                                const std::wstring& user, const std::wstring& literatureId) {
    linkId = CreateGuidString();
    int rc;
    {
        STORAGE_OPERATION();
        CSqlBuilder b(L"category_litera", CSqlBuilder::kInsert);
        b.AddColumn(L"category_litera_id", EscapeString(conn, linkId));
        b.AddColumn(L"category_id", EscapeString(conn, folderId));
        b.AddColumn(L"literature_id", EscapeString(conn, literatureId));
        b.AddColumn(L"vun_id", EscapeString(conn, vunId));
        b.AddColumn(L"user_id", EscapeString(conn, user));
        b.AddColumn(L"local_modify_time", L"now()", -1, 0);
        b.AddColumn(L"is_recycled", 0);
        b.AddColumn(L"is_removed", 0);
        b.AddColumn(L"is_modify", 1);
        rc = ExecuteAll(conn, b.ToSql());
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }
    ForgetLiteratureWithoutFolders(literatureId);
    return 0;
}

int DBClient::CategoryLiteraExist(const std::wstring& literatureId, const std::wstring& folderId, std::wstring& linkId,
                                  int countRecycled) {
    STORAGE_OPERATION();
    std::wstring sql = L"select category_litera_id from category_litera where category_id = " + Quote(conn, folderId) +
                       L" and literature_id = " + Quote(conn, literatureId);
    if (!countRecycled) sql += L" and is_recycled = 0 and is_removed = 0";
    STORAGE_SELECT(conn, sql, rs, static_cast<int>(storeErr));
    if (rs->Next()) rs->TextIfSet(0, linkId);
    return 0;
}

int DBClient::GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                                const std::wstring& literatureId, const std::wstring& folderId) {
    std::vector<std::shared_ptr<SCategoryLiteraInfo>> rows;
    {
        STORAGE_OPERATION();
        STORAGE_SELECT(conn,
                       L"select * from category_litera where category_id = " + Quote(conn, folderId) +
                           L" and literature_id = " + Quote(conn, literatureId) +
                           L" order by local_modify_time desc limit 1",
                       rs, static_cast<int>(storeErr));
        storage_detail::MapCategoryLiteraRows(*rs, rows, false);
    }
    if (rows.empty()) return DB_ERR_ROW_NOT_FOUND;
    if (!out) out = std::make_shared<SCategoryLiteraInfo>();
    *out = *rows.front();
    out->sLiteraturePath.clear();
    GetCategoryFullPath(out->sLiteraturePath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 1);
    return 0;
}

int DBClient::GetCategoryLitera(std::shared_ptr<SCategoryLiteraInfo>& out, const std::wstring& user,
                                const std::wstring& linkId) {
    std::vector<std::shared_ptr<SCategoryLiteraInfo>> rows;
    {
        STORAGE_OPERATION();
        STORAGE_SELECT(conn,
                       L"select * from category_litera where category_litera_id = " + Quote(conn, linkId) +
                           L" order by local_modify_time desc limit 1",
                       rs, static_cast<int>(storeErr));
        storage_detail::MapCategoryLiteraRows(*rs, rows, true);
    }
    if (rows.empty()) return DB_ERR_ROW_NOT_FOUND;
    if (!out) out = std::make_shared<SCategoryLiteraInfo>();
    *out = *rows.front();
    out->sLiteraturePath.clear();
    GetCategoryFullPath(out->sLiteraturePath, out->sVunGuid, user, out->sCategoryGuid, 1, 1, 1);
    return 0;
}

int DBClient::GetAllContainedCategory(std::vector<std::wstring>& out, const std::wstring& user,
                                      const std::wstring& literatureId, int countRecycled) {
    std::vector<std::wstring> ids;
    {
        STORAGE_OPERATION();
        std::wstring sql = L"select category_id from category_litera where is_removed = 0";
        if (!countRecycled) sql += L" and is_recycled = 0";
        sql += L" and literature_id = " + Quote(conn, literatureId) + L" and user_id = " + Quote(conn, user);
        STORAGE_SELECT(conn, sql, rs, static_cast<int>(storeErr));
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    for (const std::wstring& id : ids) {
        int available = 1;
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
        STORAGE_OPERATION();
        std::wstring sql =
            L"select cl.category_id from category_litera cl join category c on cl.category_id = c.category_id "
            L"where cl.is_removed = 0 and c.is_removed = 0";
        if (!countRecycled) sql += L" and cl.is_recycled = 0 and c.is_recycled = 0";
        sql += L" and cl.literature_id = " + Quote(conn, literatureId) + L" and cl.vun_id = " + Quote(conn, vunId) +
               L" and cl.user_id = " + Quote(conn, user);
        STORAGE_SELECT(conn, sql, rs, static_cast<int>(storeErr));
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    for (const std::wstring& id : ids) {
        int available = 1;
        IsCategoryAvailable(available, id, user, countRecycled, 1);
        if (available) out.push_back(id);
    }
    return 0;
}

void DBClient::ForgetLiteratureWithoutFolders(const std::wstring& literatureId) {
    std::lock_guard<std::mutex> lock(m_noFolderLock);
    m_literatureWithoutFolders.erase(literatureId);
}

int DBClient::GetUserAllContainedCategory(std::vector<std::pair<std::wstring, std::wstring>>& out,
                                          const std::wstring& user, const std::wstring& literatureId,
                                          int countRecycled) {
    {
        std::lock_guard<std::mutex> lock(m_noFolderLock);
        if (m_literatureWithoutFolders.count(literatureId)) return 0;
    }
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    {
        STORAGE_OPERATION();
        std::wstring sql =
            L"select cl.category_id, cl.vun_id from category_litera cl join vun_info v on cl.vun_id = v.vun_id "
            L"where cl.is_removed = 0 and v.is_removed = 0";
        if (!countRecycled) sql += L" and cl.is_recycled = 0 and v.is_recycled = 0";
        sql += L" and cl.literature_id = " + Quote(conn, literatureId) + L" and cl.user_id = " + Quote(conn, user);
        STORAGE_SELECT(conn, sql, rs, static_cast<int>(storeErr));
        while (rs->Next()) rows.emplace_back(rs->Text(0), rs->Text(1));
    }
    size_t before = out.size();
    for (const auto& row : rows) {
        int available = 1;
        int rc = IsCategoryAvailable(available, row.first, user, countRecycled, 1);
        if (rc != 0) return rc;
        if (available) out.push_back(row);
    }
    if (countRecycled && out.size() == before) {
        std::lock_guard<std::mutex> lock(m_noFolderLock);
        m_literatureWithoutFolders.insert(literatureId);
    }
    return 0;
}

int DBClient::GetLiteratureOfCategory(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& vunId,
                                      const std::wstring& user, const std::wstring& folderId, int mask1, int mask2) {
    out.clear();
    std::set<std::wstring> folders;
    const bool wholeUnit = !vunId.empty() && !IsBuiltIn(vunId) && folderId.empty();
    if (wholeUnit) {
        std::vector<std::wstring> top;
        {
            STORAGE_OPERATION();
            STORAGE_SELECT(conn,
                           L"select category_id from category where vun_id = " + Quote(conn, vunId) +
                               L" and user_id = " + Quote(conn, user) + L" and is_recycled = 0 and parent_id = " +
                               Quote(conn, vunId),
                           rs, 0);
            while (rs->Next()) top.push_back(rs->Text(0));
        }
        for (const std::wstring& id : top) {
            folders.insert(id);
            GetAllSubCategorys(folders, id, vunId, user, 0, 1);
        }
        if (folders.empty()) return 0;
    }
    STORAGE_OPERATION();
    const std::wstring qUser = Quote(conn, user);
    // Each form reads the distinct literature ids of the links first and then the records by
    // their keys, so the plan never depends on table statistics.
    std::wstring ids;
    if (IsBuiltIn(vunId)) {
        const std::wstring folder = folderId.empty() ? vunId : folderId;
        ids = L"select distinct literature_id from category_litera where vun_id = " + Quote(conn, vunId) +
              L" and category_id = " + Quote(conn, folder) + L" and user_id = " + qUser + L" and is_recycled = 0";
    } else if (!vunId.empty() && !folderId.empty()) {
        ids = L"select distinct cl.literature_id from category_litera cl join category c on cl.category_id = "
              L"c.category_id where cl.vun_id = " + Quote(conn, vunId) + L" and cl.category_id = " +
              Quote(conn, folderId) + L" and cl.user_id = " + qUser + L" and cl.is_recycled = 0 and c.is_recycled = 0";
    } else if (wholeUnit) {
        std::wstring list;
        for (const std::wstring& id : folders) {
            if (!list.empty()) list += L",";
            list += Quote(conn, id);
        }
        ids = L"select distinct literature_id from category_litera where category_id in (" + list +
              L") and is_recycled = 0";
    } else {
        ids = L"select distinct cl.literature_id from category_litera cl join category c on cl.category_id = "
              L"c.category_id where cl.category_id = " + Quote(conn, folderId) + L" and cl.user_id = " + qUser +
              L" and cl.is_recycled = 0 and c.is_recycled = 0";
    }
    std::wstring sql;
    if (!vunId.empty() && !IsBuiltIn(vunId) && !folderId.empty())
        // A named folder of an ordinary unit: records with a reading state, oldest state first.
        sql = L"select l.* from (" + ids + L") ids straight_join litera_info l on l.literature_id = ids.literature_id "
              L"straight_join litera_reader_info r on r.literature_id = l.literature_id order by r.create_time";
    else
        sql = L"select l.* from (" + ids + L") ids straight_join litera_info l on l.literature_id = ids.literature_id";
    STORAGE_SELECT(conn, sql, rs, 0);
    storage_detail::MapLiteratureRows(*rs, out, user, vunId, mask1, mask2);
    return 0;
}

int DBClient::GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderId) {
    count = 0;
    STORAGE_OPERATION();
    STORAGE_SELECT(conn,
                   L"select count(distinct literature_id) from category_litera where user_id = " + Quote(conn, user) +
                       L" and category_id = " + Quote(conn, folderId) + L" and is_recycled = 0",
                   rs, static_cast<int>(storeErr));
    if (rs->Next()) rs->Int(0, count);
    return 0;
}
