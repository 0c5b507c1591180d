/*
 * Reads the database settings from an ini file into one object the process shares, then has a
 * plain password in that file replaced by its sealed form. ReadDbSettings runs the sequence: it
 * claims the one read, builds the path, calls LoadDbSettingsFile and, only when that succeeds,
 * SealDbPassword. Code that asks GetDbSettings earlier sees empty texts and zeros.
 */
#include "Code/RecordVault/Storage/DbSettings.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <atomic>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

#include "Code/RecordVault/Storage/StoragePaths.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/Error.h"
#include "Platform/System/Ini.h"
#include "Platform/Text/Unicode.h"

namespace {

std::atomic<bool> g_settingsRead{false};

void SetDefaults(SDbSettings& s) {
    s.sIp = kDefaultDbIp;
    s.nPort = kDefaultDbPort;
    s.sUser = kDefaultDbUser;
    s.sPassword = kDefaultDbPassword;
    s.sDbName = kDefaultDbName;
    s.nConCount = kDefaultDbConCount;
    s.nSocketPoolConnectCount = kDefaultSocketPoolConnectCount;
}

// A missing key and a text that does not convert both leave v empty, so both end in def: a port of
// "abc" gives 3306.
int IntOr(const boost::property_tree::ptree& pt, const char* key, int def) {
    std::optional<int> v;
    try {
        auto o = pt.get_optional<int>(key);
        if (o) v = *o;
    } catch (const std::exception& e) {
        std::cerr << key << ": " << e.what() << std::endl;  // not a number: the default holds
    }
    return v ? *v : def;
}

// Only a missing key takes the default. A key with nothing after it counts as present: "ip=" gives
// an empty address, not "localhost".
std::string TextOr(const boost::property_tree::ptree& pt, const char* key, const char* def) {
    auto o = pt.get_optional<std::string>(key);
    return o ? *o : std::string(def);
}

}  // namespace

SDbSettings& GetDbSettings() {
    static SDbSettings settings;
    return settings;
}

bool LoadDbSettingsFile(const std::string& path, SDbSettings& out) {
    try {
        boost::property_tree::ptree pt;
        boost::property_tree::ini_parser::read_ini(path, pt);
        out.nPort = IntOr(pt, "database.port", kDefaultDbPort);
        out.sIp = TextOr(pt, "database.ip", kDefaultDbIp);
        out.sUser = TextOr(pt, "database.user", kDefaultDbUser);
        out.sPassword = TextOr(pt, "database.password", kDefaultDbPassword);
        out.sDbName = TextOr(pt, "database.dbname", kDefaultDbName);
        out.nConCount = IntOr(pt, "database.concount", kDefaultDbConCount);
        // The section name is matched as spelled here; ini files that spell it otherwise get the
        // default of 10.
        out.nSocketPoolConnectCount =
            IntOr(pt, "conmmunication.socketpool_connect_count", kDefaultSocketPoolConnectCount);
        return true;
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    } catch (...) {
        std::cerr << "Unknown exception" << std::endl;
    }
    std::cerr << "读取配置文件失败，配置信息使用默认值..." << std::endl;
    SetDefaults(out);
    return false;
}

void SealDbPassword(const std::string& path, SDbSettings& settings) {
    const std::wstring file = vemo::text::Utf8ToWide(path);
    const std::wstring stored = vemo::text::Utf8ToWide(settings.sPassword);
    if (stored.empty()) return;
    if (IsProtectedPasswordText(stored)) {
        const std::wstring password = UnprotectPasswordText(stored);
        if (password.empty())
            CXLOG_ERR(L"database.password of %s was sealed by another account or root: write it there again as "
                      L"it is, for this account to seal it",
                      file.c_str());
        // Assigned even when empty, so that the sealed text itself is never used as the password.
        settings.sPassword = vemo::text::WideToUtf8(password);
        return;
    }
    const std::wstring sealed = ProtectPasswordText(stored);
    // The empty check comes first, so that an empty result of the sealing never replaces the
    // password in the file. settings keeps the readable password either way.
    if (sealed.empty() || !WritePrivateProfileStringW(L"database", L"password", sealed.c_str(), file.c_str()))
        CXLOG_WARN(L"database.password stands in %s as it was written: this account cannot seal it there (%lu)",
                   file.c_str(), static_cast<unsigned long>(GetLastError()));
}

void ReadDbSettings(const char* fileName) {
    // Test and set are one step, so of two threads only one goes on. The flag is set before the
    // file is read: after a failed read a second call does not try again.
    if (g_settingsRead.exchange(true)) {
        std::cerr << "[警告]：**** 试图重复进行配置信息初始化操作 ****" << std::endl;
        return;
    }
    std::string path = ProgramFolderAnsi() + (fileName ? fileName : "");
    std::cout << "[读取配置文件]：" << path << std::endl;
    const std::string native = NativeFilePath(path);
    if (LoadDbSettingsFile(native, GetDbSettings())) SealDbPassword(native, GetDbSettings());
}
