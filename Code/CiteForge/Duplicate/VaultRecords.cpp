// Records of the duplicate search from the data server.

#include "Code/CiteForge/Duplicate/VaultRecords.h"

#include "Header/Switchboard/ISwitchboard.h"

namespace citeforge {
namespace {

// Fills the search's unit map with one request per learning unit and supplies the callback that
// counts a record's folders during the search. Failures are gathered in the same SVaultLoad as the
// records, so a unit that cannot be read does not discard the others. The callback has no such
// result to fill and reports through the caller's two atomics instead.
void Note(SVaultLoad& load, int rc) {
    if (rc == 0) return;
    if (load.failures++ == 0) load.firstError = rc;
}

void LoadUnit(ISwitchboard& sb, const std::wstring& user, const std::wstring& vun, SVaultLoad& load) {
    // Returning before the request also keeps a repeated unit from being counted twice in
    // `records` or `failures`.
    if (load.units.count(vun)) return;
    LiteratureList records;
    const int rc = sb.GetLiteratureOfCategory(records, vun, user, L"", -1, -1);
    Note(load, rc);
    // A failed unit still gets its map entry, but an empty one: a partly filled list is dropped.
    if (rc != 0) records.clear();
    // The search shows each record with the unit it was found in.
    for (auto& r : records) {
        if (r && r->sVunGuid.empty()) r->sVunGuid = vun;
    }
    load.records += records.size();
    load.units.emplace(vun, std::move(records));
}

}  // namespace

bool IsVaultLost(int code) {
    return code == SWB_ERR_NO_CONNECTION || code == SWB_ERR_DATASRV_NOT_STARTED || code == SWB_ERR_WAIT_FAILED;
}

SVaultLoad LoadVaultRecords(ISwitchboard& sb, const std::wstring& user, const std::wstring& vunGuid) {
    SVaultLoad load;
    if (!vunGuid.empty()) {
        LoadUnit(sb, user, vunGuid, load);
        return load;
    }
    RecordList<SVunInfo> vuns;
    const int rc = sb.GetAllVun(vuns, user, -1);
    Note(load, rc);
    if (rc != 0) return load;
    for (const auto& v : vuns) {
        if (!v) continue;
        LoadUnit(sb, user, v->sVunGuid, load);
        if (IsVaultLost(load.firstError)) break;
    }
    return load;
}

FolderCounter VaultFolderCounter(ISwitchboard& sb, const std::wstring& user, std::atomic<int32_t>& stop,
                                 std::atomic<int>& lostError) {
    // Only `user` is copied; the switchboard and both atomics must outlive the returned counter.
    return [&sb, user, &stop, &lostError](const std::wstring& vun, const SLiteratureInfo& rec) -> size_t {
        std::vector<std::wstring> folders;
        const int rc = sb.GetVunAllContainedCategory(folders, vun, user, rec.sLiterGuid, 0);
        if (rc == 0) return folders.size();
        if (IsVaultLost(rc)) {
            int none = 0;
            // Succeeds only while `lostError` is 0, so the first code stays.
            lostError.compare_exchange_strong(none, rc);
            // Set after the code, so a reader who sees this stop can already read its reason.
            stop.store(1);
        }
        return 0;
    };
}

}  // namespace citeforge
