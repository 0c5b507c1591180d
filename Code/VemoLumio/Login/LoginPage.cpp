#include "Code/VemoLumio/Login/LoginPage.h"

#include <cwctype>
#include <fstream>
#include <iterator>
#include <mutex>

#include "Code/VemoLumio/Login/RememberedLogin.h"
#include "Platform/Html/HtmlDocument.h"
#include "Platform/System/Path.h"
#include "Platform/System/Resource.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

int CLoginHtmlWnd::s_pages = 0;

namespace {

constexpr wchar_t kBrowserClass[] = L"Shell Embedding";
constexpr int kFirstCtrlId = 100;
// The focus cycle of Tab.
const wchar_t* const kFocusCycle[] = {L"username", L"password", L"userlogin", L"localuse", L"fogetpsw", L"regist"};

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

std::wstring Trim(const std::wstring& s) {
    const size_t a = s.find_first_not_of(L" \t\r\n");
    if (a == std::wstring::npos) return L"";
    return s.substr(a, s.find_last_not_of(L" \t\r\n") - a + 1);
}

// "a:b; c:d" -> {a: b, c: d}, names in lower case.
std::map<std::wstring, std::wstring> ParseStyle(const std::wstring& style) {
    std::map<std::wstring, std::wstring> out;
    size_t at = 0;
    while (at < style.size()) {
        size_t end = style.find(L';', at);
        if (end == std::wstring::npos) end = style.size();
        const std::wstring part = style.substr(at, end - at);
        const size_t colon = part.find(L':');
        if (colon != std::wstring::npos) out[Lower(Trim(part.substr(0, colon)))] = Trim(part.substr(colon + 1));
        at = end + 1;
    }
    return out;
}

// "12px" -> 12; -1 when it is no number.
int Pixels(const std::map<std::wstring, std::wstring>& style, const wchar_t* name) {
    auto it = style.find(name);
    if (it == style.end() || it->second.empty() || !std::iswdigit(static_cast<wint_t>(it->second[0]))) return -1;
    return static_cast<int>(std::wcstol(it->second.c_str(), nullptr, 10));
}

// "#rrggbb" or "#rgb" -> "255,r,g,b" of the skin; empty when it is no such colour.
std::wstring SkinColour(const std::wstring& css) {
    std::wstring v = Trim(css);
    if (v.size() != 7 && v.size() != 4) return L"";
    if (v[0] != L'#') return L"";
    for (size_t i = 1; i < v.size(); ++i)
        if (!std::iswxdigit(static_cast<wint_t>(v[i]))) return L"";
    if (v.size() == 4) v = {L'#', v[1], v[1], v[2], v[2], v[3], v[3]};
    const unsigned long rgb = std::wcstoul(v.c_str() + 1, nullptr, 16);
    return vemo::text::FormatW(L"255,%d,%d,%d", static_cast<int>((rgb >> 16) & 0xFF),
                               static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

std::wstring Attr(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\n': out += L"&#10;"; break;
            case L'\u00A0': out += L' '; break;
            default: out += c;
        }
    }
    return out;
}

bool ReadPage(const std::wstring& address, std::string& page) {
    if (Lower(address).rfind(L"res://", 0) == 0) {
        std::vector<unsigned char> bytes;
        if (!vemo::platform::ReadResourceUrl(address, bytes)) return false;
        page.assign(bytes.begin(), bytes.end());
        return true;
    }
    std::wstring path = address;
    if (Lower(path).rfind(L"file://", 0) == 0) path = path.substr(7);
    std::ifstream in(vemo::platform::NativePath(path), std::ios::binary);
    if (!in) return false;
    page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

CLoginHtmlWnd::CLoginHtmlWnd() : m_tipText(L"请使用Vemo个人账号登录") {}

CLoginHtmlWnd::~CLoginHtmlWnd() {
    DropPage();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

LRESULT CALLBACK CLoginHtmlWnd::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc{};
            GetClientRect(hwnd, &rc);
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(dc, &rc, white);
            DeleteObject(white);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SIZE: {
            auto* self = reinterpret_cast<CLoginHtmlWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            if (self && self->m_page && self->m_page->GetHWND())
                MoveWindow(self->m_page->GetHWND(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        }
        default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

HWND CLoginHtmlWnd::Create(HWND parent, const RECT& rect, IListener* listener) {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &CLoginHtmlWnd::WndProc;
        wc.lpszClassName = kBrowserClass;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassExW(&wc);
    });
    m_listener = listener;
    m_hWnd = CreateWindowExW(WS_EX_CONTROLPARENT, kBrowserClass, L"Shell.Explorer", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                             nullptr, nullptr);
    if (m_hWnd) SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_expected.clear();
    return m_hWnd;
}

HWND CLoginHtmlWnd::DisplayWindow() const { return m_page ? m_page->GetHWND() : nullptr; }

void CLoginHtmlWnd::DropPage() {
    if (m_page && m_page->GetHWND() && IsWindow(m_page->GetHWND())) DestroyWindow(m_page->GetHWND());
    m_page.reset();
    m_elements.clear();
    m_focus.clear();
}

bool CLoginHtmlWnd::Navigate(const std::wstring& address) {
    m_expected = address;
    std::string page;
    if (!ReadPage(address, page)) {
        DropPage();
        return false;
    }
    return Show(address, page);
}

bool CLoginHtmlWnd::NavigateText(const std::wstring& address, const std::string& utf8Page) {
    m_expected = address;
    return Show(address, utf8Page);
}

bool CLoginHtmlWnd::Show(const std::wstring& address, const std::string& utf8Page) {
    DropPage();
    CHtmlDocument doc;
    if (!doc.writeUtf8(utf8Page) || !doc.body().IsValid()) return false;
    // The placed elements in document order.
    for (const CHtmlElement& e : doc.body().all()) {
        SElement el;
        el.style = ParseStyle(e.getAttribute(L"style"));
        if (Pixels(el.style, L"left") < 0 || Pixels(el.style, L"top") < 0) continue;
        el.id = e.id();
        el.tag = Lower(e.tagName());
        el.type = Lower(e.getAttribute(L"type"));
        el.placeholder = e.getAttribute(L"placeholder");
        el.cls = e.className();
        el.input = el.tag == L"input";
        el.link = el.tag == L"a";
        // A container's own text only (its placed children show theirs).
        if (!el.input && e.children().empty()) el.text = e.shownText();
        el.ctrlId = kFirstCtrlId + static_cast<int>(m_elements.size());
        m_elements.push_back(std::move(el));
    }
    if (!m_factory) m_factory = Oru::IUIFactory::NewUIFactory();
    if (!m_factory || !m_hWnd) return false;
    const std::wstring key = vemo::text::FormatW(L"LoginPage#%d", ++s_pages);
    m_factory->SetSkinText(key.c_str(), BuildSkin().c_str());
    m_page = m_factory->CreateUIWindow(1, this, TRUE);
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    if (!m_page || !m_page->Create(m_hWnd, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, &rc)) {
        DropPage();
        return false;
    }
    for (SElement& el : m_elements) m_page->FindCtrl(el.ctrl, el.ctrlId);
    if (m_listener) m_listener->OnDocumentComplete(address);
    return true;
}

std::wstring CLoginHtmlWnd::BuildSkin() const {
    std::wstring colours, fonts, draws, ctrls;
    int colourId = 0, fontId = 0, drawId = 0;
    std::map<std::wstring, int> colourIds, fontIds;
    auto colour = [&](const std::wstring& value) {
        auto [it, added] = colourIds.emplace(value, colourId + 1);
        if (added) colours += vemo::text::FormatW(L"<Color id=\"%d\" val=\"%s\"/>", ++colourId, value.c_str());
        return it->second;
    };
    auto font = [&](int size, bool underline) {
        const std::wstring value = vemo::text::FormatW(L"f:微软雅黑,h:%d%s", size, underline ? L",u:1" : L"");
        auto [it, added] = fontIds.emplace(value, fontId + 1);
        if (added) fonts += vemo::text::FormatW(L"<Font id=\"%d\" val=\"%s\"/>", ++fontId, value.c_str());
        return it->second;
    };
    auto draw = [&](const std::wstring& body) {
        draws += vemo::text::FormatW(body.c_str(), ++drawId);
        return drawId;
    };
    for (const SElement& el : m_elements) {
        const int left = Pixels(el.style, L"left"), top = Pixels(el.style, L"top");
        const int width = std::max(0, Pixels(el.style, L"width")), height = std::max(0, Pixels(el.style, L"height"));
        const int size = Pixels(el.style, L"font-size") > 0 ? Pixels(el.style, L"font-size") : 14;
        std::wstring fg = SkinColour(el.style.count(L"color") ? el.style.at(L"color") : L"");
        std::wstring bg = SkinColour(el.style.count(L"background") ? el.style.at(L"background")
                                     : el.style.count(L"background-color") ? el.style.at(L"background-color")
                                                                            : L"");
        const std::wstring align = el.style.count(L"text-align") ? Lower(el.style.at(L"text-align")) : L"left";
        // DT_NOPREFIX | DT_WORDBREAK, centred vertically by the single-line form for links.
        UINT format = 0x800 | (align == L"center" ? 0x1 : align == L"right" ? 0x2 : 0x0);
        format |= el.link || el.input ? 0x8024 : 0x10;
        const std::wstring pos = vemo::text::FormatW(L"l=pl+%d,t=pt+%d,w=%d,h=%d", left, top, width, height);
        std::vector<int> set;
        if (el.input) {
            const int ground = draw(vemo::text::FormatW(L"<DrawRect id=\"%%d\" fillcolor=\"@%d\" edgecolor=\"@%d\" edgewidth=\"1\"/>",
                                                        colour(L"255,255,255,255"), colour(L"255,160,176,196")));
            const int focusEdge = draw(vemo::text::FormatW(
                L"<DrawRect id=\"%%d\" edgecolor=\"@%d\" edgewidth=\"2\" state=\"0x1\"/>", colour(L"255,45,140,240")));
            const int hint = draw(vemo::text::FormatW(L"<DrawText id=\"%%d\" font=\"@%d\" color=\"@%d\" format=\"0x%X\" margin=\"6,0,0,0\"/>",
                                                      font(size, false), colour(L"255,150,150,150"), 0x8824u));
            const std::wstring style = el.type == L"password" ? L" style=\"0x20\"" : L"";
            ctrls += vemo::text::FormatW(
                L"<CtrlRichEdit id=\"%d\" pos=\"%s\" font=\"@%d\" dimtext=\"%s\" draw=\"@%d|@%d|@%d\"%s passwordchar=\"0x25CF\" "
                L"event=\"UIEVENT_LBUTTONDOWN\"/>",
                el.ctrlId, pos.c_str(), font(size, false), Attr(el.placeholder).c_str(), ground, focusEdge, hint,
                style.c_str());
            continue;
        }
        if (!bg.empty()) set.push_back(draw(vemo::text::FormatW(L"<DrawRect id=\"%%d\" fillcolor=\"@%d\"/>", colour(bg))));
        if (fg.empty()) fg = L"255,0,0,0";
        const bool button = el.link && el.cls == L"button";
        set.push_back(draw(vemo::text::FormatW(L"<DrawText id=\"%%d\" font=\"@%d\" color=\"@%d\" format=\"0x%X\"/>",
                                               font(size, el.link && !button), colour(fg), format)));
        // The focused link wears a frame in its text colour.
        if (el.link)
            set.push_back(draw(vemo::text::FormatW(L"<DrawRect id=\"%%d\" edgecolor=\"@%d\" edgewidth=\"1\" state=\"0x1\"/>",
                                                   colour(fg))));
        std::wstring drawList;
        for (int d : set) drawList += (drawList.empty() ? L"@" : L"|@") + std::to_wstring(d);
        ctrls += vemo::text::FormatW(L"<CtrlUnit id=\"%d\" pos=\"%s\" text=\"%s\" draw=\"%s\" event=\"%s\"/>", el.ctrlId,
                                     pos.c_str(), Attr(el.text).c_str(), drawList.c_str(),
                                     el.link ? L"UIEVENT_LBUTTONDOWN|UIEVENT_LBUTTONUP|UIEVENT_KEYDOWN|UIEVENT_RBUTTONUP"
                                             : L"UIEVENT_LBUTTONDOWN|UIEVENT_RBUTTONUP");
    }
    const int ground = draw(vemo::text::FormatW(L"<DrawRect id=\"%%d\" fillcolor=\"@%d\"/>", colour(L"255,255,255,255")));
    return L"<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><ResourcePack><Pack id=\"1\" respath=\".\">" + colours +
           fonts + L"</Pack></ResourcePack><DrawObjects>" + draws + L"</DrawObjects><Windows>" +
           vemo::text::FormatW(L"<Window id=\"1\" pos=\"w=800,h=600\" draw=\"@%d\">", ground) + ctrls +
           L"</Window></Windows></Root>";
}

int CLoginHtmlWnd::OnNotifyEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam,
                                 LPARAM) {
    if (!ctrl) return 0;
    const SElement* el = nullptr;
    for (const SElement& e : m_elements)
        if (e.ctrlId == ctrl->GetID()) el = &e;
    if (!el) return 0;
    switch (event) {
        case Oru::UIEVENT_LBUTTONDOWN:
            // The pressed element takes the focus (a page element without id: none).
            m_focus = el->id;
            return 0;
        case Oru::UIEVENT_LBUTTONUP:
            if (el->link && m_listener) {
                const std::wstring id = el->id;
                m_listener->OnPageClick(id);
                return 1;
            }
            return 0;
        case Oru::UIEVENT_KEYDOWN:
            // Enter on a focused link follows it.
            if (el->link && wParam == VK_RETURN && m_listener) {
                const std::wstring id = el->id;
                m_listener->OnPageClick(id);
                return 1;
            }
            return 0;
        case Oru::UIEVENT_RBUTTONUP:
            // The page has no context menu.
            return 1;
        default: return 0;
    }
}

const CLoginHtmlWnd::SElement* CLoginHtmlWnd::Find(const std::wstring& id) const {
    if (id.empty()) return nullptr;
    for (const SElement& e : m_elements)
        if (e.id == id) return &e;
    return nullptr;
}

bool CLoginHtmlWnd::HasElement(const std::wstring& id) const { return Find(id) != nullptr; }

std::wstring CLoginHtmlWnd::Value(const std::wstring& id) const {
    const SElement* e = Find(id);
    return e && e->input && e->ctrl ? std::wstring(e->ctrl->GetText()) : std::wstring();
}

void CLoginHtmlWnd::SetValue(const std::wstring& id, const std::wstring& text) {
    const SElement* e = Find(id);
    if (e && e->input && e->ctrl) e->ctrl->SetText(text.c_str());
}

std::wstring CLoginHtmlWnd::InnerText(const std::wstring& id) const {
    const SElement* e = Find(id);
    return e && !e->input && e->ctrl ? std::wstring(e->ctrl->GetText()) : std::wstring();
}

void CLoginHtmlWnd::SetInnerText(const std::wstring& id, const std::wstring& text) {
    const SElement* e = Find(id);
    if (e && !e->input && e->ctrl) e->ctrl->SetText(text.c_str());
}

RECT CLoginHtmlWnd::ElementRect(const std::wstring& id) const {
    RECT r{0, 0, 0, 0};
    const SElement* e = Find(id);
    if (e && e->ctrl) e->ctrl->GetRect(&r, 1);
    return r;
}

void CLoginHtmlWnd::Focus(const std::wstring& id) {
    const SElement* e = Find(id);
    if (!e || !e->ctrl) return;
    if (HWND display = DisplayWindow()) ::SetFocus(display);
    e->ctrl->SetFocus();
    m_focus = id;
    if (m_page && m_page->GetHWND()) InvalidateRect(m_page->GetHWND(), nullptr, FALSE);
}

void CLoginHtmlWnd::FillSavedLogin() {
    const std::wstring name = vemo::lumio::ReadSavedLoginName();
    const std::wstring password = vemo::lumio::ReadSavedLoginPassword();
    if (name == vemo::lumio::kLocalUseName) return;
    SetValue(L"username", name);
    SetValue(L"password", password);
}

void CLoginHtmlWnd::ShowTip(const std::wstring& text, int kind) {
    if (!HasElement(L"tipbox") || !HasElement(L"Errbox")) return;
    if (kind == 0) {
        SetInnerText(L"tipbox", text);
        SetInnerText(L"Errbox", L"");
    } else if (kind == 1) {
        SetInnerText(L"tipbox", L"");
        SetInnerText(L"Errbox", text);
    }
}

void CLoginHtmlWnd::FocusNext() {
    const size_t n = std::size(kFocusCycle);
    std::wstring next = kFocusCycle[0];
    if (!m_focus.empty()) {
        size_t at = n;
        for (size_t i = 0; i < n; ++i)
            if (m_focus == kFocusCycle[i]) at = i;
        if (at == n) return;  // an element outside the cycle keeps the focus
        next = kFocusCycle[(at + 1) % n];
    }
    Focus(next);
    if (next == L"username" || next == L"password") SelectAll();
}

bool CLoginHtmlWnd::FieldFocused() const { return m_focus == L"username" || m_focus == L"password"; }

void CLoginHtmlWnd::SelectAll() {
    if (!FieldFocused()) return;
    const SElement* e = Find(m_focus);
    if (auto edit = e ? std::dynamic_pointer_cast<Oru::ICtrlRichEdit>(e->ctrl) : nullptr) edit->SelectAll();
}

void CLoginHtmlWnd::RelayKeyToField(WPARAM key) {
    if (!FieldFocused() || !DisplayWindow()) return;
    // The field's own editing command of the key with Ctrl held (copy, cut, paste).
    SendMessageW(DisplayWindow(), WM_KEYDOWN, key, 0);
}

void CLoginHtmlWnd::CopySelection() { RelayKeyToField('C'); }
void CLoginHtmlWnd::CutSelection() { RelayKeyToField('X'); }
void CLoginHtmlWnd::PasteText() { RelayKeyToField('V'); }
