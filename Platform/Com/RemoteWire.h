#pragma once
// The remoting's frames and values on the wire (internal to Platform/Com; see Remoting.h).
//
// A frame is a version byte, a type byte, a 32-bit length (at most 64 MB) and that many bytes.
// A request's payload starts with its call number (0: no reply wanted) and the number of the
// object it is for in the receiver's table; a reply's with the call number it answers. Values
// are a 16-bit type and the value; texts a 32-bit count of 32-bit characters; an object is a
// kind byte (none, one of the sender's, one of the receiver's own) and its number.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "Platform/Com/Dispatch.h"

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

// Whole frames over a connected socket; false when the peer is gone or broke the format.
bool SendFrame(int fd, std::uint8_t type, const std::string& payload);
bool ReadFrame(int fd, std::uint8_t* type, std::string* payload);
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
