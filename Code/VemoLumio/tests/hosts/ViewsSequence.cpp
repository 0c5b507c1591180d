/*
 * Replays a file of host actions on the window container and prints one line of state after each.
 * RunHostAction parses a line and performs it; RunSequence then empties the message queue,
 * compares each split reading view with what it noted after the previous action, and prints what
 * is new along with the current view and the counts. DumpTabs is a separate listing of the tab
 * strip.
 */
#include "Code/VemoLumio/tests/hosts/ViewsSequence.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Code/VemoLumio/Views/ViewCitationSearch.h"
#include "Code/VemoLumio/Views/ViewSplitLiterature.h"
#include "Common/Console/ResultOutput.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Text/Unicode.h"

namespace demohost {

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string ClassOf(View::IViewCommon* view) {
    // Tested first because typeid of a dereferenced null pointer throws.
    if (!view) return "empty";
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*view).name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : typeid(*view).name();
    // The demangler allocates its result with malloc, so it is freed here once copied. When
    // demangling fails the raw type name is returned instead.
    std::free(name);
    return out;
}

// Words are split at blanks, so an empty id cannot be written as such; "-" stands for it.
std::string Guid(const std::string& text) { return text == "-" ? std::string() : text; }

// One host action of a --sequence file; false for a line it does not know.
bool RunHostAction(CWndContainer& host, const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "show") {
        int kind = -1;
        std::string a, b;
        if (!(in >> kind)) return false;
        in >> a;
        // The second value is the rest of the line and may hold blanks. Both values are optional
        // and stay empty when missing.
        std::getline(in >> std::ws, b);
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        // For a scholar search the two values are a number and the search text: "3 deep learning"
        // after the kind gives nCount 3 and the text "deep learning". A missing number becomes -1.
        // Other kinds read them as two ids.
        if (kind == eItemScholarSearch) {
            item->nCount = a.empty() ? -1 : std::atoi(a.c_str());
            item->sSearchText = W(b);
        } else {
            item->sVunGuid = W(Guid(a));
            item->sObjGuid = W(Guid(b));
        }
        host.ShowView(item.get(), nullptr);
        return true;
    }
    if (verb == "close-reading") {
        std::string lit, unit;
        if (!(in >> lit >> unit)) return false;
        host.CloseReadingViews(W(Guid(lit)), W(Guid(unit)));
        return true;
    }
    if (verb == "notify") {
        int type = -1;
        std::string payload, value;
        if (!(in >> type)) return false;
        in >> payload;
        std::getline(in >> std::ws, value);
        // Stays null when the line names no payload, and the notification is then sent without
        // data. A payload word other than "int" or "text" refuses the line before anything is
        // sent.
        std::shared_ptr<SNotifyData> data;
        if (payload == "int") {
            auto d = std::make_shared<SNotifyIntData>();
            d->nData = std::atoi(value.c_str());
            data = d;
        } else if (payload == "text") {
            auto d = std::make_shared<SNotifyWStringData>();
            d->sData = W(value);
            data = d;
        } else if (!payload.empty()) {
            return false;
        }
        IZyMoudle::Instance().Notify(static_cast<ENotifyType>(type), data);
        return true;
    }
    return false;
}

}  // namespace

// Stops at the first line that cannot be carried out; actions before it have already taken effect
// and been reported.
int RunSequence(CWndContainer& host, const std::string& file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "host-vemolumio-views: cannot read %s\n", file.c_str());
        return 1;
    }
    // What was last reported for one split view. The defaults make a first visit report anything
    // that differs from no pairs, -1 and an empty text.
    struct SSeen {
        size_t remembered = 0;
        int set = -1;
        std::wstring searched;
    };
    std::map<View::CViewSplitLiterature*, SSeen> seen;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (!RunHostAction(host, line)) {
            std::fprintf(stderr, "host-vemolumio-views: bad action: %s\n", line.c_str());
            return 1;
        }
        // Messages the action posted are handled before the state is read, so the line shows their
        // effect too.
        for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::string reading, remembered, set, searched;
        auto note = [](std::string& list, const std::string& entry) { list += (list.empty() ? "" : ",") + entry; };
        auto visit = [&](View::CViewSplitLiterature* split, const std::string& pair) {
            SSeen& s = seen[split];
            const auto& r = split->Remembered();
            // Starts after the pairs already reported: with two noted before and three now, just
            // the third is printed.
            for (size_t i = s.remembered; i < r.size(); ++i) note(remembered, U(r[i].first) + "/" + U(r[i].second));
            s.remembered = r.size();
            if (split->LastSystemSet() != s.set) note(set, pair + ":" + std::to_string(split->LastSystemSet()));
            s.set = split->LastSystemSet();
            if (split->LastSearchText() != s.searched) note(searched, pair + ":" + U(split->LastSearchText()));
            s.searched = split->LastSearchText();
        };
        for (const auto& [lit, units] : host.ReadingViews())
            for (const auto& [unit, view] : units) {
                const std::string pair = U(lit) + "/" + U(unit);
                note(reading, pair);
                // Views of another class are listed under reading= but have none of these details
                // to compare.
                if (auto* split = dynamic_cast<View::CViewSplitLiterature*>(view.get())) visit(split, pair);
            }
        // A dropped reading view that is still current.
        if (auto* split = dynamic_cast<View::CViewSplitLiterature*>(host.CurrentView().get())) {
            // A view still in the map was visited above under its own ids, so the label "dropped"
            // is kept for one that has left it.
            bool kept = false;
            for (const auto& [lit, units] : host.ReadingViews())
                for (const auto& [unit, view] : units) kept = kept || view.get() == split;
            if (!kept) visit(split, "dropped");
        }
        std::string out = "current=" + ClassOf(host.CurrentView().get()) + " views=" + std::to_string(host.KeptViewCount()) +
                          " reading=" + reading;
        if (!remembered.empty()) out += " remembered=" + remembered;
        // A search view that is absent or of another class gives null and counts as 0: two
        // searches in the first alone print "searches=2,0". With neither, the field is left out.
        auto* s3 = dynamic_cast<View::CViewCitationSearch*>(host.SearchView(3).get());
        auto* s4 = dynamic_cast<View::CViewCitationSearch*>(host.SearchView(4).get());
        if (s3 || s4)
            out += " searches=" + std::to_string(s3 ? s3->SearchesStarted() : 0) + "," +
                   std::to_string(s4 ? s4->SearchesStarted() : 0);
        if (host.TabStrip().IsWindowVisible()) {
            // -1 is printed when there is no selected tab or it has no item.
            const auto* tab = host.TabStrip().GetItem(host.TabStrip().GetCurSel());
            out += " tab=" + std::to_string(tab && tab->item ? tab->item->nCount : -1);
        }
        if (!set.empty()) out += " set=" + set;
        if (!searched.empty()) out += " searched=" + searched;
        vemo::console::ResultLine(out.c_str());
    }
    std::fflush(vemo::console::ResultOutput());
    return 0;
}

// The search page's tabs (see --tabs).
void DumpTabs(CWndContainer& host) {
    // Unlike the tab= field of a sequence, this does not ask whether the strip is visible. A tab
    // without an item prints -1 as its source.
    auto& strip = host.TabStrip();
    for (int i = 0; i < strip.GetItemCount(); ++i) {
        const auto* tab = strip.GetItem(i);
        std::fprintf(vemo::console::ResultOutput(), "tab\t%d\t%d\t%s\t%d\n", i, tab && tab->item ? tab->item->nCount : -1,
                     tab ? U(tab->text).c_str() : "", strip.GetCurSel() == i ? 1 : 0);
    }
    std::fflush(vemo::console::ResultOutput());
}

}  // namespace demohost
