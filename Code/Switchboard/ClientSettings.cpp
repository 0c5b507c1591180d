#include "Code/Switchboard/ClientSettings.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <cstdio>
#include <exception>
#include <vector>

#include "Platform/System/Path.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Format.h"

namespace switchboard {

namespace {

std::atomic<bool> g_settingsRead{false};

ClientSettings& Settings() {
    static ClientSettings settings;
    return settings;
}

}  // namespace

void ReadClientSettings(const char* fileName) {
    if (g_settingsRead.exchange(true)) {
        std::fprintf(stderr, "[警告]：**** 试图重复进行配置信息初始化操作 ****\n");
        return;
    }
    std::wstring dir = vemo::platform::ExecutableDir();
    if (dir.empty() || !vemo::platform::IsPathSeparator(dir.back())) dir += vemo::platform::PreferredSeparator(dir);
    std::string path = vemo::text::WideToAnsi(dir) + (fileName ? fileName : "");
    std::printf("[读取配置文件]：%s\n", path.c_str());
    std::fflush(stdout);
    ClientSettings& s = Settings();
    try {
        boost::property_tree::ptree pt;
        boost::property_tree::ini_parser::read_ini(vemo::platform::NativePath(vemo::text::AnsiToWide(path)), pt);
        s.nSocketPoolConnectCount = pt.get<int>("conmmunication.socketpool_connect_count", 10);
        return;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unknown exception\n");
    }
    std::fprintf(stderr, "读取配置文件失败，配置信息使用默认值...\n");
    s = ClientSettings{};
}

const ClientSettings& GetClientSettings() { return Settings(); }

std::wstring GetDataLibraryPath() { return vemo::text::FormatW(L"%s%s\\data", GetSyncPath().c_str(), L"vunlibrary"); }

std::wstring GetDataSrvFolder() { return vemo::text::FormatW(L"%s\\lumio\\", GetDataLibraryPath().c_str()); }

}  // namespace switchboard
