// host-quobex [--page URL] [--batch FILE] [--pelago]: a window "Quobex" (client 240 x 140 at
// 100,100) holding the note-saving control in an "AtlAxWin140" host at 20,20 (200 x 100), made
// through the registry by its CLSID. --page gives the control a site whose document is a page
// at URL (IObjectWithSite). Once its UI script has ended (at once without one) it calls
// IsInstallPelago (--pelago) and BatchDownload with FILE's text (UTF-8; --batch), printing
// "IsInstallPelago 0|1" and "BatchDownload 0|1", and closes; without calls it runs until
// WM_CLOSE or the end of its script. Exit 0; 1 when the control cannot be hosted (not
// registered) or FILE cannot be read; 2 on bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Header/Quobex/IZyNCtrl.h"
#include "Platform/Com/ObjectSite.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Html/DocumentStub.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

// A page's document, as far as the control asks it: its address.
class PageDocument final : public vemo::platform::html::DocumentStub {
public:
    explicit PageDocument(std::wstring url) : m_url(std::move(url)) {}
    HRESULT get_URL(BSTR* p) override {
        *p = SysAllocString(m_url.c_str());
        return S_OK;
    }

private:
    std::wstring m_url;
};

IZyNCtrl* g_control = nullptr;
bool g_pelago = false, g_batch = false;
std::wstring g_xml;
HWND g_frame = nullptr;

void RunCalls() {
    if (!g_pelago && !g_batch) return;
    if (g_pelago) {
        VARIANT_BOOL installed = VARIANT_FALSE;
        g_control->IsInstallPelago(&installed);
        std::printf("IsInstallPelago %d\n", installed == VARIANT_TRUE ? 1 : 0);
    }
    if (g_batch) {
        BSTR text = SysAllocStringLen(g_xml.data(), static_cast<UINT>(g_xml.size()));
        VARIANT_BOOL done = VARIANT_FALSE;
        g_control->BatchDownload(text, &done);
        SysFreeString(text);
        std::printf("BatchDownload %d\n", done == VARIANT_TRUE ? 1 : 0);
    }
    std::fflush(stdout);
    PostMessageW(g_frame, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY) PostQuitMessage(0);
    if (msg == WM_APP) RunCalls();
    return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring page;
    bool havePage = false;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--page") && more) {
            page = vemo::text::Utf8ToWide(argv[++i]);
            havePage = true;
        } else if (!std::strcmp(argv[i], "--batch") && more) {
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) return 1;
            std::ostringstream s;
            s << in.rdbuf();
            g_xml = vemo::text::Utf8ToWide(s.str());
            g_batch = true;
        } else if (!std::strcmp(argv[i], "--pelago")) {
            g_pelago = true;
        } else {
            std::fprintf(stderr, "usage: host-quobex [--page URL] [--batch FILE] [--pelago]\n");
            return 2;
        }
    }
    AtlAxWinInit();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VemoQuobexHost";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"VemoQuobexHost", L"Quobex", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 240, 140,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!frame) return 1;
    g_frame = frame;
    vemo::platform::window::SetUiScriptEndHandler([frame](bool) {
        if (g_pelago || g_batch) RunCalls();
        else PostMessageW(frame, WM_CLOSE, 0, 0);
    });
    HWND host = CreateWindowExW(0, L"AtlAxWin140", L"{9B6ED85B-9B53-4ED0-A27A-A970782CFEBD}", WS_CHILD | WS_VISIBLE,
                                20, 20, 200, 100, frame, nullptr, nullptr, nullptr);
    IUnknown* control = nullptr;
    if (!host || FAILED(AtlAxGetControl(host, &control)) || !control) {
        std::fprintf(stderr, "host-quobex: the control cannot be hosted\n");
        return 1;
    }
    control->QueryInterface(IID_IZyNCtrl, reinterpret_cast<void**>(&g_control));
    if (havePage) {
        IObjectWithSite* site = nullptr;
        if (SUCCEEDED(control->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&site)))) {
            auto* document = new PageDocument(page);
            site->SetSite(document);
            document->Release();
            site->Release();
        }
    }
    control->Release();
    if (!g_control) return 1;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    if (!std::getenv("VEMO_UI_SCRIPT")) PostMessageW(frame, WM_APP, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (g_control) g_control->Release();
    return 0;
}
