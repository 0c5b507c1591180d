// Skin descriptions as a host loads them (the text decoded as the loader decodes a file, then
// read by the resource manager), every window built and a new instance of it made and laid
// out: refused or loaded within the load's allowance of controls, never a crash.
#include <string>

#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/UIWindow.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Charset.h"
#include "tests/fuzz/FuzzTarget.h"

using namespace Oru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::wstring text;
    const std::string charset = vemo::xml::DeclaredEncoding(bytes.substr(0, 256));
    if (charset.empty() || !vemo::xml::DecodeCharset(bytes, charset, text)) text = vemo::text::Utf8ToWide(bytes);
    CUIResMgr mgr;
    if (!mgr.InitFromDOC(text, nullptr)) return 0;
    for (const auto& [id, window] : mgr.Windows()) {
        std::shared_ptr<IUIWindow> copy = mgr.GetWindow(id, nullptr, TRUE);
        if (auto* w = dynamic_cast<CUIWindow*>(copy.get())) {
            RECT area{0, 0, 640, 480};
            w->LayoutChildRects(&area);
        }
    }
    return 0;
}
