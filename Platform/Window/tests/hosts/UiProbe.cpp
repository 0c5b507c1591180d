// host-uiprobe: one top-level window drawing a scene, for the window layer's tests.
//
//   host-uiprobe [--scene NAME] [--size WxH] [--title TEXT] [--events FILE] [--png FILE]
//                [--rtf FILE] [--dump FILE] [--first-frame]
//   host-uiprobe --fonts [zh|en|all]
//   host-uiprobe --locales
//
// Shows a frameless window "host-uiprobe" (or --title) of the client size (400x300 by
// default) drawing the scene, and runs the message loop. The scene "layered" is no painting
// but a layered window's content given once by UpdateLayeredWindow (LayeredBand); the scene
// "caption" is the basic one with its top 40 pixels answering HTCAPTION (dragging moves it)
// and its bottom right 16x16 pixels HTBOTTOMRIGHT (dragging sizes it, down to 200x150).
// --events writes one line per input message reaching the window, in a form both display back ends give alike; --png writes the
// client surface when the window closes; --first-frame asks for the "painted" trace line of the
// window's first frame (TraceFirstFrame). Exit code 0 on WM_CLOSE or when the script of
// VEMO_UI_SCRIPT is done, 2 for bad arguments, 3 when the script stopped at a bad line.
// --scene edit shows the edit controls of Controls/EditScene.h (--rtf fills the rich edit,
// --dump writes their texts whenever one changes and when the window closes); --events then
// adds "EN_CHANGE id" lines. --scene controls (640x480 unless --size) shows the standard
// controls of Controls/ControlsScene.h; --events then adds their WM_COMMAND, WM_NOTIFY and
// WM_HSCROLL lines and --dump writes their states when the window closes. --scene rows
// (640x480 unless --size) shows the long list and tree of Controls/RowsScene.h with their
// scroll bars; --dump writes their top rows and bars when the window closes. --scene widetree
// (640x480 unless --size) shows the tree of RowsScene.h whose labels are wider than it and the
// list whose columns are, with their horizontal bars; --dump writes their left edges and bars
// when the window closes. --scene mfc
// (720x480 unless --size) shows the MFC dialog of Controls/MfcScene.h; --events then gets its
// notice lines and --dump its controls (class, rectangle, state) when the window closes.
// --fonts prints one line per face and character set EnumFontFamiliesExW reports on the
// screen's context ("FACE<TAB>CHARSET<TAB>TT" or "RASTER"): zh the GB2312 and Big5 ones, en the
// ANSI ones, all (the default) every one. --locales prints one line per supported locale of
// EnumSystemLocalesW: "LCID<TAB>LOCALE_SLANGUAGE<TAB>ANSI code page". Both without a window.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "Platform/Controls/ControlsScene.h"
#include "Platform/Controls/EditScene.h"
#include "Platform/Controls/MfcScene.h"
#include "Platform/Controls/RowsScene.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Gdi/Scenes.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/Window.h"

namespace {

// ---- Scenes -----------------------------------------------------------------------------

void Box(HDC dc, RECT r, COLORREF fill) {
    HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &r, frame);
    DeleteObject(frame);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, &inner, b);
    DeleteObject(b);
}

// Solid rectangles of known colours, each with a one-pixel black border, on white.
void DrawBasic(HDC dc, const RECT& client) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    Box(dc, RECT{20, 20, 120, 100}, RGB(255, 0, 0));
    Box(dc, RECT{140, 20, 240, 100}, RGB(0, 255, 0));
    Box(dc, RECT{260, 20, 360, 100}, RGB(0, 0, 255));
    Box(dc, RECT{20, 120, 180, 260}, RGB(255, 255, 0));
    Box(dc, RECT{200, 120, 380, 260}, RGB(0, 128, 128));
}

// Four bands across, top to bottom, in straight colour with alpha: opaque red, blue at alpha
// 128, green at alpha 0, white at alpha 64.
uint32_t LayeredBand(int y, int height) {
    static const uint32_t kBands[] = {0xFFFF0000u, 0x800000FFu, 0x0000FF00u, 0x40FFFFFFu};
    return kBands[std::min(3, y * 4 / std::max(height, 1))];
}

void NoPaint(HDC, const RECT&) {}

// The layered scene: the window's whole content from a 32-bit DIB section, per-pixel alpha.
bool ShowLayered(HWND window, int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return false;
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) px[static_cast<size_t>(y) * width + x] = LayeredBand(y, height);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, dib);
    POINT at{100, 100}, from{0, 0};
    SIZE size{width, height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL ok = UpdateLayeredWindow(window, nullptr, &at, &size, memory, &from, 0, &blend, ULW_ALPHA);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    return ok != FALSE;
}

struct Scene {
    const char* name;
    void (*draw)(HDC, const RECT&);
};
const Scene kScenes[] = {{"basic", DrawBasic},
                          {"shapes", vemo::platform::gdi::DrawShapesScene},
                          {"text", vemo::platform::gdi::DrawTextScene},
                          {"images", vemo::platform::gdi::DrawImagesScene},
                          {"layered", NoPaint},
                          {"edit", vemo::platform::controls::DrawEditSceneGround},
                          {"caption", DrawBasic},
                          {"controls", vemo::platform::controls::DrawControlsSceneGround},
                          {"rows", vemo::platform::controls::DrawControlsSceneGround},
                          {"widetree", vemo::platform::controls::DrawControlsSceneGround},
                          {"mfc", vemo::platform::controls::DrawMfcSceneGround}};

// ---- Events -----------------------------------------------------------------------------

FILE* g_events = nullptr;
std::string g_lastLine;
const Scene* g_scene = &kScenes[0];
bool IsScene(const char* name) { return std::strcmp(g_scene->name, name) == 0; }
std::wstring g_png;
std::string g_dump;
int g_exitCode = 0;

void Line(const std::string& line) {
    if (!g_events) return;
    if (line == g_lastLine && line.rfind("WM_MOUSEMOVE ", 0) == 0) return;
    g_lastLine = line;
    std::fprintf(g_events, "%s\n", line.c_str());
    std::fflush(g_events);
}

const char* MouseName(UINT m) {
    switch (m) {
        case WM_MOUSEMOVE: return "WM_MOUSEMOVE";
        case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP: return "WM_LBUTTONUP";
        case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
        case WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
        case WM_RBUTTONUP: return "WM_RBUTTONUP";
        case WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
        case WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
        case WM_MBUTTONUP: return "WM_MBUTTONUP";
        case WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
        default: return nullptr;
    }
}

const char* OtherName(UINT m) {
    switch (m) {
        case WM_KEYDOWN: return "WM_KEYDOWN";
        case WM_KEYUP: return "WM_KEYUP";
        case WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP: return "WM_SYSKEYUP";
        case WM_CHAR: return "WM_CHAR";
        case WM_SYSCHAR: return "WM_SYSCHAR";
        case WM_IME_CHAR: return "WM_IME_CHAR";
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_CAPTURECHANGED: return "WM_CAPTURECHANGED";
        case WM_ACTIVATE: return "WM_ACTIVATE";
        case WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
        case WM_MOUSEACTIVATE: return "WM_MOUSEACTIVATE";
        case WM_MOUSELEAVE: return "WM_MOUSELEAVE";
        default: return nullptr;
    }
}

void Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    char buf[96];
    if (IsScene("controls") && (m == WM_COMMAND || m == WM_NOTIFY || m == WM_HSCROLL || m == WM_VSCROLL || m == 0x0117)) {
        const std::string line = vemo::platform::controls::ControlsSceneEvent(h, m, w, l);
        if (!line.empty()) Line(line);
        return;
    }
    if (const char* name = MouseName(m)) {
        std::snprintf(buf, sizeof buf, "%s %d %d %u", name, GET_X_LPARAM(l), GET_Y_LPARAM(l),
                      static_cast<unsigned>(w & 0xFFFF));
        Line(buf);
    } else if (m == WM_MOUSEWHEEL) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(h, &p);
        std::snprintf(buf, sizeof buf, "WM_MOUSEWHEEL %d %d %d", GET_WHEEL_DELTA_WPARAM(w), static_cast<int>(p.x),
                      static_cast<int>(p.y));
        Line(buf);
    } else if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE) {
        std::snprintf(buf, sizeof buf, "EN_CHANGE %u", static_cast<unsigned>(LOWORD(w)));
        Line(buf);
    } else if (const char* other = OtherName(m)) {
        if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) {
            const bool up = (static_cast<DWORD>(l) & 0x80000000u) != 0;
            std::snprintf(buf, sizeof buf, "%s %u%s", other, static_cast<unsigned>(w), up ? " up" : "");
        } else if (m == WM_CHAR || m == WM_SYSCHAR || m == WM_IME_CHAR) {
            std::snprintf(buf, sizeof buf, "%s U+%04X", other, static_cast<unsigned>(w));
        } else {
            std::snprintf(buf, sizeof buf, "%s", other);
        }
        Line(buf);
    }
}

void WriteDump(HWND h) {
    if (g_dump.empty()) return;
    FILE* f = std::fopen(g_dump.c_str(), "wb");
    const std::string dump = IsScene("controls") ? vemo::platform::controls::ControlsSceneDump(h)
                             : IsScene("rows")   ? vemo::platform::controls::RowsSceneDump(h)
                             : IsScene("widetree") ? vemo::platform::controls::WideTreeSceneDump(h)
                             : IsScene("mfc")    ? vemo::platform::controls::MfcSceneDump(h)
                                                 : vemo::platform::controls::EditSceneDump(h);
    if (!f || std::fwrite(dump.data(), 1, dump.size(), f) != dump.size()) {
        std::fprintf(stderr, "host-uiprobe: cannot write %s\n", g_dump.c_str());
        if (g_exitCode == 0) g_exitCode = 1;
    }
    if (f) std::fclose(f);
}

LRESULT CALLBACK ProbeProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Record(h, m, w, l);
    LRESULT answer = 0;
    std::string line;
    if (IsScene("controls") && vemo::platform::controls::ControlsSceneAnswer(h, m, w, l, &answer, &line)) {
        if (!line.empty()) Line(line);
        return answer;
    }
    switch (m) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT c;
            GetClientRect(h, &c);
            if (dc) g_scene->draw(dc, c);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the scene covers the whole client area
        case WM_COMMAND:
            if (HIWORD(w) == EN_CHANGE) WriteDump(h);
            return 0;
        case WM_NCHITTEST: {
            const LRESULT hit = DefWindowProcW(h, m, w, l);
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            ScreenToClient(h, &p);
            if (hit != HTCLIENT || std::strcmp(g_scene->name, "caption") != 0) return hit;
            RECT c;
            GetClientRect(h, &c);
            if (p.y < 40) return HTCAPTION;
            if (p.x >= c.right - 16 && p.y >= c.bottom - 16) return HTBOTTOMRIGHT;
            return hit;
        }
        case WM_GETMINMAXINFO:
            if (std::strcmp(g_scene->name, "caption") == 0) {
                reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{200, 150};
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        case WM_DESTROY:
            WriteDump(h);
            if (!g_png.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(h, g_png)) {
                std::fprintf(stderr, "host-uiprobe: cannot write %s\n", vemo::text::WideToUtf8(g_png).c_str());
                if (g_exitCode == 0) g_exitCode = 1;
            }
            PostQuitMessage(g_exitCode);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-uiprobe [--scene basic|shapes|text|images|layered|edit|caption|controls|rows|widetree|mfc] [--size WxH] [--title TEXT]\n"
    "                    [--events FILE] [--png FILE] [--rtf FILE] [--dump FILE] [--first-frame]\n"
    "       host-uiprobe --fonts [zh|en|all]\n"
    "       host-uiprobe --locales\n";

// --fonts: the faces of the screen's context by character set.
int CALLBACK PrintFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM filter) {
    const BYTE cs = lf->lfCharSet;
    const auto which = static_cast<int>(filter);  // 0 all, 1 zh, 2 en
    if ((which == 1 && cs != GB2312_CHARSET && cs != CHINESEBIG5_CHARSET) || (which == 2 && cs != ANSI_CHARSET)) return 1;
    std::printf("%s\t%d\t%s\n", vemo::text::WideToUtf8(lf->lfFaceName).c_str(), cs,
                (type & TRUETYPE_FONTTYPE) ? "TT" : "RASTER");
    return 1;
}

int PrintFonts(const std::string& kind) {
    LPARAM filter = 0;
    if (kind == "zh") filter = 1;
    else if (kind == "en") filter = 2;
    else if (kind != "all") return -1;
    HDC screen = GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen, &lf, PrintFace, filter, 0);
    ReleaseDC(nullptr, screen);
    return 0;
}

BOOL CALLBACK PrintLocale(LPWSTR text) {
    const LCID lcid = static_cast<LCID>(std::wcstoul(text, nullptr, 16));
    wchar_t name[256] = {}, acp[16] = {};
    GetLocaleInfoW(lcid, LOCALE_SLANGUAGE, name, 256);
    GetLocaleInfoW(lcid, LOCALE_IDEFAULTANSICODEPAGE, acp, 16);
    std::printf("%u\t%s\t%s\n", static_cast<unsigned>(lcid), vemo::text::WideToUtf8(name).c_str(),
                vemo::text::WideToUtf8(acp).c_str());
    return TRUE;
}

int Usage(const char* why) {
    std::fprintf(stderr, "host-uiprobe: %s\n", why);
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--fonts") == 0 && argc <= 3) {
        const int rc = PrintFonts(argc == 3 ? argv[2] : "all");
        return rc == 0 ? 0 : Usage("--fonts takes zh, en or all");
    }
    if (argc == 2 && std::strcmp(argv[1], "--locales") == 0) {
        EnumSystemLocalesW(PrintLocale, LCID_SUPPORTED);
        return 0;
    }
    int width = 400, height = 300;
    bool sized = false;
    std::string title = "host-uiprobe", events, rtf;
    bool firstFrame = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--first-frame") {
            firstFrame = true;
            continue;
        }
        if (i + 1 >= argc) return Usage(("missing value for " + a).c_str());
        const std::string v = argv[++i];
        if (a == "--scene") {
            g_scene = nullptr;
            for (const Scene& s : kScenes) {
                if (v == s.name) g_scene = &s;
            }
            if (!g_scene) return Usage(("unknown scene " + v).c_str());
        } else if (a == "--size") {
            char x = 0, tail = 0;
            if (std::sscanf(v.c_str(), "%d%c%d%c", &width, &x, &height, &tail) != 3 || x != 'x' || width < 0 ||
                height < 0 || width > 65535 || height > 65535)
                return Usage(("bad size " + v).c_str());
            sized = true;
        } else if (a == "--title") {
            title = v;
        } else if (a == "--events") {
            events = v;
        } else if (a == "--rtf") {
            rtf = v;
        } else if (a == "--dump") {
            g_dump = v;
        } else if (a == "--png") {
            g_png = vemo::text::Utf8ToWide(v);
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    if ((IsScene("controls") || IsScene("rows") || IsScene("widetree")) && !sized) {
        width = 640;
        height = 480;
    }
    if (IsScene("mfc") && !sized) {
        width = 720;
        height = 480;
    }
    if (!events.empty() && !(g_events = std::fopen(events.c_str(), "w"))) return Usage(("cannot write " + events).c_str());

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ProbeProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"VemoUiProbe";
    RegisterClassExW(&wc);

    HWND window = nullptr;
    vemo::platform::window::SetUiScriptEndHandler([&window](bool completed) {
        g_exitCode = completed ? 0 : 3;
        if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    });
    const bool layered = std::strcmp(g_scene->name, "layered") == 0;
    window = CreateWindowExW(layered ? WS_EX_LAYERED : 0, L"VemoUiProbe", vemo::text::Utf8ToWide(title).c_str(),
                             WS_POPUP, 100, 100, width, height, nullptr, nullptr, nullptr, nullptr);
    if (!window || (layered && !ShowLayered(window, width, height))) {
        std::fprintf(stderr, "host-uiprobe: the window cannot be created\n");
        return 1;
    }
    std::fprintf(stderr, "host-uiprobe: display %s\n", vemo::platform::window::DisplayBackend());
    if (firstFrame) vemo::platform::window::TraceFirstFrame(window);
    ShowWindow(window, SW_SHOW);
    if (std::strcmp(g_scene->name, "edit") == 0 &&
        !vemo::platform::controls::CreateEditScene(window, vemo::text::Utf8ToWide(rtf))) {
        std::fprintf(stderr, "host-uiprobe: the edit scene cannot be made\n");
        return 1;
    }
    if (IsScene("controls") && !vemo::platform::controls::CreateControlsScene(window)) {
        std::fprintf(stderr, "host-uiprobe: the controls scene cannot be made\n");
        return 1;
    }
    if (IsScene("rows") && !vemo::platform::controls::CreateRowsScene(window)) {
        std::fprintf(stderr, "host-uiprobe: the rows scene cannot be made\n");
        return 1;
    }
    if (IsScene("widetree") && !vemo::platform::controls::CreateWideTreeScene(window)) {
        std::fprintf(stderr, "host-uiprobe: the wide tree scene cannot be made\n");
        return 1;
    }
    if (IsScene("mfc")) {
        vemo::platform::controls::SetMfcSceneEventWriter([](const std::string& line) { Line(line); });
        if (!vemo::platform::controls::CreateMfcScene(window)) {
            std::fprintf(stderr, "host-uiprobe: the mfc scene cannot be made\n");
            return 1;
        }
    }
    UpdateWindow(window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_events) std::fclose(g_events);
    return static_cast<int>(msg.wParam);
}
