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
        CxLog::Instance().WriteFormat(L"DownloadTask", L"DownloadLiterature::ConstructCmdTxt", 0, CXLOG_LEVEL_MESSAGE,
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

// The service's processes of this account started from the programs' folder: asked to end,
// then, when still there after the wait, terminated.
void EndService() {
    vemo::platform::EndProgramOfThisAccount(ProgramFolder() + L"FetchHub", kServiceEndWaitMs);
}

void StartService(const std::wstring& task) {
    const std::wstring program = ProgramFolder() + L"FetchHub";
    if (!PathFileExistsW(program.c_str())) {
        CxLog::Instance().WriteFormat(kSource, kFunction, 0, CXLOG_LEVEL_MESSAGE, L"下载服务不存在：%s", program.c_str());
        return;
    }
    std::wstring commandLine = task;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

}  // namespace

int AddDownloadTask(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids) {
    std::set<std::wstring> checked;
    for (const auto& g : guids) {
        if (IsGuidForm(g)) checked.insert(g);
        else CxLog::Instance().Write(kSource, kFunction, 0, CXLOG_LEVEL_WARNING, (L"不是GUID：" + g).c_str());
    }
    const bool runs = MutexExists();
    if (runs && FindWindowW(L"CSimpleFrame", L"下载管理")) {
        CNotifyClient client;
        bool sent = true;
        for (const auto& text : TaskTexts(vunGuid, user, checked)) sent = client.SendText(text) && sent;
        if (sent) return 0;
        CxLog::Instance().Write(kSource, kFunction, 0, CXLOG_LEVEL_MESSAGE, L"下载服务端口未响应，重新启动下载服务");
    }
    if (runs) EndService();
    StartService(ConstructCmdTxt(vunGuid, user, checked));
    return 0;
}

}  // namespace DownloadLiterature
