#include "Code/VemoLumio/Neighbours/Inspector.h"

#include "Common/Log/CxLog.h"

std::shared_ptr<IProperty> IProperty::NewObj() {
    CXLOG_MSG(L"the property dialogs are not in this program");
    return nullptr;
}
