#pragma once
// The unit updater's view of one learning-unit file (".vun"): it opens a file someone made,
// gives it the built-in key, completes the tables of the layout, checks that the user may read
// it, and reads its folders, literature, reading states, notes, labels and saved web pages.
//
// Contract:
//  - Init never writes to a file it refuses: the file is first checked as every reader of unit
//    files checks it (OpenUnitFileForReading: read-only, defensive settings, bounded values, a
//    time limit per step, its pages checked, no triggers, the layout's tables plain tables) and
//    its owner key read; only a file that passes and belongs to the user is keyed, completed,
//    stamped and upgraded, and that on a copy beside it ("NAME.upgrading"), which replaces the
//    file by rename only once the whole upgrade succeeded.
//  - Keying: a plain file ("SQLite format 3\0" header) is exported encrypted into that copy; a
//    keyed file is copied as it is.
//  - Every text from the file goes into SQL as a bound parameter, or as SqlTextLiteral where a
//    statement holds a text in place of a value; table and column names are constants.
//  - Each operation catches its database failures: logged at level 3 under "CVunDB::<name>"
//    with source VunDB, the thread's last error kVunErrorSql, and its failure value returned.
//  - One thread owns an object; the cancel flag is the only value shared with another thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/CipherDb/CipherDb.h"
#include "Common/UnitLayout/UnitLayout.h"  // SqlTextLiteral

namespace vemo::unitrefresh {

// Set by the dialog to stop a running import; read between steps.
extern std::atomic<int> g_bCancelImport;

constexpr uint32_t kVunErrorSql = 0x20001F3D;          // "sql执行失败"
constexpr uint32_t kVunErrorRefused = 0x20001F46;      // not the user's unit, or the import failed
constexpr uint32_t kVunErrorNoLiterature = 0x20001F49;  // "文献不存在"

// The key every unit file is given, so that every installation opens every unit: it is
// obfuscation, not secrecy (anyone holding the program holds the key).
inline constexpr const char* kUnitFileKey = "C07F2B64E1DA";

// (position, range, text) -> 1.
using UnitProgressFn = std::function<int(int, int, const std::wstring&)>;

struct SPersonalLiteratureFolder {
    int CategoryId = -1;
    std::wstring Name;
    int ParentID = -1;
    std::wstring CategoryGuid, ParentGuid;
    int VersionInfo = 0, IsModify = 0, CategoryLiteraVersion = 0, IsRelateModify = 0, IsRemoved = 0;
    int ChildCount = 0, LiteratureCount = 0;
    std::wstring VunId;
};

struct SPersonalLiteratureInfo {
    int pkid = -1;
    // The text columns in the reader's order (kLiteratureTextColumns), then the integers.
    std::map<std::string, std::wstring> text;
    int VersionInfo = 0, IsModify = 0;
    std::wstring VunId;
    const std::wstring& Get(const std::string& column) const;
};

struct SPersonalLiteratureLiteraRelate {
    int pkid = 0, ReadingProgress = 0, Locked = 0, LastReadPos = 0;
    std::wstring MarkPos, Remark, Adjunct, LastReadTime;
    int IsRead = 0;
    std::wstring CreateTime;
    int FileType = 0;
    std::wstring LiterGuid;
    int VersionInfo = 0, IsModify = 0;
    std::wstring VunId;
};

struct SPersonalNoteInfo {
    int ID = 0, TypeID = 0;
    std::wstring CreateTime, ModifyTime, Title, Content, LiterGuid, PosID, Comments, Adjunct, Path, Source;
    int Importance = 0;
    std::wstring Location, ContentText;
    int recycled = 0;
    std::wstring NoteGuid;
    int VersionInfo = 0, IsModify = 0, NoteLabelVersion = 0, IsLabelModify = 0, IsPublic = 0, IsCompiled = 0;
    std::wstring UnitID, KnowledgeID;
    int IsRemoved = 0;
    std::wstring VunId;
};

struct SPersonalWebLiteratureInfo {
    int pkid = 0;
    std::wstring Title, Author, Link, FilePath, CreateTime, LastReadTime;
    std::wstring VunId;
};

// The text columns of a literature record, in the order they are read (pkid, VersionInfo and
// IsModify are the integers).
const std::vector<std::string>& LiteratureColumns();

// 32 upper-case hexadecimal digits.
std::wstring NewGuidText();
// The path before its last "." followed by "_contents".
std::wstring GetUnitContentsFolder(const std::wstring& unitPath);
// Copies the folder `source` into `destination` as a sub-folder of its name, without
// following links; false with the reason in `error`, logged, when either is missing.
bool CopyFolder(const std::wstring& source, const std::wstring& destination, std::wstring& error);
// The MD5 digest of the text's UTF-8 bytes as 32 upper-case hexadecimal digits; 0 (out
// unchanged) for an empty text.
int Md5HexOfText(const std::wstring& text, std::wstring& out);
// 1 for a document the reader opens (".pdf", ".dov", ".vdx", ".vdr", ".vpg"), else 0.
int IsReaderFileType(const std::wstring& path);

class CVunDB {
public:
    CVunDB();
    ~CVunDB();
    CVunDB(const CVunDB&) = delete;
    CVunDB& operator=(const CVunDB&) = delete;

    // Opens, keys, completes, checks and upgrades the unit; 0, kVunErrorSql or kVunErrorRefused
    // (also when a step of the upgrade failed: the unit then stays at the version before it).
    uint32_t Init(const std::wstring& path, const std::wstring& vunId, const std::wstring& userName,
                  const UnitProgressFn& progress);
    // Why the last Init answered kVunErrorSql (the file's check or a database failure).
    const std::string& LastFailure() const { return m_sFailure; }

    // Opens a unit file that Init has prepared, for the readers: it must pass the unit-file
    // check first. False (and `why`) when it does not.
    bool OpenPrepared(const std::wstring& path, std::string& why);

    // The upgrade chain to the current layout (version 16). Each step runs in one transaction:
    // a step that fails or is cancelled leaves the database as it was before the step, at its
    // version, and ends the chain; a later opening starts again at that step. (Init runs the
    // chain on a copy: after a failed step the unit's file is the one that came.)
    enum class UpgradeResult { Done, Failed, Cancelled };
    UpgradeResult UpdateVersion();
    int GetVersionNum();
    int BackupUnitFile();
    // Moves the literature linked to the root folder into "要学习的文献".
    void ReplaceLiteraInVun();
    // The pause after each row of the GUID walks, the literature and the folders of the import
    // (10 ms: the data server's load stays low); tests and benchmarks shorten it.
    void SetPaceMs(int ms) { m_nPaceMs = ms; }
    // Init ends after the upgrade, without the import (the probe's --no-import).
    void SetImport(bool import) { m_bImport = import; }

    // The import into the user's data through the data middle layer: 0 (done or cancelled; a
    // unit made before the cancel is removed again), -1 when the folders cannot be read, or the
    // data middle layer's code (the unit could not be made, or the data server was lost).
    int ImportUnit(const std::wstring& path);
    int ImportFolders(int& counter, int parentId, const std::wstring& parentGuid, const std::wstring& vunGuid);
    int ImportNotes(const std::wstring& vunGuid);
    // The record's file: a file of the unit's contents folder is copied into the user's sync
    // tree; any other stored path is kept as text and nothing is copied.
    int ResolveAttachmentPath(std::wstring& recordPath, const std::wstring& unitPath, const std::wstring& stored,
                              const std::wstring& user, const std::wstring& vunGuid);
    void BuildNoteComments(std::wstring& out, const std::wstring& unitLiterGuid, const std::wstring& posId);

    int IsColumnExist(const std::string& table, const std::string& column);
    int TableExists(const std::string& table);
    int DropTable(const std::string& table);
    int UpdateUUid(const std::wstring& vunId);
    int GetFolderIdByName(const std::wstring& name);

    // Table creators: the table with its index and fixed rows when it is missing.
    int CreateCategoryTable();
    int CreateCategoryLitera() { return CreateFromLayout("CategoryLitera"); }
    int CreateLiteraInfo();
    int CreateLiteraInfoTempTable() { return CreateFromLayout("LiteraInfo_Temp"); }
    int CreateNoteType();
    int CreateNoteContent() { return CreateFromLayout("NoteContent"); }
    int CreateLiteraStyles() { return CreateFromLayout("LiteraStyles"); }
    int CreateNoteSort() { return CreateFromLayout("NoteSort"); }
    int CreateSortType() { return CreateFromLayout("SortType"); }
    int CreateNoteLabelTable();
    int CreateLabelTable() { return CreateFromLayout("Label"); }
    int CreateNoteRelationTable() { return CreateFromLayout("NoteRelation"); }
    int CreateNoteReply() { return CreateFromLayout("NoteReply"); }
    int CreateDownInfoTable() { return CreateFromLayout("DownInfo"); }
    int CreateLiteraRelate() { return CreateFromLayout("LiteraRelate"); }
    int CreateTrashTable() { return CreateFromLayout("Trash"); }
    int CreateWebPageInfoTable();
    int CreateWebPageCategoryTable() { return CreateFromLayout("WebPage_Category"); }
    int CreateWebPageCategoryInfoTable() { return CreateFromLayout("WebPage_CategoryInfo"); }
    int CreateWebPageTrashTable() { return CreateFromLayout("WebPage_Trash"); }
    int CreatePushLiteraInfoTable() { return CreateFromLayout("PushLiteraInfo"); }
    int CreatePushItemTable() { return CreateFromLayout("PushItem"); }
    int CreatePushRelationTable() { return CreateFromLayout("PushRelation"); }

    // Column adders.
    int LiteraInfoAddTableNameField();
    int LiteraInfoAddKnowledgeInfoField();
    int LiteraInfoAddLockedField();
    int LiteraInfoAddOdataCodeField();
    int NoteContentAddIsPublicField();
    int NoteContentAddIsCompiledField();
    int NoteContentAddUnitIdField();
    int NoteContentAddKnowledgeIdField();
    int TableAddColumn(const std::string& table);

    int InitDbVersion();
    std::wstring GetUserKey();
    int GetPkidByDOI(const std::wstring& doi);
    std::wstring GetLiterGuidByDOI(const std::wstring& doi);
    int UpdateToLiteratureRelate(int pkid, const SPersonalLiteratureInfo& literature);
    int CreateFolder();
    using IdList = std::shared_ptr<std::vector<int>>;
    int GetIdList(IdList& list, int key, std::map<int, IdList>& cache, const std::string& query);

    // Readers.
    int FillLiteratureFolder();
    int FillLiteratureInfo();
    int FillNoteInfo();
    int FillWebLiteratureInfo();
    int GetFolderById(int id, std::shared_ptr<SPersonalLiteratureFolder>& out);
    int GetLiteratureById(int pkid, std::shared_ptr<SPersonalLiteratureInfo>& out);
    int GetLiteratureRelate(std::shared_ptr<SPersonalLiteratureLiteraRelate>& out, int pkid);
    int GetLabelInfoByNote(std::vector<std::wstring>& labels, const std::wstring& posId);
    int GetAllSubCategoryIds(std::set<int>& ids, int categoryId);
    int GetLiteratureInfoIdList(std::set<int>& ids, int categoryId);

    const std::map<int, std::shared_ptr<SPersonalLiteratureFolder>>& Folders() const { return m_mapFolder; }
    const std::map<int, std::shared_ptr<SPersonalLiteratureInfo>>& Literature() const { return m_mapLiterature; }
    const std::map<int, std::shared_ptr<SPersonalNoteInfo>>& Notes() const { return m_mapNote; }
    const std::map<int, std::shared_ptr<SPersonalWebLiteratureInfo>>& WebPages() const { return m_mapWebLiterature; }
    const std::wstring& VunId() const { return m_sVunId; }
    vemo::db::CipherDb& Db() { return m_db; }

private:
    // An upgrade step: Done when its work and its version number are written.
    using Step = UpgradeResult (CVunDB::*)();
    UpgradeResult UpdateVersionTo2();
    UpgradeResult UpdateVersionTo3();
    UpgradeResult UpdateVersionTo4();
    UpgradeResult UpdateVersionTo5();
    UpgradeResult UpdateVersionTo6();
    UpgradeResult UpdateVersionTo7();
    UpgradeResult UpdateVersionTo8();
    UpgradeResult UpdateVersionTo9();
    UpgradeResult UpdateVersionTo10();
    UpgradeResult UpdateVersionTo11();
    UpgradeResult UpdateVersionTo12();
    UpgradeResult UpdateVersionTo13();
    UpgradeResult UpdateVersionTo14();
    UpgradeResult UpdateVersionTo15();
    UpgradeResult UpdateVersionTo16();
    bool WriteVersion(const char* step, int version);
    // Fills the empty GUIDs of a table's key column, one row at a time.
    UpgradeResult FillGuids(const char* step, const std::string& table, const std::string& key, const std::string& guid,
                   const wchar_t* report);
    // Fills the parent-GUID column from the rows' parents.
    UpgradeResult FillParentGuids(const char* step, const std::string& table, const std::string& parentId,
                         const std::string& parentGuid, const std::string& key, const std::string& guid,
                         const wchar_t* report);
    void Pace() const;
    static const Step m_pfnUpdateStep[15];
    // A cancel point of the import: true (reported once) when the walk stops.
    bool CancelPoint();
    // True for 0; a code that tells the data server is not reached stops the import.
    bool Answered(int rc);
    // The user's folder of the sync tree, ending with a separator.
    std::wstring UserFolder() const;

    int Fail(const char* operation, const std::string& detail = {});
    int Exec(const char* operation, const std::string& sql);
    int AddColumnIfMissing(const char* operation, const std::string& table, const std::string& column,
                           const std::string& sql);
    int CreateFromLayout(const std::string& table);
    void Report(int position, int range, const std::wstring& text);
    bool Cancelled(int position, int range);
    // The read-only look before anything is written: the version row and the owner key.
    uint32_t Inspect(const std::wstring& path, bool plain, std::wstring& ownerKey, std::string& error);
    // The file copied to `copy` (a plain file keyed on the way).
    bool MakeWorkingCopy(const std::wstring& path, bool plain, const std::wstring& copy, std::string& error);

    vemo::db::CipherDb m_db;
    std::wstring m_sVunId, m_sUserName, m_sVunPath;
    std::string m_sFailure;
    UnitProgressFn m_fnProgress;
    int m_nProgressTotal = 0;
    int m_nProgressPos = 0;
    int m_nBusyMs = 60000;
    int m_nPaceMs = 10;
    bool m_bImport = true;
    bool m_bSwitchboard = false;  // this object initialised the data middle layer
    bool m_bStopWalk = false;
    int m_nServerLost = 0;
    int m_nFolderCount = 0;
    int m_nSkippedFolders = 0, m_nSkippedLiterature = 0, m_nSkippedNotes = 0;
    std::map<int, IdList> m_idsByParent;
    std::set<int> m_walked;
    std::map<std::wstring, std::wstring> m_mapLiterGuid;  // unit LiterGuid -> stored literature
    bool m_bRelateHasIsRead = false;
    std::map<int, std::shared_ptr<SPersonalLiteratureFolder>> m_mapFolder;
    std::map<int, std::shared_ptr<SPersonalLiteratureInfo>> m_mapLiterature;
    std::map<int, std::shared_ptr<SPersonalWebLiteratureInfo>> m_mapWebLiterature;
    std::map<int, std::shared_ptr<SPersonalNoteInfo>> m_mapNote;
    std::map<std::wstring, std::wstring> m_mapMarkPos;
};

}  // namespace vemo::unitrefresh
