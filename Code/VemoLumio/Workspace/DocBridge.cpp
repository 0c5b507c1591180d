#include "Code/VemoLumio/Workspace/DocBridge.h"

#include <utility>

namespace vemo::lumio {

namespace {

DocBridgeMaker& CurrentMaker() {
    static DocBridgeMaker maker;
    return maker;
}

}  // namespace

DocBridgeMaker SetDocBridgeMakerForTests(DocBridgeMaker maker) { return std::exchange(CurrentMaker(), std::move(maker)); }

std::shared_ptr<IDocBridge> NewDocBridge() {
    if (const DocBridgeMaker& maker = CurrentMaker()) return maker();
    return IDocBridge::NewObj();
}

}  // namespace vemo::lumio
