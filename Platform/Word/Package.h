#pragma once
// An OOXML package: the zip's entries in their order, each with its bytes as stored.
//
// Reading takes a package from anywhere: entries are read within their declared sizes, a part
// over 256 MB, an archive that inflates past 512 MB at more than 100 times its size, and entry
// names with ".." or an absolute path are refused. The binary format of older word processors
// is refused by its signature. Writing goes to a temporary file renamed over the target, so a
// failed save leaves the file on disk as it was.

#include <string>
#include <vector>

namespace vemo::platform::word {

struct PackageEntry {
    std::string name;
    std::string bytes;
};

struct Package {
    std::vector<PackageEntry> entries;

    PackageEntry* Find(const std::string& name);
    const PackageEntry* Find(const std::string& name) const;
    // Sets (or adds at the end) an entry.
    void Put(const std::string& name, std::string bytes);
};

constexpr unsigned long long kMaxPartBytes = 256ull << 20;
constexpr unsigned long long kMaxInflatedBytes = 512ull << 20;
constexpr unsigned long long kMaxInflateRatio = 100;

bool ReadPackage(const std::string& path, Package* out, std::string* error);
bool WritePackage(const std::string& path, const Package& package, std::string* error);

// Base64 without line breaks; the reader skips white space and fails on anything else.
std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string* bytes);

}  // namespace vemo::platform::word
