#pragma once
// A web site on a loopback server for the page capture's tests: the files of a fixture folder
// (Content-Type by extension, pages with or without a charset), with answers of their own
// for chosen paths (a status, headers, a redirect, an answer that never comes, a delay, a
// byte rate, a dropped connection), the requests it received and the most connections it
// served at once. A second server in forward-proxy mode answers absolute-form requests for
// the site the same way.

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

struct SiteAnswer {
    int status = 200;
    std::string contentType;  // empty: by the file's extension
    std::vector<std::pair<std::string, std::string>> headers;
    std::string location;     // a redirect's target (with status 301 or 302)
    bool hang = false;        // never answers (until the server stops)
    bool drop = false;        // closes without answering
    bool truncate = false;    // announces the whole body, sends half of it and closes
    int delayMs = 0;          // before the answer
    int bytesPerSecond = 0;   // the body trickles at this rate
    bool hasBody = false;     // the body below instead of the file's
    std::string body;
};

class SiteDouble {
public:
    explicit SiteDouble(std::filesystem::path folder);
    ~SiteDouble();

    std::string Url(const std::string& path) const { return m_server.Url(path); }
    LoopbackHttpServer& Server() { return m_server; }
    // The forward proxy (its requests carry absolute-form targets for this site).
    LoopbackHttpServer& Proxy() { return m_proxy; }

    // The charset named in the Content-Type of ".html" files (empty: none named).
    void SetPageCharset(const std::string& charset);
    void Answer(const std::string& path, SiteAnswer answer);
    // Paths asked for, in order (site and proxy together).
    std::vector<std::string> Paths() const;
    int PeakConnections() const { return m_peak.load(); }

private:
    HttpResponse Serve(const std::string& path, const std::string& method);

    std::filesystem::path m_folder;
    LoopbackHttpServer m_server;
    LoopbackHttpServer m_proxy;
    mutable std::mutex m_lock;
    std::string m_charset;
    std::map<std::string, SiteAnswer> m_answers;
    std::vector<std::string> m_paths;
    std::atomic<int> m_open{0}, m_peak{0};
};

}  // namespace vemo::test
