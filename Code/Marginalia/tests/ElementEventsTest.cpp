// The element event sink: events of two elements advised at once reach the owner's handlers
// by the owner's sink map (control id 3 only), on the owner, with the element's event object;
// a cancelling handler answers false; the sink's refusals; one sink deleted while the other
// still fires.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/Marginalia/ElementEvents.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Html/WebBrowser.h"

namespace {

// A page element's events: a connection point of HTMLElementEvents2.
class Element final : public IConnectionPointContainer {
public:
    Element() : m_point(this, this, DIID_HTMLElementEvents2) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IConnectionPointContainer)) {
            *ppv = static_cast<IConnectionPointContainer*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override {
        if (!IsEqualIID(riid, DIID_HTMLElementEvents2)) return CONNECT_E_NOCONNECTION;
        *cp = &m_point;
        return S_OK;
    }
    // The event with its event object; the answer the last sink gave (VT_EMPTY without one).
    VARIANT Fire(DISPID id, IDispatch* event) {
        VARIANT result;
        VariantInit(&result);
        m_point.Fire(id, {vemo::platform::com::LentObjectVariant(event)}, &result);
        return result;
    }

private:
    vemo::platform::com::ConnectionPoint m_point;
};

// An event object that knows which element it came from.
class EventObject final : public IDispatch {
public:
    explicit EventObject(std::string source) : source(std::move(source)) {}
    HRESULT QueryInterface(REFIID, void** ppv) override {
        *ppv = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    std::string source;
};

_ATL_FUNC_INFO kVoidEvent = {CC_STDCALL, VT_EMPTY, 1, {VT_DISPATCH}};
_ATL_FUNC_INFO kBoolEvent = {CC_STDCALL, VT_BOOL, 1, {VT_DISPATCH}};

// A window's sink map: element events under control id 3, a document event under 2.
class Owner : public IDispEventSimpleImpl<3, Owner, &DIID_HTMLElementEvents2> {
public:
    BEGIN_SINK_MAP(Owner)
    SINK_ENTRY_INFO(2, DIID_HTMLDocumentEvents2, kDispidOnKeyUp, &Owner::OnDocumentKey, &kVoidEvent)
    SINK_ENTRY_INFO(3, DIID_HTMLElementEvents2, kDispidOnClick, &Owner::OnClick, &kVoidEvent)
    SINK_ENTRY_INFO(3, DIID_HTMLElementEvents2, kDispidOnFocus, &Owner::OnClick, &kVoidEvent)
    SINK_ENTRY_INFO(3, DIID_HTMLElementEvents2, kDispidOnContextMenu, &Owner::OnContextMenu, &kBoolEvent)
    SINK_ENTRY_INFO(3, DIID_HTMLElementEvents2, kDispidOnDblClick, &Owner::OnClick, nullptr)
    END_SINK_MAP()

    void OnClick(IDispatch* event) { calls.push_back("click " + static_cast<EventObject*>(event)->source); }
    void OnDocumentKey(IDispatch*) { calls.push_back("document"); }
    VARIANT_BOOL OnContextMenu(IDispatch* event) {
        calls.push_back("menu " + static_cast<EventObject*>(event)->source);
        return VARIANT_FALSE;
    }
    std::vector<std::string> calls;
};

TEST(ElementEvents, EventsOfTwoElementsReachTheOwnersHandlersByItsMap) {
    Owner owner;
    Element title, body;
    EventObject fromTitle("title"), fromBody("body");
    auto* titleSink = new CDhtmlElemevents<Owner>(&owner);
    auto* bodySink = new CDhtmlElemevents<Owner>(&owner);
    ASSERT_EQ(titleSink->DispEventAdvise(&title), S_OK);
    ASSERT_EQ(bodySink->DispEventAdvise(&body), S_OK);
    EXPECT_EQ(titleSink->DispEventAdvise(&title), E_FAIL);  // connected already

    const struct {
        Element* element;
        EventObject* event;
        DISPID id;
        std::vector<std::string> calls;
        VARTYPE result;
    } cases[] = {
        {&title, &fromTitle, kDispidOnClick, {"click title"}, VT_EMPTY},
        {&body, &fromBody, kDispidOnFocus, {"click body"}, VT_EMPTY},
        {&body, &fromBody, kDispidOnContextMenu, {"menu body"}, VT_BOOL},
        {&title, &fromTitle, kDispidOnKeyUp, {}, VT_EMPTY},     // the document's entry: not the element's
        {&title, &fromTitle, kDispidOnDblClick, {}, VT_EMPTY},  // an entry without its information
        {&body, &fromBody, kDispidOnPaste, {}, VT_EMPTY},       // not in the map
    };
    for (const auto& c : cases) {
        owner.calls.clear();
        VARIANT result = c.element->Fire(c.id, c.event);
        EXPECT_EQ(owner.calls, c.calls) << c.id;
        EXPECT_EQ(result.vt, c.result) << c.id;
        if (result.vt == VT_BOOL) EXPECT_EQ(result.boolVal, VARIANT_FALSE);  // no menu of the page's own
    }

    // One element's sink goes; the other still fires.
    EXPECT_EQ(titleSink->DispEventUnadvise(&title), S_OK);
    delete titleSink;
    owner.calls.clear();
    title.Fire(kDispidOnClick, &fromTitle);
    body.Fire(kDispidOnClick, &fromBody);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"click body"}));
    EXPECT_EQ(bodySink->DispEventUnadvise(&body), S_OK);
    EXPECT_EQ(bodySink->DispEventUnadvise(&body), CONNECT_E_NOCONNECTION);
    delete bodySink;
}

TEST(ElementEvents, TheSinkCountsNoReferencesAndRefusesWhatItDoesNotOffer) {
    Owner owner;
    CDhtmlElemevents<Owner> sink(&owner);
    IDispatch* face = sink.SinkDispatch();
    EXPECT_EQ(face->AddRef(), 1u);
    EXPECT_EQ(face->Release(), 1u);
    EXPECT_EQ(face->Release(), 1u);  // never freed by a connection point
    void* out = nullptr;
    EXPECT_EQ(face->QueryInterface(DIID_HTMLElementEvents2, &out), S_OK);
    EXPECT_EQ(out, face);
    EXPECT_EQ(face->QueryInterface(IID_IDispatch, &out), S_OK);
    EXPECT_EQ(face->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(face->QueryInterface(DIID_HTMLDocumentEvents2, &out), E_NOINTERFACE);
    EXPECT_EQ(face->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    UINT count = 7;
    EXPECT_EQ(face->GetTypeInfoCount(&count), E_NOTIMPL);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"onclick");
    EXPECT_EQ(face->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
    EXPECT_EQ(sink.m_dwEventCookie, (IDispEventSimpleImpl<3, CDhtmlElemevents<Owner>, &DIID_HTMLElementEvents2>::kNotAdvised));
}

}  // namespace
