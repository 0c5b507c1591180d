// host-wordlink-dialog edit-citation|select-citation|select-literature: the add-in's citation
// dialogs run modally over a small owner window, their inputs and results as JSON files
// (docs/test-hosts.md describes the options and the output lines).

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/WordLinkX64/tests/hosts/Commands.h"
#include "Code/WordLinkX64/tests/hosts/HostSupport.h"
#include "Code/WordLinkX64/Dialogs/EditCitation.h"
#include "Code/WordLinkX64/Dialogs/SelectCitationDlg.h"
#include "Code/WordLinkX64/Dialogs/SelectLiterDlg.h"
#include "Platform/Controls/CommCtrl.h"
#include "Header/Records/LiteratureInfoFields.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink_dialog {

namespace {

using vemo::text::WideToUtf8;

// The run around one modal dialog: once the dialog is the active, visible window it is
// painted, written to --snap, and the UI script is let go (without a script the dialog is
// cancelled).
struct ModalRun {
    // Window that owns the dialog. OnShownTick compares the active window with it to tell the
    // dialog from the owner.
    HWND owner = nullptr;
    std::string snap;
    bool scripted = false;
    bool shown = false;
    // Exit code of the run: 0, or 3 once the picture could not be written.
    int status = 0;
    std::function<void(HWND dialog)> onShown;  // after the snap, before the script plays
};
// A timer callback gets no pointer of the caller's, so the state of the run sits here.
// BeginModalRun resets it, OnShownTick works on it and EndModalRun reads it; only one run can be
// under way at a time.
ModalRun g_run;

// DoModal blocks the command, so whatever has to happen while the dialog is open happens in this
// timer callback, which the dialog's own message loop dispatches. It does nothing until the dialog
// is up, then does its work once.
void CALLBACK OnShownTick(HWND, UINT, UINT_PTR id, DWORD) {
    ModalRun& r = g_run;
    // KillTimer does not take back a WM_TIMER that is already in the queue, so a late tick can
    // still arrive and must not release or cancel a second time.
    if (r.shown) return;
    // Before the dialog appears the active window can be none or the owner itself; those ticks
    // leave and the next one looks again.
    HWND active = GetActiveWindow();
    if (!active || active == r.owner || !IsWindowVisible(active)) return;
    // Set before the painting and the callback below, so that a tick arriving during them returns
    // at the top.
    r.shown = true;
    // The id is the one the system assigned to the timer, not the 1 passed to SetTimer.
    KillTimer(nullptr, id);
    // RDW_UPDATENOW paints the dialog and its children before the call returns, so the picture
    // does not miss controls whose WM_PAINT is still pending.
    RedrawWindow(active, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (!r.snap.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(active, Wide(r.snap))) {
        std::fprintf(stderr, "host-wordlink-dialog: cannot write %s\n", r.snap.c_str());
        // A failed picture only sets the exit code. The run goes on, because the dialog still has
        // to be closed for DoModal to return.
        r.status = 3;
    }
    if (r.onShown) r.onShown(active);
    // With a script, the held script starts now and has to end the dialog. Without one, a click on
    // Cancel is posted rather than sent, so the dialog handles it after this callback has
    // returned.
    if (r.scripted) vemo::platform::window::ReleaseUiScript();
    else PostMessageW(active, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Makes the owner window and arms the run; the dialog's DoModal follows.
HWND BeginModalRun(const std::string& snap, std::function<void(HWND)> onShown = {}) {
    // Clears shown and status from an earlier run; with shown still true, the tick would never act
    // and the dialog would stay open.
    g_run = ModalRun{};
    g_run.snap = snap;
    g_run.onShown = std::move(onShown);
    // The predefined STATIC class needs no registration. The owner is visible from the start,
    // which is why the tick has to rule it out by handle.
    g_run.owner = CreateWindowExW(0, L"STATIC", L"host-wordlink-dialog", WS_POPUP | WS_VISIBLE, 100, 100, 200, 120, nullptr,
                                  nullptr, nullptr, nullptr);
    g_run.scripted = std::getenv("VEMO_UI_SCRIPT") != nullptr;
    // Held before the dialog exists, so that the script cannot play before the picture and the
    // onShown callback are done. OnShownTick lets it go.
    if (g_run.scripted) vemo::platform::window::HoldUiScript();
    // Without a window the id 1 is ignored and the system picks one. The ticks come every 20 ms
    // through the thread's queue, so they start only when DoModal runs its message loop.
    SetTimer(nullptr, 1, 20, OnShownTick);
    return g_run.owner;
}

// To be called after DoModal has returned. Gives 0 or 3 from the run; the commands may still turn
// it into 3 when an output file fails.
int EndModalRun() {
    if (g_run.owner && IsWindow(g_run.owner)) DestroyWindow(g_run.owner);
    return g_run.status;
}

int Usage(const char* text) {
    std::fprintf(stderr, "usage: host-wordlink-dialog %s\n", text);
    return 2;
}

bool WriteJson(const std::string& path, const Json::Value& root) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    out << Json::writeString(builder, root) << "\n";
    // Closing flushes the buffer, so a write that fails only at that point still shows in the
    // stream state tested below.
    out.close();
    if (!out) std::fprintf(stderr, "host-wordlink-dialog: %s cannot be written\n", path.c_str());
    return static_cast<bool>(out);
}

// A record from its members by name; other keys and values that are not texts are ignored.
SLiteratureInfo RecordFromJson(const Json::Value& object) {
    SLiteratureInfo record;
    if (!object.isObject()) return record;
    // The table pairs each JSON name with a pointer to a member, so a text field added to the
    // table is read here and written by RecordToJson without a change to either.
    for (const SLiteratureInfoTextField& f : kLiteratureInfoTextFields)
        if (object.isMember(f.name) && object[f.name].isString()) record.*f.member = Wide(object[f.name].asString());
    return record;
}

Json::Value RecordToJson(const SLiteratureInfo& record) {
    Json::Value object(Json::objectValue);
    // Writes each field of the table, empty ones too, so the set of keys in a result does not
    // depend on the record.
    for (const SLiteratureInfoTextField& f : kLiteratureInfoTextFields) object[f.name] = WideToUtf8(record.*f.member);
    return object;
}

// Reads `--NAME VALUE` options into the map (and --dump with or without a file); false on an
// unknown argument.
bool ParseOptions(int argc, char** argv, const std::vector<std::string>& names, std::map<std::string, std::string>& values,
                  bool dumpTakesFile) {
    for (int i = 0; i < argc; ++i) {
        // An option that comes twice keeps its last value. The argument after a name is taken
        // unseen: "--snap --dump" stores "--dump" as the picture's file.
        const std::string a = argv[i];
        if (a == "--dump" && !dumpTakesFile) {
            values["dump"] = "1";
            continue;
        }
        bool known = false;
        for (const std::string& n : names)
            if (a == "--" + n && i + 1 < argc) {
                values[n] = argv[++i];
                known = true;
                break;
            }
        // Also reached by a known option that is the last argument and so has no value.
        if (!known) return false;
    }
    return true;
}

// The citation map and identifier list of a citation file: {"map": {ID: {"nLocked": N,
// "nChanged": N, "literature": {...}}}, "list": [ID, ...]}.
bool CitationFromJson(const Json::Value& root, wordlink::CitationEntries& entries, wordlink::CitationKeys& keys) {
    // A missing key reads as null here, which is neither an object nor an array, so a file without
    // "map" or "list" is refused before anything is stored.
    if (!root.isObject() || !root["map"].isObject() || !root["list"].isArray()) return false;
    for (const std::string& id : root["map"].getMemberNames()) {
        const Json::Value& e = root["map"][id];
        wordlink::SCitationEntry entry;
        // A missing or non-integer number counts as 0.
        entry.nLocked = e["nLocked"].isInt() ? e["nLocked"].asInt() : 0;
        entry.nModified = e["nChanged"].isInt() ? e["nChanged"].asInt() : 0;
        // Each entry gets a record of its own; without "literature" it is an empty record, not a
        // null pointer.
        entry.record = std::make_shared<SLiteratureInfo>(RecordFromJson(e["literature"]));
        entries[Wide(id)] = entry;
    }
    // Order and duplicates are kept, and an ID need not occur in the map. Items that are not texts
    // are dropped.
    for (const Json::Value& id : root["list"])
        if (id.isString()) keys.push_back(Wide(id.asString()));
    return true;
}

// The reverse of CitationFromJson. Both "map" and "list" are set even when empty, so a result file
// can serve as the next --citation input.
Json::Value CitationToJson(const wordlink::CitationEntries& entries, const wordlink::CitationKeys& keys) {
    Json::Value root(Json::objectValue);
    root["map"] = Json::Value(Json::objectValue);
    for (const auto& [id, entry] : entries) {
        // Indexing creates the member, and e refers to it inside root.
        Json::Value& e = root["map"][WideToUtf8(id)];
        e["nLocked"] = entry.nLocked;
        e["nChanged"] = entry.nModified;
        e["literature"] = entry.record ? RecordToJson(*entry.record) : Json::Value(Json::objectValue);
    }
    root["list"] = Json::Value(Json::arrayValue);
    for (const std::wstring& id : keys) root["list"].append(WideToUtf8(id));
    return root;
}

}  // namespace

int EditCitationCommand(int argc, char** argv) {
    static const char* kUsage = "edit-citation --record R.json [--result OUT.json] [--dump FILE] [--snap FILE.png]";
    std::map<std::string, std::string> o;
    // The required option is tested with count, because o[...] would insert an empty entry and
    // make a missing option look given.
    if (!ParseOptions(argc, argv, {"record", "result", "dump", "snap"}, o, true) || !o.count("record")) return Usage(kUsage);
    Json::Value root;
    if (!ReadJson(o["record"], root)) return 3;
    if (!root.isObject()) {
        std::fprintf(stderr, "host-wordlink-dialog: %s holds no record object\n", o["record"].c_str());
        return 3;
    }
    auto record = std::make_shared<SLiteratureInfo>(RecordFromJson(root));

    HWND owner = BeginModalRun(o["snap"]);
    wordlink::CEditCitation dialog;
    dialog.SetLiterature(record);
    const INT_PTR result = dialog.DoModal(owner);
    // The caller takes the edited record only after OK.
    if (result == IDOK) dialog.GetLiterature(record);
    std::fprintf(Out(), "%s\n", result == IDOK ? "IDOK" : "IDCANCEL");
    std::fflush(Out());
    int status = EndModalRun();
    // After a cancel this writes the record as it was read, in full form: unknown keys are gone
    // and absent fields appear as empty texts.
    if (o.count("result") && !WriteJson(o["result"], RecordToJson(*record))) status = 3;
    if (o.count("dump")) {
        std::string text;
        wordlink::CMultiLineListView& grid = dialog.Grid();
        // One line per row, name and value parted by a tab. Field escapes tabs and breaks inside
        // the cells, so a value of several lines still takes one line.
        for (int row = 0; row < grid.GetRowCount(); ++row)
            text += Field(grid.GetCellText(row, 0)) + "\t" + Field(grid.GetCellText(row, 1)) + "\n";
        std::ofstream out(o["dump"], std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) status = 3;
    }
    return status;
}

int SelectCitationCommand(int argc, char** argv) {
    static const char* kUsage = "select-citation --citation C.json [--result OUT.json] [--snap FILE.png]";
    std::map<std::string, std::string> o;
    // The true leaves --dump to the list of names, and as "dump" is not in it, the option is
    // refused here.
    if (!ParseOptions(argc, argv, {"citation", "result", "snap"}, o, true) || !o.count("citation")) return Usage(kUsage);
    Json::Value root;
    if (!ReadJson(o["citation"], root)) return 3;
    wordlink::CitationEntries entries;
    wordlink::CitationKeys keys;
    if (!CitationFromJson(root, entries, keys)) {
        std::fprintf(stderr, "host-wordlink-dialog: %s holds no citation map and list\n", o["citation"].c_str());
        return 3;
    }
    // Stays -1 in the "change" line unless the dialog stores a count through m_pChangeCount.
    int changes = -1;
    HWND owner = BeginModalRun(o["snap"]);
    wordlink::CSelectCitationDlg dialog;
    // The dialog gets pointers to this function's own containers, which therefore must outlive
    // DoModal. The result file is written from the same containers after OK and cancel alike.
    dialog.m_pRecords = &entries;
    dialog.m_pCitationIds = &keys;
    dialog.m_pChangeCount = &changes;
    const INT_PTR result = dialog.DoModal(owner);
    std::fprintf(Out(), "%s\nchange %d\n", result == IDOK ? "IDOK" : "IDCANCEL", changes);
    std::fflush(Out());
    int status = EndModalRun();
    if (o.count("result") && !WriteJson(o["result"], CitationToJson(entries, keys))) status = 3;
    return status;
}

int SelectLiteratureCommand(int argc, char** argv) {
    static const char* kUsage = "select-literature --candidates C.json [--dump] [--snap FILE.png]";
    std::map<std::string, std::string> o;
    // The false makes --dump a bare switch: it goes to the standard result output, not to a file.
    if (!ParseOptions(argc, argv, {"candidates", "snap"}, o, false) || !o.count("candidates")) return Usage(kUsage);
    Json::Value root;
    if (!ReadJson(o["candidates"], root)) return 3;
    if (!root.isArray()) {
        std::fprintf(stderr, "host-wordlink-dialog: %s holds no list of candidates\n", o["candidates"].c_str());
        return 3;
    }
    wordlink::CSelectLiterDlg dialog;
    for (const Json::Value& c : root) {
        // Skipped items leave no gap: in [5, {...}] the object becomes candidate 0, not 1.
        if (!c.isObject()) continue;
        dialog.m_vecCandidates.push_back({nullptr, Wide(c["path"].isString() ? c["path"].asString() : ""),
                                          Wide(c["preview"].isString() ? c["preview"].asString() : "")});
    }
    const bool dump = o.count("dump") != 0;
    // The list is measured while the dialog is open, since its window is needed for the messages
    // below. The lambda holds dialog and dump by reference; it is called during DoModal, when both
    // still exist.
    HWND owner = BeginModalRun(o["snap"], [&](HWND shown) {
        if (!dump) return;
        HWND list = ::GetDlgItem(shown, wordlink::CSelectLiterDlg::kListId);
        std::fprintf(Out(), "rowheight %d\n", dialog.List().GetItemHeight());
        for (int column = 0; column < 2; ++column)
            std::fprintf(Out(), "column %d %d\n", column,
                         static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0)));
        const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            RECT r{};
            // LVM_GETITEMRECT reads the wanted part of the item from left before it fills the
            // rectangle; LVIR_BOUNDS asks for the whole row.
            r.left = LVIR_BOUNDS;
            ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
            // Prints index, top and height: a row from 24 to 44 gives "row 0 24 20" if it is the
            // first.
            std::fprintf(Out(), "row %d %d %d\n", i, static_cast<int>(r.top), static_cast<int>(r.bottom - r.top));
        }
        std::fflush(Out());
    });
    const INT_PTR result = dialog.DoModal(owner);
    if (result == IDOK) std::fprintf(Out(), "IDOK %d\n", dialog.m_nSelected);
    else std::fprintf(Out(), "IDCANCEL\n");
    std::fflush(Out());
    return EndModalRun();
}

}  // namespace wordlink_dialog
