// The clipper and the note-saving control at the speeds their users meet:
// - the note entry of a loaded page from the menu call to the last byte on the main program's
//   port (a listener that reads each connection to its end; the clipper's 10 ms pause
//   included; target: at most 30 ms);
// - JotPad from its start to its save-page dialog drawn, with the data server running (the
//   time of the picture its UI script takes once the dialog is shown; target: at most 1 s);
// - BatchDownload of a 1 MB record text (target: at most 50 ms).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Header/Quobex/IZyNCtrl.h"
#include "Platform/Base/Root.h"
#include "Platform/Browser/Browser.h"
#include "Platform/Browser/PageMenu.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Net/WinSock2.h"
#include "Platform/System/Process.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"
#include "bench/BenchOverVault.h"
#include "tests/harness/RecordVaultProcess.h"

namespace fs = std::filesystem;
namespace browser = vemo::platform::browser;
using recordvault_test::Program;

namespace {

std::string g_root;

// The main program as the clipper finds it: the frame's window with its property, and the
// notify port read to the end of each connection.
class MainProgram {
public:
    MainProgram() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"CSimpleFrame";
        RegisterClassExW(&wc);
        m_window = CreateWindowExW(0, L"CSimpleFrame", L"Vemo Lumio", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                   nullptr, nullptr, nullptr);
        SetPropW(m_window, L"Vemo Lumio", reinterpret_cast<HANDLE>(1));
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        BOOL one = TRUE;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof(one));
        SOCKADDR_IN a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<WORD>(vemo::platform::LoopbackPort(9526)));
        a.sin_addr.S_un.S_addr = htonl(0x7f000001);
        m_ok = bind(m_listen, reinterpret_cast<SOCKADDR*>(&a), sizeof(a)) == 0 && listen(m_listen, 64) == 0;
        if (m_ok) m_thread = std::thread([this] { Accept(); });
    }
    ~MainProgram() {
        shutdown(m_listen, SD_BOTH);
        if (m_thread.joinable()) m_thread.join();
        closesocket(m_listen);
        DestroyWindow(m_window);
        WSACleanup();
    }
    bool ok() const { return m_ok && m_window; }
    // Waits until n texts have been read whole.
    bool WaitTexts(size_t n) {
        std::unique_lock<std::mutex> l(m_lock);
        return m_changed.wait_for(l, std::chrono::seconds(10), [&] { return m_texts >= n; });
    }

private:
    void Accept() {
        for (;;) {
            SOCKET c = accept(m_listen, nullptr, nullptr);
            if (c == INVALID_SOCKET) return;
            char buf[4096];
            while (recv(c, buf, sizeof(buf), 0) > 0) {
            }
            closesocket(c);
            std::lock_guard<std::mutex> g(m_lock);
            ++m_texts;
            m_changed.notify_all();
        }
    }
    HWND m_window = nullptr;
    SOCKET m_listen = INVALID_SOCKET;
    bool m_ok = false;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_texts = 0;
};

bool Register(const std::string& module) {
    int status = -1;
    CommandOutput("'" + Program("vemo-regsvr") + "' '" + Program(module) + "' >/dev/null", &status);
    return status == 0;
}

void BM_NoteEntryToTheLastByteOnThePort(benchmark::State& state) {
    MainProgram main;
    if (!main.ok() || !browser::StartEngine(browser::EngineSettings{})) {
        state.SkipWithError("the main program's stand-in or the browser did not start");
        return;
    }
    const fs::path page = fs::path(g_root) / "page.html";
    std::ofstream(page) << "<html><head><title>A&amp;B</title></head><body><div id=\"x\"><b>Bold</b> 文字 "
                        << std::string(2000, 'x') << "</div></body></html>";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"BenchBrowserHost";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, L"BenchBrowserHost", L"bench", WS_OVERLAPPEDWINDOW, 0, 0, 640, 400, nullptr, nullptr,
                               nullptr, nullptr);
    browser::ViewOptions options;
    options.parent = top;
    options.rect = RECT{0, 0, 640, 400};
    options.url = "file://" + page.string();
    auto view = browser::View::Create(options);
    MSG msg;
    while (view && view->Loading() && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    browser::MenuExtension note;
    for (const auto& e : browser::MenuExtensions())
        if (e.method == L"CreateNoteFromIE") note = e;
    if (!view || note.progId.empty() || !view->SelectElementContent("x")) {
        state.SkipWithError("the page or the note entry is missing");
        return;
    }
    size_t sent = 0;
    for (auto _ : state) {
        if (FAILED(browser::RunMenuExtension(*view, note)) || !main.WaitTexts(++sent)) {
            state.SkipWithError("no hand-over");
            break;
        }
    }
    view->Close(true);
    DestroyWindow(top);
}
BENCHMARK(BM_NoteEntryToTheLastByteOnThePort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// JotPad's start to its dialog drawn (the modification time of the picture its script takes
// once the dialog shows), with the data server running.
void BM_JotPadStartToItsDialogDrawn(benchmark::State& state) {
    const fs::path dir = fs::path(g_root) / "jotpad";
    fs::create_directories(dir);
    const fs::path snap = dir / "dialog.png", script = dir / "script.txt";
    std::ofstream(script) << "snap " << snap.string() << "\nclose\n";
    setenv("VEMO_UI_SCRIPT", script.c_str(), 1);
    const std::wstring program = vemo::text::Utf8ToWide(Program("JotPad"));
    for (auto _ : state) {
        fs::remove(snap);
        std::wstring line = vemo::platform::QuoteArgument(program) +
                            L" <Param><Title>Page</Title><Type>1</Type><Url>http://example.org/</Url></Param>";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        const auto start = std::chrono::system_clock::now();
        if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            state.SkipWithError("JotPad did not start");
            break;
        }
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        struct stat st {};
        if (stat(snap.c_str(), &st) != 0) {
            state.SkipWithError("the dialog was not drawn");
            break;
        }
        const auto drawn = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
    }
    unsetenv("VEMO_UI_SCRIPT");
}
BENCHMARK(BM_JotPadStartToItsDialogDrawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BatchDownloadOfOneMegabyte(benchmark::State& state) {
    const fs::path folder = fs::path(g_root) / "User/AppData/Roaming/Ostar";
    fs::create_directories(folder);
    CLSID clsid{};
    CLSIDFromString(L"{9B6ED85B-9B53-4ED0-A27A-A970782CFEBD}", &clsid);
    IZyNCtrl* control = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IZyNCtrl, reinterpret_cast<void**>(&control)))) {
        state.SkipWithError("the control is not registered");
        return;
    }
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"GB2312\"?><Records>";
    int n = 0;
    while (xml.size() < (1u << 20))
        xml += L"<Record><Title>第" + std::to_wstring(++n) + L"条题录 Title of a record</Title><Year>2001</Year></Record>";
    xml += L"</Records>";
    BSTR text = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
    for (auto _ : state) {
        VARIANT_BOOL done = VARIANT_FALSE;
        control->BatchDownload(text, &done);
        if (done != VARIANT_TRUE) {
            state.SkipWithError("the batch was refused");
            break;
        }
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file()) fs::remove(e.path());
        state.ResumeTiming();
    }
    SysFreeString(text);
    control->Release();
}
BENCHMARK(BM_BatchDownloadOfOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("VEMO_HEADLESS", "1", 1);
    return RunBenchmarksOverVault("webclip", argc, argv, [](recordvault_test::VaultWithSwitchboard&) {
        g_root = getenv("VEMO_ROOT");
        if (!Register("libWebClipX64.so") || !Register("libQuobex.so")) {
            std::fprintf(stderr, "the modules could not be registered\n");
            return false;
        }
        return true;
    });
}
