// The program's zip resources written out and unpacked: the support folder's option file,
// a taken zip name, a missing resource and entries that would leave their folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks what DBClient::UnzipResourceToConfig leaves on disk, working in folders under the test
// root. The first two tests ask for a resource by number alone; the last one builds its own
// archive. For that, StoredZip lays out the bytes through Put with checksums from Crc32, and the
// result is registered under a number before the unpack call. Each test judges both the return
// code and the files found afterwards.
uint32_t Crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the low byte first, as zip wants: 0x04034b50 in 4 bytes becomes 50 4B 03 04. Keep bytes
// at 4 or less, since a shift of 32 on a uint32_t is undefined.
void Put(std::string& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A zip archive of stored entries, names as given (a hostile archive can name anything).
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out, central;
    for (const auto& [name, data] : entries) {
        // The offset must be taken before the local header is written, because the central record
        // points at that header. With a 30-byte header, a 13-byte name and 4 bytes of data, the
        // second entry starts at 47.
        const uint32_t offset = static_cast<uint32_t>(out.size()), crc = Crc32(data);
        const uint32_t size = static_cast<uint32_t>(data.size());
        Put(out, 0x04034b50, 4), Put(out, 20, 2), Put(out, 0, 2), Put(out, 0, 2), Put(out, 0, 4);
        // Stored data is not compressed, so both size fields carry the same number.
        Put(out, crc, 4), Put(out, size, 4), Put(out, size, 4), Put(out, static_cast<uint32_t>(name.size()), 2);
        Put(out, 0, 2);
        out += name + data;
        Put(central, 0x02014b50, 4), Put(central, 20, 2), Put(central, 20, 2), Put(central, 0, 2);
        Put(central, 0, 2), Put(central, 0, 4), Put(central, crc, 4), Put(central, size, 4), Put(central, size, 4);
        Put(central, static_cast<uint32_t>(name.size()), 2), Put(central, 0, 2), Put(central, 0, 2);
        Put(central, 0, 2), Put(central, 0, 2), Put(central, 0, 4), Put(central, offset, 4);
        central += name;
    }
    // Read before central is appended, so it marks where the directory starts.
    const uint32_t at = static_cast<uint32_t>(out.size());
    out += central;
    Put(out, 0x06054b50, 4), Put(out, 0, 2), Put(out, 0, 2);
    Put(out, static_cast<uint32_t>(entries.size()), 2), Put(out, static_cast<uint32_t>(entries.size()), 2);
    Put(out, static_cast<uint32_t>(central.size()), 4), Put(out, at, 4), Put(out, 0, 2);
    return out;
}

std::wstring Folder(const fs::path& p) { return vemo::text::Utf8ToWide(p.string()) + L"/"; }

}  // namespace

TEST(ResourceUnpack, SupportFolderUnpacksOverATakenZipNameAndTheZipGoes) {
    const fs::path target = vemo::test::Root() / "product";
    fs::create_directories(target);
    std::ofstream(target / "vunsupport.zip") << "stale";
    EXPECT_EQ(DBClient::Instance()->UnzipResourceToConfig(103, L"vunsupport.zip", Folder(target)), 0);
    const std::string ini = vemo::test::ReadFile(target / "vunsupport" / "my.ini");
    EXPECT_NE(ini.find("[RecordVault]\n"), std::string::npos);
    EXPECT_NE(ini.find("default-storage-engine=INNODB\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(target / "vunsupport.zip"));
}

TEST(ResourceUnpack, MissingResourceWritesNothing) {
    const fs::path target = vemo::test::Root() / "none";
    EXPECT_EQ(DBClient::Instance()->UnzipResourceToConfig(4242, L"x.zip", Folder(target)), 5);
    EXPECT_FALSE(fs::exists(target / "x.zip"));
}

TEST(ResourceUnpack, EntriesLeavingTheFolderAreRefusedAndReported) {
    // Static because RegisterResource gets only a pointer and a size, so the bytes stay in place
    // after the test ends.
    static const std::string zip = StoredZip({{"inside/ok.txt", "kept"},
                                              {"../escaped.txt", "no"},
                                              {"inside/../../up.txt", "no"},
                                              {"/absolute.txt", "no"}});
    vemo::platform::RegisterResource(zip.data(), zip.size(), L"ZIP", 4711);
    // Two levels deep, so both climbing names would land in "box", still inside the test root,
    // where the checks below look.
    const fs::path target = vemo::test::Root() / "box" / "target";
    fs::create_directories(target);
    // The result is 5 even though the good entry is unpacked: one refused entry does not undo the
    // others.
    EXPECT_EQ(DBClient::Instance()->UnzipResourceToConfig(4711, L"hostile.zip", Folder(target)), 5);
    EXPECT_EQ(vemo::test::ReadFile(target / "inside" / "ok.txt"), "kept");
    EXPECT_FALSE(fs::exists(target.parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(target.parent_path() / "up.txt"));
    EXPECT_FALSE(fs::exists("/absolute.txt"));
    EXPECT_FALSE(fs::exists(target / "hostile.zip"));
}
