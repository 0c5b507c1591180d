/*
 * Exports a learning unit from a data source into a new unit file and the folder beside it.
 * ExportVunFile moves an earlier export aside and calls ExportVun, which checks the target and the
 * unit, creates the file through CVunDB and runs an Exporter. The Exporter's steps run in a fixed
 * order, because links, relations and labels depend on the ids and notes collected by the steps
 * before them. The first error is kept in m_code and stops the remaining steps; ExportVun then
 * removes its output and ExportVunFile puts the earlier export back.
 */
#include "Code/VemoLumio/UnitFile/VunExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_set>

#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace fs = std::filesystem;

namespace {

// Paths from the data server may use either separator.
fs::path Utf8Path(std::wstring_view path) { return fs::path(vemo::platform::NativePath(path)); }

// Both separators count, so a Windows path is cut correctly on this platform too. A path that ends
// in a separator gives an empty name.
std::wstring FileNameOf(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A name not yet taken in `taken`: "name", then "stem_1.ext", "stem_2.ext", ...
std::wstring FreeName(const std::wstring& name, std::set<std::wstring>& taken) {
    std::wstring candidate = name;
    // A dot at the very start is no extension: a second ".data" becomes ".data_1", while a second
    // "a.pdf" becomes "a_1.pdf".
    size_t dot = name.rfind(L'.');
    std::wstring stem = dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos || dot == 0 ? L"" : name.substr(dot);
    for (int n = 1; taken.count(candidate); ++n) candidate = stem + L"_" + std::to_wstring(n) + ext;
    // The name handed out is remembered too, so a source file really called "a_1.pdf" that comes
    // later gets "a_1_1.pdf".
    taken.insert(candidate);
    return candidate;
}

// The reason of a failed write in the user's words.
std::wstring WriteFailureReason(const std::error_code& ec) {
    // The cases are errno values, as CopyFile and the filesystem library deliver them here. A
    // used-up quota is told to the user as a full disk.
    switch (ec.value()) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return L"磁盘空间不足";
        case EACCES:
        case EPERM:
        case EROFS:
            return L"没有写入目标文件夹的权限";
        default:
            return L"文件复制失败：" + vemo::text::Utf8ToWide(ec.message());
    }
}

// The reason of a failed SQLite write at `path` in the user's words.
std::wstring SqlFailureReason(const vemo::db::CipherDb& db, const std::wstring& path) {
    // The errno is looked at beside the SQLite code, because a full disk can also surface as a
    // plain I/O error.
    const int sqlite = db.ErrorCode(), err = db.SystemErrno();
    if (sqlite == 13 || err == ENOSPC || err == EFBIG || err == EDQUOT) return L"磁盘空间不足";  // SQLITE_FULL
    if (err == EACCES || err == EPERM || err == EROFS) return L"没有写入目标文件夹的权限";
    if (sqlite == 14 || sqlite == 8 || sqlite == 3) {  // SQLITE_CANTOPEN, READONLY, PERM
        std::error_code ec;
        // Callers pass either the unit file or its "_contents" folder; both lie in the same
        // parent, which is the folder the user chose.
        const fs::path parent = Utf8Path(path).parent_path();
        if (!parent.empty() && !fs::is_directory(parent, ec)) return L"目标文件夹不存在";
        return L"没有写入目标文件夹的权限";
    }
    return L"sql执行失败：" + vemo::text::Utf8ToWide(db.Error());
}

// Copies a file that is there, keeping a copy already at the target; a missing source is no
// failure (the error stays clear). Written here so that a short write keeps its own errno
// (a full disk, a file-size limit) instead of a generic one.
std::error_code CopyFile(const std::wstring& from, const std::wstring& to) {
    const std::string source = Utf8Path(from).string(), target = Utf8Path(to).string();
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return {};
    struct stat st {};
    // The check is made on the opened descriptor, so it concerns the very file that will be read.
    // A folder or device is passed over like a missing source.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return {};
    }
    // O_EXCL makes the test for an existing target and its creation one step. EEXIST then means
    // that a copy is already there and is kept.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(in);
        return err == EEXIST ? std::error_code() : std::error_code(err, std::generic_category());
    }
    std::error_code ec;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A signal interrupted the call before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file, a negative value a read error.
        if (n <= 0) {
            if (n < 0) ec = std::error_code(errno, std::generic_category());
            break;
        }
        // write may take less than it was offered. With 65536 bytes read and 40000 written, the
        // next turn writes 25536 from offset 40000.
        for (ssize_t done = 0; done < n && !ec;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of zero bytes sets no errno; it is counted as a full disk so that the loop
            // ends.
            if (w <= 0) ec = std::error_code(w < 0 ? errno : ENOSPC, std::generic_category());
            else done += w;
        }
        if (ec) break;
    }
    // Closing can bring up a write error that was held back until now; it counts unless an earlier
    // error is already kept.
    if (::close(out) != 0 && !ec) ec = std::error_code(errno, std::generic_category());
    ::close(in);
    // This point is reached only when the target was created above, so the unlink removes a
    // partial copy and not a file that was there before.
    if (ec) ::unlink(target.c_str());
    return ec;
}

// The folder keeps its own name below the target: "x/page1" copied into "webpage" becomes
// "webpage/page1". A missing source is no error, and files already there are overwritten.
std::error_code CopyFolderInto(const std::wstring& source, const std::wstring& targetParent) {
    std::error_code ec;
    fs::path src = Utf8Path(source);
    if (!fs::is_directory(src, ec)) return {};
    fs::copy(src, Utf8Path(targetParent) / src.filename(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return ec;
}

// Requests whose failure means the data server did not answer (rather than "nothing there").
bool TransportFailure(int rc) {
    return rc == SWB_ERR_DATASRV_NOT_STARTED || rc == SWB_ERR_NO_CONNECTION || rc == SWB_ERR_WAIT_FAILED ||
           rc == SWB_ERR_CLIENT_UNKNOWN;
}

// State of a single export. The source, the CVunDB and the progress callback are held by reference
// and must outlive it; Run is meant for one call per object.
class Exporter {
public:
    Exporter(IVunExportSource& sb, CVunDB& vun, const std::wstring& vunGuid, const std::wstring& user,
             const VunProgress& progress)
        : m_sb(sb), m_vun(vun), m_db(vun.Db()), m_vunGuid(vunGuid), m_user(user), m_progress(progress) {}

    uint32_t Run(VunExportReport& report);

private:
    // Reports a step; false when the callback asked to stop.
    bool Step(int percent, const wchar_t* text) {
        // A nonzero answer from the callback becomes VUN_ERROR_CANCELLED. The result is false as
        // well when an earlier error is already kept.
        if (m_progress && m_progress(percent, 8, text) != 0) Fail(VUN_ERROR_CANCELLED, L"导出已取消");
        return m_code == 0;
    }
    // A row that could not be written: the export fails with the SQLite reason, except for a
    // row the file's keys cannot hold (a label text a note without PosID shares with another
    // such note), which is left out as its step goes on.
    bool Failed(bool ok) {
        // The argument is passed through: true means that the row was written, so callers test for
        // false to skip what depends on it.
        if (ok) return true;
        // m_code stays 0 here, which is how a caller tells a refused row from a failed export.
        if (m_db.ErrorCode() == 19) return false;  // SQLITE_CONSTRAINT
        Fail(VUN_ERROR_SQL, SqlReason());
        return false;
    }
    void Fail(uint32_t code, const std::wstring& reason) {
        if (m_code != 0) return;  // the first failure is the one reported
        m_code = code;
        m_reason = reason;
    }
    std::wstring SqlReason() const { return SqlFailureReason(m_db, m_vun.UnitFolder()); }
    // A data request's answer: 0 goes on; a data server that did not answer fails the export.
    bool Answered(int rc) {
        // Other nonzero codes answer false without failing the export; the caller then goes on
        // with an empty list or leaves the item out.
        if (TransportFailure(rc)) Fail(static_cast<uint32_t>(rc), m_sb.GetErrorText(static_cast<uint32_t>(rc)));
        return rc == 0;
    }
    void Copied(const std::error_code& ec) {
        if (ec) Fail(VUN_ERROR_COPY, WriteFailureReason(ec));
    }
    void Folders(const std::wstring& parentGuid);
    void Records();
    void Links();
    void Relates();
    void Notes();
    void Labels();

    IVunExportSource& m_sb;
    CVunDB& m_vun;
    vemo::db::CipherDb& m_db;
    std::wstring m_vunGuid, m_user;
    const VunProgress& m_progress;
    // Zero while the export is going well; the loops of the steps look at it to stop early.
    uint32_t m_code = 0;
    std::wstring m_reason;
    int m_folderCount = 0;
    // Folder guid to CategoryId. Run enters the unit's own guid with id 0, and Links walks the
    // whole map.
    std::map<std::wstring, int> m_folderId;
    // LiterGuid to pkid, filled only after the row was written, so Links and Relates never refer
    // to a record that was left out.
    std::map<std::wstring, int> m_literaPkid;
    RecordList<SNoteInfo> m_notes;
    int m_records = 0, m_labels = 0;
};

// Goes depth first and writes a parent before its children, so the parent's id is known when they
// need it. If the unit has folders A and B and A holds C, the ids are A 1, C 2, B 3.
void Exporter::Folders(const std::wstring& parentGuid) {
    std::set<std::wstring> children;
    if (!Answered(m_sb.GetAllSubCategorys(children, parentGuid, m_vunGuid, m_user, 0, 0))) children.clear();
    for (const std::wstring& child : children) {
        std::shared_ptr<SLiteratureFolder> folder = std::make_shared<SLiteratureFolder>();
        // A folder whose details cannot be had still gets a row, with an empty name and the guid
        // it was listed under.
        if (!Answered(m_sb.GetCategoryInfo(folder, m_vunGuid, m_user, child, -1)) || !folder)
            folder = std::make_shared<SLiteratureFolder>();
        // Counted before the insert, so a folder that is refused leaves a gap in the ids.
        int id = ++m_folderCount;
        // emplace gives the existing entry for a known parent and otherwise adds one with id 0, so
        // a folder naming an unknown parent gets ParentID 0. The iterator stays valid, as map
        // entries do not move on insertion.
        auto parent = m_folderId.emplace(folder->sParentGuid.empty() ? parentGuid : folder->sParentGuid, 0).first;
        auto ins = m_db.Prepare(
            "insert into Category (CategoryId, Name, ParentID, CategoryGuid, ParentGuid, IsModify, IsRelateModify, "
            "LocalModifyTime, Recycled, IsRemoved) values (?1, ?2, ?3, ?4, ?5, 1, 1, ?6, 0, 0);");
        ins.Bind(1, int64_t{id}).Bind(2, folder->sCategoryName).Bind(3, int64_t{parent->second});
        ins.Bind(4, child).Bind(5, parent->first).Bind(6, folder->sLocalModifyTime);
        if (!Failed(ins.Run())) continue;  // the folder's sub-tree stays out
        // Entered before the recursion, because the children look up this id as their parent.
        m_folderId.emplace(child, id);
        Folders(child);
    }
}

void Exporter::Records() {
    const std::wstring folder = m_vun.UnitFolder();
    std::error_code ec;
    // CopyFile does not create folders, so this one must exist before the first page is copied.
    if (!folder.empty()) fs::create_directories(Utf8Path(folder + L"/webpage"), ec);
    RecordList<SLiteratureInfo> records;
    if (!Answered(m_sb.GetLiteratureOfCategory(records, m_vunGuid, m_user, L"", -1, -1))) records.clear();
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
        // The transaction is already open, so it is ended even though nothing was inserted.
        m_db.Commit();
        return;
    }
    std::unordered_set<std::wstring> dois;
    std::set<std::wstring> takenNames, takenPages;
    int number = 0;
    for (const auto& r : records) {
        if (!r) continue;
        // Counted before the duplicate checks: if the second of three records repeats a DOI, the
        // others get pkid 1 and 3.
        ++number;
        // Records without a DOI are not compared here, otherwise just one of them would be kept.
        if (!r->sDOI.empty() && !dois.insert(r->sDOI).second) continue;  // the first of a DOI is kept
        if (m_literaPkid.count(r->sLiterGuid)) continue;  // a record listed twice
        // Stays empty for a record without a file. For the others the target path is stored even
        // if the source file turns out to be missing.
        std::wstring filePath;
        if (!r->sPath.empty() && !folder.empty()) {
            const std::wstring name = FileNameOf(r->sPath);
            // The word "webpage" anywhere in the source path selects this branch. Pages are stored
            // with a path relative to the unit folder, other files with the folder's full path.
            if (r->sPath.find(L"webpage") != std::wstring::npos) {
                const std::wstring stored = FreeName(name, takenPages);
                Copied(CopyFile(r->sPath, folder + L"/webpage/" + stored));
                filePath = L"webpage\\" + stored;
                size_t dot = r->sPath.rfind(L'.');
                // A saved page may have a folder of the same name without the extension: for
                // "webpage/abc.html" the folder "webpage/abc" is copied along.
                std::wstring companion = dot == std::wstring::npos ? r->sPath : r->sPath.substr(0, dot);
                Copied(CopyFolderInto(companion, folder + L"/webpage"));
            } else {
                const std::wstring stored = FreeName(name, takenNames);
                filePath = folder + L"/" + stored;
                Copied(CopyFile(r->sPath, filePath));
            }
        }
        // The order must match the columns from Title on: these 49 texts fill parameters 3 to 51.
        // IsModify is written as a literal 1 in the SQL and has no entry, so a new column means
        // changing the SQL, this list and the fixed numbers below.
        const std::wstring* texts[] = {
            &r->sTitle, &r->sAuthors, &r->sSource, &r->sStyle, &r->sType, &r->sPubTime, &r->sKeyWord, &r->sSummary,
            &filePath, &r->sLink, &r->sYear, &r->sPeriod, &r->sPageCount, &r->sPage, &r->sReferenceNum, &r->sCity,
            &r->sDegree, &r->sTeacher, &r->sImportant, &r->sMediaEn, &r->sEPubLocate, &r->sEPublisher, &r->sETitle,
            &r->sMedia, &r->sISSN, &r->sCountry, &r->sVersions, &r->sPrints, &r->sPubLocate, &r->sEAuthor,
            &r->sCountryEn, &r->sVersionEn, &r->sMediaAddressEn, &r->sDegreeType, &r->sDepartment,
            &r->sApplicationNum, &r->sPublicationDate, &r->sInternationalClassification, &r->sDutyPersonEn,
            &r->sModifiedDate, &r->sPublisher, &r->sLCID, &r->sLiterGuid, &r->sInternationalDOI, &r->sFileName,
            &r->sTableName, &r->sKnowledgeID, &r->sAccessedTime, &r->sOdataCode};
        // A record without a DOI stores its LiterGuid in that column instead.
        ins.Bind(1, int64_t{number}).Bind(2, r->sDOI.empty() ? r->sLiterGuid : r->sDOI);
        int p = 3;
        for (const std::wstring* t : texts) ins.Bind(p++, *t);
        // Binding again replaces the empty text bound by the loop, so this has to come after it.
        // sLCID is the 42nd entry of the list, hence parameter 44.
        if (r->sLCID.empty()) ins.Bind(44, std::wstring_view(L"2052"));
        if (r->sType.empty()) ins.Bind(6, int64_t{5});
        if (r->sImportant.empty()) ins.Bind(21, int64_t{0});
        const bool written = Failed(ins.Run());
        // The statement is used for every record and must be reset before values can be bound
        // again.
        ins.Reset();
        if (m_code != 0) break;  // the export has failed: its file goes anyway
        if (!written) continue;
        m_literaPkid.emplace(r->sLiterGuid, number);
        ++m_records;
    }
    // The prepared statement is let go before the transaction is committed.
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Links() {
    if (m_folderId.empty()) return;
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into CategoryLitera (CategoryId, pkid, CategoryGuid, LiterGuid, LocalModifyTime) values (?1, ?2, ?3, "
        "?4, ?5);");
    // The unit's own guid is in the map with id 0, so records listed directly under the unit are
    // linked with CategoryId 0.
    for (const auto& [folderGuid, id] : m_folderId) {
        if (m_code != 0) break;
        RecordList<SLiteratureInfo> records;
        if (!Answered(m_sb.GetLiteratureOfCategory(records, m_vunGuid, m_user, folderGuid, -1, -1))) continue;
        for (const auto& r : records) {
            auto pk = r ? m_literaPkid.find(r->sLiterGuid) : m_literaPkid.end();
            // Leaves out null entries and records without a row of their own, such as the second
            // one of a DOI.
            if (pk == m_literaPkid.end()) continue;
            ins.Bind(1, int64_t{id}).Bind(2, int64_t{pk->second}).Bind(3, folderGuid).Bind(4, r->sLiterGuid);
            ins.Bind(5, r->sLocalModifyTime);
            // The result needs no test: a serious error is kept in m_code, which the loop over the
            // folders checks.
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
        if (m_code != 0) break;
        std::shared_ptr<SLiteratureRelate> r;
        // A record without this data gets no LiteraRelate row and the loop goes on; after a
        // transport failure the check at the loop's head ends it.
        if (!Answered(m_sb.GetLiteratureAppendix(r, m_vunGuid, m_user, guid, -1)) || !r) continue;
        ins.Bind(1, int64_t{pkid});
        // The furthest progress wins, with the current one used when it is 0: values 0 and 30
        // store 30, values 80 and 30 store 80.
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
    if (!Answered(m_sb.GetNoteInfoByLiterGuid(notes, m_vunGuid, m_user, L"", -1))) notes.clear();
    if (!Answered(m_sb.GetCommentsByLiterGuid(comments, m_vunGuid, m_user, L"", -1))) comments.clear();
    // Notes and comments share one numbering: with three notes and two comments, the comments get
    // ID 4 and 5.
    notes.insert(notes.end(), comments.begin(), comments.end());
    const std::wstring folder = m_vun.UnitFolder();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(Utf8Path(folder + L"/Notes"), ec);
    std::wstring root;
    if (!Answered(m_sb.GetSyncRootPath(root, m_vunGuid, m_user))) root.clear();
    // Either separator is accepted at the end and one is added when missing, so "D:\sync" becomes
    // "D:\sync/Notes"; Utf8Path copes with the mixture.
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
        // A note's attachments lie in a folder named after its PosID and keep that name below
        // "Notes" in the unit folder.
        if (!n->sPosID.empty() && !folder.empty()) Copied(CopyFolderInto(root + L"/" + n->sPosID, folder + L"/Notes"));
        ins.Bind(1, int64_t{number}).Bind(2, n->sNoteGuid).Bind(3, n->sLiterGuid).Bind(4, n->sTitle);
        ins.Bind(5, n->sHtmlContent).Bind(6, n->sTxtContent).Bind(7, n->sComments).Bind(8, n->sLocation);
        ins.Bind(9, n->sCreateTime).Bind(10, n->sModifyTime).Bind(11, n->sNoteSource);
        ins.Bind(12, int64_t{n->nImportance}).Bind(13, int64_t{n->nTypeId}).Bind(14, int64_t{n->nIsPublic});
        // A missing PosID becomes NULL here, whereas Labels binds the same missing value as an
        // empty text.
        if (n->sPosID.empty()) ins.BindNull(15); else ins.Bind(15, n->sPosID);
        ins.Bind(16, n->sNotePath).Bind(17, n->sAdjunct).Bind(18, n->sKnowledgeId);
        ins.Bind(19, int64_t{n->nIsCompiled}).Bind(20, int64_t{n->nIsModify}).Bind(21, n->sUnitId);
        const bool written = Failed(ins.Run());
        ins.Reset();
        if (m_code != 0) break;
        // Only written notes are kept: Labels asks for the labels of these alone, and the report
        // counts them.
        if (written) m_notes.push_back(n);
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

void Exporter::Labels() {
    m_db.Begin();
    auto ins = m_db.Prepare(
        "insert into Label (LabelText, NoteID, NoteGuid, CreateTime, LocalModifyTime) values (?1, ?2, ?3, ?4, ?4);");
    for (const auto& n : m_notes) {
        if (m_code != 0) break;
        if (n->sNoteGuid.empty()) continue;
        RecordList<SLabelInfo> labels;
        if (!Answered(m_sb.GetLabelInfoByNote(labels, m_vunGuid, m_user, n->sNoteGuid, -1))) continue;
        for (const auto& l : labels) {
            if (!l) continue;
            ins.Bind(1, l->sLabelText).Bind(2, n->sPosID).Bind(3, n->sNoteGuid).Bind(4, n->sCreateTime);
            // A label refused by a key of the table is not counted, and the loop goes on with the
            // next one.
            if (Failed(ins.Run())) ++m_labels;
            ins.Reset();
        }
    }
    ins = vemo::db::Statement();
    m_db.Commit();
}

uint32_t Exporter::Run(VunExportReport& report) {
    // NewVun succeeds even when a table could not be made, so the failures it counted are examined
    // before anything is written.
    if (m_vun.Failures() != 0) Fail(VUN_ERROR_SQL, SqlReason());  // a table of the layout is missing
    if (m_vun.UnitFolder().empty()) Fail(VUN_ERROR_COPY, L"无法创建附件文件夹");
    if (m_code == 0) {
        // Each step writes in a transaction of its own; a failed or cancelled export stops at
        // the next step, as its output is removed anyway.
        m_db.Begin();
        // The root entry must be there before Folders runs, as the top folders look up their
        // parent's id in the map.
        m_folderId.emplace(m_vunGuid, 0);
        Folders(m_vunGuid);
        Failed(m_db.Commit());
    }
    // Cancelling takes effect between the steps, when Step asks the callback, and not in the
    // middle of one. ExportVun and NewVun have reported 12 and 25 percent before this.
    if (m_code == 0 && Step(37, L"文献导出中...")) Records();
    if (m_code == 0 && Step(50, L"文献与文献夹对应关系导出中...")) Links();
    if (m_code == 0 && Step(62, L"文献相关信息导出中...")) Relates();
    if (m_code == 0 && Step(75, L"笔记信息导出中...")) Notes();
    if (m_code == 0 && Step(87, L"标签信息导出中...")) Labels();
    if (m_code == 0) {
        // A unit deleted while it was read leaves lists that just end: it must still be there.
        std::shared_ptr<SVunInfo> unit;
        // Unlike in Answered, any nonzero code fails the export here, including an answer that the
        // unit is not there.
        if (const int rc = m_sb.GetVun(unit, m_vunGuid, m_user, 0, 0); rc != 0)
            Fail(static_cast<uint32_t>(rc), m_sb.GetErrorText(static_cast<uint32_t>(rc)));
    }
    // A cancel given at 100 percent still counts: Step sets m_code, and the caller then removes
    // the finished file.
    if (m_code == 0) Step(100, L"导出完成...");
    // Filled in on failure too, with the counts reached so far and the first reason.
    report.records = m_records;
    report.notes = static_cast<int>(m_notes.size());
    report.labels = m_labels;
    report.reason = m_reason;
    return m_code;
}

// Removes a failed export's own output: the file, SQLite's side files and the folder beside it.
void RemoveOutput(const std::wstring& path) {
    std::error_code ec;
    const fs::path file = Utf8Path(path);
    // The empty suffix stands for the unit file itself. Side files that are not there cause no
    // error, and other errors are ignored because the export has already failed.
    for (const char* side : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + side, ec);
    std::wstring contents;
    if (GetContentsFolderPath(path, contents)) DeleteFolderTree(path, contents);
}

}  // namespace

namespace {

// The program's source: the data middle layer.
class SwitchboardSource final : public IVunExportSource {
public:
    // Each call is forwarded with its arguments unchanged and its code returned as it is. The
    // ISwitchboard is held by reference, so it must outlive this object and any pointer from
    // SwitchboardExportSource.
    explicit SwitchboardSource(ISwitchboard& sb) : m_sb(sb) {}
    std::wstring GetErrorText(uint32_t code) override { return m_sb.GetErrorText(code); }
    int GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& vunGuid, const std::wstring& user, int fieldMask,
               int includeRecycled) override {
        return m_sb.GetVun(vun, vunGuid, user, fieldMask, includeRecycled);
    }
    int GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parentGuid, const std::wstring& vunGuid,
                           const std::wstring& user, int includeRecycled, int recursive) override {
        return m_sb.GetAllSubCategorys(guids, parentGuid, vunGuid, user, includeRecycled, recursive);
    }
    int GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                        const std::wstring& user, const std::wstring& folderGuid, int fieldMask) override {
        return m_sb.GetCategoryInfo(folder, vunGuid, user, folderGuid, fieldMask);
    }
    int GetLiteratureOfCategory(List<SLiteratureInfo>& records, const std::wstring& vunGuid, const std::wstring& user,
                                const std::wstring& folderGuid, int mask1, int mask2) override {
        return m_sb.GetLiteratureOfCategory(records, vunGuid, user, folderGuid, mask1, mask2);
    }
    int GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& vunGuid,
                              const std::wstring& user, const std::wstring& literGuid, int fieldMask) override {
        return m_sb.GetLiteratureAppendix(relate, vunGuid, user, literGuid, fieldMask);
    }
    int GetNoteInfoByLiterGuid(List<SNoteInfo>& notes, const std::wstring& vunGuid, const std::wstring& user,
                               const std::wstring& literGuid, int fieldMask) override {
        return m_sb.GetNoteInfoByLiterGuid(notes, vunGuid, user, literGuid, fieldMask);
    }
    int GetCommentsByLiterGuid(List<SNoteInfo>& comments, const std::wstring& vunGuid, const std::wstring& user,
                               const std::wstring& literGuid, int fieldMask) override {
        return m_sb.GetCommentsByLiterGuid(comments, vunGuid, user, literGuid, fieldMask);
    }
    int GetSyncRootPath(std::wstring& path, const std::wstring& vunGuid, const std::wstring& user) override {
        return m_sb.GetSyncRootPath(path, vunGuid, user);
    }
    int GetLabelInfoByNote(List<SLabelInfo>& labels, const std::wstring& vunGuid, const std::wstring& user,
                           const std::wstring& noteGuid, int value) override {
        return m_sb.GetLabelInfoByNote(labels, vunGuid, user, noteGuid, value);
    }

private:
    ISwitchboard& m_sb;
};

}  // namespace

std::unique_ptr<IVunExportSource> SwitchboardExportSource(ISwitchboard& sb) {
    return std::make_unique<SwitchboardSource>(sb);
}

uint32_t ExportVun(ISwitchboard& sb, const std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                   const VunProgress& progress, VunExportReport* report) {
    // The source can live on the stack, since the export is finished when the call below returns.
    SwitchboardSource source(sb);
    return ExportVun(source, path, vunGuid, user, progress, report);
}

uint32_t ExportVun(IVunExportSource& sb, const std::wstring& path, const std::wstring& vunGuid,
                   const std::wstring& user, const VunProgress& progress, VunExportReport* report) {
    VunExportReport local;
    // Without a report from the caller the results go to a local one, so the code below need not
    // test for null.
    VunExportReport& out = report ? *report : local;
    out = VunExportReport();
    std::error_code ec;
    if (path.empty() || fs::exists(Utf8Path(path), ec)) {
        out.reason = L"目标文件已存在";
        return VUN_ERROR_TARGET_EXISTS;
    }
    std::wstring contents;
    if (GetContentsFolderPath(path, contents) && fs::exists(Utf8Path(contents), ec)) {
        // Somebody else's folder of that name is not ours to fill or to remove.
        out.reason = L"目标文件夹已存在：" + contents;
        return VUN_ERROR_TARGET_EXISTS;
    }
    {
        // Asked before anything is created, so an unknown unit or an unreachable server leaves no
        // file behind.
        std::shared_ptr<SVunInfo> unit;
        if (const int rc = sb.GetVun(unit, vunGuid, user, 0, 0); rc != 0) {
            out.reason = sb.GetErrorText(static_cast<uint32_t>(rc));
            return static_cast<uint32_t>(rc);
        }
    }
    bool cancelled = false;
    // NewVun ignores the callback's answer, so this wrapper remembers a cancel given during its 25
    // percent report; it is examined once NewVun has returned.
    const VunProgress tracked = [&](int percent, int code, const std::wstring& text) {
        const int answer = progress ? progress(percent, code, text) : 0;
        if (answer != 0) cancelled = true;
        return answer;
    };
    uint32_t rc = 0;
    if (tracked(12, 8, L"数据库导出中...") != 0) {
        out.reason = L"导出已取消";
        // Nothing has been created yet, so there is no output to remove.
        return VUN_ERROR_CANCELLED;
    }
    {
        CVunDB vun;
        if (!vun.NewVun(path, vunGuid, tracked)) {
            // If no last error is set, VUN_ERROR_SQL stands in, as a 0 would read as success and
            // the output would be kept.
            rc = GetLastError() ? GetLastError() : VUN_ERROR_SQL;
            out.reason = SqlFailureReason(vun.Db(), path);
        } else if (cancelled) {
            rc = VUN_ERROR_CANCELLED;
            out.reason = L"导出已取消";
        } else {
            rc = Exporter(sb, vun, vunGuid, user, tracked).Run(out);
        }
    }  // the file is closed here
    // Both the file and the folder were found absent at the start, so what is removed here was
    // made by this call. The database has to be closed first, which the block above ensures.
    if (rc != 0) RemoveOutput(path);
    return rc;
}

std::wstring VunExportFailureText(const VunExportReport& report) {
    std::wstring text = L"学习单元导出失败。";
    if (!report.reason.empty()) text += L"\r\n" + report.reason;
    return text;
}

bool DeleteFolderTree(const std::wstring& unitFile, const std::wstring& folder) {
    std::wstring own;
    // Only the folder derived from the unit file is accepted, compared letter by letter: for
    // "a/u.vun" that is "a/u_contents" and nothing else.
    if (folder.empty() || !GetContentsFolderPath(unitFile, own) || own != folder) return false;
    fs::path p = Utf8Path(folder);
    // A second barrier before the recursive removal: an empty path, a root or a path without a
    // last name is refused.
    if (p.empty() || p == p.root_path() || !p.has_filename()) return false;
    std::error_code ec;
    // A folder that is already gone counts as removed.
    if (!fs::exists(p, ec)) return true;
    fs::remove_all(p, ec);
    return !ec;
}

uint32_t ExportVunFile(ISwitchboard& sb, const std::wstring& chosenPath, const std::wstring& vunGuid,
                       const std::wstring& user, const VunProgress& progress, std::wstring* finalPath,
                       VunExportReport* report) {
    VunExportReport local;
    VunExportReport& out = report ? *report : local;
    out = VunExportReport();
    std::wstring path = chosenPath;
    // Lowers the letters A to Z only, so the test of the extension does not depend on the locale.
    auto lower = [](std::wstring s) {
        for (wchar_t& c : s) c = (c >= L'A' && c <= L'Z') ? c - L'A' + L'a' : c;
        return s;
    };
    // The length is tested first because size() - 4 would wrap around for a shorter path and
    // substr would throw. "unit" becomes "unit.vun", while "Unit.VUN" stays as it is.
    if (path.size() < 4 || lower(path.substr(path.size() - 4)) != L".vun") path += L".vun";
    // Set before any work, so the caller knows the real path after a failure too.
    if (finalPath) *finalPath = path;
    std::wstring contents;
    GetContentsFolderPath(path, contents);
    const fs::path file = Utf8Path(path), folder = Utf8Path(contents);
    const fs::path oldFile = file.string() + ".old", oldFolder = folder.string() + ".old";
    std::error_code ec;
    // A folder without its unit file is not moved aside; ExportVun then refuses the target because
    // of it.
    bool hadFile = fs::exists(file, ec), hadFolder = hadFile && fs::exists(folder, ec);
    if (hadFile) {
        // Leftovers of these names must go first, since a folder cannot be renamed onto one that
        // is not empty. Errors here are overwritten by the rename, whose result is the one that
        // counts.
        fs::remove(oldFile, ec);
        fs::remove_all(oldFolder, ec);
        fs::rename(file, oldFile, ec);
        if (ec) {
            out.reason = WriteFailureReason(ec);  // the old file cannot be moved: it stays as it is
            return VUN_ERROR_TARGET_EXISTS;
        }
        if (hadFolder) {
            fs::rename(folder, oldFolder, ec);
            if (ec) {
                out.reason = WriteFailureReason(ec);
                // The file goes back to its name so that it and its folder stay together. The
                // reason was taken before this call, which overwrites ec.
                fs::rename(oldFile, file, ec);
                return VUN_ERROR_TARGET_EXISTS;
            }
        }
    }
    uint32_t rc = ExportVun(sb, path, vunGuid, user, progress, &out);
    if (rc == 0) {
        // The earlier export is given up only now that the new one is complete.
        fs::remove(oldFile, ec);
        fs::remove_all(oldFolder, ec);
        return 0;
    }
    // ExportVun removes its own output when it fails, which frees the names for the earlier file
    // and folder.
    if (hadFile) {
        fs::rename(oldFile, file, ec);
        if (hadFolder) fs::rename(oldFolder, folder, ec);
    }
    return rc;
}
