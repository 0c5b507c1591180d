// The conversion through the office applications and the environment checks (OfficeConverter.h).

#include "Code/Folio/OfficeConverter.h"

#include <cwctype>
#include <functional>
#include <vector>

#include "Code/Folio/ProcessWatch.h"
#include "Common/Log/CxLog.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Com/Remoting.h"
#include "Platform/System/Files.h"
#include "Platform/System/Registry.h"
#include "Platform/System/Sync.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Word/Word.h"

namespace {

// Converts a document by driving Word, Excel or PowerPoint through IDispatch. The extension picks
// the application, registry and file checks may refuse the job with flag bits, and a common driver
// then takes a process snapshot, creates the application, runs the steps for its kind and closes
// down. A failed step throws AutomationError from Call, which the driver catches before it cleans
// up. An instance is quit only if its process is new since the snapshot, so one the user already
// had open keeps running. The id of a started process is published in startedProcess for the
// prompt watcher while the steps run.
struct KindRow {
    const wchar_t* ext;
    DocumentKind kind;
};
// Extensions stand here in lower case and without the dot, because KindOfPath lowers the path's
// extension and compares for equality. One that is absent, such as pdf, gives None.
const KindRow kKinds[] = {
    {L"doc", DocumentKind::Word},    {L"dot", DocumentKind::Word},   {L"docx", DocumentKind::Word},
    {L"docm", DocumentKind::Word},   {L"odt", DocumentKind::Word},   {L"wtf", DocumentKind::Word},
    {L"wpt", DocumentKind::Word},    {L"wpd", DocumentKind::Word},   {L"wps", DocumentKind::Word},
    {L"dotx", DocumentKind::Word},   {L"wri", DocumentKind::Word},   {L"txt", DocumentKind::Word},
    {L"rtf", DocumentKind::Word},    {L"htm", DocumentKind::Word},   {L"html", DocumentKind::Word},
    {L"mht", DocumentKind::Word},    {L"mhtml", DocumentKind::Word}, {L"xls", DocumentKind::Excel},
    {L"xlsx", DocumentKind::Excel},  {L"ppt", DocumentKind::PowerPoint}, {L"pptx", DocumentKind::PowerPoint},
};

bool FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // A directory with that name does not count as the file.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing optional argument.
VARIANT Missing() {
    VARIANT v;
    VariantInit(&v);
    // Automation's convention for an argument left out: the server applies its own default, which
    // a zero or an empty VARIANT would not bring about.
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}
// The type decides which union member is filled. A boolean true has to be VARIANT_TRUE, so Int(1,
// VT_BOOL) stores -1 and not 1.
VARIANT Int(long n, VARTYPE vt = VT_I4) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    if (vt == VT_I2) v.iVal = static_cast<short>(n);
    else if (vt == VT_BOOL) v.boolVal = n ? VARIANT_TRUE : VARIANT_FALSE;
    else v.lVal = n;
    return v;
}
// The VARIANT owns the new BSTR. Callers hand it to Call, which frees it after Invoke.
VARIANT Text(const std::wstring& s) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(s.c_str());
    return v;
}

// An automation failure: the call, its HRESULT and description.
struct AutomationError {
    // Only the pointer is kept, so the name has to outlive the exception; the callers pass string
    // literals.
    const wchar_t* what;
    HRESULT hr;
};

// One call by DISPID with the arguments first to last (they are cleared); the result's
// object, if any, in *object. Throws AutomationError on failure.
void Call(IDispatch* target, DISPID id, WORD flags, std::vector<VARIANT> args, const wchar_t* what,
          IDispatch** object = nullptr) {
    // A null target fails in the same way as a refused call, so the steps can be chained without
    // checks of their own.
    if (!target) throw AutomationError{what, E_POINTER};
    // Invoke wants the arguments last to first: {source, 0, 0, 0} puts source at rgvarg[3]. This
    // is a bitwise copy that shares its BSTRs with args, so only this vector is cleared below;
    // clearing both would free them twice.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    // A property put has to name its value argument DISPID_PROPERTYPUT; servers commonly refuse
    // the call without it.
    DISPID put = DISPID_PROPERTYPUT;
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep{};
    const HRESULT hr = target->Invoke(id, IID_NULL, 0, flags, &params, &result, &excep, nullptr);
    for (VARIANT& v : reversed) VariantClear(&v);
    if (excep.bstrSource) SysFreeString(excep.bstrSource);
    if (excep.bstrHelpFile) SysFreeString(excep.bstrHelpFile);
    if (FAILED(hr)) {
        const std::wstring description = excep.bstrDescription ? excep.bstrDescription : L"";
        if (excep.bstrDescription) SysFreeString(excep.bstrDescription);
        VariantClear(&result);
        CXLOG_ERR(L"%s failed: 0x%08X %s", what, static_cast<unsigned>(hr), description.c_str());
        throw AutomationError{what, hr};
    }
    if (excep.bstrDescription) SysFreeString(excep.bstrDescription);
    if (object) {
        *object = nullptr;
        // The reference moves from the result to the caller. Setting the type to VT_EMPTY keeps
        // the VariantClear below from releasing it; the caller now has to.
        if (result.vt == VT_DISPATCH && result.pdispVal) {
            *object = result.pdispVal;
            result.pdispVal = nullptr;
            result.vt = VT_EMPTY;
        }
        // A call that succeeds without yielding the wanted object counts as failed, so the next
        // step is not run on a null object.
        if (!*object) throw AutomationError{what, E_NOINTERFACE};
    }
    VariantClear(&result);
}

// The application of a ProgID, created with every context.
IDispatch* CreateApplication(const wchar_t* progId) {
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) {
        CXLOG_ERR(L"%s is not registered: 0x%08X", progId, static_cast<unsigned>(hr));
        // Null, here and below, makes Drive skip the steps; nothing is thrown.
        return nullptr;
    }
    IUnknown* unknown = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    // An instance that was quitting when it was reached (the previous conversion's): the next
    // creation starts a new one.
    for (int retry = 0; retry < 3 && hr == RPC_E_DISCONNECTED; ++retry) {
        // At most three more tries, about 300 ms of waiting in all, and only for this code; any
        // other failure ends the loop at once.
        Sleep(100);
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown));
    }
    if (FAILED(hr) || !unknown) {
        CXLOG_ERR(L"%s cannot be created: 0x%08X", progId, static_cast<unsigned>(hr));
        return nullptr;
    }
    // Brings the server into its running state before its IDispatch is asked for.
    OleRun(unknown);
    IDispatch* app = nullptr;
    hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&app));
    unknown->Release();
    if (FAILED(hr)) return nullptr;
    return app;
}

void Release(IDispatch*& p) {
    if (p) p->Release();
    // Clearing the pointer makes a second Release harmless. EndConversion relies on it, as it
    // releases the document and the collection in its branch and again at its end.
    p = nullptr;
}

// The instance this conversion started: the process serving the application, when it was
// not running before and its name is the application's. Processes that other programs started
// meanwhile (another conversion, another user's application) do not count.
long StartedInstance(CProcessWatch& watch, IDispatch* app, const wchar_t* upper, const wchar_t* lower) {
    const DWORD pid = vemo::platform::com::RemoteProcessId(app);
    // With no process id the instance counts as not started here, so it is left running rather
    // than quit.
    if (pid == 0) return -1;
    // The condition is the whole "or": a process that is new under either spelling of the name
    // gives its id, otherwise -1.
    return watch.IsNew(pid, upper) || watch.IsNew(pid, lower) ? static_cast<long>(pid) : -1;
}

// The end of a conversion: the document closed and the application quit only when the
// conversion started that instance; the references released in any case.
struct Ending {
    // Close is called on the document and quit on the application, so the two ids may be equal
    // without meaning the same method, as in ConvertWord (1105 for both).
    DISPID close;
    int closeArgs;  // missing arguments of Close
    DISPID quit;
    int quitArgs;
    const wchar_t* upper;
    const wchar_t* lower;
};

void EndConversion(CProcessWatch& watch, IDispatch*& app, IDispatch*& collection, IDispatch*& document, const Ending& e) {
    // The process is asked for through app, so this has to happen while the reference is still
    // held. For an instance that was already running the branch is skipped and only the references
    // are released.
    if (app && StartedInstance(watch, app, e.upper, e.lower) > 0) {
        try {
            if (document) Call(document, e.close, DISPATCH_METHOD, std::vector<VARIANT>(e.closeArgs, Missing()), L"Close");
        } catch (const AutomationError&) {
            // Call logged the refusal; the application is still quit below.
        }
        // Released before Quit, since references still held by a client can keep an office process
        // alive after it was told to quit.
        Release(document);
        Release(collection);
        try {
            Call(app, e.quit, DISPATCH_METHOD, std::vector<VARIANT>(e.quitArgs, Missing()), L"Quit");
        } catch (const AutomationError&) {
            // Call logged the refusal; the references are released below all the same.
        }
    }
    Release(document);
    Release(collection);
    Release(app);
}

}  // namespace

// Goes by the text after the last dot, in any case: "report.final.DOCX" gives "docx" and so Word.
// Without a dot the whole path is compared, so a bare "docx" is Word too.
DocumentKind KindOfPath(const std::wstring& path) {
    const std::size_t dot = path.find_last_of(L'.');
    std::wstring ext = dot == std::wstring::npos ? path : path.substr(dot + 1);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    for (const KindRow& r : kKinds)
        if (ext == r.ext) return r.kind;
    return DocumentKind::None;
}

// Takes the number after the last dot of the ProgID's CurVer entry: "Word.Application.16" gives
// 16. A missing key, a value of another type or a text without a dot gives 0, which
// CheckEnvironment treats like an old version.
int GetAppVersion(const std::wstring& progId) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (progId + L"\\CurVer").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    wchar_t value[40] = {};  // 80 bytes
    DWORD size = sizeof value;
    DWORD type = 0;
    // The null name reads the key's default value. A text longer than the buffer makes the query
    // fail, and the version is then 0.
    const LSTATUS rc = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return 0;
    // Registry strings need not be stored with a terminator, and the query may fill all 40
    // characters; this keeps the copy below inside the buffer.
    value[39] = 0;
    const std::wstring text = value;
    const std::size_t dot = text.find_last_of(L'.');
    if (dot == std::wstring::npos) return 0;
    return static_cast<int>(std::wcstol(text.c_str() + dot + 1, nullptr, 10));
}

bool IsPdfAddinInstalled() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, 0, folder))) return false;
    // The folder belongs to Office 12, and CheckEnvironment asks for this file only when the
    // version is exactly 12.
    return FileExists(std::wstring(folder) + L"\\Microsoft Shared\\OFFICE12\\EXP_PDF.DLL");
}

bool IsNEWordAddinLoaded() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\Word\\Addins\\NEWordAddin2.WordAddIn2", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, size = sizeof value, type = 0;
    const LSTATUS rc = RegQueryValueExW(key, L"LoadBehavior", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Only a REG_DWORD of 3 counts; a missing value, another type or another number means not
    // loaded.
    return rc == ERROR_SUCCESS && type == REG_DWORD && value == 3;
}

bool IsPdfExportServiceReady() { return vemo::platform::word::FixedFormatExportAvailable(); }

bool COfficeConverter::CheckEnvironment(const std::wstring& source, DocumentKind* kind, ULONG* flags) {
    *kind = KindOfPath(source);
    // Below 12, which includes 0 for an application that is not registered, sets the old-version
    // flag; 12 passes only with the add-in file; 14 or 16 passes without a look at it. Bits are
    // only added to *flags, so the caller has to start from 0, as the worker does.
    auto check = [&](const wchar_t* progId, ULONG oldFlag) {
        const int v = GetAppVersion(progId);
        if (v < 12) {
            *flags |= oldFlag;
            return false;
        }
        if (v == 12 && !IsPdfAddinInstalled()) {
            *flags |= env_flag::kNoPdfAddin;
            return false;
        }
        return true;
    };
    switch (*kind) {
        // Passes without a flag; Convert then logs that no application fits and returns 0.
        case DocumentKind::None: return true;
        case DocumentKind::Word:
            // Asked before the version, so this refusal sets its own bit alone.
            if (IsNEWordAddinLoaded()) {
                *flags |= env_flag::kOtherWordAddin;
                return false;
            }
            return check(L"Word.Application", env_flag::kOldWord);
        case DocumentKind::Excel: return check(L"Excel.Application", env_flag::kOldExcel);
        case DocumentKind::PowerPoint: return check(L"PowerPoint.Application", env_flag::kOldPowerPoint);
    }
    return true;
}

int COfficeConverter::Convert(const std::wstring& source, const std::wstring& target, ULONG* flags) {
    DocumentKind kind = DocumentKind::None;
    ULONG local = 0;
    // Lets a caller pass null while the checks below can still write their bits.
    if (!flags) flags = &local;
    if (!CheckEnvironment(source, &kind, flags)) {
        CXLOG_ERR(L"the environment refuses %s: flags 0x%02X", source.c_str(), static_cast<unsigned>(*flags));
        return 0;
    }
    // The last argument is a format number of the application concerned, so the three values
    // cannot be swapped between the calls.
    switch (kind) {
        case DocumentKind::Word: return ConvertWord(source, target, 17);
        case DocumentKind::Excel: return ConvertExcel(source, target, 0);
        case DocumentKind::PowerPoint: return ConvertPowerPoint(source, target, 32);
        case DocumentKind::None: break;
    }
    CXLOG_ERR(L"no application converts %s", source.c_str());
    return 0;
}

namespace {

// One conversion: the before snapshot, the application created, the steps (which fill in the
// collection and the document they reach), the end; 1 when the target exists afterwards. The
// process id of an instance the conversion started is in *started meanwhile.
int Drive(std::atomic<ULONG>* started, const wchar_t* progId, const Ending& ending, const std::wstring& target,
          const std::function<void(IDispatch* app, IDispatch** collection, IDispatch** document)>& steps) {
    CProcessWatch watch;
    // Has to come before the application is created. Taken afterwards, the snapshot would list the
    // new process as already running, and EndConversion would leave it open.
    watch.TakeSnapshot();
    // Declared outside the try block, so that what the steps obtained before a failure can still
    // be closed and released after it.
    IDispatch* app = nullptr;
    IDispatch* collection = nullptr;
    IDispatch* document = nullptr;
    try {
        app = CreateApplication(progId);
        if (app) {
            // Published before the steps, because a prompt can appear while a document is being
            // opened and the watcher answers only this process. For an instance that was already
            // running it is 0, and the watcher then presses nothing.
            const long pid = StartedInstance(watch, app, ending.upper, ending.lower);
            *started = pid > 0 ? static_cast<ULONG>(pid) : 0;
            steps(app, &collection, &document);
        }
    } catch (const AutomationError&) {
        // Call logged the failed step; what was made is closed and released below
        // (EndConversion).
    }
    // Only an instance this conversion started is closed and quit; the user's keeps running
    // with the document open.
    EndConversion(watch, app, collection, document, ending);
    *started = 0;
    // A target left from an earlier run gives 1 as well; the worker does not use this value and
    // compares last-write times instead.
    return FileExists(target) ? 1 : 0;
}

}  // namespace

int COfficeConverter::ConvertWord(const std::wstring& source, const std::wstring& target, int format) {
    return Drive(&startedProcess, L"Word.Application", {1105, 3, 1105, 3, L"WORD", L"word"}, target,
                 [&](IDispatch* app, IDispatch** documents, IDispatch** document) {
                     Call(app, 23, DISPATCH_PROPERTYPUT, {Int(0, VT_BOOL)}, L"Application.Visible");
                     // Each call fills the object that the next one is made on. If Open fails, the
                     // collection is set and the document still null, which EndConversion copes
                     // with.
                     Call(app, 6, DISPATCH_PROPERTYGET, {}, L"Application.Documents", documents);
                     Call(*documents, 12, DISPATCH_METHOD, {Text(source)}, L"Documents.Open", document);
                     // All fifteen arguments go by position, so adding or dropping one shifts the
                     // meaning of those after it.
                     Call(*document, 552, DISPATCH_METHOD,
                          {Text(target), Int(format), Int(0, VT_BOOL), Int(0), Int(0), Int(0), Int(0), Int(0),
                           Int(1, VT_BOOL), Int(1, VT_BOOL), Int(2), Int(1, VT_BOOL), Int(1, VT_BOOL), Int(0, VT_BOOL),
                           Missing()},
                          L"Document.ExportAsFixedFormat");
                 });
}

// The spreadsheet's object model by its DISPIDs (Workbooks 572, Open 1923,
// ExportAsFixedFormat 2493, Close 277, Quit 302): calls reach another process through
// IDispatch only.
int COfficeConverter::ConvertExcel(const std::wstring& source, const std::wstring& target, int format) {
    return Drive(&startedProcess, L"Excel.Application", {277, 3, 302, 0, L"EXCEL", L"excel"}, target,
                 [&](IDispatch* app, IDispatch** books, IDispatch** book) {
                     Call(app, 572, DISPATCH_PROPERTYGET, {}, L"Application.Workbooks", books);
                     std::vector<VARIANT> open{Text(source)};
                     // Open gets fifteen arguments by position: the path and fourteen left out,
                     // for which the spreadsheet uses its defaults.
                     for (int i = 0; i < 14; ++i) open.push_back(Missing());
                     Call(*books, 1923, DISPATCH_METHOD, std::move(open), L"Workbooks.Open", book);
                     // The format comes before the path here, the other way round from the Word
                     // call.
                     Call(*book, 2493, DISPATCH_METHOD,
                          {Int(format), Text(target), Int(0), Int(1, VT_I2), Int(0, VT_I2), Missing(), Missing(),
                           Missing(), Missing()},
                          L"Workbook.ExportAsFixedFormat");
                 });
}

int COfficeConverter::ConvertPowerPoint(const std::wstring& source, const std::wstring& target, int format) {
    // Close and Quit take no arguments here, so Call passes a null argument array with a count of
    // 0.
    return Drive(&startedProcess, L"PowerPoint.Application", {2039, 0, 2021, 0, L"POWERPNT", L"powerpnt"}, target,
                 [&](IDispatch* app, IDispatch** shows, IDispatch** show) {
                     Call(app, 2001, DISPATCH_PROPERTYGET, {}, L"Application.Presentations", shows);
                     Call(*shows, 2004, DISPATCH_METHOD, {Text(source), Int(0), Int(0), Int(0)}, L"Presentations.Open",
                          show);
                     // Int without a type gives VT_I4, so the -1 travels as a long and not as a
                     // VARIANT boolean.
                     Call(*show, 2036, DISPATCH_METHOD, {Text(target), Int(format), Int(-1)}, L"Presentation.SaveAs");
                 });
}
