// host-manuscriptpost-dialog show ENTRY [--modal] [--caller-window] [--click ID | --set ID TEXT]...
//   [--dump] [--snap FILE]
// Opens a dialog of the product folder's configuration in this process exactly as the service's
// ShowWindow does (its object, data manager and window registry), prints "dialog HWND" once the
// page's first document is complete, then delivers each --click as a user's click on that
// element of the page, in order, each once the previous one's handling is done (--set ID TEXT
// puts TEXT into that input, or selects the option of that text of that select, as the user's
// typing or choice would); prints "closed RESULT" when the dialog ends. A dialog that the
// clicks open (a dialog of the service shown over this one) is followed: its first complete
// document prints "dialog HWND", the next clicks go to it, and its end prints "closed RESULT";
// the file copies it started end, and their notices reach the dialog below ("copied HWND" per
// notice a dialog gets), before that dialog is driven again. A click on a table row lands on its first cell, as a user's
// click in the row does. --snap FILE writes the dialog's client area as a PNG once the clicks
// are done (the dialog then stays open for the UI script). --dump prints the page's elements with an id after the first
// document and after each click ("ID class=… text=… checked=0|1 box=L,T,R,B [value=…]", the
// box in the dialog's client coordinates) and once more as the dialog ends. --caller-window makes a
// hidden window of this program the asking window ("{hwnd}" in ENTRY becomes its handle) and
// prints "message NAME WPARAM LPARAM" per registered message and "copydata CODE TEXT" per
// WM_COPYDATA it gets. The file copies the dialogs started end before the program does. Each
// caption the first dialog's window is given is appended as a line to
// VEMO_ROOT/dialog-titles.log. Exit
// 0; 1 when the window could not be shown; 2 on bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Common/Console/ResultOutput.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Server/PaperSubmitObj.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/RegisteredNames.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::platform::html::PageEvent;
using vemo::platform::html::PageNode;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {

constexpr UINT kNextClick = WM_APP + 1;

void Line(const std::string& text) {
    std::fputs((text + "\n").c_str(), vemo::console::ResultOutput());
    std::fflush(vemo::console::ResultOutput());
}

std::string OneLine(std::wstring text) {
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t') c = L' ';
    return WideToUtf8(text);
}

LRESULT CALLBACK CallerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= 0xC000 && msg <= 0xFFFF) {
        const std::wstring name = vemo::platform::window::RegisteredMessageName(msg);
        if (!name.empty()) {
            Line("message " + WideToUtf8(name) + " " + std::to_string(static_cast<unsigned long long>(wp)) + " " +
                 std::to_string(static_cast<long long>(lp)));
            return 0;
        }
    }
    if (msg == WM_COPYDATA && lp) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        std::string text;
        const char* bytes = static_cast<const char*>(cds->lpData);
        for (DWORD i = 0; bytes && i < cds->cbData; ++i) text += bytes[i] == '\0' ? std::string("\\0") : std::string(1, bytes[i]);
        Line("copydata " + std::to_string(static_cast<unsigned long long>(cds->dwData)) + " " + text);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

struct Action {
    std::wstring id;
    bool set = false;
    std::wstring text;
};

// The captions the first dialog's window is given, a line each in VEMO_ROOT/dialog-titles.log (an
// import shows how far it got there while its messages wait).
WNDPROC g_dialogProc = nullptr;
LRESULT CALLBACK RecordCaptions(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SETTEXT && lp) {
        if (const char* root = std::getenv("VEMO_ROOT")) {
            if (FILE* f = std::fopen((std::string(root) + "/dialog-titles.log").c_str(), "a")) {
                std::fprintf(f, "%s\n", WideToUtf8(reinterpret_cast<const wchar_t*>(lp)).c_str());
                std::fclose(f);
            }
        }
    }
    return CallWindowProcW(g_dialogProc, hwnd, msg, wp, lp);
}

class Driver : public CDlgHtmlOper::Observer {
public:
    std::vector<Action> clicks;
    bool dump = false, modal = false, ended = false;
    std::string snap;
    HWND window = nullptr;
    CDlgHtmlOper* dialog = nullptr;
    std::shared_ptr<CDataManager> manager;

    void DocumentReady(CDlgHtmlOper& d) override {
        if (&d == dialog) return;
        if (dialog) below.push_back(dialog);
        dialog = &d;
        if (!g_dialogProc)
            g_dialogProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(d.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordCaptions)));
        Line("dialog " + std::to_string(reinterpret_cast<uintptr_t>(d.m_hWnd)));
        d.FlushPendingTimers();
        if (dump) Dump();
        PostMessageW(window, kNextClick, 0, 0);
    }
    void Ended(CDlgHtmlOper& d, unsigned result) override {
        if (&d != dialog) return;
        if (dump) Dump();
        Line("closed " + std::to_string(result));
        if (!below.empty()) {
            // The copies the ended dialog started reach the dialog below before its next click.
            if (manager) manager->WaitNoRunningTasks();
            dialog = below.back();  // the dialog that opened it goes on once the click that did returns
            below.pop_back();
            return;
        }
        ended = true;
        dialog = nullptr;
        if (!modal) PostQuitMessage(0);
    }
    void CopyFinished(CDlgHtmlOper& d) override {
        Line("copied " + std::to_string(reinterpret_cast<uintptr_t>(d.m_hWnd)));
    }
    void Next() {
        if (!dialog) return;
        if (next >= clicks.size()) {
            if (!snap.empty() && !snapped) {
                snapped = true;
                RedrawWindow(dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                if (!vemo::platform::gdi::SaveWindowSurfacePng(dialog->m_hWnd, Utf8ToWide(snap)))
                    Line("snap failed");
            }
            return;
        }
        const Action action = clicks[next++];
        const std::wstring& id = action.id;
        vemo::platform::html::PageView* view = dialog->Page();
        PageNode* node = view ? view->ById(id) : nullptr;
        if (node && action.set) {
            Set(*node, action.text);
            view->Changed();
            if (dump) Dump();
            PostMessageW(window, kNextClick, 0, 0);
            return;
        }
        if (node && node->Tag() == L"tr")
            for (const auto& cell : node->Children())
                if (!cell->IsText()) {
                    node = cell.get();
                    break;
                }
        if (!node) {
            Line("missing " + WideToUtf8(id));
        } else {
            // As a click of the user: a check box changes before the click is told.
            const bool box = node->Tag() == L"input" && node->Attr(L"type") == L"checkbox";
            if (box) {
                if (node->HasAttr(L"checked")) node->RemoveAttr(L"checked");
                else node->SetAttr(L"checked", L"checked");
            }
            PageEvent click{L"click", node};
            view->Raise(click);
            if (dialog) view->Changed();  // the click may have ended the dialog
        }
        if (dialog) {
            dialog->FlushPendingTimers();
            if (dump) Dump();
        }
        PostMessageW(window, kNextClick, 0, 0);
    }
    void Dump() {
        vemo::platform::html::PageView* view = dialog->Page();
        if (!view || !view->Body()) return;
        for (PageNode* n : view->Body()->All()) {
            if (n->IsText() || n->Id().empty()) continue;
            const RECT b = view->BoxOf(n);
            Line(WideToUtf8(n->Id()) + " class=" + WideToUtf8(n->Attr(L"class")) + " text=" + OneLine(n->InnerText()) +
                 " checked=" + (n->HasAttr(L"checked") ? "1" : "0") + " box=" + std::to_string(b.left) + "," +
                 std::to_string(b.top) + "," + std::to_string(b.right) + "," + std::to_string(b.bottom) +
                 (n->HasAttr(L"value") ? " value=" + OneLine(n->Attr(L"value")) : std::string()));
        }
        Line("end");
    }

private:
    static void Set(PageNode& node, const std::wstring& text) {
        if (node.Tag() != L"select") {
            node.SetAttr(L"value", text);
            return;
        }
        std::vector<PageNode*> options;
        for (PageNode* n : node.All())
            if (!n->IsText() && n->Tag() == L"option") options.push_back(n);
        for (PageNode* option : options)
            if (option->InnerText() == text) {
                for (PageNode* other : options) other->RemoveAttr(L"selected");
                option->SetAttr(L"selected", L"selected");
            }
    }
    std::vector<CDlgHtmlOper*> below;
    size_t next = 0;
    bool snapped = false;
};

Driver g_driver;

LRESULT CALLBACK DriverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kNextClick) {
        g_driver.Next();
        return 0;
    }
    return CallerProc(hwnd, msg, wp, lp);
}

int Usage() {
    std::fputs("usage: host-manuscriptpost-dialog show ENTRY [--modal] [--caller-window] [--click ID | --set ID TEXT]... "
               "[--dump] [--snap FILE]\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything starts that writes its own lines to standard output (the data layer of a
    // process started here shares it): those go to standard error, the documented lines here.
    vemo::console::ResultOutput();
    if (argc < 3 || std::string(argv[1]) != "show") return Usage();
    std::string entry = argv[2];
    bool caller = false;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--modal") g_driver.modal = true;
        else if (a == "--caller-window") caller = true;
        else if (a == "--dump") g_driver.dump = true;
        else if (a == "--snap" && i + 1 < argc) g_driver.snap = argv[++i];
        else if (a == "--click" && i + 1 < argc) g_driver.clicks.push_back({Utf8ToWide(argv[++i])});
        else if (a == "--set" && i + 2 < argc) {
            const std::wstring id = Utf8ToWide(argv[++i]);
            g_driver.clicks.push_back({id, true, Utf8ToWide(argv[++i])});
        }
        else return Usage();
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DriverProc;
    wc.lpszClassName = L"VemoDialogHostCaller";
    RegisterClassW(&wc);
    g_driver.window = CreateWindowExW(0, wc.lpszClassName, L"host-manuscriptpost-dialog", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                      100, nullptr, nullptr, nullptr, nullptr);
    if (caller)
        for (size_t at = entry.find("{hwnd}"); at != std::string::npos; at = entry.find("{hwnd}"))
            entry.replace(at, 6, std::to_string(reinterpret_cast<uintptr_t>(g_driver.window)));
    CDlgHtmlOper::SetObserver(&g_driver);
    CComObject<CPaperSubmitObj>* object = nullptr;
    if (FAILED(CComObject<CPaperSubmitObj>::CreateInstance(&object))) return 1;
    object->AddRef();
    g_driver.manager = object->TaskManager();
    const std::wstring wide = Utf8ToWide(entry);
    BSTR id = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    VARIANT_BOOL exists = VARIANT_FALSE;
    const HRESULT hr = object->ShowWindow(id, g_driver.modal ? VARIANT_TRUE : VARIANT_FALSE, &exists);
    SysFreeString(id);
    int status = 0;
    if (FAILED(hr)) {
        std::fprintf(stderr, "host-manuscriptpost-dialog: ShowWindow 0x%08X\n", static_cast<unsigned>(hr));
        status = 1;
    } else if (!g_driver.modal) {
        MSG msg;
        while (!g_driver.ended && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The copies the dialogs asked for end before the program does (the service would go on).
    if (g_driver.manager) g_driver.manager->WaitNoRunningTasks();
    g_driver.manager.reset();
    // What the asking window was told before this program ends.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    CDlgHtmlOper::SetObserver(nullptr);
    object->Release();
    DestroyWindow(g_driver.window);
    return status;
}
