// The rich text control's mark-up reader: the text to a flat list of runs.

#include <cwchar>
#include <cwctype>

#include "Code/PaneWorks/CtrlRichText.h"
#include "Code/PaneWorks/ResMgr.h"

namespace Oru {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring Trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b])) ++b;
    while (e > b && IsSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

bool StartsWith(const std::wstring& s, const wchar_t* prefix) { return s.rfind(prefix, 0) == 0; }

// Leading white space and a sign allowed, reading stops at the first other character.
int ReadInt(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
    long long v = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') {
        v = v * 10 + (s[i++] - L'0');
        if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -v : v);
}

struct Entity {
    const wchar_t* name;
    wchar_t ch;
};
constexpr Entity kEntities[] = {{L"quot", L'\''}, {L"lt", L'<'}, {L"gt", L'>'},
                                {L"amp", L'&'},   {L"lsb", L'['}, {L"rsb", L']'}};

// Entities replaced as passes from the start of the text would: a pass finds the first "&"
// and the first ";" after it and replaces what lies between (an "&amp;" made "&" starts the
// next entity). Text before the first "&" never changes again, so one walk from left to
// right gives the same result in linear time.
std::wstring ReplaceEntities(const std::wstring& text) {
    if (text.find(L'&') == std::wstring::npos) return text;
    std::wstring out;
    out.reserve(text.size());
    size_t at = 0;
    bool carried = false;  // out ends in an "&" made by "&amp;", the start of the next entity
    for (;;) {
        size_t amp;
        if (carried) {
            amp = at;  // the carried "&" stands just before text[at]
        } else {
            amp = text.find(L'&', at);
            if (amp == std::wstring::npos) break;
            out.append(text, at, amp - at);
            at = amp + 1;
        }
        const size_t semi = text.find(L';', at);
        if (semi == std::wstring::npos) {
            if (!carried) out += L'&';
            carried = false;
            break;
        }
        if (carried) out.pop_back();
        carried = false;
        const size_t length = semi - at;
        wchar_t replacement = 0;
        if (length <= 4) {
            std::wstring name = Lower(text.substr(at, length));
            for (const Entity& e : kEntities)
                if (name == e.name) replacement = e.ch;
        }
        at = semi + 1;
        if (replacement) {
            out += replacement;
            carried = replacement == L'&';
        }
    }
    if (at < text.size()) out.append(text, at, std::wstring::npos);
    return out;
}

}  // namespace

void ParseTagAttributes(const std::wstring& text, std::vector<std::wstring>& names, std::vector<std::wstring>& values) {
    size_t at = 0;  // the rest of the text starts here
    while (at < text.size()) {
        const size_t eq = text.find(L'=', at);
        if (eq == std::wstring::npos) break;
        const std::wstring name = Trim(text.substr(at, eq - at));
        at = eq + 1;
        while (at < text.size() && text[at] == L' ') ++at;
        std::wstring value;
        if (at < text.size() && text[at] == L'"') {
            const size_t close = text.find(L'"', at + 1);
            if (close != std::wstring::npos) {
                value = text.substr(at + 1, close - at - 1);
                at = close + 1;
            }
        } else {
            const size_t space = text.find(L' ', at);
            if (space != std::wstring::npos) {
                value = text.substr(at, space - at);
                at = space + 1;
            } else {
                value = text.substr(at);
                at = text.size();
            }
        }
        names.push_back(name);
        values.push_back(value);
    }
}

struct CCtrlRichText::ParseState {
    AtomList* runs = nullptr;
    SRichFont font;
    std::deque<std::shared_ptr<SRichFont>> stack;
    int align = 0;
    std::wstring link;
    bool lineBreak = false;
};

void CCtrlRichText::SRichAtom::PoolReset() {
    ascent = align = line = state = 0;
    text.clear();
    link.clear();
    fontState.font.ResetLogFont();
}

void CCtrlRichText::AddRun(ParseState& st, const std::wstring& text) {
    if (text.empty()) return;
    auto atom = CUIObjPool<SRichAtom>::Create();
    atom->text = ReplaceEntities(text);
    atom->fontState.font = st.font.font;
    atom->fontState.color = st.font.color;
    atom->align = st.align;
    atom->link = st.link;
    st.runs->push_back(std::move(atom));
}

void CCtrlRichText::HandleTag(ParseState& st, const std::wstring& rawTag, bool lineStart) {
    const std::wstring tag = Trim(rawTag);
    const std::wstring low = Lower(tag);
    LOGFONTW lf = st.font.font.GetLogFont();
    const int fontId = st.font.font.GetID();
    auto setFont = [&] { st.font.font.SetLogFont(lf, fontId); };
    auto push = [&] {
        auto saved = CUIObjPool<SRichFont>::Create();
        saved->font = st.font.font;
        saved->color = st.font.color;
        st.stack.push_back(std::move(saved));
    };
    auto pop = [&] {
        if (st.stack.empty()) return;
        st.font.font = st.stack.back()->font;
        st.font.color = st.stack.back()->color;
        st.stack.pop_back();
    };
    auto attributes = [&](size_t from, std::vector<std::wstring>& names, std::vector<std::wstring>& values) {
        if (tag.size() > from) ParseTagAttributes(tag.substr(from), names, values);
    };

    if (low == L"b" || low == L"strong") {
        lf.lfWeight = 700, setFont();
    } else if (low == L"/b" || low == L"/strong") {
        lf.lfWeight = 400, setFont();
    } else if (low == L"i" || low == L"em") {
        lf.lfItalic = 1, setFont();
    } else if (low == L"/i" || low == L"/em") {
        lf.lfItalic = 0, setFont();
    } else if (low == L"u") {
        lf.lfUnderline = 1, setFont();
    } else if (low == L"/u") {
        lf.lfUnderline = 0, setFont();
    } else if (low == L"br") {
        st.lineBreak = true;
    } else if (StartsWith(low, L"p")) {
        if (!lineStart) st.lineBreak = true;
        if (tag.size() > 1) {
            std::vector<std::wstring> names, values;
            attributes(2, names, values);
            for (size_t i = 0; i < names.size(); ++i) {
                if (Lower(names[i]) != L"align") continue;
                const std::wstring v = Lower(values[i]);
                if (v == L"left") st.align = 0;
                else if (v == L"center") st.align = 1;
                else if (v == L"right") st.align = 2;
            }
        }
    } else if (low == L"/p" || low == L"/center") {
        if (!lineStart) st.lineBreak = true;
        st.align = m_defaultAlign;
    } else if (low == L"center") {
        if (!lineStart) st.lineBreak = true;
        st.align = 1;
    } else if (StartsWith(low, L"a")) {
        push();
        if (tag.size() > 1) {
            std::vector<std::wstring> names, values;
            attributes(2, names, values);
            for (size_t i = 0; i < names.size(); ++i)
                if (Lower(names[i]) == L"href") st.link = values[i];
            lf.lfUnderline = 1, setFont();
            st.font.color.SetColorRef(RGB(0, 0, 255));
        }
    } else if (StartsWith(low, L"/a")) {
        st.link.clear();
        pop();
    } else if (StartsWith(low, L"font")) {
        push();
        std::vector<std::wstring> names, values;
        attributes(4, names, values);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring name = Lower(names[i]);
            const std::wstring& v = values[i];
            if (v.empty()) continue;
            if (name == L"id") {
                if (v[0] != L'@' || !m_mgr) continue;
                if (auto res = m_mgr->GetFontRes(ReadInt(v.substr(1)))) st.font.font = *res;
            } else if (name == L"value") {
                st.font.font.Parse(-1, v.c_str());
            } else if (name == L"face") {
                LOGFONTW f = st.font.font.GetLogFont();
                SetFaceName(f, v.c_str());
                st.font.font.SetLogFont(f, st.font.font.GetID());
            } else if (name == L"height") {
                LOGFONTW f = st.font.font.GetLogFont();
                f.lfHeight = -ReadInt(v);
                st.font.font.SetLogFont(f, st.font.font.GetID());
            } else if (name == L"color") {
                if (v[0] == L'@') {
                    if (!m_mgr) continue;
                    if (auto res = m_mgr->GetColorRes(ReadInt(v.substr(1)))) st.font.color = *res;
                } else {
                    st.font.color.Parse(-1, v.c_str());
                }
            }
        }
    } else if (StartsWith(low, L"/font")) {
        pop();
    }
}

void CCtrlRichText::ParseMarkup(AtomList& runs) {
    if (!m_text) return;
    const std::wstring& text = m_text->Text();
    ParseState st;
    st.runs = &runs;
    if (m_font) {
        st.font.font.SetLogFont(m_font->GetLogFont(), -1);
    } else if (m_mgr) {
        if (auto def = m_mgr->GetDefaultFont()) st.font.font = *def;
    }
    st.font.color.SetColorRef(RGB(0, 0, 0));
    st.align = m_defaultAlign;
    bool lineStart = true;
    // The rest of the text starts at `at`; nothing before it is looked at again.
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'[', at);
        if (open == std::wstring::npos) break;
        const size_t close = text.find(L']', open + 1);
        if (close == std::wstring::npos) break;
        const size_t before = runs.size();
        AddRun(st, text.substr(at, open - at));
        if (runs.size() != before) lineStart = false;
        st.lineBreak = false;
        HandleTag(st, text.substr(open + 1, close - open - 1), lineStart);
        at = close + 1;
        if (st.lineBreak) {
            AddRun(st, L"\r\n");
            lineStart = true;
        }
    }
    if (at < text.size()) AddRun(st, text.substr(at));
}

}  // namespace Oru
