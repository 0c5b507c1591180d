/*
 * Runs the request object and the file download against a small server inside the test process.
 * LoopbackServer accepts on one thread and serves each connection on another; Routes picks the
 * answer by target, and each request that reaches a route is recorded for the test to inspect. One
 * mutex guards the record, the stall count and the stop flag, and one condition variable announces
 * changes of the latter two. A test that needs a server makes its own, whose destructor ends
 * stalled connections and joins the threads.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Http/UrlMon.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

using namespace std::chrono_literals;

namespace {

// A small HTTP/1.1 server on loopback: one thread per connection, one request per
// connection, answers from a route table.
class LoopbackServer {
public:
    struct Seen {
        std::string method, target, body;
        std::map<std::string, std::string> headers;  // names lower-cased
    };
    struct Reply {
        std::string statusLine = "200 OK";
        std::vector<std::string> headers;
        std::string body;
        bool stall = false;  // never answer (until the server stops)
    };
    // Runs on the connection threads without the lock, so calls may overlap; a route that keeps
    // state has to guard it.
    typedef std::function<Reply(const Seen&)> Route;

    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. listen comes before the constructor ends, so a client can connect at once,
    // and the accept thread starts last, when the socket it polls is ready.
    explicit LoopbackServer(Route route) : m_route(std::move(route)) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 16);
        m_accept = std::thread([this] { AcceptLoop(); });
    }

    // The order matters. The flag is set under the lock so that a stalled connection cannot miss
    // it between its check and its wait; the accept thread is joined before m_connections is
    // walked, as it is the one that adds to it; the socket closes when nothing polls it any more.
    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_accept.join();
        for (auto& t : m_connections) t.join();
        close(m_listen);
    }

    std::string Url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + target;
    }
    std::wstring WUrl(const std::string& target) const { return vemo::text::Utf8ToWide(Url(target)); }

    // Returns a copy, since connection threads may add to the record meanwhile.
    std::vector<Seen> Requests() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_seen;
    }
    // Waits until a request for a stalling route has arrived.
    bool WaitForStall() {
        std::unique_lock<std::mutex> g(m_lock);
        // The count is tested before waiting, so a stall that came earlier is not missed. False
        // after 30 s without one.
        return m_changed.wait_for(g, 30s, [this] { return m_stalled > 0; });
    }

private:
    void AcceptLoop() {
        for (;;) {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (m_stop) return;
            }
            pollfd p{m_listen, POLLIN, 0};
            // Gives up after 50 ms without a client to look at m_stop again, so the destructor is
            // not held up by a silent socket.
            if (poll(&p, 1, 50) <= 0) continue;
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            // Only this thread touches m_connections until the destructor has joined it, so no
            // lock is needed.
            m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads one request, records it, answers from the route and closes the socket. A peer that
    // hangs up before the headers are complete leaves no record.
    void Serve(int fd) {
        std::string in;
        char buf[4096];
        size_t headerEnd;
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
        // The target lies between the first and last space: in "GET /hello HTTP/1.1" those are at
        // 3 and 10, so 10 - 3 - 1 = 6 characters from 4 on.
        seen.target = requestLine.substr(seen.method.size() + 1, requestLine.rfind(' ') - seen.method.size() - 1);
        for (size_t p = lineEnd + 2; p < head.size();) {
            size_t e = head.find("\r\n", p);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(p, e - p);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // A value that is empty or all spaces gives npos, which substr would reject with
                // an exception.
                size_t v = line.find_first_not_of(' ', colon + 1);
                seen.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            p = e + 2;
        }
        size_t want = seen.headers.count("content-length") ? std::stoul(seen.headers["content-length"]) : 0;
        // The last read may have brought part of the body along with the headers.
        seen.body = in.substr(headerEnd + 4);
        while (seen.body.size() < want) {
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            seen.body.append(buf, n);
        }
        Reply reply = m_route(seen);
        {
            std::unique_lock<std::mutex> g(m_lock);
            // Recorded before the answer goes out, so a test whose send has returned a response
            // finds its request in Requests().
            m_seen.push_back(seen);
            if (reply.stall) {
                ++m_stalled;
                // Wakes all, because stalled connections wait on the same variable and a single
                // wake-up could go to one of them.
                m_changed.notify_all();
                // Waiting releases the lock, so other connections and WaitForStall go on
                // meanwhile.
                m_changed.wait(g, [this] { return m_stop; });
                close(fd);
                return;
            }
        }
        std::string out = "HTTP/1.1 " + reply.statusLine + "\r\n";
        for (const std::string& h : reply.headers) out += h + "\r\n";
        out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        // The client may have hung up already, for instance at its size bound; the flag turns the
        // SIGPIPE that would end the process into an error return.
        send(fd, out.data(), out.size(), MSG_NOSIGNAL);
        // Ends the sending side only and reads until the client closes: closing a socket with
        // unread input can reset the connection and lose the tail of the answer.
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

LoopbackServer::Reply Routes(const LoopbackServer::Seen& r) {
    LoopbackServer::Reply reply;
    if (r.target == "/hello") {
        reply.headers = {"Content-Type: text/plain; charset=utf-8", "X-Multi: a", "X-Multi: b"};
        // Three ASCII bytes and two characters of three bytes each in UTF-8: 9 bytes, the figure
        // the size-bound checks use.
        reply.body = "hi \xE4\xB8\xAD\xE6\x96\x87";
    } else if (r.target == "/gbk") {
        reply.headers = {"Content-Type: text/html; charset=GBK"};
        reply.body = "\xD6\xD0\xCE\xC4 ok";
    } else if (r.target == "/xml-gb2312") {
        // No charset here, so the XML declaration in the body has to decide.
        reply.headers = {"Content-Type: text/xml"};
        reply.body = "<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\xD6\xD0</a>";
    } else if (r.target == "/echo") {
        reply.statusLine = "201 Created";
        reply.headers = {"Content-Type: application/octet-stream", "X-Method: " + r.method};
        reply.body = r.body;
    } else if (r.target == "/redirect") {
        reply.statusLine = "302 Found";
        reply.headers = {"Location: /hello"};
    } else if (r.target == "/stall") {
        reply.stall = true;
    } else {
        reply.statusLine = "404 Not Found";
        reply.body = "missing";
    }
    return reply;
}

// A loopback port that nobody listens on.
int ClosedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel picks the port; without a listen call and with the socket closed, a connection to
    // it is refused.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace

// One object goes through several open and send rounds, so the test also covers what open has to
// reset.
TEST(XmlHttp, GetReadsStatusHeadersAndText) {
    LoopbackServer server(Routes);
    IXMLHTTPRequestPtr req = CreateXMLHTTPRequest();
    EXPECT_EQ(req->readyState(), 0);
    ASSERT_EQ(req->open(L"GET", server.WUrl("/hello"), false), S_OK);
    EXPECT_EQ(req->readyState(), 1);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->readyState(), 4);
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->statusText(), L"OK");
    EXPECT_EQ(req->responseText(), L"hi \x4E2D\x6587");
    EXPECT_EQ(req->responseBody().size(), 9u);
    EXPECT_EQ(req->getResponseHeader(L"content-type"), L"text/plain; charset=utf-8");
    EXPECT_EQ(req->getResponseHeader(L"X-Multi"), L"a, b");
    EXPECT_EQ(req->getResponseHeader(L"X-None"), L"");
    EXPECT_NE(req->getAllResponseHeaders().find(L"X-Multi: a\r\nX-Multi: b\r\n"), std::wstring::npos);

    // The same object again, on a redirect and on a missing page.
    ASSERT_EQ(req->open(L"GET", server.WUrl("/redirect")), S_OK);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->responseText(), L"hi \x4E2D\x6587");
    ASSERT_EQ(req->open(L"get", server.WUrl("/nothing")), S_OK);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->status(), 404);
    EXPECT_EQ(req->statusText(), L"Not Found");
    EXPECT_EQ(req->responseText(), L"missing");
    EXPECT_EQ(server.Requests().back().method, "GET");

    // A bounded answer: the 9 bytes pass a bound of 9 and fail one of 8, keeping nothing.
    req->setMaxResponseSize(9);
    ASSERT_EQ(req->open(L"GET", server.WUrl("/hello")), S_OK);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->responseBody().size(), 9u);
    req->setMaxResponseSize(8);
    ASSERT_EQ(req->open(L"GET", server.WUrl("/hello")), S_OK);
    EXPECT_EQ(req->send(), HRESULT_FROM_WIN32(ERROR_INTERNET_CONNECTION_ABORTED));
    // These are the values of the last open, not the 200 and 9 bytes of the round before.
    EXPECT_EQ(req->status(), 0);
    EXPECT_TRUE(req->responseBody().empty());
}

TEST(XmlHttp, PostSendsBodyAndHeaders) {
    LoopbackServer server(Routes);
    IXMLHTTPRequestPtr req = CreateXMLHTTPRequest();
    ASSERT_EQ(req->open(L"POST", server.WUrl("/echo")), S_OK);
    ASSERT_EQ(req->setRequestHeader(L"Content-Type", L"application/x-www-form-urlencoded"), S_OK);
    ASSERT_EQ(req->setRequestHeader(L"SOAPAction", L"\"urn:x/IQueryService/Execute\""), S_OK);
    // A refused header must not reach the server nor spoil the request; the checks on injected and
    // x-bad below look for that.
    EXPECT_EQ(req->setRequestHeader(L"X-Bad", L"a\r\nInjected: 1"), E_INVALIDARG);
    EXPECT_EQ(req->setRequestHeader(L"Bad:Name", L"v"), E_INVALIDARG);
    ASSERT_EQ(req->send(L"V=1&obj=\x4E2D"), S_OK);
    EXPECT_EQ(req->status(), 201);
    EXPECT_EQ(req->getResponseHeader(L"X-Method"), L"POST");

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/echo");
    EXPECT_EQ(seen[0].body, "V=1&obj=\xE4\xB8\xAD");  // UTF-8
    EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].headers["soapaction"], "\"urn:x/IQueryService/Execute\"");
    EXPECT_EQ(seen[0].headers.count("injected"), 0u);
    EXPECT_EQ(seen[0].headers.count("x-bad"), 0u);

    // Binary bodies, and PUT with a body.
    std::vector<BYTE> bytes = {0, 1, 2, 0xFF, 0};
    ASSERT_EQ(req->open(L"PUT", server.WUrl("/echo")), S_OK);
    // The zero bytes at both ends show that the body does not pass through a null-terminated
    // string, which would lose them.
    ASSERT_EQ(req->send(bytes), S_OK);
    EXPECT_EQ(req->responseBody(), bytes);
    EXPECT_EQ(server.Requests().back().method, "PUT");
}

TEST(XmlHttp, DecodesByCharset) {
    LoopbackServer server(Routes);
    IXMLHTTPRequestPtr req = CreateXMLHTTPRequest();
    ASSERT_EQ(req->open(L"GET", server.WUrl("/gbk")), S_OK);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->responseText(), L"\x4E2D\x6587 ok");
    EXPECT_EQ(req->responseBody().size(), 7u);  // the bytes as they came
    ASSERT_EQ(req->open(L"GET", server.WUrl("/xml-gb2312")), S_OK);
    ASSERT_EQ(req->send(), S_OK);
    EXPECT_EQ(req->responseText(), L"<?xml version=\"1.0\" encoding=\"gb2312\"?><a>\x4E2D</a>");
}

TEST(XmlHttp, FailuresAreErrorsWithoutAStatus) {
    IXMLHTTPRequestPtr req = CreateXMLHTTPRequest();
    EXPECT_EQ(req->send(), E_FAIL);  // not opened
    EXPECT_EQ(req->open(L"GET", L"http://127.0.0.1/", true), E_NOTIMPL);

    std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/x";
    ASSERT_EQ(req->open(L"GET", refused), S_OK);
    EXPECT_EQ(req->send(), HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT));
    EXPECT_EQ(req->status(), 0);
    EXPECT_EQ(req->responseText(), L"");

    ASSERT_EQ(req->open(L"GET", L"file:///etc/passwd"), S_OK);
    EXPECT_EQ(req->send(), HRESULT_FROM_WIN32(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
    ASSERT_EQ(req->open(L"GET", L"http://[bad"), S_OK);
    EXPECT_TRUE(FAILED(req->send()));
    EXPECT_EQ(req->status(), 0);
}

TEST(XmlHttp, ReceiveTimeOutAndAbort) {
    LoopbackServer server(Routes);
    IXMLHTTPRequestPtr req = CreateXMLHTTPRequest();
    // Only the receive limit is short, so the stalled answer has to end by that one.
    ASSERT_EQ(req->setTimeouts(0, 5000, 5000, 300), S_OK);
    ASSERT_EQ(req->open(L"GET", server.WUrl("/stall")), S_OK);
    EXPECT_EQ(req->send(), HRESULT_FROM_WIN32(ERROR_INTERNET_TIMEOUT));
    EXPECT_EQ(req->status(), 0);

    // abort() from another thread ends a send that would otherwise wait for long.
    IXMLHTTPRequestPtr other = CreateXMLHTTPRequest();
    ASSERT_EQ(other->setTimeouts(0, 0, 0, 0), S_OK);  // no limits at all
    ASSERT_EQ(other->open(L"GET", server.WUrl("/stall")), S_OK);
    // Starts after open, which clears the abort flag. The first stall may satisfy WaitForStall at
    // once; an abort that comes before send is then kept in the flag.
    std::thread stopper([&] {
        if (server.WaitForStall()) other->abort();
    });
    EXPECT_EQ(other->send(), E_ABORT);
    // The lambda holds references to locals, so the thread has to end before they go.
    stopper.join();
}

TEST(UrlDownload, WritesTheFileOnlyOnSuccess) {
    LoopbackServer server(Routes);
    vemo::test::TempDir dir;
    std::wstring folder = vemo::text::Utf8ToWide(dir.str());
    // The path joins a native folder and a Windows separator, which the download has to translate.
    ASSERT_EQ(URLDownloadToFileW(nullptr, server.WUrl("/hello").c_str(), (folder + L"\\a100.jpg").c_str(), 0,
                                 nullptr),
              S_OK);
    EXPECT_EQ(vemo::test::ReadFile(dir.path() / "a100.jpg"), "hi \xE4\xB8\xAD\xE6\x96\x87");

    // The 404 answer has a body too; it must not become a file.
    EXPECT_EQ(URLDownloadToFileW(nullptr, server.WUrl("/nothing").c_str(), (folder + L"\\b.jpg").c_str(), 0,
                                 nullptr),
              INET_E_DOWNLOAD_FAILURE);
    std::wstring refused = L"http://127.0.0.1:" + std::to_wstring(ClosedPort()) + L"/x";
    EXPECT_TRUE(FAILED(URLDownloadToFileW(nullptr, refused.c_str(), (folder + L"\\c.jpg").c_str(), 0, nullptr)));
    // The transfer succeeds here and only the writing fails.
    EXPECT_TRUE(FAILED(URLDownloadToFileW(nullptr, server.WUrl("/hello").c_str(),
                                          (folder + L"\\no\\such\\d.jpg").c_str(), 0, nullptr)));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.jpg"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.jpg"));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);  // no partial files left behind
}
