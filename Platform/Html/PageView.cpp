#include "Platform/Html/PageView.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <limits>
#include <map>
#include <mutex>

#include "Platform/Com/Stream.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Gdi/AtlImage.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Html/EditCaret.h"
#include "Platform/Html/PageDrag.h"
#include "Platform/Html/PageEditor.h"
#include "Platform/Html/PageLayout.h"
#include "Platform/Html/PageScriptObject.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

// {3050F60F-98B5-11CF-BB82-00AA00BDCE0B}
const IID DIID_HTMLElementEvents2 = {0x3050F60F, 0x98B5, 0x11CF, {0xBB, 0x82, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x0B}};

namespace vemo::platform::html {

namespace {

using detail::PageLayout;
using detail::PaintItem;
using detail::StyleSheet;

const wchar_t kClassName[] = L"VemoPageView";
// A line of the wheel, the arrow keys and the bar's arrows.
constexpr int kScrollLine = 40;

bool IsTextInput(const PageNode* node) {
    if (!node || node->IsText() || node->Tag() != L"input" || node->HasAttr(L"disabled")) return false;
    std::wstring type = node->Attr(L"type");
    for (wchar_t& c : type) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return type.empty() || type == L"text" || type == L"password";
}

// The page shown for a page file that cannot be read.
const char kErrorPage[] =
    "<html><head><title>\xE6\x97\xA0\xE6\xB3\x95\xE6\x98\xBE\xE7\xA4\xBA\xE6\xAD\xA4\xE9\xA1\xB5</title></head>"
    "<body><h3>\xE6\x97\xA0\xE6\xB3\x95\xE6\x98\xBE\xE7\xA4\xBA\xE6\xAD\xA4\xE9\xA1\xB5</h3></body></html>";

// A page file's address as a path of the layer: "file:///" and "file://" taken off.
std::wstring FilePathOf(const std::wstring& url) {
    if (url.compare(0, 8, L"file:///") == 0) return L"/" + url.substr(8);
    if (url.compare(0, 7, L"file://") == 0) return url.substr(7);
    return url;
}

bool ReadPageFile(const std::wstring& url, std::string* bytes) {
    const std::string path = vemo::platform::NativePath(FilePathOf(url));
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return false;
    char buf[65536];
    size_t n;
    bytes->clear();
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void ClipboardText(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
        std::memcpy(GlobalLock(block), text.c_str(), size);
        GlobalUnlock(block);
        if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    }
    CloseClipboard();
}

bool IsSelect(const PageNode* node) {
    return node && !node->IsText() && node->Tag() == L"select" && !node->HasAttr(L"disabled");
}

// Down and Up on a closed drop-down list choose the next or the previous option, as on the
// system's list; the list raises "change".
std::vector<PageNode*> OptionsOf(PageNode& select) {
    std::vector<PageNode*> options;
    for (PageNode* n : select.All())
        if (!n->IsText() && n->Tag() == L"option") options.push_back(n);
    return options;
}

bool IsCheckBox(const PageNode* node) {
    return node && node->Tag() == L"input" && node->Attr(L"type") == L"checkbox" && !node->HasAttr(L"disabled");
}

void ToggleChecked(PageNode& box) {
    if (box.HasAttr(L"checked")) box.RemoveAttr(L"checked");
    else box.SetAttr(L"checked", L"checked");
}

// A check box as the system draws one: white, a grey frame, a dark tick when checked.
void DrawCheckBox(HDC dc, const RECT& rc, bool checked) {
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &rc, white);
    DeleteObject(white);
    HBRUSH frame = CreateSolidBrush(RGB(112, 112, 112));
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    if (!checked) return;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(32, 32, 32));
    HGDIOBJ old = SelectObject(dc, pen);
    const int x = rc.left, y = rc.top;
    MoveToEx(dc, x + 3, y + 6, nullptr);
    LineTo(dc, x + 5, y + 9);
    LineTo(dc, x + 10, y + 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

std::mutex g_scriptsLock;
std::map<std::wstring, PageScriptMaker>& Scripts() {
    static std::map<std::wstring, PageScriptMaker> scripts;
    return scripts;
}

// "res://<module>/<id>" split into the module file and the resource's id or name.
bool SplitResourceUrl(const std::wstring& url, std::wstring* module, std::wstring* name) {
    static const std::wstring kScheme = L"res://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return false;
    const size_t slash = url.rfind(L'/');
    if (slash == std::wstring::npos || slash < kScheme.size()) return false;
    *module = url.substr(kScheme.size(), slash - kScheme.size());
    *name = url.substr(slash + 1);
    return !module->empty() && !name->empty();
}

bool ReadResource(const std::wstring& module, const std::wstring& name, LPCWSTR type, std::string* bytes) {
    HMODULE m = LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return false;
    const bool numeric = !name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos;
    HRSRC r = numeric ? FindResourceW(m, MAKEINTRESOURCEW(std::stoi(name)), type) : FindResourceW(m, name.c_str(), type);
    bool ok = false;
    if (r) {
        HGLOBAL data = LoadResource(m, r);
        const void* p = data ? LockResource(data) : nullptr;
        if (p) {
            bytes->assign(static_cast<const char*>(p), SizeofResource(m, r));
            ok = true;
        }
    }
    FreeLibrary(m);
    return ok;
}

bool LoadImageBytes(CImage& image, const std::string& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return false;
    }
    const bool ok = SUCCEEDED(image.Load(stream));
    stream->Release();
    return ok;
}

class View final : public PageView, private detail::PageEditorHost, private detail::PageDropHandler {
public:
    ~View() override {
        if (m_dropData) m_dropData->Release();
        if (m_dropTarget) {
            m_dropTarget->Detach();
            m_dropTarget->Release();
        }
    }
    View(HWND hwnd, std::wstring url) : m_hwnd(hwnd), m_url(std::move(url)) {
        m_layout.m_imageSize = [this](const std::wstring& src, SIZE* size) {
            const CImage* image = Image(src);
            if (!image) return false;
            size->cx = image->GetWidth();
            size->cy = image->GetHeight();
            return true;
        };
    }

    bool Load() {
        std::string bytes;
        if (m_url.compare(0, 6, L"res://") == 0) {
            if (!ReadResourcePage(m_url, &bytes)) return false;
        } else if (!ReadPageFile(m_url, &bytes)) {
            bytes = kErrorPage;
            m_failed = true;
        }
        ParsedPage page = ParsePage(bytes);
        m_body = std::move(page.body);
        m_title = page.title;
        m_sheet.Parse(page.styleSheet);
        m_loaded = true;
        PageScriptMaker maker;
        {
            std::lock_guard<std::mutex> lock(g_scriptsLock);
            auto it = Scripts().find(m_url);
            if (it != Scripts().end()) maker = it->second;
        }
        if (maker) m_script = maker(*this);
        // Text is dragged into the page's regions (what else is dragged goes on around it).
        m_dropTarget = new detail::PageDropTarget(m_hwnd, this);
        RegisterDragDrop(m_hwnd, m_dropTarget);
        Changed();
        return true;
    }

    HWND Window() const override { return m_hwnd; }
    bool Loaded() const override { return m_loaded; }
    const std::wstring& Url() const override { return m_url; }
    const std::wstring& Title() const override { return m_title; }
    PageNode* Body() override { return m_body.get(); }
    PageNode* ById(const std::wstring& id) override { return m_body ? m_body->FindById(id) : nullptr; }
    PageScript* Script() override { return m_script.get(); }
    IDispatch* ScriptObject() override { return &m_scriptObject; }
    void SetHost(PageEventHandler* host) override { m_host = host; }

    // The layout runs when it is next needed (drawing, a box or a height asked for).
    void Changed() override {
        m_dirty = true;
        // A focused element that left the page is no focus any more.
        if (m_focus && !Within(m_focus)) m_focus = nullptr;
        if (m_selection && !Within(m_selection)) m_selection = nullptr;
        if (m_down && !Within(m_down)) m_down = nullptr;
        if (m_dropRegion && !Within(m_dropRegion)) m_dropRegion = nullptr;
        // The region being edited went, or takes no text any more.
        if (PageNode* region = m_editor.Region();
            region && !m_editor.Borrowed() && (!Within(region) || RegionOf(m_focus) != region))
            m_editor.Forget();
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    // The region that edits the focused element's text: the text input, or the outermost
    // editable element around it.
    PageNode* RegionOf(PageNode* focus) {
        if (!focus || !Within(focus)) return nullptr;
        if (IsTextInput(focus)) return focus;
        return EditableOf(focus);
    }
    void Layout() {
        if (!m_dirty || !m_body) return;
        // Showing or hiding the scroll bar narrows or widens the client area (WM_SIZE marks the
        // page changed again): laid out once more at the new width. A narrower page is never
        // shorter, so the bar that came stays; three passes are the most it can take.
        for (int pass = 0; m_dirty && pass < 3; ++pass) {
            m_dirty = false;
            RECT rc{};
            GetClientRect(m_hwnd, &rc);
            m_layout.Run(*m_body, m_sheet, std::max<int>(rc.right - rc.left, 1));
            SyncScrollBar();
        }
        m_dirty = false;
        ScrollTo(m_scroll);
    }
    // The vertical bar, as the browser shows it: there while the laid-out page is taller than
    // the client area (and the body lets it scroll), its range the page's height, its page
    // the client area's.
    void SyncScrollBar() {
        RECT rc{};
        GetClientRect(m_hwnd, &rc);
        const int view = rc.bottom - rc.top, content = m_layout.ContentHeight();
        const bool bar = m_layout.BodyScrolls() && view > 0 && content > view;
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, bar ? content - 1 : 0,
                      bar ? static_cast<UINT>(view) : 0u, bar ? m_scroll : 0, 0};
        SetScrollInfo(m_hwnd, SB_VERT, &si, FALSE);
    }
    bool HasScrollBar() const { return (GetWindowLongPtrW(m_hwnd, GWL_STYLE) & WS_VSCROLL) != 0; }
    int ViewHeight() const {
        RECT rc{};
        GetClientRect(m_hwnd, &rc);
        return rc.bottom - rc.top;
    }
    // One page down or up keeps a line of the last page in sight.
    int PageStep() const {
        const int view = ViewHeight();
        return std::max({view - kScrollLine, view * 7 / 8, 1});
    }
    int ContentHeight() override {
        Layout();
        return m_layout.ContentHeight();
    }
    RECT BoxOf(PageNode* node) override {
        Layout();
        return node ? node->box : RECT{0, 0, 0, 0};
    }
    int ScrollY() const override { return m_scroll; }
    void ScrollTo(int y) override {
        Layout();
        RECT rc{};
        GetClientRect(m_hwnd, &rc);
        const int most = std::max<int>(0, m_layout.ContentHeight() - (rc.bottom - rc.top));
        const int now = std::clamp(y, 0, most);
        if (now != m_scroll) InvalidateRect(m_hwnd, nullptr, FALSE);
        m_scroll = now;
        if (HasScrollBar()) {
            SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, now, 0};
            SetScrollInfo(m_hwnd, SB_VERT, &si, FALSE);
        }
    }

    PageNode* Focused() const override { return m_focus; }
    void Focus(PageNode* node) override {
        if (node == m_focus) return;
        PageNode* old = m_focus;
        m_focus = node;
        PageNode* region = RegionOf(node);
        m_editor.SetRegion(region, region && IsTextInput(region));
        // A text input whose value changed while it had the focus tells so as it loses it.
        if (old && Within(old) && IsTextInput(old) && old->Attr(L"value") != m_focusValue) {
            PageEvent change{L"change", old};
            Raise(change);
        }
        if (node && IsTextInput(node)) m_focusValue = node->Attr(L"value");
        if (old && Within(old)) {
            PageEvent blur{L"blur", old};
            Raise(blur);
        }
        if (node && m_focus == node) {
            PageEvent focus{L"focus", node};
            Raise(focus);
        }
        Changed();
    }
    bool Raise(PageEvent& event) override {
        // The page's own handler may take the source out of the page (a placeholder that
        // goes when its editor takes the focus): the host then gets the nearest ancestor
        // still in the page.
        std::vector<const PageNode*> chain;
        for (const PageNode* n = event.src; n; n = n->Parent()) chain.push_back(n);
        bool go = true;
        if (m_script) go = m_script->OnPageEvent(*this, event) && go;
        if (event.src && m_body) {
            PageNode* alive = nullptr;
            for (const PageNode* n : chain)
                if (Within(n)) {
                    alive = const_cast<PageNode*>(n);
                    break;
                }
            event.src = alive;
        }
        if (m_host) go = m_host->OnPageEvent(*this, event) && go;
        return go;
    }
    // Whether the node is still part of the page (looked up from the body, never by
    // following the node itself, which may be gone).
    bool Within(const PageNode* node) const {
        if (!m_body) return false;
        if (node == m_body.get()) return true;
        std::vector<const PageNode*> stack{m_body.get()};
        while (!stack.empty()) {
            const PageNode* n = stack.back();
            stack.pop_back();
            for (const auto& k : n->Children()) {
                if (k.get() == node) return true;
                stack.push_back(k.get());
            }
        }
        return false;
    }
    bool IsEditable(const PageNode* node) const override {
        for (; node; node = node->Parent()) {
            if (node->IsText() || !node->HasAttr(L"contenteditable")) continue;
            std::wstring v = node->Attr(L"contenteditable");
            for (wchar_t& c : v) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
            return v == L"true" || v.empty();
        }
        return false;
    }
    bool InsertText(const std::wstring& text) override {
        if (!EditingRegion()) return false;
        m_editor.Type(text);
        return true;
    }
    bool Paste() override { return EditingRegion() && m_editor.Paste(); }
    // The region the caret is in (null when the focus edits no text).
    PageNode* EditingRegion() {
        PageNode* region = m_editor.Region();
        if (region && (!Within(region) || RegionOf(m_focus) != region)) {
            m_editor.Forget();
            region = nullptr;
        }
        if (!region && (region = RegionOf(m_focus))) m_editor.SetRegion(region, IsTextInput(region));
        return region;
    }

    bool LoadFailed() const override { return m_failed; }
    void Select(PageNode* node) override {
        m_selection = node && Within(node) ? node : nullptr;
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    PageNode* Selected() const override { return m_selection && Within(m_selection) ? m_selection : nullptr; }
    std::wstring SelectedText() const override {
        if (m_editor.Region() && m_editor.HasSelection()) return m_editor.SelectedText();
        PageNode* s = Selected();
        if (!s) return std::wstring();
        if (!IsTextInput(s)) return s->InnerText();
        return s->Attr(L"type") == L"password" ? std::wstring() : s->Attr(L"value");  // never copied out
    }
    bool ExecCommand(const std::wstring& command) override {
        if (command == L"Paste") return Paste();
        if (command == L"Unselect") {
            const bool any = m_selection || (m_editor.Region() && m_editor.HasSelection());
            m_selection = nullptr;
            if (m_editor.Region()) m_editor.Select(m_editor.Caret(), m_editor.Caret());
            InvalidateRect(m_hwnd, nullptr, FALSE);
            return any;
        }
        // The commands act on the text selected in the focused region first.
        if (EditingRegion()) {
            if (command == L"SelectAll") return m_editor.SelectAll(), true;
            if (command == L"Undo") return m_editor.Undo();
            if (command == L"Redo") return m_editor.Redo();
            if (m_editor.HasSelection()) {
                if (command == L"Copy") return m_editor.Copy();
                if (command == L"Cut") return m_editor.Cut();
                if (command == L"Delete") {
                    // Run for the Delete key while it is down (a host's keyboard hook), the
                    // key itself then deletes nothing more.
                    m_deleteKeyTaken = GetKeyState(VK_DELETE) < 0;
                    return m_editor.DeleteSelection();
                }
            }
            if (m_editor.IsPassword() && (command == L"Copy" || command == L"Cut")) return false;
        }
        PageNode* s = Selected();
        if (command == L"Copy") {
            if (!s) return false;
            ClipboardText(m_hwnd, SelectedText());
            return true;
        }
        if (command != L"Cut" && command != L"Delete") return false;
        if (!s || !(IsEditable(s) || IsTextInput(s))) return false;
        if (command == L"Cut") ClipboardText(m_hwnd, SelectedText());
        if (IsTextInput(s)) s->SetAttr(L"value", L"");
        else s->RemoveChildren();
        m_selection = nullptr;
        Changed();
        return true;
    }

    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_PAINT:
                Paint();
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_SIZE:
                Changed();
                return 0;
            case WM_SETFOCUS:
                InvalidateRect(m_hwnd, nullptr, FALSE);
                return 0;
            case WM_KILLFOCUS:
                m_caret.Forget();
                InvalidateRect(m_hwnd, nullptr, FALSE);
                return 0;
            case WM_LBUTTONDOWN: {
                SetFocus(m_hwnd);
                m_down = Hit(lp);
                m_selection = nullptr;
                if (IsTextInput(m_down) || IsSelect(m_down)) {
                    if (m_focus != m_down) Focus(m_down);
                } else {
                    PageNode* editable = EditableOf(m_down);
                    if (editable != m_focus && !(m_focus && m_focus->Contains(m_down))) Focus(editable);
                }
                // In the region being edited the press places the caret, and a drag selects; a
                // press on the selected text may start dragging it instead (a release without
                // a move puts the caret there).
                if (PageNode* region = EditingRegion(); region && m_down && Within(m_down) && region->Contains(m_down)) {
                    if (!(wp & MK_SHIFT) && m_editor.OnSelection(PagePoint(lp))) {
                        m_dragPending = true;
                        m_dragFrom = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
                    } else {
                        m_editor.Press(PagePoint(lp), (wp & MK_SHIFT) != 0);
                    }
                    SetCapture(m_hwnd);
                }
                return 0;
            }
            case WM_MOUSEMOVE:
                if (m_dragPending) {
                    const int dx = static_cast<short>(LOWORD(lp)) - m_dragFrom.x;
                    const int dy = static_cast<short>(HIWORD(lp)) - m_dragFrom.y;
                    if ((wp & MK_LBUTTON) &&
                        (std::abs(dx) > GetSystemMetrics(SM_CXDRAG) || std::abs(dy) > GetSystemMetrics(SM_CYDRAG))) {
                        m_dragPending = false;
                        DragSelection();
                    }
                    return 0;
                }
                if (m_editor.Dragging() && EditingRegion()) m_editor.DragTo(PagePoint(lp));
                return 0;
            case WM_CAPTURECHANGED:
                m_editor.Release();
                return 0;
            case WM_DESTROY:
                if (m_dropTarget) {
                    RevokeDragDrop(m_hwnd);
                    m_dropTarget->Detach();
                    m_dropTarget->Release();
                    m_dropTarget = nullptr;
                }
                return 0;
            case WM_LBUTTONUP: {
                if (m_dragPending) {
                    // A click on the selected text: the caret goes there.
                    m_dragPending = false;
                    if (GetCapture() == m_hwnd) ReleaseCapture();
                    if (EditingRegion()) {
                        m_editor.Press(PagePoint(lp), false);
                        m_editor.Release();
                    }
                }
                if (m_editor.Dragging()) {
                    m_editor.Release();
                    if (GetCapture() == m_hwnd) ReleaseCapture();
                }
                PageNode* hit = Hit(lp);
                if (m_down && hit && Within(m_down) && (m_down->Contains(hit) || hit->Contains(m_down))) {
                    // A check box changes before its click is told, and back when it is cancelled.
                    PageNode* box = IsCheckBox(m_down) ? m_down : nullptr;
                    if (box) ToggleChecked(*box);
                    PageEvent click{L"click", m_down, Screen(lp)};
                    if (!Raise(click) && box && Within(box)) ToggleChecked(*box);
                    if (box) Changed();
                }
                m_down = nullptr;
                return 0;
            }
            case WM_LBUTTONDBLCLK: {
                PageNode* hit = Hit(lp);
                PageEvent dbl{L"dblclick", hit, Screen(lp)};
                if (!Raise(dbl) || !dbl.src) return 0;
                // In the region being edited: the word there; elsewhere the element's text.
                if (PageNode* region = EditingRegion(); region && hit && Within(hit) && region->Contains(hit))
                    m_editor.SelectWordAt(PagePoint(lp));
                else
                    Select(dbl.src);
                return 0;
            }
            case WM_RBUTTONUP: {
                PageEvent menu{L"contextmenu", Hit(lp), Screen(lp)};
                Raise(menu);
                return 0;
            }
            case WM_CONTEXTMENU:
                return 0;  // the page shows no menu of its own
            case WM_MBUTTONUP: {
                // A middle click pastes where it points, as the display's programs do.
                SetFocus(m_hwnd);
                PageNode* hit = Hit(lp);
                PageNode* editable = IsTextInput(hit) ? hit : EditableOf(hit);
                if (editable && editable != m_focus && !(m_focus && m_focus->Contains(editable))) Focus(editable);
                if (PageNode* region = EditingRegion(); region && hit && Within(hit) && region->Contains(hit)) {
                    m_editor.Press(PagePoint(lp), false);
                    m_editor.Release();
                }
                Paste();
                return 0;
            }
            case WM_MOUSEWHEEL: {
                const int delta = static_cast<short>(HIWORD(wp));
                ScrollTo(m_scroll - delta / 120 * kScrollLine);
                return 0;
            }
            case WM_VSCROLL:
                ScrollBy(LOWORD(wp));
                return 0;
            case WM_KEYDOWN:
                KeyDown(static_cast<int>(wp));
                return 0;
            case WM_CHAR: {
                const wchar_t c = static_cast<wchar_t>(wp);
                if (c < 0x20 || c == 0x7F || (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)) return 0;
                PageEvent press{L"keypress", m_focus, {}, c};
                if (Raise(press) && EditingRegion()) m_editor.Type(std::wstring(1, c));
                return 0;
            }
            case WM_KEYUP: {
                if (wp == VK_DELETE) m_deleteKeyTaken = false;
                PageEvent up{L"keyup", m_focus ? m_focus : m_body.get(), {}, static_cast<int>(wp)};
                Raise(up);
                return 0;
            }
            case WM_GETDLGCODE:
                return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
            default:
                return DefWindowProcW(m_hwnd, msg, wp, lp);
        }
    }

private:
    // The editor's side of the view.
    bool RaiseEditEvent(const std::wstring& type, int key) override {
        PageEvent event{type, m_focus, {}, key};
        return Raise(event);
    }
    PageLayout& CurrentLayout() override {
        Layout();
        return m_layout;
    }
    void ContentChanged() override { Changed(); }
    void SelectionMoved() override { InvalidateRect(m_hwnd, nullptr, FALSE); }
    void ScrollIntoView(const RECT& box) override {
        if (!m_layout.BodyScrolls()) return;
        const int view = ViewHeight();
        if (box.top < m_scroll) ScrollTo(box.top);
        else if (box.bottom > m_scroll + view) ScrollTo(box.bottom - view);
    }
    HWND EditWindow() const override { return m_hwnd; }
    // The point of a mouse message on the page (scrolled).
    POINT PagePoint(LPARAM lp) const {
        return {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)) + m_scroll};
    }

    PageNode* Hit(LPARAM lp) { return HitAt({static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}); }
    PageNode* HitAt(POINT client) {
        if (!m_body) return nullptr;
        Layout();
        return m_layout.HitTest(*m_body, {client.x, client.y + m_scroll});
    }

    // ---- Text dragged out of the region being edited, and dropped into the page's regions ----

    // The selected text dragged from here: into this page (moved there, or copied with
    // Ctrl), another of the suite's pages or another program's window. Moved elsewhere, it
    // leaves here; the region then hears "dragend".
    void DragSelection() {
        PageNode* region = EditingRegion();
        if (!region || !m_editor.HasSelection() || m_editor.IsPassword()) return;
        PageEvent start{L"dragstart", m_focus};
        if (!Raise(start) || EditingRegion() != region || !m_editor.HasSelection()) return;
        const std::wstring html = m_editor.SelectedHtml();
        IDataObject* data = detail::MakeTextData(m_editor.SelectedText(), IsTextInput(region) ? nullptr : &html);
        IDropSource* source = detail::MakeDropSource();
        m_dragSource = region;
        m_dragInput = IsTextInput(region);
        m_dragRange = {std::min(m_editor.Anchor(), m_editor.Caret()), std::max(m_editor.Anchor(), m_editor.Caret())};
        m_dragTaken = false;
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT hr = DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
        source->Release();
        data->Release();
        const bool taken = m_dragTaken;
        m_dragSource = nullptr;
        m_dragTaken = false;
        m_down = nullptr;  // the drag took the release: no click
        if (GetCapture() == m_hwnd) ReleaseCapture();
        if (!Within(region)) return;
        // Moved into another page or program: the text leaves here (where the page's code
        // may have moved the focus meanwhile).
        if (hr == DRAGDROP_S_DROP && effect == DROPEFFECT_MOVE && !taken)
            m_editor.DeleteIn(*region, m_dragInput, m_dragRange.first, m_dragRange.second);
        PageEvent end{L"dragend", region};
        Raise(end);
    }
    // The region a drop at a client point goes into: a text input or the outermost editable
    // element there.
    PageNode* DropRegionAt(POINT client) {
        PageNode* hit = HitAt(client);
        if (!hit || !Within(hit)) return nullptr;
        return IsTextInput(hit) ? hit : EditableOf(hit);
    }
    void ShowDropCaret(bool show, const RECT& box = {0, 0, 0, 0}) {
        if (show == m_dropShown && (!show || EqualRect(&box, &m_dropCaret))) return;
        m_dropShown = show;
        m_dropCaret = box;
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }
    DWORD DragEnterAt(IDataObject* data, DWORD keys, POINT screen, DWORD allowed) override {
        if (m_dropData) m_dropData->Release();
        m_dropData = data;
        if (data) data->AddRef();
        m_dropRegion = nullptr;
        return DragOverAt(keys, screen, allowed);
    }
    DWORD DragOverAt(DWORD keys, POINT screen, DWORD allowed) override {
        POINT client = screen;
        ScreenToClient(m_hwnd, &client);
        PageNode* region = DropRegionAt(client);
        if (region != m_dropRegion) {
            if (m_dropRegion && Within(m_dropRegion)) {
                PageEvent leave{L"dragleave", m_dropRegion, screen};
                Raise(leave);
            }
            m_dropRegion = region;
            if (region) {
                PageEvent enter{L"dragenter", region, screen};
                Raise(enter);
                // The page's code may have shown or moved what lies there.
                m_dropRegion = region = DropRegionAt(client);
            }
        }
        DWORD effect = DROPEFFECT_NONE;
        if (region) {
            const bool input = IsTextInput(region);
            const size_t at = m_editor.PositionIn(*region, input, {client.x, client.y + m_scroll});
            // Never onto the dragged text itself.
            const bool onDragged = region == m_dragSource && at >= m_dragRange.first && at <= m_dragRange.second;
            if (at != std::wstring::npos && !onDragged) {
                effect = (keys & MK_CONTROL) || !(allowed & DROPEFFECT_MOVE) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
                effect &= allowed;
                m_dropAt = at;
            }
            if (effect) ShowDropCaret(true, m_editor.CaretBoxIn(*region, input, at));
        }
        if (!effect) ShowDropCaret(false);
        return effect;
    }
    void DragLeft() override {
        if (m_dropRegion && Within(m_dropRegion)) {
            PageEvent leave{L"dragleave", m_dropRegion};
            Raise(leave);
        }
        EndDrop();
    }
    void EndDrop() {
        m_dropRegion = nullptr;
        ShowDropCaret(false);
        if (m_dropData) m_dropData->Release();
        m_dropData = nullptr;
    }
    DWORD DropAt(IDataObject* data, DWORD keys, POINT screen, DWORD allowed) override {
        const DWORD effect = DragOverAt(keys, screen, allowed);
        PageNode* region = m_dropRegion;
        const size_t at = m_dropAt;
        EndDrop();
        if (!effect || !region) return DROPEFFECT_NONE;
        PageEvent drop{L"drop", region, screen};
        if (!Raise(drop) || !Within(region)) return DROPEFFECT_NONE;
        const bool input = IsTextInput(region);
        std::wstring html;
        bool hasHtml = false;
        const std::wstring text = detail::ReadTextData(data, input ? nullptr : &html, &hasHtml);
        // Moved within the page: the dragged text leaves its place here, in the same step when
        // it stays in its region.
        const bool ownMove = effect == DROPEFFECT_MOVE && m_dragSource && Within(m_dragSource);
        if (ownMove && region == m_dragSource) {
            if (EditingRegion() != region) Focus(region);
            if (EditingRegion() != region) return DROPEFFECT_NONE;
            m_editor.Select(m_dragRange.first, m_dragRange.second);
            if (!m_editor.Drop(at, text, hasHtml ? &html : nullptr, true)) return DROPEFFECT_NONE;
            m_dragTaken = true;
        } else {
            if (ownMove) {
                m_editor.DeleteIn(*m_dragSource, m_dragInput, m_dragRange.first, m_dragRange.second);
                m_dragTaken = true;
            }
            if (EditingRegion() != region) Focus(region);
            if (EditingRegion() != region) return ownMove ? effect : DROPEFFECT_NONE;
            m_editor.Drop(at, text, hasHtml ? &html : nullptr, false);
        }
        SetFocus(m_hwnd);
        return effect;
    }
    POINT Screen(LPARAM lp) {
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        ClientToScreen(m_hwnd, &pt);
        return pt;
    }
    PageNode* EditableOf(PageNode* node) {
        if (!IsEditable(node)) return nullptr;
        PageNode* top = node;
        for (PageNode* n = node; n && IsEditable(n); n = n->Parent()) top = n;
        return top;
    }

    void KeyDown(int key) {
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        if (key == VK_F5) return;  // no reload
        if (key == VK_DELETE && m_deleteKeyTaken) {
            m_deleteKeyTaken = false;  // its command already deleted the selection
            return;
        }
        if (IsSelect(m_focus) && Within(m_focus) && (key == VK_UP || key == VK_DOWN)) {
            ChooseNextOption(*m_focus, key == VK_DOWN ? 1 : -1);
            return;
        }
        if (PageNode* region = EditingRegion()) {
            if (key == VK_RETURN) {
                if (IsTextInput(region)) return;
                PageEvent press{L"keypress", m_focus, {}, 13};
                if (Raise(press) && EditingRegion()) m_editor.NewParagraph();
                return;
            }
            m_editor.Key(key, ctrl, shift);
            return;
        }
        // The page keys scroll the page unless the focus takes them (a list).
        const bool focusTakesKeys = m_focus && Within(m_focus) && IsSelect(m_focus);
        if (!focusTakesKeys && m_layout.BodyScrolls() && !ctrl) {
            const int code = key == VK_PRIOR  ? SB_PAGEUP
                             : key == VK_NEXT ? SB_PAGEDOWN
                             : key == VK_HOME ? SB_TOP
                             : key == VK_END  ? SB_BOTTOM
                             : key == VK_UP   ? SB_LINEUP
                             : key == VK_DOWN ? SB_LINEDOWN
                                              : -1;
            if (code >= 0) ScrollBy(code);
        }
    }

    // A scroll bar's code (SB_LINEUP...) applied to the page.
    void ScrollBy(int code) {
        switch (code) {
            case SB_LINEUP: ScrollTo(m_scroll - kScrollLine); break;
            case SB_LINEDOWN: ScrollTo(m_scroll + kScrollLine); break;
            case SB_PAGEUP: ScrollTo(m_scroll - PageStep()); break;
            case SB_PAGEDOWN: ScrollTo(m_scroll + PageStep()); break;
            case SB_TOP: ScrollTo(0); break;
            case SB_BOTTOM: ScrollTo(std::numeric_limits<int>::max()); break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: {
                // The whole track position (the message's word holds 16 bits only).
                SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
                if (GetScrollInfo(m_hwnd, SB_VERT, &si)) ScrollTo(si.nTrackPos);
                break;
            }
            default: break;
        }
    }

    void ChooseNextOption(PageNode& select, int step) {
        const std::vector<PageNode*> options = OptionsOf(select);
        if (options.empty()) return;
        int at = 0;
        for (size_t i = 0; i < options.size(); ++i)
            if (options[i]->HasAttr(L"selected")) {
                at = static_cast<int>(i);
                break;
            }
        const int next = std::clamp(at + step, 0, static_cast<int>(options.size()) - 1);
        if (next == at && options[at]->HasAttr(L"selected")) return;
        for (PageNode* o : options) o->RemoveAttr(L"selected");
        options[static_cast<size_t>(next)]->SetAttr(L"selected", L"selected");
        PageEvent change{L"change", &select};
        Raise(change);
        Changed();
    }

    const CImage* Image(const std::wstring& src) {
        auto it = m_images.find(src);
        if (it != m_images.end()) return it->second.get();
        auto image = std::make_unique<CImage>();
        bool ok = false;
        if (src.compare(0, 8, L"file:///") == 0) {
            ok = SUCCEEDED(image->Load((L"/" + src.substr(8)).c_str()));
        } else if (src.find(L':') == std::wstring::npos) {
            // Relative: a picture resource of the page's module.
            std::wstring module, name;
            std::string bytes;
            if (SplitResourceUrl(m_url, &module, &name) && ReadResource(module, src, L"png", &bytes))
                ok = LoadImageBytes(*image, bytes);
        }
        if (!ok) image.reset();
        const CImage* raw = image.get();
        m_images[src] = std::move(image);
        return raw;
    }

    void Paint() {
        Layout();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT client{};
        GetClientRect(m_hwnd, &client);
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &client, white);
        DeleteObject(white);
        SetBkMode(dc, TRANSPARENT);
        if (PageNode* sel = Selected()) {
            RECT rc = sel->box;
            OffsetRect(&rc, 0, -m_scroll);
            HBRUSH b = CreateSolidBrush(RGB(204, 232, 255));
            FillRect(dc, &rc, b);
            DeleteObject(b);
        }
        // The text selected in the region being edited: light blue, grey while the view has
        // no focus.
        const bool editing = m_editor.Region() && Within(m_editor.Region());
        // The caret's place first: it decides how far the input being edited moves its text.
        if (editing) m_editor.CaretBox();
        const int inputScroll = editing ? m_editor.InputScroll() : 0;
        const std::unordered_map<size_t, RECT> selected =
            editing ? m_editor.SelectedParts() : std::unordered_map<size_t, RECT>{};
        HBRUSH selection = CreateSolidBrush(GetFocus() == m_hwnd ? RGB(173, 214, 255) : RGB(218, 218, 218));
        auto drawSelected = [&](size_t index) {
            auto part = selected.find(index);
            if (part == selected.end()) return;
            RECT rc = part->second;
            OffsetRect(&rc, 0, -m_scroll);
            FillRect(dc, &rc, selection);
        };
        const auto& items = m_layout.Items();
        for (size_t index = 0; index < items.size(); ++index) {
            const PaintItem& item = items[index];
            if (item.kind == PaintItem::kMark) continue;
            RECT rc = item.rc;
            OffsetRect(&rc, 0, -m_scroll);
            RECT clip = item.clip;
            OffsetRect(&clip, 0, -m_scroll);
            RECT visible{};
            if (!IntersectRect(&visible, &rc, &clip) || !IntersectRect(&visible, &visible, &client)) continue;
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
            if (item.kind == PaintItem::kFill) {
                HBRUSH b = CreateSolidBrush(item.color);
                FillRect(dc, &rc, b);
                DeleteObject(b);
            } else if (item.kind == PaintItem::kText) {
                drawSelected(index);
                SelectObject(dc, item.font);
                SetTextColor(dc, item.color);
                TextOutW(dc, rc.left, rc.top, item.text.c_str(), static_cast<int>(item.text.size()));
            } else if (item.kind == PaintItem::kTextInput) {
                HBRUSH w = CreateSolidBrush(RGB(255, 255, 255));
                FillRect(dc, &rc, w);
                DeleteObject(w);
                HBRUSH frame = CreateSolidBrush(item.node == m_focus ? RGB(0, 120, 215) : RGB(160, 160, 160));
                FrameRect(dc, &rc, frame);
                DeleteObject(frame);
                SelectObject(dc, item.font);
                SetTextColor(dc, item.color);
                RECT inner{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3};
                {
                    const int saved = SaveDC(dc);
                    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
                    drawSelected(index);
                    RestoreDC(dc, saved);
                }
                if (item.node && item.node->Tag() == L"select") {
                    // The chosen option at the left, the arrow at the right (the layout's "\t").
                    const size_t tab = item.text.find(L'\t');
                    const std::wstring chosen = item.text.substr(0, tab);
                    const std::wstring arrow = tab == std::wstring::npos ? std::wstring() : item.text.substr(tab + 1);
                    DrawTextW(dc, chosen.c_str(), static_cast<int>(chosen.size()), &inner,
                              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
                    DrawTextW(dc, arrow.c_str(), static_cast<int>(arrow.size()), &inner,
                              DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
                } else {
                    // A password shows as the layout's dots, never its value.
                    const bool secret = item.node && item.node->Attr(L"type") == L"password";
                    const std::wstring value = item.node && !secret ? item.node->Attr(L"value") : item.text;
                    // The input being edited shows its text moved to keep the caret in sight.
                    const int shift = item.node && item.node == m_editor.Region() ? inputScroll : 0;
                    RECT text{inner.left - shift, inner.top, inner.right, inner.bottom};
                    const int clipped = SaveDC(dc);
                    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
                    DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &text,
                              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
                    RestoreDC(dc, clipped);
                }
            } else if (item.kind == PaintItem::kCheckBox) {
                DrawCheckBox(dc, rc, item.node && item.node->HasAttr(L"checked"));
            } else if (const CImage* image = Image(item.text)) {
                image->Draw(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
            } else {
                // A picture that is not there: its frame.
                HBRUSH b = CreateSolidBrush(RGB(192, 192, 192));
                FrameRect(dc, &rc, b);
                DeleteObject(b);
            }
            RestoreDC(dc, saved);
        }
        DeleteObject(selection);
        // Where dragged text would go in.
        if (m_dropShown) {
            RECT rc = m_dropCaret;
            rc.right = std::max(rc.right, rc.left + 1);
            OffsetRect(&rc, 0, -m_scroll);
            HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
            FillRect(dc, &rc, black);
            DeleteObject(black);
        }
        EndPaint(m_hwnd, &ps);
        UpdateCaret();
    }

    // The system caret, drawn over what the display shows and blinking on the layer's timer,
    // stands at the caret of the region being edited while the view has the focus and
    // nothing is selected.
    void UpdateCaret() {
        PageNode* region = m_editor.Region();
        const bool want = region && Within(region) && GetFocus() == m_hwnd && !m_editor.HasSelection();
        RECT box = want ? m_editor.CaretBox() : RECT{};
        OffsetRect(&box, 0, -m_scroll);
        if (!m_caret.Place(m_hwnd, want, box)) return;
        // The input method's window beside the caret.
        if (HIMC imc = ImmGetContext(m_hwnd)) {
            COMPOSITIONFORM form{CFS_POINT, {box.left, box.top}, {0, 0, 0, 0}};
            ImmSetCompositionWindow(imc, &form);
            ImmReleaseContext(m_hwnd, imc);
        }
    }

    HWND m_hwnd;
    std::wstring m_url, m_title;
    bool m_loaded = false;
    bool m_failed = false;
    PageNode* m_selection = nullptr;
    std::unique_ptr<PageNode> m_body;
    StyleSheet m_sheet;
    PageLayout m_layout;
    std::unique_ptr<PageScript> m_script;
    detail::PageScriptObject m_scriptObject{*this};
    PageEventHandler* m_host = nullptr;
    PageNode* m_focus = nullptr;
    PageNode* m_down = nullptr;
    int m_scroll = 0;
    bool m_dirty = true;
    std::map<std::wstring, std::unique_ptr<CImage>> m_images;
    detail::PageEditor m_editor{*this};
    std::wstring m_focusValue;      // the focused input's value when it took the focus
    bool m_deleteKeyTaken = false;  // the Delete key down has done its work by command
    EditCaret m_caret;
    // Dragging text: a press on the selection waiting for a move; the region the drag of this
    // view started in and whether a drop into the page already moved the text.
    bool m_dragPending = false;
    POINT m_dragFrom{0, 0};
    PageNode* m_dragSource = nullptr;
    bool m_dragInput = false;
    std::pair<size_t, size_t> m_dragRange{0, 0};  // the dragged text's positions in its region
    bool m_dragTaken = false;
    // A drag over the view: its data, the region under it, where the text would go in.
    detail::PageDropTarget* m_dropTarget = nullptr;
    IDataObject* m_dropData = nullptr;
    PageNode* m_dropRegion = nullptr;
    size_t m_dropAt = 0;
    bool m_dropShown = false;
    RECT m_dropCaret{0, 0, 0, 0};
};

std::mutex g_viewsLock;
std::map<HWND, View*>& Views() {
    static std::map<HWND, View*> views;
    return views;
}

LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        auto* view = new View(hwnd, cs->lpszName ? cs->lpszName : L"");
        std::lock_guard<std::mutex> lock(g_viewsLock);
        Views()[hwnd] = view;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    View* view = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_viewsLock);
        auto it = Views().find(hwnd);
        if (it != Views().end()) view = it->second;
    }
    if (!view) return DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        {
            std::lock_guard<std::mutex> lock(g_viewsLock);
            Views().erase(hwnd);
        }
        delete view;
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    if (msg == WM_CREATE) return view->Load() ? 0 : -1;
    return view->Handle(msg, wp, lp);
}

void RegisterViewClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        RegisterClassExW(&wc);
    });
}

}  // namespace

void RegisterPageScript(const std::wstring& url, PageScriptMaker maker) {
    std::lock_guard<std::mutex> lock(g_scriptsLock);
    Scripts()[url] = std::move(maker);
}

PageView* PageView::Of(HWND window) {
    std::lock_guard<std::mutex> lock(g_viewsLock);
    auto it = Views().find(window);
    return it == Views().end() ? nullptr : it->second;
}

HWND CreatePageView(HWND parent, const std::wstring& url, const RECT& rect, UINT id) {
    RegisterViewClass();
    return CreateWindowExW(0, kClassName, url.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
}

bool ReadResourcePage(const std::wstring& url, std::string* bytes) {
    std::wstring module, name;
    if (!SplitResourceUrl(url, &module, &name)) return false;
    return ReadResource(module, name, RT_HTML, bytes);
}

}  // namespace vemo::platform::html
