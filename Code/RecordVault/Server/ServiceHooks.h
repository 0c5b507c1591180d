#pragma once
// Start and stop points of the services that the data server does not have yet: the
// web-service client (its initialisation, observer registration and connection to CloudGate),
// the web sync and the browser plug-in HTTP service on port 7998. Each hook logs that its
// service is not there and reports success, so the process runs without them.

bool InitializeNetCourier();
void UninitializeNetCourier();
void AttachWebServiceNotify();
void DetachWebServiceNotify();
void ConnectToWebServer();

void StartWebSync();
void StopWebSync();

bool StartPluginHttpService(int port);
void StopPluginHttpService();
