#pragma once
// A text host for the engine's tests: it answers as the skin engine's rich edit does (formats
// built the same way, a 17-pixel line of "微软雅黑") and records every callback.

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Platform/Controls/TextServ.h"
#include "Platform/Window/InputInjection.h"

namespace vemo::test {

class FakeHost : public ITextHost {
public:
    FakeHost() {
        std::memset(&cf, 0, sizeof cf);
        cf.cbSize = 116;
        cf.dwMask = 0xF8000007;
        cf.yHeight = 12 * 1440 / 96;
        cf.crTextColor = RGB(0, 0, 0);
        cf.bCharSet = GB2312_CHARSET;
        std::wcscpy(cf.szFaceName, L"微软雅黑");
        std::memset(&pf, 0, sizeof pf);
        pf.cbSize = 188;
        pf.dwMask = 0x8001003F;
        pf.wAlignment = PFA_LEFT;
        pf.cTabCount = 1;
        pf.rgxTabs[0] = 720;
    }

    // What the host answers.
    CHARFORMAT2W cf;
    PARAFORMAT2 pf;
    RECT client{0, 0, 200, 30};
    RECT inset{2, 2, 2, 2};  // HIMETRIC, as the skin engine gives it
    SIZEL extent{5292, 794};
    DWORD bits = TXTBIT_AUTOWORDSEL;
    DWORD maxLength = 32767;
    WCHAR password = L'*';
    TXTBACKSTYLE back = TXTBACK_TRANSPARENT;
    bool acceptBlink = true;

    // What the engine asked for.
    std::vector<std::string> calls;
    std::vector<DWORD> notices;
    std::map<UINT, UINT> timers;  // id -> period, while set
    POINT caret{-1, -1};
    int caretShown = 0;  // TxShowCaret(TRUE) minus TxShowCaret(FALSE)
    bool capture = false;
    HCURSOR cursor = nullptr;
    int extentReads = 0, charFormatReads = 0;

    int Count(DWORD code) const {
        int n = 0;
        for (DWORD c : notices) n += c == code;
        return n;
    }
    int Calls(const std::string& name) const {
        int n = 0;
        for (const auto& c : calls) n += c == name;
        return n;
    }

    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HDC TxGetDC() override { return Log("TxGetDC"), nullptr; }
    INT TxReleaseDC(HDC) override { return Log("TxReleaseDC"), 1; }
    BOOL TxShowScrollBar(INT, BOOL) override { return TRUE; }
    BOOL TxEnableScrollBar(INT, INT) override { return TRUE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    void TxInvalidateRect(LPCRECT, BOOL) override { Log("TxInvalidateRect"); }
    void TxViewChange(BOOL) override { Log("TxViewChange"); }
    BOOL TxCreateCaret(HBITMAP, INT, INT h) override {
        Log("TxCreateCaret");
        caretHeight = h;
        return TRUE;
    }
    BOOL TxShowCaret(BOOL show) override {
        Log(show ? "TxShowCaret(1)" : "TxShowCaret(0)");
        caretShown += show ? 1 : -1;
        return TRUE;
    }
    BOOL TxSetCaretPos(INT x, INT y) override {
        Log("TxSetCaretPos");
        caret = POINT{x, y};
        return TRUE;
    }
    BOOL TxSetTimer(UINT id, UINT timeout) override {
        Log("TxSetTimer");
        if (id == vemo::platform::controls::kCaretBlinkTimer && !acceptBlink) return FALSE;
        timers[id] = timeout;
        return TRUE;
    }
    void TxKillTimer(UINT id) override {
        Log("TxKillTimer");
        timers.erase(id);
    }
    void TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    void TxSetCapture(BOOL f) override {
        Log(f ? "TxSetCapture(1)" : "TxSetCapture(0)");
        capture = f != FALSE;
    }
    void TxSetFocus() override { Log("TxSetFocus"); }
    void TxSetCursor(HCURSOR c, BOOL) override { cursor = c; }
    BOOL TxScreenToClient(LPPOINT) override { return TRUE; }
    BOOL TxClientToScreen(LPPOINT) override { return TRUE; }
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(LPRECT prc) override {
        *prc = client;
        return S_OK;
    }
    HRESULT TxGetViewInset(LPRECT prc) override {
        *prc = inset;
        return S_OK;
    }
    HRESULT TxGetCharFormat(const CHARFORMATW** ppCF) override {
        ++charFormatReads;
        *ppCF = reinterpret_cast<const CHARFORMATW*>(&cf);
        return S_OK;
    }
    HRESULT TxGetParaFormat(const PARAFORMAT** ppPF) override {
        *ppPF = reinterpret_cast<const PARAFORMAT*>(&pf);
        return S_OK;
    }
    COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
    HRESULT TxGetBackStyle(TXTBACKSTYLE* s) override {
        *s = back;
        return S_OK;
    }
    HRESULT TxGetMaxLength(DWORD* n) override {
        *n = maxLength;
        return S_OK;
    }
    HRESULT TxGetScrollBars(DWORD* s) override {
        *s = 0;
        return S_OK;
    }
    HRESULT TxGetPasswordChar(TCHAR* c) override {
        *c = password;
        return S_OK;
    }
    HRESULT TxGetAcceleratorPos(LONG* cp) override {
        *cp = -1;
        return S_OK;
    }
    HRESULT TxGetExtent(LPSIZEL e) override {
        ++extentReads;
        *e = extent;
        return S_OK;
    }
    HRESULT OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* b) override {
        *b = bits & mask;
        return S_OK;
    }
    HRESULT TxNotify(DWORD code, void*) override {
        notices.push_back(code);
        return S_OK;
    }
    HIMC TxImmGetContext() override { return 0; }
    void TxImmReleaseContext(HIMC) override {}
    HRESULT TxGetSelectionBarWidth(LONG* w) override {
        *w = 0;
        return S_OK;
    }

    int caretHeight = 0;

private:
    void Log(const char* what) { calls.emplace_back(what); }
};

// An engine over a host, activated on the host's client rectangle, with ENM_CHANGE.
class Engine {
public:
    explicit Engine(FakeHost& host, DWORD mask = ENM_CHANGE) {
        IUnknown* unknown = nullptr;
        if (CreateTextServices(nullptr, &host, &unknown) == S_OK) {
            unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts_));
            unknown->Release();
        }
        ts_->OnTxInPlaceActivate(&host.client);
        Send(EM_SETEVENTMASK, 0, mask);
    }
    ~Engine() {
        if (ts_) ts_->Release();
    }
    ITextServices* operator->() const { return ts_; }
    ITextServices* get() const { return ts_; }

    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
        LRESULT r = 0;
        ts_->TxSendMessage(msg, wp, lp, &r);
        return r;
    }
    void Type(const std::wstring& s) {
        for (wchar_t c : s) Send(WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    void Key(UINT vk) { Send(WM_KEYDOWN, vk, 1); }
    std::wstring Text() {
        BSTR b = nullptr;
        ts_->TxGetText(&b);
        std::wstring s(b ? b : L"", SysStringLen(b));
        SysFreeString(b);
        return s;
    }
    CHARRANGE Sel() {
        CHARRANGE cr{};
        Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
        return cr;
    }
    // Streams bytes in with EM_STREAMIN, in portions of at most `portion` bytes.
    LRESULT StreamIn(const std::string& bytes, WPARAM format, DWORD* error = nullptr, LONG portion = 7) {
        struct Source {
            const std::string* bytes;
            size_t at;
            LONG portion;
        } src{&bytes, 0, portion};
        EDITSTREAM es{};
        es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
        es.pfnCallback = [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) -> DWORD {
            Source* s = reinterpret_cast<Source*>(cookie);
            const size_t n = std::min<size_t>({static_cast<size_t>(cb), static_cast<size_t>(s->portion), s->bytes->size() - s->at});
            std::memcpy(buf, s->bytes->data() + s->at, n);
            s->at += n;
            *pcb = static_cast<LONG>(n);
            return 0;
        };
        const LRESULT r = Send(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
        if (error) *error = es.dwError;
        return r;
    }

private:
    ITextServices* ts_ = nullptr;
};

// Holds modifier keys down for the calling thread (GetKeyState sees them) while it lives: the
// keys go through the window layer's input into a hidden focus window.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<UINT> keys) : keys_(keys) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"VemoHeldKeys";
        RegisterClassExW(&wc);
        window_ = CreateWindowExW(0, L"VemoHeldKeys", L"keys", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(window_, SW_SHOW);
        SetFocus(window_);
        for (UINT k : keys_) vemo::platform::window::InjectKey(k, true);
        Pump();
    }
    ~HeldKeys() {
        for (UINT k : keys_) vemo::platform::window::InjectKey(k, false);
        Pump();
        DestroyWindow(window_);
    }

private:
    static void Pump() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    std::vector<UINT> keys_;
    HWND window_ = nullptr;
};

}  // namespace vemo::test
