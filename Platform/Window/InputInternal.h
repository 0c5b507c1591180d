#pragma once
// Inside the window layer (not a public header): the input model's state that its files share.
// G() is the process-wide input state under G().lock: the cursor, the asynchronous key state,
// the shape, capture and foreground, the z counter and the visible carets by thread.
// ThreadCaret() is the calling thread's caret (Input.cpp keeps it with the thread's input
// state); CaretOfWindowGone drops it when its window goes (InputCaret.cpp).

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "Platform/Window/Internal.h"

namespace vemo::platform::window::detail {

// The caret: hidden while hidden > 0; while visible it blinks (on or off) by a thread timer.
struct Caret {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hidden = 1;
    bool on = false;
    UINT_PTR timer = 0;
};

// Process-wide input state.
struct Global {
    std::mutex lock;
    POINT cursor{0, 0};
    std::array<BYTE, 256> async{};
    HCURSOR shape = nullptr;
    HWND capture = nullptr;     // of whichever thread set it
    HWND foreground = nullptr;  // the active window of the foreground thread
    std::atomic<uint64_t> z{0};
    std::unordered_map<DWORD, Caret> carets;  // the visible carets, by thread
};
inline Global& G() {
    static auto* g = new Global();
    return *g;
}

// The calling thread's caret.
Caret& ThreadCaret();

// Whether h names a window of this process.
inline bool Alive(HWND h) { return h && FindWindowObject(h) != nullptr; }

// Forgets the thread's caret when it belongs to h (which is going); true when it did.
bool CaretOfWindowGone(HWND h);

}  // namespace vemo::platform::window::detail
