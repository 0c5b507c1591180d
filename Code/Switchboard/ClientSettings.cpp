#include "Code/Switchboard/ClientSettings.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <exception>
#include <vector>

#include "Common/Log/CxLog.h"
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
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"[警告]：**** 试图重复进行配置信息初始化操作 ****");
        return;
    }
    std::wstring dir = vemo::platform::ExecutableDir();
    if (dir.empty() || !vemo::platform::IsPathSeparator(dir.back())) dir += vemo::platform::PreferredSeparator(dir);
    std::string path = vemo::text::WideToAnsi(dir) + (fileName ? fileName : "");
    VEMO_LOG(CXLOG_LEVEL_MESSAGE, L"[读取配置文件]：%s", vemo::text::AnsiToWide(path).c_str());
    ClientSettings& s = Settings();
    try {
        boost::property_tree::ptree pt;
        boost::property_tree::ini_parser::read_ini(vemo::platform::NativePath(vemo::text::AnsiToWide(path)), pt);
        s.nSocketPoolConnectCount = pt.get<int>("conmmunication.socketpool_connect_count", 10);
        return;
    } catch (const std::exception& e) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"%s", vemo::text::AnsiToWide(e.what()).c_str());
    } catch (...) {
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"Unknown exception");
    }
    VEMO_LOG(CXLOG_LEVEL_WARNING, L"读取配置文件失败，配置信息使用默认值...");
    s = ClientSettings{};
}

const ClientSettings& GetClientSettings() { return Settings(); }

std::wstring GetDataLibraryPath() { return vemo::text::FormatW(L"%s%s\\data", GetSyncPath().c_str(), L"vunlibrary"); }

std::wstring GetDataSrvFolder() { return vemo::text::FormatW(L"%s\\lumio\\", GetDataLibraryPath().c_str()); }

}  // namespace switchboard
