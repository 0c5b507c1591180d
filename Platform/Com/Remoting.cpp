#include "Platform/Com/Remoting.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Platform/Base/Root.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/RemotingInternal.h"
#include "Platform/System/Sync.h"

namespace vemo::platform::com {

namespace {

using namespace wire;
using remote::Channel;

// The socket of a name; its folder is made for a publisher only (a caller looking for a
// server that does not run leaves the root as it was).
sockaddr_un Address(const char* folder, const std::wstring& name, socklen_t* len, bool publishing) {
    std::string dir = publishing ? RootSubdir(folder) : RootDir() + "/" + folder;
    std::string n;
    for (wchar_t c : name) n += (c < 0x80 && c != L'/' && c != L'\\') ? static_cast<char>(c) : '_';
    std::string path = dir + "/" + n + ".sock";
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() < sizeof a.sun_path) {
        std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
        *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    } else {
        std::string abstract = "vemo-com-" + std::to_string(std::hash<std::string>()(path));
        a.sun_path[0] = 0;
        std::memcpy(a.sun_path + 1, abstract.c_str(), abstract.size());
        *len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
    }
    return a;
}

// ---- The publishing side -------------------------------------------------------------------

struct Publication {
    DWORD cookie = 0;
    // Makes the object a new connection is given (on the UI thread).
    std::function<HRESULT(IDispatch**)> make;
    IUnknown* held = nullptr;  // what the publication keeps alive (the object, the class object)
    std::vector<int> listeners;
    std::vector<std::string> paths;
    std::vector<std::thread> threads;
    std::atomic<bool> stopping{false};
};

std::mutex g_pubMutex;
std::map<DWORD, std::shared_ptr<Publication>> g_publications;
DWORD g_nextCookie = 0;

std::uint8_t Offers(IDispatch* object) {
    std::uint8_t flags = 0;
    IUnknown* p = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&p))) && p) {
        flags |= kHasErrorInfo;
        p->Release();
    }
    p = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&p))) && p) {
        flags |= kHasConnectionPoints;
        p->Release();
    }
    return flags;
}

// One caller's connection: it opens first and gets the object made for it (a new object of a
// class, the running object) with what that offers; then the connection carries calls both
// ways until either side ends it.
void ServeConnection(int fd, DWORD peer, std::shared_ptr<Publication> pub) {
    auto channel = std::make_shared<Channel>(fd, peer, false);
    std::uint8_t type;
    std::string payload;
    if (!channel->ReadFirst(&type, &payload) || type != kOpen || payload.size() != 4) return channel->Close();
    std::uint32_t call;
    std::memcpy(&call, payload.data(), 4);
    HRESULT made = RPC_E_DISCONNECTED;
    std::uint8_t flags = 0;
    remote::OnUiThread([&] {
        IDispatch* root = nullptr;
        // A publication withdrawn meanwhile (a server that decided to end, on this same
        // thread) makes nothing: its caller looks for another publisher.
        made = pub->stopping ? CO_E_SERVER_STOPPING : pub->make(&root);
        if (SUCCEEDED(made) && !root) made = E_NOINTERFACE;
        if (SUCCEEDED(made)) {
            channel->SetRoot(root);
            flags = Offers(root);
        }
    });
    Out o;
    o.U32(static_cast<std::uint32_t>(made));
    o.U8(flags);
    channel->Reply(call, o.bytes);
    if (FAILED(made)) return channel->Close();
    channel->Listen();
}

void Accept(std::shared_ptr<Publication> pub, int listener) {
    while (!pub->stopping) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        struct ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        std::thread(ServeConnection, fd, static_cast<DWORD>(cred.pid), pub).detach();
    }
}

// Held while a socket's name is looked at and taken, or given up: a lock on "<socket>.lock"
// beside it, so two publishers that start at once cannot both find the name free (the second
// would unlink the first one's socket and bind its own, leaving the first serving the callers
// that already reached it, unseen by any later one), and a publisher that ends cannot unlink
// the socket of one that took the name over.
class NameLock {
public:
    explicit NameLock(const std::string& socketPath)
        : m_fd(::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~NameLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

private:
    int m_fd;
};

// Listens under each name of the folder for callers given what `make` makes.
HRESULT Publish(const char* folder, const std::vector<std::wstring>& names, IUnknown* held,
                std::function<HRESULT(IDispatch**)> make, DWORD* cookie) {
    auto pub = std::make_shared<Publication>();
    held->AddRef();
    pub->held = held;
    pub->make = std::move(make);
    for (const std::wstring& name : names) {
        socklen_t len = 0;
        sockaddr_un a = Address(folder, name, &len, true);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // An abstract name is taken by bind alone; a path is looked at first, under its lock
        // until the socket listens.
        std::optional<NameLock> lock;
        if (a.sun_path[0]) lock.emplace(a.sun_path);
        if (a.sun_path[0]) {
            // A socket of a publisher that ended is taken over; a live one keeps its name.
            int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&a), len) == 0;
            if (probe >= 0) ::close(probe);
            if (alive) {
                ::close(fd);
                continue;
            }
            ::unlink(a.sun_path);
            pub->paths.push_back(a.sun_path);
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 16) != 0) {
            ::close(fd);
            continue;
        }
        if (a.sun_path[0]) ::chmod(a.sun_path, 0600);
        pub->listeners.push_back(fd);
    }
    if (pub->listeners.empty()) {
        held->Release();
        return E_FAIL;
    }
    for (int fd : pub->listeners) pub->threads.emplace_back(Accept, pub, fd);
    std::lock_guard<std::mutex> lock(g_pubMutex);
    *cookie = ++g_nextCookie;
    pub->cookie = *cookie;
    g_publications[*cookie] = pub;
    return S_OK;
}

bool Withdraw(DWORD cookie) {
    std::shared_ptr<Publication> pub;
    {
        std::lock_guard<std::mutex> lock(g_pubMutex);
        auto it = g_publications.find(cookie);
        if (it == g_publications.end()) return false;
        pub = it->second;
        g_publications.erase(it);
    }
    pub->stopping = true;
    for (std::thread& t : pub->threads) t.join();
    {
        std::vector<std::unique_ptr<NameLock>> locks;
        for (const std::string& p : pub->paths) locks.push_back(std::make_unique<NameLock>(p));
        for (int fd : pub->listeners) ::close(fd);
        for (const std::string& p : pub->paths) ::unlink(p.c_str());
    }
    pub->held->Release();  // connections still served keep their own references
    return true;
}

// Connects to what is published under the name and opens it: MK_E_UNAVAILABLE when nothing
// listens, the maker's failure, RPC_E_DISCONNECTED when the publisher ends meanwhile.
HRESULT Open(const char* folder, const std::wstring& name, IDispatch** proxy) {
    if (!proxy) return E_POINTER;
    *proxy = nullptr;
    socklen_t len = 0;
    sockaddr_un a = Address(folder, name, &len, false);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return E_FAIL;
    struct ucred cred{};
    socklen_t credLen = sizeof cred;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &credLen) != 0 || cred.uid != ::getuid()) {
        ::close(fd);
        return MK_E_UNAVAILABLE;
    }
    auto channel = std::make_shared<Channel>(fd, static_cast<DWORD>(cred.pid), true);
    std::string reply;
    if (!channel->Call(kOpen, {}, &reply)) {
        channel->Close();
        return RPC_E_DISCONNECTED;
    }
    In in{reply};
    HRESULT hr = static_cast<HRESULT>(in.U32());
    std::uint8_t offers = in.U8();
    if (!in.ok || FAILED(hr)) {
        channel->Close();
        return in.ok ? hr : RPC_E_DISCONNECTED;
    }
    *proxy = remote::MakeProxy(channel, 0, offers);
    return S_OK;
}

std::wstring GuidName(REFGUID g) {
    wchar_t text[40];
    StringFromGUID2(g, text, 40);
    return text;
}

// ---- Class objects of this process ---------------------------------------------------------

struct ClassEntry {
    CLSID clsid;
    IClassFactory* factory = nullptr;
    DWORD publication = 0;  // 0 while suspended
};
std::mutex g_classMutex;
std::map<DWORD, ClassEntry> g_classes;
DWORD g_nextClass = 0;
std::atomic<long> g_serverRefs{0};

HRESULT PublishClass(ClassEntry& e) {
    IClassFactory* factory = e.factory;
    return Publish("com/classes", {GuidName(e.clsid)}, factory,
                   [factory](IDispatch** out) {
                       return factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(out));
                   },
                   &e.publication);
}

}  // namespace

HRESULT PublishRunningObject(const std::vector<std::wstring>& names, IDispatch* object, DWORD* cookie) {
    if (!object || !cookie) return E_POINTER;
    return Publish("com/active", names, object,
                   [object](IDispatch** out) {
                       object->AddRef();
                       *out = object;
                       return S_OK;
                   },
                   cookie);
}

void RevokeRunningObject(DWORD cookie) { Withdraw(cookie); }

HRESULT GetRunningObject(const std::wstring& name, IDispatch** proxy) { return Open("com/active", name, proxy); }

HRESULT OpenClassObject(REFCLSID clsid, IDispatch** proxy) { return Open("com/classes", GuidName(clsid), proxy); }

}  // namespace vemo::platform::com

using namespace vemo::platform::com;

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk) {
    if (!ppunk) return E_POINTER;
    IDispatch* proxy = nullptr;
    HRESULT hr = GetRunningObject(GuidName(rclsid), &proxy);
    *ppunk = proxy;
    return hr;
}

HRESULT RegisterActiveObject(IUnknown* object, REFCLSID rclsid, DWORD, DWORD* cookie) {
    if (!object || !cookie) return E_INVALIDARG;
    IDispatch* d = nullptr;
    HRESULT hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    if (FAILED(hr) || !d) return FAILED(hr) ? hr : E_NOINTERFACE;
    hr = PublishRunningObject({GuidName(rclsid)}, d, cookie);
    d->Release();
    return hr;
}

HRESULT RevokeActiveObject(DWORD cookie, void*) { return Withdraw(cookie) ? S_OK : E_INVALIDARG; }

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* unk, DWORD context, DWORD flags, DWORD* cookie) {
    if (!unk || !cookie) return E_INVALIDARG;
    *cookie = 0;
    if (!(context & CLSCTX_LOCAL_SERVER)) return E_INVALIDARG;
    ClassEntry e;
    e.clsid = rclsid;
    HRESULT hr = unk->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&e.factory));
    if (FAILED(hr)) return hr;
    if (!(flags & REGCLS_SUSPENDED)) {
        hr = PublishClass(e);
        if (FAILED(hr)) {
            e.factory->Release();
            return CO_E_OBJISREG;
        }
    }
    std::lock_guard<std::mutex> lock(g_classMutex);
    *cookie = ++g_nextClass;
    g_classes[*cookie] = e;
    return S_OK;
}

HRESULT CoResumeClassObjects() {
    std::lock_guard<std::mutex> lock(g_classMutex);
    HRESULT hr = S_OK;
    for (auto& [cookie, e] : g_classes)
        if (!e.publication && FAILED(PublishClass(e))) hr = CO_E_OBJISREG;
    return hr;
}

HRESULT CoSuspendClassObjects() {
    std::vector<DWORD> publications;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        for (auto& [cookie, e] : g_classes)
            if (e.publication) publications.push_back(e.publication), e.publication = 0;
    }
    for (DWORD publication : publications) Withdraw(publication);
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    ClassEntry e;
    {
        std::lock_guard<std::mutex> lock(g_classMutex);
        auto it = g_classes.find(cookie);
        if (it == g_classes.end()) return E_INVALIDARG;
        e = it->second;
        g_classes.erase(it);
    }
    if (e.publication) Withdraw(e.publication);
    e.factory->Release();
    return S_OK;
}

ULONG CoAddRefServerProcess() { return static_cast<ULONG>(++g_serverRefs); }
ULONG CoReleaseServerProcess() { return static_cast<ULONG>(--g_serverRefs); }
