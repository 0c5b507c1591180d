#pragma once
// The data server's use of the web-service client INetCourier (its client of CloudGate) and
// the start and stop of the browser plug-in HTTP service on port 7998.

#include <string>

class INetCourier;
class IWebServiceNotify;

// The client's code for "CloudGate cannot be reached", also given while no client exists.
inline constexpr int kNetCourierMissing = 0x20001F36;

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
// The initialised client, null while there is none (a request server inside a test).
INetCourier* NetCourierClient();
// The web service's current time through the client; kNetCourierMissing without one.
int GetWebServerTime(std::wstring& time);

bool StartPluginHttpService(int port);
void StopPluginHttpService();
