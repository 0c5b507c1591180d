#pragma once
// PublisherDouble: the web services the download service meets, on one loopback server.
//
// - "/DownloadIni.xml": the download configuration document (`config`, or the status
//   `configStatus` with an empty body when it is not 200);
// - "/": the publication host's root, answering 200 with the header "Date: <date>" (no Date
//   header when `date` is empty; never an answer when `hangRoot`);
// - a log of every request ("METHOD PATH STATUS" then each request header as "\tname: value",
//   one line per request) appended to `logFile` when one is given.
//
// Install() points a service started with this process's VEMO_ROOT at it: HostBook's
// configuration (through UseConfiguration of CloudGateConfig.h: "EpubServerUrl",
// "DownloadIniUrl" and the values given in `hostBook`) and "ConfigUrl.ini" [DownloadIni]
// DownloadIniUrl.

#include <map>
#include <mutex>
#include <string>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class PublisherDouble {
public:
    struct Options {
        std::string date;
        std::string config = "<DownloadIni><Version>1</Version></DownloadIni>";
        int configStatus = 200;
        bool hangRoot = false;
        std::string logFile;
        std::map<std::string, std::string> hostBook;
    };

    explicit PublisherDouble(Options options);
    PublisherDouble(const PublisherDouble&) = delete;
    PublisherDouble& operator=(const PublisherDouble&) = delete;

    void Install();
    LoopbackHttpServer& Server() { return m_server; }
    std::string BaseUrl() const { return m_server.Url(""); }

private:
    HttpResponse Logged(const HttpRequest& request, HttpResponse response);

    Options m_options;
    LoopbackHttpServer m_server;
    std::mutex m_logLock;
};

}  // namespace vemo::test
