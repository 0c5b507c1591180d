#pragma once
// The command ids of port 7991 by name, shared by NetCourier, which sends them, and CloudGate,
// which serves them. The list itself is WebCommands.inc; this header expands it into
//   WebCommand       the ids as an enum class (WebCommand::GetAllVun)
//   kWebCommands     one row per command, ascending ids, with its kind and name

#include <cstddef>
#include <cstdint>

enum class WebCommand : int32_t {
#define WEB_COMMAND(name, id, kind) name = id,
#include "Header/NetCourier/WebCommands.inc"
#undef WEB_COMMAND
};

// Who sends a command and who serves it (the kind column of the list).
enum class WebCommandKind {
    Served,        // an INetCourier operation of the same name sends it; CloudGate serves it
    Unserved,      // an INetCourier operation of the same name sends it; CloudGate has no case
    Notification,  // the kind of a notification CloudGate sends on its own
};

struct SWebCommandRow {
    WebCommand command;
    WebCommandKind kind;
    const char* name;

    constexpr int32_t Id() const { return static_cast<int32_t>(command); }
};

inline constexpr SWebCommandRow kWebCommands[] = {
#define WEB_COMMAND(name, id, kind) {WebCommand::name, WebCommandKind::kind, #name},
#include "Header/NetCourier/WebCommands.inc"
#undef WEB_COMMAND
};

inline constexpr size_t kWebCommandCount = sizeof(kWebCommands) / sizeof(kWebCommands[0]);

constexpr int32_t WebCommandId(WebCommand command) { return static_cast<int32_t>(command); }

// The highest id CloudGate serves; every id above it is answered as one without a case.
constexpr int32_t LastServedWebCommand() {
    int32_t last = 0;
    for (const SWebCommandRow& row : kWebCommands)
        if (row.kind == WebCommandKind::Served && row.Id() > last) last = row.Id();
    return last;
}

// The row of a command id; null for an id that is not in the list.
constexpr const SWebCommandRow* FindWebCommand(int32_t id) {
    for (const SWebCommandRow& row : kWebCommands)
        if (row.Id() == id) return &row;
    return nullptr;
}

constexpr bool WebCommandsAscend() {
    for (size_t i = 1; i < kWebCommandCount; ++i)
        if (kWebCommands[i - 1].Id() >= kWebCommands[i].Id()) return false;
    return true;
}
static_assert(WebCommandsAscend(), "the commands of WebCommands.inc ascend by id, each id once");
