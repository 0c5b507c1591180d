#include "Code/ManuscriptPost/Data/ZipFile.h"

#include <filesystem>

#include <minizip/unzip.h>

#include "Common/Log/CxLog.h"
#include "Header/Toolbox/ZipHelper.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"

namespace {

bool Exists(const std::string& ansiPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(vemo::platform::NativePath(vemo::text::AnsiToWide(ansiPath)), ec);
}

}  // namespace

void CZipFile::SetPaths(const std::string& archive, const std::string& folder) {
    m_archive = archive;
    m_folder = folder;
}

void CZipFile::AddFile(const std::string& path) {
    if (Exists(path)) m_files.push_back(path);
}

int CZipFile::Zip() {
    CZipHelper zip;
    zip.SetZipFilePath(m_archive, m_folder);
    for (const std::string& f : m_files) zip.AddZipFile(f);
    return zip.ZipFile() ? 1 : 0;
}

int CZipFile::Unpack(bool logged, int index) {
    if (!Exists(m_archive)) {
        if (logged)
            VEMO_LOG_AS(L"DownLoadFileWrapper", L"CZipFile::UnZip", CXLOG_LEVEL_ERROR, L"解压文件不存在| %s",
                        vemo::text::AnsiToWide(m_archive).c_str());
        return 0;
    }
    CZipHelper zip;
    zip.SetZipFilePath(m_archive, m_folder);
    const bool all = index < 0 ? zip.UnZip() : zip.UnZip(index);
    if (!zip.LastArchiveWalked()) {
        if (logged)
            VEMO_LOG_AS(L"DownLoadFileWrapper", L"CZipFile::UnZip", CXLOG_LEVEL_ERROR, L"不是正确的解压文件| %s",
                        vemo::text::AnsiToWide(m_archive).c_str());
        return 0;
    }
    for (const std::string& name : zip.LastFailedItems())
        VEMO_LOG_AS(L"DownLoadFileWrapper", L"CZipFile::UnZip", CXLOG_LEVEL_ERROR, L"解压条目失败或被拒绝| %s",
                    vemo::text::AnsiToWide(name).c_str());
    return index < 0 || all ? 1 : 0;
}

int CZipFile::UnZip() { return Unpack(true, -1); }

int CZipFile::UnZip(int index) { return index < 0 ? 0 : Unpack(true, index); }

namespace {

std::string Slashed(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

}  // namespace

int CZipFile::UnZip(const std::set<std::string>& skip) {
    if (skip.empty()) return Unpack(false, -1);
    unzFile archive = unzOpen64(vemo::platform::NativePath(vemo::text::AnsiToWide(m_archive)).c_str());
    if (!archive) return 0;
    std::set<std::string> chosen;
    for (int r = unzGoToFirstFile(archive); r == UNZ_OK; r = unzGoToNextFile(archive)) {
        char name[4096];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        const std::string member = Slashed(name);
        bool left = false;
        for (const std::string& s : skip)
            if (!s.empty() && member.find(Slashed(s)) != std::string::npos) left = true;
        if (!left) chosen.insert(name);
    }
    unzClose(archive);
    if (chosen.empty()) return 1;
    CZipHelper zip;
    zip.SetZipFilePath(m_archive, m_folder);
    zip.UnZip(chosen);
    if (!zip.LastArchiveWalked()) return 0;
    for (const std::string& name : zip.LastFailedItems())
        VEMO_LOG_AS(L"DownLoadFileWrapper", L"CZipFile::UnZip", CXLOG_LEVEL_ERROR, L"解压条目失败或被拒绝| %s",
                    vemo::text::AnsiToWide(name).c_str());
    return 1;
}
