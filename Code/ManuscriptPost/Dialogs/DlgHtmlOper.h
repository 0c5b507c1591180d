#pragma once
// CDlgHtmlOper: what the service's dialogs share and the COM object sets before it shows one.
// The HTML dialogs derive from it; this base is a plain window with the members, and the
// copy-finish notice that crosses from a pool thread to the dialog's own thread.
//
// Contract:
//  - CopyFinishNotify runs on the pool thread of a finished copy: it logs, and posts 1129
//    (WM_USER + 105) to the dialog's window; OnCopyFinished then runs on the dialog's thread.
//  - Prepare runs before every modal showing and resets the per-showing state.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Window/WindowImpl.h"

class CDataManager;
class CHtmlTableDataTool;

#define WM_COPY_FINISHED (WM_USER + 105)

class CDlgHtmlOper : public CWindowImpl<CDlgHtmlOper> {
public:
    DECLARE_WND_CLASS(L"VemoManuscriptDialog")

    CDlgHtmlOper(const std::wstring& pagePath, const std::string& firstFocus, const std::string& unused = {},
                 int width = -1, int height = -1);
    ~CDlgHtmlOper() override;

    void SetDataManager(std::shared_ptr<CDataManager> manager);
    std::shared_ptr<CDataManager> DataManager() const { return m_manager; }

    virtual void Prepare() {}
    // Read after a modal showing that ended with 1.
    virtual std::string HandOnText() const { return std::string(); }
    virtual std::shared_ptr<CHtmlTableDataTool> TableTool() const { return nullptr; }
    virtual std::string SelectedRowKey() const { return std::string(); }
    void CopyFinishNotify(const std::string& source, const std::string& target);

    std::function<int(unsigned& endCode)> m_libraryOperation;
    std::function<bool(int value, const std::string& key, int& endCode)> m_itemOperation;
    std::function<int(CDlgHtmlOper* dialog, unsigned endCode)> m_checkOperation;
    int m_nMode = -1;           // -1 from ShowWindow, 1 from SelectNewStyle
    std::wstring m_entry;       // the key in the running-window registry; empty for none
    std::string m_incoming;     // the previous window's hand-on text in a modal chain
    std::wstring m_pagePath;
    std::string m_firstFocus;

    BEGIN_MSG_MAP(CDlgHtmlOper)
        MESSAGE_HANDLER(WM_COPY_FINISHED, OnCopyFinishedMessage)
    END_MSG_MAP()

protected:
    // On the dialog's thread, once per finished copy.
    virtual void OnCopyFinished() {}

private:
    LRESULT OnCopyFinishedMessage(UINT, WPARAM, LPARAM, BOOL&) {
        OnCopyFinished();
        return 0;
    }
    std::shared_ptr<CDataManager> m_manager;
};
