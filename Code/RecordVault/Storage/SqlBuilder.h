#pragma once
// One SQL statement under construction: insert (with an optional ON DUPLICATE KEY UPDATE
// list), update, delete or select. The builder only formats: names and values are written as
// given, so text values are escaped (DBClient::EscapeString) before they are added.

#include <string>
#include <vector>

class CSqlBuilder {
public:
    enum { kInsert = 0, kUpdate = 1, kDelete = 2, kSelect = 3 };

    CSqlBuilder(const std::wstring& table, int kind, int mask = -1);
    ~CSqlBuilder();

    // Taken when the name is not empty and `bits` is -1 or lies within the builder's mask.
    void AddColumn(const std::wstring& name, const std::wstring& value, int bits = -1, int quoted = 1);
    void AddColumn(const std::wstring& name, int value, int bits = -1, int quoted = 0);
    void AddCondition(const std::wstring& name, const std::wstring& value, int quoted = 1);
    void AddCondition(const std::wstring& name, int value, int quoted = 0);
    void AddSelectColumn(const std::wstring& name);

    // Empties both lists and starts another statement; the mask stays.
    void Reset(const std::wstring& table, int kind);

    std::wstring JoinConditions(const std::wstring& separator) const;
    std::wstring ToSql() const;

private:
    struct Item {
        int quoted;
        std::wstring value;
        std::wstring name;
    };
    std::vector<Item> m_columns;
    std::vector<Item> m_conditions;
    std::wstring m_table;
    int m_kind;
    int m_mask;
};
