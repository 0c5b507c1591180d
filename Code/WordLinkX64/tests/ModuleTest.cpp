// The add-in library's entry points called directly, as the host's loader calls them (in a
// process of its own: the library carries its own copy of the style messages).

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ComPtr.h"
#include "Platform/Word/Word.h"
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
        CComPtr<IUnknown> f;
        ASSERT_EQ(getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&f)), S_OK);
        ASSERT_NE(f.p, nullptr);
    }
    EXPECT_EQ(canUnloadNow(), S_OK);
    FreeLibrary(module);
}

// A task-pane factory that counts the references held on it.
struct CountingFactory : ICTPFactory {
    ULONG refs = 1;
    bool ended = false;  // the count reached 0: the factory would be gone
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        if (--refs == 0) ended = true;
        return refs;
    }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    HRESULT CreateCTP(BSTR, BSTR, VARIANT, _CustomTaskPane**) override { return E_NOTIMPL; }
};

// The connection object keeps one reference on the factory the host hands it: the same factory
// twice keeps one, another one lets the first go, and the last is let go with the object.
TEST(WordLinkModule, TheTaskPaneFactoryIsHeldOnce) {
    // The library in a folder of the test's own (no sync folder: the object is made without the
    // data server, and nothing beside it is started when the user is asked).
    const std::filesystem::path folder = vemo::test::Root() / "addin";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(vemo::test::BinDir() / "libWordLinkX64.so", folder / "libWordLinkX64.so");
    HMODULE module = LoadLibraryW((folder / "libWordLinkX64.so").wstring().c_str());
    ASSERT_NE(module, nullptr);
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    const CLSID connect = {0xDCCF9437, 0x21DF, 0x4207, {0xA4, 0x67, 0x8D, 0x8C, 0x1B, 0x5A, 0xDD, 0x83}};
    const IID consumerId = {0x000C033E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    CComPtr<IClassFactory> classFactory;
    ASSERT_EQ(getClassObject(connect, IID_IClassFactory, reinterpret_cast<void**>(&classFactory)), S_OK);
    CComPtr<ICustomTaskPaneConsumer> consumer;
    ASSERT_TRUE(SUCCEEDED(classFactory->CreateInstance(nullptr, consumerId, reinterpret_cast<void**>(&consumer))));
    classFactory.Release();
    ASSERT_NE(consumer.p, nullptr);
    CountingFactory first, second;
    EXPECT_EQ(consumer->CTPFactoryAvailable(&first), S_OK);
    EXPECT_EQ(first.refs, 2u);
    // The host lets its own reference go; handing the same factory again keeps it alive.
    first.Release();
    EXPECT_EQ(consumer->CTPFactoryAvailable(&first), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_FALSE(first.ended);
    first.AddRef();
    EXPECT_EQ(consumer->CTPFactoryAvailable(&second), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 2u);
    consumer.Release();
    EXPECT_EQ(second.refs, 1u);
    FreeLibrary(module);
}

}  // namespace
