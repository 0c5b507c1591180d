#include "Code/VemoLumio/Workspace/GlobalRes.h"

#include <cwctype>
#include <mutex>
#include <vector>

#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Reader/Reader.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr UINT kMsgRecord = WM_USER + 1;  // of the history window: lParam the entry
constexpr wchar_t kHistoryClass[] = L"VemoLumioHistory";
constexpr size_t kShellPathChars = 259;   // the shell's source buffer, less its two zeros

std::mutex g_recorderLock;
UsageRecorder g_recorder;

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "", "/", "\\", "C:", "C:\" and the like: nothing but separators after an optional drive.
bool IsRootOrEmpty(const std::wstring& path) {
    size_t i = 0;
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(path[0])) i = 2;
    for (; i < path.size(); ++i) {
        if (!IsSeparator(path[i])) return false;
    }
    return true;
}

}  // namespace

UsageRecorder SetUsageRecorder(UsageRecorder recorder) {
    std::lock_guard<std::mutex> lock(g_recorderLock);
    std::swap(g_recorder, recorder);
    return recorder;
}

void CollectOperation(int code, const std::wstring& text) {
    UsageRecorder recorder;
    {
        std::lock_guard<std::mutex> lock(g_recorderLock);
        recorder = g_recorder;
    }
    if (recorder)
        recorder(code, text);
    else
        CXLOG_MSG(L"usage record %d \"%s\" (no web-service client)", code, text.c_str());
}

CGlobalRes& CGlobalRes::Instance() {
    static CGlobalRes instance;
    return instance;
}

std::wstring CGlobalRes::ProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder(path, n);
    size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
}

void CGlobalRes::SetMainWnd(HWND wnd) {
    m_mainWnd = wnd;
    if (m_historyWnd) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CGlobalRes::HistoryWndProc;
    wc.lpszClassName = kHistoryClass;
    RegisterClassExW(&wc);
    m_historyWnd = CreateWindowExW(0, kHistoryClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (m_historyWnd)
        m_historyThread = GetCurrentThreadId();
    else
        CXLOG_WARN(L"the history window could not be made (%u): workers record on their own thread",
                   GetLastError());
}

LRESULT CALLBACK CGlobalRes::HistoryWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kMsgRecord) {
        Instance().Record(*reinterpret_cast<const SUndoItem*>(lParam));
        return 1;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

void CGlobalRes::RecordNavigation(const SUndoItem& entry) {
    if (m_historyWnd && GetCurrentThreadId() != m_historyThread && IsWindow(m_historyWnd)) {
        SendMessageW(m_historyWnd, kMsgRecord, 0, reinterpret_cast<LPARAM>(&entry));
        return;
    }
    Record(entry);
}

int CGlobalRes::SendNotifyToFrame(std::shared_ptr<SItemData> item, int param, bool record) {
    if (record) RecordNavigation(SUndoItem{item, param});
    if (!m_mainWnd || !IsWindow(m_mainWnd)) return 0;
    return static_cast<int>(
        SendMessageW(m_mainWnd, WM_USER_SHOW_ITEM, reinterpret_cast<WPARAM>(item.get()), static_cast<LPARAM>(param)));
}

int CGlobalRes::ShowHistoryEntry(SUndoItem* entry) {
    return SendNotifyToFrame(entry->item, entry->param, false) == 0 ? 1 : 0;
}

int CGlobalRes::MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
    return MessageBoxW(owner, text, caption, flags | MB_TOPMOST);
}

int CGlobalRes::MenuPointX(int x, int y) {
    POINT pt{x, y};
    if (MonitorFromPoint(pt, MONITOR_DEFAULTTONULL)) return x;
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HMONITOR nearest = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST);
    if (!nearest || !GetMonitorInfoW(nearest, &info)) return x;
    if (x < info.rcWork.left) return info.rcWork.left;
    if (x > info.rcWork.right) return info.rcWork.right;
    return x;
}

int CGlobalRes::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, const RECT* rect) {
    if (!menu) return 0;
    return ::TrackPopupMenu(menu, flags, MenuPointX(x, y), y, 0, m_mainWnd, rect);
}

int CGlobalRes::Recycle(const std::wstring& path, int forGood) {
    int result;
    if (IsRootOrEmpty(path)) {
        result = ERROR_INVALID_PARAMETER;
    } else if (path.size() > kShellPathChars || path.find(L'\0') != std::wstring::npos) {
        result = ERROR_FILENAME_EXCED_RANGE;
    } else {
        std::wstring from = path;
        from.append(2, L'\0');
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
        if (forGood == 0) op.fFlags |= FOF_ALLOWUNDO;
        result = SHFileOperationW(&op);
    }
    if (result != 0) CXLOG_MSG(L"recycle false %s %d(%x)", path.c_str(), result, result);
    return result;
}

int CGlobalRes::TerminateProcessByName(const std::wstring& name, DWORD waitMs) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot) {
        OutputDebugStringW(L"hpro==INVALID_HANDLE_VALUE");
        return 0;
    }
    std::vector<HANDLE> matches;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || !EqualNoCase(entry.szExeFile, name)) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (!process) {
            OutputDebugStringW(vemo::text::FormatW(L"OpenProcess %s false %d", entry.szExeFile, GetLastError()).c_str());
            continue;
        }
        matches.push_back(process);
    }
    CloseHandle(snapshot);
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (HANDLE process : matches) {
        ULONGLONG now = GetTickCount64();
        DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        if (WaitForSingleObject(process, left) != WAIT_OBJECT_0 && !TerminateProcess(process, 0))
            OutputDebugStringW(vemo::text::FormatW(L"terminate %s false %d", name.c_str(), GetLastError()).c_str());
        CloseHandle(process);
    }
    return 1;
}

bool DownloadLiterature::ExitDownload() {
    CXLOG_MSG(L"退出FetchHub.exe进程");
    HANDLE mutex = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"Global\\FetchHub.exe");
    if (!mutex) return false;
    CloseHandle(mutex);
    if (!FindWindowW(L"CSimpleFrame", L"下载管理")) return false;
    CNotifyClient client;
    return client.SendText(L"ExitDownload", L"localhost", L"localhost", L"9530");
}

void CGlobalRes::ExitDowndProcess() {
    HWND service = FindWindowW(L"CSimpleFrame", L"下载管理");
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = service;
    icon.uID = 0;
    Shell_NotifyIconW(NIM_DELETE, &icon);
    const bool asked = DownloadLiterature::ExitDownload();
    TerminateProcessByName(L"FetchHub.exe", asked ? kCompanionExitWaitMs : 0);
}

std::wstring UnitImportCommand(const std::wstring& path) {
    CMarkup xml;
    xml.AddElem(L"ImportVun");
    xml.SetAttrib(L"path", path.c_str());
    return vemo::text::Utf8ToWide(UrlEncodeA(vemo::text::WideToUtf8(xml.GetDoc())));
}

bool CGlobalRes::StartFromProgramFolder(const std::wstring& programFile, const std::wstring& commandLine) {
    std::wstring program = ProgramFolder() + programFile;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CXLOG_WARN(L"%s could not be started (%u)", program.c_str(), GetLastError());
        return false;
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

void CGlobalRes::StartUnitImport(const std::wstring& path) {
    StartFromProgramFolder(L"UnitRefresh.exe", UnitImportCommand(path));
    CollectOperation(13, L"");
}

std::wstring GetDocumentDoi(const std::wstring& path) { return vemo::platform::reader::DocumentDoi(path); }
