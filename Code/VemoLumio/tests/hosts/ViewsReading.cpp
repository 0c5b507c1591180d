/*
 * Parses the reading options into a ReadingSteps record, plays that record on the reading view and
 * prints what the view then holds, mostly as key=value lines. TakeReadingOption fills the record;
 * RunReadingSteps uses its selection and search parts before the host's commands, RunSaveSteps its
 * texts after them, and FinishReadingSteps copies the shell log at the end. The printing functions
 * read the view through its accessors and through the reader's automation interface.
 * DeliverReaderEvent goes the other way and hands the view an event built from text. Strings are
 * UTF-8 on the command line and in the output, wide inside the view.
 */
#include "Code/VemoLumio/tests/hosts/ViewsReading.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Common/Console/ResultOutput.h"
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
    // A number counts as an id when the whole text was consumed and the lookup knows it. "12abc"
    // stops at the "a", so it goes on to be compared with the menu texts.
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(engine.c_str(), &end, 10);
    if (end && !*end && search_links::FindReadingLinkSearch(static_cast<UINT>(id))) return static_cast<UINT>(id);
    // Zero entries in the order are passed over before the lookup's result is dereferenced. The
    // text must equal the menu text exactly, and 0 tells the caller that nothing matched.
    for (UINT candidate : search_links::kReadingDropDownOrder)
        if (candidate && engine == search_links::FindReadingLinkSearch(candidate)->menuText) return candidate;
    return 0;
}

}  // namespace

// On success *i is left on the last value taken, not past it. `left` counts the arguments after
// the option: with argc 5 and *i at 3 it is 1, enough for --save-text but not for --search-bar. A
// refused --select-text value has already moved *i.
bool TakeReadingOption(int argc, char** argv, int* i, ReadingSteps* steps) {
    const std::string a = argv[*i];
    const int left = argc - *i - 1;
    if (a == "--select-text" && left >= 1) {
        const std::string value = argv[++*i];
        // The first colon splits the value, so the word may hold colons itself: "3:a:b" is page 3
        // and word "a:b". A value with no colon or with nothing before it is refused.
        const size_t colon = value.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        steps->selectText.emplace_back(std::atoi(value.substr(0, colon).c_str()), W(value.substr(colon + 1)));
        // The two entries are the ends of one selection; a third is stored but makes the option
        // fail.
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
        // The last argument lets this replace a value inherited from the environment, as it also
        // does for the printer file below.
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

// The selection goes first, and if it fails the search bar is not touched. Both failures are
// reported on stderr before the false return.
bool RunReadingSteps(View::CViewLiterature& v, HWND top, const ReadingSteps& steps) {
    // The commands after these steps may ask first: the script's leading answers are theirs.
    vemo::platform::window::QueueLeadingScriptAnswers();
    // With one entry, front and back are the same element, so the selection starts and ends at the
    // same word. With two, the first option gives the start and the second the end.
    if (!steps.selectText.empty()) {
        const auto& first = steps.selectText.front();
        const auto& last = steps.selectText.back();
        VARIANT ok;
        // Starting from an empty variant makes a call that leaves no result count as a failure,
        // because the test below asks for a boolean that is true.
        VariantInit(&ok);
        CallReader(v.Reader(), kReaderSelectWords,
                   {com::IntVariant(first.first), com::TextVariant(first.second), com::IntVariant(last.first),
                    com::TextVariant(last.second)},
                   &ok);
        const bool selected = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
        VariantClear(&ok);
        if (!selected) {
            std::fprintf(stderr, "host-vemolumio-views: the reader cannot select %d:%s to %d:%s\n", first.first,
                         U(first.second).c_str(), last.first, U(last.second).c_str());
            return false;
        }
    }
    if (steps.searchBar) {
        // The engine is resolved before the bar is shown, so an unknown name leaves the bar as it
        // was.
        const UINT engine = EngineId(steps.searchEngine);
        if (!engine) {
            std::fprintf(stderr, "host-vemolumio-views: no search engine %s\n", U(steps.searchEngine).c_str());
            return false;
        }
        v.ShowSearchBar(steps.searchText);
        v.OnSearchLink(engine);
    }
    // Nothing is pumped here: a replay step would run before the commands that follow.
    (void)top;
    return true;
}

// Each text replaces the box's whole content and is saved before the next one is set. Without a
// text box the remaining texts are dropped silently.
void RunSaveSteps(View::CViewLiterature& v, const ReadingSteps& steps) {
    for (const std::wstring& text : steps.saveText) {
        if (!v.TextBox()) return;
        SetWindowTextW(v.TextBox(), text.c_str());
        // This is the message a click on the save button would send to its parent. Sending rather
        // than posting it means the view's handler has returned before the next text overwrites
        // the box.
        SendMessageW(v.GetHwnd(), WM_COMMAND, MAKEWPARAM(View::CViewLiterature::kBtnSaveText, BN_CLICKED),
                     reinterpret_cast<LPARAM>(v.SaveButton()));
    }
}

void FinishReadingSteps(const ReadingSteps& steps) {
    if (steps.shellLog.empty()) return;
    std::ifstream in(vemo::platform::RootDir() + "/shell.log");
    // Opened for appending, so lines already in the file stay.
    std::ofstream out(steps.shellLog, std::ios::app);
    const std::string pid = std::to_string(getpid());
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        // The second field is compared with this process's id, which keeps opens logged by other
        // processes out. Fields "x", own id, "open", "a.pdf", "p" come out as "open", "a.pdf",
        // "p", tab-separated. The size test comes first because f[4] is read.
        if (f.size() >= 5 && f[1] == pid) out << f[2] << '\t' << f[3] << '\t' << f[4] << '\n';
    }
}

void DumpReadingActions(View::CViewLiterature& v, std::FILE* out) {
    // The style bit tells whether the bar itself is shown; IsWindowVisible would also say no when
    // a parent window is hidden.
    const HWND bar = v.SearchBarWindow();
    std::fprintf(out, "search_bar=%s\nsearch_text=%s\n",
                 bar && (GetWindowLongW(bar, GWL_STYLE) & WS_VISIBLE) ? "shown" : "hidden", U(v.SearchBarText()).c_str());
    const View::CViewLiterature::SReaderSelection selection = v.ReaderSelection();
    // Line breaks become bars so that the selection stays on one output line. A carriage return
    // and line feed pair gives two: "a\r\nb" prints as "a||b".
    std::wstring oneLine = selection.text;
    for (wchar_t& c : oneLine)
        if (c == L'\r' || c == L'\n') c = L'|';
    // A selection of "word" from page 2 to page 3 prints as "2-3:word"; with no selection the
    // value is empty.
    std::fprintf(out, "selection=%s\n", selection.present ? (std::to_string(selection.firstPage) + "-" +
                                                              std::to_string(selection.lastPage) + ":" + U(oneLine)).c_str()
                                                          : "");
    // The reader's annotations: how many, and their kinds in order.
    VARIANT list;
    VariantInit(&list);
    CallReader(v.Reader(), kReaderAnnotations, {}, &list);
    std::string kinds;
    LONG count = 0;
    // `all` comes out of `list`, so `list` is cleared only after the loop. If the reader gives no
    // object, or the count cannot be fetched, count stays 0 and the line is printed with an empty
    // value.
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
                    // An annotation whose kind cannot be fetched is listed as 0, so it still takes
                    // its place in the order. An item that is no object adds nothing.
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

// The reading view's state after the open (see --state).
void PrintReadingState(View::CViewLiterature& v) {
    std::string buttons;
    for (int b : v.ShownButtons()) buttons += (buttons.empty() ? "" : ",") + std::to_string(b);
    // Indexed by the EShown value, so the order here must follow that enumeration.
    static const char* const kShown[] = {"state", "reader", "web", "text"};
    const View::CViewLiterature::EShown shown = v.Shown();
    std::fprintf(vemo::console::ResultOutput(), "open_state=%d\nstate_text=%s\nbuttons=%s\npage=%d\npages=%d\nzoom=%d\nlayout=%d\nshown=%s\n", v.OpenState(),
                shown == View::CViewLiterature::eShownState ? OneLine(v.StateText(), true).c_str() : "", buttons.c_str(),
                v.CurrentPage(), v.PageCount(), v.ZoomPercent(), v.LayoutMode(), kShown[shown]);
    if (shown == View::CViewLiterature::eShownReader) std::fprintf(vemo::console::ResultOutput(), "scroll=%d\n", v.ReaderScrollPos(true));
    // The skin bars: where they are in the view, the toggle's shown button, the bar's opacity.
    auto place = [&](HWND h) {
        // The window's screen rectangle is mapped into the view's client area as two points, so
        // the output does not depend on where the host window stands. A bar at screen 130,90 in a
        // view whose client area starts at 100,50 prints "30,40".
        RECT rc{};
        GetWindowRect(h, &rc);
        MapWindowPoints(nullptr, v.GetHwnd(), reinterpret_cast<POINT*>(&rc), 2);
        return std::to_string(rc.left) + "," + std::to_string(rc.top);
    };
    auto visible = [](HWND h) { return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); };
    std::string toggle = "hidden";
    if (visible(v.NoteToggleWindow())) {
        toggle = place(v.NoteToggleWindow());
        // The id of each button that is visible is appended to the position, as in "30,40,900080".
        for (int id : {900080, 900081}) {
            std::shared_ptr<Oru::ICtrlUnit> b;
            v.NoteToggle()->FindCtrl(b, id);
            if (b && b->IsVisible()) toggle += "," + std::to_string(id);
        }
    }
    std::string bar = "hidden";
    if (visible(v.FloatBarWindow())) {
        // Stays 0 if the window has no layered attributes to read.
        BYTE alpha = 0;
        GetLayeredWindowAttributes(v.FloatBarWindow(), nullptr, &alpha, nullptr);
        bar = place(v.FloatBarWindow()) + "," + std::to_string(alpha);
    }
    std::fprintf(vemo::console::ResultOutput(), "note_toggle=%s\nfloat_bar=%s\nloading=%d\n", toggle.c_str(), bar.c_str(), visible(v.LoadingWindow()) ? 1 : 0);
    // The view's scroll bars (and the text box's): range, page and position, or hidden.
    auto scrollBar = [](HWND h, int b) {
        SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
        GetScrollInfo(h, b, &si);
        // The style bit decides whether there is a bar to report, whatever range the window has
        // stored. Otherwise the four numbers are minimum, maximum, page and position.
        if (!(GetWindowLongW(h, GWL_STYLE) & (b == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return std::string("hidden");
        return std::to_string(si.nMin) + "," + std::to_string(si.nMax) + "," + std::to_string(si.nPage) + "," +
               std::to_string(si.nPos);
    };
    std::fprintf(vemo::console::ResultOutput(), "vscroll=%s\nhscroll=%s\n", scrollBar(v.GetHwnd(), SB_VERT).c_str(), scrollBar(v.GetHwnd(), SB_HORZ).c_str());
    if (shown == View::CViewLiterature::eShownText) std::fprintf(vemo::console::ResultOutput(), "text_vscroll=%s\n", scrollBar(v.TextBox(), SB_VERT).c_str());
    if (shown == View::CViewLiterature::eShownText) {
        const int n = GetWindowTextLengthW(v.TextBox());
        // One extra character leaves room for the terminator GetWindowTextW writes; the resize
        // then cuts the string to the length really copied. Five characters need a buffer of six
        // and end as five.
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(v.TextBox(), text.data(), n + 1)));
        std::fprintf(vemo::console::ResultOutput(), "text_box=%s\nsave_button=%d\n", OneLine(text, true).c_str(), IsWindowVisible(v.SaveButton()) ? 1 : 0);
    }
    std::fflush(vemo::console::ResultOutput());
}

// The reading view's command table, as the frame shows it: "ID<TAB>enabled|disabled[<TAB>checked]".
void DumpReadingCommands(const std::map<WPARAM, std::pair<bool, bool>>& states) {
    // The list of ids is fixed, so the output has the same lines in the same order whichever
    // states were received. Both ends of a range are included: 32800 to 32810 adds eleven ids.
    std::vector<int> ids{16, 17, 18, 20, 32785};
    auto range = [&](int from, int to) {
        for (int id = from; id <= to; ++id) ids.push_back(id);
    };
    range(32800, 32810);
    range(32818, 32836);
    ids.push_back(32838);
    range(32841, 32849);
    ids.push_back(32870);
    range(32900, 32912);
    for (int id : {32923, 32926, 32927}) ids.push_back(id);
    range(32946, 32950);
    for (int id : {32970, 32977, 32978, 32979}) ids.push_back(id);
    range(32983, 32988);
    ids.push_back(33005);
    for (int id : ids) {
        const auto it = states.find(static_cast<WPARAM>(id));
        // A command the view never reported counts as enabled and unchecked. A stored pair of
        // false and true for id 17 prints "17", "disabled" and "checked", tab-separated.
        const bool enabled = it == states.end() || it->second.first;
        const bool checked = it != states.end() && it->second.second;
        std::fprintf(vemo::console::ResultOutput(), "%d\t%s%s\n", id, enabled ? "enabled" : "disabled", checked ? "\tchecked" : "");
    }
    std::fflush(vemo::console::ResultOutput());
}

// One reader event "ID ARG..." delivered to the view's sink as the reader raises it (numbers
// as integers, or as doubles when they have a point or are "nan"); for event 7 a second
// number is the zoom the reader takes first, as its own zoom change leaves it.
bool DeliverReaderEvent(View::CViewLiterature& v, const std::string& text) {
    std::istringstream in(text);
    long id = 0;
    if (!(in >> id)) return false;
    // These hold plain integers and doubles, so nothing in them has to be cleared on an early
    // return.
    std::vector<VARIANT> args;
    for (std::string word; in >> word;) {
        VARIANT a;
        VariantInit(&a);
        char* end = nullptr;
        // "12" becomes an integer, while "1.5", "1e3" and "nan" each hold one of these characters
        // and become doubles.
        if (word.find_first_of(".naNeE") == std::string::npos) {
            a.vt = VT_I4;
            a.lVal = std::strtol(word.c_str(), &end, 10);
        } else {
            a.vt = VT_R8;
            a.dblVal = std::strtod(word.c_str(), &end);
        }
        // A word must be consumed entirely: "12x" refuses the line before anything has reached the
        // reader or the sink.
        if (!end || *end) return false;
        args.push_back(a);
    }
    if (id == 7 && args.size() == 2) {
        IUnknown* unk = nullptr;
        IDispatch* reader = nullptr;
        if (SUCCEEDED(AtlAxGetControl(v.ReaderHost(), &unk)) && unk) {
            // This takes a reference of its own, so the one from AtlAxGetControl can be released
            // at once; `reader` is released after the property is set.
            unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&reader));
            unk->Release();
        }
        if (reader) {
            VARIANT zoom;
            VariantInit(&zoom);
            zoom.vt = VT_R4;
            zoom.fltVal = static_cast<float>(args[1].vt == VT_R8 ? args[1].dblVal : args[1].lVal);
            // Automation requires the new value of a property put to be passed as an argument
            // named DISPID_PROPERTYPUT.
            DISPID named = DISPID_PROPERTYPUT;
            DISPPARAMS p{&zoom, &named, 1, 1};
            reader->Invoke(22, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
            reader->Release();
        }
        // Dropped even when no reader was found, so the event itself carries one argument.
        args.pop_back();
    }
    // Automation passes arguments last first: for "5 10 20" event 5 gets the array 20, 10. With no
    // arguments the pointer below is null and the count 0.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS p{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    v.ReaderEventSink()->Invoke(static_cast<DISPID>(id), IID_NULL, 0, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
    return true;
}

}  // namespace demohost
