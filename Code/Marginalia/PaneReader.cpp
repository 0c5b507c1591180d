// The reader as the page-note pane calls it (Header/Marginalia/PaneReader.h).

#include "Header/Marginalia/PaneReader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Code/Marginalia/NoteMessages.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace pane_reader;
using vemo::platform::com::ArgInt;
using vemo::platform::com::ArgText;
using vemo::platform::com::IntVariant;
using vemo::platform::com::LentObjectVariant;
using vemo::platform::com::OutIntVariant;
using vemo::platform::com::TextVariant;

VARIANT BoolVariant(bool b) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    // The COM true value is -1, not 1, so a plain bool must not be stored here.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT NullObject() { return LentObjectVariant(nullptr); }

// The object a result holds, with the reference the result gave (null for anything else).
IDispatch* TakeObject(VARIANT& v) {
    IDispatch* d = v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
    if (d) v.vt = VT_EMPTY;  // the reference goes to the caller
    // Frees a result that is not an object, such as a text; after a handover it finds VT_EMPTY and
    // releases nothing. Either way `v` is empty afterwards.
    VariantClear(&v);
    return d;
}

}  // namespace

PaneReader::~PaneReader() { Reset(); }

void PaneReader::Reset() { m_spReader.Release(); }

bool PaneReader::Attach(IDispatch* object) {
    CComPtr<IDispatch> reader;
    if (object) object->QueryInterface(kReaderIid, reinterpret_cast<void**>(&reader));
    // Takes over the reference from QueryInterface without adding one and releases the former
    // reader. A null object or one without the interface therefore also detaches the reader held
    // so far.
    m_spReader.Attach(reader.Detach());
    return m_spReader.p != nullptr;
}

bool PaneReader::Call(IDispatch* target, DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result,
                      const char* name) {
    // Initialised, not cleared: the caller must pass a variant that owns nothing. It happens
    // before the target test so that a failed call still leaves an empty result.
    if (result) VariantInit(result);
    if (!target) return false;
    std::vector<VARIANT> reversed(args.begin(), args.end());
    // Invoke expects the last argument first, so callers can list theirs in natural order: {page,
    // &l, &r, &t, &b} is sent as {&b, &t, &r, &l, page}.
    std::reverse(reversed.begin(), reversed.end());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // A property put must name its value argument DISPID_PROPERTYPUT. `put` is a local that has to
    // live until Invoke returns.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    // Receives a result the caller did not ask for, so that anything it owns is freed.
    CComVariant ignored;
    const HRESULT hr = target->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &ignored, nullptr, nullptr);
    ignored.Clear();
    // Only texts are freed. An object argument keeps its reference with the caller, so clearing it
    // would release one too many; integers and pointers to integers own nothing.
    for (VARIANT& v : reversed)
        if (v.vt == VT_BSTR) VariantClear(&v);
    if (SUCCEEDED(hr)) return true;
    // insert reports true only for a name not yet in the set, so a refused call is logged once per
    // name and object, however often it is repeated. The result is false each time.
    if (m_refused.insert(name).second) {
        char status[16];
        std::snprintf(status, sizeof status, "%08X", static_cast<unsigned>(hr));
        LogErrorText(L"NotePane", L"PaneReader", id,
                     L"the reader refused " + vemo::text::Utf8ToWide(name) + L": " + vemo::text::Utf8ToWide(status));
    }
    return false;
}

bool PaneReader::CallReader(DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result) {
    // The id is part of the name, so refusals of different ids are logged separately.
    const std::string name = "host call " + std::to_string(id);
    return Call(m_spReader, id, flags, args, result, name.c_str());
}

bool PaneReader::CurrentPage(int* page) {
    CComVariant r;
    LONG v = 0;
    // The second test runs only after a successful call, and *page is written only when both hold;
    // on failure the caller's value stays. The other integer getters follow the same pattern.
    const bool ok = Call(m_spReader, kCurrentPage, DISPATCH_METHOD, {}, &r, "current page") && ArgInt(r, &v);
    if (ok) *page = static_cast<int>(v);
    return ok;
}

bool PaneReader::ShownPages(int* first, int* last) {
    // The reader writes into these locals through the variants. They are copied out only after
    // success, so a refused call cannot leave the caller with half an answer.
    LONG a = 0, b = 0;
    if (!Call(m_spReader, kShownPages, DISPATCH_METHOD, {OutIntVariant(&a), OutIntVariant(&b)}, nullptr, "shown pages"))
        return false;
    *first = static_cast<int>(a);
    *last = static_cast<int>(b);
    return true;
}

bool PaneReader::ScrollPos(int* y) {
    CComVariant r;
    LONG v = 0;
    // Method and property-get are both offered, since an automation object may implement a member
    // as either.
    const bool ok = Call(m_spReader, kScrollPos, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {IntVariant(1)}, &r,
                         "vertical scroll position") &&
                    ArgInt(r, &v);
    if (ok) *y = static_cast<int>(v);
    return ok;
}

bool PaneReader::PageRect(int page, RECT* rc) {
    // The reader's order is left, right, top, bottom, while RECT wants left, top, right, bottom.
    // Answers of 10, 110, 20, 220 become RECT{10, 20, 110, 220}.
    LONG l = 0, r = 0, t = 0, b = 0;
    if (!Call(m_spReader, kPageRect, DISPATCH_METHOD,
              {IntVariant(page), OutIntVariant(&l), OutIntVariant(&r), OutIntVariant(&t), OutIntVariant(&b)}, nullptr,
              "page rectangle"))
        return false;
    *rc = RECT{l, t, r, b};
    return true;
}

IDispatch* PaneReader::Objects() {
    CComVariant r;
    if (!Call(m_spReader, kObjects, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r, "object collection")) return nullptr;
    CComPtr<IDispatch> d;
    // `d` owns the reference taken from the result and drops it on return. The caller gets the
    // separate one from QueryInterface below and must release it, or null when the interface is
    // missing.
    d.Attach(TakeObject(r));
    if (!d) return nullptr;
    IDispatch* list = nullptr;
    d->QueryInterface(kCollectionIid, reinterpret_cast<void**>(&list));
    return list;
}

bool PaneReader::ScrollTo(IDispatch* object) {
    return Call(m_spReader, kScrollToObject, DISPATCH_METHOD, {LentObjectVariant(object)}, nullptr, "scroll to object");
}

void PaneReader::Redraw() { Call(m_spReader, kRedraw, DISPATCH_METHOD, {}, nullptr, "redraw"); }

bool PaneReader::PackageTemplate(std::wstring* xml) {
    CComVariant r;
    const bool ok = Call(m_spReader, kPackageTemplate, DISPATCH_METHOD,
                         {NullObject(), TextVariant(L"0"), TextVariant(L""), IntVariant(kNoteObjectKind)}, &r,
                         "package template") &&
                    ArgText(r, xml);
    return ok;
}

bool PaneReader::ItemXml(IDispatch* object, std::wstring* xml) {
    CComVariant r;
    const bool ok =
        Call(m_spReader, kItemXml, DISPATCH_METHOD, {LentObjectVariant(object)}, &r, "item XML") && ArgText(r, xml);
    return ok;
}

bool PaneReader::Remove(const std::wstring& id, int page) {
    return Call(m_spReader, kRemoveObject, DISPATCH_METHOD, {TextVariant(id), IntVariant(page)}, nullptr,
                "remove object");
}

int PaneReader::PageMode() {
    CComVariant r;
    LONG v = 0;
    // A failed call and a result that is no number both give 0, so a caller cannot tell them from
    // a mode that is 0.
    if (!Call(m_spReader, kPageMode, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r, "page mode") || !ArgInt(r, &v)) v = 0;
    return static_cast<int>(v);
}

bool PaneReader::Select(IDispatch* object) {
    return Call(m_spReader, kSelectObject, DISPATCH_METHOD, {LentObjectVariant(object), BoolVariant(true), BoolVariant(false)},
                nullptr, "select object");
}

IDispatch* PaneReader::ObjectFromXml(const std::wstring& xml) {
    CComVariant r;
    if (!Call(m_spReader, kObjectFromXml, DISPATCH_METHOD, {TextVariant(xml)}, &r, "object from item XML")) return nullptr;
    CComPtr<IDispatch> d;
    d.Attach(TakeObject(r));
    if (!d) return nullptr;
    // AsObject adds a reference for the caller, while `d` releases the one that came with the
    // result.
    return AsObject(d);
}

bool PaneReader::Count(IDispatch* collection, int* count) {
    CComVariant r;
    LONG v = 0;
    const bool ok = Call(collection, kCollectionCount, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &r, "object count") &&
                    ArgInt(r, &v);
    if (ok) *count = static_cast<int>(v);
    return ok;
}

IDispatch* PaneReader::Item(IDispatch* collection, int index) {
    CComVariant r;
    if (!Call(collection, kCollectionItem, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {IntVariant(index)}, &r, "object item"))
        return nullptr;
    // The reference passes to the caller, who must release it. The object comes as the collection
    // gave it; AsObject is the step that asks for the object interface.
    return TakeObject(r);
}

IDispatch* PaneReader::AsObject(IDispatch* object) {
    // The answer is a new reference beside the one the caller already holds, so both have to be
    // released.
    IDispatch* own = nullptr;
    if (object) object->QueryInterface(kObjectIid, reinterpret_cast<void**>(&own));
    return own;
}

bool PaneReader::ObjectPage(IDispatch* object, int* page) {
    CComVariant r;
    LONG v = 0;
    const bool ok =
        Call(object, kObjectPage, DISPATCH_PROPERTYGET, {}, &r, "object page") && ArgInt(r, &v);
    if (ok) *page = static_cast<int>(v);
    return ok;
}

bool PaneReader::ObjectKind(IDispatch* object, int* kind) {
    CComVariant r;
    LONG v = 0;
    const bool ok = Call(object, kObjectKind, DISPATCH_PROPERTYGET, {}, &r, "object kind") && ArgInt(r, &v);
    if (ok) *kind = static_cast<int>(v);
    return ok;
}

bool PaneReader::ObjectId(IDispatch* object, std::wstring* id) {
    CComVariant r;
    const bool ok = Call(object, kObjectId, DISPATCH_PROPERTYGET, {}, &r, "object id") && ArgText(r, id);
    return ok;
}

bool PaneReader::ObjectColor(IDispatch* object, unsigned* color) {
    CComVariant r;
    LONG v = 0;
    const bool ok = Call(object, kObjectColor, DISPATCH_PROPERTYGET, {}, &r, "object colour") && ArgInt(r, &v);
    // Keeps the low 24 bits, so 0xFF123456 becomes 0x123456. The cast to unsigned comes first
    // because the LONG may be negative.
    if (ok) *color = static_cast<unsigned>(v) & 0xFFFFFF;
    return ok;
}

bool PaneReader::SetObjectColor(IDispatch* object, unsigned color) {
    // The same mask as in ObjectColor, which also keeps the LONG from turning negative.
    return Call(object, kObjectColor, DISPATCH_PROPERTYPUT, {IntVariant(static_cast<LONG>(color & 0xFFFFFF))}, nullptr,
                "set object colour");
}

bool PaneReader::ObjectText(IDispatch* object, std::wstring* text) {
    CComVariant r;
    const bool ok = Call(object, kObjectText, DISPATCH_PROPERTYGET, {}, &r, "object text") && ArgText(r, text);
    return ok;
}

bool PaneReader::IsArea(IDispatch* object) {
    CComPtr<IDispatch> shape;
    // Tied to the second entry of kShapeIids, so reordering that table changes what counts as an
    // area. `shape` releases the probe's reference on return.
    return object && SUCCEEDED(object->QueryInterface(kShapeIids[1], reinterpret_cast<void**>(&shape))) && shape;
}

bool PaneReader::ScreenBounds(IDispatch* object, RECT* rc) {
    // The interfaces are tried in table order and the first one the object has decides. If its
    // bounds call fails, the answer is false without trying the next.
    for (const IID& iid : kShapeIids) {
        CComPtr<IDispatch> shape;
        if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&shape))) || !shape) continue;
        LONG l = 0, r = 0, t = 0, b = 0;
        const bool ok = Call(shape, kShapeBounds, DISPATCH_METHOD,
                             {OutIntVariant(&l), OutIntVariant(&r), OutIntVariant(&t), OutIntVariant(&b)}, nullptr,
                             "object bounds");
        shape.Release();
        if (!ok) return false;
        *rc = RECT{l, t, r, b};
        return true;
    }
    // Reached when the object is null or has none of the interfaces; *rc is untouched.
    return false;
}
