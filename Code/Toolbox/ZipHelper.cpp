#include "Header/Toolbox/ZipHelper.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "Code/Toolbox/ZipPath.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"

namespace fs = std::filesystem;
using vemo::toolbox::FromAnsi;
using vemo::toolbox::FsPath;
using vemo::toolbox::ToAnsi;
using vemo::toolbox::UnifySeparators;

namespace {

constexpr size_t kChunk = 256 * 1024;
// "Version made by": Unix host, format 2.0. Readers then take the names as they are (no OEM
// code page translation) and the permissions from the external attributes.
constexpr uLong kMadeByUnix = (3 << 8) | 20;

std::string UniqueSuffix() {
    static thread_local std::mt19937_64 rng(std::random_device{}());
    return ".~" + std::to_string(rng() & 0xFFFFFFFFFFull);
}

bool IsDrive(const std::wstring& s) {
    return s.size() >= 2 && s[1] == L':' && ((s[0] >= L'A' && s[0] <= L'Z') || (s[0] >= L'a' && s[0] <= L'z'));
}

// Name of a queued file inside the archive (UTF-8): the path with every occurrence of the base
// folder removed, "/" separators, no drive letter and no leading separator.
std::string ArchiveName(const std::string& path, const std::string& baseDir) {
    std::wstring name = UnifySeparators(FromAnsi(path));
    const std::wstring base = UnifySeparators(FromAnsi(baseDir));
    if (!base.empty()) {
        for (size_t at = name.find(base); at != std::wstring::npos; at = name.find(base, at))
            name.erase(at, base.size());
    }
    if (IsDrive(name)) name.erase(0, 2);
    size_t lead = name.find_first_not_of(L'/');
    name.erase(0, lead == std::wstring::npos ? name.size() : lead);
    return vemo::text::WideToUtf8(name);
}

bool HasNonAscii(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void FillTime(const fs::path& file, tm_zip& out) {
    std::error_code ec;
    auto ft = fs::last_write_time(file, ec);
    std::time_t t = ec ? std::time(nullptr)
                       : std::chrono::system_clock::to_time_t(
                             std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                                 std::chrono::file_clock::to_sys(ft)));
    std::tm lt{};
    localtime_r(&t, &lt);
    out.tm_sec = static_cast<uInt>(lt.tm_sec);
    out.tm_min = static_cast<uInt>(lt.tm_min);
    out.tm_hour = static_cast<uInt>(lt.tm_hour);
    out.tm_mday = static_cast<uInt>(lt.tm_mday);
    out.tm_mon = static_cast<uInt>(lt.tm_mon);
    out.tm_year = static_cast<uInt>(lt.tm_year + 1900);
}

// Adds one file from disk under `name`; false when it could not be added completely.
bool AddOne(zipFile zf, const std::string& path, const std::string& name, std::vector<char>& buf) {
    const fs::path file = FsPath(path);
    std::error_code ec;
    if (name.empty() || !fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const uintmax_t size = fs::file_size(file, ec);

    zip_fileinfo zi{};
    FillTime(file, zi.tmz_date);
    zi.external_fa = 0100644u << 16;  // a regular file, rw-r--r--, as a Unix host writes it
    const int zip64 = (!ec && size >= 0xFFFFFFFFull) ? 1 : 0;
    const uLong flags = HasNonAscii(name) ? 0x800 : 0;  // language encoding flag: UTF-8 name
    if (zipOpenNewFileInZip4_64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, flags, zip64) != ZIP_OK)
        return false;
    bool ok = true;
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize got = in.gcount();
        if (got > 0 && zipWriteInFileInZip(zf, buf.data(), static_cast<unsigned>(got)) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    if (in.bad()) ok = false;
    if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
    return ok;
}

// Checks an item name and turns it into a relative "/" path below the base folder. Refused:
// a leading separator, a drive letter, a ".." component.
bool SafeRelative(std::wstring n, std::wstring& rel, bool& isDir) {
    std::replace(n.begin(), n.end(), L'\\', L'/');
    isDir = !n.empty() && n.back() == L'/';
    if (n.empty() || n.front() == L'/' || IsDrive(n)) return false;
    rel.clear();
    size_t pos = 0;
    while (pos <= n.size()) {
        size_t end = n.find(L'/', pos);
        if (end == std::wstring::npos) end = n.size();
        std::wstring part = n.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == L".") continue;
        if (part == L"..") return false;
        if (!rel.empty()) rel += L'/';
        rel += part;
    }
    return !rel.empty() || isDir;
}

// The text of the target path: the base folder, a separator when it has none at its end, and
// the relative name.
std::wstring TargetText(const std::string& baseDir, const std::wstring& rel) {
    std::wstring b = UnifySeparators(FromAnsi(baseDir));
    if (!b.empty() && b.back() != L'/') b += L'/';
    return b + rel;
}

class Reader {
public:
    explicit Reader(const std::string& zipPath) {
        std::error_code ec;
        const std::string p = FsPath(zipPath);
        if (!p.empty() && fs::is_regular_file(p, ec)) m_zip = unzOpen64(p.c_str());
        if (m_zip && unzGetGlobalInfo64(m_zip, &m_info) != UNZ_OK) {
            unzClose(m_zip);
            m_zip = nullptr;
        }
    }
    ~Reader() {
        if (m_zip) unzClose(m_zip);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Open() const { return m_zip != nullptr; }
    uint64_t Count() const { return m_info.number_entry; }
    unzFile Handle() const { return m_zip; }

    // Visits every item in order; the visitor gets (index, name) with the item current. False
    // when the directory could not be walked to its end.
    template <class F>
    bool ForEach(F&& visit) {
        if (Count() == 0) return true;
        if (unzGoToFirstFile(m_zip) != UNZ_OK) return false;
        for (uint64_t i = 0; i < Count(); ++i) {
            if (i > 0 && unzGoToNextFile(m_zip) != UNZ_OK) return false;
            std::wstring name;
            if (!CurrentName(name)) return false;
            visit(i, name);
        }
        return true;
    }

    // The current item's name: UTF-8 when the item says so, else the ANSI code page.
    bool CurrentName(std::wstring& name) {
        unz_file_info64 info{};
        char buf[65536];
        if (unzGetCurrentFileInfo64(m_zip, &info, buf, sizeof(buf), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        std::string raw(buf, std::min<size_t>(info.size_filename, sizeof(buf) - 1));
        name = (info.flag & 0x800) ? vemo::text::Utf8ToWide(raw) : FromAnsi(raw);
        return true;
    }

    // Reads the current item's data to its end into `sink` (nullptr: verify only); false on a
    // read error or a checksum mismatch.
    bool ReadCurrent(std::ofstream* sink, std::vector<char>& buf) {
        if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
        bool ok = true;
        for (;;) {
            int got = unzReadCurrentFile(m_zip, buf.data(), static_cast<unsigned>(buf.size()));
            if (got < 0) {
                ok = false;
                break;
            }
            if (got == 0) break;
            if (sink && !sink->write(buf.data(), got)) {
                ok = false;
                break;
            }
        }
        // Reports UNZ_CRCERROR when the whole item was read and its checksum does not match.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK) ok = false;
        return ok;
    }

private:
    unzFile m_zip = nullptr;
    unz_global_info64 m_info{};
};

// Extracts the current item below the base folder, replacing an existing file only once the
// whole item was read back intact.
bool ExtractCurrent(Reader& r, const std::wstring& name, const std::string& baseDir, std::vector<char>& buf) {
    std::wstring rel;
    bool isDir = false;
    if (!SafeRelative(name, rel, isDir)) return false;
    const fs::path target = FsPath(TargetText(baseDir, rel));
    std::error_code ec;
    if (isDir) {
        fs::create_directories(target, ec);
        return fs::is_directory(target, ec);
    }
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (!fs::is_directory(target.parent_path(), ec)) return false;
    }
    const fs::path temp = target.string() + UniqueSuffix();
    bool ok;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        ok = out && r.ReadCurrent(&out, buf);
        out.close();
        ok = ok && !out.fail();
    }
    if (ok) {
        fs::rename(temp, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(temp, ec);
    return ok;
}

}  // namespace

CZipHelper::CZipHelper() = default;
CZipHelper::~CZipHelper() = default;
CZipHelper::CZipHelper(const CZipHelper&) = default;
CZipHelper::CZipHelper(CZipHelper&&) noexcept = default;
CZipHelper& CZipHelper::operator=(const CZipHelper&) = default;
CZipHelper& CZipHelper::operator=(CZipHelper&&) noexcept = default;

void CZipHelper::SetZipFilePath(std::string zipPath, std::string baseDir) {
    m_strZipPath = std::move(zipPath);
    m_strBaseDir = std::move(baseDir);
}

void CZipHelper::AddZipFile(std::string filePath) {
    std::error_code ec;
    if (!filePath.empty() && fs::exists(FsPath(filePath), ec)) m_vecFiles.push_back(std::move(filePath));
}

void CZipHelper::AddFolder(std::string folderPath) {
    if (folderPath.empty()) return;
    if (folderPath.back() != '\\' && folderPath.back() != '/') folderPath += '\\';
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(FsPath(folderPath), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (it->is_directory(typeEc)) continue;
        names.push_back(ToAnsi(vemo::text::Utf8ToWide(it->path().filename().string())));
    }
    std::sort(names.begin(), names.end());
    for (auto& n : names) m_vecFiles.push_back(folderPath + n);
}

bool CZipHelper::ZipFile() {
    const std::string target = FsPath(m_strZipPath);
    if (target.empty()) return false;
    // A file that cannot be added leaves it out of the archive, which is still written.
    bool all = true;
    const auto zip = [&](const std::string& temp) {
        zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
        if (!zf) return false;
        std::vector<char> buf(kChunk);
        for (const auto& path : m_vecFiles) {
            if (!AddOne(zf, path, ArchiveName(path, m_strBaseDir), buf)) all = false;
        }
        return zipClose(zf, nullptr) == ZIP_OK;
    };
    if (vemo::platform::ReplaceFileAtomicallyWith(target, zip)) return false;
    return all;
}

bool CZipHelper::UnZip() {
    m_walked = false;
    m_failed.clear();
    Reader r(m_strZipPath);
    if (!r.Open()) return false;
    std::vector<char> buf(kChunk);
    bool all = true;
    m_walked = r.ForEach([&](uint64_t, const std::wstring& name) {
        if (!ExtractCurrent(r, name, m_strBaseDir, buf)) {
            all = false;
            m_failed.push_back(ToAnsi(name));
        }
    });
    return m_walked && all;
}

bool CZipHelper::UnZip(int index) {
    m_walked = false;
    m_failed.clear();
    Reader r(m_strZipPath);
    if (!r.Open()) return false;
    m_walked = true;  // opened: an index out of range is no damaged archive
    if (index < 0 || static_cast<uint64_t>(index) >= r.Count()) return false;
    if (unzGoToFirstFile(r.Handle()) != UNZ_OK) return false;
    for (int i = 0; i < index; ++i) {
        if (unzGoToNextFile(r.Handle()) != UNZ_OK) return false;
    }
    std::wstring name;
    if (!r.CurrentName(name)) return false;
    std::vector<char> buf(kChunk);
    if (ExtractCurrent(r, name, m_strBaseDir, buf)) return true;
    m_failed.push_back(ToAnsi(name));
    return false;
}

bool CZipHelper::UnZip(const std::set<std::string>& names) {
    m_walked = false;
    m_failed.clear();
    Reader r(m_strZipPath);
    if (!r.Open()) return false;
    std::set<std::wstring> wanted;
    for (const auto& n : names) wanted.insert(UnifySeparators(FromAnsi(n)));
    std::vector<char> buf(kChunk);
    bool all = true;
    bool walked = r.ForEach([&](uint64_t, const std::wstring& name) {
        std::wstring rel;
        bool isDir = false;
        bool selected = wanted.count(UnifySeparators(name)) > 0;
        if (!selected && SafeRelative(name, rel, isDir)) selected = wanted.count(TargetText(m_strBaseDir, rel)) > 0;
        if (selected && !ExtractCurrent(r, name, m_strBaseDir, buf)) {
            all = false;
            m_failed.push_back(ToAnsi(name));
        }
    });
    m_walked = walked;
    return walked && all;
}

bool CZipHelper::CheckZipFileValidate(std::string zipPath) {
    Reader r(zipPath);
    if (!r.Open()) return false;
    std::vector<char> buf(kChunk);
    bool all = true;
    bool walked = r.ForEach([&](uint64_t, const std::wstring&) {
        if (all && !r.ReadCurrent(nullptr, buf)) all = false;
    });
    return walked && all;
}
