#include <gtest/gtest.h>

#include <curl/curl.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Walks the modules the loader has mapped; the callback returns 0 to go on to the next. The slash
// in the pattern ties it to the start of a file name: "/usr/lib/libcurl.so.4" matches,
// "/opt/mylibcurl.so" does not.
bool LibcurlLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libcurl.so")) *static_cast<bool*>(out) = true;
            return 0;
        },
        &found);
    return found;
}

// A smaller return would make libcurl end the transfer with a write error.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// What an ELF file of the build asks of the loader about libcurl: whether it names libcurl
// among its libraries, and the curl_ functions it refers to without defining them.
struct CurlUse {
    // False also for a file that cannot be read or is too short; the other fields then say
    // nothing.
    bool elf = false;
    bool needsLibcurl = false;
    std::vector<std::string> undefined;
};

// Maps the file read-only and walks its section headers. The names are copied into strings, so the
// result outlives the mapping.
CurlUse ReadCurlUse(const fs::path& file) {
    CurlUse use;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return use;
    struct stat st {};
    // A file shorter than the ELF header would be read past its end below.
    if (fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
        close(fd);
        return use;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return use;
    const auto* base = static_cast<const unsigned char*>(map);
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(base);
    // Magic first, then the 64-bit class, since the structures below have the 64-bit layout; last,
    // the section table must end within the file.
    if (std::memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 && eh->e_ident[EI_CLASS] == ELFCLASS64 &&
        eh->e_shoff + size_t(eh->e_shnum) * sizeof(Elf64_Shdr) <= size) {
        use.elf = true;
        const auto* sh = reinterpret_cast<const Elf64_Shdr*>(base + eh->e_shoff);
        for (int i = 0; i < eh->e_shnum; ++i) {
            if (sh[i].sh_type != SHT_DYNSYM && sh[i].sh_type != SHT_DYNAMIC) continue;
            // For both section types sh_link is the index of the string table that their names are
            // offsets into.
            const Elf64_Shdr& strings = sh[sh[i].sh_link];
            const char* names = reinterpret_cast<const char*>(base + strings.sh_offset);
            if (sh[i].sh_type == SHT_DYNAMIC) {
                const auto* d = reinterpret_cast<const Elf64_Dyn*>(base + sh[i].sh_offset);
                // Seven characters are compared, so libcurl.so.4 and libcurl-gnutls.so.4 both
                // count.
                for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Dyn); ++k)
                    if (d[k].d_tag == DT_NEEDED && std::strncmp(names + d[k].d_un.d_val, "libcurl", 7) == 0)
                        use.needsLibcurl = true;
                continue;
            }
            const auto* sym = reinterpret_cast<const Elf64_Sym*>(base + sh[i].sh_offset);
            for (size_t k = 0; k < sh[i].sh_size / sizeof(Elf64_Sym); ++k) {
                const char* name = names + sym[k].st_name;
                // An undefined section index marks a symbol that another module has to supply.
                if (sym[k].st_shndx == SHN_UNDEF && std::strncmp(name, "curl_", 5) == 0)
                    use.undefined.push_back(name);
            }
        }
    }
    munmap(map, size);
    return use;
}

}  // namespace

// The process starts without libcurl; the first call loads it, and every kind of argument
// (numbers, pointers, callbacks, file offsets) reaches it as given.
TEST(CurlOnDemand, LibcurlLoadsAtTheFirstCallAndTakesEveryKindOfArgument) {
    ASSERT_FALSE(LibcurlLoaded()) << "something called libcurl while the program started";

    const fs::path file = vemo::test::Root() / "body.txt";
    vemo::test::WriteFile(file, "hello world");

    CURL* h = curl_easy_init();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(LibcurlLoaded());
    const std::string url = "file://" + file.string();
    std::string body;
    EXPECT_EQ(curl_easy_setopt(h, CURLOPT_URL, url.c_str()), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(h, CURLOPT_WRITEDATA, &body), CURLE_OK);
    // Skips 6 of the 11 bytes, leaving "world", 5 bytes. The explicit type matters because a
    // variadic call does not convert its argument to the type the option expects.
    EXPECT_EQ(curl_easy_setopt(h, CURLOPT_RESUME_FROM_LARGE, curl_off_t{6}), CURLE_OK);
    ASSERT_EQ(curl_easy_perform(h), CURLE_OK);
    EXPECT_EQ(body, "world");
    curl_off_t got = 0;
    EXPECT_EQ(curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &got), CURLE_OK);
    EXPECT_EQ(got, 5);

    // After a reset, the offset as a number option.
    curl_easy_reset(h);
    // The reset drops the options but not the string, which Collect would go on appending to.
    // Offset 3 leaves "lo world".
    body.clear();
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(h, CURLOPT_RESUME_FROM, 3L);
    ASSERT_EQ(curl_easy_perform(h), CURLE_OK);
    EXPECT_EQ(body, "lo world");
    EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");

    char* escaped = curl_easy_escape(h, "a b&c", 0);
    ASSERT_NE(escaped, nullptr);
    EXPECT_STREQ(escaped, "a%20b%26c");
    curl_free(escaped);

    curl_slist* list = curl_slist_append(nullptr, "A: 1");
    list = curl_slist_append(list, "B: 2");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->data, "B: 2");
    curl_slist_free_all(list);

    curl_mime* mime = curl_mime_init(h);
    curl_mimepart* part = curl_mime_addpart(mime);
    EXPECT_EQ(curl_mime_name(part, "file"), CURLE_OK);
    EXPECT_EQ(curl_mime_data(part, "x", CURL_ZERO_TERMINATED), CURLE_OK);
    EXPECT_EQ(curl_mime_type(part, "text/plain"), CURLE_OK);
    // Replaces the data set above; the form is built but not sent.
    EXPECT_EQ(curl_mime_filedata(part, file.c_str()), CURLE_OK);
    curl_mime_free(mime);
    curl_easy_cleanup(h);

    CURLSH* share = curl_share_init();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE), CURLSHE_OK);
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_UNSHARE, CURL_LOCK_DATA_COOKIE), CURLSHE_OK);
    // The plus turns the lambda into a plain function pointer, which a variadic argument needs.
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data, curl_lock_access, void*) {}),
              CURLSHE_OK);
    EXPECT_EQ(curl_share_setopt(share, CURLSHOPT_USERDATA, static_cast<void*>(&body)), CURLSHE_OK);
    EXPECT_STREQ(curl_share_strerror(CURLSHE_OK), "No error");
    EXPECT_EQ(curl_share_cleanup(share), CURLSHE_OK);

    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    ASSERT_NE(v, nullptr);
    // version_num holds major, minor and patch in one byte each: 0x080500 shifted by 16 gives 8.
    EXPECT_EQ(v->version_num >> 16, LIBCURL_VERSION_MAJOR);

    // Neither this module's functions nor libcurl's reach the process's global lookups.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "curl_easy_init"), nullptr);
}

// No program or library of the build loads libcurl at its start, and none refers to a curl_
// function that the on-demand library does not define (such a reference would fail only when
// it is first called).
TEST(CurlOnDemand, NoModuleOfTheBuildNamesLibcurlOrLacksACurlFunction) {
    size_t modules = 0;
    for (const fs::path& dir : {vemo::test::BinDir(), vemo::test::TestBinDir()}) {
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
            // is_regular_file follows links, so links are sorted out on their own; a library that
            // also has versioned link names counts once.
            if (!e.is_regular_file() || e.is_symlink()) continue;
            const CurlUse use = ReadCurlUse(e.path());
            if (!use.elf) continue;
            ++modules;
            EXPECT_FALSE(use.needsLibcurl) << e.path() << " names libcurl among its libraries";
            for (const std::string& name : use.undefined)
                ADD_FAILURE() << e.path() << " refers to " << name << ", which Platform/Http/CurlOnDemand.cpp lacks";
        }
    }
    // Keeps the test from passing when the directories hold next to nothing.
    EXPECT_GT(modules, 100u);
}
