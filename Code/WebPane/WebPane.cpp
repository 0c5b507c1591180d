#include "Header/WebPane/IWebPane.h"

#include <fstream>
#include <mutex>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"

namespace webpane_dll {

namespace {
std::mutex g_lock;
std::shared_ptr<IWebPane> g_instance;
}  // namespace

std::shared_ptr<IWebPane> IWebPane::Instance() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_instance) g_instance = std::make_shared<IWebPane>();
    return g_instance;
}

void IWebPane::Free() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_instance) CXLOG_MSG(L"the retrieval browser's engine is released");
    g_instance.reset();
}

void IWebPane::CefInit(HINSTANCE, int show, int) {
    m_started = true;
    CXLOG_MSG(L"the retrieval browser's engine is not built here: nothing to start (show %d)", show);
}

int IWebPane::ReloadBrowser(HWND browser) {
    CXLOG_MSG(L"no browser window to reload (%p)", static_cast<void*>(browser));
    return 0;
}

std::string IWebPane::DownloadTaskJson(const std::vector<std::shared_ptr<SLiteratureInfo>>& records) {
    if (records.empty()) return "";
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> json(text);
    auto field = [&](const char* name, const std::wstring& value) {
        json.Key(name);
        const std::string utf8 = vemo::text::WideToUtf8(value);
        json.String(utf8.c_str(), static_cast<rapidjson::SizeType>(utf8.size()));
    };
    json.StartArray();
    for (const auto& r : records) {
        if (!r) continue;
        json.StartObject();
        field("sVunGuid", r->sVunGuid);
        field("sLiterGuid", r->sLiterGuid);
        field("sTitle", r->sTitle);
        field("sAuthors", r->sAuthors);
        field("sYear", r->sYear);
        field("sSource", r->sSource);
        field("sDOI", r->sDOI);
        field("sLink", r->sLink);
        json.EndObject();
    }
    json.EndArray();
    return text.GetString();
}

void IWebPane::AddDownloadTask(std::vector<std::shared_ptr<SLiteratureInfo>> records) {
    const std::string json = DownloadTaskJson(records);
    if (json.empty()) return;
    const std::string script = "addDownloadTask(" + json + ")";
    CXLOG_MSG(L"no retrieval page to run the script on: %s", vemo::text::Utf8ToWide(script).c_str());
    std::lock_guard<std::mutex> lock(g_lock);
    std::ofstream(vemo::platform::RootDir() + "/webpane.log", std::ios::app) << script << '\n';
}

}  // namespace webpane_dll
