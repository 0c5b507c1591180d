/*
 * Decodes a picture from a resource, a file or a memory block with GDI+ and shows it in a child
 * window, playing a GIF of several frames on a thread of its own. The Load overloads for resources
 * and files end in the one for memory, which prepares a memory bitmap; Draw then renders a still
 * picture into it or starts the thread, and painting only copies the bitmap. Create and Load may
 * come in either order, but Draw needs a successful Load. The lock guards the bitmap and the image
 * between the two threads, and Unload stops the thread before it frees them.
 */
#include "Code/CiteForge/Dialogs/PictureExWnd.h"

#include <cstdio>
#include <cstring>

#include "Code/CiteForge/Dialogs/DialogModule.h"
#include "Platform/Com/Stream.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/System/GlobalMemory.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Resource.h"
#include "Platform/System/Thread.h"
#include "Platform/Window/Window.h"

namespace citeforge {

namespace {

constexpr wchar_t kClassName[] = L"PICTUREEXWND";
constexpr DWORD kStopWaitMs = 5000;

// The static control's own procedure, to which WindowProc passes on messages. It is set before the
// class is registered, hence before any window of the class can receive one.
WNDPROC g_staticProc = nullptr;

// The class over the system's static control: its procedure is the window's own, which
// passes what it does not handle to the static control's.
bool RegisterPictureClass(WNDPROC proc) {
    // Runs once per process: later calls get the first result, and their `proc` is not looked at.
    // A class that already exists counts as success.
    static const bool registered = [proc] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        if (!GetClassInfoExW(nullptr, L"STATIC", &wc)) return false;
        g_staticProc = wc.lpfnWndProc;
        wc.lpfnWndProc = proc;
        wc.hInstance = DialogModule();
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// The frame delays of a GIF (hundredths of a second), one per frame; frames without a delay
// count 0.
std::vector<DWORD> FrameDelays(Gdiplus::Image& image, UINT frames) {
    // The length is the frame count even if the file has no delays, because Animate takes the
    // number of frames from m_delays.size().
    std::vector<DWORD> delays(frames, 0);
    const UINT bytes = image.GetPropertyItemSize(PropertyTagFrameDelay);
    if (!bytes) return delays;
    // GDI+ puts the item and the values it points to into this one buffer, so the values are
    // copied out before it goes.
    std::vector<unsigned char> buffer(bytes);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(PropertyTagFrameDelay, bytes, item) != Gdiplus::Ok) return delays;
    const auto* values = static_cast<const uint32_t*>(item->value);
    const size_t count = item->length / sizeof(uint32_t);
    for (size_t i = 0; i < frames && i < count; ++i) delays[i] = values[i];
    return delays;
}

bool IsGifData(const unsigned char* data, DWORD size) {
    return size >= 6 && (std::memcmp(data, "GIF89a", 6) == 0 || std::memcmp(data, "GIF87a", 6) == 0);
}

}  // namespace

CPictureExWnd::CPictureExWnd() {
    InitializeCriticalSection(&m_lock);
    // A manual-reset event: once Stop sets it, it stays set until it is reset, so the thread sees
    // it even if it was rendering at that moment.
    m_exitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplus, &input, nullptr);
}

// Unload comes first: it ends the thread and releases the image, which must be gone before
// GdiplusShutdown. The user data is cleared before DestroyWindow, so the messages of the
// destruction no longer reach this object.
CPictureExWnd::~CPictureExWnd() {
    Unload();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    m_hWnd = nullptr;
    CloseHandle(m_exitEvent);
    Gdiplus::GdiplusShutdown(m_gdiplus);
    DeleteCriticalSection(&m_lock);
}

HWND CPictureExWnd::Create(HWND parent, const RECT& rect) {
    if (m_hWnd && IsWindow(m_hWnd)) return m_hWnd;
    if (!RegisterPictureClass(&CPictureExWnd::WindowProc)) return nullptr;
    m_hWnd = CreateWindowExW(0, kClassName, L"PictureEx", WS_CHILD | SS_CENTER, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, DialogModule(), this);
    if (!m_hWnd) return nullptr;
    // A picture loaded before the window existed could not size it, so that is done now.
    if (m_loaded) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return m_hWnd;
}

BOOL CPictureExWnd::Load(LPCWSTR name, LPCWSTR type) {
    HMODULE module = DialogModule();
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes || !size) {
        Unload();
        return FALSE;
    }
    // Copied because the Load for memory takes a global block. That Load makes a copy of its own,
    // so this one is freed here whatever the result.
    HGLOBAL block = vemo::platform::GlobalBlockOf(bytes, size);
    if (!block) return FALSE;
    const BOOL ok = Load(block, size);
    GlobalFree(block);
    return ok;
}

BOOL CPictureExWnd::Load(LPCWSTR file) {
    std::FILE* f = file ? _wfopen(file, L"rb") : nullptr;
    if (!f) {
        Unload();
        return FALSE;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    // The size is passed on as a DWORD, so anything above 0xFFFFFFFF would be cut off and is
    // refused.
    if (failed || bytes.empty() || bytes.size() > 0xFFFFFFFFu) {
        Unload();
        return FALSE;
    }
    HGLOBAL block = vemo::platform::GlobalBlockOf(bytes.data(), bytes.size());
    if (!block) return FALSE;
    const BOOL ok = Load(block, static_cast<DWORD>(bytes.size()));
    GlobalFree(block);
    return ok;
}

BOOL CPictureExWnd::Load(HGLOBAL global, DWORD size) {
    // The former picture is dropped before the new data is checked, so a failed load leaves none
    // at all.
    Unload();
    if (!global || !size || GlobalSize(global) < size) return FALSE;
    const auto* data = static_cast<const unsigned char*>(GlobalLock(global));
    if (!data) return FALSE;
    const bool gif = IsGifData(data, size);
    // The decoder reads a copy of its own: the caller keeps and frees its block.
    HGLOBAL copy = vemo::platform::GlobalBlockOf(data, size);
    GlobalUnlock(global);
    IStream* stream = nullptr;
    // TRUE gives the copy to the stream, which frees it on its last release. If no stream was made
    // nobody owns the copy, so it is freed here.
    if (!copy || FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
        if (copy) GlobalFree(copy);
        return FALSE;
    }
    auto image = std::make_unique<Gdiplus::Image>(stream);
    stream->Release();
    if (image->GetLastStatus() != Gdiplus::Ok || !image->GetWidth() || !image->GetHeight()) return FALSE;
    const UINT frames = gif ? image->GetFrameCount(&FrameDimensionTime) : 1;
    if (frames >= kMaxFrames) return FALSE;
    // Filled only for several frames. An empty m_delays marks a still picture, also a GIF with one
    // frame, and both Draw and RenderFrame go by that.
    if (gif && frames > 1) m_delays = FrameDelays(*image, frames);
    m_image = std::move(image);
    m_size = SIZE{static_cast<LONG>(m_image->GetWidth()), static_cast<LONG>(m_image->GetHeight())};
    if (!PrepareBitmap()) {
        Unload();
        return FALSE;
    }
    m_loaded = true;
    return TRUE;
}

bool CPictureExWnd::PrepareBitmap() {
    if (m_hWnd) SetWindowPos(m_hWnd, nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    HDC screen = ::GetDC(m_hWnd);
    if (!screen) return false;
    m_memDC = CreateCompatibleDC(screen);
    // Made from the screen's DC, not from m_memDC: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would have no colours.
    m_bitmap = m_memDC ? CreateCompatibleBitmap(screen, m_size.cx, m_size.cy) : nullptr;
    ::ReleaseDC(m_hWnd, screen);
    if (!m_bitmap) return false;
    // Kept so that Unload can select it back; a bitmap still selected into a DC cannot be deleted.
    m_oldBitmap = SelectObject(m_memDC, m_bitmap);
    // What shows before the first draw is the dialog's face.
    const RECT all{0, 0, m_size.cx, m_size.cy};
    FillRect(m_memDC, &all, GetSysColorBrush(COLOR_BTNFACE));
    return true;
}

// Callers hold m_lock, since the animation thread draws into the same DC.
void CPictureExWnd::FillBackground() {
    const RECT all{0, 0, m_size.cx, m_size.cy};
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(m_memDC, &all, brush);
    DeleteObject(brush);
}

void CPictureExWnd::Unload() {
    // Stopped before the lock is taken: the thread needs the lock for each frame, and waiting for
    // it while holding the lock would keep it from ending.
    Stop();
    EnterCriticalSection(&m_lock);
    if (m_memDC) {
        SelectObject(m_memDC, m_oldBitmap);
        DeleteDC(m_memDC);
    }
    if (m_bitmap) DeleteObject(m_bitmap);
    m_memDC = nullptr;
    m_bitmap = nullptr;
    m_oldBitmap = nullptr;
    m_image.reset();
    m_delays.clear();
    m_size = SIZE{0, 0};
    m_loaded = false;
    // Load runs Unload first, so a colour set before Load is back to white; SetBkColor has to
    // follow it.
    m_background = RGB(255, 255, 255);
    LeaveCriticalSection(&m_lock);
}

void CPictureExWnd::SetBkColor(COLORREF colour) {
    m_background = colour;
    if (!m_loaded) return;
    EnterCriticalSection(&m_lock);
    // This also covers the picture drawn so far. The next animation frame brings it back, a still
    // picture needs another Draw.
    FillBackground();
    LeaveCriticalSection(&m_lock);
}

DWORD CPictureExWnd::FrameDelay(size_t n) const {
    if (n >= m_delays.size()) return 0;
    // From hundredths of a second to milliseconds: 10 gives 100 and 5 gives 50, while anything
    // below 5, also a missing delay, is played at 100.
    return m_delays[n] < 5 ? 100 : m_delays[n] * 10;
}

// Needs m_lock held and a loaded picture. For a still picture `n` has no effect.
bool CPictureExWnd::RenderFrame(size_t n) {
    if (!m_delays.empty() && m_image->SelectActiveFrame(&FrameDimensionTime, static_cast<UINT>(n)) != Gdiplus::Ok)
        return false;
    // The frame as composed with those before it, over the background: disposal 2 leaves the
    // background in the frame's place, 3 what lay under it, transparent pixels what is below.
    FillBackground();
    Gdiplus::Graphics graphics(m_memDC);
    return graphics.DrawImage(m_image.get(), 0, 0, m_size.cx, m_size.cy) == Gdiplus::Ok;
}

// For an animation the result is FALSE even when the thread has just been started; IsPlaying tells
// whether it runs. A second call while it plays starts nothing.
BOOL CPictureExWnd::Draw() {
    if (!m_loaded) return FALSE;
    if (m_delays.size() > 1) {
        if (!m_thread) {
            ResetEvent(m_exitEvent);
            m_thread = CreateThread(nullptr, 0, &CPictureExWnd::ThreadStart, this, 0, nullptr);
        }
        return FALSE;
    }
    EnterCriticalSection(&m_lock);
    const bool drawn = RenderFrame(0);
    LeaveCriticalSection(&m_lock);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, FALSE);
    return drawn ? TRUE : FALSE;
}

void CPictureExWnd::Stop() {
    if (!m_thread) return;
    // Wakes the thread from its wait between frames. The handle is set to null afterwards, so a
    // later Draw can start the animation again from frame 0.
    SetEvent(m_exitEvent);
    WaitForSingleObject(m_thread, kStopWaitMs);
    CloseHandle(m_thread);
    m_thread = nullptr;
    ResetEvent(m_exitEvent);
}

BOOL CPictureExWnd::IsPlaying() { return m_thread ? TRUE : FALSE; }

DWORD WINAPI CPictureExWnd::ThreadStart(LPVOID self) {
    static_cast<CPictureExWnd*>(self)->Animate();
    return 0;
}

void CPictureExWnd::Animate() {
    // With three frames n runs 0, 1, 2, 0. Draw starts the thread only for more than one frame, so
    // the modulus is never zero.
    for (size_t n = 0;; n = (n + 1) % m_delays.size()) {
        EnterCriticalSection(&m_lock);
        const bool drawn = RenderFrame(n);
        LeaveCriticalSection(&m_lock);
        // Posted, not sent: the window's thread may be waiting in Stop for this one, and a sent
        // message would leave both waiting.
        if (drawn && m_hWnd) PostMessageW(m_hWnd, kFrameMessage, 0, 0);
        if (m_observer) m_observer(n);
        const DWORD delay = FrameDelay(n);
        const DWORD waited = m_wait ? m_wait(m_exitEvent, delay) : WaitForSingleObject(m_exitEvent, delay);
        // A timeout means the delay has passed and the next frame is due. Any other result, such
        // as the exit event, ends the thread.
        if (waited != WAIT_TIMEOUT) return;
    }
}

void CPictureExWnd::OnPaint() {
    // BeginPaint and EndPaint run even with nothing loaded, because they validate the window;
    // without them WM_PAINT would keep coming.
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (m_loaded) {
        EnterCriticalSection(&m_lock);
        BitBlt(dc, 0, 0, m_size.cx, m_size.cy, m_memDC, 0, 0, SRCCOPY);
        LeaveCriticalSection(&m_lock);
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CALLBACK CPictureExWnd::WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // The object comes as the creation parameter and is stored here. Messages that arrive earlier
    // find no object and go to the static control.
    if (m == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CPictureExWnd*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) {
        switch (m) {
        case WM_PAINT:
            self->OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // The window has the picture's size and OnPaint covers it whole, so erasing first
            // would only make it flicker.
            if (self->m_loaded) return 1;
            break;
        case kFrameMessage:
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_DESTROY:
            // The thread ends while the window handle it posts to still exists.
            self->Stop();
            break;
        case WM_NCDESTROY:
            // The last message of the window: the object forgets it here, so Create can make a new
            // one and the destructor does not destroy it twice.
            self->m_hWnd = nullptr;
            SetWindowLongPtrW(h, GWLP_USERDATA, 0);
            break;
        default:
            break;
        }
    }
    return CallWindowProcW(g_staticProc, h, m, w, l);
}

}  // namespace citeforge

std::shared_ptr<IPictureEx> IPictureEx::NewObj() { return std::make_shared<citeforge::CPictureExWnd>(); }
