#include "Code/PaperKit/PaneText.h"

#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Locale.h"

namespace paperkit {

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && vemo::text::ToLowerChar(a[i]) != vemo::text::ToLowerChar(b[i])) return false;
    return true;
}

std::wstring CurrentUser() { return ZySysUser::Instance().GetUser(); }

}  // namespace paperkit
