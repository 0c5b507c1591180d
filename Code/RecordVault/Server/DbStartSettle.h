#pragma once
// The start strategies of the database: creation from nothing, the upgrade through a new data
// folder and the two-phase repair of a folder that lost table definitions; the last two carry
// every table's tablespace file over from the folder moved aside.

#include <functional>
#include <string>
#include <vector>

class IDbStartSettle {
public:
    IDbStartSettle(int marked, int version) : m_bMarked(marked), m_nVersion(version) {}
    virtual ~IDbStartSettle() = default;
    virtual int MarkStart() = 0;
    virtual int Settle() = 0;
    virtual int UnmarkStart() = 0;

protected:
    int ImportOneTableIdb(const std::wstring& src, const std::wstring& dst, const std::wstring& table);
    int ImportTablesIdb(const std::wstring& src, const std::wstring& dst, const std::vector<std::wstring>& tables);
    int DropDbVersionTable();
    int SaveCreateTableSql(std::wstring& literaInfo, std::wstring& readerInfo);
    void LoadCreateTableSql(std::wstring& literaInfo, std::wstring& readerInfo);
    int MarkImportEquivocalTable();
    int UnmarkImportEquivocalTable();
    std::wstring GetCreateTableSql(const std::wstring& table);

    int m_bMarked;
    int m_nVersion;
};

class CMysqlDbCreate : public IDbStartSettle {
public:
    CMysqlDbCreate(int marked, int version) : IDbStartSettle(marked, version) {}
    int MarkStart() override;
    int Settle() override;
    int UnmarkStart() override;
};

class CMysqlDbRecover : public IDbStartSettle {
public:
    CMysqlDbRecover(int version, int marked, const std::wstring& oldPath)
        : IDbStartSettle(marked, version), m_strOldDbPath(oldPath) {}
    int MarkStart() override;
    int Settle() override;
    int UnmarkStart() override;

private:
    int CheckOrReimportEquivocalTables(const std::wstring& src, const std::wstring& dst);
    bool SaveRenamePath(const std::wstring& path);

    std::wstring m_strOldDbPath;
};

class CMysqlDbUpdate : public IDbStartSettle {
public:
    CMysqlDbUpdate(int version, int marked, const std::wstring& oldPath)
        : IDbStartSettle(marked, version), m_strOldDbPath(oldPath) {}
    int MarkStart() override;
    int Settle() override;
    int UnmarkStart() override;

private:
    // Gives each listed table the definition saved from the old database where it differs.
    int ReCreateEquivocalTable(const std::vector<std::wstring>& tables);
    int AdjustTableStruct();
    bool SaveRenamePath(const std::wstring& path);

    std::wstring m_strOldDbPath;
    int m_bLiteraInfoRecreated = 0;
    int m_bReaderInfoRecreated = 0;
};

// Runs `work` on a thread of its own (statements run several times slower on the thread that
// started the embedded server) and answers its result; -1 when no thread could be had.
int RunOnDbThread(const std::function<int()>& work);

// Opens the connection pool with the configured count (0 success).
int OpenConnectPool();

// Writes every changed page of the embedded server to its files (a folder the server has just
// made cannot be recovered after a kill until its pages were first written).
void WriteChangedPages();
