#pragma once
// The content views of the main window's content area. Every view is an object behind
// View::IViewCommon, made by CreateView from its EViewType, owned by the view host through a
// std::shared_ptr and fed with the selected navigation item through ShowItem. The side panes
// of a reading view use the sister interface View::IPaneCommon. The base behaviour of every
// operation is "nothing" (null window, item dropped, 0).
//
// CreateView makes the class of the table below with its default constructor and calls its
// Create once with the parent (the result is not used). Types 10 to 12 and values outside 0 to
// 16 give an empty pointer and create nothing.

#include <memory>
#include <string>

#include "Code/VemoLumio/NaviTree/ItemData.h"
#include "Platform/Windows.h"

namespace View {

// The class procedure of a window owned by an object of T (the views and the view host): the
// object, handed to CreateWindowExW as its creation parameter, is bound to the window on
// WM_NCCREATE (GWLP_USERDATA and T::m_hWnd) and gets every later message by T::OnMessage.
// T befriends ObjectWndProc<T>.
template <class T>
LRESULT CALLBACK ObjectWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        static_cast<T*>(cs->lpCreateParams)->m_hWnd = hwnd;
    }
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->OnMessage(msg, wParam, lParam);
}

// Registers the window class of the windows owned by objects of T (once per class name, by
// a static of the caller): ObjectWndProc<T> with the class style, background and cursor.
template <class T>
bool RegisterObjectClass(const wchar_t* className, UINT style, HBRUSH background, LPCWSTR cursor = IDC_ARROW) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &ObjectWndProc<T>;
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    return RegisterClassExW(&wc) != 0;
}

class IViewCommon {
public:
    virtual ~IViewCommon() = default;
    virtual HWND GetHwnd() { return nullptr; }
    virtual int ShowItem(std::shared_ptr<SItemData> item, int flag) {
        (void)item, (void)flag;
        return 0;
    }
    virtual HWND Create(HWND parent) {
        (void)parent;
        return nullptr;
    }
    virtual void SaveState() {}
};

// A side pane of the reading view: its window, the tree's current item with an extra text,
// its creation under the side-pane container and its emptying when the document changes.
class IPaneCommon {
public:
    virtual ~IPaneCommon() = default;
    virtual HWND GetHwnd() { return nullptr; }
    virtual int SetItem(std::shared_ptr<SItemData> item, const std::wstring& extra) {
        (void)item, (void)extra;
        return 0;
    }
    virtual HWND Create(HWND parent) {
        (void)parent;
        return nullptr;
    }
    virtual void Refresh() {}
    virtual void Clear() {}
};

enum EViewType : int {
    eViewSplitLiterature = 0,
    eViewLiteratureList = 1,
    eViewRecycleLiterature = 2,
    eViewNoteList = 3,
    eViewThesisProposalList = 4,
    eViewRecycleNotes = 5,
    eViewRecycleVun = 6,
    eViewVunRoot = 7,
    eViewCitationSearch = 8,
    eViewRecycleRoot = 9,
    eViewNoteList2 = 13,
    eViewVunClosed = 14,
    eViewGlobalSearch = 15,
    eViewMindMap = 16,
};

// The class a type is made as ("View::CViewNoteList", ...), null for a type outside the table.
const wchar_t* ViewClassName(int type);

// The view type shown for a navigation item kind, -1 for a kind without a view.
int ViewTypeOfItemKind(int kind);

}  // namespace View

void CreateView(std::shared_ptr<View::IViewCommon>& view, HWND parent, int type);
