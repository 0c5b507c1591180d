/*
 * Late-bound COM objects that answer IDispatch calls out of plain public fields, so a test can set
 * a value before a call and read it back afterwards. ScriptedReader owns the objects it makes and
 * finds them again by pointer for their item XML, or by id and page for removal. A caller reaches
 * them by asking the reader for its collection, then the collection for an item, and then queries
 * or invokes the item itself. The collection reads the reader's own list, so a removal shows at
 * once in a collection already handed out. Lifetime runs on reference counts throughout: each list
 * entry holds one reference, and each collection holds one on the reader.
 */
#pragma once
// A reader control for the page-note pane's tests, answering exactly the calls of
// Header/Marginalia/PaneReader.h: the test makes its objects (selection pieces, highlights,
// areas, knowledge points) with the item XML, text and screen box it chooses, hands them to the
// pane as the reading view forwards the reader's reports, and reads back which objects the pane
// removed, coloured or asked about. Everything runs on the test's thread.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Header/Marginalia/PaneReader.h"
#include "Platform/Com/DispatchObject.h"

namespace marginalia_test {

using vemo::platform::com::ArgInt;
using vemo::platform::com::ArgObject;
using vemo::platform::com::ArgText;
using vemo::platform::com::IntVariant;
using vemo::platform::com::SetOutInt;
using vemo::platform::com::TextVariant;

// One object of the reader. Its fields are public and read at each call, so a change a test makes
// to them shows in the next answer.
class ScriptedObject : public vemo::platform::com::DispatchObject<IDispatch> {
public:
    ScriptedObject(std::wstring id, int page, int kind, std::wstring xml, std::wstring text, bool area)
        : DispatchObject(pane_reader::kObjectIid), id(std::move(id)), page(page), kind(kind), xml(std::move(xml)),
          text(std::move(text)), area(area) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // The area flag alone decides which of the two shape interfaces is granted: index 1 for an
        // area, index 0 for anything else. Asking for the other one falls through to the base
        // class, so a caller can tell the kinds apart by which query succeeds.
        if (ppv && IsEqualIID(riid, pane_reader::kShapeIids[area ? 1 : 0])) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return DispatchObject::QueryInterface(riid, ppv);
    }
    HRESULT Invoke(DISPID call, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        // VariantInit overwrites without freeing, so the caller's result must not own anything. It
        // leaves the result empty on the paths that set no value, such as a property put or an
        // error.
        if (result) VariantInit(result);
        const UINT n = p ? p->cArgs : 0;
        switch (call) {
            case pane_reader::kObjectPage: if (result) *result = IntVariant(page); return S_OK;
            case pane_reader::kObjectKind: if (result) *result = IntVariant(kind); return S_OK;
            case pane_reader::kObjectId: if (result) *result = TextVariant(id); return S_OK;
            case pane_reader::kObjectText: if (result) *result = TextVariant(text); return S_OK;
            case pane_reader::kObjectColor:
                // Reading and writing the colour share one dispatch id, and only the flags tell
                // them apart. A value that is not a number leaves the colour as it was.
                if (flags & DISPATCH_PROPERTYPUT) {
                    LONG c = 0;
                    if (n < 1 || !ArgInt(p->rgvarg[0], &c)) return DISP_E_TYPEMISMATCH;
                    colour = static_cast<unsigned>(c);
                    return S_OK;
                }
                if (result) *result = IntVariant(static_cast<LONG>(colour));
                return S_OK;
            case pane_reader::kShapeBounds:
                if (n < 4) return DISP_E_BADPARAMCOUNT;
                // IDispatch passes arguments last first, so rgvarg[n - 1] is the first one. The
                // caller's order is therefore left, right, top, bottom, not the order of a RECT's
                // fields.
                SetOutInt(p->rgvarg[n - 1], box.left);
                SetOutInt(p->rgvarg[n - 2], box.right);
                SetOutInt(p->rgvarg[n - 3], box.top);
                SetOutInt(p->rgvarg[n - 4], box.bottom);
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

    std::wstring id;
    int page;
    int kind;
    std::wstring xml;
    std::wstring text;
    bool area;
    unsigned colour = 0xFFFF00;
    // All zero until the test sets it; Make does not fill it in.
    RECT box{0, 0, 0, 0};
};

class ScriptedReader : public vemo::platform::com::DispatchObject<IDispatch> {
public:
    ScriptedReader() : DispatchObject(pane_reader::kReaderIid) {}

    // A new object in the reader (the reader keeps a reference; so does the caller's pointer
    // while the reader holds it).
    ScriptedObject* Make(const std::wstring& id, int page, int kind, const std::wstring& xml, const std::wstring& text = L"",
                         bool area = false) {
        // The reference that comes with new goes to the list, and no further one is added for the
        // caller. A test that uses the pointer after the object's removal must have called AddRef
        // on it first.
        auto* o = new ScriptedObject(id, page, kind, xml, text, area);
        objects.push_back(o);
        return o;
    }
    // Pages of 480 x 180 document pixels, 10 apart from 10 below the top.
    static constexpr int kPageHeight = 180;
    // Pages count from 1: page 1 starts at 10, page 2 at 10 + 190 = 200, page 4 at 580.
    static LONG PageTop(LONG page) { return 10 + (page - 1) * (kPageHeight + 10); }
    // Compares ids only, so an object with this id on another page counts too.
    bool Has(const std::wstring& id) const {
        return std::any_of(objects.begin(), objects.end(), [&](ScriptedObject* o) { return o->id == id; });
    }

    HRESULT Invoke(DISPID call, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        const UINT n = p ? p->cArgs : 0;
        // Turns the caller's argument position into the reversed index. The subtraction is
        // unsigned and wraps when i >= n, so each case checks n before it uses arg.
        const auto arg = [&](UINT i) -> VARIANT& { return p->rgvarg[n - 1 - i]; };
        switch (call) {
            case pane_reader::kCurrentPage: if (result) *result = IntVariant(1); return S_OK;
            case pane_reader::kPageMode: if (result) *result = IntVariant(1); return S_OK;
            case pane_reader::kShownPages:
                if (n < 2) return DISP_E_BADPARAMCOUNT;
                SetOutInt(arg(0), 1);
                SetOutInt(arg(1), pages);
                return S_OK;
            case pane_reader::kScrollPos: if (result) *result = IntVariant(0); return S_OK;
            case pane_reader::kPageRect: {
                LONG page = 0;
                // The page is checked before any output is written, so a page outside 1 to pages
                // leaves the caller's four values untouched.
                if (n < 5 || !ArgInt(arg(0), &page) || page < 1 || page > pages) return E_INVALIDARG;
                const LONG top = PageTop(page);
                SetOutInt(arg(1), 10);
                SetOutInt(arg(2), 490);
                SetOutInt(arg(3), top);
                SetOutInt(arg(4), top + kPageHeight);
                return S_OK;
            }
            case pane_reader::kObjects: {
                // The new collection's first reference passes to the caller through the result;
                // without a result it is released here, or it would leak and keep the reader alive
                // with it.
                auto* list = new Collection(this);
                if (result) {
                    result->vt = VT_DISPATCH;
                    result->pdispVal = list;
                } else {
                    list->Release();
                }
                return S_OK;
            }
            case pane_reader::kScrollToObject:
            case pane_reader::kRedraw:
            case pane_reader::kSelectObject:
                return S_OK;
            case pane_reader::kPackageTemplate:
                if (result) *result = TextVariant(packageTemplate);
                return S_OK;
            case pane_reader::kItemXml: {
                IDispatch* o = n >= 1 ? ArgObject(arg(0)) : nullptr;
                // Matches by pointer, not by id, so an object already removed from the list gives
                // E_INVALIDARG even if the caller still holds it.
                for (ScriptedObject* s : objects)
                    if (static_cast<IDispatch*>(s) == o) {
                        if (result) *result = TextVariant(s->xml);
                        return S_OK;
                    }
                return E_INVALIDARG;
            }
            case pane_reader::kRemoveObject: {
                std::wstring id;
                LONG page = 0;
                if (n < 2 || !ArgText(arg(0), &id) || !ArgInt(arg(1), &page)) return DISP_E_TYPEMISMATCH;
                // Recorded before the search, so the list shows every well-formed request in
                // order, including those that match no object. The answer is VARIANT_TRUE in both
                // cases.
                removed.push_back(id);
                for (auto it = objects.begin(); it != objects.end(); ++it)
                    if ((*it)->id == id && (*it)->page == page) {
                        (*it)->Release();
                        // Erasing invalidates the iterator, so the loop has to stop here; with
                        // duplicates of the same id and page, one call removes the first only.
                        objects.erase(it);
                        break;
                    }
                if (result) {
                    result->vt = VT_BOOL;
                    result->boolVal = VARIANT_TRUE;
                }
                return S_OK;
            }
            case pane_reader::kObjectFromXml:
                return E_FAIL;  // the tests make their objects themselves
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

    // Both the shown range and the page rectangle check read this, so changing it changes the
    // document's length for both.
    int pages = 4;
    std::wstring packageTemplate =
        L"<Note-Package FileID=\"10.1000/pane\"><NoteItems Author=\"Default\" Guid=\"70C27FCA-B64F-4076-B3D4-FF893F048B06\" "
        L"Unit=\"PointsM\"/></Note-Package>";
    std::vector<ScriptedObject*> objects;
    std::vector<std::wstring> removed;

private:
    // Drops the list's references. It cannot run while a collection exists, because each one holds
    // the reader.
    ~ScriptedReader() override {
        for (ScriptedObject* o : objects) o->Release();
    }

    // A live view, not a snapshot: after a removal the count drops and later items move down one
    // index.
    class Collection : public vemo::platform::com::DispatchObject<IDispatch> {
    public:
        explicit Collection(ScriptedReader* reader) : DispatchObject(pane_reader::kCollectionIid), m_reader(reader) {
            m_reader->AddRef();
        }
        HRESULT Invoke(DISPID call, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
            if (result) VariantInit(result);
            const UINT n = p ? p->cArgs : 0;
            if (call == pane_reader::kCollectionCount) {
                if (result) *result = IntVariant(static_cast<LONG>(m_reader->objects.size()));
                return S_OK;
            }
            LONG i = -1;
            // Items count from 0, so the last valid index is the count minus one.
            if (call != pane_reader::kCollectionItem || n < 1 || !ArgInt(p->rgvarg[0], &i) || i < 0 ||
                i >= static_cast<LONG>(m_reader->objects.size()))
                return E_INVALIDARG;
            IDispatch* o = m_reader->objects[static_cast<size_t>(i)];
            // The caller receives its own reference, apart from the list's, so the item outlives a
            // removal from the reader.
            o->AddRef();
            if (result) {
                result->vt = VT_DISPATCH;
                result->pdispVal = o;
            } else {
                o->Release();
            }
            return S_OK;
        }

    private:
        ~Collection() override { m_reader->Release(); }
        ScriptedReader* m_reader;
    };
};

}  // namespace marginalia_test
