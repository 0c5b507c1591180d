#include "Code/RecordVault/Server/ServiceHooks.h"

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

bool StartPluginHttpService(int port) {
    CXLOG_MSG(L"the browser plug-in service is not part of this build: port %d stays closed\r\n", port);
    return true;
}

void StopPluginHttpService() {}
