#include "Code/RecordVault/Server/RequestTable.h"

#include <utility>

namespace {

struct SRow {
    int32_t id;
    ArgSet args;
    int32_t notice;
    const wchar_t* operation;
};

// One row per served id, ascending.
const SRow kRows[] = {
    {10002, ArgSet::A, 0, L"ISwitchboard::GetAllVun"},
    {10003, ArgSet::A, 0, L"ISwitchboard::GetAllOpenedVun"},
    {10004, ArgSet::A, 0, L"ISwitchboard::GetAllRecycleVun"},
    {10005, ArgSet::B, 10152, L"ISwitchboard::RestoreRecycleVun"},
    {10006, ArgSet::B, 10153, L"ISwitchboard::DeleteRecycleVun"},
    {10007, ArgSet::B, 10149, L"ISwitchboard::DeleteOpenedVun"},
    {10008, ArgSet::A, 0, L"ISwitchboard::GetVunUserId"},
    {10009, ArgSet::B, 10147, L"ISwitchboard::AddVun"},
    {10010, ArgSet::B, 10150, L"ISwitchboard::UpdateVun"},
    {10011, ArgSet::B, 10151, L"ISwitchboard::UpdateVunPos"},
    {10012, ArgSet::A, 0, L"ISwitchboard::GetVun"},
    {10014, ArgSet::A, 0, L"ISwitchboard::GetAllVunByLiterature"},
    {10015, ArgSet::B, 10156, L"ISwitchboard::NotifyVunChanged"},
    {10016, ArgSet::A, 0, L"ISwitchboard::DeleteOpenedVunQuiet"},
    {10017, ArgSet::A, 0, L"ISwitchboard::GetLiteratureFolder"},
    {10018, ArgSet::A, 0, L"ISwitchboard::GetCategoryInfo"},
    {10019, ArgSet::A, 0, L"ISwitchboard::GetLiteraNumFromCategory"},
    {10020, ArgSet::A, 0, L"ISwitchboard::GetFolderNumFromCategory"},
    {10021, ArgSet::A, 0, L"ISwitchboard::GetAllSubCategorys"},
    {10022, ArgSet::B, 10157, L"ISwitchboard::AddCategory"},
    {10023, ArgSet::B, 10158, L"ISwitchboard::UpdateCategory"},
    {10024, ArgSet::B, 10159, L"ISwitchboard::DeleteCategory"},
    {10026, ArgSet::A, 0, L"ISwitchboard::GetAllContainedCategory"},
    {10027, ArgSet::A, 0, L"ISwitchboard::GetVunAllContainedCategory"},
    {10028, ArgSet::A, 0, L"ISwitchboard::GetCategoryFullPath"},
    {10029, ArgSet::A, 0, L"ISwitchboard::GetLiteratureOfCategory"},
    {10030, ArgSet::A, 0, L"ISwitchboard::GetLiteratureInfo"},
    {10031, ArgSet::A, 0, L"ISwitchboard::GetLiteratureInfoByDOI"},
    {10032, ArgSet::A, 0, L"ISwitchboard::GetLiteratureAppendix"},
    {10033, ArgSet::A, 0, L"ISwitchboard::GetMultiLiteratureAppendix"},
    {10034, ArgSet::A, 0, L"ISwitchboard::GetMultiLiteratureAppendixMap"},
    {10035, ArgSet::B, 10161, L"ISwitchboard::UpdateLiteratureAppendix"},
    {10036, ArgSet::B, 10162, L"ISwitchboard::UpdateLiteratureInfo"},
    {10037, ArgSet::B, 10164, L"ISwitchboard::UpdataLiteraturePath"},
    {10038, ArgSet::B, 10165, L"ISwitchboard::UpdateMultiLiteratureInfo"},
    {10039, ArgSet::B, 10169, L"ISwitchboard::DeleteLiterature"},
    {10040, ArgSet::B, 10172, L"ISwitchboard::DeleteMultiLiterature"},
    {10041, ArgSet::B, 10166, L"ISwitchboard::AddLiterature"},
    {10042, ArgSet::B, 10168, L"ISwitchboard::AddMultiLiterature"},
    {10043, ArgSet::A, 0, L"ISwitchboard::IsLiteratureExist"},
    {10044, ArgSet::A, 0, L"ISwitchboard::GetCategoryLitera"},
    {10045, ArgSet::A, 0, L"GetCategoryLiteraById"},
    {10046, ArgSet::A, 0, L"ISwitchboard::CheckLiteratureInServer"},
    {10047, ArgSet::A, 0, L"ISwitchboard::GetLiteratureListInfo"},
    {10048, ArgSet::A, 0, L"ISwitchboard::GetRecycleInfo"},
    {10049, ArgSet::A, 0, L"ISwitchboard::GetMultiRecycleInfo"},
    {10050, ArgSet::B, 10191, L"ISwitchboard::RestoreRecycleItem"},
    {10051, ArgSet::A, 0, L"RestoreAllInRecycleBin"},
    {10052, ArgSet::A, 0, L"DeleteAllInRecycleBin"},
    {10053, ArgSet::B, 10192, L"ISwitchboard::DeleteRecycleItem"},
    {10054, ArgSet::B, 10192, L"DeleteMultiRecycleItem"},
    {10055, ArgSet::A, 0, L"ISwitchboard::GetTrashNum"},
    {10056, ArgSet::A, 0, L"ISwitchboard::GetRecycleVunNum"},
    {10057, ArgSet::A, 0, L"ISwitchboard::GetLiteratureOfCategoryContainRecycle"},
    {10058, ArgSet::B, 10175, L"ISwitchboard::AddNote"},
    {10059, ArgSet::B, 10180, L"ISwitchboard::DelNote"},
    {10060, ArgSet::B, 10179, L"ISwitchboard::DelMultiNote"},
    {10061, ArgSet::B, 10176, L"ISwitchboard::UpdateNote"},
    {10062, ArgSet::A, 0, L"ISwitchboard::GetNoteInfo"},
    {10063, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByLiterGuid"},
    {10064, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByLiterGuidEx"},
    {10065, ArgSet::A, 0, L"ISwitchboard::GetSortNoteInfoByLiterGuid"},
    {10066, ArgSet::A, 0, L"ISwitchboard::GetNoteNumByLiterGuid"},
    {10067, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByLabel"},
    {10068, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByLabelEx"},
    {10069, ArgSet::A, 0, L"ISwitchboard::GetNoteNumByLabel"},
    {10070, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoBySysLabel"},
    {10071, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoBySysLabelEx"},
    {10072, ArgSet::A, 0, L"ISwitchboard::GetNoteNumBySysLabel"},
    {10073, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByTime"},
    {10074, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByTimeEx"},
    {10075, ArgSet::A, 0, L"ISwitchboard::GetNoteNumByTime"},
    {10076, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByImportance"},
    {10077, ArgSet::A, 0, L"ISwitchboard::GetNoteInfoByImportanceEx"},
    {10078, ArgSet::A, 0, L"ISwitchboard::GetNoteNumByImportance"},
    {10079, ArgSet::A, 0, L"ISwitchboard::GetLabelInfo"},
    {10080, ArgSet::A, 0, L"ISwitchboard::GetAllLabelInfo"},
    {10081, ArgSet::A, 0, L"ISwitchboard::GetLabelInfoByNote"},
    {10082, ArgSet::A, 0, L"ISwitchboard::GetAllLabelInfoByNote"},
    {10083, ArgSet::A, 0, L"ISwitchboard::GetNoteSortInfo"},
    {10084, ArgSet::A, 0, L"ISwitchboard::UpdateNoteSortInfo"},
    {10085, ArgSet::A, 0, L"ISwitchboard::NewNoteSortInfo"},
    {10087, ArgSet::B, 10184, L"ISwitchboard::AddLabel"},
    {10088, ArgSet::B, 10184, L"ISwitchboard::AddLabelByPosID"},
    {10089, ArgSet::B, 10186, L"ISwitchboard::DeleteLabel"},
    {10090, ArgSet::B, 10188, L"ISwitchboard::DeleteAllLabel"},
    {10091, ArgSet::A, 0, L"ISwitchboard::IsHaveSameLabel"},
    {10092, ArgSet::A, 0, L"ISwitchboard::GetNoteItemsOfLiterature"},
    {10093, ArgSet::A, 0, L"ISwitchboard::GetLiteraCommentInfo"},
    {10094, ArgSet::B, 0, L"ISwitchboard::DeleteCommentCompletely"},
    {10095, ArgSet::A, 0, L"ISwitchboard::GetCommentsByLiterGuid"},
    {10096, ArgSet::A, 0, L"ISwitchboard::GetMultiRecycleNoteInfo"},
    {10097, ArgSet::A, 0, L"ISwitchboard::GetMultiRecycleNoteInfoEx"},
    {10098, ArgSet::A, 0, L"ISwitchboard::GetRecycleNoteInfo"},
    {10099, ArgSet::B, 10189, L"ISwitchboard::RestoreRecycleNoteInfo"},
    {10100, ArgSet::B, 10190, L"ISwitchboard::DeleteRecycleNoteInfo"},
    {10101, ArgSet::A, 0, L"ISwitchboard::GetRecycleNoteNum"},
    {10102, ArgSet::F, 10198, L"ISwitchboard::AddWebSyncTask"},
    {10103, ArgSet::G, 10198, L"ISwitchboard::MsgDownloadWebSysTask"},
    {10104, ArgSet::A, 0, L"ISwitchboard::AddAdjunctInfo"},
    {10105, ArgSet::A, 0, L"ISwitchboard::IsAdjunctExist"},
    {10106, ArgSet::A, 0, L"ISwitchboard::GetAdjunctInfo"},
    {10107, ArgSet::A, 0, L"ISwitchboard::GetAdjunctFileSize"},
    {10108, ArgSet::G, 10198, L"ISwitchboard::MsgDownloadFileTask"},
    {10109, ArgSet::A, 0, L"ISwitchboard::AddLastReadInfo"},
    {10110, ArgSet::A, 0, L"ISwitchboard::GetLastReadInfo"},
    {10111, ArgSet::A, 0, L"ISwitchboard::GetNoteConflict"},
    {10112, ArgSet::A, 0, L"ISwitchboard::GetNoteConflictList"},
    {10113, ArgSet::A, 0, L"ISwitchboard::GetNoteConflictListEx"},
    {10114, ArgSet::B, 10223, L"ISwitchboard::SolveConflict"},
    {10115, ArgSet::B, 10177, L"ISwitchboard::AddNoteConflict"},
    {10116, ArgSet::A, 0, L"ISwitchboard::GetNoteConflictCount"},
    {10117, ArgSet::A, 0, L"ISwitchboard::GetFileTransferInfo"},
    {10118, ArgSet::A, 0, L"ISwitchboard::DeleteFileTransferInfo"},
    {10119, ArgSet::A, 0, L"ISwitchboard::GetDownloadInfo"},
    {10120, ArgSet::A, 0, L"ISwitchboard::GetAllDownloadInfo"},
    {10121, ArgSet::B, 10202, L"ISwitchboard::UpdateDownloadInfo"},
    {10122, ArgSet::B, 10203, L"ISwitchboard::AddDownloadInfo"},
    {10123, ArgSet::B, 10204, L"ISwitchboard::DeleteDownloadInfo"},
    {10124, ArgSet::B, 10205, L"ISwitchboard::DeleteMultiDownloadInfo"},
    {10125, ArgSet::A, 0, L"ISwitchboard::CheckLiteratureExist"},
    {10126, ArgSet::A, 0, L"ISwitchboard::ResetDownloadStatus"},
    {10127, ArgSet::A, 0, L"ISwitchboard::GetPushInfo"},
    {10128, ArgSet::A, 0, L"ISwitchboard::GetPushInfoUpdateTime"},
    {10129, ArgSet::B, 10204, L"ISwitchboard::DeletePushInfo"},
    {10130, ArgSet::B, 10204, L"ISwitchboard::SavePushInfo"},
    {10131, ArgSet::D, 10212, L"ISwitchboard::RegistClient"},
    {10132, ArgSet::C, 0, L"ISwitchboard::GetRegistClients"},
    {10133, ArgSet::C, 0, L"ISwitchboard::RegistUser"},
    {10134, ArgSet::A, 0, L"ISwitchboard::GetUserLoginTime"},
    {10135, ArgSet::C, 0, L"ISwitchboard::SuspendWork"},
    {10136, ArgSet::E, 10194, L"ISwitchboard::SendClientNotice"},
    {10138, ArgSet::B, 10214, L"ISwitchboard::RelayNotice10214"},
    {10139, ArgSet::B, 10215, L"ISwitchboard::RelayNotice10215"},
    {10140, ArgSet::B, 10216, L"ISwitchboard::RelayNotice10216"},
    {10141, ArgSet::B, 10217, L"ISwitchboard::RelayNotice10217"},
    {10142, ArgSet::B, 10218, L"ISwitchboard::RelayNotice10218"},
    {10143, ArgSet::B, 10219, L"ISwitchboard::RelayNotice10219"},
    {10144, ArgSet::B, 10220, L"ISwitchboard::RelayCommentResult"},
    {10145, ArgSet::B, 10221, L"ISwitchboard::RelayNotice10221"},
    {10146, ArgSet::B, 10222, L"ISwitchboard::RelayNotice10222"},
    {10225, ArgSet::A, 0, L"Querry"},
    {10226, ArgSet::A, 0, L"ISwitchboard::ResearchLiterature"},
    {10227, ArgSet::A, 0, L"ISwitchboard::ResearchLiteratureTotalCount"},
    {10228, ArgSet::A, 0, L"ISwitchboard::ResearchNote"},
    {10229, ArgSet::A, 0, L"ISwitchboard::ResearchNoteTotalCount"},
};

}  // namespace

// Never destroyed: connection threads may still dispatch while the process exits.
CRequestTable& CRequestTable::Instance() {
    static CRequestTable* table = new CRequestTable();
    return *table;
}

CRequestTable::CRequestTable() : m_index(kLastId - kFirstId + 1, -1) {
    m_entries.reserve(sizeof(kRows) / sizeof(kRows[0]));
    for (const SRow& r : kRows) {
        m_index[r.id - kFirstId] = static_cast<int16_t>(m_entries.size());
        m_entries.push_back(SRequestEntry{r.id, r.args, r.notice, r.operation, {}});
    }
}

const SRequestEntry* CRequestTable::Find(int32_t id) const {
    if (id < kFirstId || id > kLastId) return nullptr;
    int16_t i = m_index[id - kFirstId];
    return i < 0 ? nullptr : &m_entries[i];
}

bool CRequestTable::PlugAs(int32_t id, ArgSet args, RequestHandler handler) {
    if (id < kFirstId || id > kLastId) return false;
    int16_t i = m_index[id - kFirstId];
    if (i < 0 || m_entries[i].args != args) return false;
    m_entries[i].handler = std::move(handler);
    return true;
}

bool CRequestTable::Plug(int32_t id, RequestHandlerA h) { return PlugAs(id, ArgSet::A, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerB h) { return PlugAs(id, ArgSet::B, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerC h) { return PlugAs(id, ArgSet::C, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerD h) { return PlugAs(id, ArgSet::D, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerE h) { return PlugAs(id, ArgSet::E, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerF h) { return PlugAs(id, ArgSet::F, std::move(h)); }
bool CRequestTable::Plug(int32_t id, RequestHandlerG h) { return PlugAs(id, ArgSet::G, std::move(h)); }
