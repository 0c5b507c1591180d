#pragma once
// The word processor add-in's benchmark documents: library records of a fixed shape and a
// document of citation fields citing them, made in this process's word processor object model
// and saved.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "bench/BenchOverVault.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"

namespace wordlink_bench {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

// Library record i.
inline SLiteratureInfo Record(int i) {
    SLiteratureInfo r;
    r.sTitle = L"A study of editing number " + std::to_wstring(i);
    r.sAuthors = L"Smith, John;Doe, Jane";
    r.sYear = std::to_wstring(1990 + i % 30);
    r.sMedia = L"Journal " + std::to_wstring(i % 20);
    r.sStyle = L"5";
    r.sLCID = L"1033";
    r.sVolume = L"12";
    r.sPeriod = L"3";
    r.sPage = L"100-120";
    r.sDOI = L"10.5555/" + std::to_wstring(i);
    return r;
}

inline VARIANT Call(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v;
    VariantInit(&v);
    // HRESULT dropped: a benchmark's set-up; the measured calls read what it made.
    (void)InvokeByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &v);
    for (auto& a : args)
        if (a.vt == VT_BSTR) VariantClear(&a);
    return v;
}

// The document: the style field, then `fieldCount` citation fields of 1 to 3 of the first `cited`
// records of the library (their GUIDs in `guids`, of `unit`), saved to `file`; the first
// field's end mark goes to *firstFieldEnd.
inline bool MakeDocument(const std::filesystem::path& file, const std::wstring& unit, const std::vector<std::wstring>& guids,
                  int fieldCount, int cited, long* firstFieldEnd) {
    IDispatch* app = vemo::platform::word::CreateApplication();
    VARIANT docs = Call(app, L"Documents");
    VARIANT doc = Call(docs.pdispVal, L"Add");
    VARIANT fields = Call(doc.pdispVal, L"Fields");
    literalstyle::Style style;
    std::string encoded;
    if (!citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), style) ||
        !citeforge::EncodeStyleForDocument(style, encoded))
        return false;
    auto add = [&](long at, const std::wstring& code, const std::wstring& result, const std::wstring& data) {
        VARIANT range = Call(doc.pdispVal, L"Range", {IntVariant(at), IntVariant(at)});
        VARIANT field;
        VariantInit(&field);
        VARIANT lent;
        VariantInit(&lent);
        lent.vt = VT_DISPATCH;
        lent.pdispVal = range.pdispVal;
        // HRESULT dropped: a benchmark's set-up; the measured calls read what it made.
        (void)InvokeByName(fields.pdispVal, L"Add", DISPATCH_METHOD, {lent, IntVariant(93)}, &field);
        VARIANT codeRange = Call(field.pdispVal, L"Code");
        // HRESULT dropped: a benchmark's set-up; the measured calls read what it made.
        (void)InvokeByName(codeRange.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(code)}, nullptr);
        (void)InvokeByName(field.pdispVal, L"Data", DISPATCH_PROPERTYPUT, {TextVariant(data)}, nullptr);
        VARIANT resultRange = Call(field.pdispVal, L"Result");
        // HRESULT dropped: a benchmark's set-up; the measured calls read what it made.
        (void)InvokeByName(resultRange.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(result)}, nullptr);
        VARIANT end = Call(resultRange.pdispVal, L"End");
        const long e = end.lVal + 1;
        for (VARIANT* v : {&codeRange, &resultRange, &field, &range}) VariantClear(v);
        return e;
    };
    add(0, L"ADDIN VemoSM.UserStyle", L"", vemo::text::Utf8ToWide(encoded));
    for (int i = 0; i < fieldCount; ++i) {
        VARIANT content = Call(doc.pdispVal, L"Content");
        VARIANT end = Call(content.pdispVal, L"End");
        const long at = end.lVal - 1;
        VariantClear(&content);
        VARIANT range = Call(doc.pdispVal, L"Range", {IntVariant(at), IntVariant(at)});
        // HRESULT dropped: a benchmark's set-up; the measured calls read what it made.
        (void)InvokeByName(range.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(L"正文 ")}, nullptr);
        VariantClear(&range);
        wordlink::CitationKeys keys;
        wordlink::CitationEntries entries;
        for (int k = 0; k < 1 + i % 3; ++k) {
            const int n = (i * 7 + k * 13) % cited;
            SLiteratureInfo r = Record(n);
            r.sLiterGuid = guids[static_cast<size_t>(n)];
            r.sVunGuid = unit;
            if (entries.count(r.sLiterGuid)) continue;
            keys.push_back(r.sLiterGuid);
            *entries[r.sLiterGuid].record = r;
        }
        const long e = add(at + 3, wordlink::NewCitationFieldCode(), L"[1]", wordlink::CreateXML(entries, keys));
        if (i == 0 && firstFieldEnd) *firstFieldEnd = e - 1;
    }
    VARIANT saved = Call(doc.pdispVal, L"SaveAs", {TextVariant(file.wstring())});
    const bool ok = std::filesystem::exists(file);
    for (VARIANT* v : {&saved, &fields, &doc, &docs}) VariantClear(v);
    app->Release();
    return ok;
}

// A text quoted for the shell, and a shell command's status (its output into *out when asked).
inline std::string Q(const std::string& s) { return "'" + s + "'"; }
inline int Shell(const std::string& command, std::string* out = nullptr) {
    int status = 0;
    std::string text = CommandOutput(command, &status);
    if (out) *out = text;
    return status;
}

// One wordhost run over `doc` with those batch commands (and the UI script file of the root
// when given), ended by --quit; its wall time in seconds.
inline double HostSeconds(const std::filesystem::path& bin, const std::filesystem::path& root, const std::filesystem::path& doc,
                          const std::string& commands, const std::string& script = "") {
    const std::string env = script.empty() ? "unset VEMO_UI_SCRIPT; " : "VEMO_UI_SCRIPT=" + Q((root / script).string()) + " ";
    const auto t0 = std::chrono::steady_clock::now();
    Shell(env + Q((bin / "wordhost").string()) + " " + Q(doc.string()) + " " + commands + " --quit >/dev/null 2>&1");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The add-in in the root as the benchmarks run it: the sync folder in the root's ini file, the
// library linked into root/addin with the tool double as Restyler and HandIn, registered;
// false with the reason on stderr.
inline bool PlaceAddIn(const std::filesystem::path& root, const std::filesystem::path& bin) {
    namespace fs = std::filesystem;
    const fs::path docs = root / "Documents/Ostar/Vemo Lumio";
    fs::create_directories(docs);
    std::FILE* ini = std::fopen((docs / "SyncroSet.ini").c_str(), "w");
    if (!ini) return false;
    std::fprintf(ini, "[SyncroSet]\r\nSyncPath=%s/\r\n", (root / "Sync").c_str());
    std::fclose(ini);
    const fs::path addin = root / "addin";
    fs::create_directories(addin);
    fs::create_symlink(bin / "libWordLinkX64.so", addin / "libWordLinkX64.so");
    for (const char* tool : {"Restyler", "HandIn"}) fs::create_symlink(bin.parent_path() / "test-bin" / "host-wordlink-tooldouble", addin / tool);
    const int status = Shell(Q((bin / "vemo-regsvr").string()) + " " + Q((addin / "libWordLinkX64.so").string()) + " >/dev/null");
    if (status != 0) std::fprintf(stderr, "the add-in cannot be registered\n");
    return status == 0;
}

// A unit of the user with one folder holding records 0 to count - 1; their GUIDs in `guids`.
inline bool SeedLibrary(ISwitchboard& sb, const std::wstring& user, int count, std::wstring* unitGuid, std::vector<std::wstring>* guids) {
    SetSyncroName(user);
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = L"基准单元";
    if (sb.AddVun(unit, user, 0, 1) != 0) return false;
    *unitGuid = unit->sVunGuid;
    auto folder = std::make_shared<SLiteratureFolder>();
    folder->sCategoryName = L"文献夹";
    folder->sParentGuid = folder->sVunGuid = *unitGuid;
    if (sb.AddCategory(folder, *unitGuid, user, 1) != 0) return false;
    guids->assign(static_cast<size_t>(count), std::wstring());
    const bool seeded = ForEachInParallel(count, [&](int i) {
        auto r = std::make_shared<SLiteratureInfo>(Record(i));
        return sb.AddLiterature(r, *unitGuid, user, folder->sCategoryGuid, 0, 1) == 0 &&
               !((*guids)[static_cast<size_t>(i)] = r->sLiterGuid).empty();
    });
    if (!seeded) std::fprintf(stderr, "the library cannot be seeded\n");
    return seeded;
}

}  // namespace wordlink_bench
