#include "Platform/Net/Adapters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace vemo::platform::net {

namespace {

std::string ReadLine(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::string s;
    std::getline(f, s);
    return s;
}

std::vector<uint8_t> ParseHardwareAddress(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ':')) {
        if (part.size() != 2) return {};
        out.push_back(static_cast<uint8_t>(std::stoul(part, nullptr, 16)));
    }
    return out;
}

}  // namespace

std::vector<AdapterInfo> ListAdapters() {
    namespace fs = std::filesystem;
    std::vector<std::pair<int, AdapterInfo>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
        const fs::path dir = entry.path();
        AdapterInfo a;
        a.name = dir.filename().string();
        int arpType = 0;
        try {
            arpType = std::stoi(ReadLine(dir / "type"));
        } catch (const std::logic_error&) {  // no number: not an adapter
            continue;
        }
        if (arpType == 772) {
            a.type = MIB_IF_TYPE_LOOPBACK;  // ARPHRD_LOOPBACK
        } else if (fs::exists(dir / "wireless", ec) || fs::exists(dir / "phy80211", ec)) {
            a.type = IF_TYPE_IEEE80211;
        } else if (arpType == 1 && fs::exists(dir / "device", ec)) {
            a.type = MIB_IF_TYPE_ETHERNET;  // a physical ARPHRD_ETHER device
        }
        fs::path subsystem = fs::read_symlink(dir / "device" / "subsystem", ec);
        if (!ec && subsystem.filename() == "pci") {
            a.description = "PCI " + a.name;
        } else {
            a.description = a.name;
        }
        ec.clear();
        try {
            a.address = ParseHardwareAddress(ReadLine(dir / "address"));
        } catch (const std::logic_error&) {  // no hardware address
            a.address.clear();
        }
        int index = 0;
        try {
            index = std::stoi(ReadLine(dir / "ifindex"));
        } catch (const std::logic_error&) {  // no index: the adapter sorts first
        }
        found.emplace_back(index, std::move(a));
    }
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<AdapterInfo> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

}  // namespace vemo::platform::net
