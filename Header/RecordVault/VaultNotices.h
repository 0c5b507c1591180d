#pragma once
// The notice ids of port 7995 by name, shared by the data server that sends them and the
// clients that decode them. The list itself is VaultNotices.inc; this header expands it into
//   VaultNotice         the ids as an enum class (VaultNotice::AddVun)
//   kVaultNotices       one row per notice, ascending ids, with its kind and name
//   IsVaultNoticeFrame  whether a frame of an id is a notice (else it is a reply)

#include <cstddef>
#include <cstdint>

enum class VaultNotice : int32_t {
#define VAULT_NOTICE(name, id, kind) name = id,
#include "Header/RecordVault/VaultNotices.inc"
#undef VAULT_NOTICE
};

// Where an id occurs (the kind column of the list).
enum class VaultNoticeKind {
    Frame,   // a frame of that id is a notice
    Posted,  // made inside a client when a notice frame is split
    Inner,   // an inner id of VaultNotice::ClientNotice
};

struct SVaultNoticeRow {
    VaultNotice notice;
    VaultNoticeKind kind;
    const char* name;

    constexpr int32_t Id() const { return static_cast<int32_t>(notice); }
};

inline constexpr SVaultNoticeRow kVaultNotices[] = {
#define VAULT_NOTICE(name, id, kind) {VaultNotice::name, VaultNoticeKind::kind, #name},
#include "Header/RecordVault/VaultNotices.inc"
#undef VAULT_NOTICE
};

inline constexpr size_t kVaultNoticeCount = sizeof(kVaultNotices) / sizeof(kVaultNotices[0]);

constexpr bool VaultNoticesAscend() {
    for (size_t i = 1; i < kVaultNoticeCount; ++i)
        if (kVaultNotices[i - 1].Id() >= kVaultNotices[i].Id()) return false;
    return true;
}
static_assert(VaultNoticesAscend(), "the notices of VaultNotices.inc ascend by id, each id once");

constexpr int32_t VaultNoticeId(VaultNotice notice) { return static_cast<int32_t>(notice); }

// True when a frame of this id is a notice; every other id is a reply.
constexpr bool IsVaultNoticeFrame(int32_t id) {
    for (const SVaultNoticeRow& row : kVaultNotices)
        if (row.Id() == id) return row.kind == VaultNoticeKind::Frame;
    return false;
}
