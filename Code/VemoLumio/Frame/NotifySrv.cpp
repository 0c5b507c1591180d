#include "Code/VemoLumio/Frame/NotifySrv.h"

#include <cstring>

#include "Common/Log/CxLog.h"
#include "Platform/Base/Root.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/Text/Unicode.h"

CNotifySrv::CNotifySrv() {
    WSADATA data{};
    m_wsa = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    m_server.SetHandler(this);
}

CNotifySrv::~CNotifySrv() {
    Stop();
    m_server.SetHandler(nullptr);
    if (m_wsa) WSACleanup();
}

UINT CNotifySrv::TextMessage() {
    static const UINT message = RegisterWindowMessageW(L"IE ContextMenu");
    return message;
}

bool CNotifySrv::Start(const std::wstring& host, int specifiedPort) {
    const std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(specifiedPort));
    if (!m_server.Start(host.c_str(), port.c_str(), AF_INET, SOCK_STREAM, 0)) {
        CXLOG_WARN(L"the notify port %s cannot be opened: no texts of other programs arrive", port.c_str());
        return false;
    }
    return true;
}

void CNotifySrv::Stop() {
    if (m_server.IsRunning()) m_server.Stop(INFINITE);
}

void CNotifySrv::OnAddConnection(CSocketWrap&, SOCKET connection) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pending[connection] = SPending{};
}

void CNotifySrv::OnBytesReceived(CSocketWrap&, const BYTE* bytes, DWORD count, SOCKET connection) {
    std::lock_guard<std::mutex> hold(m_lock);
    SPending& p = m_pending[connection];
    if (p.tooLong) return;
    if (p.bytes.size() + count > kMaxTextBytes) {
        p.tooLong = true;
        p.bytes.clear();
        return;
    }
    p.bytes.append(reinterpret_cast<const char*>(bytes), count);
}

void CNotifySrv::OnRemoveConnection(CSocketWrap&, SOCKET connection) {
    SPending p;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_pending.find(connection);
        if (it == m_pending.end()) return;
        p = std::move(it->second);
        m_pending.erase(it);
    }
    if (p.tooLong) {
        CXLOG_WARN(L"a notify text longer than %d bytes was dropped", static_cast<int>(kMaxTextBytes));
        return;
    }
    if (!p.bytes.empty()) Post(p.bytes);
}

void CNotifySrv::Post(const std::string& bytes) {
    const std::wstring text = vemo::text::Utf8ToWide(bytes);
    wchar_t* buffer = new (std::nothrow) wchar_t[text.size() + 1];
    if (!buffer) return;
    std::memcpy(buffer, text.data(), text.size() * sizeof(wchar_t));
    buffer[text.size()] = 0;
    if (!m_target || !PostMessageW(m_target, TextMessage(), text.size() + 1, reinterpret_cast<LPARAM>(buffer))) {
        CXLOG_WARN(L"a notify text could not be handed to the main window");
        delete[] buffer;
    }
}
