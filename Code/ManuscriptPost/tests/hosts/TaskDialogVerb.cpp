// host-manuscriptpost-probe taskdialog SPEC.json [--callback-log]: the keys title, mainInstruction,
// content, expandedInformation, footer, verificationText, collapsedControlText,
// expandedControlText (texts), flags and commonButtons (arrays of the constants' names),
// buttons and radioButtons (arrays of [id, text]), defaultButton, defaultRadioButton, width
// (numbers), mainIcon and footerIcon (names such as "TD_WARNING_ICON"); missing keys are zero
// or empty. Prints "hr 0x%08X button N radio N verify 0|1"; with --callback-log first each
// notification the callback got ("TDN_… wParam lParam", a link's URL as its lParam).
#include "Common/Console/ResultOutput.h"
#include "Code/ManuscriptPost/tests/hosts/TaskDialogVerb.h"

#include <json/json.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Dialogs/TaskDialog.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Unicode.h"

namespace {

const std::map<std::string, int>& FlagNames() {
    static const std::map<std::string, int> names = {
        {"TDF_ENABLE_HYPERLINKS", TDF_ENABLE_HYPERLINKS},
        {"TDF_USE_HICON_MAIN", TDF_USE_HICON_MAIN},
        {"TDF_USE_HICON_FOOTER", TDF_USE_HICON_FOOTER},
        {"TDF_ALLOW_DIALOG_CANCELLATION", TDF_ALLOW_DIALOG_CANCELLATION},
        {"TDF_USE_COMMAND_LINKS", TDF_USE_COMMAND_LINKS},
        {"TDF_USE_COMMAND_LINKS_NO_ICON", TDF_USE_COMMAND_LINKS_NO_ICON},
        {"TDF_EXPAND_FOOTER_AREA", TDF_EXPAND_FOOTER_AREA},
        {"TDF_EXPANDED_BY_DEFAULT", TDF_EXPANDED_BY_DEFAULT},
        {"TDF_VERIFICATION_FLAG_CHECKED", TDF_VERIFICATION_FLAG_CHECKED},
        {"TDF_SHOW_PROGRESS_BAR", TDF_SHOW_PROGRESS_BAR},
        {"TDF_SHOW_MARQUEE_PROGRESS_BAR", TDF_SHOW_MARQUEE_PROGRESS_BAR},
        {"TDF_CALLBACK_TIMER", TDF_CALLBACK_TIMER},
        {"TDF_POSITION_RELATIVE_TO_WINDOW", TDF_POSITION_RELATIVE_TO_WINDOW},
        {"TDF_RTL_LAYOUT", TDF_RTL_LAYOUT},
        {"TDF_NO_DEFAULT_RADIO_BUTTON", TDF_NO_DEFAULT_RADIO_BUTTON},
        {"TDF_CAN_BE_MINIMIZED", TDF_CAN_BE_MINIMIZED},
        {"TDF_NO_SET_FOREGROUND", TDF_NO_SET_FOREGROUND},
        {"TDF_SIZE_TO_CONTENT", TDF_SIZE_TO_CONTENT},
        {"TDCBF_OK_BUTTON", TDCBF_OK_BUTTON},
        {"TDCBF_YES_BUTTON", TDCBF_YES_BUTTON},
        {"TDCBF_NO_BUTTON", TDCBF_NO_BUTTON},
        {"TDCBF_CANCEL_BUTTON", TDCBF_CANCEL_BUTTON},
        {"TDCBF_RETRY_BUTTON", TDCBF_RETRY_BUTTON},
        {"TDCBF_CLOSE_BUTTON", TDCBF_CLOSE_BUTTON},
    };
    return names;
}

const char* NotificationName(UINT n) {
    static const char* const names[] = {"TDN_CREATED",          "TDN_NAVIGATED",          "TDN_BUTTON_CLICKED",
                                        "TDN_HYPERLINK_CLICKED", "TDN_TIMER",              "TDN_DESTROYED",
                                        "TDN_RADIO_BUTTON_CLICKED", "TDN_DIALOG_CONSTRUCTED", "TDN_VERIFICATION_CLICKED",
                                        "TDN_HELP",             "TDN_EXPANDO_BUTTON_CLICKED"};
    return n < sizeof names / sizeof names[0] ? names[n] : "TDN_UNKNOWN";
}

struct Spec {
    std::vector<std::wstring> texts;  // kept alive for the configuration's pointers
    std::vector<TASKDIALOG_BUTTON> buttons, radios;
};

bool Names(const Json::Value& list, int* out) {
    if (list.isNull()) return true;
    if (!list.isArray()) return false;
    for (const auto& n : list) {
        auto it = n.isString() ? FlagNames().find(n.asString()) : FlagNames().end();
        if (it == FlagNames().end()) return false;
        *out |= it->second;
    }
    return true;
}

PCWSTR IconOf(const Json::Value& v, bool* ok) {
    if (v.isNull()) return nullptr;
    const std::string name = v.isString() ? v.asString() : "";
    if (name == "TD_WARNING_ICON") return TD_WARNING_ICON;
    if (name == "TD_ERROR_ICON") return TD_ERROR_ICON;
    if (name == "TD_INFORMATION_ICON") return TD_INFORMATION_ICON;
    if (name == "TD_SHIELD_ICON") return TD_SHIELD_ICON;
    *ok = false;
    return nullptr;
}

bool Buttons(const Json::Value& list, Spec& spec, std::vector<TASKDIALOG_BUTTON>& out) {
    if (list.isNull()) return true;
    if (!list.isArray()) return false;
    for (const auto& b : list) {
        if (!b.isArray() || b.size() != 2 || !b[0].isInt() || !b[1].isString()) return false;
        spec.texts.push_back(vemo::text::Utf8ToWide(b[1].asString()));
        out.push_back({b[0].asInt(), nullptr});
    }
    return true;
}

HRESULT CALLBACK LogCallback(HWND, UINT n, WPARAM w, LPARAM l, LONG_PTR) {
    if (n == TDN_HYPERLINK_CLICKED)
        std::fprintf(vemo::console::ResultOutput(), "%s %lu %s\n", NotificationName(n), static_cast<unsigned long>(w),
                    vemo::text::WideToUtf8(l ? reinterpret_cast<const wchar_t*>(l) : L"").c_str());
    else
        std::fprintf(vemo::console::ResultOutput(), "%s %lu %ld\n", NotificationName(n), static_cast<unsigned long>(w), static_cast<long>(l));
    std::fflush(vemo::console::ResultOutput());
    return S_OK;
}

}  // namespace

int RunTaskDialogVerb(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "taskdialog") != 0) return -1;
    bool log = false;
    const char* file = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--callback-log") == 0) log = true;
        else if (!file) file = argv[i];
        else return 2;
    }
    if (!file) return 2;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 2;
    }
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!Json::parseFromStream(reader, in, &root, &errors) || !root.isObject()) {
        std::fprintf(stderr, "not a JSON object: %s\n", errors.c_str());
        return 2;
    }
    Spec spec;
    TASKDIALOGCONFIG c{};
    c.cbSize = sizeof c;
    c.hInstance = ::GetModuleHandleW(nullptr);
    bool ok = Names(root["flags"], &c.dwFlags) && Names(root["commonButtons"], &c.dwCommonButtons) &&
              Buttons(root["buttons"], spec, spec.buttons) && Buttons(root["radioButtons"], spec, spec.radios);
    c.pszMainIcon = IconOf(root["mainIcon"], &ok);
    c.pszFooterIcon = IconOf(root["footerIcon"], &ok);
    for (const char* number : {"defaultButton", "defaultRadioButton", "width"})
        if (!root[number].isNull() && !root[number].isInt()) ok = false;
    if (!ok) {
        std::fprintf(stderr, "bad configuration\n");
        return 2;
    }
    c.nDefaultButton = root["defaultButton"].asInt();
    c.nDefaultRadioButton = root["defaultRadioButton"].asInt();
    c.cxWidth = static_cast<UINT>(std::max(0, root["width"].asInt()));
    // The texts: each key's text, or none (null) when missing.
    const char* keys[] = {"title", "mainInstruction", "content", "expandedInformation", "footer", "verificationText",
                          "collapsedControlText", "expandedControlText"};
    PCWSTR* slots[] = {&c.pszWindowTitle,         &c.pszMainInstruction,    &c.pszContent,
                       &c.pszExpandedInformation, &c.pszFooter,             &c.pszVerificationText,
                       &c.pszCollapsedControlText, &c.pszExpandedControlText};
    std::vector<std::wstring> texts(8);
    for (size_t i = 0; i < 8; ++i) {
        const Json::Value& v = root[keys[i]];
        if (v.isNull()) continue;
        if (!v.isString()) {
            std::fprintf(stderr, "%s is no text\n", keys[i]);
            return 2;
        }
        texts[i] = vemo::text::Utf8ToWide(v.asString());
        *slots[i] = texts[i].c_str();
    }
    size_t t = 0;
    for (auto& b : spec.buttons) b.pszButtonText = spec.texts[t++].c_str();
    for (auto& b : spec.radios) b.pszButtonText = spec.texts[t++].c_str();
    c.cButtons = static_cast<UINT>(spec.buttons.size());
    c.pButtons = spec.buttons.empty() ? nullptr : spec.buttons.data();
    c.cRadioButtons = static_cast<UINT>(spec.radios.size());
    c.pRadioButtons = spec.radios.empty() ? nullptr : spec.radios.data();
    if (log) c.pfCallback = LogCallback;
    int button = 0, radio = 0;
    BOOL verify = FALSE;
    const HRESULT hr = ShowTaskDialog(&c, &button, &radio, &verify);
    std::fprintf(vemo::console::ResultOutput(), "hr 0x%08X button %d radio %d verify %d\n", static_cast<unsigned>(hr), button, radio, verify ? 1 : 0);
    return SUCCEEDED(hr) ? 0 : 1;
}
