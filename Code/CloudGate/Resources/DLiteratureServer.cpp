// The downloaded-file metadata service: registry, pool worker and the query-service client.
#include "Code/CloudGate/Resources/DLiteratureServer.h"

#include <curl/curl.h>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

// The query service's XML namespace and the token of its queries.
const wchar_t kServiceNamespace[] = L"http://tempuri.org/";
const wchar_t kQueryToken[] = L"127.0.0.1";
constexpr int32_t kCancelled = 1005;

size_t CollectReply(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

std::wstring EscapeXml(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size() + 16);
    for (wchar_t c : s) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// A file name inside the double quotes of the query's condition: a double quote is doubled,
// so that it cannot end the quoted text.
std::wstring QuoteQueryValue(const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s) {
        out.push_back(c);
        if (c == L'"') out.push_back(L'"');
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Url_QueryService

Url_QueryService::Url_QueryService() { Init(); }

Url_QueryService::~Url_QueryService() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

bool Url_QueryService::Init() {
    if (!m_curl) m_curl = curl_easy_init();
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return true;
    std::string url = vemo::text::WideToAnsi(CGlobalRes::Instance().GetHostBookValue(L"PelagoQueryService"));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (m_headers) curl_slist_free_all(static_cast<curl_slist*>(m_headers));
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    std::string action = "SOAPAction: \"" + vemo::text::WideToUtf8(kServiceNamespace) + "IQueryService/Execute\"";
    headers = curl_slist_append(headers, action.c_str());
    m_headers = headers;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_reply);
    curl_easy_setopt(curl, CURLOPT_USERAGENT,
                     "Mozilla/4.0 (compatible; MSIE 6.0; MS Web Services Client Protocol 4.0.30319.18063)");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    return true;
}

std::string Url_QueryService::BuildEnvelope(const std::wstring& fileName) {
    std::wstring query = L"<superlink><authorize><account>学术搜索</account><token>";
    query += kQueryToken;
    query += L"</token><platform>scholar</platform></authorize><action>Query</action><data><databases></databases>"
             L"<where>";
    query += EscapeXml(L"filename=\"" + QuoteQueryValue(fileName) + L"\"");
    query += L"</where><orderby>相关度</orderby><start>0</start><pagesize>20</pagesize><unicode>true</unicode>"
             L"<redmark>false</redmark></data></superlink>";
    std::wstring doc =
        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        L"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        L"<soap:Body><Execute xmlns=\"";
    doc += kServiceNamespace;
    doc += L"\"><data>";
    doc += EscapeXml(query);
    doc += L"</data></Execute></soap:Body></soap:Envelope>";
    return vemo::text::WideToUtf8(doc);
}

bool Url_QueryService::QueryFileNames(const std::shared_ptr<LiteratureSearchTask>& task,
                                      std::vector<std::shared_ptr<SLiteratureInfo>>& results) {
    if (!task || task->setNames.empty()) return false;
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) return true;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (pass > 0 && (!results.empty() || task->nErrorCode == kCancelled)) break;
        for (const std::wstring& name : task->setNames) {
            std::string body = BuildEnvelope(name);
            m_reply.clear();
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
            CURLcode rc = curl_easy_perform(curl);
            if (rc == CURLE_OK && task->nErrorCode != kCancelled)
                CGlobalRes::Instance().ParseScholarXML(task, m_reply, results);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// DLiteratureServerWork

BOOL DLiteratureServerWork::Initialize(void* pvWorkerParam) {
    m_pServer = static_cast<DLiteratureServer*>(pvWorkerParam);
    return TRUE;
}

void DLiteratureServerWork::Execute(RequestType request, void* /*pvWorkerParam*/, OVERLAPPED* /*pOverlapped*/) {
    std::unique_ptr<LiteratureSearchRequest> owned(request);
    if (!m_pServer || !owned) return;
    std::shared_ptr<LiteratureSearchTask> task = GetTask(owned.get());
    if (!task) return;
    if (task->vecResults.empty()) {
        task->nMode = task->setNames.empty() ? 0 : 2;
        m_query.QueryFileNames(task, task->vecResults);
    }
    m_pServer->OnTaskFinish(task);
    owned.reset();
}

void DLiteratureServerWork::Terminate(void* /*pvWorkerParam*/) {}

std::shared_ptr<LiteratureSearchTask> DLiteratureServerWork::GetTask(LiteratureSearchRequest* request) {
    std::shared_ptr<LiteratureSearchTask> result;
    if (!m_pServer || !request) return result;
    EnterCriticalSection(&m_pServer->Lock());
    auto& map = m_pServer->TaskMap();
    size_t count = 0;
    for (const std::wstring& name : request->setNames) {
        ++count;
        auto it = map.find(name);
        if (it == map.end() || !it->second || it->second->nBusy != 0) break;
        if (count == request->setNames.size()) {
            InterlockedExchange(&it->second->nBusy, 1);
            result = it->second;
        }
    }
    LeaveCriticalSection(&m_pServer->Lock());
    return result;
}

// ---------------------------------------------------------------------------------------
// DLiteratureServer

DLiteratureServer::DLiteratureServer() { InitializeCriticalSection(&m_lock); }

DLiteratureServer::~DLiteratureServer() {
    Stop();
    DeleteCriticalSection(&m_lock);
}

void DLiteratureServer::SetFinishNotify(FinishNotify notify) {
    EnterCriticalSection(&m_lock);
    m_notify = std::move(notify);
    LeaveCriticalSection(&m_lock);
}

bool DLiteratureServer::Start() {
    if (m_started) return true;
    HRESULT hr = m_pool.Initialize(this, 3);
    m_started = hr == S_OK;
    if (!m_started) CXLOG_ERR(L"DLiteratureServer线程池启动失败：0x%08X", static_cast<unsigned>(hr));
    return m_started;
}

void DLiteratureServer::Stop() {
    if (m_started) {
        m_pool.Shutdown();
        m_started = false;
    }
    EnterCriticalSection(&m_lock);
    m_mapTasks.clear();
    LeaveCriticalSection(&m_lock);
}

BOOL DLiteratureServer::AddFileSearchTask(const std::set<std::wstring>& names, const std::wstring& text,
                                          int32_t connection, int32_t commandId, int32_t value) {
    if (names.empty() || commandId != 56) return FALSE;
    EnterCriticalSection(&m_lock);
    auto task = std::make_shared<LiteratureSearchTask>();
    auto request = std::make_unique<LiteratureSearchRequest>();
    for (const std::wstring& name : names) {
        if (m_mapTasks.count(name)) continue;
        task->setNames.insert(name);
        task->sUser = text;
        m_mapTasks[name] = task;
        request->setNames.insert(name);
        request->sUser = text;
        task->nNoReport = value;
        task->mapSearchClients[connection] = text;
    }
    BOOL queued = FALSE;
    if (m_started) queued = m_pool.QueueRequest(request.get());
    if (queued) request.release();  // the worker that receives it deletes it
    LeaveCriticalSection(&m_lock);
    return TRUE;
}

int DLiteratureServer::OnTaskFinish(std::shared_ptr<LiteratureSearchTask> task) {
    EnterCriticalSection(&m_lock);
    if (task) {
        InterlockedExchange(&task->nBusy, 0);
        if (task->nErrorCode == kCancelled) task->vecResults.clear();
    }
    if (m_notify) m_notify(task);
    LeaveCriticalSection(&m_lock);
    return 1;
}

int DLiteratureServer::StopTaskByFileName(const std::shared_ptr<LiteratureSearchTask>& task) {
    if (!task) return 1;
    EnterCriticalSection(&m_lock);
    int found = 0;
    auto it = m_mapTasks.find(task->sFileName);
    if (it != m_mapTasks.end()) {
        found = 1;
        if (it->second && it->second->nBusy != 0) InterlockedExchange(&it->second->nErrorCode, kCancelled);
    }
    LeaveCriticalSection(&m_lock);
    return found;
}

size_t DLiteratureServer::RegisteredCount() {
    EnterCriticalSection(&m_lock);
    size_t n = m_mapTasks.size();
    LeaveCriticalSection(&m_lock);
    return n;
}
