/*
 * Keeps one shared IWebPane and answers its calls without a browser engine: browser windows are
 * plain Static controls, and download scripts go to a log file. In the other direction
 * RunPageCommand parses a page's JSON request, checks it in full and only then calls the host's
 * ICallback. One mutex, g_lock, guards the instance, the callback pointer and the log file; it is
 * not recursive, so the callback is called after the lock is released.
 */
#include "Header/WebPane/IWebPane.h"

#include <fstream>
#include <mutex>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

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

// Drops only the library's own reference: a caller that still holds one keeps the object alive,
// and the next Instance() makes another. The reset runs under g_lock, so a destructor started here
// must not take that lock.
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
    // No records give an empty string, which AddDownloadTask takes as nothing to do. A list
    // holding only null entries is not empty and gives [].
    if (records.empty()) return "";
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> json(text);
    auto field = [&](const char* name, const std::wstring& value) {
        json.Key(name);
        const std::string utf8 = vemo::text::WideToUtf8(value);
        // The length is passed so that a NUL inside the text is escaped instead of ending it.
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
    // The JSON writer escapes line breaks inside texts, so each script stays on one line; the lock
    // keeps lines from different threads apart.
    std::ofstream(vemo::platform::RootDir() + "/webpane.log", std::ios::app) << script << '\n';
}

void IWebPane::SetCallback(ICallback* callback) {
    std::lock_guard<std::mutex> lock(g_lock);
    m_callback = callback;
}

ICallback* IWebPane::DetachCallback() {
    std::lock_guard<std::mutex> lock(g_lock);
    ICallback* was = m_callback;
    m_callback = nullptr;
    return was;
}

HWND IWebPane::CreateBrowser(tagBROWSER_CREATE_INFO info) {
    if (!info.hParent || !IsWindow(info.hParent)) return nullptr;
    const std::wstring address = vemo::text::Utf8ToWide(info.sUrl);
    CXLOG_MSG(L"the retrieval page is not built here; a plain window stands for %s", address.c_str());
    // Edges become a size: {10, 20, 110, 70} makes a 100 by 50 window. As a child it is destroyed
    // with hParent.
    return CreateWindowExW(0, L"Static", address.c_str(), WS_CHILD | WS_VISIBLE, info.rect.left, info.rect.top,
                           info.rect.right - info.rect.left, info.rect.bottom - info.rect.top, info.hParent, nullptr,
                           nullptr, nullptr);
}

namespace {

using Json = rapidjson::Value;

// A text member of an object: "" when it is missing; false when it is no string or too long.
bool Text(const Json& object, const char* name, std::wstring& out) {
    out.clear();
    auto m = object.FindMember(name);
    if (m == object.MemberEnd() || m->value.IsNull()) return true;
    // The byte length is checked before converting, so an oversized text costs no conversion;
    // UTF-8 takes at most four bytes per character. The exact limit is then applied to the
    // converted length.
    if (!m->value.IsString() || m->value.GetStringLength() > IWebPane::kMaxPageText * 4) return false;
    out = vemo::text::Utf8ToWide(std::string(m->value.GetString(), m->value.GetStringLength()));
    return out.size() <= IWebPane::kMaxPageText;
}

// The record fields a page sends, by their names.
const std::pair<const char*, std::wstring SLiteratureInfo::*> kRecordFields[] = {
    {"sTitle", &SLiteratureInfo::sTitle},       {"sAuthors", &SLiteratureInfo::sAuthors},
    {"sSource", &SLiteratureInfo::sSource},     {"sYear", &SLiteratureInfo::sYear},
    {"sDOI", &SLiteratureInfo::sDOI},           {"sLink", &SLiteratureInfo::sLink},
    {"sKeyWord", &SLiteratureInfo::sKeyWord},   {"sSummary", &SLiteratureInfo::sSummary},
    {"sType", &SLiteratureInfo::sType},         {"sPubTime", &SLiteratureInfo::sPubTime},
    {"sVolume", &SLiteratureInfo::sVolume},     {"sPeriod", &SLiteratureInfo::sPeriod},
    {"sPage", &SLiteratureInfo::sPage},         {"sMedia", &SLiteratureInfo::sMedia},
    {"sISSN", &SLiteratureInfo::sISSN},         {"sETitle", &SLiteratureInfo::sETitle},
    {"sEAuthor", &SLiteratureInfo::sEAuthor},   {"sFileName", &SLiteratureInfo::sFileName},
    {"sPublisher", &SLiteratureInfo::sPublisher},
};

bool Four(const Json& object, const char* second, std::wstring (&out)[4]) {
    // Only the second name varies, so out holds sVunGuid, the member named by second, sLiterGuid
    // and sTitle, in that order.
    const char* names[4] = {"sVunGuid", second, "sLiterGuid", "sTitle"};
    if (!object.IsObject()) return false;
    for (int i = 0; i < 4; ++i)
        if (!Text(object, names[i], out[i])) return false;
    return true;
}

}  // namespace

// Returns 0 when the callback was called, -1 for a malformed request, -2 for an unknown command
// and -3 when no callback is set. The content is checked before the callback, so a bad request
// gives -1 in either case.
int IWebPane::RunPageCommand(const std::string& json, int* importResult) {
    if (json.size() > kMaxPageRequest) return -1;
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return -1;
    std::wstring command;
    if (!Text(doc, "command", command)) return -1;
    ICallback* callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        callback = m_callback;
    }
    if (command == L"import") {
        auto list = doc.FindMember("literatures");
        if (list == doc.MemberEnd() || !list->value.IsArray() || list->value.Size() > kMaxPageRecords) return -1;
        std::vector<std::shared_ptr<SLiteratureInfo>> records;
        for (const Json& item : list->value.GetArray()) {
            if (!item.IsObject()) return -1;
            auto r = std::make_shared<SLiteratureInfo>();
            // One bad field rejects the whole import, so the host is not given part of a list;
            // absent fields stay empty.
            for (const auto& [name, field] : kRecordFields)
                if (!Text(item, name, (*r).*field)) return -1;
            records.push_back(r);
        }
        int download = 0;
        // Missing counts as 0, but a JSON true or 1.5 is no int and rejects the whole request.
        if (auto d = doc.FindMember("bCefDownload"); d != doc.MemberEnd()) {
            if (!d->value.IsInt()) return -1;
            download = d->value.GetInt();
        }
        if (!callback) return -3;
        int result = 0;
        callback->OnLiteratureImport(records, download, result);
        if (importResult) *importResult = result;
        return 0;
    }
    const bool category = command == L"onLiteratureJumpCategory", fulltext = command == L"onLiteratureJumpFulltext";
    if (category || fulltext || command == L"onNoteJumpFulltext") {
        const bool note = !category && !fulltext;
        auto info = doc.FindMember(note ? "noteInfo" : "literatureInfo");
        // For a note, f is {sVunGuid, sNoteGuid, sLiterGuid, sTitle}, but OnNoteJumpFulltext takes
        // the literature before the note, hence f[0], f[2], f[1], f[3] below.
        std::wstring f[4];
        if (info == doc.MemberEnd() || !Four(info->value, note ? "sNoteGuid" : "sCategoryGuid", f)) return -1;
        if (!callback) return -3;
        if (category) callback->OnLiteratureJumpCategory(f[0], f[1], f[2], f[3]);
        else if (fulltext) callback->OnLiteratureJumpFulltext(f[0], f[1], f[2], f[3]);
        else callback->OnNoteJumpFulltext(f[0], f[2], f[1], f[3]);
        return 0;
    }
    return -2;
}

}  // namespace webpane_dll
