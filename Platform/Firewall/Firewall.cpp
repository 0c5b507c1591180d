/*
 * Keeps the firewall's exception lists in a text log: queries and adds append a tab-separated
 * line, and a query finds its answer by reading the add lines back. No list is held in memory, so
 * what one process adds another sees at its next query. Paths pass through Field both when written
 * and when compared, so both sides have the same escaped form. A query reads the log before it
 * appends its own answer.
 */
#include "Platform/Firewall/Firewall.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::firewall {

namespace {

// A field cannot hold the separators of the log.
std::string Field(const std::wstring& w) {
    std::string s = vemo::text::WideToUtf8(w), out;
    // The percent sign is escaped too, so a literal "%09" in a name becomes "%2509" and stays
    // distinct from an escaped tab.
    for (char c : s) {
        if (c == '%') out += "%25";
        else if (c == '\t') out += "%09";
        else if (c == '\n') out += "%0A";
        else if (c == '\r') out += "%0D";
        else out += c;
    }
    return out;
}

const char* ProtocolName(NET_FW_IP_PROTOCOL p) {
    switch (p) {
        case NET_FW_IP_PROTOCOL_TCP: return "TCP";
        case NET_FW_IP_PROTOCOL_UDP: return "UDP";
        default: return "ANY";
    }
}

void Append(const std::vector<std::string>& fields) {
    time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tm);
    std::string line = std::string(stamp) + "\t" + std::to_string(getpid());
    for (const auto& f : fields) line += "\t" + f;
    line += "\n";
    // O_APPEND places the write at the current end of the file, whatever other processes have
    // added since the open.
    int fd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    ssize_t n = write(fd, line.data(), line.size());  // one write: lines of processes never mix
    (void)n;
    close(fd);
}

// The "add" lines of the log, split into fields (time and pid left out).
std::vector<std::vector<std::string>> Adds() {
    std::vector<std::vector<std::string>> out;
    // A log that does not exist yet gives no lines, and so an empty result.
    std::ifstream in(LogPath(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, '\t')) f.push_back(part);
        // f[0] is the time, f[1] the process id and f[2] the call. The prefix match takes both
        // kinds of add, and the callers tell them apart by the first field they get back.
        if (f.size() >= 3 && f[2].rfind("Add", 0) == 0) out.emplace_back(f.begin() + 2, f.end());
    }
    return out;
}

}  // namespace

std::string LogPath() { return RootDir() + "/firewall.log"; }

bool IsApplicationAuthorized(const std::wstring& imagePath) {
    std::string path = Field(imagePath);
    bool yes = false;
    for (const auto& f : Adds()) {
        if (f.size() >= 2 && f[0] == "AddAuthorizedApplication" &&
            vemo::text::EqualsNoCase(vemo::text::Utf8ToWide(f[1]), vemo::text::Utf8ToWide(path))) {
            yes = true;
        }
    }
    Append({"IsApplicationAuthorized", path, yes ? "yes" : "no"});
    return yes;
}

HRESULT AddAuthorizedApplication(const std::wstring& imagePath, const std::wstring& name) {
    Append({"AddAuthorizedApplication", Field(imagePath), Field(name)});
    return S_OK;
}

bool IsPortOpen(long port, NET_FW_IP_PROTOCOL protocol) {
    std::string p = std::to_string(port), proto = ProtocolName(protocol);
    bool yes = false;
    for (const auto& f : Adds()) {
        // An entry for ANY answers for TCP and UDP as well, but a query for ANY is matched only by
        // an ANY entry.
        if (f.size() >= 3 && f[0] == "AddOpenPort" && f[1] == p && (f[2] == proto || f[2] == "ANY")) yes = true;
    }
    Append({"IsPortOpen", p, proto, yes ? "yes" : "no"});
    return yes;
}

HRESULT AddOpenPort(long port, NET_FW_IP_PROTOCOL protocol, const std::wstring& name) {
    if (port < 1 || port > 65535) {
        Append({"AddOpenPort", std::to_string(port), ProtocolName(protocol), Field(name), "refused"});
        return E_INVALIDARG;
    }
    Append({"AddOpenPort", std::to_string(port), ProtocolName(protocol), Field(name)});
    return S_OK;
}

}  // namespace vemo::platform::firewall
