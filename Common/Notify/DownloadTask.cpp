// Full-text download tasks for the download service.

#include "Common/Notify/DownloadTask.h"

#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Platform/System/EndPrograms.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Window/Window.h"
#include "Platform/Xml/XmlDom.h"

namespace DownloadLiterature {

std::wstring ConstructCmdTxt(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids) {
    auto doc = CreateDOMDocument();
    if (!doc) return L"";
    auto root = doc->createElement(L"UserName");
    if (!root) {
        ::CxLog::WriteNoThrow(L"DownloadTask", L"DownloadLiterature::ConstructCmdTxt", 0, CXLOG_LEVEL_MESSAGE,
                                      L"创建UserName返回结果hr：%d", -1);
        return L"";
    }
    root->setAttribute(L"sUserName", user);
    doc->appendChild(root);
    if (auto vun = doc->createElement(L"VunGuid")) {
        vun->setAttribute(L"sVunGuid", vunGuid);
        for (const auto& g : guids) {
            auto e = doc->createElement(L"LiterGuid");
            if (!e) continue;
            e->put_text(g);
            vun->appendChild(e);
        }
        root->appendChild(vun);
    }
    std::wstring xml = doc->xml();
    // The document's markup ends each top-level node with a line break; the task has none.
    while (!xml.empty() && (xml.back() == L'\n' || xml.back() == L'\r')) xml.pop_back();
    return xml;
}

std::vector<std::wstring> TaskTexts(const std::wstring& vunGuid, const std::wstring& user,
                                    const std::set<std::wstring>& guids) {
    std::vector<std::wstring> texts;
    if (guids.size() <= kGuidsPerText) {
        texts.push_back(ConstructCmdTxt(vunGuid, user, guids));
        return texts;
    }
    std::set<std::wstring> part;
    for (const auto& g : guids) {
        part.insert(g);
        if (part.size() == kGuidsPerText) {
            texts.push_back(ConstructCmdTxt(vunGuid, user, part));
            part.clear();
        }
    }
    if (!part.empty()) texts.push_back(ConstructCmdTxt(vunGuid, user, part));
    return texts;
}

bool IsGuidForm(const std::wstring& guid) {
    if (guid.empty() || guid.size() > 64) return false;
    for (wchar_t c : guid)
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') || c == L'-' ||
              c == L'{' || c == L'}'))
            return false;
    return true;
}

namespace {

constexpr wchar_t kSource[] = L"DownloadTask";
constexpr wchar_t kFunction[] = L"DownloadLiterature::AddDownloadTask";
constexpr DWORD kServiceEndWaitMs = 3000;
// How often a window that is still to come is looked for.
constexpr DWORD kWindowPollMs = 50;

void Log(const wchar_t* text) { ::CxLog::WriteTextNoThrow(kSource, kFunction, 0, CXLOG_LEVEL_MESSAGE, text); }

std::wstring ProgramFolder() {
    std::wstring folder = vemo::platform::ExecutableDir();
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

bool MutexExists() {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\FetchHub.exe");
    if (!m) return false;
    CloseHandle(m);
    return true;
}

// The service's window, looked for until it is there or `waitMs` have passed.
HWND WaitForFrame(DWORD waitMs) {
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (;;) {
        if (HWND frame = FindWindowW(L"CSimpleFrame", L"下载管理")) return frame;
        if (GetTickCount64() >= deadline) return nullptr;
        Sleep(kWindowPollMs);
    }
}

// Each text on a connection of its own, in order; a text the port refuses is tried again
// until `waitMs` have passed (a service whose window is up may not listen yet). False when
// one did not go.
bool SendTexts(const std::vector<std::wstring>& texts, DWORD waitMs) {
    CNotifyClient client;
    const ULONGLONG deadline = GetTickCount64() + waitMs;
    for (const auto& text : texts)
        while (!client.SendText(text)) {
            if (GetTickCount64() >= deadline) return false;
            Sleep(kWindowPollMs);
        }
    return true;
}

// The service's processes of this account started from the programs' folder: asked to end,
// then, when still there after the wait, terminated; it returns once they have gone, so that
// a service started next does not meet their mutex.
void EndService() {
    vemo::platform::EndProgramOfThisAccount(ProgramFolder() + L"FetchHub", kServiceEndWaitMs);
}

bool StartService(const std::wstring& task) {
    const std::wstring program = ProgramFolder() + L"FetchHub";
    if (!PathFileExistsW(program.c_str())) {
        ::CxLog::WriteNoThrow(kSource, kFunction, 0, CXLOG_LEVEL_MESSAGE, L"下载服务不存在：%s", program.c_str());
        return false;
    }
    std::wstring commandLine = task;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                       &si, &pi);
    ::CxLog::WriteNoThrow(kSource, kFunction, 0, CXLOG_LEVEL_MESSAGE, L"创建FetchHub.exe进程完成，返回值iRet: %d",
                                  started ? 1 : 0);
    if (!started) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

}  // namespace

int AddDownloadTask(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids) {
    Log(L"添加下载任务");
    std::set<std::wstring> checked;
    for (const auto& g : guids) {
        if (IsGuidForm(g)) checked.insert(g);
        else ::CxLog::WriteTextNoThrow(kSource, kFunction, 0, CXLOG_LEVEL_WARNING, (L"不是GUID：" + g).c_str());
    }
    if (MutexExists()) {
        // A service that is still starting gets the time to show its window.
        if (WaitForFrame(kFrameWaitMs)) {
            if (SendTexts(TaskTexts(vunGuid, user, checked), kFrameWaitMs)) return 0;
            Log(L"下载服务端口未响应，重新启动下载服务");
        } else {
            Log(L"下载进程存在，但下载管理窗口未找到！");
        }
        EndService();
        Log(L"退出该下载进程，再启动新的下载进程！");
    }
    // The command line takes a bounded part of the request; the rest follows on the port once
    // the new service's window is up.
    std::set<std::wstring> first, rest;
    for (const auto& g : checked) (first.size() < kCommandLineGuids ? first : rest).insert(g);
    if (!StartService(ConstructCmdTxt(vunGuid, user, first)) || rest.empty()) return 0;
    if (!WaitForFrame(kStartedFrameWaitMs) || !SendTexts(TaskTexts(vunGuid, user, rest), kFrameWaitMs))
        ::CxLog::WriteNoThrow(kSource, kFunction, 0, CXLOG_LEVEL_WARNING,
                                      L"下载服务未就绪，%d篇文献未能添加", static_cast<int>(rest.size()));
    return 0;
}

}  // namespace DownloadLiterature
