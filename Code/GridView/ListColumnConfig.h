#pragma once
// The list column configuration file: one XML file shared by every list of the system. Per
// list name (a child element of the first "List_Column" element), its columns in display
// order, each a "ColumnItem" with the attribute ColumnId and the child elements EnTxt,
// ShowTxt, MustDisplay, DisplayState, DefaultWidth and ListFormat (numbers read as decimal
// from the start of the text; text that is no number reads 0; missing parts read empty or 0).
//
// The file's name is the skin string 40004; it is looked for in "Ostar\Vemo Lumio" of the
// common documents folder, then beside the program. The file is shared by every list and may
// be edited by hand: it is read with the XML parser, at most 4 MB of it, and each write
// replaces it whole through a temporary file renamed over it, so that a write cut short
// leaves the old file. Failures are logged.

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
// The common documents copy, where changes are written (the copy beside the program is the
// installation's and stays as installed).
std::wstring SharedListConfigPath(const std::wstring& fileName);

// Reads every list of the file into `all` and the columns of `listName` (of every element of
// that name) into `own`. 1 when read, 0 when the document has no List_Column, -1 when the
// file is missing, too large or not well-formed XML (nothing read).
int ReadListConfig(const std::wstring& path, const std::wstring& listName, std::map<std::wstring, ColumnList>& all,
                   ColumnList& own);

// Reads the file of that name from the common documents copy, and from the copy beside the
// program when that one is missing or cannot be read (logged); `usedPath` is the path read,
// used for every later write. The result as ReadListConfig's.
int ReadListConfigWithFallback(const std::wstring& fileName, const std::wstring& listName,
                               std::map<std::wstring, ColumnList>& all, ColumnList& own, std::wstring& usedPath);

// Writes the columns (of the list `listName`) into their ColumnItem elements of the file read
// from `path`, saved to `target` (its folder made when missing):
// EnTxt, ShowTxt, MustDisplay, DisplayState and, with `widths`, DefaultWidth, where those
// elements exist (none is made; ListFormat is never written). Other lists and columns stay
// as they are. One load and one replacing write for all of them. 1 when written, 0 when the
// file cannot be read or written (logged).
int WriteListColumns(const std::wstring& path, const std::wstring& target, const std::wstring& listName,
                     const ColumnList& columns, bool widths);

}  // namespace GridView
