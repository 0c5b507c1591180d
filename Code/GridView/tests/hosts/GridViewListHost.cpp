// host-gridview-list: one top-level window (900 x 500 unless --size) holding one sortable list made
// with IGridView::NewObj and Create, drawn with the program's skin and the column file
// ListColumn.xml of the program's folder (or of --config FILE, read and written). --list-flag
// sets the list flag (SetListFlag: non-zero draws the lock marker of locked records).
//
//   host-gridview-list (--user NAME --unit GUID [--folder GUID] | --records FILE.jsonl)
//                 [--config FILE] [--list NAME] [--size WxH] [--list-flag N]
//                 [--sort ID:asc|desc] [--filter CODE:TEXT] [--select KEY,...] [--focus KEY]
//                 [--invert] [--remove KEY,...] [--show-column ID:0|1] [--width ID:W]
//                 [--cell ID:NUMBER:UNIT] [--find NUMBER:UNIT]
//                 [--dump-rows] [--dump-columns] [--events] [--snap FILE.png] [--stay]
//
// The rows come from the data server (the folder's records, or the unit's without --folder;
// the user is signed in as the main program leaves it) or from a file of one JSON object per
// line whose members are named as those of SLiteratureListInfo (sLiterGuid, sTitle, ...;
// numbers as JSON numbers). The flags in the middle line act in their order once the rows are
// shown: --sort clicks the column's header until it is sorted that way, --filter filters
// (RefreshList), --select selects keys (SelectItems: a key the list lacks is read from the
// data server), --focus focuses a key (FocusItem), --invert inverts the selection, --remove
// removes keys (RemoveItems), --show-column shows or hides a column through the column menu's
// command, --width sets a column's width as its header divider does; --cell prints the result
// of GetCellText and the text, --find the row FindRow gives. Then a VEMO_UI_SCRIPT runs.
//
// Output (after the flags and the script): --dump-rows one line per row in list order: key,
// selected 0/1, the shown cells (position 0 the row's number); --dump-columns one line per
// column of the list in file order: id, caption, shown 1/0, width; --snap writes the window.
// --events prints, as they come, one line per callback of the list: kind, key and the two
// numbers; per usage record "usage", code and text; and the notify window's "drag-over X Y"
// and "drop X Y" (it takes every drop). All lines are tab-separated UTF-8. With the data
// server, an in-place edit (event 3) is stored there as the main program stores it.
//
// Exit 0 after the dumps (or when the window is closed with --stay), 2 for bad arguments, 3
// when the records file or a flag's value is malformed (the line or the flag on stderr), 4
// when the data server cannot be reached or the folder cannot be read.

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/GridView/GridViewRows.h"
#include "Header/GridView/IGridView.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

FILE* Out() { return vemo::console::ResultOutput(); }

// The members of a list record as the records file names them.
struct STextField {
    const char* name;
    std::wstring SLiteratureListInfo::*member;
};
struct SNumberField {
    const char* name;
    int32_t SLiteratureListInfo::*member;
};
const STextField kTextFields[] = {
    {"sLiterGuid", &SLiteratureListInfo::sLiterGuid}, {"sTitle", &SLiteratureListInfo::sTitle},
    {"sAuthors", &SLiteratureListInfo::sAuthors},     {"sYear", &SLiteratureListInfo::sYear},
    {"sSource", &SLiteratureListInfo::sSource},       {"sMedia", &SLiteratureListInfo::sMedia},
    {"sDOI", &SLiteratureListInfo::sDOI},             {"sVunGuid", &SLiteratureListInfo::sVunGuid},
    {"sPath", &SLiteratureListInfo::sPath},           {"sLink", &SLiteratureListInfo::sLink},
    {"sImportantDegree", &SLiteratureListInfo::sImportantDegree},
    {"sStyle", &SLiteratureListInfo::sStyle},         {"sLastReadTime", &SLiteratureListInfo::sLastReadTime},
    {"sReferenceNum", &SLiteratureListInfo::sReferenceNum},
    {"sRemark", &SLiteratureListInfo::sRemark},       {"sAdjunct", &SLiteratureListInfo::sAdjunct},
    {"sSummary", &SLiteratureListInfo::sSummary},     {"sKeyWord", &SLiteratureListInfo::sKeyWord},
    {"sPubTime", &SLiteratureListInfo::sPubTime},     {"sPubLocate", &SLiteratureListInfo::sPubLocate},
};
const SNumberField kNumberFields[] = {
    {"nLocked", &SLiteratureListInfo::nLocked},         {"nIsRead", &SLiteratureListInfo::nIsRead},
    {"nReadingProgress", &SLiteratureListInfo::nReadingProgress},
    {"nMaxReadProcess", &SLiteratureListInfo::nMaxReadProcess},
    {"nFileType", &SLiteratureListInfo::nFileType},     {"nDownloadNum", &SLiteratureListInfo::nDownloadNum},
    {"nIsMatch", &SLiteratureListInfo::nIsMatch},
};

// The records of the file; false with the reason (naming the line) when one is malformed.
bool ReadRecords(const std::string& path, std::vector<std::shared_ptr<SLiteratureListInfo>>& out,
                 std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        Json::Value value;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(line.data(), line.data() + line.size(), &value, &errors) || !value.isObject()) {
            why = "line " + std::to_string(number) + ": not a JSON object";
            return false;
        }
        auto record = std::make_shared<SLiteratureListInfo>();
        for (const std::string& name : value.getMemberNames()) {
            const Json::Value& v = value[name];
            bool known = false;
            for (const auto& f : kTextFields)
                if (name == f.name) {
                    if (!v.isString()) {
                        why = "line " + std::to_string(number) + ": " + name + " is not a text";
                        return false;
                    }
                    (*record).*f.member = W(v.asString());
                    known = true;
                }
            for (const auto& f : kNumberFields)
                if (name == f.name) {
                    if (!v.isInt()) {
                        why = "line " + std::to_string(number) + ": " + name + " is not a whole number";
                        return false;
                    }
                    (*record).*f.member = v.asInt();
                    known = true;
                }
            if (!known) {
                why = "line " + std::to_string(number) + ": unknown field " + name;
                return false;
            }
        }
        out.push_back(record);
    }
    return true;
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, by);) out.push_back(part);
    if (!s.empty() && s.back() == by) out.emplace_back();
    return out;
}

bool ToInt(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (!end || *end || n < -1000000000 || n > 1000000000) return false;
    v = static_cast<int>(n);
    return true;
}

std::string OneLine(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

bool g_events = false;
bool g_quitOnClose = false;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CLOSE) {
        DestroyWindow(h);
        return 0;
    }
    if (m == WM_DESTROY && g_quitOnClose) PostQuitMessage(0);
    return DefWindowProcW(h, m, w, l);
}

// The window that is asked about drops: it takes every one.
LRESULT CALLBACK NotifyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == 3000 || m == 3005) {
        if (g_events)
            std::fprintf(Out(), "%s\t%d\t%d\n", m == 3000 ? "drag-over" : "drop", static_cast<int>(w),
                         static_cast<int>(l));
        return m == 3000 ? 1 : 0;
    }
    return DefWindowProcW(h, m, w, l);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: host-gridview-list (--user NAME --unit GUID [--folder GUID] | --records FILE.jsonl) [--config FILE]\n"
                 "       [--list NAME] [--size WxH] [--sort ID:asc|desc] [--filter CODE:TEXT] [--select KEY,...]\n"
                 "       [--focus KEY] [--invert] [--remove KEY,...] [--show-column ID:0|1] [--width ID:W]\n"
                 "       [--cell ID:NUMBER:UNIT] [--find NUMBER:UNIT] [--dump-rows] [--dump-columns] [--events]\n"
                 "       [--snap FILE.png] [--stay]\n");
    return 2;
}

int Malformed(const std::string& flag, const std::string& value) {
    std::fprintf(stderr, "host-gridview-list: %s: malformed value \"%s\"\n", flag.c_str(), value.c_str());
    return 3;
}

IGridView* g_list = nullptr;

// Serves the thread's messages until `done` holds; the list sees them first (its importance
// chooser ends with Enter and Escape), as in the program's loop.
void ServeUntil(const std::function<bool()>& done) {
    MSG msg;
    while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (g_list && g_list->PreTranslateMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Pump() {
    MSG msg;
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

int main(int argc, char** argv) {
    (void)Out();
    std::string user, unit, folder, recordsFile, config, listName = "LiteratureList", snap;
    int width = 900, height = 500, listFlag = 0;
    bool dumpRows = false, dumpColumns = false, stay = false;
    std::vector<std::pair<std::string, std::string>> steps;  // flag, value, in order
    static const char* const kSteps[] = {"--sort",  "--filter", "--select", "--focus", "--remove",
                                         "--show-column", "--width", "--cell", "--find"};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        bool step = false;
        for (const char* s : kSteps)
            if (a == s) step = true;
        if (step && more) steps.emplace_back(a, argv[++i]);
        else if (a == "--invert") steps.emplace_back(a, "");
        else if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--folder" && more) folder = argv[++i];
        else if (a == "--records" && more) recordsFile = argv[++i];
        else if (a == "--config" && more) config = argv[++i];
        else if (a == "--list" && more) listName = argv[++i];
        else if (a == "--snap" && more) snap = argv[++i];
        else if (a == "--list-flag" && more) {
            if (!ToInt(argv[++i], listFlag)) return Malformed(a, argv[i]);
        }
        else if (a == "--size" && more) {
            const auto wh = Split(argv[++i], 'x');
            if (wh.size() != 2 || !ToInt(wh[0], width) || !ToInt(wh[1], height) || width < 50 || height < 50 ||
                width > 8000 || height > 8000)
                return Malformed(a, argv[i]);
        } else if (a == "--dump-rows") dumpRows = true;
        else if (a == "--dump-columns") dumpColumns = true;
        else if (a == "--events") g_events = true;
        else if (a == "--stay") stay = true;
        else return Usage();
    }
    const bool server = !unit.empty();
    if (server == !recordsFile.empty() || (server && user.empty())) return Usage();
    // Every flag's value is checked before anything is shown.
    for (const auto& [flag, value] : steps) {
        const auto parts = Split(value, ':');
        int n = 0, m = 0;
        bool ok = true;
        if (flag == "--sort") ok = parts.size() == 2 && ToInt(parts[0], n) && (parts[1] == "asc" || parts[1] == "desc");
        else if (flag == "--filter") ok = parts.size() >= 1 && ToInt(parts[0], n) && value.find(':') != std::string::npos;
        else if (flag == "--show-column") ok = parts.size() == 2 && ToInt(parts[0], n) && (parts[1] == "0" || parts[1] == "1");
        else if (flag == "--width") ok = parts.size() == 2 && ToInt(parts[0], n) && ToInt(parts[1], m) && m >= 0;
        else if (flag == "--cell") ok = parts.size() == 3 && ToInt(parts[0], n) && ToInt(parts[1], m);
        else if (flag == "--find") ok = parts.size() == 2 && ToInt(parts[0], n);
        else if (flag == "--select" || flag == "--remove" || flag == "--focus") ok = !value.empty();
        if (!ok) return Malformed(flag, value);
    }
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    if (!server) {
        std::string why;
        if (!ReadRecords(recordsFile, records, why)) {
            std::fprintf(stderr, "host-gridview-list: %s: %s\n", recordsFile.c_str(), why.c_str());
            return 3;
        }
    }

    ISwitchboard::Initialize(-1);
    auto finish = [&](int code) {
        ISwitchboard::Uninitialize();
        return code;
    };
    if (server) {
        SetSyncroName(W(user));
        ZySysUser::Instance().SetUser(W(user));
        if (const int r = ISwitchboard::Instance().TestConnect(); r != 0) {
            std::fprintf(stderr, "host-gridview-list: the data server cannot be reached (%s)\n",
                         U(ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(r))).c_str());
            return finish(4);
        }
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TopProc;
    wc.lpszClassName = L"GridViewListHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    WNDCLASSEXW nc{};
    nc.cbSize = sizeof nc;
    nc.lpfnWndProc = NotifyProc;
    nc.lpszClassName = L"GridViewListDrops";
    RegisterClassExW(&nc);
    HWND top = CreateWindowExW(0, wc.lpszClassName, L"文献列表", WS_POPUP | WS_CLIPCHILDREN, 40, 40, width, height,
                               nullptr, nullptr, nullptr, nullptr);
    HWND drops = CreateWindowExW(0, nc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    std::shared_ptr<IGridView> list = IGridView::NewObj();
    if (!config.empty()) GridViewUseColumnFile(list.get(), W(config));
    list->EnableToolTips(TRUE);
    HWND listWnd = list->Create(top, W(listName));
    if (!listWnd) {
        std::fprintf(stderr, "host-gridview-list: the list cannot be made\n");
        return finish(4);
    }
    MoveWindow(listWnd, 0, 0, width, height, FALSE);
    ShowWindow(listWnd, SW_SHOW);
    GridViewSetNotifyWnd(list.get(), drops);
    list->SetListFlag(listFlag);
    IGridView* grid = list.get();
    g_list = grid;
    list->SetNotifyCallback([&](std::wstring key, EListCtrlNotify kind, unsigned a, int b) {
        if (g_events) std::fprintf(Out(), "%d\t%s\t%u\t%d\n", static_cast<int>(kind), U(key).c_str(), a, b);
        if (kind == eListNotifyEdited && server) {
            // Stored as the main program stores an edit: the fields that differ.
            ISwitchboard& sb = ISwitchboard::Instance();
            std::shared_ptr<SLiteratureInfo> info;
            std::shared_ptr<SLiteratureRelate> relate;
            if (sb.GetLiteratureInfo(info, W(unit), W(user), key, -1, -1) == 0 && info &&
                sb.GetLiteratureAppendix(relate, W(unit), W(user), key, -1) == 0 && relate &&
                grid->GetItemRecord(info, relate, key)) {
                if (info->nMask != 0 || info->nMask2 != 0) sb.UpdateLiteratureInfo(info, W(unit), W(user), W(folder));
                if (relate->nMask != 0) sb.UpdateLiteratureAppendix(relate, W(unit), W(user), W(folder), 1);
            }
        }
        return 0;
    });
    list->SetUsageCallback([](int code, const std::wstring& text) {
        if (g_events) std::fprintf(Out(), "usage\t%d\t%s\n", code, OneLine(text).c_str());
    });
    if (server) {
        if (list->SetLiteratureList(W(unit), W(folder)) != 1) {
            std::fprintf(stderr, "host-gridview-list: the folder cannot be read\n");
            list.reset();
            return finish(4);
        }
    } else {
        GridViewLoadRecords(grid, records);
    }
    // The flags act before the window is shown: a VEMO_UI_SCRIPT starts when it is.
    for (const auto& [flag, value] : steps) {
        const auto parts = Split(value, ':');
        if (flag == "--sort") {
            const int id = std::atoi(parts[0].c_str());
            const int want = parts[1] == "asc" ? 1 : 0;
            POINT at{};
            for (int clicks = 0; clicks < 3 && GridViewHeaderPoint(grid, id, &at); ++clicks) {
                int sorted = 0, ascending = 1;
                GridViewSortState(grid, &sorted, &ascending);
                if (sorted == id && ascending == want) break;
                SendMessageW(listWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                SendMessageW(listWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            }
        } else if (flag == "--filter") {
            list->RefreshList(std::atoi(parts[0].c_str()), 0, W(value.substr(value.find(':') + 1)), W(unit), W(folder));
        } else if (flag == "--select" || flag == "--remove") {
            std::set<std::wstring> keys;
            for (const auto& k : Split(value, ','))
                if (!k.empty()) keys.insert(W(k));
            if (flag == "--select") list->SelectItems(W(unit), keys);
            else list->RemoveItems({{W(unit), keys}});
        } else if (flag == "--focus") {
            list->FocusItem(W(unit), FALSE, W(value));
        } else if (flag == "--invert") {
            list->InvertSelection();
        } else if (flag == "--show-column") {
            const int id = std::atoi(parts[0].c_str());
            for (const auto& c : GridViewColumns(grid))
                if (c.columnId == id && c.shown != (parts[1] == "1"))
                    SendMessageW(listWnd, WM_COMMAND, static_cast<WPARAM>(GridViewColumnCommand(grid, id)), 0);
        } else if (flag == "--width") {
            GridViewSetColumnWidth(grid, std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()));
        } else if (flag == "--cell") {
            std::wstring text;
            const int r = list->GetCellText(text, std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), W(parts[2]));
            std::fprintf(Out(), "cell\t%d\t%s\n", r, OneLine(text).c_str());
        } else if (flag == "--find") {
            std::fprintf(Out(), "find\t%d\n", list->FindRow(std::atoi(parts[0].c_str()), W(parts[1])));
        }
        Pump();
    }
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);

    if (std::getenv("VEMO_UI_SCRIPT")) {
        bool ended = false;
        vemo::platform::window::SetUiScriptEndHandler([&](bool) {
            ended = true;
            PostMessageW(top, WM_NULL, 0, 0);
        });
        ServeUntil([&] { return ended || !IsWindow(top); });
    }
    Pump();
    if (IsWindow(top)) RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (dumpRows)
        for (int r = 0; r < list->GetItemCount(); ++r) {
            const auto texts = GridViewRowTexts(grid, r);
            std::string line = texts.empty() ? std::string() : U(texts[0]);
            line += GridViewRowSelected(grid, r) ? "\t1" : "\t0";
            for (size_t i = 1; i < texts.size(); ++i) line += "\t" + OneLine(texts[i]);
            std::fprintf(Out(), "%s\n", line.c_str());
        }
    if (dumpColumns)
        for (const auto& c : GridViewColumns(grid))
            std::fprintf(Out(), "%d\t%s\t%d\t%d\n", c.columnId, OneLine(c.caption).c_str(), c.shown ? 1 : 0, c.width);
    int status = 0;
    if (!snap.empty() && IsWindow(top) && !vemo::platform::gdi::SaveWindowSurfacePng(top, W(snap))) status = 3;
    std::fflush(Out());
    if (stay && IsWindow(top)) {
        g_quitOnClose = true;
        ServeUntil([&] { return !IsWindow(top); });
    }
    // The list goes first: its window's end writes the column widths.
    g_list = nullptr;
    if (IsWindow(listWnd)) DestroyWindow(listWnd);
    list.reset();
    if (IsWindow(top)) DestroyWindow(top);
    DestroyWindow(drops);
    return finish(status);
}
