// The library's entry: the process's one CDataRecvMiddle between Initialize and the last
// Uninitialize.
#include <atomic>
#include <memory>
#include <mutex>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/ClientSettings.h"
#include "Common/Log/CxLog.h"

namespace {

std::mutex g_initLock;
std::shared_ptr<CDataRecvMiddle> g_instance;
std::atomic<ISwitchboard*> g_interface{nullptr};
int32_t g_useCount = 0;

}  // namespace

ISwitchboard::~ISwitchboard() = default;

int ISwitchboard::Initialize(int kind) {
    std::lock_guard<std::mutex> g(g_initLock);
    // The start lines go to the log: a tool's own output holds only its result.
    VEMO_LOG(CXLOG_LEVEL_MESSAGE, L"Initialize begin..");
    if (g_instance) {
        ++g_useCount;
        return 0;
    }
    switchboard::ReadClientSettings("ZyClient.ini");
    int poolCount = switchboard::GetClientSettings().nSocketPoolConnectCount;
    ++g_useCount;
    auto instance = std::make_shared<CDataRecvMiddle>();
    instance->CreateNoticeWindow();
    if (kind >= 0) instance->SetClientKind(kind);
    if (!instance->IsPoolReady()) {
        VEMO_LOG(CXLOG_LEVEL_MESSAGE, L"call Initialize.InitSockConnectPool.. nSocketPoolConnectCount=%d", poolCount);
        instance->SetPoolSize(poolCount);
    }
    g_interface.store(instance.get());
    g_instance = std::move(instance);
    return 0;
}

ISwitchboard& ISwitchboard::Instance() { return *g_interface.load(); }

void ISwitchboard::Uninitialize() {
    std::shared_ptr<CDataRecvMiddle> last;
    {
        std::lock_guard<std::mutex> g(g_initLock);
        if (--g_useCount > 0) return;
        g_useCount = 0;
        last = std::move(g_instance);
        g_instance.reset();
        g_interface.store(nullptr);
    }
    // Destroyed here, or by the last thread still inside one of its operations.
    last.reset();
}
