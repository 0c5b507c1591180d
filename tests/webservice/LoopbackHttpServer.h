#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: fixed or computed answers per path,
// answers that never come (to test time-outs), and a record of the requests it received.
// Every connection is served on its own thread and closed after one answer.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vemo::test {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query, as sent
    std::string path;    // target without the query
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "text/xml; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
    // Keeps the connection open without answering until the server stops.
    bool hang = false;
    // Closes the connection without answering.
    bool drop = false;
    // When not empty, sent as it stands in place of the built answer (status line included);
    // with `hang` the connection then stays open until the server stops.
    std::string raw;
    // When set, writes the whole answer itself through `send` (false once the peer is gone or
    // the server stops), status line included; the connection closes when it returns.
    std::function<void(const std::function<bool(const std::string&)>& send)> stream;

    static HttpResponse Answer(int status, std::string body, std::string contentType = "text/xml; charset=utf-8") {
        HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        r.contentType = std::move(contentType);
        return r;
    }
    static HttpResponse Hang() {
        HttpResponse r;
        r.hang = true;
        return r;
    }
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    // Listens on 127.0.0.1 at `port` (0: a free port chosen by the system).
    explicit LoopbackHttpServer(int port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& path) const;

    // Answers for a path (the query is ignored). Paths without a route answer 404. A path
    // ending in "*" answers every path that begins with the rest (the longest such route).
    void Route(const std::string& path, HttpResponse response);
    void Route(const std::string& path, Handler handler);

    std::vector<HttpRequest> Requests() const;
    // Waits until `count` requests arrived or the deadline passed; true when they did.
    bool WaitForRequests(size_t count, std::chrono::milliseconds deadline) const;

    // Stops listening, releases hanging answers and closes every connection.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);

    int m_listen = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::map<std::string, Handler> m_routes;
    std::vector<HttpRequest> m_requests;
    std::vector<int> m_open;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};

}  // namespace vemo::test
