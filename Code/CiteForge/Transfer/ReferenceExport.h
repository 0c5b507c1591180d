#pragma once
// The export of literature records into one file: the actions behind the export dialog,
// without its window.
//
// Contract:
// - The records come from the data server through the data middle layer, for one user, on
//   the caller's thread; every request blocks until its answer.
// - SetExportSource counts the four scopes: 1 the whole learning unit, 2 the selected
//   records (the count the caller gives), 3 the current folder, 4 the current folder with
//   all its sub-folders (a record filed in two folders of the tree counts twice). A request
//   that fails leaves its count as it was.
// - BuildExportText gathers the records of a scope and writes them in a format (0 XML,
//   1 EndNote, 2 NoteExpress, 5 citation text; any other the empty text). With sub-folders,
//   each folder's sub-folders come before its own records, depth first. Citation text is one
//   formatted entry and "\r\n" per record, numbered 1, 2, 3 ... over the whole export
//   (an author-year style: unnumbered and sorted as its sort list says, EntryList.h).
//   RecordsWritten() is the number of records the last text holds.
// - WriteExportFile writes the text at TargetPath(format) (".txt" appended for citation
//   text): XML through the XML document's own save (UTF-8 with its declaration), or as ANSI
//   text when it does not load as XML; EndNote in UTF-8 without a byte-order mark; every
//   other format in the ANSI code page. A file that cannot be created or written gives 0
//   after the message handler got the message; 1 when every byte is on disk.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Header/CiteForge/StyleFields.h"
#include "Header/Records/LiteratureInfo.h"

class ISwitchboard;
namespace literalstyle {
class Style;
}

namespace citeforge {

// "<common documents>\Ostar\<product>\", created when missing.
std::wstring GetProductDocumentsFolder(const std::wstring& product);
// The default citation style of the product folder.
std::wstring GetDefaultStyleFile();

// Messages of the export (caption "导出题录").
extern const wchar_t kExportCaption[];

class CReferenceExport {
public:
    using MessageHandler = std::function<void(const std::wstring& text)>;

    CReferenceExport(ISwitchboard& sb, std::wstring user);
    ~CReferenceExport();
    CReferenceExport(const CReferenceExport&) = delete;
    CReferenceExport& operator=(const CReferenceExport&) = delete;

    void SetMessageHandler(MessageHandler handler) { m_message = std::move(handler); }

    void SetExportSource(const std::wstring& vunGuid, const std::wstring& folderGuid,
                         const std::set<std::wstring>& selected, int32_t selectedCount, int scope);
    int32_t CountFolderTree(int32_t count, const std::wstring& vunGuid, const std::wstring& folderGuid);

    // The shipped default style (a missing or damaged file leaves the style empty or partly
    // read, which the formatter copes with).
    void LoadDefaultStyle();
    // Another style file; false when it cannot be read completely.
    bool LoadStyle(const std::wstring& path);

    std::wstring BuildExportText(int scope, int format);
    std::wstring ExportFolder(const std::wstring& vunGuid, const std::wstring& folderGuid, const std::wstring& text,
                              int format, bool withSubFolders);
    std::wstring ExportSelected(int format);

    // The target file chosen by the user.
    void SetPath(const std::wstring& path) { m_path = path; }
    const std::wstring& Path() const { return m_path; }
    // The file written for a format: the path, with ".txt" appended for citation text.
    std::wstring TargetPath(int format) const;
    int WriteExportFile(const std::wstring& text, int format);

    // The success text for the records written.
    static std::wstring SuccessText(int scope, size_t written, const std::wstring& path);

    int32_t UnitCount() const { return m_unitCount; }
    int32_t FolderCount() const { return m_folderCount; }
    int32_t TreeCount() const { return m_treeCount; }
    int32_t SelectedCount() const { return m_selectedCount; }
    int Scope() const { return m_scope; }
    // The count a scope shows beside its choice.
    int32_t ScopeCount(int scope) const;
    size_t RecordsWritten() const { return m_written; }

private:
    using Records = std::vector<std::shared_ptr<SLiteratureInfo>>;
    std::wstring AppendRecords(const Records& records, const std::wstring& text, int format);
    void Message(const std::wstring& text) const;

    ISwitchboard& m_sb;
    std::wstring m_user;
    std::wstring m_vunGuid, m_folderGuid;
    std::vector<std::wstring> m_selected;
    int32_t m_selectedCount = 0;
    int32_t m_unitCount = 0, m_folderCount = 0, m_treeCount = 0;
    int m_scope = 1;
    std::wstring m_path;
    std::unique_ptr<literalstyle::Style> m_style;
    // The records of the citation text being gathered.
    std::vector<std::optional<LiteralFieldMap>> m_citationRecords;
    size_t m_written = 0;
    MessageHandler m_message;
};

}  // namespace citeforge
