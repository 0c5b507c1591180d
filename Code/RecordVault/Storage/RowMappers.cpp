#include "Code/RecordVault/Storage/RowMappers.h"

#include <cstring>
#include <unordered_map>

#include "Code/RecordVault/Storage/StoragePaths.h"

namespace storage_detail {

namespace {

template <class R>
struct ColumnBinding {
    std::wstring R::*text = nullptr;
    int32_t R::*number = nullptr;
};

// For each column of the result, the member it fills (or nothing).
template <class R>
std::vector<ColumnBinding<R>> Bind(const ResultSet& rs,
                                   const std::unordered_map<std::string, ColumnBinding<R>>& table) {
    std::vector<ColumnBinding<R>> b(rs.Fields());
    for (unsigned i = 0; i < rs.Fields(); ++i) {
        auto it = table.find(rs.FieldName(i));
        if (it != table.end()) b[i] = it->second;
    }
    return b;
}

template <class R>
void Fill(const ResultSet& rs, const std::vector<ColumnBinding<R>>& b, R& rec) {
    for (unsigned i = 0; i < b.size(); ++i) {
        if (b[i].text) {
            rs.TextIfSet(static_cast<int>(i), rec.*(b[i].text));
        } else if (b[i].number) {
            int v;
            if (rs.Int(static_cast<int>(i), v)) rec.*(b[i].number) = v;
        }
    }
}

template <class R>
ColumnBinding<R> T(std::wstring R::*m) {
    ColumnBinding<R> c;
    c.text = m;
    return c;
}
template <class R>
ColumnBinding<R> N(int32_t R::*m) {
    ColumnBinding<R> c;
    c.number = m;
    return c;
}

const std::unordered_map<std::string, ColumnBinding<SVunInfo>>& VunTable(VunColumns which) {
    static const auto make = [](VunColumns w) {
        std::unordered_map<std::string, ColumnBinding<SVunInfo>> t = {
            {"vun_id", T(&SVunInfo::sVunGuid)},
            {"user_id", T(&SVunInfo::sUserId)},
            {"vun_name", T(&SVunInfo::sVunName)},
            {"create_time", T(&SVunInfo::sCreateTime)},
            {"local_modify_time", T(&SVunInfo::sLocalModifyTime)},
            {"server_modify_time", T(&SVunInfo::sServerModifyTime)},
            {"is_modify", N(&SVunInfo::nIsModify)},
            {"is_recycled", N(&SVunInfo::nIsRecycled)},
            {"is_removed", N(&SVunInfo::nIsRemoved)},
            {"is_closed", N(&SVunInfo::nIsClosed)},
            {"parent_id", T(&SVunInfo::sParentId)},
            {"is_sync", N(&SVunInfo::nIsSync)},
        };
        if (w != kVunAll) t.erase("is_sync");
        if (w == kVunNoParentSync || w == kVunRecycleList) t.erase("parent_id");
        if (w == kVunRecycleList) t.erase("is_closed");
        return t;
    };
    static const std::unordered_map<std::string, ColumnBinding<SVunInfo>> tables[4] = {
        make(kVunAll), make(kVunNoSync), make(kVunNoParentSync), make(kVunRecycleList)};
    return tables[which];
}

const std::unordered_map<std::string, ColumnBinding<SLiteratureFolder>>& FolderTable() {
    using F = SLiteratureFolder;
    static const std::unordered_map<std::string, ColumnBinding<F>> t = {
        {"category_name", T(&F::sCategoryName)},
        {"category_id", T(&F::sCategoryGuid)},
        {"parent_id", T(&F::sParentGuid)},
        {"vun_id", T(&F::sVunGuid)},
        {"user_id", T(&F::sUserId)},
        {"local_modify_time", T(&F::sLocalModifyTime)},
        {"server_modify_time", T(&F::sServerModifyTime)},
        {"create_time", T(&F::sCreateTime)},
        {"category_path", T(&F::sCategoryPath)},
        {"is_modify", N(&F::nIsModify)},
        {"is_recycled", N(&F::nIsRecycled)},
        {"is_removed", N(&F::nIsRemoved)},
        {"recycle_id", N(&F::nRecycleId)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SCategoryLiteraInfo>>& LinkTable(bool withModify) {
    using L = SCategoryLiteraInfo;
    static const auto make = [](bool modify) {
        std::unordered_map<std::string, ColumnBinding<L>> t = {
            {"category_litera_id", T(&L::sCategoryLiteraGuid)},
            {"vun_id", T(&L::sVunGuid)},
            {"literature_path", T(&L::sLiteraturePath)},
            {"category_id", T(&L::sCategoryGuid)},
            {"literature_id", T(&L::sLiterGuid)},
            {"user_id", T(&L::sUserId)},
            {"local_modify_time", T(&L::sLocalModifyTime)},
            {"server_modify_time", T(&L::sServerModifyTime)},
            {"recycle_id", N(&L::nRecycleId)},
            {"is_recycled", N(&L::nIsRecycled)},
            {"is_removed", N(&L::nIsRemoved)},
        };
        if (modify) t.emplace("is_modify", N(&L::nIsModify));
        return t;
    };
    static const std::unordered_map<std::string, ColumnBinding<L>> with = make(true), without = make(false);
    return withModify ? with : without;
}

const std::unordered_map<std::string, ColumnBinding<SLiteratureInfo>>& LiteratureTable() {
    using R = SLiteratureInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"doi", T(&R::sDOI)},
        {"title", T(&R::sTitle)},
        {"author", T(&R::sAuthors)},
        {"source", T(&R::sSource)},
        {"data_type", T(&R::sStyle)},
        {"src_database", T(&R::sType)},
        {"pub_time", T(&R::sPubTime)},
        {"keyword", T(&R::sKeyWord)},
        {"summary", T(&R::sSummary)},
        {"file_path", T(&R::sPath)},
        {"link", T(&R::sLink)},
        {"pub_year", T(&R::sYear)},
        {"period", T(&R::sPeriod)},
        {"page_count", T(&R::sPageCount)},
        {"page", T(&R::sPage)},
        {"reference_num", T(&R::sReferenceNum)},
        {"roll", T(&R::sVolume)},
        {"city", T(&R::sCity)},
        {"degree", T(&R::sDegree)},
        {"teacher", T(&R::sTeacher)},
        {"importanct_degree", T(&R::sImportant)},
        {"media_en", T(&R::sMediaEn)},
        {"epublocate", T(&R::sEPubLocate)},
        {"epublisher", T(&R::sEPublisher)},
        {"etitle", T(&R::sETitle)},
        {"media", T(&R::sMedia)},
        {"issn", T(&R::sISSN)},
        {"country", T(&R::sCountry)},
        {"versions", T(&R::sVersions)},
        {"prints", T(&R::sPrints)},
        {"publocate", T(&R::sPubLocate)},
        {"eauthor", T(&R::sEAuthor)},
        {"country_en", T(&R::sCountryEn)},
        {"version_en", T(&R::sVersionEn)},
        {"media_addressen", T(&R::sMediaAddressEn)},
        {"degree_type", T(&R::sDegreeType)},
        {"department", T(&R::sDepartment)},
        {"application_num", T(&R::sApplicationNum)},
        {"publication_date", T(&R::sPublicationDate)},
        {"international_classification", T(&R::sInternationalClassification)},
        {"duty_personen", T(&R::sDutyPersonEn)},
        {"modified_date", T(&R::sModifiedDate)},
        {"publisher", T(&R::sPublisher)},
        {"recent_read_time", T(&R::sAccessedTime)},
        {"lcid", T(&R::sLCID)},
        {"literature_id", T(&R::sLiterGuid)},
        {"old_doi", T(&R::sInternationalDOI)},
        {"file_name", T(&R::sFileName)},
        {"table_name", T(&R::sTableName)},
        {"vun_id", T(&R::sVunGuid)},
        {"knowledge_id", T(&R::sKnowledgeID)},
        {"is_modify", N(&R::nIsModify)},
        {"user_id", T(&R::sUserId)},
        {"OdataCode", T(&R::sOdataCode)},
        {"server_modify_time", T(&R::sServerModifyTime)},
        {"local_modify_time", T(&R::sLocalModifyTime)},
        {"download_num", N(&R::nDownloadNum)},
    };
    return t;
}

bool IsBuiltInVun(const std::wstring& id) { return id == kTempReadVun || id == kBrowserImportVun; }

}  // namespace

int MapVunRows(ResultSet& rs, std::vector<std::shared_ptr<SVunInfo>>& out, int mask, VunColumns which) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, VunTable(which));
    while (rs.Next()) {
        auto rec = std::make_shared<SVunInfo>();
        rec->nMask = mask;
        Fill(rs, b, *rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapCategoryRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureFolder>>& out) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, FolderTable());
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureFolder>();
        rec->nMask = -1;
        Fill(rs, b, *rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapCategoryLiteraRows(ResultSet& rs, std::vector<std::shared_ptr<SCategoryLiteraInfo>>& out, bool withModify) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, LinkTable(withModify));
    while (rs.Next()) {
        auto rec = std::make_shared<SCategoryLiteraInfo>();
        rec->nMask = -1;
        Fill(rs, b, *rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

std::wstring LiteratureFullPath(const std::wstring& stored, const std::wstring& syncPath, const std::wstring& user,
                                const std::wstring& vunId, const std::wstring& vunName, const std::wstring& vunGuid) {
    if (stored.empty()) return L"";
    const std::wstring u = user.empty() ? L"Default" : user;
    if (stored.rfind(L"webpage", 0) == 0) return syncPath + u + L"\\" + stored;
    size_t cut = stored.find_last_of(L'\\');
    std::wstring file = cut == std::wstring::npos ? stored : stored.substr(cut + 1);
    if (vunId.empty()) return file;
    if (IsBuiltInVun(vunId)) return syncPath + u + L"\\Literature\\" + vunId + L"\\" + file;
    return syncPath + u + L"\\Literature\\" + vunName + L"_" + vunGuid + L"\\" + file;
}

int MapLiteratureRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user,
                      const std::wstring& vunId, int mask1, int mask2) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, LiteratureTable());
    // The sync path and the unit's folder are the same for every row of one result.
    bool pathParts = false;
    std::wstring syncPath, vunName, vunGuid;
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->nMask = mask1;
        rec->nMask2 = mask2;
        Fill(rs, b, *rec);
        if (!rec->sPath.empty()) {
            if (!pathParts) {
                pathParts = true;
                syncPath = GetSyncPathIni();
                if (!vunId.empty() && !IsBuiltInVun(vunId)) {
                    std::shared_ptr<SVunInfo> vun;
                    if (DBClient::Instance()->GetVun(vun, vunId, user, -1, 1) == 0 && vun) {
                        vunName = vun->sVunName;
                        vunGuid = vun->sVunGuid;
                    }
                }
            }
            rec->sPath = LiteratureFullPath(rec->sPath, syncPath, user, vunId, vunName, vunGuid);
        }
        if (rec->sStyle.empty()) rec->sStyle = L"5";
        if (rec->sVunGuid.empty()) rec->sVunGuid = vunId;
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

std::vector<std::wstring> ChainOrderForUpgrade(const std::vector<std::shared_ptr<SVunInfo>>& vuns) {
    std::vector<std::wstring> ids;
    for (const auto& v : vuns)
        if (v->nIsRecycled != 1) ids.push_back(v->sVunGuid);
    for (const auto& v : vuns)
        if (v->nIsRecycled == 1) ids.push_back(v->sVunGuid);
    return ids;
}

}  // namespace storage_detail
