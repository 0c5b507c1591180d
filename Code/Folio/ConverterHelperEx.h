#pragma once
// ConverterHelperEx: the converter's request queue, its worker thread (the only thread that
// converts) and its prompt watcher.
//
// Contract:
// - AddFile appends a request under the queue lock; the worker takes them in order, converts
//   one at a time and reports each through the result callback: result 3 when the target file
//   now exists with another last-write time than before, else 0 with the environment flags.
// - Stop asks both threads to end and waits for them up to the time one conversion may take
//   (a conversion in progress is not interrupted). From the moment Stop returns the callback
//   is never called again and queued requests are dropped without a report. The threads own
//   the state they share (a shared pointer), so a thread still inside an automation call
//   after Stop gave up touches nothing that was freed; each holds the module so that the
//   library stays loaded while it runs.
// - The prompt watcher answers the office prompts of its table while a conversion runs, and
//   only those of the application process that the running conversion started.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Code/Folio/OfficeConverter.h"
#include "Platform/Window/Window.h"

struct ConvertRequest {
    std::wstring source;
    std::wstring target;
    LONG convType = 0;
    ULONG fileId = 0;
    HWND resultWindow = nullptr;
};

// (result code, file id, flags or null, result window, user pointer)
using ConvertResultCallback = void (*)(int result, ULONG fileId, ULONG* flags, HWND window, void* user);

class ConverterHelperEx {
public:
    ConverterHelperEx();
    ~ConverterHelperEx();
    ConverterHelperEx(const ConverterHelperEx&) = delete;
    ConverterHelperEx& operator=(const ConverterHelperEx&) = delete;

    // Stores the callback and starts the worker, then the prompt watcher. Returns 1.
    int Start(ConvertResultCallback callback, void* user);
    // Returns 1; see the contract above.
    int Stop();
    void AddFile(ConvertRequest request);
    std::size_t Queued();

    // Module hold while a thread runs (set by the server module; may stay empty).
    static void (*s_lockModule)();
    static void (*s_unlockModule)();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::atomic<bool> m_stopped{true};
};
