/*
 * Runs the registry calls against a store kept in files under the test root, from single keys and
 * values up to the merged classes view and writers in two processes. Key closes handles at the end
 * of a scope, and Create, SetString and GetString shorten the wide-character calls. Work in
 * another process goes through the host-profile-store program, which hands text back in a file.
 * Several tests expect keys to be absent or counts to be exact, so they need a store with nothing
 * left over from another test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System/Registry.h"
#include "Platform/Text/Unicode.h"
#include "tests/support/TestSupport.h"

namespace {

const wchar_t kProduct[] = L"Software\\Ostar\\Vemo Lumio";

// Owns one handle and closes it at the end of the scope. Calls write straight into h, so a Key
// that already holds a handle must not be opened again: the first handle would be overwritten
// without being closed. A failed open that leaves h null needs no cleanup.
struct Key {
    HKEY h = nullptr;
    ~Key() {
        if (h) RegCloseKey(h);
    }
};

// Opens the key if it is there and makes it, with missing parents, if not; disposition tells which
// happened. The default rights allow both reading and writing, as most tests set values and read
// them back through one handle.
LSTATUS Create(HKEY parent, const wchar_t* sub, Key& out, DWORD* disposition = nullptr, REGSAM sam = KEY_READ | KEY_WRITE) {
    return RegCreateKeyExW(parent, sub, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &out.h, disposition);
}

// The size is in bytes and counts the terminator: "12345" is stored as 6 * sizeof(WCHAR) bytes.
// The enumeration test relies on this.
LSTATUS SetString(HKEY k, const wchar_t* name, const std::wstring& text) {
    return RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
}

// Asks for the size first, then for the data. A failure and an empty value both give an empty
// string, so a caller that must tell them apart passes status.
std::wstring GetString(HKEY k, const wchar_t* name, LSTATUS* status = nullptr) {
    DWORD size = 0, type = 0;
    LSTATUS r = RegQueryValueExW(k, name, nullptr, &type, nullptr, &size);
    std::wstring out;
    if (r == ERROR_SUCCESS) {
        // One zeroed element beyond the data ends a string that was stored without a terminator:
        // "abc" stored as three characters gets a buffer of four. The assignment below stops at
        // the first null, so a stored terminator does not end up in the result.
        std::vector<wchar_t> buf(size / sizeof(WCHAR) + 1, 0);
        r = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        out = buf.data();
    }
    if (status) *status = r;
    return out;
}

TEST(Registry, NestedKeysAreCreatedWithParentsAndFoundWhateverTheCase) {
    // The user hive has its "Software" key from the start (it is opened, not created, by callers).
    Key software;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_READ | KEY_WRITE, &software.h), ERROR_SUCCESS);

    Key user;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\SyncroSet\\alice", user, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    Key again;
    // The path starts at another handle and is written in another case, so an opened disposition
    // shows that both routes lead to one key.
    ASSERT_EQ(Create(software.h, L"OSTAR\\vemo lumio\\syncroset\\ALICE", again, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    Key product;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\ostar\\VEMO LUMIO", 0, KEY_READ, &product.h), ERROR_SUCCESS);
    Key missing;
    EXPECT_EQ(RegOpenKeyExW(product.h, L"NoSuchSection", 0, KEY_READ, &missing.h), ERROR_FILE_NOT_FOUND);
    // A failed open must leave the handle null, or the destructor of Key would close something
    // that was never opened.
    EXPECT_EQ(missing.h, nullptr);

    // Keys keep the case they were made with.
    wchar_t name[64];
    DWORD cch = 64;
    ASSERT_EQ(RegEnumKeyExW(product.h, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"SyncroSet");

    // The other hives are kept apart, each in its own file under the root.
    Key machine;
    // The failed open comes before the file checks, so these also show that looking into a hive
    // does not create its files.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Ostar", 0, KEY_READ, &machine.h), ERROR_FILE_NOT_FOUND);
    const auto dir = vemo::test::Root() / "registry";
    // The hive may be in either of two files, so one of them is enough here. For the untouched
    // hive both must be absent.
    EXPECT_TRUE(std::filesystem::exists(dir / "HKEY_CURRENT_USER.reg") ||
                std::filesystem::exists(dir / "HKEY_CURRENT_USER.reg.1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "HKEY_LOCAL_MACHINE.reg"));
    EXPECT_FALSE(std::filesystem::exists(dir / "HKEY_LOCAL_MACHINE.reg.1"));
}

TEST(Registry, ValuesComeBackAsSetWithTheirTypesAndSizes) {
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kProduct, k), ERROR_SUCCESS);
    const DWORD dword = 0x12345678;
    const ULONGLONG qword = 0x1122334455667788ull;
    const BYTE binary[] = {0, 1, 2, 0xFF};
    const std::wstring text = L"D:\\资料\\lumio";
    const std::wstring unterminated = L"abc";
    // The cases hold pointers, so the variables above must outlive them. Sizes are in bytes and
    // include the terminator except for NoTerminator: "%TEMP%\x" has 8 characters and is stored as
    // 9. A null name stands for the key's default value.
    struct Case {
        const wchar_t* name;
        DWORD type;
        const void* data;
        DWORD size;
    } cases[] = {
        {L"Text", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))},
        {L"Expand", REG_EXPAND_SZ, L"%TEMP%\\x", static_cast<DWORD>(9 * sizeof(WCHAR))},
        {L"Empty", REG_SZ, L"", sizeof(WCHAR)},
        {L"NoTerminator", REG_SZ, unterminated.c_str(), static_cast<DWORD>(unterminated.size() * sizeof(WCHAR))},
        {L"Number", REG_DWORD, &dword, sizeof(dword)},
        {L"Big", REG_QWORD, &qword, sizeof(qword)},
        {L"Blob", REG_BINARY, binary, sizeof(binary)},
        {nullptr, REG_SZ, L"default", static_cast<DWORD>(8 * sizeof(WCHAR))},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(RegSetValueExW(k.h, c.name, 0, c.type, static_cast<const BYTE*>(c.data), c.size), ERROR_SUCCESS);
    }
    // Reading through a second handle shows that the values belong to the key and not to the
    // handle that set them.
    Key reader;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_READ, &reader.h), ERROR_SUCCESS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? vemo::text::WideToUtf8(c.name) : "(default)");
        DWORD type = 0, size = 0;
        ASSERT_EQ(RegQueryValueExW(reader.h, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        // The 8 spare bytes filled with 0xAA make any write past the data visible.
        std::vector<BYTE> buf(size + 8, 0xAA);
        // One byte too few must fail and report the size needed: for Number, small goes in as 3
        // and comes back as 4. The subtraction would wrap around for a size of 0, hence the
        // condition below.
        DWORD small = size - 1;
        if (size > 0) {
            EXPECT_EQ(RegQueryValueExW(reader.h, c.name, nullptr, nullptr, buf.data(), &small), ERROR_MORE_DATA);
            EXPECT_EQ(small, size);
        }
        DWORD big = static_cast<DWORD>(buf.size());
        ASSERT_EQ(RegQueryValueExW(reader.h, c.name, nullptr, nullptr, buf.data(), &big), ERROR_SUCCESS);
        EXPECT_EQ(big, size);
        EXPECT_EQ(std::memcmp(buf.data(), c.data, size), 0);
        EXPECT_EQ(buf[size], 0xAA);  // nothing written past the data (no terminator added)
    }
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(reader.h, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetString(reader.h, L"text"), text);  // value names are case-insensitive too
    // The default value was set with a null name and is read here with an empty one; both must
    // reach the same value.
    EXPECT_EQ(GetString(reader.h, L""), L"default");

    // RegGetValueW: type filters, terminators added, REG_EXPAND_SZ expanded.
    setenv("TEMP", "/tmp/vemo-temp", 1);
    wchar_t out[64];
    DWORD cb = sizeof(out);
    // The value is stored as REG_EXPAND_SZ, yet the filter for REG_SZ lets it through, because the
    // expanded result counts as REG_SZ. The plain query above returned the same value unexpanded.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProduct, L"Expand", RRF_RT_REG_SZ, nullptr, out, &cb), ERROR_SUCCESS);
    EXPECT_STREQ(out, L"/tmp/vemo-temp\\x");
    // The call overwrites cb with the size of the result, so the full capacity must be set again
    // before the next one.
    cb = sizeof(out);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProduct, L"NoTerminator", RRF_RT_REG_SZ, nullptr, out, &cb), ERROR_SUCCESS);
    EXPECT_STREQ(out, L"abc");
    // Three characters were stored without a terminator; the reported size counts the one that was
    // added, which makes four.
    EXPECT_EQ(cb, 4 * sizeof(WCHAR));
    DWORD number = 0;
    cb = sizeof(number);
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProduct, L"Text", RRF_RT_REG_DWORD, nullptr, &number, &cb),
              ERROR_UNSUPPORTED_TYPE);
    cb = sizeof(number);
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProduct, L"Number", RRF_RT_DWORD, nullptr, &number, &cb), ERROR_SUCCESS);
    EXPECT_EQ(number, dword);
}

TEST(Registry, DeletionOfValuesKeysAndTrees) {
    Key product, a, b;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kProduct, product), ERROR_SUCCESS);
    ASSERT_EQ(Create(product.h, L"A\\Child", a), ERROR_SUCCESS);
    ASSERT_EQ(SetString(a.h, L"v", L"1"), ERROR_SUCCESS);
    ASSERT_EQ(Create(product.h, L"B", b), ERROR_SUCCESS);
    ASSERT_EQ(SetString(b.h, L"v", L"2"), ERROR_SUCCESS);

    // The name differs in case from the one set, but it removes the same value, so the second
    // deletion finds nothing.
    EXPECT_EQ(RegDeleteValueW(b.h, L"V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(b.h, L"v"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(product.h, L"A"), ERROR_ACCESS_DENIED);  // it has a sub-key
    // b still has this key open. The deletion goes through all the same, which sets up the checks
    // of a stale handle below.
    EXPECT_EQ(RegDeleteKeyW(product.h, L"b"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(product.h, L"B"), ERROR_FILE_NOT_FOUND);
    // A handle of a deleted key says so, also after a key of the same name is made again.
    EXPECT_EQ(SetString(b.h, L"v", L"3"), ERROR_KEY_DELETED);
    Key again;
    // The name leads to a new key now, while b stays tied to the deleted one. A handle that merely
    // remembered its path would write into the new key here.
    ASSERT_EQ(Create(product.h, L"B", again), ERROR_SUCCESS);
    EXPECT_EQ(SetString(b.h, L"v", L"3"), ERROR_KEY_DELETED);

    EXPECT_EQ(RegDeleteTreeW(product.h, L"A"), ERROR_SUCCESS);
    Key gone;
    // Child went with its parent, although a still holds a handle to it.
    EXPECT_EQ(RegOpenKeyExW(product.h, L"A\\Child", 0, KEY_READ, &gone.h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(product.h, L"A"), ERROR_FILE_NOT_FOUND);

    // Without a sub-key name the tree empties the key itself and keeps it.
    ASSERT_EQ(SetString(product.h, L"x", L"y"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(product.h, nullptr), ERROR_SUCCESS);
    // Starting at 9 makes sure that the zeros below were written by the call.
    DWORD subkeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(product.h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    // The hive's own "Software" key stays.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software"), ERROR_ACCESS_DENIED);
}

TEST(Registry, EnumerationOrderSizesAndAccessRights) {
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, kProduct, k), ERROR_SUCCESS);
    // The order made, b A c, differs from the order by name, A b c, so the result tells the two
    // apart. The values below do the same: by name they would be Alpha, mid, zeta.
    for (const wchar_t* sub : {L"b", L"A", L"c"}) {
        Key s;
        ASSERT_EQ(Create(k.h, sub, s), ERROR_SUCCESS);
    }
    for (const wchar_t* v : {L"zeta", L"Alpha", L"mid"}) ASSERT_EQ(SetString(k.h, v, L"12345"), ERROR_SUCCESS);

    std::vector<std::wstring> keys, values;
    wchar_t name[32];
    for (DWORD i = 0;; ++i) {
        // On input this is the capacity with room for the terminator, on output the length without
        // it. It is set afresh in each round, or a short name would leave too little room for a
        // longer one after it.
        DWORD cch = 32;
        LSTATUS r = RegEnumKeyExW(k.h, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        keys.emplace_back(name, cch);
    }
    for (DWORD i = 0;; ++i) {
        // With a null data pointer the call just reports the size of the data in cb.
        DWORD cch = 32, type = 0, cb = 0;
        LSTATUS r = RegEnumValueW(k.h, i, name, &cch, nullptr, &type, nullptr, &cb);
        if (r == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(r, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(cb, 6 * sizeof(WCHAR));
        values.emplace_back(name, cch);
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"b", L"c"}));             // by name, case-insensitive
    EXPECT_EQ(values, (std::vector<std::wstring>{L"zeta", L"Alpha", L"mid"}));  // in the order made
    // Item 0 is "zeta", whose four letters need a fifth place for the terminator, so 4 is short by
    // exactly one.
    DWORD tiny = 4;
    EXPECT_EQ(RegEnumValueW(k.h, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    DWORD maxValueName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(k.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxValueName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    // The longest name is "Alpha", counted in characters without a terminator, while the data size
    // below is in bytes and includes it.
    EXPECT_EQ(maxValueName, 5u);
    EXPECT_EQ(maxData, 6 * sizeof(WCHAR));

    Key readOnly, writeOnly, fresh;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_READ, &readOnly.h), ERROR_SUCCESS);
    EXPECT_EQ(SetString(readOnly.h, L"x", L"1"), ERROR_ACCESS_DENIED);
    // Making a sub-key needs write access on the parent handle, whatever rights are asked for the
    // new key.
    EXPECT_EQ(Create(readOnly.h, L"New", fresh), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_WRITE, &writeOnly.h), ERROR_SUCCESS);
    LSTATUS status = 0;
    // Write access does not bring read access with it. The returned text would be empty in any
    // case, so the status is what counts.
    GetString(writeOnly.h, L"mid", &status);
    EXPECT_EQ(status, ERROR_ACCESS_DENIED);
    // This number was not handed out as a handle. It must be refused with an error and not
    // followed as a pointer.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST(Registry, ValuesCrossProcessesBothWays) {
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Ostar\\Vemo Lumio\\SyncroSet", k), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k.h, L"SyncPath", L"old"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(k.h, L"SyncPath"), L"old");  // this process now holds a parsed copy

    // The other process changes the value behind the parsed copy held here. The read after it uses
    // the handle opened before, so it must notice that the store has changed.
    ASSERT_EQ(vemo::test::RunProgram("host-profile-store",
                                     {"reg-set", "Software\\Ostar\\Vemo Lumio\\SyncroSet", "SyncPath", "D:\\同步\\"}),
              0);
    EXPECT_EQ(GetString(k.h, L"SyncPath"), L"D:\\同步\\");

    ASSERT_EQ(SetString(k.h, L"SyncroName", L"张三"), ERROR_SUCCESS);
    auto out = vemo::test::Root() / "name.txt";
    // The other direction, with key and value names in lower case. The text comes back as UTF-8 in
    // a file.
    ASSERT_EQ(vemo::test::RunProgram("host-profile-store",
                                     {"reg-get", "software\\ostar\\vemo lumio\\syncroset", "syncroname", out.string()}),
              0);
    EXPECT_EQ(vemo::test::ReadFile(out), "张三");
}

TEST(Registry, ConcurrentWritersInTwoProcessesLoseNoValue) {
    const int kEach = 200;
    // Each thread just starts a process and waits for it, so the two writers compete across
    // processes. Both add values to one key, under the prefixes a and b; a writer that saved from
    // an outdated copy of the hive would drop values of the other.
    std::thread a([&] {
        EXPECT_EQ(vemo::test::RunProgram("host-profile-store",
                                         {"reg-many", "Software\\Ostar\\Shared", "a", std::to_string(kEach)}),
                  0);
    });
    std::thread b([&] {
        EXPECT_EQ(vemo::test::RunProgram("host-profile-store",
                                         {"reg-many", "Software\\Ostar\\Shared", "b", std::to_string(kEach)}),
                  0);
    });
    a.join();
    b.join();
    Key k;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostar\\Shared", 0, KEY_READ, &k.h), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(k.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // Two writers with 200 values each make 400; a smaller number means that a write was lost.
    EXPECT_EQ(values, 2u * kEach);
    for (int i = 0; i < kEach; ++i) {
        for (const wchar_t* p : {L"a", L"b"}) {
            // Each value is expected to hold its own name, "a17" under a17 for example, so a
            // mix-up of contents shows as well as a missing value.
            std::wstring name = p + std::to_wstring(i);
            ASSERT_EQ(GetString(k.h, name.c_str()), name);
        }
    }
}

TEST(Registry, AStoreOfOneFileIsReadAndAWriterThatDiedLeavesTheHiveWhole) {
    namespace fs = std::filesystem;
    const auto dir = vemo::test::Root() / "registry";
    auto out = vemo::test::Root() / "name.txt";
    // A newly started process has no parsed copy from earlier, so its answer has to come from the
    // files as they are now.
    auto readInOtherProcess = [&] {
        EXPECT_EQ(vemo::test::RunProgram("host-profile-store", {"reg-get", "Software\\Ostar", "Name", out.string()}),
                  0);
        return vemo::test::ReadFile(out);
    };
    // Finds the file that holds the hive, or the other one, from the 8 bytes of the lock file. If
    // the top bit of the last byte is set, the lowest bit of the first byte picks the file: a
    // first byte of 5 gives ".reg.1", a 4 gives ".reg". Without that bit, or with a shorter file,
    // it is ".reg". Ask again after each write, as the answer can change.
    auto slotFile = [&](bool current) {
        std::string lock = vemo::test::ReadFile(dir / "HKEY_CURRENT_USER.lock");
        int slot = lock.size() >= 8 && (static_cast<unsigned char>(lock[7]) & 0x80) ? lock[0] & 1 : 0;
        if (!current) slot = 1 - slot;
        return dir / (slot ? "HKEY_CURRENT_USER.reg.1" : "HKEY_CURRENT_USER.reg");
    };
    Key k;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Ostar", k), ERROR_SUCCESS);
    ASSERT_EQ(SetString(k.h, L"Name", L"abc"), ERROR_SUCCESS);

    // A store as written before the hive had two files: the hive in ".reg", a plain counter.
    std::string hive = vemo::test::ReadFile(slotFile(true));
    fs::remove(dir / "HKEY_CURRENT_USER.reg.1");
    vemo::test::WriteFile(dir / "HKEY_CURRENT_USER.reg", hive);
    // The last byte has no top bit, so ".reg" is the hive although the counter, 5, is odd. The
    // explicit length is needed because the string would otherwise end at the first zero byte.
    vemo::test::WriteFile(dir / "HKEY_CURRENT_USER.lock", std::string("\x05\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(readInOtherProcess(), "abc");
    // k was opened before the files were replaced, and a write through it has to carry on from the
    // older layout.
    ASSERT_EQ(SetString(k.h, L"Name", L"新"), ERROR_SUCCESS);
    EXPECT_EQ(readInOtherProcess(), "新");
    EXPECT_NE(vemo::test::ReadFile(dir / "HKEY_CURRENT_USER.reg").find("Name"), std::string::npos);  // kept

    // A writer that died halfway through the other file: the hive is the one before.
    std::string current = vemo::test::ReadFile(slotFile(true));
    // Half of the contents go into the file that is not current, and the lock file stays as it
    // was. It still points to the whole file, so readers must not be misled by the torn one.
    vemo::test::WriteFile(slotFile(false), current.substr(0, current.size() / 2));
    EXPECT_EQ(readInOtherProcess(), "新");
    ASSERT_EQ(SetString(k.h, L"Name", L"again"), ERROR_SUCCESS);  // the torn file is written anew
    EXPECT_EQ(readInOtherProcess(), "again");
}

}  // namespace

namespace {

// Stops at the first result other than success, so an error gives a shorter list. The caller
// compares with the full list expected, which would reveal that.
std::vector<std::wstring> SubkeyNames(HKEY k) {
    std::vector<std::wstring> out;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD n = 256;
        if (RegEnumKeyExW(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name);
    }
    return out;
}

}  // namespace

TEST(Registry, ClassesRootShowsTheUsersClassesOverTheMachines) {
    // One key is in the machine's hive alone, one in the user's alone and one in both. Each
    // default value names its hive, so a read through the view tells which of them answered.
    Key machine, user, both, bothUser;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\Machine.Only", machine), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Classes\\User.Only", user), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\Both", both), ERROR_SUCCESS);
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Classes\\Both", bothUser), ERROR_SUCCESS);
    ASSERT_EQ(SetString(machine.h, nullptr, L"machine"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(user.h, nullptr, L"user"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(both.h, nullptr, L"machine"), ERROR_SUCCESS);
    ASSERT_EQ(SetString(bothUser.h, nullptr, L"user"), ERROR_SUCCESS);

    // Values of the key that holds it, the user's first.
    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {{L"machine.only", L"machine"}, {L"USER.ONLY", L"user"}, {L"Both", L"user"}};
    for (const auto& c : cases) {
        Key k;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, c.key, 0, KEY_READ, &k.h), ERROR_SUCCESS) << c.key;
        EXPECT_EQ(GetString(k.h, nullptr), c.value) << c.key;
    }
    // Sub-keys of both hives, once each, in name order.
    EXPECT_EQ(SubkeyNames(HKEY_CLASSES_ROOT), (std::vector<std::wstring>{L"Both", L"Machine.Only", L"User.Only"}));

    // A new key goes to the machine's hive; a write to a key the user has stays the user's.
    Key made;
    DWORD disposition = 0;
    // User.Only exists just in the user's hive so far, yet its new sub-key is made in the
    // machine's, together with the parent it needs there. Where the parent was found does not
    // decide where a new key goes.
    ASSERT_EQ(Create(HKEY_CLASSES_ROOT, L"User.Only\\CLSID", made, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetString(made.h, nullptr, L"{1}"), ERROR_SUCCESS);
    Key inMachine;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\User.Only\\CLSID", 0, KEY_READ, &inMachine.h),
              ERROR_SUCCESS);
    EXPECT_EQ(GetString(inMachine.h, nullptr), L"{1}");
    Key viewOfBoth;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Both", 0, KEY_READ | KEY_WRITE, &viewOfBoth.h), ERROR_SUCCESS);
    // Both hives have this key. The handle bothUser was opened in the user's hive directly, so
    // reading the value through it proves where the write went.
    ASSERT_EQ(SetString(viewOfBoth.h, L"Named", L"x"), ERROR_SUCCESS);
    EXPECT_EQ(GetString(bothUser.h, L"Named"), L"x");

    // A key of the user's that appears later shows through a handle opened before it.
    Key late;
    // This also makes the user's own Machine.Only, as the parent of Sub, with no values in it.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, L"Software\\Classes\\Machine.Only\\Sub", late), ERROR_SUCCESS);
    Key viewMachine;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Machine.Only", 0, KEY_READ, &viewMachine.h), ERROR_SUCCESS);
    // The machine's default value still exists but is not used: the view chooses a whole key and
    // does not fall back value by value.
    EXPECT_EQ(GetString(viewMachine.h, nullptr), L"");  // now the user's (empty) key holds it

    // Deleting through the view takes the user's key first, then the machine's.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Both"), ERROR_SUCCESS);
    Key after;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Both", 0, KEY_READ, &after.h), ERROR_SUCCESS);
    // With the user's key gone, the same name leads to the machine's key, which the first deletion
    // left alone.
    EXPECT_EQ(GetString(after.h, nullptr), L"machine");
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Both"), ERROR_SUCCESS);
    Key gone;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Both", 0, KEY_READ, &gone.h), ERROR_FILE_NOT_FOUND);
    // The handle outlived its key, so the query fails and GetString turns that into an empty
    // string.
    EXPECT_EQ(GetString(after.h, nullptr), L"");
}

TEST(Registry, ReadingTheClassesViewOfAnEmptyRegistryWritesNothing) {
    Key root;
    // The root of the view opens although neither hive has a Classes key yet.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root.h), ERROR_SUCCESS);
    DWORD subkeys = 9, values = 9;
    EXPECT_EQ(RegQueryInfoKeyW(HKEY_CLASSES_ROOT, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    wchar_t name[16];
    DWORD n = 16;
    EXPECT_EQ(RegEnumValueW(root.h, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    n = 16;
    EXPECT_EQ(RegEnumKeyExW(root.h, 0, name, &n, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    LSTATUS status = ERROR_SUCCESS;
    // A default value that was never set is reported as not found, which the empty string alone
    // would not show.
    GetString(root.h, nullptr, &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    Key classes;
    // This has to come after all the reads above, since it shows that none of them made the key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", 0, KEY_READ, &classes.h), ERROR_FILE_NOT_FOUND);
    // A write makes the machine's Classes key.
    ASSERT_EQ(SetString(HKEY_CLASSES_ROOT, L"AtTheRoot", L"x"), ERROR_SUCCESS);
    // The failed open above left classes without a handle, so it can be used again here.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes", 0, KEY_READ, &classes.h), ERROR_SUCCESS);
    EXPECT_EQ(GetString(classes.h, L"AtTheRoot"), L"x");
}
