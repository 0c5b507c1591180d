// Merges of the downloaded tree of a user's literature: learning units with their order chain,
// folders, and the links of literature into folders.

#include <mutex>

#include "Code/RecordVault/Storage/WebMergeSupport.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

using namespace web_merge;

namespace {

constexpr wchar_t kHead[] = L"Unit";
constexpr wchar_t kRemoved[] = L"Remove";

// The order chain of one user's units, changed on the merge's connection inside its transaction.
struct Chain {
    MysqlTransaction& trans;
    MYSQL* conn;
    const web_merge::Writer& w;

    // The unit behind `parent` other than `self` (none when the query fails).
    std::wstring Follower(const std::wstring& parent, const std::wstring& self) const {
        auto rs = storage_detail::Select(conn, L"SELECT vun_id FROM vun_info WHERE parent_id = " + w.Esc(parent) +
                                                   L" and user_id = " + w.Esc(w.user) + L" and vun_id <> " +
                                                   w.Esc(self) + L" and ifnull(is_removed,0) = 0");
        if (!rs || !rs->Next()) return L"";
        return rs->Text(0);
    }
    std::wstring Parent(const std::wstring& id) const {
        auto rs = storage_detail::Select(conn, L"SELECT parent_id FROM vun_info WHERE vun_id = " + w.Esc(id) +
                                                   L" and user_id = " + w.Esc(w.user) + L"");
        if (!rs || !rs->Next()) return L"";
        return rs->Text(0);
    }
    int SetParent(const std::wstring& id, const std::wstring& parent) const {
        int rc = trans.ExecuteSql(L"UPDATE vun_info SET parent_id = " + w.Esc(parent) + L" WHERE vun_id = " +
                                  w.Esc(id) + L" and user_id = " + w.Esc(w.user) + L"");
        if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    // `id` has just been placed behind `parent`: the unit that followed `parent` follows `id`.
    int TakeOverFollower(const std::wstring& parent, const std::wstring& id) const {
        std::wstring follower = Follower(parent, id);
        return follower.empty() ? 0 : SetParent(follower, id);
    }
};

}  // namespace

// ----------------------------------------------------------------------------------------------
// Learning units

int DBClient::UpdateVunFromWebData(const std::vector<std::shared_ptr<SVunInfo>>& records, SWebChangeMap& changes,
                                   const std::wstring& user) {
    const wchar_t* name = L"DBClient::UpdateVunFromWebData";
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& v : records)
        if (!v || v->sVunGuid.empty() || !web_merge::TimeOk(v->sServerModifyTime) ||
            !web_merge::TimeOk(v->sLocalModifyTime) || !web_merge::TimeOk(v->sCreateTime))
            return web_merge::BadRecords(name, L"a unit without its GUID or with a time that does not parse");
    // No local change of the chain comes between the reading of the tails and the commit.
    std::lock_guard<std::recursive_mutex> order(storage_detail::VunOrderLock());
    SVersionMap versions;
    int rc = LookUp(versions, L"vun_info", L"vun_id", records, &SVunInfo::sVunGuid, user);
    if (rc != 0) return rc;

    // The tails: N, the last unit in chain order neither recycled nor closed; R, the last recycled one.
    std::wstring tailN, tailR;
    {
        std::vector<std::shared_ptr<SVunInfo>> all;
        rc = GetAllVun(all, user, -1, 1);
        if (rc != 0) return rc;
        for (const auto& u : all) {
            if (u->nIsRecycled == 1)
                tailR = u->sVunGuid;
            else if (u->nIsClosed != 1)
                tailN = u->sVunGuid;
        }
    }

    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    Chain chain{trans, conn, w};

    std::vector<std::shared_ptr<SVunInfo>> ordered;
    for (const auto& v : records)
        if (!v->nIsRecycled && !v->nIsRemoved) ordered.push_back(v);
    for (const auto& v : records)
        if (v->nIsRecycled || v->nIsRemoved) ordered.push_back(v);

    auto values = [&](CSqlBuilder& b, const SVunInfo& v) {
        w.Text(b, L"vun_name", v.sVunName);
        w.Text(b, L"user_id", user);
        w.Stamp(b, L"local_modify_time", v.sLocalModifyTime);
        w.IfSet(b, L"server_modify_time", v.sServerModifyTime);
        w.Number(b, L"is_recycled", v.nIsRecycled);
        w.Number(b, L"is_removed", v.nIsRemoved);
        w.Number(b, L"is_modify", 0);
    };
    auto recycledParent = [&] { return !tailR.empty() ? tailR : !tailN.empty() ? tailN : std::wstring(kHead); };
    auto normalParent = [&] { return !tailN.empty() ? tailN : std::wstring(kHead); };

    for (const auto& v : ordered) {
        bool foreign = false;
        auto found = Found(versions, v->sVunGuid, foreign);
        int code = eMergeNone;
        if (!foreign) {
            rc = MergeOne(conn, L"vun_info", L"vun_id", v->sVunGuid, user, true, found, code,
                          [&](const SVersionData* seen, int& c) -> int {
                if (!web_merge::DecideTreeMerge(v->nIsRemoved, v->nIsRecycled, v->sServerModifyTime, seen, c)) return 0;
                if (!seen) {
                    std::wstring parent = v->nIsRecycled ? recycledParent() : normalParent();
                    CSqlBuilder b(L"vun_info", CSqlBuilder::kInsert);
                    w.Text(b, L"parent_id", parent);
                    w.Text(b, L"vun_id", v->sVunGuid);
                    w.Stamp(b, L"create_time", v->sCreateTime);
                    values(b, *v);
                    int r = Run(trans, conn, b, false);
                    if (r == 0) r = chain.TakeOverFollower(parent, v->sVunGuid);
                    if (r != 0) return r;
                    v->sParentId = parent;
                    tailN = tailR = v->sVunGuid;
                    return 0;
                }
                CSqlBuilder b(L"vun_info", CSqlBuilder::kUpdate);
                std::wstring parent, formerParent;
                if (c == eMergeAdded) parent = normalParent();
                if (c == eMergeAddedRecycled) parent = recycledParent();
                if (c == eMergeRemoved || c == eMergeRecycledRemoved) {
                    formerParent = chain.Parent(v->sVunGuid);
                    parent = kRemoved;
                }
                if (!parent.empty()) w.Text(b, L"parent_id", parent);
                values(b, *v);
                w.Guard(b, L"vun_id", v->sVunGuid, *seen);
                int r = Run(trans, conn, b, true);
                if (r != 0) return r;
                if (c == eMergeAdded || c == eMergeAddedRecycled) return chain.TakeOverFollower(parent, v->sVunGuid);
                if (c == eMergeRemoved || c == eMergeRecycledRemoved) {
                    // The gap closes: the follower takes the removed unit's place, and so do the tails.
                    std::wstring follower = chain.Follower(v->sVunGuid, v->sVunGuid);
                    if (!follower.empty()) r = chain.SetParent(follower, formerParent);
                    std::wstring before = formerParent == kHead || formerParent == kRemoved ? L"" : formerParent;
                    if (tailN == v->sVunGuid) tailN = before;
                    if (tailR == v->sVunGuid) tailR = before;
                }
                return r;
            });
            // A failed statement of the chain or of a unit row undoes the whole batch.
            if (rc != 0) {
                trans.Abort(rc);
                break;
            }
        }
        changes[v->sVunGuid] = code;
    }
    trans.Finish();
    return rc;
}

// ----------------------------------------------------------------------------------------------
// Folders

int DBClient::UpdateCategoryWebData(const std::vector<std::shared_ptr<SLiteratureFolder>>& records,
                                    SWebChangeMap& changes, const std::wstring& user) {
    const wchar_t* name = L"DBClient::UpdateCategoryWebData";
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& f : records)
        if (!f || f->sCategoryGuid.empty() || !web_merge::TimeOk(f->sServerModifyTime) ||
            !web_merge::TimeOk(f->sLocalModifyTime))
            return web_merge::BadRecords(name, L"a folder without its GUID or with a time that does not parse");
    SVersionMap versions;
    int rc = LookUp(versions, L"category", L"category_id", records, &SLiteratureFolder::sCategoryGuid, user);
    if (rc != 0) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    if (trans.State() != 0) return trans.State();
    std::vector<std::wstring> back;  // folders that exist again
    for (const auto& f : records) {
        bool foreign = false;
        auto found = Found(versions, f->sCategoryGuid, foreign);
        int code = eMergeNone;
        if (!foreign) {
            rc = MergeOne(conn, L"category", L"category_id", f->sCategoryGuid, user, true, found, code,
                          [&](const SVersionData* seen, int& c) -> int {
                if (!web_merge::DecideTreeMerge(f->nIsRemoved, f->nIsRecycled, f->sServerModifyTime, seen, c))
                    return 0;
                if (!seen) {
                    CSqlBuilder b(L"category", CSqlBuilder::kInsert);
                    w.Text(b, L"category_id", f->sCategoryGuid);
                    w.Text(b, L"category_name", f->sCategoryName);
                    w.Text(b, L"user_id", user);
                    w.Text(b, L"vun_id", f->sVunGuid);
                    w.Text(b, L"category_path", f->sCategoryPath);
                    w.Stamp(b, L"local_modify_time", f->sLocalModifyTime);
                    w.IfSet(b, L"server_modify_time", f->sServerModifyTime);
                    w.Number(b, L"is_recycled", f->nIsRecycled);
                    w.Number(b, L"is_removed", f->nIsRemoved);
                    w.Text(b, L"parent_id", f->sParentGuid);
                    w.Number(b, L"is_modify", 0);
                    return Run(trans, conn, b, false);
                }
                // The folder keeps its unit.
                CSqlBuilder b(L"category", CSqlBuilder::kUpdate);
                w.Text(b, L"category_name", f->sCategoryName);
                w.Text(b, L"category_path", f->sCategoryPath);
                w.Stamp(b, L"local_modify_time", f->sLocalModifyTime);
                w.IfSet(b, L"server_modify_time", f->sServerModifyTime);
                w.Number(b, L"is_recycled", f->nIsRecycled);
                w.Text(b, L"user_id", user);
                w.Number(b, L"is_removed", f->nIsRemoved);
                w.Text(b, L"parent_id", f->sParentGuid);
                w.Number(b, L"is_modify", 0);
                w.Guard(b, L"category_id", f->sCategoryGuid, *seen);
                return Run(trans, conn, b, true);
            });
            if (rc != 0) break;
            if (!f->nIsRemoved) back.push_back(f->sCategoryGuid);
        }
        changes[f->sCategoryGuid] = code;
    }
    int end = trans.Finish();
    if (rc == 0 && end == 0) {
        // A folder known to be removed may exist again.
        std::lock_guard<std::mutex> lock(m_removedLock);
        for (const std::wstring& id : back) m_removedCategories.erase(id);
    }
    return rc != 0 ? rc : end;
}

// ----------------------------------------------------------------------------------------------
// Folder links

int DBClient::UpdateCategoryLiteraWebData(const std::vector<std::shared_ptr<SCategoryLiteraInfo>>& records,
                                          SWebChangeMap& changes, const std::wstring& user) {
    const wchar_t* name = L"DBClient::UpdateCategoryLiteraWebData";
    if (records.empty()) return web_merge::BadRecords(name, L"no records");
    for (const auto& l : records)
        if (!l || l->sCategoryLiteraGuid.empty() || !web_merge::TimeOk(l->sServerModifyTime) ||
            !web_merge::TimeOk(l->sLocalModifyTime))
            return web_merge::BadRecords(name, L"a link without its GUID or with a time that does not parse");
    SVersionMap versions;
    int rc = LookUp(versions, L"category_litera", L"category_litera_id", records,
                    &SCategoryLiteraInfo::sCategoryLiteraGuid, user);
    if (rc != 0) return rc;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    web_merge::Writer w{conn, user};
    MysqlTransaction trans(conn);
    std::vector<std::wstring> linked;  // literature that has a live link again
    for (const auto& l : records) {
        bool foreign = false;
        auto found = Found(versions, l->sCategoryLiteraGuid, foreign);
        int code = eMergeNone;
        if (!foreign) {
            rc = MergeOne(conn, L"category_litera", L"category_litera_id", l->sCategoryLiteraGuid, user, true, found, code,
                          [&](const SVersionData* seen, int& c) -> int {
                if (!web_merge::DecideTreeMerge(l->nIsRemoved, l->nIsRecycled, l->sServerModifyTime, seen, c))
                    return 0;
                if (!seen) {
                    CSqlBuilder b(L"category_litera", CSqlBuilder::kInsert);
                    w.Text(b, L"category_litera_id", l->sCategoryLiteraGuid);
                    w.Text(b, L"category_id", l->sCategoryGuid);
                    w.Text(b, L"vun_id", l->sVunGuid);
                    w.Text(b, L"user_id", user);
                    w.Text(b, L"literature_id", l->sLiterGuid);
                    w.Text(b, L"literature_path", l->sLiteraturePath);
                    w.Number(b, L"recycle_id", l->nRecycleId);
                    w.Stamp(b, L"local_modify_time", l->sLocalModifyTime);
                    w.IfSet(b, L"server_modify_time", l->sServerModifyTime);
                    w.Number(b, L"is_recycled", l->nIsRecycled);
                    w.Number(b, L"is_removed", l->nIsRemoved);
                    w.Number(b, L"is_modify", 0);
                    return Run(trans, conn, b, false);
                }
                // A link keeps its folder, unit, literature and user.
                CSqlBuilder b(L"category_litera", CSqlBuilder::kUpdate);
                w.Stamp(b, L"local_modify_time", l->sLocalModifyTime);
                w.IfSet(b, L"server_modify_time", l->sServerModifyTime);
                w.Text(b, L"literature_path", l->sLiteraturePath);
                w.Number(b, L"recycle_id", l->nRecycleId);
                w.Number(b, L"is_recycled", l->nIsRecycled);
                w.Number(b, L"is_removed", l->nIsRemoved);
                w.Number(b, L"is_modify", 0);
                w.Guard(b, L"category_litera_id", l->sCategoryLiteraGuid, *seen);
                return Run(trans, conn, b, true);
            });
            if (rc != 0) break;
            if (code != eMergeNone && !l->nIsRemoved && !l->nIsRecycled) linked.push_back(l->sLiterGuid);
        }
        if (code != eMergeNone) changes[l->sCategoryLiteraGuid] = code;
    }
    int end = trans.Finish();
    if (rc == 0 && end == 0)
        for (const std::wstring& id : linked) ForgetLiteratureWithoutFolders(id);
    return rc != 0 ? rc : end;
}
