// The ids and names of one build of the add-in (WordLinkX64Lib.h), from the WordLinkIdentity.h
// the build writes into its own include folder. Each build compiles this file for itself; the
// rest of the add-in is compiled once for both (WordLinkAddIn, CMakeLists.txt).

#include "Code/WordLinkX64/WordLinkX64Lib.h"
#include "WordLinkIdentity.h"

const GUID LIBID_AddInLib = WORDLINK_LIBID;
const CLSID CLSID_Connect = WORDLINK_CONNECT;
const IID IID_ICallbackInterface = WORDLINK_CALLBACK;
const CLSID CLSID_TaskpaneControl = WORDLINK_PANE;
const IID IID_ITaskpaneControl = WORDLINK_PANE_INTERFACE;

namespace wordlink::identity {

const wchar_t* const kProgId = WORDLINK_PROGID;
const wchar_t* const kPaneText = WORDLINK_PANE_TEXT;
const wchar_t* const kTracePrefix = WORDLINK_TRACE_PREFIX;

}  // namespace wordlink::identity
