#pragma once
// The named constants skin values may use instead of numbers: the engine's event, draw-state
// and alignment names and a fixed selection of the platform's text-format, cursor, icon,
// edit-style, text-host and pen-style names (129 in all). Names are upper case and compared
// exactly; callers that accept any case upper-case the text first.

#include <map>
#include <string>

#include "Header/PaneWorks/PaneWorksExport.h"

namespace Oru {

class PANEWORKS_API CNamedConstTable {
public:
    // Built on first use.
    static CNamedConstTable& Instance();
    // The value of exactly that name, or -1.
    int Lookup(const std::wstring& name) const;
    size_t Size() const { return m_values.size(); }
    const std::map<std::wstring, int>& Values() const { return m_values; }

private:
    CNamedConstTable();
    std::map<std::wstring, int> m_values;
};

}  // namespace Oru
