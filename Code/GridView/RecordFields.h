#pragma once
// The rows of the record sheet by literature type: which rows a record shows, under which
// labels, fed from which fields, with which limits, editors, hints and cell flags.
//
// ShowRecordFields writes through IRecordSheet, the few row operations of the sheet. Row 0
// holds the type's name ("文献类型"); when it names the requested type the sheet is refreshed
// (values and hints of the rows found by label), else it is rebuilt from nothing. The last row
// is always "语言". Runs on the user-interface thread.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"

namespace GridView {

// Row kinds and cell flags of the sheet.
constexpr int kRowChoice = 2;
constexpr int kRowText = 4;
constexpr int kCellMultiValue = 1;
constexpr int kCellCollapseBlankLines = 8;
constexpr int kCellReadOnly = 16;

class IRecordSheet {
public:
    virtual ~IRecordSheet() = default;
    // A new row (an index below 0 or not below the row count appends); its index.
    virtual int InsertRow(int index, const std::wstring& label, int limit, int kind) = 0;
    // The row of that label (exact), -1 when none.
    virtual int FindRow(const std::wstring& label) const = 0;
    virtual void DeleteRow(int row) = 0;
    virtual void DeleteAllRows() = 0;
    // Column 0 is the label, 1 the value; a row of -1 is ignored.
    virtual void SetCell(int row, int column, const std::wstring& text, int flags) = 0;
    virtual std::wstring GetCell(int row, int column) const = 0;
    virtual void SetRowHint(int row, const std::wstring& hint) = 0;
    virtual void SetFullSummary(const std::wstring& text) = 0;
    virtual int RowCount() const = 0;
};

// Fills or refreshes the sheet with the record as a record of that type (written into its
// sStyle). `dateHint` is the placeholder of the date rows.
void ShowRecordFields(const std::wstring& dateHint, IRecordSheet& sheet, const std::shared_ptr<SLiteratureInfo>& record,
                      int type);

// The type names of the sheet (1 to 12 and 15): an unknown number becomes 5, "期刊".
std::wstring GetLiteratureTypeName(int& type);
// The same for a decimal text, rewritten as "5" when unknown.
std::wstring GetLiteratureTypeNameFromText(std::wstring& type);
// The number of a name (compared without regard to case), 0 when none.
int GetLiteratureTypeNumber(const std::wstring& name);
// The language list: 2052, 1033, then every other supported locale in ascending order.
const std::vector<int>& LoadLanguageList();
int GetLanguageCount();
// The name of a decimal locale identifier, empty when it is not in the list.
std::wstring GetLanguageName(const std::wstring& lcid);
// Blank lines collapsed ("\r\n\r\n", "\n\r\n\r", "\n\n", "\r\r" made single until nothing
// changes).
std::wstring CollapseBlankLines(const std::wstring& text);

}  // namespace GridView
