#include "Code/VemoLumio/tests/hosts/ViewsNoteList.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Views/DateTimeDlg.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Unicode.h"

namespace demohost {

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

bool ParseLocal(const std::string& text, SYSTEMTIME& t) {
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return false;
    t = SYSTEMTIME{};
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(mo);
    t.wDay = static_cast<WORD>(d);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(s);
    return true;
}

void DumpRows(View::CViewNoteList& v) {
    FILE* out = vemo::console::ResultOutput();
    auto list = std::dynamic_pointer_cast<Oru::ICtrlContainer>(v.Ctrl(View::CViewNoteList::kList));
    if (!list) return;
    for (int i = 0, n = list->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> child;
        list->GetChildAt(child, i);
        if (!child || !child->IsVisible()) continue;
        if (child->GetID() < 0) {
            for (const auto& g : v.Groups()) {
                if (g->header != child) continue;
                std::shared_ptr<Oru::ICtrlUnit> title, count;
                if (auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(child)) {
                    box->FindChild(title, View::CViewNoteList::kGroupTitle, FALSE);
                    box->FindChild(count, View::CViewNoteList::kGroupCount, FALSE);
                }
                std::fprintf(out, "group\t%s\t%s\t%s\t%d\n", OneLine(g->key).c_str(),
                             title ? OneLine(title->GetText()).c_str() : "", count ? OneLine(count->GetText()).c_str() : "",
                             g->collapsed ? 1 : 0);
            }
            continue;
        }
        auto item = v.ItemOfIndex(child->GetID());
        if (!item || item->widget != child) continue;
        std::string labels;
        if (auto strip = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item->labels))
            for (int k = 0, m = strip->GetChildCount(0); k < m; ++k) {
                std::shared_ptr<Oru::ICtrlUnit> l;
                strip->GetChildAt(l, k);
                if (l) labels += (labels.empty() ? "" : ",") + OneLine(l->GetText());
            }
        auto star = dynamic_cast<Oru::ICtrlCheckItem*>(item->star.get());
        const int starred = star ? (star->GetCheck() == 1 ? 1 : 0) : (item->note->nImportance > 0 ? 1 : 0);
        std::fprintf(out, "note\t%s\t%s\t%s\t%s\t%d\n", U(item->note->sNoteGuid).c_str(),
                     item->title ? OneLine(item->title->GetText()).c_str() : "",
                     item->date ? OneLine(item->date->GetText()).c_str() : "", labels.c_str(), starred);
    }
    std::fflush(out);
}

}  // namespace

bool TakeNoteListOption(int argc, char** argv, int& i, SNoteListOptions& o) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--reverse") return o.reverse = true;
    if (!more) return false;
    if (a == "--label") o.label = argv[++i];
    else if (a == "--sort") o.sort = std::atoi(argv[++i]);
    else if (a == "--collapse") o.collapse = argv[++i];
    else if (a == "--date-range") o.dateRange = argv[++i];
    else if (a == "--wait-notices") o.waitMs = std::atoi(argv[++i]);
    else if (a == "--snap-dialog") o.snapDialog = argv[++i];
    else if (a == "--now") o.now = argv[++i];
    else return false;
    return true;
}

void PrepareNoteList(const SNoteListOptions& o) {
    if (!o.now.empty()) {
        SYSTEMTIME t{};
        if (ParseLocal(o.now, t)) {
            const int64_t ms = vemo::platform::UnixMsFromLocalTime(t);
            vemo::platform::SetClockForTests([ms] { return ms; });
        }
    }
    if (!o.dateRange.empty()) {
        const size_t comma = o.dateRange.find(',');
        View::CViewNoteList::SetDateRangeAnswerForTests(W(o.dateRange.substr(0, comma)),
                                                        W(comma == std::string::npos ? "" : o.dateRange.substr(comma + 1)));
    }
    if (!o.snapDialog.empty()) CDateTimeDlg::SetSnapForTests(W(o.snapDialog));
}

int RunNoteList(View::CViewNoteList& v, HWND top, const SNoteListOptions& o, const std::string& search, bool haveSearch,
                const std::string& select, const std::vector<int>& commands, bool dumpRows, const std::string& snap) {
    int status = 0;
    PumpAndPaint(top);
    if (o.sort >= 0) v.ApplySortChoice(100 + o.sort);
    if (o.reverse) v.ApplySortChoice(105);
    if (!o.collapse.empty()) v.SetGroupCollapsed(v.FindGroup(W(o.collapse)), true);
    if (haveSearch) v.SearchNotes(W(search));
    std::shared_ptr<View::NoteListItem> selected;
    std::istringstream in(select);
    for (std::string guid; std::getline(in, guid, ',');)
        if (auto item = v.ItemOfNote(W(guid))) {
            v.SelectItem(item->index);
            selected = item;
        }
    for (int c : commands) {
        if (c >= 32890 && c <= 32944) SendMessageW(v.GetHwnd(), WM_COMMAND, static_cast<WPARAM>(c), 0);  // as the frame relays it
        else if (c >= 1204 && c <= 1208) v.RunBinMenuCommand(c - 1000, selected);
        else if (c >= 201 && c <= 208) v.RunNoteMenuCommand(c, selected);
    }
    if (o.waitMs > 0) {
        static CMessageLoop none;
        CMessageLoop* loop = _Module.GetMessageLoop();
        ServeUntil(loop ? *loop : none, [] { return false; }, static_cast<DWORD>(o.waitMs));
    }
    PumpAndPaint(top);
    if (!snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 1;
    if (dumpRows) DumpRows(v);
    return status;
}

}  // namespace demohost
