#pragma once
// INetCourier: the in-process client of the web-access program CloudGate (loopback port
// 7991). A process calls INetCourier::Initialize once at start (on the thread whose message
// loop is to deliver notifications), reaches the process-wide client through
// INetCourier::Instance, and calls INetCourier::Uninitialize at exit.
//
// Every command operation sends one command and blocks the calling thread until its reply
// has come (one command at a time per process). It returns 0 on success, else an error code:
// the library's own (0x20001F36 CloudGate cannot be reached or the command cannot be sent,
// 0x20001F38 client error or lost connection, 0x20001F50 time-out), CloudGate's code, or a
// system code from connecting. A failure (but a time-out) also becomes the calling thread's
// last error, whose text GetErrorText gives. Outputs are complete only when the result is 0.
//
// The virtual slots are in a fixed order (other deliverables call them by slot).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/NetCourier/NetCourierExport.h"
#include "Header/NetCourier/SeriesRecords.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

class IWebServiceNotify;

class NETCOURIER_API INetCourier {
public:
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;
    using LiteratureList = List<SLiteratureInfo>;
    using LiteratureMap = std::map<std::wstring, std::shared_ptr<SLiteratureInfo>>;
    using ResultPtr = std::shared_ptr<SWebApiResult>;
    using TextSet = std::set<std::wstring>;
    using TextList = std::vector<std::wstring>;

    INetCourier(const INetCourier& other);

    // The first call (or any call while no client exists) makes the client; every call
    // counts, and the matching Uninitialize destroys it.
    static void Initialize();
    // The client; valid between Initialize and the matching Uninitialize.
    static INetCourier& Instance();
    // The client while one exists, else null (for objects that may live without it).
    static INetCourier* Running();
    static void Uninitialize();

    // Slot 0. Reply time-out of every later command, in milliseconds: 0 sends without
    // waiting, 0xFFFFFFFF (the default) waits without limit. The client's version returns 1.
    virtual int SetTimeOut(uint32_t milliseconds);
    // Slot 1. Text of the calling thread's last error (call it right after a failure).
    virtual std::wstring GetErrorText() = 0;
    // Slots 2 and 3. Observers of CloudGate's notifications (each attached at most once).
    virtual void AttachNotify(IWebServiceNotify* notify) = 0;
    virtual void DetachNotify(IWebServiceNotify* notify) = 0;

    // Slot 4, command 0: connection check; CloudGate answers success.
    virtual int ConnectToWebServer() = 0;

    // Slots 5 to 213: the command operations.
#define NETCOURIER_COMMAND(name, ...) virtual int name(__VA_ARGS__) = 0;
#include "Header/NetCourier/NetCourierCommands.inc"
#undef NETCOURIER_COMMAND

protected:
    INetCourier();
    // Slot 214.
    virtual ~INetCourier();
    INetCourier& operator=(const INetCourier& other);
};
