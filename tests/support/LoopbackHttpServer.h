/*
 * Hands each HTTP request that arrives over a real socket to the test's Route function and sends
 * back the Reply it returns. The accept thread starts a Serve thread for each connection, and
 * these record requests and count stalls under m_lock. m_changed carries two signals: a route has
 * begun to stall, and the server is stopping. Apart from the server, ClosedLoopbackPort supplies
 * an address for connections meant to fail.
 */
#pragma once
// A small HTTP/1.1 server on a loopback port for the tests of the layer's and the programs'
// transfers: one thread per connection, one request per connection, answers from a route
// table (a route may stall: never answer until the server stops). It takes what a proxy is
// asked too (the request's target is then the whole address).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Text/Unicode.h"

namespace vemo::test {

// A small HTTP/1.1 server on loopback: one thread per connection, one request per
// connection, answers from a route table.
class LoopbackServer {
public:
    struct Seen {
        std::string method, target, body;
        std::map<std::string, std::string> headers;  // names lower-cased
    };
    // Each header is a whole "Name: value" line without its line end. Serve adds Content-Length
    // and Connection itself, so a route leaves them out.
    struct Reply {
        std::string statusLine = "200 OK";
        std::vector<std::string> headers;
        std::string body;
        bool stall = false;  // never answer (until the server stops)
    };
    // Runs on the connection's thread without m_lock held, so calls may overlap; state that a
    // route shares with the test needs its own locking.
    typedef std::function<Reply(const Seen&)> Route;

    explicit LoopbackServer(Route route) : m_route(std::move(route)) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the zeroed address is 0, so the system picks a free one, and getsockname
        // reads it back for Url.
        EXPECT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 16);
        // Started last, since the loop uses the listening socket and the members declared after
        // m_accept.
        m_accept = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackServer() {
        {
            // Set under the lock so that a stalled Serve can't miss the wake-up between checking
            // m_stop and going to sleep.
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        // Only the accept thread adds to m_connections, so once it has ended the vector can be
        // walked without a lock.
        m_accept.join();
        for (auto& t : m_connections) t.join();
        close(m_listen);
    }

    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }
    std::wstring WUrl(const std::string& target) const { return vemo::text::Utf8ToWide(Url(target)); }

    std::vector<Seen> Requests() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }
    // Waits until a request for a stalling route has arrived.
    bool WaitForStall() {
        std::unique_lock<std::mutex> g(m_lock);
        // False after 30 seconds without a stall. The count never goes down, so after the first
        // stall later calls return at once.
        return m_changed.wait_for(g, std::chrono::seconds(30), [this] { return m_stalled > 0; });
    }

private:
    void AcceptLoop() {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (m_stop) return;
            }
            pollfd p{m_listen, POLLIN, 0};
            // The 50 ms limit brings the loop back to check m_stop; a bare accept would block the
            // destructor's join until another client came.
            if (poll(&p, 1, 50) <= 0) continue;
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd) {
        std::string in;
        char buf[4096];
        size_t headerEnd;
        // One recv may bring part of the headers or some of the body too, so everything is
        // gathered in `in`. A client that closes before the blank line is not recorded.
        while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                close(fd);
                return;
            }
            in.append(buf, n);
        }
        Seen seen;
        std::string head = in.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        seen.method = requestLine.substr(0, requestLine.find(' '));
        // The target lies between the first and last space: in "GET /a HTTP/1.1" it starts at 4
        // and is 6 - 3 - 1 = 2 long.
        seen.target = requestLine.substr(seen.method.size() + 1, requestLine.rfind(' ') - seen.method.size() - 1);
        for (size_t p = lineEnd + 2; p < head.size();) {
            size_t e = head.find("\r\n", p);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(p, e - p);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                seen.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            p = e + 2;
        }
        size_t want = seen.headers.count("content-length") ? std::stoul(seen.headers["content-length"]) : 0;
        // Body bytes that came along with the headers count towards the length, and only the rest
        // is read. If the client closes early, the route sees the shorter body.
        seen.body = in.substr(headerEnd + 4);
        while (seen.body.size() < want) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            seen.body.append(buf, n);
        }
        Reply reply = m_route(seen);
        {
            std::unique_lock<std::mutex> g(m_lock);
            // Recorded before any answer goes out, so a client that has its reply finds its
            // request in Requests(), as does a test after WaitForStall.
            m_seen.push_back(seen);
            if (reply.stall) {
                ++m_stalled;
                m_changed.notify_all();
                // Waiting releases m_lock, so other connections go on being served during a stall.
                m_changed.wait(g, [this] { return m_stop; });
                close(fd);
                return;
            }
        }
        std::string out = "HTTP/1.1 " + reply.statusLine + "\r\n";
        for (const std::string& h : reply.headers) out += h + "\r\n";
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        // With MSG_NOSIGNAL a client that has already gone makes send fail instead of raising
        // SIGPIPE, which would end the test program.
        send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        // Ends our side first and then reads until the client closes; closing with unread input
        // could reset the connection and lose the reply's tail.
        shutdown(fd, SHUT_WR);
        while (recv(fd, buf, sizeof buf, 0) > 0) {
        }
        close(fd);
    }

    Route m_route;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_accept;
    std::vector<std::thread> m_connections;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
    int m_stalled = 0;
    bool m_stop = false;
};

// A loopback port that nobody listens on.
inline int ClosedLoopbackPort() {
    // Binding to port 0 makes the system choose a free port. The socket never listens and is
    // closed before the number is returned, so connecting there is refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace vemo::test
