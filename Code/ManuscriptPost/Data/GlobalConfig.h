#pragma once
// CGlobalConfig: the submission service's configuration, built once per process.
//
// Contract:
//  - Building it sets the log prefix (product folder + "Log\kqt_"), runs the start-up file
//    update (StartupUpdate.h), reads "config.xml" and "user.xml" of the product folder and
//    then gives the logger the configured level. A missing or malformed "config.xml" shows
//    the box "配置文件加载失败" and leaves every default.
//  - Destroying it writes "user.xml" (the writing-notice flag) and removes the empty
//    sub-folders of "unzip\" and "download\".
//  - Getters and enumerations hold the configuration lock (re-entrant; a callback runs with
//    it held); the check state has a lock of its own. The writing-notice flag belongs to the
//    user-interface thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Xml/Markup.h"

class CGlobalConfig {
public:
    struct Window {
        std::wstring id, firstFocus, filename;
        int type = 0;
    };
    struct Table {
        std::string id, db1, db2;
        int fillType = 0;
        std::wstring rowFile;
        int styleSaveType = 0;
        std::string defaultSort;
    };
    struct DatabaseTable {
        std::string id, filename, tablename, createSql, selectSql;
    };

    // The process-wide object (built on first use, from any thread).
    static CGlobalConfig& Instance();

    // Builds a configuration over a given product folder (ends with "\"); Instance() uses
    // GetProductDocumentsPathW().
    explicit CGlobalConfig(const std::wstring& productFolder);
    ~CGlobalConfig();
    CGlobalConfig(const CGlobalConfig&) = delete;
    CGlobalConfig& operator=(const CGlobalConfig&) = delete;

    void EnumWindows(const std::function<void(const std::wstring& id, const std::wstring& firstFocus,
                                              const std::wstring& filename, int type)>& fn) const;
    void EnumTables(const std::function<void(const std::string& id, const std::string& db1, const std::string& db2,
                                             int styleSaveType, int fillType, const std::wstring& rowFile,
                                             const std::string& defaultSort)>& fn) const;
    void EnumDatabaseTables(const std::function<void(const std::string& id, const std::string& filename,
                                                     const std::string& tablename, const std::string& createSql,
                                                     const std::string& selectSql)>& fn) const;
    void EnumDelRelations(const std::function<void(const std::string& db1, const std::string& db2)>& fn) const;

    std::string GetUpdateCfgUrl() const;
    std::string GetDownloadUrl() const;
    std::string GetDefaultStyle() const;
    int GetDownloadTimeout() const;
    int GetLogLevel() const;
    bool GetShowFunctionName() const;
    int GetCheckState() const;
    void SetCheckState(int state);
    // Hears every state set from now on, under the state's lock (the probe prints them).
    void SetCheckStateListener(std::function<void(int)> listener);
    const std::wstring& ProductFolder() const { return m_product; }

    // Writes "user.xml" (the writing-notice flag) now.
    void SaveUserSettings() const;

    // 1: the submission dialog shows its notice before a writing template opens.
    int m_nNotifyWritting = 1;

private:
    void Read();

    std::wstring m_product;
    std::vector<Window> m_windows;
    std::vector<Table> m_tables;
    std::vector<DatabaseTable> m_dbTables;
    std::vector<std::pair<std::string, std::string>> m_delRelations;
    std::string m_downloadUrl;
    std::string m_updateCfgUrl;
    std::string m_defaultStyle;
    int m_checkState = 1;
    int m_downloadTimeout = 5000;
    int m_logLevel = 5;
    bool m_showFuncName = true;
    mutable std::recursive_mutex m_lock;
    mutable std::recursive_mutex m_checkLock;
    std::function<void(int)> m_checkListener;
    CMarkup m_doc;
};
