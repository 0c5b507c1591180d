// The converter component in this process, the word processor stand-in in another.
//   ConvertStartingWordProcessor: a 10-page document (text, one table, one picture) converted
//     through a word processor started for the request and quit after it (target: 3 s or less).
//   ConvertWithRunningWordProcessor: the same served by a word processor that runs already
//     (target: 1 s or less).
//   GetApplicationInfo/K: one environment question of kind K (target: 1 ms or less).
//   Queue1000: 1,000 requests queued (target: 10 ms or less).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Header/Folio/IConverterHelper.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchInRoot.h"
#include "bench/BuildFolders.h"

// Drives the converter component through its COM interface and measures conversions, environment
// questions and queueing. Prepare registers the component and the word processor, makes the source
// document and creates the window that conversion results are posted to. A conversion queues one
// request and dispatches messages until the window procedure has raised g_results. The two
// conversion benchmarks differ only in whether a word processor was started beforehand, and the
// queueing one passes no window and waits for no result.
extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path g_bin, g_document, g_out;
HWND g_window = nullptr;
int g_results = 0;

fs::path BinDir() { return vemo::bench::ProductBin(); }

int Run(const std::string& command) { return std::system(command.c_str()); }

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CONVERT_RESULT) {
        // The result block comes with the message and belongs to the receiver, so it is released
        // here with the component's own function.
        FreeConvertResultInfo(reinterpret_cast<ConvertResultInfo*>(w));
        // Counts results without asking which request they answer; that is enough because
        // ConvertOnce has one request under way at a time.
        ++g_results;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

// Returns a reference that the caller must release, or null if the object or its interface cannot
// be had. The first pointer can be released at once, since QueryInterface gives the second a
// reference of its own.
IConverterHelper* Create() {
    IUnknown* unknown = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ConverterHelper, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown))))
        return nullptr;
    IConverterHelper* helper = nullptr;
    unknown->QueryInterface(IID_IConverterHelper, reinterpret_cast<void**>(&helper));
    unknown->Release();
    return helper;
}

// One conversion to its result.
bool ConvertOnce(int n) {
    IConverterHelper* helper = Create();
    if (!helper) return false;
    // Non-const strings, because the request takes writable character pointers; they live until
    // the result is in.
    std::string source = g_document.string();
    // Each number gives a file of its own. The first benchmark counts from 1 and the second from
    // 100, so a PDF left by an earlier conversion is not taken for this one.
    std::string target = (g_out / ("out" + std::to_string(n) + ".pdf")).string();
    // Read before the request is made, so that its result cannot be counted into the starting
    // value.
    const int before = g_results;
    helper->AsynAddFileReq(source.data(), target.data(), 2, static_cast<ULONG>(n), WindowArgument(g_window));
    MSG msg;
    while (g_results == before && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    helper->Release();
    // Success is judged by the file: a result message without a PDF counts as a failure.
    return fs::exists(target);
}

void ConvertStartingWordProcessor(benchmark::State& state) {
    int n = 0;
    for (auto _ : state)
        if (!ConvertOnce(++n)) state.SkipWithError("no PDF");
}
BENCHMARK(ConvertStartingWordProcessor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ConvertWithRunningWordProcessor(benchmark::State& state) {
    const std::string program = (g_bin / "WINWORD.EXE").string();
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--automation"), nullptr};
    pid_t pid = -1;
    // Gets this process's environment, and with it the root and the headless setting made in main.
    posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    const fs::path classObject = fs::path(getenv("VEMO_ROOT")) / "com" / "classes" / "{000209FF-0000-0000-C000-000000000046}.sock";
    // Waits up to 600 * 50 ms = 30 s for the class's socket file. Converting sooner could find no
    // running word processor and have one started, which is the case the benchmark above measures.
    for (int i = 0; i < 600 && !fs::exists(classObject); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ConvertOnce(100);  // the document opens in the running host once
    // Number 100 went to the unmeasured conversion, so the measured ones begin at 101.
    int n = 100;
    for (auto _ : state)
        if (!ConvertOnce(++n)) state.SkipWithError("no PDF");
    kill(pid, SIGKILL);
    // Collects the killed process, which would otherwise remain as a zombie.
    waitpid(pid, nullptr, 0);
}
BENCHMARK(ConvertWithRunningWordProcessor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void GetApplicationInfo(benchmark::State& state) {
    // Created once outside the loop, so that only the question itself is timed.
    IConverterHelper* helper = Create();
    unsigned char value = 0;
    for (auto _ : state) benchmark::DoNotOptimize(helper->GetApplicationInfo(static_cast<LONG>(state.range(0)), &value));
    helper->Release();
}
// Both ends are included, which makes six runs, for kinds 0 to 5.
BENCHMARK(GetApplicationInfo)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void Queue1000(benchmark::State& state) {
    // A source that does not exist and no window for results: only the act of queueing is of
    // interest here.
    std::string source = "/nonexistent/none.unknown", target = (g_out / "never.pdf").string();
    for (auto _ : state) {
        state.PauseTiming();
        // A new helper for each iteration, made and released while the clock stands, so that each
        // thousand requests begin on a fresh object.
        IConverterHelper* helper = Create();
        state.ResumeTiming();
        for (ULONG i = 0; i < 1000; ++i) helper->AsynAddFileReq(source.data(), target.data(), 2, i, nullptr);
        state.PauseTiming();
        helper->Release();
        state.ResumeTiming();
    }
}
BENCHMARK(Queue1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 10-page document with a table and a picture, made by the layout engine from a web page.
bool Prepare(const std::string& root) {
    g_bin = BinDir();
    g_out = fs::path(root) / "out";
    fs::create_directories(g_out);
    // The quotes keep a path with spaces in one piece for the shell. If the component cannot be
    // registered, the word processor is not tried.
    if (Run("'" + (g_bin / "vemo-regsvr").string() + "' '" + (g_bin / "libFolio.so").string() + "' >/dev/null") != 0 ||
        Run("'" + (g_bin / "wordhost").string() + "' -RegServer") != 0) {
        std::fprintf(stderr, "the component or the word processor cannot be registered\n");
        return false;
    }
    const fs::path html = fs::path(root) / "doc.html";
    std::string page = "<html><body><h1>Bench</h1><table border='1'>";
    for (int r = 0; r < 5; ++r) page += "<tr><td>cell " + std::to_string(r) + "</td><td>单元格</td></tr>";
    page += "</table><p><img src='" + std::string(VEMO_SOURCE_DIR) + "/resources/queryfield/queryfield.png'></p>";
    // The 400 paragraphs make up the bulk of the ten pages.
    for (int i = 0; i < 400; ++i) page += "<p>Paragraph " + std::to_string(i) + " of the benchmark document, 段落内容。</p>";
    page += "</body></html>";
    FILE* f = std::fopen(html.c_str(), "w");
    if (!f) return false;
    std::fputs(page.c_str(), f);
    std::fclose(f);
    // A profile of its own under the root keeps this run apart from the user's office settings and
    // from an instance already open. The exit code is not looked at; the check for the file below
    // decides.
    Run("soffice -env:UserInstallation=file://" + root + "/bench-profile --headless --convert-to docx:\"MS Word 2007 XML\" --outdir '" +
        root + "' '" + html.string() + "' >/dev/null 2>&1");
    g_document = fs::path(root) / "doc.docx";
    if (!fs::exists(g_document)) {
        std::fprintf(stderr, "the document cannot be made\n");
        return false;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"FolioBench";
    RegisterClassExW(&wc);
    // Has to be created on the thread that later runs ConvertOnce, because GetMessageW sees only
    // messages for windows of its own thread.
    g_window = CreateWindowExW(0, L"FolioBench", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return g_window != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before anything is started, so that the word processor and the other child processes
    // inherit it.
    setenv("VEMO_HEADLESS", "1", 1);
    return RunBenchmarksInRoot(argc, argv, Prepare);
}
