// Notification-area icons published under the root, so other processes see and delete them.
#include "Platform/Controls/Tray.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Platform/Base/Root.h"
#include "Platform/Controls/DisplayTray.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::shell {
namespace {

std::string TrayDir() { return vemo::platform::RootSubdir("shell/tray"); }

std::string FileOf(HWND hwnd, UINT id) {
    char name[64];
    std::snprintf(name, sizeof name, "/%llX-%u", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)), id);
    return TrayDir() + name;
}

std::wstring HwndText(HWND hwnd) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"#%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
    return buf;
}

// The start time of a process (clock ticks after boot), 0 when it is not running.
unsigned long long StartTimeOf(DWORD pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    // Fields after the name start at 3 (state); the start time is field 22.
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long t = 0;
    rest >> t;
    return t;
}

std::string Escape(const std::wstring& text) {
    std::string out;
    for (char c : vemo::text::WideToUtf8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::wstring Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return vemo::text::Utf8ToWide(out);
}

struct Stored {
    DWORD pid = 0;
    unsigned long long start = 0;
    UINT message = 0, flags = 0, version = 0;
    std::wstring tip;
};

// Reads an icon's file; false when it is missing, damaged or its process has ended (the file
// is removed then).
bool Read(const std::string& file, Stored* st) {
    std::ifstream in(file);
    if (!in) return false;
    std::string pidLine, startLine, msgLine, flagsLine, versionLine, tipLine;
    std::getline(in, pidLine);
    std::getline(in, startLine);
    std::getline(in, msgLine);
    std::getline(in, flagsLine);
    std::getline(in, versionLine);
    std::getline(in, tipLine);
    st->pid = static_cast<DWORD>(std::strtoul(pidLine.c_str(), nullptr, 10));
    st->start = std::strtoull(startLine.c_str(), nullptr, 10);
    st->message = static_cast<UINT>(std::strtoul(msgLine.c_str(), nullptr, 10));
    st->flags = static_cast<UINT>(std::strtoul(flagsLine.c_str(), nullptr, 10));
    st->version = static_cast<UINT>(std::strtoul(versionLine.c_str(), nullptr, 10));
    st->tip = Unescape(tipLine);
    if (!st->pid || StartTimeOf(st->pid) != st->start) {
        unlink(file.c_str());
        return false;
    }
    return true;
}

bool Write(const std::string& file, const Stored& st) {
    const std::string tmp = file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        out << st.pid << '\n'
            << st.start << '\n'
            << st.message << '\n'
            << st.flags << '\n'
            << st.version << '\n'
            << Escape(st.tip) << '\n';
        if (!out) return false;
    }
    return std::rename(tmp.c_str(), file.c_str()) == 0;
}

std::wstring Bounded(const WCHAR* text, size_t max) {
    size_t n = 0;
    while (n < max && text[n]) ++n;
    return std::wstring(text, n);
}

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

void Trace(const wchar_t* op, HWND hwnd, UINT id, const std::wstring& tip) {
    vemo::platform::window::TraceUiLine({L"tray", op, HwndText(hwnd), std::to_wstring(id), tip});
}

}  // namespace

std::vector<TrayIcon> TrayIcons() {
    std::vector<TrayIcon> out;
    const std::string dir = TrayDir();
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const size_t dash = name.find('-');
        if (name[0] == '.' || dash == std::string::npos || name.find(".tmp") != std::string::npos) continue;
        Stored st;
        if (!Read(dir + "/" + name, &st)) continue;
        TrayIcon icon;
        icon.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(name.substr(0, dash).c_str(), nullptr, 16)));
        icon.id = static_cast<UINT>(std::strtoul(name.c_str() + dash + 1, nullptr, 10));
        icon.pid = st.pid;
        icon.callbackMessage = st.message;
        icon.flags = st.flags;
        icon.tip = st.tip;
        out.push_back(icon);
    }
    closedir(d);
    std::sort(out.begin(), out.end(), [](const TrayIcon& a, const TrayIcon& b) {
        return a.hwnd != b.hwnd ? reinterpret_cast<uintptr_t>(a.hwnd) < reinterpret_cast<uintptr_t>(b.hwnd) : a.id < b.id;
    });
    return out;
}

bool ClickTrayIcon(HWND hwnd, UINT id, UINT mouseMessage) {
    Stored st;
    if (!Read(FileOf(hwnd, id), &st) || st.pid != static_cast<DWORD>(getpid()) || !st.message) return false;
    if (st.version >= NOTIFYICON_VERSION_4)
        return PostMessageW(hwnd, st.message, 0, MAKELPARAM(mouseMessage, id)) != FALSE;
    return PostMessageW(hwnd, st.message, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

}  // namespace vemo::platform::shell

using namespace vemo::platform::shell;

BOOL Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData) {
    if (!lpData || lpData->cbSize < offsetof(NOTIFYICONDATAW, uID) + sizeof(UINT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool full = lpData->cbSize >= offsetof(NOTIFYICONDATAW, dwState);  // the fields up to szTip
    std::lock_guard<std::mutex> g(Lock());
    const std::string file = FileOf(lpData->hWnd, lpData->uID);
    Stored st;
    const bool exists = Read(file, &st);
    switch (dwMessage) {
        case NIM_ADD:
        case NIM_MODIFY: {
            if ((dwMessage == NIM_ADD) == exists) {
                SetLastError(dwMessage == NIM_ADD ? ERROR_ALREADY_EXISTS : ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            if (dwMessage == NIM_ADD) {
                if (!IsWindow(lpData->hWnd)) {
                    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                    return FALSE;
                }
                st.pid = static_cast<DWORD>(getpid());
                st.start = StartTimeOf(st.pid);
            }
            if (full) {
                if (lpData->uFlags & NIF_MESSAGE) st.message = lpData->uCallbackMessage;
                if (lpData->uFlags & NIF_TIP) st.tip = Bounded(lpData->szTip, 127);
                st.flags |= lpData->uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_STATE | NIF_INFO);
            }
            if (!Write(file, st)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            std::wstring info;
            if (full && lpData->cbSize >= offsetof(NOTIFYICONDATAW, uTimeout) && (lpData->uFlags & NIF_INFO))
                info = Bounded(lpData->szInfo, 255);
            Trace(dwMessage == NIM_ADD ? L"add" : L"modify", lpData->hWnd, lpData->uID, st.tip);
            if (auto* tray = vemo::platform::controls::detail::TheDisplayTray(); tray && st.pid == static_cast<DWORD>(getpid()))
                tray->Show(lpData->hWnd, lpData->uID, full && (lpData->uFlags & NIF_ICON) ? lpData->hIcon : nullptr, st.tip);
            if (!info.empty())
                vemo::platform::window::TraceUiLine({L"tray", L"info", HwndText(lpData->hWnd), std::to_wstring(lpData->uID), info});
            return TRUE;
        }
        case NIM_DELETE:
            if (!exists || unlink(file.c_str()) != 0) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            Trace(L"delete", lpData->hWnd, lpData->uID, st.tip);
            if (auto* tray = vemo::platform::controls::detail::TheDisplayTray()) tray->Remove(lpData->hWnd, lpData->uID);
            return TRUE;
        case NIM_SETVERSION:
            if (!exists) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            st.version = lpData->cbSize >= offsetof(NOTIFYICONDATAW, szInfoTitle) ? lpData->uVersion : 0;
            return Write(file, st) ? TRUE : FALSE;
        case NIM_SETFOCUS:
            return exists ? TRUE : FALSE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

namespace vemo::platform::controls::detail {
// Under GTK the notification area is in the display's library (Gtk/GtkTray.cpp).
DisplayTray* TheDisplayTray() {
    auto* entry = vemo::platform::window::DisplayEntryOf<DisplayTray*()>("vemo_gtk_tray");
    return entry ? entry() : nullptr;
}
}  // namespace vemo::platform::controls::detail
