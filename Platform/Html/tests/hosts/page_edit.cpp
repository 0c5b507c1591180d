// host-page-edit PAGE OUT ID...: shows the page file PAGE in a page view filling a
// 400 x 300 window until the window is closed. After every key release in the page it writes
// OUT anew, one line "ID VALUE" for each ID given: the value of a text input, else the
// element's markup (UTF-8), as a host saves what its page holds.
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Html/PageView.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

using namespace vemo::platform::html;

namespace {

class Saver final : public PageEventHandler {
public:
    Saver(std::string out, std::vector<std::wstring> ids) : m_out(std::move(out)), m_ids(std::move(ids)) {}
    bool OnPageEvent(PageView& view, PageEvent& e) override {
        if (e.type != L"keyup") return true;
        FILE* f = std::fopen(m_out.c_str(), "we");
        if (!f) return true;
        for (const std::wstring& id : m_ids) {
            PageNode* n = view.ById(id);
            const std::wstring value = !n ? L"-" : n->Tag() == L"input" ? n->Attr(L"value") : n->InnerHTML();
            std::fprintf(f, "%s %s\n", vemo::text::WideToUtf8(id).c_str(), vemo::text::WideToUtf8(value).c_str());
        }
        std::fclose(f);
        return true;
    }

private:
    std::string m_out;
    std::vector<std::wstring> m_ids;
};

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: host-page-edit PAGE OUT ID...\n");
        return 2;
    }
    std::vector<std::wstring> ids;
    for (int i = 3; i < argc; ++i) ids.push_back(vemo::text::Utf8ToWide(argv[i]));
    Saver saver(argv[2], ids);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"PageEditHelper";
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"编辑", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
    HWND view = CreatePageView(top, vemo::text::Utf8ToWide(argv[1]), RECT{0, 0, 400, 300}, 1);
    if (!top || !view) return 1;
    PageView::Of(view)->SetHost(&saver);
    ShowWindow(top, SW_SHOW);
    SetForegroundWindow(top);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
