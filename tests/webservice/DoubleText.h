#pragma once
// Text helpers of the web-service doubles: XML escaping of the answers they build and the
// query strings of the requests they read.

#include <cstdlib>
#include <map>
#include <string>

namespace vemo::test {

// & < > and " as entities.
inline std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// "%XX" escapes undone ("+" as a blank when `plusIsBlank`).
inline std::string PercentDecode(const std::string& s, bool plusIsBlank = true) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(plusIsBlank && s[i] == '+' ? ' ' : s[i]);
        }
    }
    return out;
}

// The query of a request target ("path?a=1&b=2") in `raw`, and its pairs (values decoded or
// as sent).
inline std::map<std::string, std::string> QueryPairs(const std::string& target, std::string& raw, bool decode) {
    std::map<std::string, std::string> out;
    size_t q = target.find('?');
    raw = q == std::string::npos ? std::string() : target.substr(q + 1);
    size_t p = 0;
    while (p < raw.size()) {
        size_t e = raw.find('&', p);
        if (e == std::string::npos) e = raw.size();
        std::string pair = raw.substr(p, e - p);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) out[pair.substr(0, eq)] = decode ? PercentDecode(pair.substr(eq + 1)) : pair.substr(eq + 1);
        p = e + 1;
    }
    return out;
}

}  // namespace vemo::test
