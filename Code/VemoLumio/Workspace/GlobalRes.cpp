#include "Code/VemoLumio/Workspace/GlobalRes.h"

#include <cwctype>
#include <mutex>
#include <vector>

#include "Code/VemoLumio/Reading/ReadingSettings.h"
#include "Code/VemoLumio/Services/LateServices.h"
#include "Code/VemoLumio/Workspace/ReportList.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Controls/Tray.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Xml/Markup.h"
#include "Platform/Xml/XmlDom.h"

namespace {

constexpr UINT kMsgRecord = WM_USER + 1;  // of the history window: lParam the entry
constexpr wchar_t kHistoryClass[] = L"VemoLumioHistory";
constexpr size_t kShellPathChars = 259;   // the shell's source buffer, less its two zeros

std::mutex g_recorderLock;
UsageRecorder g_recorder;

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

CGlobalRes::CGlobalRes() {
    if (HDC screen = GetDC(nullptr)) {
        m_nDpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    GetUIFactory();
    // The configured values are not fetched here: their library loads at its first use, and
    // a load under this object's construction would hold up every thread that asks for it.
}

std::shared_ptr<Oru::IUIFactory> CGlobalRes::GetUIFactory() {
    if (!m_factory) {
        m_factory = Oru::IUIFactory::NewUIFactory(0);
        if (m_factory) m_factory->SetSkinFile(L"QRVUIDes.xml");
    }
    return m_factory;
}

std::wstring CGlobalRes::GetHostBookValue(const std::wstring& key) {
    IHostBook* book = vemo::lumio::LateHostBook();
    return book ? book->GetValue(key) : std::wstring();
}

void CGlobalRes::InitCommandCaptions() {
    if (!m_mapCommandCaption.empty()) return;
    static const std::pair<int, const wchar_t*> kCaptions[] = {
        {32888, L"后退"},         {32889, L"前进"},         {32777, L"新建文献夹"},   {32779, L"导入本地文件夹"},
        {32780, L"导入题录"},     {32923, L"更新题录信息"}, {32924, L"插入题录到Word"}, {32945, L"Word撰写"},
        {32836, L"显示目录"},     {32912, L"插入题录到Word"}, {32844, L"快速添加笔记"}, {32950, L"高亮"},
        {32978, L"下划线"},       {32849, L"添加图片笔记"}, {32820, L"拖拽"},         {32822, L"选择文本"},
        {32823, L"选择图像"},     {32824, L"文字识别"},     {32946, L"直线"},         {32947, L"曲线"},
        {32948, L"矩形"},         {32949, L"椭圆"},         {32818, L"放大"},         {32819, L"缩小"},
        {32890, L"新建笔记素材"}, {32943, L"导出笔记素材"}, {32944, L"打印笔记素材"}, {32891, L"插入笔记素材到Word"},
        {32795, L"添加报告文档"}, {32796, L"删除报告文档"}, {32797, L"导出报告文档"}, {32892, L"还原"},
        {32893, L"彻底删除"},     {32793, L"还原"},         {32794, L"彻底删除"},     {32782, L"新建学习单元"},
        {32783, L"打开学习单元"}, {32895, L"导入学习单元"},
    };
    for (const auto& [id, caption] : kCaptions) m_mapCommandCaption[id] = caption;
}

bool CGlobalRes::FrameExists() const { return m_mainWnd && IsWindow(m_mainWnd); }

void CGlobalRes::PostUpdateUIState(WPARAM nodeKind, LPARAM specialUnit) {
    if (FrameExists()) PostMessageW(m_mainWnd, WM_USER_UPDATE_UI_STATE, nodeKind, specialUnit);
}

void CGlobalRes::PostCheckMenu(WPARAM commandId, LPARAM check) {
    if (FrameExists()) PostMessageW(m_mainWnd, WM_USER_CHECK_MENU, commandId, check);
}

int CGlobalRes::NotifyFrameCommand(WPARAM commandId, LPARAM enable, bool send) {
    if (!FrameExists()) return 0;
    if (send) return static_cast<int>(SendMessageW(m_mainWnd, WM_USER_FRAME_COMMAND, commandId, enable));
    PostMessageW(m_mainWnd, WM_USER_FRAME_COMMAND, commandId, enable);
    return 0;
}

void CGlobalRes::PostSelectRecords(const std::set<std::wstring>& guids) {
    for (const auto& guid : guids) {
        if (!FrameExists()) return;
        BSTR text = SysAllocString(guid.c_str());
        if (!PostMessageW(m_mainWnd, WM_USER_SELECT_RECORD, reinterpret_cast<WPARAM>(text), 0)) SysFreeString(text);
    }
}

void CGlobalRes::PostInsertRefsToWord(BSTR first, BSTR second) {
    if (FrameExists() && PostMessageW(m_mainWnd, WM_USER_INSERT_REFS_TO_WORD, reinterpret_cast<WPARAM>(first),
                                      reinterpret_cast<LPARAM>(second)))
        return;
    SysFreeString(first);
    SysFreeString(second);
}

void CGlobalRes::PostStartMode(WPARAM mode) {
    if (FrameExists()) PostMessageW(m_mainWnd, WM_USER_START_MODE, mode, 0);
}

void CGlobalRes::SendTextToFrame(const std::wstring& text, int flag) {
    if (!FrameExists()) return;
    SendMessageW(m_mainWnd, WM_USER_LOAD_VUN_TEXT, reinterpret_cast<WPARAM>(SysAllocString(text.c_str())),
                 static_cast<LPARAM>(flag));
}

void CGlobalRes::SendFrameText(int id, const std::wstring& text) {
    if (!FrameExists()) return;
    std::wstring copy = text;
    SendMessageW(m_mainWnd, WM_USER_FRAME_TEXT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(copy.c_str()));
}

void CGlobalRes::SendRefreshNotice() {
    if (FrameExists()) SendMessageW(m_mainWnd, WM_USER_REFRESH_NOTICE, 0, 0);
}

void CGlobalRes::SendUserInformation() {
    if (FrameExists()) SendMessageW(m_mainWnd, WM_USER_USER_INFORMATION, 0, 0);
}

void CGlobalRes::SendUserProgress() {
    if (FrameExists()) SendMessageW(m_mainWnd, WM_USER_USER_PROGRESS, 0, 0);
}

void CGlobalRes::SendAccountCheck() {
    if (FrameExists()) SendMessageW(m_mainWnd, WM_USER_ACCOUNT_CHECK, 0, 0);
}

void CGlobalRes::SendNewProject() {
    if (FrameExists()) SendMessageW(m_mainWnd, WM_USER_NEW_PROJECT, 0, 0);
}

std::wstring CGlobalRes::ProgramFolder() {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    std::wstring folder(path, n);
    size_t cut = folder.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
}

std::wstring CGlobalRes::ReadingCacheFolder() {
    wchar_t local[MAX_PATH * 4] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, local) != S_OK) return L"";
    return vemo::text::FormatW(L"%s\\Ostar\\Vemo Lumio\\cache", local);
}

void CGlobalRes::ClearReadingCache() { ::ClearReadingCache(ReadingCacheFolder()); }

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
    if (!FrameExists()) return 0;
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

bool CGlobalRes::ReadToMemory(CMsgBuffer& buffer, const std::wstring& key) {
    (void)key;
    buffer.Reset();
    std::vector<BYTE> bytes;
    if (!ReportList::ReadFileBytes(ReportList::FilePath(ZySysUser::Instance().GetUser()), bytes)) return false;
    if (bytes.empty()) return true;
    if (!buffer.Reserve(static_cast<DWORD>(bytes.size()))) return false;
    buffer.WriteBytes(bytes);
    buffer.SetCursor(0);
    return true;
}

bool CGlobalRes::WriteMemoryToFile(const CMsgBuffer& buffer, const std::wstring& key) {
    (void)key;
    return ReportList::WriteFileBytes(ReportList::FilePath(ZySysUser::Instance().GetUser()), buffer.GetData(),
                                      buffer.GetLength());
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

namespace {

// The program file `name` (letter case aside, ".exe" optional on either side) in `folder`.
bool IsProgramOfFolder(const std::wstring& image, const std::wstring& folder, const std::wstring& name) {
    size_t cut = image.find_last_of(L"\\/");
    if (cut == std::wstring::npos || image.compare(0, cut + 1, folder) != 0 || folder.size() != cut + 1) return false;
    auto stem = [](std::wstring n) {
        if (n.size() > 4 && vemo::text::EqualsNoCaseInLocale(n.substr(n.size() - 4), L".exe")) n.resize(n.size() - 4);
        return n;
    };
    return vemo::text::EqualsNoCaseInLocale(stem(image.substr(cut + 1)), stem(name));
}

std::wstring ImagePath(HANDLE process) {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD size = static_cast<DWORD>(std::size(path));
    return QueryFullProcessImageNameW(process, 0, path, &size) ? std::wstring(path, size) : std::wstring();
}

}  // namespace

int CGlobalRes::TerminateProcessByName(const std::wstring& name, DWORD waitMs, bool askFirst) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !snapshot) {
        OutputDebugStringW(L"hpro==INVALID_HANDLE_VALUE");
        return 0;
    }
    const std::wstring folder = ProgramFolder();
    std::vector<HANDLE> matches;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == self || !vemo::text::EqualsNoCaseInLocale(entry.szExeFile, name)) continue;
        // Another account's program, or one of that name from another folder, is not ours to end.
        if (!vemo::platform::IsProcessOfCurrentUser(entry.th32ProcessID)) continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (!process) {
            OutputDebugStringW(vemo::text::FormatW(L"OpenProcess %s false %d", entry.szExeFile, GetLastError()).c_str());
            continue;
        }
        if (!IsProgramOfFolder(ImagePath(process), folder, name)) {
            CloseHandle(process);
            continue;
        }
        matches.push_back(process);
    }
    CloseHandle(snapshot);
    // Each is asked to end first, so that a server can close its files; what is still there
    // when the time is up is terminated.
    if (askFirst) {
        for (HANDLE process : matches) vemo::platform::AskProcessToEnd(process);
    }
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
    // Asked over its port, it gets the time to end by itself; otherwise it is asked to end as
    // any companion is.
    const bool asked = DownloadLiterature::ExitDownload();
    TerminateProcessByName(L"FetchHub.exe", kCompanionExitWaitMs, !asked);
}

bool CGlobalRes::StartFromProgramFolder(const std::wstring& programFile, const std::wstring& commandLine) {
    std::wstring program = ProgramFolder() + programFile;
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &info)) {
        CXLOG_WARN(L"%s could not be started (%u)", program.c_str(), GetLastError());
        return false;
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

bool CGlobalRes::StartProgramWithArguments(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                           const std::wstring& folder) {
    std::wstring commandLine = vemo::platform::QuoteArgument(program);
    for (const std::wstring& argument : arguments) commandLine += L" " + vemo::platform::QuoteArgument(argument);
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        CXLOG_WARN(L"%s could not be started (%u)", program.c_str(), GetLastError());
        return false;
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

bool CGlobalRes::StartUnitImport(const std::wstring& path) {
    const bool started = StartFromProgramFolder(L"UnitRefresh.exe", UnitImportCommand(path));
    CollectOperation(13, L"");
    return started;
}

std::wstring GetDocumentDoi(const std::wstring& path) { return vemo::lumio::LateDocumentDoi(path); }

bool CGlobalRes::ParseOpenLiterInfo(const std::wstring& xml, std::wstring& vunGuid, std::wstring& userName,
                                    std::wstring& literGuid) {
    if (xml.empty()) return false;
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc || doc->loadXML(xml) != VARIANT_TRUE) return false;
    auto text = [&](const wchar_t* name, std::wstring& out) {
        IXMLDOMNodePtr node = doc->selectSingleNode(vemo::text::FormatW(L".//%s", name));
        if (!node) return false;
        out = node->text();
        return true;
    };
    if (!doc->selectSingleNode(L".//OpenLiterInfo")) return false;
    return text(L"VunGuid", vunGuid) && text(L"UserName", userName) && text(L"LiterGuid", literGuid);
}
