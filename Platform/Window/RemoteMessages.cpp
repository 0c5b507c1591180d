// Messages between processes: frames over VEMO_ROOT/window/proc/<pid>.sock, the endpoint
// serving them, posting, sending and querying across.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <system_error>
#include <thread>

#include "Platform/Base/Root.h"
#include "Platform/System/Handle.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/SharedInternal.h"

namespace vemo::platform::window::detail {

namespace {

// ---- Frames between processes -----------------------------------------------------------

struct Request {
    uint32_t kind = 0;
    uint32_t hwnd = 0;
    uint32_t msg = 0;
    uint32_t flags = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    // Milliseconds for a sent message. The separate timed field says whether the limit applies, so
    // no timeout value has to stand for "no limit".
    uint32_t timeout = 0;
    uint32_t timed = 0;
    uint64_t dwData = 0;
    // Set when payload fields are present. For WM_COPYDATA it tells a null structure (0) from one
    // that carries no bytes (1 with cbData 0).
    uint32_t hasData = 0;
    uint32_t cbData = 0;
    std::vector<uint8_t> data;
};
// The size on the wire, 60 bytes, which is not sizeof(Request). It must change together with
// EncodeRequest and ReadRequest.
constexpr size_t kRequestHeader = 5 * 4 + 8 + 8 + 4 + 4 + 8 + 4 + 4;  // magic included

struct Reply {
    uint32_t ok = 0;
    uint32_t error = 0;
    int64_t result = 0;
    uint32_t pid = 0;
    uint32_t tid = 0;
};
// 24 bytes, the fields in the order that WriteReply puts them and Exchange takes them.
constexpr size_t kReplySize = 4 + 4 + 8 + 4 + 4;

// Appends the bytes in host order, which suits sockets that stay on one machine. The type of the
// argument sets the width on the wire, so changing a field's type changes the frame.
template <class T>
void Put(std::vector<uint8_t>& b, T v) {
    uint8_t tmp[sizeof(T)];
    std::memcpy(tmp, &v, sizeof(T));
    b.insert(b.end(), tmp, tmp + sizeof(T));
}

// Reads one value and moves the caller's pointer past it. The copy avoids unaligned access; the
// caller must have made sure that sizeof(T) bytes remain.
template <class T>
T Get(const uint8_t*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// Writes the fields in the exact order ReadRequest takes them. The payload's length is not derived
// here: callers must set hasData and cbData to match data, or the receiver reads too few or too
// many bytes.
std::vector<uint8_t> EncodeRequest(const Request& r) {
    std::vector<uint8_t> b;
    b.reserve(kRequestHeader + r.data.size());
    Put(b, kMagic);
    Put(b, r.kind);
    Put(b, r.hwnd);
    Put(b, r.msg);
    Put(b, r.flags);
    Put(b, r.wParam);
    Put(b, r.lParam);
    Put(b, r.timeout);
    Put(b, r.timed);
    Put(b, r.dwData);
    Put(b, r.hasData);
    Put(b, r.cbData);
    b.insert(b.end(), r.data.begin(), r.data.end());
    return b;
}

// A stream socket may accept only part of the buffer, hence the loop. MSG_NOSIGNAL turns a closed
// peer into an error return instead of a SIGPIPE that would by default end the process.
bool SendAll(int fd, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    while (n) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool RecvAll(int fd, void* data, size_t n) {
    auto* p = static_cast<uint8_t*>(data);
    while (n) {
        ssize_t k = recv(fd, p, n, 0);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Zero means the peer closed before n bytes arrived; without this test the loop would
        // never end.
        if (k == 0) return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool ReadRequest(int fd, Request* r) {
    uint8_t head[kRequestHeader];
    if (!RecvAll(fd, head, sizeof(head))) return false;
    const uint8_t* p = head;
    if (Get<uint32_t>(p) != kMagic) return false;
    r->kind = Get<uint32_t>(p);
    r->hwnd = Get<uint32_t>(p);
    r->msg = Get<uint32_t>(p);
    r->flags = Get<uint32_t>(p);
    r->wParam = Get<uint64_t>(p);
    r->lParam = Get<int64_t>(p);
    r->timeout = Get<uint32_t>(p);
    r->timed = Get<uint32_t>(p);
    r->dwData = Get<uint64_t>(p);
    r->hasData = Get<uint32_t>(p);
    r->cbData = Get<uint32_t>(p);
    if (r->kind < kPost || r->kind > kFindState) return false;
    if (!r->hasData) return true;
    // Checked before the resize, so the length given in a frame cannot cause an allocation above
    // kMaxPayload.
    if (r->cbData > kMaxPayload) return false;
    r->data.resize(r->cbData);
    return r->cbData == 0 || RecvAll(fd, r->data.data(), r->cbData);
}

bool WriteReply(int fd, const Reply& r) {
    std::vector<uint8_t> b;
    Put(b, r.ok);
    Put(b, r.error);
    Put(b, r.result);
    Put(b, r.pid);
    Put(b, r.tid);
    return SendAll(fd, b.data(), b.size());
}

// The limit applies to each wait on the socket, not to the whole exchange. Zero leaves the socket
// without a limit, as RemoteSend wants for an untimed send.
void SetTimeouts(int fd, int seconds) {
    if (seconds <= 0) return;
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// One request per connection; false when the peer cannot be reached or goes away. With
// `extra`, a reply that is ok is followed by that many bytes more, read into it.
bool Exchange(DWORD pid, const std::vector<uint8_t>& request, Reply* reply, int timeoutSec, uint8_t* extra = nullptr,
              size_t extraSize = 0) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un a;
    socklen_t len;
    SockAddr(pid, &a, &len);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0) {
        SetTimeouts(fd, timeoutSec);
        uint8_t buf[kReplySize];
        if (SendAll(fd, request.data(), request.size()) && RecvAll(fd, buf, sizeof(buf))) {
            const uint8_t* p = buf;
            reply->ok = Get<uint32_t>(p);
            reply->error = Get<uint32_t>(p);
            reply->result = Get<int64_t>(p);
            reply->pid = Get<uint32_t>(p);
            reply->tid = Get<uint32_t>(p);
            // After a reply that is not ok no extra bytes follow, so the exchange already counts
            // as complete and the caller finds the reason in reply->error.
            ok = !extra || !reply->ok || RecvAll(fd, extra, extraSize);
        }
    }
    close(fd);
    return ok;
}

// Answers queries, searches and posts with a single reply. Kinds that are not tested for by name
// end up in the post branches, so a new kind served here needs its own branch ahead of them.
void HandleInline(int fd, const Request& rq) {
    Reply r;
    const HWND h = ToHwnd(rq.hwnd);
    auto w = FindWindowObject(h);
    if (!w) {
        r.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (rq.kind == kQuery) {
        r.ok = 1;
        r.pid = P().pid;
        r.tid = w->tid;
    } else if (rq.kind == kFindText || rq.kind == kFindState) {
        r.ok = 1;
        const std::wstring text = vemo::text::Utf8ToWide(std::string(rq.data.begin(), rq.data.end()));
        r.result = rq.kind == kFindText ? (LocalDescendantHasText(h, text) ? 1 : 0) : LocalDescendantState(h, text);
    } else if (!CrossesProcesses(rq.msg, false)) {
        r.error = ERROR_MESSAGE_SYNC_ONLY;
    } else if (PostMessageW(h, rq.msg, static_cast<WPARAM>(rq.wParam), static_cast<LPARAM>(rq.lParam))) {
        r.ok = 1;
    } else {
        r.error = vemo::platform::LastErrorValue();
    }
    WriteReply(fd, r);
}

// Delivers a sent message through SendInternal and replies only when that returns, so it can take
// as long as the receiving window does. ServeLoop therefore gives it a thread of its own.
void HandleSend(int fd, Request& rq) {
    Reply r;
    const HWND h = ToHwnd(rq.hwnd);
    if (!FindWindowObject(h)) {
        r.error = ERROR_INVALID_WINDOW_HANDLE;
    } else if (!CrossesProcesses(rq.msg, true)) {
        r.error = ERROR_MESSAGE_SYNC_ONLY;
    } else {
        LPARAM lp = static_cast<LPARAM>(rq.lParam);
        COPYDATASTRUCT cds{};
        // The sender's pointer means nothing in this process, so the structure is rebuilt around
        // the received bytes. With cbData 0 lpData is null; if the sender passed no structure, the
        // window gets one filled with zeros.
        if (rq.msg == WM_COPYDATA) {
            cds.dwData = static_cast<ULONG_PTR>(rq.dwData);
            cds.cbData = rq.hasData ? rq.cbData : 0;
            cds.lpData = rq.hasData && rq.cbData ? rq.data.data() : nullptr;
            lp = reinterpret_cast<LPARAM>(&cds);
        }
        bool ok = false;
        LRESULT res = SendInternal(h, rq.msg, static_cast<WPARAM>(rq.wParam), lp, rq.flags,
                                   rq.timed != 0, rq.timeout, &ok);
        r.ok = ok ? 1 : 0;
        r.result = res;
        if (!ok) r.error = vemo::platform::LastErrorValue();
    }
    WriteReply(fd, r);
}

// Lays out 14 values of 8 bytes, 112 bytes in all, and serves both directions: the call going out
// and its outputs coming back. The order of the list must equal the one in DecodeCall.
std::vector<uint8_t> EncodeCall(const ForeignCall& c) {
    std::vector<uint8_t> b;
    for (int64_t v : {c.op, c.insertAfter, c.x, c.y, c.cx, c.cy, c.flags, c.showCmd, c.left, c.top, c.right, c.bottom,
                      c.result, c.error})
        Put(b, v);
    return b;
}

// The length must match exactly; this check is what allows the unchecked Get calls below. On a
// mismatch *c is left untouched.
bool DecodeCall(const uint8_t* p, size_t n, ForeignCall* c) {
    if (n != kForeignCallFields * sizeof(int64_t)) return false;
    for (int64_t* v : {&c->op, &c->insertAfter, &c->x, &c->y, &c->cx, &c->cy, &c->flags, &c->showCmd, &c->left, &c->top,
                       &c->right, &c->bottom, &c->result, &c->error})
        *v = Get<int64_t>(p);
    return true;
}

// A window call: the reply, then (served) the call with its outputs.
void HandleWindowCall(int fd, const Request& rq) {
    Reply r;
    ForeignCall call;
    if (!DecodeCall(rq.data.data(), rq.data.size(), &call)) {
        r.error = ERROR_INVALID_PARAMETER;
    } else if (!ServeForeignCall(ToHwnd(rq.hwnd), &call)) {
        r.error = ERROR_INVALID_WINDOW_HANDLE;
    } else {
        r.ok = 1;
    }
    // The outputs follow only an ok reply, which is the one case where Exchange reads them.
    if (WriteReply(fd, r) && r.ok) {
        const std::vector<uint8_t> b = EncodeCall(call);
        SendAll(fd, b.data(), b.size());
    }
}

// Accepts on a single thread and takes one request per connection. Posts and queries are answered
// right here; the other kinds move to a detached thread, which then owns the socket and closes it.
void ServeLoop(int listenFd) {
    for (;;) {
        int c = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
            // Errors such as running out of descriptors tend to last, so a pause of 10 ms keeps
            // the loop from spinning. An interrupted call or an aborted connection is retried at
            // once.
            if (errno != EINTR && errno != ECONNABORTED) usleep(10000);
            continue;
        }
        ucred cr{};
        socklen_t l = sizeof(cr);
        // Only peers with the same effective user id are served; others are closed without a
        // reply.
        if (getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cr, &l) != 0 || cr.uid != geteuid()) {
            close(c);
            continue;
        }
        // The request is read on this thread, so a peer that connects and stays silent would
        // otherwise block all later connections.
        SetTimeouts(c, kIoTimeoutSec);
        // Shared because a detached thread may still use the request after this iteration has
        // ended.
        auto rq = std::make_shared<Request>();
        if (!ReadRequest(c, rq.get())) {
            close(c);
            continue;
        }
        if (rq->kind != kSend && rq->kind != kFindText && rq->kind != kFindState && rq->kind != kWindowCall) {
            // Raised before the answer and lowered only after the socket is closed, so the count
            // covers the whole reply.
            ++P().inlineReplies;
            HandleInline(c, *rq);
            close(c);
            --P().inlineReplies;
            continue;
        }
        // A sent message (and a text search) waits for the windows' thread: it must not hold up
        // the endpoint.
        try {
            std::thread([c, rq] {
                if (rq->kind == kFindText || rq->kind == kFindState) HandleInline(c, *rq);  // it asks the windows' threads
                else if (rq->kind == kWindowCall) HandleWindowCall(c, *rq);
                else HandleSend(c, *rq);
                close(c);
            }).detach();
        } catch (const std::system_error&) {  // no thread left
            // The thread never started, so the socket still belongs to this loop, which must
            // answer and close it.
            WriteReply(c, Reply{0, ERROR_NOT_ENOUGH_MEMORY, 0, 0, 0});
            close(c);
        }
    }
}

}  // namespace

// Starts the endpoint at most once per process. A failed socket, bind or listen also uses up the
// once flag, so later calls do not try again.
void EnsureServer() {
    Init();
    if (!P().ok) return;
    std::call_once(P().serverOnce, [] {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        sockaddr_un a;
        socklen_t len;
        SockAddr(P().pid, &a, &len);
        // A socket file left behind under the same path would make bind fail. A path starting with
        // a zero byte is an abstract name, which has no file to remove, restrict or record.
        if (a.sun_path[0]) unlink(a.sun_path);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd, 64) != 0) {
            close(fd);
            return;
        }
        if (a.sun_path[0]) {
            chmod(a.sun_path, 0600);
            P().sockPath = a.sun_path;
        }
        try {
            std::thread(ServeLoop, fd).detach();
        } catch (const std::system_error&) {  // no thread left: no endpoint
            close(fd);
        }
    });
}


// Decides whether a message's parameters still make sense in another process. Both ends ask: the
// sender before connecting, the receiver before delivering. Registered messages pass by the first
// test, since 0xC000 lies above WM_USER (0x0400).
bool CrossesProcesses(UINT msg, bool send) {
    if (msg >= WM_USER) return true;
    switch (msg) {
        case WM_NULL:
        case WM_CLOSE:
        case WM_QUIT:
        case WM_COMMAND:
        case WM_SHOWWINDOW:
        case WM_QUERYENDSESSION:
        case WM_ENDSESSION:
        case WM_TIMER:
        case WM_KEYDOWN:  // a key for the window: its code and repeat/scan word
        case WM_KEYUP:
            return true;
        // Only a send carries the bytes along; the frame of a post holds just the two parameter
        // values.
        case WM_COPYDATA:
            return send;
        default:
            return false;  // parameters that point into the sender's memory
    }
}

// Waits for the owner's reply, so true means PostMessageW succeeded in that process, not that the
// window has handled the message.
bool RemotePost(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!CrossesProcesses(msg, false)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    DWORD pid;
    if (!ForeignOwner(h, &pid)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request rq;
    rq.kind = kPost;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    rq.msg = msg;
    rq.wParam = wParam;
    rq.lParam = lParam;
    Reply r;
    // An owner that cannot be reached or does not answer is reported like a window that no longer
    // exists.
    if (!Exchange(pid, EncodeRequest(rq), &r, kIoTimeoutSec)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!r.ok) {
        SetError(r.error ? r.error : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// The exchange runs on a detached thread while the caller waits in WaitSent; the two meet in a
// shared SentMessage. *result is zeroed first, so it is defined on the early failures too.
bool RemoteSend(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, bool timed,
                UINT timeoutMs, LRESULT* result) {
    *result = 0;
    if (!CrossesProcesses(msg, true)) {
        SetError(ERROR_MESSAGE_SYNC_ONLY);
        return false;
    }
    DWORD pid;
    if (!ForeignOwner(h, &pid)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request rq;
    rq.kind = kSend;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    rq.msg = msg;
    rq.flags = flags;
    rq.wParam = wParam;
    rq.lParam = lParam;
    rq.timed = timed ? 1 : 0;
    rq.timeout = timeoutMs;
    if (msg == WM_COPYDATA) {
        // The bytes are copied now: the caller's buffer may be gone once this returns.
        rq.lParam = 0;
        if (auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            // A null lpData is accepted only with a length of zero, since the bytes are copied
            // from it below.
            if (cds->cbData > kMaxPayload || (cds->cbData && !cds->lpData)) {
                SetError(ERROR_INVALID_PARAMETER);
                return false;
            }
            rq.hasData = 1;
            rq.dwData = cds->dwData;
            rq.cbData = cds->cbData;
            auto* b = static_cast<const uint8_t*>(cds->lpData);
            rq.data.assign(b, b + cds->cbData);
        }
    }
    auto s = std::make_shared<SentMessage>();
    s->hwnd = h;
    s->msg = msg;
    // Asked for here, on the calling thread; inside the lambda it would run on the worker.
    s->sender = CurrentQueue();
    // Whole seconds of the message's limit plus a margin: 2500 ms gives 2 + kIoTimeoutSec. An
    // untimed send gets 0, so the socket waits as long as the window needs.
    const int ioTimeout = timed ? static_cast<int>(timeoutMs / 1000) + kIoTimeoutSec : 0;
    try {
        // The worker holds its own reference to s and its own encoded frame, so both stay valid
        // even if the caller returns first.
        std::thread([s, pid, frame = EncodeRequest(rq), ioTimeout] {
            Reply r;
            if (!Exchange(pid, frame, &r, ioTimeout)) CompleteSent(*s, 0, ERROR_INVALID_WINDOW_HANDLE);
            else CompleteSent(*s, static_cast<LRESULT>(r.result), r.ok ? 0 : (r.error ? r.error : ERROR_INVALID_WINDOW_HANDLE));
        }).detach();
    } catch (const std::system_error&) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return WaitSent(s, flags, timed, timeoutMs, result);
}

// The ids come from the owner's reply, not from the local lookup. On failure *pid and *tid stay
// unchanged and no error is set here.
bool RemoteQuery(HWND h, DWORD* pid, DWORD* tid) {
    DWORD owner;
    if (!ForeignOwner(h, &owner)) return false;
    Request rq;
    rq.kind = kQuery;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    Reply r;
    if (!Exchange(owner, EncodeRequest(rq), &r, kIoTimeoutSec) || !r.ok) return false;
    *pid = r.pid;
    *tid = r.tid;
    return true;
}

namespace {

// A search among the descendants of a window of another process: its answer, or `none`.
int64_t RemoteSearch(HWND h, Kind kind, const std::wstring& text, int64_t none) {
    DWORD owner;
    if (!ForeignOwner(h, &owner)) return none;
    Request rq;
    rq.kind = kind;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    const std::string utf8 = vemo::text::WideToUtf8(text);
    rq.data.assign(utf8.begin(), utf8.end());
    // Set even for an empty text, which then travels as a payload of length 0.
    rq.hasData = 1;
    rq.cbData = static_cast<uint32_t>(rq.data.size());
    Reply r;
    // A failed exchange and a reply with an error both give `none`, so callers cannot tell them
    // apart.
    return Exchange(owner, EncodeRequest(rq), &r, kIoTimeoutSec) && r.ok ? r.result : none;
}

}  // namespace

// False covers both "not found" and "no answer", as 0 stands for either.
bool RemoteFindText(HWND h, const std::wstring& text) { return RemoteSearch(h, kFindText, text, 0) == 1; }

// Gives -1 when the owner did not answer; otherwise the value of LocalDescendantState in that
// process.
int RemoteDescendantState(HWND h, const std::wstring& text) {
    return static_cast<int>(RemoteSearch(h, kFindState, text, -1));
}

// *call is input and output: it is encoded into the request and overwritten only after an ok reply
// and the complete outputs have arrived.
bool RemoteWindowCall(HWND h, ForeignCall* call) {
    DWORD owner;
    if (!ForeignOwner(h, &owner)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request rq;
    rq.kind = kWindowCall;
    rq.hwnd = static_cast<uint32_t>(Key(h));
    rq.data = EncodeCall(*call);
    rq.hasData = 1;
    rq.cbData = static_cast<uint32_t>(rq.data.size());
    Reply r;
    uint8_t outputs[kForeignCallFields * sizeof(int64_t)];
    const bool ok = Exchange(owner, EncodeRequest(rq), &r, kIoTimeoutSec, outputs, sizeof outputs) && r.ok &&
                    DecodeCall(outputs, sizeof outputs, call);
    // Still 0 if no reply came or if the outputs broke off after an ok reply; the general window
    // error is used then.
    const uint32_t error = r.error;
    if (!ok) SetError(error ? error : ERROR_INVALID_WINDOW_HANDLE);
    return ok;
}

}  // namespace vemo::platform::window::detail
