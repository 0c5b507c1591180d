// The text engine behind ITextServices (TextServicesInternal.h): its COM faces, the host's
// settings, the character formats, and CreateTextServices.
#include "Platform/Controls/TextServicesInternal.h"

// Answers the host's calls on the engine and pulls the host's settings into it. Text is kept in
// text_ with a single '\r' per paragraph end, and fmt_ holds one format id for each character; an
// id indexes fmts_, whose entry 0 means the host's default format. Resolve lays such an entry over
// defaultFmt_ and caches the font and its measures until ClearResolved drops them. Changes of
// client width, formats or layout-related bits mark the layout stale, and readers such as the
// scroll queries call EnsureLayout before using line data. The host pointer must outlive the
// engine, since the constructor and many later calls go through it.
const IID IID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID IID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace vemo::platform::controls::detail {

// Tests a whole code point, which relies on wchar_t being wide enough for values above 0xFFFF and
// on surrogate pairs having been joined beforehand by JoinSurrogates.
bool IsCjk(wchar_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x20000 && u <= 0x3FFFF) || (u >= 0x3000 && u <= 0x303F);
}

// Sorts characters for the word functions, which extend a word while the class stays the same.
// Classes 0 (paragraph end) and 2 (CJK) are the exceptions: there each character counts as a word
// of its own. The '\r' test must come before IsSpace so that a paragraph end is not swallowed as a
// blank.
int WordClass(wchar_t c) {
    if (c == L'\r') return 0;
    if (IsSpace(c)) return 1;
    if (IsCjk(c)) return 2;
    if (IsWordChar(c)) return 3;
    return 4;
}

// Brings the three kinds of line break to one '\r', so that a paragraph end takes one position.
// "a\r\nb\nc" becomes "a\rb\rc", and "\n\r" gives two breaks, because only '\r' followed by '\n'
// is taken as a pair.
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

// The reverse of NormalizeBreaks for text leaving the engine. Positions in the result no longer
// match those in text_: each paragraph end before a character moves it by one.
std::wstring WithCrLf(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size() + s.size() / 16);
    for (wchar_t c : s) {
        if (c == L'\r') out += L"\r\n";
        else out += c;
    }
    return out;
}

// Makes one element out of each surrogate pair, so that caret steps and deletions by one position
// never split a character. 0xD83D 0xDE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half
// without its partner becomes U+FFFD.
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

// The mask tells which fields of the result count; the others are filled in from cf all the same
// and must not be read without checking it.
CharOverride FromCharFormat(const CHARFORMATW& cf) {
    CharOverride o;
    o.mask = cf.dwMask & (CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE |
                          CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET);
    o.effects = cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK);
    // The automatic-colour flag is taken over only along with CFM_COLOR, so a format that does not
    // set the colour cannot switch it to automatic.
    if (o.mask & CFM_COLOR) o.effects |= cf.dwEffects & CFE_AUTOCOLOR;
    // Keeps the height between 1 and 1638 points (20 twips each), whatever the caller passed.
    o.heightTwips = std::clamp<LONG>(cf.yHeight, 20, 1638 * 20);
    o.offsetTwips = cf.yOffset;
    o.color = cf.crTextColor;
    o.charset = cf.bCharSet;
    // The name is read up to its zero or LF_FACESIZE - 1 characters, so an unterminated array is
    // not overrun.
    if (o.mask & CFM_FACE) {
        size_t n = 0;
        while (n < LF_FACESIZE - 1 && cf.szFaceName[n]) ++n;
        o.face.assign(cf.szFaceName, n);
    }
    // The extra fields may be read only when the caller's size says they are there; with the short
    // structure the cast below would reach past its end.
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
            // A weight is reduced to bold or not bold and wins over CFE_BOLD: 600 gives normal,
            // 700 gives bold.
            o.effects = (o.effects & ~CFE_BOLD) | (c2.wWeight >= FW_BOLD ? CFE_BOLD : 0);
        }
    }
    return o;
}

bool ValidCharFormatSize(UINT cb) {
    return cb == sizeof(CHARFORMATW) || cb == sizeof(CHARFORMAT2W) || cb == 92 || cb == 116 || cb == 60;
}

// Builds the lookup key for Intern: seven fixed elements, then the face name. As the name comes
// last and the numbers have a fixed count, two different formats cannot run together into the same
// key.
std::wstring FormatKey(const CharOverride& o) {
    std::wstring k;
    for (uint32_t v : {static_cast<uint32_t>(o.mask), static_cast<uint32_t>(o.effects), static_cast<uint32_t>(o.heightTwips),
                       static_cast<uint32_t>(o.offsetTwips), static_cast<uint32_t>(o.color),
                       static_cast<uint32_t>(o.backColor), static_cast<uint32_t>(o.charset)}) {
        k += static_cast<wchar_t>(v);
    }
    return k + o.face;
}

// Calls back into the host several times, so the host must be able to answer before it asks for an
// engine. The empty format pushed first becomes id 0, which Intern and SetWholeText depend on.
TextEngine::TextEngine(ITextHost* host) : host_(host) {
    fmts_.push_back(CharOverride{});
    measureDc_ = CreateCompatibleDC(nullptr);
    ReadHostFormats(true, true);
    DWORD bits = 0;
    host_->TxGetPropertyBits(0xFFFFFFFF, &bits);
    bits_ = bits;
    ReadMaxLength();
    // The preset '*' also serves a host that answers S_OK without storing a character.
    TCHAR pw = L'*';
    if (host_->TxGetPasswordChar(&pw) == S_OK && pw) passwordChar_ = pw;
    TXTBACKSTYLE bs = TXTBACK_OPAQUE;
    if (host_->TxGetBackStyle(&bs) == S_OK) backStyle_ = bs;
}

TextEngine::~TextEngine() {
    ClearResolved();
    if (measureDc_) DeleteDC(measureDc_);
    if (font_ && ownFont_) DeleteObject(font_);
}

// Both interface ids give the same pointer, which keeps the COM rule that an object has one
// IUnknown identity.
HRESULT TextEngine::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_ITextServices) || IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<ITextServices*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG TextEngine::Release() {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT TextEngine::TxSendMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    LRESULT r = 0;
    const HRESULT hr = Message(msg, wp, lp, &r);
    if (result) *result = r;
    return hr;
}

// The bounds become the engine's client rectangle and stay so after the drawing, so later hit
// tests and scroll queries work with the rectangle last drawn into. Lines are laid out again only
// if the width differs.
HRESULT TextEngine::TxDraw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC hdc, HDC, LPCRECTL bounds, LPCRECTL, LPRECT update,
               BOOL(CALLBACK*)(DWORD), DWORD, LONG) {
    if (aspect != DVASPECT_CONTENT || !hdc) return E_INVALIDARG;
    RECT r = client_;
    if (bounds) r = RECT{bounds->left, bounds->top, bounds->right, bounds->bottom};
    SetClient(r);
    Draw(hdc, update);
    return S_OK;
}

// The range is the full content width and the page is the visible part, so the bar counts as
// enabled only while the content is wider than the text area.
HRESULT TextEngine::TxGetHScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) {
    EnsureLayout();
    const RECT a = Area();
    if (mn) *mn = 0;
    if (mx) *mx = contentWidth_;
    if (pos) *pos = scrollX_;
    if (page) *page = a.right - a.left;
    if (enabled) *enabled = contentWidth_ > a.right - a.left;
    return S_OK;
}

HRESULT TextEngine::TxGetVScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) {
    EnsureLayout();
    const RECT a = Area();
    if (mn) *mn = 0;
    if (mx) *mx = contentHeight_;
    if (pos) *pos = scrollY_;
    if (page) *page = a.bottom - a.top;
    if (enabled) *enabled = contentHeight_ > a.bottom - a.top;
    return S_OK;
}

HRESULT TextEngine::OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y) {
    const RECT r = client ? *client : client_;
    // Right and bottom edges are outside, as in Win32 rectangles: with left 0 and right 100, x =
    // 99 is inside and x = 100 is not.
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    host_->TxSetCursor(LoadCursorW(nullptr, inside ? IDC_IBEAM : IDC_ARROW), inside ? TRUE : FALSE);
    return S_OK;
}

HRESULT TextEngine::TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y,
                        DWORD* hit) {
    const RECT r = client ? *client : client_;
    if (hit) *hit = (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? 3 /*HITRESULT_HIT*/ : 0;
    return S_OK;
}

// Without a rectangle from the caller the host is asked, and r stays empty if the host does not
// fill it in.
HRESULT TextEngine::OnTxInPlaceActivate(LPCRECT client) {
    active_ = true;
    RECT r{};
    if (client) r = *client;
    else host_->TxGetClientRect(&r);
    ReadGeometry();
    SetClient(r);
    return S_OK;
}

HRESULT TextEngine::OnTxInPlaceDeactivate() {
    // Focus is given up while active_ is still true, so LoseFocus runs on an engine that counts as
    // active.
    if (focused_) LoseFocus();
    active_ = false;
    return S_OK;
}

HRESULT TextEngine::TxGetText(BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const std::wstring t = WithCrLf(text_);
    *out = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextEngine::TxSetText(LPCWSTR text) {
    SetWholeText(text ? std::wstring_view(text) : std::wstring_view());
    return S_OK;
}

HRESULT TextEngine::TxGetCurTargetX(LONG* x) {
    if (!x) return E_INVALIDARG;
    *x = PointOf(caret_).x;
    return S_OK;
}

HRESULT TextEngine::TxGetBaseLinePos(LONG* y) {
    if (!y) return E_INVALIDARG;
    EnsureLayout();
    *y = lines_.empty() ? 0 : lines_[0].ascent;
    return S_OK;
}

// Measures without touching the stored lines: LayOut returns a separate list, of which only the
// size is used. Insets come off the wrap width and are added back to the result, so width 200 with
// insets of 5 and 5 wraps at 190. Without word wrap the incoming width has no influence.
HRESULT TextEngine::TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD, const SIZEL*, LONG* width, LONG* height) {
    if (!width || !height) return E_INVALIDARG;
    const RECT inset = InsetPx();
    const int wrap = WrapsWords() ? std::max<int>(1, *width - inset.left - inset.right) : INT_MAX;
    int w = 0, h = 0;
    std::vector<Line> lines = LayOut(wrap, &w, &h, false);
    *width = w + inset.left + inset.right;
    *height = h + inset.top + inset.bottom;
    return S_OK;
}

HRESULT TextEngine::TxGetDropTarget(IDropTarget** target) {
    if (target) *target = nullptr;
    return E_NOTIMPL;
}

HRESULT TextEngine::OnTxPropertyBitsChange(DWORD mask, DWORD bits) {
    const DWORD old = bits_;
    // Only the low 16 bits are kept as state, less the four that merely announce a change. The
    // mask picks which of them are replaced: with 0x402 stored, mask 0x2 and bits 0 leave 0x400.
    const DWORD stateBits = mask & 0x0000FFFF & ~(TXTBIT_VIEWINSETCHANGE | TXTBIT_BACKSTYLECHANGE |
                                                  TXTBIT_MAXLENGTHCHANGE | TXTBIT_SELBARCHANGE);
    bits_ = (bits_ & ~stateBits) | (bits & stateBits);
    bool relayout = (old ^ bits_) & (TXTBIT_MULTILINE | TXTBIT_WORDWRAP | TXTBIT_USEPASSWORD);
    if ((old ^ bits_) & TXTBIT_MULTILINE && !(bits_ & TXTBIT_MULTILINE)) {
        // A single line keeps its first paragraph.
        const size_t cr = text_.find(L'\r');
        if (cr != std::wstring::npos) {
            text_.resize(cr);
            // Text and formats are cut to the same length, and the selection is clamped because it
            // may have pointed into the part removed.
            fmt_.resize(cr);
            ClampSelection();
        }
    }
    // An announcement counts only when its bit is set in both mask and bits; a set mask with a
    // cleared bit reads nothing from the host.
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
        // SetClient looks at the rectangle alone, so a new inset within the same rectangle would
        // go unnoticed without this.
        relayout = true;
    }
    // Tests the mask alone, so the character is read again whether password display is going on or
    // off. A zero answer keeps the previous one.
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

HRESULT TextEngine::TxGetCachedSize(DWORD* w, DWORD* h) {
    if (w) *w = static_cast<DWORD>(client_.right - client_.left);
    if (h) *h = static_cast<DWORD>(client_.bottom - client_.top);
    return S_OK;
}

// Joins neighbours that look the same even when their format ids differ, for example by face name
// only. The reference r stays valid while Resolve grows its table, since each entry is a separate
// heap object.
std::vector<TextRun> TextEngine::Runs() {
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

// Each part starts from fixed defaults and lays the host's answer over them, so a setting the host
// no longer gives falls back to the default and not to its previous value.
void TextEngine::ReadHostFormats(bool chars, bool paras) {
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
            // An empty face name counts as not given, which leaves Arial in place.
            if ((h.mask & CFM_FACE) && h.face.empty()) h.mask &= ~CFM_FACE;
            d.Merge(h);
        }
        // The full mask is set again after the merge because Resolve uses this format as the
        // complete base beneath each id.
        d.mask = CFM_ALL | CFM_BACKCOLOR;
        defaultFmt_ = d;
        // Cached fonts were built over the old defaults and would otherwise go on being used.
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

// Changes just the fields named in the mask, and limits lengths to 31680 twips, which is 22
// inches.
void TextEngine::MergePara(ParaSettings* p, const PARAFORMAT& pf) {
    const DWORD m = pf.dwMask;
    if (m & PFM_ALIGNMENT) p->alignment = (pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY) ? pf.wAlignment : PFA_LEFT;
    if (m & PFM_STARTINDENT) p->startIndent = std::clamp<LONG>(pf.dxStartIndent, 0, 31680);
    // A relative indent: 720 with an offset of 360 gives 1080, and with -1000 gives 0, not a
    // negative indent.
    if (m & PFM_OFFSETINDENT) p->startIndent = std::clamp<LONG>(p->startIndent + pf.dxStartIndent, 0, 31680);
    if (m & PFM_RIGHTINDENT) p->rightIndent = std::clamp<LONG>(pf.dxRightIndent, 0, 31680);
    if (m & PFM_OFFSET) p->offset = std::clamp<LONG>(pf.dxOffset, -31680, 31680);
    if (m & PFM_TABSTOPS) {
        // The list is replaced, not extended, so a count of zero with the mask bit set also
        // removes the default stop at 720.
        p->tabs.clear();
        for (int i = 0; i < std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS); ++i) {
            // The position sits in the low 24 bits; the top byte holds alignment and leader, which
            // are dropped here.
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

// Zero from the host means no limit of its own and becomes the largest length allowed, which still
// fits the signed LONG positions.
void TextEngine::ReadMaxLength() {
    DWORD n = 0;
    if (host_->TxGetMaxLength(&n) == S_OK) maxLength_ = n ? std::min<DWORD>(n, 0x7FFFFFFE) : 0x7FFFFFFE;
}

// Whichever value the host fails to supply keeps its last known setting.
void TextEngine::ReadGeometry() {
    RECT inset{};
    if (host_->TxGetViewInset(&inset) == S_OK) inset_ = inset;
    SIZEL extent{};
    if (host_->TxGetExtent(&extent) == S_OK) extent_ = extent;
}

RECT TextEngine::InsetPx() const {
    return RECT{HimetricToPx(inset_.left) + marginLeft_, HimetricToPx(inset_.top), HimetricToPx(inset_.right) + marginRight_,
                HimetricToPx(inset_.bottom)};
}

// Wrapping depends on width alone. Going from 200x100 to 200x50, or moving the rectangle, keeps
// the existing lines.
void TextEngine::SetClient(const RECT& r) {
    if (r.left == client_.left && r.top == client_.top && r.right == client_.right && r.bottom == client_.bottom) return;
    const bool widthChanged = r.right - r.left != client_.right - client_.left;
    client_ = r;
    if (widthChanged) layoutDirty_ = true;
}

// The part of the client rectangle left for text. It may be empty but never inverted: a width of 6
// with insets of 5 and 5 gives left 5 and right 1, and right is then raised to 5.
RECT TextEngine::Area() const {
    const RECT in = InsetPx();
    RECT a{client_.left + in.left, client_.top + in.top, client_.right - in.right, client_.bottom - in.bottom};
    if (a.right < a.left) a.right = a.left;
    if (a.bottom < a.top) a.bottom = a.top;
    return a;
}

// Gives equal formats the same id, so fmt_ needs just 16 bits per character. A format that sets
// nothing is id 0. When the table is full a new format also gets 0, and its text shows in the
// default look.
uint16_t TextEngine::Intern(const CharOverride& o) {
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

// Needed whenever the defaults change or format ids are given out anew. Text widths and line
// layout were measured with these fonts, so they are dropped along with them.
void TextEngine::ClearResolved() {
    for (auto& r : resolved_) {
        if (r && r->font) DeleteObject(r->font);
    }
    resolved_.clear();
    extents_.clear();
    ForgetLayout();
}

// Fills an entry on first use and then returns it from the cache. The reference holds until
// ClearResolved.
const Resolved& TextEngine::Resolve(uint16_t id) {
    if (id >= resolved_.size()) resolved_.resize(fmts_.size());
    if (id >= resolved_.size()) resolved_.resize(id + 1);
    auto& slot = resolved_[id];
    if (!slot) {
        slot = std::make_unique<Resolved>();
        slot->full = defaultFmt_;
        if (id < fmts_.size()) slot->full.Merge(fmts_[id]);
        const CharOverride& f = slot->full;
        LOGFONTW lf{};
        // A negative height asks GDI for the character height without internal leading, which is
        // how point sizes are meant; 200 twips are 10 points.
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
        // The font has to leave the DC again, because GDI must not delete a font that is still
        // selected.
        SelectObject(measureDc_, old);
        slot->ascent = tm.tmAscent;
        // If the metrics cannot be read tm stays zero; a height of 1 keeps a line from having no
        // height.
        slot->height = std::max<LONG>(1, tm.tmHeight);
    }
    return *slot;
}

// The disabled look goes before a colour set on the text. System colours are asked for at each
// call, not cached, so a change on the host's side takes effect at the next drawing.
COLORREF TextEngine::ColorOf(const CharOverride& f) {
    if (disabledLook_) return host_->TxGetSysColor(COLOR_GRAYTEXT);
    return (f.effects & CFE_AUTOCOLOR) ? host_->TxGetSysColor(COLOR_WINDOWTEXT) : f.color;
}

// New text takes a format chosen for the caret if there is one, else that of the character before
// the selection: at position 3 that is fmt_[2]. At position 0 there is none before, so the first
// character's is used.
uint16_t TextEngine::InsertFormat() const {
    if (insertFmtSet_) return insertFmt_;
    const LONG p = SelMin();
    if (p > 0 && p <= Len()) return fmt_[p - 1];
    if (!fmt_.empty()) return fmt_[0];
    return 0;
}

}  // namespace vemo::platform::controls::detail

namespace vemo::platform::controls {

// The cast gives null for null as well as for another implementation of the interface, and both
// yield an empty list.
std::vector<TextRun> TextRunsOf(ITextServices* services) {
    auto* e = dynamic_cast<detail::TextEngine*>(services);
    return e ? e->Runs() : std::vector<TextRun>{};
}

}  // namespace vemo::platform::controls

HRESULT CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk) {
    if (!ppUnk) return E_INVALIDARG;
    *ppUnk = nullptr;
    if (punkOuter) return CLASS_E_NOAGGREGATION;
    if (!pITextHost) return E_INVALIDARG;
    // No AddRef follows: the caller receives the count the engine is constructed with and gives it
    // up through Release.
    auto* engine = new (std::nothrow) vemo::platform::controls::detail::TextEngine(pITextHost);
    if (!engine) return E_OUTOFMEMORY;
    *ppUnk = engine;
    return S_OK;
}
