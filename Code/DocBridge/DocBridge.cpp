// IDocBridge and its implementation, the skin factory of the library and its registered
// message.
#include <mutex>

#include "Code/DocBridge/ProgressDlg.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Platform/Windows.h"

namespace {

class CDocBridge final : public IDocBridge {
public:
    int Execute(const std::wstring& unit, EWordOperaType operation, const std::wstring& text,
                const std::wstring& caption) override {
        CProgressDlg dialog(unit, operation, text, caption);
        dialog.GetPipeName();
        dialog.DoModal(GetActiveWindow());
        return dialog.Result();
    }
};

// Registered when the library is loaded; nothing here handles it.
const UINT g_dataServerStart = RegisterWindowMessageW(L"WMU_DATASRV_START");

}  // namespace

namespace docbridge {

std::shared_ptr<Oru::IUIFactory> SkinFactory() {
    static std::mutex lock;
    static std::shared_ptr<Oru::IUIFactory> factory;
    std::lock_guard<std::mutex> g(lock);
    if (!factory) {
        factory = Oru::IUIFactory::NewUIFactory(0);
        if (factory) factory->SetSkinFile(L"QRVUIDes.xml");
    }
    return factory;
}

}  // namespace docbridge

IDocBridge::IDocBridge() = default;
IDocBridge::IDocBridge(const IDocBridge&) {}
IDocBridge::~IDocBridge() = default;
IDocBridge& IDocBridge::operator=(const IDocBridge&) { return *this; }

std::shared_ptr<IDocBridge> IDocBridge::NewObj() { return std::make_shared<CDocBridge>(); }
