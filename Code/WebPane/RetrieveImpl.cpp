#include "Code/WebPane/RetrieveImpl.h"

#include <fstream>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Code/WebPane/HostCallback.h"
#include "Code/WebPane/MainContext.h"
#include "Code/WebPane/MainMessageLoop.h"
#include "Code/WebPane/PageArchive.h"
#include "Code/WebPane/RootWindowManager.h"
#include "Common/Log/CxLog.h"
#include "Common/Log/DetailLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Firewall/Firewall.h"
#include "Platform/System/Process.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace webpane {
namespace {

std::shared_ptr<CRetrieveImpl> g_instance;

std::wstring LogFilePath() {
    wchar_t roaming[MAX_PATH * 4] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, roaming);
    return std::wstring(roaming) + L"/Ostar/Vemo Lumio/log/cef_debug.log";
}

}  // namespace

int AddFirewallException(const std::wstring& path, const std::wstring& name) {
    namespace fw = vemo::platform::firewall;
    if (!fw::IsApplicationAuthorized(path)) {
        const HRESULT hr = fw::AddAuthorizedApplication(path, name);
        if (FAILED(hr)) std::printf("adding the authorised application failed: 0x%08x\n", static_cast<unsigned>(hr));
    }
    return 0;
}

CRetrieveImpl::CRetrieveImpl() = default;

CRetrieveImpl::~CRetrieveImpl() {
    if (m_context && m_context->GetRootWindowManager()) m_context->GetRootWindowManager()->CloseAllWindows(false);
    CefRelease();
    m_browsers.clear();
}

int CRetrieveImpl::CefInit(HINSTANCE, int show, webpane_dll::tagBROWSER_CREATE_INFO* create) {
    const std::string narrow = vemo::text::WideToUtf8(GetCommandLineW());
    if (narrow.find(" -no_load_cef") != std::string::npos || m_initialized || m_released) return 0;
    VEMO_DETAIL_AT(L"RetrieveImpl", L"CRetrieveImpl::CefInit", 0, L"CefInit() begin");

    const std::wstring module = vemo::platform::ModuleOfAddress(reinterpret_cast<const void*>(&dll_test));
    size_t cut = module.find_last_of(L"\\");
    if (cut == std::wstring::npos) cut = module.find_last_of(L"/");
    AddFirewallException(module, cut == std::wstring::npos ? module : module.substr(cut + 1));

    auto line = client::CommandLine::Global();
    client::ClientAppBrowser::OnBeforeCommandLineProcessing("", *line);
    // This process is never one of the engine's sub-processes: the engine starts its own.
    m_context = std::make_unique<client::MainContextImpl>(line, false);

    vemo::platform::browser::EngineSettings settings;
    m_context->PopulateSettings(settings);
    if (::vemo::log::DetailWanted()) settings.logFile = LogFilePath();

    m_loop = std::make_unique<client::MainMessageLoopMultithreadedWtl>(GetCommandLineW(), show);
    // The retrieval pages come from the page archive (lumio://pages/lumio_html/...).
    vemo::platform::browser::RegisterScheme("lumio", [](const std::string& url, std::string& bytes, std::string& mime) {
        return ProvideArchiveResource(url, bytes, mime);
    });
    if (!m_context->Initialize(settings))
        ::CxLog::WriteTextNoThrow(L"RetrieveImpl", L"CRetrieveImpl::CefInit", 0, CXLOG_LEVEL_MESSAGE,
                                L"m_context->Initialize false");

    if (create) create->hBrowserWnd = MakeRootWindow(create->hParentWnd, create->rcWindow, create->sUrl);
    const int rc = m_loop->Run();
    m_initialized = true;
    VEMO_DETAIL_AT(L"RetrieveImpl", L"CRetrieveImpl::CefInit", 0, L"CefInit() finish");
    return rc;
}

HWND CRetrieveImpl::MakeRootWindow(HWND parent, const RECT& rect, const std::string& url) {
    client::RootWindowManager* manager = m_context ? m_context->GetRootWindowManager() : nullptr;
    if (!manager || !parent || !IsWindow(parent) || url.size() > vemo::platform::browser::kMaxUrlBytes) return nullptr;
    client::RootWindow::SetCreationParent(parent);
    auto window = manager->CreateRootWindow(RECT{rect.left, rect.top, rect.right, rect.bottom}, url);
    client::RootWindow::SetCreationParent(nullptr);
    if (!window || !window->GetWindowHandle()) return nullptr;
    m_browsers[window->GetWindowHandle()] = window;
    return window->GetWindowHandle();
}

void CRetrieveImpl::CefRelease() {
    if (!m_initialized) return;
    VEMO_DETAIL_AT(L"RetrieveImpl", L"CRetrieveImpl::CefRelease", 0, L"CefRelease() begin");
    m_context->DestroyRootWindowManager();
    vemo::platform::browser::StopEngine();
    m_context->MarkShutDown();
    m_loop.reset();
    m_context.reset();
    m_initialized = false;
    m_released = true;
    VEMO_DETAIL_AT(L"RetrieveImpl", L"CRetrieveImpl::CefRelease", 0, L"CefRelease() finish");
}

void CRetrieveImpl::SetCallback(webpane_dll::ICallback* callback) { SetHostCallback(callback); }

webpane_dll::ICallback* CRetrieveImpl::DetachCallback() { return DetachHostCallback(); }

HWND CRetrieveImpl::CreateBrowser(HWND parent, RECT rect, std::string url) {
    if (!m_initialized) return nullptr;
    return MakeRootWindow(parent, rect, url);
}

void CRetrieveImpl::CloseAllBrowsers() {
    if (m_initialized && m_context && m_context->GetRootWindowManager())
        m_context->GetRootWindowManager()->CloseAllWindows(false);
}

int CRetrieveImpl::ReloadBrowser(HWND browser) {
    if (!m_initialized) return 0;
    if (!browser) {
        for (auto& [h, w] : m_browsers)
            if (auto view = w->GetBrowser()) view->Reload();
        return 1;
    }
    if (!IsWindow(browser)) return 0;
    auto it = m_browsers.find(browser);
    if (it == m_browsers.end()) return 0;
    auto view = it->second->GetBrowser();
    if (!view) return 0;
    view->Reload();
    return 1;
}

void CRetrieveImpl::AddDownloadTask(const std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    RunPageScript("addDownloadTask(" + BuildLiteratureJson(records) + ")");
}

void RunPageScript(const std::string& script) {
    auto run = [script] {
        auto page = client::RootWindow::PageWindow();
        if (auto view = page ? page->GetBrowser() : nullptr) return view->RunScript(script);
        CXLOG_MSG(L"no page window for a script of %d bytes", static_cast<int>(script.size()));
        static std::mutex lock;
        std::lock_guard<std::mutex> g(lock);
        std::ofstream(vemo::platform::RootDir() + "/webpane.log", std::ios::app) << script << '\n';
    };
    if (client::MainMessageLoop* loop = client::MainMessageLoop::Get()) loop->RunOrPost(run);
    else run();
}

std::string BuildLiteratureJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    static const std::pair<const char*, std::wstring SLiteratureInfo::*> kMembers[] = {
        {"sVunGuid", &SLiteratureInfo::sVunGuid},       {"sLiterGuid", &SLiteratureInfo::sLiterGuid},
        {"sImportant", &SLiteratureInfo::sImportant},   {"sTitle", &SLiteratureInfo::sTitle},
        {"sAuthors", &SLiteratureInfo::sAuthors},       {"sSource", &SLiteratureInfo::sSource},
        {"sStyle", &SLiteratureInfo::sStyle},           {"sType", &SLiteratureInfo::sType},
        {"sSummary", &SLiteratureInfo::sSummary},       {"sDOI", &SLiteratureInfo::sDOI},
        {"sVolume", &SLiteratureInfo::sVolume},         {"sISSN", &SLiteratureInfo::sISSN},
        {"sPublisher", &SLiteratureInfo::sPublisher},   {"sPubLocate", &SLiteratureInfo::sPubLocate},
        {"sPubTime", &SLiteratureInfo::sPubTime},       {"sYear", &SLiteratureInfo::sYear},
        {"sPath", &SLiteratureInfo::sPath},             {"sLink", &SLiteratureInfo::sLink},
        {"sModifiedDate", &SLiteratureInfo::sModifiedDate}, {"sReferenceNum", &SLiteratureInfo::sReferenceNum},
    };
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> json(text);
    json.StartArray();
    for (const auto& r : records) {
        if (!r) continue;
        json.StartObject();
        for (const auto& [name, field] : kMembers) {
            json.Key(name);
            const std::string utf8 = vemo::text::WideToUtf8((*r).*field);
            json.String(utf8.c_str(), static_cast<rapidjson::SizeType>(utf8.size()));
        }
        json.EndObject();
    }
    json.EndArray();
    return text.GetString();
}

}  // namespace webpane

namespace webpane_dll {

std::shared_ptr<IWebPane> IWebPane::Instance() {
    if (!webpane::g_instance) webpane::g_instance = std::make_shared<webpane::CRetrieveImpl>();
    return webpane::g_instance;
}

void IWebPane::Free() { webpane::g_instance.reset(); }

}  // namespace webpane_dll

extern "C" int dll_test() { return 119; }
