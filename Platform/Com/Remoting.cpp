#include "Platform/Com/Remoting.h"

#include <condition_variable>
#include <cstring>
#include <deque>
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
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/System/Sync.h"

namespace vemo::platform::com {

namespace {

constexpr std::uint8_t kVersion = 1;
constexpr std::uint32_t kMaxFrame = 64u << 20;
enum : std::uint8_t { kNames = 1, kInvoke = 2, kRelease = 3, kReply = 4, kOpen = 5, kQuery = 6 };
// What the object a connection opened offers besides IDispatch (the answer to kOpen).
enum : std::uint8_t { kHasErrorInfo = 1, kHasConnectionPoints = 2 };

// ---- Frames --------------------------------------------------------------------------------

struct Out {
    std::string bytes;
    void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void U32(std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void F64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void Text(const wchar_t* s, std::size_t n) {
        U32(static_cast<std::uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i) U32(static_cast<std::uint32_t>(s[i]));
    }
};

struct In {
    const std::string& bytes;
    std::size_t at = 0;
    bool ok = true;
    bool Need(std::size_t n) {
        if (!ok || bytes.size() - at < n) ok = false;
        return ok;
    }
    std::uint8_t U8() { return Need(1) ? static_cast<std::uint8_t>(bytes[at++]) : 0; }
    std::uint16_t U16() {
        std::uint16_t v = 0;
        if (Need(2)) std::memcpy(&v, bytes.data() + at, 2), at += 2;
        return v;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        if (Need(4)) std::memcpy(&v, bytes.data() + at, 4), at += 4;
        return v;
    }
    double F64() {
        double v = 0;
        if (Need(8)) std::memcpy(&v, bytes.data() + at, 8), at += 8;
        return v;
    }
    std::wstring Text() {
        std::uint32_t n = U32();
        if (!Need(static_cast<std::size_t>(n) * 4)) return {};
        std::wstring s(n, L'\0');
        for (std::uint32_t i = 0; i < n; ++i) s[i] = static_cast<wchar_t>(U32());
        return s;
    }
};

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, char* p, std::size_t n) {
    while (n > 0) {
        ssize_t got = ::recv(fd, p, n, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool SendFrame(int fd, std::uint8_t type, const std::string& payload) {
    Out o;
    o.U8(kVersion);
    o.U8(type);
    o.U32(static_cast<std::uint32_t>(payload.size()));
    return WriteAll(fd, o.bytes + payload);
}

bool ReadFrame(int fd, std::uint8_t* type, std::string* payload) {
    char head[6];
    if (!ReadAll(fd, head, 6)) return false;
    std::uint32_t len;
    std::memcpy(&len, head + 2, 4);
    if (static_cast<std::uint8_t>(head[0]) != kVersion || len > kMaxFrame) return false;
    *type = static_cast<std::uint8_t>(head[1]);
    payload->assign(len, '\0');
    return len == 0 || ReadAll(fd, payload->data(), len);
}

bool SameUser(int fd) {
    struct ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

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

// ---- Variants on the wire ------------------------------------------------------------------

enum : std::uint8_t { kObjNull = 0, kObjTheirs = 1, kObjYours = 2 };

// Writes a value (following references); objects through toId (0: not offered).
void PutVariant(Out& o, const VARIANT& in, const std::function<std::uint32_t(IDispatch*, bool*)>& toId) {
    const VARIANT* v = &in;
    while (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    VARTYPE vt = v->vt & ~VT_BYREF;
    bool ref = (v->vt & VT_BYREF) != 0;
    switch (vt) {
        case VT_I2: o.U16(VT_I2); o.U32(static_cast<std::uint32_t>(ref ? *v->piVal : v->iVal)); return;
        case VT_I4:
        case VT_INT:
        case VT_UI4:
        case VT_UINT: o.U16(VT_I4); o.U32(static_cast<std::uint32_t>(ref ? *v->plVal : v->lVal)); return;
        case VT_ERROR: o.U16(VT_ERROR); o.U32(static_cast<std::uint32_t>(v->scode)); return;
        case VT_BOOL: o.U16(VT_BOOL); o.U16(static_cast<std::uint16_t>(ref ? *v->pboolVal : v->boolVal)); return;
        case VT_R4: o.U16(VT_R8); o.F64(ref ? *v->pfltVal : v->fltVal); return;
        case VT_R8: o.U16(VT_R8); o.F64(ref ? *v->pdblVal : v->dblVal); return;
        case VT_BSTR: {
            BSTR b = ref ? *v->pbstrVal : v->bstrVal;
            o.U16(VT_BSTR);
            o.Text(b ? b : L"", b ? SysStringLen(b) : 0);
            return;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* unk = ref ? *v->ppunkVal : v->punkVal;
            IDispatch* d = nullptr;
            if (unk) unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
            o.U16(VT_DISPATCH);
            bool yours = false;
            std::uint32_t id = d ? toId(d, &yours) : 0;
            if (d) d->Release();
            if (!id) o.U8(kObjNull);
            else {
                o.U8(yours ? kObjYours : kObjTheirs);
                o.U32(id);
            }
            return;
        }
        case VT_NULL: o.U16(VT_NULL); return;
        default: o.U16(VT_EMPTY); return;
    }
}

// Reads a value into a new VARIANT (owned); objects through fromId.
bool GetVariant(In& in, VARIANT* v, const std::function<IDispatch*(std::uint8_t, std::uint32_t)>& fromId) {
    VariantInit(v);
    std::uint16_t vt = in.U16();
    switch (vt) {
        case VT_I2: v->vt = VT_I2; v->iVal = static_cast<short>(in.U32()); break;
        case VT_I4: v->vt = VT_I4; v->lVal = static_cast<LONG>(in.U32()); break;
        case VT_ERROR: v->vt = VT_ERROR; v->scode = static_cast<HRESULT>(in.U32()); break;
        case VT_BOOL: v->vt = VT_BOOL; v->boolVal = static_cast<VARIANT_BOOL>(in.U16()); break;
        case VT_R8: v->vt = VT_R8; v->dblVal = in.F64(); break;
        case VT_BSTR: {
            std::wstring t = in.Text();
            v->vt = VT_BSTR;
            v->bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
            break;
        }
        case VT_DISPATCH: {
            std::uint8_t kind = in.U8();
            v->vt = VT_DISPATCH;
            v->pdispVal = kind == kObjNull ? nullptr : fromId(kind, in.U32());
            break;
        }
        case VT_NULL: v->vt = VT_NULL; break;
        case VT_EMPTY: break;
        default: in.ok = false;
    }
    return in.ok;
}

// ---- The publishing side -------------------------------------------------------------------

struct CallQueue {
    std::mutex m;
    std::deque<std::function<void()>> jobs;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::function<void()> notify;

    void Push(std::function<void()> job) {
        std::function<void()> tell;
        {
            std::lock_guard<std::mutex> lock(m);
            jobs.push_back(std::move(job));
            SetEvent(event);
            tell = notify;
        }
        if (tell) tell();
    }
};

CallQueue& Queue() {
    static CallQueue* q = new CallQueue;
    return *q;
}

// Runs work on the UI thread and waits for it.
void OnUiThread(std::function<void()> work) {
    struct Done {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    Queue().Push([work, done] {
        work();
        std::lock_guard<std::mutex> lock(done->m);
        done->done = true;
        done->cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->m);
    done->cv.wait(lock, [&] { return done->done; });
}

struct Connection {
    int fd = -1;
    // Objects handed out, each with the number of references the caller holds (touched on the
    // UI thread only); 0 is the published object.
    std::map<std::uint32_t, std::pair<IDispatch*, int>> objects;
    std::uint32_t next = 1;
};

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

std::uint32_t Keep(Connection& c, IDispatch* d) {
    d->AddRef();
    for (auto& [id, entry] : c.objects)
        if (entry.first == d && id != 0) {  // one id per object and connection
            ++entry.second;
            return id;
        }
    std::uint32_t id = c.next++;
    c.objects[id] = {d, 1};
    return id;
}

// One request on the UI thread: the reply's payload.
std::string Serve(Connection& c, std::uint8_t type, const std::string& payload) {
    In in{payload};
    Out o;
    std::uint32_t id = in.U32();
    auto it = c.objects.find(id);
    IDispatch* target = it == c.objects.end() ? nullptr : it->second.first;
    if (type == kRelease) {
        if (target && id != 0) {
            target->Release();
            if (--it->second.second == 0) c.objects.erase(it);
        }
        return {};
    }
    if (!in.ok || !target) {
        o.U32(static_cast<std::uint32_t>(RPC_E_DISCONNECTED));
        return o.bytes;
    }
    if (type == kQuery) {
        IID iid{};
        if (!in.Need(sizeof iid)) return {};
        std::memcpy(&iid, payload.data() + in.at, sizeof iid);
        void* p = nullptr;
        HRESULT hr = target->QueryInterface(iid, &p);
        if (SUCCEEDED(hr) && p) static_cast<IUnknown*>(p)->Release();
        else if (SUCCEEDED(hr)) hr = E_NOINTERFACE;
        o.U32(static_cast<std::uint32_t>(hr));
        return o.bytes;
    }
    if (type == kNames) {
        std::wstring name = in.Text();
        if (!in.ok) return {};
        LPOLESTR names[1] = {name.data()};
        DISPID dispid = DISPID_UNKNOWN;
        HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid);
        o.U32(static_cast<std::uint32_t>(hr));
        o.U32(static_cast<std::uint32_t>(dispid));
        return o.bytes;
    }
    DISPID dispid = static_cast<DISPID>(in.U32());
    WORD flags = in.U16();
    std::uint32_t count = in.U32();
    if (!in.ok || count > 64) return {};
    std::vector<VARIANT> values(count);
    std::vector<VARIANT> refs(count);
    std::vector<char> byRef(count, 0);
    auto fromId = [&](std::uint8_t kind, std::uint32_t oid) -> IDispatch* {
        if (kind != kObjYours) return nullptr;  // the caller's own objects are not offered
        auto f = c.objects.find(oid);
        if (f == c.objects.end()) return nullptr;
        f->second.first->AddRef();
        return f->second.first;
    };
    bool ok = true;
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        byRef[i] = static_cast<char>(in.U8());
        ok = GetVariant(in, &values[i], fromId);
    }
    std::uint8_t named = in.U8();
    if (!ok || !in.ok) {
        for (VARIANT& v : values) VariantClear(&v);
        return {};
    }
    // Arguments last first, by-reference ones pointing at copies.
    std::vector<VARIANT> args(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        VARIANT& a = args[count - 1 - i];
        VariantInit(&a);
        if (byRef[i]) {
            a.vt = VT_BYREF | VT_VARIANT;
            a.pvarVal = &values[i];
        } else {
            a = values[i];
        }
    }
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{count ? args.data() : nullptr, named ? &put : nullptr, count, named ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    HRESULT hr = target->Invoke(dispid, IID_NULL, 0, flags, &params, &result, &excep, nullptr);
    auto toId = [&](IDispatch* d, bool* yours) {
        *yours = false;
        return Keep(c, d);
    };
    o.U32(static_cast<std::uint32_t>(hr));
    PutVariant(o, result, toId);
    std::uint32_t outs = 0;
    for (std::uint32_t i = 0; i < count; ++i) outs += byRef[i] ? 1 : 0;
    o.U32(outs);
    for (std::uint32_t i = 0; i < count; ++i)
        if (byRef[i]) {
            o.U32(i);
            PutVariant(o, values[i], toId);
        }
    o.U32(static_cast<std::uint32_t>(excep.scode));
    o.Text(excep.bstrSource ? excep.bstrSource : L"", excep.bstrSource ? SysStringLen(excep.bstrSource) : 0);
    o.Text(excep.bstrDescription ? excep.bstrDescription : L"",
           excep.bstrDescription ? SysStringLen(excep.bstrDescription) : 0);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    VariantClear(&result);
    for (VARIANT& v : values) VariantClear(&v);
    return o.bytes;
}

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

void ServeConnection(int fd, std::shared_ptr<Publication> pub) {
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    std::uint8_t type;
    std::string payload;
    // The caller opens the connection first; the object it gets is made for it (a new object
    // of a class, the running object) and answers with what it offers.
    HRESULT made = RPC_E_DISCONNECTED;
    std::uint8_t flags = 0;
    if (ReadFrame(fd, &type, &payload) && type == kOpen && payload.empty()) {
        OnUiThread([&] {
            IDispatch* root = nullptr;
            // A publication withdrawn meanwhile (a server that decided to end, on this same
            // thread) makes nothing: its caller looks for another publisher.
            made = pub->stopping ? CO_E_SERVER_STOPPING : pub->make(&root);
            if (SUCCEEDED(made) && !root) made = E_NOINTERFACE;
            if (SUCCEEDED(made)) {
                c->objects[0] = {root, 1};
                flags = Offers(root);
            }
        });
        Out o;
        o.U32(static_cast<std::uint32_t>(made));
        o.U8(flags);
        if (!SendFrame(fd, kReply, o.bytes)) made = RPC_E_DISCONNECTED;
    }
    while (SUCCEEDED(made) && ReadFrame(fd, &type, &payload)) {
        if (type != kNames && type != kInvoke && type != kRelease && type != kQuery) break;
        std::string reply;
        OnUiThread([&] { reply = Serve(*c, type, payload); });
        if (type == kRelease) continue;
        if (reply.empty() || !SendFrame(fd, kReply, reply)) break;
    }
    ::close(fd);
    // The caller is gone: its references go.
    OnUiThread([c] {
        for (auto& [id, entry] : c->objects)
            for (int k = 0; k < entry.second; ++k) entry.first->Release();
        c->objects.clear();
    });
}

void Accept(std::shared_ptr<Publication> pub, int listener) {
    while (!pub->stopping) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        if (!SameUser(fd)) {
            ::close(fd);
            continue;
        }
        std::thread(ServeConnection, fd, pub).detach();
    }
}

// ---- The calling side ----------------------------------------------------------------------

struct Link {
    int fd = -1;
    DWORD pid = 0;  // the serving process
    std::mutex m;
    ~Link() {
        if (fd >= 0) ::close(fd);
    }
    // One request and its reply; false when the publisher is gone.
    bool Call(std::uint8_t type, const std::string& payload, std::string* reply) {
        std::lock_guard<std::mutex> lock(m);
        if (fd < 0) return false;
        if (!SendFrame(fd, type, payload)) return false;
        if (type == kRelease) return true;
        std::uint8_t t;
        if (!ReadFrame(fd, &t, reply) || t != kReply) {
            ::close(fd);
            fd = -1;
            return false;
        }
        return true;
    }
};

// The client-side faces of dual interfaces (RegisterDualFace).
struct DualFaces {
    std::mutex m;
    std::vector<std::pair<IID, std::function<IUnknown*(IDispatch*)>>> makers;
};
DualFaces& Faces() {
    static DualFaces* faces = new DualFaces;
    return *faces;
}
std::function<IUnknown*(IDispatch*)> FaceMaker(REFIID riid) {
    DualFaces& f = Faces();
    std::lock_guard<std::mutex> lock(f.m);
    for (const auto& [iid, maker] : f.makers)
        if (IsEqualGUID(iid, riid)) return maker;
    return {};
}

const IID kProxyIdentity = {0x4f2b9c10, 0x7d3e, 0x4a55, {0x8e, 0x21, 0x93, 0x0c, 0x5a, 0x6b, 0x1f, 0x72}};

// The connection points of a proxy: an Advise of a sink is accepted and the sink kept while
// the proxy lives; the server does not call back into this process.
class ProxyPoint final : public IConnectionPoint {
public:
    ProxyPoint(IConnectionPointContainer* owner, const IID& iid) : m_owner(owner), m_iid(iid) { m_owner->AddRef(); }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPoint)) {
            *ppv = static_cast<IConnectionPoint*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (n == 0) {
            for (auto& [cookie, sink] : m_sinks) sink->Release();
            m_owner->Release();
            delete this;
        }
        return n;
    }
    HRESULT GetConnectionInterface(IID* iid) override {
        if (!iid) return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** pp) override {
        if (!pp) return E_POINTER;
        m_owner->AddRef();
        *pp = m_owner;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_POINTER;
        sink->AddRef();
        *cookie = ++m_next;
        m_sinks[*cookie] = sink;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override {
        auto it = m_sinks.find(cookie);
        if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
        it->second->Release();
        m_sinks.erase(it);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    IConnectionPointContainer* m_owner;
    IID m_iid;
    std::map<DWORD, IUnknown*> m_sinks;
    DWORD m_next = 0;
};

class Proxy : public IDispatch, public ISupportErrorInfo, public IConnectionPointContainer {
public:
    Proxy(std::shared_ptr<Link> link, std::uint32_t id, std::uint8_t offers = 0)
        : m_link(std::move(link)), m_id(id), m_offers(offers) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, kProxyIdentity))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_ISupportErrorInfo) && (m_offers & kHasErrorInfo))
            *ppv = static_cast<ISupportErrorInfo*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer) && (m_offers & kHasConnectionPoints))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (auto maker = FaceMaker(riid)) return QueryDualFace(riid, maker, ppv);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The errors of calls through the proxy come back as EXCEPINFO and as the thread's error
    // object, whatever the interface.
    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = new ProxyPoint(this, riid);
        return S_OK;
    }
    DWORD ServerProcess() const { return m_link->pid; }
    // Asks the object whether it answers the interface; the face over this proxy when it does.
    HRESULT QueryDualFace(REFIID riid, const std::function<IUnknown*(IDispatch*)>& maker, void** ppv) {
        Out o;
        o.U32(m_id);
        o.bytes.append(reinterpret_cast<const char*>(&riid), sizeof(IID));
        std::string reply;
        if (!m_link->Call(kQuery, o.bytes, &reply)) return RPC_E_DISCONNECTED;
        In in{reply};
        HRESULT hr = static_cast<HRESULT>(in.U32());
        if (!in.ok) return RPC_E_DISCONNECTED;
        if (FAILED(hr)) return hr;
        IUnknown* face = maker(static_cast<IDispatch*>(this));
        if (!face) return E_NOINTERFACE;
        *ppv = face;  // the maker's reference
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG n = --m_refs;
        if (n == 0) {
            if (m_id != 0) {
                Out o;
                o.U32(m_id);
                std::string ignored;
                m_link->Call(kRelease, o.bytes, &ignored);
            }
            delete this;
        }
        return n;
    }
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (!n) return E_POINTER;
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT k = 0; k < count; ++k) {
            ids[k] = DISPID_UNKNOWN;
            if (k > 0) {
                hr = DISP_E_UNKNOWNNAME;
                continue;
            }
            Out o;
            o.U32(m_id);
            o.Text(names[k], std::wcslen(names[k]));
            std::string reply;
            if (!m_link->Call(kNames, o.bytes, &reply)) return RPC_E_DISCONNECTED;
            In in{reply};
            hr = static_cast<HRESULT>(in.U32());
            ids[k] = static_cast<DISPID>(in.U32());
            if (!in.ok) return RPC_E_DISCONNECTED;
        }
        return hr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT*) override {
        Out o;
        o.U32(m_id);
        o.U32(static_cast<std::uint32_t>(id));
        o.U16(flags);
        UINT count = params ? params->cArgs : 0;
        o.U32(count);
        auto toId = [](IDispatch* d, bool* yours) -> std::uint32_t {
            void* p = nullptr;
            if (SUCCEEDED(d->QueryInterface(kProxyIdentity, &p)) && p) {
                auto* proxy = static_cast<Proxy*>(p);
                std::uint32_t oid = proxy->m_id;
                proxy->Release();
                *yours = true;
                return oid;
            }
            return 0;  // an object of this process is not offered
        };
        // First argument first on the wire.
        for (UINT i = 0; i < count; ++i) {
            const VARIANT& a = params->rgvarg[count - 1 - i];
            o.U8((a.vt & VT_BYREF) ? 1 : 0);
            PutVariant(o, a, toId);
        }
        bool named = params && params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                     params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
        o.U8(named ? 1 : 0);
        std::string reply;
        if (!m_link->Call(kInvoke, o.bytes, &reply)) return RPC_E_DISCONNECTED;
        In in{reply};
        HRESULT hr = static_cast<HRESULT>(in.U32());
        auto link = m_link;
        auto fromId = [link](std::uint8_t kind, std::uint32_t oid) -> IDispatch* {
            return kind == kObjTheirs ? new Proxy(link, oid) : nullptr;
        };
        VARIANT value;
        if (!GetVariant(in, &value, fromId)) return RPC_E_DISCONNECTED;
        if (result) *result = value;
        else VariantClear(&value);
        std::uint32_t outs = in.U32();
        for (std::uint32_t k = 0; k < outs && in.ok; ++k) {
            std::uint32_t index = in.U32();
            VARIANT back;
            if (!GetVariant(in, &back, fromId) || index >= count) break;
            WriteBack(params->rgvarg[count - 1 - index], back);
            VariantClear(&back);
        }
        HRESULT scode = static_cast<HRESULT>(in.U32());
        std::wstring source = in.Text(), description = in.Text();
        if (!in.ok) return RPC_E_DISCONNECTED;
        if (hr == DISP_E_EXCEPTION) {
            SetThreadError(description.c_str(), source.c_str(), IID_IDispatch);
            if (excep) {
                *excep = EXCEPINFO{};
                excep->scode = scode;
                excep->bstrSource = SysAllocString(source.c_str());
                excep->bstrDescription = SysAllocString(description.c_str());
            }
        }
        return hr;
    }

private:
    // Stores a value that came back into the caller's by-reference argument.
    static void WriteBack(VARIANT& arg, VARIANT& back) {
        if (!(arg.vt & VT_BYREF)) return;
        VARTYPE vt = arg.vt & ~VT_BYREF;
        LONG n = 0;
        double d = 0;
        std::wstring t;
        switch (vt) {
            case VT_VARIANT: VariantClear(arg.pvarVal); VariantCopy(arg.pvarVal, &back); break;
            case VT_I4: if (ArgInt(back, &n)) *arg.plVal = n; break;
            case VT_I2: if (ArgInt(back, &n)) *arg.piVal = static_cast<short>(n); break;
            case VT_BOOL: *arg.pboolVal = back.vt == VT_BOOL ? back.boolVal : VARIANT_FALSE; break;
            case VT_R8: if (ArgDouble(back, &d)) *arg.pdblVal = d; break;
            case VT_R4: if (ArgDouble(back, &d)) *arg.pfltVal = static_cast<float>(d); break;
            case VT_BSTR:
                if (ArgText(back, &t)) {
                    SysFreeString(*arg.pbstrVal);
                    *arg.pbstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
                }
                break;
            default: break;
        }
    }

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<Link> m_link;
    std::uint32_t m_id;
    std::uint8_t m_offers;
};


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
    auto link = std::make_shared<Link>();
    link->fd = fd;
    link->pid = static_cast<DWORD>(cred.pid);
    std::string reply;
    if (!link->Call(kOpen, {}, &reply)) return RPC_E_DISCONNECTED;
    In in{reply};
    HRESULT hr = static_cast<HRESULT>(in.U32());
    std::uint8_t offers = in.U8();
    if (!in.ok) return RPC_E_DISCONNECTED;
    if (FAILED(hr)) return hr;
    *proxy = new Proxy(link, 0, offers);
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

DWORD RemoteProcessId(IUnknown* object) {
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(kProxyIdentity, &p)) || !p) return 0;
    auto* proxy = static_cast<Proxy*>(static_cast<IDispatch*>(p));
    DWORD pid = proxy->ServerProcess();
    proxy->Release();
    return pid;
}

void RegisterDualFace(REFIID iid, std::function<IUnknown*(IDispatch* proxy)> maker) {
    DualFaces& f = Faces();
    std::lock_guard<std::mutex> lock(f.m);
    for (auto& entry : f.makers)
        if (IsEqualGUID(entry.first, iid)) {
            entry.second = std::move(maker);
            return;
        }
    f.makers.emplace_back(iid, std::move(maker));
}

void SetRemoteCallNotifier(std::function<void()> notify) {
    CallQueue& q = Queue();
    std::lock_guard<std::mutex> lock(q.m);
    q.notify = std::move(notify);
}

void* RemoteCallEvent() { return Queue().event; }

bool ServeOneRemoteCall() {
    CallQueue& q = Queue();
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(q.m);
        if (q.jobs.empty()) {
            ResetEvent(q.event);
            return false;
        }
        job = std::move(q.jobs.front());
        q.jobs.pop_front();
    }
    job();
    std::lock_guard<std::mutex> lock(q.m);
    if (q.jobs.empty()) ResetEvent(q.event);
    return !q.jobs.empty();
}

void ServeRemoteCalls() {
    CallQueue& q = Queue();
    while (true) {
        std::function<void()> job;
        {
            std::lock_guard<std::mutex> lock(q.m);
            if (q.jobs.empty()) {
                ResetEvent(q.event);
                return;
            }
            job = std::move(q.jobs.front());
            q.jobs.pop_front();
        }
        job();
    }
}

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
