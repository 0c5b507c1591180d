#pragma once
// CViewGlobalSearch: the retrieval browser's search page in the content area (the tabs "检索"
// and "思维导图"), and the host's side of the page's requests (webpane_dll::ICallback).
//
// Contract:
// - The view's window holds one browser window on "file://<program folder>lumio_html/esearch/
//   index.html" (the address in the ANSI code page), kept over the whole client area.
// - The process has one page callback: the view made last receives the requests of every
//   browser window; a view that goes clears the callback only while it is its own.
// - "import": the records go into the unit and folder chosen in IBibliography::SelectDirectory
//   (10042); with the download answer and no download of the page's own, they go to the
//   download service. result is the download answer, 0 when nothing was imported.
// - The jumps hand an item to the frame (a folder with the literature then selected in its
//   list; a literature to read; a literature opened at a note). GUIDs from the page that do
//   not have the form of one are dropped, and the request with them. A note whose literature
//   lies in no folder opens its source address only when that is an http, https or mailto
//   address, as the document to open; otherwise "笔记来源不存在".
// - ShowItem changes nothing and answers 1.

#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/NetCourier/IWebServiceNotify.h"
#include "Header/Switchboard/IZyDataNotice.h"
#include "Header/WebPane/IWebPane.h"

namespace View {

class CViewGlobalSearch : public IViewCommon,
                          public IZyDataNotice,
                          public IWebServiceNotify,
                          public webpane_dll::ICallback {
public:
    CViewGlobalSearch();
    ~CViewGlobalSearch() override;
    CViewGlobalSearch(const CViewGlobalSearch&) = delete;
    CViewGlobalSearch& operator=(const CViewGlobalSearch&) = delete;

    HWND GetHwnd() override { return m_hWnd; }
    HWND Create(HWND parent) override;
    int ShowItem(std::shared_ptr<SItemData> item, int flag) override;

    void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int bCefDownload,
                            int& result) override;
    void OnLiteratureJumpCategory(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                  std::wstring sTitle) override;
    void OnLiteratureJumpFulltext(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                  std::wstring sTitle) override;
    void OnNoteJumpFulltext(std::wstring sVunGuid, std::wstring sLiterGuid, std::wstring sNoteGuid,
                            std::wstring sTitle) override;

    HWND Browser() const { return m_hBrowser; }
    const webpane_dll::tagBROWSER_CREATE_INFO& CreateInfo() const { return m_createInfo; }

private:
    friend LRESULT CALLBACK ObjectWndProc<CViewGlobalSearch>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Detach();

    HWND m_hWnd = nullptr;
    HWND m_hBrowser = nullptr;
    webpane_dll::tagBROWSER_CREATE_INFO m_createInfo;
    bool m_attached = false;
};

// The search page's address under a program folder (ending in a separator).
std::wstring GlobalSearchPageUrl(const std::wstring& programFolder);

}  // namespace View
