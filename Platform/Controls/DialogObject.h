#pragma once
// DialogObject: the object a dialog procedure works for. The object is given as the dialog's
// init parameter (DialogBoxParamW, CreateDialogParamW); on WM_INITDIALOG it is kept in the
// dialog's DWLP_USER and every later message finds it there. Null for the messages that come
// before WM_INITDIALOG (and for a dialog made without one), so a procedure starts with
//     auto* self = vemo::platform::DialogObject<CMyDlg>(h, message, lParam);
//     if (!self) return FALSE;

#include "Platform/Controls/Dialogs.h"

namespace vemo::platform {

template <class T>
T* DialogObject(HWND h, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(h, DWLP_USER, lParam);
    return reinterpret_cast<T*>(GetWindowLongPtrW(h, DWLP_USER));
}

}  // namespace vemo::platform
