#pragma once
// CTreeCommands: the navigation pane's commands that the workspace carries out for it (the
// pane's command handler), on the node the pane hands over:
//   32792 "复制", 32976 "剪切", 32811 "粘贴"  the literature clipboard (RunTreeClipboardCommand;
//                                            the paste runs in the progress window, operation 7)
//   32779 "导入本地文件夹"                   the folder import (ImportFolder) into the node
//   32780 "导入题录"                         IBibliography::ImportReferences into a folder
//   32980 "导出文献夹所有笔记"               IBibliography::ExportNotes of the notes of the
//                                            folder's records (also with none)
//   32981 "导出标签的所有笔记"               IBibliography::ExportNotes of the label's notes
//   34002 "导出文献夹所有文献"               the folder's full-text files copied into a chosen
//                                            directory on a thread of its own
// A command on a node kind it does not take does nothing.
//
// The file export: the folder picker ("请选择保存路径") opens on the directory chosen last in
// this process; the thread copies each record's file under its own name and never replaces a
// file (a record without a file, or with a name already there, counts as failed). While it
// runs the command is disabled (ExportRunning; the pane's menu greys it) and a second one is
// refused. The count box ("导出完毕", OK opens the directory) is shown on the user-interface
// thread when the thread has ended; the destructor waits for a thread still running.

#include <functional>
#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Windows.h"

class CWndNaviTreePan;
class IBibliography;

class CTreeCommands {
public:
    using BibliographyFactory = std::function<std::shared_ptr<IBibliography>()>;
    // `pane`: the tree the commands act for; `mainWindow`: the owner of the notes export;
    // `bibliography`: where the reference exchange comes from (IBibliography::NewObj).
    CTreeCommands(CWndNaviTreePan& pane, std::function<HWND()> mainWindow, BibliographyFactory bibliography);
    ~CTreeCommands();
    CTreeCommands(const CTreeCommands&) = delete;
    CTreeCommands& operator=(const CTreeCommands&) = delete;

    // Carries out the command for the node; 0.
    LRESULT Run(UINT id, const SItemData& node);
    // False for a command that cannot run now (the file export while one runs).
    bool Enabled(UINT id) const;
    bool ExportRunning() const { return m_exportThread != nullptr; }

    // The directory name as the export uses it: trailing separators removed, one '\' added.
    static std::wstring ExportDirectory(const std::wstring& chosen);

    enum : UINT {
        kCmdImportFolder = 32779,
        kCmdImportReferences = 32780,
        kCmdExportFolderNotes = 32980,
        kCmdExportLabelNotes = 32981,
        kCmdExportFolderFiles = 34002,
    };

private:
    struct SExportJob;
    void OnImportLiterature(const SItemData& node);
    void OnExportFolderNotes(const SItemData& node);
    void OnExportLabelNotes(const SItemData& node);
    void OnExportFolderFiles(const SItemData& node);
    void OnExportEnded();
    static DWORD WINAPI ExportCateLitera(LPVOID job);
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CWndNaviTreePan& m_pane;
    std::function<HWND()> m_mainWindow;
    BibliographyFactory m_bibliography;
    HANDLE m_exportThread = nullptr;  // the running file export (m_hExportThread)
    HWND m_relay = nullptr;           // the thread's end reaches the user-interface thread here
    std::unique_ptr<SExportJob> m_job;  // the running export's argument record and result
};
