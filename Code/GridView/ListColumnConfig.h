#pragma once
// The list column configuration file: one XML file shared by every list of the system. Per
// list name (a child element of the first "List_Column" element), its columns in display
// order, each a "ColumnItem" with the attribute ColumnId and the child elements EnTxt,
// ShowTxt, MustDisplay, DisplayState, DefaultWidth and ListFormat (numbers read as decimal
// from the start of the text; text that is no number reads 0; missing parts read empty or 0).
//
// The file's name is the skin string 40004; it is looked for in "Ostar\Vemo Lumio" of the
// common documents folder, then beside the program.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GridView {

struct SListColumn {
    std::wstring caption;  // ShowTxt
    std::wstring enName;   // EnTxt
    int mustDisplay = 0;
    int displayState = 0;  // 1: shown
    int width = 0;
    int format = 0;  // 0 left, 1 right, 2 centred
    int columnId = 0;
};
using ColumnList = std::vector<std::shared_ptr<SListColumn>>;

// The path the file is used from: the common documents copy when it exists, else the one
// beside the program (which need not exist).
std::wstring FindListConfigPath(const std::wstring& fileName);

// Reads every list of the file into `all` and the columns of `listName` (of every element of
// that name) into `own`. 1 when read (also a file that cannot be loaded or is malformed,
// with nothing read), 0 when the document has no List_Column.
int ReadListConfig(const std::wstring& path, const std::wstring& listName, std::map<std::wstring, ColumnList>& all,
                   ColumnList& own);

}  // namespace GridView
