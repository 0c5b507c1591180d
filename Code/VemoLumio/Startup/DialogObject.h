// The object a dialog of the program was made with: its WM_INITDIALOG parameter, kept in the
// dialog's DWLP_USER. Null for the messages that come before WM_INITDIALOG.
#pragma once

#include "Platform/Windows.h"

namespace vemolumio {

template <class T>
T* DialogObject(HWND h, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(h, DWLP_USER, lParam);
    return reinterpret_cast<T*>(GetWindowLongPtrW(h, DWLP_USER));
}

}  // namespace vemolumio
