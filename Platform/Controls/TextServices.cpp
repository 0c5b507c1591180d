// The text engine behind ITextServices: text with per-character formats, selection, undo,
// layout and drawing through GDI, the EM_ messages and the input messages a host forwards.
#include <algorithm>
#include <climits>
#include <cwctype>
#include <cstring>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/TextModel.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

const IID IID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID IID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace vemo::platform::controls {
namespace {

constexpr int kDpi = 96;
constexpr LONG kDefaultRichLimit = 64000;  // EM_EXLIMITTEXT 0
constexpr size_t kMaxUndo = 100;
constexpr int kMeasureChunk = 16;  // characters measured at once at most (extents cost the square of the length)

LONG TwipsToPx(LONG twips) { return static_cast<LONG>((static_cast<long long>(twips) * kDpi + (twips >= 0 ? 720 : -720)) / 1440); }
LONG HimetricToPx(LONG v) { return static_cast<LONG>(static_cast<long long>(v) * kDpi / 2540); }

bool IsCjk(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x20000 && u <= 0x3FFFF) || (u >= 0x3000 && u <= 0x303F);
}
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0; }
bool IsWordChar(wchar_t c) { return !IsSpace(c) && c != L'\r' && (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c > 0x7F) && !IsCjk(c); }

// The class of a character for word moves and double clicks: a CJK character stands alone.
int WordClass(wchar_t c) {
    if (c == L'\r') return 0;
    if (IsSpace(c)) return 1;
    if (IsCjk(c)) return 2;
    if (IsWordChar(c)) return 3;
    return 4;
}

// "\r\n", "\n" and "\r" become "\r".
std::wstring NormalizeBreaks(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const wchar_t c = s[i];
        if (c == L'\r') {
            out += L'\r';
            if (i + 1 < s.size() && s[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L'\r';
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring WithCrLf(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size() + s.size() / 16);
    for (wchar_t c : s) {
        if (c == L'\r') out += L"\r\n";
        else out += c;
    }
    return out;
}

// UTF-16 surrogate pairs (as some senders hand them) joined; lone halves become U+FFFD.
std::wstring JoinSurrogates(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(s[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && static_cast<uint32_t>(s[i + 1]) >= 0xDC00 &&
            static_cast<uint32_t>(s[i + 1]) <= 0xDFFF) {
            out += static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(s[i + 1]) - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += static_cast<wchar_t>(0xFFFD);
        } else {
            out += s[i];
        }
    }
    return out;
}

CharOverride FromCharFormat(const CHARFORMATW& cf) {
    CharOverride o;
    o.mask = cf.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE |
                          CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET);
    o.effects = cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK);
    if (o.mask & CFM_COLOR) o.effects |= cf.dwEffects & CFE_AUTOCOLOR;
    o.heightTwips = std::clamp<LONG>(cf.yHeight, 20, 1638 * 20);
    o.offsetTwips = cf.yOffset;
    o.color = cf.crTextColor;
    o.charset = cf.bCharSet;
    if (o.mask & CFM_FACE) {
        size_t n = 0;
        while (n < LF_FACESIZE - 1 && cf.szFaceName[n]) ++n;
        o.face.assign(cf.szFaceName, n);
    }
    const bool two = cf.cbSize == sizeof(CHARFORMAT2W) || cf.cbSize == 116;
    if (two) {
        const CHARFORMAT2W& c2 = reinterpret_cast<const CHARFORMAT2W&>(cf);
        if (cf.dwMask & CFM_BACKCOLOR) {
            o.mask |= CFM_BACKCOLOR;
            o.backColor = c2.crBackColor;
            o.effects |= cf.dwEffects & CFE_AUTOBACKCOLOR;
        }
        if (cf.dwMask & CFM_WEIGHT) {
            o.mask |= CFM_BOLD;
            o.effects = (o.effects & ~CFE_BOLD) | (c2.wWeight >= FW_BOLD ? CFE_BOLD : 0);
        }
    }
    return o;
}

bool ValidCharFormatSize(UINT cb) {
    return cb == sizeof(CHARFORMATW) || cb == sizeof(CHARFORMAT2W) || cb == 92 || cb == 116 || cb == 60;
}
bool IsCharFormat2(UINT cb) { return cb == sizeof(CHARFORMAT2W) || cb == 116; }
bool ValidParaFormatSize(UINT cb) { return cb == sizeof(PARAFORMAT) || cb == sizeof(PARAFORMAT2); }

std::wstring FormatKey(const CharOverride& o) {
    std::wstring k;
    for (uint32_t v : {static_cast<uint32_t>(o.mask), static_cast<uint32_t>(o.effects), static_cast<uint32_t>(o.heightTwips),
                       static_cast<uint32_t>(o.offsetTwips), static_cast<uint32_t>(o.color),
                       static_cast<uint32_t>(o.backColor), static_cast<uint32_t>(o.charset)}) {
        k += static_cast<wchar_t>(v);
    }
    return k + o.face;
}

enum class EditKind { None, Typing, DeleteBack, DeleteForward, Other };

struct UndoStep {
    LONG pos = 0;
    std::wstring removed, inserted;
    std::vector<uint16_t> removedFmt, insertedFmt;
    LONG selAnchor = 0, selCaret = 0;  // before the edit
    EditKind kind = EditKind::Other;
};

// One displayed line: characters [start, end) and the x of each boundary from its left.
struct Line {
    LONG start = 0, end = 0;
    bool paraEnd = false;  // the line ends its paragraph (a "\r" follows, or the text ends)
    int para = 0;          // the paragraph's index
    int top = 0, height = 0, ascent = 0, width = 0;
    std::vector<int> xs;  // end - start + 1 entries
};

// A character format resolved for drawing.
struct Resolved {
    CharOverride full;
    HFONT font = nullptr;
    int ascent = 0, height = 0;
};

class TextEngine final : public ITextServices {
public:
    explicit TextEngine(ITextHost* host) : host_(host) {
        fmts_.push_back(CharOverride{});
        measureDc_ = CreateCompatibleDC(nullptr);
        ReadHostFormats(true, true);
        DWORD bits = 0;
        host_->TxGetPropertyBits(0xFFFFFFFF, &bits);
        bits_ = bits;
        ReadMaxLength();
        TCHAR pw = L'*';
        if (host_->TxGetPasswordChar(&pw) == S_OK && pw) passwordChar_ = pw;
        TXTBACKSTYLE bs = TXTBACK_OPAQUE;
        if (host_->TxGetBackStyle(&bs) == S_OK) backStyle_ = bs;
    }

    ~TextEngine() override {
        ClearResolved();
        if (measureDc_) DeleteDC(measureDc_);
        if (font_ && ownFont_) DeleteObject(font_);
    }

    // ---- IUnknown ---------------------------------------------------------------------------
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (IsEqualIID(riid, IID_ITextServices) || IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<ITextServices*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // ---- ITextServices ------------------------------------------------------------------------
    HRESULT TxSendMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override {
        LRESULT r = 0;
        const HRESULT hr = Message(msg, wp, lp, &r);
        if (result) *result = r;
        return hr;
    }

    HRESULT TxDraw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC hdc, HDC, LPCRECTL bounds, LPCRECTL, LPRECT update,
                   BOOL(CALLBACK*)(DWORD), DWORD, LONG) override {
        if (aspect != DVASPECT_CONTENT || !hdc) return E_INVALIDARG;
        RECT r = client_;
        if (bounds) r = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
        SetClient(r);
        Draw(hdc, update);
        return S_OK;
    }

    HRESULT TxGetHScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) override {
        EnsureLayout();
        const RECT a = Area();
        if (mn) *mn = 0;
        if (mx) *mx = contentWidth_;
        if (pos) *pos = scrollX_;
        if (page) *page = a.right - a.left;
        if (enabled) *enabled = contentWidth_ > a.right - a.left;
        return S_OK;
    }
    HRESULT TxGetVScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) override {
        EnsureLayout();
        const RECT a = Area();
        if (mn) *mn = 0;
        if (mx) *mx = contentHeight_;
        if (pos) *pos = scrollY_;
        if (page) *page = a.bottom - a.top;
        if (enabled) *enabled = contentHeight_ > a.bottom - a.top;
        return S_OK;
    }

    HRESULT OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y) override {
        const RECT r = client ? *client : client_;
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        host_->TxSetCursor(LoadCursorW(nullptr, inside ? IDC_IBEAM : IDC_ARROW), inside ? TRUE : FALSE);
        return S_OK;
    }

    HRESULT TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y,
                            DWORD* hit) override {
        const RECT r = client ? *client : client_;
        if (hit) *hit = (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? 3 /*HITRESULT_HIT*/ : 0;
        return S_OK;
    }

    HRESULT OnTxInPlaceActivate(LPCRECT client) override {
        active_ = true;
        RECT r{};
        if (client) r = *client;
        else host_->TxGetClientRect(&r);
        ReadGeometry();
        SetClient(r);
        return S_OK;
    }
    HRESULT OnTxInPlaceDeactivate() override {
        if (focused_) LoseFocus();
        active_ = false;
        return S_OK;
    }
    HRESULT OnTxUIActivate() override { return S_OK; }
    HRESULT OnTxUIDeactivate() override { return S_OK; }

    HRESULT TxGetText(BSTR* out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        const std::wstring t = WithCrLf(text_);
        *out = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT TxSetText(LPCWSTR text) override {
        SetWholeText(text ? std::wstring_view(text) : std::wstring_view());
        return S_OK;
    }

    HRESULT TxGetCurTargetX(LONG* x) override {
        if (!x) return E_INVALIDARG;
        *x = PointOf(caret_).x;
        return S_OK;
    }
    HRESULT TxGetBaseLinePos(LONG* y) override {
        if (!y) return E_INVALIDARG;
        EnsureLayout();
        *y = lines_.empty() ? 0 : lines_[0].ascent;
        return S_OK;
    }

    HRESULT TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD, const SIZEL*, LONG* width, LONG* height) override {
        if (!width || !height) return E_INVALIDARG;
        const RECT inset = InsetPx();
        const int wrap = WrapsWords() ? std::max<int>(1, *width - inset.left - inset.right) : INT_MAX;
        int w = 0, h = 0;
        std::vector<Line> lines = LayOut(wrap, &w, &h, false);
        *width = w + inset.left + inset.right;
        *height = h + inset.top + inset.bottom;
        return S_OK;
    }

    HRESULT TxGetDropTarget(IDropTarget** target) override {
        if (target) *target = nullptr;
        return E_NOTIMPL;
    }

    HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) override {
        const DWORD old = bits_;
        const DWORD stateBits = mask & 0x0000FFFF & ~(TXTBIT_VIEWINSETCHANGE | TXTBIT_BACKSTYLECHANGE |
                                                      TXTBIT_MAXLENGTHCHANGE | TXTBIT_SELBARCHANGE);
        bits_ = (bits_ & ~stateBits) | (bits & stateBits);
        bool relayout = (old ^ bits_) & (TXTBIT_MULTILINE | TXTBIT_WORDWRAP | TXTBIT_USEPASSWORD);
        if ((old ^ bits_) & TXTBIT_MULTILINE && !(bits_ & TXTBIT_MULTILINE)) {
            // A single line keeps its first paragraph.
            const size_t cr = text_.find(L'\r');
            if (cr != std::wstring::npos) {
                text_.resize(cr);
                fmt_.resize(cr);
                ClampSelection();
            }
        }
        if (mask & bits & TXTBIT_CHARFORMATCHANGE) {
            ReadHostFormats(true, false);
            relayout = true;
        }
        if (mask & bits & TXTBIT_PARAFORMATCHANGE) {
            ReadHostFormats(false, true);
            relayout = true;
        }
        if (mask & bits & TXTBIT_MAXLENGTHCHANGE) ReadMaxLength();
        if (mask & bits & TXTBIT_BACKSTYLECHANGE) {
            TXTBACKSTYLE bs = backStyle_;
            if (host_->TxGetBackStyle(&bs) == S_OK) backStyle_ = bs;
        }
        if (mask & bits & (TXTBIT_VIEWINSETCHANGE | TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE)) {
            ReadGeometry();
            RECT r = client_;
            if (mask & bits & TXTBIT_CLIENTRECTCHANGE) host_->TxGetClientRect(&r);
            SetClient(r);
            relayout = true;
        }
        if (mask & TXTBIT_USEPASSWORD) {
            TCHAR pw = passwordChar_;
            if (host_->TxGetPasswordChar(&pw) == S_OK && pw) passwordChar_ = pw;
        }
        if (relayout) {
            ForgetLayout();
            Repaint();
        }
        return S_OK;
    }

    HRESULT TxGetCachedSize(DWORD* w, DWORD* h) override {
        if (w) *w = static_cast<DWORD>(client_.right - client_.left);
        if (h) *h = static_cast<DWORD>(client_.bottom - client_.top);
        return S_OK;
    }

    // ---- For the layer --------------------------------------------------------------------------
    std::vector<TextRun> Runs() {
        std::vector<TextRun> runs;
        for (size_t i = 0; i < text_.size();) {
            const Resolved& r = Resolve(fmt_[i]);
            const COLORREF c = ColorOf(r.full);
            const bool b = (r.full.effects & CFE_BOLD) != 0, u = (r.full.effects & CFE_UNDERLINE) != 0;
            size_t j = i + 1;
            while (j < text_.size()) {
                const Resolved& n = Resolve(fmt_[j]);
                if (ColorOf(n.full) != c || ((n.full.effects & CFE_BOLD) != 0) != b || ((n.full.effects & CFE_UNDERLINE) != 0) != u)
                    break;
                ++j;
            }
            runs.push_back(TextRun{static_cast<LONG>(i), static_cast<LONG>(j - i), c, b, u});
            i = j;
        }
        return runs;
    }

private:
    // ---- Host settings -------------------------------------------------------------------------
    void ReadHostFormats(bool chars, bool paras) {
        if (chars) {
            CharOverride d;
            d.mask = CFM_ALL | CFM_BACKCOLOR;
            d.effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
            d.heightTwips = 200;
            d.face = L"Arial";
            d.charset = DEFAULT_CHARSET;
            const CHARFORMATW* cf = nullptr;
            if (host_->TxGetCharFormat(&cf) == S_OK && cf && ValidCharFormatSize(cf->cbSize)) {
                CharOverride h = FromCharFormat(*cf);
                if ((h.mask & CFM_FACE) && h.face.empty()) h.mask &= ~CFM_FACE;
                d.Merge(h);
            }
            d.mask = CFM_ALL | CFM_BACKCOLOR;
            defaultFmt_ = d;
            ClearResolved();
        }
        if (paras) {
            ParaSettings p;
            p.tabs = {720};
            const PARAFORMAT* pf = nullptr;
            if (host_->TxGetParaFormat(&pf) == S_OK && pf && ValidParaFormatSize(pf->cbSize)) MergePara(&p, *pf);
            para_ = p;
            ForgetLayout();
        }
    }

    static void MergePara(ParaSettings* p, const PARAFORMAT& pf) {
        const DWORD m = pf.dwMask;
        if (m & PFM_ALIGNMENT) p->alignment = (pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY) ? pf.wAlignment : PFA_LEFT;
        if (m & PFM_STARTINDENT) p->startIndent = std::clamp<LONG>(pf.dxStartIndent, 0, 31680);
        if (m & PFM_OFFSETINDENT) p->startIndent = std::clamp<LONG>(p->startIndent + pf.dxStartIndent, 0, 31680);
        if (m & PFM_RIGHTINDENT) p->rightIndent = std::clamp<LONG>(pf.dxRightIndent, 0, 31680);
        if (m & PFM_OFFSET) p->offset = std::clamp<LONG>(pf.dxOffset, -31680, 31680);
        if (m & PFM_TABSTOPS) {
            p->tabs.clear();
            for (int i = 0; i < std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS); ++i) {
                const LONG t = pf.rgxTabs[i] & 0x00FFFFFF;
                if (t > 0) p->tabs.push_back(t);
            }
        }
        if (pf.cbSize == sizeof(PARAFORMAT2)) {
            const PARAFORMAT2& p2 = reinterpret_cast<const PARAFORMAT2&>(pf);
            if (m & PFM_SPACEBEFORE) p->spaceBefore = std::clamp<LONG>(p2.dySpaceBefore, 0, 31680);
            if (m & PFM_SPACEAFTER) p->spaceAfter = std::clamp<LONG>(p2.dySpaceAfter, 0, 31680);
            if (m & PFM_LINESPACING) {
                p->lineSpacingRule = p2.bLineSpacingRule <= 5 ? p2.bLineSpacingRule : 0;
                p->lineSpacing = std::clamp<LONG>(p2.dyLineSpacing, 0, 31680);
            }
        }
        p->mask |= m;
    }

    void ReadMaxLength() {
        DWORD n = 0;
        if (host_->TxGetMaxLength(&n) == S_OK) maxLength_ = n ? std::min<DWORD>(n, 0x7FFFFFFE) : 0x7FFFFFFE;
    }

    void ReadGeometry() {
        RECT inset{};
        if (host_->TxGetViewInset(&inset) == S_OK) inset_ = inset;
        SIZEL extent{};
        if (host_->TxGetExtent(&extent) == S_OK) extent_ = extent;
    }

    RECT InsetPx() const {
        return RECT{HimetricToPx(inset_.left) + marginLeft_, HimetricToPx(inset_.top), HimetricToPx(inset_.right) + marginRight_,
                    HimetricToPx(inset_.bottom)};
    }

    void SetClient(const RECT& r) {
        if (r.left == client_.left && r.top == client_.top && r.right == client_.right && r.bottom == client_.bottom) return;
        const bool widthChanged = r.right - r.left != client_.right - client_.left;
        client_ = r;
        if (widthChanged) layoutDirty_ = true;
    }

    RECT Area() const {
        const RECT in = InsetPx();
        RECT a{client_.left + in.left, client_.top + in.top, client_.right - in.right, client_.bottom - in.bottom};
        if (a.right < a.left) a.right = a.left;
        if (a.bottom < a.top) a.bottom = a.top;
        return a;
    }

    bool Multiline() const { return (bits_ & TXTBIT_MULTILINE) != 0; }
    bool ReadOnly() const { return (bits_ & TXTBIT_READONLY) != 0; }
    bool Password() const { return (bits_ & TXTBIT_USEPASSWORD) != 0; }
    bool WrapsWords() const { return Multiline() && (bits_ & TXTBIT_WORDWRAP); }
    LONG Len() const { return static_cast<LONG>(text_.size()); }
    LONG SelMin() const { return std::min(anchor_, caret_); }
    LONG SelMax() const { return std::max(anchor_, caret_); }

    // ---- Formats --------------------------------------------------------------------------------
    uint16_t Intern(const CharOverride& o) {
        if (o.mask == 0) return 0;
        const std::wstring key = FormatKey(o);
        auto it = fmtIndex_.find(key);
        if (it != fmtIndex_.end()) return it->second;
        if (fmts_.size() >= 0xFFFF) return 0;
        fmts_.push_back(o);
        const uint16_t id = static_cast<uint16_t>(fmts_.size() - 1);
        fmtIndex_[key] = id;
        return id;
    }

    void ClearResolved() {
        for (auto& r : resolved_) {
            if (r && r->font) DeleteObject(r->font);
        }
        resolved_.clear();
        extents_.clear();
        ForgetLayout();
    }

    const Resolved& Resolve(uint16_t id) {
        if (id >= resolved_.size()) resolved_.resize(fmts_.size());
        if (id >= resolved_.size()) resolved_.resize(id + 1);
        auto& slot = resolved_[id];
        if (!slot) {
            slot = std::make_unique<Resolved>();
            slot->full = defaultFmt_;
            if (id < fmts_.size()) slot->full.Merge(fmts_[id]);
            const CharOverride& f = slot->full;
            LOGFONTW lf{};
            lf.lfHeight = -std::max<LONG>(1, TwipsToPx(f.heightTwips));
            lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = (f.effects & CFE_ITALIC) ? 1 : 0;
            lf.lfUnderline = (f.effects & CFE_UNDERLINE) ? 1 : 0;
            lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) ? 1 : 0;
            lf.lfCharSet = f.charset;
            const size_t n = std::min<size_t>(f.face.size(), LF_FACESIZE - 1);
            std::copy_n(f.face.data(), n, lf.lfFaceName);
            slot->font = CreateFontIndirectW(&lf);
            HGDIOBJ old = SelectObject(measureDc_, slot->font);
            TEXTMETRICW tm{};
            GetTextMetricsW(measureDc_, &tm);
            SelectObject(measureDc_, old);
            slot->ascent = tm.tmAscent;
            slot->height = std::max<LONG>(1, tm.tmHeight);
        }
        return *slot;
    }

    COLORREF ColorOf(const CharOverride& f) {
        if (disabledLook_) return host_->TxGetSysColor(COLOR_GRAYTEXT);
        return (f.effects & CFE_AUTOCOLOR) ? host_->TxGetSysColor(COLOR_WINDOWTEXT) : f.color;
    }

    // The format a character typed at the caret gets.
    uint16_t InsertFormat() const {
        if (insertFmtSet_) return insertFmt_;
        const LONG p = SelMin();
        if (p > 0 && p <= Len()) return fmt_[p - 1];
        if (!fmt_.empty()) return fmt_[0];
        return 0;
    }

    // ---- Layout ---------------------------------------------------------------------------------
    void EnsureLayout() {
        if (!layoutDirty_) return;
        const RECT a = Area();
        const int wrap = WrapsWords() ? std::max<int>(1, a.right - a.left) : INT_MAX;
        int w = 0, h = 0;
        lines_ = LayOut(wrap, &w, &h, true);
        const int oldHeight = contentHeight_;
        contentWidth_ = w;
        contentHeight_ = h;
        layoutDirty_ = false;
        if (h != oldHeight && (eventMask_ & ENM_REQUESTRESIZE) && !inLayoutNotice_) {
            inLayoutNotice_ = true;
            REQRESIZE rr{};
            rr.nmhdr.code = EN_REQUESTRESIZE;
            const RECT in = InsetPx();
            rr.rc = RECT{client_.left, client_.top, client_.right, client_.top + h + in.top + in.bottom};
            host_->TxNotify(EN_REQUESTRESIZE, &rr);
            inLayoutNotice_ = false;
        }
    }

    int LineHeightOf(int natural) const {
        switch (para_.lineSpacingRule) {
            case 1: return natural * 3 / 2;
            case 2: return natural * 2;
            case 3: return std::max<int>(natural, TwipsToPx(para_.lineSpacing));
            case 4: return std::max<int>(1, TwipsToPx(para_.lineSpacing));
            case 5: return para_.lineSpacing > 0 ? std::max(1, natural * para_.lineSpacing / 20) : natural;
            default: return natural;
        }
    }

    // The next tab stop after x (pixels from the line's left).
    int NextTab(int x) const {
        for (LONG t : para_.tabs) {
            const int px = TwipsToPx(t);
            if (px > x) return px;
        }
        const int step = std::max<int>(1, TwipsToPx(para_.tabs.empty() ? 720 : para_.tabs.back()));
        const int last = para_.tabs.empty() ? 0 : TwipsToPx(para_.tabs.back());
        if (x < last) return last;
        return last + ((x - last) / step + 1) * step;
    }

    // What a character shows as.
    wchar_t Shown(wchar_t c) const {
        if (Password() && c != L'\r') return passwordChar_;
        return c;
    }

    std::vector<Line> LayOut(int wrapWidth, int* widthOut, int* heightOut, bool own) {
        std::vector<Line> lines;
        int y = 0, widest = 0;
        const int before = TwipsToPx(para_.spaceBefore), after = TwipsToPx(para_.spaceAfter);
        const int indentLeft = TwipsToPx(para_.startIndent), indentRight = TwipsToPx(para_.rightIndent);
        const int avail = wrapWidth == INT_MAX ? INT_MAX : std::max(1, wrapWidth - indentLeft - indentRight);
        LONG ps = 0;
        std::vector<int> adv, asc, hgt;
        std::wstring shown, key;
        // Paragraphs laid out before at this width are taken from the cache.
        const bool cached = avail == cacheWidth_;
        std::unordered_map<std::wstring, ParaLayout> used;
        for (int para = 0;; ++para) {
            LONG pe = ps;
            while (pe < Len() && text_[pe] != L'\r') ++pe;
            const LONG n = pe - ps;
            const uint16_t markFmt = pe < Len() ? fmt_[pe] : (n > 0 ? fmt_[pe - 1] : InsertFormatForEmpty());
            key.assign(text_.data() + ps, n);
            key += static_cast<wchar_t>(markFmt);
            for (LONG i = 0; i < n; ++i) key += static_cast<wchar_t>(fmt_[ps + i]);
            auto hit = cached ? paraCache_.find(key) : paraCache_.end();
            if (hit != paraCache_.end()) {
                for (const Line& cl : hit->second.lines) {
                    Line l = cl;
                    l.start += ps;
                    l.end += ps;
                    l.top += y;
                    l.para = para;
                    lines.push_back(std::move(l));
                }
                widest = std::max(widest, hit->second.widest);
                y += hit->second.height;
                if (own) {
                    used.emplace(key, std::move(hit->second));
                    paraCache_.erase(hit);
                }
                if (pe >= Len()) break;
                ps = pe + 1;
                continue;
            }
            const size_t firstOfPara = lines.size();
            const int paraTop = y, widestBefore = widest;
            widest = 0;
            adv.assign(n, 0);
            asc.assign(n, 0);
            hgt.assign(n, 0);
            // Advances of the runs of one format, measured in chunks; tabs to their stops.
            for (LONG i = 0; i < n;) {
                const uint16_t f = fmt_[ps + i];
                const Resolved& r = Resolve(f);
                LONG j = i;
                // A word (with its space) at a time: short texts, measured once and then cached.
                while (j < n && fmt_[ps + j] == f && text_[ps + j] != L'\t' && j - i < kMeasureChunk) {
                    ++j;
                    if (IsSpace(text_[ps + j - 1])) break;
                }
                if (j == i) {  // a tab
                    asc[i] = r.ascent;
                    hgt[i] = r.height;
                    adv[i] = -1;
                    ++i;
                    continue;
                }
                shown.assign(1, static_cast<wchar_t>(f));
                for (LONG k = i; k < j; ++k) shown += Shown(text_[ps + k]);
                const std::vector<int>& dx = Extents(shown, r.font);
                int prev = 0;
                for (LONG k = i; k < j; ++k) {
                    const int cum = std::max(prev, dx[k - i]);
                    adv[k] = cum - prev;
                    prev = cum;
                    asc[k] = r.ascent;
                    hgt[k] = r.height;
                }
                i = j;
            }
            // Lines of the paragraph.
            const Resolved& mark = Resolve(markFmt);
            LONG ls = 0;
            bool firstLine = true;
            do {
                Line line;
                line.para = para;
                line.start = ps + ls;
                line.xs.push_back(0);
                int x = 0;
                LONG le = ls, lastBreak = -1;
                int maxAsc = 0, maxDesc = 0;
                while (le < n) {
                    int a = adv[le];
                    if (a < 0) a = NextTab(x) - x;
                    if (avail != INT_MAX && x + a > avail && le > ls) {
                        if (lastBreak > ls) le = lastBreak;
                        break;
                    }
                    x += a;
                    line.xs.push_back(x);
                    maxAsc = std::max(maxAsc, asc[le]);
                    maxDesc = std::max(maxDesc, hgt[le] - asc[le]);
                    const wchar_t c = text_[ps + le];
                    ++le;
                    if (IsSpace(c) || IsCjk(c) || (le < n && IsCjk(text_[ps + le]))) lastBreak = le;
                }
                line.xs.resize(le - ls + 1);
                line.end = ps + le;
                line.paraEnd = le >= n;
                if (maxAsc == 0 && maxDesc == 0) {
                    maxAsc = mark.ascent;
                    maxDesc = mark.height - mark.ascent;
                }
                // Trailing spaces of a wrapped line do not count toward its width.
                int w = line.xs.back();
                for (LONG k = le; k > ls && IsSpace(text_[ps + k - 1]) && !line.paraEnd; --k) w = line.xs[k - 1 - ls];
                line.width = w;
                widest = std::max(widest, w + indentLeft);
                if (firstLine) y += before;
                line.top = y;
                line.ascent = maxAsc;
                line.height = LineHeightOf(maxAsc + maxDesc);
                y += line.height;
                if (line.paraEnd) y += after;
                lines.push_back(std::move(line));
                ls = le;
                firstLine = false;
            } while (ls < n);
            if (own) {
                ParaLayout pl;
                pl.height = y - paraTop;
                pl.widest = widest;
                for (size_t i = firstOfPara; i < lines.size(); ++i) {
                    Line l = lines[i];
                    l.start -= ps;
                    l.end -= ps;
                    l.top -= paraTop;
                    pl.lines.push_back(std::move(l));
                }
                used.emplace(key, std::move(pl));
            }
            widest = std::max(widest, widestBefore);
            if (pe >= Len()) break;
            ps = pe + 1;
        }
        if (own) {
            paraCache_.swap(used);
            cacheWidth_ = avail;
        }
        *widthOut = widest;
        *heightOut = y;
        return lines;
    }

    // Forgets the laid-out paragraphs (fonts, paragraph format or display changed).
    void ForgetLayout() {
        paraCache_.clear();
        cacheWidth_ = kNoCache;
        layoutDirty_ = true;
    }

    // The extent after each character of a word in a font (key: the format id, then the
    // characters as shown), measured once.
    const std::vector<int>& Extents(const std::wstring& key, HFONT font) {
        auto it = extents_.find(key);
        if (it != extents_.end()) return it->second;
        if (extents_.size() > 50000) extents_.clear();
        std::vector<int> dx(key.size() - 1, 0);
        SIZE size{};
        HGDIOBJ old = SelectObject(measureDc_, font);
        GetTextExtentExPointW(measureDc_, key.data() + 1, static_cast<int>(key.size() - 1), 0, nullptr, dx.data(), &size);
        SelectObject(measureDc_, old);
        return extents_.emplace(key, std::move(dx)).first->second;
    }

    uint16_t InsertFormatForEmpty() const { return insertFmtSet_ ? insertFmt_ : 0; }

    size_t LineOf(LONG cp) {
        EnsureLayout();
        size_t lo = 0, hi = lines_.size();
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (lines_[mid].start <= cp) lo = mid;
            else hi = mid;
        }
        return lo;
    }

    int AlignOffset(const Line& l) const {
        const RECT a = Area();
        const int room = a.right - a.left - TwipsToPx(para_.startIndent) - TwipsToPx(para_.rightIndent);
        const int base = TwipsToPx(para_.startIndent);
        if (l.width >= room) return base;
        const WORD alignment = AlignmentOf(l.para);
        if (alignment == PFA_CENTER) return base + (room - l.width) / 2;
        if (alignment == PFA_RIGHT) return base + room - l.width;
        return base;
    }

    // Paragraphs keep their own alignment (0: the control's); a new paragraph takes that of
    // the one it was split from.
    WORD AlignmentOf(int para) const {
        return para >= 0 && static_cast<size_t>(para) < paraAlign_.size() && paraAlign_[para] ? paraAlign_[para]
                                                                                               : para_.alignment;
    }
    int ParaIndexOf(LONG cp) const {
        cp = std::clamp<LONG>(cp, 0, Len());
        return static_cast<int>(std::count(text_.begin(), text_.begin() + cp, L'\r'));
    }
    void SetParaAlignment(WORD alignment) {
        const size_t paras = static_cast<size_t>(std::count(text_.begin(), text_.end(), L'\r')) + 1;
        paraAlign_.resize(paras, 0);
        const int first = ParaIndexOf(SelMin()), last = ParaIndexOf(SelMax());
        for (int i = first; i <= last; ++i) paraAlign_[static_cast<size_t>(i)] = alignment;
    }
    // Before text [from, to) becomes `ins`: the alignments follow their paragraphs.
    void ShiftParaAlignments(LONG from, LONG to, const std::wstring& ins) {
        if (paraAlign_.empty()) return;
        const size_t p = static_cast<size_t>(ParaIndexOf(from));
        const size_t removed = static_cast<size_t>(std::count(text_.begin() + from, text_.begin() + to, L'\r'));
        const size_t added = static_cast<size_t>(std::count(ins.begin(), ins.end(), L'\r'));
        const WORD keep = p < paraAlign_.size() ? paraAlign_[p] : 0;
        if (p + 1 < paraAlign_.size())
            paraAlign_.erase(paraAlign_.begin() + static_cast<std::ptrdiff_t>(p + 1),
                             paraAlign_.begin() + static_cast<std::ptrdiff_t>(std::min(paraAlign_.size(), p + 1 + removed)));
        if (p < paraAlign_.size())
            paraAlign_.insert(paraAlign_.begin() + static_cast<std::ptrdiff_t>(p + 1), added, keep);
    }

    // Client coordinates of a position's top left.
    POINT PointOf(LONG cp) {
        EnsureLayout();
        cp = std::clamp<LONG>(cp, 0, Len());
        const Line& l = lines_[LineOf(cp)];
        const RECT a = Area();
        const LONG i = std::min<LONG>(cp - l.start, static_cast<LONG>(l.xs.size()) - 1);
        return POINT{a.left + AlignOffset(l) + l.xs[i] - scrollX_, a.top + l.top - scrollY_};
    }

    LONG PosFromPoint(int x, int y) {
        EnsureLayout();
        const RECT a = Area();
        const int cy = y - a.top + scrollY_;
        size_t li = 0;
        while (li + 1 < lines_.size() && cy >= lines_[li].top + lines_[li].height) ++li;
        const Line& l = lines_[li];
        const int cx = x - a.left + scrollX_ - AlignOffset(l);
        const LONG count = static_cast<LONG>(l.xs.size()) - 1;
        for (LONG i = 0; i < count; ++i) {
            if (cx < (l.xs[i] + l.xs[i + 1]) / 2) return l.start + i;
        }
        // Past the end of a wrapped line: before its trailing space, else at its end.
        if (!l.paraEnd && count > 0 && IsSpace(text_[l.start + count - 1])) return l.start + count - 1;
        return l.start + count;
    }

    // ---- Painting -------------------------------------------------------------------------------
    void Repaint() {
        if (!active_) return;
        host_->TxInvalidateRect(nullptr, FALSE);
        host_->TxViewChange(TRUE);
    }

    void Draw(HDC dc, const RECT* update) {
        EnsureLayout();
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, client_.left, client_.top, client_.right, client_.bottom);
        if (update) IntersectClipRect(dc, update->left, update->top, update->right, update->bottom);
        if (backStyle_ == TXTBACK_OPAQUE) {
            HBRUSH b = CreateSolidBrush(useSysBackground_ ? host_->TxGetSysColor(COLOR_WINDOW) : background_);
            FillRect(dc, &client_, b);
            DeleteObject(b);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        const RECT a = Area();
        const bool showSel = SelMin() != SelMax() && !hideSelection_ && (focused_ || !(bits_ & TXTBIT_HIDESELECTION));
        const COLORREF hiBack = host_->TxGetSysColor(COLOR_HIGHLIGHT), hiText = host_->TxGetSysColor(COLOR_HIGHLIGHTTEXT);
        std::wstring shown;
        const int clipTop = update ? std::max(client_.top, update->top) : client_.top;
        const int clipBottom = update ? std::min(client_.bottom, update->bottom) : client_.bottom;
        for (const Line& l : lines_) {
            const int top = a.top + l.top - scrollY_;
            if (top >= clipBottom) break;
            if (top + l.height <= clipTop) continue;
            const int left = a.left + AlignOffset(l) - scrollX_;
            for (LONG i = l.start; i < l.end;) {
                const uint16_t f = fmt_[i];
                const bool sel = showSel && i >= SelMin() && i < SelMax();
                LONG j = i + 1;
                while (j < l.end && fmt_[j] == f && (showSel && j >= SelMin() && j < SelMax()) == sel && text_[j] != L'\t' &&
                       text_[i] != L'\t')
                    ++j;
                const Resolved& r = Resolve(f);
                const int x0 = left + l.xs[i - l.start], x1 = left + l.xs[j - l.start];
                if (sel) {
                    RECT hr{x0, top, x1, top + l.height};
                    HBRUSH b = CreateSolidBrush(hiBack);
                    FillRect(dc, &hr, b);
                    DeleteObject(b);
                } else if (!(r.full.effects & CFE_AUTOBACKCOLOR) && (r.full.mask & CFM_BACKCOLOR)) {
                    RECT hr{x0, top, x1, top + l.height};
                    HBRUSH b = CreateSolidBrush(r.full.backColor);
                    FillRect(dc, &hr, b);
                    DeleteObject(b);
                }
                if (text_[i] != L'\t') {
                    shown.assign(text_.data() + i, j - i);
                    for (wchar_t& c : shown) c = Shown(c);
                    HGDIOBJ old = SelectObject(dc, r.font);
                    SetTextColor(dc, sel ? hiText : ColorOf(r.full));
                    const int yOff = -TwipsToPx(r.full.offsetTwips);
                    TextOutW(dc, x0, top + l.ascent - r.ascent + yOff, shown.data(), static_cast<int>(shown.size()));
                    SelectObject(dc, old);
                }
                i = j;
            }
        }
        RestoreDC(dc, saved);
    }

    // ---- Caret and scrolling ----------------------------------------------------------------
    void UpdateCaret() {
        if (!focused_ || !active_) return;
        EnsureVisible();
        const POINT p = PointOf(caret_);
        const Line& l = lines_[LineOf(caret_)];
        const int h = l.height;
        if (h != caretHeight_) {
            host_->TxCreateCaret(nullptr, 1, h);
            caretHeight_ = h;
            caretShown_ = false;
        }
        host_->TxSetCaretPos(p.x, p.y);
        const bool want = SelMin() == SelMax();
        ShowCaretAs(want);
        if (HIMC imc = host_->TxImmGetContext()) {
            COMPOSITIONFORM cf{};
            cf.dwStyle = CFS_POINT;
            cf.ptCurrentPos = p;
            ImmSetCompositionWindow(imc, &cf);
            host_->TxImmReleaseContext(imc);
        }
    }

    void ShowCaretAs(bool shown) {
        if (shown == caretShown_) return;
        caretShown_ = shown;
        host_->TxShowCaret(shown ? TRUE : FALSE);
    }

    // Scrolls so that the caret is inside the text area.
    void EnsureVisible() {
        EnsureLayout();
        const RECT a = Area();
        const int w = a.right - a.left, h = a.bottom - a.top;
        const Line& l = lines_[LineOf(caret_)];
        const LONG i = std::min<LONG>(caret_ - l.start, static_cast<LONG>(l.xs.size()) - 1);
        const int cx = AlignOffset(l) + l.xs[i];
        const int oldX = scrollX_, oldY = scrollY_;
        if (!WrapsWords()) {
            if (cx < scrollX_) scrollX_ = std::max(0, cx - w / 3);
            else if (cx >= scrollX_ + w) scrollX_ = cx - w + 1 + (Multiline() ? w / 3 : 0);
            scrollX_ = std::max(0, std::min(scrollX_, std::max(0, contentWidth_ - w + 1)));
            if (cx >= scrollX_ + w) scrollX_ = cx - w + 1;
        } else {
            scrollX_ = 0;
        }
        if (Multiline()) {
            if (l.top < scrollY_) scrollY_ = l.top;
            else if (l.top + l.height > scrollY_ + h) scrollY_ = l.top + l.height - h;
            scrollY_ = std::max(0, scrollY_);
        } else {
            scrollY_ = 0;
        }
        if (oldX != scrollX_ || oldY != scrollY_) Repaint();
    }

    void TakeFocus() {
        focused_ = true;
        caretHeight_ = -1;
        caretShown_ = false;
        blinkTimer_ = host_->TxSetTimer(kCaretBlinkTimer, GetCaretBlinkTime()) != FALSE;
        UpdateCaret();
        Repaint();
    }

    void LoseFocus() {
        if (blinkTimer_) host_->TxKillTimer(kCaretBlinkTimer);
        blinkTimer_ = false;
        if (dragging_) EndDrag();
        ShowCaretAs(false);
        focused_ = false;
        Repaint();
    }

    // ---- Selection ----------------------------------------------------------------------------
    void ClampSelection() {
        anchor_ = std::clamp<LONG>(anchor_, 0, Len());
        caret_ = std::clamp<LONG>(caret_, 0, Len());
    }

    void Select(LONG anchor, LONG caret, bool keepColumn = false) {
        const LONG oldMin = SelMin(), oldMax = SelMax();
        anchor_ = std::clamp<LONG>(anchor, 0, Len());
        caret_ = std::clamp<LONG>(caret, 0, Len());
        if (!keepColumn) column_ = -1;
        if (oldMin != SelMin() || oldMax != SelMax()) {
            insertFmtSet_ = false;
            if (oldMin != oldMax || SelMin() != SelMax()) Repaint();
            SelectionChanged();
        }
        UpdateCaret();
    }

    void SelectionChanged() {
        if (!(eventMask_ & ENM_SELCHANGE)) return;
        SELCHANGE sc{};
        sc.nmhdr.code = EN_SELCHANGE;
        sc.chrg = CHARRANGE{SelMin(), SelMax()};
        sc.seltyp = SelMin() == SelMax() ? 0 : 1;
        host_->TxNotify(EN_SELCHANGE, &sc);
    }

    LONG WordStart(LONG p) const {
        if (p <= 0) return 0;
        LONG i = p;
        while (i > 0 && WordClass(text_[i - 1]) == 1) --i;  // spaces before
        if (i == 0) return 0;
        const int cls = WordClass(text_[i - 1]);
        if (cls == 0 || cls == 2) return i - 1;
        while (i > 0 && WordClass(text_[i - 1]) == cls) --i;
        return i;
    }

    LONG WordEnd(LONG p) const {
        const LONG n = Len();
        if (p >= n) return n;
        LONG i = p;
        const int cls = WordClass(text_[i]);
        if (cls == 0 || cls == 2) ++i;
        else
            while (i < n && WordClass(text_[i]) == cls) ++i;
        while (i < n && WordClass(text_[i]) == 1) ++i;  // and the spaces after
        return i;
    }

    // The word around a position (a double click).
    std::pair<LONG, LONG> WordAt(LONG p) const {
        const LONG n = Len();
        if (n == 0) return {0, 0};
        if (Password()) return {0, n};
        LONG s = std::min(p, n - 1);
        if (text_[s] == L'\r' && s > 0) --s;
        const int cls = WordClass(text_[s]);
        if (cls == 0 || cls == 2) return {s, s + 1};
        LONG a = s, b = s + 1;
        while (a > 0 && WordClass(text_[a - 1]) == cls) --a;
        while (b < n && WordClass(text_[b]) == cls) ++b;
        if (cls != 1)
            while (b < n && WordClass(text_[b]) == 1) ++b;
        return {a, b};
    }

    // ---- Editing ---------------------------------------------------------------------------------
    // Replaces [from, to) with the text; user edits notify EN_CHANGE. Returns the characters
    // inserted (after the length limit).
    LONG Replace(LONG from, LONG to, std::wstring ins, const std::vector<uint16_t>* fmts, EditKind kind, bool undoable,
                 bool notify, bool limit) {
        from = std::clamp<LONG>(from, 0, Len());
        to = std::clamp<LONG>(to, from, Len());
        if (!Multiline()) {
            const size_t cr = ins.find(L'\r');
            if (cr != std::wstring::npos) ins.resize(cr);
        }
        if (limit) {
            const long long room = static_cast<long long>(maxLength_) - (Len() - (to - from));
            if (static_cast<long long>(ins.size()) > room) {
                ins.resize(static_cast<size_t>(std::max<long long>(0, room)));
                host_->TxNotify(EN_MAXTEXT, nullptr);
            }
        }
        if (from == to && ins.empty()) return 0;
        std::vector<uint16_t> newFmt;
        if (fmts && fmts->size() == ins.size()) {
            newFmt = *fmts;
        } else {
            newFmt.assign(ins.size(), from == SelMin() ? InsertFormat() : (from > 0 ? fmt_[from - 1] : (fmt_.empty() ? 0 : fmt_[0])));
        }
        if (undoable && kind != EditKind::None) {
            UndoStep s;
            s.pos = from;
            s.removed = text_.substr(from, to - from);
            s.removedFmt.assign(fmt_.begin() + from, fmt_.begin() + to);
            s.inserted = ins;
            s.insertedFmt = newFmt;
            s.selAnchor = anchor_;
            s.selCaret = caret_;
            s.kind = kind;
            Record(std::move(s));
        } else if (!undoable) {
            undo_.clear();
            redo_.clear();
        }
        ShiftParaAlignments(from, to, ins);
        text_.replace(from, to - from, ins);
        fmt_.erase(fmt_.begin() + from, fmt_.begin() + to);
        fmt_.insert(fmt_.begin() + from, newFmt.begin(), newFmt.end());
        layoutDirty_ = true;
        modified_ = true;
        const LONG end = from + static_cast<LONG>(ins.size());
        anchor_ = caret_ = end;
        column_ = -1;
        insertFmtSet_ = false;
        Repaint();
        UpdateCaret();
        if (notify) Changed();
        SelectionChanged();
        return static_cast<LONG>(ins.size());
    }

    void Changed() {
        if (eventMask_ & ENM_UPDATE) host_->TxNotify(EN_UPDATE, nullptr);
        if (eventMask_ & ENM_CHANGE) host_->TxNotify(EN_CHANGE, nullptr);
    }

    void Record(UndoStep s) {
        redo_.clear();
        if (groupOpen_ && !undo_.empty()) {
            UndoStep& last = undo_.back();
            if (s.kind == EditKind::Typing && last.kind == EditKind::Typing && s.removed.empty() &&
                s.pos == last.pos + static_cast<LONG>(last.inserted.size())) {
                last.inserted += s.inserted;
                last.insertedFmt.insert(last.insertedFmt.end(), s.insertedFmt.begin(), s.insertedFmt.end());
                return;
            }
            if (s.kind == EditKind::DeleteBack && last.kind == EditKind::DeleteBack && s.inserted.empty() &&
                s.pos + static_cast<LONG>(s.removed.size()) == last.pos) {
                last.removed = s.removed + last.removed;
                last.removedFmt.insert(last.removedFmt.begin(), s.removedFmt.begin(), s.removedFmt.end());
                last.pos = s.pos;
                return;
            }
            if (s.kind == EditKind::DeleteForward && last.kind == EditKind::DeleteForward && s.inserted.empty() &&
                s.pos == last.pos) {
                last.removed += s.removed;
                last.removedFmt.insert(last.removedFmt.end(), s.removedFmt.begin(), s.removedFmt.end());
                return;
            }
        }
        groupOpen_ = s.kind == EditKind::Typing || s.kind == EditKind::DeleteBack || s.kind == EditKind::DeleteForward;
        undo_.push_back(std::move(s));
        if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
    }

    bool Undo() {
        groupOpen_ = false;
        if (undo_.empty()) return false;
        UndoStep s = std::move(undo_.back());
        undo_.pop_back();
        ApplyStep(s.pos, static_cast<LONG>(s.inserted.size()), s.removed, s.removedFmt);
        Select(s.selAnchor, s.selCaret);
        redo_.push_back(std::move(s));
        Changed();
        return true;
    }

    bool Redo() {
        groupOpen_ = false;
        if (redo_.empty()) return false;
        UndoStep s = std::move(redo_.back());
        redo_.pop_back();
        ApplyStep(s.pos, static_cast<LONG>(s.removed.size()), s.inserted, s.insertedFmt);
        const LONG end = s.pos + static_cast<LONG>(s.inserted.size());
        Select(end, end);
        undo_.push_back(std::move(s));
        Changed();
        return true;
    }

    void ApplyStep(LONG pos, LONG count, const std::wstring& ins, const std::vector<uint16_t>& fmts) {
        pos = std::clamp<LONG>(pos, 0, Len());
        count = std::clamp<LONG>(count, 0, Len() - pos);
        text_.replace(pos, count, ins);
        fmt_.erase(fmt_.begin() + pos, fmt_.begin() + pos + count);
        fmt_.insert(fmt_.begin() + pos, fmts.begin(), fmts.end());
        if (fmt_.size() != text_.size()) fmt_.resize(text_.size(), 0);
        layoutDirty_ = true;
        modified_ = true;
        Repaint();
    }

    void SetWholeText(std::wstring_view text) {
        std::wstring t = JoinSurrogates(NormalizeBreaks(text));
        if (!Multiline()) {
            const size_t cr = t.find(L'\r');
            if (cr != std::wstring::npos) t.resize(cr);
        }
        text_ = std::move(t);
        fmt_.assign(text_.size(), 0);
        paraAlign_.clear();
        fmts_.resize(1);
        fmtIndex_.clear();
        ClearResolved();
        undo_.clear();
        redo_.clear();
        groupOpen_ = false;
        modified_ = false;
        anchor_ = caret_ = 0;
        scrollX_ = scrollY_ = 0;
        insertFmtSet_ = false;
        layoutDirty_ = true;
        Repaint();
        UpdateCaret();
    }

    // A character typed (WM_CHAR, WM_IME_CHAR).
    bool Type(uint32_t ch) {
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            pendingHigh_ = ch;
            return true;
        }
        if (ch >= 0xDC00 && ch <= 0xDFFF) {
            ch = pendingHigh_ ? 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (ch - 0xDC00) : 0xFFFD;
        } else if (pendingHigh_) {
            pendingHigh_ = 0;
            Type(0xFFFD);
        }
        pendingHigh_ = 0;
        if (ch == '\r' || ch == '\n') {
            if (!Multiline()) return false;
            ch = '\r';
        } else if (ch == '\t') {
            if (!Multiline()) return false;
        } else if (ch < 0x20 || ch == 0x7F) {
            return false;  // control characters (Ctrl+letters, Backspace) come as keys
        }
        if (ReadOnly()) return true;
        const EditKind kind = SelMin() == SelMax() ? EditKind::Typing : EditKind::Other;
        if (kind == EditKind::Other) groupOpen_ = false;
        Replace(SelMin(), SelMax(), std::wstring(1, static_cast<wchar_t>(ch)), nullptr, kind, true, true, true);
        return true;
    }

    void DeleteBack(bool word) {
        if (ReadOnly()) return;
        if (SelMin() != SelMax()) {
            groupOpen_ = false;
            Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
            return;
        }
        if (caret_ == 0) return;
        const LONG from = word ? WordStart(caret_) : caret_ - 1;
        Replace(from, caret_, L"", nullptr, EditKind::DeleteBack, true, true, false);
    }

    void DeleteForward(bool word) {
        if (ReadOnly()) return;
        if (SelMin() != SelMax()) {
            groupOpen_ = false;
            Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
            return;
        }
        if (caret_ >= Len()) return;
        const LONG to = word ? WordEnd(caret_) : caret_ + 1;
        Replace(caret_, to, L"", nullptr, EditKind::DeleteForward, true, true, false);
    }

    bool Copy() {
        if (Password() || SelMin() == SelMax()) return false;
        return SetClipboardText(WithCrLf(text_.substr(SelMin(), SelMax() - SelMin())));
    }

    void Cut() {
        if (Password() || ReadOnly() || SelMin() == SelMax()) return;
        if (!Copy()) return;
        groupOpen_ = false;
        Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
    }

    void Paste() {
        if (ReadOnly()) return;
        std::wstring t = JoinSurrogates(NormalizeBreaks(ClipboardText()));
        if (t.empty()) return;
        groupOpen_ = false;
        Replace(SelMin(), SelMax(), std::move(t), nullptr, EditKind::Other, true, true, true);
        groupOpen_ = false;
    }

    void Clear() {
        if (ReadOnly() || SelMin() == SelMax()) return;
        groupOpen_ = false;
        Replace(SelMin(), SelMax(), L"", nullptr, EditKind::Other, true, true, false);
    }

    // ---- Keys ------------------------------------------------------------------------------------
    bool Key(UINT vk) {
        const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
        auto move = [&](LONG to, bool keepColumn = false) {
            groupOpen_ = false;
            if (shift) Select(anchor_, to, keepColumn);
            else Select(to, to, keepColumn);
        };
        switch (vk) {
            case VK_LEFT: {
                if (!shift && SelMin() != SelMax()) return move(SelMin()), true;
                move(ctrl ? WordStart(caret_) : std::max<LONG>(0, caret_ - 1));
                return true;
            }
            case VK_RIGHT: {
                if (!shift && SelMin() != SelMax()) return move(SelMax()), true;
                move(ctrl ? WordEnd(caret_) : std::min<LONG>(Len(), caret_ + 1));
                return true;
            }
            case VK_UP:
            case VK_DOWN:
            case VK_PRIOR:
            case VK_NEXT: {
                if (!Multiline()) {
                    if (vk == VK_UP || vk == VK_PRIOR) move(vk == VK_UP ? std::max<LONG>(0, caret_ - 1) : 0);
                    else move(vk == VK_DOWN ? std::min<LONG>(Len(), caret_ + 1) : Len());
                    return true;
                }
                const POINT p = PointOf(caret_);
                if (column_ < 0) column_ = p.x;
                const RECT a = Area();
                const int page = std::max<int>(1, a.bottom - a.top);
                const Line& l = lines_[LineOf(caret_)];
                int y = p.y;
                if (vk == VK_UP) y = p.y - 1;
                else if (vk == VK_DOWN) y = p.y + l.height;
                else if (vk == VK_PRIOR) y = p.y - page;
                else y = p.y + page;
                LONG to;
                const RECT area = Area();
                if (y + scrollY_ - area.top < 0) to = vk == VK_UP ? caret_ : 0;
                else if (y + scrollY_ - area.top >= contentHeight_) to = vk == VK_DOWN ? caret_ : Len();
                else to = PosFromPoint(column_, y);
                if (vk == VK_UP && y + scrollY_ - area.top < 0) to = LineOf(caret_) == 0 ? caret_ : to;
                move(to, true);
                return true;
            }
            case VK_HOME:
                move(ctrl ? 0 : lines_.empty() ? 0 : LineStartOf(caret_));
                return true;
            case VK_END:
                move(ctrl ? Len() : LineEndOf(caret_));
                return true;
            case VK_BACK:
                DeleteBack(ctrl);
                return true;
            case VK_DELETE:
                if (shift) Cut();
                else DeleteForward(ctrl);
                return true;
            case VK_INSERT:
                if (ctrl) Copy();
                else if (shift) Paste();
                return true;
            default:
                break;
        }
        if (ctrl && !shift) {
            switch (vk) {
                case 'A': groupOpen_ = false; Select(0, Len()); return true;
                case 'C': Copy(); return true;
                case 'X': Cut(); return true;
                case 'V': Paste(); return true;
                case 'Z': if (!ReadOnly()) Undo(); return true;
                case 'Y': if (!ReadOnly()) Redo(); return true;
                default: break;
            }
        }
        return false;
    }

    LONG LineStartOf(LONG cp) {
        EnsureLayout();
        return lines_[LineOf(cp)].start;
    }
    LONG LineEndOf(LONG cp) {
        EnsureLayout();
        const Line& l = lines_[LineOf(cp)];
        if (!l.paraEnd && l.end > l.start && IsSpace(text_[l.end - 1])) return l.end - 1;
        return l.end;
    }

    // ---- Mouse ---------------------------------------------------------------------------------
    void MouseDown(int x, int y, bool shift, bool dbl) {
        if (!focused_) host_->TxSetFocus();
        groupOpen_ = false;
        const LONG p = PosFromPoint(x, y);
        if (dbl) {
            const auto [a, b] = WordAt(p);
            Select(a, b);
            wordAnchor_ = {a, b};
            wordDrag_ = true;
        } else {
            wordDrag_ = false;
            Select(shift ? anchor_ : p, p);
        }
        dragging_ = true;
        lastMouse_ = POINT{x, y};
        host_->TxSetCapture(TRUE);
        dragTimer_ = host_->TxSetTimer(kDragScrollTimer, 100) != FALSE;
    }

    void MouseMove(int x, int y) {
        if (!dragging_) return;
        lastMouse_ = POINT{x, y};
        DragTo(x, y);
    }

    void DragTo(int x, int y) {
        const LONG p = PosFromPoint(x, y);
        if (wordDrag_) {
            const auto [a, b] = WordAt(p);
            if (p < wordAnchor_.first) Select(wordAnchor_.second, a);
            else Select(wordAnchor_.first, std::max(b, wordAnchor_.second));
        } else {
            Select(anchor_, p);
        }
    }

    void EndDrag() {
        dragging_ = false;
        if (dragTimer_) host_->TxKillTimer(kDragScrollTimer);
        dragTimer_ = false;
        host_->TxSetCapture(FALSE);
    }

    // A drag-scroll tick: the mouse held outside the text moves the selection toward it.
    void DragTick() {
        if (!dragging_) return;
        const RECT a = Area();
        int x = lastMouse_.x, y = lastMouse_.y;
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) return;
        EnsureLayout();
        const Line& l = lines_[LineOf(caret_)];
        const POINT c = PointOf(caret_);
        if (y < a.top) y = c.y - 1;
        else if (y >= a.bottom) y = c.y + l.height;
        if (x < a.left) x = c.x - 8;
        else if (x >= a.right) x = c.x + 8;
        DragTo(x, y);
    }

    // ---- Streams -----------------------------------------------------------------------------------
    LRESULT StreamIn(WPARAM flags, EDITSTREAM* es) {
        if (!es || !es->pfnCallback) return 0;
        es->dwError = 0;
        std::string bytes;
        std::vector<BYTE> buf(4096);
        for (;;) {
            LONG got = 0;
            const DWORD err = es->pfnCallback(es->dwCookie, buf.data(), static_cast<LONG>(buf.size()), &got);
            if (err) {
                es->dwError = err;
                break;
            }
            if (got <= 0) break;
            got = std::min<LONG>(got, static_cast<LONG>(buf.size()));
            if (bytes.size() + static_cast<size_t>(got) > kMaxStreamBytes) {
                bytes.append(reinterpret_cast<const char*>(buf.data()), kMaxStreamBytes - bytes.size());
                es->dwError = VEMO_STREAM_E_TOOBIG;
                break;
            }
            bytes.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(got));
        }
        RtfDocument doc;
        const UINT format = flags & 0xFF;
        const bool rtf = (format & SF_RTF) && LooksLikeRtf(bytes);
        if (rtf) {
            doc = ReadRtf(bytes);
            ApplyParaFromDocument(doc.para);
        } else if (format & SF_UNICODE) {
            doc.text = NormalizeBreaks(vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2));
            doc.runs.push_back(RtfRun{doc.text.size(), CharOverride{}});
        } else {
            const UINT cp = (flags & SF_USECODEPAGE) ? static_cast<UINT>(flags >> 16) : CP_ACP;
            doc.text = NormalizeBreaks(vemo::text::ConvertCodePage(bytes, cp));
            doc.runs.push_back(RtfRun{doc.text.size(), CharOverride{}});
        }
        return InsertDocument(std::move(doc), (flags & SFF_SELECTION) != 0, true, rtf);
    }

    void ApplyParaFromDocument(const ParaSettings& p) {
        if (!p.mask) return;
        ParaSettings merged = para_;
        if (p.mask & PFM_ALIGNMENT) merged.alignment = p.alignment;
        if (p.mask & PFM_STARTINDENT) merged.startIndent = std::clamp<LONG>(p.startIndent, 0, 31680);
        if (p.mask & PFM_RIGHTINDENT) merged.rightIndent = std::clamp<LONG>(p.rightIndent, 0, 31680);
        if (p.mask & PFM_SPACEBEFORE) merged.spaceBefore = p.spaceBefore;
        if (p.mask & PFM_SPACEAFTER) merged.spaceAfter = p.spaceAfter;
        if (p.mask & PFM_LINESPACING) {
            merged.lineSpacingRule = p.lineSpacingRule;
            merged.lineSpacing = p.lineSpacing;
        }
        if ((p.mask & PFM_TABSTOPS) && !p.tabs.empty()) merged.tabs = p.tabs;
        para_ = merged;
        ForgetLayout();
        layoutDirty_ = true;
    }

    // Puts a read document in place of the selection or of everything; one EN_CHANGE. With
    // `limit` (an RTF stream) the text is held to the maximum length as typed text is.
    LRESULT InsertDocument(RtfDocument doc, bool selection, bool notify, bool limit = false) {
        std::wstring text = JoinSurrogates(doc.text);
        if (text.size() != doc.text.size()) {  // surrogates were joined: formats by run of the joined text
            doc.runs = {RtfRun{text.size(), doc.runs.empty() ? CharOverride{} : doc.runs.front().format}};
        }
        std::vector<uint16_t> fmts;
        fmts.reserve(text.size());
        for (const RtfRun& r : doc.runs) fmts.insert(fmts.end(), r.length, Intern(r.format));
        fmts.resize(text.size(), 0);
        // An RTF document ends in a paragraph mark of its own that the text does not keep.
        if (!selection && !text.empty() && text.back() == L'\r') {
            text.pop_back();
            fmts.pop_back();
        }
        const LONG from = selection ? SelMin() : 0, to = selection ? SelMax() : Len();
        const long long room = static_cast<long long>(maxLength_) - (Len() - (to - from));
        if (limit && static_cast<long long>(text.size()) > room) {
            const size_t keep = static_cast<size_t>(std::max<long long>(0, room));
            text.resize(keep);
            fmts.resize(keep);
            host_->TxNotify(EN_MAXTEXT, nullptr);
        }
        if (!selection) scrollX_ = scrollY_ = 0;
        const LONG n = Replace(from, to, std::move(text), &fmts, EditKind::Other, selection, false, false);
        if (!selection) {
            modified_ = false;
            Select(0, 0);
        }
        if (notify) Changed();
        return n;
    }

    // ---- Character formats through messages ----------------------------------------------------
    LRESULT SetCharFormat(WPARAM scf, const CHARFORMATW* cf) {
        if (!cf || !ValidCharFormatSize(cf->cbSize)) return 0;
        const CharOverride o = FromCharFormat(*cf);
        if (scf & SCF_ALL) {
            std::map<uint16_t, uint16_t> map;
            for (uint16_t& f : fmt_) {
                auto it = map.find(f);
                if (it == map.end()) {
                    CharOverride m = fmts_[f];
                    m.Merge(o);
                    it = map.emplace(f, Intern(m)).first;
                }
                f = it->second;
            }
            CharOverride m = fmts_[InsertFormatForEmpty()];
            m.Merge(o);
            insertFmt_ = Intern(m);
            insertFmtSet_ = text_.empty();
        } else if (scf & SCF_SELECTION) {
            LONG a = SelMin(), b = SelMax();
            if (a == b && (scf & SCF_WORD)) std::tie(a, b) = WordAt(a);
            if (a == b) {
                CharOverride m = fmts_[InsertFormat()];
                m.Merge(o);
                insertFmt_ = Intern(m);
                insertFmtSet_ = true;
                return 1;
            }
            std::map<uint16_t, uint16_t> map;
            for (LONG i = a; i < b; ++i) {
                uint16_t& f = fmt_[i];
                auto it = map.find(f);
                if (it == map.end()) {
                    CharOverride m = fmts_[f];
                    m.Merge(o);
                    it = map.emplace(f, Intern(m)).first;
                }
                f = it->second;
            }
        } else {
            defaultFmt_.Merge(o);
            ClearResolved();
        }
        layoutDirty_ = true;
        modified_ = true;
        Repaint();
        UpdateCaret();
        return 1;
    }

    LRESULT GetCharFormat(WPARAM scf, CHARFORMATW* cf) {
        if (!cf || !ValidCharFormatSize(cf->cbSize)) return 0;
        CharOverride f = defaultFmt_;
        DWORD mask = CFM_ALL | (IsCharFormat2(cf->cbSize) ? CFM_BACKCOLOR : 0);
        if (scf & SCF_SELECTION) {
            const LONG a = SelMin(), b = SelMax();
            const uint16_t first = a < b ? fmt_[a] : InsertFormat();
            f = Resolve(first).full;
            for (LONG i = a + 1; i < b; ++i) {
                if (fmt_[i] == first) continue;
                const CharOverride& g = Resolve(fmt_[i]).full;
                const DWORD effectBits[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK};
                for (DWORD e : effectBits)
                    if ((f.effects & e) != (g.effects & e)) mask &= ~e;
                if (f.heightTwips != g.heightTwips) mask &= ~CFM_SIZE;
                if (f.color != g.color || (f.effects & CFE_AUTOCOLOR) != (g.effects & CFE_AUTOCOLOR)) mask &= ~CFM_COLOR;
                if (f.face != g.face) mask &= ~CFM_FACE;
                if (f.offsetTwips != g.offsetTwips) mask &= ~CFM_OFFSET;
                if (f.charset != g.charset) mask &= ~CFM_CHARSET;
                if (f.backColor != g.backColor) mask &= ~CFM_BACKCOLOR;
            }
        }
        const UINT cb = cf->cbSize;
        cf->dwMask = mask;
        cf->dwEffects = f.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK |
                                     CFE_AUTOCOLOR | (IsCharFormat2(cb) ? CFE_AUTOBACKCOLOR : 0));
        cf->yHeight = f.heightTwips;
        cf->yOffset = f.offsetTwips;
        cf->crTextColor = f.color;
        cf->bCharSet = f.charset;
        cf->bPitchAndFamily = 0;
        std::fill(std::begin(cf->szFaceName), std::end(cf->szFaceName), 0);
        std::copy_n(f.face.data(), std::min<size_t>(f.face.size(), LF_FACESIZE - 1), cf->szFaceName);
        if (IsCharFormat2(cb)) {
            CHARFORMAT2W& c2 = reinterpret_cast<CHARFORMAT2W&>(*cf);
            c2.wWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
            c2.crBackColor = f.backColor;
        }
        return static_cast<LRESULT>(mask);
    }

    LRESULT GetParaFormat(PARAFORMAT* pf) {
        if (!pf || !ValidParaFormatSize(pf->cbSize)) return 0;
        const UINT cb = pf->cbSize;
        pf->dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS |
                     (cb == sizeof(PARAFORMAT2) ? PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING : 0);
        pf->wNumbering = 0;
        pf->dxStartIndent = para_.startIndent;
        pf->dxRightIndent = para_.rightIndent;
        pf->dxOffset = para_.offset;
        pf->wAlignment = AlignmentOf(ParaIndexOf(SelMin()));
        pf->cTabCount = static_cast<SHORT>(para_.tabs.size());
        std::fill(std::begin(pf->rgxTabs), std::end(pf->rgxTabs), 0);
        std::copy(para_.tabs.begin(), para_.tabs.end(), pf->rgxTabs);
        if (cb == sizeof(PARAFORMAT2)) {
            PARAFORMAT2& p2 = reinterpret_cast<PARAFORMAT2&>(*pf);
            p2.dySpaceBefore = para_.spaceBefore;
            p2.dySpaceAfter = para_.spaceAfter;
            p2.bLineSpacingRule = para_.lineSpacingRule;
            p2.dyLineSpacing = para_.lineSpacing;
        }
        return static_cast<LRESULT>(pf->dwMask);
    }

    // ---- Text access --------------------------------------------------------------------------
    // Copies at most room characters and a NUL; returns the characters copied.
    static LRESULT CopyOut(const std::wstring& s, LPWSTR out, size_t room) {
        if (!out || room == 0) return 0;
        const size_t n = std::min(s.size(), room - 1);
        std::copy_n(s.data(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }

    LONG LineIndexOfLine(LONG line) {
        EnsureLayout();
        if (line < 0) return lines_[LineOf(caret_)].start;
        if (static_cast<size_t>(line) >= lines_.size()) return -1;
        return lines_[line].start;
    }

    // ---- The message switch ----------------------------------------------------------------------
    HRESULT Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        switch (msg) {
            // Input.
            case WM_KEYDOWN:
                return Key(static_cast<UINT>(wp)) ? S_OK : S_FALSE;
            case WM_KEYUP:
            case WM_SYSKEYDOWN:
            case WM_SYSKEYUP:
            case WM_SYSCHAR:
            case WM_DEADCHAR:
            case WM_SYSDEADCHAR:
                return S_FALSE;
            case WM_CHAR:
            case WM_IME_CHAR:
                return Type(static_cast<uint32_t>(wp)) ? S_OK : S_FALSE;
            case WM_IME_STARTCOMPOSITION:
                UpdateCaret();
                return S_FALSE;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                MouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp), (wp & MK_SHIFT) != 0, msg == WM_LBUTTONDBLCLK);
                return S_OK;
            case WM_MOUSEMOVE:
                MouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
                return S_OK;
            case WM_LBUTTONUP:
                if (dragging_) EndDrag();
                return S_OK;
            case WM_VSCROLL: {
                // A line is the first line's height, a page the text area's height; the thumb's
                // position comes in the high word.
                if (!Multiline()) return S_FALSE;
                EnsureLayout();
                const RECT a = Area();
                const int line = lines_.empty() ? 16 : lines_[0].height;
                const int page = std::max(1, static_cast<int>(a.bottom - a.top));
                const int maxY = std::max(0, contentHeight_ - page);
                int y = scrollY_;
                switch (LOWORD(wp)) {
                    case SB_LINEUP: y -= line; break;
                    case SB_LINEDOWN: y += line; break;
                    case SB_PAGEUP: y -= page; break;
                    case SB_PAGEDOWN: y += page; break;
                    case SB_THUMBTRACK:
                    case SB_THUMBPOSITION: y = HIWORD(wp); break;
                    case SB_TOP: y = 0; break;
                    case SB_BOTTOM: y = maxY; break;
                    default: return S_OK;
                }
                y = std::clamp(y, 0, maxY);
                if (y != scrollY_) {
                    scrollY_ = y;
                    Repaint();
                    if (focused_) {
                        const POINT p = PointOf(caret_);
                        host_->TxSetCaretPos(p.x, p.y);
                    }
                }
                return S_OK;
            }
            case WM_MOUSEWHEEL: {
                if (!Multiline()) return S_FALSE;
                EnsureLayout();
                const RECT a = Area();
                const int step = lines_.empty() ? 16 : lines_[0].height * 3;
                const int delta = -GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * step;
                const int maxY = std::max(0, contentHeight_ - (a.bottom - a.top));
                const int y = std::clamp(scrollY_ + delta, 0, maxY);
                if (y != scrollY_) {
                    scrollY_ = y;
                    Repaint();
                    if (focused_) {
                        const POINT p = PointOf(caret_);
                        host_->TxSetCaretPos(p.x, p.y);
                    }
                }
                return S_OK;
            }
            case WM_SETFOCUS:
                TakeFocus();
                return S_OK;
            case WM_KILLFOCUS:
                LoseFocus();
                return S_OK;
            case WM_TIMER:
                if (wp == kCaretBlinkTimer) {
                    if (blinkTimer_ && focused_ && SelMin() == SelMax()) ShowCaretAs(!caretShown_);
                    return S_OK;
                }
                if (wp == kDragScrollTimer) {
                    DragTick();
                    return S_OK;
                }
                return S_FALSE;
            case WM_SIZE: {
                ReadGeometry();
                RECT c{};
                if (host_->TxGetClientRect(&c) == S_OK) SetClient(c);
                layoutDirty_ = true;
                Repaint();
                UpdateCaret();
                return S_OK;
            }
            case WM_ENABLE:
                disabledLook_ = wp == 0;
                ClearResolved();
                Repaint();
                return S_OK;

            // Text.
            case WM_SETTEXT:
                SetWholeText(lp ? std::wstring_view(reinterpret_cast<LPCWSTR>(lp)) : std::wstring_view());
                Changed();
                *r = TRUE;
                return S_OK;
            case WM_GETTEXT:
                *r = CopyOut(WithCrLf(text_), reinterpret_cast<LPWSTR>(lp), static_cast<size_t>(wp));
                return S_OK;
            case WM_GETTEXTLENGTH:
                *r = static_cast<LRESULT>(text_.size() + std::count(text_.begin(), text_.end(), L'\r'));
                return S_OK;
            case EM_GETTEXTLENGTHEX: {
                const GETTEXTLENGTHEX* g = reinterpret_cast<const GETTEXTLENGTHEX*>(wp);
                const bool crlf = g && (g->flags & GTL_USECRLF);
                const size_t crs = crlf ? std::count(text_.begin(), text_.end(), L'\r') : 0;
                if (g && (g->flags & GTL_NUMBYTES)) {
                    const std::wstring t = crlf ? WithCrLf(text_) : text_;
                    if (g->codepage == 1200) *r = static_cast<LRESULT>(vemo::text::Utf16Units(t) * 2);
                    else *r = static_cast<LRESULT>(vemo::text::ConvertToCodePage(t, g->codepage).size());
                } else {
                    *r = static_cast<LRESULT>(text_.size() + crs);
                }
                return S_OK;
            }
            case EM_GETTEXTRANGE: {
                TEXTRANGEW* tr = reinterpret_cast<TEXTRANGEW*>(lp);
                if (!tr || !tr->lpstrText) return *r = 0, S_OK;
                const LONG a = std::clamp<LONG>(tr->chrg.cpMin, 0, Len());
                const LONG limit = tr->chrg.cpMax < 0 ? Len() : tr->chrg.cpMax;
                const LONG b = std::clamp<LONG>(limit, a, Len());
                const size_t room = static_cast<size_t>(std::max<LONG>(0, limit - tr->chrg.cpMin)) + 1;
                *r = CopyOut(text_.substr(a, b - a), tr->lpstrText, room);
                return S_OK;
            }
            case EM_GETSELTEXT: {
                const std::wstring s = text_.substr(SelMin(), SelMax() - SelMin());
                *r = CopyOut(s, reinterpret_cast<LPWSTR>(lp), s.size() + 1);
                return S_OK;
            }
            case EM_SETTEXTEX: {
                const SETTEXTEX* st = reinterpret_cast<const SETTEXTEX*>(wp);
                std::wstring text;
                std::string bytes;
                if (lp && st && st->codepage != 1200 && st->codepage != static_cast<UINT>(-1)) {
                    bytes = reinterpret_cast<const char*>(lp);
                    text = vemo::text::ConvertCodePage(bytes, st->codepage);
                } else if (lp) {
                    text = reinterpret_cast<LPCWSTR>(lp);
                    if (text.rfind(L"{\\rtf", 0) == 0) bytes = vemo::text::WideToUtf8(text);
                }
                const bool sel = st && (st->flags & ST_SELECTION);
                RtfDocument doc;
                if (LooksLikeRtf(bytes)) {
                    doc = ReadRtf(bytes);
                    ApplyParaFromDocument(doc.para);
                } else {
                    doc.text = NormalizeBreaks(text);
                    doc.runs.push_back(RtfRun{doc.text.size(), CharOverride{}});
                }
                if (!sel && !(st && (st->flags & ST_KEEPUNDO))) {
                    InsertDocument(std::move(doc), false, true);
                } else {
                    InsertDocument(std::move(doc), sel, true);
                }
                *r = 1;
                return S_OK;
            }
            case EM_REPLACESEL: {
                const std::wstring t = JoinSurrogates(NormalizeBreaks(lp ? reinterpret_cast<LPCWSTR>(lp) : L""));
                groupOpen_ = false;
                Replace(SelMin(), SelMax(), t, nullptr, wp ? EditKind::Other : EditKind::None, wp != 0, true, true);
                if (!wp) {
                    undo_.clear();
                    redo_.clear();
                }
                *r = 0;
                return S_OK;
            }
            case EM_STREAMIN:
                *r = StreamIn(wp, reinterpret_cast<EDITSTREAM*>(lp));
                return S_OK;

            // Selection.
            case EM_GETSEL:
                if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(SelMin());
                if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(SelMax());
                *r = static_cast<LRESULT>(MAKELONG(std::min<LONG>(SelMin(), 0xFFFF), std::min<LONG>(SelMax(), 0xFFFF)));
                return S_OK;
            case EM_SETSEL: {
                const LONG a = static_cast<LONG>(wp), b = static_cast<LONG>(lp);
                groupOpen_ = false;
                if (a == -1) Select(caret_, caret_);
                else if (b == -1 || (a == 0 && b == -1)) Select(a, Len());
                else Select(a < 0 ? 0 : a, b < 0 ? Len() : b);
                *r = 0;
                return S_OK;
            }
            case EM_EXGETSEL: {
                if (CHARRANGE* cr = reinterpret_cast<CHARRANGE*>(lp)) *cr = CHARRANGE{SelMin(), SelMax()};
                return S_OK;
            }
            case EM_EXSETSEL: {
                const CHARRANGE* cr = reinterpret_cast<const CHARRANGE*>(lp);
                groupOpen_ = false;
                if (cr) {
                    if (cr->cpMin == -1) Select(caret_, caret_);
                    else if (cr->cpMax == -1) Select(cr->cpMin, Len());
                    else Select(cr->cpMin, cr->cpMax);
                }
                *r = SelMax();
                return S_OK;
            }
            case EM_HIDESELECTION:
                hideSelection_ = wp != 0;
                Repaint();
                return S_OK;
            case EM_SCROLLCARET:
                EnsureVisible();
                if (focused_) UpdateCaret();
                return S_OK;

            // Lines and positions.
            case EM_GETLINECOUNT:
                EnsureLayout();
                *r = static_cast<LRESULT>(lines_.size());
                return S_OK;
            case EM_LINEINDEX:
                *r = LineIndexOfLine(static_cast<LONG>(wp));
                return S_OK;
            case EM_LINELENGTH: {
                EnsureLayout();
                const LONG cp = static_cast<LONG>(wp);
                if (cp < 0) {
                    if (SelMin() != SelMax()) {
                        const Line& a = lines_[LineOf(SelMin())];
                        const Line& b = lines_[LineOf(SelMax())];
                        *r = (SelMin() - a.start) + (b.end - SelMax());
                    } else {
                        const Line& l = lines_[LineOf(caret_)];
                        *r = l.end - l.start;
                    }
                } else {
                    const Line& l = lines_[LineOf(std::min(cp, Len()))];
                    *r = l.end - l.start;
                }
                return S_OK;
            }
            case EM_LINEFROMCHAR:
            case EM_EXLINEFROMCHAR: {
                const LONG cp = static_cast<LONG>(msg == EM_LINEFROMCHAR ? static_cast<LONG>(wp) : static_cast<LONG>(lp));
                *r = static_cast<LRESULT>(LineOf(cp < 0 ? SelMin() : std::min(cp, Len())));
                return S_OK;
            }
            case EM_GETLINE: {
                // The buffer's first character holds its size; the line is copied without a NUL.
                LPWSTR buf = reinterpret_cast<LPWSTR>(lp);
                EnsureLayout();
                if (!buf || wp >= lines_.size()) return *r = 0, S_OK;
                const size_t room = static_cast<size_t>(static_cast<uint32_t>(buf[0]));
                const Line& l = lines_[wp];
                const size_t n = std::min<size_t>(room, static_cast<size_t>(l.end - l.start));
                std::copy_n(text_.data() + l.start, n, buf);
                *r = static_cast<LRESULT>(n);
                return S_OK;
            }
            case EM_GETFIRSTVISIBLELINE: {
                EnsureLayout();
                size_t i = 0;
                while (i + 1 < lines_.size() && lines_[i].top + lines_[i].height <= scrollY_) ++i;
                *r = static_cast<LRESULT>(i);
                return S_OK;
            }
            // The rich edit forms: a POINTL* and the position; the position for a POINTL*.
            // (The "Edit" class turns its own forms into these.)
            case EM_POSFROMCHAR:
                if (POINT* pt = reinterpret_cast<POINT*>(wp)) *pt = PointOf(static_cast<LONG>(lp));
                *r = 0;
                return S_OK;
            case EM_CHARFROMPOS:
                *r = lp ? PosFromPoint(reinterpret_cast<const POINT*>(lp)->x, reinterpret_cast<const POINT*>(lp)->y) : 0;
                return S_OK;
            case EM_GETRECT:
                if (RECT* rc = reinterpret_cast<RECT*>(lp)) *rc = Area();
                return S_OK;

            // Undo.
            case EM_UNDO:
            case WM_UNDO:
                *r = Undo() ? TRUE : FALSE;
                return S_OK;
            case EM_REDO:
                *r = Redo() ? TRUE : FALSE;
                return S_OK;
            case EM_CANUNDO:
                *r = undo_.empty() ? FALSE : TRUE;
                return S_OK;
            case EM_CANREDO:
                *r = redo_.empty() ? FALSE : TRUE;
                return S_OK;
            case EM_EMPTYUNDOBUFFER:
                undo_.clear();
                redo_.clear();
                groupOpen_ = false;
                return S_OK;
            case EM_STOPGROUPTYPING:
                groupOpen_ = false;
                return S_OK;

            // Clipboard.
            case WM_COPY:
                Copy();
                return S_OK;
            case WM_CUT:
                Cut();
                return S_OK;
            case WM_PASTE:
                Paste();
                return S_OK;
            case WM_CLEAR:
                Clear();
                return S_OK;
            case EM_CANPASTE:
                *r = (!ReadOnly() && IsClipboardFormatAvailable(CF_UNICODETEXT)) ? TRUE : FALSE;
                return S_OK;

            // Settings.
            case EM_SETEVENTMASK:
                *r = static_cast<LRESULT>(eventMask_);
                eventMask_ = static_cast<DWORD>(lp);
                return S_OK;
            case EM_GETEVENTMASK:
                *r = static_cast<LRESULT>(eventMask_);
                return S_OK;
            case EM_SETREADONLY:
                bits_ = wp ? (bits_ | TXTBIT_READONLY) : (bits_ & ~TXTBIT_READONLY);
                *r = TRUE;
                return S_OK;
            case EM_SETPASSWORDCHAR:
                passwordChar_ = static_cast<WCHAR>(wp);
                ForgetLayout();
                if (wp) bits_ |= TXTBIT_USEPASSWORD;
                else bits_ &= ~TXTBIT_USEPASSWORD;
                layoutDirty_ = true;
                Repaint();
                return S_OK;
            case EM_GETPASSWORDCHAR:
                *r = Password() ? passwordChar_ : 0;
                return S_OK;
            case EM_SETOPTIONS: {
                DWORD opts = Options();
                const DWORD v = static_cast<DWORD>(lp);
                switch (wp) {
                    case ECOOP_SET: opts = v; break;
                    case ECOOP_OR: opts |= v; break;
                    case ECOOP_AND: opts &= v; break;
                    case ECOOP_XOR: opts ^= v; break;
                    default: break;
                }
                bits_ = (bits_ & ~(TXTBIT_READONLY | TXTBIT_AUTOWORDSEL | TXTBIT_HIDESELECTION)) |
                        ((opts & ECO_READONLY) ? TXTBIT_READONLY : 0) | ((opts & ECO_AUTOWORDSELECTION) ? TXTBIT_AUTOWORDSEL : 0) |
                        ((opts & ECO_NOHIDESEL) ? 0 : TXTBIT_HIDESELECTION);
                *r = static_cast<LRESULT>(Options());
                return S_OK;
            }
            case EM_GETOPTIONS:
                *r = static_cast<LRESULT>(Options());
                return S_OK;
            case EM_SETBKGNDCOLOR: {
                *r = static_cast<LRESULT>(useSysBackground_ ? host_->TxGetSysColor(COLOR_WINDOW) : background_);
                useSysBackground_ = wp != 0;
                background_ = static_cast<COLORREF>(lp);
                Repaint();
                return S_OK;
            }
            case EM_LIMITTEXT:
                maxLength_ = wp ? std::min<DWORD>(static_cast<DWORD>(wp), 0x7FFFFFFE) : 0x7FFFFFFE;
                return S_OK;
            case EM_EXLIMITTEXT:
                maxLength_ = lp > 0 ? std::min<DWORD>(static_cast<DWORD>(lp), 0x7FFFFFFE) : kDefaultRichLimit;
                return S_OK;
            case EM_GETLIMITTEXT:
                *r = static_cast<LRESULT>(maxLength_);
                return S_OK;
            case EM_SETMARGINS:
                if (wp & EC_LEFTMARGIN) marginLeft_ = std::clamp<int>(LOWORD(lp) == EC_USEFONTINFO ? 0 : LOWORD(lp), 0, 1000);
                if (wp & EC_RIGHTMARGIN) marginRight_ = std::clamp<int>(HIWORD(lp) == EC_USEFONTINFO ? 0 : HIWORD(lp), 0, 1000);
                layoutDirty_ = true;
                Repaint();
                return S_OK;
            case EM_GETMARGINS:
                *r = static_cast<LRESULT>(MAKELONG(marginLeft_, marginRight_));
                return S_OK;
            case EM_GETMODIFY:
                *r = modified_ ? TRUE : FALSE;
                return S_OK;
            case EM_SETMODIFY:
                modified_ = wp != 0;
                return S_OK;
            case EM_SETCHARFORMAT:
                *r = SetCharFormat(wp, reinterpret_cast<const CHARFORMATW*>(lp));
                return S_OK;
            case EM_GETCHARFORMAT:
                *r = GetCharFormat(wp, reinterpret_cast<CHARFORMATW*>(lp));
                return S_OK;
            case EM_SETPARAFORMAT: {
                const PARAFORMAT* pf = reinterpret_cast<const PARAFORMAT*>(lp);
                if (!pf || !ValidParaFormatSize(pf->cbSize)) return *r = FALSE, S_OK;
                if ((pf->dwMask & PFM_ALIGNMENT) && Multiline()) {
                    // The selected paragraphs' alignment; the rest of the format is the control's.
                    SetParaAlignment((pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_JUSTIFY) ? pf->wAlignment
                                                                                                  : PFA_LEFT);
                    PARAFORMAT2 rest{};
                    std::memcpy(&rest, pf, std::min<size_t>(pf->cbSize, sizeof rest));
                    rest.dwMask &= ~static_cast<DWORD>(PFM_ALIGNMENT);
                    MergePara(&para_, *reinterpret_cast<const PARAFORMAT*>(&rest));
                } else {
                    MergePara(&para_, *pf);
                }
                ForgetLayout();
                layoutDirty_ = true;
                Repaint();
                UpdateCaret();
                *r = TRUE;
                return S_OK;
            }
            case EM_GETPARAFORMAT:
                *r = GetParaFormat(reinterpret_cast<PARAFORMAT*>(lp));
                return S_OK;
            case WM_SETFONT: {
                HFONT f = reinterpret_cast<HFONT>(wp);
                LOGFONTW lf{};
                if (f && GetObjectW(f, sizeof lf, &lf) == sizeof lf) {
                    CharOverride o;
                    o.mask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
                    o.face = lf.lfFaceName;
                    const LONG h = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
                    o.heightTwips = h * 1440 / kDpi;
                    o.effects = (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                                (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
                    o.charset = lf.lfCharSet;
                    defaultFmt_.Merge(o);
                    ClearResolved();
                    font_ = f;
                    if (lp) Repaint();
                }
                return S_OK;
            }
            case WM_GETFONT:
                *r = reinterpret_cast<LRESULT>(font_);
                return S_OK;
            default:
                return S_FALSE;
        }
    }

    DWORD Options() const {
        return ((bits_ & TXTBIT_READONLY) ? ECO_READONLY : 0) | ((bits_ & TXTBIT_AUTOWORDSEL) ? ECO_AUTOWORDSELECTION : 0) |
               ((bits_ & TXTBIT_HIDESELECTION) ? 0 : ECO_NOHIDESEL);
    }

    ITextHost* host_;
    ULONG refs_ = 1;
    HDC measureDc_ = nullptr;

    std::wstring text_;
    std::vector<uint16_t> fmt_;
    std::vector<CharOverride> fmts_;
    std::map<std::wstring, uint16_t> fmtIndex_;
    std::vector<std::unique_ptr<Resolved>> resolved_;
    CharOverride defaultFmt_;
    ParaSettings para_;
    std::vector<WORD> paraAlign_;  // per paragraph once one was aligned on its own
    uint16_t insertFmt_ = 0;
    bool insertFmtSet_ = false;

    DWORD bits_ = 0;
    DWORD eventMask_ = 0;
    DWORD maxLength_ = 0x7FFFFFFE;
    WCHAR passwordChar_ = L'*';
    TXTBACKSTYLE backStyle_ = TXTBACK_OPAQUE;
    bool useSysBackground_ = true;
    COLORREF background_ = RGB(255, 255, 255);
    HFONT font_ = nullptr;
    bool ownFont_ = false;
    bool disabledLook_ = false;
    bool hideSelection_ = false;
    int marginLeft_ = 0, marginRight_ = 0;

    RECT client_{};
    RECT inset_{};
    SIZEL extent_{};
    bool active_ = false;
    bool focused_ = false;

    LONG anchor_ = 0, caret_ = 0;
    int column_ = -1;
    int scrollX_ = 0, scrollY_ = 0;
    std::vector<Line> lines_;
    bool layoutDirty_ = true;
    bool inLayoutNotice_ = false;
    struct ParaLayout {
        std::vector<Line> lines;  // positions and tops relative to the paragraph
        int height = 0, widest = 0;
    };
    static constexpr int kNoCache = -2;
    std::unordered_map<std::wstring, ParaLayout> paraCache_;
    std::unordered_map<std::wstring, std::vector<int>> extents_;
    int cacheWidth_ = kNoCache;
    int contentWidth_ = 0, contentHeight_ = 0;

    std::vector<UndoStep> undo_, redo_;
    bool groupOpen_ = false;
    bool modified_ = false;
    uint32_t pendingHigh_ = 0;

    int caretHeight_ = -1;
    bool caretShown_ = false;
    bool blinkTimer_ = false;
    bool dragTimer_ = false;
    bool dragging_ = false;
    bool wordDrag_ = false;
    std::pair<LONG, LONG> wordAnchor_{0, 0};
    POINT lastMouse_{0, 0};

    friend std::vector<TextRun> TextRunsOf(ITextServices* services);
};

}  // namespace

std::vector<TextRun> TextRunsOf(ITextServices* services) {
    TextEngine* e = dynamic_cast<TextEngine*>(services);
    return e ? e->Runs() : std::vector<TextRun>{};
}

}  // namespace vemo::platform::controls

HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk) {
    if (!ppUnk) return E_INVALIDARG;
    *ppUnk = nullptr;
    if (punkOuter) return CLASS_E_NOAGGREGATION;
    if (!pITextHost) return E_INVALIDARG;
    auto* engine = new (std::nothrow) vemo::platform::controls::TextEngine(pITextHost);
    if (!engine) return E_OUTOFMEMORY;
    *ppUnk = engine;
    return S_OK;
}
