// host-citeforge-dialog's note capture and label popups.

#include "Code/CiteForge/tests/hosts/NoteTool.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "Code/CiteForge/Dialogs/WndAddLabel.h"
#include "Code/CiteForge/Dialogs/WndLabelList.h"
#include "Code/CiteForge/Dialogs/WndSaveToNote.h"
#include "Common/Console/ResultOutput.h"
#include "Header/CiteForge/ISaveHtml.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

FILE* Out() { return vemo::console::ResultOutput(); }

std::string Shown(const std::wstring& text) {
    std::string out;
    for (char c : WideToUtf8(text)) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

bool FromHex(const std::wstring& hex, std::string& out) {
    auto digit = [](wchar_t c) {
        return c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
    };
    if (hex.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The bytes as the process's "HTML Format" clipboard data (a NUL after them, as copies have).
bool PutClipboardHtml(const std::string& bytes) {
    const UINT format = RegisterClipboardFormatW(L"HTML Format");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!block) return false;
    char* p = static_cast<char*>(GlobalLock(block));
    std::copy(bytes.begin(), bytes.end(), p);
    p[bytes.size()] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    const bool ok = SetClipboardData(format, block) != nullptr;
    CloseClipboard();
    return ok;
}

void PrintControl(const std::shared_ptr<Oru::ICtrlUnit>& c, const char* kind = "control") {
    if (!c) return;
    RECT r{};
    c->GetRect(&r, 1);
    std::fprintf(Out(), "%s %d %ld %ld %ld %ld %d %s\n", kind, c->GetID(), static_cast<long>(r.left), static_cast<long>(r.top),
                 static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top), c->IsVisible() ? 1 : 0,
                 Shown(c->GetText()).c_str());
}

void PrintWindow(int id, HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    std::fprintf(Out(), "window %d %ld %ld %ld %ld\n", id, static_cast<long>(r.left), static_cast<long>(r.top),
                 static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
}

std::shared_ptr<Oru::ICtrlUnit> Find(const std::shared_ptr<Oru::IUIWindow>& w, int id) {
    std::shared_ptr<Oru::ICtrlUnit> c;
    if (w) w->FindCtrl(c, id);
    return c;
}

// Each child of a container: "KIND ID X Y W H VISIBLE TEXT", with "check" items' state after
// the kind as "checkN".
void PrintChildren(const std::shared_ptr<Oru::ICtrlUnit>& box, const char* kind) {
    auto container = std::dynamic_pointer_cast<Oru::ICtrlContainer>(box);
    if (!container) return;
    for (int i = 0, n = container->GetChildCount(0); i < n; ++i) {
        std::shared_ptr<Oru::ICtrlUnit> child;
        container->GetChildAt(child, i);
        if (!child) continue;
        std::string k = kind;
        if (auto check = std::dynamic_pointer_cast<Oru::ICtrlCheckItem>(child)) k += std::to_string(check->GetCheck());
        PrintControl(child, k.c_str());
    }
}

void DumpAddLabel(citeforge::CWndAddLabel& popup) {
    const auto& w = popup.Window();
    PrintWindow(citeforge::CWndAddLabel::kWindowId, w->GetHWND());
    for (int id : {static_cast<int>(citeforge::CWndAddLabel::kButtons), static_cast<int>(citeforge::CWndAddLabel::kEdit),
                   static_cast<int>(citeforge::CWndAddLabel::kAdd)})
        PrintControl(Find(w, id));
    PrintChildren(Find(w, citeforge::CWndAddLabel::kButtons), "check");
}

void DumpLabelList(citeforge::CWndLabelList& popup) {
    const auto& w = popup.Window();
    PrintWindow(citeforge::CWndLabelList::kWindowId, w->GetHWND());
    PrintChildren(Find(w, citeforge::CWndLabelList::kList), "line");
}

void DumpSaveToNote(citeforge::CWndSaveToNote& note) {
    const auto& w = note.Window();
    PrintWindow(citeforge::CWndSaveToNote::kWindowId, w->GetHWND());
    for (int id : {900131, 900132, 900107, 9000082, 9000080, 800009, 9000081, 1, 2}) PrintControl(Find(w, id));
    if (auto combo = std::dynamic_pointer_cast<Oru::ICtrlComBox>(Find(w, 900107)))
        std::fprintf(Out(), "selected 900107 %d\n", combo->GetCurSel());
    PrintChildren(Find(w, citeforge::CWndSaveToNote::kLabelRow), "label");
    for (const auto& h : note.HiddenLabels()) std::fprintf(Out(), "hidden %s\n", Shown(h).c_str());
}

// At the script's end: the active skinned window dumped, written and ended as asked.
void FinishAtScriptEnd(const SNoteToolArgs& a, citeforge::CWndAddLabel* addLabel, citeforge::CWndLabelList* labelList) {
    if (!a.dump && a.png.empty() && a.end < 0) return;
    vemo::platform::window::SetUiScriptEndHandler([a, addLabel, labelList](bool) {
        citeforge::CWndSaveToNote* note = citeforge::CWndSaveToNote::Shown();
        HWND active = GetActiveWindow();
        if (!active && note && note->Window()) active = note->Window()->GetHWND();
        citeforge::CWndAddLabel* add = addLabel ? addLabel : note ? &note->AddLabelPopup() : nullptr;
        citeforge::CWndLabelList* list = labelList ? labelList : note ? &note->LabelListPopup() : nullptr;
        auto is = [active](const std::shared_ptr<Oru::IUIWindow>& w) { return w && active && w->GetHWND() == active; };
        if (a.dump) {
            if (add && is(add->Window())) DumpAddLabel(*add);
            else if (list && is(list->Window())) DumpLabelList(*list);
            else if (note && is(note->Window())) DumpSaveToNote(*note);
            std::fflush(Out());
        }
        if (!active) return;
        if (!a.png.empty() && !vemo::platform::gdi::SaveWindowSurfacePng(active, a.png))
            std::fprintf(stderr, "the window cannot be written\n");
        static const UINT endPopup = RegisterWindowMessageW(L"WM_END_POP_WND");
        if (a.end >= 0) {
            PostMessageW(active, endPopup, static_cast<WPARAM>(a.end), 0);
            return;
        }
        // The window and the windows it was opened from.
        for (HWND h = active; h; h = GetWindow(h, GW_OWNER)) PostMessageW(h, WM_CLOSE, 0, 0);
        if (note && note->Window() && note->Window()->GetHWND() != active) PostMessageW(note->Window()->GetHWND(), WM_CLOSE, 0, 0);
    });
}

// Every note of the user's units, by GUID.
std::map<std::wstring, std::shared_ptr<SNoteInfo>> AllNotes(ISwitchboard& sb, const std::wstring& user) {
    std::map<std::wstring, std::shared_ptr<SNoteInfo>> notes;
    RecordList<SVunInfo> units;
    if (sb.GetAllVun(units, user, -1) != 0) return notes;
    for (const auto& u : units) {
        RecordList<SNoteInfo> list;
        if (!u || sb.GetNoteInfoByTime(list, u->sVunGuid, user, L"0000-01-01 00:00:00", L"9999-12-31 23:59:59", -1) != 0)
            continue;
        for (const auto& n : list)
            if (n) notes[n->sNoteGuid] = n;
    }
    return notes;
}

std::set<std::wstring> NoteLabels(ISwitchboard& sb, const std::wstring& user, const std::wstring& unit,
                                  const std::wstring& note) {
    std::set<std::wstring> texts;
    RecordList<SLabelInfo> labels;
    if (!note.empty() && sb.GetLabelInfoByNote(labels, unit, user, note, -1) == 0)
        for (const auto& l : labels)
            if (l) texts.insert(l->sLabelText);
    return texts;
}

// The user whose unit it is, else the process's current user.
std::wstring UserOf(ISwitchboard& sb, const std::wstring& unit) {
    std::wstring user;
    if (unit.empty() || sb.GetVunUserId(user, unit) != 0 || user.empty()) user = ZySysUser::Instance().GetUser();
    return user;
}

void ReleaseSkins() {
    // The loaded skins go while the drawing layer they hold contexts of is still there.
    if (auto factory = Oru::IUIFactory::NewUIFactory(0)) factory->UnloadSkins();
}

}  // namespace

int RunSaveNote(const SNoteToolArgs& a) {
    std::string clip;
    if (!a.clipFile.empty()) {
        std::ifstream in(WideToUtf8(a.clipFile), std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s cannot be read\n", WideToUtf8(a.clipFile).c_str());
            return 1;
        }
        clip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (!a.clipHex.empty() && !FromHex(a.clipHex, clip)) {
        std::fprintf(stderr, "--clip-raw takes hexadecimal digits\n");
        return 1;
    }
    if (!ConnectToDataServer()) return 2;
    if ((!a.clipFile.empty() || !a.clipHex.empty()) && !PutClipboardHtml(clip)) {
        std::fprintf(stderr, "the clipboard cannot be filled\n");
        return 2;
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = UserOf(sb, a.unit);
    FinishAtScriptEnd(a, nullptr, nullptr);
    const auto before = AllNotes(sb, user);
    bool result = false;
    {
        const std::shared_ptr<ISaveHtml> capture = ISaveHtml::NewObj();
        result = capture->SaveHtmlToNote(nullptr, a.unit, a.title, a.url);
    }
    std::fprintf(Out(), "result %s\n", result ? "true" : "false");
    for (const auto& [guid, n] : AllNotes(sb, user)) {
        if (before.count(guid)) continue;
        std::fprintf(Out(), "note %s %s %s\n", WideToUtf8(guid).c_str(), WideToUtf8(n->sVunGuid).c_str(), Shown(n->sTitle).c_str());
        for (const auto& l : NoteLabels(sb, user, n->sVunGuid, guid)) std::fprintf(Out(), "label %s\n", Shown(l).c_str());
    }
    std::fprintf(Out(), "done\n");
    ReleaseSkins();
    ISwitchboard::Uninitialize();
    return 0;
}

int RunLabels(const std::wstring& what, const SNoteToolArgs& a) {
    if (what != L"add" && what != L"list") return 1;
    if (!ConnectToDataServer()) return 2;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = UserOf(sb, a.unit);
    const std::set<std::wstring> before = NoteLabels(sb, user, a.unit, a.note);
    INetCourier::Initialize();  // as the host of the popups has it
    std::vector<std::string> events;
    std::set<std::wstring> pending(a.pending.begin(), a.pending.end());
    {
        citeforge::CWndAddLabel add(sb, user);
        citeforge::CWndLabelList list(sb, user);
        // A note not stored yet: the popups edit the pending labels, as the note window's do.
        if (a.note.empty()) {
            add.SetCallbacks(
                [&](const std::wstring& l) {
                    events.push_back("attach " + Shown(l));
                    pending.insert(l);
                    return 1;
                },
                [&](const std::wstring& l) {
                    events.push_back("detach " + Shown(l));
                    pending.erase(l);
                });
            list.m_onRemove = [&](const std::wstring& l) {
                events.push_back("detach " + Shown(l));
                pending.erase(l);
            };
        }
        FinishAtScriptEnd(a, &add, &list);
        if (what == L"add") add.Show(nullptr, 200, 200, a.note, a.unit, pending);
        else std::fprintf(Out(), "result %d\n", list.Show(nullptr, 200, 200, a.note, a.unit, a.hidden));
    }
    if (!a.note.empty()) {
        const std::set<std::wstring> after = NoteLabels(sb, user, a.unit, a.note);
        for (const auto& l : after)
            if (!before.count(l)) events.push_back("attach " + Shown(l));
        for (const auto& l : before)
            if (!after.count(l)) events.push_back("detach " + Shown(l));
    }
    INetCourier::Uninitialize();
    for (const auto& e : events) std::fprintf(Out(), "%s\n", e.c_str());
    if (a.note.empty()) {
        std::string joined;
        for (const auto& l : pending) joined += (joined.empty() ? "" : ",") + Shown(l);
        std::fprintf(Out(), "pending %s\n", joined.c_str());
    }
    std::fprintf(Out(), "done\n");
    ReleaseSkins();
    ISwitchboard::Uninitialize();
    return 0;
}
