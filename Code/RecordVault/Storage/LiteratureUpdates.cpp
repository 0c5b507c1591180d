// Changes of stored literature (litera_info) and of its reading state (litera_reader_info), and
// the DOI a record gets when it has none.

#include <string>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/Md5Helper.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Reader/Reader.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace {

// The doi column holds 64 characters; a longer DOI found in a document is not used.
constexpr size_t kDoiColumnChars = 64;

// Ties one mask bit to a column and to the record member that supplies its value, so that
// UpdateLiteratureInfo can build its assignments in a loop. A new text column needs just a new row
// in one of the two tables.
struct MaskColumn {
    int bit;
    Sql column;
    std::wstring SLiteratureInfo::*text;  // null: download_num
};

// First mask, in the order the assignments are written.
const std::vector<MaskColumn>& FirstMaskColumns() {
    using R = SLiteratureInfo;
    // Built once, on the first call, and shared afterwards. The bits belong to nMask; the row
    // without a member pointer is the numeric one, which the loop over this table handles apart.
    static const std::vector<MaskColumn> t = {
        {0x1, L"doi", &R::sDOI},
        {0x2, L"title", &R::sTitle},
        {0x4, L"author", &R::sAuthors},
        {0x8, L"source", &R::sSource},
        {0x10, L"data_type", &R::sStyle},
        {0x20, L"src_database", &R::sType},
        {0x40, L"pub_time", &R::sPubTime},
        {0x80, L"keyword", &R::sKeyWord},
        {0x100, L"summary", &R::sSummary},
        {0x200, L"file_path", &R::sPath},
        {0x20000000, L"download_num", nullptr},
        {0x400, L"link", &R::sLink},
        {0x800, L"pub_year", &R::sYear},
        {0x1000, L"period", &R::sPeriod},
        {0x2000, L"page_count", &R::sPageCount},
        {0x4000, L"page", &R::sPage},
        {0x8000, L"reference_num", &R::sReferenceNum},
        {0x10000, L"roll", &R::sVolume},
        {0x20000, L"city", &R::sCity},
        {0x40000, L"degree", &R::sDegree},
        {0x80000, L"teacher", &R::sTeacher},
        {0x100000, L"importanct_degree", &R::sImportant},
        {0x200000, L"media_en", &R::sMediaEn},
        {0x400000, L"epublocate", &R::sEPubLocate},
        {0x800000, L"epublisher", &R::sEPublisher},
        {0x1000000, L"etitle", &R::sETitle},
        {0x2000000, L"media", &R::sMedia},
        {0x4000000, L"issn", &R::sISSN},
        {0x8000000, L"country", &R::sCountry},
        {0x10000000, L"versions", &R::sVersions},
    };
    return t;
}

// These bits belong to nMask2 and overlap in value with those of the first table: 0x1 is prints
// here and doi there. Every row needs a member pointer, because the loop over this table
// dereferences it without a test. A bit that has no row is ignored.
const std::vector<MaskColumn>& SecondMaskColumns() {
    using R = SLiteratureInfo;
    static const std::vector<MaskColumn> t = {
        {0x1, L"prints", &R::sPrints},
        {0x2, L"publocate", &R::sPubLocate},
        {0x4, L"eauthor", &R::sEAuthor},
        {0x8, L"country_en", &R::sCountryEn},
        {0x10, L"version_en", &R::sVersionEn},
        {0x20, L"media_addressen", &R::sMediaAddressEn},
        {0x40, L"degree_type", &R::sDegreeType},
        {0x80, L"department", &R::sDepartment},
        {0x100, L"application_num", &R::sApplicationNum},
        {0x200, L"publication_date", &R::sPublicationDate},
        {0x400, L"international_classification", &R::sInternationalClassification},
        {0x800, L"duty_personen", &R::sDutyPersonEn},
        {0x1000, L"modified_date", &R::sModifiedDate},
        {0x2000, L"publisher", &R::sPublisher},
        {0x4000, L"recent_read_time", &R::sAccessedTime},
        {0x8000, L"lcid", &R::sLCID},
        {0x10000, L"literature_id", &R::sLiterGuid},
        {0x20000, L"old_doi", &R::sInternationalDOI},
        {0x40000, L"file_name", &R::sFileName},
        {0x80000, L"table_name", &R::sTableName},
        {0x200000, L"knowledge_id", &R::sKnowledgeID},
        {0x2000000, L"OdataCode", &R::sOdataCode},
    };
    return t;
}

// The file name (with extension) of a path made absolute.
std::wstring StoredFileName(const std::wstring& path) {
    // Making the path absolute first means a relative path is resolved before its last component
    // is taken.
    CPathString p(storage_platform::FullPath(path));
    return p.GetFileName();
}

}  // namespace

// Writes just the columns whose bits are set in nMask and nMask2; other members of the record are
// ignored, even when filled. With nMask = 0x3 and nMask2 = 0 the assignments are doi and title,
// followed by the two that mark the row as changed. sLiterGuid and user pick the row, so both have
// to be filled in whatever the masks say.
int DBClient::UpdateLiteratureInfo(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& user,
                                   const std::wstring& /*vunId*/) {
    if (!record) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql set;
    auto add = [&](const Sql& assignment) {
        // The comma goes in front of every assignment but the first, so the list can be continued
        // across both tables.
        if (!set.empty()) set += L",";
        set += assignment;
    };
    for (const MaskColumn& c : FirstMaskColumns()) {
        if (!(record->nMask & c.bit)) continue;
        if (!c.text) {
            add(c.column + L"=" + Sql::Number(record->nDownloadNum));
            continue;
        }
        std::wstring value = (*record).*(c.text);
        // file_path holds a bare file name: "D:\refs\a.pdf" is stored as "a.pdf". A value that
        // starts with "webpage" is kept whole, and an empty one is passed on as it is. rfind with
        // position 0 tests the prefix only.
        if (c.bit == 0x200 && value.rfind(L"webpage", 0) != 0 && !value.empty()) value = StoredFileName(value);
        add(c.column + L"=" + Sql::Text(conn, value));
    }
    for (const MaskColumn& c : SecondMaskColumns()) {
        if (record->nMask2 & c.bit) add(c.column + L"=" + Sql::Text(conn, (*record).*(c.text)));
    }
    // Has to be tested before the fixed assignments are appended; after that the statement would
    // never look empty, and a call with no known bit would still mark the row as modified.
    if (set.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    Sql sql = Sql(L"update litera_info set ") + set + L", local_modify_time=now(), is_modify=1  where" +
              Sql::Equal(conn, L"literature_id", record->sLiterGuid) + L" and " + Sql::Equal(conn, L"user_id", user);
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Updates the reading state through CSqlBuilder: the builder gets nMask, and each AddColumn names
// the bit its column depends on. The row is chosen by literature id alone; the two string
// parameters are not used. Unlike UpdateLiteratureInfo, nothing is marked as changed by itself:
// is_modify takes the caller's value under 0x100, and local_modify_time has its own bit, 0x8000.
int DBClient::UpdateLiteratureAppendix(const std::shared_ptr<SLiteratureRelate>& relate, const std::wstring&,
                                       const std::wstring&) {
    if (!relate) return DB_ERR_BAD_PARAMETER;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const SLiteratureRelate& r = *relate;
    CSqlBuilder b(L"litera_reader_info", CSqlBuilder::kUpdate, r.nMask);
    b.AddColumn(L"reading_progress", r.nReadingProgress, 0x400);
    b.AddColumn(L"max_read_process", r.nMaxReadProcess, 0x10000);
    b.AddColumn(L"locked", r.nLocked, 0x80);
    b.AddColumn(L"last_read_pos", r.nLastReadPos, 0x200);
    b.AddColumn(L"mark_pos", Sql::Text(conn, r.sMarkPos), 0x20);
    b.AddColumn(L"remark", Sql::Text(conn, r.sRemark), 0x10);
    b.AddColumn(L"adjunct", Sql::Text(conn, r.sAdjunct), 0x8);
    // An empty time is written as SQL null instead of an empty text, so setting bit 0x4 with no
    // time clears the column.
    if (r.sLastReadTime.empty())
        b.AddColumn(L"last_read_time", Sql(L"null"), 0x4);
    else
        b.AddColumn(L"last_read_time", Sql::Text(conn, r.sLastReadTime), 0x4);
    b.AddColumn(L"is_read", r.nIsRead, 0x40);
    // Here an empty time means the present moment, in contrast to the read and server times, where
    // it means null.
    if (r.sCreateTime.empty())
        b.AddColumn(L"create_time", Sql(L"now()"), 0x2);
    else
        b.AddColumn(L"create_time", Sql::Text(conn, r.sCreateTime), 0x2);
    b.AddColumn(L"file_type", r.nFileType, 0x800);
    b.AddColumn(L"is_modify", r.nIsModify, 0x100);
    if (r.sServerModifyTime.empty())
        b.AddColumn(L"server_modify_time", Sql(L"null"), 0x4000);
    else
        b.AddColumn(L"server_modify_time", Sql::Text(conn, r.sServerModifyTime), 0x4000);
    b.AddColumn(L"local_modify_time", Sql(L"now()"), 0x8000);
    b.AddCondition(L"literature_id", Sql::Text(conn, r.sLiterGuid));
    Sql sql = b.ToSql();
    // The builder returns no statement when no column was selected, which is reported with the
    // same code as in UpdateLiteratureInfo.
    if (sql.empty()) {
        CXLOG_MSG(L"SQL_SET error! ret=%d", DB_ERR_NOTHING_TO_SET);
        return DB_ERR_NOTHING_TO_SET;
    }
    int rc = ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

namespace {
// Shared body of the one-column setters below. It takes the client because ExecuteAll is called
// through it. The column is an Sql fragment that goes into the statement as a name, so callers
// pass literals, while the value goes through Sql::Equal together with the connection. The row is
// marked as modified in the same statement, so the change and its mark can't come apart.
int UpdateOneColumn(DBClient* db, const Sql& column, const std::wstring& value, const std::wstring& user,
                    const std::wstring& literatureId) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    Sql sql = L"update litera_info set " + Sql::Equal(conn, column, value) +
              L", local_modify_time=now(), is_modify=1 where " + Sql::Equal(conn, L"literature_id", literatureId) +
              L" and " + Sql::Equal(conn, L"user_id", user);
    int rc = db->ExecuteAll(conn, sql);
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}
}  // namespace

// The user comes before the literature id here and in UpdataLiteraturePath; all three parameters
// have the same type, so swapped arguments would still compile.
int DBClient::UpdateLiteratureDoi(const std::wstring& doi, const std::wstring& user, const std::wstring& literatureId) {
    return UpdateOneColumn(this, L"doi", doi, user, literatureId);
}

// The path is stored as given, not cut down to its file name as UpdateLiteratureInfo does for the
// same column.
int DBClient::UpdataLiteraturePath(const std::wstring& path, const std::wstring& user,
                                   const std::wstring& literatureId) {
    return UpdateOneColumn(this, L"file_path", path, user, literatureId);
}

std::wstring GetDocumentDoi(const std::wstring& path) { return vemo::platform::reader::DocumentDoi(path); }

// The leading :: is needed: without it the name would find this member again and the call would
// recurse without end.
std::wstring DBClient::GetDocumentDoi(const std::wstring& path) { return ::GetDocumentDoi(path); }

// Returns 1 when the record has a key at the end and 0 when it has none, not a DB_ERR code. A DOI
// already present is kept. Otherwise an existing file supplies the DOI found in it, or else the
// digest of its path; without a file the digest covers title, edition fields and time. Only the
// record in memory changes; nothing is written to the database here.
int DBClient::MakeLiteratureDoi(const std::shared_ptr<SLiteratureInfo>& record) {
    if (!record) return 0;
    if (!record->sDOI.empty()) return 1;
    std::wstring seed = record->sTitle;
    if (!record->sPath.empty() && PathExists(record->sPath)) {
        // The whole path is digested, so the same file in another folder gets another key.
        // IsLiteratureExist uses its prefix and the file name instead.
        seed = record->sPath;
        std::wstring doi = GetDocumentDoi(record->sPath);
        // A DOI of 64 characters is taken; one of 65 leaves sDOI empty, so the digest below steps
        // in, just as when the document yields none.
        if (doi.size() <= kDoiColumnChars) record->sDOI = doi;
    } else {
        // GetSystemTime gives UTC, so the local time zone has no part in the key.
        SYSTEMTIME t{};
        GetSystemTime(&t);
        // The title alone would give the same key to every record of that title stored within
        // one second: the fields that tell an original from its reprint or translation go in
        // too (a record with none of them keeps the key of its title and the time).
        const SLiteratureInfo& r = *record;
        std::wstring edition;
        // The separator in front of each field keeps neighbours apart: without it, authors "AB"
        // with source "C" would read the same as "A" with "BC". Empty fields add nothing, not even
        // a separator. Changing the order or the list changes the keys that come out.
        for (const std::wstring* f : {&r.sAuthors, &r.sSource, &r.sYear, &r.sPubTime, &r.sVolume, &r.sPeriod,
                                      &r.sPage, &r.sStyle}) {
            if (!f->empty()) edition += L"\x1F" + *f;
        }
        seed = vemo::text::FormatW(L"%s%s%d%d%d%d%d%d", record->sTitle.c_str(), edition.c_str(), t.wYear, t.wMonth,
                                   t.wDay, t.wHour, t.wMinute, t.wSecond);
    }
    if (record->sDOI.empty()) {
        CMd5Helper md5;
        std::wstring digest;
        // If the digest fails, sDOI is still empty and the caller gets 0.
        if (!md5.GetStringMd5(seed, digest)) return 0;
        record->sDOI = digest;
    }
    return record->sDOI.empty() ? 0 : 1;
}
