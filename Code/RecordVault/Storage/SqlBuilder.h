#pragma once
// One SQL statement under construction: insert (with an optional ON DUPLICATE KEY UPDATE
// list), update, delete or select. Names are the program's own literals and values are Sql
// pieces (Sql::Text escapes a text for the connection), so nothing unescaped can be added.

#include <vector>

#include "Code/RecordVault/Storage/Sql.h"

class CSqlBuilder {
public:
    enum { kInsert = 0, kUpdate = 1, kDelete = 2, kSelect = 3 };

    CSqlBuilder(const Sql& table, int kind, int mask = -1);
    ~CSqlBuilder();

    // Taken when the name is not empty and `bits` is -1 or lies within the builder's mask.
    void AddColumn(const Sql& name, const Sql& value, int bits = -1);
    void AddColumn(const Sql& name, int value, int bits = -1);
    void AddCondition(const Sql& name, const Sql& value);
    void AddCondition(const Sql& name, int value);
    void AddSelectColumn(const Sql& name);

    // Empties both lists and starts another statement; the mask stays.
    void Reset(const Sql& table, int kind);

    Sql JoinConditions(const Sql& separator) const;
    // The statement; empty when it has no columns (a delete needs none).
    Sql ToSql() const;

private:
    struct Item {
        Sql value;
        Sql name;
    };
    std::vector<Item> m_columns;
    std::vector<Item> m_conditions;
    Sql m_table;
    int m_kind;
    int m_mask;
};
