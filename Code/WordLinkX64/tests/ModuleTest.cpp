// The add-in library's entry points called directly, as the host's loader calls them (in a
// process of its own: the library carries its own copy of the style messages).

#include <gtest/gtest.h>

#include "Platform/Com/AtlCom.h"
#include "tests/support/TestSupport.h"

namespace {

// The entry points as the host calls them: a class factory for each of the two classes, the
// documented failures for a null out pointer and an unknown class, and the lock count.
TEST(WordLinkModule, EntryPointsAnswerAsTheHostExpects) {
    HMODULE module = LoadLibraryW((vemo::test::BinDir() / "libWordLinkX64.so").wstring().c_str());
    ASSERT_NE(module, nullptr);
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    using CanUnloadNow = HRESULT (*)();
    auto getClassObject = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<CanUnloadNow>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    const CLSID connect = {0xDCCF9437, 0x21DF, 0x4207, {0xA4, 0x67, 0x8D, 0x8C, 0x1B, 0x5A, 0xDD, 0x83}};
    const CLSID pane = {0xEC25720A, 0xC74B, 0x41C7, {0xAB, 0x8D, 0xBC, 0xD2, 0x1B, 0x5E, 0x6C, 0x7F}};
    const CLSID other = {0x12345678, 0x1234, 0x1234, {0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}};
    EXPECT_EQ(getClassObject(connect, IID_IClassFactory, nullptr), E_POINTER);
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject(other, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
    for (const CLSID* clsid : {&connect, &pane}) {
        IUnknown* f = nullptr;
        ASSERT_EQ(getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
        ASSERT_NE(f, nullptr);
        f->Release();
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
    FreeLibrary(module);
}

}  // namespace
