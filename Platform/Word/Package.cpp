#include "Platform/Word/Package.h"

#include "Platform/Base/Root.h"
#include "Platform/Word/Engine.h"

#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace vemo::platform::word {

PackageEntry* Package::Find(const std::string& name) {
    for (PackageEntry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

const PackageEntry* Package::Find(const std::string& name) const {
    for (const PackageEntry& e : entries)
        if (e.name == name) return &e;
    return nullptr;
}

void Package::Put(const std::string& name, std::string bytes) {
    if (PackageEntry* e = Find(name)) {
        e->bytes = std::move(bytes);
        return;
    }
    entries.push_back({name, std::move(bytes)});
}

namespace {

bool SafeName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() > 1 && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Removes "NAME.saving-PID" beside the file where no process PID runs: what a save that was
// killed left behind.
void RemoveStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".saving-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid == ::getpid() || (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))) continue;  // a save under way
        stale.push_back(dir + "/" + name);
    }
    ::closedir(d);
    for (const std::string& f : stale) std::remove(f.c_str());
}

// What a reader refuses of a package by its entries (count, sizes, names); empty when none.
std::string RefusalOf(unsigned long long parts, unsigned long long largest, unsigned long long total,
                      unsigned long long fileSize) {
    if (parts > kMaxParts) return "holds more than " + std::to_string(kMaxParts) + " parts";
    if (largest > kMaxPartBytes) return "holds a part larger than 256 MB";
    if (total > kMaxInflatedBytes) return "inflates to more than 512 MB";
    if (total > kRatioFreeBytes && total > kMaxInflateRatio * fileSize)
        return "inflates to more than 100 times its size";
    return "";
}

}  // namespace

// A document in the binary format of older word processors (".doc", ".dot") is read as the
// package the layout engine converts it to, in a folder of its own below VEMO_ROOT/office that
// goes once it is read.
static bool ReadConvertedPackage(const std::string& path, Package* out, std::string* error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder = std::filesystem::path(RootSubdir("office")) /
                                         ("binary-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string converted = (folder / "converted.docx").string();
    std::string why;
    bool read = ConvertDocument(path, converted, kConvertToPackage, &why, {}, kBinaryWordFilter);
    if (read) read = ReadPackage(converted, out, &why);
    std::filesystem::remove_all(folder, ec);
    if (!read) return Fail(error, path + " is in the binary format of older word processors and could not be converted: " + why);
    return true;
}

bool ReadPackage(const std::string& path, Package* out, std::string* error) {
    out->entries.clear();
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return Fail(error, "cannot open " + path);
    if (S_ISDIR(st.st_mode)) return Fail(error, path + " is a folder");
    {
        std::ifstream f(path, std::ios::binary);
        char sig[8] = {};
        f.read(sig, 8);
        static const unsigned char ole[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        if (f.gcount() == 8 && std::equal(sig, sig + 8, reinterpret_cast<const char*>(ole)))
            return ReadConvertedPackage(path, out, error);
    }
    RemoveStaleTemporaries(path);
    unzFile zf = unzOpen64(path.c_str());
    if (!zf) return Fail(error, path + " is not a zip package (or it is truncated)");
    // The whole directory is judged before anything is inflated.
    {
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zf, &global) != UNZ_OK) {
            unzClose(zf);
            return Fail(error, path + ": the zip directory is damaged");
        }
        if (global.number_entry > kMaxParts) {
            unzClose(zf);
            return Fail(error, path + ": the package " + RefusalOf(global.number_entry, 0, 0, 0));
        }
        unsigned long long sum = 0, largest = 0, count = 0;
        for (int at = unzGoToFirstFile(zf); at == UNZ_OK; at = unzGoToNextFile(zf)) {
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            ++count;
            largest = std::max<unsigned long long>(largest, info.uncompressed_size);
            sum += std::min<unsigned long long>(info.uncompressed_size, kMaxInflatedBytes + 1);
            const std::string why = RefusalOf(count, largest, sum, static_cast<unsigned long long>(st.st_size));
            if (!why.empty()) {
                unzClose(zf);
                return Fail(error, path + ": the package " + why);
            }
        }
    }
    unsigned long long total = 0;
    bool ok = true;
    int rc = unzGoToFirstFile(zf);
    if (rc != UNZ_OK) ok = Fail(error, path + ": the zip holds no entries");
    while (ok && rc == UNZ_OK) {
        unz_file_info64 info{};
        char name[4096];
        if (unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = Fail(error, path + ": a zip entry cannot be read");
            break;
        }
        std::string entry = name;
        if (!SafeName(entry)) {
            ok = Fail(error, path + ": the zip entry name \"" + entry + "\" is not allowed");
            break;
        }
        if (info.uncompressed_size > kMaxPartBytes) {
            ok = Fail(error, path + ": the part " + entry + " is larger than 256 MB");
            break;
        }
        total += info.uncompressed_size;
        if (const std::string why = RefusalOf(0, 0, total, static_cast<unsigned long long>(st.st_size)); !why.empty()) {
            ok = Fail(error, path + ": the package " + why);
            break;
        }
        if (!entry.empty() && entry.back() == '/') {  // a folder entry
            rc = unzGoToNextFile(zf);
            continue;
        }
        if (unzOpenCurrentFile(zf) != UNZ_OK) {
            ok = Fail(error, path + ": the zip entry " + entry + " cannot be opened");
            break;
        }
        std::string bytes(static_cast<std::size_t>(info.uncompressed_size), '\0');
        std::size_t got = 0;
        while (got < bytes.size()) {
            int n = unzReadCurrentFile(zf, bytes.data() + got, static_cast<unsigned>(std::min<std::size_t>(bytes.size() - got, 1 << 20)));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        char extra;
        int more = unzReadCurrentFile(zf, &extra, 1);
        int closed = unzCloseCurrentFile(zf);
        if (got != bytes.size() || more != 0 || closed != UNZ_OK) {
            ok = Fail(error, path + ": the zip entry " + entry + " is damaged or truncated");
            break;
        }
        out->entries.push_back({entry, std::move(bytes)});
        rc = unzGoToNextFile(zf);
    }
    if (ok && rc != UNZ_END_OF_LIST_OF_FILE) ok = Fail(error, path + ": the zip directory is damaged");
    unzClose(zf);
    if (!ok) out->entries.clear();
    return ok;
}

bool WritePackage(const std::string& path, const Package& package, std::string* error) {
    return WritePackage(path, package, "", "", error);
}

namespace {

// How an entry is written: deflated as usual, deflated with Huffman codes alone (every byte
// takes a bit at least, so it inflates to at most 8 times its stored size), or kept as it is.
enum class EntryCoding : unsigned char { Deflated, HuffmanOnly, Stored };

// Writes the entries into a zip at temp, each as codings says (deflated past its end); false
// when a write fails.
bool WriteZip(const std::string& temp, const Package& package, const std::string& replacedName,
              const std::string& replacedBytes, const std::vector<EntryCoding>& codings) {
    zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return false;
    bool ok = true;
    // Entries are dated with the time of the save.
    zip_fileinfo stamp{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) && local.tm_year + 1900 >= 1980) {
        stamp.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
        stamp.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
        stamp.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
        stamp.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
        stamp.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
        stamp.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
    } else {
        stamp.tmz_date.tm_mday = 1;  // 1980-01-01, the first date a zip entry can carry
        stamp.tmz_date.tm_year = 1980;
    }
    for (std::size_t i = 0; i < package.entries.size(); ++i) {
        const PackageEntry& e = package.entries[i];
        zip_fileinfo zi = stamp;
        const std::string& bytes = !replacedName.empty() && e.name == replacedName ? replacedBytes : e.bytes;
        const int big = bytes.size() >= 0xFFFFFFFFull ? 1 : 0;
        const EntryCoding coding = i < codings.size() ? codings[i] : EntryCoding::Deflated;
        const bool stored = coding == EntryCoding::Stored;
        if (zipOpenNewFileInZip3_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                                    stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    coding == EntryCoding::HuffmanOnly ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY, nullptr, 0,
                                    big) != ZIP_OK ||
            (!bytes.empty() && zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) ||
            zipCloseFileInZip(zf) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
    return ok;
}

// The stored size of each entry of a zip just written, in the order written; false when its
// directory cannot be read back.
bool CompressedSizes(const std::string& file, std::vector<unsigned long long>* sizes) {
    sizes->clear();
    unzFile zf = unzOpen64(file.c_str());
    if (!zf) return false;
    int at = unzGoToFirstFile(zf);
    for (; at == UNZ_OK; at = unzGoToNextFile(zf)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        sizes->push_back(info.compressed_size);
    }
    unzClose(zf);
    return at == UNZ_END_OF_LIST_OF_FILE;
}

unsigned long long FileSize(const std::string& file) {
    struct stat st{};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<unsigned long long>(st.st_size) : 0;
}

// Which entries to write as `coding` (Huffman codes alone, or kept as they are) so that a
// package of `total` inflated bytes, `fileSize` bytes with every entry deflated to
// `compressed`, inflates to at most kMaxInflateRatio times its size: the one that gains the
// least of those gaining enough on their own, else those that gain most until the sum does.
// What an entry gains is counted as the least it may (Huffman codes: an eighth of its bytes).
std::vector<EntryCoding> CodingsForRatio(const Package& package, const std::string& replacedName,
                                         const std::string& replacedBytes, const std::vector<unsigned long long>& compressed,
                                         unsigned long long total, unsigned long long fileSize, EntryCoding coding) {
    std::vector<EntryCoding> codings(package.entries.size(), EntryCoding::Deflated);
    // An entry's header is the same whatever its coding: the file grows by what its data does.
    const unsigned long long needed = total / kMaxInflateRatio + 1;
    if (fileSize >= needed) return codings;
    const unsigned long long missing = needed - fileSize;
    std::vector<std::pair<unsigned long long, std::size_t>> gains;  // (gain, entry)
    for (std::size_t i = 0; i < package.entries.size() && i < compressed.size(); ++i) {
        const PackageEntry& e = package.entries[i];
        const std::size_t size = (!replacedName.empty() && e.name == replacedName ? replacedBytes : e.bytes).size();
        const unsigned long long least = coding == EntryCoding::Stored ? size : size / 8;
        if (least > compressed[i]) gains.push_back({least - compressed[i], i});
    }
    std::sort(gains.begin(), gains.end());
    const auto enough = std::lower_bound(gains.begin(), gains.end(), std::make_pair(missing, std::size_t{0}));
    if (enough != gains.end()) {
        codings[enough->second] = coding;
        return codings;
    }
    unsigned long long gained = 0;
    for (auto g = gains.rbegin(); g != gains.rend() && gained < missing; ++g) {
        codings[g->second] = coding;
        gained += g->first;
    }
    return codings;
}

// Writes the package into "PATH.saving-PID" and renames it over the file. With checked, the
// file is one the reader takes or nothing is renamed: where deflating every part makes it
// inflate past the ratio, the parts that deflate most are written again with Huffman codes
// alone, and failing that kept as they are.
bool WriteTemporaryAndRename(const std::string& path, const Package& package, const std::string& replacedName,
                             const std::string& replacedBytes, bool checked, unsigned long long total,
                             unsigned long long largest, std::string* error) {
    RemoveStaleTemporaries(path);
    const std::string temp = path + ".saving-" + std::to_string(::getpid());
    bool ok = WriteZip(temp, package, replacedName, replacedBytes, {});
    std::string why;
    if (ok && checked) {
        std::vector<unsigned long long> compressed;
        ok = CompressedSizes(temp, &compressed) && compressed.size() == package.entries.size();
        const unsigned long long deflatedSize = FileSize(temp);
        why = RefusalOf(package.entries.size(), largest, total, deflatedSize);
        for (EntryCoding coding : {EntryCoding::HuffmanOnly, EntryCoding::Stored}) {
            if (!ok || why.empty()) break;
            std::remove(temp.c_str());
            ok = WriteZip(temp, package, replacedName, replacedBytes,
                          CodingsForRatio(package, replacedName, replacedBytes, compressed, total, deflatedSize, coding));
            if (ok) why = RefusalOf(package.entries.size(), largest, total, FileSize(temp));
        }
    }
    if (ok && why.empty() && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok || !why.empty()) {
        std::remove(temp.c_str());
        return Fail(error, "cannot write " + path + (why.empty() ? "" : ": the package " + why));
    }
    return true;
}

}  // namespace

bool WritePackage(const std::string& path, const Package& package, const std::string& replacedName,
                  const std::string& replacedBytes, std::string* error) {
    auto bytesOf = [&](const PackageEntry& e) -> const std::string& {
        return !replacedName.empty() && e.name == replacedName ? replacedBytes : e.bytes;
    };
    // Never a package this reader refuses: what no file can hold is refused here, and the ratio
    // is met on the file as written.
    unsigned long long total = 0, largest = 0;
    for (const PackageEntry& e : package.entries) {
        total += bytesOf(e).size();
        largest = std::max<unsigned long long>(largest, bytesOf(e).size());
        if (!SafeName(e.name)) return Fail(error, "cannot write " + path + ": the part name \"" + e.name + "\" is not allowed");
    }
    if (const std::string why = RefusalOf(package.entries.size(), largest, total, ~0ull / kMaxInflateRatio); !why.empty())
        return Fail(error, "cannot write " + path + ": the package " + why);
    return WriteTemporaryAndRename(path, package, replacedName, replacedBytes, true, total, largest, error);
}

bool WriteUncheckedPackage(const std::string& path, const Package& package, const std::string& replacedName,
                           const std::string& replacedBytes, std::string* error) {
    return WriteTemporaryAndRename(path, package, replacedName, replacedBytes, false, 0, 0, error);
}

}  // namespace vemo::platform::word
