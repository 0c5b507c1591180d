#pragma once
// CDbManager: the journal tables of the configuration by id, loaded once at start-up.
//
// Contract:
//  - Built from CGlobalConfig's database tables and deletion relations (every table exists
//    before any relation); the first declaration of an id wins.
//  - A table's file lies below the product folder: a file name that leaves it (a ".." part,
//    an absolute path, a drive) is logged and the table stays empty.
//  - State -1 (registered) -> 0 (loading) -> 1 (loaded). LoadAll holds the lock for the whole
//    load, so GetTable during the load waits for it.
//  - A relation A -> B: every row deleted from A deletes B's row of the same key, on the same
//    thread, inside A's open transaction level.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Code/ManuscriptPost/Data/DBTableData.h"

class CGlobalConfig;

class CDbManager {
public:
    static CDbManager& Instance();
    // A registry over a given configuration (Instance() uses CGlobalConfig::Instance()).
    explicit CDbManager(const CGlobalConfig& config);

    void AddTable(const std::string& id, const std::string& fileName, const std::string& tableName,
                  const std::string& createSql, const std::string& selectSql);
    void AddDelRelation(const std::string& db1, const std::string& db2);
    void LoadAll();
    std::shared_ptr<CDBTableData> GetTable(const std::string& id);
    int State();
    // Blocks until the state is 1; until it is no longer -1.
    void WaitLoaded();
    void WaitLoadStarted();
    // The registered ids in registration order.
    std::vector<std::string> Ids();

private:
    std::wstring m_product;
    std::recursive_mutex m_lock;
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    int m_state = -1;
    std::unordered_map<std::string, std::shared_ptr<CDBTableData>> m_tables;
    std::vector<std::string> m_order;
    std::vector<boost::signals2::scoped_connection> m_relations;
};
