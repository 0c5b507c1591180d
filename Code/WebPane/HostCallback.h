#pragma once
// The host's one callback object (webpane_dll::ICallback) and the calls into it.
//
// Contract: Set and Detach may run on any thread; a call made through Use holds the callback
// until it returns, and Detach waits until every such call on another thread has left it (a
// call on the detaching thread itself, which is the one detaching from inside a callback, is
// not waited for). After Detach returns, the object it handed back is not called again.

#include <functional>

#include "Header/WebPane/IWebPane.h"

namespace webpane {

void SetHostCallback(webpane_dll::ICallback* callback);
webpane_dll::ICallback* DetachHostCallback();
// Runs `call` with the callback; false (and nothing runs) when none is set.
bool UseHostCallback(const std::function<void(webpane_dll::ICallback&)>& call);

}  // namespace webpane
