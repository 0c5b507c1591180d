#pragma once
// Writing a command's arguments and naming its outputs. PutArg writes one value in its
// 7991 layout; Outputs names the caller's objects that a successful reply is decoded into,
// in wire order; Send runs one command with both.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/NetCourier/DataRecvClient.h"
#include "Code/NetCourier/ReplyDecoders.h"
#include "Code/NetCourier/SeriesCodecs.h"
#include "Common/Stream/WebRecords.h"
#include "Header/NetCourier/WebCommands.h"

namespace netcourier {

inline void PutArg(CMsgBuffer& b, const std::wstring& s) { b.WriteString(s); }
inline void PutArg(CMsgBuffer& b, const std::string& s) { b.WriteNarrowString(s); }
inline void PutArg(CMsgBuffer& b, int32_t v) { b.WriteInt32(v); }
inline void PutArg(CMsgBuffer& b, const std::set<std::wstring>& s) { WriteStringSetWeb(b, s); }
inline void PutArg(CMsgBuffer& b, const std::vector<std::wstring>& v) {
    b.WriteInt32(static_cast<int32_t>(v.size()));
    for (const auto& s : v) b.WriteString(s);
}
// A record; an empty pointer travels as a default record.
template <class T>
void PutArg(CMsgBuffer& b, const std::shared_ptr<T>& r) {
    WriteRecordWeb(b, r ? *r : T{});
}
template <class T>
void PutArg(CMsgBuffer& b, const std::vector<std::shared_ptr<T>>& v) {
    WriteRecordVectorWeb(b, v);
}
inline void PutArg(CMsgBuffer& b, const std::map<std::wstring, std::shared_ptr<SLiteratureInfo>>& m) {
    b.WriteInt32(static_cast<int32_t>(m.size()));
    for (const auto& [key, rec] : m) {
        b.WriteString(key);
        PutArg(b, rec);
    }
}

inline void GetOut(CMsgBuffer& b, int32_t& v) { b.ReadInt32(v); }
inline void GetOut(CMsgBuffer& b, std::wstring& s) { b.ReadString(s); }
inline void GetOut(CMsgBuffer& b, std::string& s) { b.ReadNarrowString(s); }
inline void GetOut(CMsgBuffer& b, std::vector<std::wstring>& v) { ReadWideStringVector(b, v); }
inline void GetOut(CMsgBuffer& b, std::set<std::wstring>& s) { ReadWideStringSet(b, s); }
inline void GetOut(CMsgBuffer& b, std::map<std::wstring, std::shared_ptr<SLiteratureInfo>>& m) {
    ReadLiteratureMap(b, m);
}
// Over the record the pointer holds; with none the reply's record is read and dropped.
template <class T>
void GetOut(CMsgBuffer& b, std::shared_ptr<T>& r) {
    if (r) {
        ReadRecordWeb(b, *r);
    } else {
        T dropped;
        ReadRecordWeb(b, dropped);
    }
}
template <class T>
void GetOut(CMsgBuffer& b, std::vector<std::shared_ptr<T>>& v) {
    ReadRecordVectorWeb(b, v);
}
// A record object itself.
template <class T>
void GetOut(CMsgBuffer& b, T& r) {
    ReadRecordWeb(b, r);
}

// The outputs of a reply, decoded in the order given.
template <class... O>
auto Outputs(O&... outputs) {
    return MakeCmdOutput([&outputs...](CMsgBuffer& b) { (GetOut(b, outputs), ...); });
}

// One command: the arguments written in the order given, the outputs through `output`.
template <class... A>
int Send(CDataRecvClient& client, WebCommand command, ICmdOutput* output, const A&... args) {
    return client.Command(WebCommandId(command), output, [&](CMsgBuffer& b) { (PutArg(b, args), ...); });
}

// A new default record into an empty pointer.
template <class T>
std::shared_ptr<T>& Made(std::shared_ptr<T>& p) {
    if (!p) p = std::make_shared<T>();
    return p;
}

// Every field of a record under its first presence mask (masks 1 and 2 of a literature
// record) is sent; the caller's record keeps the change.
template <class T>
    requires requires(T& r) { r.nMask; }
void SetFirstMask(T& r) {
    r.nMask = -1;
}
inline void SetFirstMask(SLiteratureInfo& r) {
    r.nMask = -1;
    r.nMask2 = -1;
}
template <class T>
void SetFirstMask(const std::shared_ptr<T>& r) {
    if (r) SetFirstMask(*r);
}
template <class T>
void SetFirstMask(const std::vector<std::shared_ptr<T>>& v) {
    for (const auto& r : v) SetFirstMask(r);
}

// A web-API write: the record or batch (first masks set), then the login fields; the
// answer(s) into `result`.
template <class R, class Out>
int SendRecord(CDataRecvClient& c, WebCommand id, R& records, const std::wstring& userId, int32_t apptype,
               const std::wstring& logintime, Out& result) {
    SetFirstMask(records);
    auto out = Outputs(result);
    return Send(c, id, &out, records, userId, apptype, logintime);
}

}  // namespace netcourier
