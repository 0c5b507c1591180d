#pragma once
// The web services the CloudGate program meets at start and through its feedback and
// downloaded-file metadata commands, on a loopback double: the two server clocks (a fixed
// "Date" header), the feedback service, the scholar search configuration and the search
// platform's SOAP query service. Install() points the program's configuration at it.

#include <map>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

class CloudGateWebDouble {
public:
    // The "Date" header of both time routes, and its seconds since 1970.
    static constexpr const char* kServerDate = "Tue, 15 Dec 2026 05:12:16 GMT";
    static constexpr long long kServerSeconds = 1797311536;

    CloudGateWebDouble();

    // Writes the HostBook configuration (time, feedback, query service and usage addresses,
    // plus `extra`) and the scholar configuration address of ConfigUrl.ini.
    void Install(const std::map<std::string, std::string>& extra = {});

    LoopbackHttpServer& Server() { return m_server; }
    std::vector<HttpRequest> RequestsTo(const std::string& path) const;

    // The feedback service's answer (default: a verdict v="1", msg="ok").
    void SetFeedbackAnswer(const std::string& body);
    // The scholar configuration document: served, or answered 404.
    void ServeScholarConfig(bool serve);
    // The query service answers every title with one article of that title and this type.
    static std::string QueryReply(const std::string& title, const std::string& type = "journal");
    static const char* ScholarConfig();

private:
    LoopbackHttpServer m_server;
};

}  // namespace vemo::test
