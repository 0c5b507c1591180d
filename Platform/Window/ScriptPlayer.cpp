// The script player of VEMO_UI_SCRIPT: one command a line, each run on the UI thread when its
// queue has gone idle from the previous one, its input given to the display (headless: into
// the input model; with a display server: through the server).

#include "Platform/Window/ScriptPlayer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Process.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Display.h"
#include "Platform/Window/DisplayServices.h"
#include "Platform/Window/Internal.h"
#include "Platform/Window/UiScript.h"

namespace vemo::platform::window::detail {

namespace {

struct Player {
    std::mutex lock;  // the answers and the end handler (the rest is the UI thread's)
    std::deque<int> buttons;
    std::deque<std::wstring> paths;
    // The order the answers came in (one number per entry of buttons and paths), so that a
    // file dialog takes a path or an IDCANCEL, whichever the script gave first.
    std::deque<uint64_t> buttonOrder, pathOrder;
    uint64_t answers = 0;
    std::function<void(bool)> onEnd;
    bool started = false;
    bool leadingQueued = false;
    size_t leadingLines = 0;  // the script's first lines already played by QueueLeadingScriptAnswers

    std::string file;
    std::vector<std::string> lines;
    size_t next = 0;  // index of the next line
    bool ended = false;
    bool waiting = false;  // a real-time wait is running
    std::atomic<bool> awaiting{false};  // an "await" has not seen its file yet
    int holds = 0;         // HoldUiScript calls not yet released
    // The rest of a command given in steps (a drag's moves and its release), one a step.
    std::deque<std::function<void()>> steps;
    bool fake = false;
    std::atomic<ULONGLONG> fakeNow{0};
    std::atomic<ULONGLONG> fakeTick{0};
    std::atomic<int64_t> fakeWall{0};
};
Player& P() {
    static auto* p = new Player();
    return *p;
}

struct Failure {
    std::string what;
};

void End(bool completed) {
    Player& p = P();
    p.ended = true;
    SetIdleHook(nullptr);
    std::function<void(bool)> fn;
    {
        std::lock_guard<std::mutex> g(p.lock);
        fn = p.onEnd;
    }
    if (fn) fn(completed);
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// The rest of the line after the first n words (its own spacing kept, outer spaces trimmed).
std::string RestAfter(const std::string& line, int n) {
    size_t i = 0;
    for (int k = 0; k < n; ++k) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t e = line.size();
    while (e > i && (line[e - 1] == ' ' || line[e - 1] == '\t' || line[e - 1] == '\r')) --e;
    return line.substr(i, e - i);
}

long Number(const std::string& t, long lo, long hi, const char* what) {
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 0);
    if (t.empty() || *end || errno) throw Failure{std::string(what) + " is not a number: " + t};
    if (v < lo || v > hi) throw Failure{std::string(what) + " is out of range: " + t};
    return v;
}

int Coordinate(const std::vector<std::string>& w, size_t i) {
    if (i >= w.size()) throw Failure{"a coordinate is missing"};
    return static_cast<int>(Number(w[i], -32768, 32767, "a coordinate"));
}

void Arity(const std::vector<std::string>& w, size_t lo, size_t hi) {
    if (w.size() < lo) throw Failure{"too few arguments"};
    if (w.size() > hi) throw Failure{"too many arguments"};
}

// Writes a file a script's watcher reads, put in place whole: whoever waits for it to appear (a
// test, a script ending the program) never reads it half written.
void WriteWhole(const std::string& path, const std::string& text) {
    if (vemo::platform::ReplaceFileAtomically(path, text)) throw Failure{"cannot write " + path};
}

HWND ActiveTop() {
    HWND h = GetActiveWindow();
    if (!h) h = GetForegroundWindow();
    if (!h || !FindWindowObject(h)) throw Failure{"no active window"};
    return h;
}

POINT ScreenOf(int x, int y) {
    POINT p{x, y};
    ClientToScreen(ActiveTop(), &p);
    return p;
}

Display& D() { return TheDisplay(); }

void Click(POINT p, MouseButton b, int times) {
    D().PlayMouseMove(p);
    for (int i = 0; i < times; ++i) {
        D().PlayMouseButton(p, b, true);
        D().PlayMouseButton(p, b, false);
    }
}

UINT NamedKey(std::string name) {
    struct Named {
        const char* name;
        UINT vk;
    };
    static const Named kNames[] = {
        {"return", VK_RETURN}, {"enter", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
        {"tab", VK_TAB},       {"back", VK_BACK},     {"backspace", VK_BACK}, {"delete", VK_DELETE},
        {"insert", VK_INSERT}, {"home", VK_HOME},     {"end", VK_END},       {"prior", VK_PRIOR},
        {"pageup", VK_PRIOR},  {"next", VK_NEXT},     {"pagedown", VK_NEXT}, {"left", VK_LEFT},
        {"up", VK_UP},         {"right", VK_RIGHT},   {"down", VK_DOWN},     {"space", VK_SPACE},
        {"shift", VK_SHIFT},   {"control", VK_CONTROL}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU},
        {"menu", VK_MENU},     {"apps", VK_APPS},
    };
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    for (const Named& n : kNames) {
        if (lower == n.name) return n.vk;
    }
    if (lower.size() == 1) {
        const char c = lower[0];
        if (c >= 'a' && c <= 'z') return static_cast<UINT>(c - 32);
        if (c >= '0' && c <= '9') return static_cast<UINT>(c);
        UINT vk = 0;
        bool shift = false;
        if (KeyOfChar(static_cast<uint32_t>(c), &vk, &shift) && !shift) return vk;
    }
    if (lower.size() >= 2 && lower[0] == 'f' && lower[1] >= '1' && lower[1] <= '9') {
        char* end = nullptr;
        const long n = std::strtol(lower.c_str() + 1, &end, 10);
        if (!*end && n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
    }
    if (lower[0] >= '0' && lower[0] <= '9') return static_cast<UINT>(Number(name, 1, 254, "a key"));
    throw Failure{"unknown key: " + name};
}

// The modifiers before the last "+" of a spec ("ctrl+shift+X"); *rest what follows them.
std::vector<UINT> Modifiers(const std::string& spec, std::string* rest) {
    std::vector<UINT> mods;
    *rest = spec;
    for (;;) {
        const size_t plus = rest->find('+');
        if (plus == std::string::npos || plus + 1 == rest->size()) break;
        std::string m = rest->substr(0, plus);
        for (char& c : m) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (m == "ctrl" || m == "control") mods.push_back(VK_CONTROL);
        else if (m == "shift") mods.push_back(VK_SHIFT);
        else if (m == "alt") mods.push_back(VK_MENU);
        else throw Failure{"unknown modifier: " + m};
        *rest = rest->substr(plus + 1);
    }
    return mods;
}

// Input with the modifier keys held down around it.
template <class Input>
void WithModifiers(const std::vector<UINT>& mods, Input input) {
    for (UINT m : mods) D().PlayKey(m, true);
    input();
    for (auto it = mods.rbegin(); it != mods.rend(); ++it) D().PlayKey(*it, false);
}

void Key(const std::string& spec) {
    std::string rest;
    const std::vector<UINT> mods = Modifiers(spec, &rest);
    const UINT vk = NamedKey(rest);
    WithModifiers(mods, [vk] {
        D().PlayKey(vk, true);
        D().PlayKey(vk, false);
    });
}

void Type(const std::string& utf8) {
    const std::wstring text = vemo::text::Utf8ToWide(utf8);
    for (wchar_t wc : text) {
        const uint32_t ch = static_cast<uint32_t>(wc);
        UINT vk = 0;
        bool shift = false;
        if (ch >= 0x20 && ch < 0x7F && KeyOfChar(ch, &vk, &shift)) {
            if (shift) D().PlayKey(VK_SHIFT, true);
            D().PlayKey(vk, true);
            D().PlayKey(vk, false);
            if (shift) D().PlayKey(VK_SHIFT, false);
        } else {
            D().PlayImeChar(ch);
        }
    }
}

void CALLBACK WaitDone(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    P().waiting = false;
}

void Wait(long ms) {
    Player& p = P();
    if (p.fake) {
        p.fakeNow += static_cast<ULONGLONG>(ms);
        p.fakeTick += static_cast<ULONGLONG>(ms);
        p.fakeWall += ms;
        ClockAdvanced();
        return;
    }
    p.waiting = true;
    if (!SetTimer(nullptr, 0, static_cast<UINT>(ms), WaitDone)) p.waiting = false;
}

// Holds the replay until the file exists: a thread of its own looks every 50 ms, in real time
// whatever the clock, and wakes the UI thread when it is there.
void Await(const std::string& file) {
    Player& p = P();
    p.awaiting = true;
    const DWORD ui = GetCurrentThreadId();
    std::thread([file, ui, &p] {
        while (access(file.c_str(), F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        p.awaiting = false;
        PostThreadMessageW(ui, WM_NULL, 0, 0);
    }).detach();
}

// A window of this process named by title or "#HWND".
HWND NamedWindow(const std::string& name) {
    if (name.empty()) return ActiveTop();
    if (name[0] == '#') {
        errno = 0;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(name.c_str() + 1, &end, 16);
        HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
        if (name.size() < 2 || *end || errno || !FindWindowObject(h)) throw Failure{"no window " + name};
        return h;
    }
    const std::wstring title = vemo::text::Utf8ToWide(name);
    std::shared_lock<std::shared_mutex> g(S().lock);
    for (auto& [k, w] : S().windows) {
        if (w->TopLevel() && !w->messageOnly && w->text == title) return w->hwnd;
    }
    throw Failure{"no window titled " + name};
}

int ButtonOf(const std::string& name) {
    struct Named {
        const char* name;
        int id;
    };
    static const Named kIds[] = {{"IDOK", IDOK},       {"IDCANCEL", IDCANCEL},   {"IDABORT", IDABORT},
                                 {"IDRETRY", IDRETRY}, {"IDIGNORE", IDIGNORE},   {"IDYES", IDYES},
                                 {"IDNO", IDNO},       {"IDCLOSE", IDCLOSE},     {"IDHELP", IDHELP},
                                 {"IDTRYAGAIN", IDTRYAGAIN}, {"IDCONTINUE", IDCONTINUE}};
    for (const Named& n : kIds) {
        if (name == n.name) return n.id;
    }
    return 0;
}

void Run(const std::string& line) {
    const std::vector<std::string> w = Split(line);
    const std::string& cmd = w[0];
    if (cmd == "click") {
        Arity(w, 3, 4);
        const POINT p = ScreenOf(Coordinate(w, 1), Coordinate(w, 2));
        std::string how;
        const std::vector<UINT> mods = Modifiers(w.size() > 3 ? w[3] : "left", &how);
        if (how != "left" && how != "right" && how != "double") throw Failure{"unknown click: " + how};
        WithModifiers(mods, [&] {
            if (how == "left") Click(p, MouseButton::Left, 1);
            else if (how == "right") Click(p, MouseButton::Right, 1);
            else Click(p, MouseButton::Left, 2);
        });
    } else if (cmd == "press" || cmd == "release") {
        // A button held down (or let go) on its own, so that a script can move or press keys
        // while it is held.
        Arity(w, 3, 4);
        const POINT p = ScreenOf(Coordinate(w, 1), Coordinate(w, 2));
        const std::string which = w.size() > 3 ? w[3] : "left";
        MouseButton button = MouseButton::Left;
        if (which == "right") button = MouseButton::Right;
        else if (which == "middle") button = MouseButton::Middle;
        else if (which != "left") throw Failure{"unknown button: " + which};
        if (cmd == "press") D().PlayMouseMove(p);
        D().PlayMouseButton(p, button, cmd == "press");
    } else if (cmd == "move") {
        Arity(w, 3, 3);
        D().PlayMouseMove(ScreenOf(Coordinate(w, 1), Coordinate(w, 2)));
    } else if (cmd == "drag") {
        // One step each, every one when the program has handled the one before: a drag that
        // the press and the first move start (DoDragDrop, its own loop, on a display the
        // display's drag with its grab) sees the later moves and the release as a user's.
        Arity(w, 5, 5);
        const POINT a = ScreenOf(Coordinate(w, 1), Coordinate(w, 2));
        const POINT b = ScreenOf(Coordinate(w, 3), Coordinate(w, 4));
        D().PlayMouseMove(a);
        D().PlayMouseButton(a, MouseButton::Left, true);
        auto& steps = P().steps;
        steps.push_back([a, b] { D().PlayMouseMove(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}); });
        steps.push_back([b] { D().PlayMouseMove(b); });
        steps.push_back([b] { D().PlayMouseButton(b, MouseButton::Left, false); });
    } else if (cmd == "wheel") {
        Arity(w, 4, 4);
        const POINT p = ScreenOf(Coordinate(w, 1), Coordinate(w, 2));
        const long delta = Number(w[3], -32768, 32767, "the delta");
        if (delta == 0 || delta % WHEEL_DELTA) throw Failure{"the delta is not a multiple of 120: " + w[3]};
        D().PlayMouseMove(p);
        for (long n = delta / WHEEL_DELTA, s = n > 0 ? 1 : -1; n != 0; n -= s) D().PlayWheel(p, static_cast<int>(s * WHEEL_DELTA));
    } else if (cmd == "key") {
        Arity(w, 2, 2);
        Key(w[1]);
    } else if (cmd == "type") {
        if (w.size() < 2) throw Failure{"no text"};
        Type(RestAfter(line, 1));
    } else if (cmd == "wait") {
        Arity(w, 2, 2);
        Wait(Number(w[1], 0, 86400000, "the time"));
    } else if (cmd == "await") {
        if (w.size() < 2) throw Failure{"no file"};
        Await(RestAfter(line, 1));
    } else if (cmd == "snap") {
        if (w.size() < 2) throw Failure{"no file"};
        HWND h = NamedWindow(RestAfter(line, 2));
        D().Flush();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(h, vemo::text::Utf8ToWide(w[1])))
            throw Failure{"cannot write " + w[1]};
    } else if (cmd == "redraw") {
        // The whole window painted afresh, every child with it, so that a snap after it shows
        // the view as a first drawing would.
        HWND h = NamedWindow(RestAfter(line, 1));
        RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    } else if (cmd == "answer") {
        Arity(w, 2, 2);
        std::lock_guard<std::mutex> g(P().lock);
        if (const int id = ButtonOf(w[1])) {
            P().buttons.push_back(id);
            P().buttonOrder.push_back(++P().answers);
        } else if (w[1].rfind("ID", 0) == 0) {
            throw Failure{"unknown button: " + w[1]};
        } else {
            P().paths.push_back(vemo::text::Utf8ToWide(RestAfter(line, 1)));
            P().pathOrder.push_back(++P().answers);
        }
    } else if (cmd == "dump") {
        // The text of one control of the active top-level window, as UTF-8.
        Arity(w, 3, 3);
        HWND item = GetDlgItem(ActiveTop(), static_cast<int>(Number(w[1], -1, 65535, "the control id")));
        if (!item) throw Failure{"no control " + w[1]};
        const int n = GetWindowTextLengthW(item);
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), n + 1)));
        WriteWhole(w[2], vemo::text::WideToUtf8(text));
    } else if (cmd == "state") {
        // Whether one control of the active top-level window takes input, as a word.
        Arity(w, 3, 3);
        HWND item = GetDlgItem(ActiveTop(), static_cast<int>(Number(w[1], -1, 65535, "the control id")));
        if (!item) throw Failure{"no control " + w[1]};
        WriteWhole(w[2], std::string(IsWindowEnabled(item) ? "enabled" : "disabled") +
                             (IsWindowVisible(item) ? "" : " hidden") + "\n");
    } else if (cmd == "close") {
        Arity(w, 1, 1);
        PostMessageW(ActiveTop(), WM_CLOSE, 0, 0);
    } else {
        throw Failure{"unknown command: " + cmd};
    }
}

std::atomic<bool (*)()> g_stepGate{nullptr};

// The next step of the replay, when the UI thread is idle.
bool Step() {
    Player& p = P();
    if (p.ended || p.waiting || p.awaiting || p.holds > 0 || !D().Settled()) return false;
    if (auto gate = g_stepGate.load(); gate && !gate()) return false;
    if (!p.steps.empty()) {
        auto step = std::move(p.steps.front());
        p.steps.pop_front();
        step();
        return true;
    }
    while (p.next < p.lines.size()) {
        const size_t n = p.next++;
        const std::string& line = p.lines[n];
        const std::vector<std::string> w = Split(line);
        if (w.empty() || w[0][0] == '#') continue;
        try {
            Run(line);
        } catch (const Failure& f) {
            std::fprintf(stderr, "VEMO_UI_SCRIPT %s:%zu: %s\n", p.file.c_str(), n + 1, f.what.c_str());
            std::fflush(stderr);
            End(false);
        }
        return true;
    }
    End(true);
    return true;
}

// The variable that gives this program a script of its own: "VEMO_UI_SCRIPT_" and the
// program's file name, every character but an ASCII letter, digit or "_" as "_".
const std::string& OwnScriptVariable() {
    static const std::string name = [] {
        std::string file = vemo::text::WideToUtf8(vemo::platform::ExecutablePath());
        file = file.substr(file.find_last_of('/') + 1);
        std::string v = "VEMO_UI_SCRIPT_";
        for (char c : file)
            v += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
        return v;
    }();
    return name;
}

// The script this program replays, taken: VEMO_UI_SCRIPT's file goes to none of the programs
// it starts from now on.
std::string TakeScript() {
    if (const char* any = std::getenv("VEMO_UI_SCRIPT"); any && *any)
        vemo::platform::KeepFromStartedPrograms("VEMO_UI_SCRIPT", any);
    return UiScriptFile();
}

void InstallFakeClock() {
    Player& p = P();
    p.fake = true;
    p.fakeNow = ClockNow();
    p.fakeTick = ::GetTickCount64();
    p.fakeWall = vemo::platform::UnixTimeMs();
    SetClockForTests([] { return P().fakeNow.load(); });
    vemo::platform::SetTickSourceForTests([] { return P().fakeTick.load(); });
    vemo::platform::SetClockForTests([] { return P().fakeWall.load(); });
}

}  // namespace

void ScriptWindowShown(HWND) {
    Player& p = P();
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (p.started) return;
        p.started = true;
    }
    const std::string file = TakeScript();
    if (file.empty()) return;
    p.file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "VEMO_UI_SCRIPT %s: cannot be read\n", file.c_str());
        std::fflush(stderr);
        End(false);
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        p.lines.push_back(line);
    }
    p.next = std::min(p.leadingLines, p.lines.size());
    const char* fake = std::getenv("VEMO_FAKE_CLOCK");
    if (fake && std::string(fake) == "1") InstallFakeClock();
    SetIdleHook(Step);
}

void QueueLeadingAnswers() {
    Player& p = P();
    {
        std::lock_guard<std::mutex> g(p.lock);
        // A replay that has begun but played no line yet still gives its leading answers.
        if (p.leadingQueued || (p.started && p.next > 0)) return;
        p.leadingQueued = true;
    }
    const std::string file = TakeScript();
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    size_t n = 0;
    for (std::string line; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = Split(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w[0] != "answer") break;
        try {
            Run(line);
        } catch (const Failure&) {
            break;  // the replay reports it at its line
        }
    }
    p.leadingLines = n;
    if (p.started) p.next = std::min(n, p.lines.size());
}

bool TakeScriptButton(int* answer) {
    std::lock_guard<std::mutex> g(P().lock);
    if (P().buttons.empty()) return false;
    *answer = P().buttons.front();
    P().buttons.pop_front();
    P().buttonOrder.pop_front();
    return true;
}

}  // namespace vemo::platform::window::detail

namespace vemo::platform::window {

void SetUiScriptEndHandler(std::function<void(bool completed)> handler) {
    std::lock_guard<std::mutex> g(detail::P().lock);
    detail::P().onEnd = std::move(handler);
}

bool TakeScriptButtonAnswer(int* answer) { return detail::TakeScriptButton(answer); }

bool TakeScriptPathAnswer(std::wstring* path) {
    std::lock_guard<std::mutex> g(detail::P().lock);
    if (detail::P().paths.empty()) return false;
    *path = detail::P().paths.front();
    detail::P().paths.pop_front();
    detail::P().pathOrder.pop_front();
    return true;
}

bool TakeScriptDialogAnswer(std::wstring* answer) {
    {
        std::lock_guard<std::mutex> g(detail::P().lock);
        auto& p = detail::P();
        const bool cancel = !p.buttons.empty() && p.buttons.front() == IDCANCEL;
        if (cancel && (p.paths.empty() || p.buttonOrder.front() < p.pathOrder.front())) {
            p.buttons.pop_front();
            p.buttonOrder.pop_front();
            *answer = L"IDCANCEL";
            return true;
        }
    }
    return TakeScriptPathAnswer(answer);
}

void HoldUiScript() { ++detail::P().holds; }

void SetScriptStepGate(bool (*gate)()) { detail::g_stepGate = gate; }

void ReleaseUiScript() {
    detail::Player& p = detail::P();
    if (p.holds > 0) --p.holds;
}

void QueueLeadingScriptAnswers() { detail::QueueLeadingAnswers(); }

std::string UiScriptFile() {
    if (const char* own = std::getenv(detail::OwnScriptVariable().c_str()); own && *own) return own;
    if (const char* any = std::getenv("VEMO_UI_SCRIPT"); any && *any) return any;
    return {};
}

bool UiScriptRunning() {
    detail::Player& p = detail::P();
    {
        std::lock_guard<std::mutex> g(p.lock);
        if (!p.started) return false;
    }
    return !p.file.empty() && !p.ended;
}

}  // namespace vemo::platform::window
