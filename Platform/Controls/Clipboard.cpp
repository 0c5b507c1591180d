// The in-process clipboard.
#include "Platform/Controls/Clipboard.h"

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Board {
    std::mutex lock;
    std::map<UINT, HGLOBAL> data;
    bool open = false;
    std::thread::id holder;
    HWND owner = nullptr;
};

Board& B() {
    static Board* b = new Board;  // outlives static destruction
    return *b;
}

bool HeldByMe(Board& b) { return b.open && b.holder == std::this_thread::get_id(); }

}  // namespace

BOOL OpenClipboard(HWND hWndNewOwner) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (b.open && b.holder != std::this_thread::get_id()) return FALSE;
    b.open = true;
    b.holder = std::this_thread::get_id();
    b.owner = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) return FALSE;
    b.open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) return FALSE;
    for (auto& [format, mem] : b.data) GlobalFree(mem);
    b.data.clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b) || !hMem) return nullptr;
    auto it = b.data.find(uFormat);
    if (it != b.data.end() && it->second != hMem) GlobalFree(it->second);
    b.data[uFormat] = hMem;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    if (!HeldByMe(b)) return nullptr;
    auto it = b.data.find(uFormat);
    return it == b.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    return b.data.count(format) ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    Board& b = B();
    std::lock_guard<std::mutex> g(b.lock);
    return b.owner;
}

namespace vemo::platform::controls {

std::wstring ClipboardText() {
    if (!OpenClipboard(nullptr)) return {};
    std::wstring text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        const size_t units = GlobalSize(h) / sizeof(wchar_t);
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            size_t n = 0;
            while (n < units && p[n]) ++n;
            text.assign(p, n);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

bool SetClipboardText(const std::wstring& text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!h) return false;
    wchar_t* p = static_cast<wchar_t*>(GlobalLock(h));
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(h);
    if (!OpenClipboard(nullptr)) {
        GlobalFree(h);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
    if (!ok) GlobalFree(h);
    CloseClipboard();
    return ok;
}

}  // namespace vemo::platform::controls
