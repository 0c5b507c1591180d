#pragma once
// The root of the ShowWindow benchmarks: the shipped configuration and list page in the product
// folder, 100 self-defined journals in the personal list (written by host-manuscriptpost-probe, as
// another program of the service writes them), the style editor registered as an installation
// has it, and a hidden window of this process as the asking window.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/Window/WindowFunctions.h"
#include "bench/BuildFolders.h"

extern char** environ;

namespace show_bench {

namespace fs = std::filesystem;

inline std::string BinDir() { return vemo::bench::ProductBin().string(); }

// Runs a program of the build to its end, its standard output kept off the benchmark's.
inline int Run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the asking window was told: the dialog of the last "InitPaperSubmitWnd".
inline HWND g_dialog = nullptr;
inline LRESULT CALLBACK CallerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    static const UINT init = RegisterWindowMessageW(L"InitPaperSubmitWnd");
    if (msg == init) {
        g_dialog = reinterpret_cast<HWND>(lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

inline HWND g_caller = nullptr;

// The entry of the list for the asking window (no file request).
inline std::wstring Entry() { return L"我的投稿库@" + std::to_wstring(reinterpret_cast<uintptr_t>(g_caller)) + L"#7"; }

inline bool PrepareRoot(const std::string& root) {
    setenv("VEMO_HEADLESS", "1", 1);
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_UI_TRACE");
    const fs::path product = fs::path(root) / "Documents" / "Ostar" / "Vemo Lumio";
    const fs::path source = fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost";
    fs::create_directories(product / "投稿");
    fs::copy_file(source / "config.xml", product / "config.xml", fs::copy_options::overwrite_existing);
    fs::copy_file(source / "投稿" / "我的投稿库.html", product / "投稿" / "我的投稿库.html",
                  fs::copy_options::overwrite_existing);
    const std::string bin = BinDir();
    for (const char* table : {"DB:detail:SDJ", "DB:local:SDJ"}) {
        std::string script = "begin\n";
        for (int i = 1; i <= 100; ++i) {
            const std::string k = std::to_string(i);
            script += "insert p_id=" + k + ";p_ename=E" + k + ";p_cname=期刊" + k;
            if (table[3] == 'd') script += ";p_cycle=月刊;p_com_template_c=t" + k + ".dot;p_stytle=s" + k + ".els";
            script += "\n";
        }
        const fs::path edit = fs::path(root) / "edit.txt";
        std::ofstream(edit) << script << "end\n";
        if (Run({(vemo::bench::TestHostBin() / "host-manuscriptpost-probe").string(), "edit", table, edit.string()}) != 0) {
            std::fprintf(stderr, "the journals cannot be written to %s\n", table);
            return false;
        }
    }
    if (Run({bin + "/vemo-regsvr", bin + "/libShapeCraft.so"}) != 0) {
        std::fprintf(stderr, "the style editor cannot be registered\n");
        return false;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CallerProc;
    wc.lpszClassName = L"VemoShowBenchCaller";
    RegisterClassW(&wc);
    g_caller = CreateWindowExW(0, wc.lpszClassName, L"caller", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return g_caller != nullptr;
}

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace show_bench
