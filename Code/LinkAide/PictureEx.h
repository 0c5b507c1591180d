#pragma once
// A static control that shows a picture and plays animated GIFs.
//
// Contract:
// - Load (from a movable memory block, or from the "GIF" resource of this library) unloads
//   first. GIF data of several graphics is split into frames (GifFrames.h), each decoded as
//   a picture of its own; other pictures and one-graphic GIFs load as one still picture.
//   GIF data damaged after its first whole graphic shows what is whole: the frames before the
//   damage, or that one graphic still. Frames are kept up to 10000 and 2^25 pixels in all.
//   The control is resized to the picture size and its two off-screen surfaces are filled
//   with the background colour. Any failure leaves the control unloaded.
// - Draw starts the animation thread of a GIF with several frames (false), or renders the
//   still picture once (true when it rendered). The thread draws frame after frame into the
//   off-screen surface, following each frame's disposal method; each frame stays its delay
//   (d * 10 ms for d above 4, else 100 ms), and each round (the first included) starts on
//   the background colour, cleared together with its first frame.
// - WM_PAINT copies the off-screen surface; one lock is held while a frame is drawn and while
//   it is copied, so the screen never shows half a frame.
// - Stop ends the thread (at once, whatever its wait) and waits for it; it is harmless when
//   nothing plays. Unload stops and frees everything. WM_DESTROY stops.

#include <functional>
#include <vector>

#include "Header/LinkAide/LinkAideExport.h"
#include "Platform/Controls/Afx.h"
#include "Platform/Gdi/OlePicture.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Sync.h"

class LINKAIDE_API CPictureEx : public CStatic {
public:
    CPictureEx();
    ~CPictureEx() override;

    BOOL Load(HGLOBAL hGlobal, DWORD dwSize);
    // The "GIF" resource of this library (the waiting animation is 231).
    BOOL Load(UINT nResourceId = 231);
    BOOL Draw();
    void Stop();
    void Unload();

    void SetBkColor(COLORREF colour) { m_clrBackground = colour; }
    COLORREF GetBkColor() const { return m_clrBackground; }
    SIZE GetSize() const { return m_PictureSize; }
    bool IsGIF() const { return m_bIsGIF; }
    bool IsAnimatedGIF() const { return m_bIsGIF && m_arrFrames.size() > 1; }
    bool IsPlaying() const { return m_hThread != nullptr; }
    size_t GetFrameCount() const { return m_arrFrames.size(); }
    // The delay a frame stays on screen, in milliseconds.
    DWORD FrameDelay(size_t frame) const;

    // Every timed wait of the animation thread goes through this function (as
    // WaitForSingleObject: the exit event and the delay). Tests drive a clock of their own
    // with it. Set it while nothing plays.
    using WaitFunction = std::function<DWORD(HANDLE handle, DWORD milliseconds)>;
    void SetWaitForTests(WaitFunction wait) { m_wait = std::move(wait); }
    // Called on the animation thread after each frame is drawn, with the frame's index.
    void SetFrameObserver(std::function<void(size_t frame)> observer) { m_frameObserver = std::move(observer); }

    DECLARE_MESSAGE_MAP()

protected:
    void OnPaint();
    void OnDestroy();

private:
    struct TFrame {
        IPicture* m_pPicture = nullptr;
    RECT m_rcStill{};  // where the still picture goes (the whole picture but for damaged GIFs)
        POINT m_frameOffset{};
        SIZE m_frameSize{};
        int m_nDelay = -1;  // hundredths; -1 without a control extension
        int m_nDisposal = 0;
    };

    static DWORD WINAPI _ThreadAnimation(LPVOID param);
    void ThreadAnimation();
    void DrawFrame(size_t n);
    bool PrepareDC(int width, int height);
    void FillBackground(const RECT& rect);
    DWORD Wait(HANDLE handle, DWORD ms);

    SIZE m_PictureSize{0, 0};
    COLORREF m_clrBackground;
    bool m_bIsGIF = false;
    bool m_bIsInitialized = false;
    IPicture* m_pPicture = nullptr;
    RECT m_rcStill{};  // where the still picture goes (the whole picture but for damaged GIFs)
    std::vector<TFrame> m_arrFrames;
    size_t m_nCurrFrame = 0;
    HDC m_hMemDC = nullptr;
    HBITMAP m_hBitmap = nullptr, m_hOldBitmap = nullptr;
    HDC m_hDispMemDC = nullptr;  // the area saved for disposal method 3
    HBITMAP m_hDispBitmap = nullptr, m_hDispOldBitmap = nullptr;
    bool m_bRestore = false;
    RECT m_rcRestore{};
    HANDLE m_hThread = nullptr;
    LONG volatile m_bExitThread = 0;
    HANDLE m_hExitEvent = nullptr;
    HANDLE m_hRunEvent = nullptr;
    CRITICAL_SECTION m_lock;  // the off-screen surface: drawn by the thread, copied by WM_PAINT
    WaitFunction m_wait;
    std::function<void(size_t)> m_frameObserver;
};
