// The upgrade chain of a unit file: its backup, the driver and the layout steps to versions 2
// to 12 (the steps that convert data, to 13 to 16, are in VunMigrate.cpp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/Log/CxLog.h"
#include "Common/UnitLayout/UnitLayout.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

namespace vemo::unitrefresh {

namespace {

using Result = CVunDB::UpgradeResult;

// Raises the open unit database to version 16, with one step and one transaction per version,
// after copying the file to a backup folder. UpdateVersion reads the stored version, takes each
// following step from a table of method pointers and commits it. The steps here write their new
// version number last, inside that transaction, so a run that fails or is cancelled keeps the
// versions already reached and a later run goes on from there. After the chain, literature linked
// to folder 0 is moved into a named folder.
std::string Join(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ",") + name;
    return joined;
}

}  // namespace

// Entry k takes a unit from version k + 1 to k + 2: entry 0 makes version 2, entry 11 makes 13,
// entry 14 makes 16. The order is fixed by this, and a new version needs a new last entry as well
// as higher limits in UpdateVersion, where 16 and 14 are written out.
const CVunDB::Step CVunDB::m_pfnUpdateStep[15] = {
    &CVunDB::UpdateVersionTo2,  &CVunDB::UpdateVersionTo3,  &CVunDB::UpdateVersionTo4,  &CVunDB::UpdateVersionTo5,
    &CVunDB::UpdateVersionTo6,  &CVunDB::UpdateVersionTo7,  &CVunDB::UpdateVersionTo8,  &CVunDB::UpdateVersionTo9,
    &CVunDB::UpdateVersionTo10, &CVunDB::UpdateVersionTo11, &CVunDB::UpdateVersionTo12, &CVunDB::UpdateVersionTo13,
    &CVunDB::UpdateVersionTo14, &CVunDB::UpdateVersionTo15, &CVunDB::UpdateVersionTo16,
};

void CVunDB::Pace() const {
    if (m_nPaceMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_nPaceMs));
}

// An empty table or a null value counts as 0, which UpdateVersion takes as nothing to upgrade.
// With several rows, the last one read decides.
int CVunDB::GetVersionNum() {
    auto q = m_db.Prepare("Select versionNum From VersionInfo");
    if (!q.Valid()) return Fail("GetVersionNum");
    int version = 0;
    while (q.Step()) version = q.IsNull(0) ? 0 : static_cast<int>(q.Int(0));
    if (!q.Done()) return Fail("GetVersionNum");
    return version;
}

// Copies the unit file before the first step changes it. The name of the copy holds the old
// version and the local time: 物理.vun at version 12 gives 物理_12_, then eight digits for the day, an
// underscore, six digits for the time and .back.
int CVunDB::BackupUnitFile() {
    const int version = GetVersionNum();
    std::error_code ec;
    const std::filesystem::path unit = std::filesystem::absolute(vemo::db::Utf8Path(m_sVunPath), ec);
    // Paths as UTF-8 bytes: the process locale cannot convert every name.
    const std::wstring name = vemo::text::Utf8ToWide(unit.stem().string());
    const std::wstring folder = GetUnitContentsFolder(vemo::text::Utf8ToWide(unit.string())) + L"/VunBackup";
    std::filesystem::create_directories(vemo::db::Utf8Path(folder), ec);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"_%d_%04d%02d%02d_%02d%02d%02d.back", version, tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // This call sets ec anew, so a folder that could not be made shows up here as a failed copy.
    // Two backups within one second share a name, and the later replaces the earlier.
    std::filesystem::copy_file(unit, vemo::db::Utf8Path(folder + L"/" + name + stamp),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)  // the chain goes on without a backup
        ::CxLog::WriteTextNoThrow(L"VunDB", L"CVunDB::BackupUnitFile", __LINE__, 2,
                                vemo::text::Utf8ToWide("the backup was not written: " + ec.message()).c_str());
    return 1;
}

// A unit at version 16 or above gets no backup and no step but still passes through
// ReplaceLiteraInVun. One whose version reads as 0 or less returns at once.
Result CVunDB::UpdateVersion() {
    const int version = GetVersionNum();
    if (version <= 0) {
        Report(10, 10, L"学习单元已经是最新版本，不需要升级");
        return Result::Done;
    }
    if (version < 16) {
        Report(0, 10, L"备份学习单元");
        BackupUnitFile();
    }
    const int steps = std::max(0, 16 - version);
    m_nProgressTotal = steps + 21;
    Report(0, steps, L"准备升级学习单元数据");
    if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
    m_nProgressPos = 0;
    // Version 12 gives 4 steps and a progress total of 25. The loop then starts at k = 11, whose
    // entry makes version 13, and ends after k = 14; from version 16 on it is skipped.
    for (int k = version - 1; k <= 14; ++k) {
        // The texts name the version the step makes.
        wchar_t text[64];
        std::swprintf(text, 64, L"升级学习单元数据到版本%d...", k + 2);
        Report(m_nProgressPos, steps, text);
        // Asked before the transaction opens, so a cancel here has nothing to undo: the steps
        // committed earlier stay, and the file is at version k + 1.
        if (Cancelled(m_nProgressPos, m_nProgressTotal)) return Result::Cancelled;
        Result result = Result::Failed;
        if (m_db.Begin()) {
            const Step step = m_pfnUpdateStep[k];
            result = (this->*step)();
            // A step counts as done only once its commit succeeds; a refused commit turns into a
            // failure and is rolled back like one.
            if (result == Result::Done && !m_db.Commit()) result = Result::Failed, Fail("UpdateVersion");
            if (result != Result::Done) m_db.Rollback();
        } else {
            Fail("UpdateVersion");
        }
        if (result != Result::Done) {
            if (result == Result::Failed) {
                wchar_t why[128];
                std::swprintf(why, 128, L"the step to version %d failed and was undone; the unit stays at version %d",
                              k + 2, k + 1);
                ::CxLog::WriteTextNoThrow(L"VunDB", L"CVunDB::UpdateVersion", __LINE__, 3, why);
                SetLastError(kVunErrorSql);
            }
            return result;
        }
        std::swprintf(text, 64, L"学习单元数据升级到版本%d...", k + 2);
        Report(m_nProgressPos, steps, text);
        ++m_nProgressPos;
    }
    Report(m_nProgressPos, steps, L"更新文献夹信息");
    ReplaceLiteraInVun();
    return Result::Done;
}

// The steps in this chain end with this call inside their transaction, so the number and the
// layout it stands for are stored together or not at all.
bool CVunDB::WriteVersion(const char* step, int version) {
    return Exec(step, "update VersionInfo set VersionNum = " + std::to_string(version) + " where ID = 1") != 0;
}

Result CVunDB::UpdateVersionTo2() {
    if (!Exec("UpdateVersionTo2", "update LiteraInfo set Media = Source")) return Result::Failed;
    return WriteVersion("UpdateVersionTo2", 2) ? Result::Done : Result::Failed;
}

// Creates the table under a spare name, fills it, drops the old one and renames. The drop must
// come before the rename to free the name, and the DOI index comes last because dropping a table
// removes its indexes. SQLite rolls such statements back too, so a failure midway restores the old
// table.
Result CVunDB::UpdateVersionTo3() {
    // LiteraInfo is rebuilt with the 110 columns of the version-3 layout, the layout the
    // temporary literature table still has.
    const VunTableLayout* layout = FindVunTable("LiteraInfo_Temp");
    if (!layout) return Fail("UpdateVersionTo3", "no LiteraInfo_Temp in the layout"), Result::Failed;
    std::string declaration = layout->statements.front();
    // 15 is the length of LiteraInfo_Temp. The declaration must contain that name, as replace
    // throws when find returns npos.
    declaration.replace(declaration.find("LiteraInfo_Temp"), 15, "LiteraInfoTemp");
    // Naming the columns on both sides makes the copy independent of their order in the old table,
    // but each of them must exist there.
    const std::string columns = Join(VunTableColumns("LiteraInfo_Temp"));
    for (const std::string& sql :
         {declaration, "insert into LiteraInfoTemp (" + columns + ") select " + columns + " from LiteraInfo",
          std::string("drop table LiteraInfo"), std::string("alter table LiteraInfoTemp rename to LiteraInfo"),
          std::string("create index DOIIndex on LiteraInfo(DOI)")})
        if (!Exec("UpdateVersionTo3", sql)) return Result::Failed;
    return WriteVersion("UpdateVersionTo3", 3) ? Result::Done : Result::Failed;
}

Result CVunDB::UpdateVersionTo4() {
    if (!AddColumnIfMissing("UpdateVersionTo4", "LiteraInfo", "LastReadPage",
                            "alter table LiteraInfo add column LastReadPage text"))
        return Result::Failed;
    return WriteVersion("UpdateVersionTo4", 4) ? Result::Done : Result::Failed;
}

// Turns the type of each note into a NoteLabel row: a note with PosID 'a' and TypeID 3 gives
// LabelID 3 and NoteID 'a'.
Result CVunDB::UpdateVersionTo5() {
    if (!AddColumnIfMissing("UpdateVersionTo5", "LiteraInfo", "LCID", "alter table LiteraInfo add column LCID text") ||
        !CreateNoteLabelTable() ||
        !Exec("UpdateVersionTo5", "Insert into NoteLabel (LabelID, NoteID) select TypeID, PosID from NoteContent"))
        return Result::Failed;
    // Adjunct stands for the pair: Path is added only when Adjunct is missing.
    if (!IsColumnExist("NoteContent", "Adjunct") &&
        (!Exec("UpdateVersionTo5", "alter table NoteContent add column Adjunct BLOB") ||
         !Exec("UpdateVersionTo5", "alter table NoteContent add column Path text")))
        return Result::Failed;
    return WriteVersion("UpdateVersionTo5", 5) ? Result::Done : Result::Failed;
}

// Replaces the label tables by one that holds the label text itself, looked up through
// NoteContent.TypeID: type 3 with the text 重点 on note 'a' gives the label ('重点', 'a'). A note
// whose TypeID has no NoteType row gets no label.
Result CVunDB::UpdateVersionTo6() {
    for (const char* column : {"Source", "Importance", "Location"})
        if (!AddColumnIfMissing("UpdateVersionTo6", "NoteContent", column,
                                std::string("alter table NoteContent add column ") + column + " text"))
            return Result::Failed;
    if (!Exec("UpdateVersionTo6", "update NoteContent set Location = ID + 1") ||
        !AddColumnIfMissing("UpdateVersionTo6", "NoteContent", "ContentText",
                            "alter table NoteContent add column ContentText text") ||
        !DropTable("NoteLabel") || !DropTable("Label") || !CreateLabelTable() || !CreateNoteRelationTable() ||
        !Exec("UpdateVersionTo6",
              "Insert into Label(LabelText, NoteID) Select Type, PosID from NoteType, NoteContent Where NoteType.ID = "
              "NoteContent.TypeID") ||
        !DropTable("NoteSort") || !CreateNoteSort() || !CreateSortType() ||
        !Exec("UpdateVersionTo6", "delete from SortType"))
        return Result::Failed;
    for (const char* sql : {"insert into SortType (ID, Type) values (1, '笔记标题');",
                            "insert into SortType (ID, Type) values (2, '笔记上次学习时间');",
                            "insert into SortType (ID, Type) values (3, '笔记创建时间');",
                            "insert into SortType (ID, Type) values (4, '按空间位置');"})
        if (!Exec("UpdateVersionTo6", sql)) return Result::Failed;
    return WriteVersion("UpdateVersionTo6", 6) ? Result::Done : Result::Failed;
}

Result CVunDB::UpdateVersionTo7() {
    // The table creators have made Trash already on most files: its creation here, and the
    // column, only where they are missing, so that the rest of the step runs.
    if (!Exec("UpdateVersionTo7",
              "CREATE TABLE if not exists Trash (ID Integer primary key,Path text null,pkid Integer null,DOI text "
              "null,IsDoc Integer,ParentID Integer,DelTime text null)") ||
        !CreateDownInfoTable() ||
        !AddColumnIfMissing("UpdateVersionTo7", "LiteraInfo", "Locked",
                            "alter table LiteraInfo add column Locked integer Default 0") ||
        !Exec("UpdateVersionTo7", "delete from SortType"))
        return Result::Failed;
    // The sort types are numbered anew from 0 and a fifth is added, so ID 1 changes from 笔记标题 to
    // 笔记上次学习时间. The old rows must be gone before this.
    for (const char* sql : {"insert into SortType (ID, Type) values (0, '笔记标题');",
                            "insert into SortType (ID, Type) values (1, '笔记上次学习时间');",
                            "insert into SortType (ID, Type) values (2, '笔记创建时间');",
                            "insert into SortType (ID, Type) values (3, '按空间位置');",
                            "insert into SortType (ID, Type) values (4, '按文献标题');"})
        if (!Exec("UpdateVersionTo7", sql)) return Result::Failed;
    return WriteVersion("UpdateVersionTo7", 7) ? Result::Done : Result::Failed;
}

// No layout change belongs to this version; the step keeps its place so that table index and
// version stay in line.
Result CVunDB::UpdateVersionTo8() { return WriteVersion("UpdateVersionTo8", 8) ? Result::Done : Result::Failed; }

Result CVunDB::UpdateVersionTo9() {
    if (!CreatePushLiteraInfoTable() || !CreatePushRelationTable() || !CreatePushItemTable()) return Result::Failed;
    return WriteVersion("UpdateVersionTo9", 9) ? Result::Done : Result::Failed;
}

Result CVunDB::UpdateVersionTo10() { return WriteVersion("UpdateVersionTo10", 10) ? Result::Done : Result::Failed; }

Result CVunDB::UpdateVersionTo11() { return WriteVersion("UpdateVersionTo11", 11) ? Result::Done : Result::Failed; }

// Copies the reading state of each literature from LiteraInfo into LiteraRelate. It builds on
// earlier steps: Trash and Locked come with version 7, LastReadPage with version 4.
Result CVunDB::UpdateVersionTo12() {
    if (!AddColumnIfMissing("UpdateVersionTo12", "Trash", "FolderId", "alter table Trash add column FolderId Integer"))
        return Result::Failed;
    if (!TableExists("LiteraRelate")) {
        Report(m_nProgressPos, m_nProgressTotal, L"创建题录附件信息表");
        if (!Exec("UpdateVersionTo12",
                  "CREATE TABLE LiteraRelate (pkid Integer primary key,ReadingProgress Integer null,Locked Integer "
                  "null,LastReadPos VARCHAR null,MarkPos VARCHAR null,Remark VARCHAR null,Adjunct VARCHAR "
                  "null,LastReadTime VARCHAR null,IsRead bit Default 0 not null)"))
            return Result::Failed;
    }
    Report(m_nProgressPos, m_nProgressTotal, L"更新题录附件信息表");
    // Two values change their column name: LastReadPage goes to LastReadPos and NoteSets to
    // MarkPos. ReadingProgress is not in the list and stays null in the new rows. The source
    // columns remain in LiteraInfo.
    if (!Exec("UpdateVersionTo12",
              "insert into LiteraRelate(pkid,locked,lastreadpos,MarkPos,Remark,Adjunct,LastReadTime,IsRead)select  "
              "pkid,locked,lastreadpage,NoteSets,Remark,Adjunct,LastReadTime,IsRead from  LiteraInfo"))
        return Result::Failed;
    for (const char* column : {"UserKey", "FileType"}) {
        if (IsColumnExist("VersionInfo", column)) continue;
        Report(m_nProgressPos, m_nProgressTotal, L"更新学习单元版本信息表");
        if (!Exec("UpdateVersionTo12", std::string("alter table VersionInfo add column ") + column + " VARCHAR"))
            return Result::Failed;
        // The readers of unit files know a unit by this type; the column comes with it.
        if (std::string(column) == "FileType" && !Exec("UpdateVersionTo12", "update VersionInfo set FileType = 'vun'"))
            return Result::Failed;
    }
    return WriteVersion("UpdateVersionTo12", 12) ? Result::Done : Result::Failed;
}

// Moves the literature linked to folder 0 into the folder 要学习的文献, which is created at the top
// level if it is missing. It runs outside the step transactions and returns nothing, so a failure
// here leaves the result of UpdateVersion at Done.
void CVunDB::ReplaceLiteraInVun() {
    if (m_sVunId == L"TempRead") return;
    auto root = m_db.Prepare("select count(*) from CategoryLitera where CategoryId = 0;");
    if (!root.Valid() || !root.Step()) {
        Fail("ReplaceLiteraInVun");
        return;
    }
    if (root.Int(0) == 0) return;
    root = vemo::db::Statement();
    int folder = GetFolderIdByName(L"要学习的文献");
    if (folder < 0) {
        // The folder gets its GUID, as every folder of a current unit has one.
        auto insert = m_db.Prepare("insert into Category(Name, ParentID, CategoryGuid) values('要学习的文献', 0, ?1)");
        insert.Bind(1, NewGuidText());
        if (!insert.Run()) {
            Fail("ReplaceLiteraInVun");
            return;
        }
        folder = GetFolderIdByName(L"要学习的文献");
    }
    // Folder 0 is the place being emptied, and a negative ID means there is no such folder, so
    // neither can be the target.
    if (folder < 1) return;
    const std::string id = std::to_string(folder);
    // A literature linked to both places would otherwise end up in the folder twice. With folder 9
    // and the links (0, 5), (0, 6) and (9, 5), the delete removes (0, 5) and the update then turns
    // (0, 6) into (9, 6). After the update the duplicates could no longer be told apart by their
    // folder 0.
    if (!Exec("ReplaceLiteraInVun",
              "delete from CategoryLitera where CategoryId = 0 and pkid in (select pkid from CategoryLitera where "
              "CategoryId = '" + id + "')"))
        return;
    // The moved links name the folder by its GUID as well.
    Exec("ReplaceLiteraInVun", "update CategoryLitera Set CategoryId = '" + id +
                                   "', CategoryGuid = (select CategoryGuid from Category where CategoryId = " + id +
                                   ") where CategoryId = 0");
}

}  // namespace vemo::unitrefresh
