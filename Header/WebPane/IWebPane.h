#pragma once
// webpane_dll::IWebPane: the retrieval browser's process-wide object (library WebPane).
//
// Contract:
// - The host calls every operation on its user-interface thread, which becomes the library's
//   main thread at CefInit; the pages' requests reach the host's ICallback on that thread too.
// - CefInit starts the browser engine once (answers 0; it never is a sub-process here). With
//   " -no_load_cef" on the process's command line nothing starts: CreateBrowser answers null
//   and ReloadBrowser 0. After CefRelease nothing starts again.
// - CreateBrowser makes a root window, a visible child of the parent at the rectangle, that
//   holds one browser on the URL (empty: the start URL of the "url" switch or the built-in
//   one) and answers its handle; null before CefInit, for a parent that is no window or a URL
//   longer than 2 MB. The first root window of the process is the page window: scripts and
//   downloads of the program go to it (AddDownloadTask).
// - ReloadBrowser(null) reloads every browser (1; 0 before CefInit); with a handle, 1 when it
//   names a root window that still has its browser.
// - SetCallback and DetachCallback work in every state. The callback is one per process;
//   DetachCallback waits until a page request that is using the callback has left it, so a
//   host that detaches and then destroys its callback object is never called afterwards.

#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/Window/WindowTypes.h"

#define WEBPANE_API __attribute__((visibility("default")))

namespace webpane_dll {

// The creation record of a browser: parent, start URL (narrow), position in the parent's
// client area, and the root window made for it (output).
struct WEBPANE_API tagBROWSER_CREATE_INFO {
    HWND hParentWnd = nullptr;
    std::string sUrl;
    RECT rcWindow{};
    HWND hBrowserWnd = nullptr;
};

// The host's answers to the page's requests; every operation does nothing unless overridden.
class WEBPANE_API ICallback {
public:
    // "import": the records of the page's array "literatures"; result tells whether the browser
    // is to fetch their full texts itself.
    virtual void OnLiteratureImport(std::vector<std::shared_ptr<SLiteratureInfo>>& records, int bCefDownload,
                                    int& result) {
        (void)records, (void)bCefDownload, (void)result;
    }
    // "onLiteratureJumpCategory" and "onLiteratureJumpFulltext": the page's "literatureInfo".
    virtual void OnLiteratureJumpCategory(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                          std::wstring sTitle) {
        (void)sVunGuid, (void)sCategoryGuid, (void)sLiterGuid, (void)sTitle;
    }
    virtual void OnLiteratureJumpFulltext(std::wstring sVunGuid, std::wstring sCategoryGuid, std::wstring sLiterGuid,
                                          std::wstring sTitle) {
        (void)sVunGuid, (void)sCategoryGuid, (void)sLiterGuid, (void)sTitle;
    }
    // "onNoteJumpFulltext": the page's "noteInfo".
    virtual void OnNoteJumpFulltext(std::wstring sVunGuid, std::wstring sLiterGuid, std::wstring sNoteGuid,
                                    std::wstring sTitle) {
        (void)sVunGuid, (void)sLiterGuid, (void)sNoteGuid, (void)sTitle;
    }

protected:
    ~ICallback() = default;
};

class WEBPANE_API IWebPane {
public:
    // The process-wide object, made on the first call (again after Free).
    static std::shared_ptr<IWebPane> Instance();
    // Drops the library's own reference.
    static void Free();

    virtual int CefInit(HINSTANCE instance, int show, tagBROWSER_CREATE_INFO* create) = 0;
    virtual void CefRelease() = 0;
    virtual void SetCallback(ICallback* callback) = 0;
    virtual ICallback* DetachCallback() = 0;
    virtual HWND CreateBrowser(HWND parent, RECT rect, std::string url) = 0;
    virtual void CloseAllBrowsers() = 0;
    virtual int ReloadBrowser(HWND browser) = 0;
    virtual void AddDownloadTask(const std::vector<std::shared_ptr<SLiteratureInfo>>& records) = 0;

protected:
    IWebPane() = default;
    IWebPane(const IWebPane&) = default;
    IWebPane(IWebPane&&) = default;
    IWebPane& operator=(const IWebPane&) = default;
    IWebPane& operator=(IWebPane&&) = default;
    ~IWebPane() = default;
};

}  // namespace webpane_dll

// The library's check export: 119.
extern "C" WEBPANE_API int dll_test();
