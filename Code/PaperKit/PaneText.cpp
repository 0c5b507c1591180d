#include "Code/PaperKit/PaneText.h"

#include "Header/Switchboard/ZySysUser.h"

namespace paperkit {

std::wstring CurrentUser() { return ZySysUser::Instance().GetUser(); }

}  // namespace paperkit
