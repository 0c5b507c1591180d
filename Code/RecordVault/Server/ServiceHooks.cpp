/*
 * Counts the initialisations of the web-service client in one atomic number and lets attach,
 * detach, connect and time requests through to it while that number is above zero. Without a
 * client they do nothing or give an error code. The plug-in HTTP service is separate: one object,
 * made at the first start and destroyed at the stop.
 */
#include "Code/RecordVault/Server/ServiceHooks.h"

#include <atomic>
#include <memory>

#include "Common/Log/DetailLog.h"
#include "Code/RecordVault/Server/PluginHttp.h"
#include "Header/NetCourier/INetCourier.h"

namespace {
// Initialisations of this module not yet undone.
std::atomic<int> g_netCourierUses{0};
}  // namespace

bool InitializeNetCourier() {
    // The client is initialised before the count rises, so a thread that sees a count above zero
    // finds it ready.
    INetCourier::Initialize();
    ++g_netCourierUses;
    return true;
}

void UninitializeNetCourier() {
    int uses = g_netCourierUses.load();
    // A failed exchange reloads uses, so the loop ends with this call having taken one use or
    // having found none; a surplus call leaves the count at 0.
    while (uses > 0 && !g_netCourierUses.compare_exchange_weak(uses, uses - 1)) {
    }
    if (uses > 0) INetCourier::Uninitialize();
}

void AttachWebServiceNotify(IWebServiceNotify* notify) {
    if (g_netCourierUses.load() > 0) INetCourier::Instance().AttachNotify(notify);
}

void DetachWebServiceNotify(IWebServiceNotify* notify) {
    if (g_netCourierUses.load() > 0) INetCourier::Instance().DetachNotify(notify);
}

int ConnectToWebServer() {
    if (g_netCourierUses.load() == 0) return -1;
    int rc = INetCourier::Instance().ConnectToWebServer();
    if (rc != 0) CXLOG_WARN(L"CloudGate is not connected (%d)\r\n", rc);
    return rc;
}

INetCourier* NetCourierClient() { return g_netCourierUses.load() > 0 ? &INetCourier::Instance() : nullptr; }

int GetWebServerTime(std::wstring& time) {
    INetCourier* courier = NetCourierClient();
    return courier ? courier->GetServerTime(time) : kNetCourierMissing;
}

namespace {
std::unique_ptr<http_vemo::CHttpService> g_pluginHttp;
}  // namespace

bool StartPluginHttpService(int port) {
    if (!g_pluginHttp) g_pluginHttp = std::make_unique<http_vemo::CHttpService>();
    return g_pluginHttp->Start(port);
}

void StopPluginHttpService() { g_pluginHttp.reset(); }
