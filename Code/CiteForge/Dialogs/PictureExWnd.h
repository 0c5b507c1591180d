#pragma once
// The animated picture window behind IPictureEx (Header/CiteForge/IPictureEx.h states the
// contract). The frames are decoded by the platform's GDI+ and composed by it; the window
// keeps an off-screen bitmap of the picture's size that the animation thread draws the current
// frame into (over the background colour) and WM_PAINT copies out, under one lock, so a paint
// never shows half a frame. After each frame the thread posts message 1040 (WM_USER + 16),
// which invalidates the window without erasing it.

#include <functional>
#include <memory>
#include <vector>

#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Header/CiteForge/IPictureEx.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/System/Sync.h"

namespace citeforge {

class CITEFORGE_DIALOG_API CPictureExWnd : public IPictureEx {
public:
    static constexpr UINT kFrameMessage = WM_USER + 16;
    static constexpr size_t kMaxFrames = 10000;  // a GIF of this many frames is refused

    CPictureExWnd();
    ~CPictureExWnd() override;
    CPictureExWnd(const CPictureExWnd&) = delete;
    CPictureExWnd& operator=(const CPictureExWnd&) = delete;

    HWND Create(HWND parent, const RECT& rect) override;
    BOOL Load(LPCWSTR name, LPCWSTR type) override;
    BOOL Load(HGLOBAL global, DWORD size) override;
    BOOL Load(LPCWSTR file) override;
    void SetBkColor(COLORREF colour) override;
    BOOL Draw() override;
    void Stop() override;
    BOOL IsPlaying() override;

    HWND Window() const { return m_hWnd; }
    SIZE PictureSize() const { return m_size; }
    size_t FrameCount() const { return m_delays.size(); }
    // The time frame n stays, in milliseconds, as it is played (0 for a still picture).
    DWORD FrameDelay(size_t n) const;

    // Every timed wait of the animation thread (on the exit event, for a frame's delay) goes
    // through this function, as WaitForSingleObject would; set it while nothing plays.
    using WaitFunction = std::function<DWORD(HANDLE exitEvent, DWORD milliseconds)>;
    void SetWaitForTests(WaitFunction wait) { m_wait = std::move(wait); }
    // Called on the animation thread after each frame is drawn, with the frame's index.
    void SetFrameObserver(std::function<void(size_t)> observer) { m_observer = std::move(observer); }

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    static DWORD WINAPI ThreadStart(LPVOID self);
    void Animate();
    void Unload();
    bool PrepareBitmap();
    void FillBackground();
    bool RenderFrame(size_t n);  // under m_lock
    void OnPaint();

    HWND m_hWnd = nullptr;
    std::unique_ptr<Gdiplus::Image> m_image;
    std::vector<DWORD> m_delays;  // hundredths of a second per frame; empty for a still picture
    SIZE m_size{0, 0};
    COLORREF m_background = RGB(255, 255, 255);
    HDC m_memDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    bool m_loaded = false;
    HANDLE m_thread = nullptr;
    HANDLE m_exitEvent = nullptr;
    CRITICAL_SECTION m_lock;  // the off-screen bitmap and the image's active frame
    WaitFunction m_wait;
    std::function<void(size_t)> m_observer;
    ULONG_PTR m_gdiplus = 0;
};

}  // namespace citeforge
