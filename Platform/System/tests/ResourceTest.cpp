// Resources of a module: found by id or name and type (without case) in the module that holds
// their data, with the Windows error codes when missing.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace {

// sizeof counts the closing zero, so that byte is part of the registered data and of the
// comparisons below.
const char kFirst[] = "first resource";
const char kSecond[] = "second";
const char kNamed[] = "named";

// Both Resource tests call this first, so each can run alone or in any order; the flag keeps the
// entries from being registered twice in one process.
void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    vemo::platform::RegisterResource(kFirst, sizeof(kFirst), L"ZIP", 103);
    // Same type as the entry before but in other case: both must be found under one type, whatever
    // the case of the request.
    vemo::platform::RegisterResource(kSecond, sizeof(kSecond), L"zip", 104);
    vemo::platform::RegisterResource(kNamed, sizeof(kNamed), L"DATA", L"Config");
}

// Follows the usual chain: the found handle is loaded, locked to get a pointer, and copied with
// its size. A null pointer gives an empty string.
std::string Bytes(HRSRC r) {
    HGLOBAL g = LoadResource(nullptr, r);
    const char* p = static_cast<const char*>(LockResource(g));
    return p ? std::string(p, SizeofResource(nullptr, r)) : std::string();
}

}  // namespace

TEST(Resource, FoundByIdOrNameWithTheirBytes) {
    RegisterOnce();
    // Covers the ways to name a resource: an id packed into the pointer by MAKEINTRESOURCEW, the
    // same id as the text "#104", and a name in another case.
    struct {
        LPCWSTR name, type;
        const char* data;
        size_t size;
    } cases[] = {{MAKEINTRESOURCEW(103), L"ZIP", kFirst, sizeof(kFirst)},
                 {MAKEINTRESOURCEW(104), L"Zip", kSecond, sizeof(kSecond)},
                 {L"#104", L"ZIP", kSecond, sizeof(kSecond)},
                 {L"config", L"data", kNamed, sizeof(kNamed)}};
    for (const auto& c : cases) {
        HRSRC r = FindResourceW(GetModuleHandleW(nullptr), c.name, c.type);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(Bytes(r), std::string(c.data, c.size));
    }
    // FreeResource returns FALSE for success, so EXPECT_FALSE is the passing result here.
    EXPECT_FALSE(FreeResource(LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(103), L"ZIP"))));
}

TEST(Resource, MissingOnesGiveTheirErrors) {
    RegisterOnce();
    // ZIP is registered but 105 is not, so the name is missing; the PNG lookup below lacks the
    // type itself and must give the other error.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(105), L"ZIP"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(103), L"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // Another module does not hold this program's resources.
    HMODULE system = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&FindResourceW));
    ASSERT_NE(system, nullptr);
    // FindResourceW must live in a module other than this program, or the next lookup would prove
    // nothing.
    ASSERT_NE(system, GetModuleHandleW(nullptr));
    EXPECT_EQ(FindResourceW(system, MAKEINTRESOURCEW(103), L"ZIP"), nullptr);
    // Null resource handles, such as a failed find returns, give size 0 and no data.
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

// ---- Resources compiled into module files ----

#include <filesystem>
#include <fstream>

#include "Platform/System/Path.h"
#include "tests/support/TestSupport.h"

namespace {

// A library of the build (build/bin), and a test module, beside this program.
std::string Module(const std::string& file) {
    // Test modules are looked up through /proc/self/exe, which does not depend on the current
    // folder; one of the tests below changes that folder. Names without the prefix are taken from
    // BinDir.
    const bool test = file.rfind("libvemo_test_", 0) == 0;
    return ((test ? std::filesystem::read_symlink("/proc/self/exe").parent_path() : vemo::test::BinDir()) / file).string();
}
std::wstring WModule(const std::string& file) { return vemo::platform::WidePath(Module(file)); }

std::string Source(const std::string& relative) {
    return vemo::test::ReadFile(std::filesystem::path(VEMO_SYSTEM_TEST_SOURCES) / relative);
}

// Returns a copy, so the bytes stay valid after the module is freed. A missing resource gives an
// empty string, which a caller can't tell from one of size 0. The explicit length keeps zero bytes
// inside the data.
std::string ResourceBytes(HMODULE m, LPCWSTR name, LPCWSTR type) {
    HRSRC r = FindResourceW(m, name, type);
    if (!r) return std::string();
    const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
    return std::string(p, SizeofResource(m, r));
}

// The sign that a test module's constructor ran is a file under Root, so it also shows a run in
// another process, such as the tool's.
bool Marker(const std::string& kind) { return std::filesystem::exists(vemo::test::Root() / (kind + "_constructor_ran")); }

}  // namespace

TEST(ModuleResources, TheToolListsAndGetsThemFromTheFile) {
    int status = -1;
    const std::string list = vemo::test::ProgramOutput("host-rsrc", {"list", Module("libvemo_test_pack.so")}, &status);
    EXPECT_EQ(status, 0);
    const std::string png = Source("../../Gdi/tests/images/png_rgba8.png");
    // The fields are type, name, language and size, split by tabs. Predefined types appear as
    // numbers: 23 is HTML, 4 a menu, 9 accelerators, 6 a string block, 10 raw data. Language 2052
    // is 0x0804, and "key=value\n" gives the size 10. Entries that end in a tab leave the size
    // open.
    for (const std::string& line : {"PNG\t101\t0\t" + std::to_string(png.size()), std::string("23\t218\t0\t"),
                                    std::string("4\t128\t0\t"), std::string("9\t128\t0\t24"),
                                    std::string("6\t1\t2052\t"), std::string("6\t2\t2052\t"),
                                    std::string("10\tSETTINGS\t0\t10")})
        EXPECT_NE(list.find(line), std::string::npos) << line << " in\n" << list;
    // Type and name are given in lower case although the list shows PNG and SETTINGS.
    EXPECT_EQ(vemo::test::ProgramOutput("host-rsrc", {"get", Module("libvemo_test_pack.so"), "png", "101"}, &status), png);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(vemo::test::ProgramOutput("host-rsrc", {"get", Module("libvemo_test_pack.so"), "rcdata", "settings"}),
              "key=value\n");
    // An id that is not there gives no output and status 1; so does listing a library that has no
    // resources, without a check on its output.
    EXPECT_EQ(vemo::test::ProgramOutput("host-rsrc", {"get", Module("libvemo_test_pack.so"), "png", "102"}, &status), "");
    EXPECT_EQ(status, 1);
    vemo::test::ProgramOutput("host-rsrc", {"list", Module("libPlatformText.so")}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(Marker("pack"));
    EXPECT_FALSE(Marker("code"));
}

// Opening a module for its resources never runs its code; LoadLibraryW of a pack opens it as
// data too, while a module with functions is loaded (its constructor runs).
TEST(ModuleResources, DataLoadsRunNoCode) {
    const std::string png = Source("../../Gdi/tests/images/png_rgba8.png");
    // The second module has functions and a constructor but carries the same resources, so it
    // shows that the data flags, and not the kind of module, keep code from running.
    for (const char* file : {"libvemo_test_pack.so", "libvemo_test_code.so"}) {
        SCOPED_TRACE(file);
        HMODULE m = LoadLibraryExW(WModule(file).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(ResourceBytes(m, MAKEINTRESOURCEW(101), L"PNG"), png);
        EXPECT_EQ(ResourceBytes(m, MAKEINTRESOURCEW(218), RT_HTML), Source("resources/page.html"));
        EXPECT_TRUE(FreeLibrary(m));
    }
    // These checks must come before LoadLibraryW loads the code module below, which creates its
    // marker.
    EXPECT_FALSE(Marker("pack"));
    EXPECT_FALSE(Marker("code"));

    // No data flag is given here; the pack's marker must still be absent afterwards.
    HMODULE pack = LoadLibraryW(WModule("libvemo_test_pack.so").c_str());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(ResourceBytes(pack, MAKEINTRESOURCEW(101), L"png"), png);
    EXPECT_FALSE(Marker("pack"));

    HMODULE code = LoadLibraryW(WModule("libvemo_test_code.so").c_str());
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(Marker("code"));
    EXPECT_EQ(ResourceBytes(code, MAKEINTRESOURCEW(101), L"png"), png);
    // A module loaded by full path is known by its bare file name too, under the same handle.
    EXPECT_EQ(code, GetModuleHandleW(L"libvemo_test_code.so"));
    EXPECT_TRUE(FreeLibrary(code));
    EXPECT_TRUE(FreeLibrary(pack));
}

// A bare name is found beside the program whatever the current folder, the library's
// extension added; a name that is nowhere answers ERROR_MOD_NOT_FOUND.
TEST(ModuleResources, BareNamesAreLookedForBesideTheProgram) {
    const auto here = std::filesystem::current_path();
    // Moves away from the program's folder, so that finding the library cannot be due to the
    // current one.
    std::filesystem::current_path(vemo::test::Root());
    HMODULE code = LoadLibraryW(L"libvemo_test_code");
    // Clears the error left by earlier calls, so the value read below comes from the failed load.
    SetLastError(0);
    HMODULE none = LoadLibraryW(L"libvemo_test_nowhere");
    const DWORD error = GetLastError();
    // Goes back before the first ASSERT, which would leave the function and keep the later tests
    // in the wrong folder.
    std::filesystem::current_path(here);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code, GetModuleHandleW(L"libvemo_test_code.so"));
    EXPECT_TRUE(FreeLibrary(code));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(ModuleResources, StringsMenusAndAccelerators) {
    HMODULE m = LoadLibraryExW(WModule("libvemo_test_pack.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    wchar_t buffer[64];
    // Strings are stored in blocks of 16: id / 16 + 1 is the block and id % 16 the slot. Id 1 is
    // slot 1 of block 1, id 17 slot 1 of block 2, and id 40 would need block 3, which this pack
    // lacks. The returned count leaves out the closing zero.
    EXPECT_EQ(LoadStringW(m, 1, buffer, 64), 4);
    EXPECT_STREQ(buffer, L"打开文件");
    EXPECT_EQ(LoadStringW(m, 17, buffer, 64), 9);
    EXPECT_STREQ(buffer, L"Seventeen");
    EXPECT_EQ(LoadStringW(m, 17, buffer, 4), 3);  // cut, terminated
    EXPECT_STREQ(buffer, L"Sev");
    const wchar_t* readOnly = nullptr;
    // With a buffer size of 0 the function stores a pointer to the resource's own text instead of
    // copying. That text is counted, not terminated, hence the explicit length 9 below.
    EXPECT_EQ(LoadStringW(m, 17, reinterpret_cast<LPWSTR>(&readOnly), 0), 9);
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(std::wstring(readOnly, 9), L"Seventeen");
    EXPECT_EQ(LoadStringW(m, 2, buffer, 64), 0);   // an empty slot of a block
    EXPECT_EQ(LoadStringW(m, 40, buffer, 64), 0);  // no such block
    // A string that is not found also leaves the buffer as an empty string, not with the earlier
    // "Sev".
    EXPECT_EQ(buffer[0], 0);

    // The menu template: header, then POPUP "&File" with its items and a last "&Help".
    const std::string menu = ResourceBytes(m, MAKEINTRESOURCEW(128), RT_MENU);
    ASSERT_GE(menu.size(), 8u);
    // Reads a 16-bit little-endian value. The casts to unsigned char keep bytes from 0x80 up from
    // being sign-extended.
    auto word = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(menu[at]) | (static_cast<unsigned char>(menu[at + 1]) << 8)); };
    EXPECT_EQ(word(0), 0u);
    // The header takes two words, so the first item starts at byte 4. A popup has no id: its text
    // follows the flags directly, at byte 6.
    EXPECT_EQ(word(4), 0x10u);  // MF_POPUP
    EXPECT_EQ(word(6), static_cast<unsigned>(L'&'));
    // Counted back from the end: 2 bytes of closing zero, 10 of text, 2 of id and 2 of flags put
    // the flags at size - 16 and the id at size - 14.
    EXPECT_EQ(word(menu.size() - 2 - 2 * 5 - 4), 0x80u);  // "&Help": MF_END, id 102, 5 characters
    EXPECT_EQ(word(menu.size() - 2 - 2 * 5 - 2), 102u);

    // Accelerators: 8 bytes an entry, the last marked.
    const std::string acc = ResourceBytes(m, MAKEINTRESOURCEW(128), RT_ACCELERATOR);
    // Three entries of 8 bytes, laid out as the words flags, key, command and padding. at(2, 1)
    // therefore reads bytes 18 and 19.
    ASSERT_EQ(acc.size(), 24u);
    auto at = [&](size_t i, size_t field) {
        return static_cast<unsigned>(static_cast<unsigned char>(acc[8 * i + 2 * field]) | (static_cast<unsigned char>(acc[8 * i + 2 * field + 1]) << 8));
    };
    EXPECT_EQ(at(0, 0), 0x01u | 0x08u);  // FVIRTKEY | FCONTROL
    EXPECT_EQ(at(0, 1), static_cast<unsigned>('O'));
    EXPECT_EQ(at(0, 2), 100u);
    EXPECT_EQ(at(1, 1), 0x74u);  // VK_F5
    // Only the mark of the last entry is set. Without FVIRTKEY the key is a character, so it is
    // compared with 'a' and not with a key code.
    EXPECT_EQ(at(2, 0), 0x80u);
    EXPECT_EQ(at(2, 1), static_cast<unsigned>('a'));

    std::vector<unsigned> blocks;
    EXPECT_TRUE(EnumResourceNamesW(
        m, RT_STRING,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p) -> BOOL {
            // The blocks are named by id, so the pointer holds a number and must not be read as
            // text. The vector travels through the LONG_PTR argument.
            reinterpret_cast<std::vector<unsigned>*>(p)->push_back(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&blocks)));
    // These are block numbers, not string ids: strings 1 and 17 lie in blocks 1 and 2.
    EXPECT_EQ(blocks, (std::vector<unsigned>{1, 2}));
    EXPECT_NE(FindResourceExW(m, RT_STRING, MAKEINTRESOURCEW(1), 0x0804), nullptr);
    // The type and the name exist but not in 0x0409. The lookup by language does not fall back to
    // the 0x0804 entry, and it has an error code of its own.
    EXPECT_EQ(FindResourceExW(m, RT_STRING, MAKEINTRESOURCEW(1), 0x0409), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
    FreeLibrary(m);
}

TEST(ModuleResources, TheProgramAndResAddresses) {
    // A null module means the program itself, which carries this resource compiled in, apart from
    // those RegisterOnce adds.
    EXPECT_EQ(ResourceBytes(nullptr, MAKEINTRESOURCEW(7), L"text"), "key=value\n");
    EXPECT_EQ(ResourceBytes(GetModuleHandleW(nullptr), L"#7", L"TEXT"), "key=value\n");
    std::vector<unsigned char> bytes;
    // The address holds module, type and name. With the type left out, as in the pack's address
    // below, the resource is looked up as HTML.
    ASSERT_TRUE(vemo::platform::ReadResourceUrl(L"res://PlatformSystemResourceTest.exe/TEXT/7", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "key=value\n");
    ASSERT_TRUE(vemo::platform::ReadResourceUrl(L"res://libvemo_test_pack.so/218", bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Source("resources/page.html"));
    EXPECT_FALSE(vemo::platform::ReadResourceUrl(L"res://libvemo_test_pack.so/219", bytes));
    // The module part must be a plain name: a step to another folder is refused, and so is any
    // scheme but res in the next line.
    EXPECT_FALSE(vemo::platform::ReadResourceUrl(L"res://../libvemo_test_pack.so/218", bytes));
    EXPECT_FALSE(vemo::platform::ReadResourceUrl(L"http://libvemo_test_pack.so/218", bytes));
    EXPECT_FALSE(Marker("pack"));
}

TEST(ModuleResources, ModulesWithoutResourcesAnswerNotFound) {
    vemo::test::TempDir dir;
    // A copy of the pack whose table claims more entries than the section holds.
    std::string pack = vemo::test::ReadFile(Module("libvemo_test_pack.so"));
    // Finds the resource table by its 8-byte mark; the length is given because the mark ends in
    // zeros. The entry count follows at offset 8 and the first entry at offset 12.
    const size_t at = pack.find(std::string("VRSRC1\0\0", 8));
    ASSERT_NE(at, std::string::npos);
    std::string damaged = pack;
    // Sets the low three bytes of the little-endian count, which makes it at least 16777215.
    damaged[at + 8] = '\xff', damaged[at + 9] = '\xff', damaged[at + 10] = '\xff';
    vemo::test::WriteFile(dir.path() / "damaged.so", damaged);
    std::string offsets = pack;
    // Offset 20 is the entry's data offset and + 3 its highest byte, so the value becomes at least
    // 0x7F000000 and lies far past this small file.
    offsets[at + 12 + 20 + 3] = '\x7f';  // the first entry's data offset far outside
    vemo::test::WriteFile(dir.path() / "offsets.so", offsets);
    vemo::test::WriteFile(dir.path() / "text.so", "not a module at all\n");
    vemo::test::WriteFile(dir.path() / "empty.so", "");
    // A hundred bytes still open as a module, but no table can be found in them. The text and the
    // empty file fail earlier, at the load.
    vemo::test::WriteFile(dir.path() / "cut.so", pack.substr(0, 100));

    // findError counts only when loadError is 0. A damaged table gives the same error as no table,
    // while the type and name errors are kept for modules whose table can be read.
    struct Case {
        std::string path;
        DWORD loadError;  // 0: opens
        DWORD findError;
    };
    const Case cases[] = {
        {Module("libPlatformText.so"), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
        {(dir.path() / "damaged.so").string(), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
        {(dir.path() / "offsets.so").string(), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
        {(dir.path() / "cut.so").string(), 0, ERROR_RESOURCE_DATA_NOT_FOUND},
        {(dir.path() / "text.so").string(), ERROR_BAD_EXE_FORMAT, 0},
        {(dir.path() / "empty.so").string(), ERROR_BAD_EXE_FORMAT, 0},
        {(dir.path() / "missing.so").string(), ERROR_MOD_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HMODULE m = LoadLibraryExW(vemo::platform::WidePath(c.path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (c.loadError) {
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(GetLastError(), c.loadError);
            continue;
        }
        ASSERT_NE(m, nullptr);
        // PNG 101 exists in the pack that the copies were made from, so its absence here comes
        // from the damage and not from a wrong id.
        EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(101), L"PNG"), nullptr);
        EXPECT_EQ(GetLastError(), c.findError);
        std::vector<vemo::platform::ResourceInfo> all;
        EXPECT_FALSE(vemo::platform::ListResources(m, all));
        FreeLibrary(m);
    }
    // In a module with resources, a missing type and a missing name.
    HMODULE m = LoadLibraryExW(WModule("libvemo_test_pack.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(101), L"GIF"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(999), L"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    FreeLibrary(m);
}

// ---- Dialog templates, compiled from the description and read back ----

#include "Platform/System/ResourceTemplates.h"

TEST(ResourceTemplates, DialogsOfTheDescriptionReadAsTheirControls) {
    HMODULE m = LoadLibraryExW(WModule("libvemo_test_pack.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    const std::string bytes = ResourceBytes(m, MAKEINTRESOURCEW(210), RT_DIALOG);
    ASSERT_FALSE(bytes.empty());
    vemo::platform::DialogTemplate d;
    ASSERT_TRUE(vemo::platform::ReadDialogTemplate(bytes.data(), bytes.size(), d));
    EXPECT_TRUE(d.extended);
    // DS_MODALFRAME | WS_POPUP | WS_SYSMENU, with the caption's and the font's bits added.
    EXPECT_EQ(d.style, 0x80u | 0x80000000u | 0x00080000u | 0x00C00000u | 0x40u);
    EXPECT_EQ(d.cx, 297);
    EXPECT_EQ(d.cy, 111);
    EXPECT_EQ(d.title, L"Vemo Lumio3.3数据初始化");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.face, L"MS Shell Dlg");
    EXPECT_TRUE(d.menu.Empty());
    ASSERT_EQ(d.items.size(), 6u);

    const DWORD child = 0x40000000 | 0x10000000;  // WS_CHILD | WS_VISIBLE
    // One expected control, compared field by field in the template's order. Exactly one of atom
    // and cls describes the class: 0x80 is a button, 0x81 an edit field, 0x82 static text.
    struct Item {
        DWORD id;
        WORD atom;  // 0: by name
        const wchar_t* cls;
        DWORD style, exStyle;
        short x, y, cx, cy;
        const wchar_t* title;  // null: the ordinal 211
    };
    const Item expected[] = {
        {0xFFFFFFFF, 0x82, L"", child | 0x20000, 0, 74, 7, 132, 8, L"正在加载数据，请稍后..."},
        {1017, 0, L"msctls_progress32", child | 0x1, 0, 74, 69, 213, 14, L""},
        {2, 0x80, L"", child | 0x10000, 0, 158, 89, 50, 14, L"取消"},
        {1030, 0x80, L"", 0x40000000 | 0x10000, 0, 237, 89, 50, 14, L"跳过"},  // NOT WS_VISIBLE
        {0xFFFFFFFF, 0x82, L"", child | 0xE, 0, 0, 0, 63, 111, nullptr},    // SS_BITMAP of bitmap 211
        {1031, 0x81, L"", child | 0x10000 | 0x800000 | 0x80 | 0x08000000, 0x200, 73, 22, 159, 14, L""},
    };
    for (size_t i = 0; i < d.items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& got = d.items[i];
        const Item& want = expected[i];
        EXPECT_EQ(got.id, want.id);
        // A class is stored either as a predefined number or as text, and isId says which of the
        // two fields holds it.
        EXPECT_EQ(got.windowClass.isId, want.atom != 0);
        if (want.atom) EXPECT_EQ(got.windowClass.id, want.atom);
        else EXPECT_EQ(got.windowClass.text, want.cls);
        EXPECT_EQ(got.style, want.style);
        EXPECT_EQ(got.exStyle, want.exStyle);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        if (want.title) {
            EXPECT_EQ(got.title.text, want.title);
        } else {
            EXPECT_TRUE(got.title.isId);
            EXPECT_EQ(got.title.id, 211);
        }
    }
    // Every shorter copy is refused, never read past its end.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // A vector of exactly n bytes puts the end of the data at the end of the allocation, so a
        // memory checker can catch a read beyond it.
        const std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_FALSE(vemo::platform::ReadDialogTemplate(cut.data(), cut.size(), d)) << n;
    }
    FreeLibrary(m);
}

TEST(ResourceTemplates, OldDialogTemplatesAndEscapedTexts) {
    // A DLGTEMPLATE built by hand: WS_POPUP | DS_SETFONT, one Button item with id 1.
    auto put16 = [](std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8); };
    auto put32 = [&](std::string& s, unsigned v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
    auto text = [&](std::string& s, const char16_t* t) {
        for (; *t; ++t) put16(s, *t);
        put16(s, 0);
    };
    std::string old;
    // Style, extended style, and the item count of 1. The count must match the items written
    // below.
    put32(old, 0x80000040), put32(old, 0), put16(old, 1);
    for (int v : {10, 20, 100, 50}) put16(old, static_cast<unsigned>(v));
    // Two zero words mean no menu and the default window class. Then come the title, the point
    // size that the font bit in the style calls for, and the face name.
    put16(old, 0), put16(old, 0), text(old, u"标题"), put16(old, 9), text(old, u"宋体");
    while (old.size() % 4) old += '\0';
    // An item must start on a 4-byte boundary, hence the padding loop above. Here the header takes
    // 18 bytes, menu and class 4, the title 6, the size 2 and the face 6: 36 in all, so nothing is
    // added. Changing a text can change that.
    put32(old, 0x50010000), put32(old, 0);
    for (int v : {1, 2, 30, 12}) put16(old, static_cast<unsigned>(v));
    // In this old form the id is a single word. 0xFFFF announces a predefined class, 0x80 the
    // button, and the last word says that no extra data follows.
    put16(old, 1), put16(old, 0xFFFF), put16(old, 0x80), text(old, u"OK"), put16(old, 0);
    vemo::platform::DialogTemplate d;
    ASSERT_TRUE(vemo::platform::ReadDialogTemplate(old.data(), old.size(), d));
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.title, L"标题");
    EXPECT_EQ(d.face, L"宋体");
    EXPECT_EQ(d.pointSize, 9);
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].id, 1u);
    EXPECT_EQ(d.items[0].title.text, L"OK");
    EXPECT_EQ(d.items[0].cx, 30);

    // The menu's texts take the description's escapes: "&Open\tCtrl+O" holds a tab.
    HMODULE m = LoadLibraryExW(WModule("libvemo_test_pack.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    const std::string menu = ResourceBytes(m, MAKEINTRESOURCEW(128), RT_MENU);
    // Searches the UTF-16 bytes for 'n', tab, 'C', the middle of "Open\tCtrl". The lengths are
    // given because of the zero bytes. The next line makes sure that no backslash followed by 't'
    // was left in the text.
    EXPECT_NE(menu.find(std::string("n\0\t\0C\0", 6)), std::string::npos);
    EXPECT_EQ(menu.find(std::string("\\\0t\0", 4)), std::string::npos);
    FreeLibrary(m);
}
