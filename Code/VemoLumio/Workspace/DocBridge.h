#pragma once
// The word processor's bridge (libDocBridge, Header/DocBridge/IDocBridge.h) as the workspace
// runs it: the report, the report template, inserting references or notes and showing the word
// processor, each in the bridge's own modal progress window, which also reports its failures.

#include <functional>
#include <memory>

#include "Header/DocBridge/IDocBridge.h"

namespace vemo::lumio {

// A new bridge: IDocBridge::NewObj, or what a test gave to SetDocBridgeMakerForTests.
std::shared_ptr<IDocBridge> NewDocBridge();
// Tests: what NewDocBridge makes (empty: the library's bridge); answers the previous maker.
using DocBridgeMaker = std::function<std::shared_ptr<IDocBridge>()>;
DocBridgeMaker SetDocBridgeMakerForTests(DocBridgeMaker maker);

}  // namespace vemo::lumio
