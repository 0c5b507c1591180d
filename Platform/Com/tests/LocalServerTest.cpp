// Local servers across real processes: host-comdemo registered once, then started by the
// activation itself (never by the test), called through host-comcall and from this process.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Com/AtlCom.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/ErrorInfo.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Sync.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

using vemo::test::BinDir;
using vemo::test::ProgramPath;
using vemo::test::TestBinDir;
using vemo::test::ProgramOutput;
using vemo::test::Root;

// {5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}
const CLSID kDemo = {0x5E0C7A91, 0x3B2D, 0x4C8E, {0x9F, 0x14, 0x6A, 0x7B, 0x8C, 0x9D, 0x0E, 0x21}};
const char* kDemoId = "{5E0C7A91-3B2D-4C8E-9F14-6A7B8C9D0E21}";
// {0F3E2D1C-8B7A-4695-A4B3-C2D1E0F9A8B7}
const IID kDemoEvents = {0x0F3E2D1C, 0x8B7A, 0x4695, {0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9, 0xA8, 0xB7}};

std::string Demo() { return (TestBinDir() / "host-comdemo").string(); }

// A client started in the background, its standard output read line by line.
struct Client {
    pid_t pid = -1;
    FILE* out = nullptr;
    explicit Client(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        std::vector<std::string> all = {(TestBinDir() / "host-comcall").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    std::string Line() {
        char buf[4096];
        if (!out || !std::fgets(buf, sizeof buf, out)) return "";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    std::string Rest() {
        std::string all, line;
        while (!(line = Line()).empty()) all += line + "\n";
        return all;
    }
    int Wait() {
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Client() {
        if (pid > 0) kill(pid, SIGKILL), Wait();
        if (out) std::fclose(out);
    }
};

bool Running(pid_t pid) { return vemo::test::ProcessRunning(pid); }
bool EndsWithin(pid_t pid, int ms) { return vemo::test::ProcessEndsWithin(pid, ms); }
// The demonstration servers that run for this test's root.
std::vector<pid_t> ServersOfRoot() { return vemo::test::ProgramsOfRoot("host-comdemo"); }

pid_t PidLine(const std::string& line) {
    return line.rfind("pid ", 0) == 0 ? std::atoi(line.c_str() + 4) : -1;
}

// A class object of this process that lives on the stack: what it makes is the test's.
struct StaticFactory : IClassFactory {
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vemo::test::RunProgram(Demo(), {"-RegServer"}), 0); }
    void TearDown() override {
        for (pid_t pid : ServersOfRoot()) ADD_FAILURE() << "server " << pid << " left running", kill(pid, SIGKILL);
    }
};

TEST(LocalServerRegistration, SwitchesWriteAndRemoveExactlyTheKeys) {
    auto dump = [](const char* key) { return ProgramOutput("vemo-reg", {"query", key, "/s"}); };
    // A machine's class list is never empty: a neighbour that must stay as it is.
    HKEY neighbour = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID\\{11111111-2222-3333-4444-555555555500}\\InprocServer32", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &neighbour, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(neighbour, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x.dll"), 12);
    RegCloseKey(neighbour);
    const std::string before = dump("HKCR\\CLSID");
    EXPECT_NE(vemo::test::RunProgram(Demo(), {"-Bogus"}), 0);
    EXPECT_EQ(dump("HKCR\\CLSID"), before);

    ASSERT_EQ(vemo::test::RunProgram(Demo(), {"-regserver"}), 0);
    const std::string after = dump("HKCR\\CLSID");
    EXPECT_NE(after.find(std::string("HKCR\\CLSID\\") + kDemoId + "\\LocalServer32"), std::string::npos) << after;
    EXPECT_NE(after.find(Demo()), std::string::npos);
    EXPECT_NE(dump("HKCR\\Vemo.ComDemo").find(kDemoId), std::string::npos);
    EXPECT_NE(dump("HKCR\\AppID").find("host-comdemo"), std::string::npos);
    // Nothing but the class's keys and values was added below CLSID.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(at, end - at));
        }
        return out;
    };
    const std::vector<std::string> old = lines(before);
    int added = 0;
    for (const std::string& line : lines(after)) {
        if (std::find(old.begin(), old.end(), line) != old.end()) continue;
        ++added;
        if (line.rfind("  ", 0) != 0) { EXPECT_EQ(line.rfind(std::string("HKCR\\CLSID\\") + kDemoId, 0), 0u) << line; }
    }
    EXPECT_EQ(added, 9);  // four keys, their defaults and the AppID value

    ASSERT_EQ(vemo::test::RunProgram(Demo(), {"/UNREGSERVER"}), 0);
    EXPECT_EQ(dump("HKCR\\CLSID"), before);
    EXPECT_EQ(dump("HKCR\\Vemo.ComDemo"), "");

    ASSERT_EQ(vemo::test::RunProgram(Demo(), {"/RegServerPerUser"}), 0);
    EXPECT_NE(dump("HKCU\\Software\\Classes\\CLSID").find(kDemoId), std::string::npos);
    EXPECT_NE(dump("HKCR\\CLSID").find(kDemoId), std::string::npos);
    EXPECT_EQ(dump("HKLM\\Software\\Classes\\CLSID").find(kDemoId), std::string::npos);
    ASSERT_EQ(vemo::test::RunProgram(Demo(), {"-UnregServerPerUser"}), 0);
    EXPECT_EQ(dump("HKCR\\CLSID"), before);
}

TEST_F(LocalServerTest, ActivationStartsTheServerWhichEndsAfterTheLastRelease) {
    Client c({"--context", "local", "--pid", "Vemo.ComDemo", "Echo(s:汉字 text)", "Add(i:2,i:40,out:i)", "Fail()",
              "Pid()"});
    const pid_t server = PidLine(c.Line());
    ASSERT_GT(server, 0);
    EXPECT_NE(server, c.pid);
    EXPECT_EQ(c.Line(), "Echo hr=0x00000000 ret=汉字 text out=");
    EXPECT_EQ(c.Line(), "Add hr=0x00000000 ret= out=42");
    EXPECT_EQ(c.Line(), "Fail hr=0x80020009 ret= out=");
    EXPECT_EQ(c.Line(), "error source=Vemo.ComDemo description=示例失败");
    EXPECT_EQ(c.Line(), "Pid hr=0x00000000 ret=" + std::to_string(server) + " out=");
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_TRUE(EndsWithin(server, 2000));
}

TEST_F(LocalServerTest, ASecondClientTalksToTheSameServer) {
    Client first({"--context", "local", "--pid", "--hold-ms", "60000", "Vemo.ComDemo"});
    const pid_t server = PidLine(first.Line());
    ASSERT_GT(server, 0);
    Client second({"--pid", "Vemo.ComDemo", "Pid()"});
    EXPECT_EQ(PidLine(second.Line()), server);
    EXPECT_EQ(second.Line(), "Pid hr=0x00000000 ret=" + std::to_string(server) + " out=");
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(Running(server));
    // The first client dies holding its object: the server lets it go and ends.
    kill(first.pid, SIGKILL);
    first.Wait();
    EXPECT_TRUE(EndsWithin(server, 2000));
}

// Clients that activate the class at the same moment share one server: a second program
// started meanwhile finds the class taken and ends.
TEST_F(LocalServerTest, ClientsStartingTogetherShareOneServer) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(std::make_unique<Client>(std::vector<std::string>{"--pid", "--hold-ms", "300", "Vemo.ComDemo", "Pid()"}));
    std::vector<pid_t> servers;
    for (auto& c : clients) servers.push_back(PidLine(c->Line()));
    for (pid_t pid : servers) EXPECT_EQ(pid, servers[0]);
    for (auto& c : clients) EXPECT_EQ(c->Wait(), 0);
    EXPECT_TRUE(EndsWithin(servers[0], 2000));
    for (int i = 0; i < 600 && !ServersOfRoot().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(LocalServerTest, CallsAreServedInsideAModalBoxAndOneAtATime) {
    Client box({"--pid", "Vemo.ComDemo", "ShowBox(s:请稍候)"});
    const pid_t server = PidLine(box.Line());
    ASSERT_GT(server, 0);
    const auto marker = Root() / "comdemo-box";
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(ProgramOutput("host-comcall", {"Vemo.ComDemo", "Echo(s:inside)"}), "Echo hr=0x00000000 ret=inside out=\n");
    EXPECT_EQ(box.Line(), "ShowBox hr=0x00000000 ret=1 out=");  // one call served while the box was up
    EXPECT_EQ(box.Wait(), 0);

    // Two clients at once: each call runs on the main thread with no other call running.
    Client a({"Vemo.ComDemo", "Wait(i:300)", "Wait(i:300)"});
    Client b({"Vemo.ComDemo", "Wait(i:300)", "Wait(i:300)"});
    EXPECT_EQ(a.Rest() + b.Rest(), std::string("Wait hr=0x00000000 ret=0 out=\nWait hr=0x00000000 ret=0 out=\n"
                                       "Wait hr=0x00000000 ret=0 out=\nWait hr=0x00000000 ret=0 out=\n"));
    a.Wait();
    b.Wait();
    EXPECT_TRUE(EndsWithin(server, 2000));
}

TEST_F(LocalServerTest, APublishedObjectIsReachedUntilItsServerEnds) {
    int status = 0;
    EXPECT_EQ(ProgramOutput("host-comcall", {"--active", "Vemo.ComDemo", "Echo(s:x)"}, &status), "");
    EXPECT_NE(status, 0);
    const std::string out = ProgramOutput("host-comcall", {"--pid", "Vemo.ComDemo", "Publish()"});
    const pid_t server = PidLine(out.substr(0, out.find('\n')));
    ASSERT_GT(server, 0);
    EXPECT_EQ(ProgramOutput("host-comcall", {"--active", "--pid", kDemoId, "Echo(s:活动)"}),
              "pid " + std::to_string(server) + "\nEcho hr=0x00000000 ret=活动 out=\n");

    IUnknown* unk = nullptr;
    ASSERT_EQ(GetActiveObject(kDemo, nullptr, &unk), S_OK);
    EXPECT_EQ(vemo::platform::com::RemoteProcessId(unk), static_cast<DWORD>(server));
    kill(server, SIGKILL);
    ASSERT_TRUE(EndsWithin(server, 5000));
    // A call to a server that died answers at once; the name is gone with it.
    IDispatch* d = nullptr;
    ASSERT_EQ(unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(d->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), RPC_E_DISCONNECTED);
    d->Release();
    unk->Release();
    IUnknown* gone = nullptr;
    EXPECT_EQ(GetActiveObject(kDemo, nullptr, &gone), MK_E_UNAVAILABLE);
}

// Values of every carried type, in and out, through the Mirror member.
TEST_F(LocalServerTest, ArgumentsCrossBothWays) {
    IDispatch* demo = nullptr;
    ASSERT_EQ(CoCreateInstance(kDemo, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&demo)), S_OK);
    const DWORD server = vemo::platform::com::RemoteProcessId(demo);
    EXPECT_NE(server, 0u);
    EXPECT_NE(server, static_cast<DWORD>(getpid()));

    struct Case {
        const char* name;
        VARIANT in;
        VARTYPE outType;  // VT_BYREF of it
    };
    auto make = [](VARTYPE vt) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        return v;
    };
    VARIANT text = vemo::platform::com::TextVariant(L"汉字 and more");
    // Larger than what one read of the connection takes, both ways, with a character beyond
    // the basic plane among its parts.
    std::wstring bigText;
    for (int k = 0; bigText.size() < 100000; ++k) bigText += L"第" + std::to_wstring(k) + L"段 \U0001F600 ";
    VARIANT big = vemo::platform::com::TextVariant(bigText);
    VARIANT i4 = make(VT_I4), yes = make(VT_BOOL), r8 = make(VT_R8), empty = make(VT_EMPTY);
    i4.lVal = -123456;
    yes.boolVal = VARIANT_TRUE;
    r8.dblVal = 2.5e-300;
    const Case cases[] = {{"bstr", text, VT_BSTR},   {"i4", i4, VT_I4},         {"bool", yes, VT_BOOL},
                          {"r8", r8, VT_R8},         {"empty", empty, VT_VARIANT}, {"bstr as variant", text, VT_VARIANT},
                          {"long bstr", big, VT_BSTR}, {"long bstr as variant", big, VT_VARIANT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSTR s = nullptr;
        LONG n = 0;
        VARIANT_BOOL b = VARIANT_FALSE;
        double d = 0;
        VARIANT v;
        VariantInit(&v);
        VARIANT args[2];
        args[1] = c.in;
        args[0].vt = VT_BYREF | c.outType;
        switch (c.outType) {
            case VT_BSTR: args[0].pbstrVal = &s; break;
            case VT_I4: args[0].plVal = &n; break;
            case VT_BOOL: args[0].pboolVal = &b; break;
            case VT_R8: args[0].pdblVal = &d; break;
            default: args[0].pvarVal = &v; break;
        }
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        ASSERT_EQ(demo->Invoke(8, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
        EXPECT_EQ(result.vt, c.in.vt);
        switch (c.outType) {
            case VT_BSTR: EXPECT_EQ(std::wstring(s, SysStringLen(s)), std::wstring(c.in.bstrVal, SysStringLen(c.in.bstrVal))); break;
            case VT_I4: EXPECT_EQ(n, -123456); break;
            case VT_BOOL: EXPECT_EQ(b, VARIANT_TRUE); break;
            case VT_R8: EXPECT_EQ(d, 2.5e-300); break;
            default:
                EXPECT_EQ(v.vt, c.in.vt);
                if (v.vt == VT_BSTR) {
                    EXPECT_EQ(std::wstring(v.bstrVal, SysStringLen(v.bstrVal)), std::wstring(c.in.bstrVal, SysStringLen(c.in.bstrVal)));
                }
        }
        SysFreeString(s);
        VariantClear(&v);
        VariantClear(&result);
    }

    // Wrong members, counts and types are the object's answers, carried unchanged.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(demo->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(demo->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    DISPPARAMS wrong{&i4, nullptr, 1, 0};
    EXPECT_EQ(demo->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &wrong, nullptr, nullptr, nullptr), DISP_E_TYPEMISMATCH);

    // Errors come back as EXCEPINFO and as this thread's error object.
    EXCEPINFO excep{};
    EXPECT_EQ(demo->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &excep, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(std::wstring(excep.bstrDescription), L"示例失败");
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR description = nullptr, source = nullptr;
    info->GetDescription(&description);
    info->GetSource(&source);
    EXPECT_EQ(std::wstring(description), L"示例失败");
    EXPECT_EQ(std::wstring(source), L"Vemo.ComDemo");
    SysFreeString(description);
    SysFreeString(source);
    info->Release();

    // The object's other interfaces: error support and a connection point that keeps a sink.
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(demo->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_OK);
    support->Release();
    IConnectionPointContainer* points = nullptr;
    ASSERT_EQ(demo->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)), S_OK);
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(points->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(points->FindConnectionPoint(kDemoEvents, &point), S_OK);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(demo, &cookie), S_OK);  // the server's own object as the sink
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    point->Release();
    points->Release();
    VariantClear(&text);
    VariantClear(&big);
    demo->Release();
    EXPECT_TRUE(EndsWithin(static_cast<pid_t>(server), 2000));
}

void SetLocalServer(const wchar_t* clsid, const std::wstring& command) {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\LocalServer32";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(LocalServerTest, ServersThatCannotServeFailWithNothingLeftRunning) {
    IDispatch* d = nullptr;
    const CLSID unknown = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d)), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(ProgramOutput("host-comcall", {"{11111111-2222-3333-4444-555555555501}"}), "");

    const struct {
        const wchar_t* clsid;
        std::wstring command;
    } cases[] = {
        {L"{11111111-2222-3333-4444-555555555502}", (Root() / "no-such-program").wstring()},
        {L"{11111111-2222-3333-4444-555555555503}", L""},
        {L"{11111111-2222-3333-4444-555555555504}", L"/bin/false"},
        // Starts, publishes its own class only, and is ended when the wait is over.
        {L"{11111111-2222-3333-4444-555555555505}", std::filesystem::path(Demo()).wstring()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case " << static_cast<char>(c.clsid[36]));
        SetLocalServer(c.clsid, c.command);
        CLSID clsid;
        ASSERT_EQ(CLSIDFromString(c.clsid, &clsid), S_OK);
        const HRESULT want = c.command.empty() ? REGDB_E_CLASSNOTREG : CO_E_SERVER_EXEC_FAILURE;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)), want);
        EXPECT_EQ(d, nullptr);
        EXPECT_TRUE(ServersOfRoot().empty());
    }
}

// A call in progress when its server dies answers RPC_E_DISCONNECTED at once.
TEST_F(LocalServerTest, AServerEndedMidCallDisconnectsTheCall) {
    IDispatch* demo = nullptr;
    ASSERT_EQ(CoCreateInstance(kDemo, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&demo)), S_OK);
    const pid_t server = static_cast<pid_t>(vemo::platform::com::RemoteProcessId(demo));
    HRESULT hr = S_OK;
    std::thread call([&] {
        VARIANT ms = vemo::platform::com::IntVariant(60000);
        DISPPARAMS params{&ms, nullptr, 1, 0};
        hr = demo->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    });
    // The call is running once the server's main thread sleeps in it.
    for (int i = 0; i < 1000; ++i) {
        const std::string wchan = vemo::test::ReadFile("/proc/" + std::to_string(server) + "/wchan");
        if (wchan.find("nanosleep") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(server, SIGKILL);
    call.join();
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(demo->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), RPC_E_DISCONNECTED);
    demo->Release();
    EXPECT_TRUE(EndsWithin(server, 5000));
}

// Frames that break the format close their connection (and what the format allows but makes
// no sense is answered or ignored); the server goes on serving others and ends as usual.
TEST_F(LocalServerTest, MalformedFramesCloseOnlyTheirConnection) {
    Client holder({"--pid", "--hold-ms", "60000", "Vemo.ComDemo"});
    const pid_t server = PidLine(holder.Line());
    ASSERT_GT(server, 0);
    const std::string path = (Root() / "com" / "classes" / (std::string(kDemoId) + ".sock")).string();
    auto frame = [](std::uint8_t version, std::uint8_t type, std::uint32_t length, const std::string& body) {
        std::string f;
        f += static_cast<char>(version);
        f += static_cast<char>(type);
        f.append(reinterpret_cast<const char*>(&length), 4);
        return f + body;
    };
    // A request: its call number, the object's number, then what the type carries.
    auto request = [](std::uint32_t call, std::uint32_t object, const std::string& rest) {
        std::string r(reinterpret_cast<const char*>(&call), 4);
        r.append(reinterpret_cast<const char*>(&object), 4);
        return r + rest;
    };
    const std::uint8_t v = 2;  // the format's version
    const std::string open = frame(v, 5, 4, std::string("\x01\0\0\0", 4));
    const std::string invokeHead = std::string(4, '\0') + std::string(2, '\0');  // dispid, flags
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another version", frame(1, 5, 0, "")},
        {"larger than 64 MB", frame(v, 5, (64u << 20) + 1, "")},
        {"open with a body", frame(v, 5, 7, "abcdefg")},
        {"invoke before open", frame(v, 2, 8, request(1, 0, ""))},
        {"truncated invoke", open + frame(v, 2, 40, std::string(10, '\0'))},
        {"invoke with a huge count", open + frame(v, 2, 18, request(2, 0, invokeHead + "\xff\xff\xff\x7f"))},
        {"a request without a call number", open + frame(v, 2, 18, request(0, 0, invokeHead + std::string(4, '\0')))},
        {"names of an object not given", open + frame(v, 1, 12, request(2, 7, std::string(4, '\0')))},
        {"a reply nobody waits for", open + frame(v, 4, 8, std::string("\x09\0\0\0\0\0\0\0", 8))},
        {"an unknown type", open + frame(v, 77, 8, request(2, 0, ""))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        shutdown(fd, SHUT_WR);
        // Whatever answers came, the server closes the connection.
        char buf[256];
        ssize_t got;
        while ((got = recv(fd, buf, sizeof buf, 0)) > 0) {
        }
        EXPECT_EQ(got, 0);
        close(fd);
        EXPECT_EQ(ProgramOutput("host-comcall", {"Vemo.ComDemo", "Echo(s:ok)"}), "Echo hr=0x00000000 ret=ok out=\n");
    }
    EXPECT_TRUE(Running(server));
    kill(holder.pid, SIGKILL);
    holder.Wait();
    EXPECT_TRUE(EndsWithin(server, 2000));
}

// A server that decides to end while a client's opening waits for its main thread refuses
// the opening once its class is withdrawn; the client's activation then starts the registered
// program and is served by it. This process plays the ending server of the demonstration class.
TEST_F(LocalServerTest, AClientMeetingAServerThatEndsIsServedByANewOne) {
    struct Unused final : StaticFactory {
        HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
            *ppv = nullptr;
            made = true;
            return E_UNEXPECTED;
        }
        std::atomic<bool> made{false};
    } factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kDemo, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    std::atomic<bool> done{false};
    HRESULT hr = E_FAIL;
    long pid = 0;
    std::thread client([&] {
        IDispatch* d = nullptr;
        hr = CoCreateInstance(kDemo, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d));
        if (SUCCEEDED(hr)) {
            pid = static_cast<long>(vemo::platform::com::RemoteProcessId(d));
            d->Release();
        }
        done = true;
    });
    // The client's opening waits for this thread; the server decides to end meanwhile.
    ASSERT_EQ(WaitForSingleObject(vemo::platform::com::RemoteCallEvent(), 60000), WAIT_OBJECT_0);
    ASSERT_EQ(CoSuspendClassObjects(), S_OK);
    while (!done) {
        if (WaitForSingleObject(vemo::platform::com::RemoteCallEvent(), 10) == WAIT_OBJECT_0)
            vemo::platform::com::ServeRemoteCalls();
    }
    client.join();
    EXPECT_FALSE(factory.made) << "an object was made by the server that ends";
    EXPECT_EQ(hr, S_OK);
    EXPECT_GT(pid, 0);
    EXPECT_NE(pid, static_cast<long>(getpid()));
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_TRUE(EndsWithin(static_cast<pid_t>(pid), 10000));
}

// Publishers of one class that start at the same moment (two servers of one root started by
// two clients at once): exactly one gets the name, the other is told the class is taken. Were
// both to publish, the later one's socket would replace the earlier's, and the clients of each
// would be served by a different server.
TEST(LocalServerClassObjects, OfPublishersStartingTogetherExactlyOneGetsTheClass) {
    struct Unused final : StaticFactory {
        HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
            *ppv = nullptr;
            return E_UNEXPECTED;
        }
    } factory;
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x20}};
    for (int round = 0; round < 200; ++round) {
        std::barrier start(2);
        DWORD cookies[2] = {0, 0};
        HRESULT results[2] = {E_FAIL, E_FAIL};
        auto publish = [&](int i) {
            start.arrive_and_wait();
            results[i] = CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookies[i]);
        };
        std::thread other(publish, 1);
        publish(0);
        other.join();
        const int won = (results[0] == S_OK) + (results[1] == S_OK);
        EXPECT_EQ(won, 1) << "round " << round << ": " << std::hex << results[0] << " " << results[1];
        for (int i = 0; i < 2; ++i) {
            if (results[i] == S_OK) EXPECT_EQ(CoRevokeClassObject(cookies[i]), S_OK);
            else EXPECT_EQ(results[i], CO_E_OBJISREG);
        }
        if (won != 1) break;
    }
}

// Class objects of this process, reached from another thread while this one serves the calls:
// a suspended one is not there until resumed, a revoked one is gone, and a failing factory's
// HRESULT comes back as it is.
TEST(LocalServerClassObjects, SuspendedResumedRevokedAndFailing) {
    struct Failing final : StaticFactory {
        HRESULT CreateInstance(IUnknown*, REFIID, void** ppv) override {
            *ppv = nullptr;
            return static_cast<HRESULT>(0x80045678);
        }
    } factory;
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x10}};
    auto create = [&] {
        std::atomic<HRESULT> hr{E_FAIL};
        std::thread client([&] {
            IDispatch* d = nullptr;
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d));
        });
        HANDLE calls = vemo::platform::com::RemoteCallEvent();
        while (true) {  // this thread is the server's UI thread meanwhile
            if (WaitForSingleObject(calls, 10) == WAIT_OBJECT_0) vemo::platform::com::ServeRemoteCalls();
            if (hr != E_FAIL) break;
        }
        client.join();
        return hr.load();
    };
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED, &cookie), S_OK);
    EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(CoResumeClassObjects(), S_OK);
    EXPECT_EQ(create(), static_cast<HRESULT>(0x80045678));
    DWORD second = 0;
    EXPECT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &second), CO_E_OBJISREG);
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(create(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
}

}  // namespace
