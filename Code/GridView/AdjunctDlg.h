#pragma once
// CAdjunctDlg: the attachments page of the detail panel (template 2023): the list 234 of one
// record's attachments, column 0 the title, 1 the type name, 2 the link (a file's path or a
// web address), each row's item data its ID. The attachments are one XML text in the
// record's reading state (SLiteratureRelate::sAdjunct, presence bit 0x8: <AdjunctInfo LastID>
// of <AdjunctData ID Title Type>link</AdjunctData>), written whole after every change.
//
// The full text: at most one attachment has type 1 ("全文"); it mirrors the record's
// full-text path (sPath). A stored type-1 item without a full-text path is dropped; a
// full-text path without a type-1 item gains one at the end; an empty store shows the path as
// row 0 with ID 1 (stored with the next change). Added files become the full text while none
// is shown when they carry a DOI (read by the reader engine), are named as the record's title,
// or are one of the reader's own documents; the full text is copied into the user's sync
// folder (the chosen path stays the link when that fails) and becomes the record's path.
//
// Types 4 to 7 are web links of kinds 0 to 3. Links are opened as typed: "http://" goes in
// front only of a link without a scheme, and only http and https links are opened, each as
// one document argument of the shell. A file that is missing shows "要打开的文件 － %s 不存在。".
//
// Stored text that does not parse is never written over: the page shows no rows and a note,
// and takes no changes. Change notices are looked at only for the shown record (its key is
// compared before anything is read). User-interface thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Code/GridView/EditListCtrl.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

struct AdjunctItem {
    std::wstring Title;
    std::wstring Link;
    int Type = 0;
};

// The name of a type code 0 to 3; empty for any other.
std::wstring GetAdjunctTypeName(int code);

// The link as it is opened: "http://" put before a link without a scheme; empty for a link
// whose scheme is not http or https (it is not opened).
std::wstring LinkToOpen(const std::wstring& link);

// The DOI the reader engine finds in the document's metadata (a "DOI" element, else its entry
// named "doi"), or empty; empty without the engine.
std::wstring ReadDocumentDoi(const std::wstring& path);

extern const wchar_t kUnreadableAdjuncts[];

class CAdjunctDlg : public CDialog, public IZyDataNotice {
public:
    enum { IDD = 2023, IDC_LIST = 234, IDC_NOTE = 235 };
    enum { kCmdAdd = 32771, kCmdDelete = 32772, kCmdNothing = 32773, kCmdOpenFolder = 32774 };

    CAdjunctDlg();
    ~CAdjunctDlg() override;

    BOOL CreatePage(HWND parent);
    void SetLiterature(const std::wstring& literGuid, const std::wstring& vunGuid);

    void OnAdjunctCommand(UINT id);
    // 1 when refused.
    int OnAdjunctTypeChanged(int type, int row);
    void OnOpenAdjunct(int row);
    void OnAdjunctTitleChanged(const std::wstring& title, int row);
    // The files of an add (the file dialog's choice).
    void AddFiles(const std::vector<std::wstring>& paths);
    void DeleteRows(const std::vector<int>& rows);

    CEditListCtrl& List() { return m_listAdjunct; }
    const std::map<int, AdjunctItem>& Items() const { return m_mapAdjunct; }
    int FullTextRow() const { return m_nFullTextRow; }
    bool ReadOnly() const { return m_bUnreadable; }
    // The number of record reads the notices caused (for benchmarks and tests).
    int NoticeReads() const { return m_nNoticeReads; }

    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LoadAdjunct();
    bool WriteStore();
    void WriteFullTextPath(const std::wstring& path);
    void ShowRow(int index, int id, const AdjunctItem& item, const std::wstring& typeName);
    int AppendItem(const AdjunctItem& item);
    void SetFullTextRow(int row);
    std::wstring CopyToSyncFolder(const std::wstring& path);
    void Layout(int w, int h);
    std::vector<int> SelectedRows() const;

    std::wstring m_strAdjunctXml;
    std::map<int, AdjunctItem> m_mapAdjunct;
    int m_nLastID = 0;
    int m_bHasFullText = 0;
    int m_nFullTextRow = -1;
    std::wstring m_strFullTextPath;
    std::wstring m_sVunGuid;
    std::wstring m_sLiterGuid;
    std::shared_ptr<SLiteratureInfo> m_pLiterature;
    CEditListCtrl m_listAdjunct;
    HIMAGELIST m_imageList = nullptr;
    bool m_attached = false;
    bool m_bUnreadable = false;
    int m_nNoticeReads = 0;
};

}  // namespace GridView
