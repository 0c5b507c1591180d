// host-vemolumio-noteedit: the note editor window over the data server, driven by its arguments.
//
//   host-vemolumio-noteedit --user NAME --unit GUID (--note NOTEGUID | --new LITGUID | --conflict NOTEGUID)
//                      [ACTION]... [--dump]
//
// --note opens the stored note as the note list does (EditNoteById: edited, then stored);
// --new a new note on the literature (EditNote with its own label set; a saved one is then
// added to the data server with those labels; --prefilled marks it as filled in by its
// caller, modified from the start); --conflict the conflict form (ResolveConflict).
// The actions run in order once the window is up, each after the last has settled:
//   --width W            the window's width (the label strip lays itself out again)
//   --set-title TEXT     the title's text;  --set-body HTML  the body's markup
//   --set-public 0|1     the public choice's item
//   --combo ID=INDEX     chooses the item of the command bar's combo box ID (font name 9000056,
//                        size 9000057) as the user does
//   --select TEXT        selects the first occurrence of TEXT in the body's text (its text
//                        nodes joined); --caret-before TEXT, --caret-after TEXT put the caret
//                        at its start or end
//   --exec NAME[=VALUE]  a command of the command table by its control id or command name (a
//                        value goes to the editor with the command); the text and link
//                        dialogs and the colour pop-ups stay open for the next actions (the
//                        file dialog is not run from here)
//   --click X,Y          a left click at the client point of the window over the editor (a
//                        dialog, the colour pop-up), else of the active window
//   --type TEXT          the characters to that window
//   --paste-bitmap WxH   a generated picture on the clipboard (CF_BITMAP), then Ctrl+V
//   --paste-html FILE    FILE's bytes as the clipboard's "HTML Format", then Ctrl+V
//   --insert-picture FILE  the picture file into the note (the file dialog's choice)
//   --save               Ctrl+S in the editor (Save, also when nothing changed)
//   --key KEY            a key pressed in the editor: ctrl+a, ctrl+c, ctrl+v, ctrl+x, ctrl+y,
//                        ctrl+z or delete
//   --labels             opens the label list under the more button (it stays open for
//                        --delete-label TEXT and --snap; the next other action closes it)
//   --add-labels "a,b"   opens the add-label window and confirms each text typed into its
//                        edit (open for --snap likewise)
//   --remove-label TEXT  a click on the close button of the strip's label
//   --wait-enabled ID    waits (20 s at most) until control ID is enabled (Save: a change seen)
//   --wait-label +TEXT|-TEXT  waits (20 s at most) until the strip shows TEXT (or no more)
//   --wait-count N       waits (20 s at most) until the character count 9000048 shows N
//   --ready NAME         creates the mutex "Global\NAME" (the window is up and ready)
//   --snap FILE.png      the editor window, or the open label pop-up, dialog or colour pop-up
//   --snap-shown FILE.png  the editor window as its last paints left it (what waited to be
//                        painted is painted first; nothing else is drawn again)
//   --close yes|no|cancel  closes the window, answering the save question when it comes
//   --answer yes|no|cancel the next question other than the save question (the conflict
//                        form's overwrite question), in the order given, whenever it comes
//   --stay               keeps the window (and an open pop-up) up until the program is ended
//   --script             waits until the VEMO_UI_SCRIPT replay (input given as a user's) has ended
// Without --close the window is ended unsaved after the last action. --dump prints, after
// the window: open= (1 when it was still open after the actions), count_rect= (the character
// count's rectangle in the window, "left,top,right,bottom"; rect_editor= and rect_ID= those of
// the body's editor and of the command bar's controls), result= (the window's
// result), returned= (the editing operation's answer), size= (the window's client size),
// labels= and hidden= (the strip's labels
// in order and those behind the more button, "|"-separated, as the last action left them),
// refused= (the last refusal shown),
// and, from the data server after the window, title=, body=, text= (CR and LF as \r \n) and
// saved= (1 when the note was stored); --new adds note=GUID. Exit 1 when the note cannot be
// read (the reason on standard error) or an action fails, 2 when the data server (started on
// demand) cannot be reached.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Panes/WndAddLabel.h"
#include "Code/VemoLumio/Panes/WndLabelList.h"
#include "Code/VemoLumio/Reading/NoteEditText.h"
#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Common/Console/ResultOutput.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/CommCtrl.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/InputInjection.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Windows.h"

namespace {

std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }
std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }

std::string Joined(const std::vector<std::wstring>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : "|") + U(i);
    return out;
}

const char kUsage[] =
    "usage: host-vemolumio-noteedit --user NAME --unit GUID (--note NOTEGUID | --new LITGUID [--prefilled] | --conflict NOTEGUID)\n"
    "                          [--width W] [--set-title TEXT] [--set-body HTML] [--set-public 0|1] [--exec NAME[=VALUE]]\n"
    "                          [--combo ID=INDEX] [--select TEXT] [--caret-before TEXT] [--caret-after TEXT]\n"
    "                          [--paste-bitmap WxH] [--paste-html FILE] [--insert-picture FILE] [--save] [--key KEY]\n"
    "                          [--labels [--delete-label TEXT]...] [--add-labels \"a,b\"] [--remove-label TEXT]\n"
    "                          [--wait-label +TEXT|-TEXT] [--wait-enabled ID] [--wait-count N]\n"
    "                          [--ready NAME] [--snap FILE.png] [--snap-shown FILE.png] [--close yes|no|cancel] [--answer yes|no|cancel]\n"
    "                          [--click X,Y] [--type TEXT] [--stay]\n"
    "                          [--dump]\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 1;
}

struct Action {
    std::string kind, arg;
};

struct Run {
    CWndNoteEdit* editor = nullptr;
    std::deque<Action> actions;
    bool busy = false;
    bool failed = false;
    int ticks = 0;  // of the current action (waits)
    HWND popup = nullptr;  // the label pop-up open for --delete-label and --snap
    bool popupKind = false;
    bool strip = false;  // the strip's state recorded
    std::string labels, hidden, refused, size, countRect;
    std::map<std::string, std::string> rects;  // by control id, and "editor
    bool stillOpen = false;
    bool scriptEnded = false;  // the VEMO_UI_SCRIPT replay has ended (or there is none)
    std::vector<HANDLE> mutexes;
    // Answers for the next questions (Yes/No/Cancel boxes): --close's for the save question
    // only (dropped when the window closes without asking), --answer's for any other.
    std::deque<std::pair<int, bool>> answers;
    bool dialogDone = false;  // an --exec whose dialog has run (its action already taken off)
};

Run g_run;

HWND EditorWindow() { return g_run.editor && g_run.editor->Window() ? g_run.editor->Window()->GetHWND() : nullptr; }

void RecordStrip() {
    if (!g_run.editor || !EditorWindow()) return;
    RECT client{};
    GetClientRect(EditorWindow(), &client);
    g_run.size = std::to_string(client.right) + "x" + std::to_string(client.bottom);
    g_run.labels = Joined(g_run.editor->StripLabels());
    std::vector<std::wstring> hidden(g_run.editor->Overflow().begin(), g_run.editor->Overflow().end());
    // The overflow set is ordered by text; the strip's order is what is printed.
    std::vector<std::wstring> ordered;
    for (const auto& l : g_run.editor->StripLabels())
        if (g_run.editor->Overflow().count(l)) ordered.push_back(l);
    g_run.hidden = Joined(ordered);
    g_run.strip = true;
    // Where the body's editor and the command bar's controls stand in the window.
    auto text = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    if (HWND body = g_run.editor->Editor().m_hWnd) {
        RECT r{};
        GetWindowRect(body, &r);
        MapWindowPoints(nullptr, EditorWindow(), reinterpret_cast<POINT*>(&r), 2);
        g_run.rects["editor"] = text(r);
    }
    for (const auto& [id, name] : g_run.editor->Commands()) {
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        g_run.editor->Window()->FindCtrl(ctrl, id);
        if (!ctrl) continue;
        RECT r{};
        ctrl->GetRect(&r, 1);
        g_run.rects[std::to_string(id)] = text(r);
    }
}

int AnswerId(const std::string& answer) {
    return answer == "yes" ? IDYES : answer == "no" ? IDNO : answer == "ok" ? IDOK : IDCANCEL;
}

// The message boxes: a question takes the next queued answer (the default button without
// one), a notice its OK.
int Respond(HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
    std::fprintf(stderr, "host-vemolumio-noteedit: box %s: %s\n", U(caption).c_str(), U(text).c_str());
    if ((type & 0xF) == MB_OK) return IDOK;
    const bool saveQuestion = text.find(L"是否需要保存") != std::wstring::npos;
    for (auto it = g_run.answers.begin(); it != g_run.answers.end(); ++it) {
        if (it->second != saveQuestion) continue;
        const int answer = it->first;
        g_run.answers.erase(it);
        return answer;
    }
    return vemo::platform::window::DefaultMessageBoxAnswer(type);
}

// The skinned window of this thread shown over the editor (a dialog, the colour pop-up), or
// the active window.
HWND OverWindow() {
    struct Find {
        HWND editor, found = nullptr;
    } f{EditorWindow()};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Find*>(l);
            wchar_t cls[32] = {};
            GetClassNameW(h, cls, 32);
            if (h != f->editor && IsWindowVisible(h) && std::wcscmp(cls, L"CUIWindow") == 0) f->found = h;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found ? f.found : GetActiveWindow();
}

void CtrlKey(UINT key) {
    using namespace vemo::platform::window;
    g_run.editor->Editor().FocusDocument();
    InjectKey(VK_CONTROL, true);
    InjectKey(key, true);
    InjectKey(key, false);
    InjectKey(VK_CONTROL, false);
}

bool PutBitmap(const std::string& size) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2) return false;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    if (bitmap && w > 0 && h > 0) {
        // Left half red, right half blue: what the saved picture must show.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH red = CreateSolidBrush(RGB(220, 30, 30)), blue = CreateSolidBrush(RGB(30, 60, 220));
        RECT left{0, 0, w / 2, h}, right{w / 2, 0, w, h};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        DeleteObject(red);
        DeleteObject(blue);
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // A picture of no size is still offered (the editor must refuse it).
    if (!bitmap) bitmap = CreateBitmap(0, 0, 1, 32, nullptr);
    const bool ok = bitmap && SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    CloseClipboard();
    return ok;
}

bool PutHtml(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return vemo::platform::controls::SetClipboardBytes(RegisterClipboardFormatW(L"HTML Format"), bytes);
}

bool SetBody(const std::wstring& html) {
    IHTMLDocument2* doc = g_run.editor->Editor().GetDocument();
    if (!doc) return false;
    IHTMLElement* body = nullptr;
    bool ok = false;
    if (SUCCEEDED(doc->get_body(&body)) && body) {
        BSTR markup = SysAllocString(html.c_str());
        ok = SUCCEEDED(body->put_innerHTML(markup));
        SysFreeString(markup);
        body->Release();
    }
    doc->Release();
    return ok;
}

// The first occurrence of the text selected in the editor's document (collapse: "start", "end"
// or "" for the whole text).
bool SelectText(const std::wstring& text, const std::string& collapse) {
    IHTMLTxtRange* range = g_run.editor->Editor().SelectionRange();
    if (!range) return false;
    bool ok = false;
    BSTR wanted = SysAllocString(text.c_str());
    VARIANT_BOOL found = VARIANT_FALSE;
    if (SUCCEEDED(range->findText(wanted, 0, 0, &found)) && found) {
        if (!collapse.empty()) range->collapse(collapse == "start" ? VARIANT_TRUE : VARIANT_FALSE);
        ok = SUCCEEDED(range->select());
    }
    SysFreeString(wanted);
    range->Release();
    return ok;
}

bool Exec(const std::string& arg) {
    const size_t eq = arg.find('=');
    const std::wstring name = W(arg.substr(0, eq));
    int id = std::atoi(U(name).c_str());
    if (!g_run.editor->Commands().count(id)) {
        id = 0;
        for (const auto& [cid, cname] : g_run.editor->Commands())
            if (cname == name) {
                id = cid;
                break;
            }
    }
    // The file dialog is not run from here.
    if (!id || id == 9000074) return false;
    if (eq != std::string::npos) {
        VARIANT value = vemo::platform::com::TextVariant(W(arg.substr(eq + 1)));
        g_run.editor->Editor().ExecCommandValue(g_run.editor->Commands().at(id), false, value);
        VariantClear(&value);
        return true;
    }
    std::shared_ptr<Oru::ICtrlUnit> ctrl;
    g_run.editor->Window()->FindCtrl(ctrl, id);
    if (id == 9000055 || id == 9000072 || id == 9000058 || id == 9000059) {
        // The dialog's own loop runs the next actions (--click, --type) until it ends.
        g_run.actions.pop_front();
        g_run.busy = false;
        g_run.editor->RunCommand(id, ctrl);
        g_run.busy = true;
        g_run.dialogDone = true;
        return true;
    }
    return g_run.editor->RunCommand(id, ctrl) != 0;
}

void ClosePopup() {
    if (g_run.popup && IsWindow(g_run.popup)) PostMessageW(g_run.popup, WM_CLOSE, 0, 0);
    g_run.popup = nullptr;
}

// One step of the current action; true when it is done.
bool Step(const Action& a) {
    CWndNoteEdit& e = *g_run.editor;
    const bool popupAction = a.kind == "delete-label" || a.kind == "snap" || a.kind == "type-label" || a.kind == "stay";
    if (g_run.popup && !popupAction) {
        ClosePopup();
        return false;  // the pop-up's loop ends first
    }
    if (a.kind == "width") {
        RECT r{};
        GetWindowRect(EditorWindow(), &r);
        SetWindowPos(EditorWindow(), nullptr, 0, 0, std::atoi(a.arg.c_str()), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
        e.Window()->PostRelayout(1);
    } else if (a.kind == "set-title") {
        std::shared_ptr<Oru::ICtrlUnit> title;
        e.Window()->FindCtrl(title, CWndNoteEdit::kTitle);
        if (!title) return g_run.failed = true;
        title->SetText(W(a.arg).c_str());
    } else if (a.kind == "set-body") {
        if (!SetBody(W(a.arg))) return g_run.failed = true;
    } else if (a.kind == "set-public") {
        std::shared_ptr<Oru::ICtrlUnit> combo;
        e.Window()->FindCtrl(combo, CWndNoteEdit::kPublic);
        auto box = std::dynamic_pointer_cast<Oru::ICtrlComBox>(combo);
        if (!box) return g_run.failed = true;
        box->SetCurSel(std::atoi(a.arg.c_str()));
    } else if (a.kind == "combo") {
        int id = 0, index = -1;
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        if (std::sscanf(a.arg.c_str(), "%d=%d", &id, &index) != 2) return g_run.failed = true;
        e.Window()->FindCtrl(ctrl, id);
        auto box = std::dynamic_pointer_cast<Oru::ICtrlComBox>(ctrl);
        if (!box || index < 0) return g_run.failed = true;
        box->SetCurSel(index);
        if (box->GetCurSel() != index) return g_run.failed = true;
        e.OnNotifyEvent(Oru::UIEVENT_COMBO_SEL_CHANGE, ctrl, static_cast<UINT>(id), 0);
    } else if (a.kind == "select" || a.kind == "caret-before" || a.kind == "caret-after") {
        if (!SelectText(W(a.arg), a.kind == "select" ? "" : a.kind == "caret-before" ? "start" : "end"))
            return g_run.failed = true;
    } else if (a.kind == "exec") {
        if (!Exec(a.arg)) g_run.failed = true;
        if (g_run.dialogDone) {
            g_run.dialogDone = false;
            return false;  // already taken off the list
        }
    } else if (a.kind == "click") {
        int x = 0, y = 0;
        HWND target = OverWindow();
        if (std::sscanf(a.arg.c_str(), "%d,%d", &x, &y) != 2 || !target) return g_run.failed = true;
        const LPARAM at = MAKELPARAM(x, y);
        PostMessageW(target, WM_MOUSEMOVE, 0, at);
        PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(target, WM_LBUTTONUP, 0, at);
    } else if (a.kind == "type") {
        HWND target = OverWindow();
        if (!target) return g_run.failed = true;
        for (wchar_t c : W(a.arg)) PostMessageW(target, WM_CHAR, static_cast<WPARAM>(c), 1);
    } else if (a.kind == "paste-bitmap") {
        if (!PutBitmap(a.arg)) return g_run.failed = true;
        CtrlKey('V');
    } else if (a.kind == "paste-html") {
        if (!PutHtml(a.arg)) return g_run.failed = true;
        CtrlKey('V');
    } else if (a.kind == "insert-picture") {
        e.InsertPictureFile(W(a.arg));
    } else if (a.kind == "key") {
        if (a.arg == "delete") {
            g_run.editor->Editor().FocusDocument();
            vemo::platform::window::InjectKey(VK_DELETE, true);
            vemo::platform::window::InjectKey(VK_DELETE, false);
        } else if (a.arg.size() == 6 && a.arg.rfind("ctrl+", 0) == 0 && std::strchr("acvxyz", a.arg[5])) {
            CtrlKey(static_cast<UINT>(std::toupper(static_cast<unsigned char>(a.arg[5]))));
        } else {
            return g_run.failed = true;
        }
    } else if (a.kind == "save") {
        // Ctrl+S saves whether the Save button is enabled yet or not.
        CtrlKey('S');
    } else if (a.kind == "labels" || a.kind == "add-labels") {
        RecordStrip();
        // The pop-up's own loop runs the next actions; it is looked for at the next step.
        g_run.actions.pop_front();
        Action typed{"open-popup", a.kind};
        g_run.actions.push_front(typed);
        if (a.kind == "add-labels") {
            std::stringstream list(a.arg);
            std::vector<Action> texts;
            for (std::string t; std::getline(list, t, ',');) texts.push_back({"type-label", t});
            g_run.actions.insert(g_run.actions.begin() + 1, texts.begin(), texts.end());
        }
        g_run.busy = false;  // the pop-up's loop runs the next actions
        if (a.kind == "labels") e.OpenLabelList();
        else e.OpenAddLabel();
        g_run.busy = true;
        g_run.popup = nullptr;
        return false;
    } else if (a.kind == "open-popup") {
        HWND h = a.arg == "labels" ? (e.LabelList().Window() ? e.LabelList().Window()->GetHWND() : nullptr)
                                   : (e.AddLabel().Window() ? e.AddLabel().Window()->GetHWND() : nullptr);
        if (!h || !IsWindow(h)) return ++g_run.ticks > 200 ? (g_run.failed = true) : false;
        g_run.popup = h;
        g_run.popupKind = a.arg == "labels";
    } else if (a.kind == "wait-enabled") {
        std::shared_ptr<Oru::ICtrlUnit> ctrl;
        e.Window()->FindCtrl(ctrl, std::atoi(a.arg.c_str()));
        if (!ctrl) return g_run.failed = true;
        if (!ctrl->IsEnabled()) return ++g_run.ticks > 2000 ? (g_run.failed = true) : false;
    } else if (a.kind == "remove-label") {
        // The close button of the strip's item with that text, as its click raises it.
        auto strip = e.Strip();
        std::shared_ptr<Oru::ICtrlUnit> close;
        for (int i = 0, n = strip ? strip->GetChildCount(0) : 0; i < n && !close; ++i) {
            std::shared_ptr<Oru::ICtrlUnit> item;
            strip->GetChildAt(item, i);
            if (item && W(a.arg) == item->GetText())
                if (auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(item))
                    box->FindChild(close, CWndNoteEdit::kLabelClose, TRUE);
        }
        if (!close) return g_run.failed = true;
        e.OnNotifyEvent(Oru::UIEVENT_COMMAND, close, CWndNoteEdit::kLabelClose, 0);
    } else if (a.kind == "delete-label") {
        auto ctrl = e.LabelList().DeleteControlOf(W(a.arg));
        if (!ctrl) return g_run.failed = true;
        e.LabelList().OnNotifyEvent(Oru::UIEVENT_COMMAND, ctrl, CWndLabelList::kDelete, 0);
    } else if (a.kind == "type-label") {
        std::shared_ptr<Oru::ICtrlUnit> edit;
        e.AddLabel().Window()->FindCtrl(edit, CWndAddLabel::kEdit);
        if (!edit) return g_run.failed = true;
        edit->SetText(W(a.arg).c_str());
        e.AddLabel().ConfirmTyped();
    } else if (a.kind == "wait-label") {
        const bool want = !a.arg.empty() && a.arg[0] == '+';
        const std::wstring label = W(a.arg.substr(1));
        bool has = false;
        for (const auto& l : e.StripLabels()) has = has || l == label;
        if (has != want) return ++g_run.ticks > 2000 ? (g_run.failed = true) : false;
    } else if (a.kind == "wait-count") {
        std::shared_ptr<Oru::ICtrlUnit> count;
        e.Window()->FindCtrl(count, CWndNoteEdit::kCount);
        if (!count) return g_run.failed = true;
        RECT r{};
        count->GetRect(&r, 1);
        g_run.countRect = std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                          std::to_string(r.bottom);
        if (W(a.arg) != count->GetText()) return ++g_run.ticks > 2000 ? (g_run.failed = true) : false;
    } else if (a.kind == "snap-shown") {
        UpdateWindow(EditorWindow());
        vemo::platform::window::FlushDisplay();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(EditorWindow(), W(a.arg))) g_run.failed = true;
    } else if (a.kind == "ready") {
        g_run.mutexes.push_back(CreateMutexW(nullptr, FALSE, (L"Global\\" + W(a.arg)).c_str()));
    } else if (a.kind == "snap") {
        HWND target = g_run.popup && IsWindow(g_run.popup) ? g_run.popup : OverWindow();
        if (!target) target = EditorWindow();
        RedrawWindow(target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // On a display the picture is written once the screen shows what it holds.
        vemo::platform::window::FlushDisplay();
        if (!vemo::platform::gdi::SaveWindowSurfacePng(target, W(a.arg))) g_run.failed = true;
    } else if (a.kind == "close") {
        RecordStrip();
        // The question, when one comes, is asked inside WM_CLOSE and takes this answer.
        g_run.answers.emplace_back(AnswerId(a.arg), true);
        PostMessageW(EditorWindow(), WM_CLOSE, 0, 0);
    } else if (a.kind == "stay") {
        return false;  // until the program is ended
    } else if (a.kind == "script") {
        return g_run.scriptEnded;  // until the UI script has played
    }
    return true;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_run.busy || !g_run.editor) return;
    if (g_run.actions.empty()) {
        // Nothing more to do: a window still open ends unsaved, an open pop-up first (its own
        // loop runs above the editor's, which ends only once that one has).
        if (g_run.popup && IsWindow(g_run.popup)) {
            if (!g_run.strip) RecordStrip();
            ClosePopup();
            return;
        }
        if (HWND h = EditorWindow(); h && IsWindow(h) && IsWindowVisible(h)) {
            if (!g_run.strip) RecordStrip();
            g_run.stillOpen = true;
            g_run.editor->Window()->EndModal(0, 2, 0, nullptr);
        }
        return;
    }
    // Until the editor's page has loaded and its values are kept, nothing starts.
    if ((!g_run.editor->Editor().m_bDocReady || !g_run.editor->Tracking()) && EditorWindow()) return;
    g_run.busy = true;
    const Action a = g_run.actions.front();
    const bool done = Step(a);
    g_run.busy = false;
    if (g_run.failed) {
        std::fprintf(stderr, "host-vemolumio-noteedit: --%s %s failed\n", a.kind.c_str(), a.arg.c_str());
        g_run.actions.clear();
        return;
    }
    if (done && !g_run.actions.empty() && g_run.actions.front().kind == a.kind && g_run.actions.front().arg == a.arg) {
        g_run.actions.pop_front();
        g_run.ticks = 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* uiScript = std::getenv("VEMO_UI_SCRIPT");
    g_run.scriptEnded = !uiScript || !*uiScript;
    vemo::platform::window::SetUiScriptEndHandler([](bool) { g_run.scriptEnded = true; });
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    FILE* out = vemo::console::ResultOutput();
    std::string user, unit, note, fresh, conflict;
    bool dump = false, prefilled = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--user" && more) user = argv[++i];
        else if (a == "--unit" && more) unit = argv[++i];
        else if (a == "--note" && more) note = argv[++i];
        else if (a == "--new" && more) fresh = argv[++i];
        else if (a == "--conflict" && more) conflict = argv[++i];
        else if (a == "--dump") dump = true;
        else if (a == "--prefilled") prefilled = true;
        // Questions other than the save question may come while nothing is pumped (the
        // conflict form's, after its window): their answers wait from the start.
        else if (a == "--answer" && more) g_run.answers.emplace_back(AnswerId(argv[++i]), false);
        else if ((a == "--save" || a == "--labels" || a == "--stay" || a == "--script")) g_run.actions.push_back({a.substr(2), ""});
        else if ((a == "--width" || a == "--click" || a == "--type" || a == "--set-public" || a == "--set-title" || a == "--set-body" || a == "--exec" || a == "--select" || a == "--combo" ||
                  a == "--caret-before" || a == "--caret-after" || a == "--key" || a == "--paste-bitmap" ||
                  a == "--paste-html" || a == "--insert-picture" || a == "--delete-label" || a == "--remove-label" || a == "--wait-enabled" || a == "--add-labels" ||
                  a == "--wait-label" || a == "--wait-count" || a == "--ready" || a == "--snap" || a == "--snap-shown" || a == "--close") &&
                 more)
            g_run.actions.push_back({a.substr(2), argv[++i]});
        else return Usage();
    }
    if (user.empty() || unit.empty() || (note.empty() + fresh.empty() + conflict.empty()) != 2) return Usage();

    _Module.Init(nullptr, nullptr);
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);
    ISwitchboard::Initialize(-1);
    INetCourier::Initialize();
    demohost::SignIn(W(user));
    vemo::platform::window::SetMessageBoxResponder(&Respond);
    ISwitchboard& sb = ISwitchboard::Instance();
    auto finish = [&](int code) {
        for (HANDLE m : g_run.mutexes)
            if (m) CloseHandle(m);
        INetCourier::Uninitialize();
        ISwitchboard::Uninitialize();
        _Module.RemoveMessageLoop();
        return code;
    };
    if (const int r = sb.TestConnect(); r != 0) {
        std::fprintf(stderr, "host-vemolumio-noteedit: the data server cannot be reached (%s)\n",
                     U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
        return finish(2);
    }
    const std::wstring unitId = W(unit), userId = W(user);
    if (!note.empty() || !conflict.empty()) {
        std::shared_ptr<SNoteInfo> stored;
        if (const int r = sb.GetNoteInfo(stored, unitId, userId, W(note.empty() ? conflict : note), 0, -1); r != 0) {
            std::fprintf(stderr, "host-vemolumio-noteedit: the note cannot be read (%s)\n",
                         U(sb.GetErrorText(static_cast<uint32_t>(r))).c_str());
            return finish(1);
        }
    }

    {
        CWndNoteEdit editor(conflict.empty() ? CWndNoteEdit::kEditorWindow : CWndNoteEdit::kConflictWindow);
        g_run.editor = &editor;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, &Tick);
        int returned = 0;
        std::shared_ptr<SNoteInfo> fresh_note;
        std::set<std::wstring> freshLabels;
        if (!note.empty()) {
            returned = editor.EditNoteById(nullptr, W(note), unitId);
        } else if (!conflict.empty()) {
            returned = editor.ResolveConflict(nullptr, W(conflict), unitId);
        } else {
            fresh_note = std::make_shared<SNoteInfo>();
            fresh_note->sVunGuid = unitId;
            fresh_note->sLiterGuid = W(fresh);
            fresh_note->sUserId = userId;
            fresh_note->sPosID = noteedit::NewGuidText();
            if (prefilled) editor.MarkPrefilled();
            returned = editor.EditNote(nullptr, fresh_note, 1, &freshLabels);
        }
        // What is left (the conflict form's overwrite question) is answered while it waits.
        while (!g_run.actions.empty() && !g_run.failed) {
            MSG msg;
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        KillTimer(nullptr, timer);
        bool saved = false;
        std::wstring noteGuid = !note.empty() ? W(note) : W(conflict);
        if (fresh_note && returned) {
            fresh_note->sNoteGuid = noteedit::NewGuidText();
            noteGuid = fresh_note->sNoteGuid;
            saved = sb.AddNote(fresh_note, std::vector<std::wstring>(freshLabels.begin(), freshLabels.end()), unitId, userId,
                               0) == 0;
        } else if (!note.empty()) {
            saved = returned == 1 && editor.Result() == 6;
        }
        if (dump) {
            std::fprintf(out, "open=%d\nresult=%d\nreturned=%d\ncount_rect=%s\n", g_run.stillOpen ? 1 : 0, editor.Result(),
                         returned, g_run.countRect.c_str());
            std::fprintf(out, "size=%s\nlabels=%s\nhidden=%s\nrefused=%s\n", g_run.size.c_str(), g_run.labels.c_str(),
                         g_run.hidden.c_str(), demohost::OneLine(editor.LastRefusal()).c_str());
            for (const auto& [what, rect] : g_run.rects) std::fprintf(out, "rect_%s=%s\n", what.c_str(), rect.c_str());
            std::shared_ptr<SNoteInfo> stored;
            if (sb.GetNoteInfo(stored, unitId, userId, noteGuid, 0, -1) == 0 && stored) {
                std::fprintf(out, "title=%s\nbody=%s\ntext=%s\n", demohost::OneLine(stored->sTitle).c_str(),
                             demohost::OneLine(stored->sHtmlContent).c_str(), demohost::OneLine(stored->sTxtContent).c_str());
            }
            std::fprintf(out, "saved=%d\n", saved ? 1 : 0);
            if (fresh_note) {
                std::fprintf(out, "note=%s\nnote_labels=%s\n", U(noteGuid).c_str(),
                             Joined(std::vector<std::wstring>(freshLabels.begin(), freshLabels.end())).c_str());
            }
        }
        std::fflush(out);
        g_run.editor = nullptr;
    }
    return finish(g_run.failed ? 1 : 0);
}
