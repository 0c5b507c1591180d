// Literature read requests: records, reading states and links.

#include <algorithm>
#include <cwctype>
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

// The reader engine's own document formats as a file-dialog filter; a file whose extension
// occurs in it is asked for the DOI it records.
constexpr const wchar_t kReaderFormats[] = L".dov";

// The two reads of a folder link: by the record and the folder, and by the link's own key.
using LinkOut = std::shared_ptr<SCategoryLiteraInfo>&;
using Key = const std::wstring&;
constexpr int (DBClient::*kLinkOfRecordInFolder)(LinkOut, Key, Key, Key) = &DBClient::GetCategoryLitera;
constexpr int (DBClient::*kLinkByKey)(LinkOut, Key, Key) = &DBClient::GetCategoryLitera;

// The extension of a path, lower-cased, with its dot; empty when the name has none.
std::wstring LowerExtension(const std::wstring& path) {
    size_t name = path.find_last_of(L"\\/");
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name)) return L"";
    std::wstring ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

int GetLiteratureOfCategory(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring folder = rq.Ws();
    int32_t mask1 = rq.I32();
    int32_t mask2 = rq.I32();
    // A whole unit's library is tens of thousands of records: each is written into the reply as
    // its row comes, behind the count, which is set at the end. A failed read hands over no
    // record and leaves the reply without outputs.
    CMsgBuffer& reply = rq.reply;
    const DWORD countAt = reply.GetCursor();
    int32_t count = 0;
    auto write = [&](SLiteratureInfo& r) {
        if (count++ == 0) reply.WriteInt32(0);
        r.sVunGuid = vun;
        WriteLiteratureInfo(reply, r);
    };
    int rc = DBClient::Instance()->ForEachLiteratureOfCategory(write, vun, user, folder, mask1, mask2);
    if (rc != 0) return rc;
    if (count == 0) {
        reply.WriteInt32(0);
        return 0;
    }
    const DWORD end = reply.GetCursor();
    reply.SetCursor(countAt);
    reply.WriteInt32(count);
    reply.SetCursor(end);
    return 0;
}

// GetLiteratureInfo and GetLiteratureInfoByDOI: one record, read by its key or by its DOI.
template <class Read>
int OneLiterature(CRequestContext& rq, Read read) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring key = rq.Ws();
    int32_t mask1 = rq.I32();
    int32_t mask2 = rq.I32();
    auto record = std::make_shared<SLiteratureInfo>();
    int rc = read(record, user, key, vun, mask1, mask2);
    if (rc != 0) return rc;
    record->sVunGuid = vun;
    WriteLiteratureInfo(rq.reply, *record);
    return 0;
}

int GetLiteratureInfo(CRequestContext& rq) {
    return OneLiterature(rq, [](auto& record, auto& user, auto& key, auto& vun, int m1, int m2) {
        return DBClient::Instance()->GetLiteratureInfo(record, user, key, vun, m1, m2);
    });
}

// Request: unit key (ws), user (ws), record keys (list of ws), masks (i32, i32). Reply: the
// records of the keys as GetLiteratureInfo reads each, in the order of the keys; a key whose
// record cannot be read is left out.
int GetMultiLiteratureInfo(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::vector<std::wstring> keys = rq.WsList();
    int32_t mask1 = rq.I32();
    int32_t mask2 = rq.I32();
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    for (const std::wstring& key : keys) {
        auto record = std::make_shared<SLiteratureInfo>();
        if (DBClient::Instance()->GetLiteratureInfo(record, user, key, vun, mask1, mask2) != 0) continue;
        record->sVunGuid = vun;
        records.push_back(std::move(record));
    }
    WriteVector(rq.reply, records);
    return 0;
}

int GetLiteratureInfoByDOI(CRequestContext& rq) {
    return OneLiterature(rq, [](auto& record, auto& user, auto& doi, auto& vun, int m1, int m2) {
        return DBClient::Instance()->GetLiteratureInfoByDOI(record, user, doi, vun, m1, m2);
    });
}

// The record a document file belongs to: the stored record that the existence check finds, else
// the user's record with the DOI the check made or the document records.
int IsLiteratureExist(CRequestContext& rq) {
    std::wstring vun = rq.Ws();
    std::wstring user = rq.Ws();
    std::wstring path = rq.Ws();
    int32_t mask1 = rq.I32();
    int32_t mask2 = rq.I32();
    DBClient* db = DBClient::Instance();
    auto record = std::make_shared<SLiteratureInfo>();
    record->sVunGuid = vun;
    record->sUserId = user;
    record->sPath = path;
    std::wstring found;
    int rc = db->IsLiteratureExist(record, user, found, L"");
    if (rc != 0) return rc;
    record->sLiterGuid = found;
    if (!found.empty()) {
        rc = db->GetLiteratureInfo(record, user, found, vun, mask1, mask2);
        if (rc != 0) return rc;
        record->sVunGuid = vun;
        WriteLiteratureInfo(rq.reply, *record);
        return 0;
    }
    rc = DB_ERR_LITERATURE_NOT_FOUND;
    if (std::wstring(kReaderFormats).find(LowerExtension(path)) != std::wstring::npos)
        record->sDOI = DBClient::GetDocumentDoi(path);
    if (!record->sDOI.empty()) {
        const std::wstring doi = record->sDOI;
        rc = db->GetLiteratureInfoByDOI(record, user, doi, vun, mask1, mask2);
        if (rc == 0) WriteLiteratureInfo(rq.reply, *record);
    }
    return rc;
}

int CheckLiteratureInServer(CRequestContext& rq) {
    std::wstring key = rq.Ws();
    std::wstring name = rq.Ws();
    std::wstring user = rq.Ws();
    // The storage call empties the key when no attachment has the name: the reply then carries
    // the key as it was sent.
    std::wstring found = key;
    int rc = DBClient::Instance()->CheckLiteratureInServer(found, name, user);
    if (rc == 0) rq.reply.WriteString(found.empty() ? key : found);
    return rc;
}

}  // namespace

namespace library_handlers {

bool PlugLiteratureReadRequests(CRequestTable& t) {
    using D = DBClient;
    static constexpr SRequestRow kRows[] = {
        {VaultRequest::GetLiteratureOfCategory, GetLiteratureOfCategory},
        {VaultRequest::GetLiteratureInfo, GetLiteratureInfo},
        {VaultRequest::GetMultiLiteratureInfo, GetMultiLiteratureInfo},
        {VaultRequest::GetLiteratureInfoByDOI, GetLiteratureInfoByDOI},
        {VaultRequest::GetLiteratureAppendix, Shaped<&D::GetLiteratureAppendix, Skip<WsArg>, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetMultiLiteratureAppendix,
         ShapedAs<&D::GetMultiLiteratureAppendix, Order<1, 0, 2, 3>, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::GetMultiLiteratureAppendixMap,
         ShapedAs<&D::GetMultiLiteratureAppendixMap, Order<1, 0, 2, 3>, WsArg, WsArg, WsArg, I32Arg>},
        {VaultRequest::IsLiteratureExist, IsLiteratureExist},
        {VaultRequest::GetCategoryLitera, ShapedAs<kLinkOfRecordInFolder, Order<2, 1, 0>, WsArg, WsArg, WsArg>},
        {VaultRequest::GetCategoryLiteraById, Shaped<kLinkByKey, WsArg, WsArg>},
        {VaultRequest::CheckLiteratureInServer, CheckLiteratureInServer},
        {VaultRequest::GetLiteratureListInfo, Shaped<&D::GetLiteratureListInfo, WsArg, WsArg, WsArg>},
    };
    return PlugRows(t, kRows);
}

}  // namespace library_handlers
