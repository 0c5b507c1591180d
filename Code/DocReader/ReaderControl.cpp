// The document reader control: one object per host, its window drawing the pages of one PDF
// document through the reader engine's image codec, its dispatch interface and its events
// (Header/DocReader/DocReaderIds.h). Registered under its class id when the library loads.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Code/DocReader/ReaderView.h"
#include "Code/DocReader/TextSearch.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Leafscan/Pixmill.h"
#include "Header/Marginalia/PaneReader.h"
#include "Header/ViewerPlus/IViewerPlus.h"
#include "Platform/Com/DispatchObject.h"
#include "Platform/Controls/AxHost.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/PrintDialog.h"
#include "Platform/Text/Unicode.h"

namespace {

using vemo::platform::com::ArgDouble;
using vemo::platform::com::ArgInt;
using vemo::platform::com::ArgText;
using vemo::platform::com::SetOutInt;

VARIANT Int(LONG v) { return vemo::platform::com::IntVariant(v); }

// Adds no reference: the VARIANT takes over the one the caller holds. A null pointer still gives
// VT_DISPATCH, which is how the calls below answer "no annotation" while returning S_OK.
VARIANT Object(IDispatch* d) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = d;
    return v;
}

// The objects the control gives: properties by dispatch id (numbers and texts) and, for a
// list, its count and its items by index from 0. Each is a snapshot: calls that take one
// find their annotation again by its id.
class ValueObject : public vemo::platform::com::DispatchObject<IDispatch> {
public:
    // `own` is the interface id the object answers to besides the basic ones. With `list` set, the
    // count and item ids are answered from m_items before the maps are searched, so a list can
    // carry properties of its own as well, as a note list does with its Guid.
    explicit ValueObject(const IID* own = nullptr, bool list = false)
        : DispatchObject(own ? *own : IID_IDispatch), m_list(list) {}
    void SetInt(DISPID id, LONG v) { m_ints[id] = v; }
    void SetText(DISPID id, std::wstring v) { m_texts[id] = std::move(v); }
    // Takes over the caller's reference.
    void Add(IDispatch* item) { m_items.push_back(item); }

    // The call flags are not looked at, so a method call and a property get are answered alike.
    // Numbers are searched before texts: an id set in both maps would answer its number.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        if (m_list && id == kListCount) {
            if (result) *result = ::Int(static_cast<LONG>(m_items.size()));
            return S_OK;
        }
        if (m_list && id == kListItem) {
            LONG index = -1;
            // Arguments arrive in reverse, so the first positional one is at cArgs - 1. An index
            // that is absent or unreadable gives a different error from one that is out of range.
            if (!p || p->cArgs < 1 || !ArgInt(p->rgvarg[p->cArgs - 1], &index)) return DISP_E_BADPARAMCOUNT;
            if (index < 0 || index >= static_cast<LONG>(m_items.size())) return DISP_E_BADINDEX;
            if (result) {
                // The list keeps its own reference until it dies, and Object adds none, so the
                // caller's reference has to be made here. Without it the caller's release would
                // free an item the list still holds.
                m_items[static_cast<size_t>(index)]->AddRef();
                *result = Object(m_items[static_cast<size_t>(index)]);
            }
            return S_OK;
        }
        if (auto it = m_ints.find(id); it != m_ints.end()) {
            if (result) *result = ::Int(it->second);
            return S_OK;
        }
        if (auto it = m_texts.find(id); it != m_texts.end()) {
            if (result) *result = vemo::platform::com::TextVariant(it->second);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Gives back the references Add took over. The destructor is private, so holders let go
    // through Release and cannot delete the object directly.
    ~ValueObject() override {
        for (IDispatch* d : m_items) d->Release();
    }
    bool m_list;
    std::map<DISPID, LONG> m_ints;
    std::map<DISPID, std::wstring> m_texts;
    std::vector<IDispatch*> m_items;
};

// Ties two separately kept sets of numbers together at compile time: changing one header alone
// stops the build instead of sending the pane's calls to the wrong case of Invoke. The unary plus
// makes each pane constant a plain integer, so constants of different types compare by number.
static_assert(kReaderCurrentPage == +pane_reader::kCurrentPage && kReaderShownPages == +pane_reader::kShownPages &&
                  kReaderScrollPos == +pane_reader::kScrollPos && kReaderAnnotations == +pane_reader::kObjects &&
                  kReaderScrollToAnnotation == +pane_reader::kScrollToObject &&
                  kReaderRedraw == +pane_reader::kRedraw && kReaderNotePackage == +pane_reader::kPackageTemplate &&
                  kReaderAnnotationXml == +pane_reader::kItemXml &&
                  kReaderRemoveAnnotation == +pane_reader::kRemoveObject &&
                  kReaderLayoutNow == +pane_reader::kPageMode && kReaderMarkCurrent == +pane_reader::kSelectObject &&
                  kReaderPageDocRect == +pane_reader::kPageRect &&
                  kReaderAnnotationFromXml == +pane_reader::kObjectFromXml,
              "the reader's calls are those the page-note pane makes");
// The same check for what the pane reads from the objects: list count and items, the annotation
// properties, and the two mark kinds it tells apart by number.
static_assert(kListCount == +pane_reader::kCollectionCount && kListItem == +pane_reader::kCollectionItem &&
                  kAnnotationInteger == +pane_reader::kObjectPage && kAnnotationKind == +pane_reader::kObjectKind &&
                  kAnnotationId == +pane_reader::kObjectId && kAnnotationColor == +pane_reader::kObjectColor &&
                  kAnnotationText == +pane_reader::kObjectText &&
                  kAnnotationScreenBounds == +pane_reader::kShapeBounds &&
                  docreader::kKindNote == +pane_reader::kNoteObjectKind &&
                  docreader::kKindKnowledgePoint == +pane_reader::kKnowledgePointKind,
              "the annotation objects answer as the page-note pane asks");

// 0x00BBGGRR and 0xRRGGBB, both ways.
unsigned SwapRedBlue(unsigned c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// An annotation object: page, kind and id as made; colour and box of the control's mark of
// the id (it keeps the control, and with it the view, alive).
class MarkObject : public vemo::platform::com::DispatchObject<IDispatch> {
public:
    // Copies page, kind and id instead of keeping a pointer to the mark. The store holds its marks
    // in a vector, so adding or removing one can move the others and leave such a pointer
    // dangling; the id can be looked up again.
    MarkObject(const docreader::Mark& m, IDispatch* control, docreader::ReaderView* view)
        : DispatchObject(IID_IDocAnnotation), m_page(m.page), m_kind(m.Kind()), m_id(m.id), m_shape(ShapeOf(m.type)),
          m_control(control), m_view(view) {
        // Pairs with the Release in the destructor. The view is a member of the control, so this
        // one reference is also what keeps m_view valid.
        m_control->AddRef();
    }

    // Its shape's interface besides the annotation's.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        // The shape interfaces add no methods of their own here: the pointer is the same
        // IDispatch. Asking for one tells the caller what sort of mark it has, since a mark
        // answers to the shape id ShapeOf chose and refuses the other two.
        if (ppv && IsEqualIID(riid, *m_shape)) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return DispatchObject::QueryInterface(riid, ppv);
    }
    // After the mark is removed, the object still answers page, kind and id from its copies and
    // gives an empty text, while colour and screen box fail with E_FAIL.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        const UINT n = p ? p->cArgs : 0;
        switch (id) {
            case kAnnotationInteger:
                if (result) *result = ::Int(m_page);
                return S_OK;
            case kAnnotationKind:
                if (result) *result = ::Int(m_kind);
                return S_OK;
            case kAnnotationId:
                if (result) *result = vemo::platform::com::TextVariant(m_id);
                return S_OK;
            case kAnnotationText: {
                // Looked up afresh on each call and used at once; the pointer must not be kept
                // past a change to the store.
                const docreader::Mark* m = m_view->Notes().Find(m_id);
                if (result) *result = vemo::platform::com::TextVariant(m ? m->text : std::wstring());
                return S_OK;
            }
            case kAnnotationColor: {
                const docreader::Mark* m = m_view->Notes().Find(m_id);
                if (!m) return E_FAIL;
                // Property put: the new value is the last argument and so stands at rgvarg[0].
                if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                    LONG c = 0;
                    if (n < 1 || !ArgInt(p->rgvarg[0], &c)) return DISP_E_TYPEMISMATCH;
                    // Callers give 0xRRGGBB, marks keep a COLORREF. An orange 0xFF8000 becomes
                    // 0x0080FF: the low byte 00 moves to the top, 80 stays in the middle, FF moves
                    // down. The mask drops a top byte that is no part of the colour.
                    return m_view->SetMarkColor(m_id, SwapRedBlue(static_cast<unsigned>(c) & 0xFFFFFF)) ? S_OK : E_FAIL;
                }
                // The same swap undoes itself, so a colour that was put reads back as the same
                // number.
                if (result) *result = ::Int(static_cast<LONG>(SwapRedBlue(m->color & 0xFFFFFF)));
                return S_OK;
            }
            case kAnnotationScreenBounds: {
                if (n < 4) return DISP_E_BADPARAMCOUNT;
                // Tested first, so that a removed mark is reported as an error with the caller's
                // four variables left as they were.
                if (!m_view->Notes().Find(m_id)) return E_FAIL;
                const RECT r = m_view->MarkScreenRect(m_id);
                // Out arguments come last first: left is rgvarg[3].
                SetOutInt(p->rgvarg[n - 1], r.left);
                // The order is left, right, top, bottom, as in kReaderPageDocRect, and not the
                // RECT order that kReaderViewExtents and kReaderPageRect use.
                SetOutInt(p->rgvarg[n - 2], r.right);
                SetOutInt(p->rgvarg[n - 3], r.top);
                SetOutInt(p->rgvarg[n - 4], r.bottom);
                return S_OK;
            }
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    ~MarkObject() override { m_control->Release(); }
    // Highlights and underlines are text shapes, rectangles and ellipses areas; what remains,
    // lines and curves, falls to the default. A new mark type would count as a line shape until it
    // is given a case here.
    static const IID* ShapeOf(docreader::MarkType type) {
        switch (type) {
            case docreader::MarkType::Highlight:
            case docreader::MarkType::Underline:
                return &IID_IDocTextShape;
            case docreader::MarkType::Rectangle:
            case docreader::MarkType::Ellipse:
                return &IID_IDocAreaShape;
            default:
                return &IID_IDocLineShape;
        }
    }
    LONG m_page;
    LONG m_kind;
    std::wstring m_id;
    const IID* m_shape;
    // Counted reference; released in the destructor.
    IDispatch* m_control;
    // Not counted: valid for as long as m_control is held.
    docreader::ReaderView* m_view;
};

// The id an argument names: an annotation object's, or a text.
std::wstring IdOf(const VARIANT& v) {
    std::wstring id;
    // An object is asked for its id property, so any object that answers kAnnotationId will do,
    // not just a MarkObject. If it does not answer, the id stays empty and the argument is not
    // tried as a text.
    if (IDispatch* d = vemo::platform::com::ArgObject(v)) {
        VARIANT r;
        if (vemo::platform::com::GetProperty(d, kAnnotationId, &r)) {
            ArgText(r, &id);
            // Frees the string the property returned; `id` has its own copy by now.
            VariantClear(&r);
        }
        return id;
    }
    ArgText(v, &id);
    return id;
}

// The outline as the catalogue tree reads it: a list of entries (level, title and the page the
// entry leads to, 0 for one that leads to no page of the document, and where on that page in
// 1/7200 inch), a snapshot of the document's outline.
template <class I>
using OutlineObject = vemo::platform::com::DispatchObject<I>;

// One outline entry, holding its own copy of the item, so it stays valid after the list that made
// it is released or the document is closed.
class OutlineEntry final : public OutlineObject<ICatalogEntryPlace> {
public:
    explicit OutlineEntry(vemo::platform::reader::OutlineItem item)
        : DispatchObject(IID_ICatalogEntry), m_item(std::move(item)) {}
    // The base is constructed with IID_ICatalogEntry and answers that; the wider interface with
    // the place on the page has to be added here.
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && IsEqualIID(riid, IID_ICatalogEntryPlace)) {
            *ppv = static_cast<ICatalogEntryPlace*>(this);
            AddRef();
            return S_OK;
        }
        return DispatchObject::QueryInterface(riid, ppv);
    }
    // The comma expression stores the value and yields S_OK; a null out pointer is turned away
    // before anything is written. The other number getters work the same way.
    HRESULT get_Page(LONG* page) override { return page ? (*page = m_item.page, S_OK) : E_POINTER; }
    HRESULT get_Level(LONG* level) override { return level ? (*level = m_item.level, S_OK) : E_POINTER; }
    // The length is passed explicitly, so the title does not depend on a terminator. The caller
    // owns the string and frees it.
    HRESULT get_Title(BSTR* title) override {
        if (!title) return E_POINTER;
        *title = SysAllocStringLen(m_item.title.data(), static_cast<UINT>(m_item.title.size()));
        return S_OK;
    }
    // A point is 1/72 inch, so 1/7200 inch is a hundredth of a point: 72.5 points are given as
    // 7250. A negative value, meaning no place, comes out as -1 and not as a scaled number.
    // kReaderGoToPlace takes the same units back.
    HRESULT get_Left(LONG* left) override { return left ? (*left = Hundredths(m_item.left), S_OK) : E_POINTER; }
    HRESULT get_Top(LONG* top) override { return top ? (*top = Hundredths(m_item.top), S_OK) : E_POINTER; }

private:
    // Points in 1/7200 inch, -1 kept.
    static LONG Hundredths(double points) { return points < 0 ? -1 : static_cast<LONG>(std::lround(points * 100)); }
    vemo::platform::reader::OutlineItem m_item;
};

// Owns the items moved into it, so a later change of document does not alter a list the caller
// still walks.
class OutlineList final : public OutlineObject<ICatalogEntryList> {
public:
    explicit OutlineList(std::vector<vemo::platform::reader::OutlineItem> items)
        : DispatchObject(IID_ICatalogEntryList), m_items(std::move(items)) {}
    HRESULT get_Count(LONG* count) override {
        return count ? (*count = static_cast<LONG>(m_items.size()), S_OK) : E_POINTER;
    }
    // Makes a new entry at each call, with its single reference going to the caller; asking twice
    // for one index gives two distinct objects. The out pointer is set to null before the index is
    // checked, so a refused index leaves no stale pointer behind.
    HRESULT get_Item(LONG index, IUnknown** entry) override {
        if (!entry) return E_POINTER;
        *entry = nullptr;
        if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return E_INVALIDARG;
        *entry = static_cast<ICatalogEntry*>(new OutlineEntry(m_items[static_cast<size_t>(index)]));
        return S_OK;
    }

private:
    std::vector<vemo::platform::reader::OutlineItem> m_items;
};

// The hits of one search, shared with the control (which shows hit i on its page).
using SearchHits = std::shared_ptr<const std::vector<docreader::TextHit>>;

// Answers the number of hits, and page or text of the hit at an index from 0. Sharing the vector
// as const lets this object live on after the control drops its hits at the next open, close or
// search.
class SearchResult final : public vemo::platform::com::DispatchObject<IDispatch> {
public:
    explicit SearchResult(SearchHits hits) : DispatchObject(IID_IDocSearchResult), m_hits(std::move(hits)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*, UINT*) override {
        if (result) VariantInit(result);
        if (id == kSearchHitCount) {
            if (result) *result = ::Int(static_cast<LONG>(m_hits->size()));
            return S_OK;
        }
        // Unknown ids are refused before the argument is read, so they get "member not found" and
        // not an argument error. Below this line the id is either the page or the text.
        if (id != kSearchHitPage && id != kSearchHitText) return DISP_E_MEMBERNOTFOUND;
        LONG index = -1;
        if (!p || p->cArgs < 1 || !ArgInt(p->rgvarg[p->cArgs - 1], &index)) return DISP_E_BADPARAMCOUNT;
        if (index < 0 || static_cast<size_t>(index) >= m_hits->size()) return DISP_E_BADINDEX;
        const docreader::TextHit& hit = (*m_hits)[static_cast<size_t>(index)];
        if (result) *result = id == kSearchHitPage ? ::Int(hit.page) : vemo::platform::com::TextVariant(hit.text);
        return S_OK;
    }

private:
    SearchHits m_hits;
};

// Connects three parties: the host, which creates the window and calls Invoke; the view, which
// does the work on the document; and the event sinks, which hear what the view reports through its
// callbacks. Besides the reference count, the path and the hits are the state prepared for use
// from a second thread.
class ReaderControl : public IDispatch, public IConnectionPointContainer, public IAxHostedControl {
public:
    // The callbacks capture a bare `this` without a reference. That holds because the view is a
    // member and cannot outlive the control; a counted reference here would keep the control alive
    // for ever.
    ReaderControl() : m_events(static_cast<IDispatch*>(this), this, DIID_IDocReaderEvents) {
        m_view.onPageChanged = [this](int page) { m_events.Fire(kReaderEventPageChanged, {Int(page)}); };
        m_view.onDisplayChanged = [this] { m_events.Fire(kReaderEventDisplayChanged, {}); };
        m_view.onScrolled = [this](int y) { m_events.Fire(kReaderEventScrolled, {Int(y)}); };
        m_view.onWheel = [this](int delta) { m_events.Fire(kReaderEventWheel, {Int(delta)}); };
        m_view.onSelection = [this](int kind) { m_events.Fire(kReaderEventSelection, {Int(kind)}); };
        m_view.onZoomPercent = [this](int percent) { m_events.Fire(kReaderEventZoomPercent, {Int(percent)}); };
        m_view.onUserZoom = [this] { m_events.Fire(kReaderEventZoomChanged, {Int(0)}); };
        // MakeAnnotation returns one reference and Object passes it along without adding another,
        // so it is released here once the sinks have run. A sink that wants to keep the object
        // must add its own reference.
        m_view.onAnnotation = [this](int kind, const docreader::Mark& m) {
            IDispatch* o = MakeAnnotation(m);
            m_events.Fire(kReaderEventAnnotation, {Int(kind), Object(o)});
            o->Release();
        };
        m_view.onAnnotationChosen = [this](const docreader::Mark& m) {
            IDispatch* o = MakeAnnotation(m);
            m_events.Fire(kReaderEventAnnotationChosen, {Object(o)});
            o->Release();
        };
        // `kind` is already the event's dispatch id and is fired as it stands; the click is the
        // one that also carries the button.
        m_view.onMouse = [this](int kind, int x, int y, int button) {
            if (kind == kReaderEventClick) m_events.Fire(kind, {Int(x), Int(y), Int(button)});
            else m_events.Fire(kind, {Int(x), Int(y)});
        };
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The reader's own interface is answered with the plain IDispatch pointer: its calls go
        // through Invoke by number, not through further methods.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IDocReader))
            *ppv = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IAxHostedControl))
            *ppv = static_cast<IAxHostedControl*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    // The new count is kept in a local because m_refs is gone once the object has deleted itself.
    ULONG Release() override {
        const ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        // There is a single connection point, for the reader's events; any other interface id is
        // refused.
        if (!IsEqualIID(riid, DIID_IDocReaderEvents)) return CONNECT_E_NOCONNECTION;
        m_events.AddRef();
        *pp = &m_events;
        return S_OK;
    }

    // IAxHostedControl
    HWND CreateControlWindow(HWND host, const RECT& rc) override { return m_view.Create(host, rc); }
    // The window goes first, so whatever the view reports while closing can still reach the sinks.
    // Dropping them afterwards ends the references to the host's side, which could otherwise keep
    // host and control alive in a circle.
    void HostDestroyed() override {
        m_view.Destroy();
        m_events.DropAll();
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names are not resolved and no type information is given: callers must use the dispatch ids
    // directly.
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // The cases share a pattern: check the argument count, read the arguments, call the view,
    // write the answer. Arguments of the wrong kind give an error code, while an operation the
    // view declines mostly gives S_OK with a false result.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // Stands in for missing parameters, so that the count is 0 and the helpers below need no
        // null check.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (!params) params = &none;
        if (result) VariantInit(result);
        // Positional argument i (0 the first) of n.
        const UINT n = params->cArgs;
        // There is no range check here: n - 1 - i wraps round when i is not below n. Callers test
        // `need` or n first and rely on short-circuit evaluation to skip the access.
        auto arg = [&](UINT i) -> VARIANT& { return params->rgvarg[n - 1 - i]; };
        auto need = [&](UINT count) { return n >= count; };
        auto setBool = [&](bool b) {
            if (result) {
                result->vt = VT_BOOL;
                result->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
            }
        };
        auto setInt = [&](LONG v) {
            if (result) {
                result->vt = VT_I4;
                result->lVal = v;
            }
        };
        const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        // Scratch values shared by the cases. Their starting values count as defaults: a bookmark
        // call without arguments passes page 0, and a print call without arguments has an empty
        // path and so opens the dialog.
        LONG a = 0, b = 0;
        double f = 0;
        std::wstring text;

        switch (id) {
            case kReaderOpen: {
                if (!need(1) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                // Opened before the mutex is taken, so a search on another thread is not held up
                // while the document loads.
                const bool opened = m_view.Open(text);
                std::lock_guard<std::mutex> lock(m_searchMutex);
                // A failed open leaves the path empty, which makes later searches answer no hits.
                // The old hits go in either case, since their indexes belonged to the previous
                // document.
                m_path = opened ? text : std::wstring();
                m_hits.reset();
                setBool(opened);
                return S_OK;
            }
            case kReaderClose: {
                m_view.Close();
                std::lock_guard<std::mutex> lock(m_searchMutex);
                m_path.clear();
                m_hits.reset();
                return S_OK;
            }
            case kReaderSearchText: {
                // Runs on the caller's thread (a worker while the window draws): only the path
                // and the hits are shared, under the mutex.
                if (!need(1) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                // The optional second argument is a LONG by reference. Its address is passed on,
                // so the search sees changes the caller makes while it runs, not a copy taken at
                // the start. Any other type is ignored and the search runs without it.
                const volatile LONG* running = nullptr;
                if (n >= 2 && arg(1).vt == (VT_BYREF | VT_I4)) running = arg(1).plVal;
                std::wstring path;
                {
                    // The path is copied under a short lock. Holding the mutex through the search
                    // would block opening and closing on the window's thread until it ended.
                    std::lock_guard<std::mutex> lock(m_searchMutex);
                    path = m_path;
                }
                // With no document open the result is an empty list of hits, not an error.
                SearchHits hits = std::make_shared<const std::vector<docreader::TextHit>>(
                    path.empty() ? std::vector<docreader::TextHit>{} : docreader::SearchText(path, text, running, docreader::ReaderView::DrawLimits()));
                {
                    std::lock_guard<std::mutex> lock(m_searchMutex);
                    // The document may have changed during the search. If A was searched and B is
                    // open by now, the paths differ and the hits are not kept, so showing hit 3
                    // cannot lead to a place of A in B. The caller still receives the result for
                    // A.
                    if (m_path == path) m_hits = hits;
                }
                if (result) *result = Object(new SearchResult(std::move(hits)));
                return S_OK;
            }
            case kReaderShowSearchHit: {
                if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                // Taking a share of the vector under the lock keeps `hit` valid below, even if
                // another thread replaces m_hits meanwhile.
                SearchHits hits;
                {
                    std::lock_guard<std::mutex> lock(m_searchMutex);
                    hits = m_hits;
                }
                if (!hits || a < 0 || static_cast<size_t>(a) >= hits->size()) {
                    setBool(false);
                    return S_OK;
                }
                // The hit's place: the same text's place on its page as Poppler finds it (a hit
                // across a line's end is shown by its page alone).
                const docreader::TextHit& hit = (*hits)[static_cast<size_t>(a)];
                std::vector<docreader::PageBox> boxes;
                // The ordinal says which occurrence on the page the hit is, from 0. With ordinal 2
                // the page must give at least three places, and the third is shown. If it gives
                // fewer, or the ordinal is negative, the boxes stay empty and the page alone is
                // passed on.
                if (hit.ordinal >= 0) {
                    const auto found = m_view.Find(hit.page, hit.match);
                    if (static_cast<size_t>(hit.ordinal) < found.size()) boxes.push_back(found[static_cast<size_t>(hit.ordinal)]);
                }
                setBool(m_view.ShowHit(hit.page, boxes));
                return S_OK;
            }
            case kReaderPageCount:
                setInt(m_view.PageCount());
                return S_OK;
            case kReaderCurrentPage:
                setInt(m_view.CurrentPage());
                return S_OK;
            case kReaderPageSize: {
                if (!need(3) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                int w = 0, h = 0;
                const bool ok = m_view.PageSize(a, &w, &h);
                // On failure the caller's variables are set to 0 instead of keeping what they held
                // before.
                SetOutInt(arg(1), ok ? w : 0);
                SetOutInt(arg(2), ok ? h : 0);
                setBool(ok);
                return S_OK;
            }
            case kReaderGoToPage:
                if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.GoToPage(a));
                return S_OK;
            case kReaderGoToPlace: {
                LONG left = -1, top = -1;
                if (!need(3) || !ArgInt(arg(0), &a) || !ArgInt(arg(1), &left) || !ArgInt(arg(2), &top))
                    return DISP_E_TYPEMISMATCH;
                // Takes the units the outline entries give: 7250 becomes 72.5 points. Any negative
                // value is passed as exactly -1, without the division, so that "no place" does not
                // turn into -0.01.
                setBool(m_view.GoToPlace(a, left < 0 ? -1 : left / 100.0, top < 0 ? -1 : top / 100.0));
                return S_OK;
            }
            case kReaderSetZoom:
                if (!need(2) || !ArgDouble(arg(1), &f)) return DISP_E_TYPEMISMATCH;
                // Mode 2 fits the widest page into the window; any other mode takes the factor.
                if (ArgInt(arg(0), &a) && a == kReaderZoomFitWidth) f = m_view.FitWidthZoom();
                else if (a == kReaderZoomFitPage) f = m_view.FitPageZoom();
                // For the two fitting modes the factor was replaced above, yet the second argument
                // must still be given and readable in every mode.
                setBool(m_view.SetZoom(f));
                return S_OK;
            case kReaderZoom:
                if (put) {
                    if (!need(1) || !ArgDouble(arg(0), &f)) return DISP_E_TYPEMISMATCH;
                    m_view.SetZoom(f);
                } else if (result) {
                    // Read as a single-precision float, so the value can differ slightly from the
                    // double the view works with.
                    result->vt = VT_R4;
                    result->fltVal = static_cast<float>(m_view.Zoom());
                }
                return S_OK;
            // Five values share one map. A value not yet put reads as 0, because the map's
            // operator[] creates it so.
            case kReaderTool:
            case kReaderOpened:
            case kReaderOwnMenu:
            case kReaderPen:
            case kReaderFocusFlag:
                // The focus flag can also be set by a plain call with one argument, so the
                // argument count decides there and not the flags alone.
                if (put || (id == kReaderFocusFlag && n >= 1)) {
                    if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                    m_props[id] = a;
                    // The tool and the pen take effect in the view; the other three are merely
                    // remembered and read back.
                    if (id == kReaderTool) m_view.SetTool(a);
                    if (id == kReaderPen) m_view.SetPen(a != 0);
                } else {
                    setInt(m_props[id]);
                }
                return S_OK;
            // The layout as a property. kReaderSetLayout and kReaderLayoutNow reach the same state
            // of the view as separate calls.
            case kReaderPageWindow:
                if (put) {
                    if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                    m_view.SetLayout(a);
                } else {
                    setInt(m_view.Layout());
                }
                return S_OK;
            case kReaderSetLayout:
                if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                m_view.SetLayout(a);
                return S_OK;
            case kReaderLayoutNow:
                setInt(m_view.Layout());
                return S_OK;
            case kReaderOutline:
                if (result) {
                    result->vt = VT_UNKNOWN;
                    // The new list starts with one reference, and that goes to the caller. Without
                    // a result to fill, no list is made, as nobody would release it.
                    result->punkVal = static_cast<ICatalogEntryList*>(new OutlineList(m_view.Outline()));
                }
                return S_OK;
            case kReaderScrollTo:
                // The first argument, a flag, is read into b and the position into a.
                if (!need(2) || !ArgInt(arg(0), &b) || !ArgInt(arg(1), &a)) return DISP_E_TYPEMISMATCH;
                m_view.ScrollTo(b != 0, a);
                return S_OK;
            case kReaderViewExtents: {
                if (!need(4)) return DISP_E_BADPARAMCOUNT;
                const RECT r = m_view.ViewExtents();
                SetOutInt(arg(0), r.left);
                SetOutInt(arg(1), r.top);
                SetOutInt(arg(2), r.right);
                SetOutInt(arg(3), r.bottom);
                return S_OK;
            }
            case kReaderPageRect: {
                if (!need(5) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                RECT r{};
                // The rectangle starts as zeros, and the four variables are written whether or not
                // the page was found, so the caller must look at the result. kReaderPageDocRect
                // differs: it returns an error and leaves them alone.
                const bool ok = m_view.PageRect(a, &r);
                SetOutInt(arg(1), r.left);
                SetOutInt(arg(2), r.top);
                SetOutInt(arg(3), r.right);
                SetOutInt(arg(4), r.bottom);
                setBool(ok);
                return S_OK;
            }
            case kReaderPageDocRect: {
                if (!need(5) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                RECT r{};
                if (!m_view.PageDocRect(a, &r)) return E_INVALIDARG;
                SetOutInt(arg(1), r.left);
                // Right comes before top in this call, unlike in kReaderPageRect above.
                SetOutInt(arg(2), r.right);
                SetOutInt(arg(3), r.top);
                SetOutInt(arg(4), r.bottom);
                return S_OK;
            }
            case kReaderShownPages: {
                if (!need(2)) return DISP_E_BADPARAMCOUNT;
                int first = 0, last = 0;
                // With no pages to report the call fails, and the caller's variables are not
                // written.
                if (!m_view.ShownPages(&first, &last)) return E_FAIL;
                SetOutInt(arg(0), first);
                SetOutInt(arg(1), last);
                return S_OK;
            }
            case kReaderScrollToAnnotation:
                if (!need(1)) return DISP_E_BADPARAMCOUNT;
                return m_view.ScrollToMark(IdOf(arg(0))) ? S_OK : E_INVALIDARG;
            case kReaderAnnotationFromXml: {
                if (!need(1) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                // The pointer leads into the store and is used up at once: MakeAnnotation copies
                // what it needs. An element that is no mark of this document gives a null object
                // with S_OK. The mark is added even if the caller wants no result.
                const docreader::Mark* m = m_view.AddMarkFromXml(text);
                if (result) *result = Object(m ? MakeAnnotation(*m) : nullptr);
                return S_OK;
            }
            case kReaderScrollPos:
                // The flag defaults to 1 when no argument is given. In a put it comes first and
                // the new position last, so two arguments are needed then; a get may have none.
                b = 1;
                if (n >= 1) ArgInt(arg(0), &b);
                if (put) {
                    if (!need(2) || !ArgInt(arg(1), &a)) return DISP_E_TYPEMISMATCH;
                    m_view.ScrollTo(b != 0, a);
                    return S_OK;
                }
                setInt(m_view.ScrollPos(b != 0));
                return S_OK;
            case kReaderCopy: {
                // Text has precedence over a selected picture, which goes out as a
                // device-independent bitmap. With neither, the call fails before the clipboard is
                // opened, so its content stays.
                const std::wstring sel = m_view.SelectedText();
                if (!sel.empty()) return CopyText(sel) ? S_OK : E_FAIL;
                const std::vector<BYTE> picture = m_view.SelectedPicture();
                if (!picture.empty()) return CopyBlock(CF_DIB, picture.data(), picture.size()) ? S_OK : E_FAIL;
                return E_FAIL;
            }
            case kReaderPageText:
                if (result) {
                    // Runs only when there is a result to fill, so a caller that ignores the
                    // answer does not pay for reading the page.
                    const std::wstring t = m_view.RecognizeText();
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocStringLen(t.data(), static_cast<UINT>(t.size()));
                }
                return S_OK;
            case kReaderObjectAt: {
                if (!need(2) || !ArgInt(arg(0), &a) || !ArgInt(arg(1), &b)) return DISP_E_TYPEMISMATCH;
                int page = 0;
                const docreader::Mark* m = m_view.MarkAt(POINT{a, b}, &page);
                // The page is handed back even if no mark lies at the point, so a caller can learn
                // where on the document the point is without hitting an annotation.
                if (need(3)) SetOutInt(arg(2), page);
                if (result) *result = Object(m ? MakeAnnotation(*m) : nullptr);
                return S_OK;
            }
            case kReaderBookmark: {
                if (n >= 1 && !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                int page = 0;
                const bool ok = m_view.AddBookmark(a, &page);
                // The bookmark object is optional: it is built when a second argument is there to
                // receive it, with the page the view reported and that page's first line as its
                // title. The reference from `new` is given up once the argument has been filled.
                if (ok && need(2)) {
                    auto* o = new ValueObject;
                    o->SetInt(kBookmarkPage, page);
                    o->SetText(kBookmarkTitle, m_view.FirstLine(page));
                    vemo::platform::com::SetOutObject(arg(1), o);
                    o->Release();
                }
                setBool(ok);
                return S_OK;
            }
            case kReaderAnnotations:
                if (result) {
                    // The list is a snapshot in page order: marks added later do not show up in
                    // it. Its items still look up colour, text and box when asked. Add takes over
                    // the reference MakeAnnotation returns, so nothing is released here.
                    auto* list = new ValueObject(&IID_IDocAnnotationList, true);
                    for (const docreader::Mark* m : m_view.Notes().All()) list->Add(MakeAnnotation(*m));
                    *result = Object(list);
                }
                return S_OK;
            case kReaderNoteLists:
                if (result) {
                    // A list of lists: each inner list holds its annotations as items and its Guid
                    // as a property. Ids the store does not find are skipped, so an inner count is
                    // the number of marks actually there.
                    auto* lists = new ValueObject(nullptr, true);
                    for (const auto& l : m_view.Notes().Lists()) {
                        auto* one = new ValueObject(nullptr, true);
                        one->SetText(kNoteListGuid, l.Guid());
                        for (const std::wstring& id : l.ids)
                            if (const docreader::Mark* m = m_view.Notes().Find(id)) one->Add(MakeAnnotation(*m));
                        lists->Add(one);
                    }
                    *result = Object(lists);
                }
                return S_OK;
            case kReaderLastNoteList: {
                if (!need(1)) return DISP_E_BADPARAMCOUNT;
                bool ok = false;
                // The list to make current is named either by an object with a Guid, such as an
                // item of kReaderNoteLists, or by its index from 0 in that same order.
                if (IDispatch* d = vemo::platform::com::ArgObject(arg(0))) {
                    VARIANT g;
                    if (vemo::platform::com::GetProperty(d, kNoteListGuid, &g) && ArgText(g, &text))
                        ok = m_view.SetCurrentNoteList(text);
                    VariantClear(&g);
                } else if (ArgInt(arg(0), &a)) {
                    const auto& lists = m_view.Notes().Lists();
                    // The range is checked before the list is indexed; an index outside it gives
                    // false and leaves the current list as it is.
                    ok = a >= 0 && a < static_cast<LONG>(lists.size()) && m_view.SetCurrentNoteList(lists[static_cast<size_t>(a)].Guid());
                }
                setBool(ok);
                return S_OK;
            }
            case kReaderNotePackage:
                if (result) {
                    // The store gives UTF-8 while a BSTR holds UTF-16, hence the conversion.
                    const std::wstring xml = vemo::text::Utf8ToWide(m_view.Notes().PackageXml());
                    result->vt = VT_BSTR;
                    result->bstrVal = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
                }
                return S_OK;
            case kReaderLoadNotes:
                if (!need(1) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.LoadNotes(text));
                return S_OK;
            case kReaderAnnotationXml: {
                if (!need(1)) return DISP_E_BADPARAMCOUNT;
                const docreader::Mark* m = m_view.Notes().Find(IdOf(arg(0)));
                if (result) {
                    result->vt = VT_BSTR;
                    const std::wstring xml = m ? docreader::MarkToItemXml(*m) : std::wstring();
                    // An unknown id gives a null string, which automation callers read as an empty
                    // text; the call itself succeeds.
                    result->bstrVal = m ? SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size())) : nullptr;
                }
                return S_OK;
            }
            case kReaderMarkSelection: {
                if (!need(1) || !ArgInt(arg(0), &a)) return DISP_E_TYPEMISMATCH;
                // -1 stands for "no colour given" and, like any negative value, becomes
                // CLR_INVALID, which is no colour a mark can have. Other values are used as a
                // COLORREF as they come, without the red and blue swap of kAnnotationColor.
                b = -1;
                if (n >= 2 && !ArgInt(arg(1), &b)) return DISP_E_TYPEMISMATCH;
                const COLORREF colour = b < 0 ? CLR_INVALID : static_cast<COLORREF>(b);
                // Modes 1 and 2 make a plain highlight or underline. The three note modes differ
                // in the kind the new mark reports: 19 for note pieces, 9 for a knowledge point, 1
                // for a highlight with its note. Any other mode marks nothing and answers a null
                // object.
                const docreader::Mark* m =
                    a == 1 || a == 2
                        ? m_view.MarkSelection(a == 1 ? docreader::MarkType::Highlight : docreader::MarkType::Underline, colour)
                    : a == kReaderMarkNotePieces      ? m_view.MarkSelectionForNote(docreader::kKindNote, colour)
                    : a == kReaderMarkKnowledgePoint  ? m_view.MarkSelectionForNote(docreader::kKindKnowledgePoint, colour)
                    : a == kReaderMarkHighlightNote   ? m_view.MarkSelectionForNote(docreader::kKindHighlight, colour)
                                                      : nullptr;
                if (result) *result = Object(m ? MakeAnnotation(*m) : nullptr);
                return S_OK;
            }
            case kReaderRemoveAnnotation:
                if (!need(2) || !ArgInt(arg(1), &a)) return DISP_E_TYPEMISMATCH;
                setBool(m_view.RemoveMark(IdOf(arg(0)), a));
                return S_OK;
            case kReaderSelection:
                if (result) {
                    const auto& parts = m_view.SelectionParts();
                    // Kind 1 is the selection that has text and pages to report; anything else
                    // gives a null object. The test for empty parts also guards front() and back()
                    // below.
                    if (parts.empty() || m_view.SelectionKind() != 1) {
                        *result = Object(nullptr);
                        return S_OK;
                    }
                    // The control's texts break their lines as the desktop's do.
                    std::wstring joined;
                    for (wchar_t c : m_view.SelectedText()) {
                        // Puts a carriage return before a line feed that has none: "a\nb\r\nc"
                        // becomes "a\r\nb\r\nc", the second break staying as it was. The test for
                        // empty comes first because back() must not be called on an empty string.
                        if (c == L'\n' && (joined.empty() || joined.back() != L'\r')) joined += L'\r';
                        joined += c;
                    }
                    auto* o = new ValueObject;
                    o->SetText(kSelectionText, joined);
                    // First and last page are read from the two ends of the parts, which relies on
                    // the parts standing in page order.
                    o->SetInt(kSelectionFirstPage, parts.front().page);
                    o->SetInt(kSelectionLastPage, parts.back().page);
                    *result = Object(o);
                }
                return S_OK;
            case kReaderSelectWords: {
                std::wstring last;
                LONG lastPage = 0;
                if (!need(4) || !ArgInt(arg(0), &a) || !ArgText(arg(1), &text) || !ArgInt(arg(2), &lastPage) ||
                    !ArgText(arg(3), &last))
                    return DISP_E_TYPEMISMATCH;
                setBool(m_view.SelectWords(a, text, lastPage, last));
                return S_OK;
            }
            case kReaderPrint: {
                if (n >= 1 && !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                setBool(Print(text));
                return S_OK;
            }
            case kReaderSelectedAnnotation:
                if (result) {
                    const docreader::Mark* m = m_view.SelectedMark();
                    *result = Object(m ? MakeAnnotation(*m) : nullptr);
                }
                return S_OK;
            case kReaderMarkCurrent:
                if (!need(1)) return DISP_E_BADPARAMCOUNT;
                setBool(m_view.SelectMark(IdOf(arg(0))));
                return S_OK;
            case kReaderOption:
                if (!need(2) || !ArgText(arg(0), &text)) return DISP_E_TYPEMISMATCH;
                // A value that cannot be read as a number counts as 0 and is not an error. The
                // answer is true whether or not the view knows the option's name.
                if (!ArgInt(arg(1), &a)) a = 0;
                m_view.SetOption(text, a);
                setBool(true);
                return S_OK;
            case kReaderRedraw:
                m_view.Redraw();
                return S_OK;
            // Accepted without effect, so callers get success and not "member not found".
            case kReaderCache:
                return S_OK;
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // Runs before the members are destroyed, so a callback the view makes while it goes down finds
    // no sinks left to call.
    ~ReaderControl() { m_events.DropAll(); }

    // The document printed: into the file `path` by the file printer, else on the printer,
    // pages and copies the print dialog gives; "EnableStrictScale" prints the pages at their
    // own size, else fitted to the paper. False when cancelled or not printed.
    bool Print(const std::wstring& path) {
        const int count = m_view.PageCount();
        // Without pages there is nothing to print, and the dialog is not shown.
        if (count < 1) return false;
        int first = 1, last = count, copies = 1;
        HDC printer = nullptr;
        if (!path.empty()) {
            printer = CreateDCW(L"WINSPOOL", VEMO_FILE_PRINTER_NAME, nullptr, nullptr);
        } else {
            PRINTDLGW pd{};
            pd.lStructSize = sizeof pd;
            pd.hwndOwner = m_view.Window();
            while (HWND up = pd.hwndOwner ? GetParent(pd.hwndOwner) : nullptr) pd.hwndOwner = up;
            // Asks the dialog for a device context of the chosen printer, which is what pd.hDC
            // holds afterwards, and disables its choice of printing the selection.
            pd.Flags = PD_RETURNDC | PD_NOSELECTION;
            pd.nMinPage = pd.nFromPage = 1;
            // The dialog's page fields are 16 bits wide. A document of 70000 pages is offered as 1
            // to 65535, where a plain cast would have given 4464.
            pd.nMaxPage = pd.nToPage = static_cast<WORD>(std::min(count, 0xFFFF));
            pd.nCopies = 1;
            if (!PrintDlgW(&pd)) return false;
            printer = pd.hDC;
            // The page fields count only if the user chose a range; otherwise `last` keeps the
            // full page count, even beyond the dialog's limit.
            if (pd.Flags & PD_PAGENUMS) {
                first = pd.nFromPage;
                last = pd.nToPage;
            }
            copies = pd.nCopies;
        }
        if (!printer) return false;
        // The result is kept in a variable so that the device context is deleted whether or not
        // printing succeeded; from either branch above it belongs to this method.
        const bool ok = m_view.Print(printer, first, last, copies, pixmill::Option("EnableStrictScale", 0) != 0, path);
        DeleteDC(printer);
        return ok;
    }

    // The object returned carries one reference, which belongs to whoever calls this: it is
    // released after an event or passed on in a result or a list.
    IDispatch* MakeAnnotation(const docreader::Mark& m) {
        return new MarkObject(m, static_cast<IDispatch*>(this), &m_view);
    }

    static bool CopyText(const std::wstring& text) {
        // The size includes the terminating zero that CF_UNICODETEXT requires: "abc" takes 4
        // characters, 8 bytes.
        return CopyBlock(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    }

    // The block as the clipboard's only content.
    static bool CopyBlock(UINT format, const void* data, size_t size) {
        // Fails while another program has the clipboard open; nothing has been changed at that
        // point.
        if (!OpenClipboard(nullptr)) return false;
        EmptyClipboard();
        // SetClipboardData wants movable memory, which has to be locked to get an address to write
        // to and unlocked before it is handed over.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
        bool ok = false;
        if (mem) {
            if (void* p = GlobalLock(mem)) {
                std::memcpy(p, data, size);
                GlobalUnlock(mem);
                ok = SetClipboardData(format, mem) != nullptr;
            }
            // Once SetClipboardData succeeds, the system owns the memory and it must not be freed
            // here. If locking or handing over failed, it is still ours.
            if (!ok) GlobalFree(mem);
        }
        CloseClipboard();
        return ok;
    }

    // Starts at 1, the reference the maker hands out; atomic because calls may come from a worker
    // thread.
    std::atomic<ULONG> m_refs{1};
    // Declared before the view and so destroyed after it: the view's callbacks use it, and it must
    // still exist while the view is taken down.
    vemo::platform::com::ConnectionPoint m_events;
    docreader::ReaderView m_view;
    // Last values put for the five ids that share a case in Invoke.
    std::map<DISPID, LONG> m_props;
    // Guards m_path and m_hits and nothing else; it is held for copying or replacing them, not
    // during a search or a call to the view.
    std::mutex m_searchMutex;
    std::wstring m_path;  // of the open document, for searches on other threads
    SearchHits m_hits;    // of the last search of it
};

// The cast chooses one of the control's several COM bases: a direct conversion to IUnknown would
// be ambiguous.
IUnknown* MakeReader() { return static_cast<IDispatch*>(new ReaderControl); }

// The comma expression registers the maker and then the window class that hosts controls, and
// yields true whatever those calls return. It runs with the static initialisers, before the
// program first asks for a reader.
const bool g_registered = (vemo::platform::com::RegisterClassMaker(CLSID_DocReader, &MakeReader), AtlAxWinInit(), true);

}  // namespace

namespace docreader {

// Calling this refers to the object file, so a linker taking it from a static library keeps it,
// and with it the initialiser that does the registration.
bool RegisterReaderControl() { return g_registered; }

}  // namespace docreader
