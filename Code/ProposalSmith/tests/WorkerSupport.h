#pragma once
// What the worker's tests share: the worker started as its starters start it (the encoded
// command as its whole command line), the progress pipe served by host-pipeprobe, the
// worker's log, and the word processor stand-in registered and run as "WINWORD".

#include <filesystem>
#include <string>
#include <vector>

#include "Common/WordJob/CommandProtocol.h"
#include "Platform/System/Process.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WordProcessorStandIn.h"

namespace worker_test {

namespace fs = std::filesystem;
using vemo::test::ChildProcess;

inline void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    vemo::test::WriteFile(file, text);
}

// Detail lines on, for the tests that read the worker's log.
inline void DetailLogOn() { WriteText(vemo::test::Root() / "SiteSettings.ini", "[SiteSettings]\nNeedWriteDetailLog=1\n"); }

// The worker's log: its lines, in the root's log folder.
inline std::string WorkerLog() {
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(vemo::test::Root()))
        if (e.path().filename().string().rfind("ProposalSmith", 0) == 0 && e.path().extension() == ".log")
            all += vemo::test::ReadFile(e.path());
    return all;
}

// Starts a program with exactly that command line; null when it cannot start.
inline HANDLE StartRaw(const fs::path& program, const std::wstring& commandLine) {
    std::wstring line = commandLine;
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(vemo::text::Utf8ToWide(program.string()).c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The exit code of a program run with that command line to its end; -1 when it cannot start.
inline int RunRaw(const fs::path& program, const std::wstring& commandLine) {
    HANDLE h = StartRaw(program, commandLine);
    if (!h) return -1;
    WaitForSingleObject(h, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    return static_cast<int>(code);
}

inline fs::path Worker(const char* name = "ProposalSmith") { return vemo::test::BinDir() / name; }

// The worker run with the encoded XML command.
inline int RunWorker(const std::wstring& xml, const char* name = "ProposalSmith") {
    return RunRaw(Worker(name), docbridge::EncodeCommand(xml));
}

// A pipe server of the test (host-pipeprobe serve), ready when made.
class PipeServer {
public:
    explicit PipeServer(const std::string& name) : m_name(name), m_probe("host-pipeprobe", {"serve", name}) {
        std::string line;
        m_ready = m_probe.ReadLine(&line) && line == "ready";
    }
    bool ready() const { return m_ready; }
    std::wstring FullName() const { return L"\\\\.\\pipe\\" + vemo::text::Utf8ToWide(m_name); }
    // The texts of the reads until the client closed ("" read lines dropped), and whether it
    // closed (the probe's "end 109").
    std::vector<std::string> Reads(bool* closed) {
        std::vector<std::string> reads;
        *closed = false;
        for (const std::string& line : m_probe.RemainingLines()) {
            if (line.rfind("end ", 0) == 0) *closed = true;
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos) reads.push_back(line.substr(tab + 1));
        }
        m_probe.Wait();
        return reads;
    }
    void Stop() { m_probe.Kill(); }

private:
    std::string m_name;
    ChildProcess m_probe;
    bool m_ready = false;
};

inline void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    vemo::test::SetRegistryText(root, key, name, value);
}

// The word processor stand-in as an installed word processor (tests/support/WordProcessorStandIn.h).
inline fs::path InstallWord() { return vemo::test::InstallWordStandIn(); }

// The test add-in registered as the 32-bit and the 64-bit add-in (LoadBehavior 3 loads it).
inline void RegisterTestAddIns(DWORD loadBehavior = 3) { vemo::test::RegisterRecordingWordAddIns(loadBehavior); }

// The processes of this root running the program (by its file name).
inline std::vector<DWORD> RunningAs(const wchar_t* exeName) { return vemo::platform::FindProcessesByName(exeName); }

}  // namespace worker_test
