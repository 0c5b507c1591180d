#pragma once
// An OOXML package: the zip's entries in their order, each with its bytes as stored.
//
// Reading takes a package from anywhere, judged by its zip directory before anything is
// inflated: more than 65,534 entries, a part over 256 MB, an archive that inflates past 512 MB,
// or past 16 MB at more than 100 times its size, and entry names with ".." or an absolute path
// are refused; entries are read within their declared sizes. The binary format of older word
// processors is refused by its signature. Writing goes to a temporary file "NAME.saving-PID"
// renamed over the target, so a failed save leaves the file on disk as it was; a package the
// reader would refuse is not written. Parts are deflated, except where the file would then
// inflate past the ratio (a part of text repeated over and over deflates to a thousandth of
// its size): the parts that deflate most are then written with Huffman codes alone (at most
// 8:1), or kept as they are, so that whatever the writer takes the reader opens again.
// Reading and writing a file first remove the temporaries that saves of that file by
// processes no longer running left beside it.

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

constexpr unsigned long long kMaxParts = 65534;
constexpr unsigned long long kMaxPartBytes = 256ull << 20;
constexpr unsigned long long kMaxInflatedBytes = 512ull << 20;
constexpr unsigned long long kMaxInflateRatio = 100;
constexpr unsigned long long kRatioFreeBytes = 16ull << 20;  // what any package may inflate to

bool ReadPackage(const std::string& path, Package* out, std::string* error);
bool WritePackage(const std::string& path, const Package& package, std::string* error);
// The same with one part's bytes replaced (the package itself is not copied).
bool WritePackage(const std::string& path, const Package& package, const std::string& replacedName,
                  const std::string& replacedBytes, std::string* error);
// Writes the package whatever it holds: how tests and benchmarks make the hostile packages the
// reader refuses.
bool WriteUncheckedPackage(const std::string& path, const Package& package, const std::string& replacedName = "",
                           const std::string& replacedBytes = "", std::string* error = nullptr);

}  // namespace vemo::platform::word
