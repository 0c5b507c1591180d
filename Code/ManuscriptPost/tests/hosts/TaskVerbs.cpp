#include "Code/ManuscriptPost/tests/hosts/TaskVerbs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Code/ManuscriptPost/Data/FileTasks.h"
#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/UpdateInfo.h"
#include "Code/ManuscriptPost/Data/ZipFile.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Log/CxLog.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: host-manuscriptpost-probe copy SRC DST [--key K] | download URL FILE [--unzip DIR] [--key K] |\n"
                 "       zip OUT.zip BASE FILE... | unzip ARCHIVE DIR [--index N] | update-data\n");
    return 2;
}

// Options after the positional arguments: "--NAME VALUE" pairs of the given names.
bool Options(int argc, char** argv, int from, const std::vector<std::string>& names, std::vector<std::string>& values) {
    values.assign(names.size(), std::string());
    for (int i = from; i < argc; i += 2) {
        if (i + 1 >= argc) return false;
        bool known = false;
        for (size_t n = 0; n < names.size(); ++n)
            if (argv[i] == "--" + names[n]) {
                values[n] = argv[i + 1];
                known = true;
            }
        if (!known) return false;
    }
    return true;
}

void PrintState(ETaskState state, DWORD progress, DWORD maximum, const std::string& key, DWORD) {
    std::fprintf(vemo::console::ResultOutput(), "state %d %u %u %s\n", static_cast<int>(state), static_cast<unsigned>(progress),
                static_cast<unsigned>(maximum), key.c_str());
    std::fflush(vemo::console::ResultOutput());
}

// Runs the task on a thread of its own, as the pool runs it.
void RunOnThread(ITask& task) {
    std::thread worker([&] { task.DoTask(nullptr, nullptr); });
    worker.join();
}

int Finish(int success, const std::string& key) {
    std::fprintf(vemo::console::ResultOutput(), "finish %d %s\n", success, key.c_str());
    CxLog::Instance().Flush();
    return success ? 0 : 1;
}

}  // namespace

int RunTaskVerb(int argc, char** argv) {
    const std::string verb = argv[1];
    std::vector<std::string> opt;
    if (verb == "copy") {
        if (argc < 4 || !Options(argc, argv, 4, {"key"}, opt)) return Usage();
        CCopyFileTask task;
        int result = -1;
        task.SetContent(argv[2], argv[3], &PrintState, opt[0], 0,
                        [&](int success, const std::string&, void*) { result = success; });
        RunOnThread(task);
        return Finish(result == 1, opt[0]);
    }
    if (verb == "download") {
        if (argc < 4 || !Options(argc, argv, 4, {"unzip", "key"}, opt)) return Usage();
        CDownLoadFileTask task;
        int result = -1;
        task.SetContent(argv[2], argv[3], opt[0], &PrintState, opt[1], 0,
                        [&](int success, const std::string&, void*) { result = success; });
        RunOnThread(task);
        return Finish(result == 1, opt[1]);
    }
    if (verb == "zip") {
        if (argc < 5) return Usage();
        CZipFile zip;
        zip.SetPaths(argv[2], argv[3]);
        for (int i = 4; i < argc; ++i) zip.AddFile(argv[i]);
        const int r = zip.Zip();
        std::fprintf(vemo::console::ResultOutput(), "zip %d\n", r);
        return r ? 0 : 1;
    }
    if (verb == "unzip") {
        if (argc < 4 || !Options(argc, argv, 4, {"index"}, opt)) return Usage();
        CZipFile zip;
        zip.SetPaths(argv[2], argv[3]);
        char* end = nullptr;
        const long index = opt[0].empty() ? -1 : std::strtol(opt[0].c_str(), &end, 10);
        if (!opt[0].empty() && (*end || index < 0)) return Usage();
        const int r = index < 0 ? zip.UnZip() : zip.UnZip(static_cast<int>(index));
        std::fprintf(vemo::console::ResultOutput(), "unzip %d\n", r);
        CxLog::Instance().Flush();
        return r ? 0 : 1;
    }
    if (verb == "update-data") {
        if (argc != 2) return Usage();
        CGlobalConfig::Instance().SetCheckStateListener([](int state) { std::fprintf(vemo::console::ResultOutput(), "checkstate %d\n", state); });
        CUpdateInfo update;
        RunOnThread(update);
        CGlobalConfig::Instance().SetCheckStateListener(nullptr);
        CxLog::Instance().Flush();
        return 0;
    }
    return -1;
}
