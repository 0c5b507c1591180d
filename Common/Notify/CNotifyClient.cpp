#include "Common/Notify/CNotifyClient.h"

#include <string>

#include "Common/Log/CxLog.h"
#include "Common/Socket/SocketSend.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/CodePage.h"

namespace {

constexpr int kNotifyPort = 9530;

}  // namespace

CNotifyClient::CNotifyClient() {
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        CXLOG_ERR(L"WSAStartup 失败,返回值为%d", rc);
        return;
    }
    m_started = true;
}

CNotifyClient::~CNotifyClient() {
    m_socket.Close();
    if (m_started) WSACleanup();
}

int CNotifyClient::SendText(const std::wstring& text) {
    if (!m_socket.IsOpen()) {
        std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(kNotifyPort));
        if (!m_socket.ConnectTo(L"0.0.0.0", L"localhost", port.c_str(), AF_INET, SOCK_STREAM)) return 0;
    }
    std::string bytes = vemo::text::WideToAnsi(text);
    if (bytes.empty()) return 1;
    vemo::socket::SendWhole(m_socket.GetSocket(), bytes.data(), bytes.size(),
                            vemo::socket::SendStallTimeout());
    m_socket.Close();
    return 1;
}
