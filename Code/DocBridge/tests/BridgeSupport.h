#pragma once
// The bridge's tests: a program folder of the test's own below its root ("bin") holding
// host-docbridge-run and the skin, and (unless told otherwise) the worker double host-docbridge-standin
// as ProposalSmith and ProposalSmithX64, so that the bridge starts the double; what the double
// recorded of its starts.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Common/WordJob/CommandProtocol.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace bridge_test {

namespace fs = std::filesystem;

inline fs::path RunFolder(bool withWorker = true) {
    const fs::path dir = vemo::test::Root() / "bin";
    fs::create_directories(dir);
    auto link = [&](const char* from, const char* to) {
        if (!fs::exists(dir / to)) fs::create_hard_link(vemo::test::ProgramPath(from), dir / to);
    };
    link("host-docbridge-run", "host-docbridge-run");
    link("QRVUIDes.xml", "QRVUIDes.xml");
    link("log.cfg", "log.cfg");
    if (withWorker) {
        link("host-docbridge-standin", "ProposalSmith");
        link("host-docbridge-standin", "ProposalSmithX64");
    }
    return dir;
}

struct Start {
    std::string program;  // "ProposalSmith" or "ProposalSmithX64"
    std::string command;  // the decoded command
};

// The worker starts the double recorded, in no particular order.
inline std::vector<Start> Starts() {
    std::vector<Start> starts;
    const fs::path dir = vemo::test::Root() / "standin";
    if (!fs::exists(dir)) return starts;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".part" || name.rfind("Proposal", 0) != 0) continue;
        const std::string line = vemo::test::ReadFile(e.path());
        starts.push_back({name.substr(0, name.find('.')),
                          vemo::text::WideToUtf8(docbridge::DecodeCommandLine(vemo::text::Utf8ToWide(line)))});
    }
    return starts;
}

inline void ClearStarts() {
    std::error_code ec;
    fs::remove_all(vemo::test::Root() / "standin", ec);
}

// The work starts (not the bitness tests).
inline std::vector<Start> WorkStarts() {
    std::vector<Start> work;
    for (const Start& s : Starts())
        if (s.command.find("type=\"CheckWordBit\"") == std::string::npos) work.push_back(s);
    return work;
}

// host-docbridge-run from the folder with the arguments and environment: its standard output.
inline std::string RunBridge(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                       int* status = nullptr) {
    vemo::test::ChildOptions options;
    options.env = env;
    vemo::test::ChildProcess run((vemo::test::Root() / "bin" / "host-docbridge-run").string(), args, options);
    std::string out;
    for (const std::string& line : run.RemainingLines()) out += line + "\n";
    const int code = run.Wait();
    if (status) *status = code;
    return out;
}

inline std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const std::size_t a = text.find(open);
    const std::size_t b = a == std::string::npos ? std::string::npos : text.rfind(close);
    if (a == std::string::npos || b == std::string::npos || b < a + open.size()) return "";
    return text.substr(a + open.size(), b - a - open.size());
}

}  // namespace bridge_test
