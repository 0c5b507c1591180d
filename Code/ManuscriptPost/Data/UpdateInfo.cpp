#include "Code/ManuscriptPost/Data/UpdateInfo.h"

#include <cstdio>
#include <cstdlib>

#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/UpdateIniFile.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/SharedRoutines.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"

namespace {

std::wstring W(const std::string& ansi) { return vemo::text::AnsiToWide(ansi); }

// The data-file names a description lists ("JES": "DB_CNT", then "DB_DATA_%02d"); a missing key
// gives an empty name.
std::set<std::string> ListedFiles(const CUpdateIniFile& description) {
    std::set<std::string> names;
    const int count = std::atoi(description.GetValue("JES", "DB_CNT").c_str());
    for (int i = 1; i <= count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "DB_DATA_%02d", i);
        names.insert(description.GetValue("JES", key));
    }
    return names;
}

// The name cut after its last ASCII letter.
std::string CutAfterLastLetter(const std::string& name) {
    size_t end = name.size();
    while (end > 0) {
        const unsigned char c = static_cast<unsigned char>(name[end - 1]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) break;
        --end;
    }
    return name.substr(0, end);
}

// A name relative to the download root and the staging folder: no leading separator, no drive,
// no ".." part.
bool IsPlainRelativeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return false;
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = name.find_first_of("/\\", at);
        if (end == std::string::npos) end = name.size();
        if (name.compare(at, end - at, "..") == 0 && end - at == 2) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

bool CUpdateInfo::FindNewDataFiles(std::set<std::string>& names) {
    const std::string product = GetProductDocumentsPathA();
    const std::string url = CGlobalConfig::Instance().GetUpdateCfgUrl();
    m_descriptionName = *TextAfterLast(url, "/");
    m_downloadedDescription = product + "Temp\\" + m_descriptionName;
    CreatePathFolders(m_downloadedDescription);
    CDownLoadFileTask fetch;
    fetch.SetContent(url, m_downloadedDescription, "", nullptr, "", 0xFFFFFFFF, nullptr);
    if (fetch.DownLoadFile() != 0) return false;
    CUpdateIniFile server;
    if (!server.Load(W(m_downloadedDescription))) return false;
    names = ListedFiles(server);
    CUpdateIniFile local;
    if (!local.Load(W(product + m_descriptionName))) return !names.empty();
    for (const std::string& known : ListedFiles(local)) names.erase(known);
    return !names.empty();
}

void CUpdateInfo::DoTask(void*, OVERLAPPED*) {
    CGlobalConfig& config = CGlobalConfig::Instance();
    config.SetCheckState(2);
    std::set<std::string> names;
    if (!FindNewDataFiles(names)) {
        VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_MESSAGE, L"检查更新完成，未发现可更新文件!");
        config.SetCheckState(0);
        return;
    }
    config.SetCheckState(3);
    const std::string product = GetProductDocumentsPathA();
    const std::string staging = product + "Temp\\updateFile\\";
    CreatePathFolders(staging);
    bool all = true;
    for (const std::string& listed : names) {
        const std::string name = CutAfterLastLetter(listed);
        const std::string url = config.GetDownloadUrl() + name;
        if (!IsPlainRelativeName(name)) {
            VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_ERROR, L"更新文件名不合法,拒绝下载 %s",
                        W(name).c_str());
            VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_ERROR, L"更新下载失败,网址 %s",
                        W(url).c_str());
            all = false;
            break;
        }
        const std::string archive = product + "Temp\\" + name;
        CDownLoadFileTask task;
        task.SetContent(url, archive, staging, nullptr, "", 0xFFFFFFFF, nullptr);
        if (task.DownLoadFile() != 0) {
            VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_ERROR, L"更新下载失败,网址 %s",
                        W(url).c_str());
            all = false;
            break;
        }
        if (!task.UnzipFile()) {
            VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_ERROR, L"更新解压失败,本地文件 %s",
                        W(archive).c_str());
            all = false;
            break;
        }
        DeleteFileW(W(archive).c_str());
    }
    if (all) {
        MoveFileExA(m_downloadedDescription.c_str(), (staging + m_descriptionName).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
        VEMO_LOG_AS(L"UpdateInfo", L"CUpdateInfo::DoTask", CXLOG_LEVEL_MESSAGE, L"下载更新完成!");
    }
    config.SetCheckState(0);
}
