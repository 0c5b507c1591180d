// The reading view itself: its windows made and destroyed, the note toggle, the search bar and
// the note float bar, the loading animation, the side panes, the reader's events (pointer,
// scrolling, annotations), the command table, the data server's notices and the messages.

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
#include "Code/VemoLumio/Views/ViewLiteratureInternal.h"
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
constexpr UINT kMsgReshow = WM_APP + 60;
constexpr wchar_t kTemporaryRefusal[] =
    L"请先将该文献添加到学习单元后，再进行相应操作。\r\n添加方法：在临时阅读或浏览器导入的文献列表中，选中要添加的文献，右键复制后粘贴到某个学习单元的某个文献夹中";
// Skin windows and resources.
constexpr int kNoteToggleWindow = 90027, kSearchBarWindow = 900147, kFloatBarWindow = 900146;
constexpr int kNotesShownButton = 900080, kNotesHiddenButton = 900081;
constexpr int kLoadingImage = 20024, kViewFont = 30000, kTextFont = 30002;
constexpr RECT kLoadingRect{10, 10, 150, 50};
constexpr wchar_t kLoadingClass[] = L"View::CViewLiterature::Loading";
constexpr int kFloatBarLift = 45, kFloatBarTopZone = 70, kFadeDistance = 150;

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
    const RECT rc = reading_view::PaintGround(h, dc);
    if (auto factory = CGlobalRes::Instance().GetUIFactory()) factory->DrawSkinItem(reading_view::kSkinGround, dc, rc, -1, nullptr, 0, 0);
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
    m_hSaveButton = CreateWindowExW(0, L"Button", L" 保 存 ", WS_CHILD | BS_PUSHBUTTON, 0, 0, reading_view::kSaveW, reading_view::kSaveH, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kBtnSaveText)), nullptr, nullptr);
    static const wchar_t* const kTexts[3] = {L"打开文献", L"下载全文", L"添加全文"};
    for (int i = 0; i < 3; ++i) {
        const DWORD style = WS_CHILD | BS_PUSHBUTTON | (i == 1 ? BS_FLAT : 0);
        m_hButtons[i] = CreateWindowExW(0, L"Button", kTexts[i], style, 0, 0, reading_view::kButtonW, reading_view::kButtonH, m_hWnd,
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
        PostMessageW(m_hWnd, WM_COMMAND, reading_view::kCmdPageNotes, 0);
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
    m_spSidePanes->SetCatalogPlaceCallback([this](int page, int left, int top) { return OnCatalogPlace(page, left, top); });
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

void CViewLiterature::ShowSidePane(UINT command, bool show) {
    const auto at = std::find(std::begin(reading_view::kPaneCommands), std::end(reading_view::kPaneCommands), command);
    if (at == std::end(reading_view::kPaneCommands)) return;
    const int kind = static_cast<int>(at - std::begin(reading_view::kPaneCommands)) + 1;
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
        ShowSidePane(reading_view::kPaneCommands[0], false);
    } else if (kind == 2) {
        Call(kReaderGoToPage, {com::IntVariant(value), com::IntVariant(0)});
        OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
        SyncScrollPos();
    }
    return 1;
}

int CViewLiterature::OnCatalogPlace(int page, int left, int top) {
    if (!m_spSidePanes || !m_spSidePanes->GetHwnd() || !m_bOpened) return 1;
    Call(kReaderGoToPlace, {com::IntVariant(page), com::IntVariant(left), com::IntVariant(top)});
    OnPageChanged(std::max(1, IntCall(kReaderCurrentPage)));
    SyncScrollPos();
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
    } else if (id == static_cast<UINT>(reading_view::kCmdDownloadFullText)) {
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
    } else if (id == reading_view::kCmdPageNotes) {
        if (m_bOpened) ShowNoteColumn(!m_bNoteColumn);
    } else if (id == reading_view::kPaneCommands[0] && code == 1) {
        // The catalogue as the document's remembered state has it; flipped only for a
        // document the state table does not hold while it holds others.
        if (m_bOpened && m_spSidePanes && m_spSidePanes->GetHwnd()) {
            const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
            bool show = (m_nPaneMask & 1) != 0;
            if (it != g_mapReadState.end()) show = it->second.bCatalog != 0;
            else if (!g_mapReadState.empty()) show = !show;
            ShowSidePane(reading_view::kPaneCommands[0], show);
        }
    } else if (const auto at = std::find(std::begin(reading_view::kPaneCommands), std::end(reading_view::kPaneCommands), id);
               at != std::end(reading_view::kPaneCommands)) {
        if (m_bOpened && m_spSidePanes && m_spSidePanes->GetHwnd())
            ShowSidePane(*at, !(m_nPaneMask & 1 << (at - std::begin(reading_view::kPaneCommands))));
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
            if (wParam == reading_view::kProgressTimer) {
                if (m_bProgressPending && m_bOpened) StoreProgress();
                KillTimer(m_hWnd, reading_view::kProgressTimer);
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