// The download service's web services on one loopback server (see PublisherDouble.h).
#include "tests/webservice/PublisherDouble.h"

#include <filesystem>
#include <fstream>

#include "tests/webservice/CloudGateConfig.h"

namespace vemo::test {

PublisherDouble::PublisherDouble(Options options) : m_options(std::move(options)) {
    m_server.Route("/DownloadIni.xml", [this](const HttpRequest& r) {
        if (m_options.configStatus != 200) return Logged(r, HttpResponse::Answer(m_options.configStatus, ""));
        return Logged(r, HttpResponse::Answer(200, m_options.config));
    });
    m_server.Route("/", [this](const HttpRequest& r) {
        if (m_options.hangRoot) {
            Logged(r, HttpResponse::Answer(0, ""));
            return HttpResponse::Hang();
        }
        HttpResponse answer = HttpResponse::Answer(200, "{}", "application/json");
        if (!m_options.date.empty()) answer.headers.emplace_back("Date", m_options.date);
        return Logged(r, answer);
    });
}

HttpResponse PublisherDouble::Logged(const HttpRequest& request, HttpResponse response) {
    if (m_options.logFile.empty()) return response;
    std::string line = request.method + " " + request.path + " " + std::to_string(response.status);
    for (const auto& [name, value] : request.headers) line += "\t" + name + ": " + value;
    std::lock_guard<std::mutex> hold(m_logLock);
    std::ofstream(m_options.logFile, std::ios::app | std::ios::binary) << line << "\n" << std::flush;
    return response;
}

void PublisherDouble::Install() {
    std::map<std::string, std::string> values = m_options.hostBook;
    values.emplace("EpubServerUrl", m_server.Url("/"));
    values.emplace("DownloadIniUrl", m_server.Url("/DownloadIni.xml"));
    UseConfiguration(m_server, values);
    // UseConfiguration wrote ConfigUrl.ini with HostBook's section; the download service's
    // own section goes beside it.
    const std::filesystem::path ini = std::filesystem::path(ProductFolder()) / "ConfigUrl.ini";
    std::ofstream(ini, std::ios::app | std::ios::binary)
        << "[DownloadIni]\r\nDownloadIniUrl=" << m_server.Url("/DownloadIni.xml") << "\r\n";
}

}  // namespace vemo::test
