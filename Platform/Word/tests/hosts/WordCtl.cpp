// host-wordctl: documents of the word processor stand-in without a window.
//
//   host-wordctl dump FILE.docx [--text]     one JSON line per field, bookmark (and paragraph)
//   host-wordctl new OUT.docx [--text TEXT]  a new document ("\n" in TEXT: paragraph breaks)
//   host-wordctl roundtrip IN OUT            load and save
//   host-wordctl call PROGID METHOD [ARG]    a method of a loaded add-in's object, through the
//                                       running word processor ("call METHOD HRESULT RET")
//   host-wordctl get PATH                    a property path of the running application
//
// Exit 0 on success, 1 when a call failed, 2 when a file cannot be read or the arguments are
// bad (the reason on stderr).

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Com/ComPtr.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"

namespace {

std::wstring Wide(const char* s) { return vemo::text::Utf8ToWide(s); }

int Usage() {
    std::fprintf(stderr,
                 "usage: host-wordctl dump FILE.docx [--text] | new OUT.docx [--text TEXT] | roundtrip IN OUT |\n"
                 "               call PROGID METHOD [ARG] | get PATH\n");
    return 2;
}

std::string Utf8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }

std::string ValueText(const VARIANT& v) {
    std::wstring t;
    if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
    if (v.vt == VT_I4) return std::to_string(v.lVal);
    if (v.vt == VT_I2) return std::to_string(v.iVal);
    if (v.vt == VT_R8 || v.vt == VT_R4) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v.vt == VT_R8 ? v.dblVal : v.fltVal);
        return buf;
    }
    if (v.vt == VT_DISPATCH) return v.pdispVal ? "[object]" : "[nothing]";
    if (vemo::platform::com::ArgText(v, &t)) return Utf8(t);
    return "";
}

// The running word processor's application, or null with the reason printed.
IDispatch* Running() {
    IDispatch* app = nullptr;
    if (FAILED(vemo::platform::com::GetRunningObject(L"Word.Application", &app))) {
        std::fprintf(stderr, "host-wordctl: no word processor runs (start wordhost --automation)\n");
        return nullptr;
    }
    return app;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vemo::platform::word;
    if (argc < 2) return Usage();
    std::string verb = argv[1];
    std::string error;
    if (verb == "dump" && (argc == 3 || (argc == 4 && std::string(argv[3]) == "--text"))) {
        std::vector<std::string> lines;
        if (!DumpFile(Wide(argv[2]), argc == 4, &lines, &error)) {
            std::fprintf(stderr, "host-wordctl: %s\n", error.c_str());
            return 2;
        }
        for (const std::string& l : lines) std::printf("%s\n", l.c_str());
        return 0;
    }
    if (verb == "new" && (argc == 3 || (argc == 5 && std::string(argv[3]) == "--text"))) {
        std::wstring text = argc == 5 ? Wide(argv[4]) : L"";
        std::wstring cooked;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
                cooked += L'\r';
                ++i;
            } else {
                cooked += text[i];
            }
        }
        if (!WriteNewFile(Wide(argv[2]), cooked, &error)) {
            std::fprintf(stderr, "host-wordctl: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (verb == "roundtrip" && argc == 4) {
        if (!RoundTripFile(Wide(argv[2]), Wide(argv[3]), &error)) {
            std::fprintf(stderr, "host-wordctl: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    if (verb == "get" && argc == 3) {
        CComPtr<IDispatch> app;
        app.Attach(Running());
        if (!app) return 1;
        CComVariant v;
        std::wstring why;
        HRESULT hr = GetPropertyPath(app, Wide(argv[2]), &v, &why);
        app.Release();
        if (FAILED(hr)) {
            std::fprintf(stderr, "host-wordctl: %s: 0x%08X %s\n", argv[2], static_cast<unsigned>(hr), Utf8(why).c_str());
            return 1;
        }
        std::printf("%s\n", ValueText(v).c_str());
        return 0;
    }
    if (verb == "call" && (argc == 4 || argc == 5)) {
        CComPtr<IDispatch> app;
        app.Attach(Running());
        if (!app) return 1;
        CComVariant addIns, addIn, object;
        std::wstring why;
        VARIANT progId = vemo::platform::com::TextVariant(Wide(argv[2]));
        HRESULT hr = InvokeByName(app, L"COMAddIns", DISPATCH_PROPERTYGET, {}, &addIns, &why);
        if (SUCCEEDED(hr)) hr = InvokeByName(addIns.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {progId}, &addIn, &why);
        if (SUCCEEDED(hr)) hr = InvokeByName(addIn.pdispVal, L"Object", DISPATCH_PROPERTYGET, {}, &object, &why);
        if (SUCCEEDED(hr) && (object.vt != VT_DISPATCH || !object.pdispVal)) {
            hr = E_FAIL;
            why = L"the add-in is not loaded";
        }
        VariantClear(&progId);
        CComVariant result;
        if (SUCCEEDED(hr)) {
            std::vector<VARIANT> args;
            if (argc == 5) args.push_back(vemo::platform::com::TextVariant(Wide(argv[4])));
            hr = InvokeByName(object.pdispVal, Wide(argv[3]), DISPATCH_METHOD, args, &result, &why);
            for (VARIANT& a : args) VariantClear(&a);
        }
        std::printf("call %s 0x%08X %s\n", argv[3], static_cast<unsigned>(hr), ValueText(result).c_str());
        std::fflush(stdout);
        if (FAILED(hr)) std::fprintf(stderr, "host-wordctl: %s: %s\n", argv[3], Utf8(why).c_str());
        return FAILED(hr) ? 1 : 0;
    }
    return Usage();
}
