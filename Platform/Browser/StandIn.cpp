// The script-less stand-in: pages fetched by the facility itself and drawn as their title
// and text on the background colour.
#include <curl/curl.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "Platform/Browser/Internal.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace vemo::platform::browser::detail {
namespace {

struct Fetched {
    bool ok = false;
    int code = 0;
    std::string error;
    std::string bytes;
    std::string mime;
    std::string finalUrl;
    std::string requestedUrl;  // before redirects
    long status = 0;           // the HTTP status (0: no HTTP answer)
    std::string disposition;  // the Content-Disposition header
};

// One fetch, shared by its worker and the view: the view gives up on it by setting `cancel`.
struct Fetch {
    std::atomic<bool> cancel{false};
    bool download = false;  // fetched for a download, not a page
    HWND target = nullptr;
    unsigned number = 0;
    std::mutex lock;
    Fetched result;
};

bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

void LockShare(CURL*, curl_lock_data, curl_lock_access, void* m) { static_cast<std::mutex*>(m)->lock(); }
void UnlockShare(CURL*, curl_lock_data, void* m) { static_cast<std::mutex*>(m)->unlock(); }

// The cookies of one request context, shared by its fetches (which may outlive it).
struct Share {
    Share() {
        CurlReady();
        share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &LockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
        curl_share_setopt(share, CURLSHOPT_USERDATA, &lock);
    }
    ~Share() { curl_share_cleanup(share); }
    CURLSH* share = nullptr;
    std::mutex lock;
};

std::shared_ptr<Share> ShareOf(ContextImpl& c) {
    std::lock_guard<std::mutex> g(c.lock);
    if (!c.share) c.share = std::make_shared<Share>();
    return std::static_pointer_cast<Share>(c.share);
}

std::string PercentDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

size_t Collect(char* data, size_t size, size_t n, void* out) {
    auto* f = static_cast<std::pair<Fetch*, std::string*>*>(out);
    if (f->first->cancel) return 0;
    f->second->append(data, size * n);
    return size * n;
}

size_t Header(char* data, size_t size, size_t n, void* out) {
    std::string line(data, size * n);
    std::string lower = line.substr(0, 20);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("content-disposition:", 0) == 0) {
        line = line.substr(20);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        *static_cast<std::string*>(out) = line;
    }
    return size * n;
}

int Progress(void* fetch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Fetch*>(fetch)->cancel ? 1 : 0;
}

Fetched FetchHttp(const std::string& url, Fetch& fetch, const std::shared_ptr<Share>& share) {
    Fetched r;
    r.requestedUrl = url;
    if (!CurlReady()) {
        r.code = kErrorFailed;
        return r;
    }
    CURL* curl = curl_easy_init();
    std::pair<Fetch*, std::string*> sink{&fetch, &r.bytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 15000L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (share) curl_easy_setopt(curl, CURLOPT_SHARE, share->share);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &r.disposition);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &fetch);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/5.0 (X11; Linux x86_64) VemoBrowser/1.0");
    const CURLcode rc = curl_easy_perform(curl);
    char* type = nullptr;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
    if (type) r.mime = type;
    char* final = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &final);
    r.finalUrl = final ? final : url;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK) {
        r.ok = true;
    } else {
        r.error = curl_easy_strerror(rc);
        r.code = rc == CURLE_ABORTED_BY_CALLBACK || rc == CURLE_WRITE_ERROR ? kErrorCancelled
                 : rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ? kErrorConnection
                 : rc == CURLE_OPERATION_TIMEDOUT                                  ? kErrorTimedOut
                 : rc == CURLE_PEER_FAILED_VERIFICATION                            ? kErrorCertificate
                                                                                   : kErrorFailed;
    }
    return r;
}

Fetched FetchUrl(const std::string& url, Fetch& fetch, const std::shared_ptr<Share>& share) {
    Fetched r;
    r.finalUrl = url;
    r.requestedUrl = url;
    const std::string scheme = SchemeOf(url);
    if (url == "about:blank") {
        r.ok = true;
    } else if (SchemeProvider provide = ProviderFor(url)) {
        r.ok = provide(url, r.bytes, r.mime);
        if (!r.ok) r.code = kErrorFailed;
    } else if (scheme == "file") {
        std::string path = url.substr(5);
        if (path.rfind("//", 0) == 0) {
            const size_t slash = path.find('/', 2);
            path = slash == std::string::npos ? "/" : path.substr(slash);
        }
        path = PercentDecode(path.substr(0, path.find_first_of("?#")));
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            r.bytes = s.str();
            r.ok = true;
        } else {
            r.code = kErrorFailed;
            r.error = "the file cannot be read";
        }
    } else if (scheme == "http" || scheme == "https") {
        return FetchHttp(url, fetch, share);
    } else {
        r.code = kErrorUnknownProtocol;
        r.error = "no handler for the URL's scheme";
    }
    return r;
}

// The file name a response suggests: Content-Disposition's filename, else the URL's last part.
std::string SuggestedName(const Fetched& r) {
    const size_t f = r.disposition.find("filename=");
    std::string name;
    if (f != std::string::npos) {
        name = r.disposition.substr(f + 9);
        name = name.substr(0, name.find(';'));
        if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.find('"', 1) - 1);
    } else {
        std::string path = r.finalUrl.substr(0, r.finalUrl.find_first_of("?#"));
        name = path.substr(path.find_last_of('/') + 1);
    }
    // Only the base name: a name never leaves the folder it is saved to.
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    return name.empty() || name == "." || name == ".." ? "download" : name;
}

// Whether the stand-in shows a response as a page (else it becomes a download).
bool Shown(const Fetched& r) {
    std::string d = r.disposition;
    for (char& c : d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (d.find("attachment") != std::string::npos) return false;
    const std::string& m = r.mime;
    return m.empty() || m.rfind("text/", 0) == 0 || m.find("html") != std::string::npos ||
           m.find("xml") != std::string::npos || m.rfind("image/", 0) == 0 || m.rfind("application/pdf", 0) == 0;
}

int NextDownloadId() {
    static std::atomic<int> n{0};
    return ++n;
}

class StandInView final : public ViewBase {
public:
    using ViewBase::ViewBase;
    ~StandInView() override { CancelFetch(); }

    bool Load(const std::string& url) override {
        if (m_closed || url.size() > kMaxUrlBytes) return false;
        std::string target = url.empty() ? "about:blank" : url;
        if (Handler* h = H(); h && h->OnBeforeNavigate(*this, target) && target.empty()) return false;
        Begin(target);
        return true;
    }
    void Reload() override {
        if (!m_closed) Begin(m_url.empty() ? "about:blank" : m_url);
    }
    void Stop() override {
        if (!m_fetch) return;
        CancelFetch();
        SetLoading(false);
        if (Handler* h = H()) h->OnLoadError(*this, kErrorCancelled, m_url, "the load was stopped");
    }
    void Focus() override {
        if (m_window) SetFocus(m_window);
    }
    void RunScript(const std::string& script) override {
        if (m_closed) return;
        vemo::platform::window::TraceUiLine({L"browser-script", vemo::text::Utf8ToWide(script)});
    }
    void ShowHtml(const std::string& html, const std::string& url) override {
        if (m_closed) return;
        CancelFetch();
        Show(html, url);
        SetLoading(false);
    }
    void StartDownload(const std::string& url) override {
        if (m_closed || url.size() > kMaxUrlBytes) return;
        auto fetch = std::make_shared<Fetch>();
        fetch->target = m_window;
        fetch->number = ++m_loads;
        fetch->download = true;
        m_downloads.push_back(fetch);
        Run(fetch, url);
    }
    void DeliverQueryForTests(const std::string& request, std::function<void(bool, int, const std::string&)> answer,
                              const std::string& frameUrl = "") override {
        if (m_closed) return;
        auto q = std::make_shared<QueryImpl>(++m_queries, request, frameUrl.empty() ? m_url : frameUrl, true, false,
                                             std::move(answer));
        if (Handler* h = H()) h->OnQuery(*this, std::move(q));
    }
    bool HasSelection() const override { return !m_selectionHtml.empty() || !m_selectionText.empty(); }
    std::wstring SelectionHtml() const override { return m_selectionHtml; }
    std::wstring SelectionText() const override { return m_selectionText; }
    bool SelectElementContent(const std::string& id) override {
        if (m_closed || m_page.empty()) return false;
        CHtmlDocument doc;
        if (!doc.writeUtf8(m_page)) return false;
        const std::wstring wanted = vemo::text::Utf8ToWide(id);
        for (const CHtmlElement& e : doc.documentElement().all())
            if (e.id() == wanted) {
                m_selectionHtml = e.innerHTML();
                m_selectionText = e.innerText();
                if (Handler* h = H()) h->OnSelectionChanged(*this);
                return true;
            }
        return false;
    }
    void EndRendererForTests() override {
        if (Handler* h = H()) h->OnRendererGone(*this);
    }

    void AskToClose() override {
        Handler* h = H();
        if (h && !h->OnCloseRequested(*this)) return;
        PostMessageW(m_window, kViewClose, 0, 0);  // as engines do: the close comes later
    }

    void Paint(HDC dc) override {
        RECT rc{};
        GetClientRect(m_window, &rc);
        HBRUSH back = CreateSolidBrush(ToColorRef(TheEngine().settings.background));
        FillRect(dc, &rc, back);
        DeleteObject(back);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT area{rc.left + 8, rc.top + 8, rc.right - 8, rc.bottom};
        if (!m_title.empty()) {
            HFONT big = CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
            HGDIOBJ old = SelectObject(dc, big);
            RECT t = area;
            DrawTextW(dc, m_title.c_str(), static_cast<int>(m_title.size()), &t,
                      DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            DrawTextW(dc, m_title.c_str(), static_cast<int>(m_title.size()), &area,
                      DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
            area.top = t.bottom + 12;
            SelectObject(dc, old);
            DeleteObject(big);
        }
        HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"宋体");
        HGDIOBJ old = SelectObject(dc, font);
        DrawTextW(dc, m_text.c_str(), static_cast<int>(m_text.size()), &area,
                  DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(font);
    }

    LRESULT Message(UINT msg, WPARAM wp, LPARAM lp) override {
        switch (msg) {
            case kViewLoaded:
                Loaded(static_cast<unsigned>(wp));
                return 0;
            case WM_KEYDOWN:
            case WM_KEYUP:
                if (Handler* h = H()) h->OnKey(*this, static_cast<int>(wp), msg == WM_KEYDOWN, false);
                return 0;
            case WM_RBUTTONUP: {
                Handler* h = H();
                if (h && h->OnContextMenu(*this)) return 0;
                POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                ClientToScreen(m_window, &pt);
                ShowPageMenu(*this, pt);
                return 0;
            }
            case WM_LBUTTONDOWN:
                SetFocus(m_window);
                return 0;
            default:
                return ViewBase::Message(msg, wp, lp);
        }
    }

    void Start() {
        std::string url = m_url.empty() ? "about:blank" : m_url;
        m_url.clear();
        if (Handler* h = H(); h && h->OnBeforeNavigate(*this, url) && url.empty()) url = "about:blank";
        Begin(url);
    }

private:
    void CancelFetch() {
        if (m_fetch) m_fetch->cancel = true;
        m_fetch.reset();
    }
    void Release() override {
        CancelFetch();
        for (auto& d : m_downloads) d->cancel = true;
        m_downloads.clear();
    }

    void Begin(const std::string& url) {
        if (m_fetch) {
            CancelFetch();
            if (Handler* h = H()) h->OnLoadError(*this, kErrorCancelled, m_url, "replaced by another load");
        }
        SetAddress(url);
        SetLoading(true);
        auto fetch = std::make_shared<Fetch>();
        fetch->target = m_window;
        fetch->number = ++m_loads;
        m_fetch = fetch;
        Run(fetch, url);
    }

    void Run(const std::shared_ptr<Fetch>& fetch, const std::string& url) {
        std::shared_ptr<Share> share = ShareOf(static_cast<ContextImpl&>(*m_context));
        std::thread([fetch, url, share] {
            Fetched r = FetchUrl(url, *fetch, share);
            if (fetch->cancel) return;
            {
                std::lock_guard<std::mutex> g(fetch->lock);
                fetch->result = std::move(r);
            }
            PostMessageW(fetch->target, kViewLoaded, fetch->number, 0);
        }).detach();
    }

    void Loaded(unsigned number) {
        for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it)
            if ((*it)->number == number) {
                auto fetch = *it;
                m_downloads.erase(it);
                Fetched r;
                {
                    std::lock_guard<std::mutex> g(fetch->lock);
                    r = std::move(fetch->result);
                }
                return Downloaded(r);
            }
        if (!m_fetch || m_fetch->number != number) return;
        auto fetch = std::move(m_fetch);
        Fetched r;
        {
            std::lock_guard<std::mutex> g(fetch->lock);
            r = std::move(fetch->result);
        }
        if (!r.ok) {
            SetLoading(false);
            if (Handler* h = H()) h->OnLoadError(*this, r.code, m_url, r.error);
            return;
        }
        if (!Shown(r)) {
            // It became a download: the page stays as it was.
            SetLoading(false);
            if (Handler* h = H()) h->OnLoadError(*this, kErrorCancelled, r.finalUrl, "the response is a download");
            return Downloaded(r);
        }
        const bool markup = r.mime.empty() || r.mime.find("html") != std::string::npos;
        if (markup) {
            Show(r.bytes, r.finalUrl);
        } else {
            m_text = r.mime.rfind("text/", 0) == 0 ? vemo::text::Utf8ToWide(r.bytes) : L"";
            m_page.clear();
            m_selectionHtml.clear();
            m_selectionText.clear();
            SetAddress(r.finalUrl);
            SetTitle(L"");
            InvalidateRect(m_window, nullptr, FALSE);
        }
        SetLoading(false);
    }

    // A fetched download: the owner names its destination, then it is written there at once.
    void Downloaded(const Fetched& r) {
        Download d;
        d.id = NextDownloadId();
        d.url = r.finalUrl;
        d.originalUrl = r.requestedUrl.empty() ? r.finalUrl : r.requestedUrl;
        d.mimeType = r.mime.substr(0, r.mime.find(';'));
        d.suggestedName = SuggestedName(r);
        d.total = r.ok ? static_cast<int64_t>(r.bytes.size()) : -1;
        Handler* h = H();
        if (!h) return;
        d.destination = h->OnDownloadStarted(*this, d);
        if (d.destination.empty()) return;  // cancelled
        bool ok = r.ok && r.status < 400;  // as engines do, an error answer is no file
        if (ok) {
            std::ofstream out(vemo::text::WideToUtf8(d.destination), std::ios::binary | std::ios::trunc);
            out.write(r.bytes.data(), static_cast<std::streamsize>(r.bytes.size()));
            ok = static_cast<bool>(out);
            if (ok) {
                d.received = d.total;
                if ((h = H())) h->OnDownloadProgress(*this, d);
            }
        }
        if ((h = H())) h->OnDownloadFinished(*this, d, ok);
    }

    void Show(const std::string& html, const std::string& url) {
        m_page = html;
        m_selectionHtml.clear();
        m_selectionText.clear();
        CHtmlDocument doc;
        std::wstring title, text;
        if (doc.writeUtf8(html)) {
            const CHtmlElement body = doc.body();
            if (body.IsValid()) text = body.shownText();
            // The first <title> of the document (the body's "all" does not hold the head's).
            const size_t open = html.find("<title");
            const size_t start = open == std::string::npos ? open : html.find('>', open);
            const size_t end = start == std::string::npos ? start : html.find("</title", start);
            if (end != std::string::npos) {
                CHtmlDocument t;
                t.writeUtf8("<body>" + html.substr(start + 1, end - start - 1) + "</body>");
                title = t.body().IsValid() ? t.body().shownText() : L"";
            }
        }
        m_text = text;
        SetAddress(url);
        SetTitle(title);
        InvalidateRect(m_window, nullptr, FALSE);
    }

    std::shared_ptr<Fetch> m_fetch;
    std::vector<std::shared_ptr<Fetch>> m_downloads;
    unsigned m_loads = 0;
    int64_t m_queries = 0;
    std::wstring m_text;
    std::string m_page;  // the markup shown
    std::wstring m_selectionHtml, m_selectionText;
};

}  // namespace

std::shared_ptr<ViewBase> MakeStandInView(const ViewOptions& options, std::shared_ptr<RequestContext> context) {
    auto view = std::make_shared<StandInView>(options, std::move(context));
    if (!view->MakeWindow()) return nullptr;
    view->Start();
    return view;
}

}  // namespace vemo::platform::browser::detail
