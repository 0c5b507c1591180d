#pragma once
// WaitWnd: the "loading" child window of the web panes: a small animated picture (skin image
// 20024, drawn by the GIF player's own thread at the picture's own size) and beside it the
// text "网络上的数据加载可能长达几秒钟，请稍等..." in skin font 30000.
//
// Contract:
// - The player starts when the window is made (the picture at (100, 100) until the first
//   Layout) and stops when it is destroyed: WM_DESTROY wakes the drawing thread from any delay
//   or pause and waits for it, so the thread never draws into a window being destroyed.
// - Layout centres picture (32 x 32) and text (5 pixels to its right, centred vertically) in
//   the rectangle (the picture at x 0 when the text is wider) and moves the window onto it.
// - PauseAnimation(TRUE) holds the thread before its next frame, FALSE lets it go on; pausing
//   and resuming never makes another thread.
// - A picture that does not decode leaves the text alone on the window.

#include <functional>
#include <string>

#include "Header/Toolbox/GifPlayer.h"
#include "Platform/Windows.h"

namespace paperkit {

extern const wchar_t kWaitText[];

class WaitWnd {
public:
    WaitWnd() = default;
    ~WaitWnd();
    WaitWnd(const WaitWnd&) = delete;
    WaitWnd& operator=(const WaitWnd&) = delete;

    // A child window of the parent on the rectangle.
    HWND Create(HWND parent, const RECT& rect, DWORD style);
    HWND GetHWND() const { return m_hWnd; }
    int Layout(const RECT& rect);
    int PauseAnimation(BOOL pause);

    RECT TextRect() const { return m_textRect; }
    RECT PictureRect() { return m_player.GetRect(); }
    GifPlayer& Player() { return m_player; }

    // The picture's bytes come from this source instead of the skin (tests).
    static void SetImageSourceForTests(std::function<HGLOBAL()> source);

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void OnCreate();
    void OnPaint();

    GifPlayer m_player;
    HWND m_hWnd = nullptr;
    std::wstring m_text;
    RECT m_textRect{};
    HFONT m_font = nullptr;
};

}  // namespace paperkit
