// The shared parts of host-wordlink-dialog.

#include "Code/WordLinkX64/tests/hosts/HostSupport.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "Common/Console/ResultOutput.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"

namespace wordlink_dialog {

namespace {

// One handler for the whole process: the window procedure has no other way to reach it, and
// another CreateTopWindow call replaces it for existing windows too.
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

// result counts only when the handler returns true; with false, or with no handler set, the
// default procedure decides.
LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT result = 0;
    if (Handler() && Handler()(h, m, w, l, &result)) return result;
    return DefWindowProcW(h, m, w, l);
}

void Pump() {
    MSG msg;
    // Takes what is waiting and does not block. The cap ends the loop even when handling messages
    // keeps producing new ones, such as a WM_PAINT for a window that is never validated.
    for (int i = 0; i < 100000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

std::string Field(const std::wstring& text) {
    std::string out;
    // Works on UTF-8 bytes, which is sound because bytes of multi-byte characters are never equal
    // to these ASCII ones. Doubling the backslash keeps a real tab (\t) apart from a typed
    // backslash and t (\\t).
    for (char c : vemo::text::WideToUtf8(text)) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

std::wstring Wide(const std::string& text) { return vemo::text::Utf8ToWide(text); }

// The text must be a number to its end: "12x" and "" fail, and so does 99999999999, which fits
// long long but not int. value is left unchanged on failure.
bool ToInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno only on an error, so an old value would make a good number fail.
    errno = 0;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (*end || errno || n < INT_MIN || n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

FILE* Out() { return vemo::console::ResultOutput(); }

bool ReadJson(const std::string& path, Json::Value& root, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "host-wordlink-dialog: %s cannot be read\n", path.c_str());
        return false;
    }
    Json::CharReaderBuilder builder;
    std::string why;
    if (!Json::parseFromStream(builder, in, &root, &why)) {
        std::fprintf(stderr, "host-wordlink-dialog: %s: no %s (%s)\n", path.c_str(), what, why.c_str());
        return false;
    }
    return true;
}

bool ReadJsonList(const std::string& path, Json::Value& root) {
    if (!ReadJson(path, root, "JSON list of rows")) return false;
    if (!root.isArray()) {
        std::fprintf(stderr, "host-wordlink-dialog: %s: no JSON list of rows ()\n", path.c_str());
        return false;
    }
    return true;
}

HWND CreateTopWindow(int width, int height, MessageHandler handler) {
    // Stored before the window is created, since CreateWindowExW already sends messages to
    // TopProc.
    Handler() = std::move(handler);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"WordLinkDialogHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour used as a class brush has to be given as its index plus 1.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassExW(&wc);
    // Without caption or border the client area equals the window size. The window stays hidden
    // until ShowAndRun.
    return CreateWindowExW(0, wc.lpszClassName, L"host-wordlink-dialog", WS_POPUP | WS_CLIPCHILDREN, 100, 100, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

bool ShowAndRun(HWND top) {
    bool ended = false;
    const bool scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    // GetMessageW blocks on an empty queue, so the handler posts an empty message to wake the
    // loop, which then sees ended.
    if (scripted)
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            PostMessageW(top, WM_NULL, 0, 0);
        });
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    if (scripted) {
        MSG msg;
        // Also stops when the window has been destroyed, or when GetMessageW returns 0 for WM_QUIT
        // or -1 for an error.
        while (!ended && IsWindow(top) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Without a script this is the only message handling the window gets.
    Pump();
    if (!IsWindow(top)) return false;
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

bool Snap(HWND top, const std::string& path) {
    return vemo::platform::gdi::SaveWindowSurfacePng(top, Wide(path));
}

}  // namespace wordlink_dialog
