// Notes (note_content): added with their labels, changed, moved to the recycle bin, read,
// listed and counted, grouped in the five sort orders; the notes tree's sort nodes
// (note_sort) and the clearing of note conflicts.

#include <map>
#include <mysql.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// A note the lists show: outside the recycle bin, neither a comment (10) nor of kind 2.
constexpr wchar_t kListable[] = L" is_recycled = 0 and type_id <> 10 and type_id <> 2 ";
constexpr wchar_t kListableN[] = L" n.is_recycled = 0 and n.type_id <> 10 and n.type_id <> 2 ";

// Names of the node kinds 1 to 11 of the notes tree.
const wchar_t* const kNodeNames[] = {L"今天", L"本周", L"本月", L"时间段", L"所有标签", L"标签",
                                     L"加星标签", L"所有笔记", L"笔记回收站", L"报告模板标签", L"加星标笔记"};

// Titles compare as their GBK bytes (pinyin order for the common characters); the server's
// gbk_chinese_ci weighs some characters out of that order.
Sql OrderClause(unsigned sortKind, int descending) {
    const Sql dir = descending ? Sql(L" desc") : Sql();
    switch (sortKind) {
    case 0:
        return Sql(L" order by convert(n.title using gbk) collate gbk_bin") + dir;
    case 1:
        return Sql(L" order by n.local_modify_time") + dir;
    case 2:
        return Sql(L" order by n.create_time") + dir;
    default:
        return Sql(L" order by convert(l.title using gbk) collate gbk_bin") + dir + L", n.create_time asc";
    }
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Adding, changing, recycling

int DBClient::AddNote(const std::shared_ptr<SNoteInfo>& note, const std::vector<std::wstring>& labels,
                      const std::wstring& vunId, const std::wstring& user) {
    if (!note) return DB_ERR_BAD_PARAMETER;
    SNoteInfo& n = *note;
    std::wstring noteId, literatureId = n.sLiterGuid;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        if (!n.sKnowledgeId.empty() && n.sKnowledgeId != L"0") {
            MYSQL_RES* res = nullptr;
            unsigned storeErr = 0;
            int rc = storage_detail::QueryStore(
                conn,
                L"select literature_id from litera_info where" + Sql::Equal(conn, L"knowledge_id", n.sKnowledgeId), res,
                storeErr);
            if (rc == -1) {
                std::wstring e = storage_detail::MysqlError(conn);
                CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
                return static_cast<int>(storeErr);
            }
            if (rc != 0) {
                CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
                CXLOG_MSG(L"insert false\n");
                return rc;
            }
            storage_detail::ResultSet rs(res);
            if (rs.Next()) rs.TextIfSet(0, literatureId);
        }
        noteId = n.sNoteGuid.empty() ? CreateGuidString() : n.sNoteGuid;
        CSqlBuilder b(L"note_content", CSqlBuilder::kInsert);
        storage_detail::NoteRowValues v;
        v.key = &noteId;
        v.vunId = vunId;
        v.userId = user;
        v.literatureId = literatureId;
        v.recycled = n.nRecycled;
        v.emptyTimeIsNow = true;
        storage_detail::AddNoteColumns(conn, b, n, v);
        b.AddColumn(L"is_modify", 1);
        int rc = ExecuteAll(conn, b.ToSql());
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            CXLOG_MSG(L"insert false\n");
            return rc;
        }
    }
    n.sNoteGuid = noteId;
    n.sVunGuid = vunId;
    n.sLiterGuid = literatureId;
    n.sUserId = user;
    for (const std::wstring& label : labels) {
        int rc = AddLabel(label, noteId, vunId, user);
        if (rc != 0) return rc;
    }
    return 0;
}

int DBClient::UpdateNote(const std::shared_ptr<SNoteInfo>& note, const std::wstring& /*vunId*/,
                         const std::wstring& /*user*/, int includeRecycled) {
    if (!note) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const SNoteInfo& n = *note;
    Sql set;
    auto add = [&](int bit, const Sql& column, const Sql& value) {
        if (!(n.nMask & bit)) return;
        if (!set.empty()) set += L", ";
        set += column + L" = " + value;
    };
    auto text = [&](int bit, const Sql& column, const std::wstring& v) { add(bit, column, Sql::Text(conn, v)); };
    auto number = [&](int bit, const Sql& column, int v) { add(bit, column, Sql::Number(v)); };
    text(0x2, L"literature_id", n.sLiterGuid);
    text(0x10, L"title", n.sTitle);
    text(0x200, L"create_time", n.sCreateTime);
    text(0x20, L"content", n.sHtmlContent);
    text(0x40, L"txt_content", n.sTxtContent);
    text(0x80, L"comments", n.sComments);
    text(0x100, L"location", n.sLocation);
    text(0x800, L"source", n.sNoteSource);
    number(0x1000, L"importance", n.nImportance);
    number(0x4000, L"type_id", n.nTypeId);
    text(0x10000, L"pos_id", n.sPosID);
    text(0x20000, L"path", n.sNotePath);
    text(0x40000, L"adjunct", n.sAdjunct);
    number(0x1000000, L"is_recycled", n.nIsRecycled);
    text(0x1, L"note_id", n.sNoteGuid);
    number(0x8000, L"is_public", n.nIsPublic);
    number(0x100000, L"is_compiled", n.nIsCompiled);
    text(0x200000, L"unit_id", n.sUnitId);
    text(0x4, L"vun_id", n.sVunGuid);
    text(0x8, L"user_id", n.sUserId);
    if (set.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d\n", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    Sql sql = L"update note_content set " + set + L", local_modify_time = now(), is_modify = 1 where" +
              Sql::Equal(conn, L"note_id", n.sNoteGuid);
    if (!includeRecycled) sql += L"and is_recycled = '0'";
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::DelNote(const std::wstring& key, const std::wstring& vunId, const std::wstring& user, int keyKind) {
    std::wstring noteId = key;
    if (keyKind != 0) {
        std::shared_ptr<SNoteInfo> found;
        int rc = GetNoteInfo(found, vunId, user, key, keyKind, -1, 1);
        if (rc != 0) {
            CXLOG_MSG(L"GetNoteInfo() Error, ret=%d\n", rc);
            return rc;
        }
        noteId = found->sNoteGuid;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc =
        ExecuteAll(conn, L"update note_content set is_recycled = 1, is_modify = 1, local_modify_time = now() where" +
                             Sql::Equal(conn, L"note_id", noteId));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::SolveConflict(const std::wstring& noteId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    int rc = ExecuteAll(conn, L"update note_conflicts set is_removed = 1 where" + Sql::Equal(conn, L"note_id", noteId));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// ----------------------------------------------------------------------------------------------
// Reading one note, plain lists and counts

int DBClient::GetNoteInfo(std::shared_ptr<SNoteInfo>& out, const std::wstring& vunId, const std::wstring& user,
                          const std::wstring& key, int keyKind, int mask, int withComments) {
    if (keyKind != 0 && keyKind != 1) {
        CXLOG_MSG(L"输入参数有误! ret=%d\n", DB_ERR_BAD_STATEMENT);
        return DB_ERR_BAD_STATEMENT;
    }
    std::vector<std::shared_ptr<SNoteInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        Sql sql = L"select * from note_content where" + Sql::Equal(conn, L"user_id", user) + L"and";
        if (keyKind == 0)
            sql += Sql::Equal(conn, L"note_id", key);
        else
            sql += Sql::Equal(conn, L"pos_id", key) + L"and" + Sql::Equal(conn, L"vun_id", vunId);
        if (!withComments) sql += L"and type_id <> 10";
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        storage_detail::MapNoteRows(*rs, rows, mask);
    }
    if (rows.size() != 1) {
        CXLOG_MSG(L"没有查询到结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return DB_ERR_ROW_NOT_FOUND;
    }
    out = rows.front();
    return 0;
}

// The notes (or their number) of "select * from note_content where <where>".
int DBClient::ReadNoteList(std::vector<std::shared_ptr<SNoteInfo>>* out, int* count, const SqlPart& where, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select * from note_content where" + where(conn) + L"and" + kListable);
    if (!rs) return rs.Code();
    if (count) {
        *count = static_cast<int>(rs->Rows());
        return 0;
    }
    size_t before = out->size();
    storage_detail::MapNoteRows(*rs, *out, mask);
    return out->size() == before ? DB_ERR_ROW_NOT_FOUND : 0;
}

int DBClient::GetNoteInfoByLiterGuid(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                     const std::wstring& user, const std::wstring& literatureId, int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user);
        if (!literatureId.empty()) w += L"and" + Sql::Equal(conn, L"literature_id", literatureId);
        return w;
    };
    int rc = ReadNoteList(&out, nullptr, where, mask);
    if (rc == DB_ERR_ROW_NOT_FOUND) {
        CXLOG_MSG(L"没有用LiterGuid查询到笔记结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return 0;
    }
    return rc;
}

int DBClient::GetNoteNumByLiterGuid(int& count, const std::wstring& vunId, const std::wstring& user,
                                    const std::wstring& literatureId) {
    count = 0;
    auto where = [&](MYSQL* conn) {
        Sql w = Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"user_id", user);
        if (!literatureId.empty()) w += L"and" + Sql::Equal(conn, L"literature_id", literatureId);
        return w;
    };
    return ReadNoteList(nullptr, &count, where, -1);
}

int DBClient::GetNoteInfoByImportance(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                      const std::wstring& /*user*/, int importance, int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = Sql::EqualNumber(L"importance", importance) + L"and" + Sql::Equal(conn, L"vun_id", vunId);
        return w;
    };
    int rc = ReadNoteList(&out, nullptr, where, mask);
    if (rc == DB_ERR_ROW_NOT_FOUND) CXLOG_MSG(L"按星标查询笔记没有查询到结果！ ret=%d\n", rc);
    return rc;
}

int DBClient::GetNoteNumByImportance(int& count, const std::wstring& vunId, const std::wstring& /*user*/,
                                     int importance) {
    count = 0;
    auto where = [&](MYSQL* conn) {
        Sql w = Sql::EqualNumber(L"importance", importance) + L"and" + Sql::Equal(conn, L"vun_id", vunId);
        return w;
    };
    return ReadNoteList(nullptr, &count, where, -1);
}

int DBClient::GetNoteInfoByTime(std::vector<std::shared_ptr<SNoteInfo>>& out, const std::wstring& vunId,
                                const std::wstring& /*user*/, const std::wstring& from, const std::wstring& to,
                                int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = L" local_modify_time >= " + Sql::Text(conn, from) + L" and local_modify_time <= " +
                Sql::Text(conn, to) + L" and" + Sql::Equal(conn, L"vun_id", vunId);
        return w;
    };
    int rc = ReadNoteList(&out, nullptr, where, mask);
    if (rc == DB_ERR_ROW_NOT_FOUND) CXLOG_MSG(L"按时间查询笔记没有查询到结果！ ret=%d\n", rc);
    return rc;
}

int DBClient::GetNoteNumByTime(int& count, const std::wstring& vunId, const std::wstring& /*user*/,
                               const std::wstring& from, const std::wstring& to) {
    count = 0;
    auto where = [&](MYSQL* conn) {
        Sql w = L" local_modify_time >= " + Sql::Text(conn, from) + L" and local_modify_time <= " +
                Sql::Text(conn, to) + L" and" + Sql::Equal(conn, L"vun_id", vunId);
        return w;
    };
    return ReadNoteList(nullptr, &count, where, -1);
}

// ----------------------------------------------------------------------------------------------
// Grouped lists

// The grouped-list statement over `from` (which names note_content as n and litera_info as l)
// and `where`, sorted by the kind, grouped by GetSortLiteraNotes.
int DBClient::ReadGroupedNotes(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const Sql& from,
                               const SqlPart& where, unsigned sortKind, int descending, int mask) {
    if (sortKind > 4) return 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql =
        L"select l.literature_id as liter_guid, l.title as liter_title, date(n.create_time) as "
        L"create_date, date(n.local_modify_time) as modify_date, n.* " +
        from + L" where" + where(conn) + OrderClause(sortKind, descending);
    int rc = ZyMysqlQuery(conn, sql);
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    return GetSortLiteraNotes(conn, mask, sortKind, out);
}

int DBClient::GetSortLiteraNotes(MYSQL* conn, int mask, unsigned sortKind,
                                 std::vector<std::shared_ptr<SLiteratureNotes>>& out) {
    MYSQL_RES* res = mysql_store_result(conn);
    if (!res) {
        std::wstring e = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
        return static_cast<int>(mysql_errno(conn));
    }
    storage_detail::ResultSet rs(res);
    DrainResults(conn);
    if (rs.Rows() == 0) {
        CXLOG_MSG(L"没有用LiterGuid查询到笔记结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return 0;
    }
    // Each key has one group, so a note always joins the group of its own key, whatever came
    // between; groups keep the order in which they were started.
    std::vector<std::shared_ptr<SLiteratureNotes>> groups;
    std::map<std::wstring, std::shared_ptr<SLiteratureNotes>> byKey;
    std::vector<std::shared_ptr<SNoteInfo>> notes;
    storage_detail::MapNoteRows(rs, notes, mask, 4, [&](const std::shared_ptr<SNoteInfo>& note) {
        std::wstring lead[4];
        for (int i = 0; i < 4; ++i) lead[i] = rs.Text(i);
        std::wstring key;
        switch (sortKind) {
        case 1: key = lead[3]; break;
        case 2: key = lead[2]; break;
        case 3:
        case 4: key = lead[0]; break;
        default: break;  // one group
        }
        std::shared_ptr<SLiteratureNotes>& g = byKey[key];
        if (!g) {
            g = std::make_shared<SLiteratureNotes>();
            g->sLiterGuid = lead[0];
            g->sLiterTitle = lead[1];
            g->sCreateDate = lead[2];
            g->sModifyDate = lead[3];
            groups.push_back(g);
        }
        g->vecNotes.push_back(note);
    });
    out.insert(out.end(), groups.begin(), groups.end());
    return 0;
}

namespace {
constexpr wchar_t kGroupedFrom[] = L"from note_content n left join litera_info l on n.literature_id = l.literature_id";
}  // namespace

int DBClient::GetSortNoteInfoByLiterGuid(std::vector<std::shared_ptr<SLiteratureNotes>>& out,
                                         const std::wstring& vunId, const std::wstring& user,
                                         const std::wstring& literatureId, unsigned sortKind, int descending,
                                         int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = L" n.user_id = " + Sql::Text(conn, user) + L" and n.vun_id = " + Sql::Text(conn, vunId) + L" and" +
                kListableN;
        if (!literatureId.empty()) w += L"and n.literature_id = " + Sql::Text(conn, literatureId);
        return w;
    };
    return ReadGroupedNotes(out, kGroupedFrom, where, sortKind, descending, mask);
}

int DBClient::GetNoteInfoByImportanceEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out,
                                        const std::wstring& vunId, const std::wstring& user, int importance,
                                        unsigned sortKind, int descending, int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = L" n.user_id = " + Sql::Text(conn, user) + L" and n.vun_id = " + Sql::Text(conn, vunId) + L" and" +
                kListableN + L"and n.importance = " + Sql::Number(importance);
        return w;
    };
    return ReadGroupedNotes(out, kGroupedFrom, where, sortKind, descending, mask);
}

int DBClient::GetNoteInfoByTimeEx(std::vector<std::shared_ptr<SLiteratureNotes>>& out, const std::wstring& vunId,
                                  const std::wstring& user, unsigned sortKind, int descending,
                                  const std::wstring& from, const std::wstring& to, int mask) {
    auto where = [&](MYSQL* conn) {
        Sql w = L" n.user_id = " + Sql::Text(conn, user) + L" and n.vun_id = " + Sql::Text(conn, vunId) + L" and" +
                kListableN + L"and n.local_modify_time >= " + Sql::Text(conn, from) + L" and n.local_modify_time <= " +
                Sql::Text(conn, to);
        return w;
    };
    return ReadGroupedNotes(out, kGroupedFrom, where, sortKind, descending, mask);
}

int DBClient::GetVunAllNoteLiterInfo(std::map<std::wstring, std::wstring>& out, const std::wstring& vunId,
                                     const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    MYSQL_RES* res = nullptr;
    unsigned storeErr = 0;
    int rc = storage_detail::QueryStore(
        conn,
        L"select distinct l.literature_id, l.title from litera_info l join note_content n on l.literature_id = "
        L"n.literature_id where n.vun_id = " +
            Sql::Text(conn, vunId) + L" and n.user_id = " + Sql::Text(conn, user) +
            L" and n.is_removed = 0 and n.type_id <> 10 and n.type_id <> 2",
        res, storeErr);
    if (rc == -1) {
        std::wstring e = storage_detail::MysqlError(conn);
        CXLOG_MSG(L"mysql_store_result() Error, %s\n", e.c_str());
        return static_cast<int>(storeErr);
    }
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        CXLOG_MSG(L"insert false\n");
        return rc;
    }
    storage_detail::ResultSet rs(res);
    while (rs.Next()) out[rs.Text(0)] = rs.Text(1);
    return 0;
}

int DBClient::GetNoteItemsOfLiterature(std::vector<std::shared_ptr<SNoteInfo>>&, const std::wstring&,
                                       const std::wstring&, const std::wstring&, int) {
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Sort nodes of the notes tree

int DBClient::ReadSortNode(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                           const std::wstring& nodeText) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql =
        L"select note_sort.id, note_sort.type as node_type, note_sort.sort_id, note_sort.sort_desc, "
        L"note_sort.node_text, sort_type.type as sort_name from sort_type join note_sort on note_sort.sort_id = "
        L"sort_type.id where note_sort.type = " +
        Sql::Number(nodeType) + L" and note_sort.vun_id = " + Sql::Text(conn, vunId);
    if (nodeType == 6) sql += L" and note_sort.node_text = " + Sql::Text(conn, nodeText);
    auto rs = storage_detail::Select(conn, sql + L" order by note_sort.id");
    if (!rs) return rs.Code();
    if (!rs->Next()) return DB_ERR_NOT_RECORDED;
    int desc = 0;
    rs->Int(0, node->nID);
    rs->Int(1, node->nNodeType);
    rs->Int(2, node->nSortID);
    if (rs->Int(3, desc)) node->nSortDesc = desc != 0 ? 1 : 0;
    node->sNodeText = rs->Text(4);
    node->sSortName = rs->Text(5);
    node->sVunGuid = vunId;
    return 0;
}

int DBClient::GetNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                              const std::wstring& nodeText, int create) {
    if (!node) return DB_ERR_BAD_PARAMETER;
    node->nMask = -1;
    int rc = ReadSortNode(node, vunId, nodeType, nodeText);
    if (rc != DB_ERR_NOT_RECORDED || !create) return rc;
    if (nodeType < 1 || nodeType > 11) return DB_ERR_NOT_RECORDED;
    node->sSortName = kNodeNames[nodeType - 1];
    node->sNodeText = nodeType == 6 ? nodeText : node->sSortName;
    node->nSortDesc = 0;
    node->nSortID = 4;
    node->nNodeType = nodeType;
    if (NewNoteSortInfo(node, vunId) != 0) return DB_ERR_NOT_RECORDED;
    return ReadSortNode(node, vunId, nodeType, nodeText);
}

int DBClient::NewNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId) {
    if (!node) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"note_sort", CSqlBuilder::kInsert);
    b.AddColumn(L"type", node->nNodeType);
    b.AddColumn(L"sort_id", node->nSortID);
    b.AddColumn(L"sort_desc", node->nSortDesc);
    b.AddColumn(L"node_text", Sql::Text(conn, node->sNodeText));
    b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        CXLOG_MSG(L"insert false\n");
        return rc;
    }
    auto rs = storage_detail::Select(
        conn, L"select id from note_sort where " + Sql::EqualNumber(L"type", node->nNodeType) + L" and " +
                  Sql::Equal(conn, L"node_text", node->sNodeText) + L" and " + Sql::Equal(conn, L"vun_id", vunId));
    if (!rs) return rs.Code(0);
    if (!rs->Next()) return DB_ERR_NOT_RECORDED;
    rs->Int(0, node->nID);
    return 0;
}

int DBClient::UpdateNoteSortInfo(const std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunId, int nodeType,
                                 const std::wstring& nodeText) {
    if (!node) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"note_sort", CSqlBuilder::kUpdate, node->nMask);
    b.AddColumn(L"type", node->nNodeType, 2);
    b.AddColumn(L"sort_id", node->nSortID, 4);
    b.AddColumn(L"sort_desc", node->nSortDesc, 8);
    b.AddColumn(L"node_text", Sql::Text(conn, node->sNodeText), 16);
    b.AddCondition(L"type", nodeType);
    b.AddCondition(L"vun_id", Sql::Text(conn, vunId));
    if (nodeType == 6) b.AddCondition(L"node_text", Sql::Text(conn, nodeText));
    Sql sql = b.ToSql();
    if (sql.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d\n", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// ----------------------------------------------------------------------------------------------
// The note columns

void storage_detail::AddNoteColumns(MYSQL* conn, CSqlBuilder& b, const SNoteInfo& n, const NoteRowValues& v) {
    auto text = [&](const Sql& column, const std::wstring& value) { b.AddColumn(column, Sql::Text(conn, value)); };
    // An empty text is no datetime.
    auto time = [&](const Sql& column, const std::wstring& value) {
        if (!value.empty())
            text(column, value);
        else if (v.emptyTimeIsNow)
            b.AddColumn(column, Sql(L"now()"));
    };
    if (v.key) text(L"note_id", *v.key);
    text(L"vun_id", v.vunId);
    text(L"user_id", v.userId);
    b.AddColumn(L"type_id", n.nTypeId);
    time(L"create_time", n.sCreateTime);
    time(L"local_modify_time", n.sModifyTime);
    if (v.withServerTime) time(L"server_modify_time", n.sServerModifyTime);
    text(L"title", n.sTitle);
    text(L"content", n.sHtmlContent);
    text(L"literature_id", v.literatureId);
    text(L"pos_id", n.sPosID);
    text(L"comments", n.sComments);
    b.AddColumn(L"is_recycled", v.recycled);
    b.AddColumn(L"is_public", n.nIsPublic);
    b.AddColumn(L"is_compiled", n.nIsCompiled);
    text(L"unit_id", n.sUnitId);
    text(L"txt_content", n.sTxtContent);
    text(L"location", n.sLocation);
    text(L"source", n.sNoteSource);
    b.AddColumn(L"importance", n.nImportance);
    text(L"path", n.sNotePath);
    text(L"adjunct", n.sAdjunct);
    text(L"knowledge_id", n.sKnowledgeId);
}
