// host-wordlink-dialog changestyle|citations|location|candidates|format: one of the add-in's dialogs
// run modally over a stand-in owner window, with the add-in's own templates and code.
//
//   host-wordlink-dialog changestyle [--current NAME]
//   host-wordlink-dialog citations --docx FILE --field N
//   host-wordlink-dialog location --docx FILE --field N | --titles FILE.json (identifier -> title)
//   host-wordlink-dialog candidates --docx FILE --field N
//   host-wordlink-dialog record --docx FILE --field N
//   host-wordlink-dialog format|style [--style FILE.els] [--default FILE.els] [--out|--result FILE.els] [--tab N]
//   host-wordlink-dialog format --fonts   (the face lists: "font", kind 1, 2 or -1, name)
//   common: [--snap FILE.png] [--dump] [--ok | --cancel]
//
// The records of field N (1-based, the document's Fields order) of FILE feed the citation,
// location, candidate and record dialogs. Once the dialog is shown and painted, --snap writes
// its client area, --dump prints its controls (one tab-separated line each: "control", id,
// class, client rectangle in the dialog, visible, enabled, checked, text; then "row", "tab"
// and "extent" lines of lists and tabs, "button" lines of toolbars: bar id, command, rectangle,
// checked), and only then does a VEMO_UI_SCRIPT play; without
// one, or when the script ends with the dialog still open, the dialog is cancelled (--ok or
// --cancel press that button first, as a click does). After the
// run: "result IDOK" or "result IDCANCEL", and after IDOK what the dialog hands back: "path P"
// (changestyle), "change N" and one JSON line per record left (citations), the edited first
// record of the field as a JSON line (record), "key K" (location), "index N" (candidates), the
// edited style in protobuf text form (format; also written to --out). Exit 0, 2 for bad
// arguments or unreadable inputs. --default stands for the product's default style, which
// completes the style when its reference system changes (without it the shipped one).

#include <google/protobuf/text_format.h>
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Code/WordLinkX64/CitationData.h"
#include "Code/WordLinkX64/tests/hosts/Commands.h"
#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Code/WordLinkX64/Dialogs/FormatDialog.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Word/Word.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;
using namespace wordlink;

struct Options {
    std::string kind;
    std::wstring current, docx, style, defaults, titles, out, snap;
    int field = 0;
    int tab = -1;
    int press = 0;  // IDOK or IDCANCEL pressed once the dialog is shown
    bool dump = false;
    bool fonts = false;
};

struct Shown {
    Options* options = nullptr;
    HWND owner = nullptr;
    HWND dialog = nullptr;
    CStyleDlg* format = nullptr;
    bool done = false;
    bool scripted = false;
};
Shown g_shown;

std::string Clean(const std::wstring& text) {
    std::string s = WideToUtf8(text);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::wstring Text(HWND h) {
    std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

std::string JsonEscaped(const std::wstring& text) {
    std::string out;
    for (char c : WideToUtf8(text)) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

void DumpRows(HWND control, const wchar_t* cls) {
    if (std::wcscmp(cls, L"SysListView32") == 0) {
        HWND header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0));
        const int columns = std::max(1, static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)));
        const int count = static_cast<int>(SendMessageW(control, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            RECT r{};
            r.left = LVIR_BOUNDS;
            SendMessageW(control, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
            const bool selected = SendMessageW(control, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
            std::printf("row\t%d\t%d\t%d,%d,%d,%d\t%d", GetDlgCtrlID(control), i, r.left, r.top, r.right, r.bottom,
                        selected ? 1 : 0);
            for (int c = 0; c < columns; ++c) {
                wchar_t buffer[4096] = {};
                LVITEMW item{};
                item.iSubItem = c;
                item.pszText = buffer;
                item.cchTextMax = 4096;
                SendMessageW(control, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                std::printf("\t%s", Clean(buffer).c_str());
            }
            std::printf("\n");
        }
    } else if (std::wcscmp(cls, L"ListBox") == 0 || std::wcscmp(cls, L"ComboBox") == 0) {
        const bool list = cls[0] == L'L';
        const int count = static_cast<int>(SendMessageW(control, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0));
        const int selected = static_cast<int>(SendMessageW(control, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t buffer[1024] = {};
            SendMessageW(control, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            RECT r{};
            if (list) SendMessageW(control, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
            const std::string box = list ? std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                                               "," + std::to_string(r.bottom)
                                         : "";
            std::printf("row\t%d\t%d\t%s\t%d\t%s\n", GetDlgCtrlID(control), i, box.c_str(), i == selected ? 1 : 0,
                        Clean(buffer).c_str());
        }
        if (list)
            std::printf("extent\t%d\t%d\n", GetDlgCtrlID(control),
                        static_cast<int>(SendMessageW(control, LB_GETHORIZONTALEXTENT, 0, 0)));
    }
}

void DumpControls(HWND parent, HWND dialog) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        GetClassNameW(c, cls, 64);
        RECT r{};
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        const bool button = std::wcscmp(cls, L"Button") == 0;
        std::printf("control\t%d\t%s\t%d,%d,%d,%d\t%d\t%d\t%d\t%s\n", GetDlgCtrlID(c), WideToUtf8(cls).c_str(), r.left,
                    r.top, r.right, r.bottom, IsWindowVisible(c) ? 1 : 0, IsWindowEnabled(c) ? 1 : 0,
                    button ? static_cast<int>(SendMessageW(c, BM_GETCHECK, 0, 0)) : 0, Clean(Text(c)).c_str());
        if (std::wcscmp(cls, L"SysTabControl32") == 0) {
            const int tabs = static_cast<int>(SendMessageW(c, TCM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < tabs; ++i) {
                wchar_t label[64] = {};
                TCITEMW item{};
                item.mask = TCIF_TEXT;
                item.pszText = label;
                item.cchTextMax = 64;
                SendMessageW(c, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
                RECT t{};
                SendMessageW(c, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t));
                MapWindowPoints(c, dialog, reinterpret_cast<POINT*>(&t), 2);
                std::printf("tab\t%d\t%s\t%d\t%d,%d,%d,%d\n", i, Clean(label).c_str(),
                            static_cast<int>(SendMessageW(c, TCM_GETCURSEL, 0, 0)) == i, t.left, t.top, t.right, t.bottom);
            }
        }
        if (std::wcscmp(cls, TOOLBARCLASSNAMEW) == 0) {
            const int buttons = static_cast<int>(SendMessageW(c, TB_BUTTONCOUNT, 0, 0));
            for (int i = 0; i < buttons; ++i) {
                TBBUTTON b{};
                SendMessageW(c, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
                RECT t{};
                SendMessageW(c, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t));
                MapWindowPoints(c, dialog, reinterpret_cast<POINT*>(&t), 2);
                std::printf("button\t%d\t%d\t%d,%d,%d,%d\t%d\n", GetDlgCtrlID(c), b.idCommand, t.left, t.top, t.right, t.bottom,
                            SendMessageW(c, TB_ISBUTTONCHECKED, static_cast<WPARAM>(b.idCommand), 0) ? 1 : 0);
            }
        }
        DumpRows(c, cls);
        if (std::wcscmp(cls, L"#32770") == 0) DumpControls(c, dialog);
    }
    std::fflush(stdout);
}

void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) {
    Shown& s = g_shown;
    if (s.done) return;
    HWND active = GetActiveWindow();
    if (!active || active == s.owner || !IsWindowVisible(active)) return;
    s.dialog = active;
    s.done = true;
    KillTimer(nullptr, id);
    if (s.format && s.options->tab >= 0) s.format->ShowTab(s.options->tab);
    RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!s.options->snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(active, s.options->snap))
        std::fprintf(stderr, "host-wordlink-dialog: cannot write %s\n", WideToUtf8(s.options->snap).c_str());
    if (s.options->dump) DumpControls(active, active);
    if (s.scripted) {
        vemo::platform::window::ReleaseUiScript();
        return;
    }
    // The button as a click presses it; a dialog that stays open (a page refusing its save)
    // is then cancelled.
    if (s.options->press) PostMessageW(active, WM_COMMAND, MAKEWPARAM(s.options->press, BN_CLICKED), 0);
    PostMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

int Bad(const std::string& why) {
    std::fprintf(stderr, "host-wordlink-dialog: %s\n", why.c_str());
    return 2;
}

// The citation data of field N of the document.
bool FieldRecords(const Options& o, CitationKeys& keys, CitationEntries& entries) {
    using vemo::platform::word::InvokeByName;
    IDispatch* app = vemo::platform::word::CreateApplication();
    VARIANT docs, doc, fields, field, data;
    for (VARIANT* v : {&docs, &doc, &fields, &field, &data}) VariantInit(v);
    HRESULT hr = InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &docs);
    if (SUCCEEDED(hr))
        hr = InvokeByName(docs.pdispVal, L"Open", DISPATCH_METHOD, {vemo::platform::com::TextVariant(o.docx)}, &doc);
    if (SUCCEEDED(hr)) hr = InvokeByName(doc.pdispVal, L"Fields", DISPATCH_PROPERTYGET, {}, &fields);
    if (SUCCEEDED(hr))
        hr = InvokeByName(fields.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                          {vemo::platform::com::IntVariant(o.field)}, &field);
    if (SUCCEEDED(hr)) hr = InvokeByName(field.pdispVal, L"Data", DISPATCH_PROPERTYGET, {}, &data);
    bool ok = SUCCEEDED(hr) && data.vt == VT_BSTR &&
              ParseCitationXml(std::wstring(data.bstrVal, SysStringLen(data.bstrVal)), keys, entries).ok;
    for (VARIANT* v : {&data, &field, &fields, &doc, &docs}) VariantClear(v);
    app->Release();
    return ok;
}

constexpr std::uintmax_t kMaxStyleBytes = 4u * 1024 * 1024;

// Identifier -> title from a JSON object of strings.
bool ReadTitles(const std::wstring& path, std::map<std::wstring, std::wstring>& titles) {
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!in || !Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) return false;
    for (const std::string& key : root.getMemberNames()) {
        if (!root[key].isString()) return false;
        titles[Utf8ToWide(key)] = Utf8ToWide(root[key].asString());
    }
    return true;
}

bool Parse(const std::string& kind, int argc, char** argv, Options& o, std::string& why) {
    o.kind = kind == "style" ? "format" : kind;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::wstring& to) {
            if (i + 1 >= argc) return false;
            to = Utf8ToWide(argv[++i]);
            return true;
        };
        std::wstring number;
        if (a == "--current" ? value(o.current) : a == "--docx" ? value(o.docx) : a == "--style" ? value(o.style)
            : a == "--default" ? value(o.defaults) : a == "--titles" ? value(o.titles) : a == "--out" ? value(o.out) : a == "--snap" ? value(o.snap) : false)
            continue;
        if (a == "--field" || a == "--tab") {
            if (!value(number)) return why = a + " needs a number", false;
            (a == "--field" ? o.field : o.tab) = static_cast<int>(std::wcstol(number.c_str(), nullptr, 10));
            continue;
        }
        if (a == "--dump" || a == "--fonts") {
            (a == "--dump" ? o.dump : o.fonts) = true;
            continue;
        }
        if (a == "--ok" || a == "--cancel") {
            o.press = a == "--ok" ? IDOK : IDCANCEL;
            continue;
        }
        if (a == "--result" && value(o.out)) continue;
        return why = "unknown argument " + a, false;
    }
    const bool needsField = o.kind == "citations" || o.kind == "location" || o.kind == "candidates" || o.kind == "record";
    if (o.kind == "location" && !o.titles.empty()) return true;
    if (needsField && (o.docx.empty() || o.field < 1)) return why = o.kind + " needs --docx FILE --field N", false;
    if (!needsField && o.kind != "changestyle" && o.kind != "format") return why = "unknown dialog " + o.kind, false;
    return true;
}

}  // namespace

namespace wordlink_dialog {

int AddinDialogCommand(const std::string& kind, int argc, char** argv) {
    Options o;
    std::string why;
    if (!Parse(kind, argc, argv, o, why)) return Bad(why);
    if (o.fonts) {
        // The face lists the style dialog offers: Chinese (1), Western (2), all (-1).
        for (int kind : {1, 2, -1})
            for (const std::wstring& face : *GetFontFaceNames(kind)) std::printf("font\t%d\t%s\n", kind, Clean(face).c_str());
        std::fflush(stdout);
        return 0;
    }
    CitationKeys keys;
    CitationEntries entries;
    if (!o.docx.empty() && (!FieldRecords(o, keys, entries) || keys.empty())) return Bad("field " + std::to_string(o.field) + " holds no citation data");

    HWND owner = CreateWindowExW(0, L"STATIC", L"host-wordlink-dialog", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr,
                                 nullptr, nullptr);
    g_shown.options = &o;
    g_shown.owner = owner;
    g_shown.scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    if (g_shown.scripted) vemo::platform::window::HoldUiScript();
    // A script that ends with the dialog still open cancels it, so the run always ends.
    vemo::platform::window::SetUiScriptEndHandler([](bool) {
        HWND dialog = g_shown.dialog;
        if (dialog && IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    ShowWindow(owner, SW_SHOW);
    SetTimer(nullptr, 1, 20, OnTick);

    INT_PTR result = IDCANCEL;
    std::vector<std::string> outputs;
    if (o.kind == "changestyle") {
        CChangeStyleDlg dialog;
        dialog.m_strCurrentStyle = o.current;
        result = dialog.DoModal(owner);
        outputs.push_back("path " + WideToUtf8(dialog.m_strResult));
    } else if (o.kind == "citations") {
        int changes = 0;
        CSelectCitationDlg dialog;
        dialog.m_pRecords = &entries;
        dialog.m_pCitationIds = &keys;
        dialog.m_pChangeCount = &changes;
        result = dialog.DoModal(owner);
        outputs.push_back("change " + std::to_string(changes));
        for (const std::wstring& key : keys) {
            const auto it = entries.find(key);
            if (it == entries.end()) continue;
            const SLiteratureInfo& r = *it->second.record;
            outputs.push_back("{\"key\":\"" + JsonEscaped(key) + "\",\"locked\":" + std::to_string(it->second.nLocked) +
                              ",\"modified\":" + std::to_string(it->second.nModified) + ",\"authors\":\"" + JsonEscaped(r.sAuthors) +
                              "\",\"year\":\"" + JsonEscaped(r.sYear) + "\",\"title\":\"" + JsonEscaped(r.sTitle) + "\"}");
        }
    } else if (o.kind == "record") {
        CEditCitation dialog;
        dialog.SetLiterature(*entries[keys.front()].record);
        result = dialog.DoModal(owner);
        SLiteratureInfo r;
        dialog.GetLiterature(r);
        outputs.push_back("{\"type\":\"" + JsonEscaped(r.sStyle) + "\",\"authors\":\"" + JsonEscaped(r.sAuthors) + "\",\"year\":\"" +
                          JsonEscaped(r.sYear) + "\",\"title\":\"" + JsonEscaped(r.sTitle) + "\"}");
    } else if (o.kind == "location") {
        std::map<std::wstring, std::wstring> titles;
        for (const std::wstring& key : keys) titles[key] = entries[key].record->sTitle;
        if (!o.titles.empty() && !ReadTitles(o.titles, titles)) return Bad("cannot read the titles " + WideToUtf8(o.titles));
        CLocationDlg dialog;
        dialog.m_pEntries = &titles;
        result = dialog.DoModal(owner);
        outputs.push_back("key " + WideToUtf8(dialog.m_strResult));
    } else if (o.kind == "candidates") {
        CSelectLiterDlg dialog;
        for (const std::wstring& key : keys) {
            const SLiteratureInfo& r = *entries[key].record;
            dialog.m_vecCandidates.push_back(
                {nullptr, L"单元 " + r.sVunGuid, r.sAuthors + L". " + r.sTitle + L"[J]. " + r.sMedia + L", " + r.sYear});
        }
        result = dialog.DoModal(owner);
        outputs.push_back("index " + std::to_string(dialog.m_nSelected));
    } else {
        const std::wstring path = o.style.empty() ? citeforge::DefaultStylePath(L"国标7714-2005.els") : o.style;
        literalstyle::Style style;
        // A style lacking parts opens with their defaults; one of megabytes is not a style.
        std::error_code ec;
        std::string error;
        if (std::filesystem::file_size(vemo::platform::NativePath(path), ec) > kMaxStyleBytes && !ec)
            return Bad("the style " + WideToUtf8(path) + " is too large");
        if (!citeforge::ReadStyleFile(path, style, &error) && error.rfind("style file is incomplete", 0) != 0)
            return Bad("cannot read the style " + WideToUtf8(path));
        CStyleDlg dialog;
        dialog.m_workStyle.CopyFrom(style);
        dialog.m_defaultStylePath = o.defaults;
        g_shown.format = &dialog;
        result = dialog.DoModal(owner);
        if (result == IDOK) {
            std::string text;
            google::protobuf::TextFormat::PrintToString(dialog.m_workStyle, &text);
            outputs.push_back(text);
            if (!o.out.empty() && !citeforge::WriteStyleFile(o.out, dialog.m_workStyle))
                return Bad("cannot write " + WideToUtf8(o.out));
        }
        g_shown.format = nullptr;
    }
    std::printf("result %s\n", result == IDOK ? "IDOK" : "IDCANCEL");
    if (result == IDOK)
        for (const std::string& line : outputs) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    DestroyWindow(owner);
    return 0;
}

}  // namespace wordlink_dialog
