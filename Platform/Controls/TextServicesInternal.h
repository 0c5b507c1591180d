#pragma once
// Inside the controls library (not a public header): the text engine behind ITextServices.
//
// TextEngine holds text with per-character formats (ids into a table of interned overrides),
// the selection, undo and redo, and lays the text out in lines drawn through GDI; it answers
// the EM_ messages and the input messages a host forwards. Its parts: TextServices.cpp the
// COM faces, the host's settings and the formats; TextServicesLayout.cpp layout, painting,
// the caret and scrolling; TextServicesEditing.cpp the selection, editing, keys and mouse;
// TextServicesMessages.cpp streams, formats through messages, text access and the message
// switch. One engine is used by one thread, its host's.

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

namespace vemo::platform::controls::detail {

constexpr int kDpi = 96;
constexpr LONG kDefaultRichLimit = 64000;  // EM_EXLIMITTEXT 0
constexpr size_t kMaxUndo = 100;
constexpr int kMeasureChunk = 16;  // characters measured at once at most (extents cost the square of the length)

inline LONG TwipsToPx(LONG twips) { return static_cast<LONG>((static_cast<long long>(twips) * kDpi + (twips >= 0 ? 720 : -720)) / 1440); }
inline LONG HimetricToPx(LONG v) { return static_cast<LONG>(static_cast<long long>(v) * kDpi / 2540); }

bool IsCjk(wchar_t c);
inline bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0; }
inline bool IsWordChar(wchar_t c) { return !IsSpace(c) && c != L'\r' && (std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c > 0x7F) && !IsCjk(c); }

// The class of a character for word moves and double clicks: a CJK character stands alone.
int WordClass(wchar_t c);

// "\r\n", "\n" and "\r" become "\r".
std::wstring NormalizeBreaks(std::wstring_view s);

std::wstring WithCrLf(std::wstring_view s);

// UTF-16 surrogate pairs (as some senders hand them) joined; lone halves become U+FFFD.
std::wstring JoinSurrogates(std::wstring_view s);

CharOverride FromCharFormat(const CHARFORMATW& cf);

bool ValidCharFormatSize(UINT cb);
inline bool IsCharFormat2(UINT cb) { return cb == sizeof(CHARFORMAT2W) || cb == 116; }
inline bool ValidParaFormatSize(UINT cb) { return cb == sizeof(PARAFORMAT) || cb == sizeof(PARAFORMAT2); }

std::wstring FormatKey(const CharOverride& o);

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
    explicit TextEngine(ITextHost* host);
    ~TextEngine() override;

    // ---- IUnknown ---------------------------------------------------------------------------
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    // ---- ITextServices ------------------------------------------------------------------------
    HRESULT TxSendMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
    HRESULT TxDraw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC hdc, HDC, LPCRECTL bounds, LPCRECTL, LPRECT update,
                   BOOL(CALLBACK*)(DWORD), DWORD, LONG) override;
    HRESULT TxGetHScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) override;
    HRESULT TxGetVScroll(LONG* mn, LONG* mx, LONG* pos, LONG* page, BOOL* enabled) override;
    HRESULT OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y) override;
    HRESULT TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT client, INT x, INT y,
                            DWORD* hit) override;
    HRESULT OnTxInPlaceActivate(LPCRECT client) override;
    HRESULT OnTxInPlaceDeactivate() override;
    HRESULT OnTxUIActivate() override { return S_OK; }
    HRESULT OnTxUIDeactivate() override { return S_OK; }

    HRESULT TxGetText(BSTR* out) override;
    HRESULT TxSetText(LPCWSTR text) override;
    HRESULT TxGetCurTargetX(LONG* x) override;
    HRESULT TxGetBaseLinePos(LONG* y) override;
    HRESULT TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD, const SIZEL*, LONG* width, LONG* height) override;
    HRESULT TxGetDropTarget(IDropTarget** target) override;
    HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) override;
    HRESULT TxGetCachedSize(DWORD* w, DWORD* h) override;

    // ---- For the layer --------------------------------------------------------------------------
    std::vector<TextRun> Runs();

private:
    // ---- Host settings -------------------------------------------------------------------------
    void ReadHostFormats(bool chars, bool paras);
    static void MergePara(ParaSettings* p, const PARAFORMAT& pf);
    void ReadMaxLength();
    void ReadGeometry();
    RECT InsetPx() const;
    void SetClient(const RECT& r);
    RECT Area() const;
    bool Multiline() const { return (bits_ & TXTBIT_MULTILINE) != 0; }
    bool ReadOnly() const { return (bits_ & TXTBIT_READONLY) != 0; }
    bool Password() const { return (bits_ & TXTBIT_USEPASSWORD) != 0; }
    bool WrapsWords() const { return Multiline() && (bits_ & TXTBIT_WORDWRAP); }
    LONG Len() const { return static_cast<LONG>(text_.size()); }
    LONG SelMin() const { return std::min(anchor_, caret_); }
    LONG SelMax() const { return std::max(anchor_, caret_); }

    // ---- Formats --------------------------------------------------------------------------------
    uint16_t Intern(const CharOverride& o);
    void ClearResolved();
    const Resolved& Resolve(uint16_t id);
    COLORREF ColorOf(const CharOverride& f);

    // The format a character typed at the caret gets.
    uint16_t InsertFormat() const;

    // ---- Layout ---------------------------------------------------------------------------------
    void EnsureLayout();
    int LineHeightOf(int natural) const;

    // The next tab stop after x (pixels from the line's left).
    int NextTab(int x) const;

    // What a character shows as.
    wchar_t Shown(wchar_t c) const;
    std::vector<Line> LayOut(int wrapWidth, int* widthOut, int* heightOut, bool own);

    // Forgets the laid-out paragraphs (fonts, paragraph format or display changed).
    void ForgetLayout();

    // The extent after each character of a word in a font (key: the format id, then the
    // characters as shown), measured once.
    const std::vector<int>& Extents(const std::wstring& key, HFONT font);
    uint16_t InsertFormatForEmpty() const { return insertFmtSet_ ? insertFmt_ : 0; }

    size_t LineOf(LONG cp);
    int AlignOffset(const Line& l) const;

    // Paragraphs keep their own alignment (0: the control's); a new paragraph takes that of
    // the one it was split from.
    WORD AlignmentOf(int para) const;
    int ParaIndexOf(LONG cp) const;
    void SetParaAlignment(WORD alignment);
    // Before text [from, to) becomes `ins`: the alignments follow their paragraphs.
    void ShiftParaAlignments(LONG from, LONG to, const std::wstring& ins);

    // Client coordinates of a position's top left.
    POINT PointOf(LONG cp);
    LONG PosFromPoint(int x, int y);

    // ---- Painting -------------------------------------------------------------------------------
    void Repaint();
    void Draw(HDC dc, const RECT* update);

    // ---- Caret and scrolling ----------------------------------------------------------------
    void UpdateCaret();
    void ShowCaretAs(bool shown);

    // Scrolls so that the caret is inside the text area.
    void EnsureVisible();
    void TakeFocus();
    void LoseFocus();

    // ---- Selection ----------------------------------------------------------------------------
    void ClampSelection();
    void Select(LONG anchor, LONG caret, bool keepColumn = false);
    void SelectionChanged();
    LONG WordStart(LONG p) const;
    LONG WordEnd(LONG p) const;

    // The word around a position (a double click).
    std::pair<LONG, LONG> WordAt(LONG p) const;

    // ---- Editing ---------------------------------------------------------------------------------
    // Replaces [from, to) with the text; user edits notify EN_CHANGE. Returns the characters
    // inserted (after the length limit).
    LONG Replace(LONG from, LONG to, std::wstring ins, const std::vector<uint16_t>* fmts, EditKind kind, bool undoable,
                 bool notify, bool limit);
    void Changed();
    void Record(UndoStep s);
    bool Undo();
    bool Redo();
    void ApplyStep(LONG pos, LONG count, const std::wstring& ins, const std::vector<uint16_t>& fmts);
    void SetWholeText(std::wstring_view text);

    // A character typed (WM_CHAR, WM_IME_CHAR).
    bool Type(uint32_t ch);
    void DeleteBack(bool word);
    void DeleteForward(bool word);
    bool Copy();
    void Cut();
    void Paste();
    void Clear();

    // ---- Keys ------------------------------------------------------------------------------------
    bool Key(UINT vk);
    LONG LineStartOf(LONG cp);
    LONG LineEndOf(LONG cp);

    // ---- Mouse ---------------------------------------------------------------------------------
    void MouseDown(int x, int y, bool shift, bool dbl);
    void MouseMove(int x, int y);
    void DragTo(int x, int y);
    void EndDrag();

    // A drag-scroll tick: the mouse held outside the text moves the selection toward it.
    void DragTick();

    // ---- Streams -----------------------------------------------------------------------------------
    LRESULT StreamIn(WPARAM flags, EDITSTREAM* es);
    void ApplyParaFromDocument(const ParaSettings& p);

    // Puts a read document in place of the selection or of everything; one EN_CHANGE. With
    // `limit` (an RTF stream) the text is held to the maximum length as typed text is.
    LRESULT InsertDocument(RtfDocument doc, bool selection, bool notify, bool limit = false);

    // ---- Character formats through messages ----------------------------------------------------
    LRESULT SetCharFormat(WPARAM scf, const CHARFORMATW* cf);
    LRESULT GetCharFormat(WPARAM scf, CHARFORMATW* cf);
    LRESULT GetParaFormat(PARAFORMAT* pf);

    // ---- Text access --------------------------------------------------------------------------
    // Copies at most room characters and a NUL; returns the characters copied.
    static LRESULT CopyOut(const std::wstring& s, LPWSTR out, size_t room);
    LONG LineIndexOfLine(LONG line);

    // ---- The message switch ----------------------------------------------------------------------
    HRESULT Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* r);
    DWORD Options() const;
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
    friend std::vector<TextRun> controls::TextRunsOf(ITextServices* services);
};

}  // namespace vemo::platform::controls::detail
