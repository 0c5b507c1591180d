#pragma once
// Reading the arguments of a request and writing the results of a reply, in the layouts of
// port 7991. Every reader throws 242 when the request ends early, so a case reads all its
// arguments into locals, in order, before it calls its service.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Code/CloudGate/Services/ServiceInterfaces.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/WebRecords.h"
#include "Platform/System/Error.h"

namespace cloudgate {

inline std::wstring ReadS(CMsgBuffer& b) {
    std::wstring s;
    b.ReadString(s);
    return s;
}

inline std::string ReadN(CMsgBuffer& b) {
    std::string s;
    b.ReadNarrowString(s);
    return s;
}

inline int32_t ReadI(CMsgBuffer& b) {
    return b.ReadInt32();
}

inline TextSet ReadSet(CMsgBuffer& b) {
    TextSet s;
    ReadStringSetWeb(b, s);
    return s;
}

template <class T>
T ReadR(CMsgBuffer& b) {
    T r;
    ReadRecordWeb(b, r);
    return r;
}

template <class T>
RecordList<T> ReadV(CMsgBuffer& b) {
    RecordList<T> v;
    ReadRecordVectorWeb(b, v);
    return v;
}

// The identity triple of the web API: user id, app type, login time.
struct SIdentity {
    std::wstring sUserId;
    int32_t nAppType = 0;
    std::wstring sLoginTime;
};

inline SIdentity ReadU(CMsgBuffer& b) {
    SIdentity u;
    u.sUserId = ReadS(b);
    u.nAppType = ReadI(b);
    u.sLoginTime = ReadS(b);
    return u;
}

inline void WriteS(CMsgBuffer& b, const std::wstring& s) {
    b.WriteString(s);
}
inline void WriteN(CMsgBuffer& b, const std::string& s) {
    b.WriteNarrowString(s);
}
inline void WriteI(CMsgBuffer& b, int32_t v) {
    b.WriteInt32(v);
}
inline void WriteSet(CMsgBuffer& b, const TextSet& s) {
    WriteStringSetWeb(b, s);
}

template <class T>
void WriteR(CMsgBuffer& b, const T& r) {
    WriteRecordWeb(b, r);
}

template <class T>
void WriteV(CMsgBuffer& b, const RecordList<T>& v) {
    WriteRecordVectorWeb(b, v);
}

// A failure with its code (the reply's error word).
inline bool Fail(uint32_t code) {
    SetLastError(static_cast<DWORD>(code));
    return false;
}

}  // namespace cloudgate
