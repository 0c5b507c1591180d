/*
 * Keeps the registry of journal tables named by the configuration. The constructor registers the
 * tables without loading them and links pairs so that a deletion in one is repeated in the other;
 * LoadAll later loads them in the order they were registered. Two locks divide the work: m_lock
 * guards the tables and is held for the whole load, so GetTable on another thread waits for its
 * end, while m_stateLock is held only briefly, so State and WaitLoadStarted can answer during the
 * load.
 */
#include "Code/ManuscriptPost/Data/DbManager.h"

#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Path.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

// A configured file name that stays below the product folder.
bool StaysBelow(const std::string& name) {
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t pos = 0;
    // Checks one path component per round, split at either slash. "a/../b" is refused at its
    // second component, while "a..b" passes because only a component that is exactly ".." counts.
    while (pos <= name.size()) {
        size_t end = name.find_first_of("\\/", pos);
        if (end == std::string::npos) end = name.size();
        if (name.compare(pos, end - pos, "..") == 0 && end - pos == 2) return false;
        pos = end + 1;
    }
    return true;
}

}  // namespace

CDbManager& CDbManager::Instance() {
    static CDbManager instance(CGlobalConfig::Instance());
    return instance;
}

CDbManager::CDbManager(const CGlobalConfig& config) : m_product(config.ProductFolder()) {
    config.EnumDatabaseTables([this](const std::string& id, const std::string& file, const std::string& table,
                                     const std::string& create, const std::string& select) {
        AddTable(id, file, table, create, select);
    });
    // Relations come after the tables, because AddDelRelation drops a pair when either id is not
    // registered yet.
    config.EnumDelRelations([this](const std::string& a, const std::string& b) { AddDelRelation(a, b); });
}

void CDbManager::AddTable(const std::string& id, const std::string& fileName, const std::string& tableName,
                          const std::string& createSql, const std::string& selectSql) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (id.empty()) {  // no caller could name it
        ::CxLog::WriteTextNoThrow(L"DbManager", L"CDbManager::AddTable", __LINE__, CXLOG_LEVEL_ERROR,
                                (L"数据库表没有标识，未加载: " + vemo::text::AnsiToWide(fileName)).c_str());
        return;
    }
    if (m_tables.count(id)) return;
    std::string path;
    if (StaysBelow(fileName)) {
        // The name is appended without a separator, so m_product has to end in one. A refused name
        // leaves path empty, yet the table is still registered and GetTable finds it.
        path = vemo::platform::NativePath(vemo::text::AnsiToWide(vemo::text::WideToAnsi(m_product) + fileName));
    } else {
        ::CxLog::WriteTextNoThrow(L"DbManager", L"CDbManager::AddTable", __LINE__, CXLOG_LEVEL_ERROR,
                                (L"数据库文件不在产品目录下: " + vemo::text::AnsiToWide(fileName)).c_str());
    }
    auto table = std::make_shared<CDBTableData>(path, tableName, 0);
    table->SetCreateSql(createSql);
    table->SetTableId(id);
    table->SetSelectSql(selectSql);
    m_tables[id] = table;
    m_order.push_back(id);
}

void CDbManager::AddDelRelation(const std::string& db1, const std::string& db2) {
    auto a = GetTable(db1), b = GetTable(db2);
    if (!a || !b) return;
    // The slot holds the target weakly, so a relation does not keep a table alive, even when two
    // tables point at each other.
    std::weak_ptr<CDBTableData> target = b;
    m_relations.emplace_back(a->SigDeleted.connect([target](const std::string& key) {
        if (auto t = target.lock()) t->DeleteByKey(key);
    }));
}

void CDbManager::LoadAll() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    {
        std::lock_guard<std::mutex> s(m_stateLock);
        m_state = 0;
    }
    m_stateChanged.notify_all();
    for (const auto& id : m_order) {
        // The result of Load is not kept: state 1 means that each table has had its turn, not that
        // each one loaded.
        m_tables[id]->Load();
    }
    {
        std::lock_guard<std::mutex> s(m_stateLock);
        m_state = 1;
    }
    m_stateChanged.notify_all();
}

std::shared_ptr<CDBTableData> CDbManager::GetTable(const std::string& id) {
    if (id.empty()) return nullptr;
    std::lock_guard<std::recursive_mutex> g(m_lock);
    auto it = m_tables.find(id);
    return it == m_tables.end() ? nullptr : it->second;
}

int CDbManager::State() {
    std::lock_guard<std::mutex> s(m_stateLock);
    return m_state;
}

void CDbManager::WaitLoaded() {
    std::unique_lock<std::mutex> s(m_stateLock);
    m_stateChanged.wait(s, [this] { return m_state == 1; });
}

void CDbManager::WaitLoadStarted() {
    std::unique_lock<std::mutex> s(m_stateLock);
    m_stateChanged.wait(s, [this] { return m_state != -1; });
}

std::vector<std::string> CDbManager::Ids() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_order;
}
