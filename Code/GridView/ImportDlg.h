#pragma once
// CImportDlg: the modal dialog "导入题录" (template 2021) that reads a reference file exported
// by another program and adds all its records to one folder of one learning unit.
//
// - "..." (202) chooses the file: its format (combo 203: "Vemo", "EndNote", "NoteExpress",
//   "RIS", "BibTex", the readers' format indexes) and its text encoding (byte-order mark, else
//   UTF-8 when the whole file is well-formed UTF-8, else the ANSI code page) are detected; a
//   file that cannot be opened shows "请选择有效文件！". Both choices may be changed afterwards:
//   "编码" (206) opens the code-page menu, whose choice is named in 210.
// - "..." (205) runs the folder chooser; 204 shows the target folder's path.
// - "预览" (207) reads the file with the current choices into the list 208 and tells the counts
//   in 209. Nothing is kept: "导入" (200, the default button) reads the file again.
// - "导入" without a file or without a target shows the message and keeps the dialog open;
//   otherwise the records go to the data server in one request, the user is told how many
//   were added (or the data server's error text), and the dialog ends with IDOK.
// - Files of any size are taken: one larger than the readers load whole (10,485,760 bytes)
//   is read a piece at a time, its first 5,000 records listed by the preview and all counted,
//   and imported one request a piece, each piece stored before the next is read.
// User-interface thread only.

#include <string>

#include "Header/CiteForge/CodePageMenu.h"
#include "Platform/Controls/Afx.h"

namespace GridView {

class CImportDlg : public CDialog {
public:
    enum {
        IDD = 2021,
        IDC_IMPORT = 200,
        IDC_PATH = 201,
        IDC_BROWSE = 202,
        IDC_FORMAT = 203,
        IDC_TARGET = 204,
        IDC_CHOOSE_FOLDER = 205,
        IDC_ENCODING = 206,
        IDC_PREVIEW = 207,
        IDC_LIST = 208,
        IDC_RESULT = 209,
        IDC_ENCODING_NAME = 210,
    };
    CImportDlg(const std::wstring& unitKey, const std::wstring& folderKey, CWnd* parent);

    INT_PTR DoModal() override;
    // A file taken as if chosen with "..." once the dialog shows (the panel's drop of a file).
    void SetStartFile(const std::wstring& path) { m_sStartFile = path; }
    // What "..." does after its file dialog: the path, its format and its encoding.
    void ChooseFile(const std::wstring& path);
    // The text the import ended with (the count added, or the data server's error).
    const std::wstring& ClosingText() const { return m_sClosingText; }
    const std::wstring& FolderKey() const { return m_sFolderGuid; }
    uint32_t CodePage() const { return m_codePageMenu.Current(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowTargetPath();
    void OnBrowseFile();
    void OnEncodingButton();
    void OnCodePageCommand(UINT id);
    void OnChooseFolder();
    void OnPreview();
    void OnImport();
    // The effective code page: the chosen one, the ANSI code page while none is.
    unsigned ReadCodePage() const;
    std::wstring PathText() const;
    int Format() const;

    std::wstring m_sVunGuid;
    std::wstring m_sFolderGuid;
    citeforge::CodePageMenu m_codePageMenu;
    bool m_bCodePageChosen = false;
    std::wstring m_sClosingText;
    std::wstring m_sStartFile;
};

}  // namespace GridView
