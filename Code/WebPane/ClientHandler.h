#pragma once
// The client handler of one browser: how the library's browsers behave.
//
// - No context menu; the space key outside an editable field is consumed; drags carrying a
//   link are refused.
// - Links opened as a new tab (middle click, Ctrl+click) and pop-ups (target=_blank,
//   window.open) open as new root windows of the manager, with web security on and without
//   the query channel; a background tab (middle click) is not activated.
// - Navigations: a file: or http(s): URL that holds "lumio_html" goes to the page archive's
//   scheme ("lumio://pages/" and the URL from "lumio_html" on); URLs of schemes the engine
//   does not know are logged and not followed ("spotify:" ones silently), never handed to
//   another program; URLs over 2 MB are refused.
// - Load errors: a cancelled load (-3) leaves the page as it was; otherwise the page shows
//   "Page failed to load" with the address, the error's name and code. Certificate errors
//   show the certificate's facts and never proceed.
// - Permissions are denied (geolocation included). A renderer that ends is reloaded once on
//   the start URL (when the page had left it), later ends are only logged.
// - Page queries: "Prompt." requests are answered empty; the others of the page window go to
//   the responder set with SetQueryResponder, or else to the page bridge (PageBridge.h); other
//   windows' fail with -1 "The query has been canceled".
// - Downloads of the page window go to the download manager (DownloadManager.h); the other
//   windows' are not taken: each is cancelled and logged.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Browser/Browser.h"

namespace client {

class ClientHandler final : public vemo::platform::browser::Handler {
public:
    class Delegate {
    public:
        virtual void OnBrowserTitle(const std::wstring& title) = 0;
        virtual void OnBrowserWindowDestroyed() = 0;

    protected:
        ~Delegate() = default;
    };
    // Answers a page query of the page window; runs on the main thread.
    using QueryResponder = std::function<void(vemo::platform::browser::View&, std::shared_ptr<vemo::platform::browser::Query>)>;
    static void SetQueryResponder(QueryResponder responder);

    ClientHandler(Delegate* delegate, std::string startUrl, bool pageWindow);
    void Detach() { m_delegate = nullptr; }

    // The error page of a failed load.
    static std::string ErrorPage(const std::string& url, int code, const std::string& text);
    static std::string CertificatePage(const std::string& url, const vemo::platform::browser::CertificateInfo& info);
    // The archive's URL for a start or navigation URL (the URL itself when it is none).
    static std::string ArchiveUrl(const std::string& url);
    static const char* ErrorName(int code);

    void OnTitle(vemo::platform::browser::View&, const std::wstring& title) override;
    bool OnBeforeNavigate(vemo::platform::browser::View&, std::string& url) override;
    bool OnNewWindow(vemo::platform::browser::View&, const std::string& url, vemo::platform::browser::Disposition) override;
    bool OnContextMenu(vemo::platform::browser::View&) override { return true; }
    bool OnKey(vemo::platform::browser::View&, int vk, bool down, bool editableFocused) override;
    bool OnDragEnter(vemo::platform::browser::View&, bool link) override { return link; }
    void OnLoadError(vemo::platform::browser::View&, int code, const std::string& url, const std::string& text) override;
    void OnCertificateError(vemo::platform::browser::View&, const std::string& url,
                            const vemo::platform::browser::CertificateInfo& info) override;
    void OnRendererGone(vemo::platform::browser::View&) override;
    bool OnPermission(vemo::platform::browser::View&, const std::string& kind) override;
    void OnQuery(vemo::platform::browser::View&, std::shared_ptr<vemo::platform::browser::Query> query) override;
    void OnClosed(vemo::platform::browser::View&) override;
    std::wstring OnDownloadStarted(vemo::platform::browser::View&, const vemo::platform::browser::Download&) override;
    void OnDownloadProgress(vemo::platform::browser::View&, const vemo::platform::browser::Download&) override;
    void OnDownloadFinished(vemo::platform::browser::View&, const vemo::platform::browser::Download&, bool ok) override;

private:
    Delegate* m_delegate;
    std::string m_startUrl;
    bool m_page;
    bool m_reloadedAfterCrash = false;
};

}  // namespace client
