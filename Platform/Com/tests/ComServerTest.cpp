// The in-process server comserver-testlib through its real boundaries: registered by
// vemo-regsvr (another process) into the test root's registry files, read back by vemo-reg,
// then made in this process through HKEY_CLASSES_ROOT (the library loaded by its path) and
// called through its vtable and through IDispatch from its type library.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Com/DispEvent.h"
#include "Platform/Com/TaskMemory.h"
#include "Platform/Com/TypeLib.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Resource.h"
#include "Platform/System/SysInfo.h"
#include "tests/support/DisplayedRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/comserver/TestLib.h"

namespace fs = std::filesystem;
using vemo::test::ProgramOutput;

VEMO_DECLARE_IID(ICalc, IID_ICalc)
_COM_SMARTPTR_TYPEDEF(ICalc, IID_ICalc);

namespace {

const fs::path Library() { return vemo::test::BinDir() / "libcomserver-testlib.so"; }
const std::string kCalc = "{7C2A1D3F-4E5B-4F6C-8D7E-9FA0B1C2D3E4}";

std::string RegSvr(const std::vector<std::string>& args, int* status = nullptr) {
    return ProgramOutput("vemo-regsvr", args, status);
}
std::string Reg(const std::string& key, int* status = nullptr) { return ProgramOutput("vemo-reg", {"query", key, "/s"}, status); }

void Register() {
    int status = -1;
    ASSERT_EQ(RegSvr({Library().string()}, &status), "DllRegisterServer 0x00000000\n");
    ASSERT_EQ(status, 0);
}

CComPtr<ICalc> MakeCalc() {
    CComPtr<ICalc> calc;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_ICalc, reinterpret_cast<void**>(&calc)),
              S_OK);
    return calc;
}

TEST(ComServer, RegistrationWritesTheScriptsAndUnregistrationLeavesTheSharedKeys) {
    const std::string before = Reg("HKCR") + Reg("HKCU");
    Register();
    const std::string lib = Library().string();
    EXPECT_EQ(Reg("HKCR\\CLSID\\" + kCalc),
              "HKCR\\CLSID\\" + kCalc + "\n"
              "  (default)\tREG_SZ\tTestCalc Class\n"
              "HKCR\\CLSID\\" + kCalc + "\\InprocServer32\n"
              "  (default)\tREG_SZ\t" + lib + "\n"
              "  ThreadingModel\tREG_SZ\tApartment\n"
              "HKCR\\CLSID\\" + kCalc + "\\ProgID\n"
              "  (default)\tREG_SZ\tVemo.TestCalc.1\n"
              "HKCR\\CLSID\\" + kCalc + "\\Programmable\n"
              "HKCR\\CLSID\\" + kCalc + "\\TypeLib\n"
              "  (default)\tREG_SZ\t{6B1F0C2E-3D4A-4E5B-9C6D-7E8F90A1B2C3}\n"
              "HKCR\\CLSID\\" + kCalc + "\\VersionIndependentProgID\n"
              "  (default)\tREG_SZ\tVemo.TestCalc\n");
    // The control's script: the OLEMISC replacement and the module's bitmap.
    const std::string pane = Reg("HKCR\\CLSID\\{A05D4A6C-7B8E-4C9F-9A0B-C2D3E4F5A6B7}");
    EXPECT_NE(pane.find("\\MiscStatus\\1\n  (default)\tREG_SZ\t131473\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\\ToolboxBitmap32\n  (default)\tREG_SZ\t" + lib + ", 179\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\\Control\n"), std::string::npos) << pane;
    EXPECT_EQ(Reg("HKCU\\Software\\Vemo\\TestHost\\Addins\\Vemo.TestCalc"),
              "HKCU\\Software\\Vemo\\TestHost\\Addins\\Vemo.TestCalc\n"
              "  Description\tREG_SZ\tTest calculator\n"
              "  FriendlyName\tREG_SZ\t测试计算器\n"
              "  LoadBehavior\tREG_DWORD\t0x3\n");
    const std::string typeLib = Reg("HKCR\\TypeLib\\{6B1F0C2E-3D4A-4E5B-9C6D-7E8F90A1B2C3}");
    EXPECT_NE(typeLib.find("\\1.0\n  (default)\tREG_SZ\tVemoComServerTest 1.0 Type Library\n"), std::string::npos);
    EXPECT_NE(typeLib.find("\\1.0\\409\\win64\n  (default)\tREG_SZ\t" + lib + "\n"), std::string::npos);
    EXPECT_NE(Reg("HKCR\\Interface\\{8D3B2E4A-5F6C-4A7D-9E8F-A0B1C2D3E4F5}").find("  Version\tREG_SZ\t1.0\n"),
              std::string::npos);

    // Twice is once.
    const std::string once = Reg("HKCR") + Reg("HKCU");
    Register();
    EXPECT_EQ(Reg("HKCR") + Reg("HKCU"), once);

    int status = -1;
    EXPECT_EQ(RegSvr({"/u", Library().string()}, &status), "DllUnregisterServer 0x00000000\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Reg("HKCR"), "HKCR\nHKCR\\CLSID\nHKCR\\Interface\nHKCR\\TypeLib\n");
    EXPECT_EQ(Reg("HKCU"),
              "HKCU\nHKCU\\Software\nHKCU\\Software\\Vemo\nHKCU\\Software\\Vemo\\TestHost\n"
              "HKCU\\Software\\Vemo\\TestHost\\Addins\n");
    (void)before;
    Reg("HKCR\\CLSID\\" + kCalc, &status);
    EXPECT_EQ(status, 1);
}

// Registered for the user alone: the same keys below HKCU\Software\Classes, none in the
// machine's classes, seen through HKCR and made from there; unregistered, the user's classes
// keep only the shared keys.
TEST(ComServer, PerUserRegistrationGoesToTheUsersClasses) {
    HMODULE module = LoadLibraryW(Library().wstring().c_str());
    ASSERT_NE(module, nullptr);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unregisterServer =
        reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_EQ(AtlSetPerUserRegistration(true), S_OK);
    ASSERT_EQ(registerServer(), S_OK);
    const std::string user = Reg("HKCU\\Software\\Classes\\CLSID\\" + kCalc);
    EXPECT_NE(user.find("\\InprocServer32\n  (default)\tREG_SZ\t" + Library().string()), std::string::npos) << user;
    EXPECT_NE(Reg("HKCU\\Software\\Classes\\TypeLib").find("\\1.0\\409\\win64"), std::string::npos);
    int status = -1;
    Reg("HKLM\\SOFTWARE\\Classes\\CLSID\\" + kCalc, &status);
    EXPECT_EQ(status, 1);
    std::string viewed = user;
    const std::string userClasses = "HKCU\\Software\\Classes";
    for (size_t at; (at = viewed.find(userClasses)) != std::string::npos;) viewed.replace(at, userClasses.size(), "HKCR");
    EXPECT_EQ(Reg("HKCR\\CLSID\\" + kCalc), viewed);
    EXPECT_TRUE(MakeCalc());
    ASSERT_EQ(unregisterServer(), S_OK);
    ASSERT_EQ(AtlSetPerUserRegistration(false), S_OK);
    EXPECT_EQ(Reg("HKCU\\Software\\Classes"),
              "HKCU\\Software\\Classes\nHKCU\\Software\\Classes\\CLSID\nHKCU\\Software\\Classes\\Interface\n"
              "HKCU\\Software\\Classes\\TypeLib\n");
    FreeLibrary(module);
}

TEST(ComServer, RegPrintsEachValueTypeAsDocumented) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Types\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Types", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const std::wstring text = L"文本 text", multi(L"a\0bc\0\0", 6);
    const DWORD dword = 0x20191;
    const unsigned long long qword = 0x100000000ull;
    const BYTE binary[] = {0x0A, 0xFF};
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), 4);
    RegSetValueExW(key, L"Q", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&qword), 8);
    RegSetValueExW(key, L"B", 0, REG_BINARY, binary, 2);
    RegSetValueExW(key, L"M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                   static_cast<DWORD>(multi.size() * sizeof(wchar_t)));
    RegCloseKey(key);
    const std::string values =
        "  (default)\tREG_SZ\t文本 text\n"
        "  D\tREG_DWORD\t0x20191\n"
        "  Q\tREG_QWORD\t0x100000000\n"
        "  B\tREG_BINARY\t0AFF\n"
        "  M\tREG_MULTI_SZ\ta\\0bc\n";
    EXPECT_EQ(Reg("hkey_current_user\\software\\types"), "HKCU\\software\\types\n" + values +
                                                              "HKCU\\software\\types\\Sub\n");
    int status = -1;
    EXPECT_EQ(ProgramOutput("vemo-reg", {"query", "HKCU\\Software\\Types"}, &status),
              "HKCU\\Software\\Types\n" + values + "HKCU\\Software\\Types\\Sub\n");
    EXPECT_EQ(status, 0);
}

TEST(ComServer, ToolsReportWhatFails) {
    int status = -1;
    EXPECT_EQ(RegSvr({(vemo::test::Root() / "missing.so").string()}, &status), "");
    EXPECT_EQ(status, 1);
    // A library without the entry point.
    EXPECT_EQ(RegSvr({(vemo::test::BinDir() / "libPlatformBase.so").string()}, &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(RegSvr({}, &status), "");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(ProgramOutput("vemo-reg", {"query", "HKXX\\Software"}, &status), "");
    EXPECT_EQ(status, 2);
}

TEST(ComServer, AScriptThatDoesNotParseRegistersNothing) {
    HMODULE data = LoadLibraryExW(Library().wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    const std::string before = Reg("HKCR");
    EXPECT_EQ(vemo::platform::com::RunRegistryResource(data, 199, true, {}), DISP_E_EXCEPTION);
    EXPECT_EQ(vemo::platform::com::LastRegistrarError(), L"line 8: \"}\" expected before the end");
    EXPECT_EQ(Reg("HKCR"), before);
    EXPECT_EQ(vemo::platform::com::RunRegistryResource(data, 404, true, {}),
              HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    FreeLibrary(data);
}

TEST(ComServer, ClassesAreMadeByClsidAndProgIdFromTheLibraryAndItUnloadsWhenFree) {
    Register();
    CLSID byName{}, byVersion{};
    ASSERT_EQ(CLSIDFromProgID(L"vemo.testcalc", &byName), S_OK);
    ASSERT_EQ(CLSIDFromProgID(L"Vemo.TestCalc.1", &byVersion), S_OK);
    EXPECT_TRUE(IsEqualGUID(byName, CLSID_TestCalc));
    EXPECT_TRUE(IsEqualGUID(byVersion, CLSID_TestCalc));
    CLSID pane{};
    ASSERT_EQ(CLSIDFromProgID(L"Vemo.TestPane", &pane), S_OK);  // through its CurVer
    EXPECT_TRUE(IsEqualGUID(pane, CLSID_TestPane));
    wchar_t* progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCalc, &progId), S_OK);
    EXPECT_STREQ(progId, L"Vemo.TestCalc.1");
    CoTaskMemFree(progId);

    ICalcPtr calc;
    ASSERT_EQ(calc.CreateInstance(L"Vemo.TestCalc"), S_OK);
    LONG sum = 0;
    ASSERT_EQ(calc->Add(2, 40, &sum), S_OK);
    EXPECT_EQ(sum, 42);

    HMODULE module = LoadLibraryW(Library().wstring().c_str());
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    calc.Release();
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(module);
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleW(L"libcomserver-testlib.so"), nullptr);
    // Made again after the unload, from a fresh load.
    EXPECT_TRUE(MakeCalc());
}

TEST(ComServer, BadRequestsGiveTheirHresults) {
    Register();
    const CLSID unknown = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out), E_NOINTERFACE);

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCalc, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<ICalc> outer = MakeCalc();
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);

    HMODULE module = LoadLibraryW(Library().wstring().c_str());
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    EXPECT_EQ(getClassObject(unknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClassObject(CLSID_TestCalc, IID_IClassFactory, nullptr), E_POINTER);
    FreeLibrary(module);

    // An InprocServer32 that names no file is not loaded.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{12345678-0001-0002-0304-05060708090A}\\InprocServer32", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::wstring missing = (vemo::test::Root() / "gone.so").wstring();
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(missing.c_str()),
                   static_cast<DWORD>((missing.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out), CO_E_DLLNOTFOUND);
}

TEST(ComServer, TwoThreadsAskingForTheFactoryAtOnceGetOne) {
    Register();
    HMODULE module = LoadLibraryW(Library().wstring().c_str());
    auto getClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, LPVOID*)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(getClassObject, nullptr);
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::vector<IUnknown*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            getClassObject(CLSID_TestCalc, IID_IClassFactory, reinterpret_cast<void**>(&got[i]));
        });
    for (auto& t : threads) t.join();
    for (IUnknown* f : got) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f, got[0]);
    }
    for (IUnknown* f : got) f->Release();
    FreeLibrary(module);
}

// ---------------------------------------------------------------------------------------------
// IDispatch from the type library against direct calls

DISPID IdOf(IDispatch* d, const wchar_t* name) {
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK) << name;
    return id;
}

// Invokes with the arguments in call order.
HRESULT Call(IDispatch* d, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr, EXCEPINFO* excep = nullptr,
             UINT* argErr = nullptr) {
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, excep, argErr);
}

VARIANT Text(const wchar_t* s) { return vemo::platform::com::TextVariant(s); }
VARIANT Int(LONG n) { return vemo::platform::com::IntVariant(n); }
VARIANT Bool(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TEST(ComServer, InvokeByTheTypeLibrarysIdsGivesWhatDirectCallsGive) {
    Register();
    CComPtr<ICalc> calc = MakeCalc();
    ASSERT_TRUE(calc);
    CComQIPtr<IDispatch> d(static_cast<IUnknown*>(calc));
    ASSERT_TRUE(d);

    // Names without case; Last has 54 and the last vtable slot.
    const struct {
        const wchar_t* name;
        DISPID id;
    } names[] = {{L"add", 51}, {L"CONCAT", 52}, {L"IsPositive", 53}, {L"last", 54}, {L"Fail", 55}, {L"swap", 56}};
    for (const auto& n : names) EXPECT_EQ(IdOf(d, n.name), n.id) << n.name;
    LPOLESTR both[] = {const_cast<LPOLESTR>(L"Last"), const_cast<LPOLESTR>(L"FLAG")};
    DISPID ids[2] = {};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, both, 2, 0, ids), S_OK);
    EXPECT_EQ(ids[1], 1);
    LPOLESTR nope[] = {const_cast<LPOLESTR>(L"Nope")};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, nope, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);

    // Each method by dispatch and directly, with coerced arguments.
    LONG sum = 0;
    calc->Add(-7, 50, &sum);
    LONG length = 0;
    CComBSTR hello(L"汉字 text");
    calc->Last(hello, VARIANT_FALSE, &length);
    BSTR joined = nullptr;
    calc->Concat(CComBSTR(L"a"), CComBSTR(L"b"), &joined);
    const struct {
        DISPID id;
        std::vector<VARIANT> args;
        VARTYPE vt;
        LONG number;
        const wchar_t* text;
    } calls[] = {
        {51, {Int(-7), Int(50)}, VT_I4, sum, nullptr},
        {51, {Text(L"-7"), Bool(true)}, VT_I4, -8, nullptr},  // a text of digits and a BOOL as integers
        {53, {Int(5)}, VT_BOOL, VARIANT_TRUE, nullptr},
        {53, {Int(-5)}, VT_BOOL, VARIANT_FALSE, nullptr},
        {54, {Text(L"汉字 text"), Bool(false)}, VT_I4, length, nullptr},
        {54, {Text(L"abc"), Int(2)}, VT_I4, 3, nullptr},  // any integer as VARIANT_BOOL
        {52, {Text(L"a"), Text(L"b")}, VT_BSTR, 0, joined},
        {52, {Int(4), Text(L"2")}, VT_BSTR, 0, L"42"},  // a number as text
    };
    for (const auto& c : calls) {
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(Call(d, c.id, c.args, &result), S_OK) << c.id;
        EXPECT_EQ(result.vt, c.vt) << c.id;
        if (c.vt == VT_BSTR) EXPECT_STREQ(result.bstrVal, c.text) << c.id;
        else if (c.vt == VT_BOOL) EXPECT_EQ(result.boolVal, c.number) << c.id;
        else EXPECT_EQ(result.lVal, c.number) << c.id;
        VariantClear(&result);
        for (auto a : c.args) VariantClear(&a);
    }
    SysFreeString(joined);

    // Out parameters: the caller's references, or VARIANTs written back.
    LONG n = 21;
    BSTR text = SysAllocString(L"hi");
    VARIANT refN, refText;
    refN.vt = VT_BYREF | VT_I4;
    refN.plVal = &n;
    refText.vt = VT_BYREF | VT_BSTR;
    refText.pbstrVal = &text;
    ASSERT_EQ(Call(d, 56, {refN, refText}), S_OK);
    EXPECT_EQ(n, 42);
    EXPECT_STREQ(text, L"hi!");
    SysFreeString(text);
    VARIANT heldN = Int(5), heldText = Text(L"yo"), inN, inText;
    inN.vt = inText.vt = VT_BYREF | VT_VARIANT;
    inN.pvarVal = &heldN;
    inText.pvarVal = &heldText;
    ASSERT_EQ(Call(d, 56, {inN, inText}), S_OK);
    EXPECT_EQ(heldN.vt, VT_I4);
    EXPECT_EQ(heldN.lVal, 10);
    EXPECT_EQ(heldText.vt, VT_BSTR);
    EXPECT_STREQ(heldText.bstrVal, L"yo!");
    VariantClear(&heldText);

    // Objects: the same object back.
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = d;
    VARIANT same;
    VariantInit(&same);
    ASSERT_EQ(Call(d, 58, {object}, &same), S_OK);
    EXPECT_EQ(same.vt, VT_DISPATCH);
    EXPECT_EQ(same.pdispVal, d.p);
    VariantClear(&same);

    // Bad calls: the DISP_E codes and the argument's place (in rgvarg, last first).
    const struct {
        DISPID id;
        std::vector<VARIANT> args;
        HRESULT hr;
        UINT argErr;
    } bad[] = {
        {51, {Int(1)}, DISP_E_BADPARAMCOUNT, 99},
        {51, {Int(1), Int(2), Int(3)}, DISP_E_BADPARAMCOUNT, 99},
        {51, {Text(L"x"), Int(2)}, DISP_E_TYPEMISMATCH, 1},
        {51, {Int(1), Text(L"2.5")}, DISP_E_TYPEMISMATCH, 0},
        {58, {Int(1)}, DISP_E_TYPEMISMATCH, 0},
        {56, {Int(1), Text(L"by value")}, DISP_E_TYPEMISMATCH, 1},
        {99, {}, DISP_E_MEMBERNOTFOUND, 99},
    };
    for (const auto& b : bad) {
        UINT argErr = 99;
        EXPECT_EQ(Call(d, b.id, b.args, nullptr, nullptr, &argErr), b.hr) << b.id;
        EXPECT_EQ(argErr, b.argErr) << b.id;
        for (auto a : b.args) VariantClear(&a);
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(d->Invoke(51, IID_ICalc, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
}

TEST(ComServer, AFailingMethodsErrorObjectReachesExcepinfoAndComError) {
    Register();
    CComPtr<ICalc> calc = MakeCalc();
    CComQIPtr<IDispatch> d(static_cast<IUnknown*>(calc));
    CComQIPtr<ISupportErrorInfo> support(static_cast<IUnknown*>(calc));
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ICalc), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    EXCEPINFO excep{};
    ASSERT_EQ(Call(d, IdOf(d, L"Fail"), {Text(L"默认样式文件格式错误。")}, nullptr, &excep), DISP_E_EXCEPTION);
    EXPECT_STREQ(excep.bstrDescription, L"默认样式文件格式错误。");
    EXPECT_STREQ(excep.bstrSource, L"Vemo.TestCalc.1");
    EXPECT_EQ(excep.scode, E_FAIL);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);

    // A direct call: the error object is the thread's, taken once.
    try {
        const HRESULT hr = calc->Fail(CComBSTR(L"外部获取题录信息失败"));
        if (FAILED(hr)) _com_issue_errorex(hr, calc, IID_ICalc);
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_STREQ(static_cast<const wchar_t*>(e.Description()), L"外部获取题录信息失败");
        EXPECT_STREQ(static_cast<const wchar_t*>(e.Source()), L"Vemo.TestCalc.1");
        EXPECT_NE(std::wstring(e.ErrorMessage()), L"");
    }
    IErrorInfo* left = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
}

// ---------------------------------------------------------------------------------------------
// Events

class RingSink : public IDispEventSimpleImpl<1, RingSink, &DIID__ICalcEvents> {
public:
    BEGIN_SINK_MAP(RingSink)
    SINK_ENTRY_INFO(1, DIID__ICalcEvents, 1, &RingSink::OnRinging, &kRinging)
    END_SINK_MAP()

    void OnRinging(LONG n, VARIANT_BOOL* cancel) {
        ++calls;
        last = n;
        *cancel = n % 2 ? VARIANT_TRUE : VARIANT_FALSE;
    }

    inline static _ATL_FUNC_INFO kRinging = {CC_STDCALL, VT_EMPTY, 2, {VT_I4, VT_BYREF | VT_BOOL}};
    int calls = 0;
    LONG last = 0;
};

TEST(ComServer, AnAdvisedSinkGetsEventsAndWritesItsAnswerBack) {
    Register();
    CComPtr<ICalc> calc = MakeCalc();
    RingSink sink;
    ASSERT_EQ(sink.DispEventAdvise(calc), S_OK);
    EXPECT_EQ(sink.DispEventAdvise(calc), E_FAIL);
    VARIANT_BOOL cancelled = VARIANT_FALSE;
    ASSERT_EQ(calc->Ring(3, &cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_TRUE);
    EXPECT_EQ(sink.last, 3);
    ASSERT_EQ(calc->Ring(4, &cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_FALSE);
    EXPECT_EQ(sink.calls, 2);
    // The sink's face as a source sees it.
    EXPECT_EQ(sink.SinkDispatch()->GetTypeInfoCount(nullptr), E_NOTIMPL);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(sink.SinkDispatch()->Invoke(77, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);

    ASSERT_EQ(sink.DispEventUnadvise(calc), S_OK);
    ASSERT_EQ(calc->Ring(5, &cancelled), S_OK);
    EXPECT_EQ(cancelled, VARIANT_FALSE);
    EXPECT_EQ(sink.calls, 2);
    EXPECT_EQ(sink.DispEventAdvise(calc), S_OK);  // advised again after the unadvise
    sink.DispEventUnadvise(calc);
}

// ---------------------------------------------------------------------------------------------
// Type libraries

TEST(ComServer, TheTypeLibraryDescribesTheInterface) {
    CComPtr<ITypeLib> lib;
    ASSERT_EQ(LoadTypeLib(Library().wstring().c_str(), &lib), S_OK);
    CComPtr<ITypeInfo> info;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID_ICalc, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    EXPECT_EQ(attr->cFuncs, 8);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attr);
    FUNCDESC* last = nullptr;
    ASSERT_EQ(info->GetFuncDesc(7, &last), S_OK);
    EXPECT_EQ(last->memid, 54);
    EXPECT_EQ(last->cParams, 3);
    EXPECT_EQ(last->oVft, static_cast<SHORT>((vemo::platform::com::kDispatchSlots + 7) * sizeof(void*)));
    EXPECT_EQ(last->lprgelemdescParam[2].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    EXPECT_EQ(last->lprgelemdescParam[2].tdesc.vt, VT_PTR);
    EXPECT_EQ(last->lprgelemdescParam[2].tdesc.lptdesc->vt, VT_I4);
    info->ReleaseFuncDesc(last);
    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(54, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"Last");
    EXPECT_STREQ(doc, L"method Last");
    SysFreeString(name);
    SysFreeString(doc);
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_STREQ(name, L"VemoComServerTestLib");
    EXPECT_STREQ(doc, L"VemoComServerTest 1.0 Type Library");
    SysFreeString(name);
    SysFreeString(doc);

    // The vtable this build lays out: the slot the description calls is the method's.
    ICalc* probe = nullptr;
    (void)probe;
    auto member = &ICalc::Last;
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } words;
    std::memcpy(&words, &member, sizeof words);
    EXPECT_EQ(words.ptr, 1 + (vemo::platform::com::kDispatchSlots + 7) * sizeof(void*));
}

TEST(ComServer, ADamagedOrMissingTypeLibraryFailsTheCallsNotTheProcess) {
    ITypeLib* lib = nullptr;
    EXPECT_EQ(LoadTypeLib((vemo::test::Root() / "none.so").wstring().c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadTypeLib((vemo::test::BinDir() / "libPlatformBase.so").wstring().c_str(), &lib), TYPE_E_CANTLOADLIBRARY);
    EXPECT_EQ(LoadRegTypeLib(LIBID_VemoComServerTestLib, 1, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);

    // A copy of the library whose type library is damaged after its header.
    const fs::path damaged = vemo::test::Root() / "damaged.so";
    std::string bytes = vemo::test::ReadFile(Library());
    const size_t at = bytes.find("VTLB");
    ASSERT_NE(at, std::string::npos);
    for (size_t i = at + 12; i < at + 40; ++i) bytes[i] = '\xFF';
    vemo::test::WriteFile(damaged, bytes);
    EXPECT_EQ(LoadTypeLib(damaged.wstring().c_str(), &lib), TYPE_E_INVDATAREAD);

    // Registered, but the registration names the damaged copy: the object still comes, and its
    // dispatch calls answer the failure.
    Register();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"TypeLib\\{6B1F0C2E-3D4A-4E5B-9C6D-7E8F90A1B2C3}\\1.0\\409\\win64", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    const std::wstring path = damaged.wstring();
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    EXPECT_EQ(LoadRegTypeLib(LIBID_VemoComServerTestLib, 1, 0, 0, &lib), TYPE_E_INVDATAREAD);
    CComPtr<ICalc> calc = MakeCalc();
    ASSERT_TRUE(calc);
    CComQIPtr<IDispatch> d(static_cast<IUnknown*>(calc));
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Add")};
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), TYPE_E_INVDATAREAD);
    EXPECT_EQ(Call(d, 51, {Int(1), Int(2)}), TYPE_E_INVDATAREAD);
    LONG sum = 0;
    EXPECT_EQ(calc->Add(1, 2, &sum), S_OK);  // the vtable does not need the description
}

// ---------------------------------------------------------------------------------------------
// The control

// The columns and rows of a PNG holding pixels darker than the background.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
};
Ink InkOf(const fs::path& png, int width, int height) {
    const auto pixels = vemo::test::displayed::Rgb(png, 0, 0, width, height);
    Ink ink;
    if (pixels.size() != static_cast<size_t>(width * height)) return ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y * width + x)];
            if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) > 3 * 128) continue;
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    return ink;
}

int RunHost(const fs::path& dir, const std::string& script) {
    fs::create_directories(dir);
    vemo::test::WriteFile(dir / "script.txt", script);
    setenv("VEMO_UI_SCRIPT", (dir / "script.txt").c_str(), 1);
    setenv("VEMO_HEADLESS", "1", 1);
    const int rc = vemo::test::RunProgram("host-axhost", {"Vemo.TestPane", "300", "120"});
    unsetenv("VEMO_UI_SCRIPT");
    unsetenv("VEMO_HEADLESS");
    return rc;
}

TEST(ComServer, TheControlMadeByProgIdDrawsItsTextCentred) {
    Register();
    const fs::path dir = vemo::test::Root() / "pane";
    ASSERT_EQ(RunHost(dir, "snap " + (dir / "pane.png").string() + "\nclose\n"), 0);
    const Ink ink = InkOf(dir / "pane.png", 300, 120);
    ASSERT_GE(ink.left, 0) << "nothing drawn";
    EXPECT_LE(std::abs((ink.left + ink.right + 1) - 300), 3) << ink.left << ".." << ink.right;
    EXPECT_GT(ink.right - ink.left, 60);
    // The baseline at the middle: capitals and lower case without descenders end there.
    EXPECT_NEAR(ink.bottom, 59, 1);
    EXPECT_LT(ink.top, 52);

    // The OLE faces a host asks for, in the same object.
    CComPtr<IUnknown> pane;
    ASSERT_EQ(CoCreateInstance(CLSID_TestPane, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&pane)),
              S_OK);
    for (const IID* iid : {&IID_IAxHostedControl, &IID_IDispatch, &IID_ITestPane, &IID_ISupportErrorInfo}) {
        CComPtr<IUnknown> face;
        EXPECT_EQ(pane->QueryInterface(*iid, reinterpret_cast<void**>(&face)), S_OK);
    }
}

TEST(ComServer, TheControlShowsTheSameOnADisplay) {
    if (!vemo::test::displayed::Available()) GTEST_SKIP() << "xvfb-run or imagemagick is not installed";
    Register();
    const fs::path headless = vemo::test::Root() / "headless", shown = vemo::test::Root() / "shown";
    ASSERT_EQ(RunHost(headless, "snap " + (headless / "pane.png").string() + "\nclose\n"), 0);
    fs::create_directories(shown);
    ASSERT_EQ(vemo::test::displayed::RunDisplayed(shown, vemo::test::TestBinDir() / "host-axhost",
                                                  {"Vemo.TestPane", "300", "120"}, "snap snap.png\nsnap done.png\nwait 600000\n"),
              0);
    EXPECT_NE(vemo::test::ReadFile(shown / "stderr").find("hosted on gtk"), std::string::npos)
        << vemo::test::ReadFile(shown / "stderr");
    const auto drawn = vemo::test::displayed::Rgb(headless / "pane.png", 0, 0, 300, 120);
    ASSERT_EQ(drawn.size(), 300u * 120u);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "snap.png", 0, 0, 300, 120), drawn);
    EXPECT_EQ(vemo::test::displayed::Rgb(shown / "root.png", 100, 100, 300, 120), drawn);
}

}  // namespace
