#pragma once
// The request ids of port 7995 by name, shared by the data server's request table and the
// clients that send them. The list itself is VaultRequests.inc; this header expands it into
//   VaultRequest        the ids as an enum class (VaultRequest::GetLiteratureOfCategory)
//   kVaultRequests      one row per request, ascending ids, with its notice, kind and name
// Ids that are not in the list are not requests of the data server: it answers them as an
// id without a handler.

#include <cstddef>
#include <cstdint>

enum class VaultRequest : int32_t {
#define VAULT_REQUEST(name, id, notice, kind) name = id,
#include "Header/RecordVault/VaultRequests.inc"
#undef VAULT_REQUEST
};

// Who sends a request and who serves it (the kind column of the list).
enum class VaultRequestKind {
    Sent,      // an ISwitchboard operation of the same name sends it; the data server serves it
    Served,    // the data server serves it; no ISwitchboard operation sends it
    Unserved,  // an ISwitchboard operation of the same name sends it; the data server has no handler
};

struct SVaultRequestRow {
    VaultRequest request;
    int32_t notice;  // the notice its handler may send, 0 for none
    VaultRequestKind kind;
    const char* name;

    constexpr int32_t Id() const { return static_cast<int32_t>(request); }
    constexpr bool IsServed() const { return kind != VaultRequestKind::Unserved; }
};

inline constexpr SVaultRequestRow kVaultRequests[] = {
#define VAULT_REQUEST(name, id, notice, kind) {VaultRequest::name, notice, VaultRequestKind::kind, #name},
#include "Header/RecordVault/VaultRequests.inc"
#undef VAULT_REQUEST
};

inline constexpr size_t kVaultRequestCount = sizeof(kVaultRequests) / sizeof(kVaultRequests[0]);

constexpr bool VaultRequestsAscend() {
    for (size_t i = 1; i < kVaultRequestCount; ++i)
        if (kVaultRequests[i - 1].Id() >= kVaultRequests[i].Id()) return false;
    return true;
}
static_assert(VaultRequestsAscend(), "the requests of VaultRequests.inc ascend by id, each id once");

constexpr int32_t VaultRequestId(VaultRequest request) { return static_cast<int32_t>(request); }

// The row of a request id; null for an id that is not in the list.
constexpr const SVaultRequestRow* FindVaultRequest(int32_t id) {
    for (const SVaultRequestRow& row : kVaultRequests)
        if (row.Id() == id) return &row;
    return nullptr;
}
