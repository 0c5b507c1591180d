/*
 * Runs one synchronous GET that another thread can cut short. HttpGet keeps an abort callback in
 * the stop object while the request is in send, and Stop calls it under the same mutex.
 */
#include "Code/HostBook/ConfigDocument.h"

#include "Platform/Http/XmlHttp.h"

namespace vemo::hostbook {

void CDownloadStop::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopped = true;
    if (m_abort) m_abort();
}

bool CDownloadStop::Stopped() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stopped;
}

SHttpAnswer HttpGet(const std::wstring& url, long timeoutMs, CDownloadStop& stop) {
    SHttpAnswer answer;
    IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
    if (!request || FAILED(request->open(L"GET", url, false))) return answer;
    request->setTimeouts(timeoutMs, timeoutMs, timeoutMs, timeoutMs);
    {
        // Testing the flag and storing the callback under one lock means a Stop either prevents
        // the send or finds a callback to call.
        std::lock_guard<std::mutex> lock(stop.m_mutex);
        if (stop.m_stopped) return answer;
        stop.m_abort = [request] { request->abort(); };
    }
    const HRESULT hr = request->send(L"");
    {
        std::lock_guard<std::mutex> lock(stop.m_mutex);
        stop.m_abort = nullptr;
    }
    if (FAILED(hr)) return answer;
    answer.answered = true;
    answer.status = request->status();
    answer.text = request->responseText();
    return answer;
}

}  // namespace vemo::hostbook
