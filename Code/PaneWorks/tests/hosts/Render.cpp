// host-paneworks-render: draws or measures a skin's draw list the way a host's paint code does,
// into a 32-bit picture filled opaque white, and writes it as a PNG file. No window.
//
//   host-paneworks-render --skin SKIN --draw LIST [--state FLAGS] [--size WxH] [--text TEXT]
//                    [--param N] [--no-theme] [--measure] [OUT.png]
//
//   host-paneworks-render --skin SKIN --widget ID [--size WxH] [--layout] [OUT.png]
//
// The state is DRAWSTATE_NORMAL unless --state says otherwise.
// Prints "result N" (drawing) or "measure l,t,r,b" ("result 0" when nothing measured). A
// widget is a copy of the skin's template ID laid out twice in (0, 0, W, H) and painted
// without a window; --layout prints "ctrl ID TYPE l,t,r,b visible=0|1" depth first (a container's
// scroll bars after its children) and then
// "event NAME ID" for each event the layout raised. Exit 0 on success, 1 when the draw list
// or widget gives nothing, 2 on bad arguments or an unwritable file.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Code/PaneWorks/DibInfo.h"
#include "Code/PaneWorks/AttrParse.h"
#include "Code/PaneWorks/CtrlScrollbar.h"
#include "Code/PaneWorks/NamedConst.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Gdi/ImageCodec.h"
#include "Platform/Text/Unicode.h"

using namespace Oru;

namespace {

const char kUsage[] =
    "usage: host-paneworks-render --skin SKIN --draw LIST [--state FLAGS] [--size WxH] [--text TEXT] [--param N]\n"
    "       [--no-theme] [--measure] [OUT.png]\n"
    "       host-paneworks-render --skin SKIN --widget ID [--size WxH] [--layout] [OUT.png]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

std::wstring Wide(const char* s) { return vemo::text::Utf8ToWide(s); }

bool ReadSize(const std::string& text, int& w, int& h) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    w = static_cast<int>(std::strtol(text.c_str(), &end, 10));
    if (end != text.c_str() + x) return false;
    h = static_cast<int>(std::strtol(text.c_str() + x + 1, &end, 10));
    return *end == 0 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

bool WritePicture(const std::string& path, const DWORD* bits, int w, int h) {
    std::vector<uint8_t> bgra(reinterpret_cast<const uint8_t*>(bits),
                              reinterpret_cast<const uint8_t*>(bits) + static_cast<size_t>(w) * h * 4);
    // The picture of a device context shows no alpha.
    for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;
    std::vector<unsigned char> png;
    if (!vemo::platform::gdi::detail::EncodePngBgra(bgra.data(), w, h, static_cast<size_t>(w) * 4, png)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

void PrintTree(const std::shared_ptr<CCtrlUnit>& c) {
    RECT r{};
    c->GetRect(&r, 0);
    std::printf("ctrl %d %s %ld,%ld,%ld,%ld visible=%d\n", c->GetID(), vemo::text::WideToUtf8(c->TypeName()).c_str(),
                static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                static_cast<long>(r.bottom), c->IsVisible() ? 1 : 0);
    if (auto* box = dynamic_cast<CCtrlContainer*>(c.get())) {
        for (const auto& child : box->Children()) PrintTree(child);
        if (box->HorizontalBar()) PrintTree(box->HorizontalBar());
        if (box->VerticalBar()) PrintTree(box->VerticalBar());
    }
}

std::string EventName(EVENTTYPE e) {
    for (const auto& [name, value] : CNamedConstTable::Instance().Values())
        if (value == static_cast<int>(e) && name.rfind(L"UIEVENT_", 0) == 0) return vemo::text::WideToUtf8(name);
    return std::to_string(static_cast<int>(e));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::wstring skin, draw, text;
    std::string out, stateText = "0x100";  // DRAWSTATE_NORMAL unless told
    bool haveDraw = false, measure = false, layout = false;
    int widgetId = 0;
    bool haveWidget = false;
    int w = 200, h = 40, param = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--skin" && more) {
            skin = Wide(argv[++i]);
        } else if (a == "--draw" && more) {
            draw = Wide(argv[++i]);
            haveDraw = true;
        } else if (a == "--state" && more) {
            stateText = argv[++i];
        } else if (a == "--size" && more) {
            if (!ReadSize(argv[++i], w, h)) return Usage();
        } else if (a == "--text" && more) {
            text = Wide(argv[++i]);
        } else if (a == "--param" && more) {
            param = std::atoi(argv[++i]);
        } else if (a == "--no-theme") {
            setenv("VEMO_NO_THEME", "1", 1);
        } else if (a == "--widget" && more) {
            char* end = nullptr;
            widgetId = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end) return Usage();
            haveWidget = true;
        } else if (a == "--layout") {
            layout = true;
        } else if (a == "--measure") {
            measure = true;
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            return Usage();
        }
    }
    UINT state = 0;
    if (skin.empty() || haveDraw == haveWidget || !ParseFlagsText(&state, Wide(stateText.c_str()))) return Usage();
    if (haveDraw ? (!measure && out.empty()) : (!layout && out.empty())) return Usage();

    auto factory = IUIFactory::NewUIFactory(0);
    factory->SetSkinFile(skin.c_str());
    BITMAPINFO info = Oru::TopDown32Info(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP picture = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!picture || !bits) return 2;
    DWORD* pixels = static_cast<DWORD*>(bits);
    for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) pixels[i] = 0xFFFFFFFF;
    HGDIOBJ old = SelectObject(dc, picture);

    int rc = 0;
    if (haveWidget) {
        auto tmpl = std::dynamic_pointer_cast<CCtrlUnit>(factory->GetWidget(widgetId));
        if (!tmpl) {
            std::printf("result -1\n");
            rc = 1;
        } else {
            std::vector<std::string> events;
            auto wnd = NewWndInfo();
            wnd->eventFunction = [&events](EVENTTYPE e, std::shared_ptr<CCtrlUnit> c, UINT, LPARAM) {
                events.push_back("event " + EventName(e) + " " + std::to_string(c ? c->GetID() : -1));
                return 0;
            };
            std::shared_ptr<CCtrlUnit> root;
            tmpl->Clone(root, wnd);
            root->AttachWindow(wnd);
            const RECT parent{0, 0, w, h}, none{0, 0, 0, 0};
            // A second pass with the same inputs must change nothing.
            root->Layout(parent, none, none);
            root->Layout(parent, none, none);
            root->Paint(dc, -1);
            if (layout) {
                PrintTree(root);
                for (const auto& e : events) std::printf("%s\n", e.c_str());
            }
            root->DetachWindow();
            wnd->Clear();
        }
    } else if (measure) {
        RECT r{0, 0, w, h};
        if (factory->MeasureSkinItem(draw.c_str(), dc, &r, static_cast<int>(state), text.c_str(), param, 0))
            std::printf("measure %ld,%ld,%ld,%ld\n", static_cast<long>(r.left), static_cast<long>(r.top),
                        static_cast<long>(r.right), static_cast<long>(r.bottom));
        else
            std::printf("result 0\n");
    } else {
        const int result =
            factory->DrawSkinItem(draw.c_str(), dc, RECT{0, 0, w, h}, static_cast<int>(state), text.c_str(), param, 0);
        std::printf("result %d\n", result);
        if (result == -1) rc = 1;
    }
    GdiFlush();
    if (rc == 0 && !out.empty() && !WritePicture(out, pixels, w, h)) rc = 2;
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return rc;
}
