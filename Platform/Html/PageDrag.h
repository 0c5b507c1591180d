#pragma once
// Inside the HTML facility: what a page view's text drag carries and how its window takes
// drops (Html/PageView.h). Not a public header.
//
// A drag of selected text carries it as CF_UNICODETEXT ("\r\n" line breaks) and, from an
// editable element, as "HTML Format" (the selected markup), as the clipboard does. The view's
// window is a drop target for text; a drag it does not take (files, records) goes on to the
// drop target of the nearest window around it that has one, as if the view had none.

#include <string>

#include "Platform/Controls/DragDrop.h"

namespace vemo::platform::html::detail {

// A data object (reference count 1) with the text, and the markup when given.
IDataObject* MakeTextData(const std::wstring& text, const std::wstring* html);
// Whether the data holds text (CF_UNICODETEXT or "HTML Format").
bool HoldsText(IDataObject* data);
// The data's text, and its markup fragment when `html` is asked for and it holds one (*hasHtml).
std::wstring ReadTextData(IDataObject* data, std::wstring* html, bool* hasHtml);
// A drop source (reference count 1) for a drag with the left button: the drop when the button
// comes up, the end on Escape.
IDropSource* MakeDropSource();

// What the view does with a drag over its window (points on the screen).
class PageDropHandler {
public:
    virtual DWORD DragEnterAt(IDataObject* data, DWORD keys, POINT screen, DWORD allowed) = 0;
    virtual DWORD DragOverAt(DWORD keys, POINT screen, DWORD allowed) = 0;
    virtual void DragLeft() = 0;
    virtual DWORD DropAt(IDataObject* data, DWORD keys, POINT screen, DWORD allowed) = 0;

protected:
    ~PageDropHandler() = default;
};

// The drop target of one view's window (reference count 1); the view lets go of it with
// Detach before it ends. What the handler does not take goes on to the drop target of the
// nearest window around `window` that has one.
class PageDropTarget final : public IDropTarget {
public:
    PageDropTarget(HWND window, PageDropHandler* handler) : m_window(window), m_handler(handler) {}
    void Detach();

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
    HRESULT DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

private:
    ~PageDropTarget();
    void Forget();

    ULONG m_refs = 1;
    HWND m_window;
    PageDropHandler* m_handler;
    IDropTarget* m_outer = nullptr;  // the drag goes to this target around the view
    bool m_ours = false;             // the handler takes the drag
};

}  // namespace vemo::platform::html::detail
