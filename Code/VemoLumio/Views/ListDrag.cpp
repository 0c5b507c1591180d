// Dragging the literature list's rows out of the list: the selection's entries travel in the
// literature format ("VemoClipbrdData", the clipboard's block) through OLE drag and drop, so
// that the navigation tree of this program, or of another one on the same display, files
// them into the folder they are dropped on (moved, or copied with the copy key). The drag
// shows the list's own picture of the rows (their titles) through the drag-image helper.
#include "Code/VemoLumio/Panes/DragDropHelper.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Header/GridView/GridViewRows.h"
#include "Platform/Gdi/ImageList.h"

namespace View {

LRESULT CViewLiteratureList::OnRowDragOver() {
    // Asked again while the drag runs (its own moves): the drag answers for itself.
    if (m_bRecordDrag) return 0;
    const ClipBrdItems items = SelectedClipItems();
    if (items.empty()) return 0;
    HGLOBAL block = MakeItemsBlock(items);
    if (!block) return 0;
    m_bRecordDrag = true;
    // The list's own drag (its picture and capture) ends with the capture: from here on the
    // window layer's drag has the mouse.
    if (GetCapture() == m_hGridWnd) ReleaseCapture();
    auto* source = new DragDropHelper::CIDropSource;
    auto* data = new DragDropHelper::CIDataObject(source);
    FORMATETC format{static_cast<CLIPFORMAT>(LiteratureClipboardFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    if (data->SetData(&format, &medium, TRUE) != S_OK) GlobalFree(block);
    DragDropHelper::CDragSourceHelper image;
    POINT at{};
    GetCursorPos(&at);
    image.InitializeFromWindow(m_hWnd, &at, data);
    DWORD effect = DROPEFFECT_NONE;
    // The target files the records itself (through the data server): a move changes nothing
    // here, the list follows the data notices of the records taken out of its folder.
    DoDragDrop(data, source, DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
    data->Release();
    source->Release();
    m_bRecordDrag = false;
    // The list shows the arrow again, not its no-drop cursor.
    return 1;
}

UINT CViewLiteratureList::DragImageMessage() {
    static const UINT message = RegisterWindowMessageW(L"ShellGetDragImage");
    return message;
}

LRESULT CViewLiteratureList::OnGetDragImage(SHDRAGIMAGE* image) {
    if (!image || !m_spGridView) return 0;
    HIMAGELIST rows = GridViewDragImage(m_spGridView.get());
    int width = 0, height = 0;
    if (!rows || !ImageList_GetIconSize(rows, &width, &height) || width <= 0 || height <= 0) {
        if (rows) ImageList_Destroy(rows);
        return 0;
    }
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_Draw(rows, 0, dc, 0, 0, ILD_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    ImageList_Destroy(rows);
    // The picture replaces the helper's blank one; the pointer at its top left, as the list's
    // own drag holds it.
    if (image->hbmpDragImage) DeleteObject(image->hbmpDragImage);
    image->hbmpDragImage = bitmap;
    image->sizeDragImage = SIZE{width, height};
    image->ptOffset = POINT{0, 0};
    image->crColorKey = CLR_NONE;
    return 1;
}

void CViewLiteratureList::ListenForRowDrags() {
    if (m_spGridView && m_hWnd) GridViewSetNotifyWnd(m_spGridView.get(), m_hWnd);
}

}  // namespace View
