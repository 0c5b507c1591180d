#pragma once
// A player that draws an animated GIF into a window on a thread of its own, frame after frame
// with each frame's delay, at the left and top of a rectangle, at the image's own size.
//
// A GIF of one frame, or without frame delays, is drawn once and then left as it is until
// Stop. A delay of 0 counts as 100 ms, as browsers do. Damaged data is not played.

#include <functional>

#include "Header/Toolbox/ToolboxExport.h"
#include "Platform/Base/WinTypes.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Sync.h"
#include "Platform/Window/Window.h"

namespace Gdiplus {
class Image;
struct PropertyItem;
}  // namespace Gdiplus

class TOOLBOX_API GifPlayer {
public:
    // Starts GDI+ for the player's lifetime.
    GifPlayer();
    // Stops the animation (if still playing) and shuts GDI+ down.
    ~GifPlayer();
    GifPlayer(const GifPlayer&) = delete;
    GifPlayer& operator=(const GifPlayer&) = delete;

    // Plays the image of the memory block (the player takes the block over and frees it) in
    // the window. 1 when playing (also when it already was: then nothing changes and the
    // block stays the caller's); 0 when the image cannot be decoded (nothing is drawn).
    int Play(HGLOBAL hImage, HWND hWnd, const RECT& rect);
    // A non-zero flag pauses the animation before its next frame, zero resumes it. 0 when the
    // player is not playing, else 1.
    int Pause(BOOL bPause);
    // Ends the animation thread (waking it when paused or waiting a delay) and waits for it;
    // returns 1.
    int Stop();
    // Takes effect at the next frame; returns 1.
    int SetRect(const RECT& rect);
    RECT GetRect();

    // Loads the image of the memory block (the block is freed with the stream over it); true
    // when it has more than one frame.
    bool TestForAnimatedGIF(HGLOBAL hImage);

    // Every wait of the animation thread goes through this function: the pause event without
    // a time limit before each frame, then the stop event for the frame's delay (INFINITE
    // after the only drawing of a still image). It returns as WaitForSingleObject does. Tests
    // drive a clock of their own with it; an empty function restores WaitForSingleObject.
    // Set it while the player is not playing.
    using WaitFunction = std::function<DWORD(HANDLE handle, DWORD milliseconds)>;
    void SetWaitForTests(WaitFunction wait);

private:
    static DWORD WINAPI ThreadAnimation(LPVOID param);
    // False when the thread is to end.
    bool DrawFrameGIF();
    DWORD Wait(HANDLE handle, DWORD milliseconds);
    DWORD FrameDelay(UINT frame) const;
    void ReleaseImage();
    void CloseEvents();

    ULONG_PTR m_gdiplusToken = 0;
    HWND m_hWnd = nullptr;
    RECT m_rect{};
    CRITICAL_SECTION m_rectLock;  // the rectangle is read by the animation thread
    HANDLE m_hThread = nullptr;
    HANDLE m_hPause = nullptr;  // manual reset; signalled while playing
    HANDLE m_hStop = nullptr;   // manual reset; signalled by Stop
    LONG volatile m_running = 0;
    Gdiplus::Image* m_pImage = nullptr;
    UINT m_nFramePosition = 0;
    UINT m_nFrameCount = 0;
    Gdiplus::PropertyItem* m_pItem = nullptr;  // the frame delays, when the image has them
    WaitFunction m_wait;
};
