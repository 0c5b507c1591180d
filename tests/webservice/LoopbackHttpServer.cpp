#include "tests/webservice/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vemo::test {

namespace {

const char* Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Reads one request; false when the peer closed or sent something that is not HTTP.
bool ReadRequest(int fd, HttpRequest& req) {
    std::string data;
    char buf[8192];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || data.size() > (1u << 20)) return false;
        data.append(buf, static_cast<size_t>(n));
    }
    size_t lineEnd = data.find("\r\n");
    std::string line = data.substr(0, lineEnd);
    size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string::npos || s2 == s1) return false;
    req.method = line.substr(0, s1);
    req.target = line.substr(s1 + 1, s2 - s1 - 1);
    req.path = req.target.substr(0, req.target.find('?'));
    size_t pos = lineEnd + 2;
    while (pos < headerEnd) {
        size_t end = data.find("\r\n", pos);
        std::string h = data.substr(pos, end - pos);
        size_t colon = h.find(':');
        if (colon != std::string::npos) req.headers[Lower(Trim(h.substr(0, colon)))] = Trim(h.substr(colon + 1));
        pos = end + 2;
    }
    size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
        length = static_cast<size_t>(std::stoul(it->second));
    req.body = data.substr(headerEnd + 4);
    while (req.body.size() < length) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        req.body.append(buf, static_cast<size_t>(n));
    }
    req.body.resize(std::min(req.body.size(), length));
    return true;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(int port) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) throw std::runtime_error("socket failed");
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(m_listen, 64) != 0) {
        close(m_listen);
        throw std::runtime_error("bind/listen failed: " + std::string(std::strerror(errno)));
    }
    socklen_t len = sizeof(a);
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    Stop();
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackHttpServer::Route(const std::string& path, HttpResponse response) {
    Route(path, [response](const HttpRequest&) { return response; });
}

void LoopbackHttpServer::Route(const std::string& path, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(handler);
}

std::vector<HttpRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        m_stopping = true;
        for (int fd : m_open) shutdown(fd, SHUT_RDWR);
    }
    m_changed.notify_all();
    shutdown(m_listen, SHUT_RDWR);
    if (m_acceptor.joinable()) m_acceptor.join();
    close(m_listen);
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (auto& t : workers) t.join();
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            close(fd);
            return;
        }
        m_open.push_back(fd);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

void LoopbackHttpServer::Serve(int fd) {
    HttpRequest req;
    if (ReadRequest(fd, req)) {
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(req);
            if (auto it = m_routes.find(req.path); it != m_routes.end()) {
                handler = it->second;
            } else {
                // A route ending in "*" answers every path it begins; the longest one wins.
                size_t best = 0;
                for (const auto& [route, h] : m_routes) {
                    if (route.empty() || route.back() != '*') continue;
                    const size_t n = route.size() - 1;
                    if (n >= best && req.path.compare(0, n, route, 0, n) == 0) {
                        best = n;
                        handler = h;
                    }
                }
            }
        }
        m_changed.notify_all();
        HttpResponse res;
        if (handler) {
            res = handler(req);
        } else {
            res.status = 404;
            res.contentType = "text/plain";
            res.body = "not found";
        }
        if (!res.raw.empty()) SendAll(fd, res.raw);
        if (res.hang) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopping; });
        } else if (res.drop || !res.raw.empty()) {
        } else if (res.stream) {
            res.stream([&](const std::string& bytes) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    if (m_stopping) return false;
                }
                return SendAll(fd, bytes);
            });
        } else {
            std::string head = "HTTP/1.1 " + std::to_string(res.status) + " " + Reason(res.status) + "\r\n";
            if (!res.contentType.empty()) head += "Content-Type: " + res.contentType + "\r\n";
            for (const auto& [name, value] : res.headers) head += name + ": " + value + "\r\n";
            head += "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n";
            SendAll(fd, head + (req.method == "HEAD" ? std::string() : res.body));
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), fd), m_open.end());
    shutdown(fd, SHUT_RDWR);
    close(fd);
}

}  // namespace vemo::test
