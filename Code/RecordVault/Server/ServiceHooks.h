#pragma once
// The data server's use of the web-service client INetCourier (its client of CloudGate) and
// the start and stop of the browser plug-in HTTP service on port 7998.

class IWebServiceNotify;

// Counted initialisation on the thread whose message loop delivers the client's
// notifications; each way out calls UninitializeNetCourier once.
bool InitializeNetCourier();
void UninitializeNetCourier();
// Observer registration and the connection to CloudGate (command 0, which makes this process
// a client that receives CloudGate's notifications); nothing without an initialised client.
void AttachWebServiceNotify(IWebServiceNotify* notify);
void DetachWebServiceNotify(IWebServiceNotify* notify);
// 0 on success, else the client's error code.
int ConnectToWebServer();

bool StartPluginHttpService(int port);
void StopPluginHttpService();
