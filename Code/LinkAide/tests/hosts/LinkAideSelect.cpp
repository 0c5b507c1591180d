// host-linkaide-select: the literature chooser's test host.
//   host-linkaide-select [--user NAME] [--title TEXT] [--max N] [--owner HWND] [--snap FILE.png]
//                   [--snap-loading FILE.png]
//     runs ILinkAide::SelectLiterature and prints the result code, then one JSON line per
//     chosen record ({"vun", "path", "literature_id", "title"}); --snap writes the dialog once
//     loaded, --snap-loading while its picture plays (the loading waits for it).
//   host-linkaide-select [--user NAME] --all
//     prints GetAllLiterature the same way (the code 0 first).
//   host-linkaide-select --scene treelist [--rows N] [--snap FILE.png]
//   host-linkaide-select --scene picture FILE [--snap FILE.png] [--frames-log FILE] [--frames N]
//     the chooser's controls shown alone (TreeListScene.h, PictureScene.h).
// Exit 0; 2 on a command line it cannot read.

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Code/LinkAide/PictureScene.h"
#include "Code/LinkAide/SelectDlg.h"
#include "Code/LinkAide/TreeListScene.h"
#include "Common/Console/ResultOutput.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: host-linkaide-select [--user NAME] [--title TEXT] [--max N] [--owner HWND] [--snap FILE.png] "
                 "[--snap-loading FILE.png]\n"
                 "       host-linkaide-select [--user NAME] --all\n"
                 "       host-linkaide-select --scene treelist [--rows N] [--snap FILE.png]\n"
                 "       host-linkaide-select --scene picture FILE [--snap FILE.png] [--frames-log FILE] [--frames N]\n");
    return 2;
}

// The whole argument must be a decimal number: "12" is read, while "" and "12x" are refused. out
// is overwritten even when the answer is false.
bool ToLong(const char* s, long& out) {
    char* end = nullptr;
    out = std::strtol(s, &end, 10);
    return end && end != s && !*end;
}

void PrintList(int code, const LiteratureStructList& list) {
    FILE* out = vemo::console::ResultOutput();
    std::fprintf(out, "%d\n", code);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    for (const auto& e : list) {
        Json::Value v;
        v["vun"] = vemo::text::WideToUtf8(e->sVunGuid);
        v["path"] = vemo::text::WideToUtf8(e->sFolderPath);
        // A record without its literature still prints both keys, with empty texts, so the lines
        // keep one shape.
        v["literature_id"] = e->spLiterature ? vemo::text::WideToUtf8(e->spLiterature->sLiterGuid) : "";
        v["title"] = e->spLiterature ? vemo::text::WideToUtf8(e->spLiterature->sTitle) : "";
        std::fprintf(out, "%s\n", Json::writeString(builder, v).c_str());
    }
    std::fflush(out);
}

// The picture of a window and its children as shown now.
void Snap(HWND window, const std::string& file) {
    // RDW_UPDATENOW paints before the call returns; without it the saved surface could still hold
    // what was drawn earlier.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    vemo::platform::gdi::SaveWindowSurfacePng(window, vemo::text::Utf8ToWide(file));
}

// These two are globals because a timer procedure and the captureless hooks have no other way to
// reach them.
std::string g_snapLoading;
HANDLE g_loadingShown = nullptr;

// Windows timers repeat, so the timer is killed first to make this a single shot. The event is set
// after the picture is written, which is what lets the waiting load go on.
void CALLBACK SnapLoading(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    Snap(window, g_snapLoading);
    SetEvent(g_loadingShown);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene, user, title, snap;
    long maxCount = 0, owner = 0;
    bool all = false;
    PictureSceneOptions picture;
    TreeListSceneOptions treelist;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value matches only if another argument follows. A trailing
        // "--max" therefore falls through to the last branch and ends in the usage text.
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--scene") && more) {
            scene = argv[++i];
            if (scene == "picture") {
                if (i + 1 >= argc) return Usage();
                picture.file = argv[++i];
            }
        } else if (!std::strcmp(argv[i], "--snap") && more) {
            // The name goes to both scenes and to the dialog, since --scene may come later on the
            // command line.
            picture.snap = treelist.snap = snap = argv[++i];
        } else if (!std::strcmp(argv[i], "--snap-loading") && more) {
            g_snapLoading = argv[++i];
        } else if (!std::strcmp(argv[i], "--rows") && more) {
            if (!ToLong(argv[++i], treelist.rows) || treelist.rows < 0) return Usage();
        } else if (!std::strcmp(argv[i], "--frames-log") && more) {
            picture.framesLog = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && more) {
            if (!ToLong(argv[++i], picture.frames) || picture.frames < 0) return Usage();
        } else if (!std::strcmp(argv[i], "--user") && more) {
            user = argv[++i];
        } else if (!std::strcmp(argv[i], "--title") && more) {
            title = argv[++i];
        } else if (!std::strcmp(argv[i], "--max") && more) {
            if (!ToLong(argv[++i], maxCount)) return Usage();
        } else if (!std::strcmp(argv[i], "--owner") && more) {
            if (!ToLong(argv[++i], owner) || owner < 0) return Usage();
        } else if (!std::strcmp(argv[i], "--all")) {
            all = true;
        } else {
            return Usage();
        }
    }
    // The scenes return here, before a user is set or an ILinkAide is created.
    if (scene == "treelist") return RunTreeListScene(treelist);
    if (scene == "picture") return RunPictureScene(picture);
    if (!scene.empty()) return Usage();

    vemo::console::ResultOutput();
    if (!user.empty()) {
        // The user is set in both places before NewObj, so the object is created with the name
        // already known.
        SetSyncroName(vemo::text::Utf8ToWide(user));
        ZySysUser::Instance().SetUser(vemo::text::Utf8ToWide(user));
    }
    int status = 0;
    {
        std::shared_ptr<ILinkAide> aide = ILinkAide::NewObj();
        LiteratureStructList list;
        if (all) {
            aide->GetAllLiterature(list);
            PrintList(0, list);
        } else {
            linkaide::CSelectDlg::Hooks hooks;
            if (!g_snapLoading.empty()) {
                // Manual reset: once the picture has been taken, later waits on the event pass at
                // once.
                g_loadingShown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                // The timer's messages reach the dialog's own thread, 300 ms after the start. The
                // wait in beforeLoad has no time limit, so that hook has to run on another thread;
                // on the dialog's thread it would hold up the very timer it waits for.
                hooks.started = [](linkaide::CSelectDlg& dlg) { SetTimer(dlg.m_hWnd, 1, 300, SnapLoading); };
                hooks.beforeLoad = [] { WaitForSingleObject(g_loadingShown, INFINITE); };
            }
            if (!snap.empty()) hooks.loaded = [snap](linkaide::CSelectDlg& dlg) { Snap(dlg.m_hWnd, snap); };
            // The hooks belong to the class, not to one dialog, so they must be in place before
            // SelectLiterature opens it.
            linkaide::CSelectDlg::SetHooks(hooks);
            // Without --owner this is a null handle, so the dialog gets no parent.
            const HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(owner));
            const int code = aide->SelectLiterature(list, parent, vemo::text::Utf8ToWide(title), static_cast<int>(maxCount));
            PrintList(code, list);
            // The hooks are taken away before the event is closed, because beforeLoad waits on
            // that handle.
            linkaide::CSelectDlg::SetHooks({});
            if (g_loadingShown) CloseHandle(g_loadingShown);
        }
    }
    return status;
}
