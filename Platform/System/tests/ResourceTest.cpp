// Resources of a module: found by id or name and type (without case) in the module that holds
// their data, with the Windows error codes when missing.

#include <gtest/gtest.h>

#include <cstring>

#include "Platform/System/Error.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"

namespace {

const char kFirst[] = "first resource";
const char kSecond[] = "second";
const char kNamed[] = "named";

void RegisterOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    vemo::platform::RegisterResource(kFirst, sizeof(kFirst), L"ZIP", 103);
    vemo::platform::RegisterResource(kSecond, sizeof(kSecond), L"zip", 104);
    vemo::platform::RegisterResource(kNamed, sizeof(kNamed), L"DATA", L"Config");
}

std::string Bytes(HRSRC r) {
    HGLOBAL g = LoadResource(nullptr, r);
    const char* p = static_cast<const char*>(LockResource(g));
    return p ? std::string(p, SizeofResource(nullptr, r)) : std::string();
}

}  // namespace

TEST(Resource, FoundByIdOrNameWithTheirBytes) {
    RegisterOnce();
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
    EXPECT_FALSE(FreeResource(LoadResource(nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(103), L"ZIP"))));
}

TEST(Resource, MissingOnesGiveTheirErrors) {
    RegisterOnce();
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(105), L"ZIP"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(103), L"PNG"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    // Another module does not hold this program's resources.
    HMODULE system = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&FindResourceW));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system, GetModuleHandleW(nullptr));
    EXPECT_EQ(FindResourceW(system, MAKEINTRESOURCEW(103), L"ZIP"), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}
