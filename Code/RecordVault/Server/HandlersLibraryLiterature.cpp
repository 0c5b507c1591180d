// Literature read requests (10029 to 10034, 10043 to 10047): records, reading states and links.

#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>
#include <vector>

#include "Code/RecordVault/Server/HandlerSupport.h"
#include "Code/RecordVault/Server/HandlersLibrary.h"
#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Header/Records/RecordCodec.h"

using namespace handler_support;

namespace {

// The reader engine's own document formats as a file-dialog filter; a file whose extension
// occurs in it is asked for the DOI it records.
constexpr const wchar_t kReaderFormats[] = L".dov";

// The extension of a path, lower-cased, with its dot; empty when the name has none.
std::wstring LowerExtension(const std::wstring& path) {
    size_t name = path.find_last_of(L"\\/");
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name)) return L"";
    std::wstring ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext;
}

int GetLiteratureOfCategory(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t mask1 = I32(req);
    int32_t mask2 = I32(req);
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    int rc = DBClient::Instance()->GetLiteratureOfCategory(records, vun, user, folder, mask1, mask2);
    if (rc != 0) return rc;
    for (const auto& r : records) r->sVunGuid = vun;
    WriteVector(reply, records);
    return 0;
}

// 10030 and 10031: one record, read by its key or by its DOI.
template <class Read>
int OneLiterature(CMsgBuffer& req, CDataSendHelper& reply, Read read) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring key = Ws(req);
    int32_t mask1 = I32(req);
    int32_t mask2 = I32(req);
    auto record = std::make_shared<SLiteratureInfo>();
    int rc = read(record, user, key, vun, mask1, mask2);
    if (rc != 0) return rc;
    record->sVunGuid = vun;
    WriteLiteratureInfo(reply, *record);
    return 0;
}

int GetLiteratureInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    return OneLiterature(req, reply, [](auto& record, auto& user, auto& key, auto& vun, int m1, int m2) {
        return DBClient::Instance()->GetLiteratureInfo(record, user, key, vun, m1, m2);
    });
}

int GetLiteratureInfoByDOI(CMsgBuffer& req, CDataSendHelper& reply) {
    return OneLiterature(req, reply, [](auto& record, auto& user, auto& doi, auto& vun, int m1, int m2) {
        return DBClient::Instance()->GetLiteratureInfoByDOI(record, user, doi, vun, m1, m2);
    });
}

int GetLiteratureAppendix(CMsgBuffer& req, CDataSendHelper& reply) {
    Ws(req);  // not used
    std::wstring user = Ws(req);
    std::wstring literature = Ws(req);
    int32_t mask = I32(req);
    auto state = std::make_shared<SLiteratureRelate>();
    int rc = DBClient::Instance()->GetLiteratureAppendix(state, user, literature, mask);
    if (rc == 0) WriteLiteratureRelate(reply, *state);
    return rc;
}

int GetMultiLiteratureAppendix(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t mask = I32(req);
    std::vector<std::shared_ptr<SLiteratureRelate>> states;
    int rc = DBClient::Instance()->GetMultiLiteratureAppendix(states, user, vun, folder, mask);
    if (rc == 0) WriteVector(reply, states);
    return rc;
}

int GetMultiLiteratureAppendixMap(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    int32_t mask = I32(req);
    std::map<std::wstring, std::shared_ptr<SLiteratureRelate>> states;
    int rc = DBClient::Instance()->GetMultiLiteratureAppendixMap(states, user, vun, folder, mask);
    if (rc == 0) WriteMap(reply, states);
    return rc;
}

// The record a document file belongs to: the stored record that the existence check finds, else
// the user's record with the DOI the check made or the document records.
int IsLiteratureExist(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring path = Ws(req);
    int32_t mask1 = I32(req);
    int32_t mask2 = I32(req);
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
        WriteLiteratureInfo(reply, *record);
        return 0;
    }
    rc = DB_ERR_LITERATURE_NOT_FOUND;
    if (std::wstring(kReaderFormats).find(LowerExtension(path)) != std::wstring::npos)
        record->sDOI = DBClient::GetDocumentDoi(path);
    if (!record->sDOI.empty()) {
        const std::wstring doi = record->sDOI;
        rc = db->GetLiteratureInfoByDOI(record, user, doi, vun, mask1, mask2);
        if (rc == 0) WriteLiteratureInfo(reply, *record);
    }
    return rc;
}

int GetCategoryLitera(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring folder = Ws(req);
    std::wstring literature = Ws(req);
    std::wstring user = Ws(req);
    auto link = std::make_shared<SCategoryLiteraInfo>();
    int rc = DBClient::Instance()->GetCategoryLitera(link, user, literature, folder);
    if (rc == 0) WriteCategoryLiteraInfo(reply, *link);
    return rc;
}

int GetCategoryLiteraById(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring user = Ws(req);
    std::wstring linkKey = Ws(req);
    auto link = std::make_shared<SCategoryLiteraInfo>();
    int rc = DBClient::Instance()->GetCategoryLitera(link, user, linkKey);
    if (rc == 0) WriteCategoryLiteraInfo(reply, *link);
    return rc;
}

int CheckLiteratureInServer(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring key = Ws(req);
    std::wstring name = Ws(req);
    std::wstring user = Ws(req);
    // The storage call empties the key when no attachment has the name: the reply then carries
    // the key as it was sent.
    std::wstring found = key;
    int rc = DBClient::Instance()->CheckLiteratureInServer(found, name, user);
    if (rc == 0) reply.WriteString(found.empty() ? key : found);
    return rc;
}

int GetLiteratureListInfo(CMsgBuffer& req, CDataSendHelper& reply) {
    std::wstring vun = Ws(req);
    std::wstring user = Ws(req);
    std::wstring folder = Ws(req);
    std::vector<std::shared_ptr<SLiteratureListInfo>> rows;
    int rc = DBClient::Instance()->GetLiteratureListInfo(rows, vun, user, folder);
    if (rc == 0) WriteVector(reply, rows);
    return rc;
}

}  // namespace

namespace library_handlers {

bool PlugLiteratureReadRequests(CRequestTable& t) {
    bool ok = t.Plug(10029, RequestHandlerA(GetLiteratureOfCategory));
    ok &= t.Plug(10030, RequestHandlerA(GetLiteratureInfo));
    ok &= t.Plug(10031, RequestHandlerA(GetLiteratureInfoByDOI));
    ok &= t.Plug(10032, RequestHandlerA(GetLiteratureAppendix));
    ok &= t.Plug(10033, RequestHandlerA(GetMultiLiteratureAppendix));
    ok &= t.Plug(10034, RequestHandlerA(GetMultiLiteratureAppendixMap));
    ok &= t.Plug(10043, RequestHandlerA(IsLiteratureExist));
    ok &= t.Plug(10044, RequestHandlerA(GetCategoryLitera));
    ok &= t.Plug(10045, RequestHandlerA(GetCategoryLiteraById));
    ok &= t.Plug(10046, RequestHandlerA(CheckLiteratureInServer));
    ok &= t.Plug(10047, RequestHandlerA(GetLiteratureListInfo));
    return ok;
}

}  // namespace library_handlers
