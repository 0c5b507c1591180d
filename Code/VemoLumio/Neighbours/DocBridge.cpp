/*
 * Keeps one process-wide maker in a function-local static: SetMaker swaps it and hands back the
 * old one, NewObj calls it or logs and returns null.
 */
#include "Code/VemoLumio/Neighbours/DocBridge.h"

#include <utility>

#include "Common/Log/CxLog.h"

namespace {

IDocBridge::Maker& CurrentMaker() {
    static IDocBridge::Maker maker;
    return maker;
}

}  // namespace

IDocBridge::Maker IDocBridge::SetMaker(Maker maker) { return std::exchange(CurrentMaker(), std::move(maker)); }

std::shared_ptr<IDocBridge> IDocBridge::NewObj() {
    if (const Maker& maker = CurrentMaker()) return maker();
    CXLOG_MSG(L"the report worker's bridge is not in this program");
    return nullptr;
}
