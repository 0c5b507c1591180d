// Lets an options page ask the user for a directory, starting from the one the page has in
// its edit box.
#include "Header/SystemOptions/ChooseFolder.h"

#include "Platform/Controls/FileDialog.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

int CALLBACK OnBrowse(HWND dialog, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
        SendMessageW(dialog, BFFM_SETEXPANDED, TRUE, start);
    }
    return 0;
}

}  // namespace

std::wstring ChooseFolder(HWND owner, const std::wstring& startFolder) {
    WCHAR display[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = L"请选择保存路径";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = &OnBrowse;
    info.lParam = startFolder.empty() ? 0 : reinterpret_cast<LPARAM>(startFolder.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return {};
    WCHAR path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
    ILFree(chosen);
    return ok ? path : L"";
}
