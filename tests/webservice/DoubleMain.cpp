// host-webservice-double: the web API double (with the web services CloudGate meets at start) as a
// program of its own, for scenario tests and checks that run real RecordVault and CloudGate
// processes against it.
//
//   host-webservice-double --root DIR [--literature N] [--user NAME] [--latency-ms N]
//                     [--fault PATH=KIND]... [--code PATH[#KEY]=CODE]... [--log FILE] [--dump FILE]
//
// Writes HostBook's configuration below DIR (a CloudGate started with VEMO_ROOT=DIR talks to
// this double), prints "ready http://127.0.0.1:PORT" (the web API's server) as its first line
// and serves until SIGTERM or SIGINT. --literature seeds NAME's store (default user "reader");
// --dump writes the seeded store, one JSON object a line with its "kind"; --log appends
// "METHOD PATH STATUS" per API request; --fault makes PATH (an API path such as
// "/api/Vun/AddVun", or "all") answer with a fault kind; --code makes PATH answer an envelope
// with that web code (100, 200, 302 ...), only for requests naming KEY when one is given.

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/WebApiDouble.h"

namespace {

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-webservice-double --root DIR [--literature N] [--user NAME] [--latency-ms N]\n"
    "       [--fault PATH=KIND]... [--code PATH[#KEY]=CODE]... [--log FILE] [--dump FILE]\n"
    "KIND: unauthorized, server-error, drop, empty-length, stall, continue, chunked, no-content\n";

int Usage(const char* why) {
    std::fprintf(stderr, "host-webservice-double: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

bool Number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end && *end == 0 && end != text && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string root, user = "reader", logFile, dumpFile;
    long literature = 0, latency = 0;
    std::vector<std::pair<std::string, vemo::test::WebApiDouble::Fault>> faults;
    struct Code {
        std::string path, key;
        int code;
    };
    std::vector<Code> codes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
        const char* value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--user") {
            user = value;
        } else if (arg == "--literature") {
            if (!Number(value, literature)) return Usage("--literature needs a count");
        } else if (arg == "--latency-ms") {
            if (!Number(value, latency)) return Usage("--latency-ms needs milliseconds");
        } else if (arg == "--log") {
            logFile = value;
        } else if (arg == "--dump") {
            dumpFile = value;
        } else if (arg == "--fault" || arg == "--code") {
            std::string rule = value;
            size_t eq = rule.rfind('=');
            if (eq == std::string::npos || eq == 0) return Usage(("bad rule " + rule).c_str());
            std::string path = rule.substr(0, eq), what = rule.substr(eq + 1);
            if (path == "all") path.clear();
            if (arg == "--fault") {
                vemo::test::WebApiDouble::Fault fault;
                if (!vemo::test::WebApiDouble::FaultByName(what, fault)) return Usage(("unknown fault " + what).c_str());
                faults.emplace_back(path, fault);
            } else {
                long code = 0;
                if (!Number(what.c_str(), code)) return Usage(("bad web code " + what).c_str());
                std::string key;
                if (size_t hash = path.find('#'); hash != std::string::npos) {
                    key = path.substr(hash + 1);
                    path.resize(hash);
                }
                codes.push_back({path, key, static_cast<int>(code)});
            }
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (root.empty()) return Usage("--root is needed");

    // Signals are taken by sigwait below, in every thread.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    setenv("VEMO_ROOT", root.c_str(), 1);

    vemo::test::WebApiDouble api;
    vemo::test::CloudGateWebDouble web;
    web.Install({{"WebApiIp", api.BaseUrl()}});
    for (const auto& [path, fault] : faults) api.SetFault(fault, path);
    for (const Code& c : codes) api.SetWebCode(c.path, c.code, c.key);
    api.SetLatency(std::chrono::milliseconds(latency));
    std::mutex logLock;
    std::ofstream log;
    if (!logFile.empty()) {
        log.open(logFile, std::ios::app);
        if (!log) return Usage(("cannot open " + logFile).c_str());
        api.SetRequestLog([&](const std::string& line) {
            std::lock_guard<std::mutex> g(logLock);
            log << line << "\n";
            log.flush();
        });
    }
    if (literature > 0) api.Seed(user, static_cast<int>(literature));
    if (!dumpFile.empty()) {
        std::ofstream dump(dumpFile, std::ios::trunc);
        dump << api.Dump(user);
        if (!dump) return Usage(("cannot write " + dumpFile).c_str());
    }
    std::cout << "ready " << api.Server().Url("") << std::endl;

    int sig = 0;
    sigwait(&stop, &sig);
    api.SetRequestLog(nullptr);
    return 0;
}
