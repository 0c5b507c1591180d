#include "Code/RecordVault/Storage/RowMappers.h"

#include <cstring>
#include <unordered_map>

#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Platform/Text/Unicode.h"

namespace storage_detail {

namespace {

template <class R>
struct ColumnBinding {
    std::wstring R::*text = nullptr;
    int32_t R::*number = nullptr;
    int32_t R::*flag = nullptr;  // stored as 0 or 1
};

// For each column of the result from `first` on, the member it fills (or nothing).
template <class R>
std::vector<ColumnBinding<R>> Bind(const ResultSet& rs, const std::unordered_map<std::string, ColumnBinding<R>>& table,
                                   unsigned first = 0) {
    std::vector<ColumnBinding<R>> b(rs.Fields());
    for (unsigned i = first; i < rs.Fields(); ++i) {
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
        } else if (b[i].flag) {
            int v;
            if (rs.Int(static_cast<int>(i), v)) rec.*(b[i].flag) = v != 0 ? 1 : 0;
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
template <class R>
ColumnBinding<R> B(int32_t R::*m) {
    ColumnBinding<R> c;
    c.flag = m;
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

// The literature columns of a search hit: those of the record, but for its unit.
const std::unordered_map<std::string, ColumnBinding<SLiteratureInfoEx>>& LiteratureExTable() {
    using R = SLiteratureInfoEx;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = [] {
        std::unordered_map<std::string, ColumnBinding<R>> ex;
        for (const auto& [name, b] : LiteratureTable()) {
            if (name == "vun_id") continue;
            ColumnBinding<R> c;
            c.text = static_cast<std::wstring R::*>(b.text);
            c.number = static_cast<int32_t R::*>(b.number);
            ex.emplace(name, c);
        }
        ex["vun_name"] = T(&R::sVunName);
        ex["category_id"] = T(&R::sCategoryGuid);
        ex["reading_progress"] = T(&R::sReadingProgress);
        ex["last_read_time"] = T(&R::sLastReadTime);
        return ex;
    }();
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SLiteratureListInfo>>& ListTable() {
    using R = SLiteratureListInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"literature_id", T(&R::sLiterGuid)},
        {"title", T(&R::sTitle)},
        {"author", T(&R::sAuthors)},
        {"pub_year", T(&R::sYear)},
        {"source", T(&R::sSource)},
        {"media", T(&R::sMedia)},
        {"doi", T(&R::sDOI)},
        {"file_path", T(&R::sPath)},
        {"link", T(&R::sLink)},
        {"importanct_degree", T(&R::sImportantDegree)},
        {"data_type", T(&R::sStyle)},
        {"last_read_time", T(&R::sLastReadTime)},
        {"reference_num", T(&R::sReferenceNum)},
        {"remark", T(&R::sRemark)},
        {"adjunct", T(&R::sAdjunct)},
        {"summary", T(&R::sSummary)},
        {"keyword", T(&R::sKeyWord)},
        {"pub_time", T(&R::sPubTime)},
        {"publocate", T(&R::sPubLocate)},
        {"locked", N(&R::nLocked)},
        {"is_read", N(&R::nIsRead)},
        {"reading_progress", N(&R::nReadingProgress)},
        {"max_read_Process", N(&R::nMaxReadProcess)},
        {"max_read_process", N(&R::nMaxReadProcess)},
        {"file_type", N(&R::nFileType)},
        {"download_num", N(&R::nDownloadNum)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SLiteratureInfo>>& LastReadTable() {
    using R = SLiteratureInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"literature_id", T(&R::sLiterGuid)},
        {"vun_id", T(&R::sVunGuid)},
        {"user_id", T(&R::sUserId)},
        {"local_modify_time", T(&R::sLocalModifyTime)},
        {"Local_modify_time", T(&R::sLocalModifyTime)},
        {"title", T(&R::sTitle)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SLiteratureRelate>>& RelateTable() {
    using R = SLiteratureRelate;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"literature_id", T(&R::sLiterGuid)},
        {"create_time", T(&R::sCreateTime)},
        {"last_read_time", T(&R::sLastReadTime)},
        {"adjunct", T(&R::sAdjunct)},
        {"remark", T(&R::sRemark)},
        {"server_modify_time", T(&R::sServerModifyTime)},
        {"local_modify_time", T(&R::sLocalModifyTime)},
        {"user_id", T(&R::sUserId)},
        {"mark_pos", T(&R::sMarkPos)},
        {"is_read", B(&R::nIsRead)},
        {"locked", B(&R::nLocked)},
        {"is_modify", B(&R::nIsModify)},
        {"last_read_pos", N(&R::nLastReadPos)},
        {"reading_progress", N(&R::nReadingProgress)},
        {"max_read_process", N(&R::nMaxReadProcess)},
        {"file_type", N(&R::nFileType)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SNoteInfo>>& NoteTable() {
    using R = SNoteInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"note_id", T(&R::sNoteGuid)},
        {"vun_id", T(&R::sVunGuid)},
        {"user_id", T(&R::sUserId)},
        {"type_id", N(&R::nTypeId)},
        {"create_time", T(&R::sCreateTime)},
        {"title", T(&R::sTitle)},
        {"content", T(&R::sHtmlContent)},
        {"literature_id", T(&R::sLiterGuid)},
        {"pos_id", T(&R::sPosID)},
        {"comments", T(&R::sComments)},
        {"is_public", N(&R::nIsPublic)},
        {"is_compiled", B(&R::nIsCompiled)},
        {"unit_id", T(&R::sUnitId)},
        {"txt_content", T(&R::sTxtContent)},
        {"location", T(&R::sLocation)},
        {"source", T(&R::sNoteSource)},
        {"importance", N(&R::nImportance)},
        {"path", T(&R::sNotePath)},
        {"adjunct", T(&R::sAdjunct)},
        {"knowledge_id", T(&R::sKnowledgeId)},
        {"local_modify_time", T(&R::sModifyTime)},
        {"server_modify_time", T(&R::sServerModifyTime)},
        {"is_recycled", N(&R::nIsRecycled)},
        {"is_removed", N(&R::nIsRemoved)},
        {"is_modify", N(&R::nIsModify)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SLabelInfo>>& LabelTable() {
    using R = SLabelInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"label_text", T(&R::sLabelText)},
        {"note_id", T(&R::sNoteGuid)},
        {"vun_id", T(&R::sVunGuid)},
        {"user_id", T(&R::sUserId)},
        {"local_modify_time", T(&R::sLocalModifyTime)},
        {"server_modify_time", T(&R::sServerModifyTime)},
        {"is_removed", N(&R::nIsRemoved)},
        {"is_recycled", N(&R::nIsRecycled)},
        {"is_modify", N(&R::nIsModify)},
    };
    return t;
}

const std::unordered_map<std::string, ColumnBinding<SAdjunctInfo>>& AdjunctTable() {
    using R = SAdjunctInfo;
    static const std::unordered_map<std::string, ColumnBinding<R>> t = {
        {"adjunct_id", T(&R::sAdjunctGuid)},
        {"adjunct_name", T(&R::sFileName)},
        {"adjunct_type", N(&R::nAdjunctType)},
        {"literature_id", T(&R::sLiteratureGuid)},
        {"note_id", T(&R::sNoteGuid)},
        {"user_id", T(&R::sUserId)},
        {"md5", T(&R::sMd5)},
        {"server_id", N(&R::nServerId)},
        {"server_modify_time", T(&R::sServerModifyTime)},
        {"file_size", N(&R::nFileSize)},
    };
    return t;
}

template <class R>
bool SetColumn(const std::unordered_map<std::string, ColumnBinding<R>>& table, R& rec, const std::string& column,
               const std::wstring& text) {
    auto it = table.find(column);
    if (it == table.end()) return false;
    if (it->second.text) {
        rec.*(it->second.text) = text;
        return true;
    }
    std::string digits = vemo::text::WideToUtf8(text);
    int v = 0;
    if (!ParseInt(digits.data(), digits.size(), v)) return false;
    if (it->second.number) rec.*(it->second.number) = v;
    if (it->second.flag) rec.*(it->second.flag) = v != 0 ? 1 : 0;
    return true;
}

// A record read without DOI: the made DOI is stored and its upload queued (into the unit the
// record was read through). Outcomes are not passed on: the record keeps the DOI either way.
void FinishDoi(const std::shared_ptr<SLiteratureInfo>& rec, const std::wstring& user, const std::wstring& taskVun) {
    if (!rec->sDOI.empty() || rec->sLiterGuid.empty()) return;
    DBClient* db = DBClient::Instance();
    if (!db->MakeLiteratureDoi(rec)) return;
    if (db->UpdateLiteratureDoi(rec->sDOI, user, rec->sLiterGuid) != 0) return;
    auto task = std::make_shared<TaskUpload>();
    task->sGuid = rec->sLiterGuid;
    task->sUserId = user;
    task->sTableName = L"litera_info";
    task->sVunGuid = taskVun;
    task->nOperationType = 1;
    db->AddWebSyncTask(task);
}

// Full paths of one result share the sync path and the unit's folder name.
class PathCompleter {
public:
    PathCompleter(const std::wstring& user, const std::wstring& vunId) : m_user(user), m_vun(vunId) {}
    std::wstring operator()(const std::wstring& stored) {
        if (stored.empty()) return stored;
        if (!m_ready) {
            m_ready = true;
            m_sync = GetSyncPathIni();
            if (!m_vun.empty() && !IsBuiltInVun(m_vun)) {
                std::shared_ptr<SVunInfo> vun;
                if (DBClient::Instance()->GetVun(vun, m_vun, m_user, -1, 1) == 0 && vun) {
                    m_name = vun->sVunName;
                    m_guid = vun->sVunGuid;
                }
            }
        }
        return LiteratureFullPath(stored, m_sync, m_user, m_vun, m_name, m_guid);
    }

private:
    std::wstring m_user, m_vun, m_sync, m_name, m_guid;
    bool m_ready = false;
};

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
    // Names and ids become path components the same way as in GetLocalFilePath.
    const std::wstring u = SafeComponent(user.empty() ? L"Default" : user);
    if (stored.rfind(L"webpage", 0) == 0) return syncPath + u + L"\\" + SafeRelativePath(stored);
    size_t cut = stored.find_last_of(L"\\/");
    std::wstring file = SafeComponent(cut == std::wstring::npos ? stored : stored.substr(cut + 1));
    if (vunId.empty()) return file;
    return UnitLiteratureFolder(syncPath, user, IsBuiltInVun(vunId) ? vunId : vunGuid, vunName) + file;
}

int ForEachLiteratureRow(ResultSet& rs, const std::wstring& user, const std::wstring& vunId, int mask1, int mask2,
                         const std::function<void(SLiteratureInfo&)>& each) {
    if (!rs.get() || rs.Fields() == 0) return 0;
    auto b = Bind(rs, LiteratureTable());
    PathCompleter complete(user, vunId);
    const SLiteratureInfo blank;
    // Shared: a record without DOI is handed to the DOI maker as it is.
    auto rec = std::make_shared<SLiteratureInfo>();
    int rows = 0;
    while (rs.Next()) {
        // Every row starts from the defaults: a NULL cell leaves its member as it is.
        *rec = blank;
        rec->nMask = mask1;
        rec->nMask2 = mask2;
        Fill(rs, b, *rec);
        if (!rec->sPath.empty()) rec->sPath = complete(rec->sPath);
        if (rec->sKnowledgeID == L"0") rec->sKnowledgeID.clear();
        FinishDoi(rec, user, vunId);
        if (rec->sStyle.empty()) rec->sStyle = L"5";
        if (rec->sVunGuid.empty()) rec->sVunGuid = vunId;
        each(*rec);
        ++rows;
    }
    return rows;
}

int MapLiteratureRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user,
                      const std::wstring& vunId, int mask1, int mask2) {
    ForEachLiteratureRow(rs, user, vunId, mask1, mask2,
                         [&](SLiteratureInfo& rec) { out.push_back(std::make_shared<SLiteratureInfo>(std::move(rec))); });
    return static_cast<int>(out.size());
}

int MapLiteratureExRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfoEx>>& out, const std::wstring& user,
                        const std::wstring& vunId, int mask1, int mask2) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, LiteratureExTable());
    std::vector<int> vunColumns;
    for (unsigned i = 0; i < rs.Fields(); ++i)
        if (rs.FieldName(i) == "vun_id") vunColumns.push_back(static_cast<int>(i));
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureInfoEx>();
        rec->nMask = mask1;
        rec->nMask2 = mask2;
        Fill(rs, b, *rec);
        for (int col : vunColumns) {
            std::wstring v = rs.Text(col);
            if (!v.empty()) {
                rec->sHitVunGuid = v;
                break;
            }
        }
        if (rec->sKnowledgeID == L"0") rec->sKnowledgeID.clear();
        FinishDoi(rec, user, vunId.empty() ? rec->sHitVunGuid : vunId);
        if (rec->sStyle.empty()) rec->sStyle = L"5";
        if (rec->sHitVunGuid.empty()) rec->sHitVunGuid = vunId;
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapLiteratureListRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureListInfo>>& out,
                          const std::wstring& vunId, const std::wstring& user) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, ListTable());
    PathCompleter complete(user, vunId);
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureListInfo>();
        rec->sVunGuid = vunId;
        Fill(rs, b, *rec);
        rec->sPath = complete(rec->sPath);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapLastReadRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfo>>& out, int mask) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, LastReadTable());
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureInfo>();
        rec->nMask = mask;
        rec->nMask2 = mask;
        Fill(rs, b, *rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapRelateRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureRelate>>& out, int mask) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, RelateTable());
    while (rs.Next()) {
        auto rec = std::make_shared<SLiteratureRelate>();
        rec->nMask = mask;
        Fill(rs, b, *rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

int MapNoteRows(ResultSet& rs, std::vector<std::shared_ptr<SNoteInfo>>& out, int mask, unsigned firstColumn,
                const std::function<void(const std::shared_ptr<SNoteInfo>&)>& each) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, NoteTable(), firstColumn);
    while (rs.Next()) {
        auto rec = std::make_shared<SNoteInfo>();
        rec->nMask = mask;
        Fill(rs, b, *rec);
        if (rec->sKnowledgeId == L"0") rec->sKnowledgeId.clear();
        if (each) each(rec);
        out.push_back(std::move(rec));
    }
    return static_cast<int>(out.size());
}

namespace {
void CleanSearchText(std::wstring& s) {
    for (wchar_t& c : s)
        if (c == 0xE5CF || c == 0xE5D2) c = L' ';
    const std::wstring nbsp = L"&nbsp;";
    std::wstring out;
    size_t pos = 0;
    for (size_t hit; (hit = s.find(nbsp, pos)) != std::wstring::npos; pos = hit + nbsp.size()) {
        out.append(s, pos, hit - pos);
        out += L' ';
    }
    if (pos == 0) return;
    out.append(s, pos, std::wstring::npos);
    s.swap(out);
}
}  // namespace

int MapNoteExRows(ResultSet& rs, std::vector<std::shared_ptr<SNoteInfoEx>>& out, int mask) {
    if (!rs.get() || rs.Fields() == 0) return static_cast<int>(out.size());
    auto b = Bind(rs, NoteTable());
    int labels = rs.Column("group_label_text");
    while (rs.Next()) {
        auto rec = std::make_shared<SNoteInfoEx>();
        rec->nMask = mask;
        Fill(rs, b, static_cast<SNoteInfo&>(*rec));
        if (rec->sKnowledgeId == L"0") rec->sKnowledgeId.clear();
        rs.TextIfSet(labels, rec->sGroupLabelText);
        CleanSearchText(rec->sTitle);
        CleanSearchText(rec->sHtmlContent);
        CleanSearchText(rec->sTxtContent);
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

bool SetFromColumn(SVunInfo& r, const std::string& c, const std::wstring& t) { return SetColumn(VunTable(kVunAll), r, c, t); }
bool SetFromColumn(SLiteratureFolder& r, const std::string& c, const std::wstring& t) { return SetColumn(FolderTable(), r, c, t); }
bool SetFromColumn(SCategoryLiteraInfo& r, const std::string& c, const std::wstring& t) {
    return SetColumn(LinkTable(true), r, c, t);
}
bool SetFromColumn(SLiteratureInfo& r, const std::string& c, const std::wstring& t) {
    return SetColumn(LiteratureTable(), r, c, t);
}
bool SetFromColumn(SLiteratureRelate& r, const std::string& c, const std::wstring& t) {
    return SetColumn(RelateTable(), r, c, t);
}
bool SetFromColumn(SNoteInfo& r, const std::string& c, const std::wstring& t) { return SetColumn(NoteTable(), r, c, t); }
bool SetFromColumn(SLabelInfo& r, const std::string& c, const std::wstring& t) { return SetColumn(LabelTable(), r, c, t); }
bool SetFromColumn(SAdjunctInfo& r, const std::string& c, const std::wstring& t) { return SetColumn(AdjunctTable(), r, c, t); }

}  // namespace storage_detail
