#include "Code/UnitRefresh/LumioDataUpdateDlg.h"

#include <cwctype>
#include <filesystem>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/DialogObject.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Window/UiScript.h"

namespace vemo::unitrefresh {

namespace {

constexpr int kIdPath = 1000, kIdChoose = 1001, kIdBar = 1002, kIdStart = 1003, kIdLog = 1004, kIdAccount = 1005;
constexpr wchar_t kCaption[] = L"学习单元升级";

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

std::wstring ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    const int n = GetWindowTextLengthW(item);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), n + 1)));
    return text;
}

}  // namespace

std::wstring AccountLine(const std::wstring& login) {
    const std::wstring lower = Lower(login);
    return std::wstring(L"当前账号：") + (lower == L"locallumio" || lower == L"vemolumio" ? L"" : login);
}

CLumioDataUpdateDlg::~CLumioDataUpdateDlg() {
    g_bCancelImport.exchange(1);
    JoinWorker();
}

INT_PTR CLumioDataUpdateDlg::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD), nullptr, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CLumioDataUpdateDlg::DialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = vemo::platform::DialogObject<CLumioDataUpdateDlg>(h, m, l);
    if (!self) return FALSE;
    switch (m) {
        case WM_INITDIALOG:
            self->m_hWnd = h;
            self->OnInitDialog();
            return TRUE;
        case kProgressMessage:
            self->OnProgress(reinterpret_cast<UnitProgress*>(w));
            return TRUE;
        case kEndMessage:
            self->OnEnd();
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(w)) {
                case kIdChoose: self->OnChoose(); return TRUE;
                case kIdStart: self->OnStart(); return TRUE;
                case IDOK: return TRUE;  // Enter does nothing
                case IDCANCEL: self->OnCancel(); return TRUE;
                default: return FALSE;
            }
        default:
            return FALSE;
    }
}

void CLumioDataUpdateDlg::OnInitDialog() {
    RECT r{}, screen{};
    GetWindowRect(m_hWnd, &r);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
    SetWindowPos(m_hWnd, nullptr, screen.left + (screen.right - screen.left - (r.right - r.left)) / 2,
                 screen.top + (screen.bottom - screen.top - (r.bottom - r.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SetDlgItemTextW(m_hWnd, kIdAccount, AccountLine(GetSyncroName()).c_str());
    if (!m_sUnitPath.empty()) SetDlgItemTextW(m_hWnd, kIdPath, m_sUnitPath.c_str());
    HWND log = GetDlgItem(m_hWnd, kIdLog);
    SendMessageW(log, EM_SETREADONLY, TRUE, 0);
    SendMessageW(log, EM_SETLIMITTEXT, 0x7FFFFFFE, 0);
    SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CLumioDataUpdateDlg::OnChoose() {
    wchar_t file[32768] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_hWnd;
    static const wchar_t kFilter[] = L"学习单元文件(*.vun)\0*.vun\0";
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.lpstrDefExt = L"vun";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameW(&ofn)) return;
    SetDlgItemTextW(m_hWnd, kIdPath, file);
    EnableWindow(GetDlgItem(m_hWnd, kIdStart), TRUE);
}

void CLumioDataUpdateDlg::OnStart() {
    const std::wstring path = ItemText(m_hWnd, kIdPath);
    if (path.empty()) {
        MessageBoxW(m_hWnd, L"请打开一个学习单元，才能进行升级", kCaption, MB_OK);
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(vemo::db::Utf8Path(path), ec)) {
        MessageBoxW(m_hWnd, L"学习单元不存在", kCaption, MB_OK);
        return;
    }
    EnableWindow(GetDlgItem(m_hWnd, kIdChoose), FALSE);
    const std::wstring user = GetSyncroName();
    m_finished = 0;
    g_bCancelImport.exchange(0);
    JoinWorker();
    SetDlgItemTextW(m_hWnd, kIdLog, L"");
    SetDlgItemTextW(m_hWnd, IDCANCEL, L"取消");
    EnableWindow(GetDlgItem(m_hWnd, kIdLog), FALSE);
    if (!m_scriptHeld) {
        vemo::platform::window::HoldUiScript();
        m_scriptHeld = true;
    }
    HWND dialog = m_hWnd;
    m_worker = std::thread([this, dialog, path, user] {
        {
            CVunDB vun;
            vun.Init(path, L"", user, [dialog](int position, int range, const std::wstring& text) {
                auto* progress = new UnitProgress{position, range, text};
                if (!PostMessageW(dialog, kProgressMessage, reinterpret_cast<WPARAM>(progress), 0)) delete progress;
                return 1;
            });
        }
        m_finished = 1;
        PostMessageW(dialog, kEndMessage, 0, 0);
    });
    EnableWindow(GetDlgItem(m_hWnd, kIdStart), FALSE);
}

void CLumioDataUpdateDlg::OnProgress(UnitProgress* progress) {
    if (!progress) return;
    HWND bar = GetDlgItem(m_hWnd, kIdBar);
    // The range travels as the high word: its low 16 bits count.
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, progress->range & 0xFFFF));
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress->position), 0);
    AppendLog(progress->text);
    delete progress;
}

void CLumioDataUpdateDlg::AppendLog(const std::wstring& line) {
    HWND log = GetDlgItem(m_hWnd, kIdLog);
    const std::wstring text = line + L"\r\n";
    const int end = GetWindowTextLengthW(log);
    SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(log, EM_SCROLLCARET, 0, 0);
    SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void CLumioDataUpdateDlg::OnEnd() {
    if (!g_bCancelImport.load()) {
        EnableWindow(GetDlgItem(m_hWnd, kIdChoose), TRUE);
        SetDlgItemTextW(m_hWnd, IDCANCEL, L"完成");
        EnableWindow(GetDlgItem(m_hWnd, kIdLog), TRUE);
    }
    if (m_scriptHeld) {
        m_scriptHeld = false;
        vemo::platform::window::ReleaseUiScript();
    }
}

void CLumioDataUpdateDlg::OnCancel() {
    if (Importing()) {
        if (MessageBoxW(m_hWnd, L"当前正在导入学习单元，是否取消导入？", L"提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        g_bCancelImport.exchange(1);
        AppendLog(L"导入学习单元取消...");
        JoinWorker();
    }
    if (m_scriptHeld) {
        m_scriptHeld = false;
        vemo::platform::window::ReleaseUiScript();
    }
    EndDialog(m_hWnd, IDCANCEL);
}

void CLumioDataUpdateDlg::JoinWorker() {
    if (!m_worker.joinable()) return;
    m_worker.join();
    // Reports the worker posted after the last one handled.
    if (m_hWnd) {
        MSG msg;
        while (PeekMessageW(&msg, m_hWnd, kProgressMessage, kProgressMessage, PM_REMOVE))
            delete reinterpret_cast<UnitProgress*>(msg.wParam);
    }
}

}  // namespace vemo::unitrefresh
