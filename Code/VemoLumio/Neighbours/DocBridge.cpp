#include "Code/VemoLumio/Neighbours/DocBridge.h"

#include "Common/Log/CxLog.h"

std::shared_ptr<IDocBridge> IDocBridge::NewObj() {
    CXLOG_MSG(L"the report worker's bridge is not in this program");
    return nullptr;
}
