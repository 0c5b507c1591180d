#pragma once
// The machine's network adapters, in the roles of the IP helper's adapter list.

#include <cstdint>
#include <string>
#include <vector>

#define MIB_IF_TYPE_ETHERNET 6
#define IF_TYPE_IEEE80211 71
#define MIB_IF_TYPE_LOOPBACK 24
#define MIB_IF_TYPE_OTHER 1

namespace vemo::platform::net {

struct AdapterInfo {
    std::string name;         // interface name
    std::string description;  // "PCI ..." for adapters on a PCI bus
    unsigned type = MIB_IF_TYPE_OTHER;
    std::vector<uint8_t> address;  // hardware address
};

// Adapters in the system's order (sorted by interface index); empty when none can be read.
std::vector<AdapterInfo> ListAdapters();

}  // namespace vemo::platform::net
