#pragma once
// Points the web-access program's configuration (HostBook) at a loopback web-service double:
// writes the configuration document both as the saved copy and as the document the
// configuration address serves, so every lookup of this test process sees the same values.

#include <map>
#include <string>

#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {

// The product folder below the test's common documents folder.
std::string ProductFolder();

// <Config><Key>value</Key>...</Config> for the keys given (values XML-escaped).
std::string ConfigDocument(const std::map<std::string, std::string>& values);

// Serves the document at "/PelagoIni.xml" of `server`, names that address in ConfigUrl.ini
// and writes it as the saved copy. Call before the first HostBook lookup of the process.
void UseConfiguration(LoopbackHttpServer& server, const std::map<std::string, std::string>& values);

// An answer carrying the given extra header lines (name, value), body "ok".
HttpResponse AnswerWithHeaders(std::vector<std::pair<std::string, std::string>> headers,
                               std::string body = "ok");

}  // namespace vemo::test
