#include "Code/VemoLumio/UnitFile/VunExport.h"

#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"

namespace fs = std::filesystem;

namespace {

// Paths from the data server may use either separator.
fs::path Utf8Path(std::wstring_view path) { return fs::path(vemo::platform::NativePath(path)); }

std::wstring FileNameOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A name not yet taken in `taken`: "name", then "stem_1.ext", "stem_2.ext", ...
std::wstring FreeName(const std::wstring& name, std::set<std::wstring>& taken) {
    std::wstring candidate = name;
    size_t dot = name.rfind(L'.');
    std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos || dot == 0 ? L"" : name.substr(dot);
    for (int n = 1; taken.count(candidate); ++n) candidate = stem + L"_" + std::to_wstring(n) + ext;
    taken.insert(candidate);
    return candidate;
}

void CopyFile(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    fs::copy_file(Utf8Path(from), Utf8Path(to), fs::copy_options::skip_existing, ec);
}

void CopyFolderInto(const std::wstring& source, const std::wstring& targetParent) {
    std::error_code ec;
    fs::path src = Utf8Path(source);
    if (!fs::is_directory(src, ec)) return;
    fs::copy(src, Utf8Path(targetParent) / src.filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
}

class Exporter {
public:
    Exporter(ISwitchboard& sb, CVunDB& vun, const std::wstring& vunGuid, const std::wstring& user,
             const VunProgress& progress)
        : m_sb(sb), m_vun(vun), m_db(vun.Db()), m_vunGuid(vunGuid), m_user(user), m_progress(progress) {}

    uint32_t Run(VunExportCounts& counts);

private:
    void Step(int percent, const wchar_t* text) {
        if (m_progress) m_progress(percent, 8, text);
    }
    bool Failed(bool ok) {
        if (!ok) m_failed = true;
        return ok;
    }
    void Folders(const std::wstring& parentGuid);
    void Records();
    void Links();
    void Relates();
    void Notes();
    void Labels();

    ISwitchboard& m_sb;
    CVunDB& m_vun;
    vemo::db::CipherDb& m_db;
    std::wstring m_vunGuid, m_user;
    const VunProgress& m_progress;
    bool m_failed = false;
    int m_folderCount = 0;
    std::map<std::wstring, int> m_folderId;
    std::map<std::wstring, int> m_literaPkid;
    RecordList<SNoteInfo> m_notes;
    int m_records = 0, m_labels = 0;
};

void Exporter::Folders(const std::wstring& parentGuid) {
    std::set<std::wstring> children;
    if (m_sb.GetAllSubCategorys(children, parentGuid, m_vunGuid, m_user, 0, 0) != 0) children.clear();
    for (const std::wstring& child : children) {
        std::shared_ptr<SLiteratureFolder> folder = std::make_shared<SLiteratureFolder>();
        if (m_sb.GetCategoryInfo(folder, m_vunGuid, m_user, child, -1) != 0 || !folder)
            folder = std::make_shared<SLiteratureFolder>();
        int id = ++m_folderCount;
        auto parent = m_folderId.emplace(folder->sParentGuid.empty() ? parentGuid : folder->sParentGuid, 0).first;
        auto ins = m_db.Prepare(
            "insert into Category (CategoryId, Name, ParentID, CategoryGuid, ParentGuid, IsModify, IsRelateModify, "
            "LocalModifyTime, Recycled, IsRemoved) values (?1, ?2, ?3, ?4, ?5, 1, 1, ?6, 0, 0);");
        ins.Bind(1, int64_t{id}).Bind(2, folder->sCategoryName).Bind(3, int64_t{parent->second});
        ins.Bind(4, child).Bind(5, parent->first).Bind(6, folder->sLocalModifyTime);
        if (!Failed(ins.Run())) continue;  // the folder's sub-tree stays out
        m_folderId.emplace(child, id);
        Folders(child);
    }
}

void Exporter::Records() {
    const std::wstring folder = m_vun.UnitFolder();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(Utf8Path(folder + L"/webpage"), ec);
    RecordList<SLiteratureInfo> records;
    if (m_sb.GetLiteratureOfCategory(records, m_vunGuid, m_user, L"", -1, -1) != 0) records.clear();
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into LiteraInfo (pkid, DOI, Title, Author, Source, DataType, SrcDatabase, PubTime, Keyword, Summary, "
        "FilePath, Link, Pub_Year, Period, PageCount, Page, ReferenceNum, City, Degree, Teacher, ImportantDegree, "
        "MediaEn, EPubLocate, EPublisher, ETitle, Media, ISSN, Country, Version, Prints, PubLocate, EAuthor, "
        "CountryEn, VersionEn, MediaAddressEn, DegreeType, Department, ApplicationNum, PublicationDate, "
        "InternationalClassification, DutyPersonEn, ModifiedDate, Publisher, LCID, LiterGuid, InternationalDOI, "
        "FileName, TableName, KnowledgeID, IsModify, LastReadTime, OdataCode) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, "
        "?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, ?39, ?40, ?41, ?42, ?43, ?44, ?45, ?46, ?47, ?48, ?49, 1, ?50, "
        "?51);");
    if (!Failed(ins.Valid())) {
        m_db.Commit();
        return;
    }
    std::unordered_set<std::wstring> dois;
    std::set<std::wstring> takenNames, takenPages;
    int number = 0;
    for (const auto& r : records) {
        if (!r) continue;
        ++number;
        if (!r->sDOI.empty() && !dois.insert(r->sDOI).second) continue;  // the first of a DOI is kept
        if (m_literaPkid.count(r->sLiterGuid)) continue;  // a record listed twice
        std::wstring filePath;
        if (!r->sPath.empty() && !folder.empty()) {
            const std::wstring name = FileNameOf(r->sPath);
            if (r->sPath.find(L"webpage") != std::wstring::npos) {
                const std::wstring stored = FreeName(name, takenPages);
                CopyFile(r->sPath, folder + L"/webpage/" + stored);
                filePath = L"webpage\\" + stored;
                size_t dot = r->sPath.rfind(L'.');
                std::wstring companion = dot == std::wstring::npos ? r->sPath : r->sPath.substr(0, dot);
                CopyFolderInto(companion, folder + L"/webpage");
            } else {
                const std::wstring stored = FreeName(name, takenNames);
                filePath = folder + L"/" + stored;
                CopyFile(r->sPath, filePath);
            }
        }
        const std::wstring* texts[] = {
            &r->sTitle, &r->sAuthors, &r->sSource, &r->sStyle, &r->sType, &r->sPubTime, &r->sKeyWord, &r->sSummary,
            &filePath, &r->sLink, &r->sYear, &r->sPeriod, &r->sPageCount, &r->sPage, &r->sReferenceNum, &r->sCity,
            &r->sDegree, &r->sTeacher, &r->sImportant, &r->sMediaEn, &r->sEPubLocate, &r->sEPublisher, &r->sETitle,
            &r->sMedia, &r->sISSN, &r->sCountry, &r->sVersions, &r->sPrints, &r->sPubLocate, &r->sEAuthor,
            &r->sCountryEn, &r->sVersionEn, &r->sMediaAddressEn, &r->sDegreeType, &r->sDepartment,
            &r->sApplicationNum, &r->sPublicationDate, &r->sInternationalClassification, &r->sDutyPersonEn,
            &r->sModifiedDate, &r->sPublisher, &r->sLCID, &r->sLiterGuid, &r->sInternationalDOI, &r->sFileName,
            &r->sTableName, &r->sKnowledgeID, &r->sAccessedTime, &r->sOdataCode};
        ins.Bind(1, int64_t{number}).Bind(2, r->sDOI.empty() ? r->sLiterGuid : r->sDOI);
        int p = 3;
        for (const std::wstring* t : texts) ins.Bind(p++, *t);
        if (r->sLCID.empty()) ins.Bind(44, std::wstring_view(L"2052"));
        if (r->sType.empty()) ins.Bind(6, int64_t{5});
        if (r->sImportant.empty()) ins.Bind(21, int64_t{0});
        if (!Failed(ins.Run())) break;  // the rows written so far stay
        ins.Reset();
        m_literaPkid.emplace(r->sLiterGuid, number);
        ++m_records;
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Links() {
    if (m_folderId.empty()) return;
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into CategoryLitera (CategoryId, pkid, CategoryGuid, LiterGuid, LocalModifyTime) values (?1, ?2, ?3, "
        "?4, ?5);");
    for (const auto& [folderGuid, id] : m_folderId) {
        RecordList<SLiteratureInfo> records;
        if (m_sb.GetLiteratureOfCategory(records, m_vunGuid, m_user, folderGuid, -1, -1) != 0) continue;
        for (const auto& r : records) {
            auto pk = r ? m_literaPkid.find(r->sLiterGuid) : m_literaPkid.end();
            if (pk == m_literaPkid.end()) continue;
            ins.Bind(1, int64_t{id}).Bind(2, int64_t{pk->second}).Bind(3, folderGuid).Bind(4, r->sLiterGuid);
            ins.Bind(5, r->sLocalModifyTime);
            Failed(ins.Run());
            ins.Reset();
        }
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Relates() {
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into LiteraRelate (Pkid, ReadingProgress, Locked, LastReadPos, MarkPos, Remark, Adjunct, "
        "LastReadTime, CreateTime, FileType, LiterGuid, VersionInfo, IsModify, IsRead) values (?1, ?2, ?3, ?4, ?5, "
        "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14);");
    for (const auto& [guid, pkid] : m_literaPkid) {
        std::shared_ptr<SLiteratureRelate> r;
        if (m_sb.GetLiteratureAppendix(r, m_vunGuid, m_user, guid, -1) != 0 || !r) continue;
        ins.Bind(1, int64_t{pkid});
        ins.Bind(2, int64_t{r->nMaxReadProcess != 0 ? r->nMaxReadProcess : r->nReadingProgress});
        ins.Bind(3, int64_t{r->nLocked}).Bind(4, int64_t{r->nLastReadPos}).Bind(5, r->sMarkPos);
        ins.Bind(6, r->sRemark).Bind(7, r->sAdjunct).Bind(8, r->sLastReadTime).Bind(9, r->sCreateTime);
        ins.Bind(10, int64_t{r->nFileType}).Bind(11, r->sLiterGuid).Bind(12, int64_t{r->nReserved});
        ins.Bind(13, int64_t{r->nIsModify}).Bind(14, int64_t{r->nIsRead});
        Failed(ins.Run());
        ins.Reset();
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Notes() {
    RecordList<SNoteInfo> notes, comments;
    if (m_sb.GetNoteInfoByLiterGuid(notes, m_vunGuid, m_user, L"", -1) != 0) notes.clear();
    if (m_sb.GetCommentsByLiterGuid(comments, m_vunGuid, m_user, L"", -1) != 0) comments.clear();
    notes.insert(notes.end(), comments.begin(), comments.end());
    const std::wstring folder = m_vun.UnitFolder();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(Utf8Path(folder + L"/Notes"), ec);
    std::wstring root;
    if (m_sb.GetSyncRootPath(root, m_vunGuid, m_user) != 0) root.clear();
    if (!root.empty() && root.back() != L'/' && root.back() != L'\\') root += L'/';
    root += L"Notes";
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into NoteContent (ID, NoteGuid, LiterGuid, Title, Content, ContentText, Comments, Location, "
        "CreateTime, ModifyTime, Source, Importance, TypeID, IsPublic, PosID, Path, Adjunct, KnowledgeID, IsCompiled, "
        "IsModify, UnitID) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
        "?19, ?20, ?21);");
    int number = 0;
    for (const auto& n : notes) {
        if (!n) continue;
        ++number;
        if (!n->sPosID.empty() && !folder.empty()) CopyFolderInto(root + L"/" + n->sPosID, folder + L"/Notes");
        ins.Bind(1, int64_t{number}).Bind(2, n->sNoteGuid).Bind(3, n->sLiterGuid).Bind(4, n->sTitle);
        ins.Bind(5, n->sHtmlContent).Bind(6, n->sTxtContent).Bind(7, n->sComments).Bind(8, n->sLocation);
        ins.Bind(9, n->sCreateTime).Bind(10, n->sModifyTime).Bind(11, n->sNoteSource);
        ins.Bind(12, int64_t{n->nImportance}).Bind(13, int64_t{n->nTypeId}).Bind(14, int64_t{n->nIsPublic});
        if (n->sPosID.empty()) ins.BindNull(15); else ins.Bind(15, n->sPosID);
        ins.Bind(16, n->sNotePath).Bind(17, n->sAdjunct).Bind(18, n->sKnowledgeId);
        ins.Bind(19, int64_t{n->nIsCompiled}).Bind(20, int64_t{n->nIsModify}).Bind(21, n->sUnitId);
        if (!Failed(ins.Run())) break;
        ins.Reset();
        m_notes.push_back(n);
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Labels() {
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into Label (LabelText, NoteID, NoteGuid, CreateTime, LocalModifyTime) values (?1, ?2, ?3, ?4, ?4);");
    for (const auto& n : m_notes) {
        if (n->sNoteGuid.empty()) continue;
        RecordList<SLabelInfo> labels;
        if (m_sb.GetLabelInfoByNote(labels, m_vunGuid, m_user, n->sNoteGuid, -1) != 0) continue;
        for (const auto& l : labels) {
            if (!l) continue;
            ins.Bind(1, l->sLabelText).Bind(2, n->sPosID).Bind(3, n->sNoteGuid).Bind(4, n->sCreateTime);
            if (Failed(ins.Run())) ++m_labels;
            ins.Reset();
        }
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

uint32_t Exporter::Run(VunExportCounts& counts) {
    m_db.Begin();
    m_folderId.emplace(m_vunGuid, 0);
    Folders(m_vunGuid);
    m_db.Commit();
    Step(37, L"文献导出中...");
    Records();
    Step(50, L"文献与文献夹对应关系导出中...");
    Links();
    Step(62, L"文献相关信息导出中...");
    Relates();
    Step(75, L"笔记信息导出中...");
    Notes();
    Step(87, L"标签信息导出中...");
    Labels();
    Step(100, L"导出完成...");
    counts.records = m_records;
    counts.notes = static_cast<int>(m_notes.size());
    counts.labels = m_labels;
    return m_failed ? VUN_ERROR_SQL : 0;
}

}  // namespace

uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                   const VunProgress& progress, VunExportCounts& counts) {
    std::error_code ec;
    if (path.empty() || fs::exists(Utf8Path(path), ec)) return VUN_ERROR_TARGET_EXISTS;
    if (progress) progress(12, 8, L"数据库导出中...");
    CVunDB vun;
    if (!vun.NewVun(path, vunGuid, progress)) return GetLastError() ? GetLastError() : VUN_ERROR_SQL;
    return Exporter(sb, vun, vunGuid, user, progress).Run(counts);
}

uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                   const VunProgress& progress) {
    VunExportCounts counts;
    return ExportVun(sb, path, vunGuid, user, progress, counts);
}

bool DeleteFolderTree(const std::wstring& unitFile, const std::wstring& folder) {
    std::wstring own;
    if (folder.empty() || !GetContentsFolderPath(unitFile, own) || own != folder) return false;
    fs::path p = Utf8Path(folder);
    if (p.empty() || p == p.root_path() || !p.has_filename()) return false;
    std::error_code ec;
    if (!fs::exists(p, ec)) return true;
    fs::remove_all(p, ec);
    return !ec;
}

uint32_t ExportVunFile(ISwitchboard& sb, const std::wstring& chosenPath, const std::wstring& vunGuid,
                       const std::wstring& user, const VunProgress& progress, std::wstring* finalPath) {
    std::wstring path = chosenPath;
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s) c = (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
        return s;
    };
    if (path.size() < 4 || lower(path.substr(path.size() - 4)) != L".vun") path += L".vun";
    if (finalPath) *finalPath = path;
    std::wstring contents;
    GetContentsFolderPath(path, contents);
    const fs::path file = Utf8Path(path), folder = Utf8Path(contents);
    const fs::path oldFile = file.string() + ".old", oldFolder = folder.string() + ".old";
    std::error_code ec;
    bool hadFile = fs::exists(file, ec), hadFolder = hadFile && fs::exists(folder, ec);
    if (hadFile) {
        fs::remove(oldFile, ec);
        fs::remove_all(oldFolder, ec);
        fs::rename(file, oldFile, ec);
        if (ec) return VUN_ERROR_TARGET_EXISTS;  // the old file cannot be moved: it stays as it is
        if (hadFolder) {
            fs::rename(folder, oldFolder, ec);
            if (ec) {
                fs::rename(oldFile, file, ec);
                return VUN_ERROR_TARGET_EXISTS;
            }
        }
    }
    uint32_t rc = ExportVun(sb, path, vunGuid, user, progress);
    if (rc == 0) {
        fs::remove(oldFile, ec);
        fs::remove_all(oldFolder, ec);
        return 0;
    }
    if (hadFile) {
        fs::remove(file, ec);
        DeleteFolderTree(path, contents);
        fs::rename(oldFile, file, ec);
        if (hadFolder) fs::rename(oldFolder, folder, ec);
    }
    return rc;
}
