#pragma once
// Requests of the benchmarks over a data server of their own: one request and its reply on a
// client of kind 1, and the unit and folder the benchmarks fill.

#include <atomic>
#include <cstdint>
#include <string>

#include "Header/Records/SharedRecords.h"
#include "tests/harness/FrameClient.h"
#include "tests/harness/RequestArgs.h"

namespace bench {

// The sequence number of the next request, unique over the process.
inline int32_t NextVaultSequence() {
    static std::atomic<int32_t> sequence{0};
    return ++sequence;
}

// Sends the request and reads up to its reply (the notices before it are passed over); true
// when it succeeded.
inline bool CallVault(recordvault_test::FrameClient& c, int32_t id, const recordvault_test::Args& args,
                      recordvault_test::SFrame& reply) {
    const int32_t seq = NextVaultSequence();
    if (!c.Send(id, seq, 1, args.Bytes())) return false;
    while (c.Read(reply))
        if (reply.id == id && reply.sequence == seq) return reply.result == 0;
    return false;
}

// A new unit of the user (10009) or a folder at the top of a unit (10022): its key, empty when
// the request failed.
inline std::wstring AddVaultUnit(recordvault_test::FrameClient& c, const std::wstring& user, const std::wstring& name) {
    SVunInfo u;
    u.nMask = -1;
    u.sVunName = name;
    recordvault_test::SFrame r;
    if (!CallVault(c, 10009, recordvault_test::Args().Rec(u).Ws(user).I32(0).I32(0), r)) return L"";
    return recordvault_test::Body(r.body).Rec<SVunInfo>().sVunGuid;
}

inline std::wstring AddVaultFolder(recordvault_test::FrameClient& c, const std::wstring& user, const std::wstring& unit,
                                   const std::wstring& name) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryName = name;
    f.sParentGuid = unit;
    recordvault_test::SFrame r;
    if (!CallVault(c, 10022, recordvault_test::Args().Rec(f).Ws(unit).Ws(user).I32(0), r)) return L"";
    return recordvault_test::Body(r.body).Rec<SLiteratureFolder>().sCategoryGuid;
}

}  // namespace bench
