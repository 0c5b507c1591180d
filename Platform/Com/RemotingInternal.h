#pragma once
// Internal to Platform/Com: the remoting's wire format and its two-way connection (the
// contract is Remoting.h's).
//
// On the wire:
// A frame is a version byte, a type byte, a 32-bit length (at most 64 MB) and that many bytes.
// A request's payload starts with its call number (0: no reply wanted) and the number of the
// object it is for in the receiver's table; a reply's with the call number it answers. Values
// are a 16-bit type and the value; texts a 32-bit count of 32-bit characters; an object is a
// kind byte (none, one of the sender's, one of the receiver's own) and its number.
//
// The connection:
// - Either side calls objects of the other through proxies and serves calls to its own objects
//   the other holds (its exports). An export runs on its home: the UI thread's call queue for
//   the objects of a publication and for whatever the UI thread hands out, else the apartment
//   of the thread that handed it out (every thread has one: a queue of calls for its objects).
// - A thread waiting in a call serves its apartment's calls and, on the UI thread, the UI
//   queue's meanwhile (a call from the peer into this thread during its own call is served), and
//   its messages through the window layer's hooks when it has a message queue. A thread without
//   one reads the socket itself while no listener does (a reply reaches it without another
//   thread); a listener thread reads when the side has exports or a waiter pumps messages, and
//   always on the publishing side.
// - The side that connected ends the connection once it holds no proxy and has no export left;
//   either side's end fails the calls that wait (RPC_E_DISCONNECTED) and lets go of the exports
//   on their homes.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"

namespace vemo::platform::com::wire {

constexpr std::uint8_t kVersion = 2;
constexpr std::uint32_t kMaxFrame = 64u << 20;
enum : std::uint8_t {
    kNames = 1, kInvoke = 2, kRelease = 3, kReply = 4, kOpen = 5, kQuery = 6,
    kFindPoint = 7, kAdvise = 8, kUnadvise = 9,
};
// What the object a connection opened offers besides IDispatch (the answer to kOpen).
enum : std::uint8_t { kHasErrorInfo = 1, kHasConnectionPoints = 2 };
// Objects: none, one of the sending process (the receiver makes a proxy), one of the receiving
// process handed back (the receiver finds its own object).
enum : std::uint8_t { kObjNull = 0, kObjSenders = 1, kObjReceivers = 2 };

struct Out {
    std::string bytes;
    void U8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void U32(std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void F64(double v) { bytes.append(reinterpret_cast<const char*>(&v), 8); }
    void Iid(const IID& iid) { bytes.append(reinterpret_cast<const char*>(&iid), sizeof iid); }
    void Text(const wchar_t* s, std::size_t n);
};

// Reads what Out wrote; a read past the end clears ok (and answers zeros) for good.
struct In {
    const std::string& bytes;
    std::size_t at = 0;
    bool ok = true;
    bool Need(std::size_t n);
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    double F64();
    IID Iid();
    std::wstring Text();
};

// Whole frames over a connected socket; false when the peer is gone or broke the format. The
// payload is `lead` (the call number) followed by `body`, sent as one frame without copying it.
bool SendFrame(int fd, std::uint8_t type, std::uint32_t lead, const std::string& body);
// The frames coming in on one socket, read as they come (a recv takes what is there, so a
// frame usually costs one); one reader at a time.
class FrameReader {
public:
    explicit FrameReader(int fd) : m_fd(fd) {}
    // The next frame (blocking until it is whole).
    bool Next(std::uint8_t* type, std::string* payload);
    // A whole frame waits in what was read already.
    bool HasFrame() const;

private:
    bool Fill(std::size_t want);

    int m_fd;
    std::string m_buffer;  // sized once to what it holds at most: reading into it clears nothing
    std::size_t m_at = 0;   // where the unread bytes begin
    std::size_t m_end = 0;  // where they end
};
// The peer runs as this process's user.
bool SameUser(int fd);

// An object to send: its kind and number (kObjNull, 0 for none).
using ObjectOut = std::function<std::pair<std::uint8_t, std::uint32_t>(IDispatch*)>;
// A received object (a reference the caller owns), or null.
using ObjectIn = std::function<IDispatch*(std::uint8_t kind, std::uint32_t id)>;

// Writes a value, following references (BSTR, I2, I4, BOOL, R4 and R8 as R8, ERROR, NULL,
// DISPATCH and UNKNOWN as DISPATCH; anything else goes as EMPTY).
void PutVariant(Out& o, const VARIANT& v, const ObjectOut& toWire);
// Reads a value into a new VARIANT the caller owns; false on a broken value.
bool GetVariant(In& in, VARIANT* v, const ObjectIn& fromWire);

}  // namespace vemo::platform::com::wire

namespace vemo::platform::com::remote {

// The calls that wait for one thread's objects.
class Apartment {
public:
    using Job = std::function<void(bool alive)>;  // alive false: the thread has ended
    explicit Apartment(DWORD tid);
    ~Apartment();
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    DWORD Thread() const { return m_tid; }
    // From any thread: queues the job and wakes the thread (a job for an ended thread runs at
    // once with alive false).
    void Push(Job job);
    // On the thread: runs the jobs that wait; true when any ran.
    bool RunJobs();
    // Wakes the thread out of its wait (or, not waiting, through the window layer's wake).
    void Wake();
    // Only when the thread waits in a call (the UI queue's jobs are served there too).
    void WakeIfWaiting();
    // Only when jobs wait.
    void WakeIfJobs();
    // The thread has ended: the jobs that wait run with alive false, later ones as they come.
    void End();

    // How the thread waits now: 0 not in a wait of ours, 1 on the wake descriptor, 2 on the
    // wake event.
    std::atomic<int> waiting{0};
    int WakeFd() const { return m_fd; }
    HANDLE WakeEvent() const { return m_event; }
    void DrainWakeFd();
    // Whether anything can queue a job here: the thread handed out an object, or is the UI
    // thread. A thread nothing can reach waits for its answer in a plain read.
    std::atomic<bool> reachable{false};

private:
    bool HasJobs();

    DWORD m_tid;
    int m_fd;        // eventfd
    HANDLE m_event;  // auto-reset
    std::mutex m_lock;
    std::deque<Job> m_jobs;
    bool m_ended = false;
    std::atomic<bool> m_posted{false};  // a wake through the window layer is on its way
    friend void vemo::platform::com::ServeThreadCalls();
};

// The calling thread's apartment (made on first use, ended with the thread).
std::shared_ptr<Apartment> CurrentApartment();
// True on the thread that serves the UI queue (the last to call ServeRemoteCalls,
// ServeOneRemoteCall or SetRemoteCallNotifier).
bool IsUiThread();
void BecomeUiThread();
// Queues a job for the UI thread (RemoteCallEvent, the notifier, a UI thread waiting in a call).
void PushUi(std::function<void()> job);
// Runs work on the UI thread and waits for it (from another thread).
void OnUiThread(const std::function<void()>& work);
const CallWaitHooks& Hooks();

class Channel : public std::enable_shared_from_this<Channel> {
public:
    // initiator: this side connected (it ends the connection when it holds nothing).
    Channel(int fd, DWORD peerPid, bool initiator);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    DWORD PeerProcess() const { return m_pid; }
    // A request and its reply's body (after the call number); false when the peer is gone.
    bool Call(std::uint8_t type, const std::string& body, std::string* reply);
    // A request without a reply (a release).
    void Post(std::uint8_t type, const std::string& body);
    // Reads and dispatches frames until the peer goes (the publishing side's connection thread).
    void Listen();
    // The first frame, before anything else reads (the publishing side's opening).
    bool ReadFirst(std::uint8_t* type, std::string* payload) { return m_reader.Next(type, payload); }
    // Sends the reply to a call of the peer.
    void Reply(std::uint32_t call, const std::string& body);
    // Ends the connection: pending calls fail, exports are let go on their homes.
    void Close();

    // The object as sent: a proxy of this connection by its number on the peer, anything else
    // exported (a reference kept until the peer releases it).
    std::pair<std::uint8_t, std::uint32_t> ToWire(IDispatch* object);
    // A received object: a new proxy, or this side's own export (a reference the caller owns).
    IDispatch* FromWire(std::uint8_t kind, std::uint32_t id);
    // Exports the object a connection opened as number 0, at home on the UI thread.
    void SetRoot(IDispatch* root);
    // The export of that number with a reference added, or null.
    IDispatch* Exported(std::uint32_t id);
    void ProxyMade();
    void ProxyGone();

private:
    struct Waiter {
        bool done = false;
        bool failed = false;
        std::string reply;
        std::shared_ptr<Apartment> apartment;
    };
    struct Export {
        IDispatch* object = nullptr;
        int refs = 0;
        std::shared_ptr<Apartment> home;  // null: the UI thread
    };

    bool ReadOne();  // reads and dispatches one frame; false when the peer is gone
    void Dispatch(std::uint8_t type, std::string payload);
    void Serve(std::uint8_t type, std::uint32_t call, const std::string& payload);
    void Release(std::uint32_t id);
    void StartListener();
    void MaybeEnd();
    void WakeRoleWanters();
    bool Send(std::uint8_t type, std::uint32_t call, const std::string& body);

    int m_fd;
    DWORD m_pid;
    bool m_initiator;
    wire::FrameReader m_reader;  // used by the holder of m_read
    std::mutex m_write;
    std::mutex m_read;  // held by the one thread reading the socket
    std::mutex m_lock;  // everything below
    bool m_dead = false;
    bool m_listening = false;
    bool m_ending = false;
    std::uint32_t m_nextCall = 0;
    // The calls waiting for their replies, by call number (a few at a time: a vector keeps
    // its room from call to call).
    std::vector<std::pair<std::uint32_t, Waiter*>> m_waiters;
    std::set<std::shared_ptr<Apartment>> m_roleWanters;
    std::map<std::uint32_t, Export> m_exports;
    std::uint32_t m_nextExport = 1;
    long m_proxies = 0;
};

// A proxy of the peer's object number `id`; `also` an interface it answers as its IDispatch
// (the event interface of a sink).
IDispatch* MakeProxy(std::shared_ptr<Channel> channel, std::uint32_t id, std::uint8_t offers, const IID* also = nullptr);
// The process serving a proxy, 0 for anything else.
DWORD ProxyProcess(IUnknown* object);

}  // namespace vemo::platform::com::remote
