// Full-text download tasks for the download service.

#include "Code/CiteForge/Transfer/DownloadTask.h"

#include "Common/Log/CxLog.h"
#include "Common/Notify/CNotifyClient.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/Window.h"
#include "Platform/Xml/XmlDom.h"

namespace DownloadLiterature {

// Builds a UserName root with one VunGuid child, which holds a LiterGuid element per guid. The
// user and the unit are attributes, the guids element text. The result is empty when the document
// or its root cannot be created.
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

// Splits the guids into texts of at most kGuidsPerText, each complete with user and unit so that
// it stands on its own. With a limit of N, 2N + 1 guids give three texts. An empty set still gives
// one text, without guids.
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
    // Nothing is left over when the count is an exact multiple of the limit, and no empty text is
    // added then.
    if (!part.empty()) texts.push_back(ConstructCmdTxt(vunGuid, user, part));
    return texts;
}

namespace {

// Both signs are required: the named mutex and the service's window. The mutex is only opened to
// see whether it exists, never waited on, so its handle is closed at once.
bool ServiceRuns() {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\FetchHub.exe");
    if (!m) return false;
    CloseHandle(m);
    return FindWindowW(L"CSimpleFrame", L"下载管理") != nullptr;
}

void StartService(const std::wstring& task) {
    std::wstring program = vemo::platform::ExecutableDir();
    if (!program.empty() && program.back() != L'/' && program.back() != L'\\') program += L'/';
    program += L"FetchHub";
    if (!PathFileExistsW(program.c_str())) {
        CxLog::Instance().WriteFormat(L"DownloadTask", L"DownloadLiterature::AddDownloadTask", 0, CXLOG_LEVEL_MESSAGE,
                                      L"下载服务不存在：%s", program.c_str());
        return;
    }
    // CreateProcessW may write to its command line buffer, hence a modifiable copy. The task text
    // is the whole command line.
    std::wstring commandLine = task;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        // Closing the handles does not end the service; it runs on by itself and is not waited
        // for.
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

}  // namespace

// A running service receives the task in portions through the notify client; otherwise it is
// started with all guids in a single text. The result is 0 on both paths and says nothing about
// delivery.
int AddDownloadTask(const std::wstring& vunGuid, const std::wstring& user, const std::set<std::wstring>& guids) {
    if (ServiceRuns()) {
        CNotifyClient client;
        for (const auto& text : TaskTexts(vunGuid, user, guids)) client.SendText(text);
        return 0;
    }
    StartService(ConstructCmdTxt(vunGuid, user, guids));
    return 0;
}

}  // namespace DownloadLiterature
