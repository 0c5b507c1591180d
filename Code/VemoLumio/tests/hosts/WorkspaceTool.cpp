// host-vemolumio-workspace: the workspace's clipboard, recycle-bin and restore operations against the
// running data server, as the program runs them, for tests and by hand.
//
//   host-vemolumio-workspace --user NAME [--window] VERB ... [+ VERB ...]
//     copy|cut --unit GUID [--folder GUID] ITEM...  entries on the clipboard (a record's source
//                                                   folder: --folder, else its first folder)
//     paste --unit GUID --folder GUID [--list] [--on-clash merge|rename|cancel]
//                                                   the clipboard into the folder (--list: as
//                                                   the literature list does, records only);
//                                                   without --on-clash a name clash shows 900110
//     clipboard                                     prints the clipboard's XML
//     recycle --unit GUID [--folder GUID] ITEM...   records out of the folder (without --folder:
//                                                   out of every folder of the unit holding
//                                                   them, its top included), folders, into the bin
//     restore --unit GUID ITEM...|--all             bin items back (--all: every unit's bin)
//     delete --unit GUID ITEM...                    bin items deleted for good
//     empty-bin [--delete-files]                    every unit's bin for good ("DelFileSet" = 1)
//     unit-bin restore|delete|empty [GUID...]       units of the unit bin (none given: all of them)
//     tip TEXT                                      the delete question; prints its result
//     hold CODE                                     the progress window of operation CODE at
//                                                   (40%, 2 items) until its cancel button
//     progress OP --unit GUID [--folder GUID] [--kind K] [--items N] [--cancel-after K]
//              [--fail I,...]                       operation OP of the progress window (1 the
//                                                   folder's first N records into the bin, node
//                                                   kind K; 2 and 4 the unit bin's first N
//                                                   entries deleted or restored; 3 every unit's
//                                                   bin restored; 12 the unit bin's first N
//                                                   units deleted); --cancel-after presses the
//                                                   cancel button once report K is shown,
//                                                   --fail replaces the items at those indexes
//                                                   (from 0) by keys the server does not hold.
//                                                   Prints "progress PERCENT COUNT TEXT" per
//                                                   report shown, "message TEXT" per message
//                                                   box, "load GUID" per unit handed to the
//                                                   frame (questions answered yes), then
//                                                   "result N"; an unknown OP
//                                                   prints "result -1" and shows nothing
//     login                                         the re-login of the remembered account in
//                                                   the progress window: "progress ..." lines,
//                                                   then "flags=0xNN" and the result record
//                                                   ("record SUCCESS CODE VALUE MESSAGE")
// ITEM is "record:GUID" or "folder:GUID". Verbs joined by "+" run one after the other in this
// process (the clipboard of a process without a display is its own). Output (UTF-8): one line per item, "ok ITEM" or
// "fail ITEM <code> <text>", then "done <n> failed <m>". Exit 0 when all succeeded, 1 when some
// failed, 2 on usage errors or when the data server cannot be reached.
//
// --window runs the operation in the progress window (and shows its closing message), as the
// program's commands do; without it the operation runs on this thread with no window.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/DelFileTip.h"
#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/RecycleOperations.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Console/ResultOutput.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"


namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
FILE* g_out = stdout;

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: host-vemolumio-workspace --user NAME [--window] VERB ... [+ VERB ...]\n"
    "  copy|cut --unit GUID [--folder GUID] ITEM...\n"
    "  paste --unit GUID --folder GUID [--list] [--on-clash merge|rename|cancel]\n"
    "  clipboard\n"
    "  recycle --unit GUID [--folder GUID] ITEM...\n"
    "  restore --unit GUID ITEM...|--all\n"
    "  delete --unit GUID ITEM...\n"
    "  empty-bin [--delete-files]\n"
    "  unit-bin restore|delete|empty [GUID...]\n"
    "  tip TEXT\n"
    "  hold CODE\n"
    "  progress OP --unit GUID [--folder GUID] [--kind K] [--items N] [--cancel-after K] [--fail I,...]\n"
    "  login\n"
    "ITEM: record:GUID, folder:GUID or a bin item's key\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

struct SItem {
    std::string text;  // as given
    bool folder = false;
    std::wstring guid;
};

bool ParseItem(const std::string& text, SItem& item) {
    item.text = text;
    if (text.rfind("record:", 0) == 0) item.guid = W(text.substr(7));
    else if (text.rfind("folder:", 0) == 0) item.folder = true, item.guid = W(text.substr(7));
    else return false;
    return !item.guid.empty();
}

// Prints the outcome's lines, naming the items as given where the caller mapped them.
int Print(const SBatchOutcome& out, const std::map<std::wstring, std::string>& names) {
    auto nameOf = [&](const std::wstring& key) {
        const auto it = names.find(key);
        return it != names.end() ? it->second : U(key);
    };
    for (const auto& s : out.succeeded) std::fprintf(g_out, "ok %s\n", nameOf(s).c_str());
    for (const auto& f : out.failures)
        std::fprintf(g_out, "fail %s 0x%08X %s\n", nameOf(f.item).c_str(), static_cast<unsigned>(f.code), U(f.text).c_str());
    if (out.stopped) std::fprintf(g_out, "stopped\n");
    std::fprintf(g_out, "done %d failed %d\n", out.done, static_cast<int>(out.failures.size()));
    return out.failures.empty() ? 0 : 1;
}

// The bin key of a record (its link key in the unit's bin) or a folder (its GUID).
std::wstring BinKey(ISwitchboard& sb, const std::wstring& user, const std::wstring& unit, const SItem& item) {
    if (item.folder) return item.guid;
    RecordList<STrash> bin;
    if (sb.GetMultiRecycleInfo(bin, unit, user, -1) == 0)
        for (const auto& t : bin)
            if (t && t->nType == 1 && t->sLiterGuid == item.guid) return t->sCategoryLiteraGuid;
    return item.guid;  // unknown: the data server says why
}

// The progress window running a batch operation it has no entry for; its outcome kept.
class CHostProgress : public CProgressDlg {
public:
    void RunBody(int code, const std::function<SBatchOutcome(const SBatchContext&)>& body) {
        SetCode(code);
        SetBody([this, body] { m_result = body(Context()); });
        Run(nullptr);
    }
    const SBatchOutcome& Outcome() const { return m_result; }

private:
    SBatchOutcome m_result;
};

// The progress window held at one report until the user cancels: for looking at it.
class CHeldProgress : public CProgressDlg {
public:
    int RunHeld(int code) {
        SetCode(code);
        SetBody([this] {
            const SBatchContext ctx = Context();
            ctx.progress(40, 2);
            while (ctx.Running()) Sleep(5);
        });
        return Run(nullptr);
    }
};

// The progress window of the progress verb: the cancel button pressed once report K is shown.
class CScriptedProgress : public CProgressDlg {
public:
    explicit CScriptedProgress(int cancelAfter) : m_cancelAfter(cancelAfter) {
        if (cancelAfter > 0)
            SetProgressObserver([this](HWND, int, int) {
                if (++m_reports != m_cancelAfter) return false;
                PostCancel();
                return true;  // held until the button's press reaches the window
            });
    }
    ~CScriptedProgress() override { SetProgressObserver({}); }

private:
    int m_cancelAfter;
    std::atomic<int> m_reports{0};
};

std::string OneLine(const std::wstring& text) {
    std::string out;
    for (char c : U(text)) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

void PrintReports(const CProgressDlg& dlg) {
    for (const auto& r : dlg.ShownReports())
        std::fprintf(g_out, "progress %d %d %s\n", r.percent, r.count, OneLine(r.text).c_str());
}

// The stand-in main frame of the progress verb: units handed to it to be loaded.
LRESULT CALLBACK LoadFrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_USER_LOAD_VUN_TEXT) return DefWindowProcW(h, m, w, l);
    BSTR text = reinterpret_cast<BSTR>(w);
    std::fprintf(g_out, "load %s\n", U(text ? text : L"").c_str());
    SysFreeString(text);
    return 0;
}

}  // namespace

int RunVerb(const std::string& user, bool window, const std::vector<std::string>& args);

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::string user;
    bool window = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--user" && i + 1 < argc) user = argv[++i];
        else if (a == "--window") window = true;
        else break;
    }
    if (user.empty() || i >= argc) return Usage();
    std::vector<std::vector<std::string>> verbs(1);
    for (; i < argc; ++i) {
        if (std::string(argv[i]) == "+") verbs.emplace_back();
        else verbs.back().push_back(argv[i]);
    }
    for (const auto& v : verbs)
        if (v.empty()) return Usage();

    // What the middle layer prints goes to standard error: standard output is the report alone.
    g_out = vemo::console::ResultOutput();
    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    ISwitchboard::Initialize(-1);
    int status = 0;
    for (const auto& v : verbs) {
        const int rc = RunVerb(user, window, v);
        status = std::max(status, rc);
        if (rc == 2) break;
    }
    std::fflush(g_out);
    ISwitchboard::Uninitialize();
    _Module.RemoveMessageLoop();
    return status;
}

int RunVerb(const std::string& user, bool window, const std::vector<std::string>& args) {
    const std::string verb = args[0];
    std::string unit, folder, onClash, failAt;
    bool all = false, deleteFiles = false, asList = false;
    int itemCount = -1, cancelAfter = 0, nodeKind = 3;  // a folder
    std::vector<std::string> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--unit" && i + 1 < args.size()) unit = args[++i];
        else if (a == "--folder" && i + 1 < args.size()) folder = args[++i];
        else if (a == "--on-clash" && i + 1 < args.size()) onClash = args[++i];
        else if (a == "--items" && i + 1 < args.size()) itemCount = std::atoi(args[++i].c_str());
        else if (a == "--cancel-after" && i + 1 < args.size()) cancelAfter = std::atoi(args[++i].c_str());
        else if (a == "--fail" && i + 1 < args.size()) failAt = args[++i];
        else if (a == "--kind" && i + 1 < args.size()) nodeKind = std::atoi(args[++i].c_str());
        else if (a == "--all") all = true;
        else if (a == "--list") asList = true;
        else if (a == "--delete-files") deleteFiles = true;
        else if (a.rfind("--", 0) == 0) return Usage();
        else rest.push_back(a);
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    auto finish = [](int code) { return code; };
    if (verb == "tip") {
        if (rest.size() != 1) return finish(Usage());
        CDelFileTip tip;
        tip.SetText(W(rest[0]));
        tip.CreateDelFileWindow();
        // What is stored after the answer, as another process reads it.
        std::fprintf(g_out, "result %d DelFileSet %s DelFileTip %s\n", tip.GetResult(),
                     U(RegReadAppString(kDeleteFileSection, L"DelFileSet", L"missing")).c_str(),
                     U(RegReadAppString(kDeleteFileSection, L"DelFileTip", L"missing")).c_str());
        return finish(0);
    }
    if (verb == "hold") {
        if (rest.size() != 1) return finish(Usage());
        CHeldProgress held;
        held.RunHeld(std::atoi(rest[0].c_str()));
        std::fprintf(g_out, "closed\n");
        return finish(0);
    }
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-workspace: the data server cannot be reached\n");
        return finish(2);
    }
    const std::wstring wUser = W(user), wUnit = W(unit), wFolder = W(folder.empty() ? unit : folder);
    if (verb == "login") {
        // The remembered account is the one signed in again; the data server learns who it is.
        INetCourier::Initialize();
        CProgressDlg login;
        SWebApiResult record;
        const int flags = login.Login(eProgressLogin, nullptr, &record);
        INetCourier::Uninitialize();
        PrintReports(login);
        std::fprintf(g_out, "flags=0x%02X\nrecord %d %d %d %s\n", static_cast<unsigned>(flags), record.nIsSuccess,
                     record.nErrorCode, record.nResultValue, OneLine(record.sErrorMessage).c_str());
        return finish(0);
    }
    demohost::SignIn(wUser);
    if (verb == "progress") {
        if (rest.size() != 1) return finish(Usage());
        const int op = std::atoi(rest[0].c_str());
        std::set<size_t> failing;
        for (size_t at = 0; !failAt.empty() && at != std::string::npos;) {
            const size_t comma = failAt.find(',', at);
            failing.insert(static_cast<size_t>(std::atoi(failAt.substr(at, comma - at).c_str())));
            at = comma == std::string::npos ? comma : comma + 1;
        }
        // The items: keys the operation works on, in order, the failing ones replaced.
        std::vector<std::wstring> keys;
        if (op == eProgressDeleteToRecycleBin) {
            RecordList<SLiteratureListInfo> rows;
            sb.GetLiteratureListInfo(rows, wUnit, wUser, wFolder);
            for (const auto& r : rows)
                if (r) keys.push_back(r->sLiterGuid);
        } else if (op == eProgressDeleteFromRecycleBin || op == eProgressRestoreLiterature) {
            RecordList<STrash> bin;
            sb.GetMultiRecycleInfo(bin, wUnit, wUser, -1);
            for (const auto& t : bin)
                if (t) keys.push_back(t->nType == 1 ? t->sCategoryLiteraGuid : t->sCategoryGuid);
        } else if (op == eProgressDeleteRecycledVuns) {
            keys = RecycledUnitGuids(sb, wUser);
        }
        if (itemCount >= 0 && keys.size() > static_cast<size_t>(itemCount)) keys.resize(static_cast<size_t>(itemCount));
        for (size_t k : failing)
            if (k < keys.size()) keys[k] = L"00000000000000000000000000000000";
        GridKeyMap selection;
        for (const auto& key : keys) selection[op == eProgressDeleteRecycledVuns ? L"" : wUnit].insert(key);
        const int count = static_cast<int>(keys.size());
        // Questions are answered yes.
        vemo::platform::window::SetMessageBoxResponder([](HWND, const std::wstring& text, const std::wstring&, UINT type) {
            std::fprintf(g_out, "message %s\n", OneLine(text).c_str());
            return (type & 0xF) == MB_YESNO || (type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
        });
        WNDCLASSEXW fc{};
        fc.cbSize = sizeof fc;
        fc.lpfnWndProc = LoadFrameProc;
        fc.lpszClassName = L"VemoLumioWorkspaceFrame";
        RegisterClassExW(&fc);
        HWND frame = CreateWindowExW(0, fc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        CGlobalRes::Instance().SetMainWnd(frame);
        int result = -1;
        {
            CScriptedProgress run(cancelAfter);
            switch (op) {
                case eProgressDeleteToRecycleBin:
                    result = run.DeleteToRecycleBin(op, selection, count, nodeKind, wFolder, nullptr);
                    break;
                case eProgressDeleteFromRecycleBin:
                    result = run.DeleteFromRecycleBin(op, selection, count, nullptr);
                    break;
                case eProgressRestoreLiterature:
                    result = run.RestoreLiterature(op, selection, count, nullptr);
                    break;
                case eProgressRestoreAllLiterature:
                    result = run.RestoreAllLiterature(op, nullptr);
                    break;
                case eProgressDeleteRecycledVuns:
                    result = run.DeleteRecycledVuns(op, selection, count, nullptr);
                    break;
                default:
                    if (!CProgressDlg::KnownOperation(op)) result = -1;
                    else return finish(Usage());
                    break;
            }
            PrintReports(run);
            // What is handed to the frame arrives before the result.
            for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&m);
            if (op == eProgressRestoreAllLiterature && !run.ReactivatedUnits().empty()) std::fprintf(g_out, "kept\n");
        }
        vemo::platform::window::SetMessageBoxResponder({});
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(frame);
        std::fprintf(g_out, "result %d\n", result);
        return finish(result < 0 ? 1 : 0);
    }
    const SBatchContext ctx = SBatchContext::Current({}, nullptr);
    std::vector<SItem> items;
    for (const auto& r : rest) {
        SItem item;
        if (verb != "unit-bin" && !ParseItem(r, item)) return finish(Usage());
        items.push_back(item);
    }
    std::map<std::wstring, std::string> names;
    CProgressDlg dlg;

    if (verb == "clipboard") {
        ClipBrdItems entries;
        if (!ReadClipboardItems(nullptr, entries)) {
            std::fprintf(g_out, "no clipboard data\n");
            return finish(1);
        }
        std::fprintf(g_out, "%s\n", U(BuildClipboardXml(entries)).c_str());
        return finish(0);
    }
    if (verb == "copy" || verb == "cut") {
        if (unit.empty() || items.empty()) return finish(Usage());
        ClipBrdItems entries;
        SBatchOutcome out;
        for (const SItem& item : items) {
            auto e = std::make_shared<SClipBrdData>();
            e->sLiterGuid = item.guid;
            e->sVunGuid = wUnit;
            e->nType = item.folder ? 3 : 4;
            e->bCut = verb == "cut" ? 1 : 0;
            names[item.guid] = item.text;
            if (item.folder) {
                std::shared_ptr<SLiteratureFolder> f;
                if (const int rc = sb.GetCategoryInfo(f, wUnit, wUser, item.guid, -1); rc != 0 || !f) {
                    out.failures.push_back({item.guid, L"", rc, sb.GetErrorText(static_cast<uint32_t>(rc))});
                    continue;
                }
                e->sFolderGuid = f->sParentGuid;
            } else if (!folder.empty()) {
                e->sFolderGuid = wFolder;
            } else {
                std::vector<std::wstring> folders;
                const int rc = sb.GetVunAllContainedCategory(folders, wUnit, wUser, item.guid, 0);
                if (rc != 0 || folders.empty()) {
                    out.failures.push_back({item.guid, L"", rc, rc ? sb.GetErrorText(static_cast<uint32_t>(rc)) : L"不在任何文献夹中"});
                    continue;
                }
                e->sFolderGuid = folders.front();
            }
            entries.push_back(e);
            out.succeeded.push_back(item.guid);
            ++out.done;
        }
        if (!CopyLiteratureToClipboard(nullptr, entries)) {
            std::fprintf(stderr, "host-vemolumio-workspace: the clipboard cannot be written\n");
            return finish(1);
        }
        return finish(Print(out, names));
    }
    if (verb == "paste") {
        if (unit.empty() || folder.empty()) return finish(Usage());
        ClipBrdItems entries;
        if (!ReadClipboardItems(nullptr, entries)) {
            std::fprintf(g_out, "no clipboard data\n");
            return finish(1);
        }
        for (const auto& e : entries)
            if (e) names[e->sLiterGuid] = (e->nType == 3 ? "folder:" : "record:") + U(e->sLiterGuid);
        SPasteResult result;
        if (window) {
            if (asList) dlg.PasteToList(eProgressPasteToList, entries, nullptr, wUnit, wFolder, nullptr);
            else dlg.PasteToTree(eProgressPasteToTree, entries, wFolder, wUnit, nullptr);
            result = dlg.PasteOutcome();
        } else {
            const ClashFn clash = [&](const std::wstring& name) {
                if (onClash == "merge") return kClashMerge;
                if (onClash == "rename") return kClashRename;
                if (onClash == "cancel") return 0;
                return CProgressDlg::AskNameClash(nullptr, name);
            };
            result = asList ? PasteLiterature(ctx, entries, wUnit, wFolder) : PasteItems(ctx, entries, wUnit, wFolder, clash);
            if (result.left.size() != entries.size()) CopyLiteratureToClipboard(nullptr, result.left);
        }
        return finish(Print(result.outcome, names));
    }

    if (verb == "recycle") {
        if (unit.empty() || items.empty()) return finish(Usage());
        SBatchOutcome total;
        for (const SItem& item : items) {
            names[item.guid] = item.text;
            SBatchOutcome one;
            // A record without --folder leaves every folder of the unit that holds it.
            const bool fromUnit = !item.folder && folder.empty();
            if (window && fromUnit) {
                CHostProgress unitDelete;
                unitDelete.RunBody(eProgressDeleteToRecycleBin, [&](const SBatchContext& c) {
                    return DeleteLiteratureFromUnit(c, wUnit, item.guid);
                });
                one = unitDelete.Outcome();
            } else if (window) {
                if (item.folder) dlg.DeleteFolder(eProgressDeleteFolder, wUnit, item.guid, nullptr);
                else dlg.DeleteLiterature(eProgressDeleteLiterature, wUnit, item.guid, wFolder, nullptr);
                one = dlg.Outcome();
            } else {
                one = item.folder ? DeleteFolderToRecycle(ctx, wUnit, item.guid)
                      : fromUnit  ? DeleteLiteratureFromUnit(ctx, wUnit, item.guid)
                                  : DeleteOneLiterature(ctx, wUnit, item.guid, wFolder);
            }
            total.done += one.done;
            total.succeeded.insert(total.succeeded.end(), one.succeeded.begin(), one.succeeded.end());
            total.failures.insert(total.failures.end(), one.failures.begin(), one.failures.end());
        }
        return finish(Print(total, names));
    }
    if (verb == "restore" || verb == "delete") {
        if (verb == "restore" && all) {
            const auto units = AllUnitGuids(sb, wUser);
            if (window) {
                dlg.RestoreAllLiterature(eProgressRestoreAllLiterature, units, nullptr);
                return finish(Print(dlg.Outcome(), names));
            }
            const auto out = RestoreAllLiterature(
                ctx, units,
                [](const std::wstring& q) {
                    std::fprintf(g_out, "ask %s\n", U(q).c_str());
                    return true;
                },
                {});
            // Without a frame the units that would be loaded again are printed.
            for (const auto& v : out.reactivated) std::fprintf(g_out, "load %s\n", U(v).c_str());
            return finish(Print(out, names));
        }
        if (unit.empty() || items.empty()) return finish(Usage());
        GridKeyMap selection;
        for (const SItem& item : items) {
            const std::wstring key = BinKey(sb, wUser, wUnit, item);
            names[key] = item.text;
            selection[wUnit].insert(key);
        }
        const int n = static_cast<int>(selection[wUnit].size());
        if (window) {
            if (verb == "restore") dlg.RestoreLiterature(eProgressRestoreLiterature, selection, n, nullptr);
            else dlg.DeleteFromRecycleBin(eProgressDeleteFromRecycleBin, selection, n, nullptr);
            return finish(Print(dlg.Outcome(), names));
        }
        return finish(Print(verb == "restore" ? RestoreSelected(ctx, selection) : DeleteSelectLiterature(ctx, selection),
                            names));
    }
    if (verb == "empty-bin") {
        if (deleteFiles) SetDeleteFileSetting(1);
        const auto units = AllUnitGuids(sb, wUser);
        if (window) {
            dlg.EmptyLiteratureRecycleBin(eProgressEmptyLiteratureBin, units, nullptr);
            return finish(Print(dlg.Outcome(), names));
        }
        return finish(Print(DeleteAllLiteratureFromRecycle(ctx, units), names));
    }
    if (verb == "unit-bin") {
        if (rest.empty()) return finish(Usage());
        const std::string what = rest[0];
        std::vector<std::wstring> units;
        for (size_t k = 1; k < rest.size(); ++k) units.push_back(W(rest[k]));
        if (units.empty()) units = RecycledUnitGuids(sb, wUser);
        GridKeyMap selection;
        for (const auto& u : units) selection[L""].insert(u);
        if (what == "restore") return finish(Print(RestoreAllVun(ctx, units), names));
        if (what == "delete") {
            if (window) {
                dlg.DeleteRecycledVuns(eProgressDeleteRecycledVuns, selection, static_cast<int>(units.size()), nullptr);
                return finish(Print(dlg.Outcome(), names));
            }
            return finish(Print(DeleteSelectVun(ctx, selection), names));
        }
        if (what == "empty") return finish(Print(DeleteAllVunFromRecycle(ctx, units), names));
        return finish(Usage());
    }
    return finish(Usage());
}
