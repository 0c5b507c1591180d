#include "Code/PaneWorks/AttrParse.h"

#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/NamedConst.h"
#include "Code/PaneWorks/Position.h"
#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/ResMgr.h"
#include "Code/PaneWorks/ResValues.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Code/PaneWorks/ValueText.h"

namespace Oru {

namespace {

std::wstring Attr(const wchar_t* name, CMarkup& doc) { return doc.GetAttrib(name); }

}  // namespace

BOOL ParseNumberText(int* target, const std::wstring& text) {
    const std::wstring t = TrimText(UpperText(text));
    if (t.empty()) return FALSE;
    if (t.size() >= 2 && t[0] == L'0' && t[1] == L'X') {
        long long v = ReadHexValue(t.c_str() + 2);
        if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
        *target = static_cast<int>(static_cast<UINT>(v));
    } else if (t[0] >= L'A' && t[0] <= L'Z') {
        *target = CNamedConstTable::Instance().Lookup(t);
        if (*target == -1)
            EngineLog(L"DUIResMgr", L"Oru::ParseNumberText", __LINE__, 1, L"Unknown Name %s", t.c_str());
    } else {
        *target = ReadDecimal(t);
    }
    return TRUE;
}

BOOL ParseIntText(int* target, const std::wstring& text) {
    const std::wstring t = TrimText(text);
    if (t.empty()) return FALSE;
    *target = ReadDecimal(t);
    return TRUE;
}

BOOL ParseFlagsText(UINT* target, const std::wstring& text) {
    const std::wstring t = TrimText(UpperText(text));
    if (t.empty()) return FALSE;
    *target = 0;
    for (const std::wstring& piece : SplitText(t, L'|')) {
        int v = 0;
        if (!ParseNumberText(&v, piece)) return FALSE;
        *target |= static_cast<UINT>(v);
    }
    return TRUE;
}

BOOL ParseBoolText(BOOL* target, const std::wstring& text) {
    const std::wstring t = TrimText(UpperText(text));
    if (t.empty()) return FALSE;
    *target = (t == L"0" || t == L"FALSE") ? FALSE : TRUE;
    return TRUE;
}

BOOL ParseRealText(double* target, const std::wstring& text) {
    const std::wstring t = TrimText(text);
    if (t.empty()) return FALSE;
    *target = ReadReal(t.c_str());
    return TRUE;
}

BOOL ParseRectText(RECT* target, const std::wstring& text) {
    const std::wstring t = TrimText(text);
    if (t.empty()) return FALSE;
    const std::vector<std::wstring> pieces = SplitText(t, L',');
    LONG* fields[4] = {&target->left, &target->top, &target->right, &target->bottom};
    for (size_t i = 0; i < pieces.size() && i < 4; ++i) *fields[i] = ReadDecimal(pieces[i]);
    if (pieces.size() == 1) target->top = target->right = target->bottom = target->left;
    return TRUE;
}

BOOL ParseStringListText(std::vector<std::shared_ptr<CResString>>* target, const std::wstring& text, CUIResMgr* mgr) {
    std::wstring t = TrimText(text);
    if (t.empty()) return FALSE;
    target->clear();
    if (t[0] == L'@') {
        std::shared_ptr<CResString> ref = mgr ? mgr->GetStringRes(t) : nullptr;
        if (!ref) return TRUE;
        t = ref->Text();
    }
    for (const std::wstring& piece : SplitText(t, L'|')) {
        const std::wstring p = TrimText(piece);
        if (p.empty()) continue;
        auto s = NewResString();
        s->SetText(-1, p.c_str());
        target->push_back(s);
    }
    return TRUE;
}

BOOL ParseDrawListText(std::shared_ptr<CUIDrawSet>* target, const std::wstring& text, CUIResMgr* mgr) {
    const std::wstring t = TrimText(text);
    if (t.empty()) return FALSE;
    *target = NewDrawSet();
    for (const std::wstring& piece : SplitText(t, L'|')) {
        const std::wstring p = TrimText(piece);
        if (p.empty()) continue;
        // The first character is the "@" of a reference.
        if (auto draw = mgr ? mgr->GetDrawObject(ReadDecimal(p.c_str() + 1)) : nullptr) (*target)->Add(draw);
    }
    return TRUE;
}

BOOL ParseAttrInt(int* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseIntText(target, Attr(name, doc));
}

BOOL ParseAttrNumber(int* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseNumberText(target, Attr(name, doc));
}

BOOL ParseAttrFlags(UINT* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseFlagsText(target, Attr(name, doc));
}

BOOL ParseAttrBool(BOOL* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseBoolText(target, Attr(name, doc));
}

BOOL ParseAttrReal(double* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseRealText(target, Attr(name, doc));
}

BOOL ParseAttrRect(RECT* target, const wchar_t* name, CMarkup& doc, CUIResMgr*) {
    return ParseRectText(target, Attr(name, doc));
}

namespace {

// "@id": the skin's shared resource (or none); anything else: a new one with id -1.
template <class T, class Lookup, class Fill>
BOOL ParseResource(std::shared_ptr<T>* target, const std::wstring& raw, CUIResMgr* mgr, Lookup lookup, Fill fill) {
    const std::wstring t = TrimText(raw);
    if (t.empty()) return FALSE;
    if (t[0] == L'@') {
        *target = mgr ? lookup(mgr, t) : nullptr;
    } else {
        auto made = CUIObjPool<T>::Create();
        fill(*made, t);
        *target = made;
    }
    return TRUE;
}

}  // namespace

BOOL ParseAttrColor(std::shared_ptr<CResColor>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseResource(
        target, Attr(name, doc), mgr, [](CUIResMgr* m, const std::wstring& t) { return m->GetColorRes(t); },
        [](CResColor& c, const std::wstring& t) { c.Parse(-1, t.c_str()); });
}

BOOL ParseAttrFont(std::shared_ptr<CResFont>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseResource(
        target, Attr(name, doc), mgr, [](CUIResMgr* m, const std::wstring& t) { return m->GetFontRes(t); },
        [](CResFont& f, const std::wstring& t) { f.Parse(-1, t.c_str()); });
}

BOOL ParseAttrImage(std::shared_ptr<CResImage>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseResource(
        target, Attr(name, doc), mgr, [](CUIResMgr* m, const std::wstring& t) { return m->GetImageRes(t); },
        [](CResImage& i, const std::wstring& t) { i.Parse(-1, t.c_str(), nullptr); });
}

BOOL ParseAttrGifImage(std::shared_ptr<CResGifImage>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseResource(
        target, Attr(name, doc), mgr, [](CUIResMgr* m, const std::wstring& t) { return m->GetGifRes(t); },
        [](CResGifImage& g, const std::wstring& t) { g.Parse(-1, t.c_str(), nullptr); });
}

BOOL ParseAttrString(std::shared_ptr<CResString>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseResource(
        target, Attr(name, doc), mgr, [](CUIResMgr* m, const std::wstring& t) { return m->GetStringRes(t); },
        [](CResString& s, const std::wstring& t) { s.SetText(-1, t.c_str()); });
}

BOOL ParseAttrStringList(std::vector<std::shared_ptr<CResString>>* target, const wchar_t* name, CMarkup& doc,
                         CUIResMgr* mgr) {
    return ParseStringListText(target, Attr(name, doc), mgr);
}

BOOL ParseAttrDrawList(std::shared_ptr<CUIDrawSet>* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    return ParseDrawListText(target, Attr(name, doc), mgr);
}

BOOL ParseAttrPos(CUIPositionEx* target, const wchar_t* name, CMarkup& doc, CUIResMgr* mgr) {
    std::wstring text = Attr(name, doc);
    // The last position text is the load's own: one skin never inherits from another.
    if (mgr) {
        if (text.empty())
            text = mgr->LastPosText();
        else
            mgr->LastPosText() = text;
    }
    return target->InitFromStr(text);
}

}  // namespace Oru
