// An MFC program for the tests of the application object:
//   host-mfc-app stop CODE FILE   InitInstance posts a message to its window (whose
//                                        handling would write FILE), posts WM_QUIT with CODE
//                                        and answers FALSE: the program ends with CODE and
//                                        FILE never appears.
//   host-mfc-app run CODE FILE    the same answering TRUE: the loop runs, the message
//                                        writes FILE and quits with CODE.

#include <cstdio>
#include <cwchar>
#include <string>

#include "Platform/Controls/Afx.h"
#include "Platform/Text/Unicode.h"

namespace {

std::wstring g_file;

LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_APP) {
        if (FILE* f = std::fopen(vemo::text::WideToUtf8(g_file).c_str(), "w")) std::fclose(f);
        PostQuitMessage(static_cast<int>(w));
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

class App : public CWinApp {
public:
    BOOL InitInstance() override {
        wchar_t mode[16] = {}, file[1024] = {};
        int code = 0;
        if (std::swscanf(m_lpCmdLine, L"%15ls %d %1023ls", mode, &code, file) != 3) return FALSE;
        g_file = file;
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = L"VemoMfcApp";
        RegisterClassW(&wc);
        HWND h = CreateWindowExW(0, L"VemoMfcApp", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        PostMessageW(h, WM_APP, static_cast<WPARAM>(code), 0);
        if (std::wstring(mode) == L"stop") {
            AfxPostQuitMessage(code);
            return FALSE;
        }
        return TRUE;
    }
};

App theApp;

}  // namespace
