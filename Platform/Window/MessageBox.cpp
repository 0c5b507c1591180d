// Headless message boxes and the common-controls initialisation.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Internal.h"

namespace {

struct ResponderState {
    std::mutex lock;
    vemo::platform::window::MessageBoxResponder fn;
};

ResponderState& TheResponder() {
    static auto* r = new ResponderState();
    return *r;
}

std::string Field(const std::wstring& w) {
    std::string u = vemo::text::WideToUtf8(w), r;
    for (char c : u) {
        switch (c) {
            case '\\': r += "\\\\"; break;
            case '\t': r += "\\t"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            default: r += c;
        }
    }
    return r;
}

void AppendLog(const std::wstring& text, const std::wstring& caption, UINT type, int answer) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tm);
    char tail[48];
    std::snprintf(tail, sizeof(tail), "\t0x%08X\t%d\n", type, answer);
    std::string line = std::string(stamp) + "\t" + std::to_string(getpid()) + "\t" + Field(caption) + "\t" +
                       Field(text) + tail;
    const std::string path = vemo::platform::RootDir() + "/messagebox.log";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // One write per line keeps lines of several processes whole.
    ssize_t n = write(fd, line.data(), line.size());
    (void)n;
    close(fd);
}

}  // namespace

namespace vemo::platform::window {

void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard<std::mutex> g(TheResponder().lock);
    TheResponder().fn = std::move(responder);
}

int DefaultMessageBoxAnswer(UINT type) {
    static const int kButtons[7][3] = {
        {IDOK, 0, 0},          {IDOK, IDCANCEL, 0},       {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},        {IDRETRY, IDCANCEL, 0},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    static const unsigned kCount[7] = {1, 2, 3, 3, 2, 2, 3};
    UINT kind = type & MB_TYPEMASK;
    if (kind > 6) kind = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    if (def >= kCount[kind]) def = 0;
    return kButtons[kind][def];
}

}  // namespace vemo::platform::window

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const std::wstring text = lpText ? lpText : L"";
    const std::wstring caption = lpCaption ? lpCaption : L"Error";
    vemo::platform::window::MessageBoxResponder fn;
    {
        std::lock_guard<std::mutex> g(TheResponder().lock);
        fn = TheResponder().fn;
    }
    if (fn) return fn(hWnd, text, caption, uType);
    int answer = vemo::platform::window::DefaultMessageBoxAnswer(uType);
    AppendLog(text, caption, uType, answer);
    return answer;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { return picce ? TRUE : FALSE; }

void InitCommonControls() {}
