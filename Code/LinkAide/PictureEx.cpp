/*
 * Decodes a picture or a GIF into OLE pictures and plays them through an off-screen surface that
 * painting only copies. Load splits the data, keeps either one still picture or a list of frames,
 * and has PrepareDC make the two surfaces; Draw then renders the still picture or starts the
 * animation thread. The thread and the window's paint handler share the main surface under m_lock,
 * while the frame list and the surfaces themselves are changed only after Stop has been called.
 * That is why Unload begins with Stop, and why Load begins with Unload.
 */
#include "Code/LinkAide/PictureEx.h"

#include <algorithm>
#include <cstring>

#include "Code/LinkAide/GifFrames.h"
#include "Platform/Com/Stream.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Thread.h"

namespace {

// A GIF of more frames, or of more pixels in all its frames, is played up to that frame.
constexpr size_t kMaxFrames = 10000;
constexpr long long kMaxFramePixels = 1LL << 25;

// An inch is 2540 himetric units, and adding 1270, half of that, rounds to the nearest pixel: 1000
// units at 96 per inch give 97270 / 2540 = 38. The product is taken in 64 bits so that large
// pictures do not overflow.
LONG HimetricToPixels(LONG himetric, int perInch) {
    return static_cast<LONG>((static_cast<long long>(himetric) * perInch + 1270) / 2540);
}

// A picture of the bytes; the block is freed with the stream when freeWithStream.
IPicture* LoadPicture(HGLOBAL block, bool freeWithStream) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, freeWithStream ? TRUE : FALSE, &stream))) {
        // Without a stream nothing else would free the block, and the caller has already given it
        // up.
        if (freeWithStream) GlobalFree(block);
        return nullptr;
    }
    IPicture* picture = nullptr;
    if (FAILED(OleLoadPicture(stream, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture)))) picture = nullptr;
    // Drops this function's reference on success and failure alike; with freeWithStream the block
    // goes when the last reference does.
    stream->Release();
    return picture;
}

// The picture of one graphic of the data, cut out as a GIF of its own in a block that goes
// with the stream.
IPicture* LoadGraphic(const unsigned char* data, const linkaide::GifLayout& layout, const linkaide::GifGraphic& g) {
    const std::string gif = linkaide::StandaloneGif(data, layout, g);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, gif.size());
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), gif.data(), gif.size());
    GlobalUnlock(block);
    return LoadPicture(block, true);
}

// Himetric heights run upwards while pixels run down, so the source starts at y = h and extends by
// -h; with 0 and h the picture would come out upside down.
HRESULT RenderUpright(IPicture* picture, HDC dc, LONG x, LONG y, LONG cx, LONG cy) {
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    return picture->Render(dc, x, y, cx, cy, 0, h, w, -h, nullptr);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPictureEx, CStatic)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPictureEx::CPictureEx() : m_clrBackground(GetSysColor(COLOR_BTNFACE)) {
    InitializeCriticalSection(&m_lock);
    // Both events are manual-reset. The exit event starts unsignalled, the run event signalled, so
    // a new animation thread passes its first wait at once.
    m_hExitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hRunEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
}

CPictureEx::~CPictureEx() {
    // Must come before the handles and the lock go, since Stop signals the events and the thread
    // it ends uses the lock.
    Unload();
    CloseHandle(m_hExitEvent);
    CloseHandle(m_hRunEvent);
    DeleteCriticalSection(&m_lock);
}

BOOL CPictureEx::Load(UINT nResourceId) {
    HMODULE module = nullptr;
    // Looks the module up by the address of a function in it, so the resource comes from the
    // library holding this code and not from the program that loaded it. The reference count stays
    // unchanged, so there is no handle to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&HimetricToPixels), &module);
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(nResourceId), L"GIF") : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || !size) return FALSE;
    HGLOBAL block = vemo::platform::GlobalBlockOf(bytes, size);
    if (!block) return FALSE;
    const BOOL ok = Load(block, size);
    // The overload above only borrows the block, so it is freed here whether or not the load
    // worked.
    GlobalFree(block);
    return ok;
}

BOOL CPictureEx::Load(HGLOBAL hGlobal, DWORD dwSize) {
    // Unload also puts the background colour back to the button face, so a colour set before Load
    // is lost.
    Unload();
    // The block may be larger than the data, but never smaller, as dwSize bytes are read from it.
    if (!hGlobal || !dwSize || GlobalSize(hGlobal) < dwSize) return FALSE;
    const auto* data = static_cast<const unsigned char*>(GlobalLock(hGlobal));
    if (!data) return FALSE;
    const linkaide::GifLayout layout = linkaide::SplitGif(data, dwSize);
    m_bIsGIF = layout.isGif;
    if (m_bIsGIF && layout.graphics.empty()) {
        GlobalUnlock(hGlobal);
        Unload();
        return FALSE;
    }
    if (m_bIsGIF) m_PictureSize = SIZE{layout.width, layout.height};

    if (m_bIsGIF && layout.graphics.size() > 1) {
        long long pixels = 0;
        for (const linkaide::GifGraphic& g : layout.graphics) {
            if (m_arrFrames.size() >= kMaxFrames) break;
            pixels += static_cast<long long>(g.width) * g.height;
            // The frame that crosses the limit is already left out: at 800 x 600, 480000 pixels
            // each, 69 frames fit into 33554432.
            if (pixels > kMaxFramePixels) break;
            IPicture* picture = LoadGraphic(data, layout, g);
            // A graphic that does not decode is skipped, so an index into m_arrFrames need not be
            // the index of the graphic in the file.
            if (!picture) continue;
            TFrame frame;
            frame.m_pPicture = picture;
            frame.m_frameOffset = POINT{g.left, g.top};
            frame.m_frameSize = SIZE{g.width, g.height};
            frame.m_nDelay = g.delay;
            frame.m_nDisposal = g.disposal;
            m_arrFrames.push_back(frame);
        }
        GlobalUnlock(hGlobal);
        if (m_arrFrames.empty()) {
            Unload();
            return FALSE;
        }
    } else {
        // Covers the whole GIF screen; for other pictures the size is still zero here and the
        // rectangle is set again once it is known.
        m_rcStill = RECT{0, 0, m_PictureSize.cx, m_PictureSize.cy};
        m_pPicture = LoadPicture(hGlobal, false);
        if (!m_pPicture && m_bIsGIF) {
            // Data cut or damaged after its one whole graphic: that graphic alone.
            const linkaide::GifGraphic& g = layout.graphics.front();
            m_pPicture = LoadGraphic(data, layout, g);
            m_rcStill = RECT{g.left, g.top, g.left + g.width, g.top + g.height};
        }
        GlobalUnlock(hGlobal);
        if (!m_pPicture) {
            Unload();
            return FALSE;
        }
        if (!m_bIsGIF) {
            OLE_XSIZE_HIMETRIC w = 0;
            OLE_YSIZE_HIMETRIC h = 0;
            m_pPicture->get_Width(&w);
            m_pPicture->get_Height(&h);
            HDC screen = ::GetDC(nullptr);
            // OLE gives the size in himetric, so the screen's resolution is needed to turn it into
            // pixels, separately for each axis.
            m_PictureSize.cx = HimetricToPixels(w, GetDeviceCaps(screen, LOGPIXELSX));
            m_PictureSize.cy = HimetricToPixels(h, GetDeviceCaps(screen, LOGPIXELSY));
            ::ReleaseDC(nullptr, screen);
            m_rcStill = RECT{0, 0, m_PictureSize.cx, m_PictureSize.cy};
        }
    }
    if (!PrepareDC(m_PictureSize.cx, m_PictureSize.cy)) {
        Unload();
        return FALSE;
    }
    return TRUE;
}

bool CPictureEx::PrepareDC(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC window = ::GetDC(m_hWnd);
    if (!window) return false;
    m_hMemDC = CreateCompatibleDC(window);
    m_hDispMemDC = CreateCompatibleDC(window);
    m_hBitmap = m_hMemDC ? CreateCompatibleBitmap(window, width, height) : nullptr;
    m_hDispBitmap = m_hDispMemDC ? CreateCompatibleBitmap(window, width, height) : nullptr;
    ::ReleaseDC(m_hWnd, window);
    // Whatever was made so far stays in the members; Load answers false with Unload, which frees
    // it.
    if (!m_hBitmap || !m_hDispBitmap) return false;
    // The DC's first bitmap is kept because Unload must select it back: a bitmap cannot be deleted
    // while it is selected into a DC.
    m_hOldBitmap = static_cast<HBITMAP>(SelectObject(m_hMemDC, m_hBitmap));
    m_hDispOldBitmap = static_cast<HBITMAP>(SelectObject(m_hDispMemDC, m_hDispBitmap));
    const RECT all{0, 0, width, height};
    FillBackground(all);
    HBRUSH brush = CreateSolidBrush(m_clrBackground);
    FillRect(m_hDispMemDC, &all, brush);
    DeleteObject(brush);
    // Set last, since OnPaint and Draw take it as the sign that the surfaces exist and are filled.
    m_bIsInitialized = true;
    return true;
}

// Paints the main surface without taking the lock: DrawFrame calls it with the lock held,
// PrepareDC before a thread has been started for the new picture.
void CPictureEx::FillBackground(const RECT& rect) {
    HBRUSH brush = CreateSolidBrush(m_clrBackground);
    FillRect(m_hMemDC, &rect, brush);
    DeleteObject(brush);
}

BOOL CPictureEx::Draw() {
    if (!m_bIsInitialized) return FALSE;
    if (IsAnimatedGIF()) {
        if (!m_hThread) {
            InterlockedExchange(&m_bExitThread, 0);
            // Created suspended so that m_hThread is stored before the thread runs. A further Draw
            // finds the handle and starts no second thread. After Stop, playing goes on from
            // m_nCurrFrame, which only Unload sets back to 0.
            m_hThread = CreateThread(nullptr, 0, _ThreadAnimation, this, CREATE_SUSPENDED, nullptr);
            if (m_hThread) ResumeThread(m_hThread);
        }
        SetEvent(m_hRunEvent);
        return FALSE;
    }
    if (!m_pPicture) return FALSE;
    EnterCriticalSection(&m_lock);
    const HRESULT hr = RenderUpright(m_pPicture, m_hMemDC, m_rcStill.left, m_rcStill.top,
                                     m_rcStill.right - m_rcStill.left, m_rcStill.bottom - m_rcStill.top);
    LeaveCriticalSection(&m_lock);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return SUCCEEDED(hr);
}

void CPictureEx::Stop() {
    // The flag is raised before the events, so that a thread woken from either wait finds it set.
    // Do not call Stop from the frame observer or with m_lock held: it waits up to 5000 ms for a
    // thread that could then not finish.
    InterlockedExchange(&m_bExitThread, 1);
    SetEvent(m_hExitEvent);
    SetEvent(m_hRunEvent);
    if (m_hThread) {
        WaitForSingleObject(m_hThread, 5000);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    // A manual-reset event stays signalled; left so, it would end the next animation at the wait
    // after its first frame.
    ResetEvent(m_hExitEvent);
    InterlockedExchange(&m_bExitThread, 0);
}

void CPictureEx::Unload() {
    Stop();
    if (m_pPicture) m_pPicture->Release();
    m_pPicture = nullptr;
    for (TFrame& f : m_arrFrames) f.m_pPicture->Release();
    m_arrFrames.clear();
    if (m_hMemDC) {
        // The old bitmaps go back and the DCs are deleted first, which leaves the two bitmaps free
        // for DeleteObject below.
        SelectObject(m_hMemDC, m_hOldBitmap);
        DeleteDC(m_hMemDC);
    }
    if (m_hDispMemDC) {
        SelectObject(m_hDispMemDC, m_hDispOldBitmap);
        DeleteDC(m_hDispMemDC);
    }
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_hDispBitmap) DeleteObject(m_hDispBitmap);
    m_hMemDC = m_hDispMemDC = nullptr;
    m_hBitmap = m_hOldBitmap = m_hDispBitmap = m_hDispOldBitmap = nullptr;
    m_bIsGIF = false;
    m_bIsInitialized = false;
    m_bRestore = false;
    m_clrBackground = GetSysColor(COLOR_BTNFACE);
    m_PictureSize = SIZE{0, 0};
    m_nCurrFrame = 0;
}

DWORD CPictureEx::FrameDelay(size_t frame) const {
    if (frame >= m_arrFrames.size()) return 0;
    const int d = m_arrFrames[frame].m_nDelay;
    // The delay is in hundredths of a second: 5 gives 50 ms, while 4, 0 and the -1 of a frame
    // without a control extension all give 100.
    return d > 4 ? static_cast<DWORD>(d) * 10 : 100;
}

DWORD CPictureEx::Wait(HANDLE handle, DWORD ms) {
    return m_wait ? m_wait(handle, ms) : WaitForSingleObject(handle, ms);
}

DWORD WINAPI CPictureEx::_ThreadAnimation(LPVOID param) {
    static_cast<CPictureEx*>(param)->ThreadAnimation();
    return 0;
}

void CPictureEx::ThreadAnimation() {
    // Exchanging 0 for 0 changes nothing and serves as an atomic read of the flag.
    while (!InterlockedCompareExchange(&m_bExitThread, 0, 0)) {
        WaitForSingleObject(m_hRunEvent, INFINITE);
        // Checked again because Stop sets the run event just to get the thread out of this wait.
        if (InterlockedCompareExchange(&m_bExitThread, 0, 0)) break;
        DrawFrame(m_nCurrFrame);
        if (m_frameObserver) m_frameObserver(m_nCurrFrame);
        // The frame's delay is a wait on the exit event, so a timeout is the normal case and leads
        // to the next frame; any other result ends the thread.
        if (Wait(m_hExitEvent, FrameDelay(m_nCurrFrame)) != WAIT_TIMEOUT) break;
        if (++m_nCurrFrame >= m_arrFrames.size()) m_nCurrFrame = 0;
    }
}

// Brings the surface from the state after frame n - 1 to the state after frame n. The order
// counts: first the disposal of the frame before, then the saving of what this frame will cover,
// then the drawing. Frames must come in sequence, as m_bRestore and the disposal test refer to the
// one just before.
void CPictureEx::DrawFrame(size_t n) {
    const TFrame& frame = m_arrFrames[n];
    EnterCriticalSection(&m_lock);
    // A new round starts on the background, cleared under the same lock as its first frame
    // so that no paint shows the empty picture between the rounds.
    if (n == 0) {
        FillBackground(RECT{0, 0, m_PictureSize.cx, m_PictureSize.cy});
        m_bRestore = false;
    }
    if (m_bRestore) {
        // Undoes the frame before. One of 20 x 10 at (5, 5) was saved at (0, 0) of the second
        // surface with m_rcRestore {5, 5, 25, 15}, so 20 x 10 pixels go back to (5, 5).
        BitBlt(m_hMemDC, m_rcRestore.left, m_rcRestore.top, m_rcRestore.right - m_rcRestore.left,
               m_rcRestore.bottom - m_rcRestore.top, m_hDispMemDC, 0, 0, SRCCOPY);
        m_bRestore = false;
    }
    if (n > 0 && m_arrFrames[n - 1].m_nDisposal == 2) {
        const TFrame& before = m_arrFrames[n - 1];
        FillBackground(RECT{before.m_frameOffset.x, before.m_frameOffset.y,
                            before.m_frameOffset.x + before.m_frameSize.cx,
                            before.m_frameOffset.y + before.m_frameSize.cy});
    }
    if (frame.m_nDisposal == 3) {
        m_rcRestore = RECT{frame.m_frameOffset.x, frame.m_frameOffset.y, frame.m_frameOffset.x + frame.m_frameSize.cx,
                           frame.m_frameOffset.y + frame.m_frameSize.cy};
        // The copy has to be taken before the frame is rendered over it, and is used by the next
        // call unless that one starts a new round.
        BitBlt(m_hDispMemDC, 0, 0, frame.m_frameSize.cx, frame.m_frameSize.cy, m_hMemDC, frame.m_frameOffset.x,
               frame.m_frameOffset.y, SRCCOPY);
        m_bRestore = true;
    }
    RenderUpright(frame.m_pPicture, m_hMemDC, frame.m_frameOffset.x, frame.m_frameOffset.y, frame.m_frameSize.cx,
                  frame.m_frameSize.cy);
    LeaveCriticalSection(&m_lock);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CPictureEx::OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    // BeginPaint and EndPaint run even with nothing loaded, as Windows would otherwise keep
    // sending WM_PAINT for the same area.
    if (m_bIsInitialized) {
        EnterCriticalSection(&m_lock);
        BitBlt(dc, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_hMemDC, 0, 0, SRCCOPY);
        LeaveCriticalSection(&m_lock);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CPictureEx::OnDestroy() {
    // The thread invalidates this window after each frame, so it is ended before the window is
    // gone. The pictures and surfaces stay until Unload.
    Stop();
    Default();
}
