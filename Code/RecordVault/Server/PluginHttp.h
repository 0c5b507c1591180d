#pragma once
// The browser plug-in service of the data server: a minimal HTTP/1.x server on 127.0.0.1
// (port 7998 plus the root's offset) that reads a request head and a body of the announced
// "Content-Length", hands the request to CHttpParser ("/SaveRefs", "/AttachFile") and writes
// the result back as {"msg":...,"status":...}.
//
// Only processes of this account (or root) are served: a connection from another account's
// process is closed at once. Web pages are refused by their "Origin" (IsAllowedOrigin).
//
// Threads: one event thread that accepts and watches every open connection, and a pool of
// four workers: a connection with bytes to read goes to a worker, which reads and handles them
// and gives it back; no thread waits on an idle connection. At most MostConnections() are held
// (256, fewer when the process may open few descriptors): a new one beyond them closes the
// connection idle the longest, or is closed itself when all are busy, so that the plug-in port
// never takes the descriptors the request port needs. The handler hears of a connection's end
// (OnHttpClose) before its socket is closed, so a socket number is never shared by two
// connections in the handler.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Base/WinTypes.h"
#include "Platform/Net/WinSockBase.h"

namespace http_vemo {

// Method indexes of CHttpRequest::method.
enum : int32_t { kGet = 0, kPut = 1, kPost = 2, kDelete = 3, kHead = 4, kOptions = 5 };

struct CHttpRequest {
    int32_t method = -1;
    int32_t version = 1;  // 0 "HTTP/1.0", 1 "HTTP/1.1"
    std::string target;   // as received
    std::map<std::string, std::string> headers;  // exact, case-sensitive names
};

struct CHttpResult {
    int32_t status = 200;
    std::string msg = "ok";  // UTF-8
};

// Head parsing and the plug-in operations of one connection.
class CHttpParser {
public:
    // Parses the request head at the start of `data`. Returns the offset of the body (just
    // after the empty line), or -1 when the head is malformed; -2 when `data` ends before the
    // empty line.
    int ParseHead(const char* data, size_t length);
    CHttpRequest& Request() { return m_request; }

    CHttpResult Dispatch(int32_t method, const std::string& target, const std::string& body);
    CHttpResult OnHttpPost(const std::string& path, const std::string& body);
    CHttpResult ParseLiteratureInfo(const std::string& json);
    CHttpResult CopyAttachFile(const std::wstring& literatureGuid, const std::wstring& fileName);

private:
    CHttpRequest m_request;
};

// Percent-decoding and base64 decoding of the plug-in bodies (texts end at their first NUL;
// base64 is read in tolerant groups, Base64DecodeGroups of Platform/System/Base64.h).
std::string UrlDecode(const std::string& text);
std::string Base64Decode(const std::string& text);
// The reply body of a result: {"msg":"...","status":N} and a line feed.
std::string ResultJson(const CHttpResult& result);

// The login name the main program remembers ("SyncroName"), read afresh at every call.
std::wstring ReadSavedLoginName();

// True when `path` names a regular file (not a link, device, socket or pipe) that this account
// may read.
bool IsReadableRegularFile(const std::wstring& path);

// True when the request may be served: no "Origin", or an origin that is not a web page
// (browser extensions); an http, https or opaque ("null") origin is a cross-site request.
bool IsAllowedOrigin(const CHttpRequest& request);

class IHttpServerHandler {
public:
    virtual ~IHttpServerHandler() = default;
    virtual void OnHttpConnect(SOCKET s) = 0;
    virtual void OnHttpClose(SOCKET s) = 0;
    virtual void OnHttpData(const char* data, int length, SOCKET s, int32_t* closeAfter) = 0;
    virtual void OnHttpError(SOCKET s, int error) = 0;
};

// The listener: accept thread, one detached thread per connection, the list of open sockets.
template <class Handler, int kRecvSize>
class CHttpServerImpl;

template <>
class CHttpServerImpl<IHttpServerHandler, 2048> {
public:
    CHttpServerImpl() = default;
    ~CHttpServerImpl() { Stop(); }
    void SetHandler(IHttpServerHandler* handler);
    // Listens on the host's IPv4 address; false (with the socket error as last error) when the
    // port cannot be taken or the listener already runs.
    bool Start(const char* host, int port, int family);
    void Stop();
    // The connections held at most, from the process's descriptor limit.
    static size_t MostConnections();
    size_t OpenConnections();

private:
    struct Connection {
        bool busy = false;       // a worker has it
        uint64_t lastActive = 0;  // milliseconds, for the oldest idle one
    };
    void EventLoop();
    void Accept();
    void Work();
    // Reads what is there and hands it to the handler; false when the connection ended.
    bool Serve(SOCKET s);
    void Close(SOCKET s);

    std::thread m_eventThread;
    std::vector<std::thread> m_workers;
    SOCKET m_listen = INVALID_SOCKET;
    bool m_stopping = false;
    IHttpServerHandler* m_handler = nullptr;
    std::mutex m_lock;
    std::map<SOCKET, Connection> m_open;
    std::vector<SOCKET> m_ready;  // connections with bytes, for the workers
    std::condition_variable m_readyChanged;
    unsigned m_failures = 0;
};

// The request assembly of one connection.
class CRecvHelper {
public:
    // Upper bound of a request head; a longer one is answered 431 at once and the connection
    // ends.
    static constexpr size_t kMaxHead = 65536;
    // Upper bound of a body; a longer announced length is answered 413 and the connection ends.
    static constexpr int64_t kMaxBody = 256ll << 20;

    void OnData(const char* data, size_t length, SOCKET s, int32_t* closeAfter);

private:
    void Complete(SOCKET s, int32_t* closeAfter);

    bool m_headPending = true;
    bool m_ignore = false;
    bool m_keepAlive = false;
    std::string m_head;     // bytes of a head that has not ended yet
    int64_t m_contentLength = 0;
    std::string m_body;     // grows geometrically
    CHttpParser m_parser;
};

// Sends a reply of the plug-in service (status line by the result's status).
void SendHttpReply(SOCKET s, const CHttpResult& result, const std::string& body);

class CHttpService : public IHttpServerHandler {
public:
    CHttpService();
    ~CHttpService() override;
    bool Start(int port);

    void OnHttpConnect(SOCKET s) override;
    void OnHttpClose(SOCKET s) override;
    void OnHttpData(const char* data, int length, SOCKET s, int32_t* closeAfter) override;
    void OnHttpError(SOCKET s, int error) override;

private:
    bool m_networkStarted = false;
    std::mutex m_lock;
    std::map<SOCKET, std::shared_ptr<CRecvHelper>> m_map;
    CHttpServerImpl<IHttpServerHandler, 2048> m_listener;
};

}  // namespace http_vemo
