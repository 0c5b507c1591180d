#pragma once
// Small pieces the library's dialogs share: texts of windows and list cells, centring on the
// desktop, and the dialog object behind a dialog procedure.

#include <string>

#include "Platform/Controls/DialogObject.h"
#include "Platform/Windows.h"

class ISwitchboard;

namespace citeforge {

// The user whose learning unit it is; the process's current user when the unit is unknown.
std::wstring UserOfUnit(ISwitchboard& sb, const std::wstring& vunGuid);

// A usage record of the web-access program (code and text). The library holds the web-service
// client for the call, so that a host that has not set one up reports as well.
void CollectOperation(int code, const std::wstring& text);
// A usage record that counts an operation on a text without sending the text: "LENGTH MD5"
// (characters, digest of its UTF-8 bytes; "0" for none).
void CollectTextOperation(int code, const std::wstring& text);
// The usage record of a learning unit made in a chooser, sent with the unit's name.
constexpr int kCollectNewUnit = 1;

std::wstring WindowText(HWND h);
std::wstring DlgItemText(HWND dialog, int id);
// A cell of a report list view (at most 4095 characters), and setting one.
std::wstring ListCellText(HWND list, int row, int column);
void SetListCell(HWND list, int row, int column, const std::wstring& text);
void CentreOnDesktop(HWND h);

// The object a modal dialog was run with (Platform/Controls/DialogObject.h).
using vemo::platform::DialogObject;

}  // namespace citeforge
