#include "Code/RecordVault/Storage/SqlBuilder.h"

CSqlBuilder::CSqlBuilder(const std::wstring& table, int kind, int mask)
    : m_table(table), m_kind(kind), m_mask(mask) {}

CSqlBuilder::~CSqlBuilder() = default;

void CSqlBuilder::AddColumn(const std::wstring& name, const std::wstring& value, int bits, int quoted) {
    if (name.empty()) return;
    if (bits != -1 && (bits & m_mask) != bits) return;
    m_columns.push_back({quoted, value, name});
}

void CSqlBuilder::AddColumn(const std::wstring& name, int value, int bits, int quoted) {
    AddColumn(name, std::to_wstring(value), bits, quoted);
}

void CSqlBuilder::AddCondition(const std::wstring& name, const std::wstring& value, int quoted) {
    if (name.empty()) return;
    m_conditions.push_back({quoted, value, name});
}

void CSqlBuilder::AddCondition(const std::wstring& name, int value, int quoted) {
    AddCondition(name, std::to_wstring(value), quoted);
}

void CSqlBuilder::AddSelectColumn(const std::wstring& name) {
    if (name.empty()) return;
    m_columns.push_back({1, L"", name});
}

void CSqlBuilder::Reset(const std::wstring& table, int kind) {
    m_columns.clear();
    m_conditions.clear();
    m_table = table;
    m_kind = kind;
}

std::wstring CSqlBuilder::JoinConditions(const std::wstring& separator) const {
    std::wstring out;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const Item& c = m_conditions[i];
        if (i) out += separator;
        out += c.name;
        out += L"=";
        if (c.quoted) out += L"'";
        out += c.value;
        if (c.quoted) out += L"'";
    }
    return out;
}

std::wstring CSqlBuilder::ToSql() const {
    if (m_kind < kInsert || m_kind > kSelect) return L"";
    if (m_columns.empty() && m_kind != kDelete) return L"";
    std::wstring sql;
    switch (m_kind) {
    case kInsert: {
        sql = L"insert into " + m_table + L" (";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L",";
            sql += m_columns[i].name;
        }
        sql += L") values (";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L",";
            if (m_columns[i].quoted) sql += L"'";
            sql += m_columns[i].value;
            if (m_columns[i].quoted) sql += L"'";
        }
        sql += L")";
        std::wstring update = JoinConditions(L" , ");
        if (!update.empty()) sql += L" ON DUPLICATE KEY UPDATE " + update;
        break;
    }
    case kUpdate: {
        std::wstring set;
        for (const Item& c : m_columns) {
            if (c.quoted)
                set += c.name + L"='" + c.value + L"',";
            else
                set += c.name + L"=" + c.value + L",";
        }
        while (!set.empty() && set.back() == L',') set.pop_back();
        sql = L"update " + m_table + L" set " + set + L" where " + JoinConditions(L" and ");
        break;
    }
    case kDelete:
        sql = L"delete from " + m_table + L" where " + JoinConditions(L" and ");
        break;
    case kSelect: {
        sql = L"select ";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            if (i) sql += L", ";
            sql += m_columns[i].name;
        }
        sql += L" from " + m_table + L" where " + JoinConditions(L" and ");
        break;
    }
    }
    return sql;
}
