// A process with a published window, for the cross-process window tests.
//   host-window-peer <title> <out-folder> <receiver hwnd, hex>
// Registers "WMU_DATASRV_START" (its id goes to <out>/msgid), creates the top-level window
// <title> of class "VemoPeerWnd" with the property "Vemo Lumio" = 0x1234 and a child window
// (below which a grandchild holds the text "文件类型 确定"),
// then posts WM_APP + 7 (main, child) to the receiver and runs its message loop until WM_QUIT.
// Everything it is sent or posted is appended to <out>/log; WM_COPYDATA bytes go to
// <out>/copydata.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace {

std::string g_out;

void Append(const std::string& line) {
    std::ofstream f(g_out + "/log", std::ios::app | std::ios::binary);
    f << line << "\n";
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::string tmp = g_out + "/." + name;
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    std::filesystem::rename(tmp, g_out + "/" + name);
}

std::string Num(uintptr_t v) { return std::to_string(v); }

LRESULT CALLBACK PeerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_USER + 1: {
            Append("post " + Num(m) + " " + Num(w) + " " + Num(static_cast<uintptr_t>(l)));
            std::string reply = "got " + std::to_string(l);
            COPYDATASTRUCT cds{77, static_cast<DWORD>(reply.size()), reply.data()};
            LRESULT r = SendMessageW(reinterpret_cast<HWND>(w), WM_COPYDATA, reinterpret_cast<WPARAM>(h),
                                     reinterpret_cast<LPARAM>(&cds));
            Append("reply " + std::to_string(r));
            return 0;
        }
        case WM_USER + 2:
            Append("child " + std::to_string(l));
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            Append(std::string(m == WM_KEYDOWN ? "keydown " : "keyup ") + Num(w));
            return 0;
        case WM_COPYDATA: {
            auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
            WriteFile("copydata", std::string(static_cast<const char*>(cds->lpData), cds->cbData));
            Append("copydata " + Num(cds->dwData) + " " + Num(cds->cbData) + " from " + Num(w));
            return static_cast<LRESULT>(cds->cbData) + 1000;
        }
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::wstring title = vemo::text::Utf8ToWide(argv[1]);
    g_out = argv[2];
    HWND receiver = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[3], nullptr, 16)));

    UINT id = RegisterWindowMessageW(L"WMU_DATASRV_START");
    WriteFile("msgid", std::to_string(id));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PeerProc;
    wc.lpszClassName = L"VemoPeerWnd";
    if (!RegisterClassExW(&wc)) return 3;
    HWND main = CreateWindowExW(0, L"VemoPeerWnd", title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    HWND child = CreateWindowExW(0, L"VemoPeerWnd", L"", WS_CHILD, 0, 0, 1, 1, main, nullptr, nullptr, nullptr);
    if (!main || !child) return 4;
    CreateWindowExW(0, L"VemoPeerWnd", L"文件类型 确定", WS_CHILD, 0, 0, 1, 1, child, nullptr, nullptr, nullptr);
    SetPropW(main, L"Vemo Lumio", reinterpret_cast<HANDLE>(0x1234));
    if (!PostMessageW(receiver, WM_APP + 7, reinterpret_cast<WPARAM>(main), reinterpret_cast<LPARAM>(child))) return 5;

    MSG msg;
    BOOL got;
    while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) DispatchMessageW(&msg);
    Append(got == 0 ? "quit" : "GetMessageW failed, error " + std::to_string(vemo::platform::LastErrorValue()));
    return 0;
}
