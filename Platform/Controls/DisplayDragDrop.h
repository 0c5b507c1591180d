#pragma once
// Inside the controls: a drag that the display brings over our windows (another program's,
// or one of ours crossing the display) runs the same target calls as the drag loop of
// DoDragDrop. Not a public header.

#include "Platform/Controls/DragDrop.h"

namespace vemo::platform::controls::detail {

// The drop target under the mouse during a drag of `data`, with what it last answered:
// DragEnter, DragOver and DragLeave as the mouse moves over targets (or WM_DROPFILES for a
// window that accepts files), and the drop. Effects are DROPEFFECT_* within okEffects.
class DragOverTargets {
public:
    DragOverTargets(IDataObject* data, DWORD okEffects);
    ~DragOverTargets();
    DragOverTargets(const DragOverTargets&) = delete;
    DragOverTargets& operator=(const DragOverTargets&) = delete;

    // The mouse is at a screen point: enter, move over or leave targets; the effect shown.
    DWORD Move(POINT screen, DWORD keys);
    void Leave();
    // The button came up at the point: the drop (the effect chosen; NONE when refused).
    DWORD Drop(POINT screen, DWORD keys);

private:
    IDataObject* data_;
    DWORD ok_;
    IDropTarget* target_ = nullptr;
    HWND window_ = nullptr;
    HWND files_ = nullptr;
    DWORD effect_ = DROPEFFECT_NONE;
};

// A drag of ours on the display (DoDragDrop on the display's thread): the display's own drag
// from the top-level window of `from`, offering the data object's formats to every program
// (files as text/uri-list, text as the text targets, registered formats as targets of their
// names) with the drag image of the drag-image helper under the pointer; our windows take it
// through the same target calls as other programs' drags, with the data object itself. Runs
// until the drop's answer or the drag's end; *result and *effect as DoDragDrop gives them,
// *end the pointer's last screen point. False when the display cannot run it (headless, not
// the display's thread, a window not on the display): then the drag loop of the thread's
// input runs the drag.
bool RunDisplayDrag(IDataObject* data, IDropSource* source, DWORD okEffects, HWND from, HRESULT* result,
                    DWORD* effect, POINT* end);

// On the display's thread: makes every top-level window of the display a drop site, so that
// drags from other programs reach the drop targets (RegisterDragDrop) and the windows that
// accept files. Once per process; nothing headless.
void WatchDisplayDrops();

}  // namespace vemo::platform::controls::detail
