#pragma once
// CHtmlTableDataTool: a journal view of the dialogs: a list of row keys over a display table
// (the journal data) and a list table (whose keys it lists and whose changes it follows).
//
// Contract:
//  - Init connects the view to the list table's four signals: an inserted key the display
//    table has is appended, a deleted key dropped, a re-keyed row keeps its place, a commit
//    sets the refresh flag. The connections end with the view.
//  - SortRows orders the keys by a display-table column with the journal row order
//    (RowOrder.h): the column's declared type picks integer, real or text comparison.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "Platform/Base/WinTypes.h"

class CDBTableData;

using CopyRequest = std::function<void(const std::string& source, const std::string& target, const std::string& key,
                                       DWORD user)>;
using DownloadRequest = std::function<void(const std::string& url, const std::string& file, const std::string& unzip,
                                           const std::string& key, DWORD user)>;

class CHtmlTableDataTool {
public:
    explicit CHtmlTableDataTool(const std::string& name);
    ~CHtmlTableDataTool();
    CHtmlTableDataTool(const CHtmlTableDataTool&) = delete;
    CHtmlTableDataTool& operator=(const CHtmlTableDataTool&) = delete;

    void Init(std::shared_ptr<CDBTableData> display, std::shared_ptr<CDBTableData> list);
    void AddRow(const std::string& key);
    void AddRowIfListed(const std::string& key);
    void FillListed();
    void FillListedWithCopies(CopyRequest request);
    void FillListedWithDownloads(DownloadRequest request);
    void AddRowWithDownload(const std::string& key, DownloadRequest request);
    void SetDefaultSort(std::string column) { m_defaultSort = std::move(column); }
    const std::string& DefaultSort() const { return m_defaultSort; }

    // The files a journal row names in the cell of a file slot (0 to 5), each a name of the
    // cell split at ";" (empty names skipped) behind the slot's folder under the product folder
    // (kFileSlots); false with nothing for a slot above 5 or a key the display table lacks.
    // *allExist tells whether every listed file is there. Slot 5 is the citation styles.
    bool GetRowFiles(const std::string& key, std::vector<std::string>& files, int slot, bool* allExist = nullptr) const;
    struct FileSlot {
        const char* column;
        const char* folder;
    };
    static const FileSlot kFileSlots[6];

    // Sorts the keys by a display-table column; false when the column is unknown.
    bool SortRows(const std::string& column, bool ascending);

    const std::string& Name() const { return m_name; }
    const std::vector<std::string>& Rows() const { return m_rows; }
    std::shared_ptr<CDBTableData> DisplayTable() const { return m_display; }
    std::shared_ptr<CDBTableData> ListTable() const { return m_list; }

    int m_nRefresh = 0;
    int m_nStyleSaveType = 0;

private:
    void OnDeleted(const std::string& key);
    void OnUpdated(const std::string& newKey, const std::string& oldKey);
    void OnCommitted(int);

    std::string m_name;
    std::string m_defaultSort;
    std::shared_ptr<CDBTableData> m_display;
    std::shared_ptr<CDBTableData> m_list;
    std::vector<std::string> m_rows;
    std::vector<boost::signals2::scoped_connection> m_connections;
};
