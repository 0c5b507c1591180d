// Attachments (adjunct_info): the files the web service stores for literature and notes, the
// lists the download sync compares with the disk, and the sizes summed for the quota.

#include <functional>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

void FillAdjunct(storage_detail::ResultSet& rs, SAdjunctInfo& a) {
    rs.TextIfSet(rs.Column("adjunct_id"), a.sAdjunctGuid);
    rs.TextIfSet(rs.Column("adjunct_name"), a.sFileName);
    rs.TextIfSet(rs.Column("literature_id"), a.sLiteratureGuid);
    rs.TextIfSet(rs.Column("note_id"), a.sNoteGuid);
    rs.TextIfSet(rs.Column("user_id"), a.sUserId);
    rs.TextIfSet(rs.Column("md5"), a.sMd5);
    rs.Int(rs.Column("server_id"), a.nServerId);
    rs.Int(rs.Column("adjunct_type"), a.nAdjunctType);
    rs.TextIfSet(rs.Column("server_modify_time"), a.sServerModifyTime);
    rs.Int(rs.Column("file_size"), a.nFileSize);
}

int ReadAdjuncts(MYSQL* conn, const Sql& sql, std::vector<std::shared_ptr<SAdjunctInfo>>& out) {
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    while (rs->Next()) {
        auto a = std::make_shared<SAdjunctInfo>();
        FillAdjunct(*rs, *a);
        out.push_back(std::move(a));
    }
    return 0;
}

}  // namespace

int DBClient::AddAdjunctInfo(const std::shared_ptr<SAdjunctInfo>& adjunct, const std::wstring& user) {
    if (!adjunct) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    {
        auto rs = storage_detail::Select(
            conn, Sql(L"select count(1) from adjunct_info where server_id=") + Sql::Number(adjunct->nServerId));
        if (!rs) return rs.Code();
        int count = 0;
        if (rs->Next()) rs->Int(0, count);
        if (count >= 1) return 0;
    }
    CSqlBuilder b(L"adjunct_info", CSqlBuilder::kInsert);
    b.AddColumn(L"server_id", adjunct->nServerId);
    b.AddColumn(L"adjunct_id", Sql::Text(conn, adjunct->sAdjunctGuid));
    b.AddColumn(L"adjunct_name", Sql::Text(conn, adjunct->sFileName));
    b.AddColumn(L"adjunct_type", adjunct->nAdjunctType);
    b.AddColumn(L"literature_id", Sql::Text(conn, adjunct->sLiteratureGuid));
    b.AddColumn(L"note_id", Sql::Text(conn, adjunct->sNoteGuid));
    b.AddColumn(L"user_id", Sql::Text(conn, user));
    b.AddColumn(L"md5", Sql::Text(conn, adjunct->sMd5));
    if (!adjunct->sServerModifyTime.empty())
        b.AddColumn(L"server_modify_time", Sql::Text(conn, adjunct->sServerModifyTime));
    b.AddColumn(L"file_size", adjunct->nFileSize);
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        CXLOG_MSG(L"insert false\n");
    }
    return rc;
}

int DBClient::GetAdjunctInfo(const std::shared_ptr<SAdjunctInfo>& out, const std::wstring& literatureId,
                             const std::wstring& noteId) {
    std::vector<std::shared_ptr<SAdjunctInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        int rc = ReadAdjuncts(conn,
                              L"select * from adjunct_info where " + Sql::Equal(conn, L"literature_id", literatureId) +
                                  L" and " + Sql::Equal(conn, L"note_id", noteId) + L" order by server_id desc limit 1",
                              rows);
        if (rc != 0) return rc;
    }
    if (rows.empty()) return DB_ERR_NO_ADJUNCT;
    if (out) *out = *rows.front();
    return 0;
}

int DBClient::GetAdjunctInfo(std::vector<std::shared_ptr<SAdjunctInfo>>& out, const std::wstring& user,
                             const std::wstring& ownerId, int type) {
    const Sql owner = type == 0 || type == 3 ? Sql(L"literature_id") : type == 1 ? Sql(L"note_id") : Sql();
    if (owner.empty()) return DB_ERR_BAD_STATEMENT;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    return ReadAdjuncts(conn,
                        L"select * from adjunct_info where " + Sql::Equal(conn, L"user_id", user) + L" and " +
                            Sql::EqualNumber(L"adjunct_type", type) + L" and " + Sql::Equal(conn, owner, ownerId) +
                            L"order by server_id desc",
                        out);
}

int DBClient::GetAdjunctInfoByMD5(std::vector<std::shared_ptr<SAdjunctInfo>>& out, const std::wstring& md5,
                                  const std::wstring& user) {
    size_t before = out.size();
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        int rc = ReadAdjuncts(conn,
                              L"select  * from adjunct_info where " + Sql::Equal(conn, L"md5", md5) + L" and " +
                                  Sql::Equal(conn, L"user_id", user) + L" order by server_modify_time desc",
                              out);
        if (rc != 0) return rc;
    }
    return out.size() == before ? DB_ERR_NO_ADJUNCT : 0;
}

int DBClient::GetAllLiterAdjunctByUserId(std::vector<std::shared_ptr<SDataAjunct>>& out, const std::wstring& user) {
    std::vector<std::pair<SDataAjunct, std::wstring>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        const Sql u = Sql::Text(conn, user);
        // The newest attachment of each literature, numbered inside its literature (an ORDER BY
        // inside a derived table would be ignored).
        Sql sql =
            L"select l.literature_id as lid, l.file_path as path, a.adjunct_id as aid, a.md5 as md5, "
            L"a.server_modify_time as time, a.file_size as size, a.adjunct_name as name from litera_info l "
            L"left join (select literature_id, adjunct_id, md5, server_modify_time, file_size, adjunct_name, "
            L"row_number() over (partition by literature_id order by server_modify_time desc, server_id desc) as rn "
            L"from adjunct_info where adjunct_type in (0, 3) and user_id = " +
            u + L") a on a.literature_id = l.literature_id and a.rn = 1 where l.user_id = " + u +
            L" and l.file_path is not null and l.file_path <> '' order by l.literature_id";
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code(0);
        int cLid = rs->Column("lid"), cPath = rs->Column("path"), cAid = rs->Column("aid"), cMd5 = rs->Column("md5"),
            cTime = rs->Column("time"), cSize = rs->Column("size"), cName = rs->Column("name");
        while (rs->Next()) {
            SDataAjunct d;
            rs->TextIfSet(cLid, d.sOwnerGuid);
            rs->TextIfSet(cAid, d.sAdjunctGuid);
            rs->TextIfSet(cMd5, d.sMd5);
            rs->TextIfSet(cTime, d.sServerModifyTime);
            rs->Int(cSize, d.nFileSize);
            rs->TextIfSet(cName, d.sFileName);
            rows.emplace_back(std::move(d), rs->Text(cPath));
        }
    }
    for (auto& [rec, path] : rows) {
        std::vector<std::pair<std::wstring, std::wstring>> links;
        GetUserAllContainedCategory(links, user, rec.sOwnerGuid, 0);
        std::set<std::wstring> units;
        for (auto& l : links) units.insert(l.second);
        for (const std::wstring& vun : units) {
            auto copy = std::make_shared<SDataAjunct>(rec);
            copy->nType = GetLocalFilePath(path, user, vun, copy->sLocalPath);
            out.push_back(std::move(copy));
        }
    }
    return 0;
}

int DBClient::GetNoteAdjunctInfo(std::vector<std::shared_ptr<SDataAjunct>>& out, const std::wstring& user,
                                 const std::wstring& vunId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // One row per file name: the one changed last on the server.
    Sql sql =
        L"select nid, pid, aid, filename, md5, time, size from (select n.note_id as nid, n.pos_id as pid, "
        L"a.adjunct_id as aid, a.adjunct_name as filename, a.md5 as md5, a.server_modify_time as time, "
        L"a.file_size as size, row_number() over (partition by a.adjunct_name order by a.server_modify_time desc, "
        L"a.server_id desc) as rn from note_content n join adjunct_info a on n.note_id = a.note_id where "
        L"n.user_id = " +
        Sql::Text(conn, user) + L" and n.vun_id = " + Sql::Text(conn, vunId) +
        L" and a.adjunct_type = 1 and n.pos_id is not null and n.pos_id <> '') t where rn = 1 order by filename";
    auto rs = storage_detail::Select(conn, sql);
    if (!rs) return rs.Code(0);
    while (rs->Next()) {
        auto d = std::make_shared<SDataAjunct>();
        d->nType = 1;
        rs->TextIfSet(rs->Column("nid"), d->sOwnerGuid);
        rs->TextIfSet(rs->Column("pid"), d->sPosGuid);
        rs->TextIfSet(rs->Column("aid"), d->sAdjunctGuid);
        rs->TextIfSet(rs->Column("filename"), d->sFileName);
        rs->TextIfSet(rs->Column("md5"), d->sMd5);
        rs->Int(rs->Column("size"), d->nFileSize);
        out.push_back(std::move(d));
    }
    return 0;
}

namespace {

// The total of the sizes of a statement's rows (an id and its size) whose id `counts` accepts;
// a failed statement or check is answered at once and the total left as it was.
int SumOfSizes(int& total, const DBClient::SqlPart& statement,
               const std::function<int(const std::wstring&, bool&)>& counts) {
    std::vector<std::pair<std::wstring, int>> sizes;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        auto rs = storage_detail::Select(operation.conn(), statement(operation.conn()));
        if (!rs) return rs.Code();
        while (rs->Next()) {
            int size = 0;
            rs->Int(1, size);
            sizes.emplace_back(rs->Text(0), size);
        }
    }
    int sum = 0;
    for (auto& [id, size] : sizes) {
        bool counted = false;
        int rc = counts(id, counted);
        if (rc != 0) return rc;
        if (counted) sum += size;
    }
    total = sum;
    return 0;
}

}  // namespace

// A literature counts while it has a link of the user, also one in the recycle bin.
int DBClient::GetLiteraFileSize(int& total, const std::wstring& user) {
    return SumOfSizes(
        total,
        [&](MYSQL* conn) {
            const Sql u = Sql::Text(conn, user);
            return L"select t.lid, s.total from (select cl.literature_id as lid from category_litera cl join "
                   L"litera_info l on cl.literature_id = l.literature_id where cl.is_removed = 0 and cl.user_id = " +
                   u +
                   L" group by cl.literature_id) t join (select literature_id, sum(file_size) as total from "
                   L"adjunct_info where user_id = " +
                   u +
                   L" and adjunct_type in (0, 3) and file_size > 0 group by "
                   L"literature_id) s on s.literature_id = t.lid";
        },
        [&](const std::wstring& literatureId, bool& counted) {
            std::vector<std::pair<std::wstring, std::wstring>> links;
            int rc = GetUserAllContainedCategory(links, user, literatureId, 1);
            counted = !links.empty();
            return rc;
        });
}

// A note counts while neither it nor its unit is removed.
int DBClient::GetNoteFileSize(int& total, const std::wstring& user) {
    return SumOfSizes(
        total,
        [&](MYSQL* conn) {
            const Sql u = Sql::Text(conn, user);
            return L"select n.note_id, s.total from note_content n join (select note_id, sum(file_size) as total "
                   L"from adjunct_info where user_id = " +
                   u +
                   L" and adjunct_type = 1 and file_size > 0 group by "
                   L"note_id) s on s.note_id = n.note_id where n.user_id = " +
                   u + L" and n.is_removed = 0";
        },
        [&](const std::wstring& noteId, bool& counted) {
            int found = 0;
            int rc = IsNoteExist(found, noteId, user);
            counted = found != 0;
            return rc;
        });
}

int DBClient::GetAdjunctFileSize(unsigned& total, const std::wstring& user) {
    total = 0;
    int literature = 0, notes = 0;
    int rc = GetLiteraFileSize(literature, user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    rc = GetNoteFileSize(notes, user);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    total = static_cast<unsigned>(literature) + static_cast<unsigned>(notes);
    return 0;
}

int DBClient::GetLocalFilePath(const std::wstring& stored, const std::wstring& user, const std::wstring& vunId,
                               std::wstring& fullPath) {
    const std::wstring sync = GetSyncPathIni();
    const std::wstring u = SafeComponent(user.empty() ? L"Default" : user);
    size_t web = stored.find(L"webpage");
    if (web != std::wstring::npos) {
        // The saved page's own components must not climb out of the user's folder.
        fullPath = sync + u + L"\\" + SafeRelativePath(stored.substr(web));
        return 3;
    }
    size_t cut = stored.find_last_of(L"\\/");
    std::wstring file = SafeComponent(cut == std::wstring::npos ? stored : stored.substr(cut + 1));
    std::wstring name;
    if (!IsBuiltInVun(vunId)) GetVunName(vunId, name);
    fullPath = UnitLiteratureFolder(sync, user, vunId, name) + file;
    return 0;
}
