#pragma once
// Helpers of the skin engine's tests: skin files written below a temporary folder, the
// fixtures folder, the test host's output, and the log lines the engine wrote.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Code/PaneWorks/DibInfo.h"
#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Window/WindowStyles.h"
#include "tests/support/TestSupport.h"

namespace pwtest {

inline std::filesystem::path Fixtures() { return PANEWORKS_FIXTURES; }

// The demo skin of host-paneworks-demo (resources/PaneWorks/demo).
inline std::filesystem::path DemoSkin() {
    return Fixtures().parent_path().parent_path().parent_path().parent_path() / "resources" / "PaneWorks" / "demo" /
           "DemoUIDes.xml";
}

inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// Runs a shell command and returns what it printed; `rc` gets its exit status.
inline std::string RunShell(const std::string& cmd, int* rc = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (rc) *rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// A shell word quoted.
inline std::string Quote(const std::string& a) {
    std::string q;
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return "'" + q + "'";
}

// Runs a test host of build/bin with arguments and returns what it printed.
inline std::string RunTool(const char* tool, const std::vector<std::string>& args, int* rc = nullptr,
                           const std::string& prefix = "") {
    std::string cmd = prefix + Quote(vemo::test::ProgramPath(tool).string());
    for (const std::string& a : args) cmd += " " + Quote(a);
    return RunShell(cmd + " 2>/dev/null", rc);
}

inline std::string RunDump(const std::vector<std::string>& args, int* rc = nullptr) {
    return RunTool("host-paneworks-skindump", args, rc);
}

// The picture a PNG file holds, as 0x00BBGGRR per pixel, rows top-down.
inline std::vector<COLORREF> ReadPng(const std::filesystem::path& path, int* w) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    vemo::platform::gdi::detail::DecodedImage image;
    std::vector<COLORREF> out;
    if (vemo::platform::gdi::detail::DecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                 image) != vemo::platform::gdi::detail::DecodeResult::Ok)
        return out;
    const std::vector<uint8_t> bgra = vemo::platform::gdi::detail::ToBgra(image);
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) out.push_back(RGB(bgra[i + 2], bgra[i + 1], bgra[i]));
    *w = image.width;
    return out;
}

// A 32-bit section filled opaque white, selected into a memory context.
class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h) {
        BITMAPINFO info = Oru::TopDown32Info(w, h);
        m_dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<DWORD*>(bits);
        for (int i = 0; i < w * h; ++i) m_bits[i] = 0xFFFFFFFF;
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Canvas() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    RECT all() const { return RECT{0, 0, m_w, m_h}; }
    // 0x00BBGGRR, as GDI colours are written.
    COLORREF At(int x, int y) const {
        GdiFlush();
        const DWORD p = m_bits[y * m_w + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    bool Blank() const {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                if (At(x, y) != RGB(255, 255, 255)) return false;
        return true;
    }

private:
    int m_w, m_h;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// Collects the engine's log lines while it lives ("LEVEL SOURCE TEXT").
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        Oru::SetEngineLogObserver(&Keep);
    }
    ~LogCapture() { Oru::SetEngineLogObserver(nullptr); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(Lock());
        std::vector<std::string> out;
        out.swap(Lines());
        return out;
    }

private:
    static void Keep(int level, const wchar_t* source, const wchar_t* text) {
        std::lock_guard<std::mutex> g(Lock());
        Lines().push_back(std::to_string(level) + " " + U(source) + " " + U(text));
    }
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> v;
        return v;
    }
};

// A draw kind of the tests' own: reads "id" and "fillcolor", records the ids it drew, and
// measures 10 pixels per unit of its id.
struct RecordingDraw : Oru::IUIDraw {
    int id = -1;
    bool read = false;
    std::shared_ptr<Oru::CResColor> fill;
    std::wstring KindName() const override { return L"DrawRect"; }
    int GetID() const override { return id; }
    void InitFromXml(CMarkup& doc, Oru::CUIResMgr* mgr) override {
        read = true;
        Oru::ParseAttrInt(&id, L"id", doc, mgr);
        Oru::ParseAttrColor(&fill, L"fillcolor", doc, mgr);
    }
    int Draw(HDC, const RECT&, int, const wchar_t*, int) override {
        Drawn().push_back(id);
        return 0;
    }
    BOOL Measure(HDC, RECT* rect, int, const wchar_t*, int) override {
        rect->right = rect->left + 10 * id;
        return TRUE;
    }
    static std::vector<int>& Drawn() {
        static std::vector<int> d;
        return d;
    }
    static std::shared_ptr<Oru::IUIDraw> Make() { return std::make_shared<RecordingDraw>(); }
};

// A window kind of the tests' own: keeps its callback, does nothing as a window.
struct FakeWindowBase : Oru::IUIWindow, Oru::ISkinWindow {
    Oru::IUINotifyEventCallback* callback = nullptr;
    void SetNotifyCallback(Oru::IUINotifyEventCallback* cb) override { callback = cb; }
    Oru::IUINotifyEventCallback* GetNotifyCallback() override { return callback; }
    HWND Create(HWND, DWORD, DWORD, const RECT*) override { return nullptr; }
    int DoModal(HWND, DWORD, DWORD, const RECT*) override { return -1; }
    int DoModalPopup(HWND, DWORD, DWORD, const RECT*) override { return -1; }
    int ShowPopup(HWND, DWORD, DWORD, const RECT*, BOOL) override { return -1; }
    HWND GetHWND() override { return nullptr; }
    void FindCtrl(std::shared_ptr<Oru::ICtrlUnit>& out, int) override { out.reset(); }
    void SetTitle(const wchar_t*) override {}
    void SetNotifyWnd(HWND) override {}
    void SetMouseActivate(BOOL) override {}
    BOOL PostRelayout(WPARAM) override { return FALSE; }
    BOOL EndModal(UINT, WPARAM, LPARAM, BOOL*) override { return FALSE; }
    void SetEventHandler(Oru::UIEventHandler) override {}
};

// Window `id` of a skin file made by a factory of its own and shown as a visible popup, with
// the callback given; destroyed with the object.
struct ShownWindow {
    std::shared_ptr<Oru::IUIFactory> factory = Oru::IUIFactory::NewUIFactory(0);
    std::shared_ptr<Oru::IUIWindow> window;
    HWND hwnd = nullptr;
    ShownWindow(const std::filesystem::path& skin, int id, Oru::IUINotifyEventCallback* callback = nullptr) {
        factory->SetSkinFile(skin.wstring().c_str());
        window = factory->CreateUIWindow(id, callback, TRUE);
        if (window) hwnd = window->Create(nullptr, WS_POPUP | WS_VISIBLE, 0, nullptr);
    }
    ~ShownWindow() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    template <class T>
    std::shared_ptr<T> Find(int id) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        if (window) window->FindCtrl(c, id);
        return std::dynamic_pointer_cast<T>(c);
    }
};

// Runs host-paneworks-demo headless with a UI script in `dir`; what it printed (stderr in
// dir/stderr).
inline std::string RunDemo(const std::filesystem::path& dir, const std::vector<std::string>& args, const std::string& script, int* rc) {
    vemo::test::WriteFile(dir / "script.txt", script);
    std::string cmd = "cd " + Quote(dir.string()) +
                      " && VEMO_HEADLESS=1 VEMO_FAKE_CLOCK=1 VEMO_UI_SCRIPT=script.txt VEMO_UI_TRACE=trace.txt " +
                      // A run that hangs fails (exit 124) instead of holding up the test.
                      "timeout 120 " + Quote((vemo::test::TestBinDir() / "host-paneworks-demo").string());
    for (const auto& a : args) cmd += " " + Quote(a);
    return RunShell(cmd + " 2>stderr", rc);
}


}  // namespace pwtest
