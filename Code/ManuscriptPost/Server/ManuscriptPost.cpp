// ManuscriptPost: the submission service, a local server of the class
// "ManuscriptPost.PaperSubmitObj". "-RegServer", "-UnregServer", "-RegServerPerUser" and
// "-UnregServerPerUser" (with "-" or "/", in any case) write or remove its registration and
// end with the result; otherwise (started by the activation for a client) it serves its class
// on the main thread until the last object is released, then ends a second later.

#include <chrono>
#include <thread>

#include "Platform/Window/AtlExeModule.h"

namespace {

constexpr wchar_t kAppId[] = L"{D0A808A0-6211-4E47-A58D-F98956478AC6}";

class CManuscriptPostModule : public CAtlExeModuleT<CManuscriptPostModule> {
public:
    DECLARE_REGISTRY_APPID_RESOURCEID(102, kAppId)
    HRESULT AddCommonRGSReplacements(IRegistrarBase* registrar) override {
        return registrar->AddReplacement(L"APPID", kAppId);
    }
    HRESULT PostMessageLoop() {
        const HRESULT hr = CAtlExeModuleT<CManuscriptPostModule>::PostMessageLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return hr;
    }
};
CManuscriptPostModule _AtlModule;

}  // namespace

int main() { return _AtlModule.WinMain(SW_SHOWNORMAL); }
