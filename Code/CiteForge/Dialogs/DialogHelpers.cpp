/*
 * Reads and writes window and list-cell texts, centres windows, picks the user to act for and
 * sends usage records. The text helpers work through window messages and return copies, so callers
 * keep no buffer. CollectTextOperation builds its record and hands it to CollectOperation, which
 * brackets the web client with Initialize and Uninitialize for that one call.
 */
#include "Code/CiteForge/Dialogs/DialogHelpers.h"

#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/CommCtrl.h"

namespace citeforge {

std::wstring UserOfUnit(ISwitchboard& sb, const std::wstring& vunGuid) {
    std::wstring user;
    // The tests run left to right: an empty GUID skips the lookup, and a failed lookup or an empty
    // answer also falls back to the current user.
    if (vunGuid.empty() || sb.GetVunUserId(user, vunGuid) != 0 || user.empty()) user = ZySysUser::Instance().GetUser();
    return user;
}

void CollectOperation(int code, const std::wstring& text) {
    INetCourier::Initialize();
    INetCourier::Instance().OperationCollect(code, text);
    INetCourier::Uninitialize();
}

void CollectTextOperation(int code, const std::wstring& text) {
    std::wstring digest;
    std::wstring record = std::to_wstring(text.size());
    // If no digest can be made, the record holds the length alone.
    if (CMd5Helper().TextMd5(text, digest)) record += L" " + digest;
    CollectOperation(code, record);
}

std::wstring WindowText(HWND h) {
    const int n = GetWindowTextLengthW(h);
    // One more character than the text gives GetWindowTextW room for its terminating null, which
    // the resize then drops.
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    GetWindowTextW(h, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::wstring DlgItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::wstring ListCellText(HWND list, int row, int column) {
    wchar_t buf[4096] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = 4096;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buf;
}

void SetListCell(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void CentreOnDesktop(HWND h) {
    RECT r, work;
    GetWindowRect(h, &r);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int w = r.right - r.left, ht = r.bottom - r.top;
    // Centres within the work area, which leaves out the taskbar: a 400 wide window in a work area
    // from 0 to 1920 goes to x = 760.
    SetWindowPos(h, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - ht) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace citeforge
