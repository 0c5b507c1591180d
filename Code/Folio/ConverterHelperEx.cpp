// The converter's worker and prompt watcher (ConverterHelperEx.h).

#include "Code/Folio/ConverterHelperEx.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/Files.h"
#include "Platform/System/Handle.h"

void (*ConverterHelperEx::s_lockModule)() = nullptr;
void (*ConverterHelperEx::s_unlockModule)() = nullptr;

struct ConverterHelperEx::State {
    std::mutex lock;  // the queue, the callback and the stop
    std::condition_variable changed;
    std::deque<ConvertRequest> files;
    ConvertResultCallback callback = nullptr;
    void* user = nullptr;
    std::atomic<int> workSigo{0};
    std::atomic<bool> converting{false};
    std::atomic<bool> workerEnded{true};
    std::atomic<bool> watcherEnded{true};
    COfficeConverter converter;
    std::mutex reportLock;  // held while the callback runs; Stop takes it to end reports
};

namespace {

using State = ConverterHelperEx::State;
using Clock = std::chrono::steady_clock;

// The last-write time of a file, 0 when it does not exist.
ULONG long LastWrite(const std::wstring& path) {
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW(path.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE || !h) return 0;
    FindClose(h);
    return (static_cast<ULONG long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// Waits up to ms or until the stop; false once stopped.
bool Pause(State& s, int ms) {
    std::unique_lock<std::mutex> g(s.lock);
    s.changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return s.workSigo == 0; });
    return s.workSigo != 0;
}

// Reports unless stopped; the stop waits for a report that runs.
void Report(State& s, int result, const ConvertRequest& r, ULONG* flags) {
    std::lock_guard<std::mutex> g(s.reportLock);
    if (!s.workSigo || !s.callback) return;
    s.callback(result, r.fileId, flags, r.resultWindow, s.user);
}

void WorkThread(std::shared_ptr<State> s) {
    CXLOG_ERR(L"ConverterHelperEx::WorkThread");
    bool stoppedInRequest = false;
    while (s->workSigo) {
        ConvertRequest r;
        {
            std::unique_lock<std::mutex> g(s->lock);
            s->changed.wait_for(g, std::chrono::milliseconds(300), [&] { return !s->files.empty() || !s->workSigo; });
            if (!s->workSigo) break;
            if (s->files.empty()) continue;
            CXLOG_ERR(L"!m_Files.empty()");
            r = std::move(s->files.front());
            s->files.pop_front();
        }
        if (!s->workSigo) {
            stoppedInRequest = true;
            break;
        }
        const ULONG long before = LastWrite(r.target);
        if (!s->workSigo) {
            stoppedInRequest = true;
            break;
        }
        ULONG flags = 0;
        s->converting = true;
        s->converter.Convert(r.source, r.target, &flags);
        s->converting = false;
        if (!s->workSigo) {
            stoppedInRequest = true;
            break;
        }
        const ULONG long after = LastWrite(r.target);
        if (after != 0 && after != before) Report(*s, 3, r, nullptr);
        else Report(*s, 0, r, &flags);
        if (!Pause(*s, 300)) break;
    }
    if (stoppedInRequest) CXLOG_ERR(L"if (!m_iWorkSigo)");
    CXLOG_ERR(L"exit ConverterHelperEx::WorkThread");
    {
        std::lock_guard<std::mutex> g(s->lock);
        s->workerEnded = true;
    }
    s->changed.notify_all();
}

// The prompts the watcher answers: the text looked for, a second text that must be there as
// well (or null), the key.
struct Prompt {
    const wchar_t* text;
    const wchar_t* second;
    WORD key;
};
const Prompt kPrompts[] = {
    {L"节的页边距设于可打印区域之外。是否继续?", nullptr, 0x59},
    {L"时出现严重错误。是否继续打开它?", nullptr, 0x59},
    {L"Word 断字功能不可用。请运行 Microsoft Office 安装程序安装该功能，然后重试。", L"确定", VK_RETURN},
    {L"文件类型", L"确定", VK_RETURN},
    {L"无法找到用于 德语(德国) 的校对工具", L"确定", VK_RETURN},
};

// The prompt's own windows hold the text (the prompt may be another process's).
bool Contains(HWND prompt, const wchar_t* text) { return vemo::platform::window::DescendantHasText(prompt, text); }

void Raise(HWND window) {
    SetForegroundWindow(window);
    HWND front = GetForegroundWindow();
    if (!front) front = window;
    SetWindowPos(front, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(front, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(front);
}

// The key goes to the prompt of the converter's own application process only.
void PressKeyOnPrompt(const wchar_t* caption, const Prompt& p, ULONG process) {
    HWND prompt = FindWindowW(nullptr, caption);
    if (!prompt || process == 0) return;
    DWORD owner = 0;
    GetWindowThreadProcessId(prompt, &owner);
    if (owner != process) return;
    wchar_t title[256] = {};
    GetWindowTextW(prompt, title, 256);
    if (std::wstring(title) != caption) return;
    if (!Contains(prompt, p.text)) return;
    if (p.second && !Contains(prompt, p.second)) return;
    Raise(prompt);
    CXLOG_ERR(L"answering the prompt \"%s\" of process %u", p.text, static_cast<unsigned>(process));
    // Key down, 2 x 10 ms, key up, to the prompt's window.
    PostMessageW(prompt, WM_KEYDOWN, p.key, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PostMessageW(prompt, WM_KEYUP, p.key, static_cast<LPARAM>(0xC0000001u));
    Raise(prompt);
}

void PromptThread(std::shared_ptr<State> s) {
    auto last = Clock::now();
    while (s->workSigo) {
        if (Clock::now() - last > std::chrono::milliseconds(500) && s->converting) {
            last = Clock::now();
            for (const Prompt& p : kPrompts) PressKeyOnPrompt(L"Microsoft Office Word", p, s->converter.startedProcess);
        }
        if (!Pause(*s, 300)) break;
    }
    {
        std::lock_guard<std::mutex> g(s->lock);
        s->watcherEnded = true;
    }
    s->changed.notify_all();
}

// CThreadMgr::BeginThread: a thread of its own that keeps the module loaded while it runs.
int BeginThread(void (*body)(std::shared_ptr<State>), std::shared_ptr<State> s) {
    try {
        if (ConverterHelperEx::s_lockModule) ConverterHelperEx::s_lockModule();
        std::thread([body, s]() mutable {
            body(s);
            s.reset();
            if (ConverterHelperEx::s_unlockModule) ConverterHelperEx::s_unlockModule();
        }).detach();
        return 1;
    } catch (...) {
        // No thread could be started (std::system_error): the module is unlocked again and
        // the caller answers the conversion as not started.
        CXLOG_ERR(L"a converter thread could not be started: %s", vemo::platform::CaughtExceptionText().c_str());
        if (ConverterHelperEx::s_unlockModule) ConverterHelperEx::s_unlockModule();
        return -1;
    }
}

}  // namespace

ConverterHelperEx::ConverterHelperEx() : m_state(std::make_shared<State>()) {}

ConverterHelperEx::~ConverterHelperEx() { Stop(); }

int ConverterHelperEx::Start(ConvertResultCallback callback, void* user) {
    State& s = *m_state;
    m_stopped = false;
    s.callback = callback;
    s.user = user;
    s.workSigo = 1;
    s.workerEnded = false;
    if (BeginThread(WorkThread, m_state) < 0) s.workerEnded = true;
    s.watcherEnded = false;
    if (BeginThread(PromptThread, m_state) < 0) s.watcherEnded = true;
    return 1;
}

int ConverterHelperEx::Stop() {
    State& s = *m_state;
    if (m_stopped.exchange(true)) return 1;  // the wait is done once
    {
        // No report begins after this, and one that runs ends first.
        std::lock_guard<std::mutex> r(s.reportLock);
        std::lock_guard<std::mutex> g(s.lock);
        s.workSigo = 0;
        s.files.clear();
    }
    s.changed.notify_all();
    std::unique_lock<std::mutex> g(s.lock);
    s.changed.wait_for(g, std::chrono::seconds(1), [&] { return s.workerEnded && s.watcherEnded; });
    return 1;
}

void ConverterHelperEx::AddFile(ConvertRequest request) {
    {
        std::lock_guard<std::mutex> g(m_state->lock);
        m_state->files.push_back(std::move(request));
    }
    m_state->changed.notify_all();
}

std::size_t ConverterHelperEx::Queued() {
    std::lock_guard<std::mutex> g(m_state->lock);
    return m_state->files.size();
}
