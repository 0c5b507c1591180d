#include "Code/VemoLumio/Startup/SyncPath.h"

#include <fstream>
#include <sstream>

#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"

namespace {

// The options before the datadir line, each line ending in CR LF.
constexpr char kFixedLines[] =
    "[RecordVault]\r\n"
    "port=3306\r\n"
    "character-set-server=utf8\r\n"
    "default-storage-engine=INNODB\r\n"
    "sql-mode=\"STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\"\r\n"
    "log-output=FILE\r\n"
    "general-log=0\r\n"
    "general_log_file=\"Lumio.log\"\r\n"
    "log-error=\"Lumio.err\"\r\n";

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) return {};
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (vemo::text::ToLowerChar(a[i]) != vemo::text::ToLowerChar(b[i])) return false;
    return true;
}

}  // namespace

std::wstring ReadSyncPath() { return GetSyncPath(); }

void WriteSyncPath(const std::wstring& path) {
    std::wstring value = path;
    if (value.empty() || !vemo::platform::IsPathSeparator(value.back())) value += L'\\';
    const std::wstring ini = SyncroSetIniPath();
    SHCreateDirectoryExW(nullptr, ini.substr(0, ini.find_last_of(L"\\/")).c_str(), nullptr);
    if (!WritePrivateProfileStringW(L"SyncroSet", L"SyncPath", value.c_str(), ini.c_str()))
        CXLOG_ERR(L"the sync path could not be written to %s (%u)", ini.c_str(), GetLastError());
}

std::string ServerIniText(const std::wstring& syncPath) {
    return std::string(kFixedLines) + "datadir=\"" + vemo::platform::NativePath(DataDirOfSyncPath(syncPath)) + "\"\r\n";
}

bool WriteServerIni(const std::wstring& syncPath) {
    const std::wstring path = GetMyIniPath();
    const std::string want = ServerIniText(syncPath);
    const std::string have = ReadAll(path);
    // The same lines, the datadir compared without regard to letter case.
    const size_t fixed = sizeof(kFixedLines) - 1;
    if (have.size() == want.size() && have.compare(0, fixed, want, 0, fixed) == 0 &&
        EqualNoCase(vemo::text::Utf8ToWide(have.substr(fixed)), vemo::text::Utf8ToWide(want.substr(fixed))))
        return true;
    if (!have.empty()) CXLOG_MSG(L"%s is written anew for %s", path.c_str(), syncPath.c_str());
    std::ofstream out(vemo::platform::NativePath(path), std::ios::binary | std::ios::trunc);
    out << want;
    out.close();
    if (!out) {
        CXLOG_ERR(L"the data server's options file %s could not be written", path.c_str());
        return false;
    }
    return true;
}

std::wstring ReadServerIniDataDir(const std::wstring& iniPath) {
    std::ifstream in(vemo::platform::NativePath(iniPath), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) {
        if (line.size() > 1023) line.resize(1023);
        const size_t at = line.find("datadir=");
        if (at == std::string::npos) continue;
        std::string value = line.substr(at + 8);
        value.erase(0, value.find_first_not_of('"'));
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        while (!value.empty() && value.back() == '"') value.pop_back();
        return vemo::text::Utf8ToWide(value);
    }
    return {};
}
