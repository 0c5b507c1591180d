// The local full search: conditions built from (key, value, logic word) triples, the scope of
// units, folders and recycle state, pages and totals of literature and notes, and the free
// statement of a client.

#include <algorithm>
#include <cwctype>
#include <mysql.h>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/TitleMatch.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"


namespace {

std::wstring Upper(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towupper(c); });
    return s;
}

struct Triple {
    std::wstring key, value, word;
};

// The whole triples, those whose word is NOT moved behind the others (keeping their order);
// words in upper case.
std::vector<Triple> OrderedTriples(std::vector<std::wstring>& flat) {
    std::vector<Triple> normal, negated;
    for (size_t i = 0; i + 2 < flat.size(); i += 3) {
        Triple t{flat[i], flat[i + 1], Upper(flat[i + 2])};
        (t.word == L"NOT" ? negated : normal).push_back(std::move(t));
    }
    std::vector<Triple> all = std::move(normal);
    all.insert(all.end(), negated.begin(), negated.end());
    // The caller's vector is reordered the same way.
    std::vector<std::wstring> reordered;
    for (const Triple& t : all) {
        reordered.push_back(t.key);
        reordered.push_back(t.value);
        reordered.push_back(t.word);
    }
    flat.erase(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(reordered.size()));
    flat.insert(flat.begin(), reordered.begin(), reordered.end());
    return all;
}

// A backslash before every backslash, "%" and "_", so that each stands for itself in LIKE.
std::wstring LikeEscape(const std::wstring& v) {
    std::wstring out;
    out.reserve(v.size());
    for (wchar_t c : v) {
        if (c == L'\\' || c == L'%' || c == L'_') out += L'\\';
        out += c;
    }
    return out;
}

// Joins one condition to the text so far. Only AND, OR and NOT are ever written; a triple
// with any other word after the first condition adds nothing.
bool Join(Sql& text, const std::wstring& word, const Sql& c) {
    if (text.empty()) {
        text = word == L"NOT" ? Sql(L" NOT(") + c + L") " : Sql(L" ") + c + L" ";
        return true;
    }
    if (word == L"NOT") {
        text = Sql(L"(") + text + L") AND NOT(" + c + L") ";
        return true;
    }
    const Sql logic = Sql::OneOf(word, {L"AND", L"OR"});
    if (logic.empty()) return false;
    text += Sql(L" ") + logic + L" " + c + L" ";
    return true;
}

std::pair<std::wstring, std::wstring> SplitRange(const std::wstring& v) {
    size_t lf = v.find(L'\n');
    if (lf == std::wstring::npos) return {v, L""};
    return {v.substr(0, lf), v.substr(lf + 1)};
}

// A search key of the request and the column it searches.
struct SearchKey {
    const wchar_t* key;
    Sql column;
};

const SearchKey kLiteratureKeys[] = {
    {L"sTitle", L"title"},       {L"sAuthors", L"author"},     {L"sSource", L"source"},
    {L"sStyle", L"data_type"},   {L"sKeyword", L"keyword"},    {L"sSummary", L"summary"},
    {L"sYear", L"pub_year"},     {L"sPubTime", L"pub_time"},   {L"sPubLocate", L"publocate"},
    {L"sDoi", L"doi"},
};

const SearchKey kNoteKeys[] = {
    {L"sTitle", L"title"},           {L"sHtmlContent", L"content"}, {L"sTxtContent", L"txt_content"},
    {L"sCreateTime", L"create_time"}, {L"sModifyTime", L"local_modify_time"}, {L"sPosID", L"pos_id"},
};

template <size_t N>
const Sql* ColumnOf(const SearchKey (&keys)[N], const std::wstring& key) {
    for (const auto& k : keys)
        if (key == k.key) return &k.column;
    return nullptr;
}

// Start and count of a page: both given as decimal numbers, or no page at all.
bool ParsePage(const std::wstring& start, const std::wstring& count, Sql& limit) {
    limit = Sql();
    if (start.empty() || count.empty()) return true;
    auto number = [](const std::wstring& s, long long& v) {
        if (s.empty() || s.size() > 10) return false;
        v = 0;
        for (wchar_t c : s) {
            if (c < L'0' || c > L'9') return false;
            v = v * 10 + (c - L'0');
        }
        return v <= 2147483647LL;
    };
    long long a = 0, b = 0;
    if (!number(start, a) || !number(count, b)) return false;
    limit = Sql(L" LIMIT ") + Sql::Number(a) + L", " + Sql::Number(b);
    return true;
}

void AppendRestriction(Sql& condition, const Sql& r) {
    condition += condition.empty() ? Sql(L" Where ") : Sql(L" AND ");
    condition += r;
}

bool IsAllUnits(const std::wstring& vunIdUpper) { return vunIdUpper.empty() || vunIdUpper == L"ALL"; }

// The conditions (in the order they are joined) when each one that adds to the statement is on
// the title: their values and words. Empty otherwise, or when none adds.
std::vector<storage_detail::TitleTerm> TitleTermsOnly(const std::vector<std::wstring>& ordered) {
    std::vector<storage_detail::TitleTerm> terms;
    for (size_t i = 0; i + 2 < ordered.size(); i += 3) {
        if (ordered[i + 1].empty() || !ColumnOf(kLiteratureKeys, ordered[i])) continue;
        if (ordered[i] != L"sTitle") return {};
        terms.push_back({ordered[i + 1], Upper(ordered[i + 2])});
    }
    return terms;
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Conditions

Sql& DBClient::BuildResearchCondition(Sql& condition, std::vector<std::wstring>& criteria,
                                               MYSQL* conn) {
    condition = Sql();
    std::unique_ptr<storage_detail::OperationScope> own;
    if (!conn) {
        own = std::make_unique<storage_detail::OperationScope>();
        conn = own->conn();
    }
    Sql text;
    for (const Triple& t : OrderedTriples(criteria)) {
        if (t.value.empty()) continue;
        const Sql* column = ColumnOf(kLiteratureKeys, t.key);
        if (!column) continue;
        Sql c;
        const Sql& col = *column;
        if (col == Sql(L"pub_time")) {
            auto [from, to] = SplitRange(t.value);
            // A date known to its year or its month ("2019", "2019-05") is compared with the
            // bound cut to the same length: it meets a range that reaches into its year or month.
            auto bound = [&](const std::wstring& v, const Sql& op) {
                const Sql q = Sql::Text(conn, v), q4 = Sql::Text(conn, v.substr(0, 4));
                return Sql(L"((char_length(l.pub_time) > 7 AND l.pub_time ") + op + L" " + q +
                       L") OR (char_length(l.pub_time) BETWEEN 5 AND 7 AND l.pub_time " + op + L" LEFT(" + q +
                       L", char_length(l.pub_time))) OR (char_length(l.pub_time) = 4 AND l.pub_year " + op + L" " +
                       q4 + L"))";
            };
            if (!from.empty() && !to.empty())
                c = Sql(L"(") + bound(from, L">=") + L" AND " + bound(to, L"<=") + L")";
            else if (!from.empty())
                c = bound(from, L">=");
            else if (!to.empty())
                c = bound(to, L"<=");
            else
                continue;
        } else if (col == Sql(L"data_type")) {
            if (t.value == L"0") continue;
            c = L"l.data_type = " + Sql::Text(conn, t.value);
        } else {
            c = Sql(L"l.") + col + L" LIKE '%" + Sql::Escaped(conn, LikeEscape(t.value)) + L"%'";
        }
        Join(text, t.word, c);
    }
    if (!text.empty()) condition = Sql(L" Where (") + text + L")";
    return condition;
}

Sql& DBClient::BuildNoteSearchCondition(Sql& condition, std::vector<std::wstring>& terms,
                                                 MYSQL* conn) {
    condition = Sql();
    std::unique_ptr<storage_detail::OperationScope> own;
    if (!conn) {
        own = std::make_unique<storage_detail::OperationScope>();
        conn = own->conn();
    }
    Sql text;
    for (const Triple& t : OrderedTriples(terms)) {
        if (t.value.empty()) continue;
        const Sql* column = ColumnOf(kNoteKeys, t.key);
        if (!column) continue;
        if (!text.empty() && t.word != L"AND" && t.word != L"OR" && t.word != L"NOT") continue;
        Sql c;
        const Sql& col = *column;
        if (col == Sql(L"local_modify_time")) {
            auto [from, to] = SplitRange(t.value);
            const Sql lower = Sql(L"nc.") + col + L">=" + Sql::Text(conn, from);
            if (!from.empty() && !to.empty())
                c = Sql(L"(") + lower + L" AND nc." + col + L"<" + Sql::Text(conn, to) + L")";
            else if (!from.empty())
                c = lower;
            else if (!to.empty())
                c = Sql(L"nc.") + col + L"<" + Sql::Text(conn, to);
            else
                continue;
        } else {
            c = Sql(L" nc.") + col + L" like '%" + Sql::Escaped(conn, LikeEscape(t.value)) + L"%' ";
        }
        Join(text, t.word, c);
    }
    if (!text.empty()) condition = Sql(L" Where (") + text + L")";
    return condition;
}

// ----------------------------------------------------------------------------------------------
// Scope

void DBClient::BuildResearchScope(const std::wstring& vunId, const std::wstring& vunIdUpper, Sql& condition,
                                  const std::wstring& user, const int* recycle, MYSQL* conn) {
    std::unique_ptr<storage_detail::OperationScope> own;
    if (!conn) {
        own = std::make_unique<storage_detail::OperationScope>();
        conn = own->conn();
    }
    const int withRecycled = recycle && *recycle ? 1 : 0;
    std::set<std::wstring> folders;
    std::vector<std::wstring> excluded;
    auto collect = [&](const std::wstring& unit) {
        std::set<std::wstring> sub;
        GetAllSubCategorys(sub, unit, unit, user, withRecycled, 1);
        if (sub.empty()) excluded.push_back(unit);
        folders.insert(sub.begin(), sub.end());
    };
    if (IsAllUnits(vunIdUpper)) {
        // Every unit of the user with each folder below its root, in one statement (a unit
        // without folders comes once with a NULL folder); the walk down stops at the depth the
        // folder reads stop at.
        const Sql u = Sql::Text(conn, user);
        const Sql state = withRecycled ? Sql(L" and c.is_removed = 0") : Sql(L" and c.is_recycled = 0");
        const Sql units = L"select vun_id from vun_info where user_id = " + u + L" and is_removed = 0" +
                          (withRecycled ? Sql() : Sql(L" and is_recycled = 0"));
        const Sql sql =
            L"with recursive f (vun_id, category_id, depth) as (select c.vun_id, c.category_id, 1 from category c "
            L"join (" +
            units + L") v on c.vun_id = v.vun_id and c.parent_id = v.vun_id where c.user_id = " + u + state +
            L" union select c.vun_id, c.category_id, f.depth + 1 from f join category c on c.parent_id = "
            L"f.category_id and c.vun_id = f.vun_id where c.user_id = " +
            u + state + L" and f.depth < " + Sql::Number(storage_detail::kMaxFolderDepth) +
            L") select v.vun_id, f.category_id from (" + units + L") v left join f on f.vun_id = v.vun_id";
        MYSQL_RES* res = nullptr;
        unsigned storeErr = 0;
        if (storage_detail::QueryStore(conn, sql, res, storeErr) == 0) {
            storage_detail::ResultSet rs(res);
            std::set<std::wstring> withFolders, without;
            while (rs.Next()) {
                if (rs.IsNull(1)) {
                    without.insert(rs.Text(0));
                } else {
                    withFolders.insert(rs.Text(0));
                    folders.insert(rs.Text(1));
                }
            }
            for (const std::wstring& unit : without)
                if (!withFolders.count(unit)) excluded.push_back(unit);
        } else {
            CXLOG_MSG(L"BuildResearchScope: the units and folders could not be read\n");
        }
    } else {
        AppendRestriction(condition, L"c.vun_id = " + Sql::Text(conn, vunId));
        collect(vunId);
    }
    AppendRestriction(condition, L"c.user_id = " + Sql::Text(conn, user));
    AppendRestriction(condition, L"c.vun_id <> " + Sql::Text(conn, kTempReadVun));
    AppendRestriction(condition, L"c.vun_id <> " + Sql::Text(conn, kBrowserImportVun));
    if (withRecycled) {
        AppendRestriction(condition, L"c_l.is_removed = 0 AND c.is_removed = 0");
    } else {
        AppendRestriction(condition, L"c_l.is_recycled = 0 AND c_l.is_removed = 0 AND c.is_recycled = 0 AND "
                                     L"c.is_removed = 0");
    }
    for (const std::wstring& unit : excluded) AppendRestriction(condition, L"c.vun_id <> " + Sql::Text(conn, unit));
    if (!folders.empty()) {
        std::vector<Sql> list;
        for (const std::wstring& f : folders) list.push_back(Sql::Text(conn, f));
        AppendRestriction(condition, L"(c_l.category_id IN (" + Sql::Join(list, L",") + L"))");
    }
}

// ----------------------------------------------------------------------------------------------
// Literature search

namespace {
constexpr wchar_t kLiteratureJoins[] =
    L" from category_litera as c_l left join vun_info as c on c_l.vun_id = c.vun_id left join litera_info as l on "
    L"c_l.literature_id = l.literature_id";
// The links of a scope: its restrictions are on the link and its unit alone.
// They are read in the order of their keys, each unit by its key, which saves sorting them;
// the restriction to the user's units leaves no link without its unit, as the left join would.
constexpr wchar_t kScopeJoins[] =
    L" from category_litera as c_l force index (primary) straight_join vun_info as c force index (primary) on "
    L"c_l.vun_id = c.vun_id";
// One reading state per literature at most (its key), so the total can leave it out.
constexpr wchar_t kReaderJoin[] = L" left join litera_reader_info as r on c_l.literature_id = r.literature_id";
// The same rows reached from the records: the conditions on the record are tried on one pass
// over litera_info, and only the records that meet them are looked up among the links (by
// their literature key). The scope's restrictions on the link and its unit, and the record
// key that may not be NULL, leave no row that the left joins make and these do not.
constexpr wchar_t kRecordsFirstJoins[] =
    L" from litera_info as l straight_join category_litera as c_l on c_l.literature_id = l.literature_id "
    L"straight_join vun_info as c on c_l.vun_id = c.vun_id";
constexpr wchar_t kPageColumns[] =
    L"select c.vun_id, c.vun_name, c_l.category_id, r.reading_progress, r.last_read_time, l.*";
constexpr wchar_t kPageOrder[] = L" order by c_l.category_litera_id";
// A page of hits found records first: their link keys in order, then the columns of those alone.
constexpr wchar_t kPageOfHits[] =
    L" as h join category_litera as c_l on c_l.category_litera_id = h.link_id join vun_info as c on c_l.vun_id = "
    L"c.vun_id join litera_info as l on c_l.literature_id = l.literature_id";
}  // namespace

int DBClient::SearchLiterature(std::vector<std::shared_ptr<SLiteratureInfoEx>>* out, int* total,
                               const std::wstring& user, const std::wstring& vunId,
                               std::vector<std::wstring>& conditions, int recycle, const std::wstring& start,
                               const std::wstring& count) {
    Sql limit;
    if (!ParsePage(start, count, limit)) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    if (out) out->clear();
    if (total) *total = 0;
    Sql where;
    BuildResearchCondition(where, conditions, conn);
    const std::wstring upper = Upper(vunId);
    // Conditions on the title alone are matched in memory over the scope's links; only the
    // page's rows are read.
    const std::vector<storage_detail::TitleTerm> terms = TitleTermsOnly(conditions);
    std::vector<std::string> hits;
    if ((total || !limit.empty()) && !terms.empty()) {
        const std::wstring scopeKey = std::to_wstring(user.size()) + L":" + user + (recycle ? L"|1" : L"|0") +
                                      (IsAllUnits(upper) ? std::wstring(L"ALL") : L"=" + vunId);
        auto links = [&] {
            Sql scope;
            BuildResearchScope(vunId, upper, scope, user, &recycle, conn);
            // Whether the link's record is there is told by the titles.
            return Sql(L"select c_l.category_litera_id, c_l.literature_id") + kScopeJoins + scope +
                   L" order by c_l.category_litera_id";
        };
        if (storage_detail::MatchTitles(conn, IsRemoteServer(), scopeKey, links, terms, hits)) {
            if (total) {
                *total = static_cast<int>(hits.size());
                return 0;
            }
            // The page's links in their order, then their rows.
            const size_t first = static_cast<size_t>(std::stoll(start));
            const size_t last = std::min(hits.size(), first + static_cast<size_t>(std::stoll(count)));
            std::vector<Sql> keys;
            for (size_t i = first; i < last; ++i) keys.push_back(Sql::Text(conn, Utf8ToWide(hits[i])));
            if (keys.empty()) return 0;
            auto rs = storage_detail::Select(conn, Sql(kPageColumns) + kLiteratureJoins + kReaderJoin +
                                                       L" where c_l.category_litera_id in (" +
                                                       Sql::Join(keys, L", ") + L")" + kPageOrder);
            if (!rs) return rs.Code(0);
            storage_detail::MapLiteratureExRows(*rs, *out, user, IsAllUnits(upper) ? std::wstring() : vunId, -1, -1);
            return 0;
        }
    }
    // Over all units, conditions on the record are met by few of the links the scope holds:
    // reading every link and then its record by key costs a lookup a link, where one pass over
    // the records costs far less. One unit's links are found by their folders instead.
    const bool recordsFirst = !where.empty() && IsAllUnits(upper);
    BuildResearchScope(vunId, upper, where, user, &recycle, conn);
    // A link whose record is gone is no hit (so pages and the total agree). Pages follow the
    // links' keys, so that consecutive pages neither overlap nor miss a hit.
    AppendRestriction(where, L"l.literature_id IS NOT NULL");
    const Sql joins = recordsFirst ? Sql(kRecordsFirstJoins) : Sql(kLiteratureJoins);
    if (total) {
        auto rs = storage_detail::Select(conn, Sql(L"select count(l.literature_id)") + joins + where);
        if (!rs) return rs.Code();
        if (rs->Next()) rs->Int(0, *total);
        return 0;
    }
    const Sql columns = kPageColumns;
    const Sql order = kPageOrder;
    auto rs = storage_detail::Select(
        conn, recordsFirst ? columns + L" from (select c_l.category_litera_id as link_id" + joins + where + order +
                                 limit + L")" + kPageOfHits + kReaderJoin + order
                           : columns + kLiteratureJoins + kReaderJoin + where + order + limit);
    if (!rs) return rs.Code(0);
    storage_detail::MapLiteratureExRows(*rs, *out, user, IsAllUnits(upper) ? std::wstring() : vunId, -1, -1);
    return 0;
}

int DBClient::ResearchLiterature(std::vector<std::shared_ptr<SLiteratureInfoEx>>& out, const std::wstring& user,
                                 const std::wstring& vunId, std::vector<std::wstring> conditions, int recycle,
                                 const std::wstring& start, const std::wstring& count) {
    return SearchLiterature(&out, nullptr, user, vunId, conditions, recycle, start, count);
}

int DBClient::ResearchLiteratureTotalCount(int& count, const std::wstring& user, const std::wstring& vunId,
                                           std::vector<std::wstring> conditions, int recycle) {
    return SearchLiterature(nullptr, &count, user, vunId, conditions, recycle, L"", L"");
}

// ----------------------------------------------------------------------------------------------
// Note search

int DBClient::SearchNotes(std::vector<std::shared_ptr<SNoteInfoEx>>* out, int* total, const std::wstring& user,
                          const std::wstring& vunId, std::vector<std::wstring>& conditions, int recycle,
                          const std::wstring& start, const std::wstring& count) {
    Sql limit;
    if (!ParsePage(start, count, limit)) return DB_ERR_BAD_PARAMETER;
    CheckAndUpdateNoteEmptyTxtContent();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    if (out) out->clear();
    if (total) *total = 0;
    Sql where;
    BuildNoteSearchCondition(where, conditions, conn);
    if (!IsAllUnits(Upper(vunId))) AppendRestriction(where, L"nc.vun_id = " + Sql::Text(conn, vunId));
    AppendRestriction(where, L"nc.type_id <> 10 AND nc.type_id <> 2 AND nc.user_id = " + Sql::Text(conn, user));
    if (recycle)
        AppendRestriction(where, L"nc.is_removed = 0 AND c.is_removed = 0");
    else
        AppendRestriction(where, L"nc.is_recycled = 0 AND nc.is_removed = 0 AND c.is_recycled = 0 AND c.is_removed = 0");
    const Sql from = L" from note_content as nc left join vun_info as c on nc.vun_id = c.vun_id";
    if (total) {
        auto rs = storage_detail::Select(conn, L"select count(nc.note_id)" + from + where);
        if (!rs) return rs.Code();
        if (rs->Next()) rs->Int(0, *total);
        return 0;
    }
    // The live labels of the user's notes, joined per note.
    const Sql labels =
        L" left join (select note_id, GROUP_CONCAT(label_text SEPARATOR ',\\r\\n') as group_label_text from label_note "
        L"where is_removed = 0 and user_id = " + Sql::Text(conn, user) + L" group by note_id) as g on nc.note_id = g.note_id";
    auto rs = storage_detail::Select(conn, L"select g.group_label_text, nc.*" + from + labels + where +
                                               L" order by nc.local_modify_time desc, nc.note_id" + limit);
    if (!rs) return rs.Code();
    if (rs->Rows() == 0) {
        CXLOG_MSG(L"没有用LiterGuid查询到笔记结果！ ret=%d\n", DB_ERR_ROW_NOT_FOUND);
        return 0;
    }
    storage_detail::MapNoteExRows(*rs, *out, -1);
    return 0;
}

int DBClient::ResearchNote(std::vector<std::shared_ptr<SNoteInfoEx>>& out, const std::wstring& user,
                           const std::wstring& vunId, std::vector<std::wstring> conditions, int recycle,
                           const std::wstring& start, const std::wstring& count) {
    return SearchNotes(&out, nullptr, user, vunId, conditions, recycle, start, count);
}

int DBClient::ResearchNoteTotalCount(int& count, const std::wstring& user, const std::wstring& vunId,
                                     std::vector<std::wstring> conditions, int recycle) {
    return SearchNotes(nullptr, &count, user, vunId, conditions, recycle, L"", L"");
}

int DBClient::Querry(const std::wstring& sql) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    // The statement the caller asked to run is the job.
    int rc = ExecuteAll(conn, Sql::Unchecked(sql));
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
