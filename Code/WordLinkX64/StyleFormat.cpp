// The style's fonts and paragraph formats put on the word processor's Font and
// ParagraphFormat objects; settings the word processor refuses get their old value back.

#include <cmath>

#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleText.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/WordCalls.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;

VARIANT Float(float value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = value;
    return v;
}

// Sets the property; when refused, the value read before goes back. False only when the old
// value cannot be read: a refused write-back means the refused put left the value as it was.
bool SetRestoring(IDispatch* object, const wchar_t* name, VARIANT value) {
    Value old;
    if (FAILED(Get(object, name, old))) {
        VariantClear(&value);
        return false;
    }
    if (SUCCEEDED(Put(object, name, value))) return true;
    VARIANT back;
    VariantInit(&back);
    VariantCopy(&back, &old.v);
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(object, name, back);
    return true;
}

}  // namespace

HRESULT CConnect::ApplyFont(IDispatch* font, const literalstyle::Font* primary, const literalstyle::Font* farEast) {
    if (!font) return E_POINTER;
    if (primary) {
        if (!SetRestoring(font, L"Name", TextVariant(citeforge::StyleText(primary->name())))) return E_FAIL;
        if (!SetRestoring(font, L"Size", Float(primary->size()))) return E_FAIL;
        HRESULT hr;
        if (FAILED(hr = Put(font, L"Bold", IntVariant(primary->bold() ? 1 : 0)))) return hr;
        if (FAILED(hr = Put(font, L"Italic", IntVariant(primary->italic() ? 1 : 0)))) return hr;
        if (FAILED(hr = Put(font, L"Underline", IntVariant(primary->underline() ? 6 : 0)))) return hr;
    }
    if (farEast && !SetRestoring(font, L"NameFarEast", TextVariant(citeforge::StyleText(farEast->name())))) return E_FAIL;
    HRESULT hr;
    if (FAILED(hr = Put(font, L"Color", IntVariant(0)))) return hr;
    return Put(font, L"UnderlineColor", IntVariant(0));
}

HRESULT CConnect::ApplyParagraphFormat(IDispatch* format, const literalstyle::Paragraph* paragraph) {
    if (!format) return E_POINTER;
    if (!paragraph) return S_OK;
    HRESULT hr;
    static const int kAlign[] = {0, 2, 1, 3, 4};  // left, right, centre, justify, distribute
    const int a = paragraph->alignment();
    if (FAILED(hr = Put(format, L"Alignment", IntVariant(a >= 0 && a <= 4 ? kAlign[a] : 0)))) return hr;

    auto indent = [&](const literalstyle::CustomUnit& unit, float sign, const wchar_t* points, const wchar_t* chars) {
        if (unit.type() == literalstyle::UT_POUND) return SetRestoring(format, points, Float(sign * unit.pound_value())) ? S_OK : E_FAIL;
        if (unit.type() == literalstyle::UT_CHAR) {
            HRESULT r = Put(format, points, Float(0));
            if (FAILED(r)) return r;
            return SetRestoring(format, chars, Float(sign * unit.char_value())) ? S_OK : E_FAIL;
        }
        return S_OK;
    };
    if (FAILED(hr = indent(paragraph->left_indent(), 1, L"LeftIndent", L"CharacterUnitLeftIndent"))) return hr;
    if (FAILED(hr = indent(paragraph->right_indent(), 1, L"RightIndent", L"CharacterUnitRightIndent"))) return hr;
    if (paragraph->hanging_indent_type() == 0) {
        hr = indent(paragraph->hanging_indent(), -1, L"FirstLineIndent", L"CharacterUnitFirstLineIndent");
    } else if (paragraph->hanging_indent_type() == 1) {
        hr = indent(paragraph->first_line_indent(), 1, L"FirstLineIndent", L"CharacterUnitFirstLineIndent");
    } else if (SUCCEEDED(hr = Put(format, L"FirstLineIndent", Float(0)))) {
        hr = Put(format, L"CharacterUnitFirstLineIndent", Float(0));
    }
    if (FAILED(hr)) return hr;

    auto lines = [&](const literalstyle::CustomUnit& unit, const wchar_t* lineUnit, const wchar_t* space) {
        if (unit.type() != literalstyle::UT_LINE) return S_OK;
        Value old;
        if (FAILED(Get(format, lineUnit, old))) return E_FAIL;
        if (!SetRestoring(format, lineUnit, Float(unit.line_value()))) return E_FAIL;
        if (std::fabs(unit.line_value()) <= 0.00001f && FAILED(Put(format, space, Float(0)))) {
            VARIANT back;
            VariantInit(&back);
            VariantCopy(&back, &old.v);
            return Put(format, lineUnit, back);
        }
        return S_OK;
    };
    if (FAILED(hr = lines(paragraph->space_before(), L"LineUnitBefore", L"SpaceBefore"))) return hr;
    if (FAILED(hr = lines(paragraph->space_after(), L"LineUnitAfter", L"SpaceAfter"))) return hr;

    const auto& spacing = paragraph->line_spacing();
    if (FAILED(hr = Put(format, L"LineSpacingRule", IntVariant(spacing.type())))) return hr;
    if (spacing.type() == literalstyle::LS_ATLEAST || spacing.type() == literalstyle::LS_EXACTLY) {
        if (FAILED(Put(format, L"LineSpacing", Float(spacing.value())))) hr = Put(format, L"LineSpacing", Float(12));
    } else if (spacing.type() == literalstyle::LS_MULTIPLE) {
        Value points;
        VARIANT lines = Float(spacing.value());
        // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
        (void)Get(m_spApplication, L"LinesToPoints", points, {lines});
        VARIANT pts = Float(points.v.vt == VT_R4 ? points.v.fltVal : points.v.vt == VT_R8 ? float(points.v.dblVal) : 0);
        if (FAILED(Put(format, L"LineSpacing", pts))) {
            VARIANT three = Float(3);
            // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
            (void)Get(m_spApplication, L"LinesToPoints", points, {three});
            hr = Put(format, L"LineSpacing",
                     Float(points.v.vt == VT_R4 ? points.v.fltVal : points.v.vt == VT_R8 ? float(points.v.dblVal) : 36));
        }
    }
    return hr;
}

}  // namespace wordlink
