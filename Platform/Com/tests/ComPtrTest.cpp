// The smart types' bookkeeping: which operations add or release a reference (CComPtr,
// CComQIPtr, an object in a CComVariant), which hand over a string without copying it
// (CComBSTR, CComVariant), and the variant's type for each value it is made from.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Platform/Com/ComPtr.h"

namespace {

// An object that counts the calls made on its reference count; it is never deleted by Release
// (the test owns it), so a count going below zero shows as a negative number, not a crash.
class Counted : public IDispatch {
public:
    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override {
        ++addRefs;
        return static_cast<ULONG>(++refs);
    }
    ULONG Release() override {
        ++releases;
        return static_cast<ULONG>(--refs);
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count) *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // Forgets the calls counted so far (the references held stay).
    void Reset() { addRefs = releases = 0; }

    int refs = 0;
    int addRefs = 0;
    int releases = 0;
};

// An interface the counted object does not offer.
const IID IID_INotOffered = {0x5E1F0C11, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 7}};
struct INotOffered : IUnknown {};

}  // namespace

VEMO_DECLARE_IID(INotOffered, IID_INotOffered)

namespace {

TEST(ComPtr, CopiesAddAReferenceAndMovesHandTheirsOver) {
    Counted a, b;
    {
        CComPtr<IDispatch> first(&a);
        EXPECT_EQ(a.refs, 1);

        CComPtr<IDispatch> copy(first);
        EXPECT_EQ(a.refs, 2);
        a.Reset();

        CComPtr<IDispatch> moved(std::move(copy));
        EXPECT_EQ(moved.p, &a);
        EXPECT_EQ(copy.p, nullptr);
        EXPECT_EQ(a.addRefs, 0);
        EXPECT_EQ(a.releases, 0);

        // Moving onto a pointer that holds b releases b once and adds nothing to a.
        CComPtr<IDispatch> target(&b);
        b.Reset();
        target = std::move(moved);
        EXPECT_EQ(target.p, &a);
        EXPECT_EQ(moved.p, nullptr);
        EXPECT_EQ(a.addRefs, 0);
        EXPECT_EQ(a.releases, 0);
        EXPECT_EQ(b.releases, 1);
        EXPECT_EQ(b.refs, 0);

        // A pointer moved onto itself keeps its reference.
        CComPtr<IDispatch>& same = target;
        target = std::move(same);
        EXPECT_EQ(target.p, &a);
        EXPECT_EQ(a.refs, 2);
        EXPECT_EQ(a.releases, 0);

        // Copy assignment of the same object adds before it releases, so the object lives on.
        target = first;
        EXPECT_EQ(a.refs, 2);
    }
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
}

TEST(ComPtr, AttachAndDetachHandOverWithoutCounting) {
    Counted a, b;
    a.AddRef();  // the reference the pointer is given
    b.AddRef();
    a.Reset();
    b.Reset();
    {
        CComPtr<IDispatch> p;
        p.Attach(&a);
        EXPECT_EQ(a.addRefs, 0);
        p.Attach(&b);  // releases a, takes b's reference as it is
        EXPECT_EQ(a.releases, 1);
        EXPECT_EQ(b.addRefs, 0);

        IDispatch* raw = p.Detach();
        EXPECT_EQ(raw, &b);
        EXPECT_EQ(p.p, nullptr);
        EXPECT_EQ(b.releases, 0);
        raw->Release();
    }
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
    EXPECT_EQ(b.releases, 1);
}

TEST(ComPtr, QueryingPointersAskOnceAndMoveLikeThePlainOnes) {
    Counted a;
    {
        CComPtr<IUnknown> unknown(static_cast<IDispatch*>(&a));
        CComQIPtr<IDispatch> asked(unknown.p);
        EXPECT_EQ(asked.p, &a);
        EXPECT_EQ(a.refs, 2);

        CComQIPtr<INotOffered> refused(unknown.p);
        EXPECT_EQ(refused.p, nullptr);
        EXPECT_EQ(a.refs, 2);

        a.Reset();
        CComQIPtr<IDispatch> moved(std::move(asked));
        EXPECT_EQ(moved.p, &a);
        EXPECT_EQ(asked.p, nullptr);
        CComQIPtr<IDispatch> target;
        target = std::move(moved);
        EXPECT_EQ(target.p, &a);
        EXPECT_EQ(moved.p, nullptr);
        EXPECT_EQ(a.addRefs, 0);
        EXPECT_EQ(a.releases, 0);
    }
    EXPECT_EQ(a.refs, 0);
}

TEST(ComBSTR, MovesHandTheStringOverAndCopiesMakeTheirOwn) {
    CComBSTR text(L"words");
    const BSTR original = text.m_str;

    CComBSTR copy(text);
    EXPECT_NE(copy.m_str, original);
    EXPECT_EQ(std::wstring(copy.m_str), L"words");

    CComBSTR moved(std::move(text));
    EXPECT_EQ(moved.m_str, original);
    EXPECT_EQ(text.m_str, nullptr);

    CComBSTR target(L"replaced");
    target = std::move(moved);
    EXPECT_EQ(target.m_str, original);
    EXPECT_EQ(moved.m_str, nullptr);

    CComBSTR& same = target;
    target = std::move(same);
    EXPECT_EQ(target.m_str, original);
}

TEST(ComVariant, EachValueTypeMakesItsVariantType) {
    const CComVariant madeInt(5);
    EXPECT_EQ(madeInt.vt, VT_I4);
    EXPECT_EQ(madeInt.lVal, 5);

    const struct {
        const char* what;
        CComVariant made;
        VARTYPE vt;
        double value;  // the number it holds, read by its type
    } cases[] = {
        {"int", CComVariant(-7), VT_I4, -7},
        {"int as VT_INT", CComVariant(9, VT_INT), VT_INT, 9},
        {"int as VT_ERROR", CComVariant(static_cast<int>(E_FAIL), VT_ERROR), VT_ERROR, static_cast<double>(E_FAIL)},
        {"LONG", CComVariant(static_cast<LONG>(70000)), VT_I4, 70000},
        {"long", CComVariant(-12L), VT_I4, -12},
        {"unsigned int", CComVariant(4000000000u), VT_UI4, 4000000000.0},
        {"unsigned int as VT_UINT", CComVariant(3u, VT_UINT), VT_UINT, 3},
        {"DWORD", CComVariant(static_cast<DWORD>(8)), VT_UI4, 8},
        {"unsigned long", CComVariant(11UL), VT_UI4, 11},
        {"char", CComVariant('A'), VT_I1, 'A'},
        {"BYTE", CComVariant(static_cast<BYTE>(200)), VT_UI1, 200},
        {"short", CComVariant(static_cast<short>(-300)), VT_I2, -300},
        {"unsigned short", CComVariant(static_cast<unsigned short>(60000)), VT_UI2, 60000},
        {"float", CComVariant(1.5f), VT_R4, 1.5},
        {"double", CComVariant(2.25), VT_R8, 2.25},
        {"true", CComVariant(true), VT_BOOL, VARIANT_TRUE},
        {"false", CComVariant(false), VT_BOOL, VARIANT_FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.made.vt, c.vt);
        double held = 0;
        switch (c.vt) {
            case VT_I4: held = c.made.lVal; break;
            case VT_INT: held = c.made.intVal; break;
            case VT_ERROR: held = c.made.scode; break;
            case VT_UI4: held = c.made.ulVal; break;
            case VT_UINT: held = c.made.uintVal; break;
            case VT_I1: held = c.made.cVal; break;
            case VT_UI1: held = c.made.bVal; break;
            case VT_I2: held = c.made.iVal; break;
            case VT_UI2: held = c.made.uiVal; break;
            case VT_R4: held = c.made.fltVal; break;
            case VT_R8: held = c.made.dblVal; break;
            case VT_BOOL: held = c.made.boolVal; break;
            default: FAIL();
        }
        EXPECT_EQ(held, c.value);
    }
}

TEST(ComVariant, StringsAreCopiedWholeAndANullStringIsMadeEmpty) {
    const wchar_t withNul[] = L"a\0b";
    const CComBSTR bstr(3, withNul);
    const struct {
        const char* what;
        CComVariant made;
        std::wstring text;
    } cases[] = {
        {"wide string", CComVariant(L"plain"), L"plain"},
        {"null wide string", CComVariant(static_cast<LPCOLESTR>(nullptr)), L""},
        {"BSTR", CComVariant(bstr.m_str), L"a"},  // a plain string ends at its first NUL
        {"CComBSTR", CComVariant(bstr), std::wstring(withNul, 3)},
        {"empty CComBSTR", CComVariant(CComBSTR()), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.made.vt, VT_BSTR);
        ASSERT_NE(c.made.bstrVal, nullptr);
        EXPECT_NE(c.made.bstrVal, bstr.m_str);
        EXPECT_EQ(std::wstring(c.made.bstrVal, SysStringLen(c.made.bstrVal)), c.text);
    }
}

TEST(ComVariant, AnObjectIsHeldByOneReferenceThatMovesWithTheVariant) {
    Counted a, b;
    {
        CComVariant dispatch(static_cast<IDispatch*>(&a));
        EXPECT_EQ(dispatch.vt, VT_DISPATCH);
        EXPECT_EQ(a.refs, 1);
        CComVariant unknown(static_cast<IUnknown*>(&b));
        EXPECT_EQ(unknown.vt, VT_UNKNOWN);
        EXPECT_EQ(b.refs, 1);

        CComVariant copy(dispatch);
        EXPECT_EQ(a.refs, 2);
        a.Reset();

        CComVariant moved(std::move(copy));
        EXPECT_EQ(moved.vt, VT_DISPATCH);
        EXPECT_EQ(moved.pdispVal, &a);
        EXPECT_EQ(copy.vt, VT_EMPTY);
        EXPECT_EQ(a.addRefs, 0);
        EXPECT_EQ(a.releases, 0);

        // Moving onto the variant holding b releases b and takes a's reference as it is.
        unknown = std::move(moved);
        EXPECT_EQ(unknown.pdispVal, &a);
        EXPECT_EQ(moved.vt, VT_EMPTY);
        EXPECT_EQ(b.refs, 0);
        EXPECT_EQ(a.addRefs, 0);
        EXPECT_EQ(a.releases, 0);

        CComVariant& same = unknown;
        unknown = std::move(same);
        EXPECT_EQ(unknown.vt, VT_DISPATCH);
        EXPECT_EQ(a.refs, 2);
    }
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
}

TEST(ComVariant, AttachAndDetachHandOverWithoutCopying) {
    Counted a, b;
    {
        // Attach takes a plain variant's string and object reference; the source is left empty.
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = SysAllocString(L"handed over");
        const BSTR text = source.bstrVal;

        CComVariant held(static_cast<IDispatch*>(&a));
        ASSERT_EQ(held.Attach(&source), S_OK);
        EXPECT_EQ(a.refs, 0);  // what it held before is cleared
        EXPECT_EQ(held.vt, VT_BSTR);
        EXPECT_EQ(held.bstrVal, text);
        EXPECT_EQ(source.vt, VT_EMPTY);

        VARIANT object;
        VariantInit(&object);
        object.vt = VT_DISPATCH;
        object.pdispVal = &b;
        b.AddRef();
        b.Reset();
        ASSERT_EQ(held.Attach(&object), S_OK);
        EXPECT_EQ(held.pdispVal, &b);
        EXPECT_EQ(b.addRefs, 0);
        EXPECT_EQ(b.releases, 0);

        // Detach clears the destination first and leaves the variant empty.
        VARIANT out;
        VariantInit(&out);
        out.vt = VT_BSTR;
        out.bstrVal = SysAllocString(L"cleared");
        ASSERT_EQ(held.Detach(&out), S_OK);
        EXPECT_EQ(out.vt, VT_DISPATCH);
        EXPECT_EQ(out.pdispVal, &b);
        EXPECT_EQ(held.vt, VT_EMPTY);
        EXPECT_EQ(b.refs, 1);
        EXPECT_EQ(b.releases, 0);
        VariantClear(&out);

        EXPECT_EQ(held.Attach(nullptr), E_INVALIDARG);
        EXPECT_EQ(held.Detach(nullptr), E_POINTER);
    }
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 0);
}

}  // namespace
