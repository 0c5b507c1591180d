#pragma once
// The layout of a learning-unit file (".vun") of version 16: each table's declaration, index
// and fixed rows in the order they are made. The main program's writer makes new files from
// it, the unit updater completes older files from it and the unit-file check compares files
// with it, so all three agree on one layout.

#include <string>
#include <string_view>
#include <vector>

// The layout version of the declarations below.
constexpr int VUN_LAYOUT_VERSION = 16;

struct VunTableLayout {
    const char* name;
    const char* creator;  // the operation failures are logged under ("CreateCategoryTable")
    bool skipWhenPresent;  // the writer leaves an existing table alone
    std::vector<const char*> statements;  // declaration, then index and fixed rows
};

// The tables in the order they are created (VersionInfo first).
const std::vector<VunTableLayout>& VunLayout();
// One table of the layout; null for a name that is none.
const VunTableLayout* FindVunTable(std::string_view name);

// The names of the unit file's tables in the order they are created.
const std::vector<std::string>& VunTableNames();
// The columns of a table of the layout in their order (empty for a name that is none).
const std::vector<std::string>& VunTableColumns(const std::string& table);

// 'text' with every apostrophe doubled, between apostrophes: for SQL whose statement holds a
// text in place of a value (everything else is bound).
std::wstring SqlTextLiteral(const std::wstring& text);
