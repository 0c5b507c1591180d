/*
 * Finds, starts and quits Word through COM, reads its bitness and version, and reaches the
 * add-in's callback interface. CheckWordBit joins several of these steps: it looks for a running
 * Word, starts one if there is none, inspects the process and quits only what it started. On the
 * add-in side, FindCallback hands out the interface, and CallUpdateStyle and CallInsertReferences
 * use it through CallWithText, which throws _com_error when a call fails. HResultMessage and
 * ComErrorText turn failures into text for the user. COM must be initialized on the calling thread
 * first.
 */
#include "Code/ProposalSmith/WordAutomation.h"

#include <cwchar>
#include <cwctype>

#include "Code/ProposalSmith/Tracer.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Windows.h"

namespace proposalsmith {

namespace {

constexpr int kActiveAttempts = 5;
constexpr DWORD kAttemptPauseMs = 1000;

// Its own address stands for the module this code is linked into, so WorkerString loads its texts
// from there; the lookup is done once.
HMODULE WorkerModule() {
    static const HMODULE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&WorkerModule));
    return module;
}

}  // namespace

HRESULT StartNewWord(CDispatchDriver* application) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(kWordProgId, &clsid);
    if (FAILED(hr)) return hr;
    IDispatch* d = nullptr;
    // CLSCTX_LOCAL_SERVER asks for Word in a process of its own, so its bitness need not match the
    // worker's.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d));
    if (FAILED(hr)) return hr;
    if (!d) return E_NOINTERFACE;
    // The creation reference is released right after Attach, so this relies on Attach taking a
    // reference of its own.
    application->Attach(d);
    d->Release();
    return S_OK;
}

// Step 2 of the connection: the running word processor, if any.
HRESULT FindRunningWord(REFCLSID clsid, IUnknown** running) {
    const wchar_t* fn = L"CProposalSmithApp::GetActiveWordObject";
    HRESULT hr = MK_E_UNAVAILABLE;
    for (int attempt = 0; attempt < kActiveAttempts; ++attempt) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"GetActiveWordObject %d", attempt);
        hr = GetActiveWordObject(clsid, nullptr, running);
        if (SUCCEEDED(hr) && *running) break;
        if (attempt + 1 < kActiveAttempts) Sleep(kAttemptPauseMs);
    }
    const bool found = SUCCEEDED(hr) && *running;
    VEMO_DETAIL(L"ProposalSmith", fn, found ? L"GetActiveWordObject success" : L"GetActiveWordObject false");
    return found ? S_OK : (FAILED(hr) ? hr : MK_E_UNAVAILABLE);
}

// Gives an empty string when the module has no text for `id`.
std::wstring WorkerString(int id) {
    wchar_t buffer[1024] = {};
    int n = LoadStringW(WorkerModule(), static_cast<UINT>(id), buffer, 1024);
    return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n)) : std::wstring();
}

// Blocks the calling thread until the user closes the box.
void ShowWorkerMessage(const std::wstring& text, const std::wstring& caption) {
    MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

// The pointer is cleared before the lookup, so FindRunningWord, which tests both the result and
// the pointer, never sees one left from an earlier attempt.
HRESULT GetActiveWordObject(REFCLSID clsid, void* reserved, IUnknown** unknown) {
    if (!unknown) return E_POINTER;
    *unknown = nullptr;
    return GetActiveObject(clsid, reserved, unknown);
}

// Unsaved changes are dropped: with false for the first argument Word does not ask, so no prompt
// can hold up the worker. The other two arguments are passed as omitted.
HRESULT QuitWord(CDispatchDriver& application) {
    VARIANT save;
    VariantInit(&save);
    save.vt = VT_BOOL;
    save.boolVal = VARIANT_FALSE;
    VARIANT format = Omitted(), route = Omitted();
    return application.Invoke(dispid::kQuit, DISPATCH_METHOD, {&save, &format, &route}, nullptr);
}

// Gives 32 or 64, or -1 on failure. The bitness is read from a live process, so Word has to run
// for the test. A missing registration and a failed start fill `message` and show it; finding no
// process is only logged.
int CheckWordBit(std::wstring& message, CTracer& tracer) {
    const wchar_t* fn = L"CProposalSmithApp::CheckWordBit";
    // A 32-bit Windows cannot run 64-bit programs, so the answer is known without starting Word.
    if (GetSystemBits() == 32) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"操作系统为32位，所以word肯定为32位");
        return 32;
    }
    const std::wstring caption = L"启动Word";
    tracer.Trace("2");
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kWordProgId, &clsid))) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"不存在Word.Application");
        message = WorkerString(104);
        ShowWorkerMessage(message, caption);
        return -1;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"存在Word.Application");
    tracer.Trace("20");
    IUnknown* running = nullptr;
    const bool found = SUCCEEDED(FindRunningWord(clsid, &running));
    tracer.Trace("35");
    CDispatchDriver application;
    bool started = false;
    if (found) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"存在Word进程");
        // Only the fact that Word runs was needed. `started` stays false, so the user's own Word
        // is not quit at the end.
        running->Release();
    } else {
        VEMO_DETAIL(L"ProposalSmith", fn, L"不存在Word进程");
        HRESULT hr = StartNewWord(&application);
        if (FAILED(hr)) {
            VEMO_DETAIL(L"ProposalSmith", fn, L"启动Word进程失败");
            message = WorkerString(106);
            ShowWorkerMessage(message, caption);
            ShowWorkerMessage(HResultMessage(hr), caption);
            return -1;
        }
        started = true;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"判断是否存在Word进程");
    int result = -1;
    if (HANDLE process = FindProcessByName(L"winword.exe")) {
        // On 64-bit Windows a 32-bit Word runs under WOW64, which gives 1 here and 32 as the
        // result.
        if (GetProcessIsWOW64(process) == 1) {
            VEMO_DETAIL(L"ProposalSmith", fn, L"Word进程为32位");
            result = 32;
        } else {
            VEMO_DETAIL(L"ProposalSmith", fn, L"Word进程为64位");
            result = 64;
        }
        CloseHandle(process);
    } else {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"获取word位数失败：不存在word进程");
    }
    // Comes after the process has been examined, since a Word that was told to quit might be gone
    // before it is found.
    if (started) QuitWord(application);
    return result;
}

int GetSystemBits() {
    const wchar_t* fn = L"GetSystemBits";
    using InfoFn = void (*)(LPSYSTEM_INFO);
    SYSTEM_INFO info{};
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    // In a 32-bit process on 64-bit Windows, GetSystemInfo describes the emulated x86 processor,
    // so the native call is preferred and the other is used only where kernel32 lacks it.
    auto native = reinterpret_cast<InfoFn>(GetProcAddress(kernel, "GetNativeSystemInfo"));
    if (native) native(&info);
    else GetSystemInfo(&info);
    if (info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 || info.wProcessorArchitecture == 6) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"系统位数：64位");
        return 64;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"系统位数：32位");
    return 32;
}

// Gives 1 for a process under WOW64, 0 for one that is not, -1 when the system lacks the function
// and -2 when the call fails. A 0 points to a 64-bit process only on 64-bit Windows, which is why
// CheckWordBit settles 32-bit systems first.
int GetProcessIsWOW64(HANDLE process) {
    const wchar_t* fn = L"GetProcessIsWOW64";
    using Wow64Fn = BOOL (*)(HANDLE, PBOOL);
    auto isWow64 = reinterpret_cast<Wow64Fn>(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process"));
    if (!isWow64) return -1;
    BOOL wow64 = FALSE;
    if (!isWow64(process, &wow64)) {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"fnIsWow64Process %d",
                    static_cast<int>(GetLastError()));
        return -2;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, wow64 ? L"Word为32位" : L"Word为64位");
    return wow64 ? 1 : 0;
}

// Compares character by character in lower case, so "WINWORD.EXE" equals "winword.exe".
bool SameExeName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Returns the first match that can be opened; a match that cannot be opened is passed over and the
// search goes on. The caller must close the handle. Null means no such process or no process list.
HANDLE FindProcessByName(const std::wstring& exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    HANDLE found = nullptr;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
        // Only this machine's programs count: a word processor of another one (another root)
        // is not the one this worker drives, and may end before its bitness is read.
        if (!SameExeName(entry.szExeFile, exeName) || !vemo::platform::IsProcessOfThisMachine(entry.th32ProcessID))
            continue;
        found = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

// Reads the number behind the last dot of the ProgID's CurVer value: "Word.Application.16" gives
// 16. A missing key, a value that is not REG_SZ or one too long for the buffer gives 0.
int GetWordVersion(const std::wstring& progId) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, progId.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    HKEY curVer = nullptr;
    int version = 0;
    if (RegOpenKeyExW(key, L"CurVer", 0, KEY_READ, &curVer) == ERROR_SUCCESS) {
        wchar_t value[40] = {};
        DWORD size = sizeof(wchar_t) * 39;
        DWORD type = 0;
        if (RegQueryValueExW(curVer, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            value[39] = 0;
            const wchar_t* dot = std::wcsrchr(value, L'.');
            version = static_cast<int>(std::wcstol(dot ? dot + 1 : value, nullptr, 10));
        }
        RegCloseKey(curVer);
    }
    RegCloseKey(key);
    return version;
}

// Member id 0 is an object's default property in Automation; ProposalSmith gets the bookmark names
// this way. A string or a 16- or 32-bit integer becomes text; a failed call or another type gives
// an empty string.
std::wstring GetDefaultPropertyText(CDispatchDriver& driver) {
    VARIANT v;
    VariantInit(&v);
    std::wstring text;
    if (SUCCEEDED(driver.Invoke(0, DISPATCH_PROPERTYGET, {}, &v))) {
        if (v.vt == VT_BSTR && v.bstrVal) text.assign(v.bstrVal, SysStringLen(v.bstrVal));
        else if (v.vt == VT_I4) text = std::to_wstring(v.lVal);
        else if (v.vt == VT_I2) text = std::to_wstring(v.iVal);
    }
    VariantClear(&v);
    return text;
}

// Null when a step fails. Otherwise the interface carries a reference that the caller must
// release.
ICallbackInterface* FindCallback(CDispatchDriver& application, const WorkerBuild& build) {
    RegisterCallbackFaces();
    CDispatchDriver addIns, addIn, object;
    if (FAILED(application.GetChild(dispid::kComAddIns, &addIns))) return nullptr;
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = SysAllocString(build.addInProgId);
    HRESULT hr = addIns.GetChild(dispid::kItem, &addIn, {&key});
    // Frees the BSTR before the result is looked at, so the failing path does not leak it.
    VariantClear(&key);
    if (FAILED(hr) || FAILED(addIn.GetChild(dispid::kObject, &object))) return nullptr;
    void* callback = nullptr;
    if (FAILED(object.get()->QueryInterface(build.callbackIid, &callback))) return nullptr;
    return static_cast<ICallbackInterface*>(callback);
}

namespace {

bool CallWithText(ICallbackInterface* callback, HRESULT (ICallbackInterface::*method)(BSTR, VARIANT_BOOL*),
                  const std::wstring& text) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    BSTR argument = SysAllocString(text.c_str());
    HRESULT hr = (callback->*method)(argument, &ok);
    // Freed before the error is raised, because _com_issue_error throws and would skip anything
    // after it.
    SysFreeString(argument);
    if (FAILED(hr)) _com_issue_error(hr);
    return ok != VARIANT_FALSE;
}

}  // namespace

bool CallUpdateStyle(ICallbackInterface* callback, const std::wstring& stylePath) {
    return CallWithText(callback, &ICallbackInterface::UpdateStyle, stylePath);
}

bool CallInsertReferences(ICallbackInterface* callback, const std::wstring& referencesXml) {
    return CallWithText(callback, &ICallbackInterface::InsertReferences, referencesXml);
}

std::wstring HResultMessage(HRESULT hr) {
    const auto code = static_cast<DWORD>(hr);
    // Codes in this range carry an error number counted from 0x200: 0x80040201 has the low word
    // 513, and 513 - 512 gives "IDispatch error #1".
    if (code >= 0x80040201u && code <= 0x8004FFFFu)
        return vemo::text::FormatW(L"IDispatch error #%d", static_cast<int>(code & 0xFFFF) - 512);
    wchar_t buffer[512] = {};
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer, 512,
                             nullptr);
    // A failed lookup gives n = 0 and thus an empty text, which ends as "Unknown error 0x" and the
    // code. System texts end with a line break, which is trimmed so that they can stand inside a
    // message.
    std::wstring text(buffer, n);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    // The system's stand-in names codes it has no text of as unknown.
    if (text.empty() || text.rfind(L"Unknown error ", 0) == 0)
        return vemo::text::FormatW(L"Unknown error 0x%0lX", static_cast<unsigned long>(code));
    return text;
}

// The description supplied with the error is preferred, with the system's text as the fallback.
// For the E_NOINTERFACE that ProposalSmith raises, the text begins with "ErrorCode:80004002".
std::wstring ComErrorText(const _com_error& error) {
    const _bstr_t description = error.Description();
    const std::wstring detail = description.length() ? std::wstring(static_cast<const wchar_t*>(description))
                                                     : HResultMessage(error.Error());
    return vemo::text::FormatW(L"ErrorCode:%X。描述：", static_cast<unsigned>(error.Error())) + detail;
}

}  // namespace proposalsmith
