// HandIn: relays one command to the submission service ManuscriptPost and ends (exit code 0).
// Its whole command line is "VERB|ARGUMENT" (the callers hand it over as one text); only the
// first "|" counts and the verb is matched by containment, tested in this order:
//   "show"     ARGUMENT is a window entry "NAME@OWNER": when the owner has other windows open
//              than exactly this one, a second run " closeAll|NAME@OWNER" is started from this
//              program's own file and waited for; then the entry (and, for "Vemo投稿库", the
//              same entry for "我的投稿库") is shown modally. A failure shows
//              "打开投稿库失败，请重试" in a box drawn on the display, above every other window
//              and with the focus (the program has no window the box could belong to).
//   "closeAll" ARGUMENT is an owner, or an entry to keep: every window of exactly that owner
//              is closed but the entry.
//   "close"    ARGUMENT is an entry: that window is closed.
// Owners are passed to the service as "@OWNER", which it matches exactly. No "|", or a service
// that cannot be made, does nothing; failed calls end the run without a message (the log
// names the call and its result).

#include <cwchar>
#include <string>
#include <vector>

#include "Common/Log/CxLog.h"
#include "Header/ManuscriptPost/IPaperSubmitObj.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/System/Handle.h"
#include "Platform/System/Process.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Text/Replace.h"

namespace {

// A failed call's result as the log shows it: "0x" and eight hex digits.
std::wstring Code(HRESULT hr) {
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(hr));
    return text;
}

void Log(const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"HandIn", L"wWinMain", __LINE__, CXLOG_LEVEL_MESSAGE, text.c_str());
    CxLog::Instance().Flush();  // before a modal call that may last
}

// The object's methods by their dispatch ids (the proxy of a local server is an IDispatch).
class PaperSubmit {
public:
    explicit PaperSubmit(IDispatch* object) : m_object(object) {}

    HRESULT ShowWindow(const std::wstring& ids, bool modal) {
        VARIANT_BOOL exists = VARIANT_FALSE;
        std::vector<VARIANT> args(3);
        args[0] = Text(ids);
        args[1].vt = VT_BOOL;
        args[1].boolVal = modal ? VARIANT_TRUE : VARIANT_FALSE;
        args[2].vt = VT_BYREF | VT_BOOL;
        args[2].pboolVal = &exists;
        return Call(3, args);
    }
    HRESULT CloseWindow(const std::wstring& id) {
        std::vector<VARIANT> args{Text(id)};
        return Call(6, args);
    }
    HRESULT IsWindowExist(const std::wstring& id, bool* exists) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        std::vector<VARIANT> args(2);
        args[0] = Text(id);
        args[1].vt = VT_BYREF | VT_BOOL;
        args[1].pboolVal = &flag;
        const HRESULT hr = Call(7, args);
        *exists = flag != VARIANT_FALSE;
        return hr;
    }
    HRESULT CloseWindowContainID(const std::wstring& match, const std::wstring& keep) {
        std::vector<VARIANT> args{Text(match), Text(keep)};
        return Call(8, args);
    }
    HRESULT GetNumContainID(const std::wstring& match, LONG* count) {
        *count = 0;
        std::vector<VARIANT> args(2);
        args[0] = Text(match);
        args[1].vt = VT_BYREF | VT_I4;
        args[1].plVal = count;
        return Call(9, args);
    }

private:
    static VARIANT Text(const std::wstring& text) { return vemo::platform::com::TextVariant(text); }
    // Arguments in the method's order; DISPPARAMS wants them last first. Frees the texts.
    HRESULT Call(DISPID id, std::vector<VARIANT>& args) {
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO excep{};
        const HRESULT hr = m_object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, &excep, nullptr);
        VariantClear(&result);
        ::SysFreeString(excep.bstrSource);
        ::SysFreeString(excep.bstrDescription);
        ::SysFreeString(excep.bstrHelpFile);
        for (VARIANT& v : args)
            if (v.vt == VT_BSTR) VariantClear(&v);
        return hr;
    }
    IDispatch* m_object;
};

struct Argument {
    std::wstring owner;  // the text after the first "@", or the whole argument without one
    std::wstring id;     // the whole argument, or empty without "@"
};

Argument SplitArgument(const std::wstring& argument) {
    const size_t at = argument.find(L'@');
    if (at == std::wstring::npos) return {argument, std::wstring()};
    return {argument.substr(at + 1), argument};
}

// The service's exact form of an owner: "@" and the owner without a request code ("#N").
std::wstring OwnerMatch(const std::wstring& owner) { return L"@" + owner.substr(0, owner.find(L'#')); }

std::wstring ReplaceAll(std::wstring text, const std::wstring& what, const std::wstring& with) {
    vemo::text::ReplaceAll(text, what, with);
    return text;
}

// The second run that closes the owner's other windows, waited for.
void RunCloseAllAndWait(const std::wstring& id) {
    const std::wstring self = vemo::platform::ExecutablePath();
    std::wstring line = L" closeAll|" + id;
    Log(L"closes the owner's other windows:" + line);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(self.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_NO_WINDOW,
                          nullptr, nullptr, &startup, &process)) {
        Log(L"the closing run cannot be started");
        return;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

void Show(PaperSubmit& service, const std::wstring& line, const std::wstring& argument) {
    const Argument a = SplitArgument(argument);
    LONG open = 0;
    if (const HRESULT hr = service.GetNumContainID(OwnerMatch(a.owner), &open); FAILED(hr)) {
        Log(L"the owner's windows cannot be counted: " + Code(hr));
        return;
    }
    if (open != 0) {
        bool exists = false;
        if (const HRESULT hr = service.IsWindowExist(a.id, &exists); FAILED(hr)) {
            Log(L"the window cannot be looked for: " + Code(hr));
            return;
        }
        if (open != 1 || !exists) RunCloseAllAndWait(a.id);
    }
    std::wstring ids = a.id;
    if (line.find(L"Vemo投稿库") != std::wstring::npos) ids += L" " + ReplaceAll(a.id, L"Vemo投稿库", L"我的投稿库");
    Log(L"shows " + ids);
    if (const HRESULT hr = service.ShowWindow(ids, true); FAILED(hr)) {
        Log(L"the windows cannot be shown: " + Code(hr));
        ::MessageBoxW(nullptr, L"打开投稿库失败，请重试", L"提示", MB_OK | MB_TASKMODAL | MB_TOPMOST | MB_SETFOREGROUND);
    }
}

void Relay(const std::wstring& line) {
    const size_t bar = line.find(L'|');
    if (bar == std::wstring::npos) return;
    const std::wstring verb = line.substr(0, bar), argument = line.substr(bar + 1);
    IDispatch* object = nullptr;
    const HRESULT made = ::CoCreateInstance(CLSID_PaperSubmitObj, nullptr, CLSCTX_ALL, IID_IDispatch,
                                            reinterpret_cast<void**>(&object));
    if (FAILED(made) || !object) {
        Log(L"the submission service cannot be made: " + Code(made));
        return;
    }
    PaperSubmit service(object);
    if (verb.find(L"show") != std::wstring::npos) {
        Show(service, line, argument);
    } else if (verb.find(L"closeAll") != std::wstring::npos) {
        const Argument a = SplitArgument(argument);
        service.CloseWindowContainID(OwnerMatch(a.owner), a.id);
    } else if (verb.find(L"close") != std::wstring::npos) {
        service.CloseWindow(argument);
    }
    object->Release();
}

}  // namespace

int main(int argc, char** argv) {
    // The callers hand over the whole command line; from a shell it is the one argument.
    vemo::platform::controls::RegisterStandardControls();  // the message box drawn on a display
    std::wstring line;
    if (vemo::platform::CommandLineIsRaw()) line = GetCommandLineW();
    else if (argc >= 2) line = vemo::text::Utf8ToWide(argv[1]);
    Relay(line);
    CxLog::Instance().Flush();
    return 0;
}
