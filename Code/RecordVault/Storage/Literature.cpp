// Literature records: added with their link and reading state in one transaction, read by id
// or DOI, listed for a folder or a unit, their reading states, unlinked from folders, the
// units that hold them, and the user's last-read list.

#include <algorithm>
#include <cwctype>
#include <mysql.h>
#include <optional>
#include <set>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/PlatformCalls.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/SqlBuilder.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/SharedRecords.h"

namespace {

// The extension is taken by value, so lowering its case does not touch the caller's string. It
// must include the dot: ".JPG" matches, "jpg" does not.
bool IsPictureExtension(std::wstring ext) {
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return std::towlower(c); });
    for (const wchar_t* e : {L".jpg", L".jpeg", L".png", L".bmp", L".gif", L".ico"})
        if (ext == e) return true;
    return false;
}

// 'a','b','c' for an IN list, every id escaped.
Sql QuotedList(MYSQL* conn, const std::vector<std::wstring>& ids) {
    // An empty vector gives an empty text, and "in ()" is a syntax error in MySQL, so callers must
    // pass at least one id. ReadLiteratureList puts the unit's own id in its set, and
    // GetMultiLiteratureAppendix returns before it gets here with none.
    std::vector<Sql> list;
    for (const std::wstring& id : ids) list.push_back(Sql::Text(conn, id));
    return Sql::Join(list, L",");
}

// Used when a unit is given. The r columns come from litera_reader_info, so a statement with this
// list must join that table; ReadLiteratureList does so whenever it fills a list.
constexpr wchar_t kListColumns[] =
    L"l.literature_id, l.title, l.author, l.pub_year, l.source, l.media, l.doi, l.summary, l.keyword, l.file_path, "
    L"l.link, l.importanct_degree, l.data_type, r.last_read_time, l.reference_num, l.download_num, r.remark, "
    L"l.pub_time, l.publocate, r.adjunct, r.reading_progress, r.max_read_Process, r.file_type, r.locked, r.is_read";

// Used when only a folder is given. It adds vun_id and recent_read_time but has no summary,
// keyword or last_read_time. Rows of both column sets go through MapLiteratureListRows.
constexpr wchar_t kFolderListColumns[] =
    L"l.literature_id, l.title, l.author, l.pub_year, l.source, l.media, l.doi, l.vun_id, l.file_path, l.link, "
    L"l.importanct_degree, l.data_type, l.pub_time, l.publocate, l.recent_read_time, l.reference_num, "
    L"l.download_num, r.remark, r.adjunct, r.reading_progress, r.max_read_Process, r.file_type, r.locked, r.is_read";

}  // namespace

// ----------------------------------------------------------------------------------------------
// Adding

int DBClient::AddLiterature(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId,
                            const std::wstring& user, const std::wstring& folderId, std::wstring& linkId,
                            int fileType) {
    // The record is dereferenced in the next line, so null has to be turned away first.
    if (!record) return DB_ERR_BAD_PARAMETER;
    SLiteratureInfo& r = *record;
    // An id set by the caller is kept; a new one is made only for an empty field. The link,
    // literature and reading rows all use it.
    if (r.sLiterGuid.empty()) r.sLiterGuid = CreateGuidString();
    // In an item of a batch the three rows are deferred and written with those of the other
    // items (the folder is looked up once per batch instead of with every link).
    storage_detail::OperationScope operation(storage_detail::OperationScope::kBatchKeepingRows);
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const bool deferred = storage_detail::DeferringRows();
    // When rows are deferred, no statement is run through this object, and it gets no connection.
    // Otherwise the three inserts below belong to one transaction, so a link cannot be committed
    // without its record.
    MysqlTransaction trans(deferred ? nullptr : conn);
    if (!deferred && trans.State() != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", trans.State());
        return trans.State();
    }

    // The caller's linkId is set before anything is written, so it has a value even when the call
    // fails later. It means something only after a return of 0.
    linkId = CreateGuidString();
    storage_detail::RememberNewKey(linkId);
    // These are the same columns and values as in the insert ... select further down, so a change
    // to one has to be made in the other too.
    auto linkRow = [&](const std::wstring& category) {
        CInsertRow row(L"category_litera");
        row.Text(L"category_litera_id", linkId);
        row.Text(L"category_id", category);
        row.Text(L"vun_id", vunId);
        row.Text(L"user_id", user);
        row.Text(L"literature_id", r.sLiterGuid);
        row.Fixed(L"local_modify_time", L"now()");
        row.Fixed(L"is_recycled", L"0");
        row.Fixed(L"is_removed", L"0");
        row.Fixed(L"is_modify", L"1");
        return row;
    };
    // Stays empty on the direct path for ordinary units, which inserts by select. The deferred
    // code can still dereference it: both deferred branches either fill it or leave rc non-zero,
    // and that returns before the row is used.
    std::optional<CInsertRow> link;
    int rc = 0;
    // For a built-in unit the folder id is taken as given, without looking for a folder row.
    if (IsBuiltInVun(vunId)) {
        link = linkRow(folderId);
        if (!deferred) rc = trans.ExecuteSql(link->ToSql(conn));
    } else if (deferred) {
        std::wstring category;
        // The link uses the category id that the lookup hands back, not folderId itself.
        rc = storage_detail::BatchFolder(conn, vunId, user, folderId, category);
        if (rc == 0) link = linkRow(category);
    } else {
        // Checks the folder and inserts the link in one statement. The select yields a row only if
        // AvailableFolderRow finds one, and limit 1 prevents a second link should several match.
        // Since inserting nothing is no error in MySQL, the number of affected rows has to be read
        // straight afterwards, before another statement on this connection replaces it.
        rc = trans.ExecuteSql(
            Sql(L"insert into category_litera (category_litera_id, category_id, vun_id, user_id, literature_id, "
                L"local_modify_time, is_recycled, is_removed, is_modify) select ") +
            Sql::Text(conn, linkId) + L", " + Sql::Text(conn, folderId) + L", " + Sql::Text(conn, vunId) + L", " +
            Sql::Text(conn, user) + L", " + Sql::Text(conn, r.sLiterGuid) + L", now(), 0, 0, 1 from " +
            storage_detail::AvailableFolderRow(conn, vunId, user, folderId) + L" limit 1");
        // No folder row to link to: the record would be stored where nobody sees it.
        if (rc == 0 && mysql_affected_rows(conn) != 1) {
            trans.Abort(DB_ERR_FOLDER_NOT_FOUND);
            rc = DB_ERR_FOLDER_NOT_FOUND;
        }
    }
    // Reached from the direct path and, if the batch lookup reports the same code, from the
    // deferred one, so a missing folder is logged in one place.
    if (rc == DB_ERR_FOLDER_NOT_FOUND) {
        CXLOG_MSG(L"AddLiterature: folder missing or in the recycle bin, ret=%d\n", DB_ERR_FOLDER_NOT_FOUND);
        return DB_ERR_FOLDER_NOT_FOUND;
    }
    if (rc != 0) {
        CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }

    // Has to come before the litera_info row is built, because that row and the deferred keys copy
    // r.sDOI. On the direct path the link is already inserted by now, hence the abort.
    if (!EnsureLiteratureDoi(record)) {
        trans.Abort(-1);
        CXLOG_MSG(L"AddLiterature: no DOI could be made\n");
        return -1;
    }

    std::wstring stored;
    // The path in the database and the path in the record can differ from here on: stored goes
    // into file_path, r.sPath is what the caller sees. Without a path, stored stays empty.
    if (!r.sPath.empty()) {
        // True only if the path begins with "webpage". The relative form is stored and the record
        // gets the full path below the sync folder. For user u1, "webpage\a.htm" goes into the row
        // unchanged, while sPath becomes the sync folder followed by "u1\webpage\a.htm", provided
        // the two Safe helpers leave the names as they are. The copy to stored must come first,
        // since the next line overwrites sPath.
        if (r.sPath.rfind(L"webpage", 0) == 0) {
            stored = r.sPath;
            r.sPath = GetSyncPathIni() + SafeComponent(user.empty() ? L"Default" : user) + L"\\" + SafeRelativePath(stored);
        } else {
            CPathString p(storage_platform::FullPath(r.sPath));
            stored = p.GetPath();
            // A style chosen by the caller wins; only an empty one is replaced for a picture file.
            // This must precede the row below, which writes sStyle to data_type.
            if (r.sStyle.empty() && IsPictureExtension(p.GetExtension())) r.sStyle = L"15";
        }
    }

    CInsertRow literature(L"litera_info");
    literature.Reserve(56);  // the columns below
    // Shortens the list below. Several columns have names unlike their fields, for example
    // src_database for sType, data_type for sStyle, roll for sVolume and recent_read_time for
    // sAccessedTime, so the pairs need care when one is changed.
    auto text = [&](const Sql& column, const std::wstring& value) { literature.Text(column, value); };
    text(L"literature_id", r.sLiterGuid);
    // The unit is not recorded in this table. The category_litera row ties the record to a unit
    // and folder, which lets one record be linked in several.
    text(L"vun_id", L"");
    text(L"user_id", user);
    text(L"doi", r.sDOI);
    // The international DOI goes into old_doi; the doi column has the value that
    // EnsureLiteratureDoi dealt with.
    text(L"old_doi", r.sInternationalDOI);
    text(L"title", r.sTitle);
    text(L"author", r.sAuthors);
    text(L"source", r.sSource);
    text(L"keyword", r.sKeyWord);
    text(L"summary", r.sSummary);
    text(L"etitle", r.sETitle);
    text(L"eauthor", r.sEAuthor);
    text(L"pub_year", r.sYear);
    text(L"period", r.sPeriod);
    text(L"issn", r.sISSN);
    text(L"file_name", r.sFileName);
    text(L"pub_time", r.sPubTime);
    text(L"src_database", r.sType);
    text(L"page_count", r.sPageCount);
    text(L"publisher", r.sPublisher);
    // Takes the stored form, not r.sPath, which for a web page is by now the full path.
    text(L"file_path", stored);
    text(L"data_type", r.sStyle);
    text(L"link", r.sLink);
    text(L"page", r.sPage);
    text(L"reference_num", r.sReferenceNum);
    text(L"degree", r.sDegree);
    text(L"teacher", r.sTeacher);
    text(L"importanct_degree", r.sImportant);
    text(L"media_en", r.sMediaEn);
    text(L"epublocate", r.sEPubLocate);
    text(L"epublisher", r.sEPublisher);
    text(L"media", r.sMedia);
    text(L"country", r.sCountry);
    text(L"versions", r.sVersions);
    text(L"prints", r.sPrints);
    text(L"country_en", r.sCountryEn);
    text(L"version_en", r.sVersionEn);
    text(L"media_addressen", r.sMediaAddressEn);
    text(L"degree_type", r.sDegreeType);
    text(L"department", r.sDepartment);
    text(L"application_num", r.sApplicationNum);
    text(L"publication_date", r.sPublicationDate);
    text(L"international_classification", r.sInternationalClassification);
    text(L"duty_personen", r.sDutyPersonEn);
    text(L"modified_date", r.sModifiedDate);
    text(L"lcid", r.sLCID);
    text(L"roll", r.sVolume);
    text(L"city", r.sCity);
    text(L"publocate", r.sPubLocate);
    text(L"recent_read_time", r.sAccessedTime);
    text(L"table_name", r.sTableName);
    text(L"knowledge_id", r.sKnowledgeID);
    text(L"OdataCode", r.sOdataCode);
    literature.Number(L"download_num", r.nDownloadNum);
    literature.Fixed(L"local_modify_time", L"now()");
    literature.Fixed(L"is_modify", L"1");
    if (!deferred) {
        rc = trans.ExecuteSql(literature.ToSql(conn));
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }

    // The list queries join litera_reader_info with an inner join, so a record without this row
    // would be missing from them. It starts as unread and unlocked.
    CInsertRow reading(L"litera_reader_info");
    reading.Text(L"literature_id", r.sLiterGuid);
    reading.Text(L"user_id", user);
    reading.Fixed(L"locked", L"0");
    reading.Fixed(L"is_read", L"0");
    reading.Fixed(L"create_time", L"now()");
    reading.Number(L"file_type", fileType);
    reading.Fixed(L"is_modify", L"1");
    if (deferred) {
        // The rows are moved away in the order link, literature, reading, and must not be used
        // afterwards. The && chain stops at the first row that is refused.
        const bool all = storage_detail::DeferRow(std::move(*link), true) &&
                         storage_detail::DeferRow(std::move(literature), true) &&
                         storage_detail::DeferRow(std::move(reading), true);
        if (!all) return DB_ERR_BAD_STATEMENT;
        // Registered only after the three rows have been accepted. The values come from the record
        // as completed above, including a new id, the DOI and the picture style.
        storage_detail::DeferLiteratureKeys({{L"literature_id", r.sLiterGuid},
                                             {L"user_id", user},
                                             {L"doi", r.sDOI},
                                             {L"title", r.sTitle},
                                             {L"author", r.sAuthors},
                                             {L"source", r.sSource},
                                             {L"pub_year", r.sYear},
                                             {L"data_type", r.sStyle}});
    } else {
        rc = trans.ExecuteSql(reading.ToSql(conn));
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
        // The inserts last only once this succeeds, so a failed commit is reported like a failed
        // insert.
        rc = trans.Finish();
        if (rc != 0) {
            CXLOG_MSG(L"AddLiterature: commit failed, ret=%d\n", rc);
            return rc;
        }
    }
    // Unit, user and masks are set only on success. The id, path and style may already have
    // changed in a call that fails. A mask of -1 has all bits set.
    r.nMask = -1;
    r.nMask2 = -1;
    r.sVunGuid = vunId;
    r.sUserId = user;
    ForgetLiteratureWithoutFolders(r.sLiterGuid);
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Reading

int DBClient::GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& out, const std::wstring& user,
                                const std::wstring& literatureId, const std::wstring& vunId, int mask1, int mask2) {
    // An empty id is refused before a connection is taken.
    if (literatureId.empty()) {
        CXLOG_MSG(L"输入参数有误! literGuid为空! ret=%d\n", DB_ERR_BAD_STATEMENT);
        return DB_ERR_BAD_STATEMENT;
    }
    std::vector<std::shared_ptr<SLiteratureInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        // The record is looked up by id alone; user and unit are not part of the condition and are
        // only handed to the row mapping.
        auto rs = storage_detail::Select(
            conn, L"select * from litera_info where literature_id = " + Sql::Text(conn, literatureId));
        if (!rs) return rs.Code();
        storage_detail::MapLiteratureRows(*rs, rows, user, vunId, mask1, mask2);
    }
    // A missing record is an error here, and out keeps its former value. GetLiteratureInfoByDOI
    // instead returns 0 in that case.
    if (rows.empty()) return DB_ERR_LITERATURE_NOT_FOUND;
    out = rows.front();
    return 0;
}

// Looks up a DOI among the records of one user. If several match, the first row returned is taken,
// and the query sets no order.
int DBClient::GetLiteratureInfoByDOI(std::shared_ptr<SLiteratureInfo>& out, const std::wstring& user,
                                     const std::wstring& doi, const std::wstring& vunId, int mask1, int mask2) {
    if (doi.empty()) {
        CXLOG_MSG(L"输入参数有误! doi为空! ret=%d\n", DB_ERR_BAD_STATEMENT);
        return DB_ERR_BAD_STATEMENT;
    }
    std::vector<std::shared_ptr<SLiteratureInfo>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        CSqlBuilder b(L"litera_info", CSqlBuilder::kSelect);
        b.AddSelectColumn(L" * ");
        b.AddCondition(L"doi", Sql::Text(conn, doi));
        b.AddCondition(L"user_id", Sql::Text(conn, user));
        auto rs = storage_detail::Select(conn, b.ToSql());
        if (!rs) return rs.Code();
        storage_detail::MapLiteratureRows(*rs, rows, user, vunId, mask1, mask2);
    }
    // No match still gives 0 with out unchanged, so the caller must test the pointer and not just
    // the code.
    if (!rows.empty()) out = rows.front();
    return 0;
}

// The literature of a folder, of a built-in unit or of a whole unit: the list rows, or with
// recycled items included the whole records.
int DBClient::ReadLiteratureList(std::vector<std::shared_ptr<SLiteratureListInfo>>* list,
                                 const std::function<void(SLiteratureInfo&)>* records, const std::wstring& vunId,
                                 const std::wstring& user, const std::wstring& folderId, bool withRecycled,
                                 int mask1, int mask2) {
    // Begins with the bare column name so that an alias can be put in front, as in "cl." + state.
    // DeleteLiterature sets is_recycled together with is_removed, so for links it has changed,
    // is_recycled = 0 leaves out removed ones too. The other form keeps what is in the recycle
    // bin.
    const Sql state = withRecycled ? Sql(L"is_removed = 0") : Sql(L"is_recycled = 0");
    // The records at a unit's top are filed under the unit's GUID.
    std::set<std::wstring> folders;
    // For an ordinary unit U, an empty folder means the whole unit, folder U means its top level,
    // and folder F means just F. A built-in unit takes the unitTop way whatever the folder. With
    // no unit, the folder alone decides. The two flags cannot both be true.
    const bool wholeUnit = !vunId.empty() && !IsBuiltInVun(vunId) && folderId.empty();
    const bool unitTop = !vunId.empty() && (IsBuiltInVun(vunId) || folderId == vunId);
    if (wholeUnit) {
        // Covers the records filed at the unit's top, and keeps the set from being empty when the
        // unit has no folders.
        folders.insert(vunId);
        // The top folders are read into a vector so that this scope is closed before
        // GetAllSubCategorys is called for them.
        std::vector<std::wstring> top;
        {
            storage_detail::OperationScope operation;
            if (!operation) return operation.NoConnection();
            MYSQL* conn = operation.conn();
            auto rs =
                storage_detail::Select(conn, L"select category_id from category where vun_id = " +
                                                 Sql::Text(conn, vunId) + L" and user_id = " + Sql::Text(conn, user) +
                                                 L" and " + state + L" and parent_id = " + Sql::Text(conn, vunId));
            if (!rs) return records ? rs.Code(0) : rs.Code();
            while (rs->Next()) top.push_back(rs->Text(0));
        }
        for (const std::wstring& id : top) {
            folders.insert(id);
            // Subfolders are gathered in the same set, which holds an id only once even if it is
            // met twice.
            GetAllSubCategorys(folders, id, vunId, user, withRecycled ? 1 : 0, 1);
        }
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql qUser = Sql::Text(conn, user);
    Sql ids, order;
    // Both list column sets use the alias r, so a list needs the reader table from the start. For
    // whole records it is joined only where the order below depends on it.
    bool withReader = list != nullptr;
    if (unitTop) {
        // Without a folder, the id of the built-in unit also serves as the folder id.
        const std::wstring folder = folderId.empty() ? vunId : folderId;
        ids = L"select distinct literature_id from category_litera where vun_id = " + Sql::Text(conn, vunId) +
              L" and category_id = " + Sql::Text(conn, folder) + L" and user_id = " + qUser + L" and " + state;
        if (!IsBuiltInVun(vunId)) {
            withReader = true;
            order = L" order by r.create_time";
        } else if (list) {
            // The temporary reading unit shows the latest read first; other built-in units go by
            // the time the reading row was created.
            order = vunId == kTempReadVun ? Sql(L" order by r.last_read_time desc") : Sql(L" order by r.create_time");
        }
    } else if (!vunId.empty() && !folderId.empty()) {
        // Joining category applies the state to the folder as well as to the link, so in the plain
        // mode the records of a recycled folder are left out even if their links are still live.
        ids =
            L"select distinct cl.literature_id from category_litera cl join category c on cl.category_id = "
            L"c.category_id where cl.vun_id = " +
            Sql::Text(conn, vunId) + L" and cl.category_id = " + Sql::Text(conn, folderId) + L" and cl.user_id = " +
            qUser + L" and cl." + state + L" and c." + state;
        withReader = true;
        order = L" order by r.create_time";
    } else if (wholeUnit) {
        std::vector<std::wstring> v(folders.begin(), folders.end());
        // A record linked in three of these folders has three links; distinct makes it one id, so
        // it is listed once.
        ids = L"select distinct literature_id from category_litera where category_id in (" + QuotedList(conn, v) +
              L") and " + state;
        if (list) order = L" order by r.create_time";
    } else {
        // Reached when no unit is given. The folder id and the user pick the links across units,
        // again with the folder's own state checked.
        ids =
            L"select distinct cl.literature_id from category_litera cl join category c on cl.category_id = "
            L"c.category_id where cl.category_id = " +
            Sql::Text(conn, folderId) + L" and cl.user_id = " + qUser + L" and cl." + state + L" and c." + state;
    }
    Sql columns = list ? (vunId.empty() ? Sql(kFolderListColumns) : Sql(kListColumns)) : Sql(L"l.*");
    // In MySQL straight_join reads the left table first, so the short list of ids drives the
    // lookups in litera_info. It is still an inner join: an id without a litera_info row yields
    // nothing.
    Sql sql = Sql(L"select ") + columns + L" from (" + ids +
              L") ids straight_join litera_info l on l.literature_id = ids.literature_id";
    if (withReader) sql += L" straight_join litera_reader_info r on r.literature_id = l.literature_id";
    sql += order;
    if (list) {
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        storage_detail::MapLiteratureListRows(*rs, *list, vunId, user);
    } else {
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code(0);
        // The callback gets the rows one at a time while this operation's scope is still open.
        // Exactly one of list and records must be set, since records is dereferenced here without
        // a test.
        storage_detail::ForEachLiteratureRow(*rs, user, vunId, mask1, mask2, *records);
    }
    return 0;
}

int DBClient::GetLiteratureListInfo(std::vector<std::shared_ptr<SLiteratureListInfo>>& out, const std::wstring& vunId,
                                    const std::wstring& user, const std::wstring& folderId) {
    // Cleared before reading, so after a failure no entries of an earlier call remain.
    out.clear();
    return ReadLiteratureList(&out, nullptr, vunId, user, folderId, false, -1, -1);
}

namespace {

// A row sink that keeps every record.
std::function<void(SLiteratureInfo&)> Collect(std::vector<std::shared_ptr<SLiteratureInfo>>& out) {
    // Takes the contents out of the record it is given, which avoids a copy. The vector is
    // captured by reference and has to outlive the returned function.
    return [&out](SLiteratureInfo& r) { out.push_back(std::make_shared<SLiteratureInfo>(std::move(r))); };
}

}  // namespace

int DBClient::GetLiteratureOfCategory(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& vunId,
                                      const std::wstring& user, const std::wstring& folderId, int mask1, int mask2) {
    out.clear();
    // Kept in a named variable because ReadLiteratureList takes a pointer to the function.
    const auto collect = Collect(out);
    return ReadLiteratureList(nullptr, &collect, vunId, user, folderId, false, mask1, mask2);
}

// Hands each record to the callback without building a vector of them, which suits large folders.
// The callback may change the record or move from it.
int DBClient::ForEachLiteratureOfCategory(const std::function<void(SLiteratureInfo&)>& each, const std::wstring& vunId,
                                          const std::wstring& user, const std::wstring& folderId, int mask1,
                                          int mask2) {
    return ReadLiteratureList(nullptr, &each, vunId, user, folderId, false, mask1, mask2);
}

// Includes links in the recycle bin and leaves out only removed ones. Unlike
// GetLiteratureOfCategory, it appends to what the vector already holds.
int DBClient::GetLiteratureOfCategoryContainRecycle(std::vector<std::shared_ptr<SLiteratureInfo>>& out,
                                                    const std::wstring& vunId, const std::wstring& user,
                                                    const std::wstring& folderId, int mask1, int mask2) {
    const auto collect = Collect(out);
    int rc = ReadLiteratureList(nullptr, &collect, vunId, user, folderId, true, mask1, mask2);
    // Failures after a connection was taken are logged; the rows read so far are the answer.
    return rc == DB_ERR_NO_CONNECTION ? rc : 0;
}

// Reads the reading state by literature id alone; the user does not narrow the search. No row is
// reported as not found, with out unchanged.
int DBClient::GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& out, const std::wstring& /*user*/,
                                    const std::wstring& literatureId, int mask) {
    std::vector<std::shared_ptr<SLiteratureRelate>> rows;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        CSqlBuilder b(L"litera_reader_info", CSqlBuilder::kSelect);
        b.AddSelectColumn(L"*");
        b.AddCondition(L"literature_id", Sql::Text(conn, literatureId));
        auto rs = storage_detail::Select(conn, b.ToSql());
        if (!rs) return rs.Code();
        storage_detail::MapRelateRows(*rs, rows, mask);
    }
    if (rows.empty()) return DB_ERR_LITERATURE_NOT_FOUND;
    out = rows.front();
    return 0;
}

int DBClient::GetMultiLiteratureAppendix(std::vector<std::shared_ptr<SLiteratureRelate>>& out,
                                         const std::wstring& user, const std::wstring& vunId,
                                         const std::wstring& folderId, int mask) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    std::vector<std::wstring> ids;
    {
        // The pieces rely on the spaces around each Equal. Without a folder the condition covers
        // the whole unit, and the user is part of it only for a built-in unit.
        Sql sql = L"select literature_id from category_litera where";
        if (!folderId.empty()) sql += Sql::Equal(conn, L"category_id", folderId) + L"and";
        sql += Sql::Equal(conn, L"vun_id", vunId);
        if (IsBuiltInVun(vunId)) sql += L"and" + Sql::Equal(conn, L"user_id", user);
        sql += L"and is_recycled=0";
        auto rs = storage_detail::Select(conn, sql);
        if (!rs) return rs.Code();
        while (rs->Next()) ids.push_back(rs->Text(0));
    }
    // A unit or folder without literature is a normal result. Going on would build "in ()", which
    // MySQL rejects.
    if (ids.empty()) return 0;
    // Ids read back from the table are escaped like any other value.
    auto rs = storage_detail::Select(
        conn, L"select * from litera_reader_info Where literature_id in (" + QuotedList(conn, ids) + L")");
    if (!rs) return rs.Code();
    storage_detail::MapRelateRows(*rs, out, mask);
    return 0;
}

int DBClient::GetMultiLiteratureAppendixMap(std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>& out,
                                            const std::wstring& user, const std::wstring& vunId,
                                            const std::wstring& folderId, int mask) {
    std::vector<std::shared_ptr<SLiteratureRelate>> rows;
    int rc = GetMultiLiteratureAppendix(rows, user, vunId, folderId, mask);
    // Keyed by literature id, so if two rows share one, the later row replaces the earlier.
    for (const auto& r : rows) out[r->sLiterGuid] = r;
    return rc;
}

// ----------------------------------------------------------------------------------------------
// Unlinking, units of a record, attachments by name

int DBClient::DeleteLiterature(const std::wstring& literatureId, const std::wstring& vunId, const std::wstring& user,
                               const std::wstring& folderId, int mode) {
    int recycleId = 0;
    std::wstring path;
    // Both values are fetched before this method opens its own scope, as each comes from another
    // DBClient method. If either fails, the link is left as it is.
    if (mode == 1) {
        int rc = GetMaxRecycleId(recycleId);
        if (rc != 0) return rc;
        rc = GetCategoryFullPath(path, vunId, user, folderId, 1, 1, 1);
        if (rc != 0) return rc;
    }
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    CSqlBuilder b(L"category_litera", CSqlBuilder::kUpdate);
    // Mode 1 moves the link to the recycle bin and notes the bin id and folder path with it. Any
    // other mode marks it removed and recycled at once, so that readers testing only is_recycled
    // skip it too. Just the link changes: the litera_info row stays, and so do links in other
    // folders.
    if (mode == 1) {
        b.AddColumn(L"recycle_id", recycleId);
        b.AddColumn(L"is_recycled", 1);
        b.AddColumn(L"is_modify", 1);
        b.AddColumn(L"literature_path", Sql::Text(conn, path));
        b.AddColumn(L"local_modify_time", Sql(L"now()"));
    } else {
        b.AddColumn(L"is_removed", 1);
        b.AddColumn(L"is_recycled", 1);
        b.AddColumn(L"is_modify", 1);
        b.AddColumn(L"local_modify_time", Sql(L"now()"));
    }
    b.AddCondition(L"literature_id", Sql::Text(conn, literatureId));
    b.AddCondition(L"category_id", Sql::Text(conn, folderId));
    // Recycling touches only live links, so one already in the bin keeps its first recycle id and
    // path. Removal has no such condition, because it must also reach links in the bin.
    if (mode == 1) b.AddCondition(L"is_recycled", 0);
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

int DBClient::CheckLiteratureInServer(std::wstring& adjunctId, const std::wstring& fileName, const std::wstring& user) {
    // Emptied first, so an empty id together with 0 means that adjunct_info has no attachment of
    // this name for the user.
    adjunctId.clear();
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(conn, L"select adjunct_id from adjunct_info where" +
                                               Sql::Equal(conn, L"adjunct_name", fileName) + L"and" +
                                               Sql::Equal(conn, L"user_id", user));
    if (!rs) return rs.Code();
    if (rs->Next()) rs->TextIfSet(0, adjunctId);
    return 0;
}

int DBClient::GetAllVunByLiterature(std::vector<std::shared_ptr<SVunInfo>>& out, const std::wstring& user,
                                    const std::wstring& literatureId) {
    // Unit ids are copied out and the scope closed before GetVun is called for them.
    std::vector<std::wstring> units;
    {
        storage_detail::OperationScope operation;
        if (!operation) return operation.NoConnection();
        MYSQL* conn = operation.conn();
        auto rs = storage_detail::Select(conn, L"select distinct vun_id from category_litera where" +
                                                   Sql::Equal(conn, L"user_id", user) + L"and" +
                                                   Sql::Equal(conn, L"literature_id", literatureId));
        if (!rs) return rs.Code(0);
        while (rs->Next()) units.push_back(rs->Text(0));
    }
    for (const std::wstring& id : units) {
        // Built-in units get their entry here instead of through GetVun, with only the id and a
        // display name filled in.
        if (IsBuiltInVun(id)) {
            auto v = std::make_shared<SVunInfo>();
            v->sVunGuid = id;
            v->sVunName = id == kTempReadVun ? L"临时阅读" : L"浏览器导入";
            out.push_back(v);
            continue;
        }
        std::shared_ptr<SVunInfo> v;
        // A unit that cannot be read is skipped and does not change the result.
        if (GetVun(v, id, user, -1, 0) == 0 && v) out.push_back(v);
    }
    return 0;
}

// ----------------------------------------------------------------------------------------------
// Last read

int DBClient::IsLastReadInfoExists(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId,
                                   const std::wstring& user) {
    // A null record counts as not listed.
    if (!record) return 0;
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn, L"select count(*) from last_read_info where" + Sql::Equal(conn, L"user_id", user) + L"and" +
                  Sql::Equal(conn, L"vun_id", vunId) + L"and" + Sql::Equal(conn, L"literature_id", record->sLiterGuid));
    if (!rs) return rs.Code();
    int count = 0;
    if (rs->Next()) rs->Int(0, count);
    // On success the value is the number of matching rows, not a status: 0 means not in the list.
    return count;
}

int DBClient::GetLastReadInfoNum(const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs =
        storage_detail::Select(conn, L"select count(*) from last_read_info where" + Sql::Equal(conn, L"user_id", user));
    if (!rs) return rs.Code();
    int count = 0;
    if (rs->Next()) rs->Int(0, count);
    return count;
}

int DBClient::AddLastReadInfo(const std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunId,
                              const std::wstring& user) {
    if (!record) return DB_ERR_BAD_PARAMETER;
    const bool exists = IsLastReadInfoExists(record, vunId, user) != 0;
    // A record already in the list only gets a new time and adds no row, so the total is not
    // needed then.
    const int count = exists ? 0 : GetLastReadInfoNum(user);
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    const Sql where = Sql::Equal(conn, L"user_id", user);
    if (exists) {
        // Renewing the time moves the entry to the front of GetLastReadInfo, which sorts by it.
        int rc = ExecuteAll(conn, L"update last_read_info set local_modify_time = now() where" + where + L"and" +
                                      Sql::Equal(conn, L"vun_id", vunId) + L"and" +
                                      Sql::Equal(conn, L"literature_id", record->sLiterGuid));
        if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
        return rc;
    }
    // Makes room so that the insert below brings the user's list to ten at most, counted over all
    // units. With 10 rows one is deleted and 9 remain; with 12 rows three go. With 9 or fewer
    // nothing is deleted.
    if (count > 9) {
        // Only the oldest rows beyond nine go: times have whole seconds, so removing every row of
        // the oldest time could empty a list filled within one second.
        int rc = ExecuteAll(conn, L"delete from last_read_info where" + where + L"order by local_modify_time limit " +
                                      Sql::Number(count - 9));
        if (rc != 0) {
            CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
            return rc;
        }
    }
    CSqlBuilder b(L"last_read_info", CSqlBuilder::kInsert);
    b.AddColumn(L"literature_id", Sql::Text(conn, record->sLiterGuid));
    b.AddColumn(L"vun_id", Sql::Text(conn, vunId));
    b.AddColumn(L"user_id", Sql::Text(conn, user));
    b.AddColumn(L"local_modify_time", Sql(L"now()"));
    int rc = ExecuteAll(conn, b.ToSql());
    if (rc != 0) CXLOG_MSG(L"ZyMysqlQuery() Error, ret=%d\n", rc);
    return rc;
}

// Newest entries come first. The inner join supplies the title and leaves out entries whose
// literature record no longer exists, so the result can be shorter than GetLastReadInfoNum says.
int DBClient::GetLastReadInfo(std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user) {
    storage_detail::OperationScope operation;
    if (!operation) return operation.NoConnection();
    MYSQL* conn = operation.conn();
    auto rs = storage_detail::Select(
        conn,
        L"select A.literature_id, A.vun_id, A.user_id, A.Local_modify_time, B.title from last_read_info as "
        L"A join litera_info as B on A.literature_id = B.literature_id where A.user_id = " +
            Sql::Text(conn, user) + L" ORDER BY A.local_modify_time DESC");
    if (!rs) return rs.Code();
    storage_detail::MapLastReadRows(*rs, out, -1);
    return 0;
}
