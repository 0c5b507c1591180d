#pragma once
// PublisherDouble: the web services the download service meets, on one loopback server.
//
// - "/DownloadIni.xml": the download configuration document (`config`, or the status
//   `configStatus` with an empty body when it is not 200);
// - "/": the publication host's root, answering 200 with the header "Date: <date>" (no Date
//   header when `date` is empty; never an answer when `hangRoot`);
// - "/<DownloadPlatform>/logindigital.aspx": the publisher's login-and-download page, whose
//   answer is chosen by the file name of the request (`answers`, names compared without case;
//   "pdf" for every other): pdf[:NAME] (SmallPdf() as the attachment NAME, "full.pdf" by
//   default), chunked (the same without a length), big:MB (a generated PDF of that size),
//   truncated (a length larger than what is sent, then closed), html-as-file (a login page
//   sent as the attachment "full.pdf"), not-found (a page holding "HTTP Error 404"),
//   error:detail|visit|gateway|label (the server's four error pages), unknown (another HTML
//   page), alert:TEXT (a script alert), login-empty (the alert "用户名不能为空！" once, then
//   pdf), paid[:poor] (a redirect to the paid page, whose POST answers pdf; poor: a balance
//   too low), redirect:N (N redirects, then pdf), redirect-to:URL (one redirect there), redirect-loop, redirect-error (a Location
//   holding "ErrorString"), stall (the headers of a file, then nothing), cut-once[:NAME] (the
//   first request: the headers and half of a generated PDF of kCutOnceBytes, then nothing; later
//   ones: that whole file as the attachment NAME), trickle:BYTES (the
//   file at BYTES a second), reset (the connection closed unanswered), and bad replies:
//   disposition:VALUE and length:TEXT (the file under that Content-Disposition value or
//   Content-Length text), no-status (no status line), binary-html, gbk-page, open-marker (a known
//   page's marker without its end) and huge-page:MB (an HTML page of that size);
// - with `accounts` (or `ipAccount` set) the account services of AccountDouble (its OData login
//   and public-address page; `fee` names non-personal accounts; `ipAccount` 1 makes the IP login
//   answer a session, 0 refuse it) beside the routes CloudGate meets at start
//   (CloudGateWebDouble), both installed into the same HostBook configuration;
// - a log of every request ("METHOD TARGET STATUS", the target with its query, then each request
//   header as "\tname: value", one line per request) appended to `logFile` when one is given.
//
// Install() points a service started with this process's VEMO_ROOT at it: HostBook's
// configuration (through UseConfiguration of CloudGateConfig.h: "EpubServerUrl",
// "DownloadIniUrl" and the values given in `hostBook`) and "ConfigUrl.ini" [DownloadIni]
// DownloadIniUrl.

#include <map>
#include <mutex>
#include <string>

#include <memory>
#include <vector>

#include "tests/webservice/AccountDouble.h"
#include "tests/webservice/CloudGateWebDouble.h"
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
        std::vector<std::pair<std::string, std::string>> accounts;  // name, password
        std::vector<std::string> fee;
        int ipAccount = -1;  // -1: no account services unless `accounts`
        std::map<std::string, std::string> answers;  // file name → KIND[:ARG]
    };

    // The PDF the publisher's "pdf" answer sends.
    static const std::string& SmallPdf();
    // The bytes of the generated file of big:MB, trickle and cut-once answers.
    static std::string GeneratedPdf(size_t bytes);
    static constexpr size_t kCutOnceBytes = 64 * 1024;

    explicit PublisherDouble(Options options);
    PublisherDouble(const PublisherDouble&) = delete;
    PublisherDouble& operator=(const PublisherDouble&) = delete;

    void Install();
    LoopbackHttpServer& Server() { return m_server; }
    // The account services (null without them).
    AccountDouble* Accounts() { return m_accounts.get(); }
    std::string BaseUrl() const { return m_server.Url(""); }

private:
    HttpResponse Logged(const HttpRequest& request, HttpResponse response);
    HttpResponse Answer(const HttpRequest& request, const std::string& file, std::string kind);
    std::string Platform() const;

    Options m_options;
    LoopbackHttpServer m_server;
    std::unique_ptr<AccountDouble> m_accounts;
    std::unique_ptr<CloudGateWebDouble> m_web;
    std::mutex m_logLock;
    std::map<std::string, int> m_seen;  // requests per file name (under m_logLock)
};

}  // namespace vemo::test
