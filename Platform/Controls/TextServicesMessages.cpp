// The text engine's streams (EM_STREAMIN read into the text), character and paragraph formats
// through messages, text access and the message switch.
#include "Platform/Controls/TextServicesInternal.h"

namespace vemo::platform::controls::detail {

// Turns outside data into the control's text and formats, and answers the window messages sent to
// an edit control. StreamIn and the EM_SETTEXTEX case both build an RtfDocument, pass paragraph
// settings read from RTF to ApplyParaFromDocument, and give the text and runs to InsertDocument,
// which edits through Replace. Text lives in text_, with a parallel index per character in fmt_
// that points into the shared table fmts_. Changes that move text set layoutDirty_, and code here
// that reads lines_ directly calls EnsureLayout first. Message is the entry point that decodes
// parameters and calls the rest.
LRESULT TextEngine::StreamIn(WPARAM flags, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    es->dwError = 0;
    std::string bytes;
    std::vector<BYTE> buf(4096);
    for (;;) {
        LONG got = 0;
        const DWORD err = es->pfnCallback(es->dwCookie, buf.data(), static_cast<LONG>(buf.size()), &got);
        // A callback error ends the reading but not the insertion: whatever arrived before it is
        // still decoded and put into the text, and the caller learns of the error through dwError.
        if (err) {
            es->dwError = err;
            break;
        }
        if (got <= 0) break;
        // The callback reports its own count, so it is held to the buffer's size before that many
        // bytes are read from buf.
        got = std::min<LONG>(got, static_cast<LONG>(buf.size()));
        // The size of bytes never exceeds kMaxStreamBytes, so the subtraction below cannot wrap.
        // The block that crosses the limit is cut to fill it exactly, the rest is not read, and
        // the truncated data is still inserted.
        if (bytes.size() + static_cast<size_t>(got) > kMaxStreamBytes) {
            bytes.append(reinterpret_cast<const char*>(buf.data()), kMaxStreamBytes - bytes.size());
            es->dwError = VEMO_STREAM_E_TOOBIG;
            break;
        }
        bytes.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(got));
    }
    RtfDocument doc;
    const UINT format = flags & 0xFF;
    // The caller's SF_RTF flag is not enough: the bytes must look like RTF too. Otherwise the data
    // falls through to the Unicode or code page branch and is inserted as literal text.
    const bool rtf = (format & SF_RTF) && LooksLikeRtf(bytes);
    if (rtf) {
        doc = ReadRtf(bytes);
        ApplyParaFromDocument(doc.para);
    } else if (format & SF_UNICODE) {
        // Dividing by two drops an odd last byte, so 7 bytes decode as 3 UTF-16 units. The single
        // run with an empty override gives the text no formatting of its own.
        doc.text = NormalizeBreaks(vemo::text::DecodeUtf16LE(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2));
        doc.runs.push_back(RtfRun{doc.text.size(), CharOverride{}});
    } else {
        // With SF_USECODEPAGE the code page number sits in the high word of flags, for example
        // 65001 << 16 for UTF-8; without it the system's ANSI code page is used.
        const UINT cp = (flags & SF_USECODEPAGE) ? static_cast<UINT>(flags >> 16) : CP_ACP;
        doc.text = NormalizeBreaks(vemo::text::ConvertCodePage(bytes, cp));
        doc.runs.push_back(RtfRun{doc.text.size(), CharOverride{}});
    }
    // The last argument makes the length limit apply to RTF input only; plain text streams go in
    // without being cut to maxLength_.
    return InsertDocument(std::move(doc), (flags & SFF_SELECTION) != 0, true, rtf);
}

// Copies only the settings whose mask bit is set into para_, so what the document does not mention
// keeps its present value. These settings belong to the whole control, even when the document is
// inserted at the selection.
void TextEngine::ApplyParaFromDocument(const ParaSettings& p) {
    if (!p.mask) return;
    ParaSettings merged = para_;
    if (p.mask & PFM_ALIGNMENT) merged.alignment = p.alignment;
    // Indents are in twips and are held to 0 through 31680, which is 22 inches at 1440 twips to
    // the inch; a negative indent from the document becomes 0.
    if (p.mask & PFM_STARTINDENT) merged.startIndent = std::clamp<LONG>(p.startIndent, 0, 31680);
    if (p.mask & PFM_RIGHTINDENT) merged.rightIndent = std::clamp<LONG>(p.rightIndent, 0, 31680);
    if (p.mask & PFM_SPACEBEFORE) merged.spaceBefore = p.spaceBefore;
    if (p.mask & PFM_SPACEAFTER) merged.spaceAfter = p.spaceAfter;
    // Rule and amount travel together, because the amount can only be read in the light of its
    // rule.
    if (p.mask & PFM_LINESPACING) {
        merged.lineSpacingRule = p.lineSpacingRule;
        merged.lineSpacing = p.lineSpacing;
    }
    // An empty tab list leaves the current tabs in place, even with the mask bit set.
    if ((p.mask & PFM_TABSTOPS) && !p.tabs.empty()) merged.tabs = p.tabs;
    para_ = merged;
    ForgetLayout();
    layoutDirty_ = true;
}

// Replaces the selection, or the whole text when selection is false, with the document, and
// returns what Replace returns. A whole replacement counts as a fresh load: scrolling goes back to
// the origin, the caret to 0 and the modified flag is cleared.
LRESULT TextEngine::InsertDocument(RtfDocument doc, bool selection, bool notify, bool limit) {
    std::wstring text = JoinSurrogates(doc.text);
    if (text.size() != doc.text.size()) {  // surrogates were joined: formats by run of the joined text
        // Run lengths were counted before joining and no longer fit the shorter text. One run over
        // all of it takes the first run's format, so later runs lose theirs in this case.
        doc.runs = {RtfRun{text.size(), doc.runs.empty() ? CharOverride{} : doc.runs.front().format}};
    }
    std::vector<uint16_t> fmts;
    fmts.reserve(text.size());
    // Expands the runs to one interned index per character: runs of 3 and 2 characters become five
    // entries, the first three alike.
    for (const RtfRun& r : doc.runs) fmts.insert(fmts.end(), r.length, Intern(r.format));
    // Forces one entry per character whatever the runs add up to: a shortfall is padded with index
    // 0 and an excess is cut off.
    fmts.resize(text.size(), 0);
    // An RTF document ends in a paragraph mark of its own that the text does not keep.
    if (!selection && !text.empty() && text.back() == L'\r') {
        text.pop_back();
        fmts.pop_back();
    }
    const LONG from = selection ? SelMin() : 0, to = selection ? SelMax() : Len();
    // Room is what the limit leaves once the replaced range is gone. With a limit of 10, a length
    // of 8 and 3 characters selected, it is 10 - (8 - 3) = 5. It turns negative when the text
    // already exceeds the limit, hence the signed 64-bit arithmetic and the floor of 0 below.
    const long long room = static_cast<long long>(maxLength_) - (Len() - (to - from));
    if (limit && static_cast<long long>(text.size()) > room) {
        const size_t keep = static_cast<size_t>(std::max<long long>(0, room));
        text.resize(keep);
        // Text and indexes are cut to the same length, since Replace receives them as a pair.
        fmts.resize(keep);
        host_->TxNotify(EN_MAXTEXT, nullptr);
    }
    if (!selection) scrollX_ = scrollY_ = 0;
    const LONG n = Replace(from, to, std::move(text), &fmts, EditKind::Other, selection, false, false);
    if (!selection) {
        // This comes after Replace, so that a newly loaded text ends up unmodified whatever the
        // edit did to the flag.
        modified_ = false;
        Select(0, 0);
    }
    if (notify) Changed();
    return n;
}

// Merges the fields chosen by the mask into the whole text, the selection or the control's default
// format, depending on scf. Returns 0 for a null pointer or an unknown structure size and 1
// otherwise.
LRESULT TextEngine::SetCharFormat(WPARAM scf, const CHARFORMATW* cf) {
    if (!cf || !ValidCharFormatSize(cf->cbSize)) return 0;
    const CharOverride o = FromCharFormat(*cf);
    if (scf & SCF_ALL) {
        // Maps each old index to its merged one, so a format is merged and interned once however
        // many characters use it. Indexes 3, 3, 5 need two merges.
        std::map<uint16_t, uint16_t> map;
        for (uint16_t& f : fmt_) {
            auto it = map.find(f);
            if (it == map.end()) {
                // The entry is copied before merging because every character with this index
                // shares it; changing it in place would also alter text outside the range.
                CharOverride m = fmts_[f];
                m.Merge(o);
                it = map.emplace(f, Intern(m)).first;
            }
            f = it->second;
        }
        CharOverride m = fmts_[InsertFormatForEmpty()];
        m.Merge(o);
        insertFmt_ = Intern(m);
        // The insert format is marked as explicitly set only while there is no text; otherwise the
        // mark is cleared, which drops a format chosen earlier at the caret.
        insertFmtSet_ = text_.empty();
    } else if (scf & SCF_SELECTION) {
        LONG a = SelMin(), b = SelMax();
        // An empty selection with SCF_WORD widens to the word at the caret. If that range is empty
        // too, the format is only remembered for the next insertion.
        if (a == b && (scf & SCF_WORD)) std::tie(a, b) = WordAt(a);
        if (a == b) {
            CharOverride m = fmts_[InsertFormat()];
            m.Merge(o);
            insertFmt_ = Intern(m);
            insertFmtSet_ = true;
            // Nothing visible has changed at this point, so the text is neither laid out again nor
            // marked as modified.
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
        // Resolved formats are built on the default, so the cached ones must be thrown away when
        // it changes.
        defaultFmt_.Merge(o);
        ClearResolved();
    }
    layoutDirty_ = true;
    modified_ = true;
    Repaint();
    UpdateCaret();
    return 1;
}

// Reports the default format, or with SCF_SELECTION the first selected character's values. The
// mask, also the return value, keeps a bit only where the whole selection agrees. If the first
// character is bold and the second is not, dwEffects still says bold but CFM_BOLD is missing from
// the mask.
LRESULT TextEngine::GetCharFormat(WPARAM scf, CHARFORMATW* cf) {
    if (!cf || !ValidCharFormatSize(cf->cbSize)) return 0;
    CharOverride f = defaultFmt_;
    DWORD mask = CFM_ALL | (IsCharFormat2(cf->cbSize) ? CFM_BACKCOLOR : 0);
    if (scf & SCF_SELECTION) {
        const LONG a = SelMin(), b = SelMax();
        // With nothing selected, the format reported is the one that typed text would take.
        const uint16_t first = a < b ? fmt_[a] : InsertFormat();
        f = Resolve(first).full;
        for (LONG i = a + 1; i < b; ++i) {
            // Equal indexes mean equal formats, so long runs like the first character cost just
            // this comparison.
            if (fmt_[i] == first) continue;
            const CharOverride& g = Resolve(fmt_[i]).full;
            const DWORD effectBits[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_PROTECTED, CFM_LINK};
            // The CFM_ bits listed have the same values as their CFE_ counterparts, so one
            // constant serves to test the effect and to clear the mask.
            for (DWORD e : effectBits)
                if ((f.effects & e) != (g.effects & e)) mask &= ~e;
            if (f.heightTwips != g.heightTwips) mask &= ~CFM_SIZE;
            // An automatic colour and an explicit one differ even if the stored colour values are
            // equal, so both parts are compared.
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
    // Zeroing the whole array first guarantees the terminator, as at most LF_FACESIZE - 1
    // characters of the name are copied.
    std::fill(std::begin(cf->szFaceName), std::end(cf->szFaceName), 0);
    std::copy_n(f.face.data(), std::min<size_t>(f.face.size(), LF_FACESIZE - 1), cf->szFaceName);
    // The longer structure's fields are written only when cbSize says the caller allocated them;
    // otherwise the writes would land past the end of its memory.
    if (IsCharFormat2(cb)) {
        CHARFORMAT2W& c2 = reinterpret_cast<CHARFORMAT2W&>(*cf);
        c2.wWeight = (f.effects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
        c2.crBackColor = f.backColor;
    }
    return static_cast<LRESULT>(mask);
}

// Fills the caller's structure from para_, except for the alignment, which is that of the
// paragraph where the selection starts. Later selected paragraphs are not compared with it, so the
// mask does not show mixed alignment.
LRESULT TextEngine::GetParaFormat(PARAFORMAT* pf) {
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
    // Spacing exists only in PARAFORMAT2, so these fields and their mask bits depend on the size
    // the caller gave.
    if (cb == sizeof(PARAFORMAT2)) {
        PARAFORMAT2& p2 = reinterpret_cast<PARAFORMAT2&>(*pf);
        p2.dySpaceBefore = para_.spaceBefore;
        p2.dySpaceAfter = para_.spaceAfter;
        p2.bLineSpacingRule = para_.lineSpacingRule;
        p2.dyLineSpacing = para_.lineSpacing;
    }
    return static_cast<LRESULT>(pf->dwMask);
}

// Copies s into a buffer of room characters, terminator included, and returns the count without
// it. "hello" with a room of 4 gives "hel" and a result of 3. A null buffer or a room of 0 is left
// untouched and yields 0.
LRESULT TextEngine::CopyOut(const std::wstring& s, LPWSTR out, size_t room) {
    if (!out || room == 0) return 0;
    const size_t n = std::min(s.size(), room - 1);
    std::copy_n(s.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// Gives the position of a line's first character. A negative number means the caret's line, and a
// number past the last line gives -1: with 3 lines, 0 to 2 are valid.
LONG TextEngine::LineIndexOfLine(LONG line) {
    EnsureLayout();
    if (line < 0) return lines_[LineOf(caret_)].start;
    if (static_cast<size_t>(line) >= lines_.size()) return -1;
    return lines_[line].start;
}

// Returns S_OK for a message handled here and S_FALSE for one left to the host. The message's own
// result goes into *r; many cases, such as EM_EXGETSEL, do not write it, so the caller must set it
// beforehand.
HRESULT TextEngine::Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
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
            // The caret is brought up to date first, and the message is still reported as
            // unhandled.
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
            // The largest offset puts the end of the content at the bottom of the area: 500 high
            // in a 200 page gives 300. Content shorter than a page cannot scroll.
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
                // Other codes, such as SB_ENDSCROLL, count as handled but move nothing.
                default: return S_OK;
            }
            y = std::clamp(y, 0, maxY);
            if (y != scrollY_) {
                scrollY_ = y;
                Repaint();
                // The host's caret does not move with the repainted text, so it has to be placed
                // again after scrolling.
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
                // Blinking needs focus and an empty selection; with a range selected, the tick is
                // consumed without touching the caret.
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
            // The new size comes from the host, not from the message's parameters, and the old
            // client rectangle stays if the host cannot supply one.
            if (host_->TxGetClientRect(&c) == S_OK) SetClient(c);
            layoutDirty_ = true;
            Repaint();
            UpdateCaret();
            return S_OK;
        }
        case WM_ENABLE:
            disabledLook_ = wp == 0;
            // The cached formats were resolved for the previous enabled state and have to be
            // worked out again.
            ClearResolved();
            Repaint();
            return S_OK;

        // Text.
        case WM_SETTEXT:
            // A null pointer is accepted and empties the control.
            SetWholeText(lp ? std::wstring_view(reinterpret_cast<LPCWSTR>(lp)) : std::wstring_view());
            Changed();
            *r = TRUE;
            return S_OK;
        case WM_GETTEXT:
            *r = CopyOut(WithCrLf(text_), reinterpret_cast<LPWSTR>(lp), static_cast<size_t>(wp));
            return S_OK;
        // Each paragraph break is a single CR in text_ but goes out as CR LF, so every CR counts
        // twice: "a", CR, "b" gives 3 + 1 = 4.
        case WM_GETTEXTLENGTH:
            *r = static_cast<LRESULT>(text_.size() + std::count(text_.begin(), text_.end(), L'\r'));
            return S_OK;
        case EM_GETTEXTLENGTHEX: {
            const GETTEXTLENGTHEX* g = reinterpret_cast<const GETTEXTLENGTHEX*>(wp);
            const bool crlf = g && (g->flags & GTL_USECRLF);
            const size_t crs = crlf ? std::count(text_.begin(), text_.end(), L'\r') : 0;
            if (g && (g->flags & GTL_NUMBYTES)) {
                const std::wstring t = crlf ? WithCrLf(text_) : text_;
                // Code page 1200 is UTF-16, at two bytes a unit. Units are counted rather than
                // characters because a joined surrogate pair is one character in text_ but two
                // units outside.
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
            // A negative cpMax stands for the end of the text.
            const LONG limit = tr->chrg.cpMax < 0 ? Len() : tr->chrg.cpMax;
            const LONG b = std::clamp<LONG>(limit, a, Len());
            // The buffer is taken to hold the range the caller asked for plus a terminator: 2 to 5
            // gives a room of 4. CopyOut cannot write more than that.
            const size_t room = static_cast<size_t>(std::max<LONG>(0, limit - tr->chrg.cpMin)) + 1;
            *r = CopyOut(text_.substr(a, b - a), tr->lpstrText, room);
            return S_OK;
        }
        case EM_GETSELTEXT: {
            // The message carries no buffer size, so the caller must provide room for the whole
            // selection and a terminator.
            const std::wstring s = text_.substr(SelMin(), SelMax() - SelMin());
            *r = CopyOut(s, reinterpret_cast<LPWSTR>(lp), s.size() + 1);
            return S_OK;
        }
        case EM_SETTEXTEX: {
            const SETTEXTEX* st = reinterpret_cast<const SETTEXTEX*>(wp);
            std::wstring text;
            std::string bytes;
            // The code page decides how lp is read: as a narrow string, unless the page is 1200 or
            // -1 or there is no SETTEXTEX, when it is a wide one.
            if (lp && st && st->codepage != 1200 && st->codepage != static_cast<UINT>(-1)) {
                bytes = reinterpret_cast<const char*>(lp);
                text = vemo::text::ConvertCodePage(bytes, st->codepage);
            } else if (lp) {
                text = reinterpret_cast<LPCWSTR>(lp);
                // RTF handed over as wide text is turned back into bytes, because ReadRtf and
                // LooksLikeRtf work on bytes.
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
            // Closing the typing group keeps this replacement from being joined with the typing
            // before it.
            groupOpen_ = false;
            Replace(SelMin(), SelMax(), t, nullptr, wp ? EditKind::Other : EditKind::None, wp != 0, true, true);
            // wp tells whether the edit can be undone. If not, the recorded steps would describe a
            // text that no longer exists, so both histories are emptied.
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
            // The two pointers receive full 32-bit positions, while the packed result has 16 bits
            // for each and stops at 65535: a selection ending at 70000 is exact only through the
            // pointer.
            if (wp) *reinterpret_cast<DWORD*>(wp) = static_cast<DWORD>(SelMin());
            if (lp) *reinterpret_cast<DWORD*>(lp) = static_cast<DWORD>(SelMax());
            *r = static_cast<LRESULT>(MAKELONG(std::min<LONG>(SelMin(), 0xFFFF), std::min<LONG>(SelMax(), 0xFFFF)));
            return S_OK;
        case EM_SETSEL: {
            const LONG a = static_cast<LONG>(wp), b = static_cast<LONG>(lp);
            groupOpen_ = false;
            // A start of -1 collapses the selection to the caret; an end of -1 extends it to the
            // end of the text, so 0 and -1 select everything. Other negative values are taken as 0
            // for the start and the text's length for the end.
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
            // Bringing the caret into view may scroll the text, so its screen position is
            // refreshed afterwards.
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
            // wp is a character position, not a line number. The result is the length of the line
            // containing it.
            const LONG cp = static_cast<LONG>(wp);
            if (cp < 0) {
                // For -1 with a selection, the result counts the unselected characters on the
                // lines it touches. On one line from 0 to 10 with 3 to 7 selected, that is 3 + 3 =
                // 6.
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
            // The position arrives in wp for the older message and in lp for the extended one. A
            // negative position means the selection's start, and one past the end is taken as the
            // end.
            const LONG cp = static_cast<LONG>(msg == EM_LINEFROMCHAR ? static_cast<LONG>(wp) : static_cast<LONG>(lp));
            *r = static_cast<LRESULT>(LineOf(cp < 0 ? SelMin() : std::min(cp, Len())));
            return S_OK;
        }
        case EM_GETLINE: {
            // The buffer's first character holds its size; the line is copied without a NUL.
            LPWSTR buf = reinterpret_cast<LPWSTR>(lp);
            EnsureLayout();
            if (!buf || wp >= lines_.size()) return *r = 0, S_OK;
            // The size has to be read before the copy, which overwrites the first character.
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
            // The previous mask goes into *r first, as callers use it to restore the mask later.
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
            // Masking changes which glyphs stand for the text, so the present layout cannot be
            // kept. A wp of 0 turns masking off.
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
                // An unknown operation leaves the options as they are; the result still reports
                // them.
                default: break;
            }
            // Only three options have a bit here, and the others are dropped. ECO_NOHIDESEL is the
            // inverse of TXTBIT_HIDESELECTION, so options of 0 switch selection hiding on. Reading
            // back through Options shows the caller what was kept.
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
            // The previous colour is put into *r before these fields change. lp is stored even
            // when the system colour is chosen, but is not used while that setting lasts.
            useSysBackground_ = wp != 0;
            background_ = static_cast<COLORREF>(lp);
            Repaint();
            return S_OK;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit, 0x7FFFFFFE, which still fits a signed 32-bit
            // position. Text already longer than a new limit is not cut.
            maxLength_ = wp ? std::min<DWORD>(static_cast<DWORD>(wp), 0x7FFFFFFE) : 0x7FFFFFFE;
            return S_OK;
        case EM_EXLIMITTEXT:
            // Unlike EM_LIMITTEXT, zero or a negative value here goes back to the default limit.
            maxLength_ = lp > 0 ? std::min<DWORD>(static_cast<DWORD>(lp), 0x7FFFFFFE) : kDefaultRichLimit;
            return S_OK;
        case EM_GETLIMITTEXT:
            *r = static_cast<LRESULT>(maxLength_);
            return S_OK;
        case EM_SETMARGINS:
            // The low word is the left margin and the high word the right one, each applied only
            // if its flag is set. EC_USEFONTINFO gives 0, and values are capped at 1000.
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
            // In a multiline control alignment belongs to single paragraphs, so it is split off
            // from the settings stored for the whole control. A single-line control merges
            // everything into para_.
            if ((pf->dwMask & PFM_ALIGNMENT) && Multiline()) {
                // The selected paragraphs' alignment; the rest of the format is the control's.
                SetParaAlignment((pf->wAlignment >= PFA_LEFT && pf->wAlignment <= PFA_JUSTIFY) ? pf->wAlignment
                                                                                              : PFA_LEFT);
                PARAFORMAT2 rest{};
                // Only the bytes the caller declared are copied, and the rest stays zero, so
                // either structure size works. Clearing the alignment bit then keeps MergePara
                // from changing the control's own alignment.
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
            // A null or invalid handle changes nothing, yet the message still counts as handled.
            if (f && GetObjectW(f, sizeof lf, &lf) == sizeof lf) {
                CharOverride o;
                o.mask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
                o.face = lf.lfFaceName;
                // A negative lfHeight gives the character height and a positive one the cell
                // height; both are used by their absolute value, and 0 becomes 12 pixels.
                const LONG h = lf.lfHeight == 0 ? 12 : std::abs(lf.lfHeight);
                // Converts pixels to twips: at 96 dpi, a height of -16 gives 16 * 1440 / 96 = 240
                // twips, or 12 points.
                o.heightTwips = h * 1440 / kDpi;
                o.effects = (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                            (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
                o.charset = lf.lfCharSet;
                defaultFmt_.Merge(o);
                ClearResolved();
                // The handle is kept only to answer WM_GETFONT and is not deleted here; the font's
                // properties were already copied into defaultFmt_.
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

// Translates the host bits in bits_ into ECO_ flags, the reverse of the mapping in EM_SETOPTIONS.
// Selection hiding is inverted here too: a clear TXTBIT_HIDESELECTION reads as ECO_NOHIDESEL.
DWORD TextEngine::Options() const {
    return ((bits_ & TXTBIT_READONLY) ? ECO_READONLY : 0) | ((bits_ & TXTBIT_AUTOWORDSEL) ? ECO_AUTOWORDSELECTION : 0) |
           ((bits_ & TXTBIT_HIDESELECTION) ? 0 : ECO_NOHIDESEL);
}

}  // namespace vemo::platform::controls::detail
