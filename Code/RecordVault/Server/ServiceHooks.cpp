#include "Code/RecordVault/Server/ServiceHooks.h"

#include <memory>

#include "Code/RecordVault/Server/PluginHttp.h"
#include "Common/Log/CxLog.h"

bool InitializeNetCourier() {
    CXLOG_MSG(L"the web-service client is not part of this build: not initialised\r\n");
    return true;
}

void UninitializeNetCourier() {}

void AttachWebServiceNotify() {
    CXLOG_MSG(L"the web-service client is not part of this build: no transfer notifications\r\n");
}

void DetachWebServiceNotify() {}

void ConnectToWebServer() {
    CXLOG_MSG(L"the web-service client is not part of this build: CloudGate is not connected\r\n");
}

void StartWebSync() { CXLOG_MSG(L"the web sync is not part of this build: not started\r\n"); }

void StopWebSync() {}

namespace {
std::unique_ptr<http_vemo::CHttpService> g_pluginHttp;
}  // namespace

bool StartPluginHttpService(int port) {
    if (!g_pluginHttp) g_pluginHttp = std::make_unique<http_vemo::CHttpService>();
    return g_pluginHttp->Start(port);
}

void StopPluginHttpService() { g_pluginHttp.reset(); }
