/*
 * Turns values and requests into bytes and back, and moves those bytes over a stream socket as
 * length-prefixed frames. Going out, Out collects a body and SendFrame puts the header and a
 * leading number before it; coming in, FrameReader cuts the stream into payloads and In walks
 * through one with a cursor. PutVariant and GetVariant build on Out and In and leave object
 * references to the callbacks they are given. Integers and doubles are copied in the machine's own
 * byte order, so both ends must share it. A failed read sticks in In::ok, so a caller can read
 * several fields and test once.
 */
#include "Platform/Com/RemotingInternal.h"

#include <algorithm>
#include <cstring>

#include <errno.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace vemo::platform::com::wire {

// A text's characters go as they are held: 32-bit units in the machine's order.
static_assert(sizeof(wchar_t) == 4);

// The count is in characters, not bytes, and no terminator follows: "ab" takes 4 + 8 = 12 bytes.
void Out::Text(const wchar_t* s, std::size_t n) {
    U32(static_cast<std::uint32_t>(n));
    bytes.append(reinterpret_cast<const char*>(s), n * 4);
}

bool In::Need(std::size_t n) {
    // Readers move `at` only after this succeeds, so it never passes the end and the subtraction
    // cannot wrap, as adding a huge n to `at` could.
    if (!ok || bytes.size() - at < n) ok = false;
    return ok;
}
std::uint8_t In::U8() { return Need(1) ? static_cast<std::uint8_t>(bytes[at++]) : 0; }
std::uint16_t In::U16() {
    std::uint16_t v = 0;
    if (Need(2)) std::memcpy(&v, bytes.data() + at, 2), at += 2;
    return v;
}
std::uint32_t In::U32() {
    std::uint32_t v = 0;
    // Copied rather than read through a cast pointer, since fields are not aligned: an object's
    // number in a variant follows a 2-byte type and a 1-byte kind.
    if (Need(4)) std::memcpy(&v, bytes.data() + at, 4), at += 4;
    return v;
}
double In::F64() {
    double v = 0;
    if (Need(8)) std::memcpy(&v, bytes.data() + at, 8), at += 8;
    return v;
}
IID In::Iid() {
    IID v{};
    if (Need(sizeof v)) std::memcpy(&v, bytes.data() + at, sizeof v), at += sizeof v;
    return v;
}
std::wstring In::Text() {
    std::uint32_t n = U32();
    // Checked before the string is allocated, so a false count cannot ask for more memory than the
    // payload holds. Widening first keeps n * 4 from wrapping at 32 bits.
    if (!Need(static_cast<std::size_t>(n) * 4)) return {};
    std::wstring s(n, L'\0');
    std::memcpy(s.data(), bytes.data() + at, static_cast<std::size_t>(n) * 4);
    at += static_cast<std::size_t>(n) * 4;
    return s;
}

namespace {

// Writes the pieces whole, in order (a send may take part of them).
bool WriteAll(int fd, iovec* pieces, int count) {
    while (count > 0) {
        msghdr m{};
        m.msg_iov = pieces;
        m.msg_iovlen = static_cast<std::size_t>(count);
        // With MSG_NOSIGNAL a closed peer shows up as an error here instead of a SIGPIPE that
        // could end the process.
        ssize_t done = ::sendmsg(fd, &m, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        auto left = static_cast<std::size_t>(done);
        // Drops the pieces that went out whole and trims the one cut short. With pieces of 10 and
        // 100 bytes and 30 sent, the first is dropped and the second starts 20 bytes in, with 80
        // left.
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            ++pieces;
            --count;
        }
        if (count > 0) {
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

}  // namespace

bool SendFrame(int fd, std::uint8_t type, std::uint32_t lead, const std::string& body) {
    char head[10];
    head[0] = static_cast<char>(kVersion);
    head[1] = static_cast<char>(type);
    // The length covers the leading number as well as the body, but not the six bytes before it:
    // an empty body gives 4, and ten bytes are sent.
    const auto len = static_cast<std::uint32_t>(4 + body.size());
    std::memcpy(head + 2, &len, 4);
    std::memcpy(head + 6, &lead, 4);
    iovec pieces[2] = {{head, sizeof head}, {const_cast<char*>(body.data()), body.size()}};
    return WriteAll(fd, pieces, body.empty() ? 1 : 2);
}

// Looks only at bytes already received and never touches the socket. With 20 unread bytes, a
// length of 14 makes a whole frame and 15 does not.
bool FrameReader::HasFrame() const {
    if (m_end - m_at < 6) return false;
    std::uint32_t len;
    std::memcpy(&len, m_buffer.data() + m_at + 2, 4);
    return len <= kMaxFrame && m_end - m_at - 6 >= len;
}

// Reads until `want` unread bytes are there; the unread bytes move to the front first, and the
// buffer grows only for a frame larger than it.
bool FrameReader::Fill(std::size_t want) {
    if (m_at > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
        m_end -= m_at;
        m_at = 0;
    }
    if (m_buffer.size() < want || m_buffer.size() < 64 * 1024) m_buffer.resize(std::max<std::size_t>(want, 64 * 1024));
    // Each recv asks for all the free room, so it may bring in later frames too; they stay
    // buffered for the next calls. That room is never zero here, so a result of 0 means the peer
    // closed.
    while (m_end < want) {
        ssize_t got;
        do got = ::recv(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end, 0);
        while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        m_end += static_cast<std::size_t>(got);
    }
    return true;
}

bool FrameReader::Next(std::uint8_t* type, std::string* payload) {
    if (m_end - m_at < 6 && !Fill(6)) return false;
    const char* head = m_buffer.data() + m_at;
    std::uint32_t len;
    std::memcpy(&len, head + 2, 4);
    // Tested before Fill, so the length cannot make the buffer grow past the frame limit.
    if (static_cast<std::uint8_t>(head[0]) != kVersion || len > kMaxFrame) return false;
    *type = static_cast<std::uint8_t>(head[1]);
    if (m_end - m_at < 6 + static_cast<std::size_t>(len) && !Fill(6 + static_cast<std::size_t>(len))) return false;
    // The address is worked out anew because Fill may have moved the bytes or reallocated the
    // buffer, leaving `head` stale.
    payload->assign(m_buffer.data() + m_at + 6, len);
    m_at += 6 + len;
    // Starting over at the front when all is consumed spares the next Fill its move.
    if (m_at == m_end) m_at = m_end = 0;
    return true;
}

bool SameUser(int fd) {
    struct ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's credentials, not the peer itself; a failed query counts as
    // another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

void PutVariant(Out& o, const VARIANT& in, const ObjectOut& toWire) {
    const VARIANT* v = &in;
    while (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    VARTYPE vt = v->vt & ~VT_BYREF;
    bool ref = (v->vt & VT_BYREF) != 0;
    switch (vt) {
        // Widened with its sign to 32 bits: -1 goes as 0xFFFFFFFF, and GetVariant narrows it back
        // to -1.
        case VT_I2: o.U16(VT_I2); o.U32(static_cast<std::uint32_t>(ref ? *v->piVal : v->iVal)); return;
        case VT_I4:
        case VT_INT:
        case VT_UI4:
        // Unsigned values keep their bits but lose their type: 4294967295 arrives as a VT_I4 of
        // -1.
        case VT_UINT: o.U16(VT_I4); o.U32(static_cast<std::uint32_t>(ref ? *v->plVal : v->lVal)); return;
        case VT_ERROR: o.U16(VT_ERROR); o.U32(static_cast<std::uint32_t>(v->scode)); return;
        case VT_BOOL: o.U16(VT_BOOL); o.U16(static_cast<std::uint16_t>(ref ? *v->pboolVal : v->boolVal)); return;
        case VT_R4: o.U16(VT_R8); o.F64(ref ? *v->pfltVal : v->fltVal); return;
        case VT_R8: o.U16(VT_R8); o.F64(ref ? *v->pdblVal : v->dblVal); return;
        case VT_BSTR: {
            BSTR b = ref ? *v->pbstrVal : v->bstrVal;
            o.U16(VT_BSTR);
            // A null BSTR goes as a count of 0 and so arrives as an empty string that is not null.
            // SysStringLen keeps characters after an embedded zero.
            o.Text(b ? b : L"", b ? SysStringLen(b) : 0);
            return;
        }
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            IUnknown* unk = ref ? *v->ppunkVal : v->punkVal;
            IDispatch* d = nullptr;
            // An object without IDispatch leaves d null and is sent as no object. The reference
            // gained here is released right after toWire, which must take its own if it keeps the
            // object.
            if (unk) unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
            o.U16(VT_DISPATCH);
            std::pair<std::uint8_t, std::uint32_t> wired{kObjNull, 0};
            if (d) {
                wired = toWire(d);
                d->Release();
            }
            o.U8(wired.first);
            // No number follows kObjNull, and GetVariant reads none; the two must stay in step.
            if (wired.first != kObjNull) o.U32(wired.second);
            return;
        }
        case VT_NULL: o.U16(VT_NULL); return;
        default: o.U16(VT_EMPTY); return;
    }
}

bool GetVariant(In& in, VARIANT* v, const ObjectIn& fromWire) {
    // Starts out empty, and a string or object is stored only once its read has succeeded, so a
    // false result leaves nothing to free.
    VariantInit(v);
    std::uint16_t vt = in.U16();
    switch (vt) {
        case VT_I2: v->vt = VT_I2; v->iVal = static_cast<short>(in.U32()); break;
        case VT_I4: v->vt = VT_I4; v->lVal = static_cast<LONG>(in.U32()); break;
        case VT_ERROR: v->vt = VT_ERROR; v->scode = static_cast<HRESULT>(in.U32()); break;
        case VT_BOOL: v->vt = VT_BOOL; v->boolVal = static_cast<VARIANT_BOOL>(in.U16()); break;
        case VT_R8: v->vt = VT_R8; v->dblVal = in.F64(); break;
        case VT_BSTR: {
            // Straight from the wire into the string.
            const std::uint32_t n = in.U32();
            if (!in.Need(static_cast<std::size_t>(n) * 4)) break;
            // Allocates room for n characters without filling it; the copy below does that.
            BSTR b = SysAllocStringLen(nullptr, n);
            if (!b) {
                in.ok = false;
                break;
            }
            std::memcpy(b, in.bytes.data() + in.at, static_cast<std::size_t>(n) * 4);
            in.at += static_cast<std::size_t>(n) * 4;
            v->vt = VT_BSTR;
            v->bstrVal = b;
            break;
        }
        case VT_DISPATCH: {
            std::uint8_t kind = in.U8();
            if (kind == kObjNull) {
                v->vt = VT_DISPATCH;
                v->pdispVal = nullptr;
                break;
            }
            std::uint32_t id = in.U32();
            // A number cut off by the end of the payload reads as 0, which can be a real object's
            // number, so ok is tested before fromWire sees it.
            if (!in.ok || (kind != kObjSenders && kind != kObjReceivers)) {
                in.ok = false;
                break;
            }
            v->vt = VT_DISPATCH;
            v->pdispVal = fromWire(kind, id);
            break;
        }
        case VT_NULL: v->vt = VT_NULL; break;
        case VT_EMPTY: break;
        default: in.ok = false;
    }
    return in.ok;
}

}  // namespace vemo::platform::com::wire
