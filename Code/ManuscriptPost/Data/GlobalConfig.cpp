#include "Code/ManuscriptPost/Data/GlobalConfig.h"

#include <climits>
#include <cwchar>
#include <filesystem>
#include <map>

#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

// _wtoi: leading blanks, a sign and digits; a missing attribute reads as 0; out of range clamps.
int ToInt(const std::wstring& text) {
    long long v = std::wcstoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string Narrow(const std::wstring& text) { return vemo::text::WideToAnsi(text); }

void LogMessage(const wchar_t* function, const wchar_t* text) {
    ::CxLog::WriteTextNoThrow(L"GlobalConfig", function, __LINE__, CXLOG_LEVEL_MESSAGE, text);
}

}  // namespace

CGlobalConfig& CGlobalConfig::Instance() {
    CxLog::Instance();
    static CGlobalConfig instance(GetProductDocumentsPathW());
    return instance;
}

CGlobalConfig::CGlobalConfig(const std::wstring& productFolder) : m_product(productFolder) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    CxLog::Instance().SetOutputPrefix(m_product + L"Log\\kqt_");
    vemo::manuscript::RunStartupUpdate(m_product);
    Read();
    CMarkup user;
    if (user.Load(m_product + L"user.xml") && user.FindElem(L"root")) {
        user.IntoElem();
        if (user.FindElem(L"NotifyWritting")) m_nNotifyWritting = ToInt(user.GetAttrib(L"check"));
    }
    CxLog::Instance().SetLevel(m_logLevel, m_showFuncName);
    LogMessage(L"CGlobalConfig::CGlobalConfig", L"程序启动");
}

void CGlobalConfig::Read() {
    if (!m_doc.Load(m_product + L"config.xml")) {
        MessageBoxW(nullptr, L"配置文件加载失败", L"提示", MB_ICONINFORMATION);
        return;
    }
    CMarkup& x = m_doc;
    x.ResetPos();
    if (!x.FindElem(L"root")) return;
    x.IntoElem();
    auto section = [&](const wchar_t* name) {
        x.ResetMainPos();
        return x.FindElem(name);
    };
    if (section(L"UpdateCfgUrl")) {
        m_updateCfgUrl = Narrow(x.GetAttrib(L"filepath"));
        m_checkState = ToInt(x.GetAttrib(L"checkState"));
    }
    if (section(L"downloadUrl")) {
        m_downloadUrl = Narrow(x.GetAttrib(L"root"));
        m_downloadTimeout = ToInt(x.GetAttrib(L"timeout"));
        if (m_downloadTimeout == 0) m_downloadTimeout = 5000;
    }
    if (section(L"log")) {
        m_logLevel = ToInt(x.GetAttrib(L"minLevel"));
        m_showFuncName = ToInt(x.GetAttrib(L"bShowFuncName")) != 0;
    }
    if (section(L"defaultStyle")) m_defaultStyle = Narrow(x.GetAttrib(L"name"));
    auto children = [&](const wchar_t* parent, const wchar_t* child, const auto& each) {
        if (!section(parent)) return;
        x.IntoElem();
        while (x.FindElem(child)) each();
        x.OutOfElem();
    };
    children(L"windows", L"window", [&] {
        m_windows.push_back({x.GetAttrib(L"id"), x.GetAttrib(L"firstFocus"), x.GetAttrib(L"filename"),
                             ToInt(x.GetAttrib(L"type"))});
    });
    children(L"tables", L"table", [&] {
        Table t;
        t.id = Narrow(x.GetAttrib(L"id"));
        t.db1 = Narrow(x.GetAttrib(L"db1"));
        t.db2 = Narrow(x.GetAttrib(L"db2"));
        t.fillType = ToInt(x.GetAttrib(L"fillType"));
        t.rowFile = x.GetAttrib(L"rowFile");
        t.styleSaveType = ToInt(x.GetAttrib(L"styleSaveType"));
        t.defaultSort = Narrow(x.GetAttrib(L"defaultSort"));
        m_tables.push_back(std::move(t));
    });
    std::map<std::string, std::string> sqls;
    children(L"sqls", L"sql", [&] { sqls[Narrow(x.GetAttrib(L"id"))] = Narrow(x.GetData()); });
    auto sql = [&](const std::wstring& id) {
        auto it = sqls.find(Narrow(id));
        return it == sqls.end() ? std::string() : it->second;
    };
    children(L"DatabaseTables", L"DatabaseTable", [&] {
        m_dbTables.push_back({Narrow(x.GetAttrib(L"id")), Narrow(x.GetAttrib(L"filename")),
                              Narrow(x.GetAttrib(L"tablename")), sql(x.GetAttrib(L"sqlCreate")),
                              sql(x.GetAttrib(L"sqlSelect"))});
    });
    children(L"DbDelRelations", L"DbDelRelation", [&] {
        m_delRelations.emplace_back(Narrow(x.GetAttrib(L"db1")), Narrow(x.GetAttrib(L"db2")));
    });
}

void CGlobalConfig::SaveUserSettings() const {
    CMarkup user;
    user.AddElem(L"root");
    user.IntoElem();
    user.AddElem(L"NotifyWritting");
    user.SetAttrib(L"check", m_nNotifyWritting);
    user.Save(m_product + L"user.xml");
}

CGlobalConfig::~CGlobalConfig() {
    LogMessage(L"CGlobalConfig::~CGlobalConfig", L"程序退出");
    SaveUserSettings();
    std::error_code ec;
    for (const wchar_t* folder : {L"unzip\\", L"download\\"}) {
        std::wstring path = m_product + folder;
        if (std::filesystem::is_directory(vemo::platform::NativePath(path), ec))
            vemo::manuscript::RemoveEmptySubfoldersW(path);
    }
}

void CGlobalConfig::EnumWindows(const std::function<void(const std::wstring&, const std::wstring&,
                                                         const std::wstring&, int)>& fn) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!fn) return;
    for (const auto& w : m_windows) fn(w.id, w.firstFocus, w.filename, w.type);
}

void CGlobalConfig::EnumTables(const std::function<void(const std::string&, const std::string&, const std::string&,
                                                        int, int, const std::wstring&, const std::string&)>& fn) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!fn) return;
    for (const auto& t : m_tables) fn(t.id, t.db1, t.db2, t.styleSaveType, t.fillType, t.rowFile, t.defaultSort);
}

void CGlobalConfig::EnumDatabaseTables(const std::function<void(const std::string&, const std::string&,
                                                                const std::string&, const std::string&,
                                                                const std::string&)>& fn) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!fn) return;
    for (const auto& t : m_dbTables) fn(t.id, t.filename, t.tablename, t.createSql, t.selectSql);
}

void CGlobalConfig::EnumDelRelations(const std::function<void(const std::string&, const std::string&)>& fn) const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (!fn) return;
    for (const auto& [a, b] : m_delRelations) fn(a, b);
}

std::string CGlobalConfig::GetUpdateCfgUrl() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_updateCfgUrl;
}

std::string CGlobalConfig::GetDownloadUrl() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_downloadUrl;
}

std::string CGlobalConfig::GetDefaultStyle() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_defaultStyle;
}

int CGlobalConfig::GetDownloadTimeout() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_downloadTimeout;
}

int CGlobalConfig::GetLogLevel() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_logLevel;
}

bool CGlobalConfig::GetShowFunctionName() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_showFuncName;
}

int CGlobalConfig::GetCheckState() const {
    std::lock_guard<std::recursive_mutex> g(m_checkLock);
    return m_checkState;
}

void CGlobalConfig::SetCheckState(int state) {
    std::lock_guard<std::recursive_mutex> g(m_checkLock);
    m_checkState = state;
    if (m_checkListener) m_checkListener(state);
}

void CGlobalConfig::SetCheckStateListener(std::function<void(int)> listener) {
    std::lock_guard<std::recursive_mutex> g(m_checkLock);
    m_checkListener = std::move(listener);
}
