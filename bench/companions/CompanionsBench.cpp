// HandIn against the running submission service (ManuscriptPost, registered in a fresh
// VEMO_ROOT and kept running by this process's own reference): "show" until the window is open
// (target: at most 500 ms) and "closeAll" of an owner with 10 open windows until HandIn has
// ended (target: at most 300 ms). Bulletin's CheckPush of a 100-section push description from
// a loopback server, each a new one of 100 new entries (target: at most 20 ms).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Bulletin/WebWnd.h"
#include "Common/CipherDb/CipherDb.h"
#include "Header/ManuscriptPost/IPaperSubmitObj.h"
#include "Platform/Com/ClassTable.h"
#include "bench/BenchInRoot.h"
#include "bench/PaperSubmitCalls.h"
#include "tests/webservice/LoopbackHttpServer.h"
#include "bench/BuildFolders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string g_bin;
IDispatch* g_service = nullptr;

std::string BinDir() { return vemo::bench::ProductBin().string(); }

pid_t Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

int WaitFor(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One method of the service by its dispatch id; the texts first, then an out value when given.
HRESULT Call(DISPID id, const std::vector<std::wstring>& texts, VARIANT* out = nullptr) {
    std::vector<VARIANT> args;
    if (out) args.push_back(*out);
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) args.push_back(vemo::platform::com::TextVariant(*it));
    DISPPARAMS params{args.data(), nullptr, static_cast<UINT>(args.size()), 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = g_service->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    for (VARIANT& v : args)
        if (v.vt == VT_BSTR) VariantClear(&v);
    return hr;
}

LONG Count(const std::wstring& match) {
    LONG n = 0;
    VARIANT out;
    out.vt = VT_BYREF | VT_I4;
    out.plVal = &n;
    Call(9, {match}, &out);
    return n;
}

void ShowModeless(const std::wstring& entry) { bench::ShowWindowModeless(g_service, entry); }

bool Prepare(const std::string& root) {
    setenv("VEMO_HEADLESS", "1", 1);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    g_bin = BinDir();
    const fs::path product = fs::path(root) / "Documents" / "Ostar" / "Vemo Lumio";
    fs::create_directories(product / "投稿");
    std::string windows;
    for (int i = 0; i < 10; ++i) windows += "<window id=\"w" + std::to_string(i) + "\" filename=\"w.html\" type=\"0\"/>";
    std::ofstream(product / "config.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><UpdateCfgUrl checkState=\"0\"/><windows>"
           "<window id=\"投稿\" filename=\"w.html\" type=\"0\"/>" << windows
        << "</windows><DatabaseTables><DatabaseTable id=\"journal\" filename=\"j.db\" tablename=\"journal\"/>"
           "</DatabaseTables><tables><table id=\"AllJournals\" db1=\"journal\" db2=\"journal\" fillType=\"5\"/></tables></root>";
    std::ofstream(product / "投稿" / "w.html") << "<html><head><title>投稿页</title></head><body><p>页</p></body></html>";
    vemo::db::CipherDb db;
    if (!db.Open((product / "j.db").wstring(), "") || !db.Exec("create table journal(p_id text, p_cname text);")) {
        std::fprintf(stderr, "the journal table cannot be made\n");
        return false;
    }
    if (WaitFor(Spawn({g_bin + "/ManuscriptPost", "-RegServer"})) != 0 ||
        FAILED(CoCreateInstance(CLSID_PaperSubmitObj, nullptr, CLSCTX_ALL, IID_IDispatch,
                                reinterpret_cast<void**>(&g_service))) ||
        !g_service) {
        std::fprintf(stderr, "the submission service cannot be registered or made\n");
        return false;
    }
    return true;
}

void Finish() {
    if (!g_service) return;
    Call(8, {L"", L""});
    g_service->Release();  // the server ends after its last client
    g_service = nullptr;
}

// From the start of HandIn to the service's answer that the window is open.
void BM_HandInShow(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t run = Spawn({g_bin + "/HandIn", "show|投稿@4711"});
        while (Count(L"@4711") != 1) {
        }
        state.PauseTiming();
        Call(8, {L"@4711", L""});
        WaitFor(run);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandInShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// HandIn "closeAll" of an owner with 10 windows open, until it has ended.
void BM_HandInCloseAllOfTen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) ShowModeless(L"w" + std::to_wstring(i) + L"@4711");
        if (Count(L"@4711") != 10) state.SkipWithError("the windows did not open");
        state.ResumeTiming();
        WaitFor(Spawn({g_bin + "/HandIn", "closeAll|4711"}));
        state.PauseTiming();
        if (Count(L"@4711") != 0) state.SkipWithError("windows were left open");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HandInCloseAllOfTen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The push server: every answer a new description of 100 sections with URLs not seen before.
void BM_CheckPush(benchmark::State& state) {
    vemo::test::LoopbackHttpServer server;
    int served = 0;
    server.Route("/push.ini", [&](const vemo::test::HttpRequest&) {
        std::string text;
        ++served;
        for (int i = 0; i < 100; ++i)
            text += "[s" + std::to_string(i) + "]\nPushUrl=" + server.Url("/p" + std::to_string(served) + "_" + std::to_string(i)) +
                    "\nHeight=191\nWidth=270\nWaitTime=5000\n";
        return vemo::test::HttpResponse::Answer(200, text, "text/plain");
    });
    const fs::path folder = fs::path(getenv("VEMO_ROOT")) / "User" / "AppData" / "Roaming" / "Ostar" / "Bulletin";
    fs::create_directories(folder);
    std::ofstream(folder / "ConfigUrl.ini") << "[PushIni]\nPushUrl=" << server.Url("/push.ini") << "\n";
    CWebWnd window;
    RECT place{0, 0, 270, 191};
    if (!window.Create(nullptr, place, L"about:blank")) {
        state.SkipWithError("no pop-up window");
        return;
    }
    for (auto _ : state) {
        window.CheckPush();
        if (window.Entries().size() != 100) state.SkipWithError("the description did not give 100 entries");
    }
    window.DestroyWindow();
}
BENCHMARK(BM_CheckPush)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksInRoot(argc, argv, Prepare, Finish); }
