#include "Code/CloudGate/Services/OperationCollect.h"

#include <curl/curl.h>

#include "Code/CloudGate/Resources/AppRegistry.h"
#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Net/Adapters.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

size_t DiscardWrite(char* /*data*/, size_t size, size_t count, void* /*worker*/) { return size * count; }

}  // namespace

OperationCollectWork::OperationCollectWork() {
    InitCurl();
    GetMacAddress(m_mac);
    m_version = L"3.3.0.0";
    SetRegistryAppNames(L"Ostar", L"Vemo Lumio");
}

OperationCollectWork::~OperationCollectWork() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

BOOL OperationCollectWork::Initialize(void*) { return TRUE; }

void OperationCollectWork::Execute(RequestType request, void*, OVERLAPPED*) {
    if (!request) return;
    SendRecord(*request);
    delete request;
}

void OperationCollectWork::Terminate(void*) {}

int OperationCollectWork::InitCurl() {
    CURL* curl = curl_easy_init();
    m_curl = curl;
    if (!curl) return 1;
    // The address is read once: a worker keeps the one it started with.
    std::string url = vemo::text::WideToAnsi(CGlobalRes::Instance().GetHostBookValue(L"PelagoAction"));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    return 1;
}

int OperationCollectWork::GetMacAddress(std::wstring& mac) {
    for (const auto& a : vemo::platform::net::ListAdapters()) {
        bool qualifies = a.description.find("PCI") != std::string::npos || a.type == MIB_IF_TYPE_ETHERNET ||
                         a.type == IF_TYPE_IEEE80211;
        if (!qualifies || a.address.size() < 6) continue;
        mac = vemo::text::FormatW(L"%02X-%02X-%02X-%02X-%02X-%02X", a.address[0], a.address[1], a.address[2],
                                  a.address[3], a.address[4], a.address[5]);
        return 1;
    }
    return 1;
}

std::string OperationCollectWork::BuildRecord(const std::wstring& version, const std::wstring& mac,
                                              const std::wstring& user, const SOperationTask& task) {
    // The service reads the values as they stand (no percent-encoding).
    std::wstring record = vemo::text::FormatW(L"V=%s&M=%s&u=%s&opr=%d&obj=%s", version.c_str(), mac.c_str(),
                                              user.c_str(), task.opr, task.obj.c_str());
    return vemo::text::WideToUtf8(record);
}

int OperationCollectWork::SendRecord(const SOperationTask& task) {
    auto* curl = static_cast<CURL*>(m_curl);
    if (!curl) return 1;
    std::string body = BuildRecord(m_version, m_mac, UsageRecordUser(), task);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_perform(curl);  // the outcome is not looked at
    return 1;
}

std::wstring ReadDownloadUserName(const std::wstring& loginName) { return GetDownUserName(loginName); }

std::wstring UsageRecordUser() {
    std::wstring user = GetSyncroName();
    if (user.empty()) user = ReadDownloadUserName(L"");
    return user;
}

OperationCollect::OperationCollect() { SetRegistryAppNames(L"Ostar", L"Vemo Lumio"); }

OperationCollect::~OperationCollect() {
    if (m_started) m_pool.Shutdown(ATLS_DEFAULT_THREADPOOLSHUTDOWNTIMEOUT);
}

BOOL OperationCollect::Start() {
    if (m_started) return TRUE;
    m_started = SUCCEEDED(m_pool.Initialize(nullptr, 1));
    return TRUE;
}

void OperationCollect::AddOperation(int operation, const std::wstring& object) {
    auto* task = new SOperationTask;
    task->opr = operation;
    task->obj = object;
    AddTask(task);
}

int OperationCollect::AddTask(SOperationTask* task) {
    if (!task) return 1;
    if (!m_started || !m_pool.QueueRequest(task)) delete task;
    return 1;
}
