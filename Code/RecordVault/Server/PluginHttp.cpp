#include "Code/RecordVault/Server/PluginHttp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <system_error>

#include <sys/resource.h>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Log/CxLog.h"
#include "Platform/Net/SocketExtras.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Error.h"
#include "Platform/System/Sync.h"
#include "Platform/System/Time.h"

namespace http_vemo {

namespace {

constexpr int kRecvSize = 2048;
constexpr size_t kFirstCapacity = 10240;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal integer as strtol reads it: leading blanks and a sign, up to the first non-digit.
int64_t LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v < (int64_t(1) << 40)) v = v * 10 + (text[i] - '0');
    }
    return negative ? -v : v;
}

void SendLine(SOCKET s, const char* text) {
    char line[1024];
    int n = std::snprintf(line, sizeof line, "%s\r\n", text);
    if (n > 0) send(s, line, n < static_cast<int>(sizeof line) ? n : static_cast<int>(sizeof line) - 1, 0);
}

}  // namespace

// ---- head parser ---------------------------------------------------------------------------

int CHttpParser::ParseHead(const char* data, size_t length) {
    m_request = CHttpRequest();
    size_t i = 0;
    auto skipBlanks = [&] { while (i < length && IsBlank(data[i])) ++i; };
    // A line end at i (LF or CR LF); advances past it.
    auto lineEnd = [&]() -> bool {
        if (i < length && data[i] == '\n') { ++i; return true; }
        if (i + 1 < length && data[i] == '\r' && data[i + 1] == '\n') { i += 2; return true; }
        return false;
    };
    while (i < length && IsSpace(data[i])) ++i;
    static const char* const kMethods[] = {"GET", "PUT", "POST", "DELETE", "HEAD", "OPTIONS"};
    for (int m = 0; m < 6 && m_request.method < 0; ++m) {
        size_t n = std::strlen(kMethods[m]);
        if (length - i >= n && std::memcmp(data + i, kMethods[m], n) == 0) {
            m_request.method = m;
            i += n;
        }
    }
    if (m_request.method < 0) return -1;
    skipBlanks();
    size_t start = i;
    while (i < length && !IsSpace(data[i])) ++i;
    m_request.target.assign(data + start, i - start);
    skipBlanks();
    if (length - i < 8) return i >= length ? -2 : -1;
    if (std::memcmp(data + i, "HTTP/1.0", 8) == 0) m_request.version = 0;
    else if (std::memcmp(data + i, "HTTP/1.1", 8) == 0) m_request.version = 1;
    else return -1;
    i += 8;
    if (i >= length || (data[i] == '\r' && i + 1 >= length)) return -2;
    if (!lineEnd()) return -1;
    for (;;) {
        if (i >= length || (data[i] == '\r' && i + 1 >= length)) return -2;
        if (lineEnd()) return static_cast<int>(i);
        size_t nameStart = i;
        while (i < length && data[i] != ':' && data[i] != '\n') {
            if (IsSpace(data[i])) return -1;
            ++i;
        }
        if (i >= length) return -2;
        if (data[i] != ':' || i == nameStart) return -1;
        std::string name(data + nameStart, i - nameStart);
        ++i;
        skipBlanks();
        size_t valueStart = i;
        while (i < length && data[i] != '\n') ++i;
        if (i >= length) return -2;
        size_t valueEnd = i;
        if (valueEnd > valueStart && data[valueEnd - 1] == '\r') --valueEnd;
        else if (valueEnd == valueStart && valueStart > 0 && data[valueStart - 1] == '\r') return -1;
        m_request.headers[name].assign(data + valueStart, valueEnd - valueStart);
        ++i;
    }
}

bool IsAllowedOrigin(const CHttpRequest& request) {
    auto it = request.headers.find("Origin");
    if (it == request.headers.end()) return true;
    std::string origin;
    for (char c : it->second) origin += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    while (!origin.empty() && IsSpace(origin.back())) origin.pop_back();
    if (origin == "null") return false;
    return origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0;
}

std::string ResultJson(const CHttpResult& result) {
    std::string out = "{\"msg\":\"";
    for (unsigned char c : result.msg) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += "\",\"status\":" + std::to_string(result.status) + "}\n";
    return out;
}

void SendHttpReply(SOCKET s, const CHttpResult& result, const std::string& body) {
    const char* status = result.status == 200   ? "HTTP/1.1 200 OK"
                         : result.status == 404 ? "HTTP/1.1 404 NOT FOUND"
                         : result.status == 403 ? "HTTP/1.1 403 Forbidden"
                         : result.status == 413 ? "HTTP/1.1 413 Payload Too Large"
                         : result.status == 431 ? "HTTP/1.1 431 Request Header Fields Too Large"
                                                : "HTTP/1.1 501 Method Not Implemented";
    SendLine(s, status);
    SendLine(s, "Server: vemohttpd/0.1.0");
    SendLine(s, "Connection: close");
    SendLine(s, "Content-Type: json");
    char length[64];
    std::snprintf(length, sizeof length, "Content-Length: %d", static_cast<int>(body.size()));
    SendLine(s, length);
    send(s, "\r\n", 2, 0);
    size_t sent = 0;
    while (sent < body.size()) {
        int n = send(s, body.data() + sent, static_cast<int>(body.size() - sent), 0);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
}

// ---- request assembly ----------------------------------------------------------------------

void CRecvHelper::OnData(const char* data, size_t length, SOCKET s, int32_t* closeAfter) {
    *closeAfter = 0;
    if (length == 0 || m_ignore) return;
    size_t offset = 0;
    if (m_headPending) {
        // The head may come over several reads: it is gathered up to its empty line.
        m_head.append(data, length);
        int bodyAt = m_parser.ParseHead(m_head.data(), m_head.size());
        if (bodyAt == -2 && m_head.size() <= kMaxHead) return;
        m_headPending = false;
        if (bodyAt == -2) {
            // A head that does not end within the bound is answered at once, and nothing more
            // is read from the connection.
            m_head.clear();
            m_head.shrink_to_fit();
            CHttpResult tooLong{431, "request header too large"};
            std::string body = ResultJson(tooLong);
            SendHttpReply(s, tooLong, body);
            *closeAfter = 1;
            m_ignore = true;
            return;
        }
        std::string rest;
        if (bodyAt >= 0) rest = m_head.substr(static_cast<size_t>(bodyAt));
        m_head.clear();
        m_head.shrink_to_fit();
        if (bodyAt < 0) {
            m_ignore = true;  // not answered; the 404 follows when the client ends
            return;
        }
        const auto& headers = m_parser.Request().headers;
        auto cl = headers.find("Content-Length");
        m_contentLength = cl == headers.end() ? 0 : LeadingInteger(cl->second);
        auto conn = headers.find("Connection");
        m_keepAlive = conn != headers.end() && conn->second == "keep-alive";
        if (m_contentLength <= 0) {
            m_ignore = true;
            return;
        }
        if (!IsAllowedOrigin(m_parser.Request())) {
            CHttpResult refused{403, "cross-site request refused"};
            std::string body = ResultJson(refused);
            SendHttpReply(s, refused, body);
            *closeAfter = 1;
            m_ignore = true;
            return;
        }
        if (m_contentLength > kMaxBody) {
            CHttpResult tooLarge{413, "body too large"};
            std::string body = ResultJson(tooLarge);
            SendHttpReply(s, tooLarge, body);
            *closeAfter = 1;
            m_ignore = true;
            return;
        }
        m_body.reserve(static_cast<size_t>(std::min<int64_t>(m_contentLength, 1 << 20)) + kFirstCapacity);
        m_body.append(rest);
    } else {
        if (m_contentLength <= 0) return;
        // Geometric growth (std::string doubles), bounded by the announced length.
        if (m_body.capacity() < m_body.size() + length)
            m_body.reserve(std::min<size_t>(std::max(m_body.capacity() * 2, m_body.size() + length + kFirstCapacity),
                                            static_cast<size_t>(m_contentLength) + kFirstCapacity));
        m_body.append(data + offset, length - offset);
    }
    if (static_cast<int64_t>(m_body.size()) >= m_contentLength) Complete(s, closeAfter);
}

void CRecvHelper::Complete(SOCKET s, int32_t* closeAfter) {
    m_body.resize(static_cast<size_t>(m_contentLength));
    // The body is read as text up to its first NUL.
    std::string text(m_body.c_str());
    m_body.clear();
    m_body.shrink_to_fit();
    m_contentLength = 0;
    const CHttpRequest& request = m_parser.Request();
    CHttpResult result = m_parser.Dispatch(request.method, request.target, text);
    // What the answer confirms is on disk before it goes out.
    DBClient::Instance()->MakeCommitsDurable();
    std::string body = ResultJson(result);
    SendHttpReply(s, result, body);
    std::fwrite(body.data(), 1, body.size(), stdout);
    std::fflush(stdout);
    if (!m_keepAlive) *closeAfter = 1;
}

// ---- listener ------------------------------------------------------------------------------

void CHttpServerImpl<IHttpServerHandler, 2048>::SetHandler(IHttpServerHandler* handler) {
    std::lock_guard<std::mutex> g(m_lock);
    m_handler = handler;
}

size_t CHttpServerImpl<IHttpServerHandler, 2048>::MostConnections() {
    // A quarter of what the process may open, the rest kept for the request port, the
    // database and the files; never more than 256.
    struct rlimit limit{};
    size_t most = 256;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<size_t>(most, std::max<size_t>(8, static_cast<size_t>(limit.rlim_cur) / 4));
    return most;
}

size_t CHttpServerImpl<IHttpServerHandler, 2048>::OpenConnections() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_open.size();
}

bool CHttpServerImpl<IHttpServerHandler, 2048>::Start(const char* host, int port, int family) {
    if (m_listen != INVALID_SOCKET) return false;
    SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        SetLastError(static_cast<DWORD>(WSAGetLastError()));
        return false;
    }
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
    SOCKADDR_IN addr{};
    addr.sin_family = static_cast<ADDRESS_FAMILY>(family);
    addr.sin_port = htons(static_cast<WORD>(port));
    // "localhost": the loopback interface only.
    addr.sin_addr.S_un.S_addr = std::strcmp(host, "localhost") == 0 ? htonl(INADDR_LOOPBACK) : inet_addr(host);
    if (bind(s, reinterpret_cast<const SOCKADDR*>(&addr), sizeof addr) == SOCKET_ERROR ||
        listen(s, SOMAXCONN) == SOCKET_ERROR) {
        int error = WSAGetLastError();
        closesocket(s);
        SetLastError(static_cast<DWORD>(error));
        return false;
    }
    m_listen = s;
    m_stopping = false;
    try {
        for (int i = 0; i < 4; ++i) m_workers.emplace_back([this] { Work(); });
        m_eventThread = std::thread([this] { EventLoop(); });
    } catch (const std::system_error& e) {
        CXLOG_ERR(L"no threads for the plug-in service: %hs", e.what());
        Stop();
        return false;
    }
    return true;
}

void CHttpServerImpl<IHttpServerHandler, 2048>::EventLoop() {
    std::vector<WSAPOLLFD> fds;
    for (;;) {
        fds.clear();
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_stopping) break;
            fds.push_back(WSAPOLLFD{m_listen, POLLRDNORM, 0});
            for (const auto& [s, c] : m_open)
                if (!c.busy) fds.push_back(WSAPOLLFD{s, POLLRDNORM, 0});
        }
        // A connection a worker gives back is watched again from the next round on.
        const int n = WSAPoll(fds.data(), static_cast<ULONG>(fds.size()), 50);
        if (n <= 0) continue;
        if (fds[0].revents) Accept();
        std::lock_guard<std::mutex> g(m_lock);
        bool any = false;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            auto it = m_open.find(fds[i].fd);
            if (it == m_open.end() || it->second.busy) continue;
            it->second.busy = true;
            m_ready.push_back(fds[i].fd);
            any = true;
        }
        if (any) m_readyChanged.notify_all();
    }
}

void CHttpServerImpl<IHttpServerHandler, 2048>::Accept() {
    SOCKADDR_IN peer{};
    int peerSize = sizeof peer;
    SOCKET c = accept(m_listen, reinterpret_cast<SOCKADDR*>(&peer), &peerSize);
    if (c == INVALID_SOCKET) {
        // Failures in a row (no descriptors left) pause the listener a little each time.
        if (++m_failures > 20) Sleep(200);
        return;
    }
    m_failures = 0;
    // Only processes of this account (or root) are served, as on the request port.
    if (!vemo::platform::net::IsPeerOfThisAccount(c)) {
        CXLOG_WARN(L"plug-in connection %d refused: its peer is not of this account", static_cast<int>(c));
        closesocket(c);
        return;
    }
    SOCKET oldest = INVALID_SOCKET;
    bool full = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_open.size() >= MostConnections()) {
            uint64_t at = UINT64_MAX;
            for (const auto& [s, conn] : m_open)
                if (!conn.busy && conn.lastActive < at) at = conn.lastActive, oldest = s;
            full = oldest == INVALID_SOCKET;
            if (!full) m_open[oldest].busy = true;  // no worker takes it any more
        }
    }
    if (full) {
        CXLOG_WARN(L"plug-in connection %d refused: %zu connections are busy", static_cast<int>(c), MostConnections());
        closesocket(c);
        return;
    }
    if (oldest != INVALID_SOCKET) Close(oldest);
    m_handler->OnHttpConnect(c);
    std::lock_guard<std::mutex> g(m_lock);
    m_open[c] = Connection{false, GetTickCount64()};
}

void CHttpServerImpl<IHttpServerHandler, 2048>::Work() {
    for (;;) {
        SOCKET s = INVALID_SOCKET;
        {
            std::unique_lock<std::mutex> g(m_lock);
            m_readyChanged.wait(g, [this] { return m_stopping || !m_ready.empty(); });
            if (m_stopping) return;
            s = m_ready.back();
            m_ready.pop_back();
        }
        if (!Serve(s)) {
            Close(s);
            continue;
        }
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_open.find(s);
        if (it != m_open.end()) it->second = Connection{false, GetTickCount64()};
    }
}

bool CHttpServerImpl<IHttpServerHandler, 2048>::Serve(SOCKET s) {
    char buffer[kRecvSize];
    for (;;) {
        const int n = recv(s, buffer, kRecvSize, 0);
        if (n <= 0) {
            if (n < 0) SetLastError(static_cast<DWORD>(WSAGetLastError()));
            m_handler->OnHttpError(s, static_cast<int>(GetLastError()));
            return false;
        }
        int32_t closeAfter = 0;
        m_handler->OnHttpData(buffer, n, s, &closeAfter);
        if (closeAfter) return false;
        // More already there is read now; otherwise the event thread watches again.
        ULONG pending = 0;
        if (ioctlsocket(s, FIONREAD, &pending) != 0 || pending == 0) return true;
    }
}

void CHttpServerImpl<IHttpServerHandler, 2048>::Close(SOCKET s) {
    // The handler lets go of the connection while its socket number is still this
    // connection's: once closed, the number can come back at once with the next connection,
    // whose state the late close would take away.
    m_handler->OnHttpClose(s);
    std::lock_guard<std::mutex> g(m_lock);
    m_open.erase(s);
    closesocket(s);
}

void CHttpServerImpl<IHttpServerHandler, 2048>::Stop() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stopping = true;
    }
    m_readyChanged.notify_all();
    if (m_eventThread.joinable()) m_eventThread.join();
    for (std::thread& w : m_workers)
        if (w.joinable()) w.join();
    m_workers.clear();
    std::vector<SOCKET> open;
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const auto& [s, c] : m_open) open.push_back(s);
        m_ready.clear();
    }
    for (SOCKET s : open) Close(s);
    if (m_listen != INVALID_SOCKET) {
        closesocket(m_listen);
        m_listen = INVALID_SOCKET;
    }
}

// ---- service -------------------------------------------------------------------------------

CHttpService::CHttpService() {
    WSADATA data{};
    int rc = WSAStartup(0x0202, &data);
    if (rc != 0) {
        std::printf("WSAStartup 失败,返回值为%d\n", rc);
    } else {
        m_networkStarted = true;
    }
    m_listener.SetHandler(this);
}

CHttpService::~CHttpService() {
    m_listener.Stop();
    if (m_networkStarted) WSACleanup();
}

bool CHttpService::Start(int port) { return m_listener.Start("localhost", port, AF_INET); }

void CHttpService::OnHttpConnect(SOCKET s) {
    std::lock_guard<std::mutex> g(m_lock);
    m_map[s] = std::make_shared<CRecvHelper>();  // a new connection starts afresh
}

void CHttpService::OnHttpClose(SOCKET s) {
    std::lock_guard<std::mutex> g(m_lock);
    m_map.erase(s);
}

void CHttpService::OnHttpData(const char* data, int length, SOCKET s, int32_t* closeAfter) {
    std::shared_ptr<CRecvHelper> state;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_map.find(s);
        if (it != m_map.end()) state = it->second;
    }
    if (state) state->OnData(data, static_cast<size_t>(length), s, closeAfter);
}

void CHttpService::OnHttpError(SOCKET s, int) {
    CHttpResult notFound{404, "not found"};
    SendHttpReply(s, notFound, "{ msg: not found }");
}

}  // namespace http_vemo
