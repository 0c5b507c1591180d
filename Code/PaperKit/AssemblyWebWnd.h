#pragma once
// CAssemblyWebWnd: the organisation-assembly page of a record in the layer's WebBrowser
// control ("CAssemblyWebWnd" over "AtlAxWin140"), with the skin strip 900140 on its left whose
// control saves the shown page through the page clipper.
//
// Contract:
// - Create starts one thread that loads the assembly configuration (AssemblyConfig.h) into the
//   library's store, makes the strip (hidden) and the browser window, and returns the latter.
// - SetLiterature with the keys held does nothing. Otherwise the record is read; without a
//   knowledge id the page is "about:blank". With one, the assembly record is asked for (its
//   title becomes the page's) and the page is the detail address of the stored format with the
//   knowledge id and the signed-in account's user id (ZySysUser; no password is read or sent).
//   A format that is empty or not an http(s) address shows "about:blank".
// - After the top-level page completed, the elements of the configured ids and the div
//   elements whose class attribute equals a configured class (whole, case counts) are hidden;
//   the page's context menu is refused, and a right click on the window does nothing.
// - Move places the browser at (left + 30, top) over the rest of the rectangle and the strip
//   at the rectangle's top left; Show shows or hides both.
// - Saving hands the document shown to the page clipper once per strip event.
// User-interface thread only, but for the configuration thread, which touches only the files
// and the store.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Header/PaneWorks/UIFactory.h"
#include "Header/PaperKit/PaperKit.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Html/HtmlElements.h"
#include "Platform/Html/BrowserHostConnection.h"
#include "Platform/Html/WebBrowser.h"
#include "Platform/Window/WindowImpl.h"

namespace paperkit {

class CAssemblyWebWnd : public IAssemblyWnd,
                        public CWindowImpl<CAssemblyWebWnd>,
                        public vemo::platform::html::BrowserHostConnection<CAssemblyWebWnd> {
public:
    DECLARE_WND_SUPERCLASS(L"CAssemblyWebWnd", L"AtlAxWin140")

    BEGIN_MSG_MAP(CAssemblyWebWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    END_MSG_MAP()

    enum { kStripWindow = 900140 };

    CAssemblyWebWnd();
    ~CAssemblyWebWnd() override;
    CAssemblyWebWnd(const CAssemblyWebWnd&) = delete;
    CAssemblyWebWnd& operator=(const CAssemblyWebWnd&) = delete;

    HWND Create(HWND parent) override;
    void SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) override;
    int Move(const RECT* rect) override;
    BOOL Show(BOOL show) override;

    int OnStripEvent();
    void OnDocumentComplete(IDispatch* frame);

    // For the test host and tests.
    const std::wstring& NavigatedAddress() const { return m_navigated; }
    int CompletedPages() const { return m_completed; }
    std::wstring PageTitle() const;
    // "id ID" and "class NAME" of every element hidden on the page shown, in hiding order.
    const std::vector<std::wstring>& Hidden() const { return m_hidden; }
    const std::shared_ptr<Oru::IUIWindow>& Strip() const { return m_strip; }
    HWND StripWindow() const { return m_hStrip; }
    IWebBrowser2* Browser() const { return m_spBrowser; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void Navigate(const std::wstring& address);
    void HideElements();

    std::shared_ptr<Oru::IUIWindow> m_strip;
    HWND m_hStrip = nullptr;
    std::wstring m_vunGuid, m_literGuid;
    std::shared_ptr<SAssemblyInfo> m_assembly;
    std::wstring m_navigated;
    int m_completed = 0;
    std::vector<std::wstring> m_hidden;
};

}  // namespace paperkit
