// Literature write requests: record fields, reading states, file paths,
// deletions from folders and additions into folders.

#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestRows.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

using namespace handler_support;
using namespace request_rows;

namespace {

constexpr const wchar_t kLinkTable[] = L"category_litera";
constexpr const wchar_t kLiteratureTable[] = L"litera_info";
constexpr const wchar_t kReadingTable[] = L"litera_reader_info";

using Text = std::wstring SLiteratureInfo::*;

// The text fields of the first mask, bits 1 to 28 (bit 0, the DOI, is never merged).
const Text kMask1Texts[] = {
    nullptr,
    &SLiteratureInfo::sTitle,      &SLiteratureInfo::sAuthors,     &SLiteratureInfo::sSource,
    &SLiteratureInfo::sStyle,      &SLiteratureInfo::sType,        &SLiteratureInfo::sPubTime,
    &SLiteratureInfo::sKeyWord,    &SLiteratureInfo::sSummary,     &SLiteratureInfo::sPath,
    &SLiteratureInfo::sLink,       &SLiteratureInfo::sYear,        &SLiteratureInfo::sPeriod,
    &SLiteratureInfo::sPageCount,  &SLiteratureInfo::sPage,        &SLiteratureInfo::sReferenceNum,
    &SLiteratureInfo::sVolume,     &SLiteratureInfo::sCity,        &SLiteratureInfo::sDegree,
    &SLiteratureInfo::sTeacher,    &SLiteratureInfo::sImportant,   &SLiteratureInfo::sMediaEn,
    &SLiteratureInfo::sEPubLocate, &SLiteratureInfo::sEPublisher,  &SLiteratureInfo::sETitle,
    &SLiteratureInfo::sMedia,      &SLiteratureInfo::sISSN,        &SLiteratureInfo::sCountry,
    &SLiteratureInfo::sVersions,
};

// The text fields of the second mask, bits 0 to 27; bit 22 is nIsModify.
const Text kMask2Texts[] = {
    &SLiteratureInfo::sPrints,          &SLiteratureInfo::sPubLocate,
    &SLiteratureInfo::sEAuthor,         &SLiteratureInfo::sCountryEn,
    &SLiteratureInfo::sVersionEn,       &SLiteratureInfo::sMediaAddressEn,
    &SLiteratureInfo::sDegreeType,      &SLiteratureInfo::sDepartment,
    &SLiteratureInfo::sApplicationNum,  &SLiteratureInfo::sPublicationDate,
    &SLiteratureInfo::sInternationalClassification,
    &SLiteratureInfo::sDutyPersonEn,    &SLiteratureInfo::sModifiedDate,
    &SLiteratureInfo::sPublisher,       &SLiteratureInfo::sAccessedTime,
    &SLiteratureInfo::sLCID,            &SLiteratureInfo::sLiterGuid,
    &SLiteratureInfo::sInternationalDOI, &SLiteratureInfo::sFileName,
    &SLiteratureInfo::sTableName,       &SLiteratureInfo::sVunGuid,
    &SLiteratureInfo::sKnowledgeID,     nullptr,
    &SLiteratureInfo::sSchool,          &SLiteratureInfo::sUserId,
    &SLiteratureInfo::sOdataCode,       &SLiteratureInfo::sLocalModifyTime,
    &SLiteratureInfo::sServerModifyTime,
};

template <size_t N>
void MergeMask(SLiteratureInfo& stored, int32_t& storedMask, SLiteratureInfo& incoming, int32_t incomingMask,
               const Text (&fields)[N]) {
    for (size_t bit = 0; bit < N; ++bit) {
        const Text field = fields[bit];
        const uint32_t flag = 1u << bit;
        if (!field || !(static_cast<uint32_t>(incomingMask) & flag)) continue;
        if (!(stored.*field).empty() || (incoming.*field).empty()) {
            incoming.*field = stored.*field;
            storedMask = static_cast<int32_t>(static_cast<uint32_t>(storedMask) & ~flag);
        } else {
            stored.*field = incoming.*field;
            storedMask = static_cast<int32_t>(static_cast<uint32_t>(storedMask) | flag);
        }
    }
}

// Fills the empty fields of the stored record from the incoming one (marking them for the
// update); a stored value is never overwritten, and the incoming record takes the stored
// values of the fields it carries.
void MergeLiteratureInfo(SLiteratureInfo& stored, SLiteratureInfo& incoming) {
    MergeMask(stored, stored.nMask, incoming, incoming.nMask, kMask1Texts);
    MergeMask(stored, stored.nMask2, incoming, incoming.nMask2, kMask2Texts);
    stored.nIsModify = incoming.nIsModify;
}

// Whether a change of the literature inside the unit is uploaded: always outside the built-in
// units; inside them only while some ordinary unit holds the record too.
bool UploadsLiteratureChange(const std::wstring& vun, const std::wstring& literature) {
    if (!IsBuiltInVun(vun)) return true;
    int count = 0;
    DBClient::Instance()->IsliteratureInVun(literature, count);
    return count >= 1;
}

// Puts one record into a folder: a new record is stored with its link; a record the user has
// already gains the link and has its empty fields filled. 0x20001F4A when the folder holds it.
int AddLiteratureToFolder(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vun, const std::wstring& user,
                          const std::wstring& folder, int value) {
    DBClient* db = DBClient::Instance();
    const bool uploads = !IsBuiltInVun(vun);
    std::wstring found;
    int rc = db->IsLiteratureExist(record, user, found, vun);
    if (rc != 0) return rc;
    std::wstring link;
    if (found.empty()) {
        rc = db->AddLiterature(record, vun, user, folder, link, value);
        if (rc != 0) return rc;
        if (uploads) QueueTask(kTaskAdd, kLinkTable, link, L"", user, vun);
        return 0;
    }
    auto stored = std::make_shared<SLiteratureInfo>();
    db->GetLiteratureInfo(stored, user, found, vun, -1, -1);
    stored->nMask = 0;
    stored->nMask2 = 0;
    MergeLiteratureInfo(*stored, *record);
    stored->nMask &= ~1;
    if (stored->nMask != 0 || stored->nMask2 != 0) {
        db->UpdateLiteratureInfo(stored, user, folder);
        if (uploads) QueueTask(kTaskChange, kLiteratureTable, stored->sLiterGuid, L"", user, vun);
    }
    rc = db->CategoryLiteraExist(found, folder, link, 0);
    if (rc != 0) return rc;
    if (!link.empty()) return DB_ERR_LITERATURE_EXISTS;
    rc = db->AddCategoryLitera(link, vun, folder, user, found);
    if (rc != 0) return rc;
    db->GetLiteratureInfo(record, user, found, vun, -1, -1);
    if (uploads) QueueTask(kTaskAdd, kLinkTable, link, L"", user, vun);
    return 0;
}

int UpdateLiteratureAppendix(CRequestContext& rq) {
    auto state = std::make_shared<SLiteratureRelate>();
    ReadLiteratureRelate(rq.request, *state);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring param = rq.Ws();
    int32_t announce = rq.I32();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateLiteratureAppendix(state, user, param);
    if (rc != 0) return rc;
    const std::wstring key = state->sLiterGuid;
    rc = db->GetLiteratureAppendix(state, user, key, -1);
    if (announce != 0) WriteLiteratureRelate(rq.BeginNotice(rc), *state);
    if (UploadsLiteratureChange(vun, key)) QueueTask(kTaskChange, kReadingTable, key, L"", user, vun);
    return rc;
}

int UpdateLiteratureInfo(CRequestContext& rq) {
    auto record = std::make_shared<SLiteratureInfo>();
    ReadLiteratureInfo(rq.request, *record);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring param = rq.Ws();
    DBClient* db = DBClient::Instance();
    int rc = db->UpdateLiteratureInfo(record, user, param);
    if (rc != 0) return rc;
    const std::wstring key = record->sLiterGuid;
    rc = db->GetLiteratureInfo(record, user, key, vun, -1, -1);
    record->sVunGuid = vun;
    WriteLiteratureInfo(rq.BeginNotice(rc), *record).WriteString(param);
    if (UploadsLiteratureChange(vun, key)) QueueTask(kTaskChange, kLiteratureTable, key, param, user, vun);
    return rc;
}

int UpdataLiteraturePath(CRequestContext& rq) {
    std::wstring path = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring literature = rq.Ws();
    std::wstring param = rq.Ws();
    int rc = DBClient::Instance()->UpdataLiteraturePath(path, user, literature);
    if (rc != 0) return rc;
    rq.BeginNotice(0).WriteString(literature).WriteString(vun).WriteString(path);
    if (!IsBuiltInVun(vun)) QueueTask(kTaskChange, kLiteratureTable, literature, param, user, vun);
    return 0;
}

int UpdateMultiLiteratureInfo(CRequestContext& rq) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    ReadVector(rq.request, records);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring param = rq.Ws();
    DBClient* db = DBClient::Instance();
    std::vector<std::shared_ptr<SLiteratureInfo>> updated;
    int lastRead = 0;
    for (auto& record : records) {
        int rc = db->UpdateLiteratureInfo(record, user, param);
        if (rc != 0) return rc;
        if (UploadsLiteratureChange(vun, record->sLiterGuid))
            QueueTask(kTaskChange, kLiteratureTable, record->sLiterGuid, param, user, vun);
        auto fresh = std::make_shared<SLiteratureInfo>();
        lastRead = db->GetLiteratureInfo(fresh, user, record->sLiterGuid, vun, -1, -1);
        // A record that cannot be read back is announced as it was sent.
        if (lastRead != 0) fresh = record;
        fresh->sVunGuid = vun;
        updated.push_back(fresh);
    }
    WriteVector(rq.BeginNotice(lastRead), updated);
    return lastRead;
}

int DeleteLiterature(CRequestContext& rq) {
    std::wstring literature = rq.Ws();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t toRecycleBin = rq.I32();
    DBClient* db = DBClient::Instance();
    int rc = db->DeleteLiterature(literature, vun, user, folder, toRecycleBin);
    if (rc != 0) return rc;
    auto link = std::make_shared<SCategoryLiteraInfo>();
    rc = db->GetCategoryLitera(link, user, literature, folder);
    if (rc != 0) return rc;
    WriteCategoryLiteraInfo(rq.BeginNotice(0).WriteString(vun).WriteString(user), *link);
    if (!IsBuiltInVun(vun)) {
        std::wstring linkKey;
        db->CategoryLiteraExist(literature, folder, linkKey, 1);
        if (!linkKey.empty()) QueueTask(kTaskDelete, kLinkTable, linkKey, L"", user, vun);
    }
    return 0;
}

int DeleteMultiLiterature(CRequestContext& rq) {
    std::vector<std::wstring> keys = rq.WsList();
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t toRecycleBin = rq.I32();
    DBClient* db = DBClient::Instance();
    const bool builtIn = IsBuiltInVun(vun);
    std::vector<std::shared_ptr<SCategoryLiteraInfo>> links;
    for (const std::wstring& key : keys) {
        int rc = db->DeleteLiterature(key, vun, user, folder, toRecycleBin);
        if (rc != 0) return rc;
        if (builtIn) continue;
        auto link = std::make_shared<SCategoryLiteraInfo>();
        rc = db->GetCategoryLitera(link, user, key, folder);
        if (rc != 0) return rc;
        links.push_back(link);
        std::wstring linkKey;
        db->CategoryLiteraExist(key, folder, linkKey, 1);
        if (!linkKey.empty()) QueueTask(kTaskDelete, kLinkTable, linkKey, L"", user, vun);
    }
    rq.BeginNotice(0);
    WriteRecordVector(rq.notice, links).WriteString(vun).WriteString(user);
    return 0;
}

// The request's notice (with `result`), begun with what the reply holds from `at` for `size`
// bytes: the records a notice carries as the reply does are copied, not encoded again. A
// notice too large for them has them written by `encode` as before, which fails the same way.
template <class Encode>
CDataSendHelper& NoticeCopyingReply(CRequestContext& rq, int result, DWORD at, DWORD size, const Encode& encode) {
    CDataSendHelper& notice = rq.BeginNotice(result);
    const DWORD noticeAt = notice.GetCursor();
    notice.WriteBytes(rq.reply.GetData() + at, size);
    if (notice.GetCursor() != noticeAt + size) encode(notice);
    return notice;
}

int AddLiterature(CRequestContext& rq) {
    auto record = std::make_shared<SLiteratureInfo>();
    ReadLiteratureInfo(rq.request, *record);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t value = rq.I32();
    int32_t announce = rq.I32();
    // The record's rows and its upload task commit together with those of the adds other
    // connections send meanwhile (an import sends over several), so adds share a transaction
    // and a flush of the log, and the reply goes out once all of it is stored; when that commit
    // fails the add runs again from the record as it came, unbatched.
    const SLiteratureInfo incoming = *record;
    const std::wstring doi = record->sLiterGuid.empty() ? record->sDOI : L"";
    const auto joined = JoinedBatches::Run([&] { return AddLiteratureToFolder(record, vun, user, folder, value); },
                                           user, doi);
    int rc = joined.result;
    const bool stored = joined.stored;
    if (stored) rq.SitInBatch(joined.batch, joined.together, joined.place);
    if (!stored) {
        *record = incoming;
        rc = AddLiteratureToFolder(record, vun, user, folder, value);
    }
    if (rc != 0) {
        if (!record->sLiterGuid.empty()) rq.reply.WriteString(record->sLiterGuid);
        return rc;
    }
    const DWORD at = rq.reply.GetCursor();
    WriteLiteratureInfo(rq.reply, *record);
    if (announce != 0)
        NoticeCopyingReply(rq, 0, at, rq.reply.GetCursor() - at, [&](CDataSendHelper& n) { WriteLiteratureInfo(n, *record); })
            .WriteString(folder)
            .WriteString(vun);
    return 0;
}

int AddMultiLiterature(CRequestContext& rq) {
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    ReadVector(rq.request, records);
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t value = rq.I32();
    // A client that adds one more value, not 0, asks for the outcome of every record behind
    // the records stored; the request without it is answered as it always was.
    const bool tellEach = rq.request.GetRemaining() >= 4 && rq.I32() != 0;
    // The records as they came: a batch that cannot commit is run again from them, one by one.
    std::vector<SLiteratureInfo> incoming;
    incoming.reserve(records.size());
    for (const auto& record : records) incoming.push_back(*record);
    std::vector<std::shared_ptr<SLiteratureInfo>> kept;
    int lastFailure = 0;
    auto keep = [&](const std::vector<int>& results) {
        for (size_t i = 0; i < records.size(); ++i) {
            if (results[i] == 0) {
                kept.push_back(records[i]);
            } else {
                lastFailure = results[i];
            }
        }
    };
    std::vector<int> results(records.size());
    bool stored;
    {
        StorageBatch batch;
        std::vector<std::wstring> dois;
        for (const auto& record : records)
            if (record->sLiterGuid.empty()) dois.push_back(record->sDOI);
        batch.LookUpDois(user, dois);
        for (size_t i = 0; i < records.size(); ++i)
            results[i] = batch.Item([&] { return AddLiteratureToFolder(records[i], vun, user, folder, value); });
        stored = batch.Finish() == 0;
        // A record whose rows could not be written when the batch wrote them failed after all.
        for (size_t i = 0; stored && i < records.size(); ++i) results[i] = batch.Outcome(i, results[i]);
    }
    if (stored) {
        keep(results);
    } else {
        for (size_t i = 0; i < records.size(); ++i) {
            records[i] = std::make_shared<SLiteratureInfo>(incoming[i]);
            results[i] = AddLiteratureToFolder(records[i], vun, user, folder, value);
        }
        keep(results);
    }
    const int result = kept.empty() ? lastFailure : 0;
    const DWORD at = rq.reply.GetCursor();
    WriteVector(rq.reply, kept);
    const DWORD size = rq.reply.GetCursor() - at;
    // Asked for: the outcome of every record sent, in its order, its result as 10041 would
    // answer it and the GUID it has (for 0x20001F4A that of the record the folder holds), so
    // that an import in batches counts and names each record as one by one would.
    if (tellEach) {
        rq.reply.WriteInt32(static_cast<int32_t>(records.size()));
        for (size_t i = 0; i < records.size(); ++i)
            rq.reply.WriteInt32(results[i]).WriteString(records[i]->sLiterGuid);
    }
    NoticeCopyingReply(rq, result, at, size, [&](CDataSendHelper& n) { WriteVector(n, kept); })
        .WriteString(folder)
        .WriteString(vun);
    return result;
}

}  // namespace

namespace library_handlers {

bool PlugLiteratureWriteRequests(CRequestTable& t) {
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::UpdateLiteratureAppendix, UpdateLiteratureAppendix},
        {VaultRequest::UpdateLiteratureInfo, UpdateLiteratureInfo},
        {VaultRequest::UpdataLiteraturePath, UpdataLiteraturePath},
        {VaultRequest::UpdateMultiLiteratureInfo, UpdateMultiLiteratureInfo},
        {VaultRequest::DeleteLiterature, DeleteLiterature},
        {VaultRequest::DeleteMultiLiterature, DeleteMultiLiterature},
        {VaultRequest::AddLiterature, AddLiterature},
        {VaultRequest::AddMultiLiterature, AddMultiLiterature},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
