#pragma once
// What the tests of the retrieval browser share: a program's output as lines, and an HTML
// answer of the loopback server.

#include <sstream>
#include <string>
#include <vector>

#include "tests/webservice/LoopbackHttpServer.h"

namespace webpane_test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

inline vemo::test::HttpResponse Html(const std::string& body) {
    return vemo::test::HttpResponse::Answer(200, body, "text/html; charset=utf-8");
}

}  // namespace webpane_test
