// Opening, keying and completing a unit file (CVunDB::Init).
#include <filesystem>
#include <fstream>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/Log/CxLog.h"
#include "Common/UnitLayout/VunCheck.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

namespace vemo::unitrefresh {

namespace {

bool IsPlainDatabase(const std::wstring& path) {
    std::ifstream in(vemo::db::Utf8Path(path), std::ios::binary);
    char header[16] = {};
    if (!in.read(header, 16)) return false;
    return std::string(header, 16) == std::string("SQLite format 3\0", 16);
}

bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

}  // namespace

uint32_t CVunDB::Inspect(const std::wstring& path, bool plain, std::wstring& ownerKey, std::string& error) {
    ownerKey.clear();
    // The rule every reader of unit files applies (an older layout may lack what the upgrade
    // adds, but what it has are plain tables, and no triggers).
    vemo::db::CipherDb look;
    if (!OpenUnitFileForUpgrade(path, plain ? "" : kUnitFileKey, look, error)) return kVunErrorSql;
    auto key = look.Prepare("Select Userkey From VersionInfo");
    if (key.Valid() && key.Step()) ownerKey = key.Text(0);
    return 0;
}

bool CVunDB::MakeWorkingCopy(const std::wstring& path, bool plain, const std::wstring& copy, std::string& error) {
    std::error_code ec;
    std::filesystem::remove(vemo::db::Utf8Path(copy), ec);
    std::filesystem::remove(vemo::db::Utf8Path(copy + L"-journal"), ec);
    if (!plain) {
        std::filesystem::copy_file(vemo::db::Utf8Path(path), vemo::db::Utf8Path(copy), ec);
        if (ec) error = "the unit file cannot be copied: " + ec.message();
        return !ec;
    }
    // A plain file: its copy is the keyed export.
    bool ok = false;
    vemo::db::CipherDb source;
    if (source.Open(path, "", true, m_nBusyMs)) {  // checked already; the export only reads it
        auto attach = source.Prepare("ATTACH DATABASE ?1 AS keyed KEY ?2;");
        attach.Bind(1, copy).Bind(2, vemo::text::Utf8ToWide(kUnitFileKey));
        ok = attach.Run();
        attach = vemo::db::Statement();
        if (ok) ok = source.Exec("SELECT sqlcipher_export('keyed');");
        if (ok) ok = source.Exec("DETACH DATABASE keyed;");
    }
    if (!ok) error = source.Error();
    return ok;
}

uint32_t CVunDB::Init(const std::wstring& path, const std::wstring& vunId, const std::wstring& userName,
                      const UnitProgressFn& progress) {
    m_sUserName = userName;
    m_fnProgress = progress;
    m_nProgressTotal = 0;
    m_nProgressPos = 0;
    m_mapMarkPos.clear();
    if (Cancelled(0, 0)) return 0;
    Report(0, 0, L"判断路径是否存在");
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(vemo::db::Utf8Path(path), ec)) {
        Report(0, 0, L"学习单元路径不存在");
        return 0;
    }
    Report(0, 0, L"打开学习单元");

    m_sFailure.clear();
    auto failed = [&](const std::string& message) {
        m_sFailure = message;
        const std::wstring text = vemo::text::Utf8ToWide(message);
        ::CxLog::WriteTextNoThrow(L"VunDB", L"CVunDB::Init", __LINE__, 3, text.c_str());
        m_db.Close();
        SetLastError(kVunErrorSql);
        return kVunErrorSql;
    };

    // Read-only first: a file that cannot be read or is not the user's is left as it is.
    const bool plain = IsPlainDatabase(path);
    std::wstring owner;
    std::string error;
    if (Inspect(path, plain, owner, error) != 0) return failed(error);
    if (!owner.empty() && !m_sUserName.empty() && !SameIgnoringCase(owner, m_sUserName)) {
        Report(m_nProgressTotal, m_nProgressTotal, L"导入学习单元失败，您没有权限读取该学习单元数据。");
        SetLastError(kVunErrorRefused);
        return kVunErrorRefused;
    }

    // Everything up to the end of the upgrade is done on a copy beside the file, which replaces
    // it only when the whole chain succeeded: a unit the upgrade refuses, or one cancelled on
    // the way, stays byte for byte as it came.
    const std::wstring work = path + L".upgrading";
    struct Discard {
        vemo::db::CipherDb& db;
        std::wstring file;
        ~Discard() {
            if (file.empty()) return;
            db.Close();
            std::error_code ec;
            std::filesystem::remove(vemo::db::Utf8Path(file), ec);
            std::filesystem::remove(vemo::db::Utf8Path(file + L"-journal"), ec);
        }
    } discard{m_db, work};
    if (!MakeWorkingCopy(path, plain, work, error)) return failed(error);
    // A cancel keeps what was done up to it (the steps that ended), as a later run resumes
    // there; only a refusal leaves the file as it came.
    auto keepAndStop = [&] {
        m_db.Close();
        std::filesystem::rename(vemo::db::Utf8Path(work), vemo::db::Utf8Path(path), ec);
        if (ec) return failed("the upgraded unit cannot replace the file: " + ec.message());
        discard.file.clear();
        return 0u;
    };
    if (!m_db.Open(work, kUnitFileKey, true, m_nBusyMs)) return failed(m_db.Error());
    if (!InitDbVersion()) {
        m_db.Close();
        SetLastError(kVunErrorSql);
        return kVunErrorSql;
    }
    UpdateUUid(vunId.empty() ? m_sVunId : vunId);
    m_sVunPath = path;

    using Creator = int (CVunDB::*)();
    struct Group {
        const wchar_t* report;
        std::vector<Creator> creators;
    };
    const Group groups[] = {
        {L"创建文献夹信息表", {&CVunDB::CreateCategoryTable}},
        {L"创建文献夹与文献关系表", {&CVunDB::CreateCategoryLitera}},
        {L"创建下载信息表", {&CVunDB::CreateDownInfoTable}},
        {L"创建标签信息表", {&CVunDB::CreateLabelTable}},
        {L"创建题录信息表", {&CVunDB::CreateLiteraInfo, &CVunDB::CreateLiteraInfoTempTable}},
        {L"创建题录附件信息表", {&CVunDB::CreateLiteraRelate}},
        {L"创建题录类型信息表", {&CVunDB::CreateLiteraStyles}},
        {L"创建笔记信息表",
         {&CVunDB::CreateNoteContent, &CVunDB::CreateNoteReply, &CVunDB::CreateNoteRelationTable,
          &CVunDB::CreateNoteSort, &CVunDB::CreateSortType, &CVunDB::CreateNoteType}},
        {L"创建推送信息表",
         {&CVunDB::CreatePushItemTable, &CVunDB::CreatePushLiteraInfoTable, &CVunDB::CreatePushRelationTable,
          &CVunDB::CreateTrashTable}},
        {nullptr,
         {&CVunDB::CreateWebPageCategoryTable, &CVunDB::CreateWebPageCategoryInfoTable,
          &CVunDB::CreateWebPageInfoTable, &CVunDB::CreateWebPageTrashTable}},
    };
    for (const Group& group : groups) {
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return keepAndStop();
        if (group.report) Report(0, 0, group.report);
        for (Creator creator : group.creators) (this->*creator)();  // a failure is logged; the rest still run
    }
    if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return keepAndStop();
    Report(0, 0, L"开始更新学习单元版本...");
    switch (UpdateVersion()) {
    case UpgradeResult::Cancelled:
        return keepAndStop();
    case UpgradeResult::Failed:
        // Nothing is imported from a unit whose upgrade stopped half way.
        Report(m_nProgressTotal, m_nProgressTotal, L"更新学习单元失败");
        SetLastError(kVunErrorRefused);
        return kVunErrorRefused;
    case UpgradeResult::Done:
        break;
    }
    // The columns the readers add when they read: a prepared unit has them already, so that
    // every reader of unit files takes it.
    TableAddColumn("CategoryLitera");
    LiteraInfoAddTableNameField();
    LiteraInfoAddKnowledgeInfoField();
    LiteraInfoAddLockedField();
    LiteraInfoAddOdataCodeField();
    NoteContentAddIsPublicField();
    NoteContentAddIsCompiledField();
    NoteContentAddUnitIdField();
    NoteContentAddKnowledgeIdField();
    // A bin of an earlier release lacks the folder GUID a version-16 bin has.
    AddColumnIfMissing("Init", "Trash", "CategoryGuid", "alter table Trash add column CategoryGuid Text null");
    // The owner key was checked before anything was written; this completes the row's columns.
    GetUserKey();
    if (const uint32_t kept = keepAndStop(); kept != 0) return kept;
    if (!m_db.Open(path, kUnitFileKey, true, m_nBusyMs)) return failed(m_db.Error());
    if (!m_bImport) return 0;
    ++m_nProgressPos;
    const int imported = ImportUnit(path);
    if (imported == 0 && (m_bStopWalk || g_bCancelImport.load())) return 0;  // cancelled: reported
    if (imported == 0) {
        Report(m_nProgressTotal, m_nProgressTotal, L"更新学习单元完成");
        return 0;
    }
    Report(m_nProgressTotal, m_nProgressTotal, L"更新学习单元失败");
    SetLastError(kVunErrorRefused);
    return kVunErrorRefused;
}

bool CVunDB::OpenPrepared(const std::wstring& path, std::string& why) {
    {
        vemo::db::CipherDb check;
        if (!OpenUnitFileForReading(path, kUnitFileKey, check, why)) return false;
    }
    if (!m_db.Open(path, kUnitFileKey, true, m_nBusyMs)) {
        why = m_db.Error();
        return false;
    }
    m_sVunPath = path;
    if (!InitDbVersion()) {
        why = m_db.Error();
        return false;
    }
    return true;
}

}  // namespace vemo::unitrefresh
