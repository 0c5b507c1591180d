// host-publisher-double: the download service's web services (PublisherDouble.h) as a program of
// its own, for scenario tests that run a real FetchHub against it.
//
//   host-publisher-double --root DIR [--date TEXT] [--config FILE | --config-status N] [--log FILE]
//                    [--account NAME:PASSWORD]... [--ip-account 0|1] [--fee NAME]...
//                    [--answer FILENAME=KIND[:ARG]]...
//
// Writes HostBook's configuration and "ConfigUrl.ini" [DownloadIni] below DIR (a FetchHub
// started with VEMO_ROOT=DIR talks to this double), prints "ready http://127.0.0.1:PORT" as its
// first line and serves until SIGTERM or SIGINT: the configuration document (FILE, or status
// N), the publication host's root with the header "Date: TEXT" (none without --date), the
// publisher's "/vlp/logindigital.aspx" (per file name of the request the answer KIND of
// --answer, PublisherDouble.h; a small PDF by default), with --account, --ip-account and --fee the
// account services CloudGate logs in at, and with --log one line per request ("METHOD TARGET
// STATUS" and the request headers, tab separated).

#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/webservice/PublisherDouble.h"

namespace {

const char kUsage[] =
    "usage: host-publisher-double --root DIR [--date TEXT] [--config FILE | --config-status N] [--log FILE]\n"
    "                        [--account NAME:PASSWORD]... [--ip-account 0|1] [--fee NAME]...\n"
    "                        [--answer FILENAME=KIND[:ARG]]...\n";

int Usage(const char* why) {
    std::fprintf(stderr, "host-publisher-double: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string root;
    vemo::test::PublisherDouble::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Usage(("missing value of " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--root") {
            root = value;
        } else if (arg == "--date") {
            options.date = value;
        } else if (arg == "--config") {
            std::ifstream in(value, std::ios::binary);
            if (!in) return Usage(("cannot read " + value).c_str());
            std::ostringstream bytes;
            bytes << in.rdbuf();
            options.config = bytes.str();
        } else if (arg == "--config-status") {
            char* end = nullptr;
            const long status = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || status < 100 || status > 599) return Usage("--config-status needs an HTTP status");
            options.configStatus = static_cast<int>(status);
        } else if (arg == "--log") {
            options.logFile = value;
        } else if (arg == "--account") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon == 0) return Usage("--account needs NAME:PASSWORD");
            options.accounts.emplace_back(value.substr(0, colon), value.substr(colon + 1));
        } else if (arg == "--ip-account") {
            if (value != "0" && value != "1") return Usage("--ip-account needs 0 or 1");
            options.ipAccount = value == "1" ? 1 : 0;
        } else if (arg == "--answer") {
            const size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) return Usage("--answer needs FILENAME=KIND");
            options.answers[value.substr(0, eq)] = value.substr(eq + 1);
        } else if (arg == "--fee") {
            options.fee.push_back(value);
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (root.empty()) return Usage("--root is required");
    setenv("VEMO_ROOT", root.c_str(), 1);

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // taken by sigwait below, in every thread

    vemo::test::PublisherDouble publisher(options);
    publisher.Install();
    std::cout << "ready " << publisher.BaseUrl() << std::endl;
    int sig = 0;
    sigwait(&stop, &sig);
    publisher.Server().Stop();
    return 0;
}
