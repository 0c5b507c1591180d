#include "Code/UnitRefresh/VunDB.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <random>

#include "Common/Log/CxLog.h"
#include "Common/UnitLayout/UnitLayout.h"
#include "Common/UnitLayout/VunCheck.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

namespace vemo::unitrefresh {

std::atomic<int> g_bCancelImport{0};

namespace {

std::wstring Wide(const std::string& s) { return vemo::text::Utf8ToWide(s); }

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

std::wstring LocalTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

int BusyMilliseconds() {
    // Tests shorten the wait for a file another process holds.
    if (const char* ms = std::getenv("VEMO_UNIT_BUSY_MS"); ms && *ms) return std::max(0, std::atoi(ms));
    return 60000;
}

}  // namespace

const std::vector<std::string>& LiteratureColumns() {
    static const std::vector<std::string> columns = {
        "Title", "Author", "Source", "DataType", "SrcDatabase", "PubTime", "Keyword", "Summary", "FilePath", "Link",
        "Pub_Year", "Period", "PageCount", "Page", "ReferenceNum", "Roll", "City", "Organ", "Degree", "Teacher",
        "ImportantDegree", "MediaEn", "EPubLocate", "EPublisher", "ETitle", "Media", "ISSN", "Country", "Version",
        "Prints", "PubLocate", "EAuthor", "CountryEn", "VersionEn", "MediaAddressEn", "DegreeType", "Department",
        "ApplicationNum", "PublicationDate", "InternationalClassification", "DutyPersonEn", "ModifiedDate",
        "Publisher", "DOI", "LCID", "LiterGuid", "InternationalDOI", "FileName", "TableName", "KnowledgeID",
        "OdataCode"};
    return columns;
}

const std::wstring& SPersonalLiteratureInfo::Get(const std::string& column) const {
    static const std::wstring none;
    auto it = text.find(column);
    return it == text.end() ? none : it->second;
}

std::wstring NewGuidText() {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    wchar_t text[40];
    const uint64_t a = random(), b = random();
    std::swprintf(text, 40, L"%016llX%016llX", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return text;
}

std::wstring GetUnitContentsFolder(const std::wstring& unitPath) {
    const size_t dot = unitPath.rfind(L'.');
    return (dot == std::wstring::npos ? unitPath : unitPath.substr(0, dot)) + L"_contents";
}

int IsReaderFileType(const std::wstring& path) {
    const std::wstring ext = Lower(Wide(std::filesystem::path(vemo::db::Utf8Path(path)).extension().string()));
    for (const wchar_t* known : {L"pdf", L"dov", L"vdx", L"vdr", L"vpg"})
        if (ext.find(known) != std::wstring::npos) return 1;
    return 0;
}

CVunDB::CVunDB() : m_nBusyMs(BusyMilliseconds()) {}

CVunDB::~CVunDB() {
    m_db.Close();
    if (m_bSwitchboard) ISwitchboard::Uninitialize();
}

int CVunDB::Fail(const char* operation, const std::string& detail) {
    const std::wstring function = L"CVunDB::" + Wide(operation);
    const std::wstring text = Wide(detail.empty() ? m_db.Error() : detail);
    ::CxLog::WriteTextNoThrow(L"VunDB", function.c_str(), __LINE__, 3, text.c_str());
    SetLastError(kVunErrorSql);  // after the log entry, which may touch it
    return 0;
}

int CVunDB::Exec(const char* operation, const std::string& sql) {
    if (!m_db.Exec(sql)) return Fail(operation, m_db.Error() + "-->Sql:" + sql);
    return 1;
}

void CVunDB::Report(int position, int range, const std::wstring& text) {
    if (m_fnProgress) m_fnProgress(position, range, text);
}

bool CVunDB::Cancelled(int position, int range) {
    if (!g_bCancelImport.load()) return false;
    Report(position, range, L"导入学习单元取消");
    return true;
}

int CVunDB::TableExists(const std::string& table) {
    auto q = m_db.Prepare("select count(*) from sqlite_master where type='table' and name=?1;");
    q.Bind(1, Wide(table));
    return q.Step() && q.Int(0) > 0 ? 1 : 0;
}

int CVunDB::IsColumnExist(const std::string& table, const std::string& column) {
    // Preparing a statement that reads the column tells whether it is there without a scan.
    // The names stay unquoted: a double-quoted name that is no column would read as a text.
    auto q = m_db.Prepare("select " + column + " from " + table + " limit 0;");
    return q.Valid() ? 1 : 0;
}

int CVunDB::DropTable(const std::string& table) {
    if (!TableExists(table)) return 1;
    return Exec("DropTable", "Drop table if exists " + table);
}

int CVunDB::UpdateUUid(const std::wstring& vunId) {
    m_sVunId = vunId;
    auto q = m_db.Prepare("update VersionInfo set VunId = ?1 where ID = ?2;");
    if (!q.Valid()) return Fail("UpdateUUid"), 1;
    q.Bind(1, vunId).Bind(2, std::wstring(L"1"));
    if (!q.Run()) Fail("UpdateUUid");
    return 1;
}

int CVunDB::GetFolderIdByName(const std::wstring& name) {
    auto q = m_db.Prepare("select CategoryId from Category where ParentID = 0 and Name = ?1;");
    if (!q.Valid()) return Fail("GetFolderIdByName"), -1;
    q.Bind(1, name);
    if (q.Step()) return static_cast<int>(q.Int(0));
    if (!q.Done()) Fail("GetFolderIdByName");
    return -1;
}

int CVunDB::CreateFromLayout(const std::string& table) {
    const VunTableLayout* layout = FindVunTable(table);
    if (!layout) return Fail("CreateTable", "no table " + table + " in the layout");
    if (TableExists(table)) return 1;
    for (const char* sql : layout->statements)
        if (!m_db.Exec(sql)) return Fail(layout->creator, m_db.Error() + "-->Sql:" + sql);
    return 1;
}

int CVunDB::CreateCategoryTable() {
    if (TableExists("Category")) return 1;
    if (!CreateFromLayout("Category")) return 0;
    auto ins = m_db.Prepare(
        "insert into Category (Name, ParentID, CategoryGuid, LocalModifyTime, Recycled, IsRemoved) "
        "values ('要学习的文献', 0, ?1, ?2, 0, 0);");
    ins.Bind(1, NewGuidText()).Bind(2, LocalTimeText());
    if (!ins.Run()) return Fail("CreateCategoryTable");
    return 1;
}

int CVunDB::CreateLiteraInfo() {
    if (!TableExists("LiteraInfo")) return CreateFromLayout("LiteraInfo");
    int dropped = 1;
    if (!IsColumnExist("LiteraInfo", "MediaEn")) {
        for (const char* column : {"MediaEn", "EPubLocate", "EPublisher", "Media", "Country", "Version", "Prints",
                                   "CountryEn", "VersionEn", "MediaAddressEn", "DegreeType", "Department",
                                   "ApplicationNum", "PublicationDate", "InternationalClassification",
                                   "DutyPersonEn", "ModifiedDate", "City"})
            if (!Exec("CreateLiteraInfo", std::string("alter table LiteraInfo add column ") + column + " text")) return 0;
        if (!Exec("CreateLiteraInfo", "update LiteraInfo set Media = Meeting where DataType = 4")) return 0;
        // A library that cannot drop a column keeps Meeting (its values are in Media now); the
        // failure is logged, and the columns below are still added, since the readers need them.
        dropped = Exec("CreateLiteraInfo", "alter table LiteraInfo drop column Meeting");
    }
    if (!AddColumnIfMissing("CreateLiteraInfo", "LiteraInfo", "LastReadPage",
                            "alter table LiteraInfo add column LastReadPage text") ||
        !AddColumnIfMissing("CreateLiteraInfo", "LiteraInfo", "LCID", "alter table LiteraInfo add column LCID text"))
        return 0;
    return dropped;
}

int CVunDB::CreateNoteType() {
    if (!TableExists("NoteType")) return CreateFromLayout("NoteType");
    if (IsColumnExist("NoteType", "TypeRemarks")) return 1;
    for (const char* sql : {"alter table NoteType add column TypeRemarks Text",
                            "update NoteType set TypeRemarks = 'KnowledgePoint' where Type = '知识点'",
                            "update NoteType set TypeRemarks = 'Note' where Type = '注释'",
                            "update NoteType set TypeRemarks = 'Question' where Type = '问题'",
                            "update NoteType set TypeRemarks = 'Impression' where Type = '读后感'"})
        if (!Exec("CreateNoteType", sql)) return 0;
    return 1;
}

int CVunDB::CreateNoteLabelTable() {
    if (TableExists("NoteLabel")) return 1;
    if (!Exec("CreateNoteLabelTable",
              "create table NoteLabel (LabelID Integer not null, NoteID Text not null, CreateTime TIMESTAMP "
              "default(datetime('now', 'localtime')), primary key (LabelID, NoteID))"))
        return 0;
    return Exec("CreateNoteLabelTable", "create index LabelIndex on NoteLabel(LabelID)");
}

int CVunDB::CreateWebPageInfoTable() {
    if (!TableExists("WebPage_Info")) return CreateFromLayout("WebPage_Info");
    if (!IsColumnExist("WebPage_Info", "DOI")) return 1;
    std::string declaration = FindVunTable("WebPage_Info")->statements.front();
    declaration.replace(declaration.find("WebPage_Info"), 12, "WebPage_Info1");
    const std::string columns = "pkid, Title, Author, Link, FilePath, IsDownload, CreateTime, LastReadTime, Recycle";
    for (const std::string& sql :
         {declaration, "insert into WebPage_Info1 (" + columns + ") select " + columns + " from WebPage_Info",
          std::string("drop table WebPage_Info"), std::string("alter table WebPage_Info1 rename to WebPage_Info")})
        if (!Exec("CreateWebPageInfoTable", sql)) return 0;
    return 1;
}

int CVunDB::AddColumnIfMissing(const char* operation, const std::string& table, const std::string& column,
                               const std::string& sql) {
    if (IsColumnExist(table, column)) return 1;
    return Exec(operation, sql);
}

int CVunDB::LiteraInfoAddTableNameField() {
    return AddColumnIfMissing("LiteraInfoAddTableNameField", "LiteraInfo", "TableName",
                              "alter table LiteraInfo add column TableName Text");
}
int CVunDB::LiteraInfoAddKnowledgeInfoField() {
    return AddColumnIfMissing("LiteraInfoAddKnowledgeInfoField", "LiteraInfo", "KnowledgeID",
                              "alter table LiteraInfo add column KnowledgeID Text");
}
int CVunDB::LiteraInfoAddLockedField() {
    return AddColumnIfMissing("LiteraInfoAddLockedField", "LiteraInfo", "Locked",
                              "alter table LiteraInfo add column Locked integer");
}
int CVunDB::LiteraInfoAddOdataCodeField() {
    return AddColumnIfMissing("LiteraInfoAddOdataCodeField", "LiteraInfo", "OdataCode",
                              "alter table LiteraInfo add column OdataCode text");
}
int CVunDB::NoteContentAddIsPublicField() {
    return AddColumnIfMissing("NoteContentAddIsPublicField", "NoteContent", "IsPublic",
                              "alter table notecontent add column IsPublic bit Default 3 not null");
}
int CVunDB::NoteContentAddIsCompiledField() {
    return AddColumnIfMissing("NoteContentAddIsCompiledField", "NoteContent", "IsCompiled",
                              "alter table notecontent add column IsCompiled bit Default 0 not null");
}
int CVunDB::NoteContentAddUnitIdField() {
    return AddColumnIfMissing("NoteContentAddUnitIdField", "NoteContent", "UnitID",
                              "alter table notecontent add column UnitID Text");
}
int CVunDB::NoteContentAddKnowledgeIdField() {
    return AddColumnIfMissing("NoteContentAddKnowledgeIdField", "NoteContent", "KnowledgeID",
                              "alter table notecontent add column KnowledgeID Text");
}

int CVunDB::TableAddColumn(const std::string& table) {
    for (const char* column : {"LocalModifyTime", "ServerModifyTime"})
        if (!AddColumnIfMissing("TableAddColumn", table, column,
                                "alter table " + table + " add column " + column + " Text"))
            return 0;
    return AddColumnIfMissing("TableAddColumn", table, "IsRemoved",
                              "alter table " + table + " add column IsRemoved bit Default 0 not null");
}

int CVunDB::InitDbVersion() {
    auto q = m_db.Prepare("Select versionNum,VunId From VersionInfo");
    if (!q.Valid()) return Fail("InitDbVersion");
    while (q.Step()) {
        m_sVunId = q.IsNull(1) ? std::wstring() : q.Text(1);
        if (m_sVunId.empty()) m_sVunId = NewGuidText();
    }
    if (!q.Done()) return Fail("InitDbVersion");
    return 1;
}

std::wstring CVunDB::GetUserKey() {
    if (!AddColumnIfMissing("GetUserKey", "VersionInfo", "Userkey", "alter table VersionInfo add column Userkey Text"))
        return {};
    const bool addFileType = !IsColumnExist("VersionInfo", "FileType");
    if (addFileType && !Exec("GetUserKey", "alter table VersionInfo add column FileType Text")) return {};
    std::wstring key;
    auto q = m_db.Prepare("Select Userkey, FileType From VersionInfo");
    if (!q.Valid()) return Fail("GetUserKey"), key;
    if (q.Step()) key = q.Text(0);
    else if (!q.Done()) return Fail("GetUserKey"), key;
    q = vemo::db::Statement();
    if (addFileType) Exec("GetUserKey", "update VersionInfo set FileType = 'vun'");
    return key;
}

int CVunDB::GetPkidByDOI(const std::wstring& doi) {
    auto q = m_db.Prepare("select pkid from LiteraInfo where DOI = ?1;");
    if (!q.Valid()) return Fail("GetPkidByDOI");
    q.Bind(1, doi);
    if (q.Step()) return static_cast<int>(q.Int(0));
    if (!q.Done()) return Fail("GetPkidByDOI");
    SetLastError(kVunErrorSql);
    return 0;
}

std::wstring CVunDB::GetLiterGuidByDOI(const std::wstring& doi) {
    auto q = m_db.Prepare("select LiterGuid from LiteraInfo where DOI = ?1;");
    if (!q.Valid()) return Fail("GetLiterGuidByDOI"), std::wstring();
    q.Bind(1, doi);
    if (!q.Step()) {
        if (!q.Done()) Fail("GetLiterGuidByDOI");
        SetLastError(kVunErrorSql);
        return {};
    }
    std::wstring guid = q.Text(0);
    q = vemo::db::Statement();
    if (!guid.empty()) return guid;
    guid = NewGuidText();
    const int pkid = GetPkidByDOI(doi);
    struct Update {
        const char* sql;
        bool byPkid;
    } updates[] = {
        {"update LiteraInfo set LiterGuid = ?1 where DOI = ?2;", false},
        {"update CategoryLitera set LiterGuid = ?1 where pkid = ?2 and Recycled = 0;", true},
        {"update DownInfo set LiterGuid = ?1 where pkid = ?2;", true},
        {"update LiteraRelate set LiterGuid = ?1 where pkid = ?2;", true},
        {"update NoteContent set LiterGuid = ?1 where DOI = ?2;", false},
        {"update Trash set LiterGuid = ?1 where DOI = ?2;", false},
    };
    for (const Update& u : updates) {
        auto s = m_db.Prepare(u.sql);
        if (!s.Valid()) return Fail("GetLiterGuidByDOI"), std::wstring();
        s.Bind(1, guid);
        if (u.byPkid) s.Bind(2, static_cast<int64_t>(pkid));
        else s.Bind(2, doi);
        if (!s.Run()) return Fail("GetLiterGuidByDOI"), std::wstring();
    }
    return guid;
}

int CVunDB::UpdateToLiteratureRelate(int pkid, const SPersonalLiteratureInfo& literature) {
    // Once per object: the loader calls this for every literature.
    if (!m_bRelateHasIsRead) {
        if (!AddColumnIfMissing("UpdateToLiteratureRelate", "LiteraRelate", "IsRead",
                                "alter table LiteraRelate add column IsRead bit Default 0 not null"))
            return 0;
        m_bRelateHasIsRead = true;
    }
    auto count = m_db.Prepare("select count(pkid) from LiteraRelate where pkid = ?1;");
    if (!count.Valid()) return Fail("UpdateToLiteratureRelate");
    count.Bind(1, static_cast<int64_t>(pkid));
    if (!count.Step()) return Fail("UpdateToLiteratureRelate");
    if (count.Int(0) > 0) return 1;
    count = vemo::db::Statement();
    const std::string copy =
        "insert into LiteraRelate(pkid,LiterGuid, locked,LastReadPos,MarkPos,Remark,Adjunct,LastReadTime)select  "
        "pkid,LiterGuid,Locked,LastReadPage,NoteSets,Remark,Adjunct,LastReadTime from  LiteraInfo where pkid = " +
        std::to_string(pkid);
    if (!Exec("UpdateToLiteratureRelate", copy)) return 0;
    const std::wstring& path = literature.Get("FilePath");
    if (path.empty()) return 1;
    const std::wstring ext = Lower(Wide(std::filesystem::path(vemo::db::Utf8Path(path)).extension().string()));
    const int type = (ext.find(L"htm") != std::wstring::npos || ext.find(L"mht") != std::wstring::npos) ? 1
                     : IsReaderFileType(path)                                                          ? 0
                                                                                                       : 2;
    return Exec("UpdateToLiteratureRelate", "update LiteraRelate set FileType = " + std::to_string(type) +
                                                " where pkid = " + std::to_string(pkid));
}

int CVunDB::CreateFolder() {
    std::wstring name = L"网页资料";
    for (int counter = 1;; ++counter) {
        auto q = m_db.Prepare("select count(CategoryId) from Category where Name = ?1;");
        if (!q.Valid()) return Fail("CreateFolder");
        q.Bind(1, name);
        if (!q.Step()) return Fail("CreateFolder");
        if (q.Int(0) < 1) break;
        name = L"网页资料_" + std::to_wstring(counter);
    }
    const std::wstring guid = NewGuidText();
    if (!AddColumnIfMissing("CreateFolder", "Category", "CategoryGuid", "alter table Category add column CategoryGuid Text") ||
        !AddColumnIfMissing("CreateFolder", "Category", "IsModify",
                            "alter table Category add column IsModify bit Default 0 not null"))
        return 0;
    auto ins = m_db.Prepare("insert into Category(Name,ParentID,CategoryGuid,IsModify) values(?1,0,?2,1);");
    ins.Bind(1, name).Bind(2, guid);
    if (!ins.Run()) return Fail("CreateFolder");
    auto id = m_db.Prepare("select CategoryId from Category where Name = ?1;");
    id.Bind(1, name);
    if (id.Step()) return static_cast<int>(std::wcstol(id.Text(0).c_str(), nullptr, 10));
    return 0;
}

int CVunDB::GetIdList(IdList& list, int key, std::map<int, IdList>& cache, const std::string& query) {
    if (auto it = cache.find(key); it != cache.end()) {
        list = it->second;
        return 1;
    }
    auto q = m_db.Prepare(query);
    if (!q.Valid()) return Fail("GetIdList");
    auto ids = std::make_shared<std::vector<int>>();
    while (q.Step()) ids->push_back(q.IsNull(0) ? 0 : static_cast<int>(q.Int(0)));
    if (!q.Done()) return Fail("GetIdList");
    cache[key] = ids;
    list = ids;
    return 1;
}

}  // namespace vemo::unitrefresh
