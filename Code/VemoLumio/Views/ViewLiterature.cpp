#include "Code/VemoLumio/Views/ViewLiterature.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <filesystem>
#include <fstream>

#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Services/LateServices.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Toolbox/GifPlayer.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Code/VemoLumio/Reading/ReadingMarginalia.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Stream.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Gdi/GdiPlus.h"
#include "Platform/Window/Layered.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

namespace View {

std::map<std::wstring, SReadState> g_mapReadState;

namespace {

constexpr wchar_t kClassName[] = L"View::CViewLiterature";
constexpr int kNoAdjunct = 0x20001F59;
constexpr int kDownloadQueued = 0x20001F76;
constexpr UINT_PTR kProgressTimer = 7;
constexpr UINT kMsgReshow = WM_APP + 60;
// Pane commands by pane kind 1 to 4 (bit kind - 1 of the pane mask), and the page-note column.
constexpr UINT kPaneCommands[4] = {32836, 32845, 32970, 32838};
constexpr UINT kCmdPageNotes = 32848;
constexpr int kButtonW = 88, kButtonH = 30, kButtonGap = 22, kButtonsBelowText = 28;
constexpr int kStateBoxW = 330, kStateBoxH = 200, kStateBoxShortH = 150;
constexpr int kCmdDownloadFullText = 32870;
constexpr wchar_t kAddFileHint[] = L"请从本地计算机上添加全文或从Vemo上下载全文。";
constexpr wchar_t kCommFailed[] = L"通讯失败，尝试重新打开，或重启软件";
constexpr wchar_t kTemporaryRefusal[] =
    L"请先将该文献添加到学习单元后，再进行相应操作。\r\n添加方法：在临时阅读或浏览器导入的文献列表中，选中要添加的文献，右键复制后粘贴到某个学习单元的某个文献夹中";
constexpr wchar_t kNoLocalText[] = L"本地不存在该文档，您可以直接在此进行编辑并保存生成新文档";
constexpr int kSaveW = 80, kSaveH = 40;
constexpr int kSourceStrip = 50, kSourceLinkX = 80, kSourceLinkY = 10;
constexpr RECT kSourceLabelRect{10, 10, 80, 50};
// The skin's draw items of the view without a document: its ground, the state text (and the
// address labels), the state icon, the address.
constexpr wchar_t kSkinGround[] = L"@50037", kSkinStateText[] = L"@50038", kSkinStateIcon[] = L"@50039",
                  kSkinAddress[] = L"@50086";
// Skin windows and resources.
constexpr int kNoteToggleWindow = 90027, kSearchBarWindow = 900147, kFloatBarWindow = 900146;
constexpr int kNotesShownButton = 900080, kNotesHiddenButton = 900081;
constexpr int kLoadingImage = 20024, kViewFont = 30000, kTextFont = 30002;
constexpr RECT kLoadingRect{10, 10, 150, 50};
constexpr COLORREF kGround = RGB(0xFB, 0xFB, 0xFB);
constexpr wchar_t kLoadingClass[] = L"View::CViewLiterature::Loading";
constexpr int kFloatBarLift = 45, kFloatBarTopZone = 70, kFadeDistance = 150;
constexpr int kLineStep = 32;   // pixels of a scroll-bar line (64 across)
constexpr int kReaderGap = 10;  // the reader's gap after its last page

namespace com = vemo::platform::com;

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The extension after the last dot of the name's last component, lower case, without the dot.
std::wstring ExtensionOf(const std::wstring& name) {
    const size_t slash = name.find_last_of(L"\\/");
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
    return Lower(name.substr(dot + 1));
}

bool FileUsable(const std::wstring& path) { return IsReadableFile(path); }

// The window's client area in the view's ground colour.
RECT PaintGround(HWND h, HDC dc) {
    RECT rc{};
    GetClientRect(h, &rc);
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &rc, ground);
    DeleteObject(ground);
    return rc;
}

// The loading animation's window: the ground of the view without its document with the
// animation's first frame (the GifPlayer draws the frames over it); GWLP_USERDATA holds the Gdiplus image of that frame.
LRESULT CALLBACK LoadingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_NCDESTROY) {
        delete reinterpret_cast<Gdiplus::Image*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    }
    if (msg != WM_PAINT) return DefWindowProcW(h, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // The ground of the view without its document under it.
    const RECT rc = PaintGround(h, dc);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) factory->DrawSkinItem(kSkinGround, dc, rc, -1, nullptr, 0, 0);
    if (auto* image = reinterpret_cast<Gdiplus::Image*>(GetWindowLongPtrW(h, GWLP_USERDATA))) {
        Gdiplus::Graphics g(dc);
        g.DrawImage(image, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    }
    EndPaint(h, &ps);
    return 0;
}

// The image of a fresh copy of the skin's resource (null when the skin has none or it is no image).
Gdiplus::Image* SkinImage(const std::shared_ptr<Oru::IUIFactory>& factory, int id) {
    HGLOBAL block = factory ? factory->GetImageData(id, 0) : nullptr;
    if (!block) return nullptr;
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    auto* image = new Gdiplus::Image(stream);
    stream->Release();
    if (image->GetLastStatus() == Gdiplus::Ok) return image;
    delete image;
    return nullptr;
}

}  // namespace

bool InsideFolder(const std::wstring& folder, const std::wstring& path) {
    namespace fs = std::filesystem;
    if (folder.empty()) return false;
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(vemo::platform::NativePath(folder)), ec);
    if (ec) return false;
    const fs::path full = fs::weakly_canonical(fs::path(vemo::platform::NativePath(path)), ec);
    if (ec) return false;
    const fs::path rel = full.lexically_relative(root);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

std::wstring ReadStateKey(const std::wstring& literGuid, const std::wstring& vunGuid) {
    return L"literId:" + literGuid + L"vunId:" + vunGuid;
}

std::wstring WrapText(const std::wstring& text, int width) {
    const size_t step = static_cast<size_t>(std::max(1, width));
    const std::u16string units = vemo::text::WideToUtf16(text);
    if (units.size() <= step) return text;
    std::u16string out;
    for (size_t i = 0; i < units.size(); i += step) {
        if (i) out += u"\r\n";
        out += units.substr(i, step);
    }
    return vemo::text::Utf16ToWide(out);
}

int ReadingProgress(int page, int count) {
    if (count == 1) return 100;
    if (count <= 0) return 0;
    return std::clamp(page, 0, count) * 100 / count;
}

bool IsPictureFile(const std::wstring& name) {
    static const wchar_t* const kTypes[] = {L"jpg", L"jpeg", L"png", L"bmp", L"gif", L"ico"};
    const std::wstring ext = ExtensionOf(name);
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const wchar_t* t) { return ext == t; });
}

bool IsTextFile(const std::wstring& name) { return ExtensionOf(name) == L"txt"; }

// The reader's events on the view.
class CViewLiterature::CReaderEvents : public com::EventSink {
public:
    explicit CReaderEvents(CViewLiterature* view) : EventSink(DIID_IDocReaderEvents), m_view(view) {}

protected:
    HRESULT OnEvent(DISPID id, DISPPARAMS* p, VARIANT*) override {
        // Values the reader cannot mean (a page outside the document, a zoom that is no
        // positive number) change nothing.
        if (id == kReaderEventPageChanged && p && p->cArgs == 1) {
            LONG page = 0;
            if (com::ArgInt(p->rgvarg[0], &page) && page >= 1 && page <= m_view->m_nPageCount) m_view->OnPageChanged(page);
        } else if (id == kReaderEventZoomChanged && p && p->cArgs == 1) {
            LONG flag = 0;
            if (com::ArgInt(p->rgvarg[0], &flag)) m_view->OnReaderZoomChanged(static_cast<short>(flag));
        } else if (id == kReaderEventZoomPercent && p && p->cArgs == 1) {
            double percent = 0;
            if (com::ArgDouble(p->rgvarg[0], &percent) && std::isfinite(percent) && percent >= 1 && percent <= 100000)
                m_view->OnZoomPercentEvent(static_cast<int>(percent));
        } else if (id == kReaderEventScrolled) {
            m_view->OnReaderScrolled();
        } else if (id == kReaderEventWheel && p && p->cArgs == 1) {
            LONG delta = 0;
            if (com::ArgInt(p->rgvarg[0], &delta)) m_view->FlipPageByWheel(static_cast<short>(delta));
        } else if (id == kReaderEventSelection && p && p->cArgs == 1) {
            LONG kind = 0;
            if (com::ArgInt(p->rgvarg[0], &kind)) m_view->OnSelectionKind(kind);
        } else if (id == kReaderEventClick && p && p->cArgs == 3) {
            // Arguments come last first: button, y, x.
            LONG x = 0, y = 0, button = 0;
            if (com::ArgInt(p->rgvarg[2], &x) && com::ArgInt(p->rgvarg[1], &y) && com::ArgInt(p->rgvarg[0], &button))
                m_view->OnContextMenu(button == 2 ? 2 : 1, x, y);
        } else if (id == kReaderEventMouseMove && p && p->cArgs == 2) {
            LONG x = 0, y = 0;
            if (com::ArgInt(p->rgvarg[1], &x) && com::ArgInt(p->rgvarg[0], &y)) m_view->OnReaderMouseMove(x, y);
        } else if (id == kReaderEventMouseUp && p && p->cArgs == 2) {
            LONG x = 0, y = 0;
            if (com::ArgInt(p->rgvarg[1], &x) && com::ArgInt(p->rgvarg[0], &y)) m_view->OnReaderButtonUp(x, y);
        } else if (id == kReaderEventAnnotation && p && p->cArgs == 2) {
            LONG kind = 0;
            com::ArgInt(p->rgvarg[1], &kind);
            const VARIANT& a = p->rgvarg[0];
            m_view->OnAnnotationEvent(kind, a.vt == VT_DISPATCH ? a.pdispVal : nullptr);
        } else if (id == kReaderEventAnnotationChosen && p && p->cArgs == 1) {
            const VARIANT& a = p->rgvarg[0];
            if (m_view->m_spMarginalia) m_view->m_spMarginalia->OnReaderObjectSelected(a.vt == VT_DISPATCH ? a.pdispVal : nullptr);
        } else if (id == kReaderEventDisplayChanged) {
            if (m_view->m_spMarginalia) m_view->m_spMarginalia->SyncWithReader();
        }
        return S_OK;
    }

private:
    CViewLiterature* m_view;
};

IDispatch* CViewLiterature::ReaderEventSink() const { return m_events.get(); }

CViewLiterature::CViewLiterature() : m_events(std::make_unique<CReaderEvents>(this)) {
    ISwitchboard::Instance().AttachDataNotice(this);
    m_settings.documentOpen = [this] { return m_bOpened; };
    m_settings.redrawReader = [this] {
        if (m_bOpened) Call(kReaderRedraw, {});
    };
}

CViewLiterature::~CViewLiterature() {
    ISwitchboard::Instance().DetachDataNotice(this);
    if (m_bOpened) StoreProgress();
    if (m_spLoading) m_spLoading->Stop();
    if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->RemoveMessageFilter(this);
    ConnectEvents(false);
    if (m_spReader) {
        m_spReader->Release();
        m_spReader = nullptr;
    }
    if (m_spSearchResult) {
        m_spSearchResult->Release();
        m_spSearchResult = nullptr;
    }
    m_spSidePanes.reset();
    if (m_toolbar.m_hWnd && IsWindow(m_toolbar.m_hWnd)) m_toolbar.DestroyWindow();
    if (m_hWnd && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
}

HWND CViewLiterature::Create(HWND parent) {
    static const bool registered = RegisterObjectClass<CViewLiterature>(kClassName, 0, nullptr);
    if (!registered) return nullptr;
    CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 200, 200,
                    parent, nullptr, nullptr, this);
    return m_hWnd;
}

void CViewLiterature::OnCreate() {
    m_strState = L"正在打开...";
    vemo::lumio::LateRegisterReaderControl();
    m_hReaderHost = CreateWindowExW(0, L"AtlAxWin140", kDocReaderClsidText, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                    0, 0, 200, 200, m_hWnd, nullptr, nullptr, nullptr);
    IUnknown* unk = nullptr;
    if (m_hReaderHost && SUCCEEDED(AtlAxGetControl(m_hReaderHost, &unk)) && unk) {
        unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_spReader));
        unk->Release();
    }
    if (m_spReader) {
        SetReaderEngineOption("EnableStrictScale", 1);
        Call(kReaderFocusFlag, {com::IntVariant(0)});
        ConnectEvents(true);
    }
    NewMarginalia();
    RECT webRect{0, 0, 200, 200};
    m_wndWeb.Create(m_hWnd, webRect, L"Shell.Explorer", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_hTextEdit = CreateWindowExW(0, RICHEDIT_CLASSW, L"本地不存在文档",
                                  WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0, 0, 200, 200,
                                  m_hWnd, nullptr, nullptr, nullptr);
    // The box holds a text attachment whole, however long.
    if (m_hTextEdit) SendMessageW(m_hTextEdit, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    m_hSaveButton = CreateWindowExW(0, L"Button", L" 保 存 ", WS_CHILD | BS_PUSHBUTTON, 0, 0, kSaveW, kSaveH, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBtnSaveText)), nullptr, nullptr);
    static const wchar_t* const kTexts[3] = {L"打开文献", L"下载全文", L"添加全文"};
    for (int i = 0; i < 3; ++i) {
        const DWORD style = WS_CHILD | BS_PUSHBUTTON | (i == 1 ? BS_FLAT : 0);
        m_hButtons[i] = CreateWindowExW(0, L"Button", kTexts[i], style, 0, 0, kButtonW, kButtonH, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBtnOpenWith + i)), nullptr, nullptr);
    }
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        m_hFont = factory->GetFont(kViewFont, 0);
        if (HFONT font = m_hFont)
            for (HWND b : m_hButtons) SendMessageW(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (HFONT font = factory->GetFont(kTextFont, 0))
            SendMessageW(m_hTextEdit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    CreateSkinWindows();
    m_settings.ReadInterfaceSettings();
    if (CMessageLoop* loop = _Module.GetMessageLoop()) loop->AddMessageFilter(this);
}

// The loading animation's window and the three skin windows, all hidden.
void CViewLiterature::CreateSkinWindows() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = LoadingProc;
        wc.lpszClassName = kLoadingClass;
        return RegisterClassExW(&wc) != 0;
    }();
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (registered) {
        m_hLoading = CreateWindowExW(0, kLoadingClass, L"", WS_CHILD | WS_CLIPSIBLINGS, kLoadingRect.left, kLoadingRect.top,
                                     kLoadingRect.right - kLoadingRect.left, kLoadingRect.bottom - kLoadingRect.top, m_hWnd,
                                     nullptr, nullptr, nullptr);
        if (m_hLoading) {
            m_spLoading = std::make_unique<GifPlayer>();
            SetWindowLongPtrW(m_hLoading, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(SkinImage(factory, kLoadingImage)));
        }
    }
    if (!factory) return;
    auto make = [&](int id, SIZE size, DWORD exStyle, std::shared_ptr<Oru::IUIWindow>& window, HWND& hwnd,
                    std::function<int(int, const std::shared_ptr<Oru::ICtrlUnit>&)> handler) {
        window = factory->CreateUIWindow(id, nullptr, TRUE);
        if (!window) return;
        window->SetEventHandler([handler](Oru::EVENTTYPE e, const std::shared_ptr<Oru::ICtrlUnit>& c, UINT, LPARAM) {
            return handler(e, c);
        });
        RECT r{0, 0, size.cx, size.cy};
        hwnd = window->Create(m_hWnd, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, exStyle, &r);
        if (hwnd) ShowWindow(hwnd, SW_HIDE);
    };
    make(kNoteToggleWindow, SIZE{20, 20}, 0, m_spNoteToggle, m_hNoteToggle,
         [this](int e, const std::shared_ptr<Oru::ICtrlUnit>& c) { return OnNoteToggleEvent(e, c); });
    make(kSearchBarWindow, SIZE{44, 40}, 0, m_spSearchBar, m_hSearchBar,
         [this](int e, const std::shared_ptr<Oru::ICtrlUnit>& c) { return OnSearchBarEvent(e, c); });
    make(kFloatBarWindow, SIZE{174, 24}, WS_EX_LAYERED, m_spFloatBar, m_hFloatBar,
         [this](int e, const std::shared_ptr<Oru::ICtrlUnit>& c) { return OnFloatBarCommand(e, c); });
    if (m_hFloatBar) SetLayeredWindowAttributes(m_hFloatBar, 0, 255, LWA_ALPHA);
    PlaceNoteFloatBar();
}

// The note toggle at the document's right edge while a document is open in a layout that has
// page notes, with the button of the column's state; the search bar left of it.
void CViewLiterature::PlaceNoteFloatBar() {
    if (!m_hNoteToggle || !m_hWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    int right = client.right;
    if (m_hReaderHost && (GetWindowLongW(m_hReaderHost, GWL_STYLE) & WS_VISIBLE)) {
        RECT reader{};
        GetWindowRect(m_hReaderHost, &reader);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&reader), 2);
        right = std::min(right, static_cast<int>(reader.right));
    }
    const int x = right - 50, y = client.top + 20;
    MoveWindow(m_hNoteToggle, x, y, 20, 20, TRUE);
    if (m_hSearchBar) MoveWindow(m_hSearchBar, x - 310, client.top, 300, 40, TRUE);
    std::shared_ptr<Oru::ICtrlUnit> shown, hidden;
    m_spNoteToggle->FindCtrl(shown, kNotesShownButton);
    m_spNoteToggle->FindCtrl(hidden, kNotesHiddenButton);
    if (shown) shown->Show(FALSE, FALSE, FALSE);
    if (hidden) hidden->Show(FALSE, FALSE, FALSE);
    const bool show = m_bOpened && m_nLayoutMode != 2 && m_nLayoutMode != 3 && m_nLayoutMode != 5;
    if (!show) {
        ShowWindow(m_hNoteToggle, SW_HIDE);
        return;
    }
    if (const auto& b = m_bNoteColumn ? shown : hidden) b->Show(TRUE, TRUE, FALSE);
    SetWindowPos(m_hNoteToggle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(m_hNoteToggle, nullptr, FALSE);
}

int CViewLiterature::OnNoteToggleEvent(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (event == Oru::UIEVENT_LBUTTONUP && ctrl && m_hWnd &&
        (ctrl->GetID() == kNotesShownButton || ctrl->GetID() == kNotesHiddenButton))
        PostMessageW(m_hWnd, WM_COMMAND, kCmdPageNotes, 0);
    return 1;
}

int CViewLiterature::OnFloatBarCommand(int event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl) {
    if (event != Oru::UIEVENT_COMMAND || !ctrl || !m_hWnd) return 1;
    const int id = ctrl->GetID();
    if ((id >= 32841 && id <= 32844) || id == 32906) PostMessageW(m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    else if (id == 32950 || id == 32978) SendMessageW(m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return 1;
}

int CViewLiterature::ShowFloatBar(int x, int y) {
    if (y < kFloatBarTopZone) y += kFloatBarTopZone;
    POINT at{x, y};
    if (m_hReaderHost) ClientToScreen(m_hReaderHost, &at);
    if (!m_hFloatBar || !IsWindow(m_hFloatBar)) return 0;
    RECT view{}, bar{};
    GetWindowRect(m_hWnd, &view);
    GetWindowRect(m_hFloatBar, &bar);
    const int width = bar.right - bar.left;
    if (at.x + width > view.right - 10) at.x = view.right - 10 - width;
    ScreenToClient(m_hWnd, &at);
    SetLayeredWindowAttributes(m_hFloatBar, 0, 255, LWA_ALPHA);
    SetWindowPos(m_hFloatBar, HWND_TOP, at.x, at.y - kFloatBarLift, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return 0;
}

int CViewLiterature::FadeByDistance(int x, int y) {
    if (!m_hFloatBar) return 1;
    RECT r{};
    GetWindowRect(m_hFloatBar, &r);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return 1;
    int d = x >= r.left && x < r.right ? 0 : std::min(std::abs(x - static_cast<int>(r.left)), std::abs(x - static_cast<int>(r.right)));
    if (y < r.top || y >= r.bottom) d = std::max(d, std::min(std::abs(y - static_cast<int>(r.top)), std::abs(y - static_cast<int>(r.bottom))));
    const int alpha = 255 - std::min(d, kFadeDistance) * 255 / kFadeDistance;
    SetLayeredWindowAttributes(m_hFloatBar, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
    return 1;
}

void CViewLiterature::HideFloatBar() {
    if (m_hFloatBar && IsWindow(m_hFloatBar)) ShowWindow(m_hFloatBar, SW_HIDE);
}

// The animation plays over the view's ground centred above the state text, or is stopped.
void CViewLiterature::ShowLoading(bool show) {
    if (!m_hLoading || !m_spLoading) return;
    if (!show) {
        m_spLoading->Stop();
        m_bLoadingPlays = false;
        ShowWindow(m_hLoading, SW_HIDE);
        return;
    }
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    HDC dc = GetDC(m_hWnd);
    const RECT text = StateTextRect(dc);
    ReleaseDC(m_hWnd, dc);
    const int w = kLoadingRect.right - kLoadingRect.left, h = kLoadingRect.bottom - kLoadingRect.top;
    MoveWindow(m_hLoading, std::max(0, (static_cast<int>(rc.right) - w) / 2), std::max(0, static_cast<int>(text.top) - h - 10), w, h, TRUE);
    ShowWindow(m_hLoading, SW_SHOWNA);
    if (m_bLoadingPlays) return;
    // The player takes the block over (also when it cannot decode it).
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (HGLOBAL gif = factory ? factory->GetImageData(kLoadingImage, 0) : nullptr)
        m_bLoadingPlays = m_spLoading->Play(gif, m_hLoading, RECT{0, 0, w, h}) == 1;
}

// A page-note pane of its own on the view, with the reader.
void CViewLiterature::NewMarginalia() {
    if (m_spMarginalia) m_spMarginalia->SetActive(0);
    if (m_hMarginalia && IsWindow(m_hMarginalia)) DestroyWindow(m_hMarginalia);
    m_hMarginalia = nullptr;
    m_spMarginalia = NewReadingMarginalia();
    m_settings.marginalia = m_spMarginalia;
    if (!m_spMarginalia) return;
    m_hMarginalia = m_spMarginalia->CreateMarginalia(m_hWnd);
    m_spMarginalia->AttachReader(m_spReader);
    m_spMarginalia->SetNotifyCallback([this](const std::wstring& id, ENoteNotify type, unsigned value, int) {
        return OnMarginaliaNotify(id, type, static_cast<int>(value));
    });
}

void CViewLiterature::ConnectEvents(bool on) {
    if (!m_spReader) return;
    if (on && !m_dwCookie) AtlAdvise(m_spReader, m_events.get(), DIID_IDocReaderEvents, &m_dwCookie);
    if (!on && m_dwCookie) {
        AtlUnadvise(m_spReader, DIID_IDocReaderEvents, m_dwCookie);
        m_dwCookie = 0;
    }
}

HWND CViewLiterature::CreateToolBar(HWND parent) {
    m_toolbar.Create(parent);
    m_toolbar.SetPageCallback([this](int page, int code) { OnPageRequest(page, code); });
    m_toolbar.SetZoomCallback([this](float f) { SetZoom(f); });
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    return m_toolbar.m_hWnd;
}

HWND CViewLiterature::AttachCatalogContainer(HWND parent) {
    m_spSidePanes = std::make_unique<CWndCatalogContainer>();
    HWND hwnd = m_spSidePanes->Create(parent);
    m_spSidePanes->SetSearchCallback([this](int event, int value) { return OnSearchResultNotify(event, value); });
    m_spSidePanes->SetCatalogCallback([this](int value, int kind) { return OnCatalogNotify(value, kind); });
    m_spSidePanes->SetNoteCallback([this] {
        OnSidePaneClosed(2);
        return 1;
    });
    m_spSidePanes->GetLiteratureNote(m_spLiteratureNote);
    if (m_spLiteratureNote)
        m_spLiteratureNote->SetNotifyCallback(
            [this](std::wstring id, int type, int value, int) { return OnLiteratureNoteNotify(id, type, value); });
    m_spSidePanes->SetNoteSetsCallback(
        [this](const std::wstring& id, int comment, int event) { return OnNoteSetsNotify(id, comment, event); });
    return hwnd;
}

namespace {
}  // namespace

void CViewLiterature::ShowSidePane(UINT command, bool show) {
    const auto at = std::find(std::begin(kPaneCommands), std::end(kPaneCommands), command);
    if (at == std::end(kPaneCommands)) return;
    const int kind = static_cast<int>(at - std::begin(kPaneCommands)) + 1;
    const int bit = 1 << (kind - 1);
    m_nPaneMask = show ? m_nPaneMask | bit : m_nPaneMask & ~bit;
    if (m_spSidePanes) m_spSidePanes->ShowPane(kind, show);
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        int* flags[4] = {&it->second.bCatalog, &it->second.bLiteratureNote, &it->second.bSearch,
                         &it->second.bAnnotationSet};
        *flags[kind - 1] = show ? 1 : 0;
    }
    CGlobalRes::Instance().PostCheckMenu(command, show);
    if (m_fnPaneState) m_fnPaneState(command, m_nPaneMask != 0);
}

int CViewLiterature::OnCatalogNotify(int value, int kind) {
    if (!m_spSidePanes || !m_spSidePanes->GetHwnd() || !m_bOpened) return 1;
    if (kind == 1) {
        ShowSidePane(kPaneCommands[0], false);
    } else if (kind == 2) {
        Call(kReaderGoToPage, {com::IntVariant(value), com::IntVariant(0)});
        OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
        SyncScrollPos();
    }
    return 1;
}

HRESULT CViewLiterature::Call(DISPID id, std::vector<VARIANT> args, VARIANT* result, WORD flags) {
    return CallReader(m_spReader, id, std::move(args), result, flags);
}

int CViewLiterature::IntCall(DISPID id) {
    VARIANT r;
    VariantInit(&r);
    Call(id, {}, &r, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
    LONG v = 0;
    com::ArgInt(r, &v);
    VariantClear(&r);
    return static_cast<int>(v);
}

bool CViewLiterature::IsLocalUser() const {
    const std::wstring user = ZySysUser::Instance().GetUser();
    return user == L"vemolumio" || user == L"locallumio";
}

void CViewLiterature::ShowButtons(bool open, bool download, bool add) {
    const bool shown[3] = {open, download, add};
    for (int i = 0; i < 3; ++i)
        if (m_hButtons[i]) ShowWindow(m_hButtons[i], shown[i] ? SW_SHOWNA : SW_HIDE);
    PlaceStateButtons();
}

std::vector<int> CViewLiterature::ShownButtons() const {
    std::vector<int> out;
    for (int i = 0; i < 3; ++i)
        if (m_hButtons[i] && IsWindowVisible(m_hButtons[i])) out.push_back(kBtnOpenWith + i);
    return out;
}

// The shown buttons of one size side by side, 22 pixels apart ("添加全文" left of "下载全文"),
// centred 28 pixels below the state text's box.
void CViewLiterature::PlaceStateButtons() {
    if (!m_hWnd) return;
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    std::vector<HWND> shown;
    for (int i : {0, 2, 1})
        if (HWND b = m_hButtons[i]; b && (GetWindowLongW(b, GWL_STYLE) & WS_VISIBLE)) shown.push_back(b);
    if (shown.empty()) return;
    HDC dc = GetDC(m_hWnd);
    const RECT text = StateTextRect(dc);
    ReleaseDC(m_hWnd, dc);
    const int total = static_cast<int>(shown.size()) * kButtonW + static_cast<int>(shown.size() - 1) * kButtonGap;
    int x = (rc.right - total) / 2;
    const int y = text.bottom + kButtonsBelowText;
    for (HWND b : shown) {
        MoveWindow(b, x, y, kButtonW, kButtonH, TRUE);
        x += kButtonW + kButtonGap;
    }
}

// Why the file at `path` cannot be shown, and the data server asked for it when it has it.
void CViewLiterature::ExplainMissingFile(const std::wstring& path, bool hideAddButtons) {
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    auto missing = [&] {
        m_strState = L"文献“" + title + L"”的全文不存在或不能正常访问，" + kAddFileHint;
        CGlobalRes::Instance().NotifyFrameCommand(kCmdDownloadFullText, 1, false);
        ShowButtons(false, true, true);
    };
    if (IsLocalUser()) return missing();
    m_strState = L"文件正在打开...";
    std::shared_ptr<SAdjunctInfo> adjunct;
    const int rc = ISwitchboard::Instance().GetAdjunctInfo(adjunct, m_sObjGuid, L"");
    if (rc != 0 && rc != kNoAdjunct) {
        m_strState = kCommFailed;
        if (hideAddButtons) ShowButtons(false, false, false);
        return;
    }
    if (rc == 0 && !path.empty()) {
        const int d = ISwitchboard::Instance().MsgDownloadFileTask(ZySysUser::Instance().GetUser(), path,
                                                                   adjunct ? adjunct->sAdjunctGuid : L"", m_sObjGuid,
                                                                   L"", 0);
        ShowButtons(false, false, false);
        if (d != 0 && d != kDownloadQueued) {
            m_strState = L"通讯失败，文献“" + title + L"”同步失败";
        } else {
            m_strState = L"文献“" + title + L"”同步中";
            ShowLoading(true);
        }
        return;
    }
    missing();
}

bool CViewLiterature::CheckFullTextFile(const std::wstring& path) {
    ShowButtons(false, false, false);
    ShowLoading(false);
    std::wstring p = path;
    if (ZySysUser::Instance().GetUser() == L"vemolumio") p = p.substr(0, p.find_first_of(L"\r\n"));
    if (FileUsable(p)) return true;
    ExplainMissingFile(p, false);
    return false;
}

bool CViewLiterature::OpenFullText() {
    ShowButtons(false, false, false);
    ShowLoading(false);
    m_nOpenState = eOpenOk;
    const std::wstring path = m_spLiterature ? m_spLiterature->sPath : L"";
    if (path.empty() || !FileUsable(path)) {
        m_nOpenState = eOpenNoFile;
    } else {
        int supported = 0;
        const int openable = CheckDocumentType(path, &supported);
        if (!supported) {
            m_nOpenState = eOpenUnsupported;
        } else if (!openable || !m_spReader) {
            m_nOpenState = eOpenFailed;
        } else {
            wchar_t temp[MAX_PATH] = {};
            GetTempPathW(MAX_PATH, temp);
            Call(kReaderCache, {com::IntVariant(268435456), com::IntVariant(1000), com::TextVariant(std::wstring(temp) + L"cache"),
                                com::IntVariant(0), com::IntVariant(536870912), com::IntVariant(2000)});
            VARIANT ok;
            VariantInit(&ok);
            Call(kReaderOpen, {com::TextVariant(path)}, &ok);
            if (ok.vt != VT_BOOL || ok.boolVal != VARIANT_TRUE) m_nOpenState = eOpenFailed;
            VariantClear(&ok);
        }
    }
    m_strState = L"文件正在打开...";
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    switch (m_nOpenState) {
        case eOpenNoFile:
            ExplainMissingFile(path, true);
            return false;
        case eOpenUnsupported:
            m_strState = L"Vemo Lumio不支持文献“" + title + L"”的全文类型，请点击“打开文献”以默认应用程序打开。";
            ShowButtons(true, false, false);
            return false;
        case eOpenFailed:
            m_strState = L"文献“" + title + L"”打开失败，该全文可能是加密文件或文件已经损坏，请从本地计算机重新添加全文。";
            ShowButtons(false, false, true);
            return false;
        default:
            ShowButtons(false, false, false);
            return true;
    }
}

int CViewLiterature::ShowItem(std::shared_ptr<SItemData> item, const std::wstring& extra) {
    (void)extra;
    if (!item) return 0;
    m_settings.ReadForRecord();
    if (m_spReader) Call(kReaderFocusFlag, {com::IntVariant(0)});
    const bool same = item->sObjGuid == m_sObjGuid && item->sVunGuid == m_sVunGuid;
    if (same && (m_bOpened || m_bWebPage)) {
        // The same document shown again: as it is.
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        Relayout(rc.right, rc.bottom);
        return 1;
    }
    SetReaderEngineOption("EnableStrictScale", 1);
    m_spItem = item;
    m_sVunGuid = item->sVunGuid;
    m_sObjGuid = item->sObjGuid;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    auto last = std::make_shared<SLiteratureInfo>();
    last->sLiterGuid = m_sObjGuid;
    last->sVunGuid = m_sVunGuid;
    sb.AddLastReadInfo(last, m_sVunGuid, user);
    // The property pane shows the record.
    auto shown = std::make_shared<SNotifyTreeLiteraData>();
    shown->sVunGuid = m_sVunGuid;
    shown->sUserId = user;
    shown->sLiterGuid = m_sObjGuid;
    IZyMoudle::Instance().Notify(ENotify_LiteratureOpened, shown);
    // The frame's note commands wait for a selection; "删除笔记素材" keeps its state.
    SetCommandEnabled(32846, IsCommandEnabled(32846));
    EnableNoteCommands(false, true);
    SetCommandEnabled(32978, false);
    CGlobalRes::Instance().NotifyFrameCommand(kCmdDownloadFullText, 0, false);

    auto finish = [&](int result) {
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        Relayout(rc.right, rc.bottom);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return result;
    };
    const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        // A stored layout outside the four is the continuous one.
        m_nLayoutMode = it->second.nLayoutMode >= 1 && it->second.nLayoutMode <= 4 ? it->second.nLayoutMode : 1;
        m_mapLayoutZoom[m_nLayoutMode] = SLayoutZoom{it->second.nZoom, it->second.nZoomMode};
        m_nTool = it->second.nTool;
        m_nPaneMask = it->second.bCatalog | it->second.bLiteratureNote << 1 | it->second.bSearch << 2 |
                      it->second.bAnnotationSet << 3;
        m_bNoteColumn = it->second.bNoteColumn != 0;
    }
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureAppendix(relate, m_sVunGuid, user, m_sObjGuid, -1) != 0) {
        m_strState = L"文献打开失败，请重试。\r\n错误原因：" + sb.GetLastErrorText();
        ShowAttachment(eShownState);
        return finish(0);
    }
    m_spReadInfo = relate;
    if (relate && relate->nFileType == 1) m_bWebPage = true;
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, m_sVunGuid, user, m_sObjGuid, -1, -1) != 0 || !record) {
        ShowAttachment(eShownState);
        return finish(0);
    }
    m_spLiterature = record;
    m_sFilePath = record->sPath;
    if (!m_bWebPage && IsPictureFile(m_sFilePath)) return finish(ShowPicture());
    if (!m_bWebPage && IsTextFile(m_sFilePath)) return finish(ShowText());
    if (m_bWebPage) return finish(ShowWebPage());
    if (!OpenFullText()) {
        ShowAttachment(eShownState);
        CheckLayoutMenu(m_nLayoutMode);
        CheckZoomMenu(ZoomMode());
        PostPaneChecks();
        EnableReadingCommands(false);
        if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
        return finish(0);
    }
    AfterOpen();
    return finish(relate ? 1 : 0);
}

// One of the reader, the web window and the text box takes the view's place, or none (the
// state text and its buttons are painted by the view).
void CViewLiterature::ShowAttachment(EShown shown) {
    if (m_hReaderHost) ShowWindow(m_hReaderHost, shown == eShownReader ? SW_SHOWNA : SW_HIDE);
    if (m_wndWeb.m_hWnd) ShowWindow(m_wndWeb.m_hWnd, shown == eShownWeb ? SW_SHOWNA : SW_HIDE);
    if (m_hTextEdit) ShowWindow(m_hTextEdit, shown == eShownText ? SW_SHOWNA : SW_HIDE);
    if (m_hSaveButton) ShowWindow(m_hSaveButton, shown == eShownText && m_bTextEditable ? SW_SHOWNA : SW_HIDE);
    if (shown != eShownReader && m_hMarginalia) ShowWindow(m_hMarginalia, SW_HIDE);
    if (shown != eShownState) {
        ShowButtons(false, false, false);
        ShowLoading(false);
    }
    if (shown != eShownReader) HideFloatBar();
}

CViewLiterature::EShown CViewLiterature::Shown() const {
    auto visible = [](HWND h) { return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); };
    if (visible(m_hReaderHost)) return eShownReader;
    if (visible(m_wndWeb.m_hWnd)) return eShownWeb;
    if (visible(m_hTextEdit)) return eShownText;
    return eShownState;
}

// A picture goes to the web window, once its file is there.
int CViewLiterature::ShowPicture() {
    m_bWebLink = true;
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    if (!CheckFullTextFile(m_sFilePath)) {
        ShowAttachment(eShownState);
        return 0;
    }
    m_wndWeb.ShowNewUrl(m_sFilePath);
    ShowAttachment(eShownWeb);
    return FinishAttachmentShow();
}

// A text file goes to the text box; the local account edits it there, also one not yet written.
int CViewLiterature::ShowText() {
    m_bTextDoc = true;
    m_bTextEditable = ZySysUser::Instance().GetUser() == L"vemolumio";
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    if (m_hTextEdit) {
        SendMessageW(m_hTextEdit, EM_SETREADONLY, m_bTextEditable ? FALSE : TRUE, 0);
        if (m_bTextEditable) SetWindowTextW(m_hTextEdit, kNoLocalText);
    }
    const bool found = CheckFullTextFile(m_sFilePath);
    m_bTextWhole = true;
    if (found) LoadTextFile(m_sFilePath);
    if (!found && !m_bTextEditable) {
        ShowAttachment(eShownState);
        return 0;
    }
    ShowAttachment(eShownText);
    return FinishAttachmentShow();
}

// A saved web page: its file in the sync tree, else the address kept with the record.
int CViewLiterature::ShowWebPage() {
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    std::wstring path = m_sFilePath;
    if (path.rfind(L"webpage", 0) == 0) {
        // A page of the sync folder: its stored path comes with synced data and may not
        // lead out of that folder.
        std::wstring root;
        ISwitchboard::Instance().GetSyncRootPath(root, L"", ZySysUser::Instance().GetUser());
        if (!SyncFolderPagePath(root, m_sFilePath, &path)) {
            m_sFilePath.clear();
            m_bWebPage = false;
            m_nOpenState = eOpenNoFile;
            m_strState = L"文献“" + WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50) +
                         L"”的全文不存在或不能正常访问，" + kAddFileHint;
            ShowButtons(false, true, true);
            ShowAttachment(eShownState);
            return 0;
        }
    } else if (path.find(L"webpage") == std::wstring::npos) {
        path.clear();
    }
    m_sFilePath = path;
    if (path.empty()) {
        m_wndWeb.ShowNewUrl(m_spLiterature ? m_spLiterature->sLink : L"");
    } else if (CheckWebPageFile()) {
        m_wndWeb.ShowNewUrl(path);
    } else {
        ShowAttachment(eShownState);
        return 0;
    }
    ShowAttachment(eShownWeb);
    return FinishAttachmentShow();
}

// Whether the web page's file is there; when it is not, the state text says why (and the
// data server is asked for it when it has it), and the view leaves web-page mode.
bool CViewLiterature::CheckWebPageFile() {
    ShowButtons(false, false, false);
    ShowLoading(false);
    if (FileUsable(m_sFilePath)) return true;
    m_bWebPage = false;
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    std::shared_ptr<SAdjunctInfo> adjunct;
    const int rc = IsLocalUser() ? kNoAdjunct : ISwitchboard::Instance().GetAdjunctInfo(adjunct, m_sObjGuid, L"");
    if (rc == 0) {
        const int d = ISwitchboard::Instance().MsgDownloadFileTask(ZySysUser::Instance().GetUser(), m_sFilePath,
                                                                   adjunct ? adjunct->sAdjunctGuid : L"", m_sObjGuid,
                                                                   L"", 0);
        if (d != 0 && d != kDownloadQueued) {
            m_strState = L"通讯失败，网页“" + title + L"”同步失败";
        } else {
            m_strState = L"网页“" + title + L"”同步中";
            ShowLoading(true);
        }
    } else if (rc == kNoAdjunct) {
        m_strState = L"文献“" + title + L"”的全文不存在或不能正常访问，" + kAddFileHint;
        CGlobalRes::Instance().NotifyFrameCommand(kCmdDownloadFullText, 1, false);
        ShowButtons(false, true, true);
    } else {
        m_strState = kCommFailed;
    }
    return false;
}

// The time of this reading on the reading information, for a record shown outside the reader
// as for one in it; the reading information as it was (null when there is none).
std::shared_ptr<SLiteratureRelate> CViewLiterature::StampLastRead() {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureRelate> fresh;
    if (sb.GetLiteratureAppendix(fresh, m_sVunGuid, user, m_sObjGuid, -1) != 0 || !fresh) return nullptr;
    auto stamp = std::make_shared<SLiteratureRelate>();
    stamp->sLiterGuid = m_sObjGuid;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t when[32];
    swprintf(when, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    stamp->sLastReadTime = when;
    stamp->nMask = 1 << 2;
    sb.UpdateLiteratureAppendix(stamp, m_sVunGuid, user, L"", 1);
    return fresh;
}

int CViewLiterature::FinishAttachmentShow() {
    StampLastRead();
    CheckLayoutMenu(m_nLayoutMode);
    CheckZoomMenu(ZoomMode());
    PostPaneChecks();
    EnableReadingCommands(false);
    return 1;
}

// The check marks of the page-note column and the side panes, from what is shown.
void CViewLiterature::PostPaneChecks() {
    SetCommandChecked(kCmdPageNotes, m_bNoteColumn);
    SetCommandChecked(32845, (m_nPaneMask & 2) != 0);
    SetCommandChecked(32836, (m_nPaneMask & 1) != 0);
    SetCommandChecked(32838, (m_nPaneMask & 8) != 0);
}

void CViewLiterature::AfterOpen() {
    m_bOpened = true;
    m_nOpenState = eOpenOk;
    // The page background of the reading settings.
    SetReaderEngineBackground(static_cast<COLORREF>(ReadBkColor()));
    SetReaderEngineOption("ForceBackground", ReadForceBkColor());
    Call(kReaderRedraw, {});
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(true);
    BuildNotePackage(m_spItem);
    m_nPageCount = IntCall(kReaderPageCount);
    const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    const bool remembered = it != g_mapReadState.end();
    SetShowNoteMarks(1);
    // The layout and zoom the document was left in, else a single page for a one-page
    // document and the continuous layout for others, at fit width.
    const SLayoutZoom zoom = remembered ? SLayoutZoom{it->second.nZoom, it->second.nZoomMode} : SLayoutZoom{100, 2};
    RestoreLayoutMode(m_nPageCount == 1, remembered ? &it->second : nullptr);
    m_mapLayoutZoom[m_nLayoutMode] = zoom;
    CheckZoomMenu(zoom.kind);
    EnableReadingCommands(true);
    SetCommandEnabled(32849, m_nLayoutMode != 2 && m_nLayoutMode != 3);
    // The text tool, or the tool the document was left with.
    const int tool = remembered ? it->second.nTool : 1;
    Call(kReaderTool, {com::IntVariant(tool)}, nullptr, DISPATCH_PROPERTYPUT);
    m_nTool = tool;
    UpdateToolChecks(ToolCommand(tool, remembered ? !it->second.bPenOff : false));
    // The page last read: the remembered one, else the stored one.
    int page = remembered ? it->second.nPage : 0;
    if (const auto fresh = StampLastRead(); fresh && !page) page = fresh->nLastReadPos;
    if (page >= 1 && page <= m_nPageCount) Call(kReaderGoToPage, {com::IntVariant(page), com::IntVariant(0)});
    m_nCurPage = std::max(1, IntCall(kReaderCurrentPage));
    // Every page's size in screen pixels (4 added to the width). Pages of one width are
    // fitted by the reader, others by the view from the current page; the facing layouts
    // start from the widest page.
    m_mapPageSize.clear();
    m_bUniformPageWidth = true;
    m_nWidestPage = 1;
    for (int p = 1, widest = -1; p <= m_nPageCount; ++p) {
        LONG w = 0, h = 0;
        Call(kReaderPageSize, {com::IntVariant(p), com::OutIntVariant(&w), com::OutIntVariant(&h)});
        const int pw = ScaleByDpi(w) + 4, ph = ScaleByDpi(h);
        m_mapPageSize.emplace(p, std::make_pair(pw, ph));
        if (p > 1 && pw != widest) m_bUniformPageWidth = false;
        if (pw >= widest) widest = pw, m_nWidestPage = p;
    }
    ReadPageSize(m_nCurPage);
    if (m_spMarginalia) m_spMarginalia->LoadNotes(m_sVunGuid, m_sObjGuid);
    if (m_spSidePanes) {
        // The reader is the catalogue source of the tree; the annotation set lists its marks.
        m_spSidePanes->SetCatalog(m_spReader);
        m_spSidePanes->LoadNoteSets(m_spReader);
        std::shared_ptr<ILiteratureNote> notes;
        m_spSidePanes->GetLiteratureNote(notes);
        if (notes) notes->InsertNotes(m_sVunGuid, m_sObjGuid);
    }
    // The note the item names (a note list's jump to the note's literature) is shown in the
    // page-note pane and the literature-note window.
    if (m_spItem) LocateNoteByGuid(m_spItem->sTarget, *m_spItem);
    ShowAttachment(eShownReader);
    if (m_spMarginalia) m_spMarginalia->SetCurrentPage(m_nCurPage);
    if (m_toolbar.m_hWnd) {
        m_toolbar.SetPageCount(m_nPageCount);
        m_toolbar.SetPage(m_nCurPage);
    }
    Call(kReaderOpened, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
    // The side panes the reading state remembers; a document with a table of contents shown
    // for the first time opens its catalogue.
    int panes = m_nPaneMask;
    if (!remembered && HasOutline()) panes |= 1;
    for (int k = 0; k < 4; ++k)
        if (panes & 1 << k) ShowSidePane(kPaneCommands[k], true);
    PostPaneChecks();
    if (m_nPageCount == 1) StoreProgress();
    m_lastProgressWrite = std::chrono::steady_clock::now();
}

int CViewLiterature::ScaleByDpi(int value) {
    const int dpi = std::max(1, CGlobalRes::Instance().GetScreenDpi());
    return static_cast<int>(std::lround(value * static_cast<double>(dpi) / 7200));
}

bool CViewLiterature::HasOutline() {
    VARIANT r;
    VariantInit(&r);
    Call(kReaderOutline, {}, &r);
    LONG count = 0;
    ICatalogEntryList* list = nullptr;
    if (r.vt == VT_UNKNOWN && r.punkVal &&
        SUCCEEDED(r.punkVal->QueryInterface(IID_ICatalogEntryList, reinterpret_cast<void**>(&list)))) {
        list->get_Count(&count);
        list->Release();
    }
    VariantClear(&r);
    return count > 0;
}

// The page's size at 100 % in pixels of the screen (4 added to the width).
void CViewLiterature::ReadPageSize(int page) {
    auto it = m_mapPageSize.find(page);
    if (it == m_mapPageSize.end()) {
        LONG w = 0, h = 0;
        Call(kReaderPageSize, {com::IntVariant(page), com::OutIntVariant(&w), com::OutIntVariant(&h)});
        const int pw = ScaleByDpi(w) + 4;
        const int ph = ScaleByDpi(h);
        it = m_mapPageSize.emplace(page, std::make_pair(pw, ph)).first;
    }
    m_nPageW = it->second.first;
    m_nPageH = it->second.second;
}

void CViewLiterature::OnPageChanged(int page) {
    if (!m_bOpened || page < 1 || page == m_nCurPage) return;
    m_nCurPage = page;
    if (m_toolbar.m_hWnd) m_toolbar.SetPage(page);
    if (m_spMarginalia) m_spMarginalia->SetCurrentPage(page);
    // Turns store the progress at most every interval; the timer stores the last one.
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastProgressWrite).count();
    if (since >= kProgressIntervalMs) {
        StoreProgress();
    } else if (!m_bProgressPending) {
        m_bProgressPending = true;
        SetTimer(m_hWnd, kProgressTimer, static_cast<UINT>(kProgressIntervalMs - since), nullptr);
    }
    if (m_nLayoutMode == 1 || m_nLayoutMode == 4 || m_nLayoutMode == 0) ReadPageSize(page);
}

void CViewLiterature::SaveReadingProgress() {
    if (m_bOpened && m_spReader) StoreProgress();
}

void CViewLiterature::StoreProgress() {
    m_bProgressPending = false;
    if (m_hWnd) KillTimer(m_hWnd, kProgressTimer);
    m_lastProgressWrite = std::chrono::steady_clock::now();
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    const int progress = ReadingProgress(m_nCurPage, m_nPageCount);
    if (!m_spReadInfo) {
        std::shared_ptr<SLiteratureRelate> relate;
        if (sb.GetLiteratureAppendix(relate, m_sVunGuid, user, m_sObjGuid, -1) != 0 || !relate) return;
        m_spReadInfo = relate;
    }
    m_spReadInfo->nMaxReadProcess = std::max(m_spReadInfo->nMaxReadProcess, progress);
    m_spReadInfo->nReadingProgress = progress;
    auto update = std::make_shared<SLiteratureRelate>();
    update->sLiterGuid = m_sObjGuid;
    update->nLastReadPos = m_nCurPage;
    update->nReadingProgress = progress;
    update->nMaxReadProcess = m_spReadInfo->nMaxReadProcess;
    update->nMask = 0x10401 | 1 << 9;
    sb.UpdateLiteratureAppendix(update, m_sVunGuid, user, L"", 1);
    auto last = std::make_shared<SLiteratureInfo>();
    last->sLiterGuid = m_sObjGuid;
    last->sVunGuid = m_sVunGuid;
    sb.AddLastReadInfo(last, m_sVunGuid, user);
}

void CViewLiterature::CloseDocument() {
    if (!m_bOpened || !m_spReader) return;
    StoreProgress();
    Call(kReaderFocusFlag, {com::IntVariant(0)});
    ConnectEvents(false);
    Call(kReaderClose, {});
    NewMarginalia();
    if (m_spSidePanes) m_spSidePanes->ClearPanes();
    const bool hadPanes = m_nPaneMask != 0;
    m_nPaneMask = 0;
    if (hadPanes && m_fnPaneState) m_fnPaneState(kPaneCommands[0], 0);
    if (m_toolbar.m_hWnd) {
        m_toolbar.SetPageCount(0);
        m_toolbar.SetPage(0);
        m_toolbar.EnableControls(false);
    }
    ConnectEvents(true);
    m_bOpened = false;
    m_nCurPage = 1;
    m_nPageCount = 0;
    ShowAttachment(eShownState);
    m_strState = L"正在打开...";
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CViewLiterature::SaveReadState(const std::wstring& literGuid, const std::wstring& vunGuid) {
    if (!m_bOpened || !m_spReader) return;
    const std::wstring key = ReadStateKey(literGuid, vunGuid);
    if (!g_mapReadState.count(key)) {
        SReadState s;
        s.bCatalog = m_nPaneMask & 1;
        s.bLiteratureNote = (m_nPaneMask >> 1) & 1;
        s.bSearch = (m_nPaneMask >> 2) & 1;
        s.bAnnotationSet = (m_nPaneMask >> 3) & 1;
        s.bNoteColumn = m_bNoteColumn;
        s.nTool = IntCall(kReaderTool);
        s.nLayoutMode = m_nLayoutMode;
        s.nZoomMode = ZoomMode();
        s.nZoom = ZoomPercent();
        s.nPage = m_nCurPage;
        g_mapReadState[key] = s;
    } else {
        g_mapReadState[key].nPage = m_nCurPage;
    }
    const int panes = m_nPaneMask;
    CloseDocument();
    m_nPaneMask = panes;
}

// The page-note pane's window right of the reader while the column is shown, with the zoom.
void CViewLiterature::PlaceNoteColumn(int left, int width, int height, int percent) {
    if (m_hMarginalia) {
        if (m_bNoteColumn) MoveWindow(m_hMarginalia, left, 0, width, height, TRUE);
        ShowWindow(m_hMarginalia, m_bNoteColumn ? SW_SHOWNA : SW_HIDE);
    }
    if (m_spMarginalia) m_spMarginalia->SetZoom(percent);
}

void CViewLiterature::ShowNoteColumn(bool show) {
    m_bNoteColumn = show;
    SetCommandChecked(kCmdPageNotes, show);
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) it->second.bNoteColumn = show;
    RECT rc{};
    if (m_hWnd) GetClientRect(m_hWnd, &rc);
    Relayout(rc.right, rc.bottom);
}

// Puts the reader window and hands it the zoom; the percentage is kept for the layout. A
// shown page-note column takes a third of the reader's width right of it.
void CViewLiterature::PlaceReader(int left, int width, int height, int percent) {
    if (m_hReaderHost) MoveWindow(m_hReaderHost, left, 0, width, height, TRUE);
    Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(static_cast<float>(percent / 100.0))});
    FinishPlacement(left, width, height);
}

// The zoom the reader took, read back and kept for the layout, shown on the toolbar and handed
// to the page-note column right of the reader; the reader redraws.
void CViewLiterature::FinishPlacement(int left, int width, int height) {
    const int stored = static_cast<int>(std::lround(ReaderZoom() * 100));
    SLayoutZoom& entry = m_mapLayoutZoom[m_nLayoutMode];
    if (entry.kind >= 1 && entry.kind <= 3) entry.percent = stored;
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) it->second.nZoom = stored;
    if (m_toolbar.m_hWnd) m_toolbar.SetZoom(stored);
    PlaceNoteColumn(left + width, static_cast<int>(width / 0.75 * 0.25), height, stored);
    Call(kReaderRedraw, {});
}

double CViewLiterature::ReaderZoom() {
    VARIANT z;
    VariantInit(&z);
    Call(kReaderZoom, {}, &z, DISPATCH_PROPERTYGET);
    double back = ZoomPercent() / 100.0;
    com::ArgDouble(z, &back);
    VariantClear(&z);
    return back;
}

// Fit width by the reader: it fills the usable width and computes the zoom of the document's
// widest page; below 25 % the reader keeps a quarter of the page's width.
void CViewLiterature::LayoutFitWidth(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const int usable = static_cast<int>(m_bNoteColumn ? width * 0.75 : width);
    if (m_hReaderHost) MoveWindow(m_hReaderHost, 0, 0, usable, height, TRUE);
    Call(kReaderSetZoom, {com::IntVariant(kReaderZoomFitWidth), com::FloatVariant(0.0f)});
    if (ReaderZoom() >= 0.25) return FinishPlacement(0, usable, height);
    PlaceReader(0, static_cast<int>(2 * m + std::max(1, m_nPageW) * 0.25), height, 25);
}

// The facing layouts: the reader takes the whole view and lays its spreads out itself, fitting
// them for the fit kinds (not below 25 %); no page-note column.
void CViewLiterature::LayoutFacing(int width, int height, int kind) {
    if (m_hReaderHost) MoveWindow(m_hReaderHost, 0, 0, width, height, TRUE);
    if (kind == 2 || kind == 3) {
        Call(kReaderSetZoom, {com::IntVariant(kind), com::FloatVariant(0.0f)});
        if (ReaderZoom() < 0.25) Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(0.25f)});
    } else {
        const float factor = kind == 1 ? 1.0f : static_cast<float>(ZoomPercent() / 100.0);
        Call(kReaderSetZoom, {com::IntVariant(0), com::FloatVariant(factor)});
    }
    FinishPlacement(0, width, height);
    if (m_hMarginalia) ShowWindow(m_hMarginalia, SW_HIDE);
}

void CViewLiterature::LayoutFitPage(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const double usable = m_bNoteColumn ? width * 0.75 : width;
    double zoom = std::min((usable - 2 * m) / std::max(1, m_nPageW), (height - 3.0 * m) / std::max(1, m_nPageH));
    zoom = std::max(zoom, 0.25);
    const int readerW = static_cast<int>(2 * m + m_nPageW * zoom);
    const int left = std::max(0, static_cast<int>((usable - readerW) / 2));
    PlaceReader(left, readerW, height, static_cast<int>(std::lround(zoom * 100)));
}

void CViewLiterature::LayoutFitWidthSet(int width, int height) {
    const int m = m_nPageCount < 2 ? 0 : 10;
    const double usable = m_bNoteColumn ? width * 0.75 : width;
    const double zoom = std::max(0.25, (usable - 2 * m) / std::max(1, m_nPageW));
    PlaceReader(0, static_cast<int>(usable), height, static_cast<int>(std::lround(zoom * 100)));
}

void CViewLiterature::LayoutActualSize(int width, int height, double scale) {
    const int pw = static_cast<int>(m_nPageW * scale), ph = static_cast<int>(m_nPageH * scale);
    int readerW = 0, readerH = height;
    if (m_nLayoutMode == 1) readerW = pw + 20;
    else if (m_nLayoutMode == 4 || m_nLayoutMode == 0) readerW = pw, readerH = std::min(ph, height);
    else readerW = width;  // the facing layouts lay their pages out themselves
    const int column = m_bNoteColumn ? static_cast<int>(readerW / 0.75 * 0.25) : 0;
    const int left = width < readerW + column ? 0 : (width - readerW - column) / 2;
    PlaceReader(left, std::min(readerW, width), readerH, static_cast<int>(std::lround(scale * 100)));
}

// The web window and the text box fill the view below a strip of 50 pixels that shows where
// their content comes from (and holds the text box's Save button at its right).
void CViewLiterature::PlaceAttachmentWindows(int width, int height) {
    const int below = std::max(0, height - kSourceStrip);
    if (m_wndWeb.m_hWnd) MoveWindow(m_wndWeb.m_hWnd, 0, kSourceStrip, width, below, TRUE);
    if (m_hTextEdit) MoveWindow(m_hTextEdit, 10, kSourceStrip, std::max(0, width - 20), below, TRUE);
    if (m_hSaveButton) MoveWindow(m_hSaveButton, std::max(0, width - 100), 5, kSaveW, kSaveH, TRUE);
}

void CViewLiterature::Relayout(int width, int height) {
    PlaceStateButtons();
    PlaceAttachmentWindows(width, height);
    if (m_bOpened && width > 0 && height > 0) {
        const int mode = ZoomMode();
        // Pages without a size have nothing to fit: they are laid out at the floor zoom.
        if ((mode == 2 || mode == 3) && (m_nPageW <= 4 || m_nPageH <= 0)) PlaceReader(0, width, height, 25);
        else if (m_nLayoutMode == 2 || m_nLayoutMode == 3 || m_nLayoutMode == 5) LayoutFacing(width, height, mode);
        else if (mode == 3) LayoutFitPage(width, height);
        else if (mode == 2 && m_bUniformPageWidth) LayoutFitWidth(width, height);
        else if (mode == 2) LayoutFitWidthSet(width, height);
        else if (mode == 1) LayoutActualSize(width, height, 1.0);
        else LayoutActualSize(width, height, ZoomPercent() / 100.0);
    }
    UpdateScrollRanges();
    if (m_bLoadingPlays) ShowLoading(true);
    PlaceNoteFloatBar();
}

// The reader's document in its window, in its pixels: how far it reaches right and down from
// its top left corner (its last placed page and the gap after it).
SIZE CViewLiterature::ReaderDocumentSize() {
    SIZE size{0, 0};
    for (int page : {m_nPageCount, m_nCurPage}) {
        LONG l = 0, t = 0, r = 0, b = 0;
        VARIANT ok;
        VariantInit(&ok);
        Call(kReaderPageRect, {com::IntVariant(page), com::OutIntVariant(&l), com::OutIntVariant(&t), com::OutIntVariant(&r),
                               com::OutIntVariant(&b)},
             &ok);
        const bool placed = ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE;
        VariantClear(&ok);
        if (!placed) continue;
        size.cx = std::max<LONG>(size.cx, r + ReaderScrollPos(false) + kReaderGap);
        size.cy = b + ReaderScrollPos(true) + kReaderGap;
        break;
    }
    return size;
}

// The view's scroll bars follow the reader in the single-column layouts: the vertical one over
// the document's height with the reader's height as its page, the horizontal one while pages
// at their own size (actual size, a percentage) are wider than the reader; both at the
// reader's positions. A bar that appears or
// goes changes the view's size, whose layout then runs again (once).
void CViewLiterature::UpdateScrollRanges() {
    if (m_bUpdatingScroll || !m_hWnd) return;
    const bool single = m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4;
    m_bUpdatingScroll = true;
    for (int round = 0; round < 2; ++round) {
        RECT before{}, reader{};
        GetClientRect(m_hWnd, &before);
        if (m_hReaderHost) GetClientRect(m_hReaderHost, &reader);
        SIZE doc = m_bOpened && single && m_spReader ? ReaderDocumentSize() : SIZE{0, 0};
        // The reader's gaps around the pages are no content: a document that fits but for them
        // has nothing to scroll; across, only pages of their own size can be wider than it.
        if (doc.cy <= reader.bottom + 2 * kReaderGap) doc.cy = 0;
        const int mode = ZoomMode();
        if (mode == 2 || mode == 3 || doc.cx <= reader.right + 2 * kReaderGap) doc.cx = 0;
        SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max<LONG>(0, doc.cy - 1),
                     static_cast<UINT>(std::max<LONG>(1, reader.bottom)), doc.cy ? ReaderScrollPos(true) : 0, 0};
        SetScrollInfo(m_hWnd, SB_VERT, &v, TRUE);
        SCROLLINFO h{sizeof h, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max<LONG>(0, doc.cx - 1),
                     static_cast<UINT>(std::max<LONG>(1, reader.right)), doc.cx ? ReaderScrollPos(false) : 0, 0};
        SetScrollInfo(m_hWnd, SB_HORZ, &h, TRUE);
        RECT after{};
        GetClientRect(m_hWnd, &after);
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    m_bUpdatingScroll = false;
}

// A scroll-bar step moves the reader (SB_VERT: vertically) and the bar together; in the
// single-page layouts a step past the page's end turns the page.
void CViewLiterature::OnScroll(int bar, int code) {
    HideFloatBar();
    if (!m_bOpened || !m_spReader) return;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, bar, &si);
    const int last = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    RECT reader{};
    if (m_hReaderHost) GetClientRect(m_hReaderHost, &reader);
    const int page = bar == SB_VERT ? std::max<LONG>(1, reader.bottom) : std::max<LONG>(1, reader.right);
    const int line = bar == SB_VERT ? kLineStep : kLineStep * 2;
    int target = si.nPos;
    switch (code) {
        case SB_LINEUP: target -= line; break;
        case SB_LINEDOWN: target += line; break;
        case SB_PAGEUP: target -= page; break;
        case SB_PAGEDOWN: target += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: target = si.nTrackPos; break;
        case SB_TOP: target = si.nMin; break;
        case SB_BOTTOM: target = last; break;
        default: return;
    }
    const bool down = target > si.nPos;
    target = std::clamp(target, si.nMin, last);
    const bool singlePage = m_nLayoutMode == 0 || m_nLayoutMode == 4;
    if (bar == SB_VERT && singlePage && target == si.nPos && code != SB_THUMBTRACK && code != SB_THUMBPOSITION) {
        if (down && m_nCurPage < m_nPageCount) OnPageRequest(0, CLiteratureToolBar::kNextPage);
        else if (!down && m_nCurPage > 1) {
            // Back to the previous page at its end (its top when it fits the view).
            OnPageRequest(0, CLiteratureToolBar::kPrevPage);
            Call(kReaderScrollTo, {com::IntVariant(1), com::IntVariant(1 << 30)});
            SyncScrollPos();
        }
        return;
    }
    Call(kReaderScrollPos, {com::IntVariant(bar == SB_VERT ? 1 : 0), com::IntVariant(target)}, nullptr, DISPATCH_PROPERTYPUT);
    SetScrollPos(m_hWnd, bar, ReaderScrollPos(bar == SB_VERT), TRUE);
}

// The wheel over the reader in the single-page layouts: at a tall page's top (a turn away) or
// its foot (a turn towards the user) it turns to the page before or after; a page that fits
// the view turns with every notch. A page turned back to that is taller than the view shows
// its foot.
void CViewLiterature::FlipPageByWheel(short delta) {
    if (!m_bOpened || !m_spReader || !(m_nLayoutMode == 0 || m_nLayoutMode == 4)) return;
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(m_hWnd, SB_VERT, &si);
    const int pos = ReaderScrollPos(true);
    const int last = std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1);
    const bool taller = si.nMax - si.nMin + 1 > static_cast<int>(si.nPage);
    bool back = false, forward = false;
    if (taller) {
        back = delta > 0 && pos <= si.nMin && m_nCurPage > 1;
        forward = delta < 0 && pos >= last && m_nCurPage < m_nPageCount;
    } else {
        forward = delta < 0 && m_nCurPage < m_nPageCount;
        back = delta >= 0 && m_nCurPage > 1;
    }
    if (forward) {
        OnPageRequest(0, CLiteratureToolBar::kNextPage);
    } else if (back) {
        OnPageRequest(0, CLiteratureToolBar::kPrevPage);
        Call(kReaderScrollTo, {com::IntVariant(1), com::IntVariant(1 << 30)});  // kept in range: its foot
        SyncScrollPos();
    }
}

// Where the state text goes: its lines measured in a box 330 pixels wide and 200 high (150
// for open state 2), that box centred in the view.
RECT CViewLiterature::StateTextRect(HDC dc) const {
    RECT rc{};
    GetClientRect(m_hWnd, &rc);
    const int boxH = m_nOpenState == 2 ? kStateBoxShortH : kStateBoxH;
    RECT measure{0, 0, kStateBoxW, boxH};
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        factory->MeasureSkinItem(kSkinStateText, dc, &measure, -1, m_strState.c_str(), 0, 0);
    } else {
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        DrawTextW(dc, m_strState.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    const int w = std::min<int>(kStateBoxW, std::max<int>(measure.right - measure.left, 1));
    const int h = std::min<int>(boxH, std::max<int>(measure.bottom - measure.top, 1));
    const int left = (rc.right - w) / 2, top = (rc.bottom - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void CViewLiterature::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    const RECT client = PaintGround(m_hWnd, dc);
    auto factory = CGlobalRes::Instance().GetUIFactory();
    if (!m_bOpened && factory && SourceShown()) {
        // The skin's: the label, then the address in its place.
        factory->DrawSkinItem(kSkinStateText, dc, kSourceLabelRect, -1, m_bWebPage ? L"来源网址：" : L"来源地址：", 0, 0);
        factory->DrawSkinItem(kSkinAddress, dc, SourceLinkRect(dc), -1, SourceText().c_str(), 0, 0);
    } else if (!m_bOpened && factory) {
        // The skin's ground, the state text in its box and, but while a file is fetched, the
        // state icon left of the box.
        const RECT text = StateTextRect(dc);
        factory->DrawSkinItem(kSkinGround, dc, client, -1, nullptr, 0, 0);
        factory->DrawSkinItem(kSkinStateText, dc, text, -1, m_strState.c_str(), 0, 0);
        if (m_nOpenState != 2)
            factory->DrawSkinItem(kSkinStateIcon, dc, RECT{text.left - 34, text.top, text.left, text.top + 32}, -1, nullptr,
                                  0, 0);
    } else if (!m_bOpened && SourceShown()) {
        // Above a web page: its address; above a picture or a text: its file.
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        SetTextColor(dc, RGB(60, 60, 60));
        RECT label = kSourceLabelRect;
        DrawTextW(dc, m_bWebPage ? L"来源网址：" : L"来源地址：", -1, &label, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        RECT link = SourceLinkRect(dc);
        SetTextColor(dc, m_bWebPage ? RGB(0, 102, 204) : RGB(60, 60, 60));
        DrawTextW(dc, SourceText().c_str(), -1, &link, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (old) SelectObject(dc, old);
    } else if (!m_bOpened) {
        // The text as it stands (titles come from outside: never a format).
        RECT text = StateTextRect(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(60, 60, 60));
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        DrawTextW(dc, m_strState.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        if (old) SelectObject(dc, old);
    }
    EndPaint(m_hWnd, &ps);
}

bool CViewLiterature::SourceShown() const {
    const EShown shown = Shown();
    return m_spLiterature && ((m_bWebPage && shown == eShownWeb) || (m_bWebLink && shown == eShownWeb) ||
                              (m_bTextDoc && shown == eShownText));
}

std::wstring CViewLiterature::SourceText() const {
    return m_bWebPage ? (m_spLiterature ? m_spLiterature->sLink : L"") : m_sFilePath;
}

// The address's place: its text's size, 80 pixels in and 10 down, within the view's width.
RECT CViewLiterature::SourceLinkRect(HDC dc) const {
    RECT rc{0, 0, 10, 10};
    const std::wstring text = SourceText();
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) {
        if (!text.empty()) factory->MeasureSkinItem(kSkinAddress, dc, &rc, -1, text.c_str(), 0, 0);
    } else {
        HGDIOBJ old = m_hFont ? SelectObject(dc, m_hFont) : nullptr;
        if (!text.empty()) DrawTextW(dc, text.c_str(), -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        if (old) SelectObject(dc, old);
    }
    OffsetRect(&rc, kSourceLinkX, kSourceLinkY);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    rc.right = std::min(rc.right, client.right);
    return rc;
}

// A click on a web page's address opens it in the browser: only an http or https address,
// handed to the shell as the one thing to open.
void CViewLiterature::OnSourceClick(POINT at) {
    if (!m_bWebPage || !SourceShown()) return;
    HDC dc = GetDC(m_hWnd);
    const RECT link = SourceLinkRect(dc);
    ReleaseDC(m_hWnd, dc);
    if (!PtInRect(&link, at)) return;
    const std::wstring address = SourceText();
    if (!::IsWebAddress(address)) return;
    ShellExecuteW(m_hWnd, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool SyncFolderPagePath(const std::wstring& syncRoot, const std::wstring& stored, std::wstring* path) {
    const std::wstring joined = syncRoot + stored;
    if (!InsideFolder(syncRoot, joined)) return false;
    if (path) *path = joined;
    return true;
}

UINT DragMessage() {
    static const UINT message = RegisterWindowMessageW(L"DRAGLITERATURE");
    return message;
}

void CViewLiterature::OnReaderMouseMove(int x, int y) {
    if (m_hFloatBar && (GetWindowLongW(m_hFloatBar, GWL_STYLE) & WS_VISIBLE) && m_hReaderHost) {
        POINT at{x, y};
        ClientToScreen(m_hReaderHost, &at);
        FadeByDistance(at.x, at.y);
    }
    const bool drag = m_bOpened && m_nTool == 0 && (GetKeyState(VK_LBUTTON) & 0x8000);
    if (drag && m_bDragging && m_hWnd)
        PostMessageW(m_hWnd, DragMessage(), static_cast<WPARAM>(static_cast<INT_PTR>(y - m_ptDrag.y)),
                     static_cast<LPARAM>(x - m_ptDrag.x));
    m_ptDrag = POINT{x, y};
    m_bDragging = drag;
}

void CViewLiterature::OnReaderButtonUp(int x, int y) {
    m_bDragging = false;
    if (!m_bOpened) return;
    m_nMouseUpPage = IntCall(kReaderCurrentPage);
    if (m_nTool != 1 || m_nSelKind != 1) return;
    m_bTextSelected = true;
    const bool noteLayout = m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4;
    if (noteLayout) EnableNoteCommands(true, true);
    SetCommandEnabled(32978, true);
    if (noteLayout && std::wcstol(m_settings.m_strFloatbarNoteSet.c_str(), nullptr, 10) != 0) ShowFloatBar(x, y);
}

// The view's scroll bars at the reader's positions.
void CViewLiterature::SyncScrollPos() {
    if (!m_hWnd || !m_spReader || m_bUpdatingScroll) return;
    SetScrollPos(m_hWnd, SB_VERT, ReaderScrollPos(true), TRUE);
    SetScrollPos(m_hWnd, SB_HORZ, ReaderScrollPos(false), TRUE);
}

void CViewLiterature::OnReaderScrolled() {
    HideFloatBar();
    SyncScrollPos();
    // The page shown may have changed without an event of its own.
    if (m_bOpened) OnPageChanged(IntCall(kReaderCurrentPage));
}

int CViewLiterature::ReaderScrollPos(bool vertical) {
    VARIANT r;
    VariantInit(&r);
    Call(kReaderScrollPos, {com::IntVariant(vertical ? 1 : 0)}, &r);
    LONG v = 0;
    com::ArgInt(r, &v);
    VariantClear(&r);
    return static_cast<int>(v);
}

// A new or changed annotation goes to the page-note pane; the units of temporary reading keep none.
void CViewLiterature::OnAnnotationEvent(int kind, IDispatch* annotation) {
    if (!annotation) return;
    if (m_bCollectPieces && kind == 0) {
        std::wstring id;
        LONG page = 0;
        VARIANT v;
        if (com::GetProperty(annotation, kAnnotationId, &v)) com::ArgText(v, &id);
        VariantClear(&v);
        if (com::GetProperty(annotation, kAnnotationInteger, &v)) com::ArgInt(v, &page);
        VariantClear(&v);
        if (!id.empty()) m_pendingPieces.emplace_back(id, static_cast<int>(page));
    }
    if (!m_spMarginalia) return;
    m_spMarginalia->OnReaderObjectChanged(static_cast<short>(kind), annotation);
    if (m_spSidePanes) m_spSidePanes->OnNoteSetChanged(m_spReader, kind, annotation);
    if (kind == 1 || (m_sVunGuid != L"TempRead" && m_sVunGuid != L"BroswerImport") || !m_hWnd) return;
    std::wstring id;
    LONG integer = 0;
    VARIANT v;
    if (com::GetProperty(annotation, kAnnotationId, &v)) com::ArgText(v, &id);
    VariantClear(&v);
    if (com::GetProperty(annotation, kAnnotationInteger, &v)) com::ArgInt(v, &integer);
    VariantClear(&v);
    BSTR text = SysAllocString(id.c_str());
    if (!PostMessageW(m_hWnd, kMsgRemoveAnnotation, reinterpret_cast<WPARAM>(text), integer)) SysFreeString(text);
}

bool CViewLiterature::IsTemporaryRecord() const { return m_sVunGuid == L"TempRead" || m_sVunGuid == L"BroswerImport"; }

// The command table: the empty view's buttons (notification code 0 only), the layout and zoom
// commands, the side panes and the page notes, the refusal of note commands on records of
// the temporary units, the reader's commands.
void CViewLiterature::OnCommand(UINT id, UINT code) {
    static constexpr UINT kNoteCommands[] = {32950, 32978, 32841, 32842, 32843, 32844, 32906};
    if (id >= kBtnOpenWith && id <= kBtnSaveText && code != 0) return;
    if (IsTemporaryRecord() && std::find(std::begin(kNoteCommands), std::end(kNoteCommands), id) != std::end(kNoteCommands)) {
        if (id == 32950 || id == 32978) HideFloatBar();
        CGlobalRes::Instance().MessageBox(m_hWnd, kTemporaryRefusal, L"提示", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (id == 32926 && IsTemporaryRecord()) return;
    static constexpr int kLayoutOf[4] = {1, 4, 2, 3};  // 32829 to 32832
    static constexpr int kZoomOf[3] = {3, 2, 1};       // 32833 to 32835
    if (id == kBtnOpenWith) {
        OnOpenWithDefaultApp();
    } else if (id == kBtnDownload) {
        OnDownloadButton();
    } else if (id == kBtnAddFile) {
        OnAddFullTextButton();
    } else if (id == static_cast<UINT>(kCmdDownloadFullText)) {
        OnDownloadFullTextCmd();
    } else if (id == 32923) {
        OnUpdateRecordCmd();
    } else if (id == 32912) {
        OnInsertRefToWord();
    } else if (id == 32979) {
        OnExportNotes();
    } else if (id == 32926 || id == 32927) {
        OnOpenPathCmd(id);
    } else if (id >= 32983 && id <= 32988) {
        OnSetImportance(id);
    } else if (id == 33005) {
        OnLiteratureOptimizeSet();
    } else if (id == 32785) {
        OnPrint();
    } else if (id == kBtnSaveText) {
        OnSaveTextButton();
    } else if (id >= 32829 && id <= 32832) {
        SetLayoutMode(kLayoutOf[id - 32829]);
    } else if (id == 32950) {
        OnHighlight();
    } else if (id == 32978) {
        OnUnderline();
    } else if ((id >= 32841 && id <= 32844) || id == 32906) {
        OnNoteMaterialCmd(id);
    } else if (id == 32846 || id == 32847) {
        OnDeleteNoteMaterial(id);
    } else if (id >= 32800 && id <= 32810) {
        OnSearchLink(id);
    } else if (id >= 32901 && id <= 32905) {
        OnSearchSelection(id);
    } else if (id >= 32833 && id <= 32835) {
        SetZoomMode(kZoomOf[id - 32833]);
    } else if (id == kCmdPageNotes) {
        if (m_bOpened) ShowNoteColumn(!m_bNoteColumn);
    } else if (id == kPaneCommands[0] && code == 1) {
        // The catalogue as the document's remembered state has it; flipped only for a
        // document the state table does not hold while it holds others.
        if (m_bOpened && m_spSidePanes && m_spSidePanes->GetHwnd()) {
            const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
            bool show = (m_nPaneMask & 1) != 0;
            if (it != g_mapReadState.end()) show = it->second.bCatalog != 0;
            else if (!g_mapReadState.empty()) show = !show;
            ShowSidePane(kPaneCommands[0], show);
        }
    } else if (const auto at = std::find(std::begin(kPaneCommands), std::end(kPaneCommands), id);
               at != std::end(kPaneCommands)) {
        if (m_bOpened && m_spSidePanes && m_spSidePanes->GetHwnd())
            ShowSidePane(*at, !(m_nPaneMask & 1 << (at - std::begin(kPaneCommands))));
    } else {
        OnReaderCommand(id);
    }
}

void CViewLiterature::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    if (!liter || !m_spLiterature || !m_hWnd || liter->sLiterGuid != m_sObjGuid) return;
    // The shown record follows what changed (the context menu checks its importance).
    if (liter->nMask & (1 << 20)) m_spLiterature->sImportant = liter->sImportant;
    if (!(liter->nMask & (1 << 9)) || liter->sPath == m_spLiterature->sPath) return;
    PostMessageW(m_hWnd, kMsgReshow, 0, 0);
}

void CViewLiterature::OnUpdateLiteraturePathNotice(Text literGuid, Text, Text path) {
    if (!m_spLiterature || !m_spItem || !m_hWnd || literGuid != m_spLiterature->sLiterGuid) return;
    m_spLiterature->sPath = path;
    PostMessageW(m_hWnd, kMsgReshow, 0, 0);
}

LRESULT CViewLiterature::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_SIZE:
            Relayout(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEWHEEL:
            // One line a message, whatever the wheel's delta.
            HideFloatBar();
            OnScroll(SB_VERT, static_cast<short>(HIWORD(wParam)) > 0 ? SB_LINEUP : SB_LINEDOWN);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL:
            OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
            return 0;
        case WM_TIMER:
            if (wParam == kProgressTimer) {
                if (m_bProgressPending && m_bOpened) StoreProgress();
                KillTimer(m_hWnd, kProgressTimer);
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(m_hWnd);
            OnSourceClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            return 0;
        case WM_MOUSEMOVE:
            if (m_bWebPage && SourceShown()) {
                HDC dc = GetDC(m_hWnd);
                const RECT link = SourceLinkRect(dc);
                ReleaseDC(m_hWnd, dc);
                const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                SetCursor(LoadCursorW(nullptr, PtInRect(&link, at) ? IDC_HAND : IDC_ARROW));
            }
            return 0;
        case kMsgReshow:
            if (m_spItem) {
                CloseDocument();
                ShowItem(m_spItem, L"");
            }
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case kMsgRemoveAnnotation: {
            BSTR id = reinterpret_cast<BSTR>(wParam);
            if (m_bOpened && (m_sVunGuid == L"TempRead" || m_sVunGuid == L"BroswerImport"))
                Call(kReaderRemoveAnnotation, {com::TextVariant(id ? std::wstring(id) : L""), com::IntVariant(static_cast<int>(lParam))});
            SysFreeString(id);
            return 0;
        }
        case WM_NCDESTROY: {
            HWND gone = m_hWnd;
            m_hWnd = nullptr;
            return DefWindowProcW(gone, msg, wParam, lParam);
        }
        default:
            if (msg == DragMessage()) {
                // The reader scrolls against the pointer's move, within its range.
                if (m_bOpened) {
                    const int dy = static_cast<int>(static_cast<INT_PTR>(wParam)), dx = static_cast<int>(lParam);
                    if (dy) Call(kReaderScrollPos, {com::IntVariant(1), com::IntVariant(ReaderScrollPos(true) - dy)}, nullptr, DISPATCH_PROPERTYPUT);
                    if (dx) Call(kReaderScrollPos, {com::IntVariant(0), com::IntVariant(ReaderScrollPos(false) - dx)}, nullptr, DISPATCH_PROPERTYPUT);
                }
                return 0;
            }
            return DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }
}

}  // namespace View
