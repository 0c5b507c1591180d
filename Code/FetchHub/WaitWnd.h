#pragma once
// WaitWnd: the plain child window that covers the task list while it loads: a turning
// animation (the skin's GIF 20024, played by a GifPlayer on a thread of its own) and two texts
// in the skin's font 30000, centred on the window's rectangle.
//
// Layout (rectangle R, texts measured in the font: w1 x h1 and w2 x h2; cx, cy the centre of R
// by integer division): the animation 32 x 32 at (cx - (w1 + 37) / 2, cy - 36); the first text
// 5 to the right of it at cy - h1 / 2 - 20; the second centred below the animation, 10 under
// it. ShowWait(0) hides the window and pauses the animation; ShowWait(1) shows and resumes it.
// The player ends with the window.

#include <string>

#include "Header/Toolbox/GifPlayer.h"
#include "Platform/Window/WindowImpl.h"

namespace fetchhub {

class WaitWnd : public CWindowImpl<WaitWnd> {
public:
    DECLARE_WND_CLASS_EX(L"FetchHubWaitWnd", CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW)

    BEGIN_MSG_MAP(WaitWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    static constexpr int kImageId = 20024;
    static constexpr int kFontId = 30000;
    static constexpr wchar_t kFirstText[] = L"正在加载下载任务，请稍等...";
    static constexpr wchar_t kSecondText[] = L"如果您的下载任务较多，可能需要较长时间，请及时清理。";

    void Layout(const RECT& rect);
    void ShowWait(BOOL show);

    // Where the parts are (client coordinates).
    RECT AnimationRect() const { return m_rcGif; }
    RECT FirstTextRect() const { return m_rcText1; }
    RECT SecondTextRect() const { return m_rcText2; }
    bool Playing() const { return m_playing; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);

    GifPlayer m_player;
    bool m_playing = false;
    HFONT m_font = nullptr;
    std::wstring m_text1 = kFirstText, m_text2 = kSecondText;
    RECT m_rcGif{100, 100, 150, 150};
    RECT m_rcText1{}, m_rcText2{};
};

}  // namespace fetchhub
