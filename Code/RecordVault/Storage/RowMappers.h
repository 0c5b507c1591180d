#pragma once
// Result rows to shared records, matched by column name (never by position), so one mapper
// serves "select *", joins and column lists alike. A NULL cell keeps the record's default; an
// integer cell that is not a decimal number is skipped.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Header/Records/SharedRecords.h"

class CSqlBuilder;

namespace storage_detail {

// Which columns of vun_info a unit read maps.
enum VunColumns {
    kVunAll = 0,            // all twelve
    kVunNoSync = 1,         // all but is_sync
    kVunNoParentSync = 2,   // all but parent_id and is_sync
    kVunRecycleList = 3,    // all but is_closed, parent_id and is_sync
};

int MapVunRows(ResultSet& rs, std::vector<std::shared_ptr<SVunInfo>>& out, int mask, VunColumns which);
// Folders carry every field (mask -1).
int MapCategoryRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureFolder>>& out);
int MapCategoryLiteraRows(ResultSet& rs, std::vector<std::shared_ptr<SCategoryLiteraInfo>>& out,
                          bool withModify);
// Literature with its absolute file path under the user's sync folder; both masks set. A
// record without DOI gets one made, stored and queued for upload.
int MapLiteratureRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfo>>& out, const std::wstring& user,
                      const std::wstring& vunId, int mask1, int mask2);
// The same records handed to `each` row by row instead of collected: one record serves every
// row (its texts keep their blocks from row to row), so `each` copies what it keeps. The
// number of rows.
int ForEachLiteratureRow(ResultSet& rs, const std::wstring& user, const std::wstring& vunId, int mask1, int mask2,
                         const std::function<void(SLiteratureInfo&)>& each);
// Search hits: the stored file text as it is, the unit of the link (first non-empty vun_id),
// its name, folder and reading state; DOIs made as above.
int MapLiteratureExRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfoEx>>& out, const std::wstring& user,
                        const std::wstring& vunId, int mask1, int mask2);
// Rows of the literature list; no DOI is made and no default data type is set.
int MapLiteratureListRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureListInfo>>& out,
                          const std::wstring& vunId, const std::wstring& user);
int MapLastReadRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureInfo>>& out, int mask);
int MapRelateRows(ResultSet& rs, std::vector<std::shared_ptr<SLiteratureRelate>>& out, int mask);
// Notes from the columns at `firstColumn` on; `each` sees every record before it is appended.
int MapNoteRows(ResultSet& rs, std::vector<std::shared_ptr<SNoteInfo>>& out, int mask, unsigned firstColumn = 0,
                const std::function<void(const std::shared_ptr<SNoteInfo>&)>& each = {});
// Search hits: the note with its joined label texts; U+E5CF, U+E5D2 and "&nbsp;" in the title,
// body and plain text become spaces.
int MapNoteExRows(ResultSet& rs, std::vector<std::shared_ptr<SNoteInfoEx>>& out, int mask);

// The columns of a note row in their stored order, added to an insert: the note itself and its
// conflict copy write the same list and differ only in these values.
struct NoteRowValues {
    const std::wstring* key = nullptr;  // note_id; null: left to the table
    std::wstring vunId, userId, literatureId;
    int recycled = 0;
    bool emptyTimeIsNow = false;  // an empty create or change time: now(); else not written
    bool withServerTime = false;  // server_modify_time (when known)
};
void AddNoteColumns(MYSQL* conn, CSqlBuilder& b, const SNoteInfo& n, const NoteRowValues& v);

// The full path of a stored file name under the sync path; for an ordinary unit the folder is
// named by the name and id the unit lookup found (both empty when it found none).
std::wstring LiteratureFullPath(const std::wstring& stored, const std::wstring& syncPath, const std::wstring& user,
                                const std::wstring& vunId, const std::wstring& vunName, const std::wstring& vunGuid);

// Sets the member that a column of the record's table fills, from the column's text (numbers
// as decimal text): the same correspondence as the reads. False for a column the record has no
// member for, or a number that is not one.
bool SetFromColumn(SVunInfo& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SLiteratureFolder& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SCategoryLiteraInfo& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SLiteratureInfo& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SLiteratureRelate& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SNoteInfo& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SLabelInfo& r, const std::string& column, const std::wstring& text);
bool SetFromColumn(SAdjunctInfo& r, const std::string& column, const std::wstring& text);

// Unit ids in the order upgrade step 7 chains them: live units newest first, then recycled.
std::vector<std::wstring> ChainOrderForUpgrade(const std::vector<std::shared_ptr<SVunInfo>>& vuns);

}  // namespace storage_detail
