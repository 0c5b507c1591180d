// A shared library with resources of its own (dialog 500), for the tests of module states:
// vemo_test_module_dialog(managed) makes its dialog 500 with the library's state active
// (AFX_MANAGE_STATE) or not, and answers 1 when the dialog shows the library's text, 0 for
// another text, -1 when no template was found.

#include <cwchar>
#include <memory>

#include "Platform/Controls/Afx.h"

extern "C" __attribute__((visibility("default"))) int vemo_test_module_dialog(int managed) {
    std::unique_ptr<AFX_MAINTAIN_STATE2> state;
    if (managed) state = std::make_unique<AFX_MAINTAIN_STATE2>(AfxGetStaticModuleState());
    CDialog dialog(500u);
    if (!dialog.Create(500u)) return -1;
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog.m_hWnd, 501, text, 64);
    const int answer = std::wcscmp(text, L"模块自己的对话框") == 0 ? 1 : 0;
    dialog.DestroyWindow();
    return answer;
}
