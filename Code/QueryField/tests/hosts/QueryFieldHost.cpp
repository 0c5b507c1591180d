// host-queryfield [--events] [--limit N] [--prompt TEXT] [--no-glass] [--twice] [--drop-first]:
// a window "QueryField" (260 x 80 at 100,100, client area) holding the search box in an
// "AtlAxWin140" host at 10,10 (200 x 24) with the GUI font, made through the registry
// ("QueryField.QueryField"), run until WM_CLOSE or the end of its UI script. With --twice a
// second box sits in the same container window at 10,44 (--drop-first destroys the first
// host once both are active). --events prints "OnEnChange TEXT" and "OnClear" on standard
// output as the first box raises them, and last "text TEXT" (its EditText). Exit 0; 1 when the
// control cannot be hosted.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Header/QueryField/IQueryField.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

class Events final : public vemo::platform::com::EventSink {
public:
    Events() : EventSink(DIID__ISearchEditEvents) {}

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS* params, VARIANT*) override {
        if (id == DISPID_QUERYFIELD_ONENCHANGE && params && params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR) {
            const BSTR text = params->rgvarg[0].bstrVal;
            std::printf("OnEnChange %s\n",
                        vemo::text::WideToUtf8(std::wstring(text ? text : L"", SysStringLen(text))).c_str());
        } else if (id == DISPID_QUERYFIELD_ONCLEAR) {
            std::printf("OnClear\n");
        }
        std::fflush(stdout);
        return S_OK;
    }
};

// The box whose events are printed, and whose text is printed when the window closes.
IQueryField* g_printed = nullptr;

void PrintText() {
    if (!g_printed) return;
    BSTR text = nullptr;
    g_printed->get_EditText(&text);
    std::printf("text %s\n", vemo::text::WideToUtf8(std::wstring(text ? text : L"", SysStringLen(text))).c_str());
    std::fflush(stdout);
    SysFreeString(text);
    g_printed = nullptr;
}

LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) PrintText();
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, msg, wp, lp);
}

HWND MakeHost(HWND frame, int y) {
    HWND host = CreateWindowExW(0, L"AtlAxWin140", L"QueryField.QueryField", WS_CHILD | WS_VISIBLE, 10, y, 200, 24, frame,
                                nullptr, nullptr, nullptr);
    if (host) SendMessageW(host, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return host;
}

IQueryField* FieldOf(HWND host) {
    IUnknown* control = nullptr;
    IQueryField* field = nullptr;
    if (host && SUCCEEDED(AtlAxGetControl(host, &control))) {
        control->QueryInterface(IID_IQueryField, reinterpret_cast<void**>(&field));
        control->Release();
    }
    return field;
}

}  // namespace

int main(int argc, char** argv) {
    bool events = false, noGlass = false, twice = false, dropFirst = false;
    long limit = -1;
    std::wstring prompt;
    bool havePrompt = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--events")) events = true;
        else if (!std::strcmp(argv[i], "--no-glass")) noGlass = true;
        else if (!std::strcmp(argv[i], "--twice")) twice = true;
        else if (!std::strcmp(argv[i], "--drop-first")) dropFirst = twice = true;
        else if (!std::strcmp(argv[i], "--limit") && i + 1 < argc) limit = std::atol(argv[++i]);
        else if (!std::strcmp(argv[i], "--prompt") && i + 1 < argc) {
            prompt = vemo::text::Utf8ToWide(argv[++i]);
            havePrompt = true;
        } else {
            std::fprintf(stderr, "usage: host-queryfield [--events] [--limit N] [--prompt TEXT] [--no-glass] [--twice] "
                                 "[--drop-first]\n");
            return 2;
        }
    }
    AtlAxWinInit();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"VemoQueryFieldHost";
    RegisterClassExW(&wc);
    HWND frame = CreateWindowExW(0, L"VemoQueryFieldHost", L"QueryField", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 260, 80,
                                 nullptr, nullptr, nullptr, nullptr);
    if (!frame) return 1;
    vemo::platform::window::SetUiScriptEndHandler([frame](bool) { PostMessageW(frame, WM_CLOSE, 0, 0); });
    HWND host = MakeHost(frame, 10);
    IQueryField* field = FieldOf(host);
    if (!field) {
        std::fprintf(stderr, "host-queryfield: the control cannot be hosted\n");
        return 1;
    }
    HWND second = twice ? MakeHost(frame, 44) : nullptr;
    IQueryField* other = FieldOf(second);
    Events sink;
    DWORD cookie = 0;
    if (events) AtlAdvise(field, &sink, DIID__ISearchEditEvents, &cookie);
    if (havePrompt) {
        BSTR p = SysAllocString(prompt.c_str());
        field->put_Prompt(p);
        if (other) other->put_Prompt(p);
        SysFreeString(p);
    }
    if (noGlass) field->SetStyle(VARIANT_FALSE);
    if (limit >= 0) field->SetLimitText(static_cast<ULONG>(limit));
    if (dropFirst) {
        if (events) AtlUnadvise(field, DIID__ISearchEditEvents, cookie);
        events = false;
        field->Release();
        DestroyWindow(host);
        field = other;
        other = nullptr;
        if (field) {
            AtlAdvise(field, &sink, DIID__ISearchEditEvents, &cookie);
            events = true;
        }
    }
    if (events) g_printed = field;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    PrintText();
    if (field && events) AtlUnadvise(field, DIID__ISearchEditEvents, cookie);
    if (other) other->Release();
    if (field) field->Release();
    return 0;
}
