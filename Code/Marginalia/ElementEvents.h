#pragma once
// CDhtmlElemevents<T>: the event sink of one page element (HTMLElementEvents2) for a window T
// that hosts a note page. It has no handlers of its own: each event goes to the first entry of
// T's sink map with control id 3, the event's dispatch id and DIID_HTMLElementEvents2, and that
// handler is called on the owner (not on the sink), with the entry's function information
// (at most 8 parameters: more answer E_FAIL; an entry without information is skipped with
// S_OK, like an event the map does not name). A handler with a VT_BOOL result answers through
// the caller's result variant; false cancels the event's default action.
//
// One sink per element: the owner makes it with new, connects it (DispEventAdvise on the
// element; connecting twice is E_FAIL), disconnects it (DispEventUnadvise) and deletes it.
// The sink counts no references (AddRef and Release answer 1), so the element's connection
// point letting go of it never frees it. QueryInterface answers IUnknown, IDispatch and
// DIID_HTMLElementEvents2 with the sink (E_POINTER without an out pointer, E_NOINTERFACE for
// anything else); GetTypeInfoCount, GetTypeInfo and GetIDsOfNames answer E_NOTIMPL.
//
// T provides BEGIN_SINK_MAP(T) ... END_SINK_MAP() (Platform/Com/DispEvent.h) whose control id
// 3 entries name its element handlers.

#include "Platform/Com/DispEvent.h"
#include "Platform/Html/PageView.h"

// Dispatch ids of the element events the note windows map.
inline constexpr DISPID kDispidOnClick = -600;
inline constexpr DISPID kDispidOnDblClick = -601;
inline constexpr DISPID kDispidOnKeyUp = -604;
inline constexpr DISPID kDispidOnFocus = static_cast<DISPID>(0x80010001);
inline constexpr DISPID kDispidOnSelectStart = static_cast<DISPID>(0x8001000C);
inline constexpr DISPID kDispidOnDragEnd = static_cast<DISPID>(0x80010015);
inline constexpr DISPID kDispidOnDragEnter = static_cast<DISPID>(0x80010016);
inline constexpr DISPID kDispidOnDrop = static_cast<DISPID>(0x80010019);
inline constexpr DISPID kDispidOnCut = static_cast<DISPID>(0x8001001A);
inline constexpr DISPID kDispidOnPaste = static_cast<DISPID>(0x8001001C);
inline constexpr DISPID kDispidOnResize = 1016;
inline constexpr DISPID kDispidOnContextMenu = 1023;

inline constexpr UINT kElementSinkId = 3;

template <class T>
class CDhtmlElemevents final : public IDispEventSimpleImpl<kElementSinkId, CDhtmlElemevents<T>, &DIID_HTMLElementEvents2> {
public:
    explicit CDhtmlElemevents(T* owner) : m_owner(owner) {}

    // The sink's own map is empty: its events are the owner's.
    static const _ATL_EVENT_ENTRY<CDhtmlElemevents>* _GetSinkMap() {
        static const _ATL_EVENT_ENTRY<CDhtmlElemevents> none[] = {{0, nullptr, 0, nullptr, nullptr}};
        return none;
    }

    HRESULT Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argError) override {
        for (const _ATL_EVENT_ENTRY<T>* e = T::_GetSinkMap(); e->piid; ++e) {
            if (e->nControlID != kElementSinkId || e->dispid != dispid || !IsEqualIID(*e->piid, DIID_HTMLElementEvents2))
                continue;
            if (!e->pInfo) return S_OK;  // found only by a look-up of its information, which there is not
            if (e->pInfo->nParams > _ATL_MAX_VARTYPES) return E_FAIL;
            intptr_t words[_ATL_MAX_VARTYPES] = {};
            UINT place = 0;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            if (!vemo::platform::com::detail::EventWords(*e->pInfo, params ? params : &none, words, &place)) {
                if (argError) *argError = place;
                return DISP_E_TYPEMISMATCH;
            }
            const intptr_t answer = vemo::platform::com::detail::CallMember(m_owner, e->pfn, words, e->pInfo->nParams);
            if (result && e->pInfo->vtReturn == VT_BOOL) {
                VariantClear(result);
                result->vt = VT_BOOL;
                result->boolVal = static_cast<VARIANT_BOOL>(answer) ? VARIANT_TRUE : VARIANT_FALSE;
            }
            return S_OK;
        }
        return S_OK;
    }

    T* Owner() const { return m_owner; }

private:
    T* m_owner;
};
