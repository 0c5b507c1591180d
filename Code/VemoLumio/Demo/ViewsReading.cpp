#include "Code/VemoLumio/Demo/ViewsReading.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Code/VemoLumio/Demo/DemoSupport.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Leafscan/Pixmill.h"
#include "Platform/Base/Root.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"

namespace demohost {

namespace {

namespace com = vemo::platform::com;

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

// An engine of the search bar's drop-down by its command id or its text.
UINT EngineId(const std::wstring& engine) {
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(engine.c_str(), &end, 10);
    if (end && !*end && search_links::FindReadingLinkSearch(static_cast<UINT>(id))) return static_cast<UINT>(id);
    for (UINT candidate : search_links::kReadingDropDownOrder)
        if (candidate && engine == search_links::FindReadingLinkSearch(candidate)->menuText) return candidate;
    return 0;
}

}  // namespace

bool TakeReadingOption(int argc, char** argv, int* i, ReadingSteps* steps) {
    const std::string a = argv[*i];
    const int left = argc - *i - 1;
    if (a == "--select-text" && left >= 1) {
        const std::string value = argv[++*i];
        const size_t colon = value.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        steps->selectText.emplace_back(std::atoi(value.substr(0, colon).c_str()), W(value.substr(colon + 1)));
        return steps->selectText.size() <= 2;
    }
    if (a == "--search-bar" && left >= 2) {
        steps->searchBar = true;
        steps->searchText = W(argv[++*i]);
        steps->searchEngine = W(argv[++*i]);
        return true;
    }
    if (a == "--shell-log" && left >= 1) {
        steps->shellLog = argv[++*i];
        setenv("VEMO_SHELL_RECORD", "1", 1);
        return true;
    }
    if (a == "--print-to" && left >= 1) {
        setenv("VEMO_PRINT_TO", argv[++*i], 1);
        return true;
    }
    if (a == "--save-text" && left >= 1) {
        steps->saveText.push_back(W(argv[++*i]));
        return true;
    }
    return false;
}

bool RunReadingSteps(View::CViewLiterature& v, HWND top, const ReadingSteps& steps) {
    // The commands after these steps may ask first: the script's leading answers are theirs.
    vemo::platform::window::QueueLeadingScriptAnswers();
    if (!steps.selectText.empty()) {
        const auto& first = steps.selectText.front();
        const auto& last = steps.selectText.back();
        VARIANT ok;
        VariantInit(&ok);
        CallReader(v.Reader(), kReaderSelectWords,
                   {com::IntVariant(first.first), com::TextVariant(first.second), com::IntVariant(last.first),
                    com::TextVariant(last.second)},
                   &ok);
        const bool selected = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
        VariantClear(&ok);
        if (!selected) {
            std::fprintf(stderr, "vemolumio-views: the reader cannot select %d:%s to %d:%s\n", first.first,
                         U(first.second).c_str(), last.first, U(last.second).c_str());
            return false;
        }
    }
    if (steps.searchBar) {
        const UINT engine = EngineId(steps.searchEngine);
        if (!engine) {
            std::fprintf(stderr, "vemolumio-views: no search engine %s\n", U(steps.searchEngine).c_str());
            return false;
        }
        v.ShowSearchBar(steps.searchText);
        v.OnSearchLink(engine);
    }
    // Nothing is pumped here: a replay step would run before the commands that follow.
    (void)top;
    return true;
}

void RunSaveSteps(View::CViewLiterature& v, const ReadingSteps& steps) {
    for (const std::wstring& text : steps.saveText) {
        if (!v.TextBox()) return;
        SetWindowTextW(v.TextBox(), text.c_str());
        SendMessageW(v.GetHwnd(), WM_COMMAND, MAKEWPARAM(View::CViewLiterature::kBtnSaveText, BN_CLICKED),
                     reinterpret_cast<LPARAM>(v.SaveButton()));
    }
}

void FinishReadingSteps(const ReadingSteps& steps) {
    if (steps.shellLog.empty()) return;
    std::ifstream in(vemo::platform::RootDir() + "/shell.log");
    std::ofstream out(steps.shellLog, std::ios::app);
    const std::string pid = std::to_string(getpid());
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() >= 5 && f[1] == pid) out << f[2] << '\t' << f[3] << '\t' << f[4] << '\n';
    }
}

void DumpReadingActions(View::CViewLiterature& v, std::FILE* out) {
    const HWND bar = v.SearchBarWindow();
    std::fprintf(out, "search_bar=%s\nsearch_text=%s\n",
                 bar && (GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE) ? "shown" : "hidden", U(v.SearchBarText()).c_str());
    const View::CViewLiterature::SReaderSelection selection = v.ReaderSelection();
    std::wstring oneLine = selection.text;
    for (wchar_t& c : oneLine)
        if (c == L'\r' || c == L'\n') c = L'|';
    std::fprintf(out, "selection=%s\n", selection.present ? (std::to_string(selection.firstPage) + "-" +
                                                              std::to_string(selection.lastPage) + ":" + U(oneLine)).c_str()
                                                          : "");
    // The reader's annotations: how many, and their kinds in order.
    VARIANT list;
    VariantInit(&list);
    CallReader(v.Reader(), kReaderAnnotations, {}, &list);
    std::string kinds;
    LONG count = 0;
    if (IDispatch* all = com::ArgObject(list)) {
        VARIANT n;
        if (com::GetProperty(all, kListCount, &n)) com::ArgInt(n, &count);
        VariantClear(&n);
        for (LONG i = 0; i < count; ++i) {
            VARIANT index = com::IntVariant(i), item;
            VariantInit(&item);
            DISPPARAMS p{&index, nullptr, 1, 0};
            if (SUCCEEDED(all->Invoke(kListItem, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &p, &item, nullptr, nullptr)))
                if (IDispatch* a = com::ArgObject(item)) {
                    VARIANT k;
                    LONG kind = 0;
                    if (com::GetProperty(a, kAnnotationKind, &k)) com::ArgInt(k, &kind);
                    VariantClear(&k);
                    kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
                }
            VariantClear(&item);
        }
    }
    VariantClear(&list);
    std::fprintf(out, "annotations=%s\n", kinds.c_str());
    std::string task;
    for (const std::wstring& guid : v.LastUpdateTask()) task += (task.empty() ? "" : ",") + U(guid);
    std::fprintf(out, "update_tasks=%d\nupdate_task=%s\n", v.UpdateTasks(), task.c_str());
    // The engine's option as the engine keeps it (-1: never set).
    std::fprintf(out, "strict_scale=%d\n", pixmill::Option("EnableStrictScale", -1));
    if (HWND box = v.TextBox()) std::fprintf(out, "text_length=%d\n", GetWindowTextLengthW(box));
    std::fprintf(out, "text_saveable=%d\n", v.TextSaveable() ? 1 : 0);
}

}  // namespace demohost
