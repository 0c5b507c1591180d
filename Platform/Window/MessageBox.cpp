// Message boxes (answered here, drawn by the controls layer's presenter) and the common-controls initialisation.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/ScriptPlayer.h"
#include "Platform/Window/Trace.h"
#include "Platform/Window/UiScript.h"

namespace {

// Answers message boxes, with or without drawing them. MessageBoxW takes a script's queued button
// first, then the installed responder, then the presenter where a user can be asked, and otherwise
// the default button of the box type. Responder and presenter are process-wide and share one
// mutex; they are copied under it and called after its release. Boxes handled with no responder
// installed also go to a log file.
struct ResponderState {
    std::mutex lock;
    vemo::platform::window::MessageBoxResponder fn;
    vemo::platform::window::MessageBoxPresenter presenter;
};

// Allocated once and not deleted, so message boxes raised by destructors at process exit still
// find a valid mutex.
ResponderState& TheResponder() {
    static auto* r = new ResponderState();
    return *r;
}

void AppendLog(const std::wstring& text, const std::wstring& caption, UINT type, int answer) {
    using namespace vemo::platform::window::detail;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tm);
    char kind[16];
    std::snprintf(kind, sizeof(kind), "0x%08X", type);
    AppendTraceLine(vemo::platform::RootDir() + "/messagebox.log",
                    {stamp, std::to_string(getpid()), TraceField(caption), TraceField(text), kind, std::to_string(answer)});
}

}  // namespace

namespace vemo::platform::window {

// An empty responder removes the current one. A box already being answered keeps the copy it took.
void SetMessageBoxResponder(MessageBoxResponder responder) {
    std::lock_guard<std::mutex> g(TheResponder().lock);
    TheResponder().fn = std::move(responder);
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    std::lock_guard<std::mutex> g(TheResponder().lock);
    TheResponder().presenter = std::move(presenter);
}

int DefaultMessageBoxAnswer(UINT type) {
    static const int kButtons[7][3] = {
        {IDOK, 0, 0},          {IDOK, IDCANCEL, 0},       {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},        {IDRETRY, IDCANCEL, 0},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    static const unsigned kCount[7] = {1, 2, 3, 3, 2, 2, 3};
    UINT kind = type & MB_TYPEMASK;
    // Unknown box types count as MB_OK.
    if (kind > 6) kind = 0;
    UINT def = (type & MB_DEFMASK) >> 8;
    // A default button the box does not have falls back to the first, so the zero padding is never
    // returned. MB_YESNO | MB_DEFBUTTON2 gives row 4, column 1: IDNO; MB_OK | MB_DEFBUTTON2 gives
    // IDOK.
    if (def >= kCount[kind]) def = 0;
    return kButtons[kind][def];
}

}  // namespace vemo::platform::window

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    const std::wstring text = lpText ? lpText : L"";
    const std::wstring caption = lpCaption ? lpCaption : L"Error";
    vemo::platform::window::MessageBoxResponder fn;
    vemo::platform::window::MessageBoxPresenter presenter;
    {
        // Copied so that the calls below run unlocked: a responder that opens another box or
        // replaces itself would otherwise deadlock on this mutex.
        std::lock_guard<std::mutex> g(TheResponder().lock);
        fn = TheResponder().fn;
        presenter = TheResponder().presenter;
    }
    int answer = 0;
    RECT shown{0, 0, 0, 0};  // a box not shown has no rectangle
    // A script's queued answer comes first, then the program's responder, then the user of a
    // display (no script running) when boxes can be drawn.
    const bool scripted = vemo::platform::window::detail::TakeScriptButton(&answer);
    if (!scripted) {
        // While a script runs without a queued button, the presenter is passed over, so the box
        // gets its default answer instead of waiting for a user.
        if (!fn && presenter && std::strcmp(vemo::platform::window::DisplayBackend(), "gtk") == 0 &&
            !vemo::platform::window::UiScriptRunning())
            answer = presenter(hWnd, text, caption, uType, &shown);
        else
            answer = fn ? fn(hWnd, text, caption, uType) : vemo::platform::window::DefaultMessageBoxAnswer(uType);
    }
    // Depends on the responder being installed, not on who answered: a scripted answer is logged
    // too when there is none.
    if (!fn) AppendLog(text, caption, uType, answer);
    vemo::platform::window::detail::TraceMessageBox(caption, text, uType, answer, shown);
    return answer;
}

int MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) {
    return MessageBoxW(hWnd, lpText, lpCaption, uType);
}

// Only the pointer is checked; the requested control classes are not read.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) { return picce ? TRUE : FALSE; }

void InitCommonControls() {}
