// INetCourier: the exported class and the process-wide client.
#include <atomic>
#include <memory>
#include <mutex>

#include "Code/NetCourier/DataRecvClient.h"

namespace {

// Initialize and Uninitialize are called at start and exit; the lock only keeps a stray
// concurrent call from tearing the singleton.
std::mutex g_singletonLock;
std::shared_ptr<INetCourier> g_client;
std::atomic<INetCourier*> g_instance{nullptr};
int g_initCount = 0;

}  // namespace

INetCourier::INetCourier() = default;
INetCourier::INetCourier(const INetCourier&) {}
INetCourier::~INetCourier() = default;
INetCourier& INetCourier::operator=(const INetCourier&) { return *this; }

int INetCourier::SetTimeOut(uint32_t) { return 0; }

void INetCourier::Initialize() {
    std::lock_guard<std::mutex> g(g_singletonLock);
    if (!g_client) {
        g_client = std::shared_ptr<INetCourier>(new CDataRecvClient());
        g_instance.store(g_client.get());
    }
    ++g_initCount;
}

INetCourier& INetCourier::Instance() { return *g_instance.load(); }

INetCourier* INetCourier::Running() { return g_instance.load(); }

void INetCourier::Uninitialize() {
    std::shared_ptr<INetCourier> last;
    {
        std::lock_guard<std::mutex> g(g_singletonLock);
        if (--g_initCount > 0) return;
        g_instance.store(nullptr);
        last = std::move(g_client);
    }
    // Destroyed outside the lock: destruction waits for the receive thread.
}
