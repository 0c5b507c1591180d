// Moving the full texts of a unit's literature out of the user's common literature folder.

#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Error.h"
#include "Platform/System/Files.h"

namespace {

// The last component of a stored file name; "" when it names no file (".", "..").
std::wstring FileNameOnly(const std::wstring& stored) {
    // The colon counts as a separator too, so "C:a.pdf" gives "a.pdf"; a stored value that ends in
    // a separator gives "".
    size_t cut = stored.find_last_of(L"\\/:");
    std::wstring name = cut == std::wstring::npos ? stored : stored.substr(cut + 1);
    if (name == L"." || name == L"..") name.clear();
    return name;
}

// "name (n).ext" for the n-th try.
std::wstring Numbered(const std::wstring& name, int n) {
    size_t dot = name.rfind(L'.');
    // "a.tar.gz" with n = 2 becomes "a.tar (2).gz". A name with no dot, or with only a leading one
    // such as ".bib", has no extension to keep at the end and becomes ".bib (2)".
    if (dot == std::wstring::npos || dot == 0) return name + L" (" + std::to_wstring(n) + L")";
    return name.substr(0, dot) + L" (" + std::to_wstring(n) + L")" + name.substr(dot);
}

}  // namespace

// Works in three steps: collect the folder ids of the unit, read id and stored name of the
// literature filed there, then move the files one by one. The lists are copied out first, so no
// OperationScope stays open across a file move. targetFolder is joined to the name as it stands,
// so it has to end in a separator. A file that is absent or can't be moved is logged and skipped,
// and the result is still 0.
int DBClient::UpdateLiteraturesPathOfVun(const std::wstring& vunId, const std::wstring& user,
                                         const std::wstring& targetFolder) {
    std::vector<std::wstring> folders;
    const bool builtIn = IsBuiltInVun(vunId);
    if (!vunId.empty() && !builtIn) {
        std::vector<std::wstring> top;
        {
            storage_detail::OperationScope operation;
            if (!operation) return operation.NoConnection();
            MYSQL* conn = operation.conn();
            auto rs =
                storage_detail::Select(conn, L"select category_id from category where vun_id = " +
                                                 Sql::Text(conn, vunId) + L" and user_id = " + Sql::Text(conn, user) +
                                                 L" and is_recycled = 0 and parent_id = " + Sql::Text(conn, vunId));
            if (!rs) return rs.Code(0);
            while (rs->Next()) top.push_back(rs->Text(0));
        }
        std::set<std::wstring> all;
        for (const std::wstring& id : top) {
            all.insert(id);
            GetAllSubCategorys(all, id, vunId, user, 0, 1);
        }
        // A unit without folders must stop here: an empty folders list adds no condition to the
        // query below, which would then select the user's literature from every folder that is not
        // recycled.
        if (all.empty()) return 0;
        folders.assign(all.begin(), all.end());
    }

    std::vector<std::pair<std::wstring, std::wstring>> files;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        const Sql u = Sql::Text(conn, user);
        // A record filed in several folders joins to several rows; distinct brings it back to one.
        Sql sql =
            L"select distinct l.literature_id, l.file_path from litera_info l join category_litera cl on "
            L"cl.literature_id = l.literature_id join category c on c.category_id = cl.category_id "
            L"where l.user_id = " +
            u + L" and cl.user_id = " + u + L" and cl.is_recycled = 0 and cl.is_removed = 0 and c.is_recycled = 0";
        // Literature of a built-in unit carries the unit id as its category_id as well, so this
        // form needs neither the folder list nor the join to category.
        if (builtIn) {
            sql =
                L"select distinct l.literature_id, l.file_path from litera_info l join category_litera cl on "
                L"cl.literature_id = l.literature_id where l.user_id = " +
                u + L" and cl.user_id = " + u + L" and cl.is_recycled = 0 and cl.is_removed = 0 and cl.vun_id = " +
                Sql::Text(conn, vunId) + L" and cl.category_id = " + Sql::Text(conn, vunId);
        } else if (!folders.empty()) {
            std::vector<Sql> in;
            for (const std::wstring& f : folders) in.push_back(Sql::Text(conn, f));
            sql += L" and cl.category_id in (" + Sql::Join(in, L",") + L")";
        }
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code(0);
        while (rs->Next()) files.emplace_back(rs->Text(0), rs->Text(1));
    }

    const std::wstring source = GetSyncPathIni() + SafeComponent(user.empty() ? L"Default" : user) + L"\\Literature\\";
    std::set<std::wstring> done;
    for (const auto& [id, stored] : files) {
        std::wstring name = SafeComponent(FileNameOnly(stored));
        // With an empty name the source path would be the literature folder itself, and the move
        // would take the whole folder. The set lets a name shared by several records through once.
        if (name.empty() || !done.insert(name).second) continue;
        const std::wstring from = source + name;
        if (!PathExists(from)) {
            CXLOG_MSG(L"MoveFile Error（%d）：从《%s》移动到《%s》", 2, from.c_str(), (targetFolder + name).c_str());
            continue;
        }
        // A name already taken in the target folder gets a number; the record follows it.
        std::wstring target = name;
        // Numbers are put on the original name, not on the last try: "a.pdf", "a (1).pdf", "a
        // (2).pdf". Should "a (9999).pdf" be taken too, the loop ends and MoveFileW refuses the
        // existing target.
        for (int n = 1; PathExists(targetFolder + target) && n < 10000; ++n) target = Numbered(name, n);
        if (!MoveFileW((from).c_str(), (targetFolder + target).c_str())) {
            CXLOG_MSG(L"MoveFile Error（%d）：从《%s》移动到《%s》", static_cast<int>(GetLastError()), from.c_str(),
                      (targetFolder + target).c_str());
            continue;
        }
        // The record is touched only after the move has succeeded, and only when the name changed.
        if (target != name) {
            storage_detail::OperationScope operation;
            if (!operation) return operation.NoConnection();
            MYSQL* conn = operation.conn();
            int rc = ExecuteAll(conn, L"update litera_info set file_path = " + Sql::Text(conn, target) +
                                          L" where literature_id = " + Sql::Text(conn, id) + L" and user_id = " +
                                          Sql::Text(conn, user));
            if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        }
    }
    return 0;
}
