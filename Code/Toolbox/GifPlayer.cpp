/*
 * Draws a GIF into a window from a thread of its own, frame by frame, until it is stopped. Play
 * loads the image, makes the two events and starts the thread, which repeats DrawFrameGIF: wait
 * until not paused, draw, then sleep on the stop event for the frame's delay. Stop clears the
 * running flag, wakes the thread and waits for it, and only after that may the image and events be
 * released. The rectangle has its own lock, so it can be moved during play.
 */
#include "Header/Toolbox/GifPlayer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Com/Stream.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Thread.h"

using namespace Gdiplus;

namespace {

// Frames whose delay is 0 are shown for 100 ms, as browsers do.
constexpr DWORD kZeroDelayMs = 100;

// Passes ownership without a destructor: the holder either calls Free or hands the pointers on to
// the player.
struct LoadedGif {
    Image* image = nullptr;
    UINT frames = 0;
    PropertyItem* delays = nullptr;

    void Free() {
        delete image;
        std::free(delays);
        *this = LoadedGif{};
    }
};

// The image of the block (freed with the stream), its frame count and its frame delays.
LoadedGif LoadGif(HGLOBAL hImage) {
    LoadedGif gif;
    IStream* stream = nullptr;
    // TRUE makes the stream own the block and free it with its last reference.
    if (FAILED(CreateStreamOnHGlobal(hImage, TRUE, &stream))) return gif;
    auto* image = new Image(stream);
    stream->Release();
    if (image->GetLastStatus() != Ok) {
        delete image;
        return gif;
    }
    gif.image = image;
    const UINT dimensions = image->GetFrameDimensionsCount();
    if (dimensions) {
        std::vector<GUID> ids(dimensions);
        if (image->GetFrameDimensionsList(ids.data(), dimensions) == Ok) gif.frames = image->GetFrameCount(&ids[0]);
    }
    // The item's size varies, and its value pointer points into the same block, so a single free
    // releases both.
    const UINT size = image->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size) {
        gif.delays = static_cast<PropertyItem*>(std::malloc(size));
        if (gif.delays && image->GetPropertyItem(PropertyTagFrameDelay, size, gif.delays) != Ok) {
            std::free(gif.delays);
            gif.delays = nullptr;
        }
    }
    return gif;
}

// Exchanging 0 for 0 changes nothing and yields an atomic read.
bool IsSet(LONG volatile* flag) { return InterlockedCompareExchange(flag, 0, 0) != 0; }

}  // namespace

GifPlayer::GifPlayer() {
    InitializeCriticalSection(&m_rectLock);
    GdiplusStartupInput input;  // version 1, no debug callback, background thread
    GdiplusStartup(&m_gdiplusToken, &input, nullptr);
}

GifPlayer::~GifPlayer() {
    // A thread still drawing would outlive the player's image and events.
    Stop();
    ReleaseImage();
    GdiplusShutdown(m_gdiplusToken);
    DeleteCriticalSection(&m_rectLock);
}

int GifPlayer::Play(HGLOBAL hImage, HWND hWnd, const RECT& rect) {
    // Only the call that turns 0 into 1 goes on; a second Play returns 1 and leaves the current
    // image as it is.
    if (InterlockedCompareExchange(&m_running, 1, 0) != 0) return 1;
    // Both events are manual-reset. The pause event is set while playing, so it starts set; the
    // stop event starts unset.
    m_hPause = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hWnd = hWnd;
    SetRect(rect);
    TestForAnimatedGIF(hImage);
    if (m_pImage && m_hPause && m_hStop) {
        m_hThread = CreateThread(nullptr, 0, ThreadAnimation, this, 0, nullptr);
        if (m_hThread) return 1;
    }
    // Nothing to play: no thread, and the player is stopped again.
    InterlockedExchange(&m_running, 0);
    CloseEvents();
    return 0;
}

int GifPlayer::Pause(BOOL bPause) {
    if (!m_hPause) return 0;
    if (bPause) {
        ResetEvent(m_hPause);
    } else {
        SetEvent(m_hPause);
    }
    return 1;
}

int GifPlayer::Stop() {
    // Cleared before the events are set, so a thread woken from a pause sees it and leaves without
    // drawing.
    InterlockedExchange(&m_running, 0);
    if (m_hThread) {
        SetEvent(m_hStop);   // ends a delay at once
        SetEvent(m_hPause);  // wakes a paused thread
        WaitForSingleObject(m_hThread, INFINITE);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    CloseEvents();
    return 1;
}

int GifPlayer::SetRect(const RECT& rect) {
    EnterCriticalSection(&m_rectLock);
    m_rect = rect;
    LeaveCriticalSection(&m_rectLock);
    return 1;
}

RECT GifPlayer::GetRect() {
    EnterCriticalSection(&m_rectLock);
    const RECT rect = m_rect;
    LeaveCriticalSection(&m_rectLock);
    return rect;
}

bool GifPlayer::TestForAnimatedGIF(HGLOBAL hImage) {
    LoadedGif gif = LoadGif(hImage);
    const bool animated = gif.frames > 1;
    // With a thread running, the image is only examined and freed again; otherwise it replaces the
    // player's own.
    if (m_hThread) {
        // The animation thread keeps the image it plays.
        gif.Free();
        return animated;
    }
    ReleaseImage();
    m_pImage = gif.image;
    m_nFrameCount = gif.frames;
    m_pItem = gif.delays;
    return animated;
}

void GifPlayer::SetWaitForTests(WaitFunction wait) { m_wait = std::move(wait); }

DWORD WINAPI GifPlayer::ThreadAnimation(LPVOID param) {
    auto* self = static_cast<GifPlayer*>(param);
    self->m_nFramePosition = 0;
    while (IsSet(&self->m_running)) {
        if (!self->DrawFrameGIF()) break;
    }
    return 0;
}

bool GifPlayer::DrawFrameGIF() {
    if (Wait(m_hPause, INFINITE) != WAIT_OBJECT_0 || !IsSet(&m_running)) return false;

    if (HDC hdc = GetDC(m_hWnd)) {
        const RECT rect = GetRect();
        Graphics graphics(hdc);
        graphics.DrawImage(m_pImage, rect.left, rect.top, static_cast<INT>(m_pImage->GetWidth()),
                           static_cast<INT>(m_pImage->GetHeight()));
        ReleaseDC(m_hWnd, hdc);
    }

    // A still image (one frame, or no delays to show frames by) stays until Stop.
    const bool animated = m_nFrameCount > 1 && m_pItem;
    // The stop event doubles as the timer: WAIT_TIMEOUT means the delay has passed, any other
    // result ends the thread.
    if (Wait(m_hStop, animated ? FrameDelay(m_nFramePosition) : INFINITE) != WAIT_TIMEOUT || !animated) return false;

    // Wraps round, so three frames run 0, 1, 2, 0.
    m_nFramePosition = (m_nFramePosition + 1) % m_nFrameCount;
    m_pImage->SelectActiveFrame(&FrameDimensionTime, m_nFramePosition);
    return true;
}

DWORD GifPlayer::Wait(HANDLE handle, DWORD milliseconds) {
    return m_wait ? m_wait(handle, milliseconds) : WaitForSingleObject(handle, milliseconds);
}

// Delays are stored in hundredths of a second: 7 gives 70 ms. A frame beyond the list counts as 0
// and gets 100 ms. The product is formed in 64 bits and capped below INFINITE, so a huge delay
// cannot become an endless wait.
DWORD GifPlayer::FrameDelay(UINT frame) const {
    uint32_t hundredths = 0;
    if (m_pItem && m_pItem->value && frame < m_pItem->length / sizeof hundredths) {
        std::memcpy(&hundredths, static_cast<const unsigned char*>(m_pItem->value) + frame * sizeof hundredths,
                    sizeof hundredths);
    }
    if (hundredths == 0) return kZeroDelayMs;
    return static_cast<DWORD>(std::min<ULONGLONG>(ULONGLONG{hundredths} * 10, INFINITE - 1));
}

// Must run before GdiplusShutdown. The cleared pointers make a repeated call harmless.
void GifPlayer::ReleaseImage() {
    delete m_pImage;
    m_pImage = nullptr;
    std::free(m_pItem);
    m_pItem = nullptr;
    m_nFrameCount = 0;
    m_nFramePosition = 0;
}

// Called only when no thread waits on these handles.
void GifPlayer::CloseEvents() {
    if (m_hPause) CloseHandle(m_hPause);
    if (m_hStop) CloseHandle(m_hStop);
    m_hPause = m_hStop = nullptr;
}
