#pragma once
// CHtmlTableDataTool: the model of one journal table of the submission dialogs. It joins the
// catalogue table (one row per journal, keyed by p_id) and, optionally, the personal table
// (the user's own list, same keys), keeps the keys to show, filters and sorts them, knows
// where a journal's template files are unpacked, asks for their downloads and copies, and
// renders the shown rows as the table HTML of the pages.
//
// Contract:
//  - Bind connects the personal table's signals: an inserted key the catalogue has is appended
//    (to the derived list too while it is shown), a deleted key removed, a re-keyed row keeps
//    its place, a commit calls the change callback with the tool's name. The connections end
//    with the tool.
//  - The shown list is the full list (after construction and ClearFilter) or the derived list
//    (after Filter and Sort). Every change of rows sets the redraw flag; RenameRow leaves it.
//  - Files: the six file codes C, E, AC, AE, RM, ST; archive "download\<abbr>\<code>.zip",
//    unpack folder "unzip\<abbr>\<code>\" below the product folder. Entries of a template cell
//    are split at "|"; an entry that would leave the unpack folder ("..", absolute, a drive)
//    and an abbreviation that is no plain folder name are refused (logged).
//  - HTML: every cell text is escaped at render time (text rules for content, attribute rules
//    for ids); texts stored with the publication form's escaping are unescaped first, so both
//    stored forms show the same text. Search words are marked only in text, never in tags.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

class CDBTableData;
using DBCell = std::shared_ptr<std::string>;

// (source, target, task id "key:code", index)
using CopyRequest = std::function<void(const std::string& source, const std::string& target, const std::string& key,
                                       DWORD user)>;
// (archive address, zip path, unpack folder, task id "key:code", file-code index)
using DownloadRequest = std::function<void(const std::string& url, const std::string& file, const std::string& unzip,
                                           const std::string& key, DWORD user)>;
// The result of a style editor's save ("path", "name"); may be empty where it is handed.
using LinkResultCallback = std::function<int(std::shared_ptr<std::string>, std::shared_ptr<std::string>)>;
using FilterPredicate = std::function<bool(const std::vector<DBCell>& cells, int mode, const std::string& text)>;

struct TableColumn {
    std::wstring width;
    int32_t kind = -1;
};

// The catalogue columns in the order of the cell kinds 100 to 132.
enum CatalogueColumn {
    kColId, kColEname, kColCname, kColMainOrg, kColCycle, kColType, kColSubType, kColSubTypeName, kColImpactFactor,
    kColMainImpactFactor, kColFileCount, kColRefFrequency, kColDloadFrequency, kColCollectionOfSource, kColLevel,
    kColContributorsAddress, kColPostType, kColComTemplateC, kColComTemplateE, kColAreaTemplateC, kColAreaTemplateE,
    kColTemplateRemark, kColStyle, kColPrepartory1,
    kCatalogueColumnCount = kColPrepartory1 + 10
};
enum PersonalColumn {
    kPerId, kPerCname, kPerEname, kPerRefDbId, kPerRefEname, kPerLocalTemplatePath, kPerLocalRemarkPath,
    kPerLocalStylePath, kPerSubmitUrl, kPersonalColumnCount
};
extern const char* const kCatalogueColumnNames[kCatalogueColumnCount];
extern const char* const kPersonalColumnNames[kPersonalColumnCount];

// table 0: the file code, 1: the catalogue column, 2: the personal path column (index 0-2 for
// C, RM, ST); nullptr otherwise.
const char* TemplateFieldName(int table, int index);
std::string MakeZipPath(const std::string& abbr, const std::string& code);
std::string MakeUnzipPath(const std::string& abbr, const std::string& code);
std::string MakeDownloadUrl(const std::string& abbr, const std::string& code);
// Splits an entry into the label (up to and including the first "]") and the name.
void SplitBracketLabel(const std::string& entry, std::string& label, std::string& name);

bool QueueMissingTemplateDownloads(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key,
                                   const DownloadRequest& request);
int QueueLocalTemplateCopies(const std::shared_ptr<CDBTableData>& catalogue,
                             const std::shared_ptr<CDBTableData>& personal, const std::string& key,
                             const CopyRequest& request);
// A journal's abbreviation as a folder name (empty, logged, when it is no plain name).
std::string JournalAbbreviation(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key);
bool IsPlainFolderName(const std::string& name);
// An entry that stays inside its folder: relative, no ".." step, no drive.
bool EntryStaysInside(const std::string& entry);
bool CollectTemplateFiles(const std::shared_ptr<CDBTableData>& catalogue, const std::string& key,
                          std::vector<std::string>& files);

struct LinkId {
    std::string key, code, name, label;
};
// "download:" key "|@" code ":" name "|@" label, escaped for an attribute value.
std::string MakeLinkId(const std::string& key, const std::string& code, const std::string& name,
                       const std::string& label);
// Reverses MakeLinkId; false for a text of another form or an unknown file code.
bool ParseLinkId(const std::string& id, LinkId& out);

// HTML escaping of stored texts (see the contract).
std::string EscapeHtmlText(const std::string& stored);
std::string EscapeHtmlAttribute(const std::string& stored);
// A stored text with the publication form's escaping undone.
std::string UnescapeHtmlStored(const std::string& stored);

class CHtmlTableDataTool {
public:
    explicit CHtmlTableDataTool(const std::string& name);
    ~CHtmlTableDataTool();
    CHtmlTableDataTool(const CHtmlTableDataTool&) = delete;
    CHtmlTableDataTool& operator=(const CHtmlTableDataTool&) = delete;

    int Bind(std::shared_ptr<CDBTableData> catalogue, std::shared_ptr<CDBTableData> personal);

    void AddRow(const std::string& key);
    void RemoveRow(const std::string& key);
    void RenameRow(const std::string& newKey, const std::string& oldKey);
    void OnTableCommitted(int);
    void AppendKey(const std::string& key);

    void FillFromPersonalList();
    void FillAndQueueDownloads(const DownloadRequest& request);
    void FillAndCopyLocalFiles(const CopyRequest& request);
    bool QueueDownloadsForKey(const std::string& key, const DownloadRequest& request);
    bool DeletePersonalRows(const std::set<std::string>& keys);

    int GetShownCount() const { return static_cast<int>(m_shown->size()); }
    // The number of keys of the full row list (whatever is shown).
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    std::string GetShownKey(int position) const;
    const std::vector<std::string>& Shown() const { return *m_shown; }
    std::shared_ptr<CDBTableData> GetTable(int which) const { return which == 1 ? m_personal : m_catalogue; }
    std::string GetName() const { return m_name; }
    void GetRowValues(const std::string& key, std::map<std::string, DBCell>& values, int which) const;
    bool Filter(const std::vector<std::string>& columns, int mode, const std::string& text,
                const FilterPredicate& predicate, const std::optional<std::set<int>>& highlightKinds);
    const std::vector<std::string>& ClearFilter();
    // Sorts the shown keys by a catalogue column index (-1: no change, logged), modes 0-4.
    void Sort(int column, int mode, bool ascending);
    int CatalogueColumn(int which) const { return which >= 0 && which < kCatalogueColumnCount ? m_cat[which] : -1; }

    std::string GetUnzipFolder(int row, int code) const;
    bool GetFileNames(int row, std::vector<std::string>& names, int code) const;
    int GetFilePaths(int row, std::vector<std::string>& paths, int code, int* allPresent = nullptr) const;
    bool GetFilePathsByKey(const std::string& key, std::vector<std::string>& paths, int code,
                           int* allPresent = nullptr) const;

    // The journal actions (SubmissionActions.cpp): a click on a link of the table, the linked
    // file made present (downloaded and unpacked, one retry), the submission route, writing
    // from a template.
    int OnLinkClick(const std::string& id, const LinkResultCallback& result);
    bool EnsureLocalFile(const std::string& id, std::string& localPath, std::string& code);
    int OpenSubmissionPage(const std::string& key);
    int WriteFromTemplate(const std::string& key, int code, int file);

    std::string BuildCell(int row, int kind, int position) const;
    int BuildTableHtml(std::wstring& out, const std::vector<TableColumn>& columns, const std::wstring& style,
                       int first, int end, bool clearRedraw);

    void SetChangeCallback(std::function<void(const std::string&)> fn) { m_onChange = std::move(fn); }
    void SetDefaultSort(std::string column) { m_defaultSort = std::move(column); }
    const std::string& DefaultSort() const { return m_defaultSort; }
    const std::vector<std::wstring>& SearchWords() const { return m_words; }
    const std::set<int>& HighlightKinds() const { return m_highlight; }

    int m_nRefresh = 0;
    int m_nStyleSaveType = 0;
    HWND m_hOwner = nullptr;

private:
    std::string Cell(int row, int column) const;
    std::string FileLink(const std::string& key, int code, const std::string& entry, const std::string& text) const;
    std::string FileLinks(int row, int code, const std::string& key) const;
    std::string FirstFileLink(int row, int code, const std::string& key, const char* text) const;
    bool SubmitHidden(const std::string& key, const char* value) const;
    std::wstring Mark(const std::wstring& cell) const;

    std::string m_name;
    std::string m_defaultSort;
    std::function<void(const std::string&)> m_onChange;
    std::shared_ptr<CDBTableData> m_catalogue;
    std::shared_ptr<CDBTableData> m_personal;
    std::vector<std::string> m_rows;
    std::vector<std::string> m_derived;
    std::vector<std::string>* m_shown = &m_rows;
    std::vector<std::wstring> m_words;
    std::set<int> m_highlight;
    int m_cat[kCatalogueColumnCount];
    int m_per[kPersonalColumnCount];
    std::vector<boost::signals2::scoped_connection> m_connections;
};
