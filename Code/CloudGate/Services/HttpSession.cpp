#include "Code/CloudGate/Services/HttpSession.h"

#include <curl/curl.h>

#include <cstring>

#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

// The length of `bytes` without a trailing, incomplete UTF-8 sequence.
size_t CompleteUtf8(const std::string& bytes) {
    size_t n = bytes.size();
    size_t back = 0;
    while (back < 3 && back < n && (static_cast<unsigned char>(bytes[n - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back >= n) return n;
    auto lead = static_cast<unsigned char>(bytes[n - 1 - back]);
    size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return need > back + 1 ? n - back - 1 : n;
}

}  // namespace

CHttpSession::CHttpSession() {
    CURL* curl = curl_easy_init();
    m_curl = curl;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CHttpSession::OnWriteData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 50L);
}

CHttpSession::~CHttpSession() {
    if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

size_t CHttpSession::OnWriteData(char* data, size_t size, size_t count, void* self) {
    if (!self) return size * count;
    auto* session = static_cast<CHttpSession*>(self);
    size_t bytes = size * count;
    const char* zero = bytes ? static_cast<const char*>(memchr(data, 0, bytes)) : nullptr;
    size_t taken = zero ? static_cast<size_t>(zero - data) : bytes;
    try {
        std::string text = session->m_pendingUtf8;
        text.append(data, taken);
        size_t whole = CompleteUtf8(text);
        session->m_pendingUtf8 = text.substr(whole);
        text.resize(whole);
        session->m_response += vemo::text::WideToAnsi(vemo::text::Utf8ToWide(text));
    } catch (const std::exception& e) {
        // Out of memory: the delivery is dropped, the transfer goes on.
        CXLOG_ERR(L"a delivery of %u bytes was dropped: %hs", static_cast<unsigned>(bytes), e.what());
    }
    return size * count;
}
